#include "resources/PackNodeTPRP.h"

#include <algorithm>
#include <array>
#include <limits>
#include <string>

#include "core/util/CUtilName.h"
#include "core/util/ResourceTypes.h"
#include "platform/MessageBox.h"
#include "resources/NodeFields.h"

namespace {

constexpr std::uint32_t kOffMagic = 64;
constexpr std::uint32_t kOffParamCount = 76;
constexpr std::uint32_t kOffLocalCount = 80;
constexpr std::uint32_t kFooterMarker = 5;
// Where the footer's per-parameter bytes begin: after its first DWORD.
constexpr std::size_t kFooterParamBytes = 4;

// A new, empty TPRP: the name field, the magic, version 0x4E, no labels, and the footer of a
// tree without parameters.
constexpr std::array<std::uint8_t, tprp::kTemplateSize> kTemplate = [] {
    std::array<std::uint8_t, tprp::kTemplateSize> bytes{};
    bytes[64] = 'P';
    bytes[65] = 'R';
    bytes[66] = 'P';
    bytes[67] = 'T';
    bytes[68] = 0x4E;
    bytes[88] = kFooterMarker;
    return bytes;
}();

} // namespace

PackNodeTPRP::PackNodeTPRP()
{
    SetTemplate(kTemplate, restype::TPRP);
}

std::uint32_t PackNodeTPRP::GetFooterSize() const
{
    const std::uint64_t size = std::uint64_t{m_paramCount} + tprp::kFooterFixedSize;
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(size, std::numeric_limits<std::uint32_t>::max()));
}

bool PackNodeTPRP::CheckData(std::span<const std::uint8_t> data)
{
    if (data.size() < tprp::kTemplateSize || nodefields::Read<std::uint32_t>(data, kOffMagic) != tprp::kMagic)
        return false;
    const std::uint32_t paramCount = nodefields::Read<std::uint32_t>(data, kOffParamCount).value_or(0);
    if (std::uint64_t{tprp::kHeaderSize} + paramCount + tprp::kFooterFixedSize > data.size())
        return false;
    m_paramCount = paramCount;
    return true;
}

bool PackNodeTPRP::ParseRecord(std::span<const std::uint8_t> body, std::uint32_t& offset)
{
    // One byte is enough: a label of length 0 at the very end is a label too.
    const std::size_t left = body.size() - offset;
    if (left < 1)
        return false;
    const std::size_t size = std::size_t{body[offset]} + 1;
    if (size > left)
        return false;
    const int list = static_cast<std::uint32_t>(GetRecordCount(0)) < GetParamCount() ? 0 : 1;
    AddParsedRecord(list, MakeRecord(body.subspan(offset, size)));
    offset += static_cast<std::uint32_t>(size);
    return true;
}

std::uint32_t PackNodeTPRP::GetParamCount() const
{
    return nodefields::Read<std::uint32_t>(GetPieceData(PIECE_HEADER), kOffParamCount).value_or(0);
}

std::uint32_t PackNodeTPRP::GetLocalCount() const
{
    return nodefields::Read<std::uint32_t>(GetPieceData(PIECE_HEADER), kOffLocalCount).value_or(0);
}

std::uint32_t PackNodeTPRP::GetLabelCount() const
{
    return GetParamCount() + GetLocalCount();
}

std::uint32_t PackNodeTPRP::GetMaxLabelCount() const
{
    return std::max(GetParamCount(), GetLocalCount());
}

bool PackNodeTPRP::SetParamCount(std::uint32_t count)
{
    if (!nodefields::Write(MutableHeader(), kOffParamCount, count))
        return false;
    m_paramCount = count;
    return true;
}

bool PackNodeTPRP::SetLocalCount(std::uint32_t count)
{
    return nodefields::Write(MutableHeader(), kOffLocalCount, count);
}

bool PackNodeTPRP::AdjustCount(bool increment, bool isParam)
{
    const std::uint32_t step = increment ? 1u : std::numeric_limits<std::uint32_t>::max();
    return isParam ? SetParamCount(GetParamCount() + step) : SetLocalCount(GetLocalCount() + step);
}

tagNODEDATASTRUCT PackNodeTPRP::MakeLabelRecord(std::string_view text)
{
    const std::string utf8 = CUtil::AnsiToUtf8(text);
    const std::string_view label = CUtil::CutUtf8(utf8, tprp::kMaxLabelBytes);
    return tagNODEDATASTRUCT{0, nodefields::LengthPrefixed(label)};
}

bool PackNodeTPRP::SetLabel(int i, bool isParam, std::string_view text)
{
    const int list = isParam ? 0 : 1;
    if (IsValidRecord(list, i))
        return SetRecord(list, i, MakeLabelRecord(text));
    if (IsCut())
        return false;
    // A count the header already holds at its largest would wrap round and name far fewer
    // labels than the resource has.
    if ((isParam ? GetParamCount() : GetLocalCount()) == std::numeric_limits<std::uint32_t>::max()) {
        platform::ShowMessageBox(std::string("The label cannot be added: the label resource already counts the most ") +
                                     (isParam ? "parameters" : "locals") +
                                     " its header can hold (0xFFFFFFFF). Nothing was changed.",
                                 platform::MB_ICONERROR);
        return false;
    }
    if (AddRecord(list, MakeLabelRecord(text)) < 0)
        return false;
    AdjustCount(true, isParam);
    if (isParam)
        RebuildFooter(static_cast<std::uint32_t>(GetRecordCount(0) - 1), true);
    return true;
}

std::string PackNodeTPRP::GetLabel(bool isParam, int i) const
{
    const auto record = GetRecordData(isParam ? 0 : 1, i);
    if (record.empty())
        return {};
    const std::size_t length = std::min<std::size_t>(record[0], record.size() - 1);
    return CUtil::Utf8ToAnsi(nodefields::AsText(record.subspan(1, length)));
}

bool PackNodeTPRP::DeleteLabel(int i, bool isParam)
{
    if (!DeleteRecord(isParam ? 0 : 1, i))
        return false;
    // Real files count fewer labels than they hold, and the labels past the counts are read
    // as locals: a count drops only with a label it counted, so it never wraps below 0 and
    // goes on counting the same labels. The footer holds a byte per counted parameter.
    if (static_cast<std::uint32_t>(i) >= (isParam ? GetParamCount() : GetLocalCount()))
        return true;
    AdjustCount(false, isParam);
    if (isParam)
        RebuildFooter(static_cast<std::uint32_t>(i), false);
    return true;
}

void PackNodeTPRP::RebuildFooter(std::uint32_t param, bool added)
{
    // Real footers hold DWORD 0, one byte per parameter, then two DWORDs whose values vary
    // from file to file: only the parameter's own byte is inserted or taken out, and every
    // other byte stays as stored.
    const auto stored = GetPieceData(PIECE_FOOTER);
    std::vector<std::uint8_t> footer(stored.begin(), stored.end());
    const std::size_t at = std::min<std::size_t>(kFooterParamBytes + std::size_t{param}, footer.size());
    if (added)
        footer.insert(footer.begin() + static_cast<std::ptrdiff_t>(at), std::uint8_t{1});
    else if (at < footer.size())
        footer.erase(footer.begin() + static_cast<std::ptrdiff_t>(at));
    SetPiece(PIECE_FOOTER, std::move(footer));
}
