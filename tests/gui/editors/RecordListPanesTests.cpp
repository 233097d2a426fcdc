// The record lists of the plugin pages and their partner editors, in the main window as the
// program builds it, on items as a game's packages hold them: an STR# in many languages and an
// OBJD.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTest>

#include <string>
#include <vector>

#include "app/ChildFrame.h"
#include "app/CommandIds.h"
#include "app/layout/FrameWidgets.h"
#include "app/editors/RecordListPanes.h"
#include "core/util/CUtilFormat.h"
#include "resources/PackNodeSTR.h"
#include "tests/gui/MainWindowFixture.h"
#include "tests/resources/DecoderTestSupport.h"
#include "tests/support/PackageBuilder.h"
#include "tests/support/SamplePackages.h"
#include "tests/support/ScriptedInteraction.h"

namespace {

using namespace platform;
namespace cmd = app::cmd;

// The instance numbers these types are listed with differ per test, so they stay in the tests; the
// group of the string package comes from the package builder, which keeps the two in step.
constexpr std::uint32_t kSTR = 0x53545223, kOBJD = 0x4F424A44, kStringsGroup = testsupport::kStringsGroup;

// Each test follows one path: open a built package, show an item, click a cell or press a partner
// button, then compare the list model, the partner, the status bar and the item's bytes. The list
// and its partner influence each other through queued messages, so a check made before Settle()
// may still see the old state. The pane pointers refer to children of the fixture's window and are
// not owned here.
class RecordListPanesTest : public testsupport::MainWindowTest {
protected:
    void SetUp() override
    {
        // Must come first: the base class provides the window that the lookups below search.
        MainWindowTest::SetUp();
        strings = window->findChild<app::PluginStrView*>();
        objd = window->findChild<app::PluginOBJDList*>();
        editor = window->findChild<app::EditBoxView*>();
        objdEditor = window->findChild<app::PluginOBJDEdit*>();
        // A fatal failure here ends SetUp before a null pane is used, and GoogleTest then skips
        // the test body.
        ASSERT_TRUE(strings && objd && editor && objdEditor);
        app::PostInitialLayoutState(); // pairs each list with its partner, as start-up does
        Settle();
        // Without this pairing, clicks in the string list would not reach the editor, and later
        // tests would fail for a reason hard to trace.
        ASSERT_EQ(editor->PartnerId(), IDW_PLUGIN_STR_VIEW);
    }
    // The package of text lists, STR# 0xDC in 20 languages among them; gives its path.
    std::string OpenStrings() { return LoadBuilt("global-strings.package", testsupport::GlobalStringsPackage()); }
    // The package of an object, its OBJD among its items; gives its path.
    std::string OpenObjects() { return LoadBuilt("objects.package", testsupport::ObjectPackage()); }
    // Lists the type of the group and shows its item of that instance.
    void Show(std::uint32_t group, std::uint32_t type, std::uint32_t instance)
    {
        // The item list is searched by its displayed text, not by a key: column 3 must read as the
        // instance in eight upper-case hex digits, so 0xDC is looked for as "0x000000DC". The
        // first matching row wins.
        ListType(group, type);
        for (int row = 0; row < list->Model().rowCount(); ++row)
            if (list->CellText(row, 3) == CUtil::FormatText("0x%08X", instance)) {
                SelectRow(row);
                // The panes must have taken the item over before the caller reads their rows.
                Settle();
                return;
            }
        // FAIL leaves this helper and marks the test as failed, but the calling test goes on with
        // its next statement.
        FAIL() << "no such item";
    }
    // Runs the event loop four times, so that work a handler queues for later gets its turn too.
    // The count is fixed: it does not wait for slow timers.
    static void Settle()
    {
        for (int i = 0; i < 4; ++i)
            QCoreApplication::processEvents();
    }
    // Row and column are zero-based model positions. The click passes through the real mouse
    // handling, so selection, current cell and partner change as they do for a user.
    void Click(app::CPluginView& pane, int row, int column)
    {
        QTableView* table = pane.List();
        // Gives the table enough room for the cells the tests click; a cell outside the viewport
        // would not receive the click.
        table->resize(900, 600);
        // visualRect answers in viewport coordinates, which is why the click below goes to the
        // viewport and not to the table, whose headers would shift the point.
        const QRect cell = table->visualRect(pane.Table().index(row, column));
        QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
        Settle();
    }
    std::string CellEditText(const app::RecordPartnerPane& pane) const { return pane.CellText(); }
    // The first item of the type (and group and instance, 0 for any) as the file now holds it.
    static bool Saved(const std::string& path, std::uint32_t type, std::uint32_t group, std::uint32_t instance,
                      PackItem& item)
    {
        // A second PackFile reads the file from disk, so the result cannot come from what the
        // window still holds in memory.
        PackFile reread;
        reread.DisableProgress();
        if (!reread.OpenPackage(path, false) || reread.LoadAllItems(0, type, group, instance, false) <= 0)
            return false;
        // Handed out before the local PackFile goes out of scope at the end of the function.
        item = *reread.GetItemAt(0);
        return true;
    }
    // Looked up anew at each call, so that it follows the window when another item is shown.
    PackItemTemp& Current() { return window->CurrentItem(); }
    // Copies the bytes, so a snapshot taken before an edit stays as it was and can be compared
    // with the item afterwards.
    std::vector<std::uint8_t> CurrentBytes() { return {Current().GetData().begin(), Current().GetData().end()}; }

    app::PluginStrView* strings = nullptr;
    app::PluginOBJDList* objd = nullptr;
    app::EditBoxView* editor = nullptr;
    app::PluginOBJDEdit* objdEditor = nullptr;
};

// The combo's index is the language number, and the count in brackets must match the rows shown:
// entry 1 reads 146 and the table has 146 rows. Languages without strings stay listed with 0,
// which is why there are 45 entries for an item with strings in fewer languages.
TEST_F(RecordListPanesTest, AnStrInManyLanguagesShowsItsEnglishRowsAndEveryLanguageInTheCombo)
{
    OpenStrings();
    Show(kStringsGroup, kSTR, 0xDC);
    EXPECT_EQ(strings->CurrentType(), kSTR);
    EXPECT_EQ(strings->Table().RowCount(), 146) << "language 1's strings";
    std::vector<QString> titles;
    for (int column = 0; column < strings->Table().columnCount(); ++column)
        titles.push_back(strings->Table().headerData(column, Qt::Horizontal, Qt::DisplayRole).toString());
    EXPECT_EQ(titles, (std::vector<QString>{"Node", "Text", "Comment"}));
    EXPECT_EQ(strings->CellText(10, 0), "A");

    QComboBox* combo = editor->LanguageCombo();
    ASSERT_EQ(combo->count(), 45);
    EXPECT_EQ(combo->currentIndex(), 1);
    EXPECT_EQ(combo->itemText(1), "English US (146)");
    EXPECT_EQ(combo->itemText(13), "Russian (77)");
    EXPECT_EQ(combo->itemText(0), "Default (0)");
    EXPECT_EQ(combo->itemText(44), "Vietnamese (0)");
    for (const int control : {app::kAddButton, app::kDeleteButton, app::kClearCommentsButton, app::kDefaultOnlyButton})
        EXPECT_TRUE(editor->Button(control)->isEnabled()) << control;
    EXPECT_TRUE(combo->isEnabled());

    // A right click makes this list the one "Save List" writes.
    QContextMenuEvent menu(QContextMenuEvent::Mouse, QPoint(5, 5), strings->List()->viewport()->mapToGlobal(QPoint(5, 5)));
    // sendEvent delivers the event before it returns, so the printing list can be looked up at
    // once.
    QCoreApplication::sendEvent(strings->List()->viewport(), &menu);
    // The window registered under this id is checked for being a list source; the cast gives null
    // for anything else, hence the ASSERT before it is used.
    const auto printing = std::dynamic_pointer_cast<ListSource>(CUtil::GetWnd(IDW_PRINTING_LIST));
    ASSERT_NE(printing, nullptr);
    EXPECT_EQ(printing->ListId(), IDW_STR_LIST_CTRL);
    EXPECT_EQ(printing->RowCount(), 146);
    // A menu left open would take the mouse and keyboard input meant for the steps that follow.
    if (QWidget* popup = QApplication::activePopupWidget())
        popup->close();

    // Another language from the combo: its own rows, each with the English text as its tip.
    combo->setCurrentIndex(13);
    // Qt sends activated only when a user picks an entry, not on setCurrentIndex, so the test
    // sends it itself.
    emit combo->activated(13);
    Settle();
    // The same 77 that the combo showed for entry 13 above.
    EXPECT_EQ(strings->Table().RowCount(), 77);
    const QString tip = strings->Table().data(strings->Table().index(0, 1), Qt::ToolTipRole).toString();
    // Only the opening quotation mark is checked, not the wording of the tip.
    EXPECT_TRUE(tip.startsWith('"')) << tip.toStdString();
}

// The status bar shows the zero-based positions as they are: the click on row 4, column 1 gives
// "Ln 4" and "Col 1".
TEST_F(RecordListPanesTest, SelectingACellTellsThePartnerItsTextAndTheRowsSummary)
{
    OpenStrings();
    Show(kStringsGroup, kSTR, 0xDC);
    Click(*strings, 4, 1);
    EXPECT_EQ(window->PaneText(2), "Ln 4");
    EXPECT_EQ(window->PaneText(3), "Col 1");
    EXPECT_EQ(strings->SelectedRow(), 4);
    EXPECT_EQ(strings->SelectedColumn(), 1);
    EXPECT_EQ(CellEditText(*editor), strings->CellText(4, 1));
    // The summary is the row number, the text and the comment, each followed by an empty line. It
    // is built with CR LF and turned into plain LF for the comparison, as the partner returns its
    // text with single line feeds.
    const std::string summary =
        "4:\r\n\r\n" + strings->CellText(4, 1) + "\r\n\r\n" + strings->CellText(4, 2) + "\r\n\r\n";
    EXPECT_EQ(editor->DescriptionText(),
              QString::fromStdString(summary).replace("\r\n", "\n").toStdString());
}

TEST_F(RecordListPanesTest, AnEditInThePartnerIsStoredAndSurvivesASaveByteForByte)
{
    testsupport::ScriptedInteraction port;
    const std::string path = OpenStrings();
    Show(kStringsGroup, kSTR, 0xDC);
    // Showing an item must not mark it as changed; otherwise the check for a dirty item after the
    // edit would prove nothing.
    ASSERT_FALSE(Current().IsDirty());
    Click(*strings, 2, 1);
    auto* cell = editor->findChild<QPlainTextEdit*>(QStringLiteral("CellText"));
    ASSERT_NE(cell, nullptr);
    // With everything selected, the first key replaces the old text instead of adding to it.
    cell->selectAll();
    QTest::keyClicks(cell, "Edited text");
    editor->ApplyButton()->click();
    Settle();
    EXPECT_EQ(strings->CellText(2, 1), "Edited text");
    EXPECT_TRUE(Current().IsDirty());
    // Taken after "Apply" and before the save, so the bytes on disk can be compared with exactly
    // what the edit made.
    const std::vector<std::uint8_t> edited = CurrentBytes();

    window->RunCommand(cmd::ITEM_SAVE);
    Settle();
    PackItem saved;
    ASSERT_TRUE(Saved(path, kSTR, kStringsGroup, 0xDC, saved));
    EXPECT_EQ(std::vector<std::uint8_t>(saved.GetData().begin(), saved.GetData().end()), edited);
    PackNodeSTR decoder;
    decoder.LoadNode(&saved);
    std::string value, description;
    // Decoding the saved item on its own shows that the text landed in language 1 at string 2, the
    // row clicked above, and not merely that memory and disk agree.
    ASSERT_TRUE(decoder.GetString(1, 2, value, description));
    EXPECT_EQ(value, "Edited text");
}

TEST_F(RecordListPanesTest, AddAndDeleteChangeTheRecordsAndTheLanguageCount)
{
    OpenStrings();
    Show(kStringsGroup, kSTR, 0xDC);
    editor->Button(app::kAddButton)->click();
    Settle();
    // Add appends: 146 rows become 147, and the new, empty record is the last one, row 146.
    EXPECT_EQ(strings->Table().RowCount(), 147);
    EXPECT_EQ(editor->LanguageCombo()->itemText(1), "English US (147)");
    EXPECT_EQ(strings->CellText(146, 1), "");
    EXPECT_TRUE(Current().IsDirty());

    // Kept before the deletion, because afterwards this text is expected at row 1.
    const std::string third = strings->CellText(3, 1);
    // ClearAndSelect first drops whatever selection Add left behind; the second call then extends
    // it. Rows 1 and 2 are thus the whole selection, and 147 less 2 leaves 145.
    strings->List()->selectionModel()->select(strings->Table().index(1, 0),
                                              QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    strings->List()->selectionModel()->select(strings->Table().index(2, 0),
                                              QItemSelectionModel::Select | QItemSelectionModel::Rows);
    editor->Button(app::kDeleteButton)->click();
    Settle();
    EXPECT_EQ(strings->Table().RowCount(), 145);
    EXPECT_EQ(strings->CellText(1, 1), third) << "rows 1 and 2 went, row 3 moved up";
    EXPECT_EQ(editor->LanguageCombo()->itemText(1), "English US (145)");
}

// The status bar names the cell the next edit goes to: after Add the new row in the column the
// user was in; a row without a current cell shows its line and no column, never "Col -1".
TEST_F(RecordListPanesTest, AfterAddOrDelTheStatusBarNeverShowsColumnMinusOne)
{
    OpenStrings();
    Show(kStringsGroup, kSTR, 0xDC);
    // Pressed before any click, so there is no column to carry over to the new row.
    editor->Button(app::kAddButton)->click();
    Settle();
    EXPECT_EQ(window->PaneText(2), "Ln 146");
    EXPECT_EQ(window->PaneText(3), "") << "no cell was chosen yet";

    Click(*strings, 4, 2);
    editor->Button(app::kAddButton)->click();
    Settle();
    // The second Add makes 148 rows, so the new one is row 147; column 2 is kept from the click on
    // row 4.
    EXPECT_EQ(window->PaneText(2), "Ln 147");
    EXPECT_EQ(window->PaneText(3), "Col 2");
    EXPECT_EQ(strings->List()->currentIndex(), strings->Table().index(147, 2));

    Click(*strings, 1, 1);
    editor->Button(app::kDeleteButton)->click();
    Settle();
    // One of the 148 rows is gone.
    EXPECT_EQ(strings->Table().RowCount(), 147);
    EXPECT_NE(window->PaneText(3), "Col -1");
    Click(*strings, 3, 1);
    EXPECT_EQ(window->PaneText(3), "Col 1");
}

// Column 0 of a record list carries a check box per row, which a click ticks; the rows of
// another item (or language) start unticked.
TEST_F(RecordListPanesTest, EveryRecordRowHasACheckBoxThatAClickTicks)
{
    OpenStrings();
    Show(kStringsGroup, kSTR, 0xDC);
    app::RecordTableModel& table = strings->Table();
    // Only column 0 may be checkable; the other columns carry no check box flag.
    for (int column = 0; column < table.columnCount(); ++column)
        EXPECT_EQ(bool(table.flags(table.index(0, column)) & Qt::ItemIsUserCheckable), column == 0) << column;
    EXPECT_EQ(table.data(table.index(3, 0), Qt::CheckStateRole).toInt(), Qt::Unchecked);

    QTableView* view = strings->List();
    view->resize(900, 600);
    // The place of the check box depends on the style, so the style is asked for it with an option
    // like the one used for painting. Without HasCheckIndicator it would not lay out a box.
    QStyleOptionViewItem option;
    option.initFrom(view->viewport());
    option.rect = view->visualRect(table.index(3, 0));
    option.features = QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDisplay;
    // The rectangle is in the same viewport coordinates as option.rect, so its centre can be
    // clicked directly.
    const QRect box = view->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, view);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, box.center());
    Settle();
    EXPECT_TRUE(table.IsChecked(3));
    EXPECT_FALSE(table.IsChecked(2));
    EXPECT_EQ(strings->CellText(3, 0), "3") << "the tick is no text of the row";

    // Even showing the same item again fills the list anew, and the tick on row 3 is gone.
    Show(kStringsGroup, kSTR, 0xDC);
    EXPECT_FALSE(table.IsChecked(3));
}

// "Default Only" empties the other languages but keeps their combo entries: Russian falls from 77
// to 0, while English keeps its 146 rows and stays selected. Clearing the comments then leaves the
// rows in place and empties column 2.
TEST_F(RecordListPanesTest, TheStrCommandsEmptyTheOtherLanguagesAndTheComments)
{
    testsupport::ScriptedInteraction port;
    OpenStrings();
    Show(kStringsGroup, kSTR, 0xDC);
    editor->Button(app::kDefaultOnlyButton)->click();
    Settle();
    EXPECT_EQ(editor->LanguageCombo()->itemText(13), "Russian (0)");
    EXPECT_EQ(editor->LanguageCombo()->itemText(1), "English US (146)");
    EXPECT_EQ(editor->LanguageCombo()->currentIndex(), 1);
    EXPECT_EQ(strings->Table().RowCount(), 146);
    editor->Button(app::kClearCommentsButton)->click();
    Settle();
    for (int row = 0; row < strings->Table().RowCount(); ++row)
        ASSERT_EQ(strings->CellText(row, 2), "") << row;
    EXPECT_TRUE(Current().IsDirty());
    // Saved and shown again: "Default Only" has nothing left to do.
    window->RunCommand(cmd::ITEM_SAVE);
    Settle();
    Show(kStringsGroup, kSTR, 0xDC);
    // With every other language empty the button has no work and is disabled, whereas the button
    // for comments stays enabled although the comments are already empty.
    EXPECT_FALSE(editor->Button(app::kDefaultOnlyButton)->isEnabled());
    EXPECT_TRUE(editor->Button(app::kClearCommentsButton)->isEnabled());
}

// A field chosen by a cell the list cannot store (its type): the editor shows the text and takes
// no typing, so no change is left that Yes could not write; chosen by its value, it does.
TEST_F(RecordListPanesTest, AnObjdFieldChosenByACellThatCannotBeStoredTakesNoTyping)
{
    testsupport::ScriptedInteraction port;
    OpenObjects();
    // The object item is reached through the type tree and the first row, so the test needs no
    // group or instance number.
    QTreeWidgetItem* found = FindTypeNode(kOBJD);
    ASSERT_NE(found, nullptr);
    Choose(found);
    SelectRow(0);
    Settle();
    auto* cell = objdEditor->findChild<QLineEdit*>(QStringLiteral("CellText"));
    ASSERT_NE(cell, nullptr);
    // The reference for the check below that typing into the locked field leaves the item
    // untouched.
    const std::vector<std::uint8_t> stored = CurrentBytes();
    Click(*objd, 10, 1);
    EXPECT_EQ(cell->text().toStdString(), objd->CellText(10, 1));
    EXPECT_TRUE(cell->isReadOnly());
    EXPECT_FALSE(objdEditor->ApplyButton()->isEnabled());
    QTest::mouseClick(cell, Qt::LeftButton);
    QTest::keyClicks(cell, QStringLiteral("0082"));
    Settle();
    // Three places could hold a stray change: the partner's pending state, the item's own mark and
    // its bytes. All three are checked.
    EXPECT_FALSE(objdEditor->HasPendingChange());
    EXPECT_FALSE(Current().HasChangeNotWritten()) << "a change nothing can write";
    EXPECT_EQ(CurrentBytes(), stored);

    // The same row, but its value column: whether the field takes typing depends on the chosen
    // cell, not on the row.
    Click(*objd, 10, 2);
    EXPECT_FALSE(cell->isReadOnly());
    EXPECT_TRUE(objdEditor->ApplyButton()->isEnabled());
}

TEST_F(RecordListPanesTest, AnObjdShowsItsFieldsAndEditsOnlyTheirValues)
{
    testsupport::ScriptedInteraction port;
    const std::string path = OpenObjects();
    QTreeWidgetItem* found = FindTypeNode(kOBJD);
    ASSERT_NE(found, nullptr);
    Choose(found);
    SelectRow(0);
    Settle();
    EXPECT_EQ(objd->CurrentType(), kOBJD);
    ASSERT_EQ(objd->Table().RowCount(), 95);
    EXPECT_EQ(objd->Table().columnCount(), 4);
    // Asks the model's flags, which decide whether a view may open an editor on a cell. Of the
    // cells tried, only the value in column 2 of row 10 is editable; row 94, the last of the 95,
    // is not editable even there.
    const auto editable = [&](int row, int column) {
        return (objd->Table().flags(objd->Table().index(row, column)) & Qt::ItemIsEditable) != 0;
    };
    EXPECT_FALSE(editable(94, 2)) << "the filename";
    EXPECT_TRUE(editable(10, 2));
    EXPECT_FALSE(editable(10, 1));
    EXPECT_FALSE(editable(10, 3));

    Click(*objd, 10, 2);
    auto* cell = objdEditor->findChild<QLineEdit*>(QStringLiteral("CellText"));
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->text().toStdString(), objd->CellText(10, 2));
    const std::vector<std::uint8_t> stored = CurrentBytes();
    // G is no hexadecimal digit, so "Apply" must refuse the text, leave the item clean and keep
    // the field as typed. "2A" further down is valid and is stored.
    cell->setText(QStringLiteral("2G"));
    // QLineEdit::setText resets the modified flag, which typing would have set, so it is set by
    // hand to make the text count as a user's edit.
    cell->setModified(true);
    objdEditor->ApplyButton()->click();
    Settle();
    EXPECT_EQ(window->PaneText(0), "Please enter a hexadecimal number.");
    EXPECT_EQ(CurrentBytes(), stored);
    EXPECT_FALSE(Current().IsDirty());
    EXPECT_EQ(cell->text(), "2G") << "the refused text stays to be mended";
    cell->setText(QStringLiteral("2A"));
    cell->setModified(true);
    objdEditor->ApplyButton()->click();
    Settle();
    EXPECT_TRUE(Current().IsDirty());
    // Looks for the digits within the cell, so the check does not depend on how the list pads or
    // prefixes the number.
    EXPECT_NE(objd->CellText(10, 2).find("2A"), std::string::npos) << objd->CellText(10, 2);

    const std::vector<std::uint8_t> edited = CurrentBytes();
    window->RunCommand(cmd::ITEM_SAVE);
    Settle();
    PackItem saved;
    // Zero for group and instance means any, so this reads the first OBJD in the file, which must
    // be the one edited.
    ASSERT_TRUE(Saved(path, kOBJD, 0, 0, saved));
    EXPECT_EQ(std::vector<std::uint8_t>(saved.GetData().begin(), saved.GetData().end()), edited);

    // From here on the test only takes a picture of the page; the checks on the edit are done.
    window->resize(1200, 800);
    window->show();
    auto* frame = window->GetChildFrame(app::MainWindow::FRAME_EDITOR);
    frame->FindTabWindow(IDW_PLUGIN_TABS)->SelectTab(7);
    frame->FindTabWindow(613)->SelectTab(2);
    Settle();
    const QString artifacts = QStringLiteral(MORVEK_ARTIFACTS);
    // QPixmap::save does not create folders, so the folder has to exist first.
    QDir().mkpath(artifacts);
    EXPECT_TRUE(window->grab().save(artifacts + "/record-list-objd.png"));
    window->hide();
}

TEST_F(RecordListPanesTest, ARefusedTextOrARefusingItemChangesNothingAndSaysWhy)
{
    testsupport::ScriptedInteraction port;
    OpenStrings();
    Show(kStringsGroup, kSTR, 0xDC);
    Click(*strings, 2, 1);
    // Compared at the end with the item loaded again, to show that neither message reached the
    // stored data.
    const std::vector<std::uint8_t> before = CurrentBytes();
    Current().Clear(); // an item let go takes no change
    // Sent straight to the list, bypassing the partner's button, so the list's own refusal is
    // tested. The message is queued and takes effect in Settle().
    CUtil::PostMessageText(CUtil::GetWnd(IDW_PLUGIN_STR_VIEW), UWM_LIST_APPLY_TEXT, 0, "Not kept");
    Settle();
    EXPECT_TRUE(CurrentBytes().empty());
    EXPECT_EQ(window->PaneText(0), "The change was not stored: no item is shown to take it.");
    EXPECT_FALSE(Current().IsDirty()) << "nothing is left to save";

    // "Apply" after another item is shown, before a row is chosen, goes nowhere.
    Show(kStringsGroup, kSTR, 0xDC);
    // Showing an item clears the row choice; -1 means no row, so the next message has no target.
    EXPECT_EQ(strings->SelectedRow(), -1);
    CUtil::PostMessageText(CUtil::GetWnd(IDW_PLUGIN_STR_VIEW), UWM_LIST_APPLY_TEXT, 0, "Nowhere");
    Settle();
    EXPECT_EQ(CurrentBytes(), before);
}

// At the window's default size the STR# page keeps its columns at 70 and 30 per cent: the
// partner's buttons wrap rather than widen the pane.
TEST_F(RecordListPanesTest, TheStrPageKeepsItsSeventyThirtySplitAtTheDefaultSize)
{
    OpenStrings();
    Show(kStringsGroup, kSTR, 0xDC);
    window->resize(1000, 700);
    window->show();
    auto* plugins = window->GetChildFrame(app::MainWindow::FRAME_EDITOR)->FindTabWindow(IDW_PLUGIN_TABS);
    ASSERT_NE(plugins, nullptr);
    plugins->SelectTab(1);
    Settle();
    // The list must sit directly in the splitter with the partner as its second widget, as the
    // sizes are read by position below.
    auto* split = qobject_cast<QSplitter*>(strings->parentWidget());
    ASSERT_NE(split, nullptr);
    ASSERT_EQ(split->widget(1), editor);
    const QList<int> sizes = split->sizes();
    ASSERT_EQ(sizes.size(), 2);
    // sizes() leaves out the splitter handle, so the share is taken from the two panes alone.
    const int total = sizes[0] + sizes[1];
    ASSERT_GT(total, 600);
    // One pixel of rounding is allowed: for a total of 900 the list may be 629 to 631 wide.
    EXPECT_NEAR(sizes[0], total * 0.7, 1.0) << sizes[0] << " of " << total;
    // Every button stays in the pane, whole.
    for (const int control : {app::kAddButton, app::kDeleteButton, app::kClearCommentsButton, app::kDefaultOnlyButton}) {
        const QRect button = editor->Button(control)->geometry();
        // geometry() is relative to the button's direct parent, so the position is mapped to the
        // partner before testing that the button lies inside it.
        EXPECT_TRUE(editor->rect().contains(QRect(editor->Button(control)->mapTo(editor, QPoint(0, 0)), button.size())))
            << control;
        // Lying inside is not enough, since a button squeezed too narrow for its caption would
        // pass that check.
        EXPECT_GE(button.width(), editor->Button(control)->minimumSizeHint().width()) << control;
    }
    const QString artifacts = QStringLiteral(MORVEK_ARTIFACTS);
    QDir().mkpath(artifacts);
    EXPECT_TRUE(window->grab().save(artifacts + "/str-page-1000x700.png"));
    window->hide();
}

// Fails if a pane cannot be found or a picture cannot be written; the picture's content is not
// compared with anything.
TEST_F(RecordListPanesTest, PicturesOfBothPanesWithTheirItems)
{
    OpenStrings();
    Show(kStringsGroup, kSTR, 0xDC);
    window->resize(1200, 800);
    window->show();
    auto* plugins = window->GetChildFrame(app::MainWindow::FRAME_EDITOR)->FindTabWindow(IDW_PLUGIN_TABS);
    ASSERT_NE(plugins, nullptr);
    plugins->SelectTab(1);
    Click(*strings, 3, 1);
    Settle();
    const QString artifacts = QStringLiteral(MORVEK_ARTIFACTS);
    QDir().mkpath(artifacts);
    EXPECT_TRUE(window->grab().save(artifacts + "/record-list-str.png"));
    window->hide();
}

// A TPRP of 1 parameter and 300 locals, stored compressed, selected itself: its list shows the
// first 255 locals and says so, adds no label, and a saved edit keeps every other label as it was.
TEST_F(RecordListPanesTest, ATprpOfMoreLabelsThanATreeNamesShowsTheFirstAndSavesTheRestAsTheyWere)
{
    constexpr std::uint32_t kTPRP = 0x54505250, kGroup = 0x7F000001, kTree = 0x1000;
    // Index 0 is the parameter, so local i stands at index i + 1.
    std::vector<std::string> labels = {"p0"};
    for (int i = 0; i < 300; ++i)
        labels.push_back("l" + std::to_string(i));
    testsupport::PackageBuilder builder;
    builder.IndexMinorVersion(2).AddCompressed(kTPRP, kGroup, kTree, decodertest::MakeTprp(1, 300, labels));
    const std::string path = Path("many-labels.package");
    ASSERT_TRUE(builder.WriteTo(path));
    Load(path);
    testsupport::ScriptedInteraction port;
    Show(kGroup, kTPRP, kTree);
    ASSERT_EQ(strings->CurrentType(), kTPRP);
    // Rows 0 to 254 show locals l0 to l254; the 45 locals l255 to l299 are in the item but not in
    // the list.
    EXPECT_EQ(strings->Table().RowCount(), 255);
    EXPECT_EQ(strings->CellText(254, 2), "l254");
    EXPECT_EQ(window->PaneText(0).toStdString(),
              "The item holds more labels than this list shows: only its first 255 locals are shown. The other locals "
              "are kept as they are, and no label is added to it.");
    QDir().mkpath(QStringLiteral(MORVEK_ARTIFACTS));
    EXPECT_TRUE(window->grab().save(QStringLiteral(MORVEK_ARTIFACTS "/record-list-tprp-bounded.png")));

    // Add must leave these bytes alone: a refused command may change neither the rows, nor the
    // data, nor the dirty mark.
    const std::vector<std::uint8_t> before = CurrentBytes();
    editor->Button(app::kAddButton)->click();
    Settle();
    EXPECT_EQ(strings->Table().RowCount(), 255);
    EXPECT_EQ(CurrentBytes(), before);
    EXPECT_FALSE(Current().IsDirty());
    EXPECT_EQ(window->PaneText(0).toStdString(),
              "No label is added: the item holds more labels than this list shows, and a new label would come "
              "before those not shown. The item is kept as it is.");

    Click(*strings, 3, 2);
    CUtil::PostMessageText(CUtil::GetWnd(IDW_PLUGIN_STR_VIEW), UWM_LIST_APPLY_TEXT, 0, "third");
    Settle();
    EXPECT_EQ(strings->CellText(3, 2), "third");
    window->RunCommand(cmd::ITEM_SAVE);
    Settle();
    // Row 3 in the column of locals is local 3, which follows the one parameter and so stands at
    // index 4.
    labels[4] = "third";
    PackFile reread; // unpacking: the item may be stored compressed again
    ASSERT_TRUE(reread.OpenPackage(path, true));
    const auto saved = reread.FindExactItem(kTPRP, kGroup, kTree);
    ASSERT_TRUE(saved);
    // The expected item is built whole from all 301 labels with one replaced, so a loss or shift
    // among the 45 locals not shown would fail here too.
    EXPECT_EQ(std::vector<std::uint8_t>(saved->GetData().begin(), saved->GetData().end()),
              decodertest::MakeTprp(1, 300, labels));
}

} // namespace
