/*
 * Turns one BHAV instruction into a line of text. DescribeInstructionLine wraps the context in an
 * Instruction and splits on the opcode: from kFirstTreeCall up, DescribeTreeCall writes the target
 * and its arguments; below that, a prefix is written and the opcode's row in the PrimitiveTexts
 * table appends its own text. Word and Dword are built on Byte, so its bounds hold for them too.
 */
#include "bhavtext/BhavDescriber.h"

#include "bhavtext/DataOperand.h"
#include "bhavtext/PrimitiveTexts.h"
#include "bhavtext/ResourceLookups.h"
#include "core/util/CUtilFormat.h"
#include "core/util/LittleEndian.h"
#include "resources/NameTables.h"

namespace bhavtext {
namespace {

constexpr std::size_t kOperandBytes = 16;

// How a tree call passes its arguments: none, (data owner, value) triples, the caller's own
// parameters, or literal words.
enum class CallArgMode { None, OwnerValue, PassThrough, Literal };

// The tests run in order, so bit 0 wins over bit 1: mode 3 gives OwnerValue. 0xFF has both bits
// set yet counts as Literal, which is why both tests exclude it. Mode 2 in a node of version 0
// also falls through to Literal.
CallArgMode ChooseCallArgMode(std::uint8_t mode, std::uint8_t nodeVersion)
{
    if ((mode & 1) && mode != 0xFF)
        return CallArgMode::OwnerValue;
    if ((mode & 2) && mode != 0xFF && nodeVersion != 0)
        return CallArgMode::PassThrough;
    return CallArgMode::Literal;
}

// The primitives whose line has no "[Primitive 0x%X] name: " prefix.
bool HasNoPrefix(std::uint16_t opcode)
{
    switch (opcode) {
    case 0x02: case 0x08: case 0x0B: case 0x0C: case 0x16: case 0x1E: return true;
    default: return false;
    }
}

} // namespace

std::uint8_t Instruction::Byte(std::size_t k) const
{
    return k < kOperandBytes ? le::Read<std::uint8_t>(m_context.record, m_context.operandOffset + k).value_or(0) : 0;
}

// A word at byte 15 gets 0 as its high byte, since Byte gives 0 from 16 on.
std::uint16_t Instruction::Word(std::size_t k) const
{
    return static_cast<std::uint16_t>(Byte(k) | (Byte(k + 1) << 8));
}

std::uint32_t Instruction::Dword(std::size_t k) const
{
    return Word(k) | (static_cast<std::uint32_t>(Word(k + 2)) << 16);
}

std::string Instruction::Operand(std::uint8_t owner, std::uint16_t value) const
{
    return DescribeDataOperand(m_context, owner, value);
}

const PrimitiveTable& PrimitiveTexts()
{
    // Built once, on the first call. The empty initialiser makes every row null, so an opcode that
    // no group fills stays null, which DescribeInstructionLine tests before calling.
    static const PrimitiveTable texts = [] {
        PrimitiveTable rows{};
        AddPrimitives00To0C(rows);
        AddPrimitives0DTo1A(rows);
        AddPrimitives1BTo25(rows);
        AddPrimitives2ATo33(rows);
        AddPrimitives69To6F(rows);
        AddPrimitives70To77(rows);
        AddPrimitives78To7E(rows);
        return rows;
    }();
    return texts;
}

std::string DescribeTreeCall(const Instruction& instruction)
{
    const BhavInstructionContext& c = instruction.Context();
    std::string out;
    const std::uint8_t count = DescribeTreeCallTarget(c.packagePath, c.opcode, c.group, c.semiGlobalGroup, out);
    // A first double word of all ones drops the argument list, whatever the count.
    if (count == 0 || instruction.Dword(0) == 0xFFFFFFFFu)
        return out;
    const CallArgMode mode = ChooseCallArgMode(instruction.Byte(12), c.nodeVersion);
    out += " (";
    // The operand has room for five triples (a sixth would end at byte 17) or eight words.
    // Passed-through parameters take no operand bytes, so only count limits them.
    for (unsigned i = 0; i < count; ++i) {
        // Arguments read from the operand end where their bytes would pass operand byte 15.
        if ((mode == CallArgMode::OwnerValue && 3 * i + 2 >= kOperandBytes) ||
            (mode == CallArgMode::Literal && 2 * i + 1 >= kOperandBytes))
            break;
        if (i > 0)
            out += ", ";
        // The labels belong to the called tree, so they are looked up under its opcode, not under
        // the instance of the tree holding this instruction.
        const std::string label =
            LookupTreeParamLabel(c.packagePath, c.semiGlobalGroup, c.group, i, c.opcode, 1);
        if (!label.empty())
            out += CUtil::FormatText("%s = ", label);
        switch (mode) {
        case CallArgMode::OwnerValue:
            out += instruction.OperandAt(3 * i, 3 * i + 1);
            break;
        case CallArgMode::PassThrough:
            out += CUtil::FormatText("original param %d", i);
            break;
        default:
            out += CUtil::FormatText("%d", instruction.Word(2 * i));
            break;
        }
    }
    return out + ")";
}

std::string DescribeInstructionLine(const BhavInstructionContext& context)
{
    const Instruction instruction(context);
    // Must come before the lookups below: they index by opcode unchecked, and the table ends at
    // kFirstTreeCall.
    if (context.opcode >= kFirstTreeCall)
        return DescribeTreeCall(instruction);
    std::string out;
    if (!HasNoPrefix(context.opcode))
        out += CUtil::FormatText("[Primitive 0x%X] %s: ", context.opcode, PrimitiveNames[context.opcode]);
    if (const PrimitiveText text = PrimitiveTexts()[context.opcode])
        text(instruction, out);
    return out;
}

void InstallBhavDescriber()
{
    SetBhavDescriber(DescribeInstructionLine);
}

} // namespace bhavtext
