// What keeps the package's workers and the GUI thread apart. Every test runs real threads,
// synchronised by latches and joins, and runs under ThreadSanitizer.
#include <gtest/gtest.h>

#include <cstdint>
#include <latch>
#include <string>
#include <thread>
#include <vector>

#include "core/PackFile.h"
#include "core/PackItem.h"
#include "tests/support/PackageBuilder.h"
#include "tests/support/PackageFolder.h"
#include "tests/support/ScriptedInteraction.h"
#include "tests/support/TestBytes.h"

namespace {

using testsupport::Count;
using testsupport::PackageBuilder;
using Bytes = std::vector<std::uint8_t>;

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
            ASSERT_TRUE(item.LoadItemData(package)) << round;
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
