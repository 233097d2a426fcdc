// The BHAV instance sorter: which trees move where, which calls follow them, the exact log it
// writes into the sort dialog, and what it writes to the file the user names.
#include <gtest/gtest.h>

#include <fstream>

#include <cstdint>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/util/CUtilFormat.h"
#include "core/writing/PackFile.h"
#include "core/package/PackItem.h"
#include "platform/UserInteraction.h"
#include "platform/WindowIds.h"
#include "platform/WindowMessages.h"
#include "platform/WindowRegistry.h"
#include "resources/PackNodeBHAV.h"
#include "tests/support/BhavBytes.h"
#include "tests/support/Corpus.h"
#include "tests/support/NestedStreamPackage.h"
#include "tests/support/NestedTreePackage.h"
#include "tests/support/PackageBuilder.h"
#include "tests/support/PackageView.h"
#include "tests/support/RecordingTarget.h"
#include "tests/support/RefPackWriter.h"
#include "tests/support/ScriptedInteraction.h"
#include "tests/support/TestBytes.h"
#include "tests/tools/FolderToolTest.h"
#include "tools/BhavSorter.h"
#include "tools/PackFileHelper.h"

namespace {

using testsupport::BhavTree;
using testsupport::PackageBuilder;
using Bytes = std::vector<std::uint8_t>;

// Runs the BHAV sort and checks the rows, calls, log lines and files it leaves. SortInMemory
// drives BhavInstanceSorter on a loaded package and keeps it in m_package, where TreesOf reads it
// back. Tests of the whole command call PackFileHelper::SortBhav, which asks the scripted port for
// a source, then for a target, and posts its log to m_dialog. Gaps above the lowest instance are
// filled in ascending order by the highest tree that may go there, and calls within the group
// follow it. A sort that cannot be finished must leave the source file as it was and still report
// its end.
constexpr std::uint32_t kBHAV = 0x42484156, kSTR = 0x53545223, kGroup = 0x7F000001, kOther = 0x7F000002;

// The group's trees after a sort: instance -> (name, opcodes).
struct Tree {
    std::string name;
    // One opcode per instruction in order, so a comparison finds a missed call as well as an
    // opcode that should have stayed.
    std::vector<std::uint16_t> opcodes;
    bool operator==(const Tree&) const = default;
};
using Trees = std::multimap<std::uint32_t, Tree>;

Trees TreesOf(PackFile& package, std::uint32_t group)
{
    Trees trees;
    for (int row = 0; row < package.GetRowCount(); ++row) {
        PackItem* item = package.GetItemAt(row);
        // The group is compared exactly: 0 means group zero here, not every group.
        if (item->GetType() != kBHAV || item->GetGroup() != group)
            continue;
        PackNodeBHAV node;
        node.LoadNode(item);
        Tree tree{item->GetName(), {}};
        for (int i = 0; i < node.GetInstructionCount(); ++i)
            tree.opcodes.push_back(node.GetOpcode(i));
        // A multimap keeps both trees when two rows have the same instance, so a sort that files
        // two trees under one number fails the comparison instead of hiding one of them.
        trees.emplace(item->GetInstance(), tree);
    }
    return trees;
}

class BhavSorterTest : public testsupport::FolderToolTest {
protected:
    void SetUp() override
    {
        FolderToolTest::SetUp();
        // SortBhav posts its log and its end to the window registered here. A test that replaces
        // m_dialog must register the new one as well.
        CUtil::RegisterWnd(platform::IDW_WIZARD_SORTER, m_dialog);
    }
    void TearDown() override
    {
        // Removes the dialog from the registry, so that a later test does not find this fixture's
        // target there. Registering nothing a second time, after a test has done so itself, does
        // no harm.
        CUtil::RegisterWnd(platform::IDW_WIZARD_SORTER, nullptr);
        FolderToolTest::TearDown();
    }
    // Sorts the group of the package in memory; the log lines.
    std::vector<std::string> SortInMemory(const PackageBuilder& builder, std::uint32_t group, int& moved)
    {
        const std::string path = Write("in-memory.package", builder);
        // The package is held by the fixture because the tests look at its rows after this method
        // has returned.
        m_package = std::make_unique<PackFile>();
        EXPECT_TRUE(m_package->OpenPackage(path, false));
        // The items are loaded before the sort, since the sorter works on the rows that the
        // package holds in memory.
        m_package->LoadAllItems(0, 0, 0, 0, false);
        std::vector<std::string> lines;
        // The sorter hands its lines to the callback, so nothing reaches m_dialog on this path.
        // Sort returns the number of trees moved.
        moved = BhavInstanceSorter(*m_package, group, [&](const std::string& line) { lines.push_back(line); }).Sort();
        return lines;
    }
    // Holds the lines of every sort since m_dialog was created, so a test with several sorts
    // counts on from the earlier ones.
    std::vector<std::string> LogLines() const { return m_dialog->PostedTexts(platform::UWM_LOG_LINE); }
    std::size_t DoneCount() const { return m_dialog->PostedParams(platform::UWM_SORTER_DONE).size(); }

    std::shared_ptr<testsupport::RecordingTarget> m_dialog = std::make_shared<testsupport::RecordingTarget>();
    std::unique_ptr<PackFile> m_package;
};

PackageBuilder Group(const std::vector<std::uint32_t>& instances, std::uint32_t group = kGroup)
{
    PackageBuilder builder;
    for (const std::uint32_t instance : instances)
        builder.Add(kBHAV, group, instance, BhavTree(CUtil::FormatText("T%X", instance), {0x0002}));
    return builder;
}

// In the first case 0x1001 is the only gap below the highest tree, and 0x1005 takes it. In the
// second, 0x1004 goes to 0x1001 and then 0x1003 to 0x1002, which reverses their order. The row
// order plays no part: with 0x1004 filed before 0x1000, the sort still starts from 0x1000.
TEST_F(BhavSorterTest, EachGapInAscendingOrderTakesTheHighestTreeNotYetMoved)
{
    struct Case {
        std::vector<std::uint32_t> before;
        std::map<std::uint32_t, std::string> after; // instance -> the tree now there
        int moved;
    };
    const std::vector<Case> cases = {
        {{0x1000, 0x1002, 0x1005}, {{0x1000, "T1000"}, {0x1001, "T1005"}, {0x1002, "T1002"}}, 1},
        {{0x1000, 0x1003, 0x1004}, {{0x1000, "T1000"}, {0x1001, "T1004"}, {0x1002, "T1003"}}, 2},
        {{0x1000, 0x1001, 0x1002}, {{0x1000, "T1000"}, {0x1001, "T1001"}, {0x1002, "T1002"}}, 0},
        {{0x1004, 0x1000}, {{0x1000, "T1000"}, {0x1001, "T1004"}}, 1},
        {{0x1000}, {{0x1000, "T1000"}}, 0},
        // Strays far above: the highest goes first, and the loop does not walk their range.
        {{0x1000, 0xFFFFFFFF, 0x11000, 0x1001},
         {{0x1000, "T1000"}, {0x1001, "T1001"}, {0x1002, "TFFFFFFFF"}, {0x1003, "T11000"}},
         2},
        // A tree that can be called is not moved below 0x100, where its number would be a
        // primitive's; a gap there takes a tree that cannot be called either.
        {{0x50, 0x60, 0x1000}, {{0x50, "T50"}, {0x51, "T60"}, {0x100, "T1000"}}, 2},
    };
    // In the last case the gap 0x51 passes over 0x1000, the highest tree, and takes 0x60. 0x1000
    // then goes to 0x100, the lowest number at which it can still be called.
    for (const Case& c : cases) {
        int moved = -1;
        SortInMemory(Group(c.before), kGroup, moved);
        std::map<std::uint32_t, std::string> after;
        for (const auto& [instance, tree] : TreesOf(*m_package, kGroup))
            after[instance] = tree.name;
        EXPECT_EQ(after, c.after) << c.before.size() << " trees from 0x" << std::hex << c.before.front();
        EXPECT_EQ(moved, c.moved);
    }
}

// An entry of the group that holds no bytes keeps its number taken: a tree moved onto it would
// leave the package with two entries under one key, and the tree it moved from gone.
TEST_F(BhavSorterTest, AnEntryWithoutBytesKeepsItsNumberTakenAndNoKeyIsFiledTwice)
{
    struct Case {
        std::vector<std::pair<std::uint32_t, bool>> before; // instance, has bytes
        std::multimap<std::uint32_t, std::string> after;    // instance -> the tree now there
        int moved;
    };
    // In the first case the empty entry closes the gap between the two trees, so nothing moves. In
    // the second, 0x1051 is free and takes 0x1054, while 0x1052 stays with the empty entry.
    const std::vector<Case> cases = {
        {{{0x1050, true}, {0x1051, false}, {0x1052, true}}, {{0x1050, "T1050"}, {0x1051, ""}, {0x1052, "T1052"}}, 0},
        {{{0x1050, true}, {0x1052, false}, {0x1054, true}}, {{0x1050, "T1050"}, {0x1051, "T1054"}, {0x1052, ""}}, 1},
    };
    for (const Case& c : cases) {
        PackageBuilder builder;
        for (const auto& [instance, bytes] : c.before)
            builder.Add(kBHAV, kGroup, instance,
                        bytes ? BhavTree(CUtil::FormatText("T%X", instance), {0x0002}) : Bytes{});
        int moved = -1;
        SortInMemory(builder, kGroup, moved);
        std::multimap<std::uint32_t, std::string> after;
        // The rows are walked here and not through TreesOf, because an entry without bytes holds
        // no tree to load. It is recorded with an empty name, so its place in the result is
        // checked too.
        for (int row = 0; row < m_package->GetRowCount(); ++row) {
            const PackItem* item = m_package->GetItemAt(row);
            if (item->GetType() == kBHAV && item->GetGroup() == kGroup)
                after.emplace(item->GetInstance(), item->HasData() ? item->GetName() : "");
        }
        EXPECT_EQ(after, c.after) << std::hex << c.before.front().first;
        EXPECT_EQ(moved, c.moved);
    }
}

TEST_F(BhavSorterTest, EveryCallOfAMovedTreeInTheGroupFollowsItAndNothingElseChanges)
{
    PackageBuilder builder;
    builder.Add(kBHAV, kGroup, 0x1000, BhavTree("Main", {0x1005, 0x0002, 0x1002, 0x1005, 0x1004}));
    builder.Add(kBHAV, kGroup, 0x1002, BhavTree("Helper", {0x1004}));
    // Calls itself, so its own call has to follow its move. The second opcode, 0x0100, belongs to
    // no tree of the group and is left alone.
    builder.Add(kBHAV, kGroup, 0x1004, BhavTree("Loop", {0x1004, 0x0100}));
    builder.Add(kBHAV, kGroup, 0x1005, BhavTree("Last", {0x0004}));
    // Uses the same opcodes in another group, where they mean that group's trees.
    builder.Add(kBHAV, kOther, 0x1000, BhavTree("Elsewhere", {0x1005, 0x1004}));
    // Has the same group and instance as the tree that moves first, but another type. It is the
    // sixth item added, hence row 5 below.
    builder.Add(kSTR, kGroup, 0x1005, Bytes(30, 1));
    int moved = 0;
    const auto lines = SortInMemory(builder, kGroup, moved);
    EXPECT_EQ(moved, 2);
    const Trees expected = {
        {0x1000, {"Main", {0x1001, 0x0002, 0x1002, 0x1001, 0x1003}}},
        {0x1001, {"Last", {0x0004}}},
        {0x1002, {"Helper", {0x1003}}},
        {0x1003, {"Loop", {0x1003, 0x0100}}},
    };
    EXPECT_EQ(TreesOf(*m_package, kGroup), expected);
    EXPECT_EQ(TreesOf(*m_package, kOther), (Trees{{0x1000, {"Elsewhere", {0x1005, 0x1004}}}}))
        << "another group's calls stay";
    EXPECT_EQ(m_package->GetItemAt(5)->GetInstance(), 0x1005u) << "another type keeps its instance";
    // A move is logged first, then the calls that follow it in row order. A caller is named by its
    // number at that moment: "Loop" already appears as 0x1003 in the line for its own call.
    const std::vector<std::string> expectedLines = {
        "BHAV in array count = 4, Lowest instance = 0x1000, Highest instance = 0x1005.",
        "Changing 0x1005 \"Last\" to 0x1001.",
        "0x1000 \"Main\": targeting old 0x1005, line 0x0 set to new 0x1001.",
        "0x1000 \"Main\": targeting old 0x1005, line 0x3 set to new 0x1001.",
        "Changing 0x1004 \"Loop\" to 0x1003.",
        "0x1000 \"Main\": targeting old 0x1004, line 0x4 set to new 0x1003.",
        "0x1002 \"Helper\": targeting old 0x1004, line 0x0 set to new 0x1003.",
        "0x1003 \"Loop\": targeting old 0x1004, line 0x0 set to new 0x1003.",
    };
    EXPECT_EQ(lines, expectedLines);
}

// 200 callers that name one stored block are read once, and every one of them is retargeted as
// if each had been read: the log names each call, the rows each hold the moved tree's new number.
TEST_F(BhavSorterTest, CallersThatNameOneBlockAreReadOnceAndEachIsRetargeted)
{
    const Bytes caller = BhavTree("Caller", {0x0002, 0x1300});
    PackageBuilder builder;
    builder.Add(kBHAV, kGroup, 0x1000, caller);
    // The entries 0x1001 to 0x10C7 add no bytes of their own. They name the block of 0x1000, which
    // lies right behind the package header.
    for (std::uint32_t i = 1; i < 200; ++i)
        builder.AddEntryOnly(kBHAV, kGroup, 0x1000 + i, PackageBuilder::HeaderSize,
                             static_cast<std::uint32_t>(caller.size()));
    builder.Add(kBHAV, kGroup, 0x1300, BhavTree("Called", {0x0002}));
    const std::string path = Write("callers.package", builder);
    m_package = std::make_unique<PackFile>();
    ASSERT_TRUE(m_package->OpenPackage(path, false));
    m_package->LoadAllItems(0, 0, 0, 0, false);
    std::vector<std::string> lines;
    // Kept as a variable, unlike in SortInMemory, because TreesScanned is asked after the sort.
    BhavInstanceSorter sorter(*m_package, kGroup, [&](const std::string& line) { lines.push_back(line); });
    EXPECT_EQ(sorter.Sort(), 1);
    EXPECT_EQ(sorter.TreesScanned(), 2) << "the callers' one block, and the called tree";
    Trees expected;
    // The callers fill 0x1000 to 0x10C7, so the first gap is 0x1000 + 200 = 0x10C8, and the called
    // tree at 0x1300 moves there.
    for (std::uint32_t i = 0; i < 200; ++i)
        expected.emplace(0x1000 + i, Tree{"Caller", {0x0002, 0x10C8}});
    expected.emplace(0x10C8, Tree{"Called", {0x0002}});
    EXPECT_EQ(TreesOf(*m_package, kGroup), expected);
    // The count line and the move, then one line for each of the 200 callers.
    ASSERT_EQ(lines.size(), 2u + 200);
    EXPECT_EQ(lines[1], "Changing 0x1300 \"Called\" to 0x10C8.");
    EXPECT_EQ(lines[2], "0x1000 \"Caller\": targeting old 0x1300, line 0x1 set to new 0x10C8.");
    EXPECT_EQ(lines.back(), "0x10C7 \"Caller\": targeting old 0x1300, line 0x1 set to new 0x10C8.");
}

TEST_F(BhavSorterTest, ACallInATreeOfAnOlderFormatIsRetargetedInItsOwnInstructionSize)
{
    // Format 0x8002: 12-byte instructions with byte targets.
    Bytes old(76, 0);
    std::copy_n("Old", 3, old.begin());
    old[64] = 0x02;
    old[65] = 0x80;
    old[66] = 3;
    for (const std::uint16_t opcode : {std::uint16_t{0x0002}, std::uint16_t{0x1004}, std::uint16_t{0x1004}}) {
        // Opcode in two bytes, one byte each for the true and false target, and eight bytes of
        // operands. Read in steps of 23 bytes, the second and third opcode would be looked for in
        // the wrong place.
        Bytes r(12, 0);
        r[0] = static_cast<std::uint8_t>(opcode);
        r[1] = static_cast<std::uint8_t>(opcode >> 8);
        r[2] = 0xFD;
        r[3] = 0xFC;
        old.insert(old.end(), r.begin(), r.end());
    }
    PackageBuilder builder;
    builder.Add(kBHAV, kGroup, 0x1000, old);
    builder.Add(kBHAV, kGroup, 0x1004, BhavTree("Far", {0x0002}));
    int moved = 0;
    SortInMemory(builder, kGroup, moved);
    EXPECT_EQ(TreesOf(*m_package, kGroup),
              (Trees{{0x1000, {"Old", {0x0002, 0x1001, 0x1001}}}, {0x1001, {"Far", {0x0002}}}}));
    const auto bytes = m_package->GetItemAt(0)->GetData();
    // Byte 88 is 76 for the header plus 12 for the first instruction, so the two retargeted calls
    // are compared in full. 0x1001 is stored as 01 10, and the bytes behind it must be the old
    // ones.
    EXPECT_EQ(Bytes(bytes.begin() + 88, bytes.end()),
              (Bytes{0x01, 0x10, 0xFD, 0xFC, 0, 0, 0, 0, 0, 0, 0, 0, 0x01, 0x10, 0xFD, 0xFC, 0, 0, 0, 0, 0, 0, 0, 0}))
        << "only the opcodes changed";
}

TEST_F(BhavSorterTest, ACallInATreeOfFormat8009IsFoundBehindItsLongerHeader)
{
    // Format 0x8009: the header has a 77th byte, and the instructions begin behind it.
    Bytes tree = BhavTree("Long", {0x0002, 0x1004, 0x0002});
    // Only the low byte of the format changes; the high byte stays 0x80.
    tree[64] = 0x09;
    // Pushes the instructions back by one byte. A reader that began at byte 76 would take 0x5C for
    // half of the first opcode and see every later opcode shifted as well.
    tree.insert(tree.begin() + 76, 0x5C);
    PackageBuilder builder;
    builder.Add(kBHAV, kGroup, 0x1000, tree);
    builder.Add(kBHAV, kGroup, 0x1004, BhavTree("Far", {0x0002}));
    int moved = 0;
    SortInMemory(builder, kGroup, moved);
    EXPECT_EQ(moved, 1);
    Bytes expected = tree;
    // The second instruction starts at 77 + 23 = 100. 0x1004 becomes 0x1001, so just its low byte
    // changes, from 0x04 to 0x01.
    expected[77 + 23] = 0x01;
    const auto bytes = m_package->GetItemAt(0)->GetData();
    EXPECT_EQ(Bytes(bytes.begin(), bytes.end()), expected) << "only the call's opcode changed";
}

TEST_F(BhavSorterTest, EveryLoadedTreeIsSortedWhateverTheHeaderCounts)
{
    // The header's entry count is the file's word, not what was loaded: a tree past it is
    // still a tree of the group, and leaving it out would give two trees one number.
    for (const std::uint32_t headerCount : {1u, 2u, 9u, 0xFFFFFFFFu}) {
        PackageBuilder builder;
        builder.Add(kBHAV, kGroup, 0x1000, BhavTree("First", {0x1002}));
        builder.Add(kBHAV, kGroup, 0x1002, BhavTree("Far", {0x0002}));
        builder.Add(kBHAV, kGroup, 0x1001, BhavTree("Past the count", {0x1002}));
        // Overrides the count in the header alone; the index still holds three entries.
        builder.EntryCount(headerCount);
        int moved = -1;
        SortInMemory(builder, kGroup, moved);
        if (m_package->GetRowCount() != 3)
            continue; // a header the reader refuses is not sorted at all
        EXPECT_EQ(moved, 0) << headerCount;
        EXPECT_EQ(TreesOf(*m_package, kGroup), (Trees{{0x1000, {"First", {0x1002}}},
                                                      {0x1001, {"Past the count", {0x1002}}},
                                                      {0x1002, {"Far", {0x0002}}}}))
            << headerCount;
    }
}

TEST_F(BhavSorterTest, OpcodesOfOtherNumbersAreNeverRewritten)
{
    // Moving the stray 0x11000 must not touch calls of 0x1000 (its low 16 bits), and moving
    // a tree at 0x60 must not touch the primitive 0x60.
    PackageBuilder builder;
    // The gap 0x51 takes 0x11000, the highest tree, which no 16-bit opcode can name. The next gap,
    // 0x52, may not take 0x1000 and so takes 0x60. Last, 0x1000 goes to 0x100.
    builder.Add(kBHAV, kGroup, 0x50, BhavTree("Low", {0x0060}));
    builder.Add(kBHAV, kGroup, 0x60, BhavTree("Sixty", {0x0002}));
    builder.Add(kBHAV, kGroup, 0x1000, BhavTree("Main", {0x1000, 0x0060}));
    builder.Add(kBHAV, kGroup, 0x11000, BhavTree("Stray", {0x1000}));
    int moved = 0;
    const auto lines = SortInMemory(builder, kGroup, moved);
    // The calls of 0x1000 in "Stray" and "Main" become 0x0100, following "Main" itself. Both uses
    // of 0x0060 stay, although the tree at 0x60 has moved.
    const Trees expected = {
        {0x50, {"Low", {0x0060}}},
        {0x51, {"Stray", {0x0100}}},
        {0x52, {"Sixty", {0x0002}}},
        {0x100, {"Main", {0x0100, 0x0060}}},
    };
    EXPECT_EQ(TreesOf(*m_package, kGroup), expected);
    EXPECT_EQ(moved, 3);
    // The first two moves have no retargeting lines behind them, as no call belongs to those
    // trees. In the last two lines "Main" comes before "Stray" because its row does, not because
    // of its number.
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "BHAV in array count = 4, Lowest instance = 0x50, Highest instance = 0x11000.",
                         "Changing 0x11000 \"Stray\" to 0x51.",
                         "Changing 0x60 \"Sixty\" to 0x52.",
                         "Changing 0x1000 \"Main\" to 0x100.",
                         "0x100 \"Main\": targeting old 0x1000, line 0x0 set to new 0x100.",
                         "0x51 \"Stray\": targeting old 0x1000, line 0x0 set to new 0x100.",
                     }));
}

TEST_F(BhavSorterTest, ARepeatedInstanceKeepsItsEarlierTreeWhereItIsAndTheGroupIsComparedExactly)
{
    PackageBuilder builder;
    // Two trees share 0x1003. The gap 0x1001 takes the one filed later, and the earlier one stays
    // even though 0x1002 is still free.
    builder.Add(kBHAV, kGroup, 0x1003, BhavTree("Earlier", {0x1003}));
    builder.Add(kBHAV, kGroup, 0x1000, BhavTree("First", {0x1003}));
    builder.Add(kBHAV, kGroup, 0x1003, BhavTree("Later", {0x0002}));
    // Group 0 is a group of its own here: the tree is not in the count of 3 and keeps its number.
    builder.Add(kBHAV, 0, 0x1005, BhavTree("Group zero", {0x0002}));
    int moved = 0;
    const auto lines = SortInMemory(builder, kGroup, moved);
    EXPECT_EQ(lines.front(), "BHAV in array count = 3, Lowest instance = 0x1000, Highest instance = 0x1003.");
    // Calls of 0x1003 follow the tree that moved. Even the call in "Earlier" changes to 0x1001,
    // although "Earlier" itself remains at 0x1003.
    const Trees expected = {
        {0x1000, {"First", {0x1001}}},
        {0x1001, {"Later", {0x0002}}},
        {0x1003, {"Earlier", {0x1001}}},
    };
    EXPECT_EQ(TreesOf(*m_package, kGroup), expected);
    EXPECT_EQ(TreesOf(*m_package, 0), (Trees{{0x1005, {"Group zero", {0x0002}}}}));
}

TEST_F(BhavSorterTest, ASortIsWrittenWhereTheUserSaysWithItsLogAndTheSourceUntouched)
{
    PackageBuilder builder;
    // The caller is stored compressed: its call is retargeted in its unpacked bytes.
    builder.AddCompressed(kBHAV, kGroup, 0x1000, BhavTree("Main", {0x0002, 0x1002, 0x0002, 0x0002}));
    builder.Add(kBHAV, kGroup, 0x1002, BhavTree("Packed", {0x0002, 0x0003, 0x0002, 0x0003}));
    builder.Add(kSTR, kGroup, 1, Bytes(40, 7));
    const std::string source = Write("source.package", builder);
    const std::string target = Path("sorted.package");
    const Bytes before = testsupport::ReadWholeFile(source);
    testsupport::ScriptedInteraction port;
    // The answers are used in the order they are given: the first dialog asks for the package to
    // sort, the second for the file to write.
    port.AnswerFile(source);
    port.AnswerFile(target);
    PackFileHelper::SortBhav(kGroup);

    EXPECT_EQ(LogLines(), (std::vector<std::string>{
                              "------ Start sorting ------ ",
                              "Sorting BHAV instance... File = " + source + ", Group = 7F000001.",
                              "BHAV in array count = 2, Lowest instance = 0x1000, Highest instance = 0x1002.",
                              "Changing 0x1002 \"Packed\" to 0x1001.",
                              "0x1000 \"Main\": targeting old 0x1002, line 0x1 set to new 0x1001.",
                              "1 BHAV sorted.",
                              "Sorting completed.",
                          }));
    EXPECT_EQ(DoneCount(), 1u);
    // The sort changes the loaded package and writes it to the target; the source is compared byte
    // for byte with its state before.
    EXPECT_EQ(testsupport::ReadWholeFile(source), before);
    PackFile written;
    ASSERT_TRUE(written.OpenPackage(target, false));
    // The three rows are the two trees and the string item. A directory of compressed items would
    // make a fourth.
    ASSERT_EQ(written.LoadAllItems(0, 0, 0, 0, false), 3) << "written plain, with no CLST left naming a packed item";
    EXPECT_EQ(TreesOf(written, kGroup),
              (Trees{{0x1000, {"Main", {0x0002, 0x1001, 0x0002, 0x0002}}},
                     {0x1001, {"Packed", {0x0002, 0x0003, 0x0002, 0x0003}}}}));
    for (int row = 0; row < 3; ++row)
        EXPECT_FALSE(written.GetItemAt(row)->IsCompressed());
}

// A sort that was not written says so: its count of trees sorted is not the last word when the
// user canceled the chooser, or said No to writing over another program's change.
TEST_F(BhavSorterTest, ASortNotWrittenEndsItsLogSayingNothingWasWritten)
{
    struct Case {
        const char* what;
        bool ontoTheSource;
    };
    for (const Case& c : {Case{"the chooser canceled", false}, Case{"their change not written over", true}}) {
        SCOPED_TRACE(c.what);
        PackageBuilder builder = Group({0x1000, 0x1002});
        const std::string source = Write("source.package", builder);
        // Holds the bytes the source must have at the end: the original file in the first case,
        // and the other program's version once the callback below has changed them.
        Bytes theirs = testsupport::ReadWholeFile(source);
        testsupport::ScriptedInteraction port;
        port.AnswerFile(source);
        if (c.ontoTheSource) {
            // Another program changes the tree kept where it is, in place, while the user chooses.
            port.AnswerFileThen(source, [&] {
                // The last byte of the data area, just before the index.
                const std::size_t indexOffset = theirs[0x28] | (theirs[0x29] << 8) | (theirs[0x2A] << 16) |
                                                (static_cast<std::size_t>(theirs[0x2B]) << 24);
                theirs[indexOffset - 1] ^= 0x5A;
                // Opened for reading and writing, so the file is not emptied first. Its length
                // stays the same and just one byte differs.
                std::fstream file(source, std::ios::in | std::ios::out | std::ios::binary);
                file.write(reinterpret_cast<const char*>(theirs.data()), static_cast<std::streamsize>(theirs.size()));
            });
            port.AnswerBox(platform::IDNO);
        } else {
            port.CancelFile();
        }
        // The log runs on from one case to the next, so only the lines behind this point belong to
        // the current sort.
        const std::size_t before = LogLines().size();
        PackFileHelper::SortBhav(kGroup);
        const auto lines = LogLines();
        ASSERT_GE(lines.size(), before + 2);
        // The gap at 0x1001 is filled in memory, so one tree counts as sorted although no file was
        // written.
        EXPECT_EQ(lines[lines.size() - 2], "1 BHAV sorted.");
        EXPECT_EQ(lines.back(), "Nothing was written.");
        EXPECT_EQ(testsupport::ReadWholeFile(source), theirs);
    }
}

// The sorted file of compressed trees and their directory is the one the sort has always
// written, byte for byte.
TEST_F(BhavSorterTest, ASortedPackageIsWrittenToTheseExactBytes)
{
    PackageBuilder builder;
    builder.IndexMinorVersion(2);
    // Within the group 0x1005 moves to 0x1001 and 0x1003 to 0x1002. The result mixes compressed
    // trees with retargeted calls, a plain tree, another group's tree and a compressed item of
    // another type.
    builder.AddCompressed(kBHAV, kGroup, 0x1000, BhavTree("Main", {0x1005, 0x1003, 0x0002}));
    builder.AddCompressed(kBHAV, kGroup, 0x1003, BhavTree("Mid", {0x1005}));
    builder.Add(kBHAV, kGroup, 0x1005, BhavTree("Far", {0x1000, 0x1005}));
    builder.Add(kBHAV, kOther, 0x1001, BhavTree("Elsewhere", {0x1005}));
    builder.AddCompressed(kSTR, kGroup, 1, Bytes(120, 7));
    const std::string source = Write("exact.package", builder);
    const std::string target = Path("exact-sorted.package");
    testsupport::ScriptedInteraction port;
    port.AnswerFile(source);
    port.AnswerFile(target);
    PackFileHelper::SortBhav(kGroup);
    ASSERT_EQ(LogLines().back(), "Sorting completed.");
    const Bytes written = testsupport::ReadWholeFile(target);
    // The size is checked apart from the hash, so a failure shows whether the length changed or
    // only the content.
    EXPECT_EQ(written.size(), 801u);
    // The hash covers the whole file, so a change in the order of the items, in the index or in a
    // single stored byte makes this fail.
    EXPECT_EQ(testsupport::Fnv1a(written), 1335477491214610207ull);
}

// A tree whose stream decodes to 14 MB: its instructions, then their last byte repeated. Two
// of them fill what the sort's rows hold decoded; the next is kept as the file stores it.
Bytes BloatedTree(const std::string& name, const std::vector<std::uint16_t>& opcodes)
{
    // Two such trees come to about 28 MB, under the 32 MB that the sort's message names, and a
    // third would bring the sum to about 42 MB.
    return testsupport::BloatedBlock(BhavTree(name, opcodes), 13600);
}

TEST_F(BhavSorterTest, CallersThatWouldTakeTheSortPastWhatItHoldsDecodedLeaveThePackageUnsorted)
{
    // Two trees fill what the rows hold decoded; retargeting the calls in the next three
    // would decode 42 MB more.
    const PackageBuilder bloated = PackageBuilder()
                                       .Add(kBHAV, kGroup, 0x1000, BloatedTree("A", {0x1009}))
                                       .Add(kBHAV, kGroup, 0x1001, BloatedTree("B", {0x1009}))
                                       .Add(kBHAV, kGroup, 0x1002, BloatedTree("C", {0x1009}))
                                       .Add(kBHAV, kGroup, 0x1003, BloatedTree("D", {0x1009}))
                                       .Add(kBHAV, kGroup, 0x1009, BloatedTree("E", {0x1009}));
    // Entries that name one block hold it once; a retargeted call gives each caller a copy of
    // its own, which counts too: 40 entries naming a block that decodes to 1 MB, or 150 nested
    // in one of 600 KB (45 MB together), each calling the tree that moves.
    const struct {
        std::string name;
        PackageBuilder package;
        std::uint32_t group;
        std::string count;
    } cases[] = {
        {"bloated.package", bloated, kGroup,
         "BHAV in array count = 5, Lowest instance = 0x1000, Highest instance = 0x1009."},
        {"shared.package", testsupport::SharedPackedTreePackage(40, 1000, 0x8007, testsupport::kNestedTreeTop),
         testsupport::kNestedTreeGroup, "BHAV in array count = 40, Lowest instance = 0x1000, Highest instance = 0x2000."},
        {"nested.package", testsupport::NestedTreePackage(150, 600000, 0x8007, testsupport::kNestedTreeTop),
         testsupport::kNestedTreeGroup,
         "BHAV in array count = 150, Lowest instance = 0x1000, Highest instance = 0x2000."},
    };
    for (const auto& c : cases) {
        // A new log for each case, registered in place of the last, so the lines and the count of
        // end messages start again at none.
        m_dialog = std::make_shared<testsupport::RecordingTarget>();
        CUtil::RegisterWnd(platform::IDW_WIZARD_SORTER, m_dialog);
        const std::string source = Write(c.name, c.package);
        const Bytes before = testsupport::ReadWholeFile(source);
        testsupport::ScriptedInteraction port; // no save dialog may be asked for
        port.AnswerFile(source);
        PackFileHelper::SortBhav(c.group);
        // The refusal follows directly on the count line. The limit is checked before a move is
        // announced, so the log does not name changes that were not kept.
        EXPECT_EQ(LogLines(), (std::vector<std::string>{
                                  "------ Start sorting ------ ",
                                  CUtil::FormatText("Sorting BHAV instance... File = %s, Group = %X.", source, c.group),
                                  c.count,
                                  "Nothing was written: the items that the sort would change in " + source +
                                      " decode to more than 32 MB, more than it holds at once.",
                              }))
            << c.name << ": no tree is said to be changed";
        EXPECT_EQ(DoneCount(), 1u) << c.name;
        // The one question is the one for the source: the sort gives up before it asks where to
        // write.
        EXPECT_EQ(port.FileChoices().size(), 1u) << c.name;
        EXPECT_EQ(testsupport::ReadWholeFile(source), before) << c.name;
    }
}

TEST_F(BhavSorterTest, TreesPastWhatTheSortHoldsDecodedAreWrittenAsTheFileStoresThem)
{
    // Third in line behind "A" and "B", so its bytes stay as the file stores them. It only moves,
    // and a move changes its number in the index, not its bytes.
    const Bytes far = BloatedTree("Far", {0x0002});
    const std::string source = Write("past.package", PackageBuilder()
                                                         .Add(kBHAV, kGroup, 0x1001, BloatedTree("A", {0x0002}))
                                                         .Add(kBHAV, kGroup, 0x1002, BloatedTree("B", {0x0002}))
                                                         .Add(kBHAV, kGroup, 0x1005, far)
                                                         .Add(kBHAV, kGroup, 0x1000, BhavTree("Main", {0x1005})));
    const std::string target = Path("past-sorted.package");
    testsupport::ScriptedInteraction port;
    port.AnswerFile(source);
    port.AnswerFile(target);
    PackFileHelper::SortBhav(kGroup);
    const auto lines = LogLines();
    // Skips the start line, the line with the file and the count line.
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 3, lines.end()),
              (std::vector<std::string>{
                  "Changing 0x1005 \"Far\" to 0x1003.",
                  "0x1000 \"Main\": targeting old 0x1005, line 0x0 set to new 0x1003.",
                  "1 BHAV sorted.",
                  "Sorting completed.",
              }));
    PackFile written;
    // Without this the package would hand out decoded bytes, and the comparison with the stored
    // block below would mean nothing.
    written.DisableUnpack();
    ASSERT_TRUE(written.OpenPackage(target, false));
    const auto moved = written.FindItem(0, kBHAV, kGroup, 0x1003);
    ASSERT_TRUE(moved);
    EXPECT_EQ(Bytes(moved->GetData().begin(), moved->GetData().end()), far) << "moved, and stored as it was";
    const auto main = written.FindItem(0, kBHAV, kGroup, 0x1000);
    ASSERT_TRUE(main);
    // The caller whose call changed is written plain: its stored bytes are the tree itself, with
    // 0x1003 in place of 0x1005.
    EXPECT_EQ(Bytes(main->GetData().begin(), main->GetData().end()), BhavTree("Main", {0x1003}));
}

// Trees whose entries name one block of 6,000 bytes, each range inside the one before: 300
// entries name 0.9 MB together. The sort moves one of them and retargets no call.
TEST_F(BhavSorterTest, TreesWhoseEntriesShareNestedBytesAreWrittenOnceWhenTheSortMovesThem)
{
    const std::string source = Write("nested.package", testsupport::NestedTreePackage(300, 6000, 0x8007, 0x0002));
    const std::string target = Path("nested-sorted.package");
    testsupport::ScriptedInteraction port;
    port.AnswerFile(source);
    port.AnswerFile(target);
    PackFileHelper::SortBhav(testsupport::kNestedTreeGroup);
    const auto lines = LogLines();
    // Skips the start line and the line with the file. No retargeting line follows the move,
    // because the trees hold opcode 0x0002 and call nobody.
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 2, lines.end()),
              (std::vector<std::string>{
                  "BHAV in array count = 300, Lowest instance = 0x1000, Highest instance = 0x2000.",
                  "Changing 0x2000 \"Nested tree\" to 0x1001.",
                  "1 BHAV sorted.",
                  "Sorting completed.",
              }));
    const testsupport::PackageView before(source), written(target);
    ASSERT_EQ(written.entries.size(), 300u);
    // A header of 96 bytes, the shared block and 300 index entries of 24 bytes make 13,296 bytes.
    // With every range written separately the file would be about 0.9 MB.
    EXPECT_EQ(written.file.size(), 96u + 6000u + 300u * 24u) << "the block written once";
    // The first entry is the one that moved, from 0x2000 to 0x1001. The loop below checks that the
    // others keep their numbers.
    EXPECT_EQ(written.entries[0].instance, 0x1001u);
    for (std::size_t i = 0; i < 300; ++i) {
        if (i > 0) {
            EXPECT_EQ(written.entries[i].instance, before.entries[i].instance) << i;
        }
        // Compares each entry's stored range, including that of the moved one, so sharing the
        // block must not shift or shorten a range.
        EXPECT_EQ(written.Stored(i), before.Stored(i)) << i;
    }
}

TEST_F(BhavSorterTest, ATreeKeptAsStoredThatDoesNotDecodeLeavesThePackageUnsorted)
{
    // Its header decodes; the stream states 100 bytes more than its codes give.
    const Bytes head = BhavTree("Broken", {0x0002});
    testsupport::RefPackWriter broken;
    // The first 96 bytes cover the header of 76 and most of the one instruction, so the tree looks
    // sound as far as its header goes.
    broken.LiteralRun(Bytes(head.begin(), head.begin() + 96));
    for (int c = 0; c < 13600; ++c)
        broken.LongCopy({}, 1028, 1);
    broken.Stop();
    const std::string source =
        Write("broken.package",
              PackageBuilder()
                  .Add(kBHAV, kGroup, 0x1001, BloatedTree("A", {0x0002}))
                  .Add(kBHAV, kGroup, 0x1002, BloatedTree("B", {0x0002}))
                  .Add(kBHAV, kGroup, 0x1005, broken.Block(static_cast<std::uint32_t>(broken.Plain().size() + 100)))
                  .Add(kBHAV, kGroup, 0x1000, BhavTree("Main", {0x1005})));
    const Bytes before = testsupport::ReadWholeFile(source);
    testsupport::ScriptedInteraction port; // no save dialog may be asked for
    port.AnswerFile(source);
    PackFileHelper::SortBhav(kGroup);
    const auto lines = LogLines();
    // The count line is already in the log when the damage is found, so there are four lines. A
    // package whose items fail to load ends with three.
    ASSERT_EQ(lines.size(), 4u) << "no tree is said to be changed";
    EXPECT_EQ(lines[3], "Not every item of the package can be read, so it is not sorted.");
    EXPECT_EQ(testsupport::ReadWholeFile(source), before);
}

TEST_F(BhavSorterTest, NothingToSortOrNothingChosenEndsWithTheDialogToldAndNothingWritten)
{
    const std::string sorted = Write("sorted.package", Group({0x1000, 0x1001}));
    const std::string empty = Write("other-group.package", Group({0x1000, 0x1003}, kOther));
    {
        testsupport::ScriptedInteraction port;
        port.AnswerFile(sorted);
        // The trees at 0x1000 and 0x1001 leave no gap, so the sort ends without asking for a
        // target. The port holds no answer for a second dialog.
        PackFileHelper::SortBhav(kGroup);
        const auto lines = LogLines();
        EXPECT_EQ(std::vector<std::string>(lines.begin() + 2, lines.end()),
                  (std::vector<std::string>{
                      "BHAV in array count = 2, Lowest instance = 0x1000, Highest instance = 0x1001.",
                      "0 BHAV sorted.", "This file is already sorted."}))
            << "no save dialog is asked for";
    }
    {
        testsupport::ScriptedInteraction port;
        port.AnswerFile(empty);
        PackFileHelper::SortBhav(kGroup);
        EXPECT_EQ(LogLines().size(), 10u);
        // Each of the two sorts logs five lines, so index 7 is the third line of the second sort.
        // The gap in the other group is not looked at, and an empty group gives 0 for both
        // instances.
        EXPECT_EQ(LogLines()[7], "BHAV in array count = 0, Lowest instance = 0x0, Highest instance = 0x0.");
    }
    {
        testsupport::ScriptedInteraction port;
        // The chooser is canceled first, then a file that does not exist is chosen. Neither adds a
        // line, but both tell the dialog that the sort has ended, which brings the count from 2 to
        // 4.
        port.CancelFile();
        PackFileHelper::SortBhav(kGroup);
        port.AnswerFile(Path("gone.package"));
        PackFileHelper::SortBhav(kGroup);
    }
    EXPECT_EQ(LogLines().size(), 10u) << "no line when no package was opened";
    EXPECT_EQ(DoneCount(), 4u);
    {
        // With no dialog registered there is nobody to report to, and the command returns before
        // it asks for a file.
        CUtil::RegisterWnd(platform::IDW_WIZARD_SORTER, nullptr);
        testsupport::ScriptedInteraction port; // asks nothing: any question would fail
        PackFileHelper::SortBhav(kGroup);
    }
    EXPECT_EQ(DoneCount(), 4u);
}

TEST_F(BhavSorterTest, APackageThatCannotBeReadWholeIsNotSortedAndTheLogSaysSo)
{
    // A compressed stream that claims 100 bytes and stops after 8.
    const Bytes broken = testsupport::RefPackWriter().LiteralRun(Bytes(8, 'a')).Stop().Block(100);
    // The damaged item is a string, not a tree, and the trees alone could have been sorted. The
    // whole package is refused because writing it would need every item.
    const std::string source = Write("damaged.package", PackageBuilder()
                                                            .Add(kBHAV, kGroup, 0x1000, BhavTree("Main", {0x1002}))
                                                            .Add(kSTR, kGroup, 1, broken)
                                                            .Add(kBHAV, kGroup, 0x1002, BhavTree("Far", {0x0002})));
    testsupport::ScriptedInteraction port; // no save dialog may be asked for
    port.AnswerFile(source);
    PackFileHelper::SortBhav(kGroup);
    const auto lines = LogLines();
    // The refusal comes in place of the count line: loading fails before the trees are gathered.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[2], "Not every item of the package can be read, so it is not sorted.");
    EXPECT_EQ(DoneCount(), 1u);
}

// A port whose file dialog fails.
class FailingChooser : public platform::UserInteraction {
public:
    int MessageBox(const std::string&, unsigned) override { return platform::IDOK; }
    std::optional<platform::TextQuestion> AskText(const platform::TextQuestion&) override { return std::nullopt; }
    std::optional<std::string> ChooseFile(const platform::FileChoice&) override
    {
        // Thrown at the first question, before a package is open, so the exception passes through
        // SortBhav with nothing yet loaded.
        throw std::runtime_error("the dialog failed");
    }
    std::optional<std::string> ChooseFolder() override { return std::nullopt; }
    void ShowResultText(const std::string&, const std::string&) override {}
};

TEST_F(BhavSorterTest, TheDialogIsToldTheSortEndedAlsoWhenItEndsByAnException)
{
    const auto previous = platform::SetUserInteraction(std::make_shared<FailingChooser>());
    EXPECT_THROW(PackFileHelper::SortBhav(kGroup), std::runtime_error);
    // EXPECT_THROW does not leave the test when it fails, so the earlier port is put back in
    // either case and later tests do not meet the failing one.
    platform::SetUserInteraction(previous);
    // The end message is posted on the way out through the exception, so a dialog waiting for it
    // is not left waiting.
    EXPECT_EQ(DoneCount(), 1u);
}

} // namespace
