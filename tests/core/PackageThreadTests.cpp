// What keeps the package's workers and the GUI thread apart: the guard between walks and
// commands, the data area copy shared with readers, and the stop request of a task. Every
// test runs real threads, synchronised by latches and joins, and runs under ThreadSanitizer.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <latch>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "core/writing/PackFile.h"
#include "core/package/PackItem.h"
#include "core/package/PackageGuard.h"
#include "core/util/PackException.h"
#include "core/util/TaskStop.h"
#include "core/package/ListItemData.h"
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
    // Two latches fix the order: walking opens once the worker holds its lease, and finish keeps
    // it held until the refusals have been checked. Without them the checks could run before or
    // after the walk.
    std::latch walking(1);
    std::latch finish(1);
    std::thread worker([&] {
        // The lease is a local of the thread's function, so the walk ends when that function
        // returns, which is before join() comes back.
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
    // Both permits are kept in named variables so that they are held at the same time. As
    // temporaries, the first would be gone before the second was asked for.
    const auto first = guard.TryChange();
    const auto second = guard.TryChange();
    EXPECT_TRUE(first);
    EXPECT_TRUE(second) << "commands do not exclude each other";
}

TEST(PackageGuardTest, AWalkWaitsForEveryPermitAndNoNewOneIsGrantedMeanwhile)
{
    PackageGuard guard;
    std::atomic<bool> began{false};
    // Declared outside the block so that the join comes after both permits are destroyed. Joining
    // inside it would hang, as the worker waits for the second permit.
    std::thread worker;
    {
        auto first = guard.TryChange();
        auto second = guard.TryChange();
        // Checked before the thread starts: a fatal assertion returns from the test, and
        // destroying a std::thread that is still joinable ends the program.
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
    // The end of the block released the second permit, which lets BeginWalk return. The join then
    // makes sure that began has been written before it is read.
    worker.join();
    EXPECT_TRUE(began);
    EXPECT_TRUE(guard.TryChange());
}

TEST(PackageGuardTest, ASecondWalkBeginsOnlyWhenTheFirstHasEnded)
{
    PackageGuard guard;
    // Both workers record events, so each append takes this mutex. The comparison at the end needs
    // no lock because it runs after both joins.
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
            // Recorded while the lease is still held, since the lease is destroyed only at the
            // closing brace. A second walk let in too early could therefore put its event first.
            record("load ends");
        }
    });
    // The second thread is created only once the first walk holds its lease; otherwise the fill
    // could win the race and begin first.
    firstWalking.wait();
    std::thread fill([&] {
        const auto lease = guard.BeginWalk();
        record("fill begins");
    });
    finishFirst.count_down();
    load.join();
    fill.join();
    // The order must be the same whether the second worker was already waiting in BeginWalk or
    // arrived after the first walk had ended.
    EXPECT_EQ(events, (std::vector<std::string>{"load ends", "fill begins"}));
    EXPECT_TRUE(guard.TryChange());
}

TEST(PackageGuardTest, AReservedWalkRefusesPermitsFromTheStarterOnEvenBeforeTheWorkerRuns)
{
    PackageGuard guard;
    // The starter holds a permit of its own while it reserves: reserving never waits.
    auto starterPermit = guard.TryChange();
    ASSERT_TRUE(starterPermit);
    // Reserving succeeds on the thread that still holds a permit. Only Begin() waits for permits,
    // so a starter that called it here, holding its own, would wait for itself.
    auto ticket = guard.ReserveWalk();
    EXPECT_FALSE(guard.TryChange()) << "a command chosen right after the start";
    std::latch walking(1);
    std::latch finish(1);
    // The ticket is moved into the closure, so the worker owns the reservation. The lambda is
    // mutable because a captured object is otherwise const, and Begin() is called on it.
    std::thread worker([&, ticket = std::move(ticket)]() mutable {
        const auto lease = ticket.Begin(); // waits for the starter's permit
        walking.count_down();
        finish.wait();
    });
    { auto released = std::move(starterPermit); }
    // Passing this latch means Begin() has returned, so the refusal below comes from the running
    // walk and no longer from the reservation alone.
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
        // The exception must be caught inside the thread, as one that leaves a thread's function
        // ends the program. Unwinding destroys the lease before the handler is entered, and that
        // release is what the test checks.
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
    // A plain bool is enough: the worker writes it before it ends, and this thread reads it only
    // after the join.
    bool seen = false;
    // The handle is captured by copy, so the worker has its own, while the latch and the result
    // are shared by reference.
    std::thread worker([&, stop] {
        requested.wait();
        seen = stop->StopRequested();
    });
    // The request comes before the count-down. The worker reads the flag only after the latch
    // opens, so it must see true and needs no polling.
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
    // Taken before the package frees its copy. Afterwards the package gives null, while this
    // handle must still reach the same unchanged bytes.
    const auto held = package.GetDataArea();
    package.FreeDataArea();
    EXPECT_EQ(package.GetDataArea(), nullptr);
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(*held, Count(40, 3));
}

TEST_F(PackageDataAreaThreads, ItemsLoadTheirOwnBytesWhileAnotherThreadFreesAndReloadsTheDataArea)
{
    PackageBuilder builder;
    // Length and start value differ for each item, for example Count(2000, 0) for the first and
    // Count(2003, 150) for the last, so bytes taken from the wrong item cannot pass the
    // comparison.
    for (std::uint32_t i = 0; i < 4; ++i)
        builder.Add(0x1, 0x1, 0x100 + i, Count(2000 + i, static_cast<std::uint8_t>(i * 50)));
    const std::string path = Write(builder);
    PackFile package;
    package.DisableProgress();
    ASSERT_TRUE(package.OpenPackage(path, false));
    ASSERT_EQ(package.LoadAllItems(0, 0, 0, 0, false), 4);
    std::vector<PackItem> items;
    // The rows are copied before the threads start, so the reader works from its own list and
    // never asks the package for a row during the race.
    for (int row = 0; row < 4; ++row)
        items.push_back(*package.GetItemAt(row));

    constexpr int kRounds = 300;
    // Each thread arrives and then waits for the other, so neither loop starts until both threads
    // are running and their rounds can overlap.
    std::latch start(2);
    std::thread reader([&] {
        start.arrive_and_wait();
        for (int round = 0; round < kRounds; ++round) {
            // Rounds 0 to 3 take items 0 to 3 and round 4 starts again at item 0, so 300 rounds
            // load each item 75 times.
            const std::size_t i = static_cast<std::size_t>(round) % items.size();
            PackItem item = items[i];
            item.FreeData();
            // A fatal assertion in a lambda leaves only that lambda. The thread then ends early,
            // and the joins below still work.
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

// ---- the rows a window shows ----

class ShownRowsThreads : public testsupport::PackageFolderTest {
protected:
    void SetUp() override
    {
        testsupport::PackageFolderTest::SetUp();
        PackageBuilder builder;
        for (std::uint32_t i = 0; i < 6; ++i)
            builder.Add(0x1, 0x7, 0x100 + i, Count(20 + i, static_cast<std::uint8_t>(i)));
        path = Write(builder);
        package.DisableProgress();
        // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests can count on
        // six rows, with instances 0x100 to 0x105.
        ASSERT_TRUE(package.OpenPackage(path, false));
        ASSERT_EQ(package.LoadAllItems(0, 0, 0, 0, false), 6);
    }
    // Gives the addresses in row order, so comparing two results shows a row added, removed,
    // replaced or moved, but not a change inside a row.
    std::vector<const PackItem*> Rows() const
    {
        std::vector<const PackItem*> rows;
        for (int row = 0; row < package.GetRowCount(); ++row)
            rows.push_back(package.GetItemAt(row));
        return rows;
    }
    // What the call threw on a thread of its own; empty when it threw nothing.
    static std::string ThrownOnAnotherThread(const std::function<void()>& call)
    {
        std::string thrown;
        // Joined before the function returns, so the call never overlaps the caller's own use of
        // the package, and capturing by reference is enough.
        std::thread worker([&] {
            try {
                call();
            } catch (const PackException& error) {
                thrown = error.GetText();
                if (thrown.empty())
                    thrown = "(a PackException without a text)";
            }
        });
        worker.join();
        return thrown;
    }

    testsupport::ScriptedInteraction port;
    std::string path;
    // Declared after port, so it is destroyed first and port still exists while the package is
    // torn down.
    PackFile package;
};

// Every way the rows change, tried from a worker once a window shows them: each is refused with
// one text and leaves every row where it was, so that a paint never meets a row freed or moved.
TEST_F(ShownRowsThreads, OnceShownTheRowsChangeOnNoOtherThreadAndStayAsTheyWere)
{
    package.ShowRowsOnThisThread();
    const std::vector<const PackItem*> before = Rows();
    const std::string refusal =
        "The item list's rows were not changed: the change came from a thread other than the window's.";
    // The entries run one after another on the same package. Since each must be refused, even
    // Close at the end still meets the six original rows.
    const std::vector<std::pair<const char*, std::function<void()>>> changes = {
        {"AddItem", [&] { package.AddItem(std::make_unique<PackItem>()); }},
        {"SetItemAt", [&] { package.SetItemAt(0, std::make_unique<PackItem>()); }},
        {"RemoveItemAt", [&] { package.RemoveItemAt(0); }},
        {"ClearItems", [&] { package.ClearItems(); }},
        {"AppendTrashedRows", [&] { package.AppendTrashedRows(0x1, 0x7); }},
        {"TakeRows", [&] { package.TakeRows({}, 0x1, 0x7); }},
        {"SortItems", [&] { package.SortItems(3); }},
        {"LoadAllItems", [&] { package.LoadAllItems(0, 0, 0, 0, false); }},
        {"LoadAllRows", [&] { package.LoadAllRows(0, 0, 1u << 20); }},
        {"LoadIndexRecords", [&] { package.LoadIndexRecords(0, 0, 0, false); }},
        {"FollowCurrentItem", [&] { package.FollowCurrentItem(nullptr); }},
        {"GetListItemData", [&] {
             CListItemData cell;
             package.GetListItemData(cell);
         }},
        {"Close", [&] { package.Close(); }},
    };
    for (const auto& [name, change] : changes) {
        EXPECT_EQ(ThrownOnAnotherThread(change), refusal) << name;
        EXPECT_EQ(Rows(), before) << name;
    }
    // On the thread that shows them, the same calls change the rows as always.
    package.SortItems(3);
    EXPECT_EQ(package.GetRowCount(), 6);
    package.ClearItems();
    EXPECT_EQ(package.GetRowCount(), 0);
    // No rows: emptying them frees nothing a window reads, and a walk's reopening may do it.
    EXPECT_EQ(ThrownOnAnotherThread([&] { package.ClearItems(); }), "");
    EXPECT_EQ(ThrownOnAnotherThread([&] { package.OpenPackage(path, true); }), "");
}

TEST_F(ShownRowsThreads, RowsMadeOnAWorkerBecomeTheRowsNumberedWithTheTrashedRowsOfTheirKindAfterThem)
{
    package.ShowRowsOnThisThread();
    // The shown rows go before the walk, as the tree drops them, or only at the hand-over.
    for (const bool droppedFirst : {true, false}) {
        SCOPED_TRACE(droppedFirst ? "dropped before the walk" : "dropped at the hand-over");
        package.Close();
        ASSERT_TRUE(package.OpenPackage(path, false));
        ASSERT_EQ(package.LoadAllItems(0, 0, 0, 0, false), 6);
        // The last row goes into the trash can: its bytes are in no walk of the file any more.
        package.GetItemAt(5)->SetTrashed(true);
        // The address is kept to compare later. In the first pass the row must therefore survive
        // ClearItems as the same object until TakeRows puts it back.
        const PackItem* trashed = package.GetItemAt(5);
        if (droppedFirst)
            package.ClearItems();
        std::vector<std::unique_ptr<PackItem>> made;
        std::thread worker([&] {
            // The worker walks the file through a PackFile of its own. That one was never tied to
            // a showing thread, so its rows may be made here.
            PackFile own;
            own.DisableProgress();
            ASSERT_TRUE(own.OpenPackage(path, false));
            own.ForEachRow(0x1, 0x7, 1u << 20, [&](std::unique_ptr<PackItem>& item, std::uint32_t) {
                // Keeps instances 0x100 to 0x102 and leaves the other three. The move takes
                // ownership out of the walk's pointer, which is null afterwards.
                if (item->GetInstance() < 0x103)
                    made.push_back(std::move(item));
                return true;
            });
        });
        worker.join();
        ASSERT_EQ(made.size(), 3u);
        package.TakeRows(std::move(made), 0x1, 0x7);
        // Three rows made by the worker plus the one trashed row give four. The assertion also
        // guards the indexing below.
        ASSERT_EQ(package.GetRowCount(), 4);
        for (int row = 0; row < 4; ++row)
            EXPECT_EQ(package.GetItemAt(row)->GetRow(), row);
        EXPECT_EQ(package.GetItemAt(0)->GetInstance(), 0x100u);
        EXPECT_EQ(package.GetItemAt(2)->GetInstance(), 0x102u);
        EXPECT_EQ(package.GetItemAt(3), trashed) << "the trashed row itself, not a copy";
        ASSERT_TRUE(package.RowFilter().has_value());
    }
}

} // namespace
