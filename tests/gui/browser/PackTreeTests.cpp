// The package tree's model: which category a group goes under, the category rows of an index
// walk, and the texts of the tree's nodes.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "app/browser/PackTree.h"
#include "resources/NameData.h"
#include "resources/PackMap.h"
#include "tests/gui/TestApplication.h"

namespace {

using namespace app;

constexpr std::uint32_t kKeg = 0x7F38969E;       // a semi-global group the program names
constexpr std::uint32_t kKegObject = 0x7F000001; // an object group whose semi-global group is kKeg
constexpr std::uint32_t kStranger = 0x7F000002;  // a group nobody knows

class PackTreeTest : public testsupport::GuiProfileTest {
protected:
    void SetUp() override
    {
        GuiProfileTest::SetUp();
        std::filesystem::create_directories(Path("data"));
        Write(kGroupSemiGlobalFile, "group-semiglobal", "0x7F000001\t0x7F38969E\n");
        Write(kGroupObjectNamesFile, "group-object-names", "0x7F000001\tKeg\n");
        PackMap::BuildNameMaps();
    }
    void TearDown() override
    {
        PackMap::ReleaseMaps();
        GuiProfileTest::TearDown();
    }
    void Write(const std::string& file, const std::string& table, const std::string& rows)
    {
        std::ofstream(Path("data/" + file), std::ios::binary) << "MORVEK-GAMEDATA\t1\t" << table << "\n" << rows;
    }
};

TEST_F(PackTreeTest, EachGroupGoesUnderItsCategory)
{
    struct Case {
        std::uint32_t group;
        std::uint32_t packageSemiGlobal;
        std::uint32_t category;
    };
    const Case cases[] = {
        {kLocalGroup, kKeg, kKeg},             // the package's own group: its semi-global group
        {kLocalGroup, 0, kLocalGroup},         // without one: itself
        {kGlobalGroup, kKeg, kGlobalGroup},
        {kKeg, 0, kKeg},                       // a named group: itself
        {kKegObject, 0, kKeg},                 // a group with a semi-global group: that one
        {kStranger, kKeg, kUnknownCategory},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ResolveCategory(c.group, c.packageSemiGlobal), c.category) << std::hex << c.group;
}

TEST_F(PackTreeTest, AGroupSeenUnderManyTypesIsCollectedOnce)
{
    CategoryCollector collector(kKeg);
    for (const std::uint32_t group : {kKegObject, kStranger, kKegObject, kLocalGroup, 0x7F000003u, kKegObject, kKeg})
        collector.Add(group);
    const auto& rows = collector.Rows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].category, kKeg);
    EXPECT_EQ(rows[0].groups, (std::vector<std::uint32_t>{kKegObject, kLocalGroup, kKeg}));
    EXPECT_EQ(rows[1].category, kUnknownCategory);
    EXPECT_EQ(rows[1].groups, (std::vector<std::uint32_t>{kStranger, 0x7F000003u}));
}

TEST_F(PackTreeTest, NodesSayWhatTheyHold)
{
    EXPECT_EQ(CategoryNodeText({kUnknownCategory, {kStranger, 5}}), "Unknown Group (2)");
    EXPECT_EQ(CategoryNodeText({kKeg, {kKegObject}}), "KegGlobals (0x7F38969E) (1)");
    EXPECT_EQ(CategoryNodeText({0x7F0000AA, {1}}), "Unknown Group (0x7F0000AA) (1)");

    struct Case {
        std::uint32_t group;
        const char* packageName;
        const char* text;
    };
    const Case cases[] = {
        {kKegObject, "", "Keg (0x7F000001)"},
        {kLocalGroup, "Keg Stand", "Keg Stand (0xFFFFFFFF)"},
        {kKeg, "", "*KegGlobals (0x7F38969E)"},
        {kStranger, "Keg Stand", "Unknown Group (0x7F000002)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GroupNodeText(c.group, c.packageName), c.text) << std::hex << c.group;

    EXPECT_EQ(AllEntriesNodeText(12), "*All Groups (12)");
    EXPECT_EQ(TypeNodeText(0x42484156, 3), PackMap::FormatTypeName(0x42484156) + " (3)");
    EXPECT_EQ(TypeNodeText(0x12345678, 1), "Unknown Type (1)");
}

TEST_F(PackTreeTest, TypeNodesAreReusedByTypeAndNewOnesAdded)
{
    constexpr std::uint32_t BHAV = 0x42484156, STR = 0x53545223, BCON = 0x42434F4E;
    const auto updates = MergeTypeNodes({BHAV, STR}, {{STR, 2}, {BCON, 1}, {BHAV, 5}});
    ASSERT_EQ(updates.size(), 3u);
    EXPECT_EQ(updates[0].child, 1u);
    EXPECT_EQ(updates[0].type, STR);
    EXPECT_EQ(updates[1].child, 2u) << "a type the node did not have goes at the end";
    EXPECT_EQ(updates[2].child, 0u);
    EXPECT_EQ(updates[2].text, TypeNodeText(BHAV, 5));
    EXPECT_TRUE(MergeTypeNodes({BHAV}, {}).empty());
}

} // namespace
