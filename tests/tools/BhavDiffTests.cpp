// The BHAV comparison: which pairs of trees it reports, and the exact report pieces it posts to
// the tool status log.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "bhavtext/BhavDescriber.h"
#include "core/util/CUtilFile.h"
#include "core/util/CUtilFormat.h"
#include "core/util/Md5Module.h"
#include "core/package/PackItem.h"
#include "core/format/RefPack.h"
#include "platform/HandleRegistry.h"
#include "platform/ModuleIds.h"
#include "resources/PackNodeBHAV.h"
#include "tests/support/PackageBuilder.h"
#include "tests/support/RefPackWriter.h"
#include "tests/tools/FolderToolTest.h"
#include "tools/PackFileHelper.h"
#include "tools/ToolLog.h"

namespace {

using testsupport::PackageBuilder;
using Bytes = std::vector<std::uint8_t>;

// Builds small packages of BHAV trees byte by byte, runs PackFileHelper::DiffBhav on two of them
// and compares the texts that reach the recording log m_log. Tree and Nodes make the input, while
// Block and Line rebuild the expected wording from the same bytes through PackNodeBHAV. Within the
// log's bound, a differing pair gives a header piece, one piece per differing instruction and a
// count line, and one closing piece with the total ends the run. m_log keeps its texts between
// runs, so a test that runs twice replaces the log or skips what it already holds.
constexpr std::uint32_t kBHAV = 0x42484156, kGroup = 0x7F000001, kOther = 0x7F000002;
// Opens a differing pair's header piece as well as the closing piece, so a test must look at the
// text behind it to tell the two apart.
const std::string kSeparator = std::string(74, '/') + "\r\n\r\n";

// The default targets lie above every node index the tests use. A test changes single fields of a
// copy, and whatever it leaves alone is equal on both sides.
struct Node {
    std::uint16_t opcode = 0x0002;
    std::uint16_t trueTarget = 0xFFFD, falseTarget = 0xFFFC;
    std::uint8_t version = 0;
    std::uint8_t operand = 0; // the first operand byte; the others follow from it
};

// A tree of format 0x8007 with the nodes.
Bytes Tree(const std::string& name, const std::vector<Node>& nodes, std::uint8_t locals = 1)
{
    // The whole header is 76 bytes. Fields not set below stay 0, which is what Block states for
    // tree type, header flag and tree version. The name must end before byte 64, where the format
    // number starts.
    Bytes b(76, 0);
    std::copy(name.begin(), name.end(), b.begin());
    // The format is stored low byte first: 07 80 reads as 0x8007.
    b[64] = 0x07;
    b[65] = 0x80;
    // Only the low byte of the node count is written, enough for 255 nodes. The test with 20,000
    // nodes starts from an empty list and sets bytes 66 and 67 itself.
    b[66] = static_cast<std::uint8_t>(nodes.size());
    // Block prints this parameter count as the fixed text "Params = 2", so the two must change
    // together.
    b[69] = 2;
    b[70] = locals;
    for (const Node& n : nodes) {
        // One instruction takes 23 bytes: opcode, true target and false target at two bytes each,
        // low byte first, then the version and 16 operand bytes.
        Bytes r(23, 0);
        r[0] = static_cast<std::uint8_t>(n.opcode);
        r[1] = static_cast<std::uint8_t>(n.opcode >> 8);
        r[2] = static_cast<std::uint8_t>(n.trueTarget);
        r[3] = static_cast<std::uint8_t>(n.trueTarget >> 8);
        r[4] = static_cast<std::uint8_t>(n.falseTarget);
        r[5] = static_cast<std::uint8_t>(n.falseTarget >> 8);
        r[6] = n.version;
        // With operand 0x10 the bytes run from 0x17 at k = 7 to 0x26 at k = 22. Changing the one
        // operand value therefore changes all 16 bytes.
        for (std::size_t k = 7; k < 23; ++k)
            r[k] = static_cast<std::uint8_t>(n.operand + k);
        b.insert(b.end(), r.begin(), r.end());
    }
    return b;
}

std::vector<Node> Nodes(int count)
{
    std::vector<Node> nodes(static_cast<std::size_t>(count));
    // Node i depends on i alone, so Nodes(5) equals the first five nodes of Nodes(7), and two
    // lists of different length differ only in the extra nodes. The operands start at 0x00, 0x10,
    // 0x20 and so on, and repeat from node 16 because the value wraps at 256.
    for (int i = 0; i < count; ++i)
        nodes[static_cast<std::size_t>(i)].operand = static_cast<std::uint8_t>(i * 16);
    return nodes;
}

class BhavDiffTest : public testsupport::FolderToolTest {
protected:
    void SetUp() override
    {
        FolderToolTest::SetUp();
        // The log is cleared with a sent message, before anything is read.
        m_log->OnSend([this](platform::Message& message) {
            // Adds 1 for a clear message and 0 for any other sent message. The handler belongs to
            // this m_log: a log that a test puts in its place counts nothing.
            m_clears += message.Id() == platform::UWM_TOOL_LOG_CLEAR;
            return platform::LRESULT{1};
        });
        // The report's MD5 lines and the expected ones from Digest both go through this module, so
        // it must be in place before either is made.
        CUtil::SetHandle(platform::MODID_MD5, std::make_shared<Md5Module>());
        // Line gets its instruction text from PackNodeBHAV::DescribeInstruction, so the describer
        // is installed before a test forms its expected lines.
        bhavtext::InstallBhavDescriber();
    }
    void TearDown() override
    {
        CUtil::FreeModule(platform::MODID_MD5);
        FolderToolTest::TearDown();
    }
    // The filters are passed as text, as hexadecimal numbers. The default of 0 lets every group
    // and every instance through.
    std::vector<std::string> Run(const std::string& a, const std::string& b, const std::string& group = "0x00000000",
                                 const std::string& instance = "0x00000000")
    {
        PackFileHelper::DiffBhav({a, b, group, instance});
        // These are all lines posted since m_log was created, not just those of this run.
        return m_log->PostedTexts(platform::UWM_TOOL_LOG_LINE);
    }
    // The report's view of one tree, as its side block and instruction lines read it.
    static PackItem Item(const std::string& path, std::uint32_t group, std::uint32_t instance, const Bytes& bytes,
                         const std::string& name)
    {
        PackItem item;
        // The entry states offset 96 and the size, but the bytes are handed over by SetData below.
        // The path is therefore only text to print, and Line can pass "x", a file no test writes.
        item.SetFromEntry(tagBASICITEMSTRUCT{kBHAV, group, instance, 0, 96, static_cast<std::uint32_t>(bytes.size())});
        item.SetData(bytes, static_cast<std::uint32_t>(bytes.size()));
        item.SetFileName(path);
        item.SetName(name);
        return item;
    }
    static std::string Digest(const Bytes& bytes) { return CUtil::GetMD5Text(bytes); }
    // Gives the lines for one side of a pair, from "###" to the blank line after the digest.
    // Format and parameter count are fixed text that fits what Tree writes; locals and node count
    // are read back through PackNodeBHAV.
    static std::string Block(const std::string& path, std::uint32_t group, std::uint32_t instance, const Bytes& bytes,
                             const std::string& name)
    {
        PackNodeBHAV node;
        PackItem item = Item(path, group, instance, bytes, name);
        node.LoadNodeIfItem(&item);
        return "###\r\n# File = " + path + "\r\n" + CUtil::FormatText("# Group = 0x%X, Instance = 0x%X\r\n", group, instance) +
               "# Name = \"" + name + "\"\r\n#\r\n" +
               CUtil::FormatText("# Format = 8007, Params = 2, Locals = %d\r\n", static_cast<int>(node.GetLocalCount())) +
               CUtil::FormatText("# Tree type = 0, Header flag = 0, Tree version = 0, Nodes = %d\r\n",
                                 static_cast<int>(node.GetInstructionCount())) +
               "# MD5 = " + Digest(bytes) + "\r\n\r\n";
    }
    // Gives the text of instruction i of one side, ending in a blank line. Path and name do not
    // appear in it, so the item gets placeholders for them. The index is printed in decimal, the
    // targets and version in hexadecimal.
    static std::string Line(const Bytes& bytes, int i, std::uint32_t group = kGroup, std::uint32_t instance = 0x1000)
    {
        PackItem item = Item("x", group, instance, bytes, "");
        PackNodeBHAV node;
        node.LoadNodeIfItem(&item);
        std::array<std::uint8_t, 16> operands{};
        node.GetOperands(i, operands);
        std::string hex;
        // Two digits per byte, so the 16 operands make 32 digits without spaces.
        for (const std::uint8_t byte : operands)
            hex += CUtil::FormatText("%02X", static_cast<unsigned>(byte));
        return CUtil::FormatText("%d: %s; true: %X, false: %X, version: 0x%X, operands: %s\r\n\r\n", i,
                                 node.DescribeInstruction(i), static_cast<unsigned>(node.GetTrueTarget(i)),
                                 static_cast<unsigned>(node.GetFalseTarget(i)),
                                 static_cast<unsigned>(node.GetNodeVersion(i)), hex);
    }
    int m_clears = 0;
    std::vector<std::string> StatusTexts() const { return m_frame->PostedTexts(platform::UWM_STATUS_TEXT); }
};

// Equal pairs leave no trace in the log: the closing piece is the only line, with a total of 0.
// Progress still runs from 0 to 100 and the completion status is set once.
TEST_F(BhavDiffTest, IdenticalPackagesGiveOnlyTheClosingPiece)
{
    const PackageBuilder p = PackageBuilder().Add(kBHAV, kGroup, 0x1000, Tree("One", Nodes(3)))
                                 .Add(kBHAV, kGroup, 0x1001, Tree("Two", Nodes(4)));
    const std::string a = Write("a.package", p), b = Write("b.package", p);
    EXPECT_EQ(Run(a, b), std::vector<std::string>{kSeparator + "0 different BHAV in total."});
    EXPECT_EQ(m_clears, 1);
    EXPECT_EQ(StatusTexts(), std::vector<std::string>{"Task completed."});
    EXPECT_EQ(Progress().front(), 0u);
    EXPECT_EQ(Progress().back(), 100u);
}

TEST_F(BhavDiffTest, AChangedFalseTargetIsTheOnlyDifferenceNamed)
{
    std::vector<Node> changed = Nodes(4);
    // Only node 2 changes, and only in its false target: 0xFFFC on the left, 0x0003 on the right.
    changed[2].falseTarget = 0x0003;
    const Bytes left = Tree("Tree", Nodes(4)), right = Tree("Tree", changed);
    const std::string a = Write("a.package", PackageBuilder().Add(kBHAV, kGroup, 0x1000, left));
    const std::string b = Write("b.package", PackageBuilder().Add(kBHAV, kOther, 0x1000, right));
    const auto pieces = Run(a, b);
    ASSERT_EQ(pieces.size(), 4u);
    // The header's list of differences is empty because name, locals and node count agree. The
    // differing groups show in the two blocks but are not listed as a difference.
    EXPECT_EQ(pieces[0], kSeparator + Block(a, kGroup, 0x1000, left, "Tree") + Block(b, kOther, 0x1000, right, "Tree") +
                             "# different = \r\n")
        << "paired across groups with the filter at 0";
    // A node field named before the operands brings its own ", ", so a list that ends with "false"
    // keeps the comma and the space.
    EXPECT_EQ(pieces[1], Line(left, 2) + Line(right, 2, kOther) + "# different = false, \r\n");
    EXPECT_EQ(pieces[2], "# 1 different nodes\r\n");
    EXPECT_EQ(pieces[3], kSeparator + "1 different BHAV in total.");
}

TEST_F(BhavDiffTest, DifferingTreesAreFoundByTheirBytesEvenWithoutTheDigestModule)
{
    std::vector<Node> changed = Nodes(3);
    changed[1].operand = 0x77;
    const std::string a = Write("a.package", PackageBuilder().Add(kBHAV, kGroup, 0x1000, Tree("Tree", Nodes(3))));
    const std::string b = Write("b.package", PackageBuilder().Add(kBHAV, kGroup, 0x1000, Tree("Tree", changed)));
    // Freed after SetUp installed it and before the run. The pair must then be found by comparing
    // bytes, since no digest can be formed; node 1's operands start from 0x77 instead of 0x10.
    CUtil::FreeModule(platform::MODID_MD5);
    const auto pieces = Run(a, b);
    ASSERT_EQ(pieces.size(), 4u) << "the pair and its one instruction are still reported";
    EXPECT_EQ(pieces[2], "# 1 different nodes\r\n");
    EXPECT_EQ(pieces[3], kSeparator + "1 different BHAV in total.");
}

TEST_F(BhavDiffTest, ATreeThatCannotBeReadIsNamedAndTheTreesAfterItAreStillCompared)
{
    std::vector<Node> changed = Nodes(2);
    // Makes the second pair differ in one true target, so a total of 1 shows that the comparison
    // went on after the broken tree.
    changed[0].trueTarget = 0x0001;
    // A compressed stream that claims 100 bytes and stops after 8.
    const Bytes broken = testsupport::RefPackWriter().LiteralRun(Bytes(8, 'a')).Stop().Block(100);
    const std::string a = Write("a.package", PackageBuilder()
                                                 .Add(kBHAV, kGroup, 0x1000, broken)
                                                 .Add(kBHAV, kGroup, 0x1001, Tree("Later", Nodes(2))));
    const std::string b = Write("b.package", PackageBuilder()
                                                 .Add(kBHAV, kGroup, 0x1000, Tree("First", Nodes(2)))
                                                 .Add(kBHAV, kGroup, 0x1001, Tree("Later", changed)));
    const auto pieces = Run(a, b);
    ASSERT_GE(pieces.size(), 2u);
    // The message names the package whose tree failed, here A, although B's tree of the same
    // instance reads well. That pair adds nothing to the total.
    EXPECT_EQ(pieces.front(), "# Group = 0x7F000001, Instance = 0x1000 of " + a + " cannot be read; it is left out.\r\n");
    EXPECT_EQ(pieces.back(), kSeparator + "1 different BHAV in total.") << "the tree after it was compared";
}

TEST_F(BhavDiffTest, InstructionsOnOneSideOnlyAndEveryHeaderFieldAreNamed)
{
    // Nodes 1 to 4 are the same on both sides, node 0 differs in every field but the false target,
    // and nodes 5 and 6 exist on the right only. That makes 3 different nodes and 6 pieces:
    // header, three instructions, count line and closing piece.
    std::vector<Node> longer = Nodes(7);
    longer[0].opcode = 0x0004;
    longer[0].trueTarget = 0x0001;
    longer[0].version = 1;
    longer[0].operand = 0x70;
    const Bytes left = Tree("Left", Nodes(5), 1), right = Tree("Right", longer, 3);
    const std::string a = Write("a.package", PackageBuilder().Add(kBHAV, kGroup, 0x1000, left));
    const std::string b = Write("b.package", PackageBuilder().Add(kBHAV, kGroup, 0x1000, right));
    auto pieces = Run(a, b);
    ASSERT_EQ(pieces.size(), 6u);
    EXPECT_NE(pieces[0].find("# different = name, local, node count\r\n"), std::string::npos) << pieces[0];
    // The operands come last in the list and bring no comma, unlike the fields before them.
    EXPECT_EQ(pieces[1], Line(left, 0) + Line(right, 0) + "# different = opcode, true, node version, operands\r\n");
    // The side that lacks the node is shown by its bare index, so the reader still sees two
    // entries in the order A, then B.
    EXPECT_EQ(pieces[2], "5:\r\n\r\n" + Line(right, 5) + "# different = node doesn't exist in " + a + "\r\n");
    EXPECT_EQ(pieces[3], "6:\r\n\r\n" + Line(right, 6) + "# different = node doesn't exist in " + a + "\r\n");
    EXPECT_EQ(pieces[4], "# 3 different nodes\r\n");

    // The other way round: the nodes A has and B lacks.
    m_log = std::make_shared<testsupport::RecordingTarget>();
    // The new log has to be registered as the status view, or the tool would go on posting to the
    // old one. Its pieces then start again at index 0.
    CUtil::RegisterWnd(platform::IDW_TOOL_STATUS_VIEW, m_log);
    pieces = Run(b, a);
    ASSERT_EQ(pieces.size(), 6u);
    // With the arguments swapped the bare "5:" comes second. The closing sentence still names the
    // package that lacks the node, which is now the second argument.
    EXPECT_EQ(pieces[2], Line(right, 5) + "5:\r\n\r\n# different = node doesn't exist in " + a + "\r\n");
}

TEST_F(BhavDiffTest, TreesWithoutAPartnerAreNotReportedAndTheFiltersChooseThePairs)
{
    // The trees differ in name only. The name is part of the tree's bytes, so this alone makes a
    // pair count as different.
    const Bytes one = Tree("One", Nodes(2)), changed = Tree("One changed", Nodes(2));
    // A: a tree B lacks, and instance 0x1000 in two groups; B: 0x1000 in the other group
    // first, and a tree A lacks.
    const std::string a = Write("a.package", PackageBuilder()
                                                 .Add(kBHAV, kGroup, 0x2000, Tree("Only in A", Nodes(1)))
                                                 .Add(kBHAV, kGroup, 0x1000, one)
                                                 .Add(kBHAV, kOther, 0x1000, one));
    const std::string b = Write("b.package", PackageBuilder()
                                                 .Add(kBHAV, kOther, 0x1000, changed)
                                                 .Add(kBHAV, kGroup, 0x1000, one)
                                                 .Add(kBHAV, kGroup, 0x3000, Tree("Only in B", Nodes(1))));
    // Filter 0: both trees of A meet B's first 0x1000, which differs.
    EXPECT_EQ(Run(a, b).back(), kSeparator + "2 different BHAV in total.");
    // Group filter: only A's tree of that group, against B's tree of that group: equal.
    m_log = std::make_shared<testsupport::RecordingTarget>();
    CUtil::RegisterWnd(platform::IDW_TOOL_STATUS_VIEW, m_log);
    EXPECT_EQ(Run(a, b, "0x7F000001"), std::vector<std::string>{kSeparator + "0 different BHAV in total."});
    m_log = std::make_shared<testsupport::RecordingTarget>();
    CUtil::RegisterWnd(platform::IDW_TOOL_STATUS_VIEW, m_log);
    // Read as decimal, "1000" would match no tree and the total would be 0. Read as hexadecimal it
    // picks 0x1000 in the other group, where the trees differ.
    EXPECT_EQ(Run(a, b, "7f000002", "1000").back(), kSeparator + "1 different BHAV in total.")
        << "filters without \"0x\", in either case";
}

TEST_F(BhavDiffTest, APackageOfTwentyByteEntriesIsWalkedWhole)
{
    PackageBuilder left, right;
    // Only the left package gets 20-byte index entries. If they were walked in steps of another
    // size, the entries after the first would be read from the wrong place and fewer than four
    // pairs would meet.
    left.IndexMinorVersion(1).ForceEntrySize(20);
    for (std::uint32_t i = 0; i < 4; ++i) {
        left.Add(kBHAV, kGroup, 0x1000 + i, Tree("Tree", Nodes(2)));
        // Three nodes against two, so all four pairs differ and the total equals the number of
        // entries walked.
        right.Add(kBHAV, kGroup, 0x1000 + i, Tree("Tree", Nodes(3)));
    }
    const std::string a = Write("short.package", left), b = Write("long.package", right);
    EXPECT_EQ(Run(a, b).back(), kSeparator + "4 different BHAV in total.");
}

TEST_F(BhavDiffTest, AMissingOrEmptyPathEndsAtOnceWithTaskCompleted)
{
    const std::string a = Write("a.package", PackageBuilder().Add(kBHAV, kGroup, 0x1000, Tree("One", Nodes(2))));
    // Covers an empty second path, an empty first path and a file that does not exist. All three
    // runs share one log, so the check for emptiness also covers the runs before.
    for (const auto& [pathA, pathB] : std::vector<std::pair<std::string, std::string>>{
             {a, ""}, {"", a}, {a, Path("gone.package")}}) {
        EXPECT_TRUE(Run(pathA, pathB).empty());
    }
    EXPECT_EQ(StatusTexts().size(), 3u);
    EXPECT_EQ(m_clears, 3);
    // The run ends before progress is reported at all, yet the log is cleared and the completion
    // status set for each run.
    EXPECT_TRUE(Progress().empty());
}

TEST_F(BhavDiffTest, ALogPastItsBoundSaysWhatItLeftOutAndStillCountsEveryDifference)
{
    // Two pairs of trees whose every one of 20,000 instructions differs: described side by
    // side they would pass the log's bound many times over.
    constexpr int kCount = 20000;
    // Makes a tree of 20,000 nodes that all carry the seed as operands, so seeds 1 and 2 differ in
    // every node and in nothing else.
    const auto big = [](std::uint8_t seed) {
        Bytes tree = Tree("Big", {});
        // 20,000 is 0x4E20: 0x20 goes to byte 66 and 0x4E to byte 67.
        tree[66] = static_cast<std::uint8_t>(kCount);
        tree[67] = static_cast<std::uint8_t>(kCount >> 8);
        for (int i = 0; i < kCount; ++i) {
            Bytes r(23, seed);
            r[0] = 0x02;
            r[1] = 0x00;
            r[2] = 0xFD, r[3] = 0xFF, r[4] = 0xFC, r[5] = 0xFF, r[6] = 0;
            tree.insert(tree.end(), r.begin(), r.end());
        }
        return tree;
    };
    const Bytes left = big(1), right = big(2);
    const std::string a = Write("a.package", PackageBuilder().Add(kBHAV, kGroup, 0x1000, left).Add(kBHAV, kGroup, 0x1001, left));
    const std::string b =
        Write("b.package", PackageBuilder().Add(kBHAV, kGroup, 0x1000, right).Add(kBHAV, kGroup, 0x1001, right));
    const auto pieces = Run(a, b);
    ASSERT_GE(pieces.size(), 3u);
    std::size_t held = 0;
    // Leaves out the last two pieces, the notice and the closing piece, which are posted even when
    // the log is full.
    for (std::size_t i = 0; i + 2 < pieces.size(); ++i)
        held += pieces[i].size();
    EXPECT_LE(held, ToolLog::kBound);
    EXPECT_GT(held, ToolLog::kBound / 2) << "the log is filled before anything is left out";
    // Left out: the rest of the first pair's instructions, its count line and the second pair.
    const std::size_t shown = pieces.size() - 3;
    EXPECT_EQ(pieces[pieces.size() - 2],
              CUtil::FormatText("The log stops here: it holds its first %zu characters, and %zu more pieces of it were "
                                "left out. The comparison went on to the end: the total below counts every different "
                                "tree.",
                                held, static_cast<std::size_t>(kCount) - shown + 2));
    EXPECT_EQ(pieces.back(), kSeparator + "2 different BHAV in total.");
}

} // namespace

namespace {

// Package A's 100 trees all name one stored block, package B's another: the comparison reads
// and decodes each block once, not once per tree, and still reports each pair. When both name
// blocks that decode alike, nothing differs.
TEST_F(BhavDiffTest, TreesNamingOneBlockAreDecodedOnceAndEachPairIsStillReported)
{
    std::vector<Node> changed = Nodes(4);
    changed[2].falseTarget = 0x0003;
    const Bytes left = Tree("Tree", Nodes(4)), right = Tree("Tree", changed);
    const auto onePackage = [](const Bytes& tree) {
        // Written as literals only, so the block is a compressed one and reading it raises the
        // decode counter.
        const Bytes block = testsupport::RefPackWriter::LiteralsOnly(tree).Block();
        PackageBuilder builder;
        builder.Add(kBHAV, kGroup, 0x1000, block);
        // The other 99 entries add no bytes. They point at the first block, which starts right
        // behind the package header.
        for (std::uint32_t i = 1; i < 100; ++i)
            builder.AddEntryOnly(kBHAV, kGroup, 0x1000 + i, PackageBuilder::HeaderSize,
                                 static_cast<std::uint32_t>(block.size()));
        return builder;
    };
    const std::string a = Write("a.package", onePackage(left));
    const std::string b = Write("b.package", onePackage(right));
    const std::string same = Write("same.package", onePackage(left));

    // The counter runs on through the whole process, so only the difference between two readings
    // says something about this run.
    const std::uint64_t before = RefPackBlocksDecoded();
    const auto pieces = Run(a, b);
    EXPECT_EQ(RefPackBlocksDecoded() - before, 2u) << "one decode per package's block";
    // Three pieces for each of the 100 pairs, namely header, one instruction and count line, plus
    // the closing piece: 301.
    ASSERT_EQ(pieces.size(), 3u * 100 + 1);
    for (std::uint32_t i = 0; i < 100; ++i) {
        EXPECT_EQ(pieces[3 * i], kSeparator + Block(a, kGroup, 0x1000 + i, left, "Tree") +
                                     Block(b, kGroup, 0x1000 + i, right, "Tree") + "# different = \r\n")
            << i;
        // The group and instance of the pair are passed on, so that the line is formed for that
        // entry and not for the first one sharing the block.
        EXPECT_EQ(pieces[3 * i + 1], Line(left, 2, kGroup, 0x1000 + i) + Line(right, 2, kGroup, 0x1000 + i) +
                                         "# different = false, \r\n")
            << i;
    }
    EXPECT_EQ(pieces.back(), kSeparator + "100 different BHAV in total.");

    const std::uint64_t again = RefPackBlocksDecoded();
    // The second run posts to the same log, so its own texts begin behind the 301 of the first.
    const std::size_t already = pieces.size();
    const auto alike = Run(a, same);
    // Two more decodes: one for each package of this run, although A was already decoded in the
    // run before and both blocks hold the same bytes.
    EXPECT_EQ(RefPackBlocksDecoded() - again, 2u);
    EXPECT_EQ(std::vector<std::string>(alike.begin() + static_cast<std::ptrdiff_t>(already), alike.end()),
              std::vector<std::string>{kSeparator + "0 different BHAV in total."});
}

} // namespace
