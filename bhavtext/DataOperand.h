#pragma once
// The text of one (data owner, value) operand: the owner's label, the field's name from the
// owner's label table, and for parameters, locals and constants the labels the packages give.

#include <cstdint>
#include <string>
#include <string_view>

struct BhavInstructionContext;

namespace bhavtext {
struct LabelTable;
}

namespace bhavtext {

// " Range Error: %s (%d(0x%02x)) Group = %X, Instance = %X " with the table's title, the index
// twice, and the instruction's group and instance: what stands in place of a label whose index
// lies outside its table.
std::string RangeErrorText(std::string_view title, std::uint32_t index, const BhavInstructionContext& context);

// The table's row at index, or the table's range error when the index lies past its end.
std::string LabelOrRangeError(const LabelTable& table, std::uint32_t index, const BhavInstructionContext& context);

// Empty for owners above 0x33.
std::string DescribeDataOperand(const BhavInstructionContext& context, std::uint8_t owner, std::uint16_t value);

// The BCON instance and constant index that a Const operand word names, and the temp number
// its temp form names instead of an index.
struct ConstWord {
    std::uint32_t instance;
    std::uint16_t index; // the constant index, or for the temp form the temp number
};
ConstWord DecodeConstWord(std::uint16_t word);
ConstWord DecodeTempConstWord(std::uint16_t word);

} // namespace bhavtext
