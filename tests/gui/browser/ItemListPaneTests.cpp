// The item list: an owner-data list over the package's rows, the selection it hands to the
// main frame, and the edits in place it hands to the panes that own the fields.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QHeaderView>
#include <QItemSelection>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTest>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/ChildFrame.h"
#include "app/browser/ItemListPane.h"
#include "app/MainWindow.h"
#include "app/RecentFiles.h"
#include "core/writing/PackFile.h"
#include "core/writing/PackItemTemp.h"
#include "platform/WindowIds.h"
#include "platform/WindowMessages.h"
#include "platform/WindowRegistry.h"
#include "tests/gui/TestApplication.h"
#include "tests/support/PackageBuilder.h"
#include "tests/support/RecordingTarget.h"
#include "tests/support/ScriptedInteraction.h"
#include "tests/support/TestBytes.h"

namespace {

using namespace platform;
using testsupport::Count;
using testsupport::PackageBuilder;
using testsupport::PostedMessage;
using testsupport::RecordingTarget;

// Tests the list pane alone, without a main window. Recording targets take the places of the main
// frame and the two panes that own the fields, so a test sees the messages the list gives out and
// nothing acts on them.
class ItemListPaneTest : public testsupport::GuiProfileTest {
protected:
    void SetUp() override
    {
        GuiProfileTest::SetUp();
        const std::string path = Path("list.package");
        // The instances are deliberately out of order: rows 0, 1 and 2 hold 0x1003, 0x1001 and
        // 0x1002. A sort by instance therefore moves rows.
        ASSERT_TRUE(PackageBuilder()
                        .Add(0x42434F4E, 0x7F000001, 0x1003, Count(30))
                        .Add(0x53545223, 0x7F000001, 0x1001, Count(10))
                        .Add(0x42434F4E, 0x7F000002, 0x1002, Count(20))
                        .WriteTo(path));
        package.DisableProgress();
        package.SetCurrentItem(&current);
        // Package and item are linked both ways before loading. The sort test depends on this
        // link, as the item's row number must follow when the package reorders its rows.
        current.SetPackFile(&package);
        ASSERT_TRUE(package.OpenPackage(path, false));
        ASSERT_EQ(package.LoadAllItems(0, 0, 0, 0, false), 3);
        for (const std::uint16_t id : {IDW_MAIN_FRAME, IDW_ITEM_VIEW_TITLE, IDW_RESOURCE_EDIT}) {
            targets[id] = std::make_shared<RecordingTarget>();
            // A sent message is handled inside the call, so its text is taken out here, while the
            // message is still alive. The id is captured by value because the loop variable
            // changes.
            targets[id]->OnSend([this, id](Message& message) {
                sent[id].push_back({message.Id(), message.WParam(), message.LParam(), CUtil::TakeMessageText(message)});
                return LRESULT{1};
            });
            CUtil::RegisterWnd(id, targets[id]);
        }
        pane = std::make_unique<app::ItemListPane>(package, current);
        // The pane starts without rows; this message makes it take the row count from the loaded
        // package. It is handed over directly, so no event loop is needed.
        Message show(UWM_SHOW_ITEM);
        pane->HandleMessage(show);
    }
    void TearDown() override
    {
        // The callbacks capture this fixture, so the targets leave the registry before the fixture
        // goes away, and the next test starts without them.
        for (const auto& [id, target] : targets)
            CUtil::RegisterWnd(id, nullptr);
        pane.reset();
        GuiProfileTest::TearDown();
    }
    // Posted messages are kept by the target itself, sent ones by the callback in SetUp. The
    // difference matters: a sent edit is finished when the call returns.
    std::vector<PostedMessage> Posted(std::uint16_t id) const { return targets.at(id)->Posted(); }
    std::vector<PostedMessage> Sent(std::uint16_t id) { return sent[id]; }

    PackFile package;
    PackItemTemp current;
    std::map<std::uint16_t, std::shared_ptr<RecordingTarget>> targets;
    std::map<std::uint16_t, std::vector<PostedMessage>> sent;
    // Declared last, so that even without TearDown it would be destroyed before the package and
    // item it was built on.
    std::unique_ptr<app::ItemListPane> pane;
};

TEST_F(ItemListPaneTest, EveryCellIsAskedOfThePackage)
{
    app::ItemListModel& model = pane->Model();
    ASSERT_EQ(model.rowCount(), 3);
    ASSERT_EQ(model.columnCount(), 7);
    std::vector<QString> headers;
    for (int column = 0; column < 7; ++column)
        headers.push_back(model.headerData(column, Qt::Horizontal, Qt::DisplayRole).toString());
    EXPECT_EQ(headers, (std::vector<QString>{"Name", "Type", "Group", "Instance", "Offset", "Size", "Array Number"}));
    EXPECT_EQ(model.data(model.index(1, 1), Qt::DisplayRole).toString(), "0x53545223");
    EXPECT_EQ(model.data(model.index(2, 3), Qt::DisplayRole).toString(), "0x00001002");
    // The last column shows the row's own index, which is why it reads "2" on row 2.
    EXPECT_EQ(pane->CellText(2, 6), "2");
    EXPECT_EQ(pane->CellText(3, 0), "") << "no such row";
    // The editable columns are name, group and instance, the ones that have a field in a pane.
    for (int column = 0; column < 7; ++column) {
        const bool editable = model.flags(model.index(0, column)) & Qt::ItemIsEditable;
        EXPECT_EQ(editable, column == 0 || column == 2 || column == 3) << column;
    }

    // The package still holds its three rows; just the count the view works from drops to 0.
    Message clear(UWM_CLEAR_VIEW);
    pane->HandleMessage(clear);
    EXPECT_EQ(model.rowCount(), 0) << "the list asks for nothing until it is told the rows again";
}

TEST_F(ItemListPaneTest, ASelectionTellsTheMainFrameOnceAndGivesItsRowsInOrder)
{
    // The range covers 21 cells in three rows but is one change of selection, so one message is
    // expected and not one per row.
    QItemSelection range(pane->Model().index(0, 0), pane->Model().index(2, 6));
    pane->selectionModel()->select(range, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    ASSERT_EQ(Posted(IDW_MAIN_FRAME).size(), 1u);
    EXPECT_EQ(Posted(IDW_MAIN_FRAME)[0].id, UWM_ITEM_SELECTED);
    EXPECT_EQ(pane->SelectedRows(), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(pane->FirstSelectedRow(), 0);
    pane->selectionModel()->clearSelection();
    EXPECT_EQ(Posted(IDW_MAIN_FRAME).size(), 1u) << "an empty selection shows nothing";
    EXPECT_FALSE(pane->FirstSelectedRow());
}

// Clicks as the user makes them: only a click that selects a row chooses it; a Ctrl-click that
// deselects one, or a click on the row already chosen, runs no dispatch (nor its save prompt).
TEST_F(ItemListPaneTest, OnlyARowTurningSelectedTellsTheMainFrame)
{
    // The pane needs a size and must be shown, so that the cell rectangles used for the clicks are
    // real.
    pane->resize(800, 200);
    pane->show();
    // Clicks column 2, away from the check box in column 0, and returns the running total of
    // messages. The five clicks below give 1, 2, 2, 2 and 3.
    auto click = [&](int row, Qt::KeyboardModifiers modifiers) {
        const QRect cell = pane->visualRect(pane->Model().index(row, 2));
        QTest::mouseClick(pane->viewport(), Qt::LeftButton, modifiers, cell.center());
        return Posted(IDW_MAIN_FRAME).size();
    };
    EXPECT_EQ(click(0, Qt::NoModifier), 1u);
    EXPECT_EQ(click(2, Qt::ControlModifier), 2u) << "a row added to the selection";
    EXPECT_EQ(click(2, Qt::ControlModifier), 2u) << "a row taken out of it";
    EXPECT_EQ(pane->SelectedRows(), std::vector<int>{0});
    // The Ctrl-click took row 2 out again, so row 0 is already the whole selection and clicking it
    // turns no row selected.
    EXPECT_EQ(click(0, Qt::NoModifier), 2u) << "the row already chosen";
    EXPECT_EQ(click(1, Qt::NoModifier), 3u);
    for (const PostedMessage& posted : Posted(IDW_MAIN_FRAME))
        EXPECT_EQ(posted.id, UWM_ITEM_SELECTED);
    pane->hide();
}

// Column 0 carries a check box per row, which the user ticks; the list keeps the ticks for its
// rows as they are, and a new row count starts them all unticked.
TEST_F(ItemListPaneTest, EveryRowHasACheckBoxThatAClickTicks)
{
    app::ItemListModel& model = pane->Model();
    for (int column = 0; column < model.columnCount(); ++column)
        EXPECT_EQ(bool(model.flags(model.index(0, column)) & Qt::ItemIsUserCheckable), column == 0) << column;
    EXPECT_EQ(model.data(model.index(1, 0), Qt::CheckStateRole).toInt(), Qt::Unchecked);
    // An invalid value, unlike Unchecked, tells the view to draw no box in that column.
    EXPECT_FALSE(model.data(model.index(1, 1), Qt::CheckStateRole).isValid());

    pane->resize(800, 200);
    pane->show();
    // The style works out where the box lies from an option like the one used to draw the cell.
    // The rectangle and the features must fit that cell, or the click would land beside the box.
    QStyleOptionViewItem option;
    option.initFrom(pane->viewport());
    option.rect = pane->visualRect(model.index(1, 0));
    option.features = QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDisplay |
                      QStyleOptionViewItem::HasDecoration;
    const QRect box = pane->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, pane.get());
    QTest::mouseClick(pane->viewport(), Qt::LeftButton, Qt::NoModifier, box.center());
    EXPECT_TRUE(model.IsChecked(1));
    EXPECT_EQ(model.data(model.index(1, 0), Qt::CheckStateRole).toInt(), Qt::Checked);
    EXPECT_FALSE(model.IsChecked(0));
    const QString artifacts = QStringLiteral(MORVEK_ARTIFACTS);
    QDir().mkpath(artifacts);
    EXPECT_TRUE(pane->grab().save(artifacts + "/item-list-check-boxes.png"));
    pane->hide();

    // The count is the same as before, yet the tick is gone: setting it resets the ticks even when
    // the number of rows does not change.
    pane->SetItemCount(3);
    EXPECT_FALSE(model.IsChecked(1)) << "the rows as listed afresh";
}

TEST_F(ItemListPaneTest, AnEditInPlaceGoesToItsPaneOnlyOnTheCurrentItemsRow)
{
    // Makes row 1 the current item, so an edit on row 0 must be refused and one on row 1 passed
    // on.
    ASSERT_TRUE(current.LoadRow(1));
    app::ItemListModel& model = pane->Model();
    EXPECT_FALSE(model.setData(model.index(0, 0), "Other row", Qt::EditRole));
    EXPECT_TRUE(Sent(IDW_ITEM_VIEW_TITLE).empty() && Posted(IDW_ITEM_VIEW_TITLE).empty()) << "another row's edit would land in the current item";
    struct Case {
        int column;
        std::uint16_t pane;
        WPARAM field;
    };
    // The field number goes in wParam. The resource pane owns two fields, 0 for the group and 1
    // for the instance, while the title pane has just field 0.
    for (const Case c : {Case{0, IDW_ITEM_VIEW_TITLE, 0}, Case{2, IDW_RESOURCE_EDIT, 0}, Case{3, IDW_RESOURCE_EDIT, 1}}) {
        model.setData(model.index(1, c.column), "7F00ABCD", Qt::EditRole);
        // Sent, so that the edit is in the item before anything that ended it goes on.
        ASSERT_FALSE(Sent(c.pane).empty()) << c.column;
        EXPECT_EQ(Sent(c.pane).back().id, UWM_SET_FIELD_TEXT);
        EXPECT_EQ(Sent(c.pane).back().wParam, c.field);
        // The text arrives as typed, without a prefix added: reading it as a number is left to the
        // pane.
        EXPECT_EQ(Sent(c.pane).back().text, "7F00ABCD");
    }
    // Counted after the three good edits, so that the two refused ones below must leave the number
    // as it is.
    const std::size_t before = Sent(IDW_RESOURCE_EDIT).size();
    model.setData(model.index(1, 5), "99", Qt::EditRole);
    model.setData(model.index(1, 2), "", Qt::EditRole);
    EXPECT_EQ(Sent(IDW_RESOURCE_EDIT).size(), before) << "the size cannot be edited, nor a field emptied";
}

TEST_F(ItemListPaneTest, AColumnSortsThePackageRowsButTheRowNumberDoesNot)
{
    // Row 0 holds instance 0x1003, the highest of the three, so sorting by instance moves it to
    // row 2.
    ASSERT_TRUE(current.LoadRow(0));
    // Emitting the header's signal stands in for a mouse click, so the pane need not be shown.
    pane->horizontalHeader()->sectionClicked(3); // by instance
    EXPECT_EQ(pane->CellText(0, 3), "0x00001001");
    EXPECT_EQ(pane->CellText(2, 3), "0x00001003");
    EXPECT_EQ(current.GetRow(), 2) << "the current item follows its own row";
    // Sorting by row number would have no meaning, since the numbers follow the order; the rows
    // stay sorted by instance.
    pane->horizontalHeader()->sectionClicked(6);
    EXPECT_EQ(pane->CellText(0, 3), "0x00001001");
}

TEST_F(ItemListPaneTest, TheMainWindowsListIsThisListAndFeedsTheDispatch)
{
    testsupport::ScriptedInteraction port;
    app::RecentFileList recent;
    app::MainWindow window(recent);
    app::ItemListPane* list = nullptr;
    for (QWidget* view : window.GetChildFrame(app::MainWindow::FRAME_EDITOR)->Views())
        if (auto* found = dynamic_cast<app::ItemListPane*>(view))
            list = found;
    ASSERT_NE(list, nullptr);
    // This is the window's own package, separate from the fixture's, opened on the same file.
    PackFile& frame = window.Package();
    frame.DisableProgress();
    ASSERT_TRUE(frame.OpenPackage(Path("list.package"), false));
    ASSERT_EQ(frame.LoadAllItems(0, 0, 0, 0, false), 3);
    CUtil::RegisterWnd(IDW_LIST_VIEW, targets[IDW_ITEM_VIEW_TITLE]); // a list pane is there
    // The package was loaded behind the window's back, so the list has to be told its row count
    // before a row can be selected.
    list->SetItemCount(frame.GetRowCount());
    list->selectionModel()->select(list->Model().index(2, 0),
                                   QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    // Calls the dispatch directly instead of waiting for the queued selection message. It must
    // find the selected row through the list and load that row into the current item.
    ASSERT_TRUE(window.OnItemSelected());
    EXPECT_EQ(window.CurrentItem().GetRow(), 2);
    EXPECT_EQ(window.CurrentItem().GetInstance(), 0x1002u);
    // TearDown clears just the ids in targets, and this one is not among them.
    CUtil::RegisterWnd(IDW_LIST_VIEW, nullptr);
}

} // namespace
