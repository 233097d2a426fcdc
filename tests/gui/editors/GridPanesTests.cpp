// The OBJf function table with its partner editor on an object's OBJf.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <string>
#include <vector>

#include "app/ChildFrame.h"
#include "app/CommandIds.h"
#include "app/layout/FrameWidgets.h"
#include "app/editors/GridPanes.h"
#include "core/util/CUtilFormat.h"
#include "platform/MessageBox.h"
#include "resources/PackNodeOBJf.h"
#include "tests/gui/MainWindowFixture.h"
#include "tests/resources/DecoderTestSupport.h"
#include "tests/support/PackageBuilder.h"
#include "tests/support/SamplePackages.h"
#include "tests/support/ScriptedInteraction.h"

namespace {

using namespace platform;
namespace cmd = app::cmd;

// The type id is its four letters as ASCII bytes, 4F 42 4A 66, the first letter highest.
constexpr std::uint32_t kOBJf = 0x4F424A66;

// ---- The OBJf editor on an object's OBJf, among the trees it names ----

class ObjfGridTest : public testsupport::MainWindowTest {
protected:
    // Leaves each test with the first OBJf of the object package shown in the grid. The base class
    // has to make the window before the panes can be looked up in it. A failed ASSERT here keeps
    // the test body from running, so tests may use the pointers without checking them.
    void SetUp() override
    {
        MainWindowTest::SetUp();
        grid = window->findChild<app::PluginOBJfList*>();
        editor = window->findChild<app::PluginOBJfEdit*>();
        ASSERT_TRUE(grid && editor);
        app::PostInitialLayoutState();
        // Runs what the line above posted, before a package is loaded.
        Settle();
        // The grid reaches its partner editor by this window id; the tests that click a cell and
        // look at the editor depend on it.
        ASSERT_EQ(grid->PartnerId(), IDW_PLUGIN_OBJF_EDIT);
        path = LoadBuilt("objects.package", testsupport::ObjectPackage());
        QTreeWidgetItem* found = FindTypeNode(kOBJf);
        ASSERT_NE(found, nullptr);
        Choose(found);
        SelectRow(0);
        Settle();
        ASSERT_TRUE(Current().HasData());
    }
    void TearDown() override
    {
        // A chooser set by a test may hold references to that test's locals, so it has to be
        // dropped before the next test can call it.
        app::SetOpcodeChooser({});
        MainWindowTest::TearDown();
    }
    static void Settle()
    {
        // Several rounds, because handling one posted message may post another.
        for (int i = 0; i < 4; ++i)
            QCoreApplication::processEvents();
    }
    void Click(int row, int column)
    {
        // The columns add up to 1100 pixels (50 + 150 + 3 * 300), so at this size the cell is in
        // view and its centre can be clicked. visualRect gives viewport coordinates, which is why
        // the click goes to the viewport. Row 0 is the title row: entry i sits in row i + 1.
        grid->Grid()->resize(1200, 800);
        const QRect cell = grid->Grid()->visualRect(grid->Grid()->Model().index(row, column));
        QTest::mouseClick(grid->Grid()->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
        Settle();
    }
    std::string Cell(int row, int column) { return grid->Cells().GetItemText(row, column); }
    PackItemTemp& Current() { return window->CurrentItem(); }
    // A copy, so a snapshot taken before an edit stays as it was for the comparison afterwards.
    std::vector<std::uint8_t> Bytes() { return {Current().GetData().begin(), Current().GetData().end()}; }
    // Entry i of the current item, as a fresh decoder reads it.
    std::pair<std::uint16_t, std::uint16_t> Entry(int i)
    {
        // Decoding a copy keeps the check away from the window's own item and from the grid's
        // cached cells. The index is not checked here, so it must be below Entries().
        PackItem copy = Current();
        PackNodeOBJf decoder;
        decoder.LoadNode(&copy);
        const auto record = decoder.GetRecordData(0, i);
        // Guardian and action are 16-bit values with the low byte first: bytes 03 10 read as
        // 0x1003.
        return {static_cast<std::uint16_t>(record[0] | record[1] << 8),
                static_cast<std::uint16_t>(record[2] | record[3] << 8)};
    }
    int Entries()
    {
        PackItem copy = Current();
        PackNodeOBJf decoder;
        decoder.LoadNode(&copy);
        return static_cast<int>(decoder.GetEntryCount());
    }

    // Both panes belong to the window and are found again for each test.
    app::PluginOBJfList* grid = nullptr;
    app::PluginOBJfEdit* editor = nullptr;
    std::string path;
};

TEST_F(ObjfGridTest, TheTableShowsATitleRowAndARowPerEntryWithTreeNames)
{
    const int entries = Entries();
    ASSERT_GT(entries, 2);
    const app::GridCells& cells = grid->Cells();
    EXPECT_EQ(cells.RowCount(), entries + 1);
    ASSERT_EQ(cells.ColumnCount(), 5);
    std::vector<std::string> titles;
    std::vector<int> widths;
    for (int column = 0; column < 5; ++column) {
        titles.push_back(Cell(0, column));
        widths.push_back(cells.ColumnWidth(column));
    }
    EXPECT_EQ(titles, (std::vector<std::string>{"Node", "Function Code", "Guardian", "Action", "Comment"}));
    EXPECT_EQ(widths, (std::vector<int>{50, 150, 300, 300, 300}));
    EXPECT_EQ(cells.RowHeight(0), 30);
    EXPECT_EQ(cells.RowHeight(1), 40);
    EXPECT_EQ(Cell(1, 0), "0");
    // The Node column counts from 0 in hexadecimal, so row 11 reads "A" and the last row reads
    // entries - 1.
    EXPECT_EQ(Cell(entries, 0), CUtil::FormatText("%X", entries - 1));
    // rfind with position 0 can match at the start alone, so this asks whether the cell begins
    // with the number; the tree's name may follow.
    EXPECT_EQ(Cell(1, 3).rfind("0x1000", 0), 0u) << Cell(1, 3);
    EXPECT_NE(Cell(1, 3).find('"'), std::string::npos) << "the tree's name, resolved: " << Cell(1, 3);
    for (const int column : {0, 1, 4})
        EXPECT_FALSE(cells.IsCellEditable(1, column)) << column;
    for (const int column : {2, 3})
        EXPECT_TRUE(cells.IsCellEditable(1, column)) << column;
    EXPECT_FALSE(cells.IsCellEditable(0, 2)) << "the title row";
}

TEST_F(ObjfGridTest, APartnerEditIsStoredAndSurvivesASaveByteForByte)
{
    testsupport::ScriptedInteraction port;
    const auto before = Entry(0);
    Click(1, 2);
    EXPECT_EQ(window->PaneText(2), "Ln 1");
    EXPECT_EQ(window->PaneText(3), "Col 2");
    auto* cell = editor->findChild<QLineEdit*>(QStringLiteral("CellText"));
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->text().toStdString(), Cell(1, 2));
    EXPECT_NE(editor->DescriptionText().find(Cell(1, 1)), std::string::npos);
    cell->setText(QStringLiteral("1003"));
    // setText clears the modified flag, so it is set again to make the text count as typed.
    cell->setModified(true);
    editor->ApplyButton()->click();
    Settle();
    EXPECT_EQ(Entry(0), std::make_pair(std::uint16_t{0x1003}, before.second)) << "the action is kept";
    EXPECT_TRUE(Current().IsDirty());
    EXPECT_EQ(Cell(1, 2).rfind("0x1003", 0), 0u) << Cell(1, 2);

    // Taken before the save, so the file is compared with what was edited and not with what the
    // window holds later.
    const std::vector<std::uint8_t> edited = Bytes();
    window->RunCommand(cmd::ITEM_SAVE);
    Settle();
    // A separate reader opens the file from disk; the window's package could show the edit even if
    // it had not been written.
    PackFile reread;
    reread.DisableProgress();
    ASSERT_TRUE(reread.OpenPackage(path, false));
    ASSERT_GT(reread.LoadAllItems(0, kOBJf, 0, 0, false), 0);
    const PackItem* saved = reread.GetItemAt(0);
    EXPECT_EQ(std::vector<std::uint8_t>(saved->GetData().begin(), saved->GetData().end()), edited);
}

// A row chosen by a cell the grid cannot store (its Function Code): the partner shows the text
// and takes no typing, so no change is left that Yes could not write. Chosen by its Guardian,
// the same row's text is typed into and stored.
TEST_F(ObjfGridTest, APartnerShowsACellTheGridCannotStoreAndTakesNoTyping)
{
    auto* cell = editor->findChild<QLineEdit*>(QStringLiteral("CellText"));
    ASSERT_NE(cell, nullptr);
    const std::vector<std::uint8_t> stored = Bytes();
    Click(1, 1);
    EXPECT_EQ(cell->text().toStdString(), Cell(1, 1));
    EXPECT_TRUE(cell->isReadOnly());
    EXPECT_FALSE(editor->ApplyButton()->isEnabled());
    // Real mouse and key events are needed here: a read-only QLineEdit refuses keys but would
    // still accept setText.
    QTest::mouseClick(cell, Qt::LeftButton);
    QTest::keyClicks(cell, QStringLiteral("0x1001"));
    Settle();
    EXPECT_FALSE(editor->HasPendingChange());
    EXPECT_FALSE(Current().HasChangeNotWritten()) << "a change nothing can write";
    EXPECT_EQ(Bytes(), stored);

    // Same row, another column: whether the partner takes typing has to be decided again for the
    // cell, not just for the row.
    Click(1, 2);
    EXPECT_FALSE(cell->isReadOnly());
    EXPECT_TRUE(editor->ApplyButton()->isEnabled());
}

TEST_F(ObjfGridTest, TypingInACellStoresItAndARefusedValueChangesNothing)
{
    const auto before = Entry(1);
    app::GridModel& model = grid->Grid()->Model();
    // Row 2 is entry 1 and column 3 its action. The text is read as hexadecimal, with or without
    // 0x, and the guardian beside it must stay.
    model.setData(model.index(2, 3), "2005", Qt::EditRole);
    Settle();
    EXPECT_EQ(Entry(1), std::make_pair(before.first, std::uint16_t{0x2005}));
    const std::vector<std::uint8_t> stored = Bytes();
    const std::string shown = Cell(2, 3);

    // Two ways to be refused: no hexadecimal number at all, and 0x10000, one above what 16 bits
    // hold.
    model.setData(model.index(2, 3), "zz", Qt::EditRole);
    model.setData(model.index(2, 2), "10000", Qt::EditRole);
    Settle();
    EXPECT_EQ(Bytes(), stored);
    EXPECT_EQ(Cell(2, 3), shown) << "the row shows the entry as it is";
    EXPECT_EQ(window->PaneText(0), "Please enter a tree id: a hexadecimal number of at most 0xFFFF.");
}

TEST_F(ObjfGridTest, OnlyGuardianAndActionTakeTextAndTheTitleRowClearsThePartner)
{
    const std::vector<std::uint8_t> before = Bytes();
    Click(1, 1); // "Function Code"
    auto* cell = editor->findChild<QLineEdit*>(QStringLiteral("CellText"));
    EXPECT_EQ(cell->text().toStdString(), Cell(1, 1));
    // setText gets past the read-only state, so this checks the step after it: the button is
    // disabled, and click() on a disabled button does nothing.
    cell->setText(QStringLiteral("1234"));
    cell->setModified(true);
    editor->ApplyButton()->click();
    Settle();
    EXPECT_EQ(Bytes(), before);
    EXPECT_FALSE(Current().IsDirty());

    Click(0, 2); // the title row
    EXPECT_EQ(cell->text(), "");
    EXPECT_EQ(editor->DescriptionText(), "");
    // The title row stands for no entry, so choosing it leaves no row selected for a later edit to
    // reach.
    EXPECT_EQ(grid->GetSelectedRow(), -1);
}

TEST_F(ObjfGridTest, SelectRowHighlightsARecordAndIgnoresOneBeyondTheEntries)
{
    const int entries = Entries();
    // This message carries a record's index, counted from 0 without the title row, so index 2
    // lands on row 3.
    const auto select = [](int index) {
        CUtil::SendMessageToWnd(CUtil::GetWnd(IDW_PLUGIN_OBJF_LIST), UWM_GRID_SELECT_ROW, 0, PackIndex(index).lParam);
    };
    // The count itself is the first index past the end; the last one that could be selected is
    // entries - 1.
    select(entries);
    EXPECT_EQ(grid->GetSelectedRow(), -1) << "beyond the entries";
    select(2);
    EXPECT_EQ(grid->GetSelectedRow(), 3);
    EXPECT_EQ(grid->GetSelectedColumn(), 1);
    for (const int column : {0, 1})
        EXPECT_TRUE(grid->Cells().GetItemState(3, column) & app::kGridSelected) << column;
    EXPECT_FALSE(grid->Cells().GetItemState(3, 2) & app::kGridSelected);
    EXPECT_EQ(grid->Grid()->currentIndex().row(), 3);
    select(0);
    EXPECT_FALSE(grid->Cells().GetItemState(3, 0) & app::kGridSelected) << "the previous row is let go";
    // Unlike the row message, a cell message carries grid coordinates, title row included: row 4
    // is selected as row 4.
    const auto cell = PackCell({4, 2});
    CUtil::SendMessageToWnd(CUtil::GetWnd(IDW_PLUGIN_OBJF_LIST), UWM_GRID_SELECT_CELL, cell.wParam, cell.lParam);
    EXPECT_EQ(grid->GetSelectedRow(), 4);
    EXPECT_EQ(grid->GetSelectedColumn(), 2);
}

TEST_F(ObjfGridTest, ATreePickedWithOkGoesIntoTheCellAndNothingElseDoes)
{
    testsupport::ScriptedInteraction port;
    // With no chooser set yet, the command ends in a notice.
    editor->PickBhav();
    ASSERT_EQ(port.Boxes().size(), 1u);
    EXPECT_EQ(port.Boxes()[0].text, "The opcode chooser is not available in this version of Morvek.");

    Click(2, 2);
    const auto before = Entry(1);
    // The first flag is OK, the second that a tree was picked. Both must be true: the first two
    // answers each carry 0x1234 with one flag missing, so that value appearing in the entry would
    // give a wrong store away.
    std::vector<app::OpcodeChoice> answers = {{true, false, 0x1234, ""}, {false, true, 0x1234, "Cancelled"},
                                              {true, true, 0x2005, "Picked Tree"}};
    std::vector<app::OpcodeRequest> asked;
    // The answers are used up from the front, one for each call, so PickBhav may be called no more
    // than three times while this chooser is set.
    app::SetOpcodeChooser([&](const app::OpcodeRequest& request) {
        asked.push_back(request);
        const app::OpcodeChoice answer = answers.front();
        answers.erase(answers.begin());
        return answer;
    });
    editor->PickBhav(); // OK with no tree picked
    editor->PickBhav(); // Cancel
    Settle();
    EXPECT_EQ(Entry(1), before);
    EXPECT_FALSE(Current().IsDirty());
    editor->PickBhav();
    Settle();
    EXPECT_EQ(Entry(1), std::make_pair(std::uint16_t{0x2005}, before.second));
    EXPECT_EQ(Cell(2, 2).rfind("0x2005", 0), 0u) << Cell(2, 2);
    EXPECT_EQ(editor->CellText(), Cell(2, 2)) << "the partner shows the cell as stored";
    ASSERT_EQ(asked.size(), 3u);
    EXPECT_EQ(asked[0].caption, "Wizard: Opcode");
    EXPECT_TRUE(asked[0].hasItem);
    EXPECT_EQ(asked[0].group, Current().GetGroup());
    EXPECT_EQ(asked[0].packagePath, path);
}

TEST_F(ObjfGridTest, PictureOfTheObjfEditor)
{
    window->resize(1200, 800);
    window->show();
    auto* plugins = window->GetChildFrame(app::MainWindow::FRAME_EDITOR)->FindTabWindow(IDW_PLUGIN_TABS);
    ASSERT_NE(plugins, nullptr);
    plugins->SelectTab(8);
    Click(2, 3);
    Settle();
    const QString artifacts = QStringLiteral(MORVEK_ARTIFACTS);
    QDir().mkpath(artifacts);
    EXPECT_TRUE(window->grab().save(artifacts + "/objf-editor.png"));
    window->hide();
}

// ---- A count the bytes do not back ----

class ObjfClaimTest : public testsupport::MainWindowTest {
protected:
    // The header's count, then entries: guardian 0, action first + i.
    static std::vector<std::uint8_t> Objf(std::uint32_t count, std::uint32_t entries, std::uint32_t first)
    {
        // The action is cut to 16 bits, so in a list longer than 65536 entries it starts over:
        // with first 0, entry 65536 has action 0 again.
        std::vector<decodertest::ObjfEntry> held;
        for (std::uint32_t i = 0; i < entries; ++i)
            held.push_back({0, static_cast<std::uint16_t>(first + i)});
        // The claimed count goes into the header by itself, whatever number of entries follows;
        // this is what lets the two disagree.
        return decodertest::MakeObjf(count, held);
    }
    // The item's row selected in the main window, from a package storing it packed or not.
    app::PluginOBJfList* Select(const std::vector<std::uint8_t>& objf, bool packed)
    {
        const std::string path = Path("claims.package");
        testsupport::PackageBuilder builder;
        if (packed)
            builder.AddCompressed(kOBJf, 0x7F000001, 0x41, objf);
        else
            builder.Add(kOBJf, 0x7F000001, 0x41, objf);
        // EXPECT and not ASSERT, as ASSERT can be used in functions returning void only. The
        // callers check the returned grid instead.
        EXPECT_TRUE(builder.WriteTo(path));
        auto* grid = window->findChild<app::PluginOBJfList*>();
        Load(path);
        ListType(0x7F000001, kOBJf);
        SelectRow(0);
        for (int i = 0; i < 4; ++i)
            QCoreApplication::processEvents();
        return grid;
    }
};

// A 200-byte OBJf whose header claims 30,000,001 entries: the table holds the 30 entries of its
// bytes (and a title row), the status line says why, and the item keeps its bytes.
TEST_F(ObjfClaimTest, AHeaderClaimingMillionsOfEntriesShowsTheEntriesTheBytesHoldAndSaysWhy)
{
    const std::vector<std::uint8_t> objf = Objf(30000001, 30, 0x1000);
    // Thirty entries of 4 bytes take 120 of the 200 bytes, so the size proves that the bytes
    // cannot back the header's claim.
    ASSERT_EQ(objf.size(), 200u);
    auto* grid = Select(objf, false);
    ASSERT_NE(grid, nullptr);

    ASSERT_TRUE(window->CurrentItem().HasData());
    EXPECT_EQ(grid->Cells().RowCount(), 31);
    EXPECT_EQ(grid->Grid()->Model().rowCount(), 31);
    // Row 30 is entry 29, 1D in hexadecimal, with action 0x1000 + 0x1D = 0x101D.
    EXPECT_EQ(grid->Cells().GetItemText(30, 0), "1D");
    EXPECT_EQ(grid->Cells().GetItemText(30, 3).rfind("0x101D", 0), 0u) << grid->Cells().GetItemText(30, 3);
    EXPECT_EQ(window->PaneText(0).toStdString(),
              "The header claims 30000001 entries, but only 30 can be read from the item's bytes. Only those are "
              "shown; the header's count is kept as it is.");
    const auto held = window->CurrentItem().GetData();
    EXPECT_EQ(std::vector<std::uint8_t>(held.begin(), held.end()), objf);
    // Showing fewer entries than claimed is not an edit: a dirty item could be saved with a header
    // the user did not change.
    EXPECT_FALSE(window->CurrentItem().IsDirty());
}

// An OBJf of more entries than a WORD counts, packed: the table holds the first (and a title
// row), the status line says so, and the item keeps its bytes.
TEST_F(ObjfClaimTest, AnObjfOfMoreEntriesThanAreReadShowsTheFirstAndSaysSo)
{
    // 65538 entries, three more than the 65535 the page shows, so entries are left out although
    // the bytes do hold them.
    const std::vector<std::uint8_t> objf = Objf(0xFFFFFFFF, 0xFFFF + 3, 0);
    auto* grid = Select(objf, true);
    ASSERT_NE(grid, nullptr);

    ASSERT_TRUE(window->CurrentItem().HasData());
    EXPECT_EQ(grid->Cells().RowCount(), 0xFFFF + 1);
    // The last row, 65535, is entry 65534, or FFFE.
    EXPECT_EQ(grid->Cells().GetItemText(0xFFFF, 0), "FFFE");
    EXPECT_EQ(window->PaneText(0).toStdString(), "The item holds more entries than this page shows: only its first "
                                                 "65535 are shown. The others are kept as they are.");
    const auto held = window->CurrentItem().GetData();
    EXPECT_EQ(std::vector<std::uint8_t>(held.begin(), held.end()), objf);
    EXPECT_FALSE(window->CurrentItem().IsDirty());
}

} // namespace
