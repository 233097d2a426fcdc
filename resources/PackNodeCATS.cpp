#include "resources/PackNodeCATS.h"

#include "core/util/CUtilName.h"
#include "resources/NodeFields.h"

tagNODEDATASTRUCT PackNodeCATS::MakeTextRecord(std::string_view text)
{
    tagNODEDATASTRUCT record;
    nodefields::AppendText(record.data, CUtil::AnsiToUtf8(text));
    record.data.push_back(0);
    return record;
}

bool PackNodeCATS::SetText(std::string_view text)
{
    if (IsValidRecord(0, 0)) {
        // The text shown ends at the record's first zero: the bytes from there on are no part
        // of it, and stay behind the new text as they were.
        const std::string_view unread = nodefields::FromFirstZero(GetRecordData(0, 0));
        if (unread.empty())
            return SetRecord(0, 0, MakeTextRecord(text));
        tagNODEDATASTRUCT record;
        nodefields::AppendText(record.data, CUtil::AnsiToUtf8(text));
        nodefields::AppendText(record.data, unread);
        return SetRecord(0, 0, std::move(record));
    }
    return AddRecord(0, MakeTextRecord(text)) >= 0;
}
