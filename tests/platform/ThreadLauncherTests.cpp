#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>

#include "platform/ThreadLauncher.h"
#include "tests/support/ScriptedInteraction.h"

namespace {

using namespace platform;
using testsupport::ScriptedInteraction;
using testsupport::ShownBox;

TEST(ThreadLauncher, ARoutineThatThrowsIsReportedAndTheProgramGoesOn)
{
    ScriptedInteraction port;
    std::atomic<int> finished{0};
    ThreadLauncher::Instance().Launch([] { throw std::runtime_error("The worker failed."); });
    ThreadLauncher::Instance().JoinAll();
    ThreadLauncher::Instance().Launch([] { throw 7; });
    ThreadLauncher::Instance().JoinAll();
    ThreadLauncher::Instance().Launch([&] { ++finished; });
    ThreadLauncher::Instance().JoinAll();

    EXPECT_EQ(finished.load(), 1);
    EXPECT_EQ(port.Boxes(), (std::vector<ShownBox>{{"The worker failed.", MB_ICONERROR},
                                                   {"Unknown exception.", MB_ICONERROR}}));
}

TEST(ThreadLauncher, JoinAllWaitsForEveryWorkerIncludingOnesStartedByWorkers)
{
    std::atomic<int> finished{0};
    for (int i = 0; i < 8; ++i)
        ThreadLauncher::Instance().Launch([&] {
            ThreadLauncher::Instance().Launch([&] { ++finished; });
            ++finished;
        });
    ThreadLauncher::Instance().JoinAll();
    EXPECT_EQ(finished.load(), 16);
}

} // namespace
