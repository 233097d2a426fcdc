#include "resources/PackNodeNREF.h"

#include "core/util/CUtilName.h"
#include "resources/NodeFields.h"

tagNODEDATASTRUCT PackNodeNREF::MakeNameRecord(std::string_view text)
{
    tagNODEDATASTRUCT record;
    nodefields::AppendText(record.data, CUtil::AnsiToUtf8(text));
    return record;
}

bool PackNodeNREF::SetName(std::string_view text)
{
    if (IsValidRecord(0, 0)) {
        // The name shown ends at the first zero: the bytes from there on stay behind it.
        tagNODEDATASTRUCT record = MakeNameRecord(text);
        nodefields::AppendText(record.data, nodefields::FromFirstZero(GetRecordData(0, 0)));
        return SetRecord(0, 0, std::move(record));
    }
    return AddRecord(0, MakeNameRecord(text)) >= 0;
}
