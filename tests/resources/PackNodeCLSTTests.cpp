// The CLST decoder: records of the size the package's index asks for, entry texts, edits
// that always leave 20-byte records, and the corpus directories read back unchanged.
#include <gtest/gtest.h>

#include "tests/support/ClstBytes.h"
#include "tests/support/PackageView.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/writing/PackFile.h"
#include "core/package/PackItem.h"
#include "core/format/PackNames.h"
#include "core/format/RefPack.h"
#include "resources/PackNodeCLST.h"
#include "tests/support/Corpus.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

using testsupport::Put32;

// A directory written from its layout.
const auto Directory = testsupport::ClstDirectoryBytes;

// The item gets the directory's own type, group and instance, so it looks like a CLST found in a
// package. The tests hold it in a local until their last call on the node, because LoadNode is
// given only a raw pointer.
std::unique_ptr<PackItem> ClstItem(const Bytes& bytes)
{
    auto item = std::make_unique<PackItem>();
    tagBASICITEMSTRUCT entry;
    entry.type = clst::kType;
    entry.group = clst::kGroup;
    entry.instance = clst::kInstance;
    item->SetFromEntry(entry);
    item->SetData(bytes, static_cast<std::uint32_t>(bytes.size()));
    return item;
}

// Reads the entries by index up to the count the node reports. value() throws if an index below
// that count yields nothing, so a count that disagrees with the records fails the test instead of
// shortening the list.
std::vector<ClstEntry> EntriesOf(const PackNodeCLST& node)
{
    std::vector<ClstEntry> entries;
    for (int i = 0; i < node.GetEntryCount(); ++i)
        entries.push_back(node.GetEntry(i).value());
    return entries;
}

// Names the BHAV type only, as the type dictionary would.
class OneTypeName final : public PackNameSource {
public:
    std::optional<std::string> GetTypeName(std::uint32_t type) const override
    {
        // 0x42484156 is the four ASCII letters BHAV, high byte first. Any other type gives no
        // name, which the decoder has to print as Unknown Type.
        return type == 0x42484156 ? std::optional<std::string>("Behaviour Function (BHAV)") : std::nullopt;
    }
    std::optional<std::string> GetGroupName(std::uint32_t) const override { return std::nullopt; }
    std::optional<std::uint32_t> GetSemiGlobalGroup(std::uint32_t) const override { return std::nullopt; }
};

// Swaps the shared name source for the length of a block. The destructor puts the old one back
// even when a failed ASSERT returns early, so one test cannot change the texts another test sees.
// Copying is deleted because a copy would restore the source a second time.
class NameSourceScope {
public:
    // The member initializer reads the current source before the body replaces it; the other way
    // round the previous source would be lost. A null source is allowed and means that there is no
    // dictionary.
    explicit NameSourceScope(std::shared_ptr<const PackNameSource> source) : m_previous(GetPackNameSource())
    {
        SetPackNameSource(std::move(source));
    }
    ~NameSourceScope() { SetPackNameSource(m_previous); }
    NameSourceScope(const NameSourceScope&) = delete;
    NameSourceScope& operator=(const NameSourceScope&) = delete;

private:
    std::shared_ptr<const PackNameSource> m_previous;
};

// Minor version 2 means 20-byte records, 1 and 0 mean 16-byte ones. What is left after the last
// whole record is kept as a tail, so rebuilding an unedited node gives back its input.
TEST(PackNodeCLST, RecordsFollowTheIndexVersionAndAShortTailIsKept)
{
    // The first entry has 7 as its high instance, which only the 20-byte record has room for. Read
    // from 16-byte records the same entry has 0 there, as twoShort expects.
    const std::vector<ClstEntry> two = {{0x42484156, 0x7FD46CD0, 0x100, 7, 2048}, {0x54505250, 1, 2, 3, 4}};
    struct Case {
        const char* name;
        std::uint32_t minor;
        Bytes data;
        std::vector<ClstEntry> entries;
        std::size_t tail;
    };
    Bytes long41 = Directory(two, 20);
    long41.push_back(0xEE);
    // Both inputs are 41 bytes long, 2 * 20 + 1 and 2 * 16 + 9, so the length cannot tell the
    // record size and only the index version decides it.
    Bytes short41 = Directory(two, 16);
    short41.insert(short41.end(), 9, 0xEE);
    const std::vector<ClstEntry> twoShort = {{0x42484156, 0x7FD46CD0, 0x100, 0, 2048}, {0x54505250, 1, 2, 0, 4}};
    const Case cases[] = {
        {"41 bytes of 20-byte records", 2, long41, two, 1},
        {"41 bytes of 16-byte records", 1, short41, twoShort, 9},
        {"index minor version 0 has 16-byte records too", 0, Directory(two, 16), twoShort, 0},
        {"one byte short of a record", 2, Bytes(19, 1), {}, 19},
    };
    for (const auto& c : cases) {
        PackNodeCLST node;
        // The version is set before LoadNode, since loading splits the data into records.
        node.SetIndexMinorVersion(c.minor);
        auto item = ClstItem(c.data);
        node.LoadNode(item.get());
        EXPECT_EQ(EntriesOf(node), c.entries) << c.name;
        EXPECT_EQ(node.GetUnparsedTail().size(), c.tail) << c.name;
        // This holds without a single record too: the 19 bytes come back purely as the tail.
        EXPECT_EQ(node.RebuildNodeBytes(), c.data) << c.name;
    }
}

// The size is printed in hex and again with a unit: 1000 stays 1000B, 1024 becomes 1KB and 2048
// becomes 2KB. The other numbers are hex without leading zeros.
TEST(PackNodeCLST, DescribesEachEntryOnItsLine)
{
    struct Case {
        const char* name;
        ClstEntry entry;
        bool named;
        std::string text;
    };
    const Case cases[] = {
        {"a named type", {0x42484156, 0x7FD46CD0, 0x100, 0, 2048}, true,
         "Type = Behaviour Function (BHAV), Group = 0x7FD46CD0, Instance = 0x100, Instance high = 0x0, "
         "Unpacked size = 0x800 (2KB)"},
        {"no type dictionary yet", {0x42484156, 0x7FD46CD0, 0x100, 0, 2048}, false,
         "Type = Unknown Type, Group = 0x7FD46CD0, Instance = 0x100, Instance high = 0x0, Unpacked size = 0x800 (2KB)"},
        {"a type the dictionary lacks", {0x12345678, 1, 2, 3, 1000}, true,
         "Type = Unknown Type, Group = 0x1, Instance = 0x2, Instance high = 0x3, Unpacked size = 0x3E8 (1000B)"},
        {"exactly one kilobyte", {0x12345678, 1, 2, 3, 1024}, true,
         "Type = Unknown Type, Group = 0x1, Instance = 0x2, Instance high = 0x3, Unpacked size = 0x400 (1KB)"},
    };
    for (const auto& c : cases) {
        // The scope is rebuilt on each pass, so a case without a dictionary does not inherit the
        // one from the case before it.
        NameSourceScope names(c.named ? std::make_shared<const OneTypeName>() : nullptr);
        PackNodeCLST node;
        // No index version is set here, and the data has 20-byte records: that is the size a node
        // uses when it is told nothing.
        auto item = ClstItem(Directory({c.entry}, 20));
        node.LoadNode(item.get());
        std::string text;
        ASSERT_TRUE(node.DescribeEntry(0, text)) << c.name;
        EXPECT_EQ(text, c.text) << c.name;
        // Each line ends in CR LF, the last one included, so a single entry already has the line
        // break after its text.
        EXPECT_EQ(node.DescribeAllEntries(), c.text + "\r\n") << c.name;
    }
}

TEST(PackNodeCLST, AMissingEntryHasNoText)
{
    // Pins the source to none, so that the types read Unknown Type whatever source was set before
    // this test.
    NameSourceScope names(nullptr);
    PackNodeCLST node;
    auto item = ClstItem(Directory({{1, 2, 3, 4, 5}, {6, 7, 8, 9, 10}}, 20));
    node.LoadNode(item.get());
    // The text starts out filled to show that a failed call leaves its output alone, both one past
    // the last entry and at a negative index.
    std::string text = "untouched";
    EXPECT_FALSE(node.DescribeEntry(2, text));
    EXPECT_FALSE(node.DescribeEntry(-1, text));
    EXPECT_EQ(text, "untouched");
    EXPECT_EQ(node.DescribeAllEntries(),
              "Type = Unknown Type, Group = 0x2, Instance = 0x3, Instance high = 0x4, Unpacked size = 0x5 (5B)\r\n"
              "Type = Unknown Type, Group = 0x7, Instance = 0x8, Instance high = 0x9, Unpacked size = 0xA (10B)\r\n");

    PackNodeCLST empty;
    // Seven bytes are too few for a record of either size, so there are no entries and the joined
    // text is empty, without a stray line break.
    auto nothing = ClstItem(Bytes(7, 0));
    empty.LoadNode(nothing.get());
    EXPECT_EQ(empty.GetEntryCount(), 0);
    EXPECT_EQ(empty.DescribeAllEntries(), "");
}

TEST(PackNodeCLST, ANewDirectoryFromTheTemplateHoldsExactlyTheEntriesSet)
{
    PackNodeCLST node;
    node.SetIndexMinorVersion(1); // a new directory is written with 20-byte records all the same
    PackItem item;
    // Creating from the template fills the item and binds the node to it, so the edits below need
    // no LoadNode.
    ASSERT_TRUE(node.CreateItemFromTemplate(item, clst::kGroup, clst::kInstance));
    EXPECT_EQ(item.GetType(), clst::kType);
    EXPECT_EQ(item.GetGroup(), clst::kGroup);
    EXPECT_EQ(item.GetInstance(), clst::kInstance);
    EXPECT_EQ(node.GetEntryCount(), 1) << "the template is one empty entry";
    EXPECT_EQ(Bytes(item.GetData().begin(), item.GetData().end()), Bytes(20, 0));

    // Entry 0 exists already as the empty template entry and is overwritten. Index 1 equals the
    // count and appends, 7 appends as entry 2, and the second call for index 1 replaces, which
    // leaves three entries.
    ASSERT_TRUE(node.SetEntry(0, 0x42484156, 0x7FD46CD0, 0x100, 0, 2048));
    ASSERT_TRUE(node.SetEntry(1, 0x54505250, 0xFFFFFFFF, 0x1001, 0x2, 77));
    ASSERT_TRUE(node.SetEntry(7, 0x5452434E, 0xFFFFFFFF, 0x1001, 0, 12)); // no entry 7: appended
    ASSERT_TRUE(node.SetEntry(1, 0x54505250, 0xFFFFFFFF, 0x1002, 0x2, 78)); // replaced
    // The edits alone mark the item dirty, before StoreNode is called.
    EXPECT_TRUE(item.IsDirty());
    ASSERT_TRUE(node.StoreNode(true, false));
    const std::vector<ClstEntry> expected = {{0x42484156, 0x7FD46CD0, 0x100, 0, 2048},
                                             {0x54505250, 0xFFFFFFFF, 0x1002, 0x2, 78},
                                             {0x5452434E, 0xFFFFFFFF, 0x1001, 0, 12}};
    EXPECT_EQ(Bytes(item.GetData().begin(), item.GetData().end()), Directory(expected, 20));
    // Three records of 20 bytes, although the index version was set to 1.
    EXPECT_EQ(item.GetSize(), 60u);
}

TEST(PackNodeCLST, AnEditTurnsSixteenByteRecordsIntoTwentyByteOnes)
{
    const std::vector<ClstEntry> old = {{1, 2, 3, 0, 4}, {5, 6, 7, 0, 8}};
    Bytes data = Directory(old, 16);
    // That makes 34 bytes: two records of 16 and 2 left over.
    data.insert(data.end(), {0xAA, 0xBB}); // a tail that no record claims stays as it was
    PackNodeCLST node;
    node.SetIndexMinorVersion(1);
    auto item = ClstItem(data);
    node.LoadNode(item.get());
    ASSERT_EQ(node.GetEntryCount(), 2);

    // Index 2 equals the count, so this appends. The two old records are rewritten in the larger
    // size as well, because one directory has one record size; their high instance becomes 0.
    ASSERT_TRUE(node.SetEntry(2, 9, 10, 11, 0, 12));
    EXPECT_EQ(node.GetRecordSize(), 20u);
    Bytes expected = Directory({{1, 2, 3, 0, 4}, {5, 6, 7, 0, 8}, {9, 10, 11, 0, 12}}, 20);
    // The new record goes in before the tail, not after it: 3 * 20 + 2 = 62 bytes.
    expected.insert(expected.end(), {0xAA, 0xBB});
    EXPECT_EQ(node.RebuildNodeBytes(), expected);
}

// The compressed items of a package, as its own index and bytes tell, in index order.
std::vector<ClstEntry> CompressedItems(const Bytes& file)
{
    std::vector<ClstEntry> entries;
    for (const auto& e : testsupport::ReadCorpusIndex(file)) {
        // A view into the file's bytes, not a copy, so the file buffer must outlive it.
        const std::span<const std::uint8_t> stored(file.data() + e.offset, e.size);
        // The directory does not list itself. The unpacked size is taken from the stored RefPack
        // data and not from the directory, so the comparison has two independent sources.
        if (e.type != clst::kType && IsRefPackCompressed(stored))
            entries.push_back({e.type, e.group, e.instance, e.instanceHigh, RefPackUnpackedSize(stored)});
    }
    return entries;
}

TEST(PackNodeCLST, TheCorpusDirectoriesOfBothRecordSizesReadBackUnchanged)
{
    if (!testsupport::CorpusPath("index71-compressed.package"))
        GTEST_SKIP() << "MORVEK_CORPUS is not set";
    struct Case {
        const char* name;
        std::uint32_t recordSize;
        int entries;
    };
    const Case cases[] = {
        {"index71-compressed.package", 16, 7},
        {"index72-compressed.package", 20, 1},
        {"labels-private.package", 20, 20817},
    };
    for (const auto& c : cases) {
        const std::string path = *testsupport::CorpusPath(c.name);
        PackFile package;
        package.DisableProgress();
        ASSERT_TRUE(package.OpenPackage(path, false)) << c.name;
        auto item = package.FindItem(0, clst::kType, 0, 0);
        ASSERT_TRUE(item) << c.name;
        PackNodeCLST node;
        // The record size follows from the package's own index version, so the table's 16 and 20
        // also check that the version is passed on correctly.
        node.SetIndexMinorVersion(package.GetIndexMinorVersion());
        node.LoadNode(item.get());
        EXPECT_EQ(node.GetRecordSize(), c.recordSize) << c.name;
        EXPECT_EQ(node.GetEntryCount(), c.entries) << c.name;
        EXPECT_TRUE(node.GetUnparsedTail().empty()) << c.name;
        EXPECT_EQ(node.RebuildNodeBytes(), Bytes(item->GetData().begin(), item->GetData().end())) << c.name;
        // Each directory names exactly the items that are stored compressed, with the sizes
        // their RefPack headers state.
        EXPECT_EQ(EntriesOf(node), CompressedItems(testsupport::ReadWholeFile(path))) << c.name;
    }
}

} // namespace
