#include "resources/PackNodeGLOB.h"

#include <algorithm>

#include "core/util/CUtilFormat.h"
#include "core/util/CUtilName.h"
#include "res/StringIds.h"
#include "resources/NodeFields.h"

namespace {

// Where the stored name lies in the record: after its length byte when that byte is no
// printable character and the name fits in what follows it; otherwise the first run of
// printable bytes, stored bare.
struct NamePlace {
    std::size_t start = 0;
    std::size_t length = 0;
    bool lengthByte = false;
};

NamePlace PlaceOfName(std::span<const std::uint8_t> record)
{
    const std::size_t length = record[0];
    if (length <= record.size() - 1 && !CUtil::IsPrintable(record[0]))
        return {1, length, true};
    const std::size_t start = CUtil::FindPrintable(0, record);
    return {start, std::min(CUtil::GetPrintableRunLength(start, record), glob::kMaxNameBytes), false};
}

std::span<const std::uint8_t> StoredName(std::span<const std::uint8_t> record)
{
    const NamePlace place = PlaceOfName(record);
    return record.subspan(place.start, place.length);
}

constexpr const char* kNameTooLongText =
    "The group name does not fit: a GLOB holds at most 255 bytes of name, %u of which are the bytes kept after "
    "its zero. The name was not changed.";
constexpr const char* kNameReadOtherwiseText =
    "The group name cannot be stored in the form this GLOB holds it: it would be read back as another name. The "
    "name was not changed.";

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

bool PackNodeGLOB::SetGroupName(std::string_view name, std::string* refusal)
{
    if (name.empty())
        return false;
    const auto refuse = [&](std::string text) {
        if (refusal)
            *refusal = std::move(text);
        return false;
    };
    // The name shown ends at the stored name's first zero: the bytes from there on stay behind
    // the new name. The record's bytes around the name stay as they are, and a bare name stays
    // bare.
    const auto record = GetRecordData(0, 0);
    NamePlace place{1, 0, true};
    std::string_view unread;
    if (!record.empty()) {
        place = PlaceOfName(record);
        unread = nodefields::FromFirstZero(record.subspan(place.start, place.length));
    }
    std::string text = CUtil::AnsiToUtf8(name);
    text += unread;
    if (text.size() > glob::kMaxNameBytes)
        return refuse(CUtil::FormatText(kNameTooLongText, static_cast<unsigned>(unread.size())));
    std::vector<std::uint8_t> bytes;
    if (place.lengthByte)
        bytes.push_back(static_cast<std::uint8_t>(text.size()));
    else
        bytes.assign(record.begin(), record.begin() + static_cast<std::ptrdiff_t>(place.start));
    nodefields::AppendText(bytes, text);
    if (!record.empty())
        bytes.insert(bytes.end(), record.begin() + static_cast<std::ptrdiff_t>(place.start + place.length), record.end());
    // What our reader would take from the record is what was meant, or nothing is written.
    if (nodefields::AsText(StoredName(bytes)) != text)
        return refuse(kNameReadOtherwiseText);
    tagNODEDATASTRUCT named{0, std::move(bytes)};
    if (IsValidRecord(0, 0))
        return SetRecord(0, 0, std::move(named));
    return AddRecord(0, std::move(named)) >= 0;
}
