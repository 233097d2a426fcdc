// The package model's small services: the scanner that visits every item of a type, the
// basket that carries items from one package to another, the property rows of an item, and
// the reader of length-prefixed texts.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <memory>
#include <string>
#include <vector>

#include "core/util/BufferStruct.h"
#include "core/util/CUtilFormat.h"
#include "core/writing/PackFile.h"
#include "core/package/PackItem.h"
#include "core/exchange/PackItemBasket.h"
#include "core/package/PackResource.h"
#include "core/package/PackScanner.h"
#include "core/files/PackageRewriter.h"
#include "platform/MessageBox.h"
#include "platform/WindowIds.h"
#include "platform/WindowMessages.h"
#include "platform/WindowRegistry.h"
#include "tests/support/FakeItemList.h"
#include "tests/support/PackageBuilder.h"
#include "tests/support/PackageFolder.h"
#include "tests/support/RecordingTarget.h"
#include "tests/support/RefPackWriter.h"
#include "tests/support/ScriptedInteraction.h"
#include "tests/support/TestBytes.h"

namespace {

using testsupport::Count;
using testsupport::PackageBuilder;
using testsupport::RefPackWriter;
using Bytes = std::vector<std::uint8_t>;

constexpr std::uint32_t kBhav = 0x42484156;
constexpr std::uint32_t kStr = 0x53545223;

// Gives each test a folder for packages, a recorder of the boxes shown, a recorder standing in for
// the main frame, and a basket. Messages the model posts to the main frame end up in frame, from
// where Progress picks out the progress codes.
class ModelServicesTest : public testsupport::PackageFolderTest {
protected:
    void SetUp() override
    {
        // The recorder has to be registered before the test runs, since the model finds the main
        // frame through its window id.
        frame = std::make_shared<testsupport::RecordingTarget>();
        CUtil::RegisterWnd(platform::IDW_MAIN_FRAME, frame);
    }
    void TearDown() override
    {
        // The registration is made through a static call and is not tied to this fixture, so it is
        // withdrawn here before the next test registers its own recorder.
        CUtil::RegisterWnd(platform::IDW_MAIN_FRAME, nullptr);
        basket.Flush();
    }
    // Other messages to the frame are passed over. The codes come back in posting order, which
    // lets a test check the first and the last one.
    std::vector<int> Progress() const
    {
        std::vector<int> codes;
        for (const auto& posted : frame->Posted())
            if (posted.id == platform::UWM_TASK_PROGRESS)
                codes.push_back(platform::UnpackProgress(posted.wParam));
        return codes;
    }

    testsupport::ScriptedInteraction port;
    std::shared_ptr<testsupport::RecordingTarget> frame;
    PackItemBasket basket;
};

// ---- the scanner ----

struct Visit {
    // What the item callback saw. The bytes are copied out during the callback, so the checks
    // after the run do not depend on how long the scanner keeps an item.
    std::uint32_t instance;
    Bytes data;
    std::uint32_t user;
};

TEST_F(ModelServicesTest, TheScannerPassesOverAnItemThatDoesNotLoadAndVisitsTheRest)
{
    // The block is given 100 as its size though its one literal run holds 8 bytes, so it cannot be
    // unpacked as it claims and the item does not load.
    const Bytes broken = RefPackWriter().LiteralRun(Count(8)).Stop().Block(100);
    const std::string path = Write(PackageBuilder()
                                       .Add(kBhav, 0x1, 0x10, Count(12, 1))
                                       .Add(kStr, 0x1, 0x11, Count(5))
                                       .Add(kBhav, 0x1, 0x12, broken)
                                       .AddCompressed(kBhav, 0x2, 0x13, Count(40, 9))
                                       .Add(kBhav, 0x1, 0x14, Count(3, 7)));
    PackScanner scanner;
    std::vector<Visit> visits;
    int finished = 0;
    // One callback for each item and one for the end of the run. The last argument, 77 here, is
    // handed unchanged to both.
    scanner.SetCallbacks(
        [&](PackItem& item, PackScanner& by, std::uint32_t user) {
            EXPECT_EQ(&by, &scanner);
            visits.push_back({item.GetInstance(), Bytes(item.GetData().begin(), item.GetData().end()), user});
        },
        [&](PackScanner&, std::uint32_t user) {
            EXPECT_EQ(user, 77u);
            ++finished;
        },
        77);
    scanner.Run(kBhav, path);
    // Four items have the wanted type and one of them is broken: three visits and a skipped count
    // of 1. The item of the other type is neither visited nor counted as skipped.
    ASSERT_EQ(visits.size(), 3u) << "the broken item does not cut the rest short";
    EXPECT_EQ(visits[0].instance, 0x10u);
    EXPECT_EQ(visits[1].instance, 0x13u);
    EXPECT_EQ(visits[1].data, Count(40, 9)) << "decompressed";
    EXPECT_EQ(visits[2].instance, 0x14u);
    EXPECT_EQ(visits[2].user, 77u);
    EXPECT_EQ(scanner.SkippedCount(), 1);
    EXPECT_EQ(finished, 1);
    ASSERT_FALSE(Progress().empty());
    EXPECT_EQ(Progress().front(), platform::PROGRESS_START);
    EXPECT_EQ(Progress().back(), platform::PROGRESS_END);

    // The callbacks are forgotten after a run.
    scanner.Run(kBhav, path);
    // The second run goes over the same file without callbacks, so neither the three visits nor
    // the one finish grows.
    EXPECT_EQ(visits.size(), 3u);
    EXPECT_EQ(finished, 1);
}

TEST_F(ModelServicesTest, AScanStoppedByItsCallbackLoadsNoItemAfterAndStillFinishes)
{
    const std::string path = Write(PackageBuilder()
                                       .Add(kBhav, 0x1, 0x10, Count(8))
                                       .Add(kBhav, 0x1, 0x11, Count(9))
                                       .Add(kBhav, 0x1, 0x12, Count(10)));
    PackScanner scanner;
    std::vector<std::uint32_t> visited;
    int finished = 0;
    // Callbacks last for one run only, so they are set again before each. stopAt is captured by
    // value because the parameter is gone by the time Run calls the lambda. A stopAt of 0 matches
    // none of these instances, so that run is not stopped.
    const auto set = [&](std::uint32_t stopAt) {
        scanner.SetCallbacks(
            [&visited, stopAt](PackItem& item, PackScanner& by, std::uint32_t) {
                visited.push_back(item.GetInstance());
                if (item.GetInstance() == stopAt)
                    by.Stop();
            },
            [&](PackScanner&, std::uint32_t) { ++finished; }, 0);
    };
    set(0x11);
    scanner.Run(kBhav, path);
    // The item whose callback asked for the stop is itself visited; 0x12 after it is not. The
    // finish callback and the end of progress still come, so a caller can rely on both after a
    // stop.
    EXPECT_EQ(visited, (std::vector<std::uint32_t>{0x10, 0x11}));
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(Progress().back(), platform::PROGRESS_END);
    // A stop is for its own run: the next one visits every item.
    visited.clear();
    set(0);
    scanner.Run(kBhav, path);
    EXPECT_EQ(visited, (std::vector<std::uint32_t>{0x10, 0x11, 0x12}));
}

TEST_F(ModelServicesTest, TheScannerOfAMissingTypeOnlyReportsAndFinishesAndOfAMissingFileDoesNothing)
{
    const std::string path = Write(PackageBuilder().Add(kStr, 0x1, 0x1, Count(5)));
    PackScanner scanner;
    int items = 0;
    int finished = 0;
    // Needed before each run, since a run forgets its callbacks. Without the second call, the
    // unchanged finish count for the missing file would prove nothing.
    auto set = [&] {
        scanner.SetCallbacks([&](PackItem&, PackScanner&, std::uint32_t) { ++items; },
                             [&](PackScanner&, std::uint32_t) { ++finished; }, 0);
    };
    set();
    scanner.Run(kBhav, path);
    EXPECT_EQ(items, 0);
    EXPECT_EQ(finished, 1);
    // With no item to visit, the progress consists of its start and its end and has no step
    // between them.
    EXPECT_EQ(Progress(), (std::vector<int>{platform::PROGRESS_START, platform::PROGRESS_END}));

    set();
    scanner.Run(kBhav, PathOf("missing.package"));
    EXPECT_EQ(finished, 1) << "no finish for a file that is not there";
    EXPECT_EQ(Progress().size(), 2u) << "and no progress";
}

TEST_F(ModelServicesTest, TheScannerVisitsEachItemOnceInAnIndexOfTwentyByteEntries)
{
    PackageBuilder builder;
    // Minor version 1 gives index entries of 20 bytes instead of 24. A walk with the wrong entry
    // size would land in the middle of entries.
    builder.IndexMinorVersion(1);
    // i = 0, 3 and 6 get the other type, which leaves i = 1, 2, 4 and 5 for the scan: instances
    // 0x101, 0x102, 0x104 and 0x105.
    for (std::uint32_t i = 0; i < 7; ++i)
        builder.Add(i % 3 == 0 ? kStr : kBhav, 0x1, 0x100 + i, Count(4 + i));
    const std::string path = Write(builder);
    PackScanner scanner;
    std::vector<std::uint32_t> instances;
    // The finish callback may be null; the run then just ends.
    scanner.SetCallbacks([&](PackItem& item, PackScanner&, std::uint32_t) { instances.push_back(item.GetInstance()); },
                         nullptr, 0);
    scanner.Run(kBhav, path);
    EXPECT_EQ(instances, (std::vector<std::uint32_t>{0x101, 0x102, 0x104, 0x105}));
}

// ---- the basket ----

TEST_F(ModelServicesTest, PutThenGetAddsEachItemUnderAFreshInstanceOfItsTypeAndGroup)
{
    const std::string from = Write(PackageBuilder()
                                       .Add(kBhav, 0x7F000001, 0x1000, Count(10, 1))
                                       .AddCompressed(kBhav, 0x7F000001, 0x1001, Count(60, 2))
                                       .Add(kStr, 0x7F000002, 0x80, Count(6, 3)),
                                   "from.package");
    // The highest instance, 0x2000, stands before 0x1FFF, so taking the last entry's instance plus
    // one would hit an instance already in use.
    const std::string to = Write(PackageBuilder()
                                     .Add(kBhav, 0x7F000001, 0x2000, Count(4))
                                     .Add(kBhav, 0x7F000001, 0x1FFF, Count(4)),
                                 "to.package");
    PackFile source;
    ASSERT_TRUE(source.OpenPackage(from, false));
    // Zeros as type, group and instance set no limit, so all three items become rows, numbered 0
    // to 2 as selected below.
    ASSERT_EQ(source.LoadAllItems(0, 0, 0, 0, false), 3);
    testsupport::FakeItemList list;
    list.selected = {0, 1, 2};
    EXPECT_EQ(basket.Put(list, source), 3);
    EXPECT_EQ(basket.GetCount(), 3u);
    EXPECT_EQ(basket.Items()[0]->GetStoredSize(), 10u) << "plain bytes: the bytes it holds are its size";
    // Item 1 stays packed in the basket and yet reports its unpacked size, 60. Its bytes are
    // compared only after the round trip through the target package.
    EXPECT_TRUE(basket.Items()[1]->IsPacked()) << "a compressed item is held as the block the file stores";
    EXPECT_EQ(basket.Items()[1]->GetSize(), 60u);

    PackFile target;
    target.DisableProgress();
    ASSERT_TRUE(target.OpenPackage(to, false));
    EXPECT_EQ(basket.Get(target), 3);
    EXPECT_EQ(basket.GetCount(), 3u) << "the basket keeps its items";
    const auto posted = frame->Posted();
    ASSERT_FALSE(posted.empty());
    EXPECT_EQ(posted.back().id, platform::UWM_OPEN_PACKAGE) << "the frame opens the package again";
    EXPECT_EQ(posted.back().text, to);
    PackFile check;
    ASSERT_TRUE(check.OpenPackage(to, false));
    ASSERT_EQ(check.LoadAllItems(0, 0, 0, 0, false), 5);
    // The target's highest instance of this type and group was 0x2000, so the two copies take
    // 0x2001 and 0x2002 in basket order. The third item's type and group did not occur in the
    // target, so it starts at 1.
    const auto first = check.FindItem(0, kBhav, 0x7F000001, 0x2001);
    const auto second = check.FindItem(0, kBhav, 0x7F000001, 0x2002);
    const auto text = check.FindItem(0, kStr, 0x7F000002, 1);
    ASSERT_TRUE(first && second && text) << "above the highest instance; 1 where there was none";
    EXPECT_EQ(Bytes(first->GetData().begin(), first->GetData().end()), Count(10, 1));
    EXPECT_EQ(Bytes(second->GetData().begin(), second->GetData().end()), Count(60, 2));
    EXPECT_EQ(Bytes(text->GetData().begin(), text->GetData().end()), Count(6, 3));

    const auto boxes = port.Boxes();
    // One box from Put and one from Get; neither call asks anything.
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text, "3 items were put into the basket.");
    EXPECT_EQ(boxes[0].type, platform::MB_OK);
    EXPECT_EQ(boxes[1].text, "3 items were copied from the basket.");

    // A second Get adds them again, above the instances the first one took.
    EXPECT_EQ(basket.Get(target), 3);
    PackFile again;
    ASSERT_TRUE(again.OpenPackage(to, false));
    EXPECT_TRUE(again.FindItem(0, kBhav, 0x7F000001, 0x2004));
    EXPECT_TRUE(again.FindItem(0, kStr, 0x7F000002, 2));
}

TEST_F(ModelServicesTest, GetNeverWrapsToATakenInstanceAndCountsOnlyWhatWasWritten)
{
    const std::string from = Write(PackageBuilder().Add(kBhav, 0x1, 0x5, Count(8)), "from.package");
    // The highest instance is the last one there is, and adding 1 in 32 bits would give 0, which
    // is taken as well. The lowest free instance is then 1.
    const std::string to = Write(PackageBuilder().Add(kBhav, 0x1, 0xFFFFFFFF, Count(4)).Add(kBhav, 0x1, 0, Count(4)),
                                 "to.package");
    PackFile source;
    ASSERT_TRUE(source.OpenPackage(from, false));
    ASSERT_EQ(source.LoadAllItems(0, 0, 0, 0, false), 1);
    testsupport::FakeItemList list;
    list.selected = {0};
    basket.Put(list, source);

    PackFile target;
    ASSERT_TRUE(target.OpenPackage(to, false));
    EXPECT_EQ(basket.Get(target), 1);
    PackFile check;
    ASSERT_TRUE(check.OpenPackage(to, false));
    EXPECT_TRUE(check.FindItem(0, kBhav, 0x1, 1)) << "the lowest free instance, not 0xFFFFFFFF + 1";
    ASSERT_TRUE(check.FindItem(0, kBhav, 0x1, 0));
    // The copied item has 8 bytes and the old instance 0 has 4, so the length alone shows which of
    // them is there.
    EXPECT_EQ(check.FindItem(0, kBhav, 0x1, 0)->GetData().size(), 4u) << "instance 0 was not replaced";

    // A disk that is full: nothing is counted that was not written, and the package stays.
    const Bytes before = testsupport::ReadAll(to);
    // The hook is asked during a write and returns whether it may go on. Returning false at once
    // acts like a disk with no room at all.
    PackageRewriter::SetFaultHookForTests([](std::uint64_t) { return false; });
    PackFile full;
    full.DisableProgress();
    ASSERT_TRUE(full.OpenPackage(to, false));
    const int got = basket.Get(full);
    // The hook is set through a static call and would reach every later rewrite, so it is removed
    // as soon as the failing call is over.
    PackageRewriter::SetFaultHookForTests({});
    EXPECT_EQ(got, 0);
    EXPECT_EQ(port.Boxes().back().text, "0 items were copied from the basket.");
    EXPECT_EQ(testsupport::ReadAll(to), before);
}

TEST_F(ModelServicesTest, AnEmptyBasketGetsNothingAndAPutFromNoPackagePutsNothing)
{
    const std::string to = Write(PackageBuilder().Add(kBhav, 0x1, 0x1, Count(4)));
    PackFile target;
    ASSERT_TRUE(target.OpenPackage(to, false));
    // Get with an empty basket returns before any box or message. Put from a package that was not
    // opened differs: it does report, with a count of 0.
    EXPECT_EQ(basket.Get(target), 0);
    EXPECT_TRUE(port.Boxes().empty()) << "nothing at all";
    EXPECT_TRUE(frame->Posted().empty());

    PackFile closed;
    testsupport::FakeItemList list;
    list.selected = {0};
    EXPECT_EQ(basket.Put(list, closed), 0);
    EXPECT_EQ(port.Boxes().back().text, "0 items were put into the basket.");
    EXPECT_EQ(basket.GetCount(), 0u);
}

// ---- the property rows ----

TEST_F(ModelServicesTest, TheTwelvePropertyRowsOfACompressedItem)
{
    // 500 bytes of "abcd" stored in far fewer.
    const Bytes packed = RefPackWriter().LongCopy({'a', 'b', 'c'}, 497, 3).Stop().Block();
    const std::string path = Write(PackageBuilder()
                                       .Add(kStr, 0x1, 0x1, Count(7))
                                       .Add(0x12345678, 0x7F00ABCD, 0x1003, packed, 0x9));
    PackFile package;
    ASSERT_TRUE(package.OpenPackage(path, false));
    // Group and instance 0 accept any value here, so the type alone finds the item, whose group is
    // 0x7F00ABCD.
    const auto item = package.FindItem(0, 0x12345678, 0, 0);
    ASSERT_TRUE(item);
    ASSERT_TRUE(item->IsCompressed());
    const auto rows = PackResource::ItemProperties(*item);
    const std::vector<std::string> labels = {"Name", "File Name", "Compression", "Type", "Group", "Instance",
                                             "Instance Second", "Original size", "Unpacked size", "Offset",
                                             "Offset in index", "Semiglobal Group"};
    ASSERT_EQ(rows.size(), 12u);
    // The order of the rows is part of the contract: the checks below address the values by
    // position.
    for (std::size_t i = 0; i < 12; ++i)
        EXPECT_EQ(rows[i].first, labels[i]) << i;
    EXPECT_EQ(rows[1].second, path);
    EXPECT_EQ(rows[2].second, "Yes");
    EXPECT_EQ(rows[3].second, "0x12345678 (Unknown Type)");
    EXPECT_EQ(rows[4].second, "0x7F00ABCD");
    EXPECT_EQ(rows[5].second, "0x00001003");
    EXPECT_EQ(rows[6].second, "0x00000009");
    // The stored size is read from the item, so the expected row does not depend on how the test's
    // packer encodes the block. The check that it is below 500 shows that stored and unpacked size
    // really differ.
    const std::uint32_t stored = item->GetStoredSize();
    ASSERT_LT(stored, 500u);
    EXPECT_EQ(rows[7].second, CUtil::FormatText("0x%X (%u) Byte", stored, stored));
    // Three literal bytes and a copy of 497 give 500, which is 0x1F4.
    EXPECT_EQ(rows[8].second, "0x1F4 (500) Byte");
    EXPECT_EQ(rows[9].second, CUtil::FormatText("0x%X (%u)", item->GetOffset(), item->GetOffset()));
    // Counted from the start of the index, not of the file: one entry of 24 bytes stands before
    // this one.
    EXPECT_EQ(rows[10].second, "0x18 (24)") << "the second entry of the index";
    EXPECT_EQ(rows[11].second, CUtil::FormatText("0x%08X (Unknown Group)", item->GetSemiGlobalGroup()));

    // An item that was never loaded has no properties, so the list is empty rather than twelve
    // blank rows.
    PackItem empty;
    EXPECT_TRUE(PackResource::ItemProperties(empty).empty());
}

// ---- length-prefixed texts ----

TEST(LengthPrefixedStringTest, ReadsUpToTheFirstZeroAndRefusesATextPastTheEnd)
{
    // position is where the four length bytes begin, low byte first. text is unset when the read
    // must be refused, and length is what the out parameter must hold afterwards. The two are
    // separate: for the zero inside, the text is "a" while the length stays 4, and for the text
    // that runs past the end the length 5 is still reported.
    struct Case {
        const char* name;
        Bytes bytes;
        std::size_t position;
        std::optional<std::string> text;
        std::uint32_t length;
    } cases[] = {
        {"plain", {3, 0, 0, 0, 'a', 'b', 'c', 'x'}, 0, "abc", 3},
        {"empty", {0, 0, 0, 0}, 0, "", 0},
        {"at a position", {9, 2, 0, 0, 0, 'h', 'i'}, 1, "hi", 2},
        {"a zero inside", {4, 0, 0, 0, 'a', 0, 'b', 'c'}, 0, "a", 4},
        {"runs past the end", {5, 0, 0, 0, 'a', 'b'}, 0, std::nullopt, 5},
        {"no room for the length", {1, 0, 0}, 0, std::nullopt, 0},
        {"position past the end", {0, 0, 0, 0}, 9, std::nullopt, 0},
        {"a huge length", {0xFF, 0xFF, 0xFF, 0xFF, 'a'}, 0, std::nullopt, 0xFFFFFFFF},
    };
    for (const auto& c : cases) {
        // Preset to a value no case expects, so a reader that leaves it alone is noticed. When
        // there is no room for the length, it must be set to 0.
        std::uint32_t length = 77;
        EXPECT_EQ(ReadLengthPrefixedString(c.bytes, c.position, length), c.text) << c.name;
        EXPECT_EQ(length, c.length) << c.name;
    }
    // Length 4 with a zero as second byte: the text ends there, and the bytes "bc" behind it are
    // not part of it.
    const Bytes stored = {4, 0, 0, 0, 'a', 0, 'b', 'c'};
    tagBUFFERSTRUCT buffer;
    buffer.data = stored;
    EXPECT_EQ(ReadBufferString(buffer), "a") << "the byte buffer's reader ends at the zero too";
}

} // namespace
