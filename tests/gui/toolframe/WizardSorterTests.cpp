// The sort dialog: its start state, a sort run from it on a worker with the log it shows, the
// buttons given back however the sort ends, and closing refused while a sort runs.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/CommandIds.h"
#include "app/toolframe/WizardSorter.h"
#include "core/util/CUtilFile.h"
#include "platform/MessageBox.h"
#include "platform/ThreadLauncher.h"
#include "platform/UserInteraction.h"
#include "platform/WindowIds.h"
#include "platform/WindowMessages.h"
#include "platform/WindowRegistry.h"
#include "tests/gui/MainWindowFixture.h"
#include "tests/support/BhavBytes.h"
#include "tests/support/PackageBuilder.h"
#include "tests/support/ScriptedInteraction.h"

namespace {

using testsupport::BhavTree;
using testsupport::PackageBuilder;

// The group the test trees are stored under. The sort test types it into the dialog as text, with
// and without 0x, and expects this number back.
constexpr std::uint32_t kBHAV = 0x42484156, kGroup = 0x7F000001;

// A port whose file dialog waits until the test lets it answer, or fails at once.
class HeldChooser : public platform::UserInteraction {
public:
    // With fail set, ChooseFile throws before it touches the mutex or sets m_asked, so such a port
    // needs no Release.
    explicit HeldChooser(bool fail = false) : m_fail(fail) {}
    // Keeps the text for Boxes and answers OK at once, so a reported error does not hold up the
    // sort.
    int MessageBox(const std::string& text, unsigned) override
    {
        std::lock_guard lock(m_mutex);
        m_boxes.push_back(text);
        return platform::IDOK;
    }
    std::optional<platform::TextQuestion> AskText(const platform::TextQuestion&) override { return std::nullopt; }
    // Blocks the calling thread until Release is called. The test keeps processing GUI events
    // meanwhile, which works only because the sort asks from its own worker.
    std::optional<std::string> ChooseFile(const platform::FileChoice&) override
    {
        if (m_fail)
            throw std::runtime_error("the dialog failed");
        std::unique_lock lock(m_mutex);
        m_asked = true;
        m_changed.notify_all();
        // Waiting gives up the mutex, so Asked and Release can get in. The predicate covers
        // spurious wakeups and a Release that came before the wait.
        m_changed.wait(lock, [this] { return m_released; });
        return std::nullopt; // the user cancels
    }
    std::optional<std::string> ChooseFolder() override { return std::nullopt; }
    void ShowResultText(const std::string&, const std::string&) override {}

    // Tells the test that a sort has reached the file dialog. RunUntil polls it from the GUI
    // thread.
    bool Asked()
    {
        std::lock_guard lock(m_mutex);
        return m_asked;
    }
    // The flag is not reset, so after one Release later file questions return at once too.
    void Release()
    {
        std::lock_guard lock(m_mutex);
        m_released = true;
        m_changed.notify_all();
    }
    // Returns a copy made under the lock, so the caller can read it while a worker is still able
    // to add a box.
    std::vector<std::string> Boxes()
    {
        std::lock_guard lock(m_mutex);
        return m_boxes;
    }

private:
    // Set in the constructor and not changed afterwards, so ChooseFile may read it without the
    // lock. The mutex guards the other members.
    bool m_fail;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_asked = false, m_released = false;
    std::vector<std::string> m_boxes;
};

class WizardSorterTest : public testsupport::MainWindowTest {
protected:
    void TearDown() override
    {
        // Workers have to end before the base class tears down its part of the fixture, which a
        // sort might still be using.
        platform::ThreadLauncher::Instance().JoinAll();
        MainWindowTest::TearDown();
    }
    // Runs the GUI thread until the condition holds (or 20 s have passed).
    template <typename Condition>
    static bool RunUntil(Condition condition)
    {
        // The steady clock does not jump when the system time is changed, so the limit stays 20
        // seconds.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!condition() && std::chrono::steady_clock::now() < deadline)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // Tests once more, so a condition that came true in the very last pass still counts.
        return condition();
    }
    // Runs one whole sort: click, process events until the dialog says it is done, join the
    // worker, then deliver whatever is still queued. The port must already hold the answers for
    // the file questions.
    static void Sort(app::WizardSorter& sorter)
    {
        sorter.SortButton()->click();
        EXPECT_TRUE(RunUntil([&] { return !sorter.IsSorting(); }));
        platform::ThreadLauncher::Instance().JoinAll();
        QCoreApplication::processEvents();
    }
    static void SaveShot(QWidget& dialog, const char* name)
    {
        const QString artifacts = QStringLiteral(MORVEK_ARTIFACTS);
        QDir().mkpath(artifacts);
        EXPECT_TRUE(dialog.grab().save(artifacts + "/" + QString::fromLatin1(name)));
    }
};

TEST_F(WizardSorterTest, ToolSortBhavOpensTheDialogWithTheGroupPresetAndAnEmptyLog)
{
    bool seen = false;
    // Scheduled before the command runs, because RunCommand returns only after the modal dialog
    // has closed. The timer fires inside the dialog's own event loop.
    QTimer::singleShot(50, [&] {
        auto* sorter = qobject_cast<app::WizardSorter*>(QApplication::activeModalWidget());
        ASSERT_NE(sorter, nullptr);
        seen = true;
        EXPECT_EQ(sorter->windowTitle(), "Wizard: Sort BHAV Instance");
        EXPECT_EQ(sorter->GroupEdit()->text(), "0xFFFFFFFF");
        EXPECT_TRUE(sorter->LogText().isEmpty());
        EXPECT_NE(CUtil::GetWnd(platform::IDW_WIZARD_SORTER), nullptr) << "registered while open";
        // Ends the modal loop, without which RunCommand below would not return.
        sorter->reject();
    });
    window->RunCommand(app::cmd::TOOL_SORT_BHAV);
    // Catches the case where the checks in the timer were not run at all, which would otherwise
    // pass unnoticed.
    EXPECT_TRUE(seen);
    EXPECT_EQ(CUtil::GetWnd(platform::IDW_WIZARD_SORTER), nullptr) << "and not after it closed";
}

TEST_F(WizardSorterTest, ASortRunsWithTheButtonsDisabledAndEachRunStartsAFreshLog)
{
    // The instances 0x1000 and 0x1003 leave a gap, so sorting has to move "Far" to 0x1001. "Main"
    // refers to 0x1003, so that reference must change along with it.
    const std::string source = Path("trees.package"), target = Path("sorted.package");
    ASSERT_TRUE(PackageBuilder()
                    .Add(kBHAV, kGroup, 0x1000, BhavTree("Main", {0x1003}))
                    .Add(kBHAV, kGroup, 0x1003, BhavTree("Far", {0x0002}))
                    .WriteTo(source));
    app::WizardSorter sorter(window.get());
    sorter.show();
    sorter.GroupEdit()->setText(QStringLiteral("7F000001"));
    {
        testsupport::ScriptedInteraction port;
        // Answers are used in the order they are given: first the file to open, then the one to
        // write.
        port.AnswerFile(source);
        port.AnswerFile(target);
        sorter.SortButton()->click();
        // No events are processed between the click and these checks, so the click itself has to
        // disable the buttons.
        EXPECT_FALSE(sorter.SortButton()->isEnabled());
        EXPECT_FALSE(sorter.OkButton()->isEnabled());
        EXPECT_FALSE(sorter.CancelButton()->isEnabled());
        EXPECT_TRUE(RunUntil([&] { return !sorter.IsSorting(); }));
        // Joined inside the block, so the worker has ended before the scripted port goes out of
        // scope.
        platform::ThreadLauncher::Instance().JoinAll();
    }
    EXPECT_EQ(sorter.Group(), kGroup);
    EXPECT_TRUE(sorter.SortButton()->isEnabled());
    EXPECT_TRUE(sorter.OkButton()->isEnabled());
    // The test processes no events of its own after IsSorting turned false, so the complete log
    // has to be in place by then.
    EXPECT_EQ(sorter.LogText().toStdString(),
              " ------ Start sorting ------ \n Sorting BHAV instance... File = " + source +
                  ", Group = 7F000001.\n BHAV in array count = 2, Lowest instance = 0x1000, Highest instance = "
                  "0x1003.\n Changing 0x1003 \"Far\" to 0x1001.\n 0x1000 \"Main\": targeting old 0x1003, line 0x0 "
                  "set to new 0x1001.\n 1 BHAV sorted.\n Sorting completed.\n");
    EXPECT_TRUE(CUtil::FileExists(target));
    SaveShot(sorter, "sort-dialog.png");

    {
        testsupport::ScriptedInteraction port;
        // The second run opens the file the first one wrote. Its instances have no gap left, so a
        // single file answer is enough.
        port.AnswerFile(target);
        sorter.GroupEdit()->setText(QStringLiteral("0x7F000001"));
        Sort(sorter);
    }
    EXPECT_EQ(sorter.Group(), kGroup) << "with or without 0x";
    // The first log did contain "Changing". Its absence shows both that nothing was renumbered
    // this time and that the old log was dropped.
    EXPECT_FALSE(sorter.LogText().contains(QStringLiteral("Changing"))) << sorter.LogText().toStdString();
    EXPECT_TRUE(sorter.LogText().endsWith(QStringLiteral(" This file is already sorted.\n")));

    // The group is read as hex up to the first character that does not fit: "1Fq" gives 0x1F,
    // while "zz" and an empty field give 0.
    for (const auto& [text, group] : std::vector<std::pair<QString, std::uint32_t>>{{"zz", 0}, {"", 0}, {"1Fq", 0x1F}}) {
        testsupport::ScriptedInteraction port;
        port.CancelFile();
        sorter.GroupEdit()->setText(text);
        Sort(sorter);
        EXPECT_EQ(sorter.Group(), group) << text.toStdString();
        EXPECT_TRUE(sorter.LogText().isEmpty()) << "a cancelled open logs nothing, and the last log is gone";
    }
}

TEST_F(WizardSorterTest, LogLinesStandOnTheirOwnLinesOrCarryTheTimeWhenAsked)
{
    app::WizardSorter sorter(window.get());
    sorter.show();
    const auto target = CUtil::GetWnd(platform::IDW_WIZARD_SORTER);
    ASSERT_NE(target, nullptr);
    CUtil::PostMessageText(target, platform::UWM_LOG_LINE, 0, "first");
    CUtil::PostMessageText(target, platform::UWM_LOG_LINE, 0, "second");
    CUtil::PostMessageText(target, platform::UWM_LOG_LINE, 1, "stamped");
    QCoreApplication::processEvents();
    const QString log = sorter.LogText();
    // Here a plain line gets a space in front and a break behind, unlike in the tool status pane,
    // where the break comes first. The stamped line starts with two spaces after the last break
    // and ends without a break of its own.
    EXPECT_TRUE(log.startsWith(QStringLiteral(" first\n second\n  "))) << log.toStdString();
    EXPECT_TRUE(log.endsWith(QStringLiteral(": stamped"))) << log.toStdString();
}

TEST_F(WizardSorterTest, TheDialogCannotBeClosedWhileASortRunsAndGetsItsButtonsBackHoweverItEnds)
{
    app::WizardSorter sorter(window.get());
    sorter.show();
    auto held = std::make_shared<HeldChooser>();
    // The port is shared by the whole program, so the old one is kept and put back at the end of
    // the test.
    const auto previous = platform::SetUserInteraction(held);
    sorter.SortButton()->click();
    // Once the worker waits in ChooseFile the sort cannot finish until Release, so the attempts to
    // close below surely fall within a running sort.
    ASSERT_TRUE(RunUntil([&] { return held->Asked(); }));
    sorter.reject();
    sorter.close();
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    // sendEvent delivers the key at once and does not take ownership, so the event can live on the
    // stack.
    QCoreApplication::sendEvent(&sorter, &escape);
    QCoreApplication::processEvents();
    EXPECT_TRUE(sorter.isVisible()) << "Cancel, the close box and Esc are refused while the sort runs";
    EXPECT_NE(CUtil::GetWnd(platform::IDW_WIZARD_SORTER), nullptr);
    // ChooseFile now returns no file, so this sort ends as one the user cancelled.
    held->Release();
    EXPECT_TRUE(RunUntil([&] { return !sorter.IsSorting(); }));
    platform::ThreadLauncher::Instance().JoinAll();

    // A sort that ends by an exception is reported, and the buttons still come back.
    auto failing = std::make_shared<HeldChooser>(true);
    platform::SetUserInteraction(failing);
    sorter.SortButton()->click();
    EXPECT_TRUE(RunUntil([&] { return !sorter.IsSorting(); }));
    platform::ThreadLauncher::Instance().JoinAll();
    // The exception from the file dialog has to end up as exactly one message box.
    EXPECT_EQ(failing->Boxes().size(), 1u);
    EXPECT_TRUE(sorter.CancelButton()->isEnabled());
    platform::SetUserInteraction(previous);

    // The same call that was refused during the sort closes the dialog now that none is running.
    sorter.reject();
    EXPECT_FALSE(sorter.isVisible());
    EXPECT_EQ(CUtil::GetWnd(platform::IDW_WIZARD_SORTER), nullptr);
}

} // namespace
