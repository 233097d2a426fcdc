// What keeps the package's workers and the GUI thread apart: the guard between walks and
// commands, the data area copy shared with readers, and the stop request of a task. Every
// test runs real threads, synchronised by latches and joins, and runs under ThreadSanitizer.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <latch>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "core/writing/PackFile.h"
#include "core/package/PackItem.h"
#include "core/package/PackageGuard.h"
#include "core/util/TaskStop.h"
#include "tests/support/PackageBuilder.h"
#include "tests/support/PackageFolder.h"
#include "tests/support/ScriptedInteraction.h"
#include "tests/support/TestBytes.h"

namespace {

using testsupport::Count;
using testsupport::PackageBuilder;
using Bytes = std::vector<std::uint8_t>;

// ---- the guard ----

TEST(PackageGuardTest, AWalkRefusesEveryPermitAtOnceUntilItEnds)
{
    EXPECT_EQ(PackageGuard::BusyText(), "The package is being loaded; try again when it is done.");
    PackageGuard guard;
    std::latch walking(1);
    std::latch finish(1);
    std::thread worker([&] {
        const auto lease = guard.BeginWalk();
        walking.count_down();
        finish.wait();
    });
    walking.wait();
    EXPECT_TRUE(guard.IsWalking());
    EXPECT_FALSE(guard.TryChange());
    EXPECT_FALSE(guard.TryChange()) << "a refusal holds nothing";
    finish.count_down();
    worker.join();

    EXPECT_FALSE(guard.IsWalking());
    const auto first = guard.TryChange();
    const auto second = guard.TryChange();
    EXPECT_TRUE(first);
    EXPECT_TRUE(second) << "commands do not exclude each other";
}

TEST(PackageGuardTest, AWalkWaitsForEveryPermitAndNoNewOneIsGrantedMeanwhile)
{
    PackageGuard guard;
    std::atomic<bool> began{false};
    std::thread worker;
    {
        auto first = guard.TryChange();
        auto second = guard.TryChange();
        ASSERT_TRUE(first && second);
        worker = std::thread([&] {
            const auto lease = guard.BeginWalk();
            began = true;
        });
        // The waiting walk counts as a walk: the loop ends once the worker waits.
        while (!guard.IsWalking())
            std::this_thread::yield();
        EXPECT_FALSE(guard.TryChange()) << "the package is about to be loaded";
        { auto released = std::move(first); }
        EXPECT_FALSE(began) << "one permit is still held";
    }
    worker.join();
    EXPECT_TRUE(began);
    EXPECT_TRUE(guard.TryChange());
}

TEST(PackageGuardTest, ASecondWalkBeginsOnlyWhenTheFirstHasEnded)
{
    PackageGuard guard;
    std::mutex eventsMutex;
    std::vector<std::string> events;
    auto record = [&](const char* event) {
        std::lock_guard lock(eventsMutex);
        events.emplace_back(event);
    };
    std::latch firstWalking(1);
    std::latch finishFirst(1);
    std::thread load([&] {
        {
            const auto lease = guard.BeginWalk();
            firstWalking.count_down();
            finishFirst.wait();
            record("load ends");
        }
    });
    firstWalking.wait();
    std::thread fill([&] {
        const auto lease = guard.BeginWalk();
        record("fill begins");
    });
    finishFirst.count_down();
    load.join();
    fill.join();
    EXPECT_EQ(events, (std::vector<std::string>{"load ends", "fill begins"}));
    EXPECT_TRUE(guard.TryChange());
}

TEST(PackageGuardTest, AReservedWalkRefusesPermitsFromTheStarterOnEvenBeforeTheWorkerRuns)
{
    PackageGuard guard;
    // The starter holds a permit of its own while it reserves: reserving never waits.
    auto starterPermit = guard.TryChange();
    ASSERT_TRUE(starterPermit);
    auto ticket = guard.ReserveWalk();
    EXPECT_FALSE(guard.TryChange()) << "a command chosen right after the start";
    std::latch walking(1);
    std::latch finish(1);
    std::thread worker([&, ticket = std::move(ticket)]() mutable {
        const auto lease = ticket.Begin(); // waits for the starter's permit
        walking.count_down();
        finish.wait();
    });
    { auto released = std::move(starterPermit); }
    walking.wait();
    EXPECT_FALSE(guard.TryChange());
    finish.count_down();
    worker.join();
    EXPECT_TRUE(guard.TryChange());

    { auto unused = guard.ReserveWalk(); }
    EXPECT_TRUE(guard.TryChange()) << "a ticket dropped unused withdraws its walk";
}

TEST(PackageGuardTest, AWalkThatThrowsReleasesItsLease)
{
    PackageGuard guard;
    std::thread worker([&] {
        try {
            const auto lease = guard.BeginWalk();
            throw std::runtime_error("the walk failed");
        } catch (const std::runtime_error&) {
        }
    });
    worker.join();
    EXPECT_FALSE(guard.IsWalking());
    EXPECT_TRUE(guard.TryChange());
}

// ---- the stop request ----

TEST(TaskStopTest, AStopRequestedOnOneThreadIsSeenOnAnotherAndNotByTheNextTask)
{
    const auto stop = TaskStop::Make();
    EXPECT_FALSE(stop->StopRequested());
    std::latch requested(1);
    bool seen = false;
    std::thread worker([&, stop] {
        requested.wait();
        seen = stop->StopRequested();
    });
    stop->RequestStop();
    requested.count_down();
    worker.join();
    EXPECT_TRUE(seen);
    EXPECT_FALSE(TaskStop::Make()->StopRequested()) << "each task starts with its own";
}

// ---- the data area copy ----

class PackageDataAreaThreads : public testsupport::PackageFolderTest {
protected:
    testsupport::ScriptedInteraction port;
};

TEST_F(PackageDataAreaThreads, ACopyHeldByAReaderOutlivesTheFreeingOfThePackagesCopy)
{
    const std::string path = Write(PackageBuilder().Add(0x1, 0x1, 0x1, Count(40, 3)));
    PackFile package;
    ASSERT_TRUE(package.OpenPackage(path, false));
    ASSERT_TRUE(package.LoadDataArea());
    const auto held = package.GetDataArea();
    package.FreeDataArea();
    EXPECT_EQ(package.GetDataArea(), nullptr);
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(*held, Count(40, 3));
}

TEST_F(PackageDataAreaThreads, ItemsLoadTheirOwnBytesWhileAnotherThreadFreesAndReloadsTheDataArea)
{
    PackageBuilder builder;
    for (std::uint32_t i = 0; i < 4; ++i)
        builder.Add(0x1, 0x1, 0x100 + i, Count(2000 + i, static_cast<std::uint8_t>(i * 50)));
    const std::string path = Write(builder);
    PackFile package;
    package.DisableProgress();
    ASSERT_TRUE(package.OpenPackage(path, false));
    ASSERT_EQ(package.LoadAllItems(0, 0, 0, 0, false), 4);
    std::vector<PackItem> items;
    for (int row = 0; row < 4; ++row)
        items.push_back(*package.GetItemAt(row));

    constexpr int kRounds = 300;
    std::latch start(2);
    std::thread reader([&] {
        start.arrive_and_wait();
        for (int round = 0; round < kRounds; ++round) {
            const std::size_t i = static_cast<std::size_t>(round) % items.size();
            PackItem item = items[i];
            item.FreeData();
            ASSERT_TRUE(package.LoadItemBytes(item)) << round;
            ASSERT_EQ(Bytes(item.GetData().begin(), item.GetData().end()),
                      Count(2000 + i, static_cast<std::uint8_t>(i * 50)))
                << round;
        }
    });
    std::thread freer([&] {
        start.arrive_and_wait();
        for (int round = 0; round < kRounds; ++round) {
            ASSERT_TRUE(package.LoadDataArea()) << round;
            package.FreeDataArea();
        }
    });
    reader.join();
    freer.join();
    EXPECT_TRUE(port.Boxes().empty());
}

} // namespace
