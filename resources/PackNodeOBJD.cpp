#include "resources/PackNodeOBJD.h"

#include <algorithm>

#include "core/util/BufferStruct.h"
#include "core/util/CUtilFormat.h"
#include "core/util/CUtilName.h"
#include "res/StringIds.h"
#include "resources/NodeFields.h"
#include "resources/ObjdFieldTable.h"

namespace {

// The Filename's 32-bit length comes first.
constexpr std::uint32_t kLengthSize = 4;

std::uint32_t RecordOffset(std::uint32_t dataOffset)
{
    return dataOffset - objd::kHeaderSize;
}

// Whether the row's field (for the Filename, its length) lies inside the record.
bool FieldInside(int row, std::size_t recordSize)
{
    if (row < 0 || row >= objd::kFieldCount)
        return false;
    const auto& field = ObjdFieldTable[static_cast<std::size_t>(row)];
    const std::uint32_t size = row == objd::kFilenameRow ? kLengthSize : field.size;
    return std::size_t{RecordOffset(field.offset)} + size <= recordSize;
}

} // namespace

bool PackNodeOBJD::GetGuids(ObjdGuids& guids) const
{
    const auto record = GetRecordData(0, 0);
    if (!HasContent() || record.size() <= objd::kGuidRecordMinimum)
        return false;
    ObjdGuids read{};
    for (std::size_t i = 0; i < read.size(); ++i) {
        const auto guid = nodefields::Read<std::uint32_t>(record, RecordOffset(objd::kGuidOffsets[i]));
        if (!guid)
            return false; // a record too short for every GUID gives none, not zeros
        read[i] = *guid;
    }
    guids = read;
    return true;
}

bool PackNodeOBJD::SetGuids(const ObjdGuids& guids)
{
    const auto record = GetMutableRecordData(0, 0);
    if (!HasContent() || record.size() <= objd::kGuidRecordMinimum)
        return false;
    for (std::size_t i = 0; i < guids.size(); ++i)
        nodefields::Write(record, RecordOffset(objd::kGuidOffsets[i]), guids[i]);
    return true;
}

bool PackNodeOBJD::DescribeField(int row, ObjdFieldText& text, std::string& description) const
{
    const auto record = GetRecordData(0, 0);
    if (!FieldInside(row, record.size()))
        return false;
    const auto& field = ObjdFieldTable[static_cast<std::size_t>(row)];
    const std::uint32_t at = RecordOffset(field.offset);
    text.rowText = CUtil::FormatText("%X: %X", row, field.offset);
    text.label = field.label;
    if (row == objd::kFilenameRow) {
        const std::uint32_t length = nodefields::Read<std::uint32_t>(record, at).value_or(0);
        const auto rest = record.subspan(at + kLengthSize);
        text.value = CUtil::Utf8ToAnsi(nodefields::AsText(rest.first(std::min<std::size_t>(length, rest.size()))));
    } else {
        text.value.clear();
        for (std::uint32_t i = field.size; i > 0; --i)
            text.value += CUtil::LoadFormat(IDS_HEX_BYTE, record[at + i - 1]);
    }
    description += field.description;
    return true;
}

bool PackNodeOBJD::SetField(int row, std::string_view hexText)
{
    const auto record = GetMutableRecordData(0, 0);
    if (!FieldInside(row, record.size()) || row == objd::kFilenameRow)
        return false;
    const auto& field = ObjdFieldTable[static_cast<std::size_t>(row)];
    BufferWriter value;
    AppendHexText(value, hexText, true);
    value.block.resize(field.size, 0);
    std::copy(value.block.begin(), value.block.end(), record.begin() + RecordOffset(field.offset));
    return true;
}
