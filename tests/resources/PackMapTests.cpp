/*
 * Looks up the names of resource types, groups, behaviour trees and objects through PackMap and
 * compares them with the built-in rows or with data files written on the spot. The fixture points
 * the data folder at a temporary directory; a test writes tables there, calls BuildNameMaps to
 * take them up and then asks the static look-ups. Semi-global labels have a load of their own,
 * LoadSemiGlobalLabels, which must run after their file is written. Folders, maps and loaded
 * labels are process-wide, so the fixture sets them up and takes them down around its tests.
 * Output variables often start with a stale value, to show that a miss overwrites them too.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "core/util/CUtilName.h"
#include "core/format/PackNames.h"
#include "platform/DataFolder.h"
#include "platform/Profile.h"
#include "resources/NameData.h"
#include "resources/NameTables.h"
#include "resources/PackMap.h"
#include "resources/PackSys.h"
#include "tables/SemiBHavLabelTables.h"
#include "tests/support/PackageBuilder.h"

namespace {

using testsupport::PackageBuilder;

// The type that the name table calls Behaviour Function (BHAV). Records of another type do not
// count as trees, even with a matching group and instance.
constexpr std::uint32_t kBhav = 0x42484156;
constexpr std::uint32_t kKegGlobals = 0x7F38969E; // a semi-global group with a one-row table

class PackMapTest : public ::testing::Test {
protected:
    // Both folders lie inside the temporary directory, so a test sees only the data files it wrote
    // itself. The data directory is created empty; with nothing in it the shipped rows are in
    // force.
    void SetUp() override
    {
        platform::SetDataFolder(m_folder.filePath("data").toStdString());
        platform::SetProfileFolder(m_folder.filePath("profile").toStdString());
        std::filesystem::create_directory(m_folder.filePath("data").toStdString());
        PackSys::ResetSharedPackages();
    }
    // The order matters. The data files go first, so that the label load after them finds nothing
    // and drops the rows a test had loaded; the data folder is reset only after that load, which
    // still has to look into the emptied one.
    void TearDown() override
    {
        PackMap::ReleaseMaps();
        std::filesystem::remove_all(m_folder.filePath("data").toStdString());
        tables::LoadSemiGlobalLabels(); // no file: no semi-global tables stay loaded
        platform::SetDataFolder({});
        PackSys::ResetSharedPackages();
    }
    void Write(const std::string& file, const std::string& table, const std::string& rows)
    {
        std::ofstream(DataPath(file), std::ios::binary) << "MORVEK-GAMEDATA\t1\t" << table << "\n" << rows;
    }
    // With an empty name this is the data folder itself, which the test of invalid files uses to
    // empty it between cases.
    std::string DataPath(const std::string& file) const
    {
        return m_folder.filePath("data/" + QString::fromStdString(file)).toStdString();
    }
    // A path beside the data folder, for packages, which are not data files.
    std::string Path(const std::string& file) const { return m_folder.filePath(QString::fromStdString(file)).toStdString(); }

    // googletest makes a new fixture object for each test, so each gets its own directory; as a
    // member it exists before SetUp and is removed after TearDown.
    QTemporaryDir m_folder;
};

// Returns whatever text the look-up left behind: "stale" would come back if a miss did not write
// its fallback. The found pointer may be null when only the text matters.
std::string GroupName(std::uint32_t group, bool* found = nullptr)
{
    std::string name = "stale";
    const bool ok = PackMap::GetGroupName(group, name);
    if (found)
        *found = ok;
    return name;
}

TEST_F(PackMapTest, TypeNamesComeFromTheLastRowOfTheirId)
{
    PackMap::BuildNameMaps();
    struct Case {
        std::uint32_t type;
        bool found;
        const char* text;
    };
    const Case cases[] = {
        {0x00000000, true, "UI Data (UI)"}, // row 124, not the "--- All Types ---" row 0
        {0x42484156, true, "Behaviour Function (BHAV)"},
        {0x2A51171B, true, "3D Array (3ARY)"},
        {0x53545223, true, "Text Lists (STR#)"},
        {0xCD7FE87A, true, "Maxis Material Shader (MATSHAD)"},
        {0x8CC0A14B, true, "UNK: 0x8CC0A14B (SDBA)"},
        {0xEC44BDDC, true, "UNK: 0xEC44BDDC (UNK)"},
        {0x49FF7D76, true, "World Database (WRLD)"},
        {0x12345678, false, "Unknown Type"},
    };
    // The two ways to a type name must agree: GetTypeName with its flag and FormatTypeName with
    // the text alone. For an unknown type both give "Unknown Type", so the text cannot tell a miss
    // and only the flag does.
    for (const auto& c : cases) {
        std::string text = "stale";
        EXPECT_EQ(PackMap::GetTypeName(c.type, text), c.found) << std::hex << c.type;
        EXPECT_EQ(text, c.text);
        EXPECT_EQ(PackMap::FormatTypeName(c.type), c.text);
    }
}

TEST_F(PackMapTest, GroupNamesAndTheirFallback)
{
    PackMap::BuildNameMaps();
    struct Case {
        std::uint32_t group;
        bool found;
        const char* name;
    };
    const Case cases[] = {
        {0xFFFFFFFF, true, "Private"},
        {0x7FD46CD0, true, "Global"},
        {0x1C050000, true, "Custom Group"},
        {0xE86B1EEF, true, "Directory of Compressed Files"},
        {0x7FE6EE0D, true, "Accessory_Globals"},
        {0x7F000000, false, "Unknown Group"},
        {0, false, "Unknown Group"},
    };
    for (const auto& c : cases) {
        // Starts as the opposite of the expected answer, so a flag that was not set would fail the
        // check below.
        bool found = !c.found;
        EXPECT_EQ(GroupName(c.group, &found), c.name) << std::hex << c.group;
        EXPECT_EQ(found, c.found) << std::hex << c.group;
    }
}

// Needs no fixture, as it reads the constant tables and no built maps.
TEST(PackMapTables, GroupIdsAreTheHashOfTheirNamesButThree)
{
    std::set<std::uint32_t> ids;
    std::vector<std::string> fixed;
    for (const tagGroupNameRec& row : GroupNameTable) {
        // insert reports false in second when the id is already in the set, which is how a
        // repeated id shows.
        EXPECT_TRUE(ids.insert(row.groupId).second) << row.name << " repeats an id";
        if (row.groupId != CUtil::GroupIdFromName(row.name))
            fixed.emplace_back(row.name);
    }
    // The names were collected in table order, so this also fixes the order of the three rows
    // whose ids are assigned and not hashed from the name.
    EXPECT_EQ(fixed, (std::vector<std::string>{"Private", "Custom Group", "Directory of Compressed Files"}));
    // The first and last rows pin both ends of each table. Rows of the type table are referred to
    // by index, so one added or lost in the middle would shift those after it.
    EXPECT_EQ(GroupNameTable.front().name, "Private");
    EXPECT_EQ(GroupNameTable.back().name, "WishingWellGlobals");
    EXPECT_EQ(ResourceTypeTable.front().longName, "--- All Types ---");
    EXPECT_EQ(ResourceTypeTable.back().longName, "World Database");
}

// The tree number alone decides where a name is looked for: below 0x100 the fixed primitive names,
// from 0x100 the global table, from 0x1000 the package itself and from 0x2000 the labels of the
// semi-global group. The cases sit on the edges of these ranges and of the runs of unused
// primitives. A number without a name gives an empty text, not a fallback.
TEST_F(PackMapTest, TreeNamesByRange)
{
    Write(kGlobalBHavNamesFile, "global-bhav-names", "0x102\t3\tFrom the data file\n");
    // The single row has index 0 and names tree 0x2000; tree 0x2001 of the same group is therefore
    // already past the table.
    Write(tables::kSemiGlobalLabelsFile, tables::kSemiGlobalLabelsTable,
          "0x7F38969E\t0x2000\t0\tAnimation - Get Drink From Keg\n");
    tables::LoadSemiGlobalLabels();
    PackMap::BuildNameMaps();
    struct Case {
        std::uint16_t tree;
        std::uint32_t semiGlobal;
        const char* name;
    };
    const Case cases[] = {
        {0x00, 0, "Sleep"},
        {0x1A, 0, "Relationship"},
        {0x25, 0, "Test Sim Interacting With"},
        {0x26, 0, "~unused"},
        {0x28, 0, "~unused"},
        {0x29, 0, "~(old)Set Balloon/Headline"},
        {0x33, 0, "Manage Inventory"},
        {0x34, 0, "~unused (TSO)"},
        {0x38, 0, "~unused (TSO)"},
        {0x39, 0, "~unused"},
        {0x63, 0, "~unused"},
        {0x64, 0, "~reserved"},
        {0x68, 0, "~unused"},
        {0x69, 0, "Animate Object"},
        {0x7E, 0, "Lua"},
        {0x7F, 0, ""},
        {0xFF, 0, ""},
        {0x100, 0, ""},  // a valid data file is the whole table: shipped rows are gone
        {0x102, 0, "From the data file"},
        {0x103, 0, ""},
        {0x622, 0, ""},
        {0xFFF, 0, ""},
        {0x1000, 0, ""}, // private, with no package path
        {0x2000, kKegGlobals, "Animation - Get Drink From Keg"},
        {0x2001, kKegGlobals, ""},
        {0x2000, 0, ""},
        {0x3000, kKegGlobals, ""},
        {0xFFFF, kKegGlobals, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PackMap::GetBhavName(c.tree, c.semiGlobal, 0xFFFFFFFF, ""), c.name) << std::hex << c.tree;

    // An argument count of 9 is outside 0 to 5, so the file is refused and the shipped rows come
    // back. Tree 0x100 gets its shipped label and not the one in the file, and 0x102 loses the
    // label that the earlier, valid file gave it.
    Write(kGlobalBHavNamesFile, "global-bhav-names", "0x100\t9\tBad argument count\n");
    PackMap::BuildNameMaps();
    EXPECT_EQ(PackMap::GetBhavName(0x100, 0, 0, ""), "Balloon - Display Speech Balloon (w/X) of GUID");
    EXPECT_EQ(PackMap::GetBhavName(0x621, 0, 0, ""), "Enthusiasm - Boost (Absolute)");
    EXPECT_EQ(PackMap::GetBhavName(0x102, 0, 0, ""), "");
}

TEST_F(PackMapTest, SemiGlobalLabelsMissWithArgumentCountFour)
{
    Write(tables::kSemiGlobalLabelsFile, tables::kSemiGlobalLabelsTable,
          "0x7F38969E\t0x2000\t0\tAnimation - Get Drink From Keg\n");
    tables::LoadSemiGlobalLabels();
    PackMap::BuildNameMaps();

    std::string label;
    // 9 is no valid argument count, so the 0 expected below can only have come from the row.
    std::uint8_t arguments = 9;
    EXPECT_TRUE(PackMap::GetSemiGlobalLabel(0x2000, label, kKegGlobals, arguments));
    EXPECT_EQ(label, "Animation - Get Drink From Keg");
    EXPECT_EQ(arguments, 0);

    struct Case {
        const char* what;
        std::uint32_t tree, group;
    };
    // Each miss fails for one reason: 0x2001 is one past the only row, 0x1FFF is one below the
    // first semi-global number, and the last two name a group that has no labels loaded.
    const Case misses[] = {
        {"one past the last row", 0x2001, kKegGlobals},
        {"below 0x2000", 0x1FFF, kKegGlobals},
        {"a group without a table", 0x2000, 0x7FD46CD0},
        {"semi-global group 0", 0x2000, 0},
    };
    for (const auto& c : misses) {
        label = "stale";
        // Reset to 0 for each case, because the miss must set it to 4 by itself; the 4 left by the
        // case before would hide a count that was not written.
        arguments = 0;
        EXPECT_FALSE(PackMap::GetSemiGlobalLabel(c.tree, label, c.group, arguments)) << c.what;
        EXPECT_EQ(label, "") << c.what;
        EXPECT_EQ(arguments, 4) << c.what;
        label = "stale";
        EXPECT_FALSE(PackMap::GetSemiGlobalName(c.tree, label, c.group)) << c.what;
        EXPECT_EQ(label, "") << c.what;
    }
}

TEST_F(PackMapTest, ShippedRowsServeWithoutDataFiles)
{
    EXPECT_TRUE(PackMap::BuildNameMaps().empty()) << "a missing file is no error";
    // One look-up for each shipped table follows: semi-global groups, group object names, object
    // GUIDs and global tree names.
    std::uint32_t semiGlobal = 0;
    EXPECT_TRUE(PackMap::GetSemiGlobalGroup(0x7FB95B4F, semiGlobal));
    EXPECT_EQ(semiGlobal, 0x7FE6EE0Du);
    std::string name;
    EXPECT_TRUE(PackMap::GetGroupObjectName(0x7FA516A2, name));
    EXPECT_EQ(name, "Zits Tracker");
    std::uint32_t group = 0;
    EXPECT_TRUE(PackMap::GetObjectByGuid(0x0D6B4BB9, name, group));
    EXPECT_EQ(name, "Zits Controller");
    EXPECT_EQ(group, 0x7F8FC264u);
    EXPECT_EQ(PackMap::GetBhavName(0x110, 0, 0, ""), "Standard Entry");

    // Misses reset what the caller passed in.
    semiGlobal = 7;
    EXPECT_FALSE(PackMap::GetSemiGlobalGroup(0x7F000001, semiGlobal));
    EXPECT_EQ(semiGlobal, 0u);
    name = "stale";
    EXPECT_FALSE(PackMap::GetGroupObjectName(0x7F000001, name));
    EXPECT_EQ(name, "");
    name = "stale";
    group = 7;
    EXPECT_FALSE(PackMap::GetObjectByGuid(0x12345678, name, group));
    EXPECT_EQ(name, "");
    EXPECT_EQ(group, 0u);
    name = "stale";
    EXPECT_FALSE(PackMap::GetObjectName(0x12345678, name));
    EXPECT_EQ(name, "");
}

TEST_F(PackMapTest, ValidDataFilesReplaceTheShippedRows)
{
    // The line starting with # is skipped and gives no row.
    Write(kGroupSemiGlobalFile, "group-semiglobal", "# object group, semi-global group\n0x7F000001\t0x7FE6EE0D\n");
    // The line ends in "\r\n"; the carriage return must not become part of the name, which is
    // expected as plain "Juicer".
    Write(kGroupObjectNamesFile, "group-object-names", "0x7F000001\tJuicer\r\n");
    // Rows must be sorted by name with letters taken as lower case. '_' is 0x5F, below 'a' at 0x61
    // but above 'A' at 0x41, so comparing in upper case would put "_under" after "apple" and
    // refuse the file. "Banana" and "banana" compare equal, which still counts as sorted.
    Write(kObjectGuidsFile, "object-guids",
          "0x7F000004\t0x00000002\t_under\n" // '_' sorts before letters taken as lower case
          "0x7F000001\t0x9405A3D4\tapple\n"
          "0x7F000002\t0x00000001\tBanana\n"
          "0x7F000003\t0x9405A3D4\tbanana\n"); // same GUID again: this later row names it
    const auto messages = PackMap::BuildNameMaps();
    // The streamed text is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(messages.empty()) << messages.front();

    std::uint32_t value = 0;
    std::string name;
    EXPECT_TRUE(PackMap::GetSemiGlobalGroup(0x7F000001, value));
    EXPECT_EQ(value, 0x7FE6EE0Du);
    // A shipped row is no longer found: the file takes the place of the whole table and is not
    // merged into it.
    EXPECT_FALSE(PackMap::GetSemiGlobalGroup(0x7FB95B4F, value));
    EXPECT_TRUE(PackMap::GetGroupObjectName(0x7F000001, name));
    EXPECT_EQ(name, "Juicer");
    EXPECT_FALSE(PackMap::GetGroupObjectName(0x7FA516A2, name));
    EXPECT_TRUE(PackMap::GetObjectByGuid(0x9405A3D4, name, value));
    EXPECT_EQ(name, "banana");
    // Name and group come from the same row, the later one of the two that share the GUID.
    EXPECT_EQ(value, 0x7F000003u);
    EXPECT_FALSE(PackMap::GetObjectByGuid(0x0D6B4BB9, name, value));
    // The data file's rows leave the fixed ones alone.
    EXPECT_EQ(GroupName(0x7FD46CD0), "Global");
}

TEST_F(PackMapTest, AnInvalidFileIsRefusedWholeAndSaysWhy)
{
    struct Case {
        const char* file;
        const char* table;
        std::string rows;
        // A part of the message, not the whole of it.
        const char* why;
    };
    const Case cases[] = {
        {kGroupSemiGlobalFile, "group-semiglobal", "0x7F000001\t0x7FE6EE0D\n0x7F000001\t0x7FE6EE0D\n",
         "line 3: the object group 0x7F000001 is listed twice"},
        {kGroupSemiGlobalFile, "group-semiglobal", "0x7F000001\t7FE6EE0D\n", "line 2: both groups"},
        {kGroupSemiGlobalFile, "wants", "", "the first line must be"},
        {kGroupObjectNamesFile, "group-object-names", "0x7F000001\t\n", "the name is empty"},
        {kGroupObjectNamesFile, "group-object-names", "0x7F000001\tA\n0x7f000001\tB\n", "listed twice"},
        {kGroupObjectNamesFile, "group-object-names", "0x7F000001\tBad \xC3(\n", "not UTF-8"},
        {kGroupObjectNamesFile, "group-object-names", "0x7F000001\tA\tB\n", "3 found"},
        {kObjectGuidsFile, "object-guids", "0x7F000001\t0x1\tBanana\n0x7F000001\t0x2\tapple\n",
         "line 3: the rows are not sorted by name"},
        {kObjectGuidsFile, "object-guids", "0x7F000001\t0x1G\tapple\n", "the group and the GUID"},
        {kGlobalBHavNamesFile, "global-bhav-names", "0xFF\t0\tLabel\n", "0x100 to 0x621"},
        {kGlobalBHavNamesFile, "global-bhav-names", "0x622\t0\tLabel\n", "0x100 to 0x621"},
        {kGlobalBHavNamesFile, "global-bhav-names", "0x100\t6\tLabel\n", "from 0 to 5"},
        {kGlobalBHavNamesFile, "global-bhav-names", "0x100\t0\t\n", "the label is empty"},
        {kGlobalBHavNamesFile, "global-bhav-names", "0x100\t0\tA\n0x0100\t1\tB\n", "the tree 0x00000100 is listed twice"},
    };
    for (const auto& c : cases) {
        // The folder is emptied for each case, since a bad file left by the case before would add
        // a second message.
        std::filesystem::remove_all(DataPath(""));
        std::filesystem::create_directory(DataPath(""));
        Write(c.file, c.table, c.rows);
        const auto messages = PackMap::BuildNameMaps();
        // An ASSERT, because the checks below index the first message.
        ASSERT_EQ(messages.size(), 1u) << c.rows;
        EXPECT_NE(messages[0].find(c.why), std::string::npos) << messages[0];
        EXPECT_NE(messages[0].find(c.file), std::string::npos) << messages[0];

        // Every table still has its shipped rows, and nothing of the refused file.
        std::uint32_t value = 0;
        std::string name;
        EXPECT_TRUE(PackMap::GetSemiGlobalGroup(0x7FB95B4F, value)) << c.rows;
        // Group 0x7F000001 and GUID 0x1 also stand in rows that are valid by themselves and come
        // before the bad line. Finding one here would mean that the rows read up to the error had
        // been kept.
        EXPECT_FALSE(PackMap::GetSemiGlobalGroup(0x7F000001, value)) << c.rows;
        EXPECT_TRUE(PackMap::GetGroupObjectName(0x7FA516A2, name)) << c.rows;
        EXPECT_FALSE(PackMap::GetGroupObjectName(0x7F000001, name)) << c.rows;
        EXPECT_TRUE(PackMap::GetObjectByGuid(0x0D6B4BB9, name, value)) << c.rows;
        EXPECT_FALSE(PackMap::GetObjectByGuid(0x1, name, value)) << c.rows;
        EXPECT_EQ(PackMap::GetBhavName(0x100, 0, 0, ""), "Balloon - Display Speech Balloon (w/X) of GUID") << c.rows;
    }
}

TEST_F(PackMapTest, BuildingTwiceGivesTheSameMaps)
{
    Write(kObjectGuidsFile, "object-guids", "0x7F000001\t0x9405A3D4\tA\n0x7F000002\t0x9405A3D4\tB\n");
    PackMap::BuildNameMaps();
    // The first set is still read after the second build, so whoever holds it must be able to go
    // on using it once it is replaced.
    const auto first = PackMap::GetMaps();
    PackMap::BuildNameMaps();
    const auto second = PackMap::GetMaps();
    // The two must be different objects, or the comparisons below would compare a set with itself.
    ASSERT_NE(first, second);
    EXPECT_EQ(first->GroupNameMap, second->GroupNameMap);
    EXPECT_EQ(first->SemiGlobalGroupMap, second->SemiGlobalGroupMap);
    EXPECT_EQ(first->TypeIndexMap, second->TypeIndexMap);
    EXPECT_EQ(first->GroupObjectNameMap, second->GroupObjectNameMap);
    EXPECT_EQ(first->GuidIndexMap, second->GuidIndexMap);
    EXPECT_EQ(second->GroupNameMap.size(), 158u);
    EXPECT_EQ(second->TypeIndexMap.size(), 143u); // 144 rows, type 0 twice
    EXPECT_EQ(second->TypeIndexMap.at(0), 124);
    // The map holds row indexes. The GUID stands in rows 0 and 1, and the later one wins.
    EXPECT_EQ(second->GuidIndexMap.at(0x9405A3D4), 1);
}

TEST_F(PackMapTest, ReleasedMapsMissAndThePackageModelLosesItsNames)
{
    constexpr std::uint32_t kTxmt = 0x49596978; // a type without a name field: named by its type
    PackMap::BuildNameMaps();
    // These two free functions take their names from the built maps. After the release they must
    // still answer: an empty text for the type name, and for the group the one that was passed in.
    EXPECT_EQ(ReadResourceFileName(kTxmt, {}), "Material Definition (TXMT)");
    EXPECT_EQ(ResolveSemiGlobalGroup(0x7FB95B4F, 0), 0x7FE6EE0Du);
    EXPECT_EQ(ResolveSemiGlobalGroup(0x7FE6EE0D, 0), 0x7FE6EE0Du) << "a named group is its own";

    PackMap::ReleaseMaps();
    EXPECT_EQ(GetPackNameSource(), nullptr);
    EXPECT_EQ(ReadResourceFileName(kTxmt, {}), "");
    EXPECT_EQ(ResolveSemiGlobalGroup(0x7FB95B4F, 0), 0x7FB95B4Fu);
    bool found = true;
    EXPECT_EQ(GroupName(0x7FD46CD0, &found), "Unknown Group");
    EXPECT_FALSE(found);
    EXPECT_EQ(PackMap::FormatTypeName(0x42484156), "Unknown Type");
    EXPECT_EQ(PackMap::GetBhavName(0x110, 0, 0, ""), "");
    EXPECT_EQ(PackMap::GetBhavName(0x00, 0, 0, ""), "Sleep") << "primitive names are fixed";
}

TEST_F(PackMapTest, PrivateTreesAreNamedFromTheirPackage)
{
    constexpr std::uint32_t kGroup = 0x7F0ABCDE;
    // The name stands at the start of 80 zero bytes, so a zero ends it; it has to be shorter than
    // that.
    auto bhav = [](const std::string& name) {
        std::vector<std::uint8_t> bytes(80, 0);
        std::copy(name.begin(), name.end(), bytes.begin());
        return bytes;
    };
    const std::string path = Path("object.package");
    // Two trees share the type, group and instance, and the first one added is to give the name.
    // The other two records differ in one point each: the group, or the type and instance.
    ASSERT_TRUE(PackageBuilder()
                    .Add(kBhav, 0xFFFFFFFF, 0x1001, bhav("Local group, same id"))
                    .Add(kBhav, kGroup, 0x1001, bhav("Private - Main"))
                    .Add(kBhav, kGroup, 0x1001, bhav("A second one with the same id"))
                    .Add(0x42434F4E, kGroup, 0x1002, bhav("A BCON, not a tree"))
                    .WriteTo(path));
    PackMap::BuildNameMaps();
    struct Case {
        std::uint16_t tree;
        std::uint32_t group;
        std::string path;
        const char* name;
    };
    // After the two hits, each row breaks one condition: the record is no tree, the group does not
    // occur, there is no path, or the package does not exist.
    const Case cases[] = {
        {0x1001, kGroup, path, "Private - Main"},
        {0x1001, 0xFFFFFFFF, path, "Local group, same id"},
        {0x1002, kGroup, path, ""},
        {0x1001, 0x7F000001, path, ""},
        {0x1001, kGroup, "", ""},
        {0x1001, kGroup, Path("missing.package"), ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PackMap::GetBhavName(c.tree, 0, c.group, c.path), c.name) << std::hex << c.tree << " " << c.group;
}

// Readers look names up while the main thread replaces and drops the maps under them. Either the
// name or the fallback is right, depending on the moment; anything else, such as a text left as
// "stale", is counted as wrong.
TEST_F(PackMapTest, LookUpsOnOtherThreadsSurviveRebuildAndRelease)
{
    PackMap::BuildNameMaps();
    std::atomic<bool> stop = false;
    // Atomic because four readers may count at the same time.
    std::atomic<int> wrong = 0;
    std::vector<std::thread> readers;
    for (int t = 0; t < 4; ++t)
        readers.emplace_back([&] {
            while (!stop) {
                const std::string name = GroupName(0x7FD46CD0);
                const std::string type = PackMap::FormatTypeName(0x42484156);
                if ((name != "Global" && name != "Unknown Group") ||
                    (type != "Behaviour Function (BHAV)" && type != "Unknown Type"))
                    ++wrong;
            }
        });
    for (int i = 0; i < 50; ++i) {
        PackMap::BuildNameMaps();
        PackMap::ReleaseMaps();
    }
    // The readers run until they see this. They are joined before the count is read, and before
    // the locals they hold by reference go out of scope.
    stop = true;
    for (auto& reader : readers)
        reader.join();
    EXPECT_EQ(wrong, 0);
}

} // namespace
