// Copies of rows that name one compressed block, made in one action (Insert Copy, the
// basket): the file is rewritten once, the block is written once and every new entry names
// it, each entry has its CLST record, and every copy reads back as the bytes it decodes to.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "core/writing/PackFile.h"
#include "core/exchange/PackItemBasket.h"
#include "resources/PackNodeCLST.h"
#include "tests/support/ClstBytes.h"
#include "tests/support/FakeItemList.h"
#include "tests/support/PackageBuilder.h"
#include "tests/support/RefPackWriter.h"
#include "tests/support/ScriptedInteraction.h"
#include "tests/support/StrictReadBack.h"
#include "tests/support/TestBytes.h"
#include "tests/tools/FolderToolTest.h"

namespace {

using testsupport::PackageBuilder;
using Bytes = std::vector<std::uint8_t>;
constexpr std::uint32_t kType = 0x42434F4E, kShared = 0x7F000001, kPlain = 0x7F000002;

class SharedCopiesTest : public testsupport::FolderToolTest {};

TEST_F(SharedCopiesTest, CopiesOfRowsSharingABlockWriteItOnceAndEveryCopyReadsBack)
{
    const Bytes block = testsupport::RefPackWriter::Repeating(1u << 18).Block(); // decodes to 256 KB
    const auto blockSize = static_cast<std::uint32_t>(block.size());
    const auto plain = testsupport::StrictDecode(block);
    ASSERT_TRUE(plain && plain->size() == (1u << 18));
    // Five rows naming the one block, a row of plain bytes, and a CLST naming the five.
    PackageBuilder builder;
    builder.IndexMinorVersion(2);
    builder.Add(kType, kShared, 1, block);
    std::vector<ClstEntry> records{{kType, kShared, 1, 0, static_cast<std::uint32_t>(plain->size())}};
    for (std::uint32_t i = 2; i <= 5; ++i) {
        builder.AddEntryOnly(kType, kShared, i, PackageBuilder::HeaderSize, blockSize);
        records.push_back({kType, kShared, i, 0, static_cast<std::uint32_t>(plain->size())});
    }
    builder.Add(kType, kPlain, 1, testsupport::Count(30));
    builder.Add(clst::kType, clst::kGroup, clst::kInstance, testsupport::ClstDirectoryBytes(records, 20));
    const std::vector<int> rows{0, 1, 2, 3, 4, 5};

    for (const bool basket : {false, true}) {
        const std::string what = basket ? "Basket Put, then Get into another package" : "Insert Copy";
        const std::string source = Write(what + "-source.package", builder);
        const std::string target =
            basket ? Write(what + "-target.package", PackageBuilder().IndexMinorVersion(2).Add(0x1, 0x2, 0x3, testsupport::Count(10)))
                   : source;
        const auto before = std::filesystem::file_size(target);
        const std::set<std::uint32_t> offsetsBefore = [&] {
            std::set<std::uint32_t> offsets;
            for (const auto& e : testsupport::PackageView(target).entries)
                offsets.insert(e.offset);
            return offsets;
        }();
        testsupport::ScriptedInteraction answers;
        PackFile package;
        package.DisableProgress();
        ASSERT_TRUE(package.OpenPackage(source, false)) << what;
        package.LoadAllItems(0, 0, 0, 0, false);
        testsupport::FakeItemList list;
        list.selected = rows;
        if (basket) {
            PackItemBasket items;
            items.Put(list, package);
            PackFile into;
            into.DisableProgress();
            ASSERT_TRUE(into.OpenPackage(target, false)) << what;
            into.LoadAllItems(0, 0, 0, 0, false);
            EXPECT_EQ(items.Get(into), 6) << what;
            items.Flush();
        } else {
            package.InsertCopies(list);
        }

        // One block for the five copies, each copy's entry and CLST record, and the plain row.
        EXPECT_LE(std::filesystem::file_size(target) - before, blockSize + 6 * (24 + 20) + 30 + 64) << what;
        const testsupport::ClstFileView view(target);
        std::set<std::uint32_t> newBlocks;
        int sharedCopies = 0, plainCopies = 0;
        for (const auto& item : testsupport::ReadBackAll(view)) {
            if (item.entry.type != kType || offsetsBefore.count(item.entry.offset))
                continue;
            ASSERT_TRUE(item.bytes) << what;
            if (item.entry.group == kShared) {
                newBlocks.insert(item.entry.offset);
                EXPECT_TRUE(*item.bytes == *plain) << what;
                ++sharedCopies;
            } else {
                EXPECT_EQ(*item.bytes, testsupport::Count(30)) << what; // an honest copy, byte for byte
                ++plainCopies;
            }
        }
        EXPECT_EQ(sharedCopies, 5) << what;
        EXPECT_EQ(plainCopies, 1) << what;
        EXPECT_EQ(newBlocks.size(), 1u) << what;
        EXPECT_TRUE(testsupport::DirectoriesTellTheTruth(view)) << what;
        PackFile reader;
        reader.DisableProgress();
        ASSERT_TRUE(reader.OpenPackage(target, false)) << what;
        reader.LoadAllItems(0, 0, 0, 0, false);
        EXPECT_TRUE(reader.IsLoadComplete()) << what;
        EXPECT_EQ(reader.GetRowCount(), basket ? 8 : 13) << what;
    }
}

// Two rows that the file stores apart, with blocks alike byte for byte, are two trees: their
// copies stay apart too, so that an edit of one copy never meets the other's entry.
TEST_F(SharedCopiesTest, CopiesOfBlocksStoredApartStayApartEvenWhenTheirBytesAreAlike)
{
    const Bytes block = testsupport::RefPackWriter::Repeating(1u << 12).Block();
    PackageBuilder builder;
    builder.Add(kType, kShared, 1, block).Add(kType, kShared, 2, block);
    const std::string path = Write("alike.package", builder);
    std::set<std::uint32_t> offsetsBefore;
    for (const auto& e : testsupport::PackageView(path).entries)
        offsetsBefore.insert(e.offset);
    ASSERT_EQ(offsetsBefore.size(), 2u);

    testsupport::ScriptedInteraction answers;
    PackFile package;
    package.DisableProgress();
    ASSERT_TRUE(package.OpenPackage(path, false));
    package.LoadAllItems(0, 0, 0, 0, false);
    testsupport::FakeItemList list;
    list.selected = {0, 1};
    package.InsertCopies(list);

    std::set<std::uint32_t> newOffsets;
    int copies = 0;
    for (const auto& e : testsupport::PackageView(path).entries)
        if (e.type == kType && !offsetsBefore.count(e.offset)) {
            newOffsets.insert(e.offset);
            ++copies;
        }
    EXPECT_EQ(copies, 2);
    EXPECT_EQ(newOffsets.size(), 2u);
}

} // namespace
