#include "resources/PackNodeOneText.h"

#include "core/util/CUtilName.h"
#include "resources/NodeFields.h"

std::string PackNodeOneText::GetText() const
{
    return CUtil::Utf8ToAnsi(nodefields::TextUpToZero(GetRecordData(0, 0)));
}

std::string PackNodeOneText::GetText(std::size_t mostBytes) const
{
    return CUtil::Utf8ToAnsi(CUtil::CutUtf8(nodefields::TextUpToZero(GetRecordData(0, 0)), mostBytes));
}

std::size_t PackNodeOneText::GetTextSize() const
{
    return nodefields::TextUpToZero(GetRecordData(0, 0)).size();
}
