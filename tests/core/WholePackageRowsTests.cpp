// A whole package's rows held by bytes: what a step reads of a row kept packed, and which
// rows a change may decode for good.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <cstdint>
#include <string>
#include <vector>

#include "core/writing/PackFile.h"
#include "core/package/PackItem.h"
#include "core/writing/WholePackageRows.h"
#include "tests/support/PackageBuilder.h"
#include "tests/support/RefPackWriter.h"
#include "tests/support/TestBytes.h"

namespace {

using testsupport::RefPackWriter;
using Bytes = std::vector<std::uint8_t>;

constexpr std::uint32_t kType = 0x53545223, kGroup = 0x7F000001;

Bytes Held(const PackItem& item)
{
    return Bytes(item.GetData().begin(), item.GetData().end());
}

TEST(WholePackageRows, AChangeDecodesARowKeptPackedOnlyWithinItsBudgetAndOtherwiseLeavesItAsStored)
{
    // With 500 bytes to hold: the first item decoded, the others kept packed. The broken one
    // states 400 bytes and its codes give 100.
    const Bytes plain = testsupport::Count(400, 3), other = testsupport::Count(400, 9);
    const Bytes broken = RefPackWriter().LiteralRun(Bytes(100, 'b')).Stop().Block(400);
    const Bytes packed = RefPackWriter::LiteralsOnly(plain).Block(), otherPacked = RefPackWriter::LiteralsOnly(other).Block();
    QTemporaryDir folder;
    const std::string path = folder.filePath("rows.package").toStdString();
    ASSERT_TRUE(testsupport::PackageBuilder()
                    .Add(kType, kGroup, 1, packed)
                    .Add(kType, kGroup, 2, broken)
                    .Add(kType, kGroup, 3, packed)
                    .Add(kType, kGroup, 4, otherPacked)
                    .WriteTo(path));
    PackFile package;
    package.DisableProgress();
    ASSERT_TRUE(package.OpenPackage(path, false));
    WholePackageRows rows(package, 500);
    ASSERT_EQ(rows.Load(), 4);
    EXPECT_FALSE(package.GetItemAt(0)->IsPacked());
    for (int row = 1; row < 4; ++row)
        EXPECT_TRUE(package.GetItemAt(row)->IsPacked()) << row;

    // A step reads the first bytes of a packed row from a copy of its own.
    PackItem scratch;
    const PackItem* start = rows.Start(3, 10, scratch);
    ASSERT_EQ(start, &scratch);
    EXPECT_EQ(Held(*start), Bytes(other.begin(), other.begin() + 10));
    EXPECT_EQ(Held(*package.GetItemAt(3)), otherPacked);
    EXPECT_EQ(rows.Start(0, 1000, scratch), package.GetItemAt(0)) << "a row held decoded and no longer";
    EXPECT_FALSE(rows.EveryRowDecodes());

    EXPECT_EQ(rows.TakeOwnDecodedBytes(1), WholePackageRows::OwnBytes::Unreadable);
    EXPECT_EQ(Held(*package.GetItemAt(1)), broken) << "a row that does not decode stays as stored";
    EXPECT_EQ(rows.TakeOwnDecodedBytes(2), WholePackageRows::OwnBytes::Done);
    EXPECT_EQ(Held(*package.GetItemAt(2)), plain);
    EXPECT_EQ(rows.TakeOwnDecodedBytes(3), WholePackageRows::OwnBytes::TooLarge) << "800 bytes changed, past 500";
    EXPECT_EQ(Held(*package.GetItemAt(3)), otherPacked);
    EXPECT_EQ(rows.TakeOwnDecodedBytes(0), WholePackageRows::OwnBytes::Done) << "held decoded since the load";
}

TEST(WholePackageRows, AChangeToARowWhoseBytesOtherRowsShareCountsItsCopyAgainstTheBudget)
{
    // Three entries naming one block of 400 bytes (the last its first 300): the rows share it,
    // and a row changed takes a copy of its own.
    const Bytes block = testsupport::Count(400, 5);
    QTemporaryDir folder;
    const std::string path = folder.filePath("shared.package").toStdString();
    ASSERT_TRUE(testsupport::PackageBuilder()
                    .Add(kType, kGroup, 1, block)
                    .AddEntryOnly(kType, kGroup, 2, testsupport::PackageBuilder::HeaderSize, 400)
                    .AddEntryOnly(kType, kGroup, 3, testsupport::PackageBuilder::HeaderSize, 300)
                    .WriteTo(path));
    PackFile package;
    package.DisableProgress();
    ASSERT_TRUE(package.OpenPackage(path, false));
    WholePackageRows rows(package, 700);
    ASSERT_EQ(rows.Load(), 3);
    for (int row = 0; row < 3; ++row)
        ASSERT_TRUE(package.GetItemAt(row)->SharesData()) << row;

    EXPECT_EQ(rows.TakeOwnDecodedBytes(0), WholePackageRows::OwnBytes::Done);
    EXPECT_FALSE(package.GetItemAt(0)->SharesData());
    EXPECT_EQ(Held(*package.GetItemAt(0)), block);
    EXPECT_EQ(rows.TakeOwnDecodedBytes(1), WholePackageRows::OwnBytes::TooLarge) << "800 bytes copied, past 700";
    EXPECT_TRUE(package.GetItemAt(1)->SharesData());
    EXPECT_EQ(rows.TakeOwnDecodedBytes(2), WholePackageRows::OwnBytes::Done) << "700 bytes copied";
    EXPECT_EQ(Held(*package.GetItemAt(2)), Bytes(block.begin(), block.begin() + 300));
    EXPECT_EQ(rows.TakeOwnDecodedBytes(0), WholePackageRows::OwnBytes::Done) << "its copy counts once";
}

} // namespace
