/*
 * Builds three packages in memory by chaining Add calls on a PackageBuilder and returning what
 * Build gives. The decoder tests' Make helpers supply the lists, constants and definitions, and
 * BhavTreeIn and AddObjectTrees the trees. Each call starts from a new builder, so the functions
 * share no state.
 */
#include "tests/support/SamplePackages.h"

#include <array>
#include <string>

#include "tests/resources/DecoderTestSupport.h"
#include "tests/support/BhavBytes.h"
#include "tests/support/PackageBuilder.h"
#include "tests/support/SampleTrees.h"

namespace testsupport {

namespace {

using decodertest::StrEntry;
using Bytes = std::vector<std::uint8_t>;

constexpr std::uint32_t kSTR = 0x53545223, kBCON = 0x42434F4E, kOBJD = 0x4F424A44, kOBJf = 0x4F424A66;

// The texts of one language, each told apart by its language and row.
void AddTexts(std::vector<StrEntry>& entries, std::uint8_t language, int count)
{
    for (int row = 0; row < count; ++row) {
        // The numbers make each text unique: row 0 of language 1 becomes "Text 0 in language 1".
        const std::string which = std::to_string(row) + " in language " + std::to_string(language);
        entries.push_back({language, "Text " + which, "What text " + which + " says"});
    }
}

} // namespace

Bytes ObjectPackage()
{
    PackageBuilder builder;
    // The three trees added first and the five items below make the eight of kObjectPackageItems,
    // so the two must change together. Entry 6 of the tuning constants, 100, is the one RewardTree
    // compares with.
    AddObjectTrees(builder)
        .Add(kBCON, kSampleGlobalGroup, 0x1018, decodertest::MakeBcon("Prices", {0x10, 0x20, 0x30}))
        .Add(kBCON, kSampleGlobalGroup, kTuningConstants,
             decodertest::MakeBcon("Tuning", {10, 0, 1, 2, 3, 6, 100}))
        .Add(kOBJD, kSampleGlobalGroup, kSampleObject, decodertest::MakeObjd("Garden - Gnome"))
        .Add(kOBJf, kSampleGlobalGroup, kSampleObject,
             decodertest::MakeObjf(8, {{0, 0x1000}, {0, 0x2001}, {0, 0x206E}, {0x1002, 0x1001}, {}, {}, {}, {}}))
        .Add(kSTR, kSampleGlobalGroup, 0x100,
             decodertest::MakeStr(0xFFFD, {{1, "Hunger"}, {1, "Comfort"}, {1, "Energy"}}));
    return builder.Build();
}

Bytes GlobalStringsPackage()
{
    std::vector<StrEntry> entries;
    AddTexts(entries, 1, 146);
    // Eighteen languages of 33 texts and one of 77 bring the list to 146 + 594 + 77 = 817.
    for (std::uint8_t language = 2; language <= 20; ++language)
        AddTexts(entries, language, language == 13 ? 77 : 33);
    return PackageBuilder()
        .Add(kSTR, kStringsGroup, 0xDB, decodertest::MakeStr(0xFFFD, {{1, "Before"}}, "Calls before"))
        .Add(kSTR, kStringsGroup, kManyLanguageStrings, decodertest::MakeStr(0xFFFD, entries, "Calls"))
        .Add(kSTR, kStringsGroup, 0xDD, decodertest::MakeStr(0xFFFD, {{1, "After"}}, "Calls after"))
        .Build();
}

Bytes TreeAndStringsPackage()
{
    // Opcode 0x7E runs the script its operands name: the text list (0x130), the text's number
    // from 1 (1) and, by bit 1 of the flags, the list of the tree's own group.
    const std::array<std::uint8_t, 16> operands{0x30, 0x01, 0x01, 0x00, 0x02};
    // The list's instance 0x130 must match the first two operand bytes, low byte first, or the
    // instruction names a list this package lacks.
    return PackageBuilder()
        .Add(kSampleBhavType, kSampleGlobalGroup, 0x1001,
             BhavTreeIn("Run a script", {.format = 0x8009}, {{0x007E, 0xFFFD, 0xFFFC, operands, 1}}))
        .Add(kSTR, kSampleGlobalGroup, 0x130, decodertest::MakeStr(0xFFFD, {{1, "Test script"}}, "Scripts"))
        .Build();
}

} // namespace testsupport
