/*
 * Builds behaviour trees as bytes and packs some of them into packages. Small helpers fill the 16
 * operand bytes of an instruction, BhavTreeIn turns a name, header fields and instructions into a
 * tree, and PackageBuilder keys the trees by type, group and instance. An instruction lists its
 * opcode, true target, false target and operands; a target is an instruction's index or one of
 * 0xFFFD for True, 0xFFFE for False and 0xFFFC for Error.
 */
#include "tests/support/SampleTrees.h"

#include <algorithm>
#include <array>
#include <initializer_list>

#include "tests/support/BhavBytes.h"
#include "tests/support/PackageBuilder.h"

namespace testsupport {

namespace {

using Bytes = std::vector<std::uint8_t>;

// Takes at most 16 bytes, as the copy has no bound of its own; the bytes not given stay zero.
std::array<std::uint8_t, 16> Operands(std::initializer_list<std::uint8_t> bytes)
{
    std::array<std::uint8_t, 16> operands{};
    std::copy(bytes.begin(), bytes.end(), operands.begin());
    return operands;
}

// "Temp t := Literal value": an expression whose bytes every test may tell apart by value.
std::array<std::uint8_t, 16> TempFromLiteral(std::uint8_t temp, std::uint8_t value)
{
    // Both numbers sit in the low byte of a two-byte word: temp 0x02 and value 0x2A give 02 00 2A
    // 00 00 05 08 07, then eight zeros.
    return Operands({temp, 0x00, value, 0x00, 0x00, 0x05, 0x08, 0x07});
}

// Arguments passed to a called tree as literals.
std::array<std::uint8_t, 16> CallArguments(std::uint8_t first)
{
    // Four words, low byte first, of which only the first varies; the others are 2, 3 and 4.
    return Operands({first, 0x00, 0x02, 0x00, 0x03, 0x00, 0x04, 0x00});
}

} // namespace

Bytes SampleTree8002()
{
    return BhavTreeIn("Pick a sim", {.format = 0x8002, .args = 1, .flags = 0x04},
                      {{0x0002, 0xFFFD, 0xFFFC, Operands({0x03, 0x00, 0x01, 0x00, 0x00, 0x05, 0x08, 0x07})}});
}

Bytes SampleTree8003()
{
    // Each instruction's true target, by index; every false target is Error.
    const std::uint16_t next[] = {2, 2, 3, 7, 5, 6, 0xFFFD, 8, 4};
    std::vector<BhavNode> nodes;
    // The bound must equal the number of entries in next. Each expression sets the temp of its own
    // index to 0x20 plus that index, so instruction 8 holds 0x28 and can be told from its
    // neighbours if instructions are moved.
    for (std::uint8_t i = 0; i < 9; ++i)
        nodes.push_back({i == 0 ? std::uint16_t{0x010F} : std::uint16_t{0x0002}, next[i], 0xFFFC,
                         i == 0 ? Operands({0x11, 0x12, 0x13, 0x14})
                                : TempFromLiteral(i, static_cast<std::uint8_t>(0x20 + i))});
    return BhavTreeIn("Set up", {.format = 0x8003, .treeType = 2}, nodes);
}

Bytes SampleTree8006()
{
    return BhavTreeIn("Run forever", {.format = 0x8006, .flags = 0x01},
                      {{0x2004, 0, 0xFFFC, Operands({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF})}});
}

Bytes SampleTree8007()
{
    return BhavTreeIn("Start", {.format = 0x8007, .flags = 0x08, .version = 0xFFFF8000},
                      {{0x2000, 1, 0xFFFC, Operands({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}), 1},
                       {0x0002, 0xFFFD, 0xFFFC, TempFromLiteral(0x02, 0x2A)}});
}

Bytes SampleTree8009()
{
    return BhavTreeIn("Remember it", {.format = 0x8009, .args = 2, .locals = 2, .flags = 0x18},
                      {{0x1003, 1, 0xFFFC, CallArguments(0x01), 1},
                       {0x200D, 0xFFFD, 0xFFFE, Operands({0x09, 0x00, 0x00, 0x09, 0x01, 0x00, 0x1A}), 1}});
}

std::vector<Bytes> SampleTreesOfEachFormat()
{
    return {SampleTree8002(), SampleTree8003(), SampleTree8006(), SampleTree8007(), SampleTree8009()};
}

Bytes RewardTree()
{
    // The path does not follow the indexes: when 0 is false it runs 0, 1, 3, 4 and then, if the
    // comparison holds, back to 2. The constant's word is 0x19 * 128 + 6 = 0x0C86, stored as 86
    // 0C. ObjectPackage holds the BCON it names, while ObjectTreesPackage does not.
    return BhavTreeIn("Reward the sim", {.format = 0x8007, .args = 1, .flags = 0x0C},
                      {{0x0002, 2, 1, TempFromLiteral(0x00, 0x0A)},
                       {0x0002, 3, 0xFFFD, TempFromLiteral(0x03, 0x0B)},
                       {0x0033, 0xFFFD, 0xFFFD, Operands({0x02, 0x00, 0x05, 0x00, 0x01})},
                       {0x0008, 4, 0xFFFC, Operands({0x00, 0x00, 0x08, 0x00, 0x64, 0x00, 0x07, 0x00, 0x01})},
                       // "Temp 0 < Const 0x1019:6": the constant's word holds its BCON's offset
                       // from 0x1000 (0x19) in bits 7 to 12 and its index (6) in bits 0 to 6.
                       {0x0002, 2, 0xFFFD, Operands({0x00, 0x00, 0x86, 0x0C, 0x00, 0x01, 0x08, 0x1A})}});
}

PackageBuilder& AddObjectTrees(PackageBuilder& builder)
{
    // The trees go in from the highest instance to the lowest, 0x1002 to 0x1000. Returning the
    // builder lets a caller chain its own items after them.
    return builder
        .Add(kSampleBhavType, kSampleGlobalGroup, kWantTree,
             BhavTreeIn("Want satisfied", {.format = 0x8007, .flags = 0x08},
                        {{0x0002, 0xFFFD, 0xFFFC, TempFromLiteral(0x01, 0x07)}}))
        .Add(kSampleBhavType, kSampleGlobalGroup, kRewardTree, RewardTree())
        .Add(kSampleBhavType, kSampleGlobalGroup, kStartTree, SampleTree8007());
}

Bytes ObjectTreesPackage()
{
    PackageBuilder builder;
    return AddObjectTrees(builder).Build();
}

Bytes SleepTwiceTree()
{
    std::vector<BhavNode> nodes;
    for (std::uint16_t i = 0; i < 6; ++i) {
        const bool call = i == 2 || i == 4;
        // A call's opcode is the instance of the tree it runs, so kSleepTree serves as both. The
        // calls at 2 and 4 pass their own index as first argument, which keeps their operands
        // different.
        nodes.push_back({call ? std::uint16_t{kSleepTree} : std::uint16_t{0x0002},
                         i == 5 ? std::uint16_t{0xFFFD} : static_cast<std::uint16_t>(i + 1), 0xFFFC,
                         call ? CallArguments(static_cast<std::uint8_t>(i))
                              : TempFromLiteral(static_cast<std::uint8_t>(i), 0x30)});
    }
    return BhavTreeIn("Sleep twice", {.format = 0x8009, .args = 1, .flags = 0x12}, nodes);
}

Bytes SleepTreesPackage()
{
    // Sleep must be stored under kSleepTree for the two calls to find it in this package. Loop
    // repeats because its true target, 0, is its own index.
    return PackageBuilder()
        .Add(kSampleBhavType, kSampleGlobalGroup, kSleepTwiceTree, SleepTwiceTree())
        .Add(kSampleBhavType, kSampleGlobalGroup, kSleepTree,
             BhavTreeIn("Sleep", {.format = 0x8009, .args = 1, .flags = 0x12}, {{0x0000, 0xFFFD, 0xFFFC}}))
        .Add(kSampleBhavType, kSampleGlobalGroup, 0x1003,
             BhavTreeIn("Loop", {.format = 0x8009, .flags = 0x12}, {{0x0002, 0, 0xFFFC, TempFromLiteral(0, 1)}}))
        .Build();
}

} // namespace testsupport
