// The package tree's fill walks on a worker while the window goes on reading the package's rows
// (a paint, the follow-up of a write): the walk makes rows of its own and leaves the package's
// alone, and they become the package's rows only when handed over on the window's thread. Real
// threads, and this suite runs under ThreadSanitizer and AddressSanitizer: a row changed or freed
// under the reader is a report there, and a changed row pointer everywhere.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "app/browser/PackTreeTasks.h"
#include "core/package/ListItemData.h"
#include "core/package/PackItem.h"
#include "core/util/TaskStop.h"
#include "core/writing/PackFile.h"
#include "tests/support/PackageBuilder.h"
#include "tests/support/ScriptedInteraction.h"
#include "tests/support/TestBytes.h"

namespace {

constexpr std::uint32_t kShownType = 0x1, kFilledType = 0x2, kGroup = 0x7F000001;

class FillHandOver : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        path = folder.filePath(QStringLiteral("fill.package")).toStdString();
        testsupport::PackageBuilder builder;
        for (std::uint32_t i = 0; i < 300; ++i)
            builder.Add(i % 2 ? kFilledType : kShownType, kGroup, 0x100 + i,
                        testsupport::Count(40 + i % 7, static_cast<std::uint8_t>(i)));
        ASSERT_TRUE(builder.WriteTo(path));
        package.DisableProgress();
        package.ShowRowsOnThisThread();
        ASSERT_TRUE(package.OpenPackage(path, false));
        // The rows the window shows, handed over as a fill of the tree hands them.
        app::ListFillResult shown = Fill(kShownType, app::FillLevel::Type);
        ASSERT_TRUE(app::HandOverFill(package, path, shown));
        ASSERT_EQ(package.GetRowCount(), 150);
    }
    app::ListFillResult Fill(std::uint32_t type, app::FillLevel level)
    {
        return app::FillListTask(package, path, level, type, kGroup, *TaskStop::Make(), false);
    }
    std::vector<const PackItem*> Rows() const
    {
        std::vector<const PackItem*> rows;
        for (int row = 0; row < package.GetRowCount(); ++row)
            rows.push_back(package.GetItemAt(row));
        return rows;
    }
    // Reads every cell of every row, as the list paints them, until the worker is done.
    int PaintUntil(const std::atomic<bool>& done)
    {
        int rounds = 0;
        do {
            for (int row = 0; row < package.GetRowCount(); ++row)
                for (int column = 0; column < 7; ++column) {
                    CListItemData cell;
                    cell.item = row;
                    cell.subItem = column;
                    package.GetListItemData(cell);
                    EXPECT_TRUE(cell.filled) << row;
                }
            ++rounds;
        } while (!done.load());
        return rounds;
    }

    testsupport::ScriptedInteraction port;
    QTemporaryDir folder;
    std::string path;
    PackFile package;
};

TEST_F(FillHandOver, AFillOnAWorkerLeavesTheRowsTheWindowReadsAloneUntilHandedOver)
{
    for (const app::FillLevel level : {app::FillLevel::Type, app::FillLevel::Group}) {
        const std::vector<const PackItem*> shown = Rows();
        std::atomic<bool> done{false};
        app::ListFillResult fill;
        std::thread worker([&] {
            fill = Fill(kFilledType, level);
            done.store(true);
        });
        EXPECT_GT(PaintUntil(done), 0);
        worker.join();
        ASSERT_EQ(fill.end, app::TaskEnd::Done);
        EXPECT_EQ(Rows(), shown) << "the worker changed the rows the window reads";
        if (level == app::FillLevel::Group) {
            EXPECT_FALSE(app::HandOverFill(package, path, fill)) << "a group's counts are no rows";
            EXPECT_EQ(Rows(), shown);
            continue;
        }
        ASSERT_EQ(fill.rows.size(), 150u);
        ASSERT_TRUE(app::HandOverFill(package, path, fill));
        EXPECT_TRUE(fill.rows.empty());
        ASSERT_EQ(package.GetRowCount(), 150);
        EXPECT_EQ(fill.rowCount, 150);
        for (int row = 0; row < package.GetRowCount(); ++row) {
            EXPECT_EQ(package.GetItemAt(row)->GetType(), kFilledType);
            EXPECT_EQ(package.GetItemAt(row)->GetRow(), row);
        }
    }
}

TEST_F(FillHandOver, RowsOfAnEarlierReadingOfTheFileAreDroppedAtTheHandOver)
{
    app::ListFillResult fill = Fill(kFilledType, app::FillLevel::Type);
    ASSERT_EQ(fill.rows.size(), 150u);
    // The file is read again before the rows come back (a write of the program's own).
    ASSERT_TRUE(package.OpenPackage(path, true));
    const std::vector<const PackItem*> shown = Rows();
    EXPECT_FALSE(app::HandOverFill(package, path, fill));
    EXPECT_EQ(Rows(), shown);
    EXPECT_TRUE(fill.rows.empty());
    // Another package's path takes nothing either.
    app::ListFillResult again = Fill(kFilledType, app::FillLevel::Type);
    EXPECT_FALSE(app::HandOverFill(package, path + ".other", again));
    EXPECT_EQ(Rows(), shown);
}

TEST_F(FillHandOver, AStoppedFillKeepsNoRowsAndHandsNoneOver)
{
    const auto stop = TaskStop::Make();
    stop->RequestStop();
    app::ListFillResult fill = app::FillListTask(package, path, app::FillLevel::Type, kFilledType, kGroup, *stop, false);
    EXPECT_EQ(fill.end, app::TaskEnd::Cancelled);
    EXPECT_TRUE(fill.rows.empty());
    EXPECT_FALSE(app::HandOverFill(package, path, fill));
    EXPECT_EQ(package.GetRowCount(), 150);
}

} // namespace
