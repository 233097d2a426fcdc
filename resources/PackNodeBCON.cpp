/*
 * Reads and edits 16-bit constants held as two-byte records in list 0, beside a separate count in
 * the header. Changing a record does not itself change that count, so SetConstant and
 * DeleteConstant adjust it after the record operation succeeds. The formatting methods read the
 * record alone and do not consult the count.
 */
#include "resources/PackNodeBCON.h"

#include <optional>

#include "core/util/CUtilFormat.h"
#include "res/StringIds.h"
#include "resources/NodeFields.h"

namespace {

constexpr std::uint32_t kOffCount = 64;
// Real BCONs keep a flag in the top bit of the count word; the count is the 15 bits below it.
constexpr std::uint16_t kCountFlag = 0x8000;
constexpr std::uint32_t kConstantSize = 2;

} // namespace

bool PackNodeBCON::ParseRecord(std::span<const std::uint8_t> body, std::uint32_t& offset)
{
    return ParseSizedRecord(body, offset, kConstantSize);
}

std::uint16_t PackNodeBCON::GetConstantCount() const
{
    return nodefields::Read<std::uint16_t>(GetPieceData(PIECE_HEADER), kOffCount).value_or(0) & ~kCountFlag;
}

bool PackNodeBCON::SetConstantCount(std::uint16_t count)
{
    // A count above 0x7FFF would spill into the flag bit, so it is refused before the header is
    // touched.
    if (count & kCountFlag)
        return false;
    const auto stored = nodefields::Read<std::uint16_t>(GetPieceData(PIECE_HEADER), kOffCount);
    if (!stored)
        return false;
    // The stored flag survives a new count: 0x8005 set to 6 becomes 0x8006.
    return nodefields::Write(MutableHeader(), kOffCount, static_cast<std::uint16_t>((*stored & kCountFlag) | count));
}

bool PackNodeBCON::AdjustConstantCount(bool increment)
{
    const std::uint16_t count = GetConstantCount();
    if (!increment && count == 0)
        return false;
    // Incrementing 0x7FFF gives 0x8000, which SetConstantCount refuses, leaving the count as it
    // was.
    return SetConstantCount(static_cast<std::uint16_t>(increment ? count + 1 : count - 1));
}

tagNODEDATASTRUCT PackNodeBCON::MakeConstantRecord(std::uint16_t value)
{
    tagNODEDATASTRUCT record;
    nodefields::Append(record.data, value);
    return record;
}

bool PackNodeBCON::SetConstant(int i, std::uint16_t value)
{
    if (IsValidRecord(0, i))
        return SetRecord(0, i, MakeConstantRecord(value));
    // An index with no record adds one without using i, so the new constant need not land at i.
    if (AddRecord(0, MakeConstantRecord(value)) < 0)
        return false;
    AdjustConstantCount(true);
    return true;
}

namespace {
std::optional<std::uint16_t> Constant(std::span<const std::uint8_t> record)
{
    return nodefields::Read<std::uint16_t>(record, 0);
}
} // namespace

bool PackNodeBCON::FormatConstant(int i, std::string& text) const
{
    const auto value = Constant(GetRecordData(0, i));
    if (!value)
        return false;
    // The cast gives the signed reading: 0xFFFE shows as "0xFFFE (-2)".
    text = CUtil::FormatText("0x%X (%d)", *value, static_cast<std::int16_t>(*value));
    return true;
}

std::string PackNodeBCON::DescribeConstant(int i) const
{
    std::string value;
    if (!FormatConstant(i, value))
        return {};
    return CUtil::LoadFormat(IDS_HEX, i) + ": " + value;
}

std::string PackNodeBCON::FormatConstantDecimal(int i) const
{
    const auto value = Constant(GetRecordData(0, i));
    return value ? CUtil::LoadFormat(IDS_DECIMAL, static_cast<std::int16_t>(*value)) : std::string();
}

bool PackNodeBCON::DeleteConstant(int i)
{
    // The record goes first, so a failed deletion leaves the count alone. With 5 records and a
    // count of 3, deleting constant 4 keeps 3, while deleting constant 1 makes it 2.
    if (!DeleteRecord(0, i))
        return false;
    // A count of fewer constants than are stored drops only with one it counted, and so goes
    // on counting the same constants.
    if (i < GetConstantCount())
        AdjustConstantCount(false);
    return true;
}
