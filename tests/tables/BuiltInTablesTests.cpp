/*
 * Pins the tables that the program answers from without reading a file: semi-global groups, their
 * known records, want names and type names. The group tests recompute ids from names and check
 * label counts, and the known records are then matched to a group by id and must fall inside its
 * label count. The want tests fix the order of the names first and then check that the known GUID
 * rows follow that order. No test loads data or leaves state behind, so they can run in any order.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <set>
#include <string>

#include "core/util/CUtilName.h"
#include "tables/SemiBHavLabelTables.h"
#include "tables/TypeNameTable.h"
#include "tables/WantTable.h"

namespace {

// Makes the key for comparing names without regard to case. The lambda takes an unsigned char
// because std::tolower is undefined for a negative value other than EOF, which a plain char can
// hold.
std::string Lower(std::string_view text)
{
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    return lower;
}

TEST(SemiGlobalGroupList, EveryIdIsTheHashOfItsName)
{
    const auto groups = tables::SemiGlobalGroups();
    ASSERT_EQ(groups.size(), 142u);
    for (const auto& group : groups)
        EXPECT_EQ(group.groupId, CUtil::GroupIdFromName(group.name)) << group.name;
}

TEST(SemiGlobalGroupList, HoldsTheCountsInTheOrderOfConstruction)
{
    const auto groups = tables::SemiGlobalGroups();
    std::uint32_t total = 0;
    std::set<std::uint32_t> ids;
    for (std::size_t i = 0; i < groups.size(); ++i) {
        total += groups[i].labelCount;
        // The insert reports false for an id already in the set, so two groups sharing an id fail
        // here.
        EXPECT_TRUE(ids.insert(groups[i].groupId).second) << groups[i].name;
        EXPECT_GE(groups[i].labelCount, 1u);
        EXPECT_LE(groups[i].labelCount, 1335u);
        // Compared in lower case, so that "Aspiration_CoolShadesGlobals" precedes "AspirationsHatGlobals".
        if (i > 0) {
            // Strictly less also rejects names that differ in case alone. Lowering decides where
            // "juicerglobals" goes: in plain byte order 'j' (0x6A) would put it after
            // "WishingWellGlobals", but lowered it stands before "KegGlobals".
            EXPECT_LT(Lower(groups[i - 1].name), Lower(groups[i].name)) << groups[i].name;
        }
    }
    EXPECT_EQ(total, 9628u);
    EXPECT_EQ(groups.front().name, "Accessory_Globals");
    EXPECT_EQ(groups.back().name, "WishingWellGlobals");
    // An absent name gives 0, which no listed group can have, since the loop above demands at
    // least one label.
    auto count = [&](std::string_view name) {
        const auto found = std::find_if(groups.begin(), groups.end(), [&](const auto& g) { return g.name == name; });
        return found == groups.end() ? 0u : found->labelCount;
    };
    EXPECT_EQ(count("PersonGlobals"), 1335u);
    EXPECT_EQ(count("KegGlobals"), 1u);
    EXPECT_EQ(count("EffectHolderGlobals"), 1u);
    EXPECT_EQ(count("juicerglobals"), 34u);
}

TEST(SemiGlobalGroupList, LeavesOutTheGroupsThatHaveNoTable)
{
    std::set<std::uint32_t> ids;
    for (const auto& group : tables::SemiGlobalGroups())
        ids.insert(group.groupId);
    for (const char* name : {"Global", "CarGlobalsNew", "EaselGlobals", "FoodStandGlobals", "HotelDeskGlobals",
                             "LightGlobals", "MailBoxGlobals", "PoolTable_Globals", "SoccerNetGlobal",
                             "TableMassageGlobals", "TableTeaGlobals", "WalkSignGlobals", "WeatherGlobals"})
        EXPECT_EQ(ids.count(CUtil::GroupIdFromName(name)), 0u) << name;
    // Pins the hash itself. The loop above would also pass if GroupIdFromName returned wrong
    // values that happen to match no group.
    EXPECT_EQ(CUtil::GroupIdFromName("Global"), 0x7FD46CD0u);
    for (std::uint32_t id : {0xFFFFFFFFu, 0x1C050000u, 0xE86B1EEFu, 0u})
        EXPECT_EQ(ids.count(id), 0u);
}

TEST(SemiGlobalGroupList, KnownRecordsLieInsideTheirGroups)
{
    const auto groups = tables::SemiGlobalGroups();
    ASSERT_EQ(tables::SemiBHavKnownRecords().size(), 7u);
    for (const auto& known : tables::SemiBHavKnownRecords()) {
        const auto group =
            std::find_if(groups.begin(), groups.end(), [&](const auto& g) { return g.groupId == known.groupId; });
        ASSERT_NE(group, groups.end()) << known.label;
        EXPECT_GE(known.treeId, 0x2000u);
        // Tree ids count from 0x2000, so the difference is the label's position: a group with 2
        // labels accepts 0x2000 and 0x2001 and refuses 0x2002.
        EXPECT_LT(known.treeId - 0x2000u, group->labelCount) << known.label;
        EXPECT_LE(known.argumentCount, 10u);
    }
}

TEST(WantNames, AreTheListedNamesInGuidOrder)
{
    const auto names = tables::BuiltInWantNames();
    ASSERT_EQ(names.size(), 749u);
    EXPECT_EQ(names.front(), "Meet");
    EXPECT_EQ(names.back(), "Dine Out");

    std::vector<std::string_view> finalBlank;
    // The blank at the end belongs to the name. Trimming the names would empty this list, and
    // moving one would change its order.
    for (const auto name : names)
        if (name.ends_with(' '))
            finalBlank.push_back(name);
    const std::vector<std::string_view> expectedFinalBlank{
        "Be Talked to by ",   "Sim Goes To College ", "Find Own Place ",  "Be Played With by ",
        "Graduate with the $career ", "Be Best Friends with ", "Graduate With Honors ", "Death of ",
        "Be Rejected for an Engagement by ", "Be Tickled by ", "Eat $int good Food $object "};
    EXPECT_EQ(finalBlank, expectedFinalBlank);

    // Counts names that contain the part, so totals overlap: the 40 for "$int" include the 3 with
    // "$$int", and the 7 for "$category" include the one with "$categorys".
    auto countWith = [&](std::string_view part) {
        return std::count_if(names.begin(), names.end(), [&](std::string_view n) { return n.find(part) != n.npos; });
    };
    EXPECT_EQ(countWith("$int"), 40);
    EXPECT_EQ(countWith("$$int"), 3);
    EXPECT_EQ(countWith("$skill"), 16);
    EXPECT_EQ(countWith("$career"), 16);
    EXPECT_EQ(countWith("$category"), 7);
    EXPECT_EQ(countWith("$categorys"), 1);
    EXPECT_EQ(countWith("$object"), 3);
    EXPECT_EQ(countWith("%eventSim"), 5);
    // Compared whole, because the shorter text is the start of the longer one and a search for the
    // part would count both.
    EXPECT_EQ(std::count(names.begin(), names.end(), "NON TRIGGERABLE DO NOT HOOK UP") +
                  std::count(names.begin(), names.end(), "NON TRIGGERABLE DO"),
              10);
    EXPECT_EQ(countWith("\""), 0);
}

TEST(WantNames, KnownRowsFollowTheListInGuidOrder)
{
    const auto names = tables::BuiltInWantNames();
    const auto known = tables::WantKnownRows();
    ASSERT_EQ(known.size(), 10u);
    std::size_t previous = 0;
    for (std::size_t i = 0; i < known.size(); ++i) {
        const auto at = std::find(names.begin(), names.end(), known[i].name);
        ASSERT_NE(at, names.end()) << known[i].name;
        // A name listed twice would leave its position in doubt, since the find above stops at the
        // first.
        EXPECT_EQ(std::count(names.begin(), names.end(), known[i].name), 1) << known[i].name;
        const auto index = static_cast<std::size_t>(at - names.begin());
        if (i > 0) {
            EXPECT_GT(index, previous) << known[i].name;
            EXPECT_GT(known[i].guid, known[i - 1].guid) << known[i].name;
        }
        previous = index;
        EXPECT_LE(known[i].argumentKind, 5u);
    }
}

TEST(TypeNameTable, KeepsItsRowOrder)
{
    const auto& rows = tables::TypeNameTable;
    ASSERT_EQ(rows.size(), 19u);
    EXPECT_EQ(rows[0].name, "AGED");
    EXPECT_EQ(rows[0].typeId, 0xAC598EACu);
    EXPECT_EQ(rows[9].name, "IMG");
    EXPECT_EQ(rows[9].typeId, 0x856DDBACu);
    EXPECT_EQ(rows[14].name, "STR");
    EXPECT_EQ(rows[14].typeId, 0x53545223u);
    EXPECT_EQ(rows[15].name, "TRCN");
    EXPECT_EQ(rows[16].name, "TPRP");
    EXPECT_EQ(rows[18].name, "XSTN");
    EXPECT_EQ(rows[18].typeId, 0x4C158081u);
    for (const auto& row : rows) {
        EXPECT_TRUE(row.name.size() == 3 || row.name.size() == 4) << row.name;
        // Where the id spells the name (BHAV, OBJf), the two agree.
        if (row.name.size() == 4 && row.typeId >> 24 == static_cast<unsigned char>(row.name[0])) {
            // Applies only when the id's top byte is the first letter: a name "OBJf" with id
            // 0x4F424A66 must end in 0x66, 'f'. "AGED" is skipped because its id starts with 0xAC.
            EXPECT_EQ(row.typeId & 0xFF, static_cast<unsigned char>(row.name[3])) << row.name;
        }
    }
}

} // namespace
