// The application: its settings made whole at start, the recent-file list, the About box,
// and the main window it brings up.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTimer>

#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/AboutDialog.h"
#include "app/Application.h"
#include "app/CommandIds.h"
#include "app/MainWindow.h"
#include "app/RecentFiles.h"
#include "app/SettingsRepair.h"
#include "app/bhav/wizards/OperandWizards.h"
#include "app/widgets/OpcodeChooser.h"
#include "platform/DataFolder.h"
#include "platform/HandleRegistry.h"
#include "platform/MessageBox.h"
#include "platform/ModuleIds.h"
#include "platform/Profile.h"
#include "platform/WindowIds.h"
#include "platform/WindowMessages.h"
#include "platform/WindowRegistry.h"
#include "platform/ThreadLauncher.h"
#include "platform/gui/GuardedHandler.h"
#include "core/files/GameData.h"
#include "tests/gui/TestApplication.h"
#include "tests/support/RecordingTarget.h"
#include "tests/support/ScriptedInteraction.h"

namespace {

using testsupport::RecordingTarget;
using testsupport::ScriptedInteraction;

// Three suites below share this one fixture under their own alias, so every test in the file works
// on the profile and folder that GuiProfileTest sets up.
class ProfileTest : public testsupport::GuiProfileTest {
protected:
    static std::string Setting(const std::string& key) { return platform::GetProfileString("Settings", key, "<none>"); }
};

// ---- Settings ----

using SettingsRepairTest = ProfileTest;

TEST_F(SettingsRepairTest, TheFirstStartWritesEveryDefaultAndTheSecondChangesNothing)
{
    // Only the difference between two generations is compared, so writes made before this test do
    // not count.
    const auto before = platform::ProfileGeneration();
    app::RepairSettings();
    EXPECT_EQ(platform::ProfileGeneration() - before, 1u) << "every repair in one write of the file";
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"Language", "0"},       {"Game Language", "1"},        {"Recent File", "6"},         {"Lang Pack Warning", "0"},
        {"No Tree Auto Refresh", "0"}, {"No Label Auto Refresh", "0"}, {"No Line Drawing", "0"}, {"NoTPRP", "0"},
        {"NoTRCN", "0"},         {"NoSTR", "0"},                {"NoConst", "0"},             {"NoFunc", "0"},
        {"Objects", ""},         {"Global Label", ""},          {"Private Label", ""},        {"Semi Global Label", ""},
    };
    for (const auto& [key, value] : expected)
        EXPECT_EQ(Setting(key), value) << key;

    const auto second = platform::ProfileGeneration();
    app::RepairSettings();
    EXPECT_EQ(platform::ProfileGeneration(), second) << "nothing to repair: nothing written";
}

TEST_F(SettingsRepairTest, AMinusOneAndAVanishedLabelPackageAreRepaired)
{
    // The first repair fills in the defaults, so that below only the four values written by hand
    // differ from a whole profile.
    app::RepairSettings();
    const std::string kept = Path("objects.package");
    // The file holds just "x", so its path can be kept only because the file exists, not because
    // it reads as a package.
    std::ofstream(kept) << "x";
    platform::WriteProfileInt("Settings", "Game Language", -1);
    platform::WriteProfileInt("Settings", "NoSTR", 1);
    platform::WriteProfileString("Settings", "Objects", kept);
    platform::WriteProfileString("Settings", "Global Label", Path("gone.package"));
    app::RepairSettings();
    // The fallback 7 matches neither expected value, so a key lost in the repair cannot pass for a
    // right one.
    EXPECT_EQ(platform::GetProfileInt("Settings", "Game Language", 7), 1);
    EXPECT_EQ(platform::GetProfileInt("Settings", "NoSTR", 7), 1) << "a real value stays";
    EXPECT_EQ(Setting("Objects"), kept);
    EXPECT_EQ(Setting("Global Label"), "") << "a package that is gone is forgotten";
}

// ---- Recent files ----

using RecentFilesTest = ProfileTest;

TEST_F(RecentFilesTest, TheNewestComesFirstOnceAndTheSeventhPushesTheOldestOut)
{
    app::RecentFileList list;
    // Add puts each path at the front, so the list reads f, e, d, c, b, a after the loop.
    for (const char* path : {"a", "b", "c", "d", "e", "f"})
        list.Add(path);
    // A path already listed is moved, not doubled: c, f, e, d, b, a. The entries behind its old
    // place stay where they were.
    list.Add("c");
    EXPECT_EQ(list.Entry(0), "c");
    EXPECT_EQ(list.Entry(1), "f");
    EXPECT_EQ(list.Entry(5), "a");
    // The list is full, so the front insert gives g, c, f, e, d, b and drops the last entry.
    list.Add("g");
    EXPECT_EQ(list.Entry(0), "g");
    EXPECT_EQ(list.Entry(5), "b") << "a fell off";
    EXPECT_EQ(list.Count(), 6);

    // Taking out c closes the gap: g, f, e, d, b and an empty slot 5. Valid indexes run from 0 to
    // 5, so Remove(6) answers false.
    ASSERT_TRUE(list.Remove(1));
    EXPECT_EQ(list.Entry(1), "f");
    EXPECT_EQ(list.Entry(5), "");
    EXPECT_FALSE(list.Remove(6));
    // The saved list has an empty last slot. The comparison covers every slot, so the loaded list
    // must bring back the gap as well as the order.
    list.Save();
    app::RecentFileList loaded;
    loaded.Load();
    for (int i = 0; i < app::RecentFileList::kSize; ++i)
        EXPECT_EQ(loaded.Entry(i), list.Entry(i)) << i;
}

TEST_F(RecentFilesTest, AnExistingFileIsOpenedAndAMissingOneMayBeRemoved)
{
    auto frame = std::make_shared<RecordingTarget>();
    // The recorder stands under the main frame's id, so the message Open posts lands in it and no
    // package is really opened.
    CUtil::RegisterWnd(platform::IDW_MAIN_FRAME, frame);
    const std::string existing = Path("here.package");
    std::ofstream(existing) << "x";
    app::RecentFileList list;
    // The missing path goes in first and so ends at index 1, with the existing one at index 0.
    list.Add(Path("gone.package"));
    list.Add(existing);

    ScriptedInteraction port;
    EXPECT_TRUE(list.Open(0));
    ASSERT_EQ(frame->Posted().size(), 1u);
    EXPECT_EQ(frame->Posted()[0].id, platform::UWM_OPEN_PACKAGE);
    EXPECT_EQ(frame->Posted()[0].text, existing);

    // The answer has to be queued before Open is called, because Open asks its question during the
    // call. It returns true even when the file is missing and the entry is kept, so true does not
    // mean that a package was opened.
    port.AnswerBox(platform::IDNO);
    EXPECT_TRUE(list.Open(1));
    EXPECT_EQ(list.Entry(1), Path("gone.package")) << "No keeps it";
    port.AnswerBox(platform::IDYES);
    EXPECT_TRUE(list.Open(1));
    EXPECT_EQ(list.Entry(1), "");
    // The count is still the one from the existing file: neither answer about the missing file
    // posts an open message.
    EXPECT_EQ(frame->Posted().size(), 1u);
    ASSERT_EQ(port.Boxes().size(), 2u);
    EXPECT_EQ(port.Boxes()[0].text,
              "The file doesn't exist.\r\n\r\nWould you like to remove it from the recent file list?");
    EXPECT_EQ(port.Boxes()[0].type, platform::MB_YESNO | platform::MB_ICONQUESTION);

    EXPECT_FALSE(list.Open(6)) << "no such entry";
}

// ---- The application and its window ----

using ApplicationTest = ProfileTest;

// The titles keep their ampersands and their order, so comparing two lists checks the mnemonics
// and the order of the menus too.
std::vector<QString> MenuTitles(const std::vector<QMenu*>& menus)
{
    std::vector<QString> titles;
    for (const QMenu* menu : menus)
        titles.push_back(menu->title());
    return titles;
}

TEST_F(ApplicationTest, StartUpShowsTheMainWindowWithItsFramesAndMenus)
{
    // Declared before the application, so it is there for boxes shown during start-up and is
    // destroyed after the application.
    ScriptedInteraction port;
    app::Application application;
    ASSERT_TRUE(application.InitInstance());
    app::MainWindow* window = application.GetMainWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->Frames()->count(), 2);
    EXPECT_EQ(window->CurrentFrame(), app::MainWindow::FRAME_EDITOR);
    EXPECT_EQ(Setting("Game Language"), "1") << "the settings were made whole";
    EXPECT_TRUE(port.Boxes().empty()) << "no library this program lacks is reported";
    EXPECT_NE(CUtil::GetHandle(platform::MODID_MD5), nullptr);
    EXPECT_NE(CUtil::GetHandle(platform::MODID_EXE), nullptr);
    EXPECT_TRUE(app::GetOpcodeChooser()) << "the editors' opcode and tree pickers open the chooser";
    EXPECT_TRUE(app::GetOperandWizard(app::OperandWizardId::Wizard02)) << "Wiz opens the operand dialogs";
    EXPECT_TRUE(app::GetRawOperandEditor());

    EXPECT_EQ(MenuTitles(window->FrameMenus(app::MainWindow::FRAME_EDITOR)),
              (std::vector<QString>{"&File", "&Item", "&Basket", "&Tool", "&View", "&Debug", "&Help"}));
    const QMenu* debug = window->FrameMenus(app::MainWindow::FRAME_EDITOR)[5];
    EXPECT_TRUE(debug->actions().isEmpty()) << "the debug popup stays, empty";
    EXPECT_EQ(MenuTitles(window->FrameMenus(app::MainWindow::FRAME_TOOL)),
              (std::vector<QString>{"&File", "&View", "&Help"}));
    ASSERT_NE(window->FindCommand(app::MainWindow::FRAME_TOOL, app::cmd::APP_EXIT), nullptr);
    QAction* save = window->FindCommand(app::MainWindow::FRAME_EDITOR, app::cmd::ITEM_SAVE);
    ASSERT_NE(save, nullptr);
    EXPECT_EQ(save->text(), "Save (&S)\tCtrl+S");
    EXPECT_TRUE(save->isEnabled());
    const QAction* print = window->FindCommand(app::MainWindow::FRAME_EDITOR, app::cmd::FILE_PRINT);
    ASSERT_NE(print, nullptr);
    EXPECT_FALSE(print->isEnabled()) << "Print is shown and never enabled";
    EXPECT_EQ(window->FindCommand(app::MainWindow::FRAME_EDITOR, 121), nullptr) << "Test1 is taken out";
    // The bar holds as many actions as the editor frame has menus. ShowFrame changes the set:
    // three for the tool frame, then back to the editor's seven.
    EXPECT_EQ(window->menuBar()->actions().size(), 7);

    window->ShowFrame(app::MainWindow::FRAME_TOOL);
    EXPECT_EQ(window->menuBar()->actions().size(), 3);
    window->ShowFrame(app::MainWindow::FRAME_EDITOR);

    // The main frame takes status texts posted from anywhere.
    CUtil::PostMessageText(CUtil::GetWnd(platform::IDW_MAIN_FRAME), platform::UWM_STATUS_TEXT, 0, "Copied to x.");
    // The text was posted, not sent, so it reaches the pane only when the event loop runs.
    QCoreApplication::processEvents();
    EXPECT_EQ(window->PaneText(0), "Copied to x.");

    const QString artifacts = QStringLiteral(MORVEK_ARTIFACTS);
    QDir().mkpath(artifacts);
    // The picture is for looking at; the test checks only that it could be saved.
    EXPECT_TRUE(window->grab().save(artifacts + "/main-window.png"));

    // After this call the application gives no main window any more, so the window pointer taken
    // above must not be used below.
    application.ExitInstance();
    EXPECT_EQ(CUtil::GetWnd(platform::IDW_MAIN_FRAME), nullptr);
    EXPECT_EQ(application.GetMainWindow(), nullptr);
    // What start-up installed goes at exit, so that a test after this one finds none of it.
    EXPECT_FALSE(app::GetOpcodeChooser());
    for (const app::OperandWizardInfo& info : app::OperandWizardTable())
        EXPECT_FALSE(app::GetOperandWizard(info.id)) << info.className;
    EXPECT_FALSE(app::GetRawOperandEditor());
}

// Starts the program with the address space bounded to what it holds now and 64 MB more, and
// ends the process with 0 when it came up and said "Out of memory." once.
[[noreturn]] void StartWithBoundedMemory()
{
    ScriptedInteraction port;
    long pages = 0;
    // The first field of statm is the total size of the address space in pages, which is also what
    // RLIMIT_AS bounds.
    std::ifstream("/proc/self/statm") >> pages;
    // With 100000 pages of 4096 bytes the bound is 409600000 + 67108864 = 476708864 bytes. The
    // factors are widened to rlim_t first, so the product is not formed in a narrower type.
    const auto bound = static_cast<rlim_t>(pages) * static_cast<rlim_t>(::sysconf(_SC_PAGESIZE)) + (rlim_t{64} << 20);
    const rlimit limit{bound, bound};
    ::setrlimit(RLIMIT_AS, &limit);
    app::Application application;
    // The window is asked for only after a successful start and checked for null before use. The
    // result is taken before ExitInstance, which clears the window.
    const bool started =
        application.InitInstance() && application.GetMainWindow() && application.GetMainWindow()->isVisible();
    application.ExitInstance();
    // Comparing the whole vector demands exactly one box with this text and icon; a second report
    // would fail as well as none.
    const bool told = port.Boxes() == std::vector<testsupport::ShownBox>{{"Out of memory.", platform::MB_ICONERROR}};
    std::fprintf(stderr, "started %d, told %d\n", started ? 1 : 0, told ? 1 : 0);
    // _Exit ends the child at once, without destructors or exit handlers, so nothing run
    // afterwards can change the result while memory is short.
    std::_Exit(started && told ? 0 : 1);
}

// A game-data file linked to an endless device was read until memory ran out, and the
// std::bad_alloc left the start uncaught: the program ended before any window. Run in a child
// process whose address space is bounded, so that running out comes soon and harms nothing.
TEST_F(ApplicationTest, RunningOutOfMemoryWhileReadingAtStartIsReportedAndTheProgramStarts)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer's own allocator ends the process where the bound on the address space is "
                    "met; the tree without it runs this test";
#endif
    // In this style the child starts the test binary anew and runs this test from its beginning,
    // so the tables below are written in the child as well before its start-up reads them.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    std::filesystem::create_directories(Path("data"));
    // The reader refuses a link to an endless device before reading it, and a file at its
    // first bad line; the largest tables it takes, valid and of the shortest rows, still ask for
    // more than the bound leaves once their rows are kept and mapped.
    auto write = [this](const char* table, const char* rowFormat) {
        std::string text = std::string("MORVEK-GAMEDATA\t1\t") + table + "\n";
        // The loop has no end of its own: it stops at the first row that would take the text over
        // the size limit. The text may thus reach the limit but never pass it.
        for (std::uint32_t n = 1;; ++n) {
            char row[40];
            // The longest row, "0x0", a tab, "0xFFFFFFFF", a tab, "x" and a newline, is 17
            // characters, so the buffer of 40 never cuts one and the returned length is what gets
            // appended.
            const int length = std::snprintf(row, sizeof row, rowFormat, n);
            if (text.size() + static_cast<std::size_t>(length) > gamedata::kMaxFileBytes)
                break;
            text += row;
        }
        std::ofstream(Path(std::string("data/") + table + ".tsv"), std::ios::binary) << text;
    };
    // The counter fills the one changing column of each format, so no two rows of a table are
    // alike.
    write("group-semiglobal", "0x%X\t0x0\n");
    write("group-object-names", "0x%X\tx\n");
    write("object-guids", "0x0\t0x%X\tx\n");
    // Both the exit code and the line on stderr must match; the line shows which half failed when
    // the code is 1.
    EXPECT_EXIT(StartWithBoundedMemory(), ::testing::ExitedWithCode(0), "started 1, told 1");
}

TEST_F(ApplicationTest, TheLanguageLibraryIsLookedForOnAKoreanSystemOnly)
{
    ScriptedInteraction port;
    app::Application application;
    QTemporaryDir folder;
    EXPECT_FALSE(application.LoadLanguageLibrary(QLocale::Korean, folder.path())) << "none ships";
    QFile file(folder.filePath("MorvekKOR.dll"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a translation");
    // Closing writes out the buffered bytes, so the calls below find the file with its content.
    file.close();
    EXPECT_FALSE(application.LoadLanguageLibrary(QLocale::English, folder.path()));
    EXPECT_FALSE(application.LoadLanguageLibrary(QLocale::Korean, folder.path())) << "no valid translation in it";
    EXPECT_TRUE(port.Boxes().empty()) << "its absence is no error";
}

TEST_F(ApplicationTest, TheAboutBoxShowsTheVersionOfTheBuild)
{
    app::AboutDialog about;
    // Checked first, because an empty version would match an empty window title in the next line.
    EXPECT_FALSE(app::AboutDialog::FileVersion().isEmpty());
    EXPECT_EQ(about.windowTitle(), app::AboutDialog::FileVersion());
    EXPECT_TRUE(about.DescriptionEdit()->isReadOnly());
    EXPECT_TRUE(about.AcknowledgementsEdit()->isReadOnly());
    EXPECT_TRUE(about.DescriptionEdit()->toPlainText().contains("A simple Sims2 DBPF package editor"));
    const QString artifacts = QStringLiteral(MORVEK_ARTIFACTS);
    QDir().mkpath(artifacts);
    about.show();
    EXPECT_TRUE(about.grab().save(artifacts + "/about-box.png"));
}

} // namespace
