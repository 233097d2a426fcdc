// The panes that show the current item whatever its type (its name, properties, group and
// instance), the package header pane and the default list, in the main window as the program
// builds it: what they show for an item, and how a name, group or instance typed in them or in
// the item list goes into the current item.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>

#include <string>
#include <utility>
#include <vector>

#include "app/ChildFrame.h"
#include "app/CommandIds.h"
#include "app/layout/FrameWidgets.h"
#include "app/browser/ItemInfoPanes.h"
#include "app/widgets/ReportList.h"
#include "app/widgets/WindowTextSource.h"
#include "core/util/CUtilFormat.h"
#include "core/util/CUtilName.h"
#include "core/exchange/PackDumper.h"
#include "platform/MessageBox.h"
#include "tests/gui/MainWindowFixture.h"
#include "tests/support/PackageBuilder.h"
#include "tests/support/SamplePackages.h"
#include "tests/support/ScriptedInteraction.h"
#include "tests/support/TestBytes.h"

namespace {

using namespace platform;
using testsupport::Count;
using testsupport::PackageBuilder;

// The first three values spell their names in ASCII, highest byte first, with kSTR ending in '#'.
// kPlain is the type the tests use for an item without a name field.
constexpr std::uint32_t kBHAV = 0x42484156, kSTR = 0x53545223, kBCON = 0x42434F4E, kPlain = 0x12345678;
constexpr std::uint32_t kGroup = 0x7F000001;

// Item bytes that begin with the 64-byte name field.
std::vector<std::uint8_t> Named(const std::string& name, std::size_t bodySize)
{
    // The field is zero-filled first, so the bytes after the name end it. A name must stay within
    // 63 characters to leave that zero. Named("Main", 20) gives 84 bytes: 4 letters, 60 zeros and
    // a 20-byte body.
    std::vector<std::uint8_t> bytes(64, 0);
    std::copy(name.begin(), name.end(), bytes.begin());
    const auto body = Count(bodySize);
    bytes.insert(bytes.end(), body.begin(), body.end());
    return bytes;
}

// Reads the name back from the item's bytes rather than from GetName, so a test can check that the
// two agree. It stops at the first zero, at 64 bytes or at the end of the data, so a short or
// empty span is fine.
std::string NameField(std::span<const std::uint8_t> data)
{
    std::string name;
    for (std::size_t i = 0; i < 64 && i < data.size() && data[i] != 0; ++i)
        name.push_back(static_cast<char>(data[i]));
    return name;
}

std::vector<std::pair<std::string, std::string>> Rows(const app::ReportList& list)
{
    // Takes columns 0 and 1, the label and its value, in the order shown. The tests then index the
    // result by row position, so a row added in the middle of a pane shifts their numbers.
    std::vector<std::pair<std::string, std::string>> rows;
    for (int row = 0; row < list.RowCount(); ++row)
        rows.emplace_back(list.CellText(row, 0), list.CellText(row, 1));
    return rows;
}

// Runs each test against the real main window with a four-item package loaded. The pane pointers
// belong to the window and must not be deleted here.
class ItemInfoPanesTest : public testsupport::MainWindowTest {
protected:
    void SetUp() override
    {
        // The base goes first because the lookups below need the window, which this class does not
        // create itself.
        MainWindowTest::SetUp();
        // findChild searches the whole widget tree by type and gives null when nothing matches,
        // which the assertion below turns into a failure before a test body runs.
        title = window->findChild<app::ItemViewTitle*>();
        properties = window->findChild<app::ItemResourceView*>();
        resource = window->findChild<app::ResourceEdit*>();
        header = window->findChild<app::ResourceFileView*>();
        defaults = window->findChild<app::ItemView*>();
        ASSERT_TRUE(title && properties && resource && header && defaults);
        path = Path("items.package");
        // The instances run from 0x1001 to 0x1004 in the order of the types array in Show, so a
        // new item must be added in both places. The third has an index entry but no bytes.
        ASSERT_TRUE(PackageBuilder()
                        .Add(kBHAV, kGroup, 0x1001, Named("Main", 20))
                        .AddCompressed(kSTR, kGroup, 0x1002, Named("Strings", 30))
                        .AddEntryOnly(kBCON, kGroup, 0x1003, PackageBuilder::HeaderSize, 0)
                        .Add(kPlain, kGroup, 0x1004, Count(16))
                        .WriteTo(path));
        Load(path);
    }

    int RowOf(std::uint32_t instance) const
    {
        // Finds the row by the text of the instance column, so it works on what the list shows
        // now. Once a test has edited the instance, the old number no longer matches, and a row
        // needed later must be taken before the edit.
        for (int row = 0; row < list->Model().rowCount(); ++row)
            if (list->CellText(row, 3) == CUtil::FormatText("0x%08X", instance))
                return row;
        // This failure does not stop the test: the caller goes on with row 0.
        ADD_FAILURE() << "no row for the instance";
        return 0;
    }
    // Lists the item's type, selects the item's row and lets the main frame show it.
    void Show(std::uint32_t instance)
    {
        // The instance picks its type by position: 0x1003 gives index 2, which is kBCON. An
        // instance outside 0x1001 to 0x1004 would read past the array.
        const std::uint32_t types[] = {kBHAV, kSTR, kBCON, kPlain};
        ListType(kGroup, types[instance - 0x1001]);
        // Each type occurs once in the package, so its list has one row. A failure here leaves
        // Show but not the test that called it.
        ASSERT_EQ(list->Model().rowCount(), 1);
        SelectRow(RowOf(instance));
        Settle();
    }
    static void Settle()
    {
        // Panes talk through queued messages, and handling one can queue another. The further
        // passes give such follow-up work a chance to run before a test looks at the result.
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }
    // A reference to the window's own item, so a call after an edit reads the edited state.
    PackItemTemp& Current() { return window->CurrentItem(); }

    app::ItemViewTitle* title = nullptr;
    app::ItemResourceView* properties = nullptr;
    app::ResourceEdit* resource = nullptr;
    app::ResourceFileView* header = nullptr;
    app::ItemView* defaults = nullptr;
    std::string path;
};

TEST_F(ItemInfoPanesTest, ShowingAnItemFillsEveryPaneWithoutMarkingItModified)
{
    struct Case {
        std::uint32_t instance;
        std::string name;
        std::string compression; // empty: no property rows
        bool editable;
    };
    // The cases cover an item stored plain, one stored compressed and one without bytes. The third
    // still has a group and an instance to show, since those come from its index entry.
    for (const Case& c : {Case{0x1001, "Main", "No", true}, Case{0x1002, "Strings", "Yes", true},
                          Case{0x1003, "", "", false}}) {
        SCOPED_TRACE(c.instance);
        Show(c.instance);
        EXPECT_EQ(title->NameEdit()->text().toStdString(), c.name);
        EXPECT_EQ(resource->GroupEdit()->text(), "0x7F000001");
        EXPECT_EQ(resource->InstanceEdit()->text().toStdString(), CUtil::FormatText("0x%08X", c.instance));
        const auto rows = Rows(*properties->List());
        if (c.compression.empty()) {
            EXPECT_TRUE(rows.empty()) << "an item without bytes has no properties";
        } else {
            // Fatal, because the checks below index rows up to 4.
            ASSERT_EQ(rows.size(), 12u);
            EXPECT_EQ(rows[0], std::make_pair(std::string("Name"), c.name));
            EXPECT_EQ(rows[2], std::make_pair(std::string("Compression"), c.compression));
            EXPECT_EQ(rows[4], std::make_pair(std::string("Group"), std::string("0x7F000001")));
        }
        // Setting a QLineEdit's text from code emits textChanged just as typing does, so a pane
        // that took its own filling for an edit would be caught here.
        EXPECT_FALSE(Current().IsDirty());
        // An item without bytes can take no edit a save could write.
        for (const QLineEdit* edit : {title->NameEdit(), resource->GroupEdit(), resource->InstanceEdit()})
            EXPECT_EQ(edit->isReadOnly(), !c.editable) << edit->objectName().toStdString();
    }

    // With no item left, the number fields go back to a formatted zero, while the name and both
    // lists become empty.
    window->ClosePackage();
    Settle();
    EXPECT_EQ(title->NameEdit()->text(), "");
    EXPECT_EQ(resource->GroupEdit()->text(), "0x00000000");
    EXPECT_EQ(resource->InstanceEdit()->text(), "0x00000000");
    EXPECT_EQ(properties->List()->RowCount(), 0);
    EXPECT_EQ(header->List()->RowCount(), 0);
}

TEST_F(ItemInfoPanesTest, TypingGroupAndInstanceSetsTheItemAtEachKeystrokeAndRedrawsItsRow)
{
    Show(0x1001);
    // Taken before the typing, because RowOf(0x1001) would find nothing once the instance has
    // become 0xABCD.
    const int row = RowOf(0x1001);
    QSignalSpy redraws(&list->Model(), &QAbstractItemModel::dataChanged);
    QLineEdit* group = resource->GroupEdit();
    // Backspace on the selection empties the field, then "0x" leaves a prefix without digits.
    // Neither is refused: the group is 0 until the next key makes the text "0x1".
    group->selectAll();
    QTest::keyClick(group, Qt::Key_Backspace);
    QTest::keyClicks(group, "0x");
    Settle();
    EXPECT_EQ(Current().GetGroup(), 0u) << "an empty text and a lone prefix read as 0";
    QTest::keyClick(group, Qt::Key_1);
    Settle();
    EXPECT_EQ(Current().GetGroup(), 1u);
    EXPECT_TRUE(Current().IsDirty());
    EXPECT_EQ(list->CellText(row, 2), "0x00000001") << "the list shows the change before any save";
    ASSERT_FALSE(redraws.isEmpty());
    // Several keystrokes may have redrawn the row, so the last signal is read. Its argument 0 is
    // the top-left index of the changed cells.
    EXPECT_EQ(redraws.last().at(0).toModelIndex().row(), row);
    // The list shows the current item's values on its row, while the package keeps the old group.
    // Reading both tells a shown edit from a stored one.
    EXPECT_EQ(window->Package().GetItemAt(row)->GetGroup(), kGroup) << "the package's row waits for a save";

    QLineEdit* instance = resource->InstanceEdit();
    instance->selectAll();
    // Digits without a prefix are read as hexadecimal too, and the list pads the result to eight
    // digits.
    QTest::keyClicks(instance, "ABCD");
    Settle();
    EXPECT_EQ(Current().GetInstance(), 0xABCDu);
    EXPECT_EQ(list->CellText(row, 3), "0x0000ABCD");
}

TEST_F(ItemInfoPanesTest, TypingANameRenamesTheItemAndItsNameField)
{
    Show(0x1001);
    const int row = RowOf(0x1001);
    QLineEdit* name = title->NameEdit();
    name->selectAll();
    QTest::keyClicks(name, "Renamed");
    Settle();
    EXPECT_EQ(Current().GetName(), "Renamed");
    // The name is held twice, in the item and at the start of its bytes. A rename that reached
    // just one of them would show the new name but save the old, or the reverse.
    EXPECT_EQ(NameField(Current().GetData()), "Renamed");
    EXPECT_TRUE(Current().IsDirty());
    EXPECT_EQ(list->CellText(row, 0), "Renamed");
    EXPECT_EQ(title->Name(), "Renamed");
    // "Save List" heads a list with the name field's text.
    const auto* field = dynamic_cast<const WindowTextSource*>(CUtil::GetWnd(IDW_ITEM_NAME_EDIT).get());
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->WindowText(), "Renamed");
}

TEST_F(ItemInfoPanesTest, TheItemListsEditsInPlaceLandInThePanesAndTheCurrentItem)
{
    Show(0x1002);
    const int row = RowOf(0x1002);
    app::ItemListModel& model = list->Model();
    // Writing through the model with EditRole is what a cell editor does when it closes, so no
    // editor needs to be opened here.
    model.setData(model.index(row, 0), "Listed", Qt::EditRole);
    model.setData(model.index(row, 2), "0x7F0000AA", Qt::EditRole);
    model.setData(model.index(row, 3), "2002", Qt::EditRole);
    Settle();
    EXPECT_EQ(title->NameEdit()->text(), "Listed");
    EXPECT_EQ(NameField(Current().GetData()), "Listed");
    EXPECT_EQ(resource->GroupEdit()->text(), "0x7F0000AA");
    // The pane keeps the text as the list sent it, without prefix or padding, whereas the list
    // formats the number: "2002" here, "0x00002002" in the cell below.
    EXPECT_EQ(resource->InstanceEdit()->text(), "2002");
    EXPECT_EQ(Current().GetGroup(), 0x7F0000AAu);
    EXPECT_EQ(Current().GetInstance(), 0x2002u);
    EXPECT_TRUE(Current().IsDirty());
    for (const auto& [column, text] : {std::pair{0, "Listed"}, std::pair{2, "0x7F0000AA"}, std::pair{3, "0x00002002"}})
        EXPECT_EQ(list->CellText(row, column), text) << column;
}

TEST_F(ItemInfoPanesTest, ALongNameFromTheListWarnsOnceAndTheFieldKeepsWhatFits)
{
    // Created before the rename so that the warning box is recorded here and can be counted
    // afterwards.
    testsupport::ScriptedInteraction port;
    Show(0x1001);
    // Seventy characters do not fit a 64-byte field that must end in a zero, so 63 are kept and
    // the last seven are dropped.
    const std::string longName(70, 'n');
    list->Model().setData(list->Model().index(RowOf(0x1001), 0), QString::fromStdString(longName), Qt::EditRole);
    Settle();
    ASSERT_EQ(port.Boxes().size(), 1u) << "the rename runs once";
    EXPECT_EQ(port.Boxes()[0].text, "Please enter no more than 63 characters");
    // The type value may hold other flags beside the icon, so it is masked before the comparison.
    EXPECT_EQ(port.Boxes()[0].type & MB_ICONWARNING, static_cast<unsigned>(MB_ICONWARNING));
    // NameField would return 64 characters if the closing zero had been overwritten, so a length
    // of 63 also proves that the zero is there.
    EXPECT_EQ(NameField(Current().GetData()), std::string(63, 'n'));
    EXPECT_TRUE(Current().IsDirty());
}

TEST_F(ItemInfoPanesTest, ARefusedTextOrAnEmptyOneChangesNothing)
{
    Show(0x1001);
    const int row = RowOf(0x1001);
    // Made after Show, so that the redraws of listing and selecting the item are not counted.
    QSignalSpy redraws(&list->Model(), &QAbstractItemModel::dataChanged);
    // Typed over the whole field, and sent by the list.
    resource->GroupEdit()->selectAll();
    // The key replaces the selected text, leaving "g", which is no hexadecimal number.
    QTest::keyClicks(resource->GroupEdit(), "g");
    // Nine hexadecimal digits exceed 32 bits. The text is refused as a whole rather than cut to
    // the digits that fit.
    list->Model().setData(list->Model().index(row, 3), "12345678A", Qt::EditRole);
    // An empty text that arrives by message is ignored, unlike a field emptied by typing, which
    // reads as 0. Both messages are queued, so nothing happens until Settle.
    CUtil::PostMessageText(CUtil::GetWnd(IDW_RESOURCE_EDIT), UWM_SET_FIELD_TEXT, 0, "");
    CUtil::PostMessageText(CUtil::GetWnd(IDW_ITEM_VIEW_TITLE), UWM_SET_FIELD_TEXT, 0, "");
    Settle();
    EXPECT_EQ(Current().GetGroup(), kGroup);
    EXPECT_EQ(Current().GetInstance(), 0x1001u);
    EXPECT_EQ(Current().GetName(), "Main");
    EXPECT_FALSE(Current().IsDirty());
    EXPECT_TRUE(redraws.isEmpty());
    EXPECT_EQ(window->PaneText(0), "Please enter a positive integer.") << "the refusal says why";
    EXPECT_EQ(title->NameEdit()->text(), "Main");
    EXPECT_EQ(resource->GroupEdit()->text(), "g") << "the field keeps what was typed";
}

// A type without a name field: the name box takes no typing, since nothing would store it.
TEST_F(ItemInfoPanesTest, ANameOnATypeWithoutANameFieldTakesNoTyping)
{
    Show(0x1004);
    // Copied into a vector of its own, so that a change to the item's bytes could not reach the
    // copy it is compared with.
    const auto before = std::vector<std::uint8_t>(Current().GetData().begin(), Current().GetData().end());
    const QString shown = title->NameEdit()->text();
    EXPECT_TRUE(title->NameEdit()->isReadOnly());
    QTest::keyClicks(title->NameEdit(), "X");
    Settle();
    EXPECT_EQ(title->NameEdit()->text(), shown);
    EXPECT_FALSE(Current().IsDirty());
    EXPECT_FALSE(Current().HasChangeNotWritten());
    EXPECT_EQ(std::vector<std::uint8_t>(Current().GetData().begin(), Current().GetData().end()), before);
}

TEST_F(ItemInfoPanesTest, AnEditIsSavedWithTheItem)
{
    testsupport::ScriptedInteraction port;
    Show(0x1001);
    resource->InstanceEdit()->selectAll();
    QTest::keyClicks(resource->InstanceEdit(), "77");
    // Nothing is selected here. QLineEdit leaves the cursor at the end of a text set from code, so
    // the key appends and "Main" becomes "Main2".
    QTest::keyClicks(title->NameEdit(), "2");
    window->RunCommand(app::cmd::ITEM_SAVE);
    Settle();
    // A second PackFile opens the path again, so the checks read what reached the disk and not the
    // window's memory.
    PackFile reread;
    reread.DisableProgress();
    ASSERT_TRUE(reread.OpenPackage(path, false));
    // Still four items: the save replaced the edited one instead of adding a fifth under the new
    // instance.
    ASSERT_EQ(reread.LoadAllItems(0, 0, 0, 0, false), 4);
    // Without this flag the loop would pass silently if no item of the type had survived the save.
    bool found = false;
    for (int row = 0; row < reread.GetRowCount(); ++row) {
        const PackItem* item = reread.GetItemAt(row);
        if (item->GetType() == kBHAV) {
            found = true;
            EXPECT_EQ(item->GetInstance(), 0x77u);
            EXPECT_EQ(item->GetName(), "Main2");
        }
    }
    EXPECT_TRUE(found);
}

TEST_F(ItemInfoPanesTest, TheHeaderPaneShowsTheRowsOfTheLastLoad)
{
    struct Case {
        std::uint32_t minor;
        const char* indexSize;
    };
    // The program offers to rewrite a 20-byte index when it opens one; here it is shown as it is.
    PackFile::SetPackageFixer({});
    // Restoring in a destructor also covers the early return of a failed ASSERT.
    struct Reinstall {
        ~Reinstall() { InstallPackageFixer(); }
    } reinstall;
    // With a single item the index size equals the size of one entry: 0x14 is 20 bytes for minor
    // version 1, and 0x18 is 24 bytes for version 2.
    for (const Case c : {Case{1, "0x00000014"}, Case{2, "0x00000018"}}) {
        SCOPED_TRACE(c.minor);
        const std::string file = Path("index" + std::to_string(c.minor) + ".package");
        ASSERT_TRUE(PackageBuilder().IndexMinorVersion(c.minor).Add(kBHAV, 1, 2, Named("One", 4)).WriteTo(file));
        Load(file);
        const auto rows = Rows(*header->List());
        // The count is the same after the second load, so the rows are replaced and not appended.
        ASSERT_EQ(rows.size(), 19u);
        EXPECT_EQ(rows[0], std::make_pair(std::string("File name"), file));
        EXPECT_EQ(rows[10], std::make_pair(std::string("Item count"), std::string("0x00000001")));
        EXPECT_EQ(rows[12], std::make_pair(std::string("Index size"), std::string(c.indexSize)));
        EXPECT_EQ(rows[13], std::make_pair(std::string("Index Version"), CUtil::FormatText("0x%08X", c.minor)));
        EXPECT_EQ(header->List()->item(0, 0)->checkState(), Qt::Unchecked) << "each row has its check box";
    }
}

TEST_F(ItemInfoPanesTest, TheDefaultListFillsItsWidthAndNamesTheClickedCell)
{
    EXPECT_NE(CUtil::GetWnd(IDW_DEFAULT_LIST_CTRL), nullptr);
    app::ItemView pane; // on its own, to be sized freely
    app::ReportList& table = *pane.List();
    std::vector<int> widths;
    for (int column = 0; column < 4; ++column)
        widths.push_back(table.columnWidth(column));
    EXPECT_EQ(widths, (std::vector<int>{300, 500, 50, 50}));

    // The first three columns take 300 + 500 + 50 = 850 pixels, and the fourth grows to whatever
    // the viewport has beyond them.
    pane.resize(1200, 300);
    pane.show();
    Settle();
    const int wide = table.columnWidth(3);
    EXPECT_GT(wide, 50);
    EXPECT_EQ(300 + 500 + 50 + wide, table.viewport()->width()) << "column 3 takes the rest";
    // At 600 pixels there is less room than those 850, so nothing is left to hand out and column 3
    // keeps its last width.
    pane.resize(600, 300);
    Settle();
    EXPECT_EQ(table.columnWidth(3), wide) << "a narrower list keeps its columns";

    // Nothing in the program fills it; rows put in here show what a click reports.
    table.SetRows({{"a", "b"}, {"c", "d"}, {"e", "f"}, {"g", "h"}, {"i", "j"}});
    // Row 4, column 2 has no text, since the rows hold two cells each, yet a click there still
    // reports its place. Both numbers count from 0.
    const QRect cell = table.visualRect(table.model()->index(4, 2));
    QTest::mouseClick(table.viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    Settle();
    EXPECT_EQ(window->PaneText(2), "Ln 4");
    EXPECT_EQ(window->PaneText(3), "Col 2");
}

TEST_F(ItemInfoPanesTest, TheDefaultListsPopupSavesThatListAndItWritesNothing)
{
    testsupport::ScriptedInteraction port; // a file chooser would fail the test: nothing is asked
    app::ReportList& table = *defaults->List();
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), table.viewport()->mapToGlobal(QPoint(5, 5)));
    // sendEvent returns while the popup is still open, which lets the test inspect and trigger it.
    // A menu run in an event loop of its own would block here.
    QCoreApplication::sendEvent(table.viewport(), &event);
    const auto printing = std::dynamic_pointer_cast<ListSource>(CUtil::GetWnd(IDW_PRINTING_LIST));
    ASSERT_NE(printing, nullptr);
    // The right click must leave the clicked list registered for printing. Its id tells it from
    // the other lists of the window.
    EXPECT_EQ(printing->ListId(), IDW_DEFAULT_LIST_CTRL);
    QMenu* popup = window->ListMenu();
    ASSERT_TRUE(popup->isVisible());
    ASSERT_EQ(popup->actions().size(), 1);
    EXPECT_EQ(popup->actions()[0]->text(), "Save List (&T)");
    popup->actions()[0]->trigger();
    // Triggering an action from code does not close its menu, so it is closed by hand.
    popup->close();
    EXPECT_TRUE(port.FileChoices().empty());
}

// The panes with a tree of a package that holds a tree and its text list, saved for a look.
TEST_F(ItemInfoPanesTest, PicturesOfThePanesWithATreeShown)
{
    LoadBuilt("tree-and-strings.package", testsupport::TreeAndStringsPackage());
    QTreeWidgetItem* bhavNode = nullptr;
    // The walk goes down from the root through two levels to the type nodes. A missing root ends
    // it at once and is reported by the assertion below instead of a crash.
    for (int c = 0; Root() && c < Root()->childCount(); ++c)
        for (int g = 0; g < Root()->child(c)->childCount(); ++g) {
            QTreeWidgetItem* group = Root()->child(c)->child(g);
            // The group is chosen before its children are counted, so that type nodes filled in by
            // the choice are seen.
            Choose(group);
            for (int t = 0; t < group->childCount() && !bhavNode; ++t)
                if (app::TreeViewPane::NodeData(group->child(t)) == kBHAV)
                    bhavNode = group->child(t);
            if (bhavNode)
                break;
        }
    ASSERT_NE(bhavNode, nullptr);
    Choose(bhavNode);
    ASSERT_GT(list->Model().rowCount(), 0);
    SelectRow(0);
    Settle();
    ASSERT_TRUE(Current().HasData());
    window->resize(1100, 760);
    window->show();
    const QString artifacts = QStringLiteral(MORVEK_ARTIFACTS);
    // Saving a picture does not create missing folders, so the folder must exist before the first
    // grab.
    QDir().mkpath(artifacts);
    auto* editorTabs = window->GetChildFrame(app::MainWindow::FRAME_EDITOR)->FindTabWindow(IDW_EDITOR_TABS);
    auto* resourceTabs = window->GetChildFrame(app::MainWindow::FRAME_EDITOR)->FindTabWindow(IDW_RESOURCE_TABS);
    ASSERT_TRUE(editorTabs && resourceTabs);
    editorTabs->SelectTab(2);
    resourceTabs->SelectTab(0);
    // Each change of tab is settled before the grab, so that the picture shows the new page laid
    // out and filled.
    Settle();
    EXPECT_TRUE(window->grab().save(artifacts + "/item-panes-item.png"));
    resourceTabs->SelectTab(1);
    Settle();
    EXPECT_TRUE(window->grab().save(artifacts + "/item-panes-file.png"));
    editorTabs->SelectTab(1);
    Settle();
    EXPECT_TRUE(window->grab().save(artifacts + "/item-panes-hexa.png"));
    editorTabs->SelectTab(0);
    window->GetChildFrame(app::MainWindow::FRAME_EDITOR)->FindTabWindow(IDW_PLUGIN_TABS)->SelectTab(0);
    Settle();
    EXPECT_TRUE(window->grab().save(artifacts + "/item-panes-title-and-default-list.png"));
    window->hide();
}

} // namespace
