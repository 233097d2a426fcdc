// The commands on the instruction list ("Add", "Del", "Move", "Sort" and "Clr") in the main
// window, on trees built here: each is stored into the item, and after a save
// the package read afresh holds the tree with every goto target renumbered, byte for byte, and
// every other item as it was. What a command refuses, or finds nothing to do for, leaves the
// bytes and the modified flag alone.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QCursor>
#include <QFile>
#include <QGuiApplication>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "app/ChildFrame.h"
#include "app/CommandIds.h"
#include "app/bhav/ItemEdit.h"
#include "app/bhav/PluginBHAVForm.h"
#include "app/widgets/BusyCursor.h"
#include "bhavtext/BhavDescriber.h"
#include "core/util/CUtilFormat.h"
#include "resources/BhavDescription.h"
#include "tests/gui/MainWindowFixture.h"
#include "tests/support/BhavBytes.h"
#include "tests/support/Corpus.h"
#include "tests/support/PackageBuilder.h"
#include "tests/support/SampleTrees.h"
#include "tests/support/ScriptedInteraction.h"

namespace {

using namespace platform;
using Bytes = std::vector<std::uint8_t>;
using app::ItemEdit;
using testsupport::BhavNode;
constexpr std::uint32_t kBHAV = 0x42484156;
constexpr std::uint32_t kGlobalGroup = 0xFFFFFFFF;
constexpr std::uint32_t kBuiltGroup = 0x7F000001;

void Settle()
{
    for (int i = 0; i < 4; ++i)
        QCoreApplication::processEvents();
}

// ---- A tree's bytes, read without the decoder ----

struct Layout {
    std::size_t header = 76;
    std::size_t record = 23;
    bool byteTargets = false;
    std::size_t operands = 7;
};

unsigned FormatOf(const Bytes& tree)
{
    return tree[64] | tree[65] << 8;
}

Layout LayoutOf(const Bytes& tree)
{
    const unsigned format = FormatOf(tree);
    Layout layout;
    layout.header = format == 0x8009 ? 77 : 76;
    layout.record = format <= 0x8002 ? 12 : format <= 0x8004 ? 20 : format <= 0x8006 ? 21 : 23;
    layout.byteTargets = format <= 0x8006;
    layout.operands = format <= 0x8004 ? 4 : format <= 0x8006 ? 5 : 7;
    return layout;
}

int CountOf(const Bytes& tree)
{
    return tree[66] | tree[67] << 8;
}

Bytes RecordOf(const Bytes& tree, int i)
{
    const Layout l = LayoutOf(tree);
    const auto at = tree.begin() + static_cast<std::ptrdiff_t>(l.header + l.record * static_cast<std::size_t>(i));
    return {at, at + static_cast<std::ptrdiff_t>(l.record)};
}

unsigned TargetOf(const Layout& l, const Bytes& record, bool trueTarget)
{
    if (l.byteTargets)
        return record[trueTarget ? 2 : 3];
    const std::size_t at = trueTarget ? 2 : 4;
    return record[at] | record[at + 1] << 8;
}

void PutTarget(const Layout& l, Bytes& record, bool trueTarget, unsigned value)
{
    if (l.byteTargets) {
        record[trueTarget ? 2 : 3] = static_cast<std::uint8_t>(value);
        return;
    }
    const std::size_t at = trueTarget ? 2 : 4;
    record[at] = static_cast<std::uint8_t>(value);
    record[at + 1] = static_cast<std::uint8_t>(value >> 8);
}

// The tree as a command should leave it: its records in the new order (given as their old
// indices), every target that named an old instruction naming that instruction's new place,
// or for an instruction deleted the value pastEnd gives; a target at or past the old end, or
// an exit however long the tree, stays as it was. Whatever follows the records stays too.
Bytes Rearranged(const Bytes& tree, const std::vector<int>& order, const std::map<int, int>& pastEnd = {})
{
    const Layout l = LayoutOf(tree);
    const int count = CountOf(tree);
    std::map<int, int> place = pastEnd;
    for (std::size_t k = 0; k < order.size(); ++k)
        place[order[k]] = static_cast<int>(k);
    EXPECT_EQ(place.size(), static_cast<std::size_t>(count)) << "every instruction has a place";
    Bytes result(tree.begin(), tree.begin() + static_cast<std::ptrdiff_t>(l.header));
    result[66] = static_cast<std::uint8_t>(order.size());
    result[67] = static_cast<std::uint8_t>(order.size() >> 8);
    for (const int old : order) {
        Bytes record = RecordOf(tree, old);
        for (const bool trueTarget : {true, false}) {
            const unsigned target = TargetOf(l, record, trueTarget);
            if (target < static_cast<unsigned>(count) && target < (l.byteTargets ? 0xFDu : 0xFFFCu))
                PutTarget(l, record, trueTarget, static_cast<unsigned>(place.at(static_cast<int>(target))));
        }
        result.insert(result.end(), record.begin(), record.end());
    }
    result.insert(result.end(), tree.begin() + static_cast<std::ptrdiff_t>(l.header + l.record * count), tree.end());
    return result;
}

std::vector<int> Identity(int count)
{
    std::vector<int> order;
    for (int i = 0; i < count; ++i)
        order.push_back(i);
    return order;
}

// A tree of format 0x8003 (one-byte targets, 20-byte instructions) of count instructions,
// each opcode 2 with its own first operand byte, jumping to the next one and the last to True.
Bytes ByteTargetTree(int count)
{
    Bytes tree(76, 0);
    const std::string name = "byte targets";
    std::copy(name.begin(), name.end(), tree.begin());
    tree[64] = 0x03;
    tree[65] = 0x80;
    tree[66] = static_cast<std::uint8_t>(count);
    tree[67] = static_cast<std::uint8_t>(count >> 8);
    for (int i = 0; i < count; ++i) {
        Bytes record(20, 0);
        record[0] = 0x02;
        record[2] = static_cast<std::uint8_t>(i + 1 < count ? i + 1 : 0xFE);
        record[3] = 0xFD;
        record[4] = static_cast<std::uint8_t>(i);
        tree.insert(tree.end(), record.begin(), record.end());
    }
    return tree;
}

// A byte-format tree's record i with the true target set.
void SetByteTrueTarget(Bytes& tree, int i, std::uint8_t target)
{
    tree[76 + 20 * static_cast<std::size_t>(i) + 2] = target;
}

// ---- The main window with the editor beside the grid ----

// A tree the tests open: a tree of a package of the test support (named by its file), or of
// the package built below of the trees of each format and those built for a command.
struct TreeRef {
    const char* file; // a package of the test support; null for the package built below
    std::uint32_t group;
    std::uint32_t instance;
    std::vector<std::uint8_t> (*package)() = nullptr;
};
// The built package's trees, by instance.
constexpr TreeRef kRaw8002{nullptr, kBuiltGroup, 0x1000};  // 1 instruction
constexpr TreeRef kRaw8003{nullptr, kBuiltGroup, 0x1001};  // 9 instructions, byte targets
constexpr TreeRef kRaw8007{nullptr, kBuiltGroup, 0x1002};  // 2 instructions
constexpr TreeRef kMoveTree{nullptr, kBuiltGroup, 0x1003}; // 2 jumps to 0 and 1 jumps to 2
constexpr TreeRef kSortTree{nullptr, kBuiltGroup, 0x1004}; // 0 jumps (true) to 5
constexpr TreeRef kByteFull{nullptr, kBuiltGroup, 0x1005}; // 252 instructions, byte targets
// 254 byte-target instructions, whose count reaches the exits: 0 jumps (true) to 5.
constexpr TreeRef kByteSort{nullptr, kBuiltGroup, 0x1006};
// 300 byte-target instructions, longer than its targets can count: nothing jumps to 1.
constexpr TreeRef kByteLong{nullptr, kBuiltGroup, 0x1007};
// 5 instructions, 0x8007
constexpr TreeRef kMixed1001{"objects.package", kGlobalGroup, testsupport::kRewardTree,
                             testsupport::ObjectTreesPackage};
// 6 instructions, 0x8009, each jumping to the next
constexpr TreeRef kTree8009{"sleeps.package", kGlobalGroup, testsupport::kSleepTwiceTree,
                            testsupport::SleepTreesPackage};

std::string Describe(const TreeRef& tree)
{
    return CUtil::FormatText("%s %X", tree.file ? tree.file : "built", unsigned{tree.instance});
}

class ListCommandsTest : public testsupport::MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        bhavtext::InstallBhavDescriber();
        editor = window->findChild<ItemEdit*>();
        form = window->findChild<app::PluginBHAVForm*>();
        ASSERT_NE(editor, nullptr);
        ASSERT_NE(form, nullptr);
        app::PostInitialLayoutState();
        window->resize(1600, 900);
        window->show();
        Settle();
    }
    void TearDown() override
    {
        SetBhavDescriber({});
        if (window)
            window->hide();
        MainWindowTest::TearDown();
    }

    std::string BuiltPackage()
    {
        testsupport::PackageBuilder builder;
        std::uint32_t instance = 0x1000;
        for (const Bytes& built : {testsupport::SampleTree8002(), testsupport::SampleTree8003(),
                                   testsupport::SampleTree8007()})
            builder.Add(kBHAV, kBuiltGroup, instance++, built);
        builder.Add(kBHAV, kBuiltGroup, instance++,
                    testsupport::BhavTreeOf("move", {BhavNode{0x100, 0xFFFD, 0xFFFE}, BhavNode{0x101, 2, 0xFFFC},
                                                     BhavNode{0x102, 0, 0xFFFC}}));
        std::vector<BhavNode> sort = {BhavNode{0x100, 5, 0xFFFC}};
        for (std::uint16_t opcode = 0x101; opcode <= 0x105; ++opcode)
            sort.push_back(BhavNode{opcode});
        builder.Add(kBHAV, kBuiltGroup, instance++, testsupport::BhavTreeOf("sort", sort));
        builder.Add(kBHAV, kBuiltGroup, instance++, ByteTargetTree(252));
        Bytes sorted = ByteTargetTree(254);
        SetByteTrueTarget(sorted, 0, 5);
        builder.Add(kBHAV, kBuiltGroup, instance++, sorted);
        Bytes tooLong = ByteTargetTree(300);
        SetByteTrueTarget(tooLong, 0, 2);
        SetByteTrueTarget(tooLong, 0x100, 0xFE);
        builder.Add(kBHAV, kBuiltGroup, instance++, tooLong);
        const std::string path = Path(std::to_string(++opened) + "-built.package");
        EXPECT_TRUE(builder.WriteTo(path));
        return path;
    }
    // The package of the test support, written to a file of its own.
    std::string CopyOf(const TreeRef& ref)
    {
        const std::string copy = Path(std::to_string(++opened) + "-" + ref.file);
        const Bytes bytes = ref.package();
        QFile file(QString::fromStdString(copy));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        EXPECT_EQ(file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size())),
                  static_cast<qint64>(bytes.size()));
        return copy;
    }
    // Opens a fresh copy of the tree's package and shows the tree; gives the package's path.
    std::string Open(const TreeRef& ref)
    {
        return ShowIn(ref.package ? CopyOf(ref) : BuiltPackage(), ref);
    }
    std::string ShowIn(const std::string& path, const TreeRef& ref)
    {
        Load(path);
        before = ReadItems(path);
        ListType(ref.group, kBHAV);
        for (int row = 0; row < window->Package().GetRowCount(); ++row)
            if (window->Package().GetItemAt(row)->GetInstance() == ref.instance) {
                SelectRow(row);
                Settle();
                EXPECT_EQ(Current().GetInstance(), ref.instance);
                EXPECT_EQ(form->Cells().RowCount(), CountOf(Item()) + 1);
                return path;
            }
        ADD_FAILURE() << "no tree " << Describe(ref);
        return path;
    }

    struct StoredItem {
        std::uint32_t type;
        std::uint32_t group;
        std::uint32_t instance;
        Bytes bytes;
    };
    static std::vector<StoredItem> ReadItems(const std::string& path)
    {
        PackFile reread;
        reread.DisableProgress();
        EXPECT_TRUE(reread.OpenPackage(path, false));
        reread.LoadAllItems(0, 0, 0, 0, false);
        std::vector<StoredItem> items;
        for (int row = 0; row < reread.GetRowCount(); ++row) {
            const PackItem& item = *reread.GetItemAt(row);
            items.push_back({item.GetType(), item.GetGroup(), item.GetInstance(),
                             Bytes(item.GetData().begin(), item.GetData().end())});
        }
        return items;
    }
    // Saves through the frame: the package read afresh holds the tree as expected and every
    // other item as it was opened.
    void SaveAndExpect(const std::string& path, const TreeRef& ref, const Bytes& expected)
    {
        window->RunCommand(app::cmd::ITEM_SAVE);
        Settle();
        EXPECT_FALSE(Current().IsDirty());
        const std::vector<StoredItem> after = ReadItems(path);
        ASSERT_EQ(after.size(), before.size());
        int found = 0;
        for (std::size_t i = 0; i < after.size(); ++i) {
            EXPECT_EQ(after[i].type, before[i].type);
            const bool edited = after[i].type == kBHAV && after[i].group == ref.group &&
                                after[i].instance == ref.instance;
            found += edited ? 1 : 0;
            EXPECT_EQ(after[i].bytes, edited ? expected : before[i].bytes) << "item " << i;
        }
        EXPECT_EQ(found, 1);
    }

    // A click on the instruction's text: the grid's only selected row, named to the editor.
    void ClickRow(int index)
    {
        form->Grid()->setCurrentIndex(form->Grid()->Model().index(index + 1, 1));
        Settle();
        ASSERT_EQ(form->GetSelectedRecord(), index);
        ASSERT_EQ(editor->Model().SelectedRecord(), index);
    }
    // A Ctrl+click that adds the instruction's row to those selected.
    void AlsoChoose(int index)
    {
        form->Grid()->selectionModel()->select(form->Grid()->Model().index(index + 1, 1),
                                               QItemSelectionModel::Select | QItemSelectionModel::Rows);
        Settle();
    }
    void Click(int button)
    {
        ASSERT_TRUE(editor->Button(button)->isEnabled());
        editor->Button(button)->click();
        Settle();
    }
    void TypeMoveTarget(const QString& text)
    {
        QLineEdit* edit = editor->Edit(ItemEdit::IDC_MOVE_TARGET);
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, text);
        Settle();
    }
    // Both panes show the tree as stored, with that instruction selected in each.
    void ExpectShown(const Bytes& bytes, int selected)
    {
        const Layout l = LayoutOf(bytes);
        const int count = CountOf(bytes);
        ASSERT_EQ(form->Cells().RowCount(), count + 1);
        for (int i = 0; i < count; ++i) {
            const Bytes record = RecordOf(bytes, i);
            // A target left past the end keeps its text.
            EXPECT_EQ(form->Cells().GetItemText(i + 1, 2), CUtil::FormatText("%X", TargetOf(l, record, true))) << i;
            EXPECT_EQ(form->Cells().GetItemText(i + 1, 3), CUtil::FormatText("%X", TargetOf(l, record, false))) << i;
        }
        EXPECT_EQ(form->GetSelectedRecord(), selected);
        EXPECT_EQ(editor->Model().SelectedRecord(), selected);
        EXPECT_TRUE(form->IsCellSelected(selected + 1, 1));
        EXPECT_EQ(editor->Edit(ItemEdit::IDC_NODES)->text().toStdString(), CUtil::FormatText("%04X", count));
        EXPECT_EQ(editor->Edit(ItemEdit::IDC_OPCODE)->text().toStdString(),
                  CUtil::FormatText("%04X", RecordOf(bytes, selected)[0] | RecordOf(bytes, selected)[1] << 8));
    }

    PackItemTemp& Current() { return window->CurrentItem(); }
    Bytes Item() { return {Current().GetData().begin(), Current().GetData().end()}; }

    testsupport::ScriptedInteraction port;
    std::vector<StoredItem> before;
    int opened = 0;
    ItemEdit* editor = nullptr;
    app::PluginBHAVForm* form = nullptr;
};

TEST_F(ListCommandsTest, AddAppendsTheDefaultInstructionOrACopyOfTheSelectedOneAsStored)
{
    struct Case {
        TreeRef tree;
        int selected; // -1: none
    };
    const Bytes defaultWords = {0x02, 0x00, 0xFD, 0xFF, 0xFC, 0xFF, 0x00, 0, 0, 0, 0, 0, 0, 0, 0,
                                0,    0,    0,    0,    0,    0,    0,    0};
    const Bytes defaultBytes = {0x02, 0x00, 0xFE, 0xFD, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    for (const Case& c : {Case{kMixed1001, -1}, Case{kMixed1001, 1}, Case{kTree8009, 5}, Case{kRaw8003, -1},
                          Case{kRaw8003, 8}, Case{kRaw8002, 0}}) {
        SCOPED_TRACE(Describe(c.tree) + " selected " + std::to_string(c.selected));
        const std::string path = Open(c.tree);
        const Bytes original = Item();
        const int n = CountOf(original);
        if (c.selected >= 0)
            ClickRow(c.selected);
        Click(ItemEdit::IDC_ADD);

        Bytes expected = Rearranged(original, Identity(n));
        expected[66] = static_cast<std::uint8_t>(n + 1);
        const Bytes added = c.selected >= 0 ? RecordOf(original, c.selected)
                                            : (LayoutOf(original).byteTargets ? defaultBytes : defaultWords);
        const auto end = expected.begin() + static_cast<std::ptrdiff_t>(LayoutOf(original).header +
                                                                         LayoutOf(original).record * n);
        expected.insert(end, added.begin(), added.end());
        EXPECT_EQ(Item(), expected);
        EXPECT_TRUE(Current().IsDirty());
        ExpectShown(expected, n);
        SaveAndExpect(path, c.tree, expected);
    }
    EXPECT_TRUE(port.Boxes().empty());
}

TEST_F(ListCommandsTest, AddInAByteFormatStopsBelowTheExitsAndTheRefusalChangesNothing)
{
    const std::string path = Open(kByteFull);
    Bytes expected = Item();
    ASSERT_EQ(CountOf(expected), 252);
    Click(ItemEdit::IDC_ADD); // instruction FC, the last below the exits
    expected[66] = 253;
    const Bytes added = {0x02, 0x00, 0xFE, 0xFD, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    expected.insert(expected.end(), added.begin(), added.end());
    ASSERT_EQ(Item(), expected);
    SaveAndExpect(path, kByteFull, expected);
    before = ReadItems(path);

    for (const int selected : {-1, 3}) {
        SCOPED_TRACE(selected);
        if (selected >= 0)
            ClickRow(selected);
        Click(ItemEdit::IDC_ADD);
        EXPECT_EQ(Item(), expected);
        EXPECT_FALSE(Current().IsDirty());
        EXPECT_EQ(form->Cells().RowCount(), 254);
        EXPECT_EQ(window->PaneText(0), "The instruction was not added: a tree of format 8003 holds at most 253 "
                                       "instructions, as its targets FD to FF are the exits Error, True and False. "
                                       "The tree was left unchanged.");
    }
    window->RunCommand(app::cmd::ITEM_SAVE);
    Settle();
    const std::vector<StoredItem> after = ReadItems(path);
    ASSERT_EQ(after.size(), before.size());
    for (std::size_t i = 0; i < after.size(); ++i)
        EXPECT_EQ(after[i].bytes, before[i].bytes);

    // The word formats stop below their exits too, before the count could wrap.
    const std::string words = Path("words.package");
    const Bytes full = testsupport::BhavTreeOf("full", std::vector<BhavNode>(0xFFFC, BhavNode{0x0002}));
    ASSERT_TRUE(testsupport::PackageBuilder().Add(kBHAV, kBuiltGroup, 0x2000, full).WriteTo(words));
    ShowIn(words, TreeRef{nullptr, kBuiltGroup, 0x2000});
    ClickRow(0);
    Click(ItemEdit::IDC_ADD);
    EXPECT_EQ(Item(), full);
    EXPECT_FALSE(Current().IsDirty());
    EXPECT_EQ(window->PaneText(0), "The instruction was not added: a tree of format 8007 holds at most 65532 "
                                   "instructions, as its targets FFFC to FFFE are the exits Error, True and False. "
                                   "The tree was left unchanged.");
    EXPECT_TRUE(port.Boxes().empty()) << "told on the status line, not in a box";
}

TEST_F(ListCommandsTest, DelRemovesTheChosenInstructionsAndLeavesTargetsToThemPastTheEnd)
{
    struct Case {
        TreeRef tree;
        std::vector<int> chosen; // the first is clicked, the others are added with Ctrl
        std::vector<int> order;
        std::map<int, int> pastEnd;
        int selected;
    };
    const Case cases[] = {
        // 1 and 3 of five: the old 0, 2 and 4 remain; a target to 4 names 2, to 1 and 3 names 4 and 3.
        {kMixed1001, {1, 3}, {0, 2, 4}, {{1, 4}, {3, 3}}, 1},
        {kMixed1001, {3, 1}, {0, 2, 4}, {{1, 4}, {3, 3}}, 1}, // the order of the clicks does not matter
        // Every row: all but the last one go.
        {kMixed1001, {0, 1, 2, 3, 4}, {4}, {{0, 4}, {1, 3}, {2, 2}, {3, 1}}, 0},
        {kTree8009, {2}, {0, 1, 3, 4, 5}, {{2, 5}}, 2},
        {kRaw8003, {0}, {1, 2, 3, 4, 5, 6, 7, 8}, {{0, 8}}, 0},
        // The last one: the one before it is selected.
        {kRaw8003, {8}, {0, 1, 2, 3, 4, 5, 6, 7}, {{8, 8}}, 7},
        {kRaw8007, {1, 0}, {1}, {{0, 1}}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Describe(c.tree) + " chosen " + std::to_string(c.chosen.size()));
        const std::string path = Open(c.tree);
        const Bytes original = Item();
        ClickRow(c.chosen.front());
        for (std::size_t k = 1; k < c.chosen.size(); ++k)
            AlsoChoose(c.chosen[k]);
        if (c.chosen.size() == 2 && c.tree.instance == kMixed1001.instance && c.chosen[0] == 1) {
            const QString artifacts = QStringLiteral(MORVEK_ARTIFACTS);
            QDir().mkpath(artifacts);
            EXPECT_TRUE(window->grab().save(artifacts + "/bhav-list-two-rows-chosen.png"));
        }
        Click(ItemEdit::IDC_DELETE);
        const Bytes expected = Rearranged(original, c.order, c.pastEnd);
        EXPECT_EQ(Item(), expected);
        EXPECT_TRUE(Current().IsDirty());
        ExpectShown(expected, c.selected);
        SaveAndExpect(path, c.tree, expected);
    }
    EXPECT_TRUE(port.Boxes().empty());
}

TEST_F(ListCommandsTest, DelThatDeletesNothingLeavesTheItemUnmarked)
{
    // A remembered row whose text cell is not selected: nothing goes and instruction 0 is shown.
    Open(kMixed1001);
    const Bytes original = Item();
    ClickRow(2);
    form->Grid()->selectionModel()->clearSelection();
    Settle();
    Click(ItemEdit::IDC_DELETE);
    EXPECT_EQ(Item(), original);
    EXPECT_FALSE(Current().IsDirty());
    ExpectShown(original, 0);

    // No row remembered: nothing at all.
    Open(kTree8009);
    const Bytes shown = Item();
    Click(ItemEdit::IDC_DELETE);
    EXPECT_EQ(Item(), shown);
    EXPECT_FALSE(Current().IsDirty());
    EXPECT_EQ(form->GetSelectedRecord(), -1);

    // The only instruction stays.
    Open(kRaw8002);
    const Bytes single = Item();
    ClickRow(0);
    Click(ItemEdit::IDC_DELETE);
    EXPECT_EQ(Item(), single);
    EXPECT_FALSE(Current().IsDirty());
    ExpectShown(single, 0);
    EXPECT_TRUE(port.Boxes().empty());
}

TEST_F(ListCommandsTest, MoveTakesItsInstructionToTheTargetAndEveryJumpFollows)
{
    struct Case {
        TreeRef tree;
        int from;
        const char* typed;
        std::vector<int> order;
        int to;
        const char* field; // the move target as the reloaded editor shows it
    };
    const Case cases[] = {
        {kMoveTree, 0, "2", {1, 2, 0}, 2, "0002"},
        // Past the end: the last place, and the field says so.
        {kTree8009, 1, "FFFF", {0, 2, 3, 4, 5, 1}, 5, "0005"},
        {kRaw8003, 7, "2", {0, 1, 7, 2, 3, 4, 5, 6, 8}, 2, "0002"},
        {kMixed1001, 4, "0", {4, 0, 1, 2, 3}, 0, "0000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Describe(c.tree) + " from " + std::to_string(c.from));
        const std::string path = Open(c.tree);
        const Bytes original = Item();
        ClickRow(c.from);
        TypeMoveTarget(QString::fromLatin1(c.typed));
        Click(ItemEdit::IDC_MOVE);
        const Bytes expected = Rearranged(original, c.order);
        EXPECT_EQ(Item(), expected);
        EXPECT_TRUE(Current().IsDirty());
        EXPECT_EQ(editor->Edit(ItemEdit::IDC_MOVE_TARGET)->text().toStdString(), c.field);
        ExpectShown(expected, c.to);
        SaveAndExpect(path, c.tree, expected);
    }
    // The tree built for it, as the bytes say: the moved instruction sits at 2, the old 2 (now
    // at 1) jumps to it, the old 1 (now at 0) jumps to the old 2.
    Open(kMoveTree);
    ClickRow(0);
    TypeMoveTarget(QStringLiteral("2"));
    Click(ItemEdit::IDC_MOVE);
    const Bytes moved = Item();
    EXPECT_EQ(Bytes(moved.begin() + 76, moved.begin() + 82), (Bytes{0x01, 0x01, 0x01, 0x00, 0xFC, 0xFF}));
    EXPECT_EQ(Bytes(moved.begin() + 99, moved.begin() + 105), (Bytes{0x02, 0x01, 0x02, 0x00, 0xFC, 0xFF}));
    EXPECT_EQ(Bytes(moved.begin() + 122, moved.begin() + 128), (Bytes{0x00, 0x01, 0xFD, 0xFF, 0xFE, 0xFF}));
    EXPECT_TRUE(port.Boxes().empty());
}

TEST_F(ListCommandsTest, MoveOntoItselfOrWithoutASelectedInstructionChangesNothing)
{
    struct Case {
        int from; // -1: none selected
        const char* typed;
        const char* field;
    };
    for (const Case& c : {Case{2, "2", "2"}, Case{4, "9", "0004"}, Case{-1, "1", "1"}}) {
        SCOPED_TRACE(c.typed);
        Open(kMixed1001);
        const Bytes original = Item();
        if (c.from >= 0)
            ClickRow(c.from);
        TypeMoveTarget(QString::fromLatin1(c.typed));
        Click(ItemEdit::IDC_MOVE);
        EXPECT_EQ(Item(), original);
        EXPECT_FALSE(Current().IsDirty());
        EXPECT_EQ(form->GetSelectedRecord(), c.from);
        EXPECT_EQ(editor->Edit(ItemEdit::IDC_MOVE_TARGET)->text().toStdString(), c.field);
    }
}

TEST_F(ListCommandsTest, SortPutsEachJumpTargetRightBehindItsInstruction)
{
    struct Case {
        TreeRef tree;
        std::vector<int> order;
    };
    // The byte tree: 0>2 1>2 2>3 3>7 4>5 5>6 6>True 7>8 8>4, followed from 0 as far as each goes.
    for (const Case& c : {Case{kSortTree, {0, 5, 1, 2, 3, 4}}, Case{kRaw8003, {0, 2, 3, 7, 8, 4, 5, 6, 1}}}) {
        SCOPED_TRACE(Describe(c.tree));
        const std::string path = Open(c.tree);
        const Bytes original = Item();
        ClickRow(2);
        Click(ItemEdit::IDC_SORT);
        const Bytes expected = Rearranged(original, c.order);
        EXPECT_EQ(Item(), expected);
        EXPECT_TRUE(Current().IsDirty());
        ExpectShown(expected, 0);
        SaveAndExpect(path, c.tree, expected);
    }
    // Trees of one and two instructions are left as they are.
    for (const TreeRef& ref : {kRaw8002, kRaw8007}) {
        SCOPED_TRACE(Describe(ref));
        Open(ref);
        const Bytes original = Item();
        ClickRow(0);
        Click(ItemEdit::IDC_SORT);
        EXPECT_EQ(Item(), original);
        EXPECT_FALSE(Current().IsDirty());
    }
}

TEST_F(ListCommandsTest, SortOfATreeAlreadyInOrderStoresNothingAndAsksNothingOnLeaving)
{
    // Each jump already lies behind its instruction or goes back: nothing is pulled. The built
    // move tree: 0 leaves, 1 jumps to 2 right behind it, 2 back to 0; the tree of 0x8009.
    for (const TreeRef& ref : {kMoveTree, kTree8009}) {
        SCOPED_TRACE(Describe(ref));
        const std::string path = Open(ref);
        const Bytes file = testsupport::ReadWholeFile(path);
        const Bytes original = Item();
        ClickRow(2);
        Click(ItemEdit::IDC_SORT);
        EXPECT_EQ(Item(), original);
        EXPECT_FALSE(Current().IsDirty());
        ExpectShown(original, 0);
        // Leaving the tree for another asks nothing, and the file keeps every byte.
        const int row = Current().GetRow();
        SelectRow(row == 0 ? 1 : 0);
        Settle();
        ASSERT_NE(Current().GetRow(), row);
        EXPECT_TRUE(port.Boxes().empty()) << port.Boxes().front().text;
        EXPECT_EQ(testsupport::ReadWholeFile(path), file);
    }
}

TEST_F(ListCommandsTest, SortTakesNoExitForAnInstructionAndShowsNoBoxWhenTheCountReachesTheExits)
{
    // Every instruction's false target is Error (FD), a number the count of 254 reaches: it is
    // no instruction to pull. Only the chain from 5 on comes behind 0; it ends at FC, whose
    // true target FD is an exit too, so FD stays last.
    const std::string path = Open(kByteSort);
    const Bytes original = Item();
    ClickRow(0);
    Click(ItemEdit::IDC_SORT);
    std::vector<int> order = {0};
    for (int i = 5; i < 0xFD; ++i)
        order.push_back(i);
    for (int i = 1; i < 5; ++i)
        order.push_back(i);
    order.push_back(0xFD);
    const Bytes expected = Rearranged(original, order);
    EXPECT_EQ(Item(), expected);
    EXPECT_TRUE(port.Boxes().empty()) << port.Boxes().size() << " boxes, the first: " << port.Boxes().front().text;
    ExpectShown(expected, 0);
    SaveAndExpect(path, kByteSort, expected);
}

TEST_F(ListCommandsTest, DelThatWouldTurnAJumpIntoAnExitIsRefusedOnceAndChangesNothing)
{
    // Instruction 1 could go alone; 5 cannot, as the jump of 4 to it would be left at 12A, past
    // the exits. The whole command is refused, 1 stays too.
    const std::string path = Open(kByteLong);
    const Bytes file = testsupport::ReadWholeFile(path);
    const Bytes original = Item();
    ClickRow(1);
    AlsoChoose(5);
    Click(ItemEdit::IDC_DELETE);
    EXPECT_EQ(Item(), original);
    EXPECT_FALSE(Current().IsDirty());
    EXPECT_EQ(testsupport::ReadWholeFile(path), file);
    ASSERT_EQ(port.Boxes().size(), 1u);
    EXPECT_EQ(port.Boxes()[0].text, "The instructions were not deleted: the true target of instruction 4 would "
                                    "become 12A, and a tree of format 8003 cannot jump there, as its targets from FD "
                                    "on are exits. The tree was left unchanged.");
    EXPECT_EQ(form->Cells().RowCount(), 301);
}

TEST_F(ListCommandsTest, EveryListCommandOnALargeTreeRunsUnderAWaitCursor)
{
    std::vector<BhavNode> nodes(static_cast<std::size_t>(app::kBusyTreeSize), BhavNode{0x0002});
    for (std::size_t i = 0; i + 1 < nodes.size(); ++i)
        nodes[i].trueTarget = static_cast<std::uint16_t>(i + 1);
    const std::string path = Path("large.package");
    ASSERT_TRUE(testsupport::PackageBuilder()
                    .Add(kBHAV, kBuiltGroup, 0x2000, testsupport::BhavTreeOf("large", nodes))
                    .WriteTo(path));
    ShowIn(path, TreeRef{nullptr, kBuiltGroup, 0x2000});
    ClickRow(1);
    // The describer notes the cursor of every line the panes write, the selected one's too.
    int underWait = 0;
    int plain = 0;
    SetBhavDescriber([&](const BhavInstructionContext&) {
        const QCursor* cursor = QGuiApplication::overrideCursor();
        (cursor && cursor->shape() == Qt::WaitCursor ? underWait : plain) += 1;
        return std::string("op");
    });
    for (const int button : {ItemEdit::IDC_ADD, ItemEdit::IDC_DELETE, ItemEdit::IDC_MOVE, ItemEdit::IDC_SORT}) {
        SCOPED_TRACE(button);
        underWait = plain = 0;
        Click(button);
        // The command runs under the cursor; the grid describes only the rows its view shows,
        // as it paints them, not the tree's 4,096.
        EXPECT_GT(underWait, 0);
        EXPECT_LT(underWait + plain, 100);
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr) << "the cursor is given back";
    }
    EXPECT_TRUE(port.Boxes().empty());
}

TEST_F(ListCommandsTest, ClrZeroesTheOperandsOfTheSelectedInstruction)
{
    for (const TreeRef& ref : {kMixed1001, kRaw8003, kTree8009}) {
        SCOPED_TRACE(Describe(ref));
        const std::string path = Open(ref);
        Bytes expected = Item();
        const Layout l = LayoutOf(expected);
        const std::size_t at = l.header + l.record + l.operands;
        std::fill(expected.begin() + static_cast<std::ptrdiff_t>(at),
                  expected.begin() + static_cast<std::ptrdiff_t>(l.header + 2 * l.record), 0);
        ASSERT_NE(Item(), expected) << "instruction 1 has operands to clear";
        ClickRow(1);
        Click(ItemEdit::IDC_CLEAR);
        EXPECT_EQ(Item(), expected);
        EXPECT_TRUE(Current().IsDirty());
        for (const int control : ItemEdit::OperandControls())
            EXPECT_EQ(editor->Edit(control)->text(), "00");
        SaveAndExpect(path, ref, expected);
    }
}

} // namespace
