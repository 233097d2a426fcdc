// The start of the tools' worker threads: the handshake with the starter, the worker's own
// tool object, a routine that throws, and the one-writer rule per file. Real threads,
// synchronised by latches and joins; also run under ThreadSanitizer.
#include <gtest/gtest.h>

#include <atomic>
#include <latch>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "core/files/FileWriteClaim.h"
#include "platform/MessageBox.h"
#include "platform/ThreadLauncher.h"
#include "platform/WindowIds.h"
#include "platform/WindowMessages.h"
#include "platform/WindowRegistry.h"
#include "tests/support/PackageFolder.h"
#include "tests/support/RecordingTarget.h"
#include "tests/support/ScriptedInteraction.h"
#include "tools/WorkerLaunch.h"

namespace {

using testsupport::ShownBox;

// Starts routines on real threads and checks what the starter, the worker and the holder of a
// write claim may rely on. Latches hold a worker at a known point while the test looks at shared
// atomics, and final results are read after a join. TearDown joins the launched threads before it
// unregisters the frame, so none of them posts to a window that is gone. Failures and refusals are
// seen as boxes in the port and as messages posted to the frame.
class WorkerLaunchTest : public testsupport::PackageFolderTest {
protected:
    void SetUp() override
    {
        frame = std::make_shared<testsupport::RecordingTarget>();
        CUtil::RegisterWnd(platform::IDW_MAIN_FRAME, frame);
    }
    void TearDown() override
    {
        platform::ThreadLauncher::Instance().JoinAll();
        CUtil::RegisterWnd(platform::IDW_MAIN_FRAME, nullptr);
    }

    testsupport::ScriptedInteraction port;
    std::shared_ptr<testsupport::RecordingTarget> frame;
};

// A tool whose routine waits until the test lets it go, and says when it is gone.
class WaitingTool {
public:
    // The latch and both atomics belong to the test and are held by reference, so the worker must
    // be joined before they go out of scope.
    WaitingTool(std::latch& go, std::atomic<bool>& destroyed, std::atomic<int>& seen)
        : m_go(go), m_destroyed(destroyed), m_seen(seen)
    {
    }
    ~WaitingTool() { m_destroyed = true; }
    void Run()
    {
        m_go.wait();
        // Reads a member only after the wait, so 42 arrives only through a tool still alive after
        // its starter returned.
        m_seen = m_value;
    }

private:
    std::latch& m_go;
    std::atomic<bool>& m_destroyed;
    std::atomic<int>& m_seen;
    int m_value = 42;
};

TEST_F(WorkerLaunchTest, TheWorkerHasItsRoutineAndToolBeforeTheStarterReturnsAndKeepsTheToolToTheEnd)
{
    std::latch go(1);
    std::atomic<bool> destroyed{false};
    std::atomic<int> seen{0};
    ASSERT_TRUE(RunOnThread(std::make_unique<WaitingTool>(go, destroyed, seen), &WaitingTool::Run));
    // The starter's record is gone now; the worker holds the tool.
    EXPECT_FALSE(destroyed);
    // Must come after the check above: until now the routine is blocked, so a destroyed tool could
    // only mean that the starter took it away.
    go.count_down();
    platform::ThreadLauncher::Instance().JoinAll();
    EXPECT_EQ(seen, 42);
    EXPECT_TRUE(destroyed) << "the tool goes with its routine";
}

TEST_F(WorkerLaunchTest, TheStartRecordMayVanishOnceTheStartIsSignalled)
{
    std::latch go(1);
    std::atomic<int> seen{0};
    auto record = std::make_unique<tagTHREADSTARTSTRUCT>();
    StartEvent started;
    const std::string text = "taken along";
    record->startEvent = &started;
    // The text is captured by value and has 11 characters. Seeing 11 after the record is gone
    // shows that the worker runs its own copy of the routine.
    record->routine = [&go, &seen, text] {
        go.wait();
        seen = static_cast<int>(text.size());
    };
    std::thread worker([raw = record.get()] { EXPECT_EQ(ThreadStartRoutine(raw), 0); });
    // The record may be read until this returns; resetting it earlier would leave the worker with
    // a dangling pointer.
    started.Wait();
    record.reset(); // the starter's frame is left
    go.count_down();
    worker.join();
    EXPECT_EQ(seen, 11);
}

TEST_F(WorkerLaunchTest, ARoutineThatThrowsIsReportedWithItsOwnTextAndItsTaskEnds)
{
    std::atomic<bool> after{false};
    ASSERT_TRUE(RunOnThread([] { throw std::runtime_error("The tool broke."); }));
    // Joining here puts the failed routine wholly before the second one, so the single box and
    // message below can be counted.
    platform::ThreadLauncher::Instance().JoinAll();
    ASSERT_TRUE(RunOnThread([&] { after = true; }));
    platform::ThreadLauncher::Instance().JoinAll();
    EXPECT_TRUE(after) << "the program goes on";
    ASSERT_EQ(port.Boxes().size(), 1u);
    EXPECT_EQ(port.Boxes()[0].text, "The tool broke.");
    const auto posted = frame->Posted();
    ASSERT_EQ(posted.size(), 1u) << "only the failed routine ends a task";
    EXPECT_EQ(posted[0].id, platform::UWM_TASK_PROGRESS);
    EXPECT_EQ(platform::UnpackProgress(posted[0].wParam), platform::PROGRESS_END);
}

TEST_F(WorkerLaunchTest, OneWritingTaskPerFileWhateverThePathsSpelling)
{
    const std::string path = PathOf("one.package");
    {
        auto first = FileWriteClaim::Claim(path);
        ASSERT_TRUE(first);
        EXPECT_TRUE(FileWriteClaim::IsClaimed(path));
        EXPECT_TRUE(FileWriteClaim::AnyClaimed());
        EXPECT_FALSE(FileWriteClaim::Claim(PathOf("./one.package"))) << "the same file";
        // This claim is a temporary, given up at the end of the statement; only first is still
        // held afterwards.
        EXPECT_TRUE(FileWriteClaim::Claim(PathOf("two.package"))) << "another file";
        ASSERT_EQ(port.Boxes().size(), 1u);
        // The box names the path as the refused caller spelled it, with the "./".
        EXPECT_EQ(port.Boxes()[0].text,
                  "Another task is writing " + PathOf("./one.package") + ". Try again when it is done.");
    }
    EXPECT_FALSE(FileWriteClaim::AnyClaimed());
    EXPECT_TRUE(FileWriteClaim::Claim(path)) << "free again once the task is done";
}

TEST_F(WorkerLaunchTest, OfTwoWorkersThatWriteOneFileOnlyOneGetsIt)
{
    const std::string path = PathOf("shared.package");
    constexpr int kWorkers = 8;
    std::latch ready(kWorkers);
    std::latch release(1);
    std::atomic<int> claimed{0};
    std::vector<std::thread> workers;
    for (int i = 0; i < kWorkers; ++i)
        workers.emplace_back([&] {
            // No worker asks before all eight are running, so the claims really compete.
            ready.arrive_and_wait();
            auto claim = FileWriteClaim::Claim(path);
            if (claim) {
                ++claimed;
                // If the winner let go early, a later worker could claim the file too and the
                // count would pass 1.
                release.wait(); // holds it while the others ask
            }
        });
    // Every worker has asked once the refusals are shown.
    while (port.Boxes().size() < static_cast<std::size_t>(kWorkers - 1))
        std::this_thread::yield();
    // Only after seven refusals, 8 - 1, may the winner finish; each refused worker has shown one
    // box.
    release.count_down();
    for (auto& worker : workers)
        worker.join();
    EXPECT_EQ(claimed, 1);
    EXPECT_FALSE(FileWriteClaim::AnyClaimed());
}

} // namespace
