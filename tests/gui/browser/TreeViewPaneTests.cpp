// The package tree of the Editor frame with its two walks on worker threads: the load that
// builds the categories and groups, the fill that adds a group's types or lists a type's rows,
// the guard that keeps commands off the package meanwhile, a stopped task, the save offered
// before the current item goes, and the popups.
#include <gtest/gtest.h>

#include <QAction>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QDir>
#include <QHeaderView>
#include <QMenu>

#include <algorithm>
#include <chrono>
#include <map>
#include <cstring>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/ChildFrame.h"
#include "app/browser/PackTreeTasks.h"
#include "app/browser/ItemListPane.h"
#include "app/widgets/ListSource.h"
#include "app/MainWindow.h"
#include "app/RecentFiles.h"
#include "app/browser/TreeViewPane.h"
#include "core/writing/PackFile.h"
#include "core/package/PackItem.h"
#include "core/writing/PackItemTemp.h"
#include "core/util/TaskStop.h"
#include "platform/MessageBox.h"
#include "platform/WindowIds.h"
#include "platform/WindowMessages.h"
#include "platform/WindowRegistry.h"
#include "platform/gui/QtWindowTarget.h"
#include "core/format/RefPack.h"
#include "tests/gui/MainWindowFixture.h"
#include "tests/gui/TestApplication.h"
#include "tests/support/Corpus.h"
#include "tests/support/NestedStreamPackage.h"
#include "tests/support/PackageBuilder.h"
#include "tests/support/RefPackWriter.h"
#include "tests/support/ScriptedInteraction.h"
#include "tests/support/StuckReaderFifo.h"
#include "tests/support/SharedBlockPackage.h"
#include "tests/support/TestBytes.h"

namespace {

using namespace platform;
using testsupport::PackageBuilder;

constexpr std::uint32_t kBhav = 0x42484156;
constexpr std::uint32_t kStr = 0x53545223;
constexpr std::uint32_t kGlobal = 0x7FD46CD0;

// An item whose name (its first 64 bytes) is name, then a few bytes of its own.
std::vector<std::uint8_t> Named(const std::string& name, std::uint8_t tail = 7)
{
    std::vector<std::uint8_t> bytes(name.begin(), name.end());
    bytes.resize(64, 0);
    bytes.push_back(tail);
    bytes.push_back(static_cast<std::uint8_t>(tail + 1));
    return bytes;
}

QStringList ChildTexts(const QTreeWidgetItem* node)
{
    QStringList texts;
    for (int i = 0; node && i < node->childCount(); ++i)
        texts << node->child(i)->text(0);
    return texts;
}

class TreeViewPaneTest : public testsupport::MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        path = Path("tree.package");
        ASSERT_TRUE(PackageBuilder()
                        .Add(kBhav, kGlobal, 0x1001, Named("Main"))
                        .Add(kStr, kGlobal, 0x80, Named("Strings"))
                        .Add(kBhav, 0x7F000001, 0x1003, Named("Charlie"))
                        .Add(kBhav, 0x7F000001, 0x1002, Named("bravo"))
                        .Add(kBhav, 0x7F000001, 0x1004, Named("Alpha"))
                        .Add(kStr, 0x7F000002, 0x81, Named("Labels"))
                        .WriteTo(path));
    }
    QTreeWidgetItem* UnknownCategory() const
    {
        for (int i = 0; Root() && i < Root()->childCount(); ++i)
            if (app::TreeViewPane::NodeData(Root()->child(i)) == 0xCCCCCCCC)
                return Root()->child(i);
        return nullptr;
    }

    std::string path;
};

TEST_F(TreeViewPaneTest, BeforeAnyPackageTheTreeShowsOnlyAllItems)
{
    ASSERT_EQ(tree->topLevelItemCount(), 1);
    EXPECT_EQ(Root()->text(0), "All Items");
    EXPECT_EQ(app::TreeViewPane::NodeData(Root()), 1u);
    EXPECT_EQ(Root()->childCount(), 0);
}

TEST_F(TreeViewPaneTest, LoadingBuildsTheCategoriesAndGroupsWithTheirCounts)
{
    Load(path);
    ASSERT_EQ(tree->topLevelItemCount(), 1);
    EXPECT_EQ(Root()->text(0).toStdString(), path);
    EXPECT_TRUE(Root()->isExpanded());
    // Sorted by text: "*All Groups" first; the global group is its own category; the two groups
    // without a name share the unknown category, each listed once however many entries it has.
    EXPECT_EQ(ChildTexts(Root()),
              (QStringList{"*All Groups", "Unknown Group (0x7FD46CD0) (1)", "Unknown Group (2)"}));
    EXPECT_EQ(ChildTexts(Root()->child(0)), QStringList{"*All Groups (6)"});
    EXPECT_EQ(ChildTexts(UnknownCategory()),
              (QStringList{"Unknown Group (0x7F000001)", "Unknown Group (0x7F000002)"}));
    EXPECT_EQ(app::TreeViewPane::NodeData(UnknownCategory()), 0xCCCCCCCCu);
    EXPECT_EQ(app::TreeViewPane::NodeData(UnknownCategory()->child(1)), 0x7F000002u);
    EXPECT_FALSE(Root()->child(1)->icon(0).isNull());

    const std::vector<int> seen = Codes();
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.front(), PROGRESS_START);
    EXPECT_EQ(seen.back(), PROGRESS_END);
    EXPECT_TRUE(tree->isEnabled());
    EXPECT_TRUE(list->isEnabled());
    EXPECT_EQ(window->CurrentPath(), path) << "the title and the recent files hear of the path";
    EXPECT_EQ(recent.Entry(0), path);
}

TEST_F(TreeViewPaneTest, AGroupGetsItsTypesAndATypeListsItsItemsOnceTheyAreAllLoaded)
{
    Load(path);
    QTreeWidgetItem* group = UnknownCategory()->child(0);
    Choose(group);
    ASSERT_EQ(group->childCount(), 1);
    EXPECT_EQ(app::TreeViewPane::NodeData(group->child(0)), kBhav);
    EXPECT_TRUE(group->child(0)->text(0).endsWith(" (3)")) << group->child(0)->text(0).toStdString();
    EXPECT_EQ(list->Model().rowCount(), 0) << "a group lists nothing";

    Choose(group->child(0));
    ASSERT_EQ(list->Model().rowCount(), 3);
    EXPECT_EQ(list->CellText(0, 0), "Charlie");
    EXPECT_EQ(list->CellText(2, 3), "0x00001004");
    EXPECT_EQ(list->CellText(1, 6), "1");

    // Chosen again, the group keeps one child per type and empties the list.
    Choose(group);
    EXPECT_EQ(group->childCount(), 1);
    EXPECT_EQ(list->Model().rowCount(), 0);
    EXPECT_EQ(window->Package().GetRowCount(), 0);
}

TEST_F(TreeViewPaneTest, APackageWhoseNameIsNotUtf8ListsTheTypesOfAGroup)
{
    // A Latin-1 e acute, as archives made on Windows name their files.
    const std::string latin1 = std::filesystem::path(path).parent_path().string() + "/Caf\xE9.package";
    ASSERT_TRUE(std::filesystem::copy_file(path, latin1));
    Load(latin1);
    ASSERT_NE(UnknownCategory(), nullptr);
    EXPECT_EQ(tree->GetRootText(), latin1);
    QTreeWidgetItem* group = UnknownCategory()->child(0);
    Choose(group);
    ASSERT_EQ(group->childCount(), 1);
    EXPECT_EQ(app::TreeViewPane::NodeData(group->child(0)), kBhav);
    Choose(group->child(0));
    EXPECT_EQ(list->Model().rowCount(), 3);
    EXPECT_EQ(window->Package().GetPath(), latin1);
}

TEST_F(TreeViewPaneTest, TheAllEntriesNodeCountsEveryGroupAndItsTypeListsThemAll)
{
    Load(path);
    QTreeWidgetItem* allGroups = Root()->child(0);
    Choose(allGroups);
    EXPECT_EQ(allGroups->childCount(), 1) << "the category node is only opened";
    QTreeWidgetItem* allEntries = allGroups->child(0);
    Choose(allEntries);
    ASSERT_EQ(allEntries->childCount(), 2);
    QTreeWidgetItem* strings = nullptr;
    for (int i = 0; i < 2; ++i)
        if (app::TreeViewPane::NodeData(allEntries->child(i)) == kStr)
            strings = allEntries->child(i);
    ASSERT_NE(strings, nullptr);
    EXPECT_TRUE(strings->text(0).endsWith(" (2)"));
    Choose(strings);
    ASSERT_EQ(list->Model().rowCount(), 2);
    EXPECT_EQ(list->CellText(0, 2), "0x7FD46CD0");
    EXPECT_EQ(list->CellText(1, 2), "0x7F000002");
}

TEST_F(TreeViewPaneTest, ATypeListsItsItemsPastOnesThatCannotBeReadAndTheStatusBarSaysHowManyAreLeftOut)
{
    const std::string damaged = Path("damaged.package");
    const auto broken = testsupport::RefPackWriter().LiteralRun(testsupport::Count(8)).Stop().Block(100);
    ASSERT_TRUE(PackageBuilder()
                    .Add(kBhav, 0x7F000001, 0x1001, Named("First"))
                    .AddEntryOnly(kBhav, 0x7F000001, 0x1002, 0x100000, 80)
                    .Add(kBhav, 0x7F000001, 0x1003, broken)
                    .Add(kBhav, 0x7F000001, 0x1004, Named("Last"))
                    .WriteTo(damaged));
    Load(damaged);
    ListType(0x7F000001, kBhav);
    ASSERT_EQ(list->Model().rowCount(), 2);
    EXPECT_EQ(list->CellText(0, 0), "First");
    EXPECT_EQ(list->CellText(1, 0), "Last");
    EXPECT_EQ(list->CellText(1, 3), "0x00001004");
    EXPECT_EQ(window->PaneText(0).toStdString(), "2 items cannot be read and are left out of the list.");
}

TEST_F(TreeViewPaneTest, AFillOfEntriesThatNameOneBlockHoldsItsDecodedBytesOnce)
{
    const std::string shared = Path("shared.package");
    ASSERT_TRUE(testsupport::SharedBlockPackage(64).WriteTo(shared));
    PackFile package;
    package.DisableProgress();
    const auto stop = TaskStop::Make();
    app::ListFillResult fill = app::FillListTask(package, shared, app::FillLevel::Type, testsupport::kSharedBlockType,
                                                 testsupport::kSharedBlockGroup, *stop, false);
    ASSERT_EQ(fill.end, app::TaskEnd::Done);
    ASSERT_TRUE(app::HandOverFill(package, shared, fill));
    ASSERT_EQ(fill.rowCount, 64);
    EXPECT_EQ(fill.skipped, 0);
    const std::uint8_t* bytes = package.GetItemAt(0)->GetData().data();
    for (int row = 0; row < 64; ++row) {
        const PackItem& item = *package.GetItemAt(row);
        ASSERT_EQ(item.GetData().data(), bytes) << "row " << row;
        ASSERT_EQ(item.GetSize(), testsupport::kSharedBlockUnpackedSize) << "row " << row;
        ASSERT_EQ(item.GetName(), testsupport::kSharedBlockName) << "row " << row;
        ASSERT_EQ(item.GetInstance(), static_cast<std::uint32_t>(row + 1));
    }
}

TEST_F(TreeViewPaneTest, RowsPastWhatTheListHoldsDecodedAreListedByNameAndOpenDecoded)
{
    // Four entries starting inside one block, each decoding to 14 MB: two fit the list's
    // budget decoded, the others are kept as stored.
    testsupport::ScriptedInteraction port;
    const std::string nested = Path("nested.package");
    ASSERT_TRUE(testsupport::NestedStreamPackage(4).WriteTo(nested));
    Load(nested);
    ListType(testsupport::kNestedGroup, testsupport::kNestedType);
    ASSERT_EQ(list->Model().rowCount(), 4);
    for (int row = 0; row < 4; ++row)
        EXPECT_EQ(list->CellText(row, 0), testsupport::NestedStreamName(static_cast<std::uint32_t>(row)));
    const PackItem& last = *window->Package().GetItemAt(3);
    ASSERT_TRUE(last.IsPacked());
    const auto decoded = DecompressRefPack(last.GetData(), last.GetSize());
    ASSERT_TRUE(decoded);
    SelectRow(3);
    const PackItemTemp& current = window->CurrentItem();
    EXPECT_EQ(current.GetInstance(), 4u);
    EXPECT_FALSE(current.IsPacked());
    EXPECT_TRUE(std::equal(decoded->begin(), decoded->end(), current.GetData().begin(), current.GetData().end()));
    EXPECT_TRUE(port.Boxes().empty());
}

TEST_F(TreeViewPaneTest, ARowOfTheFilledListBecomesTheCurrentItem)
{
    testsupport::ScriptedInteraction port;
    Load(path);
    Choose(UnknownCategory()->child(0));
    Choose(UnknownCategory()->child(0)->child(0));
    SelectRow(1);
    EXPECT_EQ(window->CurrentItem().GetRow(), 1);
    EXPECT_EQ(window->CurrentItem().GetInstance(), 0x1002u);
}

TEST_F(TreeViewPaneTest, AStoppedLoadReportsTaskCanceledAndTheNextLoadRuns)
{
    PackFile& package = window->Package();
    {
        // A command still at work when the load starts: the walk waits for it, and is stopped
        // meanwhile.
        auto command = package.Guard().TryChange();
        ASSERT_TRUE(command);
        ASSERT_TRUE(tree->LoadPackage(path));
        tree->StopTask();
    }
    WaitForTask();
    EXPECT_EQ(Codes().back(), PROGRESS_CANCELLED);
    EXPECT_EQ(window->PaneText(2), "Task Canceled");
    EXPECT_EQ(tree->topLevelItemCount(), 0);
    EXPECT_FALSE(package.IsOpenAndRead());
    EXPECT_TRUE(tree->isEnabled());

    Load(path);
    EXPECT_EQ(Codes().back(), PROGRESS_END);
    EXPECT_EQ(Root()->text(0).toStdString(), path) << "a stop asked of one task does not stop the next";
    EXPECT_NE(window->PaneText(2), "Task Canceled");
}

TEST_F(TreeViewPaneTest, AStoppedFillEmptiesTheListButKeepsThePackageAndItsTrash)
{
    testsupport::ScriptedInteraction port;
    Load(path);
    QTreeWidgetItem* group = UnknownCategory()->child(0);
    Choose(group);
    Choose(group->child(0));
    SelectRow(0);
    window->Package().DeleteSelected(*list);
    ASSERT_TRUE(window->Package().GetItemAt(0)->IsTrashed());
    {
        auto command = window->Package().Guard().TryChange();
        tree->setCurrentItem(group);
        tree->StopTask();
    }
    WaitForTask();
    EXPECT_EQ(Codes().back(), PROGRESS_CANCELLED) << "a stopped fill is not reported as done";
    EXPECT_EQ(list->Model().rowCount(), 0);
    EXPECT_TRUE(window->Package().IsOpenAndRead());
    Choose(group->child(0));
    ASSERT_EQ(list->Model().rowCount(), 3);
    EXPECT_TRUE(window->Package().GetItemAt(2)->IsTrashed()) << "the trashed item came back";
}

TEST_F(TreeViewPaneTest, CommandsAreRefusedWhileAWalkRunsAndNeverSeeThePackageHalfLoaded)
{
    Load(path);
    const std::string other = Path("other.package");
    ASSERT_TRUE(PackageBuilder().Add(kBhav, 0x7F000009, 1, Named("Other")).WriteTo(other));
    PackFile& package = window->Package();
    {
        auto command = package.Guard().TryChange(); // holds the new load at its start
        ASSERT_TRUE(tree->LoadPackage(other));
        EXPECT_EQ(package.GetItemCount(), 0u) << "the old package is closed before the walk";
        EXPECT_FALSE(tree->LoadPackage(path)) << "a second open while the first is on its way";
        EXPECT_FALSE(window->OnItemSelected());
        const int rowsBefore = package.GetRowCount();
        list->horizontalHeader()->sectionClicked(0);
        EXPECT_EQ(package.GetRowCount(), rowsBefore);
        EXPECT_FALSE(tree->DumpBranch());
        QCoreApplication::processEvents();
        EXPECT_EQ(window->PaneText(0).toStdString(), PackageGuard::BusyText());
    }
    WaitForTask();
    EXPECT_EQ(Root()->text(0).toStdString(), other) << "the walk that was on its way ran whole";
    EXPECT_EQ(package.GetItemCount(), 1u);
    EXPECT_TRUE(package.Guard().TryChange()) << "commands run again";
}

TEST_F(TreeViewPaneTest, ATreeClickOffersToSaveAPendingEditAndCancelKeepsEverything)
{
    testsupport::ScriptedInteraction port;
    Load(path);
    QTreeWidgetItem* group = UnknownCategory()->child(0);
    Choose(group);
    QTreeWidgetItem* type = group->child(0);
    Choose(type);
    SelectRow(0);
    PackItemTemp& current = window->CurrentItem();
    ASSERT_EQ(current.GetRow(), 0);
    current.SetDirty(true);
    ASSERT_TRUE(current.HasPendingEdit());

    port.AnswerBox(IDCANCEL);
    tree->setCurrentItem(group);
    EXPECT_EQ(tree->currentItem(), type) << "the tree stays where it was";
    EXPECT_TRUE(current.HasPendingEdit());
    EXPECT_EQ(list->Model().rowCount(), 3);
    EXPECT_FALSE(tree->IsTaskRunning());

    port.AnswerBox(IDNO);
    Choose(group);
    EXPECT_EQ(tree->currentItem(), group);
    EXPECT_FALSE(current.HasData()) << "the edit was dropped as asked";
    ASSERT_EQ(port.Boxes().size(), 2u);
    EXPECT_EQ(port.Boxes()[0].text, "Would you like to save the change?");
}

TEST_F(TreeViewPaneTest, TheRootOffersTheFileMenuAndTheOtherNodesDumpAndSaveList)
{
    Load(path);
    QMenu* rootMenu = tree->ContextMenuFor(Root());
    ASSERT_NE(rootMenu, nullptr);
    EXPECT_EQ(rootMenu, window->FrameMenus(app::MainWindow::FRAME_EDITOR).front());
    QMenu* nodeMenu = tree->ContextMenuFor(UnknownCategory()->child(0));
    ASSERT_NE(nodeMenu, nullptr);
    ASSERT_EQ(nodeMenu->actions().size(), 2);
    EXPECT_EQ(nodeMenu->actions()[0]->text(), "Dump (&D)");
    EXPECT_EQ(nodeMenu->actions()[1]->text(), "Save List");
    ASSERT_NE(nodeMenu->actions()[1]->menu(), nullptr);
    EXPECT_EQ(nodeMenu->actions()[1]->menu()->actions().value(0)->text(), "XML");
}

TEST_F(TreeViewPaneTest, DumpWritesTheSelectedTypeOfTheSelectedGroupWhereTheUserSays)
{
    testsupport::ScriptedInteraction port;
    Load(path);
    QTreeWidgetItem* group = UnknownCategory()->child(0);
    Choose(group);
    Choose(group->child(0));
    const std::string dumped = Path("dumped.package");
    port.AnswerFile(dumped);
    tree->ContextMenuFor(group->child(0))->actions()[0]->trigger();
    PackFile result;
    result.DisableProgress();
    ASSERT_TRUE(result.OpenPackage(dumped, false));
    ASSERT_EQ(result.LoadAllItems(0, 0, 0, 0, false), 3);
    for (int row = 0; row < 3; ++row) {
        EXPECT_EQ(result.GetItemAt(row)->GetType(), kBhav);
        EXPECT_EQ(result.GetItemAt(row)->GetGroup(), 0x7F000001u);
    }
}

TEST_F(TreeViewPaneTest, TheListsPopupIsTheItemMenuAndMakesItThePrintingList)
{
    Load(path);
    Choose(UnknownCategory()->child(0));
    Choose(UnknownCategory()->child(0)->child(0));
    EXPECT_EQ(list->ContextMenu(), window->FrameMenus(app::MainWindow::FRAME_EDITOR)[1]);
    auto* registered = dynamic_cast<const ListSource*>(CUtil::GetWnd(IDW_ITEM_LIST_CTRL).get());
    ASSERT_NE(registered, nullptr);
    EXPECT_EQ(registered->RowCount(), 3);
    CUtil::RegisterWnd(IDW_PRINTING_LIST, nullptr);
    QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(5, 5), list->viewport()->mapToGlobal(QPoint(5, 5)));
    QCoreApplication::sendEvent(list->viewport(), &click);
    list->ContextMenu()->hide();
    const auto* printing = dynamic_cast<const ListSource*>(CUtil::GetWnd(IDW_PRINTING_LIST).get());
    ASSERT_NE(printing, nullptr);
    EXPECT_EQ(printing->ListId(), IDW_ITEM_LIST_CTRL);
    EXPECT_EQ(printing->CellText(1, 0), "bravo");
}

TEST_F(TreeViewPaneTest, TypingFindsARowByItsNameWhicheverColumnWasClicked)
{
    Load(path);
    Choose(UnknownCategory()->child(0));
    Choose(UnknownCategory()->child(0)->child(0));
    list->setCurrentIndex(list->Model().index(0, 3));
    list->keyboardSearch("B");
    EXPECT_EQ(list->currentIndex().row(), 1) << "\"bravo\", without regard to case";
    list->keyboardSearch("zz");
    EXPECT_EQ(list->currentIndex().row(), 1);
}

TEST_F(TreeViewPaneTest, ClosingAPackageEmptiesTheTree)
{
    Load(path);
    Message clear(UWM_CLEAR_VIEW);
    tree->HandleMessage(clear);
    EXPECT_EQ(tree->topLevelItemCount(), 0);
    EXPECT_FALSE(tree->GetRootText());
}

TEST_F(TreeViewPaneTest, AFileThatIsNotAPackageLeavesTreeAndListEmptyAndEndsTheTask)
{
    testsupport::ScriptedInteraction port;
    const std::string broken = Path("broken.package");
    {
        std::FILE* file = std::fopen(broken.c_str(), "wb");
        ASSERT_NE(file, nullptr);
        std::fputs("not a package", file);
        std::fclose(file);
    }
    Load(broken);
    EXPECT_EQ(tree->topLevelItemCount(), 0);
    EXPECT_EQ(list->Model().rowCount(), 0);
    EXPECT_EQ(Codes().back(), PROGRESS_END);
    EXPECT_TRUE(tree->isEnabled());
    EXPECT_FALSE(tree->LoadPackage(Path("missing.package"))) << "no file, no task";
}

// A FIFO named like a package (a drop, a recent file, File Open) once kept the load worker
// waiting for a writer forever, and the program could never exit.
TEST_F(TreeViewPaneTest, AFifoNamedLikeAPackageEndsTheLoadAtOnceAndSaysWhy)
{
    testsupport::ScriptedInteraction port;
    testsupport::StuckReaderFifo fifo(Path("pipe.package"));
    ASSERT_TRUE(fifo.Made());
    Load(fifo.Path());
    EXPECT_FALSE(fifo.ReaderWasStuck());
    EXPECT_EQ(tree->topLevelItemCount(), 0);
    EXPECT_EQ(list->Model().rowCount(), 0);
    EXPECT_EQ(Codes().back(), PROGRESS_END);
    EXPECT_TRUE(tree->isEnabled());
    EXPECT_EQ(port.Boxes(), (std::vector<testsupport::ShownBox>{
                                {"Exception: Cannot open file " + fifo.Path() + ".\nNot a regular file.", MB_ICONERROR}}));
}

TEST_F(TreeViewPaneTest, ARealPackageFillsTreeAndListAndIsPictured)
{
    const auto corpus = testsupport::CorpusPath("labels-private.package");
    if (!corpus || !QFile::exists(QString::fromStdString(*corpus)))
        GTEST_SKIP() << "no corpus";
    testsupport::ScriptedInteraction port;
    const auto entries = testsupport::ReadCorpusIndex(testsupport::ReadWholeFile(*corpus));
    Load(*corpus);
    ASSERT_GT(tree->topLevelItemCount(), 0);
    EXPECT_EQ(Root()->child(0)->child(0)->text(0), QStringLiteral("*All Groups (%1)").arg(entries.size()));
    // The group with the most entries, and its first type.
    std::map<std::uint32_t, int> perGroup;
    for (const auto& entry : entries)
        ++perGroup[entry.group];
    const std::uint32_t biggest =
        std::max_element(perGroup.begin(), perGroup.end(), [](auto& a, auto& b) { return a.second < b.second; })->first;
    QTreeWidgetItem* group = nullptr;
    for (int c = 1; c < Root()->childCount() && !group; ++c)
        for (int g = 0; g < Root()->child(c)->childCount() && !group; ++g)
            if (app::TreeViewPane::NodeData(Root()->child(c)->child(g)) == biggest)
                group = Root()->child(c)->child(g);
    ASSERT_NE(group, nullptr);
    Choose(group);
    ASSERT_GT(group->childCount(), 0);
    QTreeWidgetItem* type = group->child(0);
    Choose(type);
    const std::uint32_t groupId = app::TreeViewPane::NodeData(group);
    const std::uint32_t typeId = app::TreeViewPane::NodeData(type);
    int expected = 0;
    for (const auto& entry : entries)
        expected += entry.group == groupId && entry.type == typeId ? 1 : 0;
    EXPECT_EQ(list->Model().rowCount(), expected);
    EXPECT_TRUE(type->text(0).endsWith(QStringLiteral(" (%1)").arg(expected)));
    if (list->Model().rowCount() > 0)
        SelectRow(0);

    window->resize(1200, 800);
    window->show();
    QCoreApplication::processEvents();
    const QString artifacts = QStringLiteral(MORVEK_ARTIFACTS);
    QDir().mkpath(artifacts);
    EXPECT_TRUE(window->grab().save(artifacts + "/editor-tree-and-list.png"));
}

} // namespace
