// The BHAV editor's panes as a modder drives them with clicks and keys, on packages built here:
// the grid shows one selection, the user's; the instruction being edited stays the grid's
// selected row when the grid is filled again; the "Tree" page shows the flow the tree has now;
// a label typed past the stored ones is saved once, where the label grid shows it; and a rename
// of an item that ends on its own name changes nothing. What is saved is read back with an index
// walk of the test's own.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QHeaderView>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTreeWidget>

#include <cstdint>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "app/ChildFrame.h"
#include "app/CommandIds.h"
#include "app/bhav/BhavFlowTree.h"
#include "app/bhav/ItemEdit.h"
#include "app/bhav/ItemTreeView.h"
#include "app/bhav/PluginBHAVForm.h"
#include "app/bhav/PluginBHAVTPRP.h"
#include "app/bhav/wizards/InstallOperandWizards.h"
#include "app/bhav/wizards/Wizard02.h"
#include "app/bhav/wizards/WizardEditLine.h"
#include "app/editors/ConvertorPanes.h"
#include "app/layout/FrameWidgets.h"
#include "bhavtext/BhavDescriber.h"
#include "core/util/CUtilFormat.h"
#include "core/package/PackItem.h"
#include "platform/MessageBox.h"
#include "resources/BhavDescription.h"
#include "resources/PackNodeBHAV.h"
#include "tests/gui/MainWindowFixture.h"
#include "tests/gui/bhav/BhavPages.h"
#include "tests/gui/bhav/ModalScript.h"
#include "tests/gui/bhav/OperandDialogDriver.h"
#include "tests/resources/DecoderTestSupport.h"
#include "tests/support/BhavBytes.h"
#include "tests/support/Corpus.h"
#include "tests/support/PackageBuilder.h"
#include "tests/support/ScriptedInteraction.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using app::ItemEdit;
using app::PluginBHAVTPRPEdit;
using testsupport::BhavNode;
using testsupport::Settle;

constexpr std::uint32_t kBHAV = 0x42484156;
constexpr std::uint32_t kTPRP = 0x54505250;
constexpr std::uint32_t kGroup = 0x7F00B001;
constexpr std::uint32_t kFlow = 0x1001;  // 4 instructions, 1 argument, 3 locals, no labels
constexpr std::uint32_t kOther = 0x1002; // 1 instruction

// 0 jumps to 1 and 2, 1 to 3, and 2 (true) to 4, past the last instruction.
std::vector<BhavNode> FlowNodes()
{
    return {{0x0002, 1, 2}, {0x0002, 3, 0xFFFE}, {0x0002, 4, 0xFFFC}, {0x0002, 0xFFFD, 0xFFFE}};
}

Bytes FlowTree(const std::vector<BhavNode>& nodes = FlowNodes())
{
    Bytes tree = testsupport::BhavTreeOf("Flow", nodes);
    tree[69] = 1; // arguments
    tree[70] = 3; // locals
    return tree;
}

// The item of that key as the file holds it, found by a walk of the file's own index.
Bytes Stored(const std::string& path, std::uint32_t type, std::uint32_t instance)
{
    const Bytes file = testsupport::ReadWholeFile(path);
    Bytes found;
    int matches = 0;
    for (const testsupport::CorpusEntry& e : testsupport::ReadCorpusIndex(file))
        if (e.type == type && e.group == kGroup && e.instance == instance) {
            EXPECT_LE(std::uint64_t{e.offset} + e.size, file.size());
            found.assign(file.begin() + e.offset, file.begin() + e.offset + e.size);
            ++matches;
        }
    EXPECT_LE(matches, 1);
    return found;
}

std::string Artifact(const std::string& name)
{
    const QString folder = QStringLiteral(MORVEK_ARTIFACTS);
    QDir().mkpath(folder);
    return (folder + "/" + QString::fromStdString(name)).toStdString();
}

class PanesFollowTheUserTest : public testsupport::MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        bhavtext::InstallBhavDescriber();
        form = window->findChild<app::PluginBHAVForm*>();
        items = window->findChild<ItemEdit*>();
        flow = window->findChild<app::ItemTreeView*>();
        labels = window->findChild<app::PluginBHAVTPRPList*>();
        labelEditor = window->findChild<PluginBHAVTPRPEdit*>();
        ASSERT_TRUE(form && items && flow && labels && labelEditor);
        app::PostInitialLayoutState();
        window->resize(1600, 900);
        window->show();
        QApplication::setActiveWindow(window.get());
        Settle();
    }
    void TearDown() override
    {
        SetBhavDescriber({});
        if (window)
            window->hide();
        MainWindowTest::TearDown();
    }

public:
    // The cases' steps use these too.
    // flowLabels: the TPRP of the flow tree, none when empty.
    std::string Open(const std::string& name, const Bytes& flowTree = FlowTree(), const Bytes& flowLabels = {})
    {
        testsupport::PackageBuilder builder;
        builder.IndexMinorVersion(2)
            .Add(kBHAV, kGroup, kFlow, flowTree)
            .Add(kBHAV, kGroup, kOther, testsupport::BhavTree("Other", {0x0002}));
        if (!flowLabels.empty())
            builder.Add(kTPRP, kGroup, kFlow, flowLabels);
        const std::string path = Path(name);
        EXPECT_TRUE(builder.WriteTo(path));
        Load(path);
        ShowListedItem(kGroup, kBHAV, kFlow);
        return path;
    }
    Bytes Item() { return {window->CurrentItem().GetData().begin(), window->CurrentItem().GetData().end()}; }
    void SaveItem()
    {
        window->RunCommand(app::cmd::ITEM_SAVE);
        Settle();
        ASSERT_FALSE(window->CurrentItem().IsDirty());
    }

    // ---- The user's hands ----

    void ClickCell(app::GridView& grid, int row, int column)
    {
        const QRect cell = grid.visualRect(grid.Model().index(row, column));
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
        Settle();
    }
    void ClickInstruction(int index)
    {
        ClickCell(*form->Grid(), index + 1, 1);
        ASSERT_EQ(form->GetSelectedRecord(), index);
        ASSERT_EQ(items->Model().SelectedRecord(), index);
    }
    // A field clicked, its text selected and typed over.
    static void TypeOver(QWidget* field, const QString& text)
    {
        QTest::mouseClick(field, Qt::LeftButton, Qt::NoModifier, QPoint(5, field->height() / 2));
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(field, text);
        Settle();
    }
    void Press(QPushButton* button)
    {
        ASSERT_TRUE(button->isEnabled()) << button->text().toStdString();
        QTest::mouseClick(button, Qt::LeftButton);
        Settle();
    }
    void Press(int control) { Press(items->Button(control)); }
    void ShowBhavPage(int page) { testsupport::ShowBhavPage(*window, page); }
    void Keys(const char* keys)
    {
        // A dialog that just closed may have left no window active, and the keys go to the active one.
        QApplication::setActiveWindow(window.get());
        QTest::keySequence(window.get(), QKeySequence(QString::fromLatin1(keys)));
        Settle();
        WaitForTask();
    }
    // A click on the item list's row of that instance, on its Type cell (which opens no editor).
    void ClickItemRow(std::uint32_t instance)
    {
        for (int row = 0; row < list->Model().rowCount(); ++row)
            if (list->CellText(row, 3) == CUtil::FormatText("0x%08X", instance)) {
                const QRect cell = list->visualRect(list->Model().index(row, 1));
                QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
                Settle();
                return;
            }
        FAIL() << "no row of that instance";
    }
    std::vector<std::string> GridLines() const
    {
        std::vector<std::string> lines;
        for (int row = 1; row < form->Cells().RowCount(); ++row)
            lines.push_back(form->Cells().GetItemText(row, 1));
        return lines;
    }

    // ---- What the panes show ----

    // Every cell of the instruction grid that the view draws selected or the program marked.
    std::vector<std::pair<int, int>> ShownSelected() const
    {
        std::vector<std::pair<int, int>> cells;
        const app::GridView& grid = *form->Grid();
        for (int row = 1; row < form->Cells().RowCount(); ++row)
            for (int column = 0; column < form->Cells().ColumnCount(); ++column)
                if (grid.selectionModel()->isSelected(grid.model()->index(row, column)) ||
                    (form->Cells().GetItemState(row, column) & app::kGridSelected))
                    cells.emplace_back(row, column);
        return cells;
    }
    static std::vector<std::pair<int, int>> WholeRow(int row)
    {
        std::vector<std::pair<int, int>> cells;
        for (int column = 0; column < 5; ++column)
            cells.emplace_back(row, column);
        return cells;
    }
    std::vector<std::string> FlowLines() const { return testsupport::FlowLines(*flow); }
    // The lines a tree of these bytes has, worked out on a decoder of the test's own.
    static std::vector<std::string> FlowOf(const Bytes& bytes)
    {
        PackItem item;
        item.SetData(bytes, static_cast<std::uint32_t>(bytes.size()));
        PackNodeBHAV decoder;
        decoder.LoadNode(&item);
        const app::FlowTree tree = app::BuildFlowTree(decoder);
        std::vector<std::string> lines;
        for (const app::FlowTreeLine& line : app::ShownOrder(tree))
            lines.push_back(std::to_string(line.depth) + " " + tree.rows[static_cast<std::size_t>(line.row)].text);
        return lines;
    }
    std::vector<std::vector<std::string>> LabelRows() const { return testsupport::LabelRows(*labels); }

    testsupport::ScriptedInteraction port;
    app::PluginBHAVForm* form = nullptr;
    ItemEdit* items = nullptr;
    app::ItemTreeView* flow = nullptr;
    app::PluginBHAVTPRPList* labels = nullptr;
    PluginBHAVTPRPEdit* labelEditor = nullptr;
};

// Instruction 1's true target typed over refreshes its row and selects it; a click on row 3
// then leaves row 3 alone selected, as the view draws it and as the cells are marked.
TEST_F(PanesFollowTheUserTest, AfterAnEditTheGridShowsOnlyTheRowTheUserClicksNext)
{
    const std::string path = Open("one-selection.package");
    ClickInstruction(1);
    TypeOver(items->TargetBox(true)->lineEdit(), QStringLiteral("2"));
    EXPECT_EQ(form->Cells().GetItemText(2, 2), "2");
    EXPECT_EQ(ShownSelected(), WholeRow(2)) << "the refreshed row is the selected one";

    ClickInstruction(3);
    EXPECT_EQ(ShownSelected(), WholeRow(4));
    // The picture: row 1's first two cells are drawn as the rows that are not selected.
    const QImage picture = form->Grid()->viewport()->grab().toImage();
    EXPECT_TRUE(picture.save(QString::fromStdString(Artifact("bhav-grid-after-edit-and-click.png"))));
    const QColor highlight = form->Grid()->palette().color(QPalette::Active, QPalette::Highlight);
    auto at = [&](int row, int column) {
        const QRect cell = form->Grid()->visualRect(form->Grid()->Model().index(row, column));
        return picture.pixelColor(cell.left() + 3, cell.bottom() - 3);
    };
    for (const int column : {0, 1}) {
        EXPECT_NE(at(2, column), highlight) << column;
        EXPECT_EQ(at(2, column), at(3, column)) << column;
        EXPECT_NE(at(4, column), at(3, column)) << column;
    }

    // The file holds the target typed, and nothing else changed.
    SaveItem();
    std::vector<BhavNode> nodes = FlowNodes();
    nodes[1].trueTarget = 2;
    EXPECT_EQ(Stored(path, kBHAV, kFlow), FlowTree(nodes));
    EXPECT_EQ(Stored(path, kBHAV, kOther), testsupport::BhavTree("Other", {0x0002}));
}

// A tree with 1 argument and 3 locals, labelled with "Make Label": a parameter label typed two
// rows past the only one, in place or through the editor's "Apply", and then "Save": the file
// holds it once, as parameter 1, and the grid and the editor show it there.
TEST_F(PanesFollowTheUserTest, ALabelTypedPastTheStoredOnesIsSavedOnceWhereTheGridShowsIt)
{
    const std::function<void(PanesFollowTheUserTest&)> typings[] = {
        [](PanesFollowTheUserTest& t) { // in place: a double click, the text, Enter
            app::GridView& grid = *t.labels->Grid();
            const QRect cell = grid.visualRect(grid.Model().index(3, 1));
            // A double click as the mouse gives it: press, release, press, double click, release.
            QTest::mouseClick(grid.viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
            QTest::mousePress(grid.viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
            QTest::mouseDClick(grid.viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
            QTest::mouseRelease(grid.viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
            Settle();
            auto* editor = grid.viewport()->findChild<QLineEdit*>();
            ASSERT_NE(editor, nullptr) << "an editor opens in the cell";
            QTest::keyClicks(editor, QStringLiteral("Third"));
            QTest::keyClick(editor, Qt::Key_Return);
            Settle();
        },
        [](PanesFollowTheUserTest& t) { // the editor's text, then "Apply"
            t.ClickCell(*t.labels->Grid(), 3, 1);
            TypeOver(t.labelEditor->CellEdit(), QStringLiteral("Third"));
            t.Press(t.labelEditor->Button(PluginBHAVTPRPEdit::IDC_APPLY));
        },
    };
    int n = 0;
    for (const auto& type : typings) {
        SCOPED_TRACE(n);
        const std::string path = Open("past-the-labels-" + std::to_string(n++) + ".package");
        Press(ItemEdit::IDC_MAKE_LABEL);
        const Bytes made = decodertest::MakeTprp(1, 3, {"Param 0", "Local 0", "Local 1", "Local 2"}, "Flow");
        ASSERT_EQ(Stored(path, kTPRP, kFlow), made);
        ShowBhavPage(2);
        ASSERT_EQ(LabelRows(), (std::vector<std::vector<std::string>>{
                                   {"Node", "Param", "Local"}, {"0", "Param 0", "Local 0"}, {"1", "", "Local 1"},
                                   {"2", "", "Local 2"}}));

        type(*this);
        const std::vector<std::vector<std::string>> shown = {
            {"Node", "Param", "Local"}, {"0", "Param 0", "Local 0"}, {"1", "Third", "Local 1"}, {"2", "", "Local 2"}};
        EXPECT_EQ(LabelRows(), shown) << "the label shows in the row of the parameter it is";
        EXPECT_EQ(labels->GetSelectedRow(), 2);
        EXPECT_EQ(labels->GetSelectedColumn(), 1);
        EXPECT_EQ(labelEditor->CellEdit()->toPlainText().toStdString(), "Third");
        EXPECT_EQ(labelEditor->RowEdit()->toPlainText().toStdString(), "1:\n\nThird\n\nLocal 1\n\n");

        Press(labelEditor->Button(PluginBHAVTPRPEdit::IDC_SAVE));
        EXPECT_EQ(Stored(path, kTPRP, kFlow),
                  decodertest::MakeTprp(2, 3, {"Param 0", "Third", "Local 0", "Local 1", "Local 2"}, "Flow"));
        EXPECT_EQ(LabelRows(), shown);
        EXPECT_EQ(labelEditor->CellEdit()->toPlainText().toStdString(), "Third");
        EXPECT_EQ(Stored(path, kBHAV, kFlow), FlowTree());
        EXPECT_TRUE(port.Boxes().empty());
    }
}

// "Save" on a cell past the stored labels with nothing typed adds no label.
TEST_F(PanesFollowTheUserTest, SavingAnEmptyCellPastTheStoredLabelsAddsNone)
{
    const std::string path = Open("empty-past.package");
    Press(ItemEdit::IDC_MAKE_LABEL);
    const Bytes made = decodertest::MakeTprp(1, 3, {"Param 0", "Local 0", "Local 1", "Local 2"}, "Flow");
    ShowBhavPage(2);
    ClickCell(*labels->Grid(), 3, 1);
    Press(labelEditor->Button(PluginBHAVTPRPEdit::IDC_SAVE));
    EXPECT_EQ(Stored(path, kTPRP, kFlow), made);
    EXPECT_EQ(LabelRows()[3], (std::vector<std::string>{"2", "", "Local 2"}));
}

// The "Tree" page, built when the tree was chosen, shows the flow the tree has after each
// change made on the "List" page, when it is shown again.
TEST_F(PanesFollowTheUserTest, TheTreePageShowsTheFlowTheTreeHasAfterEachChange)
{
    SetBhavDescriber([](const BhavInstructionContext& c) {
        return CUtil::FormatText("op %X/%02X", unsigned{c.opcode}, unsigned{c.record[c.operandOffset]});
    });
    // Each change after a preparation that the page is shown after; the page is then shown
    // again after the change.
    struct Change {
        const char* what;
        std::function<void(PanesFollowTheUserTest&)> prepare;
        std::function<void(PanesFollowTheUserTest&)> make;
    };
    const auto none = [](PanesFollowTheUserTest&) {};
    const Change changes[] = {
        {"true target", none,
         [](auto& t) {
             t.ClickInstruction(1);
             TypeOver(t.items->TargetBox(true)->lineEdit(), "2");
         }},
        {"false target", none,
         [](auto& t) {
             t.ClickInstruction(0);
             TypeOver(t.items->TargetBox(false)->lineEdit(), "3");
         }},
        {"opcode", none,
         [](auto& t) {
             t.ClickInstruction(3);
             TypeOver(t.items->Edit(ItemEdit::IDC_OPCODE), "8");
         }},
        {"operand", none,
         [](auto& t) {
             t.ClickInstruction(1);
             TypeOver(t.items->Edit(ItemEdit::OperandControls()[0]), "5");
         }},
        {"Clr",
         [](auto& t) {
             t.ClickInstruction(2);
             TypeOver(t.items->Edit(ItemEdit::OperandControls()[0]), "7");
         },
         [](auto& t) { t.Press(ItemEdit::IDC_CLEAR); }},
        {"Add", none,
         [](auto& t) {
             t.ClickInstruction(3);
             t.Press(ItemEdit::IDC_ADD);
         }},
        {"Del", none,
         [](auto& t) {
             t.ClickInstruction(1);
             t.Press(ItemEdit::IDC_DELETE);
         }},
        {"Move", none,
         [](auto& t) {
             t.ClickInstruction(3);
             TypeOver(t.items->Edit(ItemEdit::IDC_MOVE_TARGET), "1");
             t.Press(ItemEdit::IDC_MOVE);
         }},
    };
    int n = 0;
    for (const Change& change : changes) {
        SCOPED_TRACE(change.what);
        if (n > 0)
            port.AnswerBox(platform::IDNO); // the edit of the tree before is dropped
        Open("flow-" + std::to_string(n++) + ".package");
        ShowBhavPage(1);
        ASSERT_EQ(FlowLines(), FlowOf(FlowTree()));
        ShowBhavPage(0);
        change.prepare(*this);
        ShowBhavPage(1);
        const std::vector<std::string> before = FlowOf(Item());
        ASSERT_EQ(FlowLines(), before);
        ShowBhavPage(0);
        change.make(*this);
        ASSERT_TRUE(window->CurrentItem().IsDirty());
        const std::vector<std::string> now = FlowOf(Item());
        ASSERT_NE(now, before) << "the change is one the flow shows";
        ShowBhavPage(1);
        EXPECT_EQ(FlowLines(), now);
        ShowBhavPage(0);
    }
}

// "Add" on instruction 3 gives the target 4 of instruction 2 an instruction to name, and "Move"
// takes that instruction to 1: the "Tree" page shows each, as it is shown after them.
TEST_F(PanesFollowTheUserTest, TheTreePageShowsAnAddedAndThenMovedInstruction)
{
    SetBhavDescriber([](const BhavInstructionContext& c) {
        return CUtil::FormatText("op %X/%02X", unsigned{c.opcode}, unsigned{c.record[c.operandOffset]});
    });
    Open("add-move.package");
    ShowBhavPage(1);
    EXPECT_EQ(FlowLines(), (std::vector<std::string>{"0 0: op 2/00", "1 1: op 2/00", "2 3: op 2/00",
                                                     "3 return true", "3 return false", "2 return false",
                                                     "1 2: op 2/00", "2 4", "2 return error"}));
    ShowBhavPage(0);
    ClickInstruction(3);
    TypeOver(items->Edit(ItemEdit::OperandControls()[0]), "4");
    Press(ItemEdit::IDC_ADD);
    ShowBhavPage(1);
    EXPECT_EQ(FlowLines(), (std::vector<std::string>{"0 0: op 2/00", "1 1: op 2/00", "2 3: op 2/04",
                                                     "3 return true", "3 return false", "2 return false",
                                                     "1 2: op 2/00", "2 4: op 2/04", "3 return true",
                                                     "3 return false", "2 return error"}));
    EXPECT_TRUE(flow->grab().save(QString::fromStdString(Artifact("bhav-tree-page-after-add.png"))));

    ShowBhavPage(0);
    ASSERT_EQ(form->GetSelectedRecord(), 4);
    TypeOver(items->Edit(ItemEdit::IDC_MOVE_TARGET), "1");
    Press(ItemEdit::IDC_MOVE);
    ShowBhavPage(1);
    EXPECT_EQ(FlowLines(), (std::vector<std::string>{"0 0: op 2/00", "1 2: op 2/00", "2 4: op 2/04",
                                                     "3 return true", "3 return false", "2 return false",
                                                     "1 3: op 2/00", "2 1: op 2/04", "3 return true",
                                                     "3 return false", "2 return error"}));
    EXPECT_EQ(FlowLines(), FlowOf(Item()));
    EXPECT_TRUE(flow->grab().save(QString::fromStdString(Artifact("bhav-tree-page-after-move.png"))));
}

// Labels saved on the "Label" page fill the instruction grid anew: the instruction the editor
// was on stays the grid's selected row, and the next operand typed goes to it.
TEST_F(PanesFollowTheUserTest, TheEditedInstructionStaysSelectedWhenALabelSaveFillsTheGridAgain)
{
    const std::string path = Open("kept-row.package");
    ClickInstruction(1);
    Press(ItemEdit::IDC_MAKE_LABEL);
    ShowBhavPage(2);
    ClickCell(*labels->Grid(), 1, 1);
    TypeOver(labelEditor->CellEdit(), QStringLiteral("count"));
    Press(labelEditor->Button(PluginBHAVTPRPEdit::IDC_SAVE));
    ASSERT_EQ(Stored(path, kTPRP, kFlow),
              decodertest::MakeTprp(1, 3, {"count", "Local 0", "Local 1", "Local 2"}, "Flow"));
    ShowBhavPage(0);
    EXPECT_EQ(form->GetSelectedRecord(), 1);
    EXPECT_EQ(items->Model().SelectedRecord(), 1);
    EXPECT_EQ(ShownSelected(), WholeRow(2));

    TypeOver(items->Edit(ItemEdit::OperandControls()[0]), QStringLiteral("5"));
    EXPECT_EQ(form->GetSelectedRecord(), 1);
    EXPECT_EQ(ShownSelected(), WholeRow(2));
    SaveItem();
    std::vector<BhavNode> nodes = FlowNodes();
    nodes[1].operands[0] = 5;
    EXPECT_EQ(Stored(path, kBHAV, kFlow), FlowTree(nodes));
}

// Labels saved on the "Label" page: the "Tree" page, shown again, reads them in its texts as
// the "List" page does, and keeps its rows open or closed and its selection as the user left
// them.
TEST_F(PanesFollowTheUserTest, TheTreePageReadsTheLabelsJustSavedAsTheListPageDoes)
{
    std::vector<BhavNode> nodes = FlowNodes();
    // Instruction 1 sets parameter 0 to local 1: its text names both labels.
    nodes[1].operands = {0, 0, 1, 0, 0, 0x05, 0x09, 0x19};
    const Bytes labelled = decodertest::MakeTprp(1, 3, {"Param 0", "Local 0", "Local 1", "Local 2"}, "Flow");
    const std::string path = Open("tree-labels.package", FlowTree(nodes), labelled);
    const Bytes fileBefore = testsupport::ReadWholeFile(path);
    // Each instruction the tree spells out reads as the "List" page's text of it.
    auto expectTreeAsList = [&](const std::string& named) {
        const std::vector<QTreeWidgetItem*>& rows = flow->InstructionItems();
        ASSERT_EQ(rows.size(), 4u);
        for (int i = 0; i < 4; ++i) {
            ASSERT_NE(rows[static_cast<std::size_t>(i)], nullptr) << i;
            EXPECT_EQ(rows[static_cast<std::size_t>(i)]->text(0).toStdString(),
                      CUtil::FormatText("%X: %s", i, form->Cells().GetItemText(i + 1, 1)))
                << i;
        }
        EXPECT_NE(rows[1]->text(0).toStdString().find(named), std::string::npos) << rows[1]->text(0).toStdString();
    };
    ShowBhavPage(1);
    expectTreeAsList("Param 0 (Param 0) := Local 1 (Local 1)");
    // The user closes instruction 2's branch with a click and the left arrow key, then clicks
    // instruction 1.
    QTreeWidgetItem* closed = flow->InstructionItems()[2];
    QTest::mouseClick(flow->Tree()->viewport(), Qt::LeftButton, Qt::NoModifier,
                      flow->Tree()->visualItemRect(closed).center());
    QTest::keyClick(flow->Tree(), Qt::Key_Left);
    Settle();
    ASSERT_FALSE(closed->isExpanded());
    QTreeWidgetItem* chosen = flow->InstructionItems()[1];
    QTest::mouseClick(flow->Tree()->viewport(), Qt::LeftButton, Qt::NoModifier,
                      flow->Tree()->visualItemRect(chosen).center());
    Settle();
    ASSERT_EQ(flow->Tree()->currentItem(), chosen);
    const std::vector<std::string> linesBefore = FlowLines();

    ShowBhavPage(2);
    ClickCell(*labels->Grid(), 1, 1);
    TypeOver(labelEditor->CellEdit(), QStringLiteral("count"));
    Press(labelEditor->Button(PluginBHAVTPRPEdit::IDC_SAVE));
    ClickCell(*labels->Grid(), 2, 2);
    TypeOver(labelEditor->CellEdit(), QStringLiteral("where"));
    Press(labelEditor->Button(PluginBHAVTPRPEdit::IDC_SAVE));
    EXPECT_EQ(Stored(path, kTPRP, kFlow),
              decodertest::MakeTprp(1, 3, {"count", "Local 0", "where", "Local 2"}, "Flow"));

    ShowBhavPage(0);
    EXPECT_NE(form->Cells().GetItemText(2, 1).find("Param 0 (count) := Local 1 (where)"), std::string::npos)
        << form->Cells().GetItemText(2, 1);
    // The page takes every new text before the view measures its column, and measures it once:
    // the view is told of no row on its own, and the column still fits its widest row.
    QSignalSpy rowsTold(flow->Tree()->model(), &QAbstractItemModel::dataChanged);
    ShowBhavPage(1);
    expectTreeAsList("Param 0 (count) := Local 1 (where)");
    EXPECT_EQ(rowsTold.count(), 0);
    EXPECT_GE(flow->Tree()->header()->sectionSize(0), static_cast<const QAbstractItemView*>(flow->Tree())->sizeHintForColumn(0));
    // Only the texts changed: the same rows, closed and chosen as the user left them.
    std::vector<std::string> linesAfter = FlowLines();
    ASSERT_EQ(linesAfter.size(), linesBefore.size());
    int changed = 0;
    for (std::size_t i = 0; i < linesAfter.size(); ++i)
        changed += linesAfter[i] != linesBefore[i] ? 1 : 0;
    EXPECT_EQ(changed, 1) << "instruction 1 is spelled out once and named nowhere else";
    EXPECT_EQ(flow->InstructionItems()[2], closed);
    EXPECT_FALSE(closed->isExpanded());
    EXPECT_EQ(flow->Tree()->currentItem(), chosen);
    EXPECT_TRUE(flow->grab().save(QString::fromStdString(Artifact("bhav-tree-page-after-label-save.png"))));

    // The labels are all the file changed: every other entry keeps its bytes, and nothing is
    // pending.
    EXPECT_FALSE(window->CurrentItem().IsDirty());
    EXPECT_EQ(Stored(path, kBHAV, kFlow), FlowTree(nodes));
    const std::vector<testsupport::CorpusEntry> entriesBefore = testsupport::ReadCorpusIndex(fileBefore);
    const Bytes fileAfter = testsupport::ReadWholeFile(path);
    const std::vector<testsupport::CorpusEntry> entriesAfter = testsupport::ReadCorpusIndex(fileAfter);
    ASSERT_EQ(entriesAfter.size(), entriesBefore.size());
    for (std::size_t i = 0; i < entriesAfter.size(); ++i) {
        const testsupport::CorpusEntry& was = entriesBefore[i];
        const testsupport::CorpusEntry& now = entriesAfter[i];
        EXPECT_EQ(std::tie(now.type, now.group, now.instance), std::tie(was.type, was.group, was.instance));
        if (now.type == kTPRP)
            continue;
        EXPECT_EQ(Bytes(fileAfter.begin() + now.offset, fileAfter.begin() + now.offset + now.size),
                  Bytes(fileBefore.begin() + was.offset, fileBefore.begin() + was.offset + was.size))
            << "entry " << i;
    }
    EXPECT_TRUE(port.Boxes().empty());
}

// A label holding a zero byte: the "Tree" page once cut the line at it ("1: Param 0 (a"), where
// the "List" page shows it whole. Both pages show each instruction as one line.
TEST_F(PanesFollowTheUserTest, TheTreePageShowsALabelWithAZeroByteWholeAsTheListPageDoes)
{
    std::vector<BhavNode> nodes = FlowNodes();
    nodes[1].operands = {0, 0, 1, 0, 0, 0x05, 0x09, 0x19}; // parameter 0 := local 1
    const std::string label("a\0b\xE9", 4);
    Open("zero-label.package", FlowTree(nodes),
         decodertest::MakeTprp(1, 3, {label, "Local 0", "Local 1", "Local 2"}, "Flow"));
    ShowBhavPage(0);
    std::vector<QString> listed;
    for (int i = 0; i < 4; ++i)
        listed.push_back(form->Grid()->Model().index(i + 1, 1).data().toString());
    ASSERT_TRUE(listed[1].contains(QStringLiteral(u"Param 0 (a\u0000b")) &&
                listed[1].contains(QStringLiteral(") := Local 1 (Local 1)")))
        << listed[1].toStdString();
    ShowBhavPage(1);
    const std::vector<QTreeWidgetItem*>& rows = flow->InstructionItems();
    ASSERT_EQ(rows.size(), 4u);
    for (int i = 0; i < 4; ++i) {
        ASSERT_NE(rows[static_cast<std::size_t>(i)], nullptr) << i;
        const QString line = QStringLiteral("%1: ").arg(i) + listed[static_cast<std::size_t>(i)];
        EXPECT_EQ(rows[static_cast<std::size_t>(i)]->text(0), line) << i;
    }
}

// A click on the name of the item already selected starts a rename; a click elsewhere ends it
// on the same name: the item is not changed, and choosing another item asks nothing. A name
// that did change still marks the item.
TEST_F(PanesFollowTheUserTest, ARenameThatEndsOnTheSameNameChangesNothing)
{
    const std::string path = Open("rename.package");
    const int row = window->CurrentItem().GetRow();
    const QRect name = list->visualRect(list->Model().index(row, 0));
    // The editor of the name, while one is open in the list.
    auto nameEditor = [&]() -> QLineEdit* {
        for (QLineEdit* edit : list->viewport()->findChildren<QLineEdit*>())
            if (edit->isVisible())
                return edit;
        return nullptr;
    };
    auto startRename = [&] {
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, name.center());
        // The list waits a double click's time before it opens the editor.
        QElapsedTimer waited;
        waited.start();
        while (!nameEditor() && waited.elapsed() < 3000)
            QTest::qWait(20);
        ASSERT_NE(nameEditor(), nullptr);
    };
    auto clickAway = [&] {
        ClickCell(*form->Grid(), 1, 1);
        ASSERT_EQ(nameEditor(), nullptr);
    };
    startRename();
    clickAway();
    EXPECT_FALSE(window->CurrentItem().IsDirty());
    EXPECT_EQ(window->CurrentItem().GetName(), "Flow");
    ShowListedItem(kGroup, kBHAV, kOther);
    EXPECT_TRUE(port.Boxes().empty()) << "an untouched item is not offered for saving";

    ShowListedItem(kGroup, kBHAV, kFlow);
    startRename();
    QLineEdit* field = nameEditor();
    ASSERT_NE(field, nullptr);
    QTest::keyClick(field, Qt::Key_End);
    QTest::keyClicks(field, QStringLiteral(" renamed"));
    clickAway();
    EXPECT_TRUE(window->CurrentItem().IsDirty());
    EXPECT_EQ(window->CurrentItem().GetName(), "Flow renamed");
    EXPECT_EQ(Stored(path, kBHAV, kFlow), FlowTree());
}

// A tree in the trash can takes each edit of the BHAV editor as any tree does: the item holds
// it, "No" at the leave question keeps it, Restore keeps it, and the next Ctrl+S writes exactly
// the bytes the editor showed, read back with the test's own index walk.
TEST_F(PanesFollowTheUserTest, AnEditOfATreeInTheTrashCanIsKeptThroughRestoreAndWrittenByTheNextSave)
{
    app::InstallOperandWizards();
    struct Unwizard {
        ~Unwizard() { app::UninstallOperandWizards(); }
    } unwizard;
    // Three instructions with operands, 0 jumping to 2 first, so that Sort and Clr change them.
    std::vector<BhavNode> nodes = {{0x0002, 2, 0xFFFE}, {0x0002, 0xFFFD, 0xFFFE}, {0x0002, 1, 0xFFFE}};
    for (BhavNode& node : nodes)
        node.operands = {0x01, 0, 0x07, 0, 0, 0x05, 0x08, 0x07};
    const Bytes treeBytes = FlowTree(nodes);
    const std::string question = "The item is in the trash can, so its change cannot be saved.\r\n\r\nDrop the "
                                 "change? No keeps it: restore the item (Item \"Restore\") to save it.";
    struct Edit {
        const char* what;
        std::function<void(PanesFollowTheUserTest&)> make;
    };
    const Edit edits[] = {
        {"Clr", [](PanesFollowTheUserTest& t) { t.Press(ItemEdit::IDC_CLEAR); }},
        {"Add", [](PanesFollowTheUserTest& t) { t.Press(ItemEdit::IDC_ADD); }},
        {"Del", [](PanesFollowTheUserTest& t) { t.Press(ItemEdit::IDC_DELETE); }},
        {"Move",
         [](PanesFollowTheUserTest& t) {
             TypeOver(t.items->Edit(ItemEdit::IDC_MOVE_TARGET), QStringLiteral("0"));
             t.Press(ItemEdit::IDC_MOVE);
         }},
        {"Sort", [](PanesFollowTheUserTest& t) { t.Press(ItemEdit::IDC_SORT); }},
        {"a typed target", [](PanesFollowTheUserTest& t) { TypeOver(t.items->TargetBox(true)->lineEdit(), QStringLiteral("0")); }},
        {"the operand dialog's OK",
         [](PanesFollowTheUserTest& t) {
             testsupport::NextOperandDialog<app::Wizard02> next([](app::Wizard02& dialog) {
                 testsupport::Set(dialog.Left(), "Temp", "1");
                 testsupport::Choose(dialog.OperatorList(), QStringLiteral(":="));
                 testsupport::Set(dialog.Right(), "Literal", "0x64");
                 QTest::mouseClick(dialog.OkButton(), Qt::LeftButton);
             });
             t.Press(ItemEdit::IDC_OPERAND_WIZARD);
             EXPECT_TRUE(next.Acted());
         }},
        {"the raw editor's OK",
         [](PanesFollowTheUserTest& t) {
             testsupport::ModalScript script;
             script.Answer({[](QDialog& dialog) {
                 auto& line = dynamic_cast<app::WizardEditLine&>(dialog);
                 testsupport::Type(line.Edit(), QStringLiteral("0300"));
                 line.accept();
             }});
             t.Press(ItemEdit::IDC_EDIT_OPERANDS);
             EXPECT_TRUE(script.Done());
         }},
    };
    int n = 0;
    for (const Edit& edit : edits) {
        SCOPED_TRACE(edit.what);
        const std::string path = Open("trashed-" + std::to_string(n++) + ".package", treeBytes);
        ASSERT_EQ(Item(), treeBytes);
        ClickInstruction(1);
        Keys("Ctrl+Shift+D");
        ASSERT_TRUE(window->CurrentItem().IsTrashed());
        ASSERT_EQ(Stored(path, kBHAV, kFlow), Bytes{}) << "deleted from the file";

        edit.make(*this);
        const Bytes edited = Item();
        EXPECT_NE(edited, treeBytes) << "the item holds the edit";
        EXPECT_TRUE(window->CurrentItem().IsDirty());
        const std::vector<std::string> shown = GridLines();

        // Another row chosen: asked, and No keeps the edit, shown.
        const std::size_t boxes = port.Boxes().size();
        port.AnswerBox(platform::IDNO);
        ClickItemRow(kOther);
        ASSERT_EQ(port.Boxes().size(), boxes + 1);
        EXPECT_EQ(port.Boxes().back(), (testsupport::ShownBox{question, platform::MB_YESNO | platform::MB_ICONWARNING}));
        EXPECT_EQ(window->CurrentItem().GetInstance(), kFlow);
        EXPECT_EQ(Item(), edited);

        // Restore keeps it pending, and Ctrl+S writes it into the restored tree.
        Keys("Ctrl+Shift+R");
        EXPECT_FALSE(window->CurrentItem().IsTrashed());
        EXPECT_TRUE(window->CurrentItem().IsDirty()) << "the restore wrote the tree as it was, not the change";
        EXPECT_EQ(Stored(path, kBHAV, kFlow), treeBytes);
        Keys("Ctrl+S");
        EXPECT_FALSE(window->CurrentItem().IsDirty());
        EXPECT_EQ(Stored(path, kBHAV, kFlow), edited);
        EXPECT_EQ(Stored(path, kBHAV, kOther), testsupport::BhavTree("Other", {0x0002}));
        EXPECT_EQ(port.Boxes().size(), boxes + 1) << "nothing else was asked or refused";

        // Chosen afresh, the tree shows the lines the editor showed.
        ClickItemRow(kOther);
        ClickItemRow(kFlow);
        EXPECT_EQ(GridLines(), shown);
    }
    window->grab().save(QString::fromStdString(Artifact("bhav-trashed-tree-edited.png")));
}

// "Add" on a tree whose body holds more instructions than its header counts is refused aloud:
// the status line says why, the header still counts one, and neither the item nor the file
// changes.
TEST_F(PanesFollowTheUserTest, AnAddThatTheHeaderCountDoesNotAllowSaysWhy)
{
    Bytes tail = testsupport::BhavTree("Tail", {0x0002, 0x0002});
    tail[66] = 1; // the header counts one of the two
    const std::string path = Open("tail.package", tail);
    const Bytes file = testsupport::ReadWholeFile(path);
    ClickInstruction(0);
    ASSERT_EQ(items->Edit(ItemEdit::IDC_NODES)->text(), "0001");
    Press(ItemEdit::IDC_ADD);
    EXPECT_EQ(window->PaneText(0).toStdString(),
              "The instruction was not added: the tree's body holds more instructions than the 1 its header counts, "
              "so a new one would not be instruction 1. The tree was left unchanged.");
    EXPECT_EQ(items->Edit(ItemEdit::IDC_NODES)->text(), "0001");
    EXPECT_EQ(Item(), tail);
    EXPECT_FALSE(window->CurrentItem().IsDirty());
    Keys("Ctrl+S");
    EXPECT_EQ(testsupport::ReadWholeFile(path), file);
    EXPECT_TRUE(port.Boxes().empty());
}

// "Make Label" on a changed tree without labels, answered No at the save question: the "List"
// page, the "Tree" page and the "Label" page all show the labels just written, as a new show of
// the tree does, also after the pages are shown again and after Delete and Restore.
TEST_F(PanesFollowTheUserTest, AfterMakeLabelEveryPageOfTheTreeNamesTheLabelsJustWritten)
{
    std::vector<BhavNode> nodes = FlowNodes();
    nodes[0].operands = {0, 0, 0, 0, 0, 0x05, 0x09, 0x19}; // parameter 0 := local 0
    nodes[1].operands = {1, 0, 0, 0, 0, 0x05, 0x09, 0x19};
    const std::string path = Open("make-label-names.package", FlowTree(nodes));
    const std::string named = "Param 0 (Param 0) := Local 0 (Local 0)";
    auto expectNamed = [&](const char* when) {
        const std::string line = form->Cells().GetItemText(1, 1);
        EXPECT_NE(line.find(named), std::string::npos) << when << ": " << line;
    };
    ClickInstruction(1);
    Press(ItemEdit::IDC_CLEAR);
    ASSERT_TRUE(window->CurrentItem().IsDirty());
    const Bytes edited = Item();
    port.AnswerBox(platform::IDNO);
    Press(ItemEdit::IDC_MAKE_LABEL);
    ASSERT_EQ(Stored(path, kTPRP, kFlow),
              decodertest::MakeTprp(1, 3, {"Param 0", "Local 0", "Local 1", "Local 2"}, "Flow"));
    EXPECT_EQ(Item(), edited) << "the edit stays pending";
    expectNamed("at once");
    ShowBhavPage(1);
    ASSERT_FALSE(flow->InstructionItems().empty());
    EXPECT_NE(flow->InstructionItems()[0]->text(0).toStdString().find(named), std::string::npos)
        << flow->InstructionItems()[0]->text(0).toStdString();
    ShowBhavPage(2);
    EXPECT_EQ(LabelRows()[1], (std::vector<std::string>{"0", "Param 0", "Local 0"}));
    ShowBhavPage(0);
    expectNamed("shown again");
    Keys("Ctrl+Shift+D");
    Keys("Ctrl+Shift+R");
    expectNamed("after Delete and Restore");
    EXPECT_TRUE(form->grab().save(QString::fromStdString(Artifact("bhav-list-after-make-label.png"))));
}

// A refusal longer than the status line's first pane is shown cut after a whole word, ending in
// "\u2026"; the whole text is the pane's tooltip and a line of the Log tab. A short notice is
// shown whole, with no tooltip.
TEST_F(PanesFollowTheUserTest, ALongNoticeIsCutAfterAWordAndReadWholeInItsTooltipAndTheLog)
{
    auto* pane = window->findChild<QLabel*>(QStringLiteral("pane0"));
    auto* log = window->findChild<app::LogViewer*>();
    ASSERT_TRUE(pane && log);
    auto* logText = log->findChild<QPlainTextEdit*>();
    ASSERT_NE(logText, nullptr);
    Bytes tail = testsupport::BhavTree("Tail", {0x0002, 0x0002});
    tail[66] = 1;
    Open("long-notice.package", tail);
    ClickInstruction(0);
    for (const int width : {900, 1600}) {
        window->resize(width, 900);
        Settle();
        Press(ItemEdit::IDC_ADD);
        const QString whole = window->PaneText(0);
        ASSERT_TRUE(whole.endsWith(QStringLiteral("The tree was left unchanged."))) << whole.toStdString();
        const QString shown = pane->text();
        ASSERT_TRUE(shown.endsWith(QChar(0x2026))) << shown.toStdString();
        const QString words = shown.chopped(1);
        EXPECT_TRUE(whole.startsWith(words + QLatin1Char(' '))) << "cut after a whole word: " << shown.toStdString();
        EXPECT_LE(pane->fontMetrics().horizontalAdvance(shown), pane->contentsRect().width()) << width;
        EXPECT_EQ(pane->toolTip(), whole);
        EXPECT_TRUE(logText->toPlainText().contains(whole)) << logText->toPlainText().toStdString();
    }
    EXPECT_TRUE(window->grab().save(QString::fromStdString(Artifact("status-line-long-notice.png"))));

    CUtil::PostStatusText("Ready to go");
    Settle();
    EXPECT_EQ(pane->text(), "Ready to go");
    EXPECT_EQ(pane->toolTip(), "");
}

} // namespace
