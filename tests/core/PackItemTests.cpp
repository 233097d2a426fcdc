/*
 * Exercises the in-memory package item, the current item that holds a working copy of one package
 * row, the owned byte block, and the file object that writes such blocks to disk. Small helpers
 * turn text, files and blocks into byte vectors, so that expectations can compare whole contents.
 * The item and block tests mostly work on objects in memory, the current-item fixture wires three
 * made-up rows to one PackFile, and the file tests use real files in a scratch folder. Where
 * failures are reported to the user, a ScriptedInteraction records the message boxes, and the
 * tests check their text as well as their absence. One test lowers the file size limit of the
 * whole process and has to restore it before later tests run.
 */
#include <gtest/gtest.h>

#include "tests/support/PackageFolder.h"
#include "tests/support/TestBytes.h"

#include <QTemporaryDir>

#include <sys/resource.h>

#include <csignal>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/files/CFilePack.h"
#include "core/format/DbpfFormat.h"
#include "core/format/ItemBytes.h"
#include "core/writing/PackFile.h"
#include "core/package/PackItem.h"
#include "core/writing/PackItemTemp.h"
#include "core/files/PackMem.h"
#include "core/util/ResourceTypes.h"
#include "platform/MessageBox.h"
#include "tests/support/FakeItemList.h"
#include "tests/support/ScriptedInteraction.h"

namespace {

using testsupport::ScriptedInteraction;
using Bytes = std::vector<std::uint8_t>;
namespace fs = std::filesystem;

Bytes Text(std::string_view text)
{
    // The view's own length counts, so an embedded zero byte is kept and no terminator is added;
    // the XML case that starts with a zero byte depends on this.
    return Bytes(text.begin(), text.end());
}

using testsupport::Count;

using testsupport::ReadAll;

void WriteAll(const std::string& path, const Bytes& bytes)
{
    // The stream closes when the function returns, so the bytes are in the file before a test
    // opens it through other code.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

PackMem Block(const Bytes& bytes)
{
    // The block gets its own bytes, so callers can pass a temporary such as {1, 2}.
    return PackMem::CopyConstruct(bytes);
}

Bytes BytesOf(const PackMem& block)
{
    return Bytes(block.GetData().begin(), block.GetData().end());
}

PackItem ItemWith(const Bytes& data, std::uint32_t type = 0x12345678)
{
    PackItem item;
    item.SetType(type);
    item.SetData(data, static_cast<std::uint32_t>(data.size()));
    // Must come after the setters: SetType marks the item changed, and tests that look at the
    // dirty flag need a clean start. Passing the data's own length as stored size also makes the
    // item uncompressed.
    item.SetDirty(false);
    return item;
}

// ---- PackItem ----

TEST(PackItem, XmlIsLookedForInTheFirst32BytesButNotInTheLastByteOfShortData)
{
    // 14 characters. Together the cases fix the rule that the text must end within the first
    // min(32, size - 1) bytes: 17 spaces + 14 = 31 is found in 32 bytes, 18 + 14 = 32 is found in
    // 33 bytes but not in 32, and 19 + 14 = 33 is too far in data of any length.
    const std::string xml = "<?xml version=";
    struct Case {
        const char* name;
        Bytes data;
        bool expected;
    };
    // In the zero-byte case the text lies well inside the window, at bytes 1 to 14 of 20, so only
    // the zero byte can explain the negative answer.
    const Case cases[] = {
        {"exactly the text: its last byte is not examined", Text(xml), false},
        {"the text and one byte more", Text(xml + "\""), true},
        {"32 bytes, text ending at byte 31", Text(std::string(17, ' ') + xml + "x"), true},
        {"32 bytes, text ending at the last byte", Text(std::string(18, ' ') + xml), false},
        {"33 bytes, text ending at byte 32", Text(std::string(18, ' ') + xml + "x"), true},
        {"text past the first 32 bytes", Text(std::string(19, ' ') + xml + "\"1.0\""), false},
        {"a zero byte before the text ends the search", Text(std::string(1, '\0') + xml + "\"1.0\""), false},
        {"no data", {}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ItemWith(c.data).IsXml(), c.expected) << c.name;
}

TEST(PackItem, CpfIsTheLittleEndianSignatureInFourBytesOrMore)
{
    // Read as a little-endian 32-bit number these bytes are 0xCBE750E0. What follows them is
    // ignored, but fewer than four bytes can never match.
    EXPECT_TRUE(ItemWith({0xE0, 0x50, 0xE7, 0xCB}).IsCpf());
    EXPECT_TRUE(ItemWith({0xE0, 0x50, 0xE7, 0xCB, 0x02, 0x00}).IsCpf());
    EXPECT_FALSE(ItemWith({0xCB, 0xE7, 0x50, 0xE0}).IsCpf()) << "big-endian order";
    EXPECT_FALSE(ItemWith({0xE0, 0x50, 0xE7}).IsCpf()) << "three bytes";
}

TEST(PackItem, SetDataSetsSizesEntryAndCompressedFlag)
{
    PackItem item;
    item.SetData(Count(10), 10);
    EXPECT_EQ(item.GetSize(), 10u);
    EXPECT_EQ(item.GetStoredSize(), 10u);
    EXPECT_EQ(item.GetRawEntry().size, 10u);
    EXPECT_FALSE(item.IsCompressed());

    // The second argument is the stored size. It differs from the 30 bytes held, which alone turns
    // the compressed flag on; the raw entry records the full size, not the stored one.
    item.SetData(Count(30), 12);
    EXPECT_EQ(item.GetSize(), 30u);
    EXPECT_EQ(item.GetStoredSize(), 12u);
    EXPECT_EQ(item.GetRawEntry().size, 30u);
    EXPECT_TRUE(item.IsCompressed());

    // The bytes already held: only the sizes and the flag change.
    item.SetSizes(30, 30);
    EXPECT_EQ(item.GetData().size(), 30u);
    EXPECT_EQ(Bytes(item.GetData().begin(), item.GetData().end()), Count(30));
    EXPECT_FALSE(item.IsCompressed());
    EXPECT_TRUE(item.HasData());
}

TEST(PackItem, ADescriptionReplacesEverythingAndCopiesItsBytes)
{
    // Bytes, trash flag and row are filled in first so that anything the description fails to
    // replace would show up below.
    PackItem item;
    item.SetData(Count(9, 200), 9);
    item.SetTrashed(true);
    item.SetRow(7);
    const Bytes bytes = Count(12, 1);
    tagItemDescriptorRec d;
    d.row = 3;
    d.path = "/p.package";
    d.name = "Name";
    // The two sizes are taken from the description as they stand: 40 is reported as the size
    // although just 12 bytes are supplied.
    d.storedSize = 12;
    d.size = 40;
    d.offset = 96;
    d.offsetInIndex = 48;
    d.type = 0x42484156;
    d.group = 0x7F000001;
    d.instance = 0x1001;
    d.instanceHigh = 5;
    d.semiGlobalGroup = 0x7F000002;
    // These values disagree with the fields above on purpose. The item builds its entry from type,
    // group, instance, high instance, offset and size, so none of them may reappear.
    d.entry = {1, 2, 3, 4, 5, 6};
    d.data = bytes;
    item.SetFromDescriptor(d);

    EXPECT_EQ(item.GetRawEntry(), (tagBASICITEMSTRUCT{0x42484156, 0x7F000001, 0x1001, 5, 96, 40}))
        << "the entry follows the fields, not the description's entry";
    EXPECT_EQ(item.GetFileName(), "/p.package");
    EXPECT_EQ(item.GetName(), "Name");
    EXPECT_EQ(item.GetOffsetInIndex(), 48u);
    EXPECT_EQ(item.GetSemiGlobalGroup(), 0x7F000002u);
    EXPECT_EQ(Bytes(item.GetData().begin(), item.GetData().end()), bytes);
    EXPECT_EQ(item.GetSize(), 40u);
    EXPECT_EQ(item.GetStoredSize(), 12u);
    EXPECT_TRUE(item.IsCompressed()) << "sizes that differ";
    EXPECT_FALSE(item.IsDirty()) << "the description's flag, not the setters'";
    EXPECT_FALSE(item.IsTrashed());

    // The same description again, now flagged as modified and without bytes: the flag is taken
    // over and the 12 bytes of the first call must go.
    d.modified = true;
    d.data = {};
    item.SetFromDescriptor(d);
    EXPECT_TRUE(item.IsDirty());
    EXPECT_TRUE(item.GetData().empty()) << "no bytes described, none kept";
}

TEST(PackItem, HasDataNeedsBothSizesAndBytes)
{
    PackItem item;
    EXPECT_FALSE(item.HasData());
    // Four bytes are present here, so the negative answer comes from the stored size alone.
    item.SetData(Count(4), 0);
    EXPECT_FALSE(item.HasData()) << "stored size 0";
    item.SetData(Count(4), 4);
    EXPECT_TRUE(item.HasData());
    // Because the sizes outlive the bytes, a non-zero GetSize() does not prove that there is data
    // to read; HasData() does.
    item.FreeData();
    EXPECT_FALSE(item.HasData());
    EXPECT_EQ(item.GetSize(), 4u) << "freeing the bytes keeps the sizes";
}

TEST(PackItem, AddressSettersKeepTheEntryInStepAndMarkTheItemChanged)
{
    // Pairs a setter with the entry field it has to update, so that one loop can check each
    // address setter in the same way.
    struct Case {
        const char* name;
        void (*set)(PackItem&, std::uint32_t);
        std::uint32_t tagBASICITEMSTRUCT::*field;
    };
    const Case cases[] = {
        {"type", [](PackItem& i, std::uint32_t v) { i.SetType(v); }, &tagBASICITEMSTRUCT::type},
        {"group", [](PackItem& i, std::uint32_t v) { i.SetGroup(v); }, &tagBASICITEMSTRUCT::group},
        {"instance", [](PackItem& i, std::uint32_t v) { i.SetInstance(v); }, &tagBASICITEMSTRUCT::instance},
        {"instance-high", [](PackItem& i, std::uint32_t v) { i.SetInstanceHigh(v); },
         &tagBASICITEMSTRUCT::instanceHigh},
        {"offset", [](PackItem& i, std::uint32_t v) { i.SetOffset(v); }, &tagBASICITEMSTRUCT::offset},
    };
    for (const auto& c : cases) {
        // A fresh item for each case, so the dirty flag can only come from the setter under test.
        PackItem item;
        // The highest and lowest bits are both set, so a value cut short or shifted on its way
        // into the entry would be noticed.
        c.set(item, 0x80000001u);
        EXPECT_EQ(item.GetRawEntry().*c.field, 0x80000001u) << c.name;
        EXPECT_TRUE(item.IsDirty()) << c.name;
    }

    PackItem item;
    // The setters return the item and can be chained. The entry's last field, the size, stays 0
    // because no data was set.
    item.SetType(1).SetGroup(2).SetInstance(3).SetInstanceHigh(4).SetOffset(5);
    EXPECT_EQ(item.GetRawEntry(), (tagBASICITEMSTRUCT{1, 2, 3, 4, 5, 0}));
    EXPECT_EQ(item.GetType(), 1u);
    EXPECT_EQ(item.GetGroup(), 2u);
    EXPECT_EQ(item.GetInstance(), 3u);
    EXPECT_EQ(item.GetInstanceHigh(), 4u);
    EXPECT_EQ(item.GetOffset(), 5u);

    // These values are not part of the raw entry, so the entry must stay all zero as well as the
    // item clean.
    PackItem plain;
    plain.SetRow(3);
    plain.SetName("n");
    plain.SetFileName("f");
    plain.SetOffsetInIndex(24);
    plain.SetSemiGlobalGroup(7);
    plain.SetCompressed(true);
    EXPECT_FALSE(plain.IsDirty()) << "plain setters leave the item clean";
    EXPECT_EQ(plain.GetRawEntry(), tagBASICITEMSTRUCT{});
}

TEST(PackItem, CopyFromAnItemWithoutDataLeavesNoData)
{
    PackItem source;
    source.SetType(0xAA).SetGroup(0xBB).SetInstance(0xCC);
    source.SetRow(4);
    source.SetName("source");
    source.SetFileName("/p.package");
    source.SetTrashed(true);
    source.SetPacked(true);

    // Starts with eight bytes of its own, so finding none afterwards shows that CopyFrom drops old
    // data even when the source has none to offer.
    PackItem copy = ItemWith(Count(8));
    copy.CopyFrom(source);
    EXPECT_TRUE(copy.GetData().empty());
    EXPECT_FALSE(copy.HasData());
    EXPECT_EQ(copy.GetRawEntry(), source.GetRawEntry());
    EXPECT_EQ(copy.GetRow(), 4);
    EXPECT_EQ(copy.GetName(), "source");
    EXPECT_EQ(copy.GetFileName(), "/p.package");
    // The source became dirty through its address setters, and the copy takes that state over.
    EXPECT_TRUE(copy.IsDirty());
    EXPECT_TRUE(copy.IsTrashed());
    EXPECT_TRUE(copy.IsPacked()) << "the packed flag travels with a copy";

    PackItem withData = ItemWith(Count(6, 40));
    copy.CopyFrom(withData);
    EXPECT_EQ(Bytes(copy.GetData().begin(), copy.GetData().end()), Count(6, 40));
    // Changing the copy must not reach the source, whose first byte is still the 40 that Count(6,
    // 40) starts with.
    copy.GetMutableData()[0] = 0;
    EXPECT_EQ(withData.GetData()[0], 40) << "the copy owns its bytes";
}

TEST(PackItem, ClearEmptiesEverythingButThePackedFlag)
{
    PackItem item = ItemWith(Count(8));
    item.SetRow(2);
    item.SetName("x");
    item.SetOffset(100);
    item.SetTrashed(true);
    item.SetPacked(true);
    item.Clear();
    // -1 is the row number of an item that belongs to no row; a failed LoadRow leaves the same
    // value.
    EXPECT_EQ(item.GetRow(), -1);
    EXPECT_EQ(item.GetName(), "");
    EXPECT_EQ(item.GetSize(), 0u);
    EXPECT_EQ(item.GetRawEntry(), tagBASICITEMSTRUCT{});
    EXPECT_TRUE(item.GetData().empty());
    EXPECT_FALSE(item.IsDirty());
    EXPECT_FALSE(item.IsTrashed());
    // Code that reuses a cleared item must reset the packed flag itself if it wants it off.
    EXPECT_TRUE(item.IsPacked());
}

TEST(PackItem, RenameWritesTheNameFieldOfTypesThatHaveOne)
{
    Bytes data(80, 'z');
    PackItem item = ItemWith(data, restype::BCON);
    item.SetName("old");
    // The second argument decides whether the rename marks the item changed; false leaves a clean
    // item clean.
    ASSERT_TRUE(item.Rename("New name", false));
    EXPECT_EQ(item.GetName(), "New name");
    EXPECT_FALSE(item.IsDirty());
    // The name field is the first 64 bytes: 8 characters of name, then 56 zeros that wipe the old
    // contents. The 16 bytes from offset 64 on must keep their 'z'.
    Bytes expected = Text("New name");
    expected.resize(64, 0);
    expected.resize(80, 'z');
    EXPECT_EQ(Bytes(item.GetData().begin(), item.GetData().end()), expected);
    EXPECT_TRUE(item.Rename("Again", true));
    EXPECT_TRUE(item.IsDirty());

    PackItem other = ItemWith(data, 0x12345678);
    other.SetName("kept");
    // A refused rename must change nothing at all: name, dirty flag and bytes are checked in turn.
    EXPECT_FALSE(other.Rename("New", true)) << "a type without a name field";
    EXPECT_EQ(other.GetName(), "kept");
    EXPECT_FALSE(other.IsDirty());
    EXPECT_EQ(Bytes(other.GetData().begin(), other.GetData().end()), data);

    PackItem empty;
    empty.SetType(restype::BCON);
    // SetType has just marked the item changed.
    empty.SetDirty(false);
    EXPECT_FALSE(empty.Rename("New", true)) << "no bytes to write the name into";
    EXPECT_EQ(empty.GetName(), "");
}

TEST(PackItem, SharedBytesAreReadByEveryHolderAndChangedOnlyInACopyOfItsOwn)
{
    // Two items, and a copy of one, over one block: the second item sees its bytes from 4 on.
    const auto block = std::make_shared<const ItemBytes>(80, 'z');
    PackItem item;
    item.SetType(restype::BCON);
    // This shared_ptr points at the bytes but shares ownership of the whole vector, so the block
    // lives as long as an item uses it. That also lets the use count at the end show who still
    // holds it.
    item.ShareData(std::shared_ptr<const std::uint8_t>(block, block->data()), 80, 20);
    PackItem other;
    other.ShareData(std::shared_ptr<const std::uint8_t>(block, block->data() + 4), 10, 10);
    EXPECT_TRUE(item.SharesData());
    EXPECT_EQ(item.GetData().data(), block->data());
    EXPECT_EQ(item.GetSize(), 80u);
    EXPECT_EQ(item.GetStoredSize(), 20u);
    EXPECT_TRUE(item.IsCompressed());
    EXPECT_EQ(other.GetData().data(), block->data() + 4);
    EXPECT_EQ(other.GetSize(), 10u);
    EXPECT_FALSE(other.IsCompressed());
    EXPECT_TRUE(item.HasData());

    PackItem copy;
    copy.CopyFrom(item);
    EXPECT_EQ(copy.GetData().data(), block->data()) << "a copy shares the bytes too";

    // A rename writes into the bytes, so the item first has to take a private copy. The block, and
    // the other item that still shares it, must keep the old contents.
    ASSERT_TRUE(item.Rename("Own", true));
    EXPECT_FALSE(item.SharesData());
    EXPECT_NE(item.GetData().data(), block->data());
    Bytes renamed = Text("Own");
    renamed.resize(64, 0);
    renamed.resize(80, 'z');
    EXPECT_EQ(Bytes(item.GetData().begin(), item.GetData().end()), renamed);
    EXPECT_EQ(Bytes(block->begin(), block->end()), Bytes(80, 'z')) << "the shared bytes are never written";
    EXPECT_EQ(Bytes(copy.GetData().begin(), copy.GetData().end()), Bytes(80, 'z'));

    // Asking for mutable bytes is enough to end the sharing; the caller writes into the item's own
    // copy.
    copy.GetMutableData()[0] = 'a';
    EXPECT_FALSE(copy.SharesData());
    EXPECT_EQ(copy.GetData()[0], 'a');
    EXPECT_EQ((*block)[0], 'z');
    EXPECT_EQ(copy.GetSize(), 80u) << "the sizes stay";

    // New data replaces the share outright, so the old bytes need not be copied first.
    other.SetData(Count(3), 3);
    EXPECT_FALSE(other.SharesData());
    EXPECT_EQ(Bytes(other.GetData().begin(), other.GetData().end()), Count(3));
    PackItem freed;
    freed.ShareData(std::shared_ptr<const std::uint8_t>(block, block->data()), 80, 80);
    freed.FreeData();
    EXPECT_FALSE(freed.SharesData());
    EXPECT_FALSE(freed.HasData());
    // Each item has let go by a different route: Rename, GetMutableData, SetData and FreeData.
    // Only the test's own pointer is left.
    EXPECT_EQ(block.use_count(), 1) << "no item holds the block any more";
}

// ---- PackItemTemp ----

using FakeList = testsupport::FakeItemList;

// A package of rows made in memory, and the current item wired to it.
class PackCurrentItem : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (int i = 0; i < 3; ++i) {
            auto item = std::make_unique<PackItem>();
            // Instances are 1 to 3 and the bytes start at 0, 10 and 20, so a test can tell from
            // either one which row was loaded.
            item->SetInstance(static_cast<std::uint32_t>(i + 1));
            item->SetFileName("/pkg.package");
            item->SetData(Count(8, static_cast<std::uint8_t>(10 * i)), 8);
            // Comes after SetInstance, which marks the item changed; the rows should look as if
            // freshly read.
            item->SetDirty(false);
            item->SetRow(i);
            package.AddItem(std::move(item));
        }
        // The current item keeps this pointer and loads its rows through it, even after a reset.
        current.SetPackFile(&package);
    }
    Bytes CurrentBytes() const { return Bytes(current.GetData().begin(), current.GetData().end()); }

    // Declared before the current item so that it is destroyed after it; the current item points
    // here.
    PackFile package;
    PackItemTemp current;
};

TEST_F(PackCurrentItem, LoadRowCopiesTheRow)
{
    ASSERT_TRUE(current.LoadRow(1));
    EXPECT_EQ(current.GetRow(), 1);
    EXPECT_EQ(current.GetInstance(), 2u);
    EXPECT_EQ(CurrentBytes(), Count(8, 10));
    EXPECT_EQ(current.GetPackFile(), &package);
}

TEST_F(PackCurrentItem, LoadRowOfTheSameRowAndSizeKeepsTheCurrentBytes)
{
    ASSERT_TRUE(current.LoadRow(1));
    // The edit goes into the current item's own bytes. Loading row 1 again must not bring the
    // row's old first byte, 10, back over it.
    current.GetMutableData()[0] = 0xEE;
    ASSERT_TRUE(current.LoadRow(1));
    EXPECT_EQ(current.GetData()[0], 0xEE);

    current.SetData(Count(9), 9);
    // Without this the item would count as a pending edit, and LoadRow would keep it whatever its
    // size. Clean, and with 9 bytes against the row's 8, it is loaded afresh.
    current.SetDirty(false);
    ASSERT_TRUE(current.LoadRow(1));
    EXPECT_EQ(CurrentBytes(), Count(8, 10)) << "another size: the row is copied again";
}

TEST_F(PackCurrentItem, APendingEditStaysWhenAnotherRowIsLoaded)
{
    ASSERT_TRUE(current.LoadRow(0));
    current.SetData(Count(5, 99), 5);
    current.SetDirty(true);
    ASSERT_TRUE(current.HasPendingEdit());
    // LoadRow reports success although row 2 was not loaded. A caller that has to know which row
    // it holds must ask GetRow().
    EXPECT_TRUE(current.LoadRow(2));
    EXPECT_EQ(current.GetRow(), 0);
    EXPECT_EQ(CurrentBytes(), Count(5, 99));

    // An edit is pending only while the item still names the file its row belongs to. With another
    // name it no longer protects the item, and the next load replaces it.
    current.SetFileName("/other.package");
    EXPECT_FALSE(current.HasPendingEdit()) << "the row belongs to another file now";
    EXPECT_TRUE(current.LoadRow(2));
    EXPECT_EQ(current.GetRow(), 2);
    EXPECT_EQ(CurrentBytes(), Count(8, 20));
}

TEST_F(PackCurrentItem, RowsThatAreNotThereResetTheItem)
{
    // One below the first row, one past the last of three, and the marker for no value, cast so
    // that the list has a single type.
    for (const int row : {-1, 3, static_cast<int>(PACK_NO_VALUE)}) {
        // Gives the failing call a loaded item to clear in each pass; otherwise the checks below
        // could pass on leftovers.
        ASSERT_TRUE(current.LoadRow(1));
        EXPECT_FALSE(current.LoadRow(row)) << row;
        EXPECT_EQ(current.GetRow(), -1) << row;
        EXPECT_TRUE(current.GetData().empty()) << row;
        EXPECT_EQ(current.GetPackFile(), &package) << "a reset keeps the package";
    }
}

TEST_F(PackCurrentItem, RowsNotYetNumberedByTheListStillLoadTheirOwnItem)
{
    // Rows fresh from the index all carry row 0 until the list draws them.
    for (int row = 0; row < package.GetRowCount(); ++row)
        package.GetItemAt(row)->SetRow(0);
    ASSERT_TRUE(current.LoadRow(0));
    // Rows 0 and 2 both carry row number 0 and hold 8 bytes, so going by the stored number would
    // take row 2 for the one already loaded. The requested index has to decide, and it becomes the
    // current item's row number.
    ASSERT_TRUE(current.LoadRow(2));
    EXPECT_EQ(current.GetInstance(), 3u);
    EXPECT_EQ(CurrentBytes(), Count(8, 20));
    EXPECT_EQ(current.GetRow(), 2);
}

TEST_F(PackCurrentItem, LoadSelectionTakesTheRowNumberOfTheSelectedRow)
{
    FakeList list;
    list.selected = {2};
    ASSERT_TRUE(current.LoadSelection(list));
    EXPECT_EQ(current.GetInstance(), 3u);

    list.selected.clear();
    // With nothing selected the item is reset, just as for a row that does not exist.
    EXPECT_FALSE(current.LoadSelection(list));
    EXPECT_EQ(current.GetRow(), -1);
    EXPECT_TRUE(current.GetData().empty());
}

TEST_F(PackCurrentItem, RenameMarksTheCurrentItemChanged)
{
    auto named = std::make_unique<PackItem>();
    named->SetType(restype::BHAV);
    named->SetFileName("/pkg.package");
    named->SetData(Bytes(70, 1), 70);
    named->SetDirty(false);
    // The three rows of the fixture take 0 to 2, so this item lands at index 3 and its number
    // agrees with its place.
    named->SetRow(3);
    package.AddItem(std::move(named));
    ASSERT_TRUE(current.LoadRow(3));
    // Unlike PackItem's rename, this one is called without a flag and marks the item changed by
    // itself, so the new name counts as a pending edit that loading another row will not discard.
    ASSERT_TRUE(current.Rename("Tree"));
    EXPECT_EQ(current.GetName(), "Tree");
    EXPECT_TRUE(current.IsDirty());
    EXPECT_TRUE(current.HasPendingEdit());
}

// ---- PackMem ----

TEST(PackMem, SliceOfTheWholeBlockWorksOneByteMoreLeavesOutAlone)
{
    const PackMem block = Block(Count(8));
    PackMem out = Block({7, 7});
    ASSERT_TRUE(block.Slice(8, out, 0));
    EXPECT_EQ(BytesOf(out), Count(8));
    // The arguments are size, target, offset: three bytes from offset 5 end exactly at the block's
    // 8.
    ASSERT_TRUE(block.Slice(3, out, 5));
    EXPECT_EQ(BytesOf(out), (Bytes{6, 7, 8}));

    EXPECT_FALSE(block.Slice(9, out, 0));
    EXPECT_FALSE(block.Slice(4, out, 5));
    // In 32 bits 0xFFFFFFFF + 1 wraps to 0, which would look like a valid end, so the range check
    // must not rest on that sum.
    EXPECT_FALSE(block.Slice(1, out, 0xFFFFFFFFu)) << "offset + size past 32 bits";
    // Three refused slices later the target still holds the result of the last good one.
    EXPECT_EQ(BytesOf(out), (Bytes{6, 7, 8}));
    EXPECT_FALSE(PackMem().Slice(0, out, 0)) << "an empty block has nothing to slice";
}

TEST(PackMem, AssignCopiesFromOtherBlocksOnly)
{
    PackMem block = Block(Count(4));
    // Assigning a block to itself must not free the bytes it is about to copy.
    block.Assign(block);
    EXPECT_EQ(BytesOf(block), Count(4));

    // A copy is another block: assigning an emptied copy empties the original.
    PackMem copy(block);
    // Equal bytes do not make it the same block. The copy needs an identity of its own so that
    // assigning it is not taken for self-assignment.
    EXPECT_NE(copy.GetIdentity(), block.GetIdentity());
    EXPECT_EQ(BytesOf(copy), Count(4));
    copy.Free();
    block.Assign(copy);
    EXPECT_FALSE(block.IsValid());

    PackMem target;
    Block(Count(3, 50)).CopyTo(target);
    EXPECT_EQ(BytesOf(target), Count(3, 50));
}

TEST(PackMem, AppendAddsValidBlocksAtTheEnd)
{
    PackMem block = Block({1, 2});
    block.Append(Block({3}));
    // An invalid block adds nothing and does not disturb the bytes already there.
    block.Append(PackMem());
    block.AppendFrom(Block({4, 5}));
    EXPECT_EQ(BytesOf(block), (Bytes{1, 2, 3, 4, 5}));

    PackMem source = Block({6});
    // Needs a named block because the source is emptied by the call, unlike with Append and
    // AppendFrom, which take temporaries here.
    block.AppendAndFree(source);
    EXPECT_EQ(BytesOf(block), (Bytes{1, 2, 3, 4, 5, 6}));
    EXPECT_FALSE(source.IsValid());

    PackMem empty;
    empty.Append(Block({9}));
    EXPECT_EQ(BytesOf(empty), Bytes{9});
}

TEST(PackMem, SetDataAndDetach)
{
    PackMem block = Block({1});
    // Empty input is refused before the old bytes are released.
    EXPECT_FALSE(block.SetData({}));
    EXPECT_EQ(BytesOf(block), Bytes{1}) << "a refused copy keeps the bytes";
    const Bytes three = {1, 2, 3};
    EXPECT_TRUE(block.SetData(three));
    EXPECT_TRUE(block.HasSize(3));
    EXPECT_FALSE(block.HasSize(4));
    // Hands the bytes over to the caller and leaves the block empty, with size 0.
    EXPECT_EQ(block.Detach(), three);
    EXPECT_FALSE(block.IsValid());
    EXPECT_EQ(block.GetSize(), 0u);
}

TEST(PackMem, ReadingRegionsOfFiles)
{
    // Must exist before the reads so that the boxes they show are recorded.
    ScriptedInteraction port;
    QTemporaryDir dir;
    const std::string path = dir.filePath("ten.bin").toStdString();
    WriteAll(path, Count(10));

    // Offset, then size: 6 + 4 = 10 is exactly the end of the file, while 6 + 5 on the next line
    // is refused as a whole rather than cut short.
    EXPECT_EQ(BytesOf(PackMem::ReadRegion(path, 6, 4)), (Bytes{7, 8, 9, 10}));
    EXPECT_FALSE(PackMem::ReadRegion(path, 6, 5).IsValid()) << "one byte past the end";
    EXPECT_FALSE(PackMem::ReadRegion(path, 0, 0).IsValid());
    EXPECT_FALSE(PackMem::ReadRegion("", 0, 4).IsValid());
    // A bad range, a zero size or an empty path gives an invalid block without a message; only the
    // file that cannot be opened, below, produces one.
    EXPECT_TRUE(port.Boxes().empty());

    const std::string missing = dir.filePath("missing.bin").toStdString();
    EXPECT_FALSE(PackMem::ReadRegion(missing, 0, 4).IsValid());
    ASSERT_EQ(port.Boxes().size(), 1u) << "a file that cannot be opened is reported";
    EXPECT_NE(port.Boxes()[0].text.find(missing), std::string::npos);

    PackMem block = Block({1});
    EXPECT_TRUE(block.ReadFile(path, 0, 10));
    EXPECT_EQ(BytesOf(block), Count(10));
    // 1 + 10 passes the end of the ten-byte file. The old contents are lost as well: a failed read
    // leaves the block empty.
    EXPECT_FALSE(block.ReadFile(path, 1, 10)) << "the file is one byte short";
    EXPECT_FALSE(block.IsValid());
    // Filled again, because the failure above emptied it and the next check is about bytes that
    // survive.
    block = Block({1});
    EXPECT_FALSE(block.ReadFile(path, 0, 0));
    EXPECT_EQ(BytesOf(block), Bytes{1}) << "size 0 is refused before anything is freed";
    EXPECT_FALSE(block.ReadFile(missing, 0, 1));
    EXPECT_EQ(port.Boxes().size(), 1u) << "ReadFile reports nothing";
}

// ---- CFilePack ----

class CFilePackTest : public testsupport::PackageFolderTest {
protected:
    // Reports from the file object carry this prefix, so the tests spell out just the message
    // itself.
    std::string ExceptionText(const std::string& message) const { return "Exception: " + message; }

    // googletest builds a new fixture for each test, so the list of boxes starts empty every time.
    ScriptedInteraction port;
};

fs::perms OwnerWrite(const std::string& path)
{
    // Masks out all other bits: the result is either owner_write or none.
    return fs::status(path).permissions() & fs::perms::owner_write;
}

TEST_F(CFilePackTest, ReadOnlyOpenChangesNothingOnAReadOnlyFile)
{
    const std::string path = PathOf("locked.package");
    WriteAll(path, Count(16));
    fs::permissions(path, fs::perms::owner_read | fs::perms::group_read);
    // Read back from the file system, so the later comparison covers all permission bits and not
    // just the ones set here.
    const auto before = fs::status(path).permissions();

    CFilePack file;
    ASSERT_TRUE(file.OpenFile(path, CFilePack::Mode::ReadOnly));
    EXPECT_EQ(file.GetSize(), 16u);
    // 12 + 4 = 16 is the last range that fits; one byte further gives no value at all instead of a
    // shorter result.
    EXPECT_EQ(file.ReadAt(12, 4), (Bytes{13, 14, 15, 16}));
    EXPECT_EQ(file.ReadAt(13, 4), std::nullopt);
    file.CloseIfOpen();
    EXPECT_EQ(fs::status(path).permissions(), before);
    EXPECT_EQ(ReadAll(path), Count(16));
    EXPECT_TRUE(port.Boxes().empty());
}

TEST_F(CFilePackTest, ReadWriteOpenMakesAReadOnlyFileWritable)
{
    const std::string path = PathOf("locked.package");
    WriteAll(path, Count(16));
    fs::permissions(path, fs::perms::owner_read);

    CFilePack file;
    // The flag tells whether a missing file may be created. With false an existing file is opened
    // for writing, which here means adding the owner's write permission first.
    ASSERT_TRUE(file.OpenFile(path, false));
    EXPECT_EQ(OwnerWrite(path), fs::perms::owner_write);
    EXPECT_EQ(file.GetPath(), path);
    EXPECT_TRUE(file.IsValid());
}

TEST_F(CFilePackTest, OpenPutsThePositionAtTheEndAndCreateEmpties)
{
    const std::string path = PathOf("data.bin");
    WriteAll(path, {1, 2, 3});
    {
        CFilePack file;
        ASSERT_TRUE(file.OpenFile(path, false));
        // Nothing is positioned beforehand, so the two bytes land after the three already there.
        // The block around the file object ends its life before the contents are read back.
        ASSERT_TRUE(file.WriteData(Bytes{4, 5}));
    }
    EXPECT_EQ(ReadAll(path), (Bytes{1, 2, 3, 4, 5}));
    {
        CFilePack file;
        ASSERT_TRUE(file.OpenFile(path, CFilePack::Mode::Create));
        EXPECT_EQ(file.GetSize(), 0u);
        ASSERT_TRUE(file.WriteData(Bytes{9}));
    }
    EXPECT_EQ(ReadAll(path), Bytes{9});

    const std::string created = PathOf("new.bin");
    CFilePack file;
    ASSERT_TRUE(file.OpenFile(created, true));
    EXPECT_TRUE(fs::exists(created));
    EXPECT_TRUE(port.Boxes().empty());
}

TEST_F(CFilePackTest, OpeningAMissingFileWithoutCreateIsReported)
{
    const std::string path = PathOf("missing.bin");
    CFilePack file;
    // A refusal that leaves no empty file behind and shows exactly one box.
    EXPECT_FALSE(file.OpenFile(path, false));
    EXPECT_FALSE(fs::exists(path)) << "nothing is created";
    EXPECT_EQ(port.Boxes(), (std::vector<testsupport::ShownBox>{
                                {ExceptionText("Cannot open file " + path + "."), platform::MB_ICONERROR}}));
}

TEST_F(CFilePackTest, WritingNothingIsAnInvalidAddress)
{
    const std::string path = PathOf("data.bin");
    CFilePack file;
    ASSERT_TRUE(file.OpenFile(path, true));
    // Raw empty data is an error with a message, whereas an empty block or an empty list, below,
    // counts as success and writes nothing.
    EXPECT_FALSE(file.WriteData({}));
    EXPECT_EQ(port.Boxes(), (std::vector<testsupport::ShownBox>{
                                {ExceptionText("Invalid memory address."), platform::MB_ICONERROR}}));

    PackMem empty;
    EXPECT_TRUE(file.WriteMem(empty)) << "an empty block is skipped";
    EXPECT_TRUE(file.WriteMemList({}));
    file.CloseIfOpen();
    EXPECT_EQ(fs::file_size(path), 0u);
    EXPECT_EQ(port.Boxes().size(), 1u);
}

TEST_F(CFilePackTest, WriteMemFreesTheBlock)
{
    const std::string path = PathOf("data.bin");
    CFilePack file;
    ASSERT_TRUE(file.OpenFile(path, true));
    PackMem block = Block({1, 2, 3});
    EXPECT_TRUE(file.WriteMem(block));
    // A successful write takes the bytes out of the caller's block, so a block needed later has to
    // be copied first.
    EXPECT_FALSE(block.IsValid());
    file.CloseIfOpen();
    EXPECT_EQ(ReadAll(path), (Bytes{1, 2, 3}));
}

TEST_F(CFilePackTest, AFileMovedAwayAfterOpeningTakesNoMoreWrites)
{
    struct Case {
        const char* name;
        void (*move)(const std::string&);
    };
    // An open file stays writable on POSIX systems after a rename or delete, so a write would
    // succeed without reaching anything under the path. The third case leaves a file at that path,
    // so checking that one exists is not enough; it must be the same one.
    const Case cases[] = {
        {"renamed", [](const std::string& p) { fs::rename(p, p + ".moved"); }},
        {"deleted", [](const std::string& p) { fs::remove(p); }},
        {"replaced by another file", [](const std::string& p) {
             fs::remove(p);
             WriteAll(p, {7});
         }},
    };
    for (const auto& c : cases) {
        const std::string path = PathOf("data.bin");
        // Makes each pass start without a file at the path; removing one that does not exist is no
        // error.
        fs::remove(path);
        CFilePack file;
        ASSERT_TRUE(file.OpenFile(path, true)) << c.name;
        ASSERT_TRUE(file.IsValid()) << c.name;
        c.move(path);
        EXPECT_FALSE(file.WriteData(Bytes{1})) << c.name;
        // The first refused write also makes the object forget its path, so later writes are
        // refused and the size reads 0.
        EXPECT_EQ(file.GetPath(), "") << c.name;
        EXPECT_FALSE(file.WriteData(Bytes{1})) << c.name;
        EXPECT_EQ(file.GetSize(), 0u) << c.name;

        // The list is worked through in order and stops at the first failure, so only the block
        // that was tried loses its bytes.
        PackMem first = Block({1}), second = Block({2});
        EXPECT_FALSE(file.WriteMemList({&first, &second})) << c.name;
        EXPECT_FALSE(first.IsValid()) << c.name << ": the failing block is freed";
        EXPECT_EQ(BytesOf(second), Bytes{2}) << c.name << ": the rest are left to their owners";
    }
    EXPECT_TRUE(port.Boxes().empty()) << "a file that is no longer there is refused quietly";
}

// The file size limit makes the second block's write fail while the first one fits.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &m_saved);
        // By default this signal ends the process when a write passes the limit. Ignored, it lets
        // the write fail with an error that the code under test can handle.
        m_handler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_saved;
        // Only the soft limit is lowered. The hard limit stays, so the destructor may raise the
        // soft one again without special rights.
        limit.rlim_cur = bytes;
        m_set = setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    ~FileSizeLimit()
    {
        // The limit goes back before the signal handler, so there is no moment when the limit is
        // low and the signal could end the process.
        setrlimit(RLIMIT_FSIZE, &m_saved);
        std::signal(SIGXFSZ, m_handler);
    }
    // A copy would lift the limit when it is destroyed, while the original still counts on it.
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;
    bool IsSet() const { return m_set; }

private:
    rlimit m_saved{};
    void (*m_handler)(int) = nullptr;
    bool m_set = false;
};

TEST_F(CFilePackTest, WriteMemListStopsAtTheBlockThatCannotBeWritten)
{
    const std::string path = PathOf("data.bin");
    CFilePack file;
    ASSERT_TRUE(file.OpenFile(path, true));
    // With a limit of 6 bytes the first block ends at 4 and fits; the second would end at 12 and
    // cannot be written whole.
    PackMem first = Block(Count(4)), second = Block(Count(8)), third = Block(Count(2));
    // Starts as true so that the check below passes only if the call really returned false.
    bool result = true;
    {
        // The limit applies to every file the process writes, so it is held for this one call and
        // lifted before the expectations.
        FileSizeLimit limit(6);
        ASSERT_TRUE(limit.IsSet());
        result = file.WriteMemList({&first, &second, &third});
    }
    EXPECT_FALSE(result);
    EXPECT_FALSE(first.IsValid());
    EXPECT_FALSE(second.IsValid()) << "the failing block is freed as well";
    EXPECT_EQ(BytesOf(third), Count(2)) << "blocks after it are neither written nor freed";
    ASSERT_EQ(port.Boxes().size(), 1u) << "the failed write is reported";
    EXPECT_EQ(port.Boxes()[0].type, platform::MB_ICONERROR);
    file.CloseIfOpen();
    const Bytes written = ReadAll(path);
    // At least 4 and not exactly 4: the system may write the part of the second block that fits
    // before it reports the failure.
    ASSERT_GE(written.size(), 4u);
    EXPECT_EQ(Bytes(written.begin(), written.begin() + 4), Count(4));
}

TEST_F(CFilePackTest, CopyToReplacesTheTargetAndNeedsTheSource)
{
    const std::string source = PathOf("source.bin");
    const std::string target = PathOf("target.bin");
    WriteAll(source, Count(5));
    // Ten times longer than the source, so a copy that did not cut the target down would leave a
    // visible tail.
    WriteAll(target, Count(50, 100));

    CFilePack file;
    file.SetPath(source);
    ASSERT_TRUE(file.CopyTo(target)) << "the file need not be open";
    EXPECT_EQ(ReadAll(target), Count(5));
    EXPECT_EQ(ReadAll(source), Count(5));
    EXPECT_TRUE(port.Boxes().empty());

    const std::string missing = PathOf("missing.bin");
    file.SetPath(missing);
    EXPECT_FALSE(file.CopyTo(target));
    EXPECT_EQ(port.Boxes(), (std::vector<testsupport::ShownBox>{
                                {ExceptionText("Cannot find " + missing + " file."), platform::MB_ICONERROR}}));
    // The missing source is noticed before the target is touched, so the earlier copy is still
    // intact.
    EXPECT_EQ(ReadAll(target), Count(5));

    // The source exists this time and the target's folder does not, so the failure comes from the
    // writing side.
    const std::string noFolder = PathOf("no/such/folder/target.bin");
    file.SetPath(source);
    EXPECT_FALSE(file.CopyTo(noFolder));
    ASSERT_EQ(port.Boxes().size(), 2u);
    // The system's reason follows the program's own words.
    EXPECT_EQ(port.Boxes()[1].text, ExceptionText("Cannot copy " + source + " to " + noFolder +
                                                  ". Files are probably locked or used by other programs.\nCannot write " +
                                                  noFolder + ": No such file or directory. The copy was not made."));
}

} // namespace
