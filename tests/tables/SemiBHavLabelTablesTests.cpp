/*
 * Checks how semi-global tree labels get from a tab-separated data file into look-ups by group and
 * tree. Rows are built in memory, formatted and written to the data folder, then loaded into
 * tables, over which a separate step builds the maps that the look-ups need. That order matters: a
 * look-up misses until the maps are built, and a new load empties them again. Tables and maps are
 * shared by the whole process, so the fixture class drops loaded data by deleting the file and
 * loading once more. The last test repeats this cycle while other threads read.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "tests/support/DataFolderTest.h"

#include <cstdio>
#include <QTemporaryDir>

#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "core/util/CUtilFormat.h"
#include "core/util/CUtilName.h"
#include "core/files/GameData.h"
#include "platform/DataFolder.h"
#include "tables/SemiBHavLabelTables.h"

namespace {

constexpr std::uint32_t kPerson = 0x7F01EC29;
constexpr std::uint32_t kKeg = 0x7F38969E;
constexpr std::uint32_t kSprinkler = 0x7F281D4B;
constexpr std::uint32_t kDoor = 0x7FD0DEBA;
constexpr std::uint32_t kJuicer = 0x7F9CE3AF;
constexpr std::uint32_t kWishingWell = 0x7FEB25E9;
constexpr std::uint32_t kStair = 0x7F117CD9;

// The ids are numbers that Write formats, while the argument count stays text, so that a case can
// put a value such as "11" into the file and see the loader refuse it.
struct FixtureRow {
    std::uint32_t group;
    std::uint32_t tree;
    std::string argumentCount;
    std::string label;
};

// Complete groups with their exact counts; labels the game data holds where the program knows
// them, placeholders elsewhere.
std::vector<FixtureRow> FixtureRows()
{
    // Rows with fixed content, keyed by group and tree; the others get a placeholder. The label
    // with outer blanks shows that loading trims nothing, and the argument counts reach both ends
    // of the accepted range, 0 and 10.
    const std::map<std::pair<std::uint32_t, std::uint32_t>, std::pair<std::string, std::string>> given{
        {{kPerson, 0x2000}, {"0", "Function - Init Person"}},
        {{kPerson, 0x2001}, {"3", "  Two blanks before, one after "}},
        {{kPerson, 0x2536}, {"2", "Last Person Tree"}},
        {{kWishingWell, 0x2002}, {"1", "Interaction - Make Wish"}},
        {{kWishingWell, 0x200E}, {"2", "Social - Do Kiss"}},
        {{kSprinkler, 0x2000}, {"4", "Function - SG - Init"}},
        {{kStair, 0x2005}, {"9", "Function - Portal"}},
        {{kDoor, 0x206F}, {"10", "Function - Portal - Hotel - TEST"}},
        {{kKeg, 0x2000}, {"0", "Animation - Get Drink From Keg"}},
    };
    std::vector<FixtureRow> rows;
    // Not in the order of the group list: the file's order of groups carries no meaning.
    for (const auto& [group, count] : std::vector<std::pair<std::uint32_t, std::uint32_t>>{
             {kPerson, 1335}, {kKeg, 1}, {kSprinkler, 17}, {kDoor, 137}, {kJuicer, 34}, {kWishingWell, 22},
             {kStair, 63}}) {
        // Trees run from 0x2000 without a gap, because the loader refuses a group whose next row
        // is not the next tree. With a count of 17 the last tree is 0x2010.
        for (std::uint32_t tree = 0x2000; tree < 0x2000 + count; ++tree) {
            // A placeholder takes its argument count from the lowest bit of the tree: 0x2003 gets
            // "1" and the label "Tree 0x2003", 0x2010 gets "0" and "Tree 0x2010".
            const auto found = given.find({group, tree});
            if (found != given.end())
                rows.push_back({group, tree, found->second.first, found->second.second});
            else
                rows.push_back({group, tree, std::to_string(tree % 2), CUtil::FormatText("Tree 0x%X", tree)});
        }
    }
    return rows;
}

// Has to equal the number of groups listed in FixtureRows, since the loader makes one table for
// each group it accepts.
constexpr std::size_t kFixtureTables = 7;

class SemiGlobalLabelsTest : public testsupport::DataFolderTest {
protected:
    // The file is removed before the load: loading without it leaves no tables, so none of this
    // test's labels remain in the process. The other order would load them again.
    void Forget() override
    {
        std::remove(Path().c_str());
        tables::LoadSemiGlobalLabels();
    }
    std::string Path() const { return FilePath(tables::kSemiGlobalLabelsFile); }
    void WriteText(const std::string& text) { WriteFile(tables::kSemiGlobalLabelsFile, text); }
    // Group ids are padded to eight digits and trees are not, as in 0x7F01EC29 and 0x2000. The
    // argument count and the label go in unchecked, so invalid rows reach the loader as a case
    // made them.
    void Write(const std::vector<FixtureRow>& rows)
    {
        std::vector<gamedata::Row> lines;
        for (const auto& row : rows)
            lines.push_back({CUtil::FormatText("0x%08X", row.group), CUtil::FormatText("0x%X", row.tree),
                             row.argumentCount, row.label});
        WriteText(gamedata::FormatTable(tables::kSemiGlobalLabelsTable, lines));
    }
    // Does the three steps a look-up depends on, in their only working order. The report is taken
    // from the load, so it says nothing about the maps; the tests of the unbuilt state call the
    // steps themselves.
    tables::SemiGlobalLoadReport LoadFixture(const std::vector<FixtureRow>& rows = FixtureRows())
    {
        Write(rows);
        auto report = tables::LoadSemiGlobalLabels();
        tables::BuildSemiGlobalMaps();
        return report;
    }
};

// Holds the argument count as unsigned rather than as the std::uint8_t of the look-up, which a
// failed expectation would print as a character.
struct LookUp {
    bool found;
    std::string label;
    unsigned argumentCount;
};

// Starts from stale outputs, so a miss must reset them.
LookUp Look(std::uint32_t group, std::uint32_t tree)
{
    std::string label = "stale";
    // 99 is neither a storable count, as those end at 10, nor the 4 of a miss, so an output left
    // untouched shows up.
    std::uint8_t argumentCount = 99;
    const bool found = tables::GetSemiGlobalLabel(tree, label, argumentCount, group);
    std::string name = "stale";
    // Each look-up is made twice, with and without the argument count, so every test that calls
    // Look also checks that both functions agree on hit, miss and label.
    EXPECT_EQ(tables::GetSemiGlobalName(tree, name, group), found);
    EXPECT_EQ(name, label);
    return {found, label, argumentCount};
}

// A miss returns false, clears the label and sets the argument count to 4. All three are checked
// because callers may read the outputs without looking at the result.
void ExpectMiss(std::uint32_t group, std::uint32_t tree)
{
    const LookUp result = Look(group, tree);
    EXPECT_FALSE(result.found) << std::hex << group << " " << tree;
    EXPECT_EQ(result.label, "");
    EXPECT_EQ(result.argumentCount, 4u);
}

TEST_F(SemiGlobalLabelsTest, LooksUpTreesOfLoadedGroups)
{
    const auto report = LoadFixture();
    EXPECT_TRUE(report.fileFound);
    EXPECT_EQ(report.fileError, "");
    EXPECT_EQ(report.tableCount, kFixtureTables);

    struct Case {
        std::uint32_t group;
        std::uint32_t tree;
        bool found;
        std::string label;
        unsigned argumentCount;
    };
    // The edges follow from the group sizes. Person has 1335 trees, so 0x2000 + 1335 - 1 = 0x2536
    // is its last and 0x2537 misses; Keg has one tree, so 0x2001 already misses. Trees below
    // 0x2000 and the extreme values of both ids must miss as well, not wrap round to a row.
    const Case cases[] = {
        {kPerson, 0x2000, true, "Function - Init Person", 0},
        {kPerson, 0x2001, true, "  Two blanks before, one after ", 3},
        {kPerson, 0x2536, true, "Last Person Tree", 2},
        {kPerson, 0x2537, false, "", 4},
        {kKeg, 0x2000, true, "Animation - Get Drink From Keg", 0},
        {kKeg, 0x2001, false, "", 4},
        // A stored 4 is the miss's count too: only the result tells them apart.
        {kSprinkler, 0x2000, true, "Function - SG - Init", 4},
        {kSprinkler, 0x2010, true, "Tree 0x2010", 0},
        {kSprinkler, 0x2011, false, "", 4},
        {kDoor, 0x206F, true, "Function - Portal - Hotel - TEST", 10},
        {kStair, 0x2005, true, "Function - Portal", 9},
        {kWishingWell, 0x2002, true, "Interaction - Make Wish", 1},
        {kWishingWell, 0x200E, true, "Social - Do Kiss", 2},
        {kPerson, 0x1FFF, false, "", 4},
        {kPerson, 0x3000, false, "", 4},
        {kPerson, 0, false, "", 4},
        {kPerson, 0xFFFFFFFF, false, "", 4},
        {0x7FD46CD0, 0x2000, false, "", 4}, // the global group
        {0, 0x2000, false, "", 4},
        {0xFFFFFFFF, 0x2000, false, "", 4},
        {0x7F4437F2, 0x2000, false, "", 4}, // BedGlobals: a semi-global group the file has no rows for
    };
    for (const Case& c : cases) {
        const LookUp result = Look(c.group, c.tree);
        EXPECT_EQ(result.found, c.found) << std::hex << c.group << " " << c.tree;
        EXPECT_EQ(result.label, c.label) << std::hex << c.group << " " << c.tree;
        EXPECT_EQ(result.argumentCount, c.argumentCount) << std::hex << c.group << " " << c.tree;
    }
}

TEST_F(SemiGlobalLabelsTest, GroupsWithoutATableMissUnderTheirHashedIds)
{
    LoadFixture();
    for (const char* name : {"CarGlobalsNew", "EaselGlobals", "FoodStandGlobals", "HotelDeskGlobals", "LightGlobals",
                             "MailBoxGlobals", "PoolTable_Globals", "SoccerNetGlobal", "TableMassageGlobals",
                             "TableTeaGlobals", "WalkSignGlobals", "WeatherGlobals"}) {
        // The id is computed from the name at run time, so the list holds names only. Such a group
        // must act like an unknown one: look-ups miss and its table comes back empty.
        const std::uint32_t group = CUtil::GroupIdFromName(name);
        ExpectMiss(group, 0x2000);
        EXPECT_TRUE(tables::GetSemiGlobalTable(group).empty()) << name;
    }
}

TEST_F(SemiGlobalLabelsTest, TableKeyIsTheIdInUpperCaseDigits)
{
    LoadFixture();
    EXPECT_EQ(tables::SemiBHavKey(kJuicer), "0x7F9CE3AF");
    // A small id keeps its leading zeros, so every key has the same length.
    EXPECT_EQ(tables::SemiBHavKey(0x0000ABCD), "0x0000ABCD");
    const auto first = tables::FindInSemiBHavTableMap("0x7F9CE3AF");
    ASSERT_TRUE(first);
    EXPECT_EQ(first->label, "Tree 0x2000");
    // The map compares keys as exact text. Lower-case digits, a capital X, a missing prefix and a
    // trailing blank each name no table, so callers should make their keys with SemiBHavKey.
    for (const char* key : {"0x7f9ce3af", "0x7F9Ce3AF", "0X7F9CE3AF", "7F9CE3AF", "0x7F9CE3AF "})
        EXPECT_FALSE(tables::FindInSemiBHavTableMap(key)) << key;
    EXPECT_EQ(tables::FindInSemiBHavCountMap(kJuicer), 34);

    const auto table = tables::GetSemiGlobalTable(kJuicer);
    ASSERT_EQ(table.size(), 34u);
    EXPECT_EQ(table.front().label, first->label);
    // Juicer has no fixed rows, so each label spells its own tree and any shift in the order
    // shows. Index 33, the last, must hold "Tree 0x2021".
    for (std::size_t i = 0; i < table.size(); ++i)
        EXPECT_EQ(table[i].label, CUtil::FormatText("Tree 0x%X", 0x2000 + static_cast<std::uint32_t>(i)));
}

TEST_F(SemiGlobalLabelsTest, LookUpsAnswerOnlyWhileTheMapsAreBuilt)
{
    Write(FixtureRows());
    tables::LoadSemiGlobalLabels();
    // The tables are loaded at this point but no maps exist yet, and that alone makes the look-up
    // miss.
    ExpectMiss(kPerson, 0x2000);
    ASSERT_EQ(tables::SemiBHavLabelTables()->size(), kFixtureTables);

    tables::BuildSemiGlobalMaps();
    tables::BuildSemiGlobalMaps(); // a second build replaces, it adds nothing
    EXPECT_TRUE(Look(kPerson, 0x2000).found);
    EXPECT_EQ(tables::FindInSemiBHavCountMap(kPerson), 1335);

    tables::ReleaseSemiGlobalMaps();
    ExpectMiss(kPerson, 0x2000);
    EXPECT_FALSE(tables::FindInSemiBHavTableMap("0x7F01EC29"));
    EXPECT_EQ(tables::SemiBHavLabelTables()->size(), kFixtureTables) << "releasing the maps keeps the tables";

    // Loading again replaces the tables the maps point into, so it empties the maps first.
    tables::BuildSemiGlobalMaps();
    auto rows = FixtureRows();
    // Only the single Keg row stays, so the second load differs from the first in its number of
    // tables and in whether Person is known.
    std::erase_if(rows, [](const FixtureRow& row) { return row.group != kKeg; });
    Write(rows);
    EXPECT_EQ(tables::LoadSemiGlobalLabels().tableCount, 1u);
    ExpectMiss(kPerson, 0x2000);
    // Keg misses too, although its table has just been loaded: the load emptied the maps and they
    // have not been built again.
    ExpectMiss(kKeg, 0x2000);
    tables::BuildSemiGlobalMaps();
    EXPECT_TRUE(Look(kKeg, 0x2000).found);
    ExpectMiss(kPerson, 0x2000);
}

TEST_F(SemiGlobalLabelsTest, WithoutTheFileEveryLookUpMisses)
{
    // Nothing is written beforehand, so the load meets a data folder without the file. That is no
    // error: fileError stays empty, and one line reports it instead of one line for each group.
    const auto report = tables::LoadSemiGlobalLabels();
    tables::BuildSemiGlobalMaps();
    EXPECT_FALSE(report.fileFound);
    EXPECT_EQ(report.fileError, "");
    EXPECT_EQ(report.tableCount, 0u);
    EXPECT_TRUE(report.refusedGroups.empty());
    ASSERT_EQ(report.Lines().size(), 1u);
    EXPECT_EQ(report.Lines()[0],
              "semiglobal-labels.tsv is not in " + report.folder + ": no semi-global tree labels are loaded.");
    EXPECT_TRUE(tables::SemiBHavLabelTables()->empty());
    // Asks for the first and the last tree of each known group. For a group of one label both are
    // 0x2000.
    for (const auto& group : tables::SemiGlobalGroups()) {
        ExpectMiss(group.groupId, 0x2000);
        ExpectMiss(group.groupId, 0x2000 + group.labelCount - 1);
        EXPECT_TRUE(tables::GetSemiGlobalTable(group.groupId).empty());
    }
}

TEST_F(SemiGlobalLabelsTest, RefusesAnInvalidGroupAndKeepsTheOthers)
{
    using Edit = std::function<void(std::vector<FixtureRow>&)>;
    // Returns a reference into the vector, which an insert or erase may invalidate. The row has to
    // exist, since the result of the search is used without comparing it with the end.
    auto sprinklerRow = [](std::vector<FixtureRow>& rows, std::uint32_t tree) -> FixtureRow& {
        return *std::find_if(rows.begin(), rows.end(),
                             [&](const FixtureRow& row) { return row.group == kSprinkler && row.tree == tree; });
    };
    auto eraseSprinklerRow = [](std::vector<FixtureRow>& rows, std::uint32_t tree) {
        std::erase_if(rows, [&](const FixtureRow& row) { return row.group == kSprinkler && row.tree == tree; });
    };
    struct Case {
        const char* name;
        Edit edit;
        std::string reasonPart;
    };
    // Each edit breaks one rule for the Sprinkler group alone, and the reason must name that rule.
    // The surplus row is added at the end of the file, far from the group's other rows, and still
    // counts towards it: rows are judged by their group id, not by being neighbours.
    const Case cases[] = {
        {"a gap", [&](auto& rows) { eraseSprinklerRow(rows, 0x2005); }, "tree 0x2006 where 0x2005 comes next"},
        {"the first row missing", [&](auto& rows) { eraseSprinklerRow(rows, 0x2000); },
         "tree 0x2001 where 0x2000 comes next"},
        {"the last row missing", [&](auto& rows) { eraseSprinklerRow(rows, 0x2010); },
         "16 rows where the group has 17 labels"},
        {"a row too many", [](auto& rows) { rows.push_back({kSprinkler, 0x2011, "0", "Extra"}); },
         "more rows than the group's 17 labels"},
        {"a row twice",
         [&](auto& rows) {
             // Copied by value before the insert, which moves the rows. The copy lands in front of
             // 0x2004, so the loader, having read 0x2003, expects 0x2004 and finds 0x2003 again.
             const FixtureRow copy = sprinklerRow(rows, 0x2003);
             rows.insert(rows.begin() + (&sprinklerRow(rows, 0x2004) - rows.data()), copy);
         },
         "tree 0x2003 where 0x2004 comes next"},
        {"argument count 11", [&](auto& rows) { sprinklerRow(rows, 0x2003).argumentCount = "11"; },
         "argument count 11 is above 10"},
        {"an empty label", [&](auto& rows) { sprinklerRow(rows, 0x2003).label = ""; }, "the label is empty"},
        {"a known label with a blank more",
         [&](auto& rows) { sprinklerRow(rows, 0x2000).label = "Function - SG - Init "; },
         "tree 0x2000 is \"Function - SG - Init \" with 4 arguments where the game has \"Function - SG - Init\""},
        {"a known argument count changed", [&](auto& rows) { sprinklerRow(rows, 0x2000).argumentCount = "3"; },
         "with 3 arguments where the game has"},
        {"every row missing",
         [](auto& rows) { std::erase_if(rows, [](auto& row) { return row.group == kSprinkler; }); },
         "the file has no rows for it"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto rows = FixtureRows();
        c.edit(rows);
        const auto report = LoadFixture(rows);
        EXPECT_EQ(report.fileError, "");
        EXPECT_EQ(report.tableCount, kFixtureTables - 1);
        // Groups without rows count as refused too. Of the 142 known groups 7 are in the file and
        // one of those is broken, so 6 load and 136 are refused.
        ASSERT_EQ(report.refusedGroups.size(), 142 - (kFixtureTables - 1));
        const auto refused = std::find_if(report.refusedGroups.begin(), report.refusedGroups.end(),
                                          [](const auto& group) { return group.groupId == kSprinkler; });
        ASSERT_NE(refused, report.refusedGroups.end());
        EXPECT_EQ(refused->name, "AutoSprinklerGlobals");
        EXPECT_NE(refused->reason.find(c.reasonPart), std::string::npos) << refused->reason;
        const auto lines = report.Lines();
        const std::string line = "Semi-global group 0x7F281D4B AutoSprinklerGlobals has no labels: " + refused->reason;
        EXPECT_NE(std::find(lines.begin(), lines.end(), line), lines.end());

        // No table of empty labels: every tree of the group misses.
        EXPECT_TRUE(tables::GetSemiGlobalTable(kSprinkler).empty());
        // Runs one tree past the group's 17, to 0x2011, so the row that the surplus case adds is
        // covered as well.
        for (std::uint32_t tree = 0x2000; tree < 0x2012; ++tree)
            ExpectMiss(kSprinkler, tree);
        EXPECT_TRUE(Look(kPerson, 0x2000).found);
        EXPECT_TRUE(Look(kKeg, 0x2000).found);
        EXPECT_TRUE(Look(kDoor, 0x206F).found);
    }
}

TEST_F(SemiGlobalLabelsTest, RefusesTheWholeFileForAnUnreadableRow)
{
    // Used for its length only, to step over the first line when the bad line is put in.
    const std::string header = "MORVEK-GAMEDATA\t1\tsemiglobal-labels\n";
    struct Case {
        const char* name;
        std::string badLine;
        std::string errorPart;
    };
    // These rows cannot be read or belong to no known group, so the whole file is refused, unlike
    // the cases above, which cost one group. An argument count of 11 is a number and refuses its
    // group; "-1" is not a decimal number and refuses the file. A tab in a label splits it, which
    // makes five fields of four.
    const Case cases[] = {
        {"group id without 0x", "7F38969E\t0x2000\t0\tx", "line 3: the group id is not a number"},
        {"tree id not hexadecimal", "0x7F38969E\t0x20G0\t0\tx", "line 3: the tree id is not a number"},
        {"argument count not a number", "0x7F38969E\t0x2000\tone\tx", "line 3: the argument count is not"},
        {"negative argument count", "0x7F38969E\t0x2000\t-1\tx", "the argument count is not a decimal number"},
        {"the global group", "0x7FD46CD0\t0x2000\t0\tx", "0x7FD46CD0 is not one of the 142 semi-global groups"},
        {"a group without a table", CUtil::FormatText("0x%08X\t0x2000\t0\tx", CUtil::GroupIdFromName("LightGlobals")),
         "is not one of the 142"},
        {"a tab inside the label", "0x7F38969E\t0x2000\t0\tAnimation\t- Get Drink From Keg", "5 found"},
        {"a field missing", "0x7F38969E\t0x2000\t0", "3 found"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A valid file with the bad line after its second line.
        Write(FixtureRows());
        std::ifstream in(Path(), std::ios::binary);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        in.close();
        const std::size_t secondLineEnd = text.find('\n', header.size());
        WriteText(text.substr(0, secondLineEnd + 1) + c.badLine + "\n" + text.substr(secondLineEnd + 1));

        const auto report = tables::LoadSemiGlobalLabels();
        tables::BuildSemiGlobalMaps();
        EXPECT_TRUE(report.fileFound);
        EXPECT_NE(report.fileError.find(c.errorPart), std::string::npos) << report.fileError;
        EXPECT_EQ(report.tableCount, 0u);
        // A file error stands alone: the groups are not listed as refused on top of it.
        EXPECT_TRUE(report.refusedGroups.empty());
        EXPECT_TRUE(tables::SemiBHavLabelTables()->empty());
        ExpectMiss(kPerson, 0x2000);
        ExpectMiss(kKeg, 0x2000);
    }
    WriteText("MORVEK-GAMEDATA\t1\twants\n");
    EXPECT_NE(tables::LoadSemiGlobalLabels().fileError.find("the first line must be"), std::string::npos);
}

} // namespace

namespace {

// A describer on a worker reads labels while the main thread reloads the data and rebuilds
// and releases the maps: every read gives the label the data holds, or a miss, never rows
// freed under it (the thread checks of the test script watch this).
TEST_F(SemiGlobalLabelsTest, ReadersOnWorkersRaceReloadsSafely)
{
    LoadFixture();
    std::string expected;
    std::uint8_t expectedCount = 0;
    // Checked before any thread starts, because leaving the test with running threads would end
    // the whole program.
    ASSERT_TRUE(tables::GetSemiGlobalLabel(0x2000, expected, expectedCount, kJuicer));
    std::atomic<bool> stop{false};
    std::atomic<int> found{0}, wrong{0};
    std::vector<std::thread> readers;
    for (int t = 0; t < 3; ++t)
        readers.emplace_back([&] {
            while (!stop) {
                std::string label;
                std::uint8_t count = 0;
                // A miss is a valid answer while the maps are released or being replaced. A hit
                // has to carry the full label and count of the data.
                if (tables::GetSemiGlobalLabel(0x2000, label, count, kJuicer)) {
                    ++found;
                    if (label != expected || count != expectedCount)
                        ++wrong;
                }
                const auto table = tables::GetSemiGlobalTable(kJuicer);
                if (!table.empty() && table.front().label != expected)
                    ++wrong;
                // Keeps the returned pointer while the main thread reloads, then looks into the
                // first table, which must have records if it is there at all.
                const auto tables = tables::SemiBHavLabelTables();
                if (!tables->empty() && tables->front().records.empty())
                    ++wrong;
            }
        });
    // At least 30 reloads, and on until a reader has read (a loaded machine may start the
    // readers late), within a bound.
    for (int i = 0; i < 30 || (found == 0 && i < 100000); ++i) {
        // Releasing between two builds lets the readers meet all states: loaded without maps,
        // built, released and built again.
        tables::LoadSemiGlobalLabels();
        tables::BuildSemiGlobalMaps();
        tables::ReleaseSemiGlobalMaps();
        tables::BuildSemiGlobalMaps();
    }
    // Set before the join, or the readers would loop for ever. The join has to come before the
    // counters are read and before the variables captured by reference go away.
    stop = true;
    for (auto& reader : readers)
        reader.join();
    EXPECT_EQ(wrong, 0);
    EXPECT_GT(found, 0);
}

} // namespace
