#pragma once
// A BHAV resource: one behaviour tree, a header and its instructions, in any of the ten
// formats 0x8000 to 0x8009. Edits keep every goto target pointing at the same instruction.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "resources/PackNode.h"

struct BhavInstruction {
    std::uint16_t opcode = 0;
    std::uint16_t trueTarget = 0;
    std::uint16_t falseTarget = 0;
    std::uint8_t nodeVersion = 0;
    std::array<std::uint8_t, 16> operands{};
};

// Where everything of a tree lies, by its format: the decoder below and every tool that reads
// or builds a tree's bytes without it ask here, so that no two of them can disagree.
namespace bhav {
inline constexpr std::uint16_t kTargetError = 0xFFFC;
inline constexpr std::uint16_t kTargetTrue = 0xFFFD;
inline constexpr std::uint16_t kTargetFalse = 0xFFFE;
inline constexpr std::uint32_t kNameFieldSize = 64;
inline constexpr std::uint32_t kHeaderSize = 76;
inline constexpr std::uint32_t kHeaderSize8009 = 77;

// The header's fields after the name.
inline constexpr std::size_t kFormatOffset = 64;
inline constexpr std::size_t kCountOffset = 66;
inline constexpr std::size_t kTreeTypeOffset = 68;
inline constexpr std::size_t kArgCountOffset = 69;
inline constexpr std::size_t kLocalCountOffset = 70;
inline constexpr std::size_t kHeaderFlagOffset = 71;
inline constexpr std::size_t kTreeVersionOffset = 72;

// The formats up to 0x8006 store a target in a byte, the others in a word.
constexpr bool IsByteTargetFormat(std::uint16_t format) { return format >= 0x8000 && format <= 0x8006; }

constexpr std::uint32_t HeaderSize(std::uint16_t format) { return format == 0x8009 ? kHeaderSize8009 : kHeaderSize; }

constexpr std::uint32_t InstructionSize(std::uint16_t format)
{
    if (format >= 0x8000 && format <= 0x8002)
        return 12;
    if (format >= 0x8003 && format <= 0x8004)
        return 20;
    if (format >= 0x8005 && format <= 0x8006)
        return 21;
    return 23;
}

// Where instruction i begins in the tree's bytes; for i the count, where the instructions end.
constexpr std::size_t InstructionOffset(std::uint16_t format, std::size_t i)
{
    return HeaderSize(format) + i * InstructionSize(format);
}

// Within an instruction.
inline constexpr std::size_t kOpcodeOffset = 0;

constexpr std::size_t TargetOffset(std::uint16_t format, bool trueTarget)
{
    if (trueTarget)
        return 2;
    return IsByteTargetFormat(format) ? 3 : 4;
}

// None in the formats up to 0x8004, which have no node version.
constexpr std::optional<std::size_t> NodeVersionOffset(std::uint16_t format)
{
    if (format >= 0x8000 && format <= 0x8004)
        return std::nullopt;
    return format >= 0x8005 && format <= 0x8006 ? 4 : 6;
}

constexpr std::uint32_t OperandOffset(std::uint16_t format)
{
    if (format >= 0x8000 && format <= 0x8004)
        return 4;
    if (format >= 0x8005 && format <= 0x8006)
        return 5;
    return 7;
}

// Stores the target in the instruction's bytes; false, nothing written, when they end before
// the operands or a byte target cannot hold it.
bool PutTarget(std::span<std::uint8_t> instruction, std::uint16_t format, bool trueTarget, std::uint16_t target);

// The instruction's bytes in the format; none when a target does not fit the format's byte
// targets. Operands past what the format holds are left out.
std::optional<std::vector<std::uint8_t>> EncodeInstruction(std::uint16_t format, const BhavInstruction& instruction);
} // namespace bhav

class PackNodeBHAV : public PackNode {
public:
    std::uint32_t GetHeaderSize() const override;
    bool ParseRecord(std::span<const std::uint8_t> body, std::uint32_t& offset) override;
    bool CheckData(std::span<const std::uint8_t> data) override;
    // The header's count: the editor, the tools and the game read no instruction past it, while
    // a few kilobytes packed may decode to a body of millions.
    std::uint32_t GetRecordBound() const override { return GetInstructionCount(); }

    std::uint16_t GetFormat() const { return m_format; }
    std::uint32_t GetInstructionSize() const;
    std::uint32_t GetOperandOffset() const;
    bool IsByteTargetFormat() const { return bhav::IsByteTargetFormat(m_format); }

    std::uint16_t GetInstructionCount() const;
    std::uint8_t GetTreeType() const;
    std::uint8_t GetArgCount() const;
    std::uint8_t GetParamCount() const { return GetArgCount(); }
    std::uint8_t GetLocalCount() const;
    std::uint8_t GetHeaderFlag() const;
    std::uint32_t GetTreeVersion() const;
    bool SetInstructionCount(std::uint16_t count);
    bool SetTreeType(std::uint8_t value);
    bool SetArgCount(std::uint8_t value);
    bool SetLocalCount(std::uint8_t value);
    bool SetHeaderFlag(std::uint8_t value);
    bool SetTreeVersion(std::uint32_t value);
    bool AdjustInstructionCount(bool increment);
    bool ConvertFormat(std::uint16_t newFormat);
    // The name field's bytes up to its end, as stored: handed back to SetHeader, no rename.
    // The item's name is no such copy: an empty field reads as the type's name.
    std::string GetStoredName() const;
    // Renames (a name other than the tree's own), changes the format when it differs (only
    // between 0x8007, 0x8008 and 0x8009), then writes the other values whatever became of the
    // format. False when any of it was
    // not written; a refused format shows in GetFormat, which keeps the old one.
    bool SetHeader(const std::string& name, std::uint16_t format, std::uint8_t treeType, std::uint8_t argCount,
                   std::uint8_t localCount, std::uint8_t headerFlag, std::uint32_t treeVersion);
    struct HeaderFields {
        std::uint16_t format = 0;
        std::uint32_t treeVersion = 0;
        std::uint8_t headerFlag = 0;
        std::uint8_t argCount = 0;
        std::uint8_t localCount = 0;
        std::uint16_t instructionCount = 0;
    };
    bool GetHeaderFields(HeaderFields& fields) const;

    std::uint16_t GetOpcode(int i) const;
    std::uint16_t GetTrueTarget(int i) const;
    std::uint16_t GetFalseTarget(int i) const;
    std::uint8_t GetNodeVersion(int i) const;
    bool QueryTrueTarget(int i, std::uint16_t& target) const;
    bool QueryFalseTarget(int i, std::uint16_t& target) const;
    std::string FormatTrueTarget(int i) const;
    std::string FormatFalseTarget(int i) const;
    bool GetOperands(int i, std::array<std::uint8_t, 16>& operands) const;
    bool SetOpcode(int i, std::uint16_t opcode);
    // Whether an instruction of this format can store the target: any in the word formats; in
    // the byte formats an index up to 0xFF or one of the three exits.
    bool HoldsTarget(std::uint16_t target) const;
    // In the byte formats a target that fits no byte (and is no exit) is refused.
    bool SetGotoTarget(int i, std::uint16_t value, bool trueTarget);
    // None when a target does not fit the format's byte targets.
    std::optional<tagNODEDATASTRUCT> BuildInstruction(const BhavInstruction& instruction) const;
    bool SetInstruction(int i, const BhavInstruction& instruction);
    bool GetInstruction(int i, BhavInstruction& instruction, std::string& text) const;
    std::string DescribeInstruction(int i) const;
    // The item an instruction is described for: the package it is in, its group and semi-global
    // group, its instance (what names its calls and texts).
    struct DescribedItem {
        std::string packagePath;
        std::uint32_t semiGlobalGroup = 0;
        std::uint32_t group = 0;
        std::uint32_t instance = 0;
    };
    // The bound item's, or none without one.
    std::optional<DescribedItem> ItemDescribed() const;
    // As the instruction reads for that item: a grid that describes its rows as they are read
    // names them for the tree it was filled with, whatever item is current by then.
    std::string DescribeInstruction(int i, const DescribedItem& item) const;
    // The list commands renumber every target once, through a table of each instruction's new
    // place, and leave what a tree of that many instructions would get from moving one
    // instruction at a time, each move renumbering every target: exits are never renumbered,
    // targets past the last instruction stay, and a command that would at some move turn a
    // jump into an exit is refused whole, with one message, before anything changes.
    bool DeleteInstruction(int i);
    // Deletes the instructions at the given places (ascending, as numbered before the first
    // goes), each as if moved to the end and cut off there: targets above a deleted one drop,
    // and those that named one are left past the new end. The list stops at a place that is not
    // an instruction. Gives how many went; 0 when refused.
    int DeleteInstructions(const std::vector<int>& places);
    bool MoveInstruction(int from, int to);
    // Pulls each instruction's first forward jump (true, else false) right behind it, from the
    // first instruction on; an exit is never taken for an instruction, however long the tree.
    // False when no instruction moved: the tree is then left as it was, unmarked.
    bool SortInstructions();

private:
    std::optional<std::uint16_t> ReadTarget(int i, bool trueTarget) const;
    int FirstExit() const { return IsByteTargetFormat() ? 0xFD : bhav::kTargetError; }
    // The instructions that both the header counts and the records hold: the commands work on
    // these, and leave any record past them as it is.
    int CommandSpan() const;
    void RefuseExitJump(unsigned target) const;
    // A deletion refused as the instruction's jump (true or false target) would be left at
    // target, an exit's number.
    void RefuseDeletedExitJump(int instruction, bool trueTarget, unsigned target) const;
    // The targets of the first span records, read in one sweep over the records.
    struct SpanTargets {
        std::vector<std::uint16_t> onTrue;
        std::vector<std::uint16_t> onFalse;
    };
    SpanTargets ReadSpanTargets(int span) const;
    // The first span records become those at the old places order lists, in that order, and
    // every target they hold that names an old place below span names place[that place];
    // refused (with its message) when one would name an exit.
    bool Rearrange(int span, const std::vector<int>& order, const std::vector<int>& place, const SpanTargets& targets);
    std::uint16_t m_format = 0;
};
