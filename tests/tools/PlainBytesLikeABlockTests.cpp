// Items whose plain bytes begin as a compressed block does (their own length, then 0x10 0xFB):
// every writer stores them so that a strict reader, walking the index on its own and decoding
// by the format's table, reads each item back as exactly the bytes the program held, the CLST
// naming what is really stored compressed, and every other item as it was.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "core/exchange/PackExchange.h"
#include "core/writing/PackFile.h"
#include "core/package/PackItem.h"
#include "core/exchange/PackItemBasket.h"
#include "core/writing/PackItemTemp.h"
#include "core/writing/PackageWriters.h"
#include "core/format/RefPackEncoder.h"
#include "core/format/StoredBytes.h"
#include "platform/HandleRegistry.h"
#include "platform/MessageBox.h"
#include "platform/ModuleIds.h"
#include "resources/PackNodeCLST.h"
#include "tests/resources/DecoderTestSupport.h"
#include "tests/support/BhavBytes.h"
#include "tests/support/ClstBytes.h"
#include "tests/support/FakeItemList.h"
#include "tests/support/PackageBuilder.h"
#include "tests/support/RecordingTarget.h"
#include "tests/support/RefPackWriter.h"
#include "tests/support/RowOfKey.h"
#include "tests/support/ScriptedInteraction.h"
#include "tests/support/StrictReadBack.h"
#include "tests/support/TestBytes.h"
#include "tests/tools/FolderToolTest.h"
#include "tools/PackFileHelper.h"

namespace {

using testsupport::PackageBuilder;
using Bytes = std::vector<std::uint8_t>;
using Key = std::tuple<std::uint32_t, std::uint32_t, std::uint32_t>;
using Items = std::map<Key, Bytes>;

constexpr std::uint32_t kBHAV = 0x42484156, kTPRP = 0x54505250, kSTR = 0x53545223, kOBJD = 0x4F424A44,
                        kOther = 0x0A5B0C1D, kGroup = 0x7F000001;

Bytes LikeABlock(Bytes b)
{
    return testsupport::ShapedLikeABlock(std::move(b));
}

Bytes Tree(const std::string& name)
{
    return testsupport::BhavTree(name, {0x0002, 0x0003});
}

// One item of each decoded type whose decoded bytes begin so, the first four of them in the
// 64-byte name field; and a real stream as the plain bytes of a fifth (253 bytes that decode
// to 240).
struct Shaped {
    const char* name;
    Key key;
    Bytes plain;
};

std::vector<Shaped> ShapedItems()
{
    return {
        {"BHAV", {kBHAV, kGroup, 0x1000}, LikeABlock(Tree("xxxxxxTree"))},
        {"TPRP", {kTPRP, kGroup, 0x1000}, LikeABlock(decodertest::MakeTprp(2, 1, {"a", "b", "c"}, "xxxxxxLabels"))},
        {"STR#", {kSTR, kGroup, 0x85}, LikeABlock(decodertest::MakeStr(0xFFFD, {{1, "Hello", ""}}, "xxxxxxTexts"))},
        {"OBJD", {kOBJD, kGroup, 0x41A7}, LikeABlock(testsupport::Count(220, 5))},
        {"a stream", {kOther, kGroup, 0x1}, testsupport::RefPackWriter::LiteralsOnly(testsupport::Count(240, 9)).Block()},
    };
}

Items Plain(const std::vector<Shaped>& shaped)
{
    Items items;
    for (const Shaped& s : shaped)
        items[s.key] = s.plain;
    items[{kOBJD, kGroup, 0x41A0}] = testsupport::Count(30, 70);
    items[{kSTR, kGroup, 0x80}] = decodertest::MakeStr(0xFFFD, {{1, "Plain", ""}});
    return items;
}

// The package of the items above, each shaped one stored compressed, two ordinary items
// beside them (one compressed), and a CLST that names the compressed ones.
PackageBuilder Source(const Items& items)
{
    PackageBuilder builder;
    builder.IndexMinorVersion(2);
    std::vector<ClstEntry> compressed;
    for (const auto& [key, plain] : items) {
        const auto [type, group, instance] = key;
        if (instance == 0x41A0) {
            builder.Add(type, group, instance, plain);
            continue;
        }
        builder.AddCompressed(type, group, instance, plain);
        compressed.push_back({type, group, instance, 0, static_cast<std::uint32_t>(plain.size())});
    }
    builder.Add(clst::kType, clst::kGroup, clst::kInstance, testsupport::ClstDirectoryBytes(compressed, 20));
    return builder;
}

// What the file holds, every item but the CLST read back by the strict reader; an item that
// does not read back shows as the bytes "unreadable".
Items ReadBackItems(const std::string& path)
{
    Items items;
    for (const auto& item : testsupport::ReadBackAll(testsupport::PackageView(path))) {
        if (item.entry.type == clst::kType)
            continue;
        const Key key{item.entry.type, item.entry.group, item.entry.instance};
        EXPECT_FALSE(items.count(key)) << "two entries of one key";
        items[key] = item.bytes.value_or(Bytes{'u', 'n', 'r', 'e', 'a', 'd', 'a', 'b', 'l', 'e'});
    }
    return items;
}

// The file reads back as expected, its directory tells the truth, and the program's own
// reader reads it whole.
void ExpectWritten(const std::string& path, const Items& expected, const std::string& name)
{
    EXPECT_EQ(ReadBackItems(path), expected) << name;
    EXPECT_TRUE(testsupport::DirectoriesTellTheTruth(testsupport::ClstFileView(path))) << name;
    PackFile reader;
    reader.DisableProgress();
    ASSERT_TRUE(reader.OpenPackage(path, false)) << name;
    reader.LoadAllItems(0, 0, 0, 0, false);
    EXPECT_TRUE(reader.IsLoadComplete()) << name;
}

class PlainBytesLikeABlockTest : public testsupport::FolderToolTest {
public:
    using FolderToolTest::Path;
    using FolderToolTest::Write;
    // The package opened as the editor opens it, every row loaded.
    void Open(PackFile& package, const std::string& path)
    {
        package.DisableProgress();
        ASSERT_TRUE(package.OpenPackage(path, false));
        package.LoadAllItems(0, 0, 0, 0, false);
        ASSERT_TRUE(package.IsLoadComplete());
    }
    static int RowOf(PackFile& package, const Key& key) { return testsupport::RowOfKey(package, key); }
};

// Each writer of the editor's commands, on the package at path, writing the item of the key;
// it gives what every item of the file it wrote (its own path or another) must read back as.
struct Writer {
    const char* name;
    std::function<std::pair<std::string, Items>(PlainBytesLikeABlockTest&, testsupport::ScriptedInteraction&,
                                                PackFile&, const std::string& path, const Key& key, Items items)>
        run;
    bool changesBytes = false;
};

// The writers of the editor's commands, by the writer the program lists. changesBytes: the
// writer edits the item's bytes, which only makes sense for bytes held plain.
std::map<PackageWriter, Writer> EditorWriters(PlainBytesLikeABlockTest& test)
{
    auto other = [&test](const std::string& name) {
        return test.Write(name, PackageBuilder().IndexMinorVersion(2).Add(kOBJD, 0x7F000009, 0x1, testsupport::Count(40, 1)));
    };
    const Items otherItems = {{{kOBJD, 0x7F000009, 0x1}, testsupport::Count(40, 1)}};
    return {
        {PackageWriter::ItemSave, {"Item Save",
         [](auto& fixture, auto&, PackFile& package, const std::string& path, const Key& key, Items items) {
             const int row = fixture.RowOf(package, key);
             PackItemTemp current;
             current.SetPackFile(&package);
             package.SetCurrentItem(&current);
             EXPECT_TRUE(current.LoadRow(row));
             current.GetMutableData().back() ^= 0x5A;
             current.SetDirty(true);
             testsupport::FakeItemList list;
             list.selected = {row};
             EXPECT_TRUE(package.SaveCurrentItem(list, current));
             items[key].back() ^= 0x5A;
             package.SetCurrentItem(nullptr);
             return std::pair{path, items};
         },
         true}},
        {PackageWriter::InsertCopy, {"Item Insert Copy",
         [](auto& fixture, auto&, PackFile& package, const std::string& path, const Key& key, Items items) {
             testsupport::FakeItemList list;
             list.selected = {fixture.RowOf(package, key)};
             package.InsertCopies(list);
             const auto [type, group, instance] = key;
             items[{type, group, instance + 1}] = items[key];
             return std::pair{path, items};
         }}},
        {PackageWriter::Restore, {"Item Delete, then Restore",
         [](auto& fixture, auto&, PackFile& package, const std::string& path, const Key& key, Items items) {
             testsupport::FakeItemList list;
             list.selected = {fixture.RowOf(package, key)};
             package.DeleteSelected(list);
             package.RestoreSelected(list);
             return std::pair{path, items};
         }}},
        {PackageWriter::BasketGet, {"Basket Put, then Get into another package",
         [other, otherItems](auto& fixture, auto&, PackFile& package, const std::string&, const Key& key, Items items) {
             testsupport::FakeItemList list;
             list.selected = {fixture.RowOf(package, key)};
             PackItemBasket basket;
             basket.Put(list, package);
             const std::string target = other("basket.package");
             PackFile into;
             fixture.Open(into, target);
             basket.Get(into);
             basket.Flush();
             Items expected = otherItems;
             const auto [type, group, instance] = key;
             expected[{type, group, into.GetHighestInstance(type, group)}] = items[key];
             return std::pair{target, expected};
         }}},
        {PackageWriter::ItemAdd, {"Extract, then Item Add into another package",
         [other, otherItems](auto& fixture, auto& port, PackFile& package, const std::string&, const Key& key, Items items) {
             testsupport::FakeItemList list;
             list.selected = {fixture.RowOf(package, key)};
             port.AnswerFile(fixture.Path("exchange/item.simpe"));
             std::filesystem::create_directories(fixture.Path("exchange"));
             ExtractSelectedSimPE(package, list);
             const std::string target = other("exchange.package");
             PackFile into;
             fixture.Open(into, target);
             testsupport::FakeItemList intoList;
             EXPECT_TRUE(AddItemFromFile(into, intoList, fixture.Path("exchange/item.simpe.xml")));
             Items expected = otherItems;
             const auto [type, group, instance] = key;
             expected[{type, group, into.GetHighestInstance(type, group)}] = items[key];
             return std::pair{target, expected};
         }}},
        {PackageWriter::ItemDump, {"Item Dump",
         [](auto& fixture, auto& port, PackFile& package, const std::string&, const Key& key, Items items) {
             testsupport::FakeItemList list;
             list.selected = {fixture.RowOf(package, key)};
             const std::string target = fixture.Path("dumped.package");
             port.AnswerFile(target);
             EXPECT_TRUE(package.DumpSelected(list));
             return std::pair{target, Items{{key, items[key]}}};
         }}},
        // The skintone rewrite's batch: items saved and new ones appended in one rewrite.
        {PackageWriter::SkintoneRewrite, {"one rewrite saving an item and appending a copy (the skintone rewrite)",
         [](auto& fixture, auto&, PackFile& package, const std::string& path, const Key& key, Items items) {
             PackItem saved;
             saved.CopyFrom(*package.GetItemAt(fixture.RowOf(package, key)));
             saved.GetMutableData()[10] ^= 0x33;
             PackItem appended;
             appended.CopyFrom(saved);
             appended.SetInstance(0x7777);
             EXPECT_TRUE(package.RewriteItems({}, {&saved}, {&appended}));
             items[key][10] ^= 0x33;
             const auto [type, group, instance] = key;
             items[{type, group, 0x7777}] = items[key];
             return std::pair{path, items};
         },
         true}},
        // The label page writes as these do (its own flows are the GUI's tests): over the TPRP's
        // bytes where the file has them, or a new one appended without a row.
        {PackageWriter::LabelSave, {"one rewrite saving an edited item (the label page's Save)",
         [](auto& fixture, auto&, PackFile& package, const std::string& path, const Key& key, Items items) {
             PackItem saved;
             saved.CopyFrom(*package.GetItemAt(fixture.RowOf(package, key)));
             saved.GetMutableData()[12] ^= 0x21;
             EXPECT_TRUE(package.RewriteItems({}, {&saved}));
             items[key][12] ^= 0x21;
             return std::pair{path, items};
         },
         true}},
        {PackageWriter::MakeLabel, {"a copy appended without a row (Make Label)",
         [](auto& fixture, auto&, PackFile& package, const std::string& path, const Key& key, Items items) {
             PackItem appended;
             appended.CopyFrom(*package.GetItemAt(fixture.RowOf(package, key)));
             appended.SetInstance(0x7778);
             EXPECT_TRUE(package.AppendItem(appended, false));
             const auto [type, group, instance] = key;
             items[{type, group, 0x7778}] = items[key];
             return std::pair{path, items};
         }}},
    };
}

// The whole-package writers and the tools that read a package themselves, each with its own
// package: they check what they write.
std::map<PackageWriter, std::function<void(PlainBytesLikeABlockTest&)>> WholeWriters();

// Every writer the program lists as storing item bytes has a case, of one kind or the other.
void ExpectEveryStoringWriterHasACase(PlainBytesLikeABlockTest& test)
{
    const auto editor = EditorWriters(test);
    const auto whole = WholeWriters();
    for (const PackageWriterKind& kind : PackageWriterKinds())
        if (kind.storesItemBytes && !editor.count(kind.writer) && !whole.count(kind.writer))
            ADD_FAILURE() << "no case for " << kind.name;
}

// The listed writers that store item bytes and have an editor case.
std::vector<Writer> ListedEditorWriters(PlainBytesLikeABlockTest& test)
{
    const auto editor = EditorWriters(test);
    std::vector<Writer> writers;
    for (const PackageWriterKind& kind : PackageWriterKinds())
        if (kind.storesItemBytes)
            if (const auto found = editor.find(kind.writer); found != editor.end())
                writers.push_back(found->second);
    return writers;
}

void FormatBhavCase(PlainBytesLikeABlockTest& test)
{
    const Items plain = Plain(ShapedItems());
    // Format BHAV changes the tree; the items it leaves decoded are written back too.
    const std::string source = test.Write("format.package", Source(plain));
    const std::string target = test.Path("formatted.package");
    testsupport::ScriptedInteraction port;
    port.AnswerFile(source);
    port.AnswerFile(target);
    PackFileHelper::FormatBhavTool([] { return std::optional<std::uint32_t>(0x8008); });
    Items expected = plain;
    expected[{kBHAV, kGroup, 0x1000}][64] = 0x08;
    ExpectWritten(target, expected, "Format BHAV");
    EXPECT_EQ(port.Boxes(),
              (std::vector<testsupport::ShownBox>{
                  {"Found 1 BHAV.\r\n\r\nFixed: 1\r\nSame format: 0\r\n8000 ~ 8006 format: 0", platform::MB_OK}}));
}

void SortBhavCase(PlainBytesLikeABlockTest& test)
{
    const Items plain = Plain(ShapedItems());
    // The sorter moves the tree of 0x1002 to 0x1001.
    Items sorted = plain;
    sorted.erase({kBHAV, kGroup, 0x1000});
    sorted[{kBHAV, kGroup, 0x1000}] = Tree("Plain");
    sorted[{kBHAV, kGroup, 0x1002}] = plain.at({kBHAV, kGroup, 0x1000});
    const std::string source = test.Write("sort.package", Source(sorted));
    const std::string target = test.Path("sorted.package");
    const auto dialog = std::make_shared<testsupport::RecordingTarget>();
    CUtil::RegisterWnd(platform::IDW_WIZARD_SORTER, dialog);
    testsupport::ScriptedInteraction port;
    port.AnswerFile(source);
    port.AnswerFile(target);
    PackFileHelper::SortBhav(kGroup);
    CUtil::RegisterWnd(platform::IDW_WIZARD_SORTER, nullptr);
    Items expected = sorted;
    expected.erase({kBHAV, kGroup, 0x1002});
    expected[{kBHAV, kGroup, 0x1001}] = sorted.at({kBHAV, kGroup, 0x1002});
    ExpectWritten(target, expected, "Sort BHAV");
}

void DecloneCase(PlainBytesLikeABlockTest& test)
{
    // Without the clone marker the list begins with its new length and 0x10 0xFB.
    const std::string marker = "##0x1C050000!";
    Bytes before = decodertest::MakeStr(0xFFFD, {{1, "Chair" + marker, ""}}, "xxxxxxList");
    const Bytes after = LikeABlock(decodertest::MakeStr(0xFFFD, {{1, "Chair", ""}}, "xxxxxxList"));
    std::copy_n(after.begin(), 6, before.begin());
    const std::string path = test.Write("objects/chair.package",
                                        PackageBuilder()
                                            .IndexMinorVersion(2)
                                            .Add(kSTR, kGroup, 0x85, before)
                                            .Add(kOBJD, 0x1C050000, 0x1, testsupport::Count(40, 2))
                                            .Add(kOBJD, kGroup, 0x2, testsupport::Count(30, 3)));
    const auto decloned = PackFileHelper::DecloneFolder(test.Path("objects"));
    ASSERT_TRUE(decloned.has_value());
    EXPECT_EQ(decloned->size(), 1u);
    ExpectWritten(path, {{{kSTR, kGroup, 0x85}, after}, {{kOBJD, kGroup, 0x2}, testsupport::Count(30, 3)}},
                  "Declone");
}

void PackCase(PlainBytesLikeABlockTest& test)
{
    // Pack leaves the shaped items, stored compressed, as they are and packs one that the
    // file stores plain.
    Items plain = Plain(ShapedItems());
    PackageBuilder builder = Source(plain);
    const Bytes packable(400, 0x41);
    builder.Add(kOther, kGroup, 0x2, packable);
    plain[{kOther, kGroup, 0x2}] = packable;
    const std::string source = test.Write("pack.package", builder);
    const std::string target = test.Path("packed.package");
    testsupport::ScriptedInteraction port;
    port.AnswerFile(source);
    port.AnswerBox(platform::IDYES);
    port.AnswerFile(target);
    CUtil::SetHandle(platform::MODID_DBPF, std::make_shared<RefPackCompression>());
    PackFileHelper::PackItems();
    CUtil::FreeModule(platform::MODID_DBPF);
    ExpectWritten(target, plain, "Pack");
    ASSERT_EQ(port.Boxes().size(), 1u);
    EXPECT_EQ(port.Boxes()[0].type, platform::MB_YESNO | platform::MB_ICONQUESTION) << port.Boxes()[0].text;
}

std::map<PackageWriter, std::function<void(PlainBytesLikeABlockTest&)>> WholeWriters()
{
    return {
        {PackageWriter::FormatBhav, FormatBhavCase},
        {PackageWriter::SortBhav, SortBhavCase},
        {PackageWriter::Declone, DecloneCase},
        {PackageWriter::PackItems, PackCase},
    };
}

TEST_F(PlainBytesLikeABlockTest, EveryWriterStoresThemSoThatTheyReadBackAsHeld)
{
    ExpectEveryStoringWriterHasACase(*this);
    const std::vector<Writer> writers = ListedEditorWriters(*this);
    const auto shaped = ShapedItems();
    for (const Writer& writer : writers) {
        for (const Shaped& item : shaped) {
            const std::string name = std::string(writer.name) + ", " + item.name;
            const std::string path = Write("source.package", Source(Plain(shaped)));
            testsupport::ScriptedInteraction port;
            PackFile package;
            Open(package, path);
            const auto [written, expected] = writer.run(*this, port, package, path, item.key, Plain(shaped));
            ExpectWritten(written, expected, name);
            for (const auto& box : port.Boxes())
                if (box.type != platform::MB_OK)
                    ADD_FAILURE() << name << ": " << box.text;
        }
    }
}

// A package read without unpacking holds its compressed items as their blocks: every writer
// that leaves the bytes as they are stores those blocks as they are, never compressed again,
// so that each item still reads back as the plain bytes the file held.
TEST_F(PlainBytesLikeABlockTest, EveryWriterOfAPackageReadWithoutUnpackingStoresItsBlocksAsTheyAre)
{
    const auto shaped = ShapedItems();
    for (const Writer& writer : ListedEditorWriters(*this)) {
        if (writer.changesBytes)
            continue;
        for (const Shaped& item : shaped) {
            const std::string name = std::string(writer.name) + ", " + item.name;
            const std::string path = Write("source.package", Source(Plain(shaped)));
            testsupport::ScriptedInteraction port;
            PackFile package;
            package.DisableUnpack();
            Open(package, path);
            ASSERT_TRUE(HeldAsStored(package, *package.GetItemAt(RowOf(package, item.key)))) << name;
            const auto [written, expected] = writer.run(*this, port, package, path, item.key, Plain(shaped));
            ExpectWritten(written, expected, name);
            for (const auto& box : port.Boxes())
                if (box.type != platform::MB_OK)
                    ADD_FAILURE() << name << ": " << box.text;
        }
    }
}

TEST_F(PlainBytesLikeABlockTest, TheWholePackageWritersStoreThemSoThatTheyReadBackAsHeld)
{
    ExpectEveryStoringWriterHasACase(*this);
    const auto whole = WholeWriters();
    for (const PackageWriterKind& kind : PackageWriterKinds())
        if (const auto found = whole.find(kind.writer); kind.storesItemBytes && found != whole.end()) {
            SCOPED_TRACE(kind.name);
            found->second(*this);
        }
}

// Entries that name one compressed block share its plain bytes; when those begin as a block
// does, the whole write stores them compressed once and every entry names that block.
TEST_F(PlainBytesLikeABlockTest, EntriesSharingSuchBytesNameOneBlockThatReadsBackAsHeld)
{
    // Already of the format asked for, so that the tool leaves the sharing entries as they are.
    Bytes shared = Tree("xxxxxxShared");
    shared[64] = 0x08;
    const Bytes tree = LikeABlock(shared);
    const Bytes block = testsupport::RefPackWriter::LiteralsOnly(tree).Block();
    PackageBuilder builder;
    builder.AddCompressed(kBHAV, kGroup, 0x1000, tree);
    builder.AddEntryOnly(kBHAV, kGroup, 0x1001, PackageBuilder::HeaderSize, static_cast<std::uint32_t>(block.size()));
    builder.AddEntryOnly(kBHAV, kGroup, 0x1002, PackageBuilder::HeaderSize, static_cast<std::uint32_t>(block.size()));
    builder.Add(kBHAV, kGroup, 0x1003, Tree("Plain"));
    const std::string source = Write("shared.package", builder);
    const std::string target = Path("formatted.package");
    testsupport::ScriptedInteraction port;
    port.AnswerFile(source);
    port.AnswerFile(target);
    PackFileHelper::FormatBhavTool([] { return std::optional<std::uint32_t>(0x8008); });
    Items expected{{{kBHAV, kGroup, 0x1000}, tree}, {{kBHAV, kGroup, 0x1001}, tree}, {{kBHAV, kGroup, 0x1002}, tree},
                   {{kBHAV, kGroup, 0x1003}, Tree("Plain")}};
    expected[{kBHAV, kGroup, 0x1003}][64] = 0x08;
    ExpectWritten(target, expected, "Format BHAV");
    // The shared block is written once.
    const auto entries = testsupport::PackageView(target).entries;
    ASSERT_EQ(entries.size(), 5u);
    EXPECT_EQ(entries[0].offset, entries[1].offset);
    EXPECT_EQ(entries[0].offset, entries[2].offset);
}

TEST_F(PlainBytesLikeABlockTest, BytesTooLargeToStoreCompressedAreRefusedAndNothingIsWritten)
{
    const std::string path = Write("large.package", PackageBuilder().IndexMinorVersion(2).Add(kOBJD, kGroup, 0x1,
                                                                                               testsupport::Count(20, 1)));
    const Bytes before = testsupport::ReadWholeFile(path);
    PackFile package;
    Open(package, path);
    PackItem large;
    large.CopyFrom(*package.GetItemAt(0));
    large.SetData(LikeABlock(Bytes(0x1000000, 7)), 20);
    testsupport::ScriptedInteraction port;
    EXPECT_FALSE(package.SaveItemInPlace(large, true));
    EXPECT_FALSE(ExportSimPEAs(large, Path(""), "large", false));
    const std::string told = "The item 0x4F424A44-0x7F000001-0x00000001 holds 16777216 bytes that begin with their "
                             "own length and 0x10 0xFB, as a compressed block does: stored as they are, they would be "
                             "read back as other bytes, and more than 16777215 bytes cannot be stored compressed.";
    EXPECT_EQ(port.Boxes(),
              (std::vector<testsupport::ShownBox>{
                  {"Exception: " + told + " The package " + path + " was not changed.", platform::MB_ICONERROR},
                  {told + " None of the item's three files was written.", platform::MB_ICONERROR}}));
    EXPECT_EQ(testsupport::ReadWholeFile(path), before);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Path("")), {}), 1);
}

} // namespace
