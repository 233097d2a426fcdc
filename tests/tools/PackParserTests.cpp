// The package text dump: the blocks of each type in their fixed order with their exact lines,
// a dump of nothing, the failures told (and no file left half-written), one dump at a time,
// the external parser that this system does not have, and a real package.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <latch>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bhavtext/BhavDescriber.h"
#include "core/util/CUtilFormat.h"
#include "core/writing/PackFile.h"
#include "core/package/PackItem.h"
#include "core/files/PackageRewriter.h"
#include "platform/MessageBox.h"
#include "platform/ThreadLauncher.h"
#include "platform/WindowIds.h"
#include "platform/WindowMessages.h"
#include "platform/WindowRegistry.h"
#include "resources/PackMap.h"
#include "resources/PackNodeBHAV.h"
#include "resources/PackNodeGLOB.h"
#include "tests/resources/DecoderTestSupport.h"
#include "tests/support/Corpus.h"
#include "tests/support/PackageBuilder.h"
#include "tests/support/PackageFolder.h"
#include "tests/support/RecordingTarget.h"
#include "tests/support/ScriptedInteraction.h"
#include "tests/support/TestBytes.h"
#include "tests/support/TreeBlocks.h"
#include "tools/PackParser.h"

namespace {

using namespace decodertest;
using testsupport::PackageBuilder;
namespace fs = std::filesystem;

constexpr std::uint32_t kGroup = 0x7F000001;

// The count is 1 and the single value 0xFFFF, which the dump shows twice, in hexadecimal and as a
// signed 16-bit number: 0x0: 0xFFFF (-1).
Bytes Bcon()
{
    Bytes b = NameField("Tuning");
    Put16(b, 1);
    return Put16(b, 0xFFFF);
}

// One instruction: opcode 0x0002, true target 0xFFFD, false target 0xFFFC, zero operands.
Bytes Bhav()
{
    Bytes b = NameField("Main");
    Put16(b, 0x8007);
    // The number of instructions; LongBhav puts its 20,000 in the same place.
    Put16(b, 1);
    Put8(b, 0);
    Put8(b, 1); // arguments
    Put8(b, 2); // locals
    Put8(b, 0);
    Put32(b, 0);
    // An instruction takes 2 + 2 + 2 + 1 + 16 = 23 bytes. The last 16 are the operands, which the
    // dump prints as 32 digits when dumpOperands is set; the single byte before them is not among
    // those digits.
    Put16(b, 0x0002);
    Put16(b, 0xFFFD);
    Put16(b, 0xFFFC);
    Put8(b, 0);
    return PutBytes(b, Bytes(16, 0));
}

Bytes Glob()
{
    // The text is preceded by its length in one byte, 11 for TestGlobals. Another text needs
    // another number there.
    Bytes b = NameField("semi global file");
    Put8(b, 11);
    return PutText(b, "TestGlobals");
}

// The name's bytes are the whole item, with no name field in front, no length and no terminator.
// Items of type 0x50544250 are built with it too.
Bytes Nref(std::string_view name)
{
    return Bytes(name.begin(), name.end());
}

class PackParserTest : public testsupport::PackageFolderTest {
protected:
    void SetUp() override { bhavtext::InstallBhavDescriber(); }
    // Dump threads are joined before the fixture's members go, since a dump still running could
    // show a box through port.
    void TearDown() override { platform::ThreadLauncher::Instance().JoinAll(); }

    std::string Package()
    {
        // The items are added in an order unlike the dump's: the first one here, 0x53545223, comes
        // next to last there. A dump that simply followed the index would fail the comparison.
        return Write(PackageBuilder()
                         .Add(0x53545223, kGroup, 0x80, MakeStr(0xFFFD, {{1, "Hello"}, {1, "World"}}, "Texts"))
                         .Add(0x42484156, kGroup, 0x1001, Bhav())
                         .Add(0x42434F4E, kGroup, 0x1002, Bcon())
                         .Add(0x43545353, kGroup, 0x81, MakeStr(0xFFFD, {{1, "Catalog"}}, "Catalog text"))
                         .Add(0x474C4F42, kGroup, 0x1, Glob())
                         .Add(0x4E524546, kGroup, 0x2, Nref("A name"))
                         .Add(0x50544250, kGroup, 0x3, Nref("Party"))
                         .Add(0x54544173, kGroup, 0x82, MakeStr(0xFFFD, {{1, "Pie menu"}}, "Menu")),
                     "dump.package");
    }
    // The heading of a block as the package's reader names the item.
    static std::string Heading(const std::string& package, std::uint32_t type, std::uint32_t instance)
    {
        // The name comes from the package's reader, so the expected text follows the reader's own
        // naming. The path is not part of the heading, which lets tests compare dumps of different
        // packages. If the item is not found, the check fails and an empty name is used, so no
        // null pointer is followed.
        PackFile file;
        file.DisableProgress();
        EXPECT_TRUE(file.OpenPackage(package, false));
        const auto item = file.FindItem(0, type, kGroup, instance);
        EXPECT_TRUE(item);
        return CUtil::FormatText("###\r\n# Group = 0x%X, Instance = 0x%X\r\n# Type = %s\r\n# Name = \"%s\"\r\n", kGroup,
                                 instance, PackMap::FormatTypeName(type), item ? item->GetName() : std::string());
    }
    static std::string Text(const std::string& path)
    {
        const auto bytes = testsupport::ReadAll(path);
        return std::string(bytes.begin(), bytes.end());
    }

    // Gathers the boxes of a whole test. Nothing here empties it between runs, so tests look at
    // the last box or remember the count before a run.
    testsupport::ScriptedInteraction port;
};

// The expected text is put together in the order of the dump, not of the index. objd is ticked
// although the package has no such item, so a type without items must add nothing.
TEST_F(PackParserTest, EveryTypeGivesItsBlocksInTheFixedOrderWithExactLines)
{
    const std::string package = Package();
    const std::string text = PathOf("dump.txt");
    ParserOptions options{package, text};
    options.bcon = options.bhav = options.ctss = options.glob = options.nref = options.ptbp = options.ttas =
        options.str = options.objd = true;
    options.dumpOperands = true;
    ASSERT_TRUE(PackParser(options).Run());

    // The instruction's description and the group's name and id are taken from the nodes
    // themselves, so this test fixes the layout around them and not their wording.
    PackFile file;
    file.DisableProgress();
    ASSERT_TRUE(file.OpenPackage(package, false));
    auto bhavItem = file.FindItem(0, 0x42484156, kGroup, 0x1001);
    PackNodeBHAV bhav;
    bhav.LoadNode(bhavItem.get());
    auto globItem = file.FindItem(0, 0x474C4F42, kGroup, 0x1);
    PackNodeGLOB glob;
    glob.LoadNode(globItem.get());
    std::string groupName, groupId;
    ASSERT_TRUE(glob.GetGroupName(groupName, groupId));

    const std::string expected =
        "\r\n" +
        Heading(package, 0x42434F4E, 0x1002) + "\r\n0x0: 0xFFFF (-1)\r\n\r\n" +
        Heading(package, 0x42484156, 0x1001) + "#\r\n# Format = 8007, Params = 1, Locals = 2\r\n" +
        "# Tree type = 0, Header flag = 0, Tree version = 0\r\n\r\n" + "0: " + bhav.DescribeInstruction(0) +
        "; true: FFFD, false: FFFC (" + std::string(32, '0') + ")\r\n\r\n" +
        Heading(package, 0x43545353, 0x81) + "\r\n0x0: Catalog\r\n\r\n" +
        Heading(package, 0x474C4F42, 0x1) + "\r\nGroup = " + groupName + "\r\nCRC = " + groupId + "\r\n\r\n" +
        Heading(package, 0x4E524546, 0x2) + "\r\n0x0: A name\r\n\r\n" +
        Heading(package, 0x50544250, 0x3) + "\r\n0x0: Party\r\n\r\n" +
        Heading(package, 0x53545223, 0x80) + "\r\n0x0: Hello\r\n0x1: World\r\n\r\n" +
        Heading(package, 0x54544173, 0x82) + "\r\n0x0: Pie menu\r\n\r\n";
    EXPECT_EQ(Text(text), expected);
    // The comparison above takes the description from a node on the expected side and would also
    // hold if both sides were empty, so this is checked apart.
    EXPECT_FALSE(bhav.DescribeInstruction(0).empty());
    ASSERT_FALSE(port.Boxes().empty());
    EXPECT_EQ(port.Boxes().back().text, "Task completed.");
}

// With nothing ticked the run still succeeds, shows its box and writes the file anew: the block
// from the first run is gone and one CR LF is left.
TEST_F(PackParserTest, OnlyTheTickedTypesAndNothingTickedGivesTheEmptyFirstLine)
{
    const std::string package = Package();
    const std::string text = PathOf("ctss.txt");
    ParserOptions options{package, text};
    options.ctss = true;
    ASSERT_TRUE(PackParser(options).Run());
    EXPECT_EQ(Text(text), "\r\n" + Heading(package, 0x43545353, 0x81) + "\r\n0x0: Catalog\r\n\r\n");

    ASSERT_TRUE(PackParser(ParserOptions{package, text}).Run());
    EXPECT_EQ(Text(text), "\r\n");
    EXPECT_EQ(port.Boxes().size(), 2u);
}

// In the table, an empty told leaves the wording open, and alone asks for exactly one box; it is
// set for the two cases where the options lack a path. The failing write at the end is run
// separately because it needs a hook.
TEST_F(PackParserTest, FailuresAreToldAndLeaveTheOldFileAsItWas)
{
    const std::string text = PathOf("old.txt");
    {
        std::FILE* f = std::fopen(text.c_str(), "wb");
        std::fputs("an older dump", f);
        std::fclose(f);
    }
    const std::string notAPackage = PathOf("not.package");
    {
        std::FILE* f = std::fopen(notAPackage.c_str(), "wb");
        std::fputs("this is not a package at all, not even close to one", f);
        std::fclose(f);
    }
    const std::string package = Package();
    struct Case {
        const char* name;
        std::string package;
        std::string text;
        std::string told;
        bool alone = false; // the only box shown
    } cases[] = {
        {"missing package", PathOf("gone.package"), text, "Cannot dump " + PathOf("gone.package") + ": the file does not exist."},
        {"not a package", notAPackage, text, "Cannot dump " + notAPackage + ": it is not a package."},
        {"text in a folder that is a file", package, package + "/out.txt", ""},
        {"no text file named", package, "",
         "Cannot dump " + package + ": no text file is named to write to. Nothing was written.", true},
        {"no package named", "", text, "Cannot dump: no package is named. Nothing was written.", true},
    };
    for (const Case& c : cases) {
        ParserOptions options{c.package, c.text};
        options.bcon = true;
        // port still holds the boxes of the earlier cases, so this count marks where those of the
        // current case begin.
        const std::size_t before = port.Boxes().size();
        EXPECT_FALSE(PackParser(options).Run()) << c.name;
        const auto boxes = port.Boxes();
        ASSERT_GT(boxes.size(), before) << c.name;
        if (!c.told.empty()) {
            EXPECT_EQ(boxes.back().text, c.told) << c.name;
            if (c.alone) {
                EXPECT_EQ(boxes.size(), before + 1) << c.name;
            }
        }
        for (std::size_t i = before; i < boxes.size(); ++i)
            EXPECT_NE(boxes[i].text, "Task completed.") << c.name;
        // Read for the cases that name another text file, or none, as well: they must not touch
        // this one either.
        EXPECT_EQ(Text(text), "an older dump") << c.name;
    }
    // A write that fails (a full disk) leaves the older file whole.
    PackageRewriter::SetFaultHookForTests([](std::uint64_t) { return false; });
    // Package, path and options are all good here, so the run fails through the hook alone.
    ParserOptions options{package, text};
    options.str = true;
    EXPECT_FALSE(PackParser(options).Run());
    // The hook is static and would fail the writes of later tests too, so it is removed as soon as
    // the run is over.
    PackageRewriter::SetFaultHookForTests({});
    EXPECT_EQ(Text(text), "an older dump");
}

// A tree of 20,000 instructions: its lines come to more than a megabyte of text.
Bytes LongBhav()
{
    constexpr std::uint16_t kCount = 20000;
    Bytes b = NameField("Long");
    Put16(b, 0x8007);
    Put16(b, kCount);
    Put8(b, 0);
    Put8(b, 1);
    Put8(b, 2);
    Put8(b, 0);
    Put32(b, 0);
    // At 23 bytes an instruction this adds 460,000 bytes. The operands repeat the low byte of i,
    // so neighbouring instructions differ and the pattern returns after 256.
    for (std::uint16_t i = 0; i < kCount; ++i) {
        Put16(b, 0x0002);
        Put16(b, 0xFFFD);
        Put16(b, 0xFFFC);
        Put8(b, 0);
        PutBytes(b, Bytes(16, static_cast<std::uint8_t>(i)));
    }
    return b;
}

TEST_F(PackParserTest, ALongDumpGoesToTheFileAsItIsBuiltAndEntriesSharingBytesAreDumpedOnce)
{
    const Bytes tree = LongBhav();
    const auto size = static_cast<std::uint32_t>(tree.size());
    const std::string alone = Write(PackageBuilder().Add(0x42484156, kGroup, 0x1001, tree), "alone.package");
    // The first item added lies right after the header, so the two extra entries, given that
    // offset and the same size, name the very same stretch of the file.
    const std::string shared = Write(PackageBuilder()
                                         .Add(0x42484156, kGroup, 0x1001, tree)
                                         .AddEntryOnly(0x42484156, kGroup, 0x1002, PackageBuilder::HeaderSize, size)
                                         .AddEntryOnly(0x42484156, kGroup, 0x1003, PackageBuilder::HeaderSize, size),
                                     "shared.package");
    ParserOptions options{alone, PathOf("alone.txt")};
    options.bhav = options.dumpOperands = true;
    PackParser first(options);
    ASSERT_TRUE(first.Run());
    const std::string one = Text(PathOf("alone.txt"));
    // From the jump targets to its end a line has 27 + 32 + 3 = 62 characters, so 20,000 lines
    // make 1,240,000 before any description. Against that, the 128 KiB allowed in memory below
    // means something.
    ASSERT_GT(one.size(), 1'000'000u);
    EXPECT_LT(first.MostTextHeld(), 128u * 1024) << "the text went to the disk as it was built";

    options.packagePath = shared;
    options.textPath = PathOf("shared.txt");
    PackParser second(options);
    ASSERT_TRUE(second.Run());
    // The dump of the package with one tree must be the exact start of this one, as the first
    // entry's heading is the same in both. For each further entry come its own heading and this
    // note in place of the lines.
    const std::string note = "# Same bytes as Instance = 0x1001 above: not dumped again.\r\n\r\n";
    const std::string dump = Text(PathOf("shared.txt"));
    // Compared whole, not printed: a megabyte apart is shown by the sizes.
    EXPECT_EQ(dump.size(), one.size() + Heading(shared, 0x42484156, 0x1002).size() + note.size() +
                               Heading(shared, 0x42484156, 0x1003).size() + note.size());
    EXPECT_TRUE(dump == one + Heading(shared, 0x42484156, 0x1002) + note + Heading(shared, 0x42484156, 0x1003) + note);
    EXPECT_LT(second.MostTextHeld(), 128u * 1024);
}

// Trees that each decode to 65,535 instructions from a few kilobytes give megabytes of text
// each: the text stops at a line once it reaches ten times the package's size (at least 8 MiB),
// says in which entry, and no later entry is dumped.
TEST_F(PackParserTest, TheTextStopsAtALineWhereItReachesItsBudgetAndSaysWhere)
{
    // Ten times the size passes the floor of 8 MiB (8,388,608) from 838,861 bytes on, so an empty
    // package gets the floor and one of 1 MiB gets 10 MiB.
    EXPECT_EQ(PackParser::TextBudgetFor(0), 8u << 20);
    EXPECT_EQ(PackParser::TextBudgetFor(1u << 20), 10u << 20);
    // Ten times this size does not fit in 64 bits. The budget is then the greatest multiple of ten
    // that does, 18446744073709551610.
    EXPECT_EQ(PackParser::TextBudgetFor(~std::uint64_t{0}), ~std::uint64_t{0} / 10 * 10) << "no overflow";

    constexpr std::uint32_t kTrees = 3;
    // Each tree's block as a dump of it alone shows it, without the file's first empty line.
    std::vector<std::string> blocks;
    for (std::uint32_t i = 1; i <= kTrees; ++i) {
        const std::string alone = Write(
            PackageBuilder().Add(0x42484156, kGroup, i, testsupport::TreeBlock(static_cast<std::uint8_t>(i))),
            "tree" + std::to_string(i) + ".package");
        ParserOptions options{alone, PathOf("tree.txt")};
        options.bhav = true;
        ASSERT_TRUE(PackParser(options).Run());
        // Drops the CR LF that opens the file, so that the blocks can be joined behind a single
        // one.
        blocks.push_back(Text(PathOf("tree.txt")).substr(2));
    }
    // The padding raises the package's size, and with it the budget, without adding any text. With
    // 1,400,000 bytes of it the budget is above 14,000,000.
    const struct {
        const char* name;
        std::size_t padding; // bytes of a type the dump does not show
    } cases[] = {{"a small package: 8 MiB", 0}, {"a package of 1.6 MB: ten times its size", 1'400'000}};
    for (const auto& c : cases) {
        PackageBuilder builder;
        if (c.padding != 0)
            builder.Add(0x12345678, kGroup, 1, Bytes(c.padding, 0x5A));
        for (std::uint32_t i = 1; i <= kTrees; ++i)
            builder.Add(0x42484156, kGroup, i, testsupport::TreeBlock(static_cast<std::uint8_t>(i)));
        const std::string package = Write(builder, "trees.package");
        const std::uint64_t budget = PackParser::TextBudgetFor(fs::file_size(package));
        ParserOptions options{package, PathOf("trees.txt")};
        options.bhav = true;
        PackParser parser(options);
        ASSERT_TRUE(parser.Run()) << c.name;
        EXPECT_LT(parser.MostTextHeld(), 128u * 1024) << c.name;

        std::string whole = "\r\n";
        // ends[i] is the length of the uncut text once the block of instance i + 1 is in it, the
        // opening CR LF included. It is used below to find the entry in which a given length
        // falls.
        std::vector<std::size_t> ends;
        for (const std::string& block : blocks)
            ends.push_back((whole += block).size());
        // If a single tree reached the least budget, the blocks gathered above would be cut
        // themselves and could not serve as the expected text.
        ASSERT_LT(blocks[0].size(), PackParser::kLeastTextBudget) << "each tree is dumped whole alone";
        ASSERT_GT(whole.size(), budget) << c.name;
        const std::string dump = Text(PathOf("trees.txt"));
        const std::size_t noteAt = dump.rfind("# The dump stops here");
        ASSERT_NE(noteAt, std::string::npos) << c.name;
        // The closing note is taken off first: the budget is held against the text without it.
        const std::string text = dump.substr(0, noteAt);
        EXPECT_LE(text.size(), budget) << c.name;
        // Fewer than 200 bytes may stay unused, which leaves room for the one line that no longer
        // fitted.
        EXPECT_GT(text.size() + 200, budget) << c.name << ": the text stops at the last line that fits";
        EXPECT_TRUE(text.ends_with("\r\n")) << c.name;
        EXPECT_TRUE(whole.starts_with(text)) << c.name << ": the text is the dump's own, up to where it stops";
        // upper_bound finds the first block that ends after the text does, and instances count
        // from 1. A text ending exactly at ends[0] would give 2: the first tree is complete, and
        // the second is where the dump stopped.
        const auto instance = static_cast<std::uint32_t>(
            std::upper_bound(ends.begin(), ends.end(), text.size()) - ends.begin() + 1);
        const std::string where = CUtil::FormatText("Group = 0x%X, Instance = 0x%X of Type = %s", kGroup, instance,
                                                    PackMap::FormatTypeName(0x42484156));
        EXPECT_EQ(dump.substr(noteAt),
                  CUtil::FormatText("# The dump stops here, in the entry %s: its text reached %llu bytes, the most a "
                                    "dump of this package writes (ten times its size, and at least 8 MiB). The rest "
                                    "is not dumped.\r\n",
                                    where, static_cast<unsigned long long>(text.size())))
            << c.name;
        // One tree fits in 8 MiB and two do not, so the small package stops in the second. The
        // padded one has room for two and stops in the third.
        EXPECT_EQ(instance, c.padding == 0 ? 2u : 3u) << c.name;
        ASSERT_FALSE(port.Boxes().empty());
        EXPECT_EQ(port.Boxes().back().text,
                  "Task completed. The text stops in the entry " + where +
                      ": a dump of this package writes at most ten times its size (at least 8 MiB). Its last line "
                      "says so.")
            << c.name;
    }
}

// A name is written as its page shows it: up to 65,536 bytes whole, a longer one cut there with
// a line that says how long it is. Fifteen names of a megabyte each write a megabyte of text.
TEST_F(PackParserTest, ANameLongerThanItsPageShowsIsCutAndTheDumpSaysSo)
{
    const std::string atMost(0x10000, 'n');
    // 65,536 letters m and 983,040 letters Q make 1,048,576. The Q starts exactly at the cut, so
    // one search for it shows whether anything beyond was written.
    const std::string longer = std::string(0x10000, 'm') + std::string(0x100000 - 0x10000, 'Q');
    PackageBuilder builder;
    builder.Add(0x4E524546, kGroup, 0x2, Nref(atMost)).Add(0x50544250, kGroup, 0x3, Nref(longer));
    // The names end in 1 to 14 letters y, so no two items have equal bytes and none can be taken
    // for a repeat of another.
    for (std::uint32_t i = 0; i < 14; ++i)
        builder.Add(0x4E524546, kGroup, 0x10 + i, Nref(longer + std::string(1 + i, 'y')));
    const std::string package = Write(builder, "names.package");
    ParserOptions options{package, PathOf("names.txt")};
    options.nref = options.ptbp = true;
    PackParser parser(options);
    ASSERT_TRUE(parser.Run());
    const std::string dump = Text(PathOf("names.txt"));

    const std::string whole = Heading(package, 0x4E524546, 0x2) + "\r\n0x0: " + atMost + "\r\n\r\n";
    EXPECT_NE(dump.find(whole), std::string::npos) << "a name the page shows whole is written whole";
    const std::string cut = Heading(package, 0x50544250, 0x3) + "\r\n0x0: " + std::string(0x10000, 'm') +
                            "\r\n# The name is 1048576 bytes long: only its first 65536 are written here.\r\n\r\n";
    EXPECT_NE(dump.find(cut), std::string::npos);
    EXPECT_EQ(dump.find("QQQQ"), std::string::npos) << "nothing past the cut is written";
    // Sixteen names of at most 65,536 bytes come to 1,048,576, and the other 16 KiB are for
    // headings and notes. Uncut, the fifteen long names would be over 15 million bytes.
    EXPECT_LT(dump.size(), 16u * 0x10000 + 16u * 1024) << "sixteen names of a megabyte each";
    // Twice the limit of the tree tests, as a single name here already takes 64 KiB.
    EXPECT_LT(parser.MostTextHeld(), 256u * 1024);
}

TEST_F(PackParserTest, OneDumpAtATime)
{
    const std::string package = Package();
    std::latch writing(1);
    std::latch finish(1);
    std::atomic<bool> held{false};
    // The first dump is held in its write until the second has been asked for.
    PackageRewriter::SetFaultHookForTests([&](std::uint64_t) {
        // exchange returns false just once, so the first call alone reports and waits; later
        // calls, from this dump or another, go straight through.
        if (!held.exchange(true)) {
            writing.count_down();
            finish.wait();
        }
        return true;
    });
    ParserOptions options{package, PathOf("first.txt")};
    options.str = true;
    ASSERT_TRUE(StartParserThread(options));
    // Without this wait the second request could arrive before the first dump has begun to write,
    // and the test would depend on timing.
    writing.wait();
    EXPECT_FALSE(StartParserThread(ParserOptions{package, PathOf("second.txt")}));
    // The release must come before JoinAll, which would otherwise wait for a thread that is itself
    // waiting for this latch.
    finish.count_down();
    platform::ThreadLauncher::Instance().JoinAll();
    // The hook refers to the latches and the flag on this stack. It is taken out after the join,
    // when the dump thread can no longer call it, and before those locals go.
    PackageRewriter::SetFaultHookForTests({});
    EXPECT_TRUE(fs::exists(PathOf("first.txt")));
    EXPECT_FALSE(fs::exists(PathOf("second.txt")));
    bool refused = false;
    for (const auto& box : port.Boxes())
        refused = refused || box.text == "A dump is running already. Try again when it is done.";
    EXPECT_TRUE(refused);
    // Nothing is ticked, which still makes a full run, so this shows that the finished dump has
    // given up its place.
    ASSERT_TRUE(StartParserThread(ParserOptions{package, PathOf("third.txt")})) << "free again";
    platform::ThreadLauncher::Instance().JoinAll();
}

TEST_F(PackParserTest, TheExternalParserIsNotPartOfThisSystemAndSaysSo)
{
    // Registered under the ids of the main frame and the status view, these record what is posted
    // to them, so the test can see the log being cleared without a window.
    auto frame = std::make_shared<testsupport::RecordingTarget>();
    auto status = std::make_shared<testsupport::RecordingTarget>();
    CUtil::RegisterWnd(platform::IDW_MAIN_FRAME, frame);
    CUtil::RegisterWnd(platform::IDW_TOOL_STATUS_VIEW, status);
    RunExternalParser(ParserOptions{PathOf("gone.package"), PathOf("x.txt")});
    EXPECT_TRUE(port.Boxes().empty()) << "no package, nothing asked for";
    RunExternalParser(ParserOptions{Package(), PathOf("x.txt")});
    ASSERT_EQ(port.Boxes().size(), 1u);
    EXPECT_EQ(port.Boxes()[0].text, "Unable to load W32disaSim2.dll.");
    EXPECT_FALSE(fs::exists(PathOf("x.txt")));
    ASSERT_EQ(status->Posted().size(), 2u);
    EXPECT_EQ(status->Posted()[0].id, platform::UWM_TOOL_LOG_CLEAR);
    // The registrations would outlast the test, so both ids are cleared and later tests do not
    // post to these targets.
    CUtil::RegisterWnd(platform::IDW_MAIN_FRAME, nullptr);
    CUtil::RegisterWnd(platform::IDW_TOOL_STATUS_VIEW, nullptr);
}

TEST_F(PackParserTest, ARealPackageDumpsEveryBlockInTypeOrder)
{
    const auto corpus = testsupport::CorpusPath("mixed-objects.package");
    if (!corpus || !fs::exists(*corpus))
        GTEST_SKIP() << "no corpus";
    const std::string text = PathOf("mixed.txt");
    ParserOptions options{*corpus, text};
    options.bcon = options.bhav = options.ctss = options.glob = options.nref = options.ptbp = options.ttas =
        options.str = options.objd = true;
    ASSERT_TRUE(PackParser(options).Run());
    const std::string dump = Text(text);
    ASSERT_EQ(dump.substr(0, 2), "\r\n");
    // Each block's type line, in the order of the blocks.
    std::vector<std::string> types;
    // Each type line is cut at its CR LF, and the next search starts one character further on, or
    // it would find the same line again.
    for (std::size_t at = dump.find("# Type = "); at != std::string::npos; at = dump.find("# Type = ", at + 1))
        types.push_back(dump.substr(at, dump.find("\r\n", at) - at));
    const auto entries = testsupport::ReadCorpusIndex(testsupport::ReadWholeFile(*corpus));
    // Types are the outer loop below and index entries the inner one, so the expected list has one
    // line for each entry of these nine types. A block left out, repeated or out of order makes
    // the lists differ.
    const std::uint32_t order[] = {0x42434F4E, 0x42484156, 0x43545353, 0x474C4F42, 0x4E524546,
                                   0x4F424A44, 0x50544250, 0x53545223, 0x54544173};
    std::vector<std::string> expected;
    for (const std::uint32_t type : order)
        for (const auto& e : entries)
            if (e.type == type)
                expected.push_back("# Type = " + PackMap::FormatTypeName(type));
    EXPECT_EQ(types, expected);
    // The first line feed stands at 1, right behind the opening carriage return. Two line feeds in
    // a row would mean an empty line without its carriage return.
    EXPECT_EQ(dump.find('\n', 0), 1u);
    EXPECT_EQ(dump.find("\n\n"), std::string::npos) << "every line ends with CR LF";
}

} // namespace
