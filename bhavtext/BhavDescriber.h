#pragma once
// The instruction describer: one BHAV instruction as one line of English. The frame writes
// the primitive's prefix and dispatches to the primitive's own text, or writes the line of a
// call of another tree; the primitives' texts are rows of one registry, each a small function
// over the instruction's operands.
//
// Threads: runs on its caller's thread (the BHAV panes, the text dump, the tools) and keeps no
// state between calls; what it reads is read-only or reached through PackSys.

#include <array>
#include <cstdint>
#include <string>

#include "resources/BhavDescription.h"

namespace bhavtext {

// One instruction as a primitive's text reads it: its 16 operand bytes and its context.
class Instruction {
public:
    explicit Instruction(const BhavInstructionContext& context) : m_context(context) {}

    const BhavInstructionContext& Context() const { return m_context; }
    // Operand byte k, and the little-endian word and double word at k; bytes the record does
    // not hold read 0.
    std::uint8_t Byte(std::size_t k) const;
    std::uint16_t Word(std::size_t k) const;
    std::uint32_t Dword(std::size_t k) const;
    // The text of the (data owner, value) operand in this instruction's context.
    std::string Operand(std::uint8_t owner, std::uint16_t value) const;
    // The data operand whose owner is byte ownerAt and whose value is the word at valueAt.
    std::string OperandAt(std::size_t ownerAt, std::size_t valueAt) const { return Operand(Byte(ownerAt), Word(valueAt)); }

private:
    const BhavInstructionContext& m_context;
};

// A primitive's own text, appended after its prefix.
using PrimitiveText = void (*)(const Instruction& instruction, std::string& out);

inline constexpr std::uint16_t kFirstTreeCall = 0x7F;
using PrimitiveTable = std::array<PrimitiveText, kFirstTreeCall>;

// The registry: the own text of each primitive 0x00 to 0x7E that has one (null: the line is
// the prefix alone). Each file of primitives fills its rows (PrimitiveTexts.h).
const PrimitiveTable& PrimitiveTexts();

// The line of one instruction.
std::string DescribeInstructionLine(const BhavInstructionContext& context);

// The line of a call of tree opcode (0x7F and above): the tree's label and its arguments.
std::string DescribeTreeCall(const Instruction& instruction);

// Makes PackNodeBHAV::DescribeInstruction give this describer's lines.
void InstallBhavDescriber();

} // namespace bhavtext
