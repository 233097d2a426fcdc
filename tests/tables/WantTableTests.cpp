/*
 * Checks the table of wants, which is loaded from a tab-separated file and searched by GUID. Each
 * test writes rows from the shared fixture, changed or not, loads them and looks at the report,
 * the table and the look-ups. A row may leave its name empty and then takes the next built-in name
 * in order, so a row too many or too few shifts the names of those after it. Unlike semi-global
 * labels, the wants are accepted whole or not at all, and a refused load also drops the table
 * loaded before.
 */
#include <gtest/gtest.h>

#include "tests/support/DataFolderTest.h"
#include "tests/support/WantFixture.h"

#include <cstdio>
#include <QTemporaryDir>

#include <algorithm>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "core/util/CUtilFormat.h"
#include "core/files/GameData.h"
#include "platform/DataFolder.h"
#include "tables/WantTable.h"

namespace {

using testsupport::FixtureRow;
using testsupport::FixtureRows;
using testsupport::kNamedAfter;

class WantTableTest : public testsupport::DataFolderTest {
protected:
    // Loading once the file is gone empties the shared table, so the wants of one test are not
    // found by the next.
    void Forget() override
    {
        std::remove(Path().c_str());
        tables::LoadWantTable();
    }
    std::string Path() const { return FilePath(tables::kWantsFile); }
    void WriteText(const std::string& text) { WriteFile(tables::kWantsFile, text); }
    void Write(const std::vector<FixtureRow>& rows)
    {
        std::vector<gamedata::Row> lines;
        for (const auto& row : rows)
            lines.push_back({CUtil::FormatText("0x%08X", row.guid), row.kind, row.name});
        WriteText(gamedata::FormatTable(tables::kWantsTable, lines));
    }
};

TEST_F(WantTableTest, FindsWantsByGuid)
{
    Write(FixtureRows());
    const auto report = tables::LoadWantTable();
    ASSERT_TRUE(report.loaded) << report.error;
    EXPECT_EQ(report.error, "");
    // The reference below points into this list, so the result is kept in a variable and not used
    // as a temporary.
    const auto held = tables::WantNameTable();
    const auto& table = *held;
    ASSERT_EQ(table.size(), 763u);

    struct Case {
        std::uint32_t guid;
        std::size_t row;
        std::uint32_t kind;
        std::string name;
    };
    // Row 415 shows how the empty names are filled. Fourteen rows before it bring their own name,
    // so it takes built-in name 415 - 14 = 401.
    const Case cases[] = {
        {0x0D9ACDBC, 0, 1, "Meet"},
        {0x0D9ACDD3, 1, 1, "Marry"},
        {0xEFE81EE9, 762, 0, "Dine Out"},
        {0xED9ACDEC, 656, 1, "Death of "},
        {0x2DCA4468, 123, 4, "Reach $skill Level $int"},
        {0x2DB90E51, 100, 3, "Buy a $category"},
        {0x8DB94AB5, 391, 0, "Earn $$int"},
        {0x0DBE7E06, 29, 0, "NON TRIGGERABLE DO NOT HOOK UP"},
        {0x4DBE7E83, 198, 0, "NON TRIGGERABLE DO NOT HOOK UP"},
        {table[199].guid, 199, 0, "NON TRIGGERABLE DO"},
        {table[401].guid, 401, 1, "I am Sim 1"},
        {table[414].guid, 414, 1, "I am Sim 14"},
        {table[415].guid, 415, 0, std::string(tables::BuiltInWantNames()[401])},
    };
    for (const Case& c : cases) {
        const auto want = tables::FindWantByGuid(c.guid);
        ASSERT_TRUE(want) << std::hex << c.guid;
        // Compared with the table row as well as with the expected values, so a wrong row number
        // in a case shows too.
        EXPECT_EQ(want->guid, table[c.row].guid) << std::hex << c.guid;
        EXPECT_EQ(want->name, table[c.row].name) << std::hex << c.guid;
        EXPECT_EQ(want->guid, c.guid);
        EXPECT_EQ(want->argumentKind, c.kind) << c.name;
        EXPECT_EQ(want->name, c.name);
    }
    // Guards the look-up of row 5's GUID plus one below: if row 6 followed directly, that number
    // would be a real want.
    ASSERT_GT(table[6].guid - table[5].guid, 1u);
    // The first two lie one below the smallest and one above the largest GUID, where a search that
    // runs past an end of the table would show.
    for (std::uint32_t guid : {0x0D9ACDBBu, 0xEFE81EEAu, 0u, 0xFFFFFFFFu, table[5].guid + 1})
        EXPECT_FALSE(tables::FindWantByGuid(guid)) << std::hex << guid;
}

TEST_F(WantTableTest, AFileWithEveryNameWrittenOutLoadsAsTheShortForm)
{
    Write(FixtureRows());
    ASSERT_TRUE(tables::LoadWantTable().loaded);
    // A copy, because the second load replaces the table.
    const std::vector<tables::tagWantRec> shortForm = *tables::WantNameTable();

    // As written from the game's own list: GUID, kind and name on every row.
    auto rows = FixtureRows();
    // Moves on only at rows without a name, which is how the loader hands the built-in names out.
    std::size_t builtIn = 0;
    for (auto& row : rows)
        if (row.name.empty())
            row.name = std::string(tables::BuiltInWantNames()[builtIn++]);
    Write(rows);
    const auto report = tables::LoadWantTable();
    ASSERT_TRUE(report.loaded) << report.error;
    const auto table = *tables::WantNameTable();
    ASSERT_EQ(table.size(), shortForm.size());
    for (std::size_t r = 0; r < table.size(); ++r) {
        EXPECT_EQ(table[r].guid, shortForm[r].guid) << r;
        EXPECT_EQ(table[r].argumentKind, shortForm[r].argumentKind) << r;
        EXPECT_EQ(table[r].name, shortForm[r].name) << r;
    }
}

TEST_F(WantTableTest, WithoutTheFileNoWantIsFound)
{
    const auto report = tables::LoadWantTable();
    EXPECT_FALSE(report.fileFound);
    EXPECT_FALSE(report.loaded);
    EXPECT_EQ(report.error, "");
    EXPECT_EQ(report.Lines().at(0), "wants.tsv is not in " + report.folder + ": no wants are loaded.");
    EXPECT_TRUE(tables::WantNameTable()->empty());
    for (const auto& known : tables::WantKnownRows())
        EXPECT_FALSE(tables::FindWantByGuid(known.guid)) << known.name;
}

TEST_F(WantTableTest, RefusesInvalidDataWhole)
{
    using Edit = std::function<void(std::vector<FixtureRow>&)>;
    struct Case {
        const char* name;
        Edit edit;
        std::string errorPart;
    };
    const Case cases[] = {
        {"kind 6", [](auto& rows) { rows[10].kind = "6"; }, "line 12: argument kind 6 is above 5"},
        {"kind not a number", [](auto& rows) { rows[10].kind = "1 "; }, "the argument kind is not a decimal number"},
        {"a repeated GUID", [](auto& rows) { rows[11].guid = rows[10].guid; }, "ascending order without repeats"},
        {"two rows swapped", [](auto& rows) { std::swap(rows[10].guid, rows[11].guid); }, "does not follow"},
        {"a named row missing", [](auto& rows) { rows.erase(rows.begin() + 405); },
         "762 rows, 749 of them with a name the program knows"},
        {"an unnamed row missing", [](auto& rows) { rows.erase(rows.begin() + 300); },
         "762 rows, 748 of them with a name the program knows"},
        {"a row too many", [](auto& rows) { rows.push_back({0xFFFFFFF0, "0", "Extra"}); }, "764 rows"},
        {"an unnamed row too many", [](auto& rows) { rows.push_back({0xFFFFFFF0, "0", ""}); },
         "more rows without a name than the 749 built-in names"},
        {"a known name written wrongly", [](auto& rows) { rows[1].name = "Mary"; },
         "748 of them with a name the program knows, where the game has 763 wants and 749 known names (names it does "
         "not know: line 3 \"Mary\", line 403 \"I am Sim 1\""},
        // The counts still add up, but the built-in names land on the wrong GUIDs.
        {"a named row out of place",
         [](auto& rows) {
             // Row 2 no longer takes a built-in name, so row 3 gets the one meant for row 2, and
             // so on up to the blanked row, which evens the count out. Only the comparison with
             // known wants can notice this.
             rows[2].name = "I am Sim 1";
             rows[kNamedAfter + 1].name = "";
         },
         "the want 0x0D9E5BD8 is \"10 First WooHoos\" of kind 0 where the game has \"Fire\" of kind 0"},
        {"a known kind changed", [](auto& rows) { rows[0].kind = "0"; }, "\"Meet\" of kind 0 where the game has"},
        {"a known GUID missing", [](auto& rows) { rows[762].guid = 0xEFE81EEA; }, "0xEFE81EE9 \"Dine Out\" is missing"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Write(FixtureRows());
        // A valid table is loaded first, so that the empty table after the refusal shows it was
        // cleared and not just never filled.
        ASSERT_TRUE(tables::LoadWantTable().loaded);
        auto rows = FixtureRows();
        c.edit(rows);
        Write(rows);
        const auto report = tables::LoadWantTable();
        EXPECT_TRUE(report.fileFound);
        EXPECT_FALSE(report.loaded);
        EXPECT_NE(report.error.find(c.errorPart), std::string::npos) << report.error;
        EXPECT_TRUE(tables::WantNameTable()->empty()) << "nothing of the earlier load is kept";
        EXPECT_FALSE(tables::FindWantByGuid(0x0D9ACDBC));
    }
    WriteText("MORVEK-GAMEDATA\t1\twants\n0x0D9ACDBC\t1\n");
    EXPECT_NE(tables::LoadWantTable().error.find("3 fields separated by tabs are expected"), std::string::npos);
}

} // namespace
