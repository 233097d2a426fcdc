// Object function tables (OBJf), property sets (CPF), XML property sets and the facial-structure
// field tree: the resources the property views show.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <bit>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/util/ResourceTypes.h"
#include "platform/DataFolder.h"
#include "platform/Profile.h"
#include "platform/SuperGrid.h"
#include "platform/WindowIds.h"
#include "platform/WindowMessages.h"
#include "platform/WindowRegistry.h"
#include "resources/FacialStructure.h"
#include "resources/PackMap.h"
#include "resources/PackNodeCPF.h"
#include "resources/PackNodeOBJf.h"
#include "resources/PackNodeXML.h"
#include "resources/PackSys.h"
#include "tables/ObjfFunctionTable.h"
#include "tests/resources/DecoderTestSupport.h"
#include "tests/support/PackageBuilder.h"
#include "tests/support/RecordingTarget.h"

namespace {

using namespace decodertest;
using platform::SuperGrid;

// ---- OBJf ----------------------------------------------------------------------------------

Bytes ObjfWith(std::uint32_t count, const std::vector<std::pair<std::uint16_t, std::uint16_t>>& entries)
{
    // The header is 80 bytes: a name field of 64, twelve zero bytes and the 32-bit count. The
    // offsets used below rest on that, for example entry 3 starting at 80 + 3 * 4 = 92. The count
    // is written as given and need not match the entries, so a test can claim more or fewer than
    // it supplies.
    Bytes b = NameField("Object functions");
    b.insert(b.end(), 12, 0);
    Put32(b, count);
    // The inner call runs first and returns the buffer, so the guardian is written before the
    // action. Swapping them would still give four-byte records but exchange the two trees.
    for (const auto& [guardian, action] : entries)
        Put16(Put16(b, guardian), action);
    return b;
}

// Entry i gets guardian 0 and action 0x1000 + i, so each entry can be told apart by its action and
// a shifted or dropped record shows up in a byte comparison.
std::vector<std::pair<std::uint16_t, std::uint16_t>> Entries(int n)
{
    std::vector<std::pair<std::uint16_t, std::uint16_t>> entries;
    for (int i = 0; i < n; ++i)
        entries.emplace_back(0, static_cast<std::uint16_t>(0x1000 + i));
    return entries;
}

TEST(PackNodeOBJf, EntriesAreFourByteRecordsAndAShortTailIsKeptAsItWas)
{
    Bytes data = ObjfWith(20, Entries(20));
    // Two bytes are too few for a four-byte record, so the count stays 20 and these bytes must
    // come back from GetUnparsedTail and be written again at the end of a rebuild.
    Put16(data, 0xBEEF); // half an entry
    auto item = ItemWith(restype::OBJf, data);
    PackNodeOBJf node;
    node.LoadNode(item.get());
    EXPECT_EQ(node.GetEntryCount(), 20u);
    EXPECT_EQ(node.GetRecordCount(0), 20);
    EXPECT_EQ(node.GetUnparsedTail().size(), 2u);
    EXPECT_EQ(node.RebuildNodeBytes(), data);
}

// Covers both paths of SetEntry: an index below the record count overwrites in place, and a higher
// one adds exactly one record at the end, however far past the end it lies.
TEST(PackNodeOBJf, SettingAnEntryPastTheEndAppendsItAndCountsIt)
{
    auto item = ItemWith(restype::OBJf, ObjfWith(20, Entries(20)));
    PackNodeOBJf node;
    node.LoadNode(item.get());

    ASSERT_TRUE(node.SetEntry(3, 0x0107, 0x2002));
    EXPECT_TRUE(item->IsDirty());
    EXPECT_EQ(node.GetEntryCount(), 20u) << "replacing does not count";
    // Index 60 on a table of 20 does not pad out entries 20 to 59. The new record lands at index
    // 20, and both the record count and the stored count go to 21.
    ASSERT_TRUE(node.SetEntry(60, 0x0001, 0x1005));
    EXPECT_EQ(node.GetRecordCount(0), 21);
    EXPECT_EQ(node.GetEntryCount(), 21u);

    // The header claims 21 while only 20 entries are built here; the 21st is put on by hand
    // further down, after entry 3 has been patched.
    Bytes expected = ObjfWith(21, Entries(20));
    // Values are stored low byte first, so guardian 0x0107 becomes 07 01 and action 0x2002 becomes
    // 02 20, in bytes 92 to 95.
    expected[80 + 3 * 4] = 0x07;
    expected[80 + 3 * 4 + 1] = 0x01;
    expected[80 + 3 * 4 + 2] = 0x02;
    expected[80 + 3 * 4 + 3] = 0x20;
    Put16(Put16(expected, 0x0001), 0x1005);
    EXPECT_EQ(node.RebuildNodeBytes(), expected);
}

// A table of the entries shows those the header counts that the bytes hold; the stored count
// and the bytes stay as they are, whatever the count claims.
TEST(PackNodeOBJf, ATableShowsOnlyTheCountedEntriesThatTheBytesHold)
{
    // Here count is what the header claims and GetEntryCount reports unchanged, while held is the
    // number of entries that can really be read: the smaller of the count and the whole records
    // present.
    struct Case {
        const char* what;
        Bytes data;
        std::uint32_t count;
        std::uint32_t held;
    };
    // With the largest 32-bit count, multiplying by the record size would overflow 32 bits, so the
    // held count has to come from the bytes: two whole records, with the half entry left out.
    Bytes tail = ObjfWith(0xFFFFFFFF, Entries(2));
    Put16(tail, 0xBEEF);
    const Case cases[] = {
        {"count and entries agree", ObjfWith(20, Entries(20)), 20, 20},
        {"a count below the entries", ObjfWith(3, Entries(20)), 3, 3},
        {"a 200-byte item claiming 30,000,001", ObjfWith(30000001, Entries(30)), 30000001, 30},
        {"the largest count, half an entry after two", tail, 0xFFFFFFFF, 2},
        {"no whole header", Bytes(79, 0xFF), 0, 0},
    };
    for (const Case& c : cases) {
        auto item = ItemWith(restype::OBJf, c.data);
        PackNodeOBJf node;
        node.LoadNode(item.get());
        EXPECT_EQ(node.GetEntryCount(), c.count) << c.what;
        EXPECT_EQ(node.GetHeldEntryCount(), c.held) << c.what;
        // Loading and counting must not write to the item, even when the count and the bytes
        // disagree.
        EXPECT_EQ(Stored(*item), c.data) << c.what;
        // The 79-byte case is left out here, because a rebuild is only expected to reproduce data
        // that has a whole header. Its 0xFF bytes reach into the count field, yet the count must
        // read as 0 and not as a partly read number.
        if (c.data.size() >= objf::kHeaderSize) {
            EXPECT_EQ(node.RebuildNodeBytes(), c.data) << c.what;
        }
    }
    EXPECT_EQ(ObjfWith(30000001, Entries(30)).size(), 200u);
}

// One byte short of a header is the closest failing size. SetEntry must refuse instead of creating
// a header, and the refusal must leave the item unmarked, or an untouched resource would be saved
// as changed.
TEST(PackNodeOBJf, AResourceShorterThanItsHeaderHasNoEntriesAndTakesNone)
{
    auto item = ItemWith(restype::OBJf, Bytes(79, 0));
    PackNodeOBJf node;
    node.LoadNode(item.get());
    EXPECT_EQ(node.GetEntryCount(), 0u);
    EXPECT_FALSE(node.SetEntry(0, 1, 2));
    EXPECT_FALSE(item->IsDirty());
    std::string name, guardian, action, description;
    EXPECT_FALSE(node.DescribeEntry(0, 0, 0, "", name, guardian, action, description));
}

// The position in the table is the function number, so an inserted or removed row would shift the
// name of each later function. The checks pin the first row, the last one (0x38, which is 56 of
// 57) and several between them.
TEST(ObjfFunctionTable, NamesAndDescriptionsFollowTheFunctionNumbers)
{
    const auto& table = tables::ObjfFunctionTable;
    ASSERT_EQ(table.size(), 57u);
    EXPECT_STREQ(table[0x00].name, "init");
    EXPECT_STREQ(table[0x1A].name, "sit");
    EXPECT_STREQ(table[0x2C].name, "lookatTarget");
    EXPECT_STREQ(table[0x38].name, "Extract Object Info From Inventory Token");
    // These functions have a name but an empty description. The description must still be a real
    // string and not null, since it is compared as text.
    for (const int blank : {0x1F, 0x20, 0x21, 0x22, 0x37, 0x38})
        EXPECT_STREQ(table[static_cast<std::size_t>(blank)].description, "") << blank;
    EXPECT_STREQ(table[0x35].description, "called when the object is made aware of a global event");
    EXPECT_STREQ(table[0x0F].description,
                 "If this tree is defined for a portal object, then the object may be used to transfer a person from "
                 "one room to another. If two such objects are part of the same multi-tile group and lie in different "
                 "rooms, then a person will push the tree to go between the rooms. ");
    EXPECT_STREQ(table[0x24].description,
                 "This tree is called when the object receives a broadcast message from the message primitive");
    for (std::size_t i = 0; i < table.size(); ++i)
        EXPECT_NE(std::strlen(table[i].name), 0u) << i;
}

// Gives each test its own temporary data and profile folders and freshly built name maps. The
// folders are set before the maps are built, so the maps are made with the temporary folders in
// force, and the maps are released before the data folder setting is cleared.
class ObjfNamesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::SetDataFolder(m_folder.filePath("data").toStdString());
        platform::SetProfileFolder(m_folder.filePath("profile").toStdString());
        PackSys::ResetSharedPackages();
        PackMap::BuildNameMaps();
    }
    void TearDown() override
    {
        PackMap::ReleaseMaps();
        platform::SetDataFolder({});
        PackSys::ResetSharedPackages();
    }
    // The directory is deleted with the fixture object, which happens after TearDown, so the path
    // stays valid while the maps and shared packages are being let go.
    QTemporaryDir m_folder;
};

TEST_F(ObjfNamesTest, AnEntryIsDescribedByItsFunctionAndTheNamesOfItsTrees)
{
    constexpr std::uint32_t kGroup = 0x7F0ABCDE;
    const std::string path = m_folder.filePath("object.package").toStdString();
    ASSERT_TRUE(testsupport::PackageBuilder().Add(restype::BHAV, kGroup, 0x1001, EmptyBhav("Function - Sit", 0)).WriteTo(path));
    // 0x1B entries have the indices 0 to 0x1A, so the one under test is the last and 0x1B is the
    // first index out of range. Its action is replaced by 0x1001, the one tree the package holds.
    auto entries = Entries(0x1B);
    entries[0x1A] = {0x0000, 0x1001};
    auto item = ItemWith(restype::OBJf, ObjfWith(0x1B, entries));
    PackNodeOBJf node;
    node.LoadNode(item.get());

    std::string name, guardian, action, description;
    ASSERT_TRUE(node.DescribeEntry(0x1A, 0, kGroup, path, name, guardian, action, description));
    EXPECT_EQ(name, "sit");
    // The package has no tree 0x0000, so this name does not come from it. The action's name does
    // come from the package, found by the group and the path passed in.
    EXPECT_EQ(guardian, "0x0000 \"Sleep\"");
    EXPECT_EQ(action, "0x1001 \"Function - Sit\"");
    EXPECT_EQ(description, "This tree seats a person. If the tree is defined, the game considers the object to be a chair.");

    EXPECT_FALSE(node.DescribeEntry(0x1B, 0, kGroup, path, name, guardian, action, description));
    EXPECT_FALSE(node.DescribeEntry(-1, 0, kGroup, path, name, guardian, action, description));
}

// An entry can exist without a known function: 60 entries against a table of 57 leave 57, 58 and
// 59 unnamed. DescribeEntry still succeeds for them, because the entry itself is there and its
// trees can be shown.
TEST_F(ObjfNamesTest, FunctionsPastTheTableHaveNoNameOrDescription)
{
    auto item = ItemWith(restype::OBJf, ObjfWith(60, Entries(60)));
    PackNodeOBJf node;
    node.LoadNode(item.get());
    for (const int i : {57, 58, 59}) {
        // The outputs start with old text to prove that they are cleared. A caller that reuses its
        // strings from row to row would otherwise show the previous function's name.
        std::string name = "stale", guardian, action, description = "stale";
        ASSERT_TRUE(node.DescribeEntry(i, 0, 0, "", name, guardian, action, description)) << i;
        EXPECT_EQ(name, "") << i;
        EXPECT_EQ(description, "") << i;
        // Seven characters cover the hexadecimal number and the space after it; the tree name that
        // follows is not part of this check.
        EXPECT_EQ(guardian.substr(0, 7), "0x0000 ") << i;
    }
    std::string name, guardian, action, description;
    // Index 56 is the last row of the table, so this fixes the boundary from the inside.
    ASSERT_TRUE(node.DescribeEntry(56, 0, 0, "", name, guardian, action, description));
    EXPECT_EQ(name, "Extract Object Info From Inventory Token");
}

// ---- CPF -----------------------------------------------------------------------------------

Bytes CpfHeader(std::uint32_t count)
{
    // The CPF header is ten bytes: a 32-bit signature, a 16-bit field and a 32-bit property count.
    // As with the object functions, the count is independent of what is appended.
    Bytes b;
    Put32(b, cpf::kSignature);
    Put16(b, 2);
    return Put32(b, count);
}

Bytes Property(std::uint32_t type, std::string_view name, const Bytes& value)
{
    // A property is its type code, the name's length, the name without a terminator, and then the
    // value. The value has no length of its own here, so its size must follow from the type.
    Bytes b;
    Put32(b, type);
    Put32(b, static_cast<std::uint32_t>(name.size()));
    PutText(b, name);
    return PutBytes(b, value);
}

Bytes StringValue(std::string_view text)
{
    // A string value brings its own 32-bit length, so an empty string still takes four bytes.
    Bytes b;
    Put32(b, static_cast<std::uint32_t>(text.size()));
    return PutText(b, text);
}

Bytes Le32(std::uint32_t v)
{
    Bytes b;
    return Put32(b, v);
}

// Pairs the stored bytes of one property with the three texts expected for it, so the same samples
// serve both the decoding tests and the grid tests.
struct ShownProperty {
    Bytes bytes;
    const char* type;
    const char* name;
    const char* value;
};

const std::vector<ShownProperty>& ShownProperties()
{
    // Being static, the list is built once and each call returns the same object. Callers rely on
    // that when they take begin() and end() from separate calls; with a returned copy those
    // iterators would belong to different vectors.
    static const std::vector<ShownProperty> properties = {
        {Property(cpf::kTypeString, "name", StringValue("Bella")), "0x0B8BEA18 (Pascal String)", "name", "Bella"},
        {Property(cpf::kTypeInt, "age", Le32(0xFFFFFFFE)), "0x0C264712 (INT)", "age", "-2"},
        {Property(cpf::kTypeFloat, "scale", Le32(std::bit_cast<std::uint32_t>(1.5f))), "0xABC78708 (FLOAT)", "scale",
         "1.500000e+00"},
        {Property(cpf::kTypeFloat, "tiny", Le32(std::bit_cast<std::uint32_t>(-2.5e-7f))), "0xABC78708 (FLOAT)", "tiny",
         "-2.500000e-07"},
        {Property(cpf::kTypeDword, "guid", Le32(0x0ABCDEF1)), "0xEB61E4F7 (DWORD)", "guid", "0x0ABCDEF1"},
        {Property(cpf::kTypeBool, "on", {2}), "0xCBA908E1 (bool)", "on", "2 (true)"},
        {Property(cpf::kTypeBool, "off", {0}), "0xCBA908E1 (bool)", "off", "0 (false)"},
        // An unknown type carries no value: the next property's type code follows the name.
        {Property(0x12345678, "odd", {}), "0x12345678", "odd", ""},
        {Property(cpf::kTypeString, "", StringValue("")), "0x0B8BEA18 (Pascal String)", "", ""},
    };
    return properties;
}

Bytes CpfOf(std::uint32_t count, const std::vector<ShownProperty>& properties)
{
    Bytes b = CpfHeader(count);
    for (const auto& p : properties)
        PutBytes(b, p.bytes);
    return b;
}

// The samples are parsed as one run, so a wrong size for one type would misalign each property
// behind it. That matters most for the unknown type, which sits before a string property that must
// still be read.
TEST(PackNodeCPF, EachPropertyIsShownByItsType)
{
    const auto& properties = ShownProperties();
    const Bytes data = CpfOf(static_cast<std::uint32_t>(properties.size()), properties);
    auto item = ItemWith(0xEBCF3E27, data);
    PackNodeCPF node;
    node.LoadNode(item.get());
    ASSERT_EQ(node.GetRecordCount(0), static_cast<int>(properties.size()));
    EXPECT_TRUE(node.GetUnparsedTail().empty());
    for (std::size_t i = 0; i < properties.size(); ++i) {
        std::string type, name, value;
        ASSERT_TRUE(node.DescribeProperty(static_cast<int>(i), type, name, value)) << i;
        EXPECT_EQ(type, properties[i].type) << i;
        EXPECT_EQ(name, properties[i].name) << i;
        EXPECT_EQ(value, properties[i].value) << i;
    }
    std::string type, name, value;
    // The index equal to the count is the first invalid one and must be refused.
    EXPECT_FALSE(node.DescribeProperty(static_cast<int>(properties.size()), type, name, value));
    EXPECT_EQ(node.RebuildNodeBytes(), data);
}

// Lengths that wrap a 32-bit sum back to a small size (8 + n, 4 + m) do not make a record:
// the parse ends there and the bytes stay as they were.
TEST(PackNodeCPF, APropertyThatDoesNotFitEndsTheParse)
{
    // A whole property goes before each broken one, so the test can tell a parse that stops at the
    // damage from one that gives up on the entire resource.
    const Bytes good = Property(cpf::kTypeDword, "guid", Le32(7));
    struct Case {
        const char* what;
        Bytes broken;
    };
    // 8 + 0xFFFFFFF8 is 0 in 32-bit arithmetic, so a bounds check on that sum would accept the
    // name although only four bytes follow.
    Bytes wrappingName;
    Put32(Put32(wrappingName, cpf::kTypeDword), 0xFFFFFFF8);
    Put32(wrappingName, 1);
    // The name x is valid here and the string length is the bad field: 4 + 0xFFFFFFFC also wraps
    // to 0, while four characters are present.
    Bytes wrappingString;
    Put32(Put32(wrappingString, cpf::kTypeString), 1);
    Put32(Put8(wrappingString, 'x'), 0xFFFFFFFC);
    PutText(wrappingString, "abcd");
    Bytes lengthPastEnd;
    Put32(Put32(lengthPastEnd, cpf::kTypeString), 2);
    PutText(lengthPastEnd, "ab");
    Put16(lengthPastEnd, 1); // half a length field
    // A DWORD needs four bytes and three are given, so the name fits but the value does not.
    Bytes valuePastEnd = Property(cpf::kTypeDword, "n", {1, 2, 3});
    Bytes stringPastEnd;
    Put32(Put32(stringPastEnd, cpf::kTypeString), 1);
    Put32(Put8(stringPastEnd, 'x'), 10);
    PutText(stringPastEnd, "short");
    const Case cases[] = {
        {"name length that wraps", wrappingName},      {"string length that wraps", wrappingString},
        {"string length past the end", lengthPastEnd}, {"value past the end", valuePastEnd},
        {"string past the end", stringPastEnd},        {"half a type code", Bytes{1, 2}},
    };
    for (const auto& c : cases) {
        // The header promises three properties, so the parse cannot stop because the count is
        // reached; it has to notice the damage itself.
        Bytes data = CpfHeader(3);
        PutBytes(data, good);
        PutBytes(data, c.broken);
        auto item = ItemWith(0xEBCF3E27, data);
        PackNodeCPF node;
        node.LoadNode(item.get());
        EXPECT_EQ(node.GetRecordCount(0), 1) << c.what;
        // The tail is as long as the whole broken property, including a type code or name that
        // could be read. A failed property is therefore given back from its first byte and not
        // from the point of failure.
        EXPECT_EQ(node.GetUnparsedTail().size(), c.broken.size()) << c.what;
        EXPECT_EQ(node.RebuildNodeBytes(), data) << c.what;
        SuperGrid grid;
        node.FillPropertyGrid(grid);
        EXPECT_EQ(grid.GetRowCount(), 2) << c.what << ": the root and the one property";
    }
}

std::vector<std::vector<std::string>> GridTexts(const SuperGrid& grid)
{
    // Each row becomes its kind, the index of its parent and its four column texts, so a whole row
    // can be compared at once and a mismatch prints readably.
    std::vector<std::vector<std::string>> rows;
    for (int i = 0; i < grid.GetRowCount(); ++i) {
        const auto& row = grid.GetRow(i);
        rows.push_back({std::to_string(row.kind), std::to_string(row.parent), row.texts[0], row.texts[1], row.texts[2],
                        row.texts[3]});
    }
    return rows;
}

TEST(PackNodeCPF, TheGridShowsTheCountedPropertiesThatExistUnderOneRoot)
{
    const auto& all = ShownProperties();
    // Three samples are enough to place the count below, at and above the number held. The rows
    // shown are the smaller of the two: 2 gives 2, and 0xFFFFFFFF gives 3.
    const std::vector<ShownProperty> three(all.begin(), all.begin() + 3);
    struct Case {
        std::uint32_t count;
        int rows;
    };
    for (const Case c : {Case{3, 3}, Case{2, 2}, Case{0xFFFFFFFF, 3}, Case{0, 0}}) {
        auto item = ItemWith(0xEBCF3E27, CpfOf(c.count, three));
        PackNodeCPF node;
        node.LoadNode(item.get());
        SuperGrid grid;
        node.FillPropertyGrid(grid);
        ASSERT_EQ(grid.GetRowCount(), 1 + c.rows) << c.count;
        // The root is present even with no properties. It is a group (kind 1) without a parent
        // (-1) and has no text.
        EXPECT_EQ(GridTexts(grid)[0], (std::vector<std::string>{"1", "-1", "", "", "", ""}));
        // Row 2 is the second property because the root takes row 0, so it can be looked at only
        // when at least two properties are shown.
        if (c.rows > 1) {
            EXPECT_EQ(GridTexts(grid)[2], (std::vector<std::string>{"2", "0", "", "0x0C264712 (INT)", "age", "-2"}));
        }
        EXPECT_TRUE(grid.GetRow(0).expanded);
        EXPECT_EQ(grid.GetSelected(), 0);
    }
}

TEST(PackNodeCPF, TypeChoicesAreOfferedAndDnaKeysOnlyForASimsDna)
{
    const std::vector<std::string> types = {"0x0B8BEA18 (Pascal String)", "0xEB61E4F7 (DWORD)", "0x0C264712 (INT)",
                                            "0xCBA908E1 (bool)", "0xABC78708 (FLOAT)"};
    // One string property is enough, since the choices offered depend on the resource type and the
    // column, not on the property's own type.
    const std::vector<ShownProperty> one(ShownProperties().begin(), ShownProperties().begin() + 1);
    for (const std::uint32_t type : {cpf::kSimDnaType, 0xEBCF3E27u}) {
        auto item = ItemWith(type, CpfOf(1, one));
        PackNodeCPF node;
        node.LoadNode(item.get());
        SuperGrid grid;
        node.FillPropertyGrid(grid);
        ASSERT_EQ(grid.GetRowCount(), 2);
        const auto& row = grid.GetRow(1);
        EXPECT_EQ(row.combos[1], types);
        EXPECT_TRUE(row.combos[0].empty());
        EXPECT_TRUE(row.combos[3].empty());
        // Column 2 holds the property name, and a list of known keys is offered there only for the
        // DNA type. The position in the list is not the key: index 4 holds key 6, so a selection
        // must be read from the text and not from its index.
        if (type == cpf::kSimDnaType) {
            ASSERT_EQ(row.combos[2].size(), 10u);
            EXPECT_EQ(row.combos[2].front(), "1 (DominantHair)");
            EXPECT_EQ(row.combos[2][4], "6 (DominantSkintone)");
            EXPECT_EQ(row.combos[2][8], "268435461 (RecessiveFacialStructure)");
        } else {
            EXPECT_TRUE(row.combos[2].empty());
        }
    }
}

// The node is never given an item. Filling must still clear the grid, or the rows of the resource
// shown before would stay visible.
TEST(PackNodeCPF, AResourceWithoutContentShowsAnEmptyGrid)
{
    PackNodeCPF node;
    SuperGrid grid;
    grid.InsertRootItem(SuperGrid::SetItemInfo(SuperGrid::ROW_GROUP, "left over", "", "", ""));
    node.FillPropertyGrid(grid);
    EXPECT_EQ(grid.GetRowCount(), 0);
    EXPECT_EQ(node.GetPropertyCount(), 0u);
    std::string type, name, value;
    EXPECT_FALSE(node.DescribeProperty(0, type, name, value));
}

// ---- XML -----------------------------------------------------------------------------------

TEST(PackNodeXML, TheMarkerMustLieInTheFirstThirtyTwoBytes)
{
    // The marker is 14 bytes long, and the cases turn on where its last byte falls.
    const std::string marker = "<?xml version=";
    struct Case {
        std::string text;
        bool xml;
    };
    // After 18 spaces the marker takes bytes 18 to 31 and just fits in the first 32; after 19 it
    // ends at byte 32 and is missed. The bare marker fails because the final byte of the text is
    // left out of the search, and one more character makes it pass. A leading zero byte hides a
    // marker that follows it.
    const Case cases[] = {
        {"<?xml versio", false},
        {marker, false}, // the last byte is not looked at
        {marker + "\"", true},
        {std::string(10, ' ') + marker + "\"1.0\"?><a/>" + std::string(40, ' '), true},
        {std::string(18, ' ') + marker + "\"1.0\"?><a/>", true}, // ends at byte 31
        {std::string(19, ' ') + marker + "\"1.0\"?><a/>", false},
        {std::string(20, ' ') + marker + "\"1.0\"?><a/>", false},
        {std::string("\0", 1) + marker + "\"1.0\"?>", false},
        {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PackNodeXML::IsXmlText(reinterpret_cast<const std::uint8_t*>(c.text.data()), c.text.size()), c.xml)
            << c.text;
    // A null pointer must be refused even with a plausible length, before any byte is read.
    EXPECT_FALSE(PackNodeXML::IsXmlText(nullptr, 40));
}

// The children vary on purpose: type codes in lower case, without 0x and with few digits, a
// missing key, an escaped ampersand, a two-byte UTF-8 character, and an element that has both text
// and a child.
const char* const kGenes = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n"
                           "<cGenePool>\r\n"
                           "  <AnyString type=\"0x0b8bea18\" key=\"1\">7f0e2f13-Hair</AnyString>\r\n"
                           "  <AnyUint32 type=\"EB61E4F7\" key=\"2\">3</AnyUint32>\r\n"
                           "  <AnyBoolean type=\"0xCBA908E1\" key=\"flag\">True</AnyBoolean>\r\n"
                           "  <Mystery type=\"0x42\">caf\xC3\xA9 &amp; tea</Mystery>\r\n"
                           "  <Nested type=\"0xABC78708\" key=\"x\">lost<inner>1</inner></Nested>\r\n"
                           "</cGenePool>\r\n";

TEST(PackNodeXML, TheGridShowsTheRootAndEachChildWithItsTypeKeyAndText)
{
    const std::string text = kGenes;
    auto item = ItemWith(cpf::kSimDnaType, Bytes(text.begin(), text.end()));
    PackNodeXML node;
    node.LoadNode(item.get());
    // The text is kept byte for byte, including its line ends, and is not written anew from the
    // parsed elements.
    EXPECT_EQ(node.RebuildNodeBytes(), Bytes(text.begin(), text.end()));
    SuperGrid grid;
    node.FillPropertyGrid(grid);
    using Row = std::vector<std::string>;
    // Type codes are brought to 0x and eight upper-case digits, so 0x42 becomes 0x00000042, with
    // no label because the type is unknown. A missing key shows as empty, entities are resolved,
    // and an element with a child element loses its own text.
    const std::vector<Row> expected = {
        {"1", "-1", "cGenePool", "", "", ""},
        {"2", "0", "AnyString", "0x0B8BEA18 (String)", "1", "7f0e2f13-Hair"},
        {"2", "0", "AnyUint32", "0xEB61E4F7 (DWORD)", "2", "3"},
        {"2", "0", "AnyBoolean", "0xCBA908E1 (BOOL)", "flag", "True"},
        {"2", "0", "Mystery", "0x00000042", "", "caf\xC3\xA9 & tea"},
        {"2", "0", "Nested", "0xABC78708 (FLOAT)", "x", ""},
    };
    EXPECT_EQ(GridTexts(grid), expected);
    // The type labels differ from those of the binary property sets, such as String against Pascal
    // String and BOOL against bool, so the two lists are not interchangeable.
    EXPECT_EQ(grid.GetRow(1).combos[1], (std::vector<std::string>{"0x0B8BEA18 (String)", "0xEB61E4F7 (DWORD)",
                                                                   "0x0C264712 (INT)", "0xCBA908E1 (BOOL)",
                                                                   "0xABC78708 (FLOAT)"}));
    EXPECT_EQ(grid.GetRow(1).combos[2].size(), 10u);
    EXPECT_TRUE(grid.GetRow(0).expanded);
    EXPECT_EQ(grid.GetSelected(), 0);
}

TEST(PackNodeXML, TextThatIsNotWellFormedXmlLeavesTheGridEmpty)
{
    struct Case {
        const char* what;
        std::string text;
        int rows;
    };
    // Broken XML gives no rows at all, not even for the children read before the error. Zero bytes
    // behind a complete document are tolerated, and a root without children still gets its own
    // row.
    const Case cases[] = {
        {"unclosed root", "<?xml version=\"1.0\"?><root><a type=\"1\">x</a>", 0},
        {"mismatched tags", "<?xml version=\"1.0\"?><root><a>x</b></root>", 0},
        {"no root element", "<?xml version=\"1.0\"?>", 0},
        {"not XML text", "<root><a>x</a></root>", 0},
        {"zero bytes after the document", std::string("<?xml version=\"1.0\"?><root><a>x</a></root>") + std::string(3, '\0'), 2},
        {"a root without children", "<?xml version=\"1.0\"?><root/>", 1},
    };
    for (const auto& c : cases) {
        auto item = ItemWith(0xEBCF3E27, Bytes(c.text.begin(), c.text.end()));
        PackNodeXML node;
        node.LoadNode(item.get());
        SuperGrid grid;
        // The old row shows that the grid is cleared also when the text cannot be read.
        grid.InsertRootItem(SuperGrid::SetItemInfo(SuperGrid::ROW_GROUP, "left over", "", "", ""));
        node.FillPropertyGrid(grid);
        EXPECT_EQ(grid.GetRowCount(), c.rows) << c.what;
        if (c.rows > 1) {
            EXPECT_TRUE(grid.GetRow(1).combos[2].empty()) << c.what << ": not a Sim's DNA";
        }
    }
}

// The first 4096 children are read, as every user of the decoder reads them, and nothing past
// them: what follows a child left out is not looked at, while a text of no more children is
// read to the end of its root.
TEST(PackNodeXML, NoMoreThanTheFirst4096ChildrenAreRead)
{
    // The ending is passed in apart from the children, so the same text can be closed properly or
    // with a wrong tag. The keys count from 0, which lets the last child read be identified.
    const auto xmlOf = [](int children, const char* end) {
        std::string text = "<?xml version=\"1.0\"?>\r\n<cGenePool>";
        for (int i = 0; i < children; ++i)
            text += "<AnyUint32 type=\"0xEB61E4F7\" key=\"" + std::to_string(i) + "\">3</AnyUint32>";
        return text + end;
    };
    struct Case {
        const char* what;
        std::string text;
        int read; // -1: nothing, the text does not parse
        bool cut;
    };
    // With 4096 children the ending is still read, so a wrong tag fails the whole text. With 4097
    // reading stops before the ending, so the same wrong tag goes unnoticed and the result is
    // marked as cut.
    const Case cases[] = {
        {"as many as read", xmlOf(4096, "</cGenePool>"), 4096, false},
        {"as many as read, then broken", xmlOf(4096, "</b>"), -1, false},
        {"one more", xmlOf(4097, "</cGenePool>"), 4096, true},
        {"one more, then broken", xmlOf(4097, "</b>"), 4096, true},
    };
    for (const auto& c : cases) {
        auto item = ItemWith(cpf::kSimDnaType, Bytes(c.text.begin(), c.text.end()));
        PackNodeXML node;
        node.LoadNode(item.get());
        // The record count is 1 even for the text that does not parse, so it says nothing about
        // whether elements can be read.
        EXPECT_EQ(node.GetRecordCount(0), 1) << c.what;
        const auto elements = node.ReadElements();
        SuperGrid grid;
        // The return value tells the caller that children were left out. It is false when nothing
        // could be parsed, so false alone does not mean that the grid is complete.
        EXPECT_EQ(node.FillPropertyGrid(grid), c.cut) << c.what;
        if (c.read < 0) {
            EXPECT_FALSE(elements.has_value()) << c.what;
            EXPECT_EQ(grid.GetRowCount(), 0) << c.what;
            // There is no element tree in this case, and the checks below would access an empty
            // optional.
            continue;
        }
        ASSERT_TRUE(elements.has_value()) << c.what;
        ASSERT_EQ(elements->children.size(), static_cast<std::size_t>(c.read)) << c.what;
        EXPECT_EQ(elements->cut, c.cut) << c.what;
        EXPECT_EQ(elements->children.back().key, "4095") << c.what;
        EXPECT_EQ(grid.GetRowCount(), 1 + c.read) << c.what;
    }
}

// ---- Facial structure ----------------------------------------------------------------------

class FacialStructureTest : public ::testing::Test {
protected:
    // A recording target stands in as the main frame, so the progress messages posted while the
    // grid is filled can be read back. It is unregistered after each test so that later tests do
    // not post to it.
    void SetUp() override { CUtil::RegisterWnd(platform::IDW_MAIN_FRAME, m_frame); }
    void TearDown() override { CUtil::RegisterWnd(platform::IDW_MAIN_FRAME, nullptr); }
    std::vector<platform::WPARAM> Progress() const
    {
        // Returns the progress values in the order they were posted and checks on the way that no
        // other kind of message was sent.
        std::vector<platform::WPARAM> codes;
        for (const auto& posted : m_frame->Posted()) {
            EXPECT_EQ(posted.id, platform::UWM_TASK_PROGRESS);
            codes.push_back(posted.wParam);
        }
        return codes;
    }
    std::shared_ptr<testsupport::RecordingTarget> m_frame = std::make_shared<testsupport::RecordingTarget>();
};

// Rows as "depth kind name|type|value", the tree's shape visible in the text.
std::vector<std::string> Outline(const SuperGrid& grid)
{
    std::vector<std::string> lines;
    for (int i = 0; i < grid.GetRowCount(); ++i) {
        // The depth is the number of steps up the parent chain to a row without a parent, so a
        // top-level row has depth 0. Two spaces are written per step.
        int depth = 0;
        for (int p = grid.GetRow(i).parent; p != SuperGrid::kNoRow; p = grid.GetRow(p).parent)
            ++depth;
        const auto& row = grid.GetRow(i);
        lines.push_back(std::string(static_cast<std::size_t>(depth) * 2, ' ') + std::to_string(row.kind) + " " +
                        row.texts[0] + "|" + row.texts[1] + "|" + row.texts[2] + "|" + row.texts[3]);
    }
    return lines;
}

Bytes SmallFace()
{
    // The face takes 50 bytes, and the truncation cases further down depend on these offsets: keys
    // from 8, keyed data from 16, the location from 22 to 33, the master part from 34 and the data
    // word from 46. The index lists have no count of their own; there is one per key, so changing
    // the key count means changing them too.
    Bytes b;
    Put32(b, 1);                        // version
    Put32(b, 2);                        // keys
    Put16(Put16(b, 0x0010), 0x0001);    // key 0: part, LOD
    Put16(Put16(b, 0x0020), 0x0002);    // key 1
    Put32(b, 0xAB);                     // keyed
    Put16(b, 1);                        // locations
    Put32(Put32(Put32(b, 0x3F800000), 0), 0xBF800000);
    Put32(b, 0xCD);                     // master
    Put16(Put16(Put16(b, 2), 5), 6);    // key 0: two indices
    Put16(b, 0);                        // key 1: none
    return Put32(b, 0xEF);              // data
}

TEST_F(FacialStructureTest, TheFieldsFormATreeOfGroupsAndValues)
{
    SuperGrid grid;
    FillFacialStructureGrid(SmallFace(), grid);
    // Rows of kind 1 are groups and rows of kind 2 are values. A count is shown as a value ahead
    // of the items it governs, and a list of zero indices still gets its group and its count row.
    const std::vector<std::string> expected = {
        "1 Version|||",
        "  2 Version|DWORD|0x00000001|",
        "1 Key|||",
        "  2 Key Count|DWORD|0x00000002|",
        "  1 Key|||",
        "    2 Part ID|WORD|0x0010|",
        "    2 LOD Type|WORD|0x0001|",
        "  1 Key|||",
        "    2 Part ID|WORD|0x0020|",
        "    2 LOD Type|WORD|0x0002|",
        "1 Keyed|||",
        "  2 Keyed|DWORD|0x000000AB|",
        "  2 Location Count|WORD|0x0001|",
        "  1 Location|||",
        "    2 X Vertice|DWORD|0x3F800000|",
        "    2 Y Vertice|DWORD|0x00000000|",
        "    2 Z Vertice|DWORD|0xBF800000|",
        "1 Master|||",
        "  2 Master|DWORD|0x000000CD|",
        "  1 Index|||",
        "    2 Index Count|WORD|0x0002|",
        "    1 Index Into Master List|||",
        "      2 Index Into Master List|WORD|0x0005|",
        "    1 Index Into Master List|||",
        "      2 Index Into Master List|WORD|0x0006|",
        "  1 Index|||",
        "    2 Index Count|WORD|0x0000|",
        "1 Data|||",
        "  2 Data|DWORD|0x000000EF|",
    };
    EXPECT_EQ(Outline(grid), expected);
    EXPECT_TRUE(grid.GetRow(0).expanded);
    EXPECT_EQ(grid.GetSelected(), 0);

    const auto codes = Progress();
    // At least three messages are needed for a start, a step and an end. The loop then skips the
    // first and the last, so each code between them must equal its position.
    ASSERT_GE(codes.size(), 3u);
    EXPECT_EQ(codes.front(), 0u);
    EXPECT_EQ(codes.back(), 100u);
    for (std::size_t i = 1; i + 1 < codes.size(); ++i)
        EXPECT_EQ(codes[i], i) << "the steps count up from 1";
}

TEST_F(FacialStructureTest, CountsPastTheEndStopWhereTheBytesEnd)
{
    // Only one whole key follows a claim of 0xFFFFFFFF. The seven rows are two for the version,
    // the key group with its count, and three for that key; the half key adds none.
    Bytes hugeKeys;
    Put32(Put32(hugeKeys, 1), 0xFFFFFFFF);
    Put16(Put16(hugeKeys, 0x0010), 0x0001);
    Put16(hugeKeys, 0x0020); // half a key
    struct Case {
        const char* what;
        Bytes data;
        std::size_t rows;
    };
    const Bytes face = SmallFace();
    // A part that is not complete gets no row. Cut at byte 30, the location has its X and Y but no
    // Z, so even its group is missing and 13 rows remain. Without a whole data word, the Data
    // group and its value drop out, leaving 27 of the 29 rows.
    const Case cases[] = {
        {"no bytes", {}, 0},
        {"half a version", {1, 0}, 0},
        {"four billion keys", hugeKeys, 7},
        {"every field but the data word", Bytes(face.begin(), face.end() - 4), 27},
        {"all but one byte", Bytes(face.begin(), face.end() - 1), 27},
        {"up to the first location", Bytes(face.begin(), face.begin() + 30), 13},
    };
    for (const auto& c : cases) {
        SuperGrid grid;
        FillFacialStructureGrid(c.data, grid);
        EXPECT_EQ(static_cast<std::size_t>(grid.GetRowCount()), c.rows) << c.what;
        EXPECT_EQ(Progress().back(), 100u) << c.what << ": the task always ends";
    }
}

} // namespace
