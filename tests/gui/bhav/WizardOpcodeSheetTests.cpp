// The opcode chooser: the rows of its four lists for a package with private trees, a semi-global
// group with labels and the global trees; a page filled only once shown; column clicks that
// always sort ascending as text; OK that writes the first selected row, or nothing; and the
// two callers, the instruction editor and the OBJf editor, run through the real sheet.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "app/ChildFrame.h"
#include "app/bhav/ItemEdit.h"
#include "app/bhav/OpcodeRows.h"
#include "app/bhav/WizardOpcodeSheet.h"
#include "app/editors/GridPanes.h"
#include "app/widgets/GridCells.h"
#include "app/widgets/OpcodeChooser.h"
#include "platform/UserInteraction.h"
#include "platform/WindowIds.h"
#include "platform/WindowMessages.h"
#include "platform/WindowRegistry.h"
#include "platform/gui/GuiThreadCall.h"
#include "resources/PackMap.h"
#include "resources/PackSys.h"
#include "tables/SemiBHavLabelTables.h"
#include "tests/gui/MainWindowFixture.h"
#include "tests/gui/TestApplication.h"
#include "tests/support/BhavBytes.h"
#include "tests/support/NestedStreamPackage.h"
#include "tests/support/PackageBuilder.h"
#include "tests/support/ScriptedInteraction.h"

namespace {

using app::OpcodeRow;
using testsupport::Settle;
using app::WizardOpcodeSheet;
using Rows = std::vector<OpcodeRow>;
using Bytes = std::vector<std::uint8_t>;

constexpr std::uint32_t kBHAV = 0x42484156;
constexpr std::uint32_t kOBJf = 0x4F424A66;
// The group whose private trees the "This Group" page lists in these tests.
constexpr std::uint32_t kGroup = 0x7F000001;
// Holds one tree in the same package, which must appear when every group is asked for and stay out
// of the list of kGroup.
constexpr std::uint32_t kOtherGroup = 0x7F000002;
constexpr std::uint32_t kKegGlobals = 0x7F38969E; // a semi-global group with a one-row table

// An OBJf of two entries, each guarded by nothing and performed by tree 0x1000.
Bytes TwoEntryObjf()
{
    // 64 bytes of name and 12 of header come before the entry count. With four bytes of count and
    // two entries of four bytes, the whole item has 76 + 4 + 8 = 88 bytes.
    Bytes objf(76, 0);
    // Appends a number low byte first in the given width: 0x1000 in two bytes becomes 0x00, 0x10.
    const auto put = [&objf](std::uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i)
            objf.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    };
    put(2, 4);
    // In each entry the guardian comes first and the action second, so the guardian of entry 1
    // starts at byte 76 + 4 + 4 = 84.
    for (int i = 0; i < 2; ++i) {
        put(0, 2);
        put(0x1000, 2);
    }
    return objf;
}

// The package of the tests: the group's trees stored out of instance order, a tree of another
// group and an OBJf.
testsupport::PackageBuilder Package()
{
    // The order of the calls is the order in the file, and the lists are expected to keep it:
    // 0x1010 stands before 0x1002. "Main" has two instructions, so that a test can change the
    // second and see the first left alone.
    testsupport::PackageBuilder builder;
    builder.Add(kBHAV, kGroup, 0x1000, testsupport::BhavTree("Main", {0x0002, 0x0002}))
        .Add(kBHAV, kGroup, 0x1010, testsupport::BhavTree("helper ten", {0x0002}))
        .Add(kOBJf, kGroup, 0x41, TwoEntryObjf())
        .Add(kBHAV, kOtherGroup, 0x1001, testsupport::BhavTree("Elsewhere", {0x0002}))
        .Add(kBHAV, kGroup, 0x1002, testsupport::BhavTree("Helper Two", {0x0002}));
    return builder;
}

// Hands the next sheet that opens modally to an action, once it is open.
class SheetAnswer {
public:
    // Has to be called before the code that opens the sheet, since that code blocks until the
    // sheet is closed. One call serves one sheet.
    void Next(std::function<void(WizardOpcodeSheet&)> action)
    {
        m_action = std::move(action);
        Poll();
    }

private:
    void Poll()
    {
        // Tied to this object: a poll still pending when the test ends goes with it.
        QTimer::singleShot(10, &m_context, [this] {
            // With no action waiting the polling ends here; the next call to Next starts it again.
            if (!m_action)
                return;
            // Another modal window, or none yet, gives null, and the polling goes on until a
            // chooser is in front.
            if (auto* sheet = qobject_cast<WizardOpcodeSheet*>(QApplication::activeModalWidget())) {
                // The action is taken out of the member before it runs. It may run the event loop
                // or call Next for a following sheet, and clearing the member afterwards would
                // throw such a new action away.
                const auto action = std::move(m_action);
                m_action = nullptr;
                action(*sheet);
                return;
            }
            Poll();
        });
    }

    // Empty when no sheet is awaited, which is also what stops the polling.
    std::function<void(WizardOpcodeSheet&)> m_action;
    QObject m_context;
};

// The name maps with the shipped global names and one semi-global table, written as the user
// would supply it.
class OpcodeChooserTest : public testsupport::GuiProfileTest {
protected:
    // The label file has to be on disk before the labels are loaded, and the label tables and name
    // maps have to be ready before a page fills its list from them.
    void SetUp() override
    {
        GuiProfileTest::SetUp();
        std::filesystem::create_directories(Path("data"));
        // The stream is a temporary, so it is closed at the end of this statement and the file is
        // complete when it is loaded. Its first line names the format and the table, and its
        // single row gives the label of tree 0x2000 in the group of kKegGlobals, with tabs between
        // the fields.
        std::ofstream(Path("data/") + tables::kSemiGlobalLabelsFile, std::ios::binary)
            << "MORVEK-GAMEDATA\t1\t" << tables::kSemiGlobalLabelsTable
            << "\n0x7F38969E\t0x2000\t0\tAnimation - Get Drink From Keg\n";
        tables::LoadSemiGlobalLabels();
        PackMap::BuildNameMaps();
        PackSys::ResetSharedPackages();
        packagePath = Path("objects.package");
        ASSERT_TRUE(Package().WriteTo(packagePath));
    }
    void TearDown() override
    {
        // The runner is shared by the whole process, so the one a test installed is taken away
        // even if the test ended early.
        platform::SetDialogRunner(nullptr);
        PackMap::ReleaseMaps();
        // Has to come before the labels are loaded again, because it is the missing file that
        // leaves the table empty.
        std::filesystem::remove_all(Path("data"));
        tables::LoadSemiGlobalLabels(); // no file: no semi-global table stays loaded
        PackSys::ResetSharedPackages();
        GuiProfileTest::TearDown();
    }
    // Reads both columns from top to bottom as the list shows them, so the result follows any
    // sorting done before.
    static Rows ListRows(const QTreeWidget* list)
    {
        Rows rows;
        for (int row = 0; row < list->topLevelItemCount(); ++row)
            rows.emplace_back(list->topLevelItem(row)->text(0).toStdString(),
                              list->topLevelItem(row)->text(1).toStdString());
        return rows;
    }
    // Clicks the title with the mouse as a user would, ten pixels into the column and halfway
    // down. The list has to be on screen, as the position comes from the header's layout.
    static void ClickTitle(QTreeWidget* list, int column)
    {
        QHeaderView* header = list->header();
        const QPoint at(header->sectionViewportPosition(column) + 10, header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        Settle();
    }
    // Replaces the selection with the rows that have these ids. The match is exact, so "0x1" does
    // not also pick "0x10". A failed assertion leaves this helper and not the calling test, which
    // goes on with the rows selected so far.
    static void SelectIds(QTreeWidget* list, const std::vector<QString>& ids)
    {
        list->clearSelection();
        for (const QString& id : ids) {
            const auto found = list->findItems(id, Qt::MatchExactly, 0);
            ASSERT_EQ(found.size(), 1) << id.toStdString();
            found.front()->setSelected(true);
        }
    }
    static void Save(QWidget& widget, const QString& name)
    {
        const QString artifacts = QStringLiteral(MORVEK_ARTIFACTS);
        QDir().mkpath(artifacts);
        EXPECT_TRUE(widget.grab().save(artifacts + "/" + name));
    }
    // Has to run before the Semi Global and This Group pages come to the front: a page reads these
    // fields when it fills its list, and it fills it once.
    void SetUpSheet(WizardOpcodeSheet& sheet) const
    {
        sheet.Semi()->m_dwSemiGroup = kKegGlobals;
        sheet.Priv()->m_dwGroup = kGroup;
        sheet.Priv()->m_strPackagePath = packagePath;
    }

    std::string packagePath;
};

TEST_F(OpcodeChooserTest, EachListHoldsItsTreesInFillingOrder)
{
    const Rows primitives = app::PrimitiveOpcodeRows();
    // Ids 0x0 to 0x7E without a gap, which makes 0x7E + 1 = 127 rows and lets a row be addressed
    // by its id.
    ASSERT_EQ(primitives.size(), 127u);
    EXPECT_EQ(primitives[0], OpcodeRow("0x0", "Sleep"));
    EXPECT_EQ(primitives[0x1A], OpcodeRow("0x1A", "Relationship"));
    EXPECT_EQ(primitives[0x7E], OpcodeRow("0x7E", "Lua"));

    const Rows globals = app::GlobalOpcodeRows();
    // 0x100 to 0x621 inclusive is 0x521 + 1 = 1314 rows, so the last has index 1313.
    ASSERT_EQ(globals.size(), 1314u);
    EXPECT_EQ(globals[0], OpcodeRow("0x100", "Balloon - Display Speech Balloon (w/X) of GUID"));
    EXPECT_EQ(globals[1313], OpcodeRow("0x621", "Enthusiasm - Boost (Absolute)"));

    struct SemiCase {
        std::uint32_t group;
        Rows rows;
    };
    // Every group without labels gives an empty list and not an error, whether the group is no
    // semi-global one at all or just has no table loaded.
    const SemiCase semis[] = {
        {kKegGlobals, {{"0x2000", "Animation - Get Drink From Keg"}}},
        {0, {}},
        {0x7FD46CD0, {}}, // the global group
        {0xFFFFFFFF, {}},
        {0x7F74C118, {}}, // a semi-global group whose labels the data folder lacks
    };
    for (const SemiCase& c : semis)
        EXPECT_EQ(app::SemiGlobalOpcodeRows(c.group), c.rows) << std::hex << c.group;

    struct PrivateCase {
        std::uint32_t group;
        std::string path;
        Rows rows;
    };
    // Group 0 stands for every group here and so brings in "Elsewhere" at its place in the file.
    // The OBJf is in neither list, because just trees are wanted. An unknown group and a file that
    // does not exist both give no rows.
    const PrivateCase privates[] = {
        {kGroup, packagePath, {{"0x1000", "Main"}, {"0x1010", "helper ten"}, {"0x1002", "Helper Two"}}},
        {0,
         packagePath,
         {{"0x1000", "Main"}, {"0x1010", "helper ten"}, {"0x1001", "Elsewhere"}, {"0x1002", "Helper Two"}}},
        {0x7F000003, packagePath, {}},
        {kGroup, Path("missing.package"), {}},
        {kGroup, "", {}},
    };
    for (const PrivateCase& c : privates)
        EXPECT_EQ(app::PrivateOpcodeRows(c.group, c.path), c.rows) << std::hex << c.group << " " << c.path;
}

TEST_F(OpcodeChooserTest, PrivateTreesAreListedFromTheirNameFieldsWithoutDecodingTheWholeTrees)
{
    // Each tree's stream gives its name field but states one byte more than its codes make:
    // a tree decoded whole would fail, and its name is all the row needs.
    const testsupport::PackageBuilder builder = testsupport::NestedStreamPackage(3, 20);
    auto bytes = builder.Build();
    // An entry's compressed data starts with four bytes of stored size and two of signature, then
    // three bytes of unpacked size, high byte first. Byte 8 is the lowest of those, so adding one
    // makes the stated size one too large while the codes stay as they were.
    for (const testsupport::BuiltEntry& entry : builder.Entries())
        ++bytes[entry.offset + 8];
    const std::string path = Path("names.package");
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
    // Collects the message boxes, so that the last check can show that the reader had nothing to
    // complain about.
    testsupport::ScriptedInteraction port;
    EXPECT_EQ(app::PrivateOpcodeRows(testsupport::kNestedGroup, path),
              (Rows{{"0x1", "Tree 0"}, {"0x2", "Tree 1"}, {"0x3", "Tree 2"}}));
    EXPECT_TRUE(port.Boxes().empty());
}

TEST_F(OpcodeChooserTest, AFileThatIsNoPackageGivesAnEmptyListAndTheReaderSaysWhy)
{
    const std::string path = Path("not-a-package.package");
    std::ofstream(path, std::ios::binary) << "this is a text file, not a package";
    // Has to exist before the file is read, as it is what catches the warning box and keeps it
    // from waiting for a user.
    testsupport::ScriptedInteraction port;
    // The caller gets the same empty list as for a package without trees; the box is what tells
    // the two apart.
    EXPECT_EQ(app::PrivateOpcodeRows(kGroup, path), Rows{});
    ASSERT_EQ(port.Boxes().size(), 1u);
    EXPECT_EQ(port.Boxes()[0].text, "Warning - " + path +
                                        "\r\n\r\nFile is too tiny. This file is probably not a DBPF package or a "
                                        "broken file.");
}

TEST_F(OpcodeChooserTest, APageFillsItsListWhenFirstShownAndTheSheetOpensOnPrimitives)
{
    WizardOpcodeSheet sheet("Wizard: Opcode");
    // Done while no page has been shown yet, so the two pages of the item's groups find their
    // group and path when their turn comes.
    SetUpSheet(sheet);
    EXPECT_EQ(sheet.windowTitle(), "Wizard: Opcode");
    QStringList captions;
    for (int page = 0; page < sheet.Tabs()->count(); ++page)
        captions << sheet.Tabs()->tabText(page);
    EXPECT_EQ(captions, (QStringList{"Primitive", "Global", "Semi Global", "This Group"}));
    EXPECT_EQ(sheet.Tabs()->currentIndex(), WizardOpcodeSheet::PagePrim);
    // Checks all four pages before the sheet is shown. The columns are already there, while the
    // rows are not.
    for (int page = 0; page < WizardOpcodeSheet::PageCount; ++page) {
        const QTreeWidget* list = sheet.PageAt(page)->List();
        EXPECT_EQ(list->headerItem()->text(0), "Instance");
        EXPECT_EQ(list->headerItem()->text(1), "Name");
        EXPECT_EQ(list->columnWidth(0), 100);
        EXPECT_EQ(list->selectionMode(), QAbstractItemView::ExtendedSelection);
        EXPECT_EQ(list->topLevelItemCount(), 0) << "nothing is read before the sheet is shown";
    }

    sheet.show();
    Settle();
    EXPECT_EQ(sheet.Prim()->List()->topLevelItemCount(), 127);
    // The casts give the three page classes their common base, so that one loop can go over them.
    for (const app::WizardOpcodePage* page : {static_cast<app::WizardOpcodePage*>(sheet.Glob()),
                                              static_cast<app::WizardOpcodePage*>(sheet.Semi()),
                                              static_cast<app::WizardOpcodePage*>(sheet.Priv())})
        EXPECT_FALSE(page->IsFilled()) << "a page not brought to the front is not filled";
    Save(sheet, "opcode-chooser-primitive.png");

    // The two pages whose rows depend on the fields set by SetUpSheet. The expected order is that
    // of the file, with no sorting applied.
    const std::vector<std::pair<int, Rows>> expected = {
        {WizardOpcodeSheet::PageSemi, {{"0x2000", "Animation - Get Drink From Keg"}}},
        {WizardOpcodeSheet::PagePriv, {{"0x1000", "Main"}, {"0x1010", "helper ten"}, {"0x1002", "Helper Two"}}},
    };
    for (const auto& [page, rows] : expected) {
        // Bringing the page to the front is what fills it, and the events have to run before its
        // rows are read.
        sheet.Tabs()->setCurrentIndex(page);
        Settle();
        EXPECT_EQ(ListRows(sheet.PageAt(page)->List()), rows) << page;
    }
    Save(sheet, "opcode-chooser-this-group.png");
    sheet.Tabs()->setCurrentIndex(WizardOpcodeSheet::PageSemi);
    Settle();
    Save(sheet, "opcode-chooser-semi-global.png");
    sheet.Tabs()->setCurrentIndex(WizardOpcodeSheet::PageGlob);
    Settle();
    const Rows globals = ListRows(sheet.Glob()->List());
    ASSERT_EQ(globals.size(), 1314u);
    EXPECT_EQ(globals.front(), OpcodeRow("0x100", "Balloon - Display Speech Balloon (w/X) of GUID"));
    Save(sheet, "opcode-chooser-global.png");

    // A file changed after the page was filled is not read again: the list is filled once.
    ASSERT_TRUE(testsupport::PackageBuilder().Add(kBHAV, kGroup, 0x1FFF, testsupport::BhavTree("New", {2})).WriteTo(
        packagePath));
    sheet.Tabs()->setCurrentIndex(WizardOpcodeSheet::PagePriv);
    Settle();
    EXPECT_EQ(sheet.Priv()->List()->topLevelItemCount(), 3);
}

TEST_F(OpcodeChooserTest, AColumnClickAlwaysSortsAscendingAsTextIgnoringCase)
{
    WizardOpcodeSheet sheet("Wizard: Opcode");
    SetUpSheet(sheet);
    sheet.show();
    Settle();
    QTreeWidget* list = sheet.Prim()->List();
    ClickTitle(list, 0);
    // Reads the ids in the order now shown. It is called again after each click, so nothing is
    // kept from before the sort.
    const auto firstIds = [&list](int count) {
        QStringList ids;
        for (int row = 0; row < count; ++row)
            ids << list->topLevelItem(row)->text(0);
        return ids;
    };
    // The order of text and not of numbers: 0x10 to 0x1F come before 0x2, since the character "1"
    // sorts before "2".
    const QStringList textOrder = {"0x0", "0x1", "0x10", "0x11", "0x12", "0x13", "0x14", "0x15", "0x16",
                                   "0x17", "0x18", "0x19", "0x1A", "0x1B", "0x1C", "0x1D", "0x1E", "0x1F",
                                   "0x2", "0x20"};
    EXPECT_EQ(firstIds(20), textOrder);
    ClickTitle(list, 0);
    EXPECT_EQ(firstIds(20), textOrder) << "a second click sorts ascending again";
    // The place is the row's position when the list was filled, here 16 for 0x10, and sorting
    // moves the row without changing it.
    EXPECT_EQ(list->findItems("0x10", Qt::MatchExactly, 0).front()->data(0, Qt::UserRole).toInt(), 16)
        << "a row keeps its filling place as its data";

    sheet.Tabs()->setCurrentIndex(WizardOpcodeSheet::PagePriv);
    Settle();
    // By name without regard to case, and again ascending on a second click.
    const Rows byName = {{"0x1010", "helper ten"}, {"0x1002", "Helper Two"}, {"0x1000", "Main"}};
    ClickTitle(sheet.Priv()->List(), 1);
    EXPECT_EQ(ListRows(sheet.Priv()->List()), byName);
    ClickTitle(sheet.Priv()->List(), 1);
    EXPECT_EQ(ListRows(sheet.Priv()->List()), byName);
    ClickTitle(sheet.Priv()->List(), 0);
    // Here the text order is also the order of the numbers, as all three ids have the same length.
    EXPECT_EQ(ListRows(sheet.Priv()->List()),
              (Rows{{"0x1000", "Main"}, {"0x1002", "Helper Two"}, {"0x1010", "helper ten"}}));
}

// Topmost means the position on screen at the moment of OK, not the lowest id nor the row selected
// first.
TEST_F(OpcodeChooserTest, OkWritesTheTopmostSelectedRowOfThePageInFrontOrNothing)
{
    struct Case {
        const char* what;
        int page;
        int sortColumn; // -1: the filling order
        std::vector<QString> selected;
        bool withName;
        bool written;
        std::uint16_t opcode;
        std::string name;
    };
    // Where two rows are selected, the expected one follows from the order shown. 0x1010 is stored
    // above 0x1002 and so wins although its id is higher. After a sort as text 0x10 stands above
    // 0x2, while in the filling order 0x2 would have won. The rows with 0xBEEF and "before" expect
    // the caller's values to be left as they were.
    const Case cases[] = {
        {"the last primitive", WizardOpcodeSheet::PagePrim, -1, {"0x7E"}, true, true, 0x007E, "Lua"},
        {"the last global tree", WizardOpcodeSheet::PageGlob, -1, {"0x621"}, true, true, 0x0621,
         "Enthusiasm - Boost (Absolute)"},
        {"a semi-global tree", WizardOpcodeSheet::PageSemi, -1, {"0x2000"}, true, true, 0x2000,
         "Animation - Get Drink From Keg"},
        {"the upper of two private trees", WizardOpcodeSheet::PagePriv, -1, {"0x1002", "0x1010"}, true, true, 0x1010,
         "helper ten"},
        {"the upper of two once sorted as text", WizardOpcodeSheet::PagePrim, 0, {"0x10", "0x2"}, true, true, 0x0010,
         "Find Location For"},
        {"no name asked", WizardOpcodeSheet::PagePriv, -1, {"0x1002"}, false, true, 0x1002, "before"},
        {"nothing selected", WizardOpcodeSheet::PagePrim, -1, {}, true, false, 0xBEEF, "before"},
        {"nothing selected in front, rows behind", WizardOpcodeSheet::PageSemi, -1, {}, true, false, 0xBEEF, "before"},
    };
    for (const Case& c : cases) {
        // A new sheet for each case, since sorting and selection would otherwise carry over from
        // the one before.
        WizardOpcodeSheet sheet("Wizard: Opcode");
        SetUpSheet(sheet);
        // Start values that no case writes, so an untouched variable can be told from a written
        // one.
        std::uint16_t opcode = 0xBEEF;
        std::string name = "before";
        // The sheet writes through these pointers on OK, so the variables have to outlive that
        // call. The name is optional: without a pointer the opcode is written alone.
        sheet.m_pOpcode = &opcode;
        if (c.withName)
            sheet.m_pszName = &name;
        sheet.show();
        // The primitive page is in front right after show and therefore already filled, so a row
        // can be selected on it before the sheet moves on to another page.
        if (c.page == WizardOpcodeSheet::PageSemi && c.selected.empty()) {
            SelectIds(sheet.Prim()->List(), {"0x3"}); // a selection on a page behind does not count
        }
        sheet.Tabs()->setCurrentIndex(c.page);
        Settle();
        QTreeWidget* list = sheet.PageAt(c.page)->List();
        // Sorting comes before the selection, so that the case tests the order the user sees when
        // picking.
        if (c.sortColumn >= 0)
            ClickTitle(list, c.sortColumn);
        SelectIds(list, c.selected);
        sheet.OnBnClickedOk();
        // OK closes the sheet as accepted even when no row was selected. Written is what tells a
        // caller whether there is a result.
        EXPECT_EQ(sheet.result(), QDialog::Accepted) << c.what;
        EXPECT_EQ(sheet.Written(), c.written) << c.what;
        EXPECT_EQ(opcode, c.opcode) << c.what;
        EXPECT_EQ(name, c.name) << c.what;
    }

    // Without a place for the id, OK writes nothing at all.
    WizardOpcodeSheet sheet("Wizard: Opcode");
    std::string name = "before";
    sheet.m_pszName = &name;
    sheet.show();
    Settle();
    // A row is selected this time, so the missing opcode pointer is the one thing that can keep
    // the name from being written.
    SelectIds(sheet.Prim()->List(), {"0x2"});
    sheet.OnBnClickedOk();
    EXPECT_EQ(sheet.result(), QDialog::Accepted);
    EXPECT_FALSE(sheet.Written());
    EXPECT_EQ(name, "before");
}

TEST_F(OpcodeChooserTest, TheChooserShowsTheItemsGroupsOnlyWhenItHasDataAndAnswersWhatWasPicked)
{
    // Run shows its sheet through this runner, so it has to be installed before the first request.
    platform::InstallGuiDialogRunner(qApp);
    SheetAnswer answer;
    // The counts start at -1, which no list can have, so a sheet that was never looked at is not
    // taken for one with empty lists.
    struct Seen {
        QString title;
        int semiRows = -1;
        int privateRows = -1;
    };
    Seen seen;
    // Looks at both pages of the item's groups, then ends on the page with the id selected
    // (none: OK with nothing selected; a negative page: Cancel).
    const auto pick = [&seen](int page, const QString& id) {
        return [&seen, page, id](WizardOpcodeSheet& sheet) {
            seen.title = sheet.windowTitle();
            // Both pages have to come to the front once, or their lists would be empty for want of
            // filling and the counts would say nothing.
            for (const int look : {WizardOpcodeSheet::PageSemi, WizardOpcodeSheet::PagePriv}) {
                sheet.Tabs()->setCurrentIndex(look);
                Settle();
            }
            seen.semiRows = sheet.Semi()->List()->topLevelItemCount();
            seen.privateRows = sheet.Priv()->List()->topLevelItemCount();
            // A negative page stands for Cancel. The sheet is closed here at once, with no page or
            // row chosen.
            if (page < 0) {
                sheet.reject();
                return;
            }
            sheet.Tabs()->setCurrentIndex(page);
            Settle();
            if (!id.isEmpty())
                SelectIds(sheet.PageAt(page)->List(), {id});
            sheet.OnBnClickedOk();
        };
    };
    struct Case {
        const char* what;
        bool hasItem;
        int page;
        QString id;
        int semiRows;
        int privateRows;
        bool accepted;
        bool picked;
        std::uint16_t treeId;
        std::string name;
    };
    // OK with nothing selected and Cancel both give no pick, a tree id of 0 and no name; they
    // differ in accepted. A caller therefore has to look at picked before it uses the id.
    const Case cases[] = {
        {"a private tree", true, WizardOpcodeSheet::PagePriv, "0x1002", 1, 3, true, true, 0x1002, "Helper Two"},
        {"no item: the item's groups are not shown", false, WizardOpcodeSheet::PagePrim, "0x7E", 0, 0, true, true,
         0x007E, "Lua"},
        {"OK with nothing selected", true, WizardOpcodeSheet::PageSemi, "", 1, 3, true, false, 0, ""},
        {"Cancel", true, -1, "", 1, 3, false, false, 0, ""},
    };
    for (const Case& c : cases) {
        // Cleared for each case, so that counts from the sheet before cannot satisfy the checks of
        // a sheet that did not open.
        seen = {};
        // The group, path and semi-global group are filled in even when hasItem is false. The zero
        // rows expected for that case thus come from the flag and not from missing data.
        const app::OpcodeRequest request{"Wizard: Opcode", c.hasItem, kGroup, packagePath, kKegGlobals, 0x1234};
        // Set up before Run, which returns only after the action has closed the sheet.
        answer.Next(pick(c.page, c.id));
        const app::OpcodeChoice choice = WizardOpcodeSheet::Run(request);
        EXPECT_EQ(seen.title, "Wizard: Opcode") << c.what;
        EXPECT_EQ(seen.semiRows, c.semiRows) << c.what;
        EXPECT_EQ(seen.privateRows, c.privateRows) << c.what;
        EXPECT_EQ(choice.accepted, c.accepted) << c.what;
        EXPECT_EQ(choice.picked, c.picked) << c.what;
        EXPECT_EQ(choice.treeId, c.treeId) << c.what;
        EXPECT_EQ(choice.name, c.name) << c.what;
    }
}

// ---- The callers, through the sheet the program installs ----

class OpcodeCallersTest : public testsupport::MainWindowTest {
protected:
    // The runner and the chooser are installed before anything is clicked, since both editors open
    // the sheet through them. The package is written before Load reads it into the window, which
    // is by then large enough to lay out its panes.
    void SetUp() override
    {
        MainWindowTest::SetUp();
        platform::InstallGuiDialogRunner(qApp);
        app::InstallOpcodeChooser();
        app::PostInitialLayoutState();
        path = Path("objects.package");
        ASSERT_TRUE(Package().WriteTo(path));
        window->resize(1400, 900);
        window->show();
        Load(path);
    }
    void TearDown() override
    {
        // The chooser and the runner are shared by the whole process, so both are taken back while
        // the window they were used from still exists.
        app::SetOpcodeChooser({});
        platform::SetDialogRunner(nullptr);
        // The window may be missing if SetUp stopped early, and TearDown runs even then.
        if (window)
            window->hide();
        MainWindowTest::TearDown();
    }
    // On the "This Group" page, the row of the tree, then OK; no tree: OK with nothing selected.
    static std::function<void(WizardOpcodeSheet&)> PickPrivate(const QString& id)
    {
        return [id](WizardOpcodeSheet& sheet) {
            sheet.Tabs()->setCurrentIndex(WizardOpcodeSheet::PagePriv);
            Settle();
            if (!id.isEmpty())
                sheet.Priv()->List()->findItems(id, Qt::MatchExactly, 0).front()->setSelected(true);
            sheet.OnBnClickedOk();
        };
    }
    PackItemTemp& Current() { return window->CurrentItem(); }
    // A copy of the current bytes, so that a snapshot taken before an action can be compared with
    // the item after it.
    Bytes Item() { return {Current().GetData().begin(), Current().GetData().end()}; }

    std::string path;
    SheetAnswer answer;
};

TEST_F(OpcodeCallersTest, TheChosenTreeBecomesTheInstructionsOpcodeAndOkWithNothingPickedWritesNothing)
{
    auto* editor = window->findChild<app::ItemEdit*>();
    ASSERT_NE(editor, nullptr);
    ShowListedItem(kGroup, kBHAV, 0x1000);
    // Selects instruction 1, the second one, through the message that the item editor listens to.
    // The first instruction has the same opcode, and the comparisons of the whole item below show
    // that it is not the one changed.
    CUtil::SendMessageToWnd(CUtil::GetWnd(platform::IDW_ITEM_EDIT), platform::UWM_BHAV_SELECT_NODE, 0,
                            platform::PackIndex(1).lParam);
    Settle();
    const Bytes original = Item();
    // The 76 bytes of name and header and the 23 bytes of the first instruction come before the
    // second, so its opcode starts at byte 99, low byte first.
    constexpr std::size_t kSecondOpcode = 76 + 23;
    ASSERT_EQ(original[kSecondOpcode], 0x02);

    // OK with no row selected: the instruction keeps its opcode, and the status bar says so.
    answer.Next(PickPrivate({}));
    editor->Button(app::ItemEdit::IDC_OPCODE_WIZARD)->click();
    Settle();
    EXPECT_EQ(Item(), original);
    EXPECT_FALSE(Current().IsDirty());
    EXPECT_EQ(editor->Edit(app::ItemEdit::IDC_OPCODE)->text(), "0002");
    EXPECT_EQ(window->PaneText(0).toStdString(),
              "No opcode was selected in the chooser, so the instruction is left unchanged.");

    // Cancel after a row was picked: nothing either.
    answer.Next([](WizardOpcodeSheet& sheet) {
        // The primitive page is in front when the sheet opens, so its rows are there without
        // changing pages. A row is selected so that the test is about Cancel and not about an
        // empty selection.
        sheet.Prim()->List()->topLevelItem(5)->setSelected(true);
        sheet.reject();
    });
    editor->Button(app::ItemEdit::IDC_OPCODE_WIZARD)->click();
    Settle();
    EXPECT_EQ(Item(), original);

    // A private tree picked: it becomes the second instruction's opcode.
    answer.Next(PickPrivate("0x1010"));
    editor->Button(app::ItemEdit::IDC_OPCODE_WIZARD)->click();
    Settle();
    // Compares the whole item, with the two opcode bytes as the one difference. Both are 0x10,
    // since the tree is 0x1010.
    Bytes expected = original;
    expected[kSecondOpcode] = 0x10;
    expected[kSecondOpcode + 1] = 0x10;
    EXPECT_EQ(Item(), expected);
    EXPECT_EQ(editor->Edit(app::ItemEdit::IDC_OPCODE)->text(), "1010");
}

TEST_F(OpcodeCallersTest, TheChosenTreeGoesIntoTheObjfCellAndOkWithNothingPickedLeavesTheCell)
{
    auto* grid = window->findChild<app::PluginOBJfList*>();
    auto* editor = window->findChild<app::PluginOBJfEdit*>();
    ASSERT_TRUE(grid && editor);
    ShowListedItem(kGroup, kOBJf, 0x41);
    const Bytes original = Item();
    // Confirms the layout that the byte positions below are counted from.
    ASSERT_EQ(original.size(), 88u);
    // The Guardian cell of the second entry.
    grid->Grid()->resize(1200, 800);
    // Row 2 of the grid is the second entry, so the first entry is in row 1. The larger grid above
    // makes room for the cell, because the click needs a position inside the visible part.
    const QRect cell = grid->Grid()->visualRect(grid->Grid()->Model().index(2, 2));
    QTest::mouseClick(grid->Grid()->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    Settle();
    // Makes sure that the click landed on the intended cell, since PickBhav takes no cell and
    // works on the selected one.
    ASSERT_EQ(grid->GetSelectedRow(), 2);
    ASSERT_EQ(grid->GetSelectedColumn(), 2);

    answer.Next(PickPrivate({}));
    editor->PickBhav();
    Settle();
    // Nothing picked must leave the guardian at its stored value, and the item must not count as
    // changed.
    EXPECT_EQ(Item(), original);
    EXPECT_FALSE(Current().IsDirty());
    EXPECT_EQ(window->PaneText(0).toStdString(), "No tree was selected in the chooser, so the cell is left unchanged.");

    answer.Next(PickPrivate("0x1002"));
    editor->PickBhav();
    Settle();
    Bytes expected = original;
    expected[84] = 0x02; // entry 1's guardian, 0x1002
    expected[85] = 0x10;
    // The first entry and both actions are part of the comparison, so a tree written into the
    // wrong field would be noticed.
    EXPECT_EQ(Item(), expected);
    // The cell shows the id followed by more text, so just its start is checked: rfind from
    // position 0 gives 0 when the text begins with "0x1002 ".
    EXPECT_EQ(grid->Cells().GetItemText(2, 2).rfind("0x1002 ", 0), 0u) << grid->Cells().GetItemText(2, 2);

    // Once more with nothing picked: the cell keeps the tree just picked, not tree 0.
    answer.Next(PickPrivate({}));
    editor->PickBhav();
    Settle();
    // By now the cell holds 0x1002, so writing the empty choice's id of 0 would show here, while
    // in the first check it would have matched the guardian of 0 that was already there.
    EXPECT_EQ(Item(), expected);
}

} // namespace
