// The second reference table set: the first set's tables over again in arrays of their own,
// seven label tables of its own, and nothing that any look-up reaches.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <string>
#include <vector>

#include "core/util/CUtilFormat.h"
#include "core/util/CUtilName.h"
#include "core/files/GameData.h"
#include "tables/SecondTableSet.h"
#include "tables/SemiBHavLabelTables.h"
#include "tables/TypeNameTable.h"
#include "tables/WantTable.h"
#include "tests/support/DataFolderTest.h"
#include "tests/support/WantFixture.h"

namespace {

// Group ids used by the look-up tests. The first three have rows in LoadGameData, where the same
// ids are written as text, so the two must agree; the last two belong to groups that only the
// second set has.
constexpr std::uint32_t kRug = 0x7F2B6F4B;
constexpr std::uint32_t kKeg = 0x7F38969E;
constexpr std::uint32_t kEffectHolder = 0x7F25E399;
constexpr std::uint32_t kFoodStand = 0x7FE3E694;
constexpr std::uint32_t kWalkSign = 0x7F07B054;

class SecondTableSetTest : public testsupport::DataFolderTest {
protected:
    // Files go before the loads, so that both loaders find nothing and drop their rows. The
    // semi-global maps are built in a step of their own and so are released separately from the
    // labels.
    void Forget() override
    {
        tables::TearDownSecondTableSet();
        std::remove(FilePath(tables::kSemiGlobalLabelsFile).c_str());
        std::remove(FilePath(tables::kWantsFile).c_str());
        tables::LoadSemiGlobalLabels();
        tables::ReleaseSemiGlobalMaps();
        tables::LoadWantTable();
    }
    // Three complete groups of labels and the whole want table.
    void LoadGameData()
    {
        // The two rug labels repeat the built-in labels of "WalkSignGlobals" on purpose: a later
        // test uses the pair to show that equal tables still have separate arrays.
        const std::vector<gamedata::Row> labels = {
            {"0x7F2B6F4B", "0x2000", "0", "Function - Init"},
            {"0x7F2B6F4B", "0x2001", "0", "Function - Main"},
            {"0x7F38969E", "0x2000", "0", "Animation - Get Drink From Keg"},
            {"0x7F25E399", "0x2000", "0", "Function - Main"},
        };
        WriteFile(tables::kSemiGlobalLabelsFile, gamedata::FormatTable(tables::kSemiGlobalLabelsTable, labels));
        std::vector<gamedata::Row> wants;
        for (const auto& row : testsupport::FixtureRows())
            wants.push_back({CUtil::FormatText("0x%08X", row.guid), row.kind, row.name});
        WriteFile(tables::kWantsFile, gamedata::FormatTable(tables::kWantsTable, wants));
        // A failed assertion returns from this helper alone, so the maps below are then not built.
        ASSERT_EQ(tables::LoadSemiGlobalLabels().tableCount, 3u);
        ASSERT_TRUE(tables::LoadWantTable().loaded);
        // Must follow the label load, since the look-ups by group that the tests make go through
        // these maps.
        tables::BuildSemiGlobalMaps();
    }
};

// Gives the group count, 149, when the name is not found, so a caller has to check the result
// before indexing with it.
std::size_t IndexOf(std::string_view name)
{
    const auto groups = tables::SecondSemiGlobalGroups();
    const auto found = std::find_if(groups.begin(), groups.end(), [&](const auto& g) { return g.name == name; });
    return static_cast<std::size_t>(found - groups.begin());
}

// Tables stand at the same positions as their groups, which is why an index into one list serves
// the other. A set must be built first, as the pointer is null otherwise, and at() throws for an
// unknown name. The reference points into the set, so fetch it again after a teardown or a
// rebuild.
const std::vector<tables::tagSemiBHavRec>& TableOf(std::string_view name)
{
    return tables::GetSecondTableSet()->SecondSemiBHavLabelTables.at(IndexOf(name));
}

// Used for comparing only; the tables keep their own spelling. The unsigned char parameter keeps
// std::tolower within its defined range.
std::string Lower(std::string_view text)
{
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    return lower;
}

TEST(SecondSemiGlobalGroups, The149GroupsStandInLowerCaseNameOrder)
{
    const auto groups = tables::SecondSemiGlobalGroups();
    ASSERT_EQ(groups.size(), 149u);
    EXPECT_EQ(groups.front().name, "Accessory_Globals");
    EXPECT_EQ(groups.back().name, "WishingWellGlobals");
    for (std::size_t i = 1; i < groups.size(); ++i)
        EXPECT_LT(Lower(groups[i - 1].name), Lower(groups[i].name)) << groups[i].name;

    // The first set's groups keep their order among them.
    std::vector<std::string_view> shared;
    // Filtering keeps the order, so comparing the two vectors proves both that the same 142 names
    // are there and that the seven extra groups were slotted in without moving them.
    for (const auto& group : groups)
        if (!group.secondSetOnly)
            shared.push_back(group.name);
    std::vector<std::string_view> first;
    for (const auto& group : tables::SemiGlobalGroups())
        first.push_back(group.name);
    EXPECT_EQ(shared, first);

    struct Before {
        const char* earlier;
        const char* later;
    };
    // Most of these pairs would swap if case counted. In "PersonalityGlobals" and "PersonGlobals"
    // the seventh letters are 'a' and 'G': lowered, 'a' comes before 'g', but as bytes 'G' (0x47)
    // comes before 'a' (0x61). The underscore (0x5F) likewise sorts before lower-case letters but
    // after capitals, which decides "Pool_Globals" against "PoolTable_Globals".
    for (const Before& b : {Before{"PersonalityGlobals", "PersonGlobals"}, Before{"ToyboxToysGlobals", "ToyJackInTheBoxGlobals"},
                            Before{"Pool_Globals", "PoolTable_Globals"}, Before{"Stove_Globals", "StoveGrill_Globals"},
                            Before{"Career_FingerprintGlobals", "CareerCandyFactoryGlobals"},
                            Before{"CareerCandyFactoryGlobals", "CarGlobals"}, Before{"Food_Globals", "FoodContainer_Globals"},
                            Before{"JobDataSchoolGlobals", "juicerglobals"}, Before{"juicerglobals", "KegGlobals"},
                            Before{"RugGlobals", "WalkSignGlobals"}})
        EXPECT_LT(IndexOf(b.earlier), IndexOf(b.later)) << b.earlier << " " << b.later;
}

TEST(SecondSemiGlobalGroups, TheSevenGroupsOfThisSetOnlyStandBetweenTheirNeighbours)
{
    // after and before name the direct neighbours, not just some earlier and later group.
    struct Case {
        const char* name;
        std::uint32_t id;
        const char* after;
        const char* before;
    };
    const Case cases[] = {
        {"FoodStandGlobals", 0x7FE3E694, "FoodProcessor_Globals", "FridgeGlobals"},
        {"HotelDeskGlobals", 0x7F8C5BAC, "HighChairGlobals", "HottubGlobals"},
        {"PoolTable_Globals", 0x7F681D60, "Pool_Globals", "PuddleGlobal"},
        {"SoccerNetGlobal", 0x7FC80134, "SnowballFightGlobals", "SocialGlobals"},
        {"TableMassageGlobals", 0x7F514EE5, "TableEnd_Globals", "TableTeaGlobals"},
        {"TableTeaGlobals", 0x7FAB30B7, "TableMassageGlobals", "TelescopeGlobals"},
        {"WalkSignGlobals", 0x7F07B054, "VideoGame_Globals", "WaterPlantGlobals"},
    };
    const auto groups = tables::SecondSemiGlobalGroups();
    // With the flag checked on each of the seven cases below, a total of 7 means that no other
    // group carries it.
    int ownGroups = 0;
    for (const auto& group : groups)
        ownGroups += group.secondSetOnly ? 1 : 0;
    EXPECT_EQ(ownGroups, 7);
    for (const Case& c : cases) {
        const std::size_t at = IndexOf(c.name);
        ASSERT_LT(at, groups.size()) << c.name;
        EXPECT_TRUE(groups[at].secondSetOnly) << c.name;
        EXPECT_EQ(groups[at].groupId, c.id) << c.name;
        EXPECT_EQ(CUtil::GroupIdFromName(c.name), c.id) << c.name << ": the id is the hash of the name";
        // Reading both neighbours needs a group that is neither first nor last, which holds while
        // "Accessory_Globals" and "WishingWellGlobals" are the ends. "TableMassageGlobals" and
        // "TableTeaGlobals" each name the other, so these two stand side by side.
        EXPECT_EQ(groups[at - 1].name, c.after) << c.name;
        EXPECT_EQ(groups[at + 1].name, c.before) << c.name;
    }
}

TEST_F(SecondTableSetTest, TheSevenTablesOfThisSetOnlyHoldTheirBuiltInRows)
{
    // Built without loading game data, so the rows checked here can come only from the program
    // itself.
    tables::BuildSecondTableSet();
    struct Row {
        const char* group;
        std::size_t index;
        unsigned argumentCount;
        const char* label;
    };
    // Each table's last row is among these, such as 40 of 41 or 63 of 64, so a row lost or added
    // further up shows as a wrong label. Spellings such as "Playerz", "Initalize" and "Masssage"
    // are part of the data; correcting them in the tables fails the test.
    const Row rows[] = {
        {"FoodStandGlobals", 0, 0, "Function - Init"},
        {"FoodStandGlobals", 40, 0, "CT - Can Be Put In Personal Inventory"},
        {"HotelDeskGlobals", 0, 3, "Interaction - Check In"},
        {"HotelDeskGlobals", 47, 0, "Hotel Desk - Spawn NPC Bellhop"},
        {"PoolTable_Globals", 0, 0, "Am I Playing Pool?"},
        {"PoolTable_Globals", 63, 0, "Verify Pool Playerz"},
        {"SoccerNetGlobal", 12, 4, "Sub - Initalize"},
        {"SoccerNetGlobal", 48, 1, "Sub - Kick Side Flag In (temp 3)"},
        {"SoccerNetGlobal", 63, 0, "import lot"},
        {"TableMassageGlobals", 19, 0, "DBG - Learn Hot Stone Masssage"},
        {"TableMassageGlobals", 44, 0, "Anim - Play Speech Bubble"},
        {"TableTeaGlobals", 16, 6, "CT - Conversation - Anim"},
        {"TableTeaGlobals", 18, 1, "Sub - Wants Satisfy"},
        {"WalkSignGlobals", 0, 0, "Function - Init"},
        {"WalkSignGlobals", 1, 0, "Function - Main"},
    };
    for (const Row& row : rows) {
        const auto& table = TableOf(row.group);
        ASSERT_LT(row.index, table.size()) << row.group;
        EXPECT_EQ(table[row.index].argumentCount, row.argumentCount) << row.group << " " << row.index;
        EXPECT_EQ(table[row.index].label, row.label) << row.group << " " << row.index;
    }
    const std::pair<const char*, std::size_t> sizes[] = {
        {"FoodStandGlobals", 41}, {"HotelDeskGlobals", 48},    {"PoolTable_Globals", 64}, {"SoccerNetGlobal", 64},
        {"TableMassageGlobals", 45}, {"TableTeaGlobals", 19}, {"WalkSignGlobals", 2},
    };
    for (const auto& [group, size] : sizes)
        EXPECT_EQ(TableOf(group).size(), size) << group;
    // Every label of the seven is a real one: none empty, none longer than 64, counts 0 to 10,
    // none twice in one table.
    for (const auto& [group, size] : sizes) {
        // Sorting a copy brings equal labels side by side, where adjacent_find sees them, and
        // leaves the table in its own order.
        std::vector<std::string> labels;
        for (const auto& record : TableOf(group)) {
            EXPECT_FALSE(record.label.empty()) << group;
            EXPECT_LE(record.label.size(), 64u) << group;
            EXPECT_LE(record.argumentCount, 10u) << group;
            labels.push_back(record.label);
        }
        std::sort(labels.begin(), labels.end());
        EXPECT_EQ(std::adjacent_find(labels.begin(), labels.end()), labels.end()) << group;
    }
}

TEST_F(SecondTableSetTest, WithoutGameDataTheSharedTablesAreEmpty)
{
    tables::BuildSecondTableSet();
    const auto* set = tables::GetSecondTableSet();
    ASSERT_NE(set, nullptr);
    // A group without data still has its place in the list, just with an empty table, so that
    // positions keep matching the groups. The loop below indexes both lists with one counter.
    ASSERT_EQ(set->SecondSemiBHavLabelTables.size(), 149u);
    const auto groups = tables::SecondSemiGlobalGroups();
    std::size_t rows = 0;
    for (std::size_t i = 0; i < groups.size(); ++i) {
        if (!groups[i].secondSetOnly) {
            EXPECT_TRUE(set->SecondSemiBHavLabelTables[i].empty()) << groups[i].name;
        }
        rows += set->SecondSemiBHavLabelTables[i].size();
    }
    // The seven built-in tables alone make up this sum: 41 + 48 + 64 + 64 + 45 + 19 + 2 = 283.
    EXPECT_EQ(rows, 283u);
    EXPECT_TRUE(set->SecondWantNameTable.empty());
    ASSERT_EQ(set->SecondTypeNameTable.size(), 19u) << "the type names are built in";
}

TEST_F(SecondTableSetTest, TheSharedTablesEqualTheFirstSetsRowForRowInArraysOfTheirOwn)
{
    // Has to come before the build, which fills the shared tables from what is loaded at that
    // moment.
    LoadGameData();
    tables::BuildSecondTableSet();
    const auto* set = tables::GetSecondTableSet();
    ASSERT_NE(set, nullptr);

    // Holds only the three groups that the game data names; those without data are covered by the
    // "PersonGlobals" check further down.
    const auto loaded = tables::SemiBHavLabelTables();
    for (const auto& first : *loaded) {
        const auto& second = TableOf(first.group->name);
        ASSERT_EQ(second.size(), first.records.size()) << first.group->name;
        for (std::size_t i = 0; i < second.size(); ++i) {
            EXPECT_EQ(second[i].label, first.records[i].label);
            EXPECT_EQ(second[i].argumentCount, first.records[i].argumentCount);
        }
        // Equal rows at different addresses show a copy. The comparison means something because
        // none of the three tables is empty.
        EXPECT_NE(second.data(), first.records.data());
    }
    EXPECT_EQ(TableOf("EffectHolderGlobals").size(), 1u);
    EXPECT_EQ(TableOf("KegGlobals").at(0).label, "Animation - Get Drink From Keg");
    EXPECT_TRUE(TableOf("PersonGlobals").empty()) << "a group without data has an empty table";
    // Two groups of the second set with the same labels: neither may borrow the other's array.
    const auto& rug = TableOf("RugGlobals");
    const auto& walkSign = TableOf("WalkSignGlobals");
    ASSERT_EQ(rug.size(), walkSign.size());
    for (std::size_t i = 0; i < rug.size(); ++i)
        EXPECT_EQ(rug[i].label, walkSign[i].label);
    EXPECT_NE(rug.data(), walkSign.data());

    ASSERT_EQ(set->SecondTypeNameTable.size(), tables::TypeNameTable.size());
    for (std::size_t i = 0; i < tables::TypeNameTable.size(); ++i) {
        EXPECT_EQ(set->SecondTypeNameTable[i].name, tables::TypeNameTable[i].name) << i;
        EXPECT_EQ(set->SecondTypeNameTable[i].typeId, tables::TypeNameTable[i].typeId) << i;
    }
    // "TRCN" before "TPRP" is not alphabetical, so this would catch a copy that sorts its rows.
    EXPECT_EQ(set->SecondTypeNameTable[15].name, "TRCN");
    EXPECT_EQ(set->SecondTypeNameTable[16].name, "TPRP");

    const auto wants = tables::WantNameTable();
    // The size is asserted first because the loop runs over the first set's rows and indexes the
    // second with the same number.
    ASSERT_EQ(set->SecondWantNameTable.size(), 763u);
    for (std::size_t i = 0; i < wants->size(); ++i) {
        EXPECT_EQ(set->SecondWantNameTable[i].guid, (*wants)[i].guid) << i;
        EXPECT_EQ(set->SecondWantNameTable[i].argumentKind, (*wants)[i].argumentKind) << i;
        EXPECT_EQ(set->SecondWantNameTable[i].name, (*wants)[i].name) << i;
    }
    EXPECT_EQ(set->SecondWantNameTable.front().guid, 0x0D9ACDBCu);
    // The file left this name empty, so finding it here shows that the second set receives names
    // already filled in.
    EXPECT_EQ(set->SecondWantNameTable.back().name, "Dine Out");
}

TEST_F(SecondTableSetTest, NoLookUpReachesATableOfTheSecondSet)
{
    LoadGameData();
    tables::BuildSecondTableSet();
    // Shows that the second set does hold a row for this group, so the failed look-ups below are
    // not due to an empty table.
    ASSERT_EQ(TableOf("FoodStandGlobals").at(0).label, "Function - Init");

    for (const std::uint32_t group : {kFoodStand, kWalkSign}) {
        // Both starting values differ from what a failed look-up leaves, an empty label and a
        // count of 4, so the checks prove that the outputs are written even when nothing is found.
        std::string label = "stale";
        std::uint8_t argumentCount = 0;
        EXPECT_FALSE(tables::GetSemiGlobalLabel(0x2000, label, argumentCount, group)) << std::hex << group;
        EXPECT_EQ(label, "");
        EXPECT_EQ(argumentCount, 4u);
        EXPECT_FALSE(tables::FindInSemiBHavCountMap(group).has_value());
        EXPECT_FALSE(tables::FindInSemiBHavTableMap(tables::SemiBHavKey(group)).has_value());
        EXPECT_TRUE(tables::GetSemiGlobalTable(group).empty());
    }
    // The first set answers as before, and keeps answering once the second set is gone.
    for (int pass = 0; pass < 2; ++pass) {
        // The first pass runs beside the second set and the next one after its teardown. The
        // teardown that ends the second pass finds nothing to do.
        std::string label;
        std::uint8_t argumentCount = 9;
        EXPECT_TRUE(tables::GetSemiGlobalLabel(0x2000, label, argumentCount, kKeg));
        EXPECT_EQ(label, "Animation - Get Drink From Keg");
        EXPECT_EQ(argumentCount, 0u);
        // An empty optional never equals a number, so a missing group fails here without being
        // dereferenced.
        EXPECT_EQ(tables::FindInSemiBHavCountMap(kRug), 2);
        EXPECT_EQ(tables::FindInSemiBHavCountMap(kEffectHolder), 1);
        tables::TearDownSecondTableSet();
    }
}

// The sanitizer pass finds any row that a build or a teardown leaves behind.
TEST_F(SecondTableSetTest, BuildingAndTearingDownTwiceLeavesNothingBehind)
{
    EXPECT_EQ(tables::GetSecondTableSet(), nullptr);
    tables::TearDownSecondTableSet(); // nothing built: nothing to do
    // The second round shows that a teardown leaves a state from which a build works again.
    for (int round = 0; round < 2; ++round) {
        tables::BuildSecondTableSet();
        ASSERT_NE(tables::GetSecondTableSet(), nullptr);
        EXPECT_TRUE(TableOf("KegGlobals").empty()) << round;
        tables::TearDownSecondTableSet();
        EXPECT_EQ(tables::GetSecondTableSet(), nullptr);
    }
    // A second build replaces the first whole, from the game data loaded by then.
    tables::BuildSecondTableSet();
    // The set built just before has no keg rows. Loading now and building again with no teardown
    // between must give the one loaded label, neither the old empty table nor rows added to
    // earlier ones.
    LoadGameData();
    tables::BuildSecondTableSet();
    EXPECT_EQ(TableOf("KegGlobals").size(), 1u);
    EXPECT_EQ(tables::GetSecondTableSet()->SecondWantNameTable.size(), 763u);
    tables::TearDownSecondTableSet();
    EXPECT_EQ(tables::GetSecondTableSet(), nullptr);
}

} // namespace
