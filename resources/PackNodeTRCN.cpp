/*
 * Reads, builds and edits the label records of a TRCN resource, each a run of bytes whose length
 * depends on its text. Loading cuts the body into records in ParseRecord, which SetLabel and
 * DeleteLabel then replace, append or remove. The header keeps its own label count beside the
 * stored records, so both methods must keep the two in step. Text is UTF-8 inside a record and
 * ANSI for callers.
 */
#include "resources/PackNodeTRCN.h"

#include <algorithm>
#include <array>
#include <limits>

#include "core/util/CUtilFormat.h"
#include "core/util/CUtilName.h"
#include "core/util/ResourceTypes.h"
#include "res/StringIds.h"
#include "resources/NodeFields.h"

namespace {

constexpr std::uint32_t kOffMagic = 64;
constexpr std::uint32_t kOffLabelCount = 76;
constexpr std::uint32_t kOffLabelLength = 8;
constexpr std::uint32_t kOffLabel = 9;

// A new, empty TRCN: the name field, the magic, version 0x55 and no labels.
constexpr std::array<std::uint8_t, trcn::kTemplateSize> kTemplate = [] {
    std::array<std::uint8_t, trcn::kTemplateSize> bytes{};
    // Low byte first: 4E 43 52 54 is the number 0x5452434E that CheckData compares.
    bytes[64] = 'N';
    bytes[65] = 'C';
    bytes[66] = 'R';
    bytes[67] = 'T';
    bytes[68] = 0x55;
    return bytes;
}();

} // namespace

PackNodeTRCN::PackNodeTRCN()
{
    SetTemplate(kTemplate, restype::TRCN);
}

bool PackNodeTRCN::CheckData(std::span<const std::uint8_t> data)
{
    return data.size() >= trcn::kHeaderSize && nodefields::Read<std::uint32_t>(data, kOffMagic) == trcn::kMagic;
}

bool PackNodeTRCN::ParseRecord(std::span<const std::uint8_t> body, std::uint32_t& offset)
{
    // The offset must not lie past the body's end, or this unsigned difference wraps.
    const std::size_t left = body.size() - offset;
    if (left < trcn::kFixedRecordSize)
        return false;
    // The check above makes the length byte readable. A length of 5 gives a record of 20 bytes; a
    // refused record leaves the offset where it was.
    const std::size_t size = trcn::kFixedRecordSize + body[offset + kOffLabelLength];
    if (size > left)
        return false;
    AddParsedRecord(0, MakeRecord(body.subspan(offset, size)));
    offset += static_cast<std::uint32_t>(size);
    return true;
}

std::uint32_t PackNodeTRCN::GetLabelCount() const
{
    return nodefields::Read<std::uint32_t>(GetPieceData(PIECE_HEADER), kOffLabelCount).value_or(0);
}

bool PackNodeTRCN::AdjustLabelCount(bool increment)
{
    // Adding the largest 32-bit value subtracts one by wrapping: 3 becomes 2. A count of 0 would
    // become 0xFFFFFFFF, so callers must lower only a count above 0.
    const std::uint32_t step = increment ? 1u : std::numeric_limits<std::uint32_t>::max();
    return nodefields::Write(MutableHeader(), kOffLabelCount, GetLabelCount() + step);
}

tagNODEDATASTRUCT PackNodeTRCN::MakeLabelRecord(const TrcnLabel& label)
{
    const std::string utf8 = CUtil::AnsiToUtf8(label.text);
    // Cut after the conversion, which can lengthen the text, so that its size fits the single
    // length byte.
    const std::string_view text = CUtil::CutUtf8(utf8, trcn::kMaxLabelBytes);
    tagNODEDATASTRUCT record;
    auto& bytes = record.data;
    bytes.reserve(trcn::kFixedRecordSize + text.size());
    nodefields::Append(bytes, label.used);
    nodefields::Append(bytes, label.id);
    bytes.push_back(static_cast<std::uint8_t>(text.size()));
    nodefields::AppendText(bytes, text);
    nodefields::Append(bytes, label.defaultValue);
    nodefields::Append(bytes, label.minimum);
    nodefields::Append(bytes, label.maximum);
    return record;
}

bool PackNodeTRCN::SetLabel(int i, const TrcnLabel& label)
{
    if (IsValidRecord(0, i))
        return SetRecord(0, i, MakeLabelRecord(label));
    // An index without a record adds a new one, and i itself is not passed on. The count rises
    // only once the record is stored.
    if (AddRecord(0, MakeLabelRecord(label)) < 0)
        return false;
    AdjustLabelCount(true);
    return true;
}

namespace {
// The label's bytes, cut at the end of the record.
std::span<const std::uint8_t> LabelBytes(std::span<const std::uint8_t> record)
{
    // Keeps the subtraction below from wrapping; a record of exactly 9 bytes yields an empty
    // label.
    if (record.size() <= kOffLabelLength)
        return {};
    const std::size_t length = std::min<std::size_t>(record[kOffLabelLength], record.size() - kOffLabel);
    return record.subspan(kOffLabel, length);
}
} // namespace

bool PackNodeTRCN::DescribeLabel(int i, TrcnLabelTexts& texts) const
{
    const auto record = GetRecordData(0, i);
    if (record.size() < trcn::kFixedRecordSize)
        return false;
    const auto label = LabelBytes(record);
    // The three values follow the label: one of 5 bytes puts them at 14, 16 and 18.
    const auto values = static_cast<std::uint32_t>(kOffLabel + label.size());
    const auto used = nodefields::Read<std::uint32_t>(record, 0);
    const auto id = nodefields::Read<std::uint32_t>(record, 4);
    const auto defaultValue = nodefields::Read<std::uint16_t>(record, values);
    const auto minimum = nodefields::Read<std::uint16_t>(record, values + 2);
    const auto maximum = nodefields::Read<std::uint16_t>(record, values + 4);
    // A record whose label runs over its values describes nothing rather than zeros.
    if (!used || !id || !defaultValue || !minimum || !maximum)
        return false;
    // Written only after every read succeeded, so a failure leaves all the texts as they were.
    texts.used = CUtil::LoadFormat(IDS_HEX_DWORD_0X, *used);
    texts.id = CUtil::LoadFormat(IDS_HEX_DWORD_0X, *id);
    texts.label = CUtil::Utf8ToAnsi(nodefields::AsText(label));
    texts.defaultValue = CUtil::LoadFormat(IDS_HEX_WORD_0X, *defaultValue);
    texts.minimum = CUtil::LoadFormat(IDS_HEX_WORD_0X, *minimum);
    texts.maximum = CUtil::LoadFormat(IDS_HEX_WORD_0X, *maximum);
    return true;
}

std::string PackNodeTRCN::GetLabelText(int i) const
{
    return CUtil::Utf8ToAnsi(nodefields::AsText(LabelBytes(GetRecordData(0, i))));
}

bool PackNodeTRCN::DeleteLabel(int i)
{
    // With five records and a count of 3, deleting record 1 lowers the count to 2, while deleting
    // record 4 leaves it at 3.
    if (!DeleteRecord(0, i))
        return false;
    // A header may count fewer labels than the records stored: the count drops only with a
    // record it counted, so it never wraps below 0 and goes on counting the same records.
    if (static_cast<std::uint32_t>(i) < GetLabelCount())
        AdjustLabelCount(false);
    return true;
}
