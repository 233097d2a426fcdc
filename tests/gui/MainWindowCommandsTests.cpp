// The main frame's commands with packages on disk: opening, closing, new, save and save as,
// the item commands, merge, drops, the basket's states, the View switches, the Editor frame's
// keys, the save offered before a package goes, and a command refused while a walk runs.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QDialog>
#include <QDir>
#include <QDropEvent>
#include <QLabel>
#include <QMimeData>
#include <QShortcut>
#include <QSignalSpy>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QPointF>
#include <QEnterEvent>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QUrl>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "app/ChildFrame.h"
#include "app/CommandBars.h"
#include "app/CommandIds.h"
#include "app/FrameCommands.h"
#include "app/layout/FrameWidgets.h"
#include "app/widgets/WizardDialogs.h"
#include "core/exchange/PackExchange.h"
#include "core/util/CUtilFormat.h"
#include "core/writing/PackFile.h"
#include "core/package/PackItem.h"
#include "core/files/PackageRewriter.h"
#include "platform/MessageBox.h"
#include "res/StringIds.h"
#include "tests/gui/MainWindowFixture.h"
#include "tests/resources/DecoderTestSupport.h"
#include "tests/support/BhavBytes.h"
#include "tests/support/PackageBuilder.h"
#include "tests/support/ScriptedInteraction.h"
#include "tests/support/TestBytes.h"
#include "tests/support/NonUtf8Path.h"

namespace {

using namespace platform;
using testsupport::Count;
using testsupport::PackageBuilder;
namespace cmd = app::cmd;

constexpr std::uint32_t kBhav = 0x42484156;
constexpr std::uint32_t kStr = 0x53545223;
constexpr std::uint32_t kTprp = 0x54505250;
constexpr std::uint32_t kGroup = 0x7F000001;

// Gives a 64-byte name field padded with zeros, then one byte of body. "Alpha" becomes 5 letters,
// 59 zeros and the tail at offset 64, 65 bytes in all. A name longer than 64 characters would be
// cut by the resize. The tail differs from item to item, so a body that ends up under the wrong
// entry shows in a comparison.
std::vector<std::uint8_t> Named(const std::string& name, std::uint8_t tail)
{
    std::vector<std::uint8_t> bytes(name.begin(), name.end());
    bytes.resize(64, 0);
    bytes.push_back(tail);
    return bytes;
}

// Every entry of the package file as read afresh: (type, group, instance).
std::vector<std::tuple<std::uint32_t, std::uint32_t, std::uint32_t>> Keys(const std::string& path)
{
    // A separate reader on the file, not the window's package, so the tests see what is on disk
    // and not what the window remembers.
    PackFile package;
    package.DisableProgress();
    std::vector<std::tuple<std::uint32_t, std::uint32_t, std::uint32_t>> keys;
    // A file that does not open gives an empty list, the same answer as a package without entries.
    // A test that expects entries therefore fails on an unreadable file too.
    if (!package.OpenPackage(path, false))
        return keys;
    tagINDEXSEARCHSTRUCT cursor;
    // With four zeros the search is not narrowed: the entries come back whatever their type, group
    // or instance, in the order the search meets them. Some tests compare that order, or take the
    // last key.
    InitIndexSearch(cursor, 0, 0, 0, 0);
    tagBASICITEMSTRUCT entry;
    while (package.FindNextEntry(cursor, entry))
        keys.emplace_back(entry.type, entry.group, entry.instance);
    return keys;
}

// Two small packages are written for each test and neither is opened. A test loads one itself,
// scripts its answers on port, runs commands on the window and then compares the window's state
// with the file read afresh.
class MainWindowCommandsTest : public testsupport::MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        path = Path("work.package");
        // Three items, of which only two share kGroup and kBhav: the list shows 2 rows while the
        // file holds 3 entries. The tests count on both numbers and on this order of the entries.
        ASSERT_TRUE(PackageBuilder()
                        .Add(kBhav, kGroup, 0x1001, Named("Alpha", 1))
                        .Add(kBhav, kGroup, 0x1002, Named("Bravo", 2))
                        .Add(kStr, 0x7F000002, 0x80, Named("Labels", 3))
                        .WriteTo(path));
        other = Path("other.package");
        // One item, under a group that work.package does not use, so adding it to that package
        // gives 3 + 1 = 4 distinct keys.
        ASSERT_TRUE(PackageBuilder().Add(kBhav, 0x7F000009, 0x1, Named("Other", 4)).WriteTo(other));
    }
    // The package open, its BHAVs listed and the first row the current item.
    void OpenAndSelectFirstBhav()
    {
        // The checks in this helper end only the helper when they fail. The test is marked as
        // failed but its body goes on, so the lines after the call still run.
        Load(path);
        ListType(kGroup, kBhav);
        ASSERT_EQ(list->Model().rowCount(), 2);
        SelectRow(0);
        ASSERT_EQ(window->CurrentItem().GetRow(), 0);
    }
    QAction* Command(int id) const { return window->FindCommand(app::MainWindow::FRAME_EDITOR, id); }
    // Runs the command; the modal dialog it opens is handed to look and then closed. False
    // when no dialog opened.
    bool RunWithDialog(int id, const std::function<void(QDialog&)>& look)
    {
        // A modal dialog keeps RunCommand from returning, so nothing written after that call could
        // reach it. The poll is armed before the command and runs inside the dialog's own event
        // loop, which is how look gets to see the dialog while it is open.
        bool seen = false;
        QObject context; // a poll still pending when the command has returned goes with it
        // A std::function held by name, because the timer's callback has to call it again. The
        // lambdas capture locals by reference, which holds only because this function does not
        // return before the command does.
        std::function<void()> poll = [&] {
            QTimer::singleShot(10, &context, [&] {
                // Null when no modal window is up yet, or when it is not a QDialog. In both cases
                // the callback arms the next try 10 ms later.
                if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                    seen = true;
                    look(*dialog);
                    // Reject ends the dialog as cancelled, so the command goes on without a result
                    // from it. Polling stops here: a second dialog opened by the same command
                    // would stay up and hold the test.
                    dialog->reject();
                    return;
                }
                poll();
            });
        };
        poll();
        window->RunCommand(id);
        return seen;
    }
    // For commands whose whole effect is wanted. Tests that look at the state between the command
    // and the load it starts call RunCommand themselves and wait later.
    void Run(int id)
    {
        window->RunCommand(id);
        WaitForTask();
    }

    // Stands in for the user at file choosers and message boxes. Answers have to be given before
    // the command that asks, in the order it will ask. The boxes and file choices it records add
    // up over the whole test, so checks use totals or differences.
    testsupport::ScriptedInteraction port;
    std::string path;
    std::string other;
};

TEST_F(MainWindowCommandsTest, OpenAsksForAPackageAndLoadsItAndCloseEmptiesEverything)
{
    // The answer is laid down first because the command asks for the file while it runs.
    port.AnswerFile(path);
    Run(cmd::FILE_OPEN);
    ASSERT_NE(Root(), nullptr);
    EXPECT_EQ(Root()->text(0).toStdString(), path);
    EXPECT_TRUE(window->windowTitle().endsWith(QString::fromStdString(path)));
    ListType(kGroup, kBhav);
    ASSERT_EQ(list->Model().rowCount(), 2);

    app::TabWindow* tabs = window->GetChildFrame(app::MainWindow::FRAME_EDITOR)->FindTabWindow(IDW_EDITOR_TABS);
    // The second tab is chosen so that page 0 after the close is a real change and not just the
    // state the tabs began in.
    tabs->SelectTab(1);
    Run(cmd::FILE_CLOSE);
    EXPECT_EQ(tree->topLevelItemCount(), 0);
    EXPECT_EQ(list->Model().rowCount(), 0);
    EXPECT_FALSE(window->Package().IsOpenAndRead());
    EXPECT_EQ(window->windowTitle(), "Morvek - ");
    EXPECT_EQ(tabs->CurrentPage(), 0);

    // With nothing open, Close still resets the title; Open's Cancel leaves nothing open.
    window->UpdateTitle("x");
    Run(cmd::FILE_CLOSE);
    EXPECT_EQ(window->windowTitle(), "Morvek - ");
    port.CancelFile();
    Run(cmd::FILE_OPEN);
    EXPECT_EQ(tree->topLevelItemCount(), 0);
}

// The Open button's prompt is on the status line while the pointer rests on it; once the
// package it opened is read, the line says the window is ready. A notice of the program's own
// is not taken back by a package opened.
TEST_F(MainWindowCommandsTest, AButtonsPromptLeavesTheStatusLineOnceThePackageIsOpen)
{
    const QString prompt = QStringLiteral("Open a package");
    QStatusTipEvent tip(prompt);
    // Sent and not posted: the window has handled the tip when the call returns, so the pane can
    // be checked on the next line and the event may live on the stack.
    QApplication::sendEvent(window.get(), &tip);
    ASSERT_EQ(window->PaneText(0), prompt);
    port.AnswerFile(path);
    Run(cmd::FILE_OPEN);
    testsupport::Settle();
    ASSERT_NE(Root(), nullptr);
    EXPECT_EQ(window->PaneText(0), "Ready");

    // This text has nothing to do with a button's prompt. The load that follows must tell the two
    // apart, and put "Ready" only in place of a prompt.
    CUtil::PostStatusText("A notice of the program's own");
    testsupport::Settle();
    Load(other);
    testsupport::Settle();
    EXPECT_EQ(window->PaneText(0), "A notice of the program's own");
}

// As the window runs it: the pointer rests on the Open button, a click opens the package through
// the chooser, and the dialog's covering and uncovering of the button (a leave and an enter with
// the pointer where it was) sends the button's prompt again. The line says the window is ready;
// once the pointer moves off and back, the prompt is shown again.
TEST_F(MainWindowCommandsTest, TheOpenButtonsPromptDoesNotComeBackOnceThePackageIsOpenWhileThePointerRests)
{
    // The pointer goes back where it was: the windows of later tests open under it.
    struct PointerBack {
        // The position is taken when the object is made and set again by the destructor, so the
        // pointer goes back also when an ASSERT leaves the test early.
        QPoint at = QCursor::pos();
        ~PointerBack() { QCursor::setPos(at); }
    } pointerBack;
    // The window has to be on screen before the button's place is used: the click and the mapping
    // to global coordinates below depend on it.
    ShowWindow();
    QAction* open = window->MainToolBar()->FindButton(cmd::FILE_OPEN);
    ASSERT_NE(open, nullptr);
    QWidget* button = window->MainToolBar()->widgetForAction(open);
    ASSERT_NE(button, nullptr);
    const QPointF centre = button->rect().center();
    // The pointer comes onto the button: the button, entered, sends its prompt.
    auto enter = [&] {
        // The real pointer is moved as well as the event sent, so that code asking for the
        // cursor's position and code handling the event get the same answer.
        QCursor::setPos(button->mapToGlobal(centre).toPoint());
        // The three points are the same spot as seen from the button, from the window and from the
        // screen. All are worked out from the button's centre, so the event agrees with the
        // pointer set above.
        QEnterEvent entered(centre, button->mapTo(window.get(), centre), button->mapToGlobal(centre));
        QApplication::sendEvent(button, &entered);
        testsupport::Settle();
    };
    auto leave = [&] {
        QEvent left(QEvent::Leave);
        QApplication::sendEvent(button, &left);
        testsupport::Settle();
    };
    enter();
    ASSERT_EQ(window->PaneText(0), "Open a package") << "the prompt of the button under the pointer";

    port.AnswerFile(path);
    // The click goes to the button itself and not through RunCommand, so the command starts the
    // way it does for a user, with the prompt still on the status line.
    QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, centre.toPoint());
    // The chooser's dialog covered the button and is gone: left and entered again, the pointer
    // where it was.
    leave();
    enter();
    // The wait comes after the leave and enter on purpose: the prompt is sent again before the
    // test waits for the load, and must still be gone once the package is read.
    WaitForTask();
    testsupport::Settle();
    ASSERT_NE(Root(), nullptr);
    EXPECT_EQ(window->PaneText(0), "Ready");

    // The pointer goes away and comes back: the prompt again.
    QCursor::setPos(window->mapToGlobal(QPoint(5, 5)));
    leave();
    EXPECT_EQ(window->PaneText(0), "Ready");
    enter();
    EXPECT_EQ(window->PaneText(0), "Open a package") << "the pointer came back to the button";
}

TEST_F(MainWindowCommandsTest, NewWritesTheTemplateAndOpensItThroughTheMainFrame)
{
    Load(path);
    const std::string fresh = Path("fresh.package");
    port.AnswerFile(fresh);
    // Not Run, because the next check needs the moment between the command's return and the
    // opening of the new package, when nothing is open.
    window->RunCommand(cmd::FILE_NEW);
    EXPECT_FALSE(window->Package().IsOpenAndRead()) << "the package is let go first";
    QCoreApplication::processEvents(); // UWM_OPEN_PACKAGE and UWM_SET_CURRENT_PATH
    // The load begins only when the posted messages have been handled, so the wait has to come
    // after them.
    WaitForTask();
    ASSERT_TRUE(std::filesystem::exists(fresh));
    ASSERT_NE(Root(), nullptr);
    EXPECT_EQ(Root()->text(0).toStdString(), fresh);
    EXPECT_FALSE(Keys(fresh).empty());
}

TEST_F(MainWindowCommandsTest, SaveWritesThePendingEditAndAFailedSaveKeepsIt)
{
    OpenAndSelectFirstBhav();
    // A reference to the window's own current item, not a copy: the dirty flag read after each
    // save below is the one the command changed.
    PackItemTemp& current = window->CurrentItem();
    ASSERT_TRUE(current.Rename("Renamed"));
    ASSERT_TRUE(current.IsDirty());

    const auto before = testsupport::ReadAll(path);
    // The hook answers false, which makes the rewriting of the package fail. It is set on the
    // class and not on this window's package, so it would outlast the test if it were left in
    // place.
    PackageRewriter::SetFaultHookForTests([](std::uint64_t) { return false; });
    Run(cmd::ITEM_SAVE);
    // Cleared before the checks, so that no failing check can leave the hook set for the save
    // below or for later tests.
    PackageRewriter::SetFaultHookForTests({});
    EXPECT_TRUE(current.IsDirty()) << "the edit stays after a failed save";
    // The comparison is of the whole file, byte by byte: a failed save may not leave even a partly
    // written package behind.
    EXPECT_EQ(testsupport::ReadAll(path), before);

    Run(cmd::ITEM_SAVE);
    EXPECT_FALSE(current.IsDirty());
    // A fresh reader again: the name is looked up in the file as written, not in the window's
    // item, which would show the new name even without a save.
    PackFile check;
    ASSERT_TRUE(check.OpenPackage(path, false));
    const auto saved = check.FindItem(0, kBhav, kGroup, 0x1001);
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->GetName(), "Renamed");

    // An unchanged item: nothing written, the flag stays clear.
    const auto after = testsupport::ReadAll(path);
    Run(cmd::ITEM_SAVE);
    EXPECT_EQ(testsupport::ReadAll(path), after);
    EXPECT_FALSE(current.IsDirty());
}

TEST_F(MainWindowCommandsTest, AnEditRefusedBecauseAnotherProgramMovedItsTreeIsSavedTheSecondTime)
{
    Load(path);
    ListType(kGroup, kBhav);
    SelectRow(1);
    PackItemTemp& current = window->CurrentItem();
    ASSERT_EQ(current.GetInstance(), 0x1002u);
    ASSERT_TRUE(current.Rename("Renamed"));

    // Another program deletes the first tree: the edited one's entry moves up one place.
    std::filesystem::remove(path);
    // The edited tree was the entry at place 1 and is now at place 0, while place 1 holds the
    // Labels item. A save that trusted the old place would write over Labels, which is why the
    // first save has to be refused.
    ASSERT_TRUE(PackageBuilder()
                    .Add(kBhav, kGroup, 0x1002, Named("Bravo", 2))
                    .Add(kStr, 0x7F000002, 0x80, Named("Labels", 3))
                    .WriteTo(path));
    const auto theirs = testsupport::ReadAll(path);
    Run(cmd::ITEM_SAVE);
    EXPECT_EQ(testsupport::ReadAll(path), theirs);
    EXPECT_TRUE(current.IsDirty());
    // The whole list of boxes is compared, so the test fails on a second box as well as on other
    // words or another icon.
    EXPECT_EQ(port.Boxes(),
              (std::vector<testsupport::ShownBox>{
                  {"Exception: File can't be saved because index has been changed by other process and is no longer "
                   "valid.\r\n\r\nNothing was written.",
                   MB_ICONERROR}}));

    // Told once, the user saves again: the edit goes over the tree where the file now has it.
    Run(cmd::ITEM_SAVE);
    EXPECT_FALSE(current.IsDirty());
    EXPECT_EQ(port.Boxes().size(), 1u);
    // Exactly the other program's two entries, in its order: the second save may neither bring
    // back the deleted tree 0x1001 nor add a second 0x1002.
    EXPECT_EQ(Keys(path), (std::vector<std::tuple<std::uint32_t, std::uint32_t, std::uint32_t>>{
                              {kBhav, kGroup, 0x1002}, {kStr, 0x7F000002, 0x80}}));
    PackFile check;
    ASSERT_TRUE(check.OpenPackage(path, false));
    const auto saved = check.FindItem(0, kBhav, kGroup, 0x1002);
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->GetName(), "Renamed");
    // Labels is checked byte by byte because it now sits at the place the edited tree had when it
    // was loaded.
    const auto labels = check.FindItem(0, kStr, 0x7F000002, 0x80);
    ASSERT_TRUE(labels);
    EXPECT_EQ(std::vector<std::uint8_t>(labels->GetData().begin(), labels->GetData().end()), Named("Labels", 3));
    // The current item stands for the tree as written: a further edit is saved too.
    ASSERT_TRUE(current.Rename("Again"));
    Run(cmd::ITEM_SAVE);
    EXPECT_FALSE(current.IsDirty());
    EXPECT_EQ(port.Boxes().size(), 1u);
    PackFile again;
    ASSERT_TRUE(again.OpenPackage(path, false));
    const auto twice = again.FindItem(0, kBhav, kGroup, 0x1002);
    ASSERT_TRUE(twice);
    EXPECT_EQ(twice->GetName(), "Again");
}

// Another program leaves the file cut short: every Ctrl+S says why and that nothing was
// written; once the file is whole again the edit is saved, and nothing else changes.
TEST_F(MainWindowCommandsTest, ASaveIntoAFileCutShortSaysNothingWasWrittenEachTimeAndSavesOnceItIsWhole)
{
    OpenAndSelectFirstBhav();
    window->show();
    // Shortcuts answer only in the active window, and this test saves with the key and not with
    // RunCommand.
    window->activateWindow();
    SelectRow(1);
    PackItemTemp& current = window->CurrentItem();
    ASSERT_TRUE(current.Rename("Renamed"));
    const auto whole = testsupport::ReadAll(path);
    // The file is longer than this: its three items alone take 3 x 65 = 195 bytes. So 120 is a
    // valid cut, and part of what the index speaks of is missing.
    const std::vector<std::uint8_t> cut(whole.begin(), whole.begin() + 120);
    // Puts the given bytes in place of the file's content. The stream is closed when the lambda
    // returns, so the bytes are in the file before the next save reads it.
    auto leave = [&](const std::vector<std::uint8_t>& bytes) {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    };
    leave(cut);
    const std::string told = CUtil::LoadFormat(IDS_INDEX_SIZE_MISMATCH, path) + "\r\n\r\nNothing was written.";
    // The attempt number is also the number of boxes expected so far: one after the first key
    // press, two after the second. A save that stayed silent the second time would fail here.
    for (const std::size_t attempt : {1u, 2u}) {
        QTest::keySequence(window.get(), QKeySequence(QStringLiteral("Ctrl+S")));
        WaitForTask();
        EXPECT_EQ(testsupport::ReadAll(path), cut) << attempt;
        EXPECT_TRUE(current.IsDirty()) << attempt;
        // An ASSERT, because the next line takes the last box and there has to be one.
        ASSERT_EQ(port.Boxes().size(), attempt);
        EXPECT_EQ(port.Boxes().back(), (testsupport::ShownBox{told, MB_ICONERROR})) << attempt;
    }

    leave(whole);
    QTest::keySequence(window.get(), QKeySequence(QStringLiteral("Ctrl+S")));
    WaitForTask();
    EXPECT_FALSE(current.IsDirty());
    EXPECT_EQ(port.Boxes().size(), 2u);
    PackFile check;
    ASSERT_TRUE(check.OpenPackage(path, false));
    EXPECT_EQ(Keys(path), (std::vector<std::tuple<std::uint32_t, std::uint32_t, std::uint32_t>>{
                              {kBhav, kGroup, 0x1001}, {kBhav, kGroup, 0x1002}, {kStr, 0x7F000002, 0x80}}));
    // The renamed tree is expected with a new name field and its old tail: "Renamed", 57 zeros,
    // then 2. The other two items must come out byte for byte as they went in, so the save touched
    // nothing but the edited item.
    for (const auto& [instance, type, group, bytes] :
         {std::tuple{0x1001u, kBhav, kGroup, Named("Alpha", 1)}, std::tuple{0x1002u, kBhav, kGroup, Named("Renamed", 2)},
          std::tuple{0x80u, kStr, 0x7F000002u, Named("Labels", 3)}}) {
        const auto item = check.FindItem(0, type, group, instance);
        ASSERT_TRUE(item) << instance;
        EXPECT_EQ(std::vector<std::uint8_t>(item->GetData().begin(), item->GetData().end()), bytes) << instance;
    }
}

// Two rows chosen with clicks and deleted with one Ctrl+Shift+D after another program moved
// their entries: one box, with how many rows stay, and the file as that program left it.
TEST_F(MainWindowCommandsTest, ADeleteOfTwoRowsRefusedTellsItOnce)
{
    OpenAndSelectFirstBhav();
    window->show();
    window->activateWindow();
    // Pending events are handled first so that the list is laid out: the clicks below are aimed at
    // the rectangles it gives for its rows.
    QCoreApplication::processEvents();
    // A plain click selects the first row alone; the click with Ctrl then adds the second without
    // dropping the first.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->Model().index(0, 0)).center());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier,
                      list->visualRect(list->Model().index(1, 0)).center());
    ASSERT_EQ(list->selectionModel()->selectedRows().size(), 2);

    std::filesystem::remove(path);
    // Both trees are still in the file but have changed places: 0x1001 went from 0 to 1 and 0x1002
    // from 1 to 0. Neither selected row matches its entry any more, so both deletions are refused.
    ASSERT_TRUE(PackageBuilder()
                    .Add(kBhav, kGroup, 0x1002, Named("Bravo", 2))
                    .Add(kBhav, kGroup, 0x1001, Named("Alpha", 1))
                    .Add(kStr, 0x7F000002, 0x80, Named("Labels", 3))
                    .WriteTo(path));
    const auto theirs = testsupport::ReadAll(path);
    QTest::keySequence(window.get(), QKeySequence(QStringLiteral("Ctrl+Shift+D")));
    WaitForTask();
    EXPECT_EQ(testsupport::ReadAll(path), theirs);
    // One box for both rows, with the reason once and the count at the end. A box for each row
    // would make this list two long.
    EXPECT_EQ(port.Boxes(),
              (std::vector<testsupport::ShownBox>{
                  {"Exception: File can't be saved because index has been changed by other process and is no longer "
                   "valid.\r\n\r\nNothing was written.\r\n\r\n2 of the 2 selected rows were not deleted: their items stay in the file as they "
                   "were.",
                   MB_ICONERROR}}));
}

TEST_F(MainWindowCommandsTest, SaveAsWritesACopyAndOpensIt)
{
    Load(path);
    const std::string copy = Path("copy.package");
    port.AnswerFile(copy);
    window->RunCommand(cmd::FILE_SAVE_AS);
    QCoreApplication::processEvents();
    WaitForTask();
    // The copy is equal byte for byte, not only in its entries, and the package it was made from
    // is still there to compare with.
    EXPECT_EQ(testsupport::ReadAll(copy), testsupport::ReadAll(path));
    ASSERT_NE(Root(), nullptr);
    EXPECT_EQ(Root()->text(0).toStdString(), copy);
}

TEST_F(MainWindowCommandsTest, DeleteRestoreAndInsertCopyWorkOnTheSelectedRows)
{
    OpenAndSelectFirstBhav();
    Run(cmd::ITEM_DELETE);
    // The deleted item keeps its place in the window's package and is only marked, so index 0
    // still names it here and after the restore.
    EXPECT_TRUE(window->Package().GetItemAt(0)->IsTrashed());
    EXPECT_EQ(Keys(path).size(), 2u) << "gone from the file, kept in the trash can";
    Run(cmd::ITEM_RESTORE);
    EXPECT_FALSE(window->Package().GetItemAt(0)->IsTrashed());
    EXPECT_EQ(Keys(path).size(), 3u);

    SelectRow(1);
    Run(cmd::ITEM_INSERT_COPY);
    const auto keys = Keys(path);
    ASSERT_EQ(keys.size(), 4u);
    // The copied row is 0x1002. Its group already has 0x1001 and 0x1002, so the copy gets 0x1003,
    // and it stands last in the file. The list goes from 2 rows to 3.
    EXPECT_EQ(keys.back(), std::make_tuple(kBhav, kGroup, 0x1003u)) << "a copy under the next free instance";
    EXPECT_EQ(list->Model().rowCount(), 3);
}

TEST_F(MainWindowCommandsTest, SplitOffersTheDecodersPiecesOrSaysTheTypeIsNotSplittable)
{
    const std::string odd = Path("odd.package");
    // Any type without pieces of its own would do here; the bytes do not matter, because the
    // command is expected to answer with the box and to ask for no file.
    ASSERT_TRUE(PackageBuilder().Add(0x12345678, kGroup, 0x1, Count(40)).WriteTo(odd));
    Load(odd);
    ListType(kGroup, 0x12345678);
    SelectRow(0);
    Run(cmd::ITEM_SPLIT);
    ASSERT_FALSE(port.Boxes().empty());
    EXPECT_EQ(port.Boxes().back().text, "This item type isn't splittable at the moment");
    EXPECT_EQ(port.Boxes().back().type, MB_OK);
}

// Split saves a TPRP's header, labels and footer exactly as the item holds them, packed or
// not, and all of its labels however many more there are than a tree names.
TEST_F(MainWindowCommandsTest, SplitOfATprpSavesItsHeaderLabelsAndFooterAsStored)
{
    using decodertest::MakeTprp;
    std::vector<std::string> many = {"p0", "p1"};
    // With the two parameter labels this makes 302 labels, matching the counts 2 and 300 given to
    // MakeTprp in the third case.
    for (int i = 0; i < 300; ++i)
        many.push_back("local " + std::to_string(i));
    struct Case {
        const char* name;
        std::uint32_t params;
        std::vector<std::uint8_t> bytes;
        bool packed;
    };
    const Case cases[] = {
        {"labels of a tree", 2, MakeTprp(2, 3, {"age", "who", "a", "b", "c"}), false},
        {"labels of a tree, packed", 2, MakeTprp(2, 3, {"age", "who", "a", "b", "c"}), true},
        {"more locals than a tree names, packed", 2, MakeTprp(2, 300, many), true},
        {"no label", 0, MakeTprp(0, 0, {}), false},
    };
    int n = 0;
    for (const Case& c : cases) {
        const std::string package = Path("tprp" + std::to_string(n) + ".package");
        PackageBuilder builder;
        if (c.packed)
            builder.AddCompressed(kTprp, kGroup, 0x1001, c.bytes);
        else
            builder.Add(kTprp, kGroup, 0x1001, c.bytes);
        ASSERT_TRUE(builder.WriteTo(package)) << c.name;
        Load(package);
        ListType(kGroup, kTprp);
        SelectRow(0);
        // The package and the pieces of one case share a number, so the counter moves on only
        // here, at its last use in the round.
        const std::string prefix = Path("split" + std::to_string(n++));
        // The footer is 12 bytes and one more for each parameter: 14 bytes with two parameters, 12
        // with none. The header is 84 bytes, and what lies between the two is the body, so without
        // labels the body is empty.
        const std::size_t footerSize = 12 + c.params;
        const std::size_t bodySize = c.bytes.size() - 84 - footerSize;
        std::vector<std::string> files = {prefix + ".header", prefix + ".body", prefix + ".footer"};
        // No file is asked for an empty piece. Leaving the body in would give the chooser one
        // answer too many, and it would be left over for the next case.
        if (bodySize == 0)
            files.erase(files.begin() + 1);
        for (const std::string& file : files)
            port.AnswerFile(file);
        // The record of choices runs on through all cases, so each case counts only what was added
        // since this point.
        const std::size_t asked = port.FileChoices().size();
        Run(cmd::ITEM_SPLIT);
        EXPECT_EQ(port.FileChoices().size() - asked, files.size()) << c.name;
        const auto begin = c.bytes.begin();
        EXPECT_EQ(testsupport::ReadAll(files.front()), std::vector<std::uint8_t>(begin, begin + 84)) << c.name;
        if (bodySize > 0) {
            EXPECT_EQ(testsupport::ReadAll(files[1]),
                      std::vector<std::uint8_t>(begin + 84, begin + 84 + static_cast<std::ptrdiff_t>(bodySize)))
                << c.name;
        }
        // The footer is measured from the end of the item, so it is found whatever the length of
        // the labels. The bytes are compared unpacked also where the package stores them
        // compressed.
        EXPECT_EQ(testsupport::ReadAll(files.back()),
                  std::vector<std::uint8_t>(c.bytes.end() - static_cast<std::ptrdiff_t>(footerSize), c.bytes.end()))
            << c.name;
        EXPECT_TRUE(port.Boxes().empty()) << c.name;
    }
}

// Split saves each type's header and body exactly as the item holds them, packed or not.
TEST_F(MainWindowCommandsTest, SplitOfEachTypeSavesItsHeaderAndBodyAsStored)
{
    using decodertest::Bytes;
    // Each item is built so that the cut can be counted. Here the name field of 64 bytes and one
    // 16-bit number make the header of 66; the other two numbers, 4 bytes, are the body.
    Bytes bcon = decodertest::NameField("Tuning");
    decodertest::Put16(decodertest::Put16(decodertest::Put16(bcon, 2), 7), 0xFFFF);
    Bytes objf = decodertest::NameField("Functions");
    // Filled up to 76 bytes and followed by one 32-bit number, the header is 80 bytes long. The
    // last number, 4 bytes, is the body.
    objf.resize(76, 0);
    decodertest::Put32(objf, 1);
    decodertest::Put32(objf, 0x10011000);
    Bytes cpf;
    // The header is these first three numbers, 4 + 2 + 4 = 10 bytes. All that is put in after them
    // belongs to the body.
    decodertest::Put32(cpf, 0xCBE750E0);
    decodertest::Put16(cpf, 2);
    decodertest::Put32(cpf, 1);
    decodertest::Put32(decodertest::Put32(cpf, 0xCBA908E1), 3);
    decodertest::PutText(cpf, "old");
    decodertest::Put8(cpf, 1);
    Bytes cats = decodertest::NameField("Catalogue");
    decodertest::Put8(decodertest::PutText(cats, "A chair."), 0);
    Bytes nref;
    decodertest::PutText(nref, "Chair - Dining");
    struct Case {
        const char* name;
        std::uint32_t type;
        Bytes bytes;
        std::size_t header;
        bool packed;
    };
    // The fourth value is the header's length. It is not the same for the two items made by
    // MakeStr, 68 bytes with 0xFFFD and 67 with 0xFFFE, and it is 0 for NREF, which is all body.
    const Case cases[] = {
        {"STR#", kStr, decodertest::MakeStr(0xFFFD, {{1, "Hello"}, {3, "Salut", "fr"}}), 68, false},
        {"TTAs, packed", 0x54544173, decodertest::MakeStr(0xFFFE, {{0, "Sit"}}), 67, true},
        {"BCON", 0x42434F4E, bcon, 66, false},
        {"OBJf, packed", 0x4F424A66, objf, 80, true},
        {"CPF", 0xEBCF3E27, cpf, 10, false},
        {"CATS", 0x43415453, cats, 64, false},
        {"NREF", 0x4E524546, nref, 0, false},
    };
    int n = 0;
    for (const Case& c : cases) {
        const std::string package = Path("pieces" + std::to_string(n) + ".package");
        PackageBuilder builder;
        if (c.packed)
            builder.AddCompressed(c.type, kGroup, 0x1001, c.bytes);
        else
            builder.Add(c.type, kGroup, 0x1001, c.bytes);
        ASSERT_TRUE(builder.WriteTo(package)) << c.name;
        Load(package);
        ListType(kGroup, c.type);
        SelectRow(0);
        const std::string prefix = Path("pieces" + std::to_string(n++));
        std::vector<std::string> files = {prefix + ".header", prefix + ".body"};
        // Without a header only the body is asked for. The list then has one file, and the check
        // of the last one below still finds the body.
        if (c.header == 0)
            files.erase(files.begin());
        for (const std::string& file : files)
            port.AnswerFile(file);
        const std::size_t asked = port.FileChoices().size();
        Run(cmd::ITEM_SPLIT);
        EXPECT_EQ(port.FileChoices().size() - asked, files.size()) << c.name;
        const auto split = c.bytes.begin() + static_cast<std::ptrdiff_t>(c.header);
        if (c.header > 0) {
            EXPECT_EQ(testsupport::ReadAll(files.front()), Bytes(c.bytes.begin(), split)) << c.name;
        }
        EXPECT_EQ(testsupport::ReadAll(files.back()), Bytes(split, c.bytes.end())) << c.name;
        EXPECT_TRUE(port.Boxes().empty()) << c.name;
    }
}

// A change of row whose save prompt is cancelled leaves the current item on the edited row;
// the commands that name the selected row act on that row all the same, and the edit stays.
TEST_F(MainWindowCommandsTest, ExtractAndSplitActOnTheKeptEditAfterItsSavePromptWasCancelled)
{
    const std::string twoTrees = Path("trees.package");
    const std::vector<std::uint8_t> outfits = testsupport::BhavTree("Career Outfits", {0x02});
    const std::vector<std::uint8_t> labels = testsupport::BhavTree("Attribute Labels", {0x02, 0x03, 0x04, 0x05});
    // The two trees must differ in length, or the range text checked below could not tell which of
    // them the dialog was given.
    ASSERT_NE(outfits.size(), labels.size());
    ASSERT_TRUE(PackageBuilder().Add(kBhav, kGroup, 0x1001, outfits).Add(kBhav, kGroup, 0x1002, labels).WriteTo(twoTrees));
    Load(twoTrees);
    ListType(kGroup, kBhav);
    ASSERT_EQ(list->Model().rowCount(), 2);
    ASSERT_EQ(list->CellText(1, 0), "Attribute Labels");
    SelectRow(0);
    PackItemTemp& current = window->CurrentItem();
    ASSERT_TRUE(current.Rename("Edited Outfits"));
    // A copy of the edited bytes, taken before anything else happens. The later checks compare
    // with it, so a command that changed the current item would be noticed.
    const std::vector<std::uint8_t> pending(current.GetData().begin(), current.GetData().end());
    // The change of row asks whether to save, so the answer has to be there before the row is
    // chosen.
    port.AnswerBox(IDCANCEL);
    SelectRow(1);
    ASSERT_EQ(current.GetRow(), 0) << "Cancel keeps the edit of the first row";
    // The list chooses the kept tree again: the commands on the selected row see the edit.
    ASSERT_EQ(list->SelectedRows(), std::vector<int>{0});

    for (const int command : {cmd::ITEM_EXTRACT_HEX, cmd::ITEM_EXTRACT_ARRAY}) {
        std::vector<std::uint8_t> shown;
        int mode = -1;
        QString range;
        // The dialog's data is copied inside the callback, because the dialog is closed right
        // after it and may not be looked at once the command has returned.
        EXPECT_TRUE(RunWithDialog(command, [&](QDialog& dialog) {
            // A static cast: it holds only for the two extract commands of this loop, whose dialog
            // is this class.
            auto& writer = static_cast<app::WizardArrayWriter&>(dialog);
            shown.assign(writer.members.m_pData, writer.members.m_pData + writer.members.m_dwSize);
            mode = writer.members.m_bArrayMode;
            range = writer.RangeLabel()->text();
            if (command == cmd::ITEM_EXTRACT_HEX) {
                const QString artifacts = QStringLiteral(MORVEK_ARTIFACTS);
                QDir().mkpath(artifacts);
                EXPECT_TRUE(dialog.grab().save(artifacts + "/extract-hex-selected-row.png"));
            }
        })) << command;
        EXPECT_EQ(shown, pending) << command;
        EXPECT_EQ(mode, command == cmd::ITEM_EXTRACT_ARRAY ? 1 : 0);
        EXPECT_EQ(range.toStdString(), app::ArrayRangeText(static_cast<std::uint32_t>(pending.size())));
    }

    // Split saves the selected tree's header and its instructions, as edited.
    const std::string header = Path("labels.header"), body = Path("labels.body");
    port.AnswerFile(header);
    port.AnswerFile(body);
    Run(cmd::ITEM_SPLIT);
    std::vector<std::uint8_t> pieces = testsupport::ReadAll(header);
    const std::vector<std::uint8_t> instructions = testsupport::ReadAll(body);
    // The two pieces joined must give the edited tree again, so no byte is lost, doubled or taken
    // from the version in the file.
    pieces.insert(pieces.end(), instructions.begin(), instructions.end());
    EXPECT_EQ(pieces, pending);

    EXPECT_EQ(current.GetRow(), 0);
    EXPECT_TRUE(current.IsDirty());
    EXPECT_EQ(std::vector<std::uint8_t>(current.GetData().begin(), current.GetData().end()), pending)
        << "the pending edit is kept as it was";
}

TEST_F(MainWindowCommandsTest, AppendMergesAnotherPackageIntoANewOneAndOpensIt)
{
    Load(path);
    const std::string merged = Path("merged.package");
    // The order of the answers matters: the command first asks for the package to add and then for
    // the file to write. Turned round, it would be given a file that does not exist to read from.
    port.AnswerFile(other);
    port.AnswerFile(merged);
    window->RunCommand(cmd::FILE_APPEND);
    QCoreApplication::processEvents();
    WaitForTask();
    EXPECT_EQ(Keys(merged).size(), 4u);
    ASSERT_NE(Root(), nullptr);
    EXPECT_EQ(Root()->text(0).toStdString(), merged);
}

TEST_F(MainWindowCommandsTest, ADropAddsTheDescribedItemThenOpensTheFirstPackage)
{
    // A description of an item, written as an exchange file.
    const std::string folder = Path("exchange");
    std::filesystem::create_directories(folder);
    {
        // The source lives in its own block, so this reader of other.package is gone before the
        // same file is copied below.
        PackFile source;
        source.DisableProgress();
        ASSERT_TRUE(source.OpenPackage(other, false));
        const auto item = source.FindItem(0, kBhav, 0x7F000009, 0x1);
        ASSERT_TRUE(item);
        ASSERT_TRUE(ExportSimPE(*item, false, folder, false));
    }
    std::string description;
    // The export is found by its extension and not by a fixed name, so the test does not depend on
    // how the exchange names its files.
    for (const auto& file : std::filesystem::directory_iterator(folder))
        if (file.path().extension() == ".xml")
            description = file.path().string();
    ASSERT_FALSE(description.empty());

    Load(path);
    const std::string upper = Path("UPPER.PACKAGE");
    std::filesystem::copy_file(other, upper);
    // The order is part of the test. The description comes first, so its item goes into
    // work.package, which is still open; then UPPER.PACKAGE takes its place, and the last name in
    // the list is left alone.
    window->DropFiles({description, upper, path});
    WaitForTask();
    EXPECT_EQ(Keys(path).size(), 4u) << "the item went into the package open before";
    ASSERT_NE(Root(), nullptr);
    EXPECT_EQ(Root()->text(0).toStdString(), upper) << "capitals open too; the later package is not looked at";
}

// Names made on Windows are often not UTF-8: a dropped one once came in decoded and changed,
// named no file, and nothing opened.
TEST_F(MainWindowCommandsTest, ADroppedPackageWhoseNameIsNotUtf8Opens)
{
    // The space and the full stop also end the two hex escapes: an escape takes in every hex digit
    // that follows it, so a letter such as "e" right after \xE9 would be read as part of the
    // number.
    const testsupport::NonUtf8Path named(Path("exchange"), "Caf\xE9 \xFF.package");
    const std::string& odd = named.Path();
    std::filesystem::create_directories(Path("exchange"));
    std::filesystem::copy_file(other, odd);
    QMimeData data;
    // Built from the raw bytes: 0xE9 becomes %E9 and the slashes stay. The address is then plain
    // ASCII, so turning it into a QString changes nothing, while a QString made of the name itself
    // could not keep bytes that are not UTF-8.
    data.setUrls({QUrl(QString::fromLatin1("file://" + QByteArray::fromStdString(odd).toPercentEncoding("/")))});
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    // Straight to the window's handler: the application delivers a drop only during a drag.
    static_cast<QObject*>(window.get())->event(&drop);
    EXPECT_TRUE(drop.isAccepted());
    WaitForTask();
    EXPECT_EQ(window->Package().GetPath(), odd);
    EXPECT_TRUE(window->Package().IsPackageValid());
}

TEST_F(MainWindowCommandsTest, TheBasketEntriesFollowThePackageAndTheBasket)
{
    EXPECT_FALSE(Command(cmd::BASKET_PUT)->isEnabled());
    Load(path);
    EXPECT_TRUE(Command(cmd::BASKET_PUT)->isEnabled()) << "with or without selected rows";
    EXPECT_FALSE(Command(cmd::BASKET_GET)->isEnabled());
    EXPECT_FALSE(Command(cmd::BASKET_FLUSH)->isEnabled());
    ListType(kGroup, kBhav);
    SelectRow(0);
    // One selected row is enough to fill the basket. Getting and flushing depend on what the
    // basket holds, putting only on an open package, so the three entries are checked apart.
    Run(cmd::BASKET_PUT);
    EXPECT_TRUE(Command(cmd::BASKET_PUT)->isEnabled());
    EXPECT_TRUE(Command(cmd::BASKET_GET)->isEnabled());
    EXPECT_TRUE(Command(cmd::BASKET_FLUSH)->isEnabled());
    Run(cmd::BASKET_FLUSH);
    EXPECT_FALSE(Command(cmd::BASKET_GET)->isEnabled());
    EXPECT_FALSE(Command(cmd::BASKET_FLUSH)->isEnabled());
    EXPECT_FALSE(Command(cmd::FILE_PRINT)->isEnabled());
}

TEST_F(MainWindowCommandsTest, TheViewSwitchesShowTheFramesAndTheBars)
{
    QAction* editor = Command(cmd::VIEW_EDITOR);
    QAction* tool = Command(cmd::VIEW_TOOL);
    EXPECT_TRUE(editor->isChecked());
    EXPECT_FALSE(tool->isChecked());
    // Both frames carry a switch for each view, so the checks cover three things together: the
    // frame shown, the two check marks, and the main tool bar, which is disabled while the Tool
    // frame is up.
    window->RunCommand(cmd::VIEW_TOOL);
    EXPECT_EQ(window->CurrentFrame(), app::MainWindow::FRAME_TOOL);
    EXPECT_TRUE(tool->isChecked());
    EXPECT_FALSE(editor->isChecked());
    EXPECT_FALSE(window->MainToolBar()->isEnabled());
    window->RunCommand(cmd::VIEW_EDITOR);
    EXPECT_EQ(window->CurrentFrame(), app::MainWindow::FRAME_EDITOR);
    EXPECT_TRUE(window->MainToolBar()->isEnabled());

    // Shown only now because the checks below ask for visibility, and a child of a hidden window
    // is never visible, whatever its switch says.
    window->show();
    QAction* toolbar = Command(cmd::VIEW_TOOLBAR);
    QAction* status = Command(cmd::VIEW_STATUS_BAR);
    ASSERT_TRUE(toolbar && status);
    toolbar->trigger();
    EXPECT_FALSE(window->MainToolBar()->isVisible());
    toolbar->trigger();
    EXPECT_TRUE(window->MainToolBar()->isVisible());
    status->trigger();
    EXPECT_FALSE(window->statusBar()->isVisible());
    EXPECT_FALSE(window->FindCommand(app::MainWindow::FRAME_TOOL, cmd::VIEW_STATUS_BAR)->isChecked())
        << "the Tool frame's switch shows the same bar";
    // The bar was hidden from the Editor frame and is brought back from the Tool frame. Each
    // switch has to follow a change made with the other, or the next trigger would go the wrong
    // way.
    window->FindCommand(app::MainWindow::FRAME_TOOL, cmd::VIEW_STATUS_BAR)->trigger();
    EXPECT_TRUE(window->statusBar()->isVisible());
    EXPECT_TRUE(status->isChecked());
}

TEST_F(MainWindowCommandsTest, ClosingTheWindowOffersThePendingEditAndCancelKeepsItOpen)
{
    OpenAndSelectFirstBhav();
    window->show();
    ASSERT_TRUE(window->CurrentItem().Rename("Unsaved"));
    port.AnswerBox(IDCANCEL);
    // close answers false when the window refuses. With Cancel the window and its edit both stay,
    // which is what makes the second try below possible.
    EXPECT_FALSE(window->close());
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(window->CurrentItem().IsDirty());
    // No gives the edit up, so the window may close although the item was never saved.
    port.AnswerBox(IDNO);
    EXPECT_TRUE(window->close());
}

TEST_F(MainWindowCommandsTest, EveryKeyWorksWhileTheEditorIsShownAndNoneWhileTheToolIs)
{
    window->show();
    window->activateWindow();
    QCoreApplication::processEvents();
    for (const app::KeyBinding& key : app::EditorAccelerators()) {
        QShortcut* shortcut = window->Accelerator(key.command);
        ASSERT_NE(shortcut, nullptr) << key.keys;
        // A new spy for each key starts from zero. The count is 1 after the press in the Editor
        // frame and must still be 1 after the same press in the Tool frame, since the spy is not
        // reset in between.
        QSignalSpy spy(shortcut, &QShortcut::activated);
        const QKeySequence sequence(QString::fromLatin1(key.keys));
        // With no package open only Open asks something: its file chooser is cancelled.
        if (key.command == cmd::FILE_OPEN)
            port.CancelFile();
        QTest::keySequence(window.get(), sequence);
        EXPECT_EQ(spy.count(), 1) << key.keys << " in the Editor frame";
        window->ShowFrame(app::MainWindow::FRAME_TOOL);
        QTest::keySequence(window.get(), sequence);
        EXPECT_EQ(spy.count(), 1) << key.keys << " in the Tool frame";
        // The Editor frame is put back for the next key, whose first press is expected to work.
        window->ShowFrame(app::MainWindow::FRAME_EDITOR);
    }
    EXPECT_EQ(port.FileChoices().size(), 1u) << "Ctrl+O opened the file chooser, once";
    // The keys are let go, so that no later test sees them held.
    for (const Qt::Key modifier : {Qt::Key_Shift, Qt::Key_Control})
        QTest::keyRelease(window.get(), modifier);
}

TEST_F(MainWindowCommandsTest, CtrlSSavesAndCtrlNDoesNothing)
{
    OpenAndSelectFirstBhav();
    window->show();
    window->activateWindow();
    QCoreApplication::processEvents();
    // The edit gives Ctrl+S something to save; a clean item would have a clear flag even if the
    // key did nothing.
    ASSERT_TRUE(window->CurrentItem().Rename("Keyed"));
    QTest::keySequence(window.get(), QKeySequence(QStringLiteral("Ctrl+S")));
    WaitForTask();
    EXPECT_FALSE(window->CurrentItem().IsDirty());
    QTest::keySequence(window.get(), QKeySequence(QStringLiteral("Ctrl+N")));
    EXPECT_TRUE(port.FileChoices().empty()) << "no New dialog";
}

TEST_F(MainWindowCommandsTest, APendingEditIsOfferedBeforeOpenAndCancelKeepsThePackage)
{
    OpenAndSelectFirstBhav();
    ASSERT_TRUE(window->CurrentItem().Rename("Pending"));
    port.AnswerBox(IDCANCEL);
    // Cancel stops the command at the save question, before the file chooser, so there is no load
    // to wait for and no file answer is scripted.
    window->RunCommand(cmd::FILE_OPEN);
    EXPECT_TRUE(window->CurrentItem().IsDirty());
    EXPECT_TRUE(window->Package().IsOpenAndRead()) << "nothing closed";
    EXPECT_TRUE(port.FileChoices().empty());

    // The second try needs two answers of different kinds: Yes for the save question, then the
    // package for the chooser. The save goes to the old package before it is let go.
    port.AnswerBox(IDYES);
    port.AnswerFile(other);
    Run(cmd::FILE_OPEN);
    ASSERT_NE(Root(), nullptr);
    EXPECT_EQ(Root()->text(0).toStdString(), other);
    PackFile check;
    ASSERT_TRUE(check.OpenPackage(path, false));
    EXPECT_EQ(check.FindItem(0, kBhav, kGroup, 0x1001)->GetName(), "Pending") << "saved as asked";
    const auto boxes = port.Boxes();
    // One question for the cancelled try and one for the second make at least two boxes; only the
    // first box's words are compared.
    ASSERT_GE(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text, "Would you like to save the change?");
}

TEST_F(MainWindowCommandsTest, ACommandIsRefusedWhileAWalkLoadsThePackage)
{
    OpenAndSelectFirstBhav();
    const auto keysBefore = Keys(path);
    {
        auto command = window->Package().Guard().TryChange(); // holds the new load at its start
        // The load is accepted although the guard is held, and waits for it. The three commands
        // below therefore meet a load that is under way but cannot end before they are refused.
        ASSERT_TRUE(tree->LoadPackage(other));
        window->RunCommand(cmd::ITEM_DELETE);
        window->RunCommand(cmd::FILE_CLOSE);
        window->RunCommand(cmd::BASKET_PUT);
        // The refusal reaches the status line through the event queue, so the pane is read only
        // after the pending events are handled.
        QCoreApplication::processEvents();
        EXPECT_EQ(window->PaneText(0).toStdString(), PackageGuard::BusyText());
    }
    // The guard was let go at the end of the block above, so the load can now run. Waiting inside
    // the block would wait for a load that the test itself holds back.
    WaitForTask();
    // The delete had a selected row to work on and would have taken an entry out of work.package,
    // so equal keys show that it was refused and not put off until later.
    EXPECT_EQ(Keys(path), keysBefore);
    ASSERT_NE(Root(), nullptr);
    EXPECT_EQ(Root()->text(0).toStdString(), other) << "the load that was on its way ran whole";
}

} // namespace
