// The flow tree of the BHAV page: the rows built from instruction 0 (true branch, then false
// branch; "goto", "same with true", exits and targets past the end), the table of spelled-out
// rows, the pane that shows them and jumps from a "goto" row, and trees of 65,535 instructions.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QTest>
#include <QTreeWidgetItem>

#include <sys/resource.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/bhav/BhavFlowTree.h"
#include "app/bhav/ItemTreeView.h"
#include "app/ChildFrame.h"
#include "app/layout/FrameWidgets.h"
#include "bhavtext/BhavDescriber.h"
#include "core/util/CUtilFormat.h"
#include "core/writing/PackItemTemp.h"
#include "platform/WindowIds.h"
#include "platform/WindowMessages.h"
#include "platform/WindowRegistry.h"
#include "resources/BhavDescription.h"
#include "resources/PackNodeBHAV.h"
#include "tests/gui/MainWindowFixture.h"
#include "tests/support/BhavBytes.h"
#include "tests/support/Corpus.h"
#include "tests/support/PackageBuilder.h"
#include "tests/support/SampleTrees.h"

namespace {

using namespace platform;
using testsupport::BhavNode;

constexpr std::uint32_t kBHAV = 0x42484156;

// One pass over the event loop may post further events, such as a layout request that leads to a
// repaint. Several passes are made so that these follow-ups have run before a test looks at the
// widgets.
void Settle()
{
    for (int i = 0; i < 4; ++i)
        QCoreApplication::processEvents();
}

// Returns the path for a picture a test leaves behind. MORVEK_ARTIFACTS has to expand to a string
// literal, as QStringLiteral takes nothing else. The folder is made on demand, and mkpath also
// succeeds when it is already there.
std::string Artifact(const std::string& name)
{
    const QString folder = QStringLiteral(MORVEK_ARTIFACTS);
    QDir().mkpath(folder);
    return (folder + "/" + QString::fromStdString(name)).toStdString();
}

// A line of the tree as shown with every node open: depth, text, image and item data.
struct Line {
    int depth;
    std::string text;
    // As the expected rows below use it: 0 for the root, 1 for a row under a true branch, 2 for
    // one under a false branch, and 3 for an exit or a target past the end, whichever branch it
    // hangs on.
    int image;
    // The target the row stands for: an instruction number, or the exit's stored value. "goto 1"
    // carries 1, and "return true" carries 0xFFFD.
    unsigned data;
    bool operator==(const Line&) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of Line;
// without it a failed comparison would print raw bytes. std::hex sticks to the stream, hence the
// std::dec after the data.
void PrintTo(const Line& line, std::ostream* out)
{
    *out << "{" << line.depth << ", \"" << line.text << "\", " << line.image << ", 0x" << std::hex << line.data
         << std::dec << "}";
}

// Flattens the tree through ShownOrder, which gives row indices with their depths. Expected lists
// therefore state what a reader sees from top to bottom and do not depend on how rows are stored.
std::vector<Line> LinesOf(const app::FlowTree& tree)
{
    std::vector<Line> lines;
    for (const app::FlowTreeLine& shown : app::ShownOrder(tree)) {
        const app::FlowTreeRow& row = tree.rows[static_cast<std::size_t>(shown.row)];
        lines.push_back({shown.depth, row.text, row.image, row.data});
    }
    return lines;
}

// The table as positions in the shown order, -1 for an instruction not shown.
std::vector<int> TableOf(const app::FlowTree& tree)
{
    // tree.table holds indices into tree.rows, which need not be in shown order. The shown order
    // is inverted first (row to position), and each table entry is then mapped through it. For
    // four instructions of which 1 and 2 are not reached, the result is {0, -1, -1, 1}:
    // instruction 3 is the second line shown.
    const auto order = app::ShownOrder(tree);
    std::vector<int> position(tree.rows.size(), -1);
    for (std::size_t i = 0; i < order.size(); ++i)
        position[static_cast<std::size_t>(order[i].row)] = static_cast<int>(i);
    std::vector<int> table;
    for (const int row : tree.table)
        table.push_back(row < 0 ? -1 : position[static_cast<std::size_t>(row)]);
    return table;
}

// Every test names instructions by a describer of its own, so that the texts are exact.
class FlowTreeTest : public testsupport::GuiProfileTest {
protected:
    void SetUp() override
    {
        GuiProfileTest::SetUp();
        // The describer is global state. Naming only the opcode makes a row's text predictable:
        // opcode 0x10F in instruction 0 gives "0: op 10F".
        SetBhavDescriber(
            [](const BhavInstructionContext& context) { return CUtil::FormatText("op %X", context.opcode); });
    }
    void TearDown() override
    {
        // An empty function takes the describer out again, so that it does not leak into tests
        // that run later in the same process.
        SetBhavDescriber({});
        GuiProfileTest::TearDown();
    }
    // Puts new bytes into the bound item and decodes them. It sends no message, so a pane built on
    // the decoder is not told; a test can change the bytes behind its back this way.
    void Bind(const std::vector<std::uint8_t>& bytes)
    {
        bound.SetFileName(Path("tree.package"));
        bound.SetType(kBHAV).SetGroup(0xFFFFFFFF).SetInstance(0x1000);
        bound.SetData(bytes, static_cast<std::uint32_t>(bytes.size()));
        decoder.LoadNode(&bound);
    }

    // Declared before the decoder that is loaded from its address, so it is destroyed after the
    // decoder.
    PackItemTemp bound;
    PackNodeBHAV decoder;
};

// One tree with its expected results. The table has one entry per instruction, in instruction
// order, and gives the position in lines where that instruction is spelled out, or -1.
struct TreeCase {
    const char* name;
    std::vector<BhavNode> nodes;
    std::vector<Line> lines;
    std::vector<int> table;
};

// The cases are built on the first call and kept, so references into them stay valid. The pane
// tests pick cases by index (0 to 3) and rows by position, so new cases belong at the end and the
// existing ones should keep their order.
const std::vector<TreeCase>& TreeCases()
{
    static const std::vector<TreeCase> cases = {
        {"instruction 0 looping on itself", {{0x2, 0, 0xFFFD}},
         {{0, "0: op 2", 0, 0}, {1, "goto 0", 1, 0}, {1, "return true", 3, 0xFFFD}}, {0}},
        {"equal targets", {{0x2, 1, 1}, {0x3, 0xFFFE, 0xFFFC}},
         {{0, "0: op 2", 0, 0},
          {1, "1: op 3", 1, 1},
          {2, "return false", 3, 0xFFFE},
          {2, "return error", 3, 0xFFFC},
          {1, "same with true", 2, 1}},
         {0, 1}},
        // The false target is spelled out under the true branch first: the false child keeps
        // its full text but no children, and a branch back up reads "goto".
        {"the true branch reaching the false target", {{0x2, 1, 2}, {0x3, 2, 0xFFFD}, {0x4, 0xFFFE, 1}},
         {{0, "0: op 2", 0, 0},
          {1, "1: op 3", 1, 1},
          {2, "2: op 4", 1, 2},
          {3, "return false", 3, 0xFFFE},
          {3, "goto 1", 2, 1},
          {2, "return true", 3, 0xFFFD},
          {1, "2: op 4", 2, 2}},
         {0, 1, 2}},
        {"a target past the end and instructions not reached",
         {{0x2, 3, 20}, {0x5, 0xFFFD, 0xFFFD}, {0x6, 0, 0}, {0x7, 0, 0xFFFC}},
         {{0, "0: op 2", 0, 0},
          {1, "3: op 7", 1, 3},
          {2, "goto 0", 1, 0},
          {2, "return error", 3, 0xFFFC},
          {1, "14", 3, 0x14}},
         {0, -1, -1, 1}},
        {"a goto to the root from the false branch", {{0x2, 1, 0xFFFE}, {0x3, 0xFFFD, 0}},
         {{0, "0: op 2", 0, 0},
          {1, "1: op 3", 1, 1},
          {2, "return true", 3, 0xFFFD},
          {2, "goto 0", 2, 0},
          {1, "return false", 3, 0xFFFE}},
         {0, 1}},
        {"no instructions", {}, {}, {}},
    };
    return cases;
}

TEST_F(FlowTreeTest, TheRowsFollowTrueThenFalseBranchesWithGotosExitsAndUnreachedInstructions)
{
    for (const TreeCase& c : TreeCases()) {
        SCOPED_TRACE(c.name);
        Bind(testsupport::BhavTreeOf("tree", c.nodes));
        const app::FlowTree tree = app::BuildFlowTree(decoder);
        // Rows and table are compared separately: the lines may be right while the table points a
        // jump at the wrong row, for example at the second "2: op 4" (position 6) instead of the
        // spelled-out one (position 2).
        EXPECT_EQ(LinesOf(tree), c.lines);
        EXPECT_EQ(TableOf(tree), c.table);
    }
}

// Trees in the byte formats: exits show as their stored bytes, an instruction that no branch
// reaches is left out, and a tree that loops on its first instruction reads "goto 0". The trees
// built here have the shapes of the corpus's raw trees, which are read too when at hand.
TEST_F(FlowTreeTest, TreesInTheByteFormatsShowTheirExitsAsBytes)
{
    // A single chain along the true branches, 0 > 2 > 3 > 7 > 8 > 4 > 5 > 6. Each new line lies
    // one level below the one before, so the number of lines so far is its depth: instruction 2
    // gets depth 1 and instruction 6 depth 7.
    std::vector<Line> initCommon = {{0, "0: op 10F", 0, 0}};
    for (const unsigned n : {2u, 3u, 7u, 8u, 4u, 5u, 6u})
        initCommon.push_back({static_cast<int>(initCommon.size()), CUtil::FormatText("%X: op 2", n), 1, n});
    // The true branch of instruction 6, the end of the chain, lies one level below it.
    initCommon.push_back({8, "FE", 3, 0xFE});
    // The false exits follow from the deepest instruction outwards, since a row's false child is
    // shown after the whole subtree of its true child. Eight instructions give eight rows, at
    // depths 8 down to 1.
    for (int depth = 8; depth >= 1; --depth)
        initCommon.push_back({depth, "FD", 3, 0xFD});
    const struct {
        const char* file;
        std::vector<std::uint8_t> built;
        std::vector<Line> lines;
        std::vector<int> table;
    } cases[] = {
        {"raw/BHAV-8002.res",
         testsupport::SampleTree8002(),
         {{0, "0: op 2", 0, 0}, {1, "FE", 3, 0xFE}, {1, "FD", 3, 0xFD}},
         {0}},
        {"raw/BHAV-8003.res", testsupport::SampleTree8003(), initCommon, {0, -1, 1, 2, 5, 6, 7, 3, 4}},
        {"raw/BHAV-8006.res",
         testsupport::SampleTree8006(),
         {{0, "0: op 2004", 0, 0}, {1, "goto 0", 1, 0}, {1, "FD", 3, 0xFD}},
         {0}},
        {"raw/BHAV-8007.res",
         testsupport::SampleTree8007(),
         {{0, "0: op 2000", 0, 0},
          {1, "1: op 2", 1, 1},
          {2, "return true", 3, 0xFFFD},
          {2, "return error", 3, 0xFFFC},
          {1, "return error", 3, 0xFFFC}},
         {0, 1}},
    };
    for (const auto& c : cases) {
        // The built bytes are tested in every run, the corpus file only when it is found. Both
        // must meet the same expectations, which ties the built samples to the real trees.
        std::vector<std::pair<std::string, std::vector<std::uint8_t>>> sources = {{"built", c.built}};
        if (const auto real = testsupport::CorpusPath(c.file))
            sources.emplace_back(c.file, testsupport::ReadWholeFile(*real));
        for (const auto& [source, bytes] : sources) {
            SCOPED_TRACE(source + " " + c.file);
            Bind(bytes);
            const app::FlowTree tree = app::BuildFlowTree(decoder);
            EXPECT_EQ(LinesOf(tree), c.lines);
            EXPECT_EQ(TableOf(tree), c.table);
        }
    }
}

// Chains as long as a tree can be: one along the true branches, and one whose every false
// branch goes back to the root while the root's false branch names the deepest instruction.
std::vector<BhavNode> TrueChain()
{
    // 65,535 instructions have the numbers 0 to 0xFFFE, so the target 0xFFFF is one past the end
    // and shows as the plain row "FFFF".
    std::vector<BhavNode> nodes(0xFFFF, BhavNode{0x2, 0, 0xFFFF});
    for (std::size_t i = 0; i + 1 < nodes.size(); ++i)
        nodes[i].trueTarget = static_cast<std::uint16_t>(i + 1);
    nodes.back().trueTarget = 0xFFFF;
    return nodes;
}

std::vector<BhavNode> DeepNesting()
{
    std::vector<BhavNode> nodes = TrueChain();
    // The loop leaves out the first and the last instruction. The last one, 0xFFFE, keeps both
    // targets at 0xFFFF, and the first gets its false target below.
    for (std::size_t i = 1; i + 1 < nodes.size(); ++i)
        nodes[i].falseTarget = 0;
    nodes[0].falseTarget = 0xFFFE;
    return nodes;
}

TEST_F(FlowTreeTest, ATreeOf65535InstructionsNestsToItsLastInstruction)
{
    Bind(testsupport::BhavTreeOf("chain", TrueChain()));
    app::FlowTree tree = app::BuildFlowTree(decoder);
    // One root and two child rows for each of the 65,535 instructions, 131,071 in all. Each
    // instruction is spelled out once, so the count grows linearly with the tree.
    ASSERT_EQ(tree.rows.size(), 1u + 2u * 0xFFFF);
    ASSERT_EQ(tree.table.size(), 0xFFFFu);
    auto lines = LinesOf(tree);
    // Along the true chain, position, depth and instruction number agree. The deepest instruction
    // is at position 0xFFFE, its two children follow at depth 0xFFFF, and the final line is the
    // root's own false branch, back at depth 1.
    EXPECT_EQ(lines[0xFFFE], (Line{0xFFFE, "FFFE: op 2", 1, 0xFFFE}));
    EXPECT_EQ(lines[0xFFFF], (Line{0xFFFF, "FFFF", 3, 0xFFFF}));
    EXPECT_EQ(lines[0x10000], (Line{0xFFFF, "FFFF", 3, 0xFFFF}));
    EXPECT_EQ(lines.back(), (Line{1, "FFFF", 3, 0xFFFF}));
    EXPECT_EQ(TableOf(tree)[0xFFFE], 0xFFFE);

    Bind(testsupport::BhavTreeOf("deep", DeepNesting()));
    tree = app::BuildFlowTree(decoder);
    ASSERT_EQ(tree.rows.size(), 1u + 2u * 0xFFFF);
    lines = LinesOf(tree);
    EXPECT_EQ(lines[2], (Line{2, "2: op 2", 1, 2}));
    EXPECT_EQ(lines[0xFFFE], (Line{0xFFFE, "FFFE: op 2", 1, 0xFFFE}));
    // Positions 0xFFFF and 0x10000 are the children of FFFE, so the next line is the false child
    // of its parent FFFD, at the same depth as FFFE itself.
    EXPECT_EQ(lines[0x10001], (Line{0xFFFE, "goto 0", 2, 0})) << "the false branch of FFFD";
    EXPECT_EQ(lines.back(), (Line{1, "FFFE: op 2", 2, 0xFFFE})) << "spelled out under the true branch first";
    const auto table = TableOf(tree);
    // The instruction has two rows, at the bottom of the chain and as the last line under the
    // root. The table must name the one that is spelled out.
    EXPECT_EQ(table[0xFFFE], 0xFFFE);
}

// ---- The pane ----

class ItemTreeViewTest : public FlowTreeTest {
protected:
    void SetUp() override
    {
        FlowTreeTest::SetUp();
        // The pane is given the fixture's decoder and shows whatever was last bound to it, so each
        // test binds first and sends the message afterwards.
        view = std::make_unique<app::ItemTreeView>(decoder);
        view->resize(420, 320);
        view->show();
        Settle();
    }
    void TearDown() override
    {
        // The pane goes before the base class takes down the describer and the profile, while
        // everything it was built on still exists.
        view.reset();
        FlowTreeTest::TearDown();
    }
    LRESULT Send(unsigned id)
    {
        Message message(id, kBHAV, 0);
        return view->HandleMessage(message);
    }
    // Follows the route of a real selection: decode the bytes, then tell the pane by message. The
    // answer 1 means that the pane has handled it.
    void Show(const std::vector<BhavNode>& nodes)
    {
        Bind(testsupport::BhavTreeOf("tree", nodes));
        EXPECT_EQ(Send(UWM_SHOW_ITEM), 1);
        Settle();
    }
    QTreeWidget& Tree() const { return *view->Tree(); }
    // The tree's items in the order shown with every node open.
    std::vector<QTreeWidgetItem*> Items() const
    {
        std::vector<QTreeWidgetItem*> items;
        std::vector<QTreeWidgetItem*> stack;
        for (int i = Tree().topLevelItemCount() - 1; i >= 0; --i)
            stack.push_back(Tree().topLevelItem(i));
        while (!stack.empty()) {
            QTreeWidgetItem* item = stack.back();
            stack.pop_back();
            items.push_back(item);
            for (int i = item->childCount() - 1; i >= 0; --i)
                stack.push_back(item->child(i));
        }
        return items;
    }
    // An icon does not tell its number, so its pixels are compared with those of the four images.
    // This works only while the four look different, which a test below checks; -1 means that none
    // matches.
    static int ImageOf(const QTreeWidgetItem* item)
    {
        const QImage shown = item->icon(0).pixmap(16, 16).toImage();
        for (int i = 0; i < 4; ++i)
            if (app::ItemTreeView::Image(i).pixmap(16, 16).toImage() == shown)
                return i;
        return -1;
    }
    // Reads the widget back into the form that LinesOf gives for the model, so the same expected
    // lists serve both.
    std::vector<Line> ShownLines() const
    {
        std::vector<Line> lines;
        for (QTreeWidgetItem* item : Items())
            lines.push_back({app::FlowTreeControl::DepthOf(item), item->text(0).toStdString(), ImageOf(item),
                             item->data(0, Qt::UserRole).toUInt()});
        return lines;
    }
    void DoubleClick(QTreeWidgetItem* item)
    {
        // visualItemRect is in viewport coordinates and depends on the scroll position, so the
        // scroll has to take effect before the rectangle is read.
        Tree().scrollToItem(item);
        Settle();
        const QPoint at = Tree().visualItemRect(item).center();
        // The first click makes the row current, as a user's would. A double click that does not
        // jump therefore leaves the clicked row current, which is what the tests on exits check.
        QTest::mouseClick(Tree().viewport(), Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseDClick(Tree().viewport(), Qt::LeftButton, Qt::NoModifier, at);
        Settle();
    }

    std::unique_ptr<app::ItemTreeView> view;
};

TEST_F(ItemTreeViewTest, TheTreeShowsTheRowsWithTheirImagesEveryNodeOpenAndRegistersItsControl)
{
    EXPECT_TRUE(CUtil::GetWnd(IDW_BHAV_TREE_CTRL));
    // ImageOf relies on this: were two images alike, it would report the lower number for both.
    for (int i = 0; i < 4; ++i)
        for (int j = i + 1; j < 4; ++j)
            EXPECT_NE(app::ItemTreeView::Image(i).pixmap(16, 16).toImage(),
                      app::ItemTreeView::Image(j).pixmap(16, 16).toImage())
                << i << " and " << j << " look alike";
    for (const TreeCase& c : TreeCases()) {
        SCOPED_TRACE(c.name);
        Show(c.nodes);
        EXPECT_EQ(ShownLines(), c.lines);
        const auto items = Items();
        // The expected table holds positions in shown order, and Items() is in the same order, so
        // a position serves directly as an index into it. Instructions that are not reached must
        // give a null item.
        ASSERT_EQ(view->InstructionItems().size(), c.table.size());
        for (std::size_t t = 0; t < c.table.size(); ++t)
            EXPECT_EQ(view->InstructionItems()[t], c.table[t] < 0 ? nullptr : items[static_cast<std::size_t>(c.table[t])])
                << t;
        for (QTreeWidgetItem* item : items)
            EXPECT_EQ(item->isExpanded(), item->childCount() > 0) << item->text(0).toStdString();
    }
}

TEST_F(ItemTreeViewTest, ADoubleClickOnAGotoSelectsTheSpelledOutRowAndElsewhereChangesNothing)
{
    Show(TreeCases()[2].nodes); // the true branch reaching the false target
    auto items = Items();
    ASSERT_EQ(items.size(), 7u);
    // The row carries 1, and instruction 1 is spelled out at position 1. The jump must also take
    // the selection off the clicked row, not only move the current item.
    DoubleClick(items[4]); // "goto 1"
    EXPECT_EQ(Tree().currentItem(), items[1]);
    EXPECT_TRUE(items[1]->isSelected());
    EXPECT_FALSE(items[4]->isSelected());
    DoubleClick(items[6]); // the root's false child: spelled out under the true branch
    EXPECT_EQ(Tree().currentItem(), items[2]);
    for (const int unchanged : {3, 5, 2}) { // "return false", "return true", the spelled-out row
        DoubleClick(items[static_cast<std::size_t>(unchanged)]);
        EXPECT_EQ(Tree().currentItem(), items[static_cast<std::size_t>(unchanged)]) << unchanged;
    }

    Show(TreeCases()[1].nodes); // "same with true" selects the true child
    // The items are fetched again after each show, as the earlier pointers belong to the tree
    // shown before.
    items = Items();
    DoubleClick(items[4]);
    EXPECT_EQ(Tree().currentItem(), items[1]);

    Show(TreeCases()[3].nodes); // the target past the end names no row
    items = Items();
    // The row "14" carries 0x14, which is 20, while the tree has only four instructions. The
    // lookup must not go past the end of the table, and the row stays current.
    DoubleClick(items[4]);
    EXPECT_EQ(Tree().currentItem(), items[4]);
    DoubleClick(items[2]); // "goto 0" selects the root
    EXPECT_EQ(Tree().currentItem(), items[0]);
    EXPECT_TRUE(view->grab().save(QString::fromStdString(Artifact("bhav-flow-tree.png"))));
}

// Labels saved (a show of the TPRP) change no byte of the tree: its rows read the texts the
// describer now gives, at once when the tree is in view, else when it comes into view; each row
// stays open or closed, and the chosen row stays chosen. Bytes changed meanwhile build it anew.
TEST_F(ItemTreeViewTest, SavedLabelsAreReadIntoTheRowsWhereTheyStand)
{
    std::string label = "old";
    // The describer reads label at the moment it is called. Assigning to label thus changes the
    // texts without touching the tree's bytes, just as saved labels do.
    SetBhavDescriber([&](const BhavInstructionContext& context) {
        return CUtil::FormatText("op %X %s", unsigned{context.opcode}, label);
    });
    auto labelsSaved = [&] {
        // The message names another type than kBHAV, so the pane has to tell from the type that
        // only the texts may have changed.
        Message message(UWM_SHOW_ITEM, 0x54505250, 0);
        EXPECT_EQ(view->HandleMessage(message), 1);
        Settle();
    };
    Show(TreeCases()[2].nodes); // 0 > 1 > 2, and 2 again as 0's false child
    std::vector<QTreeWidgetItem*> rows = Items();
    ASSERT_EQ(rows.size(), 7u);
    // One closed node and a current row other than the root are states that a fresh build would
    // not give, as it opens these nodes. They show later whether the rows were kept.
    rows[2]->setExpanded(false);
    Tree().setCurrentItem(rows[1]);
    // Reads the texts through the pointers taken at the start, so it checks the original items and
    // not replacements.
    auto texts = [&] {
        std::vector<std::string> shown;
        for (QTreeWidgetItem* row : rows)
            shown.push_back(row->text(0).toStdString());
        return shown;
    };
    // Only rows that describe an instruction change with the label, including the false child that
    // repeats instruction 2. Exits and gotos keep their texts.
    auto spelled = [](const std::string& now) {
        return std::vector<std::string>{"0: op 2 " + now, "1: op 3 " + now, "2: op 4 " + now, "return false",
                                        "goto 1",         "return true",     "2: op 4 " + now};
    };
    ASSERT_EQ(texts(), spelled("old"));

    label = "new";
    labelsSaved();
    // Comparing pointers proves that the items themselves were kept; equal texts alone would not.
    EXPECT_EQ(Items(), rows) << "the same rows";
    EXPECT_EQ(texts(), spelled("new"));
    EXPECT_FALSE(rows[2]->isExpanded());
    EXPECT_TRUE(rows[1]->isExpanded());
    EXPECT_EQ(Tree().currentItem(), rows[1]);

    view->hide();
    label = "newer";
    labelsSaved();
    // The label already reads "newer" here, so the old text shows that the pane has put the work
    // off until it is shown again.
    EXPECT_EQ(texts(), spelled("new")) << "out of view, nothing is described";
    view->show();
    Settle();
    EXPECT_EQ(Items(), rows);
    EXPECT_EQ(texts(), spelled("newer"));
    EXPECT_FALSE(rows[2]->isExpanded());
    EXPECT_EQ(Tree().currentItem(), rows[1]);

    // A tree whose bytes changed since is built anew from them.
    view->hide();
    // The bytes change while the pane is hidden, and only the labels message follows. The pane has
    // to notice on its own that its rows no longer fit the tree. The pointers in rows are not used
    // from here on.
    Bind(testsupport::BhavTreeOf("tree", TreeCases()[1].nodes));
    labelsSaved();
    view->show();
    Settle();
    EXPECT_EQ(ShownLines(), (std::vector<Line>{{0, "0: op 2 newer", 0, 0},
                                                {1, "1: op 3 newer", 1, 1},
                                                {2, "return false", 3, 0xFFFE},
                                                {2, "return error", 3, 0xFFFC},
                                                {1, "same with true", 2, 1}}));
}

TEST_F(ItemTreeViewTest, AClearEmptiesTheTreeAndATreeWithoutInstructionsShowsNothing)
{
    Show(TreeCases()[0].nodes);
    ASSERT_EQ(Tree().topLevelItemCount(), 1);
    EXPECT_EQ(Send(UWM_CLEAR_VIEW), 1);
    EXPECT_EQ(Tree().topLevelItemCount(), 0);
    EXPECT_TRUE(view->InstructionItems().empty());
    // Fills the tree again, so that the empty tree that follows has rows to remove and cannot pass
    // on an already empty view.
    Show(TreeCases()[0].nodes);
    Show({});
    EXPECT_EQ(Tree().topLevelItemCount(), 0);
    EXPECT_TRUE(view->InstructionItems().empty());
}

TEST_F(ItemTreeViewTest, TreesOf65535InstructionsAreShownOpenAsDeepAsTheViewCanAndJumpedInWithoutAFault)
{
    Show(TrueChain());
    ASSERT_EQ(view->InstructionItems().size(), 0xFFFFu);
    QTreeWidgetItem* last = view->InstructionItems()[0xFFFE];
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(app::FlowTreeControl::DepthOf(last), 0xFFFE);
    EXPECT_EQ(last->text(0).toStdString(), "FFFE: op 2");
    // In the true chain, instruction n lies at depth n, so the table can be indexed by depth. The
    // last depth to be opened is kFlowTreeOpenDepth - 1.
    const QTreeWidgetItem* openEnd = view->InstructionItems()[app::kFlowTreeOpenDepth - 1];
    const QTreeWidgetItem* closed = view->InstructionItems()[app::kFlowTreeOpenDepth];
    EXPECT_TRUE(openEnd->isExpanded());
    EXPECT_FALSE(closed->isExpanded()) << "left closed, as the view lays out open rows one level per call";
    // The node is closed but not cut off: its children exist and a user can still open it by hand.
    EXPECT_EQ(closed->childCount(), 2);
    Tree().setCurrentItem(Tree().topLevelItem(0));
    // In a Qt tree view the asterisk key expands everything below the current item. From the root
    // that would open the whole chain, so the limit has to hold against this key too.
    QTest::keyClick(&Tree(), Qt::Key_Asterisk);
    Settle();
    EXPECT_FALSE(closed->isExpanded());

    Show(DeepNesting());
    QTreeWidgetItem* root = Tree().topLevelItem(0);
    ASSERT_NE(root, nullptr);
    QTreeWidgetItem* falseChild = root->child(1);
    EXPECT_EQ(falseChild->text(0).toStdString(), "FFFE: op 2");
    Tree().setCurrentItem(falseChild);
    // The handler is called directly and acts on the current item, so no mouse position is needed
    // in a tree this deep.
    view->OnDblClk();
    Settle();
    EXPECT_EQ(Tree().currentItem(), view->InstructionItems()[0xFFFE]) << "selected where it lies, 65,534 deep";
    EXPECT_TRUE(view->InstructionItems()[0xFFFE]->isSelected());
    // The second child is the false branch, which DeepNesting points at instruction 0 for every
    // instruction between the first and the last.
    QTreeWidgetItem* gotoRoot = view->InstructionItems()[5]->child(1);
    EXPECT_EQ(gotoRoot->text(0).toStdString(), "goto 0");
    Tree().setCurrentItem(gotoRoot);
    view->OnDblClk();
    EXPECT_EQ(Tree().currentItem(), root);
    EXPECT_TRUE(view->grab().save(QString::fromStdString(Artifact("bhav-flow-tree-65535.png"))));
    EXPECT_EQ(Send(UWM_CLEAR_VIEW), 1);
    EXPECT_EQ(Tree().topLevelItemCount(), 0);
}

// Shows, jumps in and clears both long trees, and deletes the pane, with the stack bounded to
// 3 MB; ends the process with 0 when all of it came through.
[[noreturn]] void ShowLongTreesInABoundedStack(std::unique_ptr<app::ItemTreeView>& view,
                                              const std::function<void(int)>& show)
{
    // Sets both the soft and the hard limit to 3 << 20 = 3,145,728 bytes. On Linux the main
    // thread's stack grows on demand against the current limit, so the new bound applies to the
    // calls that follow.
    const rlimit limit{rlim_t{3} << 20, rlim_t{3} << 20};
    ::setrlimit(RLIMIT_STACK, &limit);
    show(0);
    show(1);
    view->Tree()->setCurrentItem(view->Tree()->topLevelItem(0)->child(1));
    view->OnDblClk();
    Settle();
    // Read before the clear, since the items compared here do not outlive it.
    const bool jumped = view->Tree()->currentItem() == view->InstructionItems()[0xFFFE];
    Message clear(UWM_CLEAR_VIEW);
    view->HandleMessage(clear);
    // Fills the pane once more, so that the reset below has to delete a long tree and not an empty
    // pane.
    show(0);
    view.reset();
    std::fprintf(stderr, "jumped %d\n", jumped ? 1 : 0);
    // Leaves at once without running destructors or exit handlers, so the exit code speaks only
    // for the steps above. The line on stderr is what the death test matches.
    std::_Exit(jumped ? 0 : 1);
}

// A row deletes its children recursively, which for a chain of 65,535 took more than 4 MB of
// stack: the pane takes its rows apart itself, and opens them only as deep as the view lays
// out within a small stack.
TEST_F(ItemTreeViewTest, LongTreesAreShownAndClearedWithinAThreeMegabyteStack)
{
    // The threadsafe style starts the test program anew for the child and runs this test up to the
    // death statement, instead of going on from a fork of a process in which Qt is already
    // running.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto show = [this](int which) { Show(which == 0 ? TrueChain() : DeepNesting()); };
    EXPECT_EXIT(ShowLongTreesInABoundedStack(view, show), ::testing::ExitedWithCode(0), "jumped 1");
}

// ---- In the main frame ----

class ItemTreeViewFrameTest : public testsupport::MainWindowTest {
protected:
    void TearDown() override
    {
        // Also removes the describer that a test put in through InstallBhavDescriber, so the next
        // test starts without one.
        SetBhavDescriber({});
        MainWindowTest::TearDown();
    }
};

TEST_F(ItemTreeViewFrameTest, TheFramesTreePageShowsTheSelectedTreeAndClearsWhenThePackageCloses)
{
    SetBhavDescriber([](const BhavInstructionContext& context) { return CUtil::FormatText("op %X", context.opcode); });
    auto* pane = window->findChild<app::ItemTreeView*>();
    ASSERT_NE(pane, nullptr);
    EXPECT_TRUE(CUtil::GetWnd(IDW_ITEM_TREE_VIEW));
    EXPECT_TRUE(CUtil::GetWnd(IDW_BHAV_TREE_CTRL));
    testsupport::PackageBuilder builder;
    builder.Add(kBHAV, 0xFFFFFFFF, 0x1000, testsupport::BhavTreeOf("looping", {{0x2, 0, 0xFFFD}}));
    builder.Add(kBHAV, 0xFFFFFFFF, 0x1001, testsupport::BhavTreeOf("equal", {{0x2, 1, 1}, {0x3, 0xFFFE, 0xFFFC}}));
    const std::string path = Path("trees.package");
    ASSERT_TRUE(builder.WriteTo(path));
    Load(path);
    ListType(0xFFFFFFFF, kBHAV);
    // The second row is taken first, so that choosing row 0 later is a real change of selection
    // and the pane has to replace the tree it shows.
    SelectRow(1);
    Settle();
    // The widget is held by reference across both selections and the closing of the package; only
    // its items are exchanged.
    QTreeWidget& flow = *pane->Tree();
    ASSERT_EQ(flow.topLevelItemCount(), 1);
    QTreeWidgetItem* root = flow.topLevelItem(0);
    EXPECT_EQ(root->text(0).toStdString(), "0: op 2");
    ASSERT_EQ(root->childCount(), 2);
    EXPECT_EQ(root->child(0)->text(0).toStdString(), "1: op 3");
    EXPECT_EQ(root->child(1)->text(0).toStdString(), "same with true");
    SelectRow(0);
    Settle();
    ASSERT_EQ(flow.topLevelItemCount(), 1);
    EXPECT_EQ(flow.topLevelItem(0)->child(0)->text(0).toStdString(), "goto 0");
    ASSERT_TRUE(window->ClosePackage());
    Settle();
    EXPECT_EQ(flow.topLevelItemCount(), 0);
}

// The real describer on a package of trees, with the "Tree" page on show.
TEST_F(ItemTreeViewFrameTest, EveryTreeIsShownFromItsFirstInstructionAndAPictureIsSaved)
{
    bhavtext::InstallBhavDescriber();
    app::PostInitialLayoutState();
    Settle();
    auto* pane = window->findChild<app::ItemTreeView*>();
    ASSERT_NE(pane, nullptr);
    LoadBuilt("objects.package", testsupport::ObjectTreesPackage());
    QTreeWidgetItem* node = FindTypeNode(kBHAV);
    ASSERT_NE(node, nullptr);
    Choose(node);
    const int rows = list->Model().rowCount();
    // Fixes the number of trees, as an empty list would let the loop below pass without checking
    // anything.
    ASSERT_EQ(rows, 3);
    for (int row = 0; row < rows; ++row) {
        SelectRow(row);
        Settle();
        // The expected tree comes from a decoder of its own, loaded from a copy of the current
        // item, so it does not lean on the state of the decoder behind the pane.
        PackItem copy = window->CurrentItem();
        PackNodeBHAV fresh;
        fresh.LoadNode(&copy);
        const app::FlowTree expected = app::BuildFlowTree(fresh);
        ASSERT_FALSE(expected.rows.empty());
        EXPECT_EQ(expected.rows[0].text, "0: " + fresh.DescribeInstruction(0));
        ASSERT_EQ(pane->Tree()->topLevelItemCount(), 1);
        EXPECT_EQ(pane->Tree()->topLevelItem(0)->text(0).toStdString(), expected.rows[0].text);
        std::size_t shown = 0;
        // Counts the items with an explicit stack, one per round. The order of the visit does not
        // matter for a count, so the children are pushed as they come.
        for (std::vector<QTreeWidgetItem*> stack{pane->Tree()->topLevelItem(0)}; !stack.empty(); ++shown) {
            QTreeWidgetItem* item = stack.back();
            stack.pop_back();
            for (int i = 0; i < item->childCount(); ++i)
                stack.push_back(item->child(i));
        }
        EXPECT_EQ(shown, expected.rows.size()) << copy.GetName();
    }
    window->resize(1400, 800);
    window->show();
    window->GetChildFrame(app::MainWindow::FRAME_EDITOR)->FindTabWindow(IDW_BHAV_TABS)->SelectTab(1);
    Settle();
    // A widget counts as visible only when all its parents are shown too, so this fails unless the
    // window is up and the tab picked above is the one that holds the pane.
    EXPECT_TRUE(pane->isVisible());
    EXPECT_TRUE(window->grab().save(QString::fromStdString(Artifact("bhav-flow-tree-page.png"))));
}

} // namespace
