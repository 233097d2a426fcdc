// Items that the compression module packed: their bytes are the packed block, their size the
// plain length. Every way an item leaves the package (a copy, the basket, a dump, an append, a
// save in place, the exchange files) must write the block as it is, give it an entry of the
// block's length, and list it in the package's CLST in the same write.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/exchange/PackExchange.h"
#include "core/package/PackDBPF.h"
#include "core/writing/PackFile.h"
#include "core/package/PackItem.h"
#include "core/exchange/PackItemBasket.h"
#include "core/format/StoredBytes.h"
#include "platform/HandleRegistry.h"
#include "platform/ModuleIds.h"
#include "tests/support/ClstBytes.h"
#include "tests/support/FakeItemList.h"
#include "tests/support/PackageBuilder.h"
#include "tests/support/PackageFolder.h"
#include "tests/support/ScriptedInteraction.h"
#include "tests/support/TestBytes.h"
#include "tests/support/TestCompression.h"
#include "tools/PackFileHelper.h"

namespace {

using testsupport::ClstFileView;
using testsupport::Count;
using testsupport::PackageBuilder;
using Bytes = std::vector<std::uint8_t>;
namespace fs = std::filesystem;

// Builds a small package on disk, packs a copy of its BHAV through the compression module and
// sends that copy out along each writing path. Source writes and loads the package, Packed makes
// the packed copy, and ExpectPackedAndListed opens the written file again to judge the result from
// disk. The module handle lives in CUtil, outside the fixture, so it has to be set before Packed
// runs and released after each test.
constexpr std::uint32_t kBhav = 0x42484156;
constexpr std::uint32_t kGroup = 0x7F000001;

// 400 bytes that repeat every four: the test module packs them.
Bytes Plain()
{
    Bytes bytes;
    for (int i = 0; i < 100; ++i)
        bytes.insert(bytes.end(), {'a', 'b', 'c', 'd'});
    return bytes;
}

class PackedItemTest : public testsupport::PackageFolderTest {
protected:
    void SetUp() override
    {
        // Compress() depends on this handle: the first test frees it midway and then expects the
        // same 400 bytes to be refused.
        CUtil::SetHandle(platform::MODID_DBPF, std::make_shared<testsupport::TestCompression>());
        InstallClstRebuilder();
    }
    void TearDown() override { CUtil::FreeModule(platform::MODID_DBPF); }

    // A package of a plain BHAV (the one to pack) and a text list, its rows loaded.
    std::string Source(PackFile& package)
    {
        // The order of the two Add calls matters: the tests take row 0 as the BHAV to pack and row
        // 1 as the text list.
        const std::string path =
            Write(PackageBuilder().Add(kBhav, kGroup, 0x1001, Plain()).Add(0x53545223, kGroup, 0x80, Count(20)),
                  "source.package");
        package.DisableProgress();
        // EXPECT rather than ASSERT, because a gtest ASSERT returns without a value and this
        // function returns the path.
        EXPECT_TRUE(package.OpenPackage(path, false));
        EXPECT_EQ(package.LoadAllItems(0, 0, 0, 0, false), 2);
        return path;
    }
    static PackItem Packed(const PackItem& row)
    {
        // The packer works on a copy, so the row keeps its plain bytes and can be packed again.
        // Compress() changes the attached item in place, which is why the item itself is returned.
        PackItem item;
        item.CopyFrom(row);
        PackDBPF packer;
        packer.Attach(&item);
        EXPECT_TRUE(packer.Compress());
        return item;
    }
    // The package at path opens, the item of that key reads back as the plain bytes, and the
    // package's directory names exactly what it stores compressed, the item among them.
    static void ExpectPackedAndListed(const std::string& path, std::uint32_t instance, const std::string& what)
    {
        // A fresh PackFile reads what reached the disk, not rows that the writing package still
        // holds in memory.
        PackFile check;
        check.DisableProgress();
        ASSERT_TRUE(check.OpenPackage(path, false)) << what;
        const auto item = check.FindItem(0, kBhav, kGroup, instance);
        ASSERT_TRUE(item) << what;
        // IsCompressed() tells how the file stores the item, while GetData() below already gives
        // the unpacked bytes, so both checks can hold at once.
        EXPECT_TRUE(item->IsCompressed()) << what << ": stored packed";
        EXPECT_EQ(Bytes(item->GetData().begin(), item->GetData().end()), Plain()) << what;
        const ClstFileView view(path);
        EXPECT_EQ(view.Directories().size(), 1u) << what;
        EXPECT_TRUE(testsupport::DirectoriesTellTheTruth(view)) << what;
        // The directory has to give the plain length, not the block's: after the append, for
        // example, an entry with instance 0x2000 and unpackedSize 400.
        bool listed = false;
        for (const auto& e : view.Compressed())
            listed = listed || (e.type == kBhav && e.instance == instance && e.unpackedSize == Plain().size());
        EXPECT_TRUE(listed) << what;
    }

    testsupport::ScriptedInteraction port;
};

TEST_F(PackedItemTest, CompressionPacksOnlyWhatItShortensAndOnlyWithTheModule)
{
    PackFile package;
    Source(package);
    const PackItem packed = Packed(*package.GetItemAt(0));
    EXPECT_TRUE(packed.IsPacked());
    EXPECT_TRUE(packed.IsCompressed());
    EXPECT_EQ(packed.GetSize(), 400u) << "the plain length";
    EXPECT_EQ(packed.GetStoredSize(), packed.GetData().size());
    EXPECT_LT(packed.GetStoredSize(), 400u);

    PackItem copy;
    copy.CopyFrom(packed);
    EXPECT_TRUE(copy.IsPacked()) << "the flag travels with a copy";
    EXPECT_EQ(Bytes(copy.GetData().begin(), copy.GetData().end()), Bytes(packed.GetData().begin(), packed.GetData().end()));

    // A refused Compress() must leave the item as it was, both the flag and the 20 bytes.
    PackItem list;
    list.CopyFrom(*package.GetItemAt(1));
    PackDBPF packer;
    packer.Attach(&list);
    EXPECT_FALSE(packer.Compress()) << "bytes that do not shrink";
    EXPECT_FALSE(list.IsPacked());
    EXPECT_EQ(Bytes(list.GetData().begin(), list.GetData().end()), Count(20));

    PackItem one;
    one.SetData({7}, 1);
    packer.Attach(&one);
    EXPECT_FALSE(packer.Compress()) << "no room below one byte";
    EXPECT_EQ(one.GetData().size(), 1u);

    CUtil::FreeModule(platform::MODID_DBPF);
    // These are the bytes that packed at the start of the test, so the refusal can come only from
    // the freed module.
    PackItem again;
    again.CopyFrom(*package.GetItemAt(0));
    packer.Attach(&again);
    EXPECT_FALSE(packer.Compress()) << "without the module nothing is compressed";
    EXPECT_FALSE(again.IsPacked());
}

TEST_F(PackedItemTest, AppendAndSaveInPlaceWriteTheBlockAndListIt)
{
    for (const bool append : {true, false}) {
        const std::string what = append ? "append" : "save in place";
        PackFile package;
        const std::string path = Source(package);
        PackItem packed = Packed(*package.GetItemAt(0));
        // The appended item needs a key of its own, as 0x1001 stays in the file; the save in place
        // keeps 0x1001 and replaces that item.
        if (append)
            packed.SetInstance(0x2000);
        ASSERT_TRUE(append ? package.AppendItemAndRow(packed) : package.SaveItemInPlace(packed, true)) << what;
        EXPECT_TRUE(packed.IsPacked()) << what;
        EXPECT_EQ(packed.GetSize(), 400u) << what << ": the plain size is kept";
        EXPECT_EQ(packed.GetStoredSize(), packed.GetData().size()) << what;
        ExpectPackedAndListed(path, append ? 0x2000 : 0x1001, what);
        // Both rounds use the name source.package, so the first round's file is removed before the
        // next one is written.
        fs::remove(path);
    }
}

TEST_F(PackedItemTest, ABasketPutThenGetCarriesThePackedBlock)
{
    PackFile package;
    Source(package);
    package.SetItemAt(0, std::make_unique<PackItem>(Packed(*package.GetItemAt(0))));
    testsupport::FakeItemList list;
    list.selected = {0};
    PackItemBasket basket;
    ASSERT_EQ(basket.Put(list, package), 1);
    EXPECT_TRUE(basket.Items()[0]->IsPacked());
    EXPECT_EQ(basket.Items()[0]->GetStoredSize(), basket.Items()[0]->GetData().size());

    // The target has no BHAV, and the item is looked for below under instance 1, not 0x1001: Get
    // numbers it anew in the target package.
    const std::string target = Write(PackageBuilder().Add(0x53545223, kGroup, 0x80, Count(8)), "target.package");
    PackFile other;
    other.DisableProgress();
    ASSERT_TRUE(other.OpenPackage(target, false));
    ASSERT_EQ(basket.Get(other), 1);
    basket.Flush();
    ExpectPackedAndListed(target, 1, "basket");
}

TEST_F(PackedItemTest, ADumpAndTheExchangeFilesKeepThePackedBlock)
{
    PackFile package;
    Source(package);
    package.SetItemAt(0, std::make_unique<PackItem>(Packed(*package.GetItemAt(0))));
    // Copied before anything is written, as the reference for the exported data file.
    const Bytes block(package.GetItemAt(0)->GetData().begin(), package.GetItemAt(0)->GetData().end());

    testsupport::FakeItemList list;
    // One packed and one plain row, so the dump's directory must name the BHAV and leave out the
    // text list.
    list.selected = {0, 1};
    const std::string dumped = PathOf("dumped.package");
    // The answer is queued first, because DumpSelected asks for the target path while it runs.
    port.AnswerFile(dumped);
    ASSERT_TRUE(package.DumpSelected(list));
    ExpectPackedAndListed(dumped, 0x1001, "dump");

    const std::string folder = PathOf("exchange");
    fs::create_directories(folder);
    ASSERT_TRUE(ExportSimPE(*package.GetItemAt(0), false, folder, HeldAsStored(package, *package.GetItemAt(0))));
    std::string data;
    std::string index;
    // The files are found by extension, in a folder that holds just this export. The description
    // ends in ".simpe.xml", so it is not taken for the data file.
    for (const auto& file : fs::directory_iterator(folder)) {
        const std::string name = file.path().string();
        if (name.ends_with(".simpe"))
            data = name;
        else if (name.ends_with(".index"))
            index = name;
    }
    ASSERT_FALSE(data.empty());
    EXPECT_EQ(testsupport::ReadAll(data), block) << "the block as it is stored";
    const Bytes entry = testsupport::ReadAll(index);
    // The length is read from bytes 20 to 23, so the entry needs at least 24.
    ASSERT_GE(entry.size(), 24u);
    EXPECT_EQ(testsupport::Dword(entry, 20), block.size()) << "the entry says the block's length";

    PackItem imported;
    // The import is given the description's path, the data file's name plus ".xml", and unpacks
    // the block it finds beside it.
    ASSERT_TRUE(ImportSimPE(imported, false, data + ".xml"));
    EXPECT_EQ(Bytes(imported.GetData().begin(), imported.GetData().end()), Plain()) << "read back plain";
}

} // namespace
