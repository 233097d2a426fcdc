#include "resources/PackNodeGLOB.h"

#include <algorithm>

#include "core/CUtilFormat.h"
#include "core/CUtilName.h"
#include "res/StringIds.h"
#include "resources/NodeFields.h"

namespace {

// The stored name: after its length byte when that byte is no printable character and the
// name fits in what follows it; otherwise the first run of printable bytes.
std::span<const std::uint8_t> StoredName(std::span<const std::uint8_t> record)
{
    const std::size_t length = record[0];
    if (length <= record.size() - 1 && !CUtil::IsPrintable(record[0]))
        return record.subspan(1, length);
    const std::size_t start = CUtil::FindPrintable(0, record);
    const std::size_t run = std::min(CUtil::GetPrintableRunLength(start, record), glob::kMaxNameBytes);
    return record.subspan(start, run);
}

} // namespace

bool PackNodeGLOB::GetGroupName(std::string& name, std::string& idText) const
{
    const auto record = GetRecordData(0, 0);
    if (record.empty())
        return false;
    const auto stored = StoredName(record);
    name = CUtil::Utf8ToAnsi(nodefields::TextUpToZero(stored));
    idText = CUtil::LoadFormat(IDS_HEX_DWORD_0X, CUtil::GroupIdFromName(nodefields::AsText(stored)));
    return true;
}

bool PackNodeGLOB::SetGroupName(std::string_view name)
{
    if (name.empty())
        return false;
    // The name shown ends at the stored name's first zero: the bytes from there on stay behind
    // the new name, which is cut to leave them room.
    const auto record = GetRecordData(0, 0);
    const std::string_view unread = record.empty() ? std::string_view() : nodefields::FromFirstZero(StoredName(record));
    const std::string utf8 = CUtil::AnsiToUtf8(name);
    std::string text(CUtil::CutUtf8(utf8, glob::kMaxNameBytes - unread.size()));
    text += unread;
    tagNODEDATASTRUCT named{0, nodefields::LengthPrefixed(text)};
    if (IsValidRecord(0, 0))
        return SetRecord(0, 0, std::move(named));
    return AddRecord(0, std::move(named)) >= 0;
}
