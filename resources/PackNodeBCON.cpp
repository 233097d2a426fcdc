#include "resources/PackNodeBCON.h"

#include <optional>

#include "core/CUtilFormat.h"
#include "res/StringIds.h"
#include "resources/NodeFields.h"

namespace {

constexpr std::uint32_t kOffCount = 64;
constexpr std::uint32_t kConstantSize = 2;

} // namespace

bool PackNodeBCON::ParseRecord(std::span<const std::uint8_t> body, std::uint32_t& offset)
{
    if (body.size() - offset < kConstantSize)
        return false;
    AddParsedRecord(0, MakeRecord(body.subspan(offset, kConstantSize)));
    offset += kConstantSize;
    return true;
}

std::uint16_t PackNodeBCON::GetConstantCount() const
{
    return nodefields::Read<std::uint16_t>(GetPieceData(PIECE_HEADER), kOffCount);
}

bool PackNodeBCON::SetConstantCount(std::uint16_t count)
{
    return nodefields::Write(MutableHeader(), kOffCount, count);
}

bool PackNodeBCON::AdjustConstantCount(bool increment)
{
    return SetConstantCount(static_cast<std::uint16_t>(GetConstantCount() + (increment ? 1 : 0xFFFF)));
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
    if (AddRecord(0, MakeConstantRecord(value)) < 0)
        return false;
    AdjustConstantCount(true);
    return true;
}

namespace {
std::optional<std::uint16_t> Constant(std::span<const std::uint8_t> record)
{
    if (record.size() < kConstantSize)
        return std::nullopt;
    return nodefields::Read<std::uint16_t>(record, 0);
}
} // namespace

bool PackNodeBCON::FormatConstant(int i, std::string& text) const
{
    const auto value = Constant(GetRecordData(0, i));
    if (!value)
        return false;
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
    if (!DeleteRecord(0, i))
        return false;
    AdjustConstantCount(false);
    return true;
}
