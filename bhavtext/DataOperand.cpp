/*
 * Writes a (data owner, value) operand as text. DescribeDataOperand first rejects owners past the
 * last one, then serves those that have a plain label table, and leaves the rest to a switch with
 * a format for each group. Constants take a longer path: their value is a packed word, which is
 * split into a BCON instance and an index before the packages are asked for the constant and its
 * label. A value outside its label table yields a range error text instead of a failure.
 */
#include "bhavtext/DataOperand.h"

#include "bhavtext/OperandTables.h"
#include "bhavtext/ResourceLookups.h"
#include "core/util/CUtilFormat.h"
#include "resources/BhavDescription.h"

namespace bhavtext {
namespace {

constexpr std::uint32_t kFixedConstInstance = 0xF5BA;

// The BCON instance of a scope and an instance offset; scope 3 names one fixed BCON.
std::uint32_t ConstInstance(std::uint32_t scope, std::uint32_t offset)
{
    // The callers pass a scope of two bits, so the default is reached by scope 3 alone, and the
    // offset is then ignored.
    switch (scope) {
    case 0: return 0x1000 + offset;
    case 1: return 0x2000 + offset;
    case 2: return 0x100 + offset;
    default: return kFixedConstInstance;
    }
}

// The array is indexed unchecked, so owner must already have passed the kLastDataOwner test in
// DescribeDataOperand.
std::string Label(std::uint8_t owner)
{
    return std::string(DataOwnerNames[owner]);
}

// A row of the table, or the table's range error in place of the whole operand.
std::string TableOperand(const LabelTable& table, std::string_view format, std::uint8_t owner, std::uint16_t value,
                         const BhavInstructionContext& context)
{
    // The format receives the owner's label, the row and the value, in that order. The value is
    // tested first because the row is read unchecked.
    if (value >= table.rows.size())
        return RangeErrorText(table.title, value, context);
    return CUtil::FormatText(std::string(format).c_str(), Label(owner), std::string(table.rows[value]), value);
}

// A parameter or local with the label its tree's TPRP gives it, when it gives one.
std::string ParamOrLocal(const BhavInstructionContext& context, std::uint8_t owner, std::uint16_t value, int kind)
{
    // Here value is the parameter's or local's number, and the label is sought under the
    // instruction's own tree. Kind 1 asks for a parameter, 0 for a local.
    std::string text = CUtil::FormatText("%s %d", Label(owner), value);
    const std::string label = LookupTreeParamLabel(context.packagePath, context.semiGlobalGroup, context.group, value,
                                                   context.instance, kind);
    if (!label.empty())
        text += " (" + label + ")";
    return text;
}

std::string ConstOperand(const BhavInstructionContext& context, std::uint16_t value)
{
    const ConstWord word = DecodeConstWord(value);
    std::string text =
        CUtil::FormatText("%s 0x%X%s", std::string("Const"), word.instance,
                          DescribeBconConstant(word.index, context.packagePath, context.semiGlobalGroup, context.group,
                                               word.instance));
    // The label goes in before the closing parenthesis, so it stands inside the one that the
    // constant's text opened.
    const std::string label = LookupTreeConstantLabel(context.packagePath, context.semiGlobalGroup, context.group,
                                                      word.index, word.instance);
    if (!label.empty())
        text += CUtil::FormatText(" = %s", label);
    return text + ")"; // closes what the constant's text left open
}

std::string TempConstOperand(const BhavInstructionContext& context, std::uint16_t value)
{
    const ConstWord word = DecodeTempConstWord(value);
    // The constant's text for index 0xFFFF, which is always empty: the index is in a temp.
    const std::string constant =
        DescribeBconConstant(0xFFFF, context.packagePath, context.semiGlobalGroup, context.group, word.instance);
    return CUtil::FormatText("%s 0x%X%s:[Temp %d]", std::string("Const [temp]"), word.instance, constant, word.index);
}

} // namespace

std::string RangeErrorText(std::string_view title, std::uint32_t index, const BhavInstructionContext& context)
{
    // The index appears in decimal and in hex: value 113 against the 113 rows of ObjectDataNames,
    // whose last index is 112, gives "Own data (113(0x71))".
    return CUtil::FormatText(" Range Error: %s (%d(0x%02x)) Group = %X, Instance = %X ", std::string(title), index,
                             index, context.group, context.instance);
}

std::string LabelOrRangeError(const LabelTable& table, std::uint32_t index, const BhavInstructionContext& context)
{
    return index < table.rows.size() ? std::string(table.rows[index]) : RangeErrorText(table.title, index, context);
}

ConstWord DecodeConstWord(std::uint16_t word)
{
    // Bits 0 to 6 are the index, 7 to 12 the low part of the offset, 13 and 14 the scope, and bit
    // 15 is the offset's seventh bit. So 0x2085 gives index 5, offset 1 and scope 1, which is
    // instance 0x2001; with bit 15 set as well (0xA085) the offset is 0x41 and the instance
    // 0x2041.
    const std::uint32_t offset = ((word >> 7) & 0x3Fu) | (((word >> 15) & 1u) << 6);
    return {ConstInstance((word >> 13) & 3u, offset), static_cast<std::uint16_t>(word & 0x7Fu)};
}

ConstWord DecodeTempConstWord(std::uint16_t word)
{
    // Only three bits go to the temp number, which leaves ten for the low part of the offset, with
    // bit 15 as its eleventh. So 0x400A gives temp 2, offset 1 and scope 2, which is instance
    // 0x101.
    const std::uint32_t offset = ((word >> 3) & 0x3FFu) | (((word >> 15) & 1u) << 10);
    return {ConstInstance((word >> 13) & 3u, offset), static_cast<std::uint16_t>(word & 7u)};
}

std::string DescribeDataOperand(const BhavInstructionContext& context, std::uint8_t owner, std::uint16_t value)
{
    // Guards the label array against an owner byte taken straight from the operand.
    if (owner > kLastDataOwner)
        return {};
    if (const LabelTable* table = LabelTableOfOwner(owner))
        return TableOperand(*table, "%s %s (0x%X)", owner, value, context);
    switch (owner) {
    case 0x00: case 0x01: case 0x02: case 0x05:
        return CUtil::FormatText("%s 0x%X", Label(owner), value);
    case 0x03: case 0x04:
        // Value 0x0B stands for the object itself, so it must be caught before the table would
        // print it as an ordinary field.
        if (value == 0x0B)
            return owner == 0x03 ? "Me" : "Stack Object";
        return TableOperand(ObjectDataNames, "%s %s (0x%X)", owner, value, context);
    case 0x06:
        if (value >= GlobalDataNames.rows.size())
            return RangeErrorText(GlobalDataNames.title, value, context);
        return CUtil::FormatText("Global(%s)", std::string(GlobalDataNames.rows[value]));
    case 0x07:
        return CUtil::FormatText("Literal %d", value);
    case 0x08:
        return CUtil::FormatText("%s %d", Label(owner), value);
    case 0x09:
        return ParamOrLocal(context, owner, value, 1);
    case 0x19:
        return ParamOrLocal(context, owner, value, 0);
    case 0x0A:
        // This owner takes no value, so anything but 0 is reported as invalid.
        return value == 0 ? Label(owner) : std::string("invalid");
    case 0x0B: case 0x11: case 0x1E: case 0x1F: case 0x30: case 0x31:
        return CUtil::FormatText("%s [Temp %d]", Label(owner), value);
    case 0x1A:
        return ConstOperand(context, value);
    case 0x2F:
        return TempConstOperand(context, value);
    default: // 0x0D 0x10 0x14 0x16 0x1B 0x24 0x25 0x29 0x2A 0x2B 0x2C 0x2D 0x2E 0x32
        // The value is shown signed and then as raw hex: 0xFFFF gives "-1 0xFFFF".
        return CUtil::FormatText("%s %d 0x%X", Label(owner), static_cast<std::int16_t>(value), value);
    }
}

} // namespace bhavtext
