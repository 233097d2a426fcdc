#include "resources/PackNodeCATS.h"

#include "core/CUtilName.h"
#include "resources/NodeFields.h"

std::string PackNodeCATS::GetText() const
{
    return CUtil::Utf8ToAnsi(nodefields::TextUpToZero(GetRecordData(0, 0)));
}

std::string PackNodeCATS::GetText(std::size_t mostBytes) const
{
    return CUtil::Utf8ToAnsi(CUtil::CutUtf8(nodefields::TextUpToZero(GetRecordData(0, 0)), mostBytes));
}

std::size_t PackNodeCATS::GetTextSize() const
{
    return nodefields::TextUpToZero(GetRecordData(0, 0)).size();
}

tagNODEDATASTRUCT PackNodeCATS::MakeTextRecord(std::string_view text)
{
    tagNODEDATASTRUCT record;
    nodefields::AppendText(record.data, CUtil::AnsiToUtf8(text));
    record.data.push_back(0);
    return record;
}

bool PackNodeCATS::SetText(std::string_view text)
{
    if (IsValidRecord(0, 0))
        return SetRecord(0, 0, MakeTextRecord(text));
    return AddRecord(0, MakeTextRecord(text)) >= 0;
}
