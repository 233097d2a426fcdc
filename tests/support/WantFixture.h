#pragma once
// Want data that the want table accepts, for the tests that need wants loaded: the 763 rows
// with the GUIDs and kinds the table checks where it knows them, GUIDs spread evenly between,
// and fourteen named rows ("I am Sim 1" to 14) after built-in name 400.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "core/util/CUtilFormat.h"
#include "core/files/GameData.h"
#include "tables/WantTable.h"

namespace testsupport {

struct FixtureRow {
    std::uint32_t guid;
    std::string kind;
    std::string name; // empty: the next built-in name
};

inline constexpr std::size_t kNamedAfter = 400; // the fourteen "I am" rows follow this built-in name

// The 763 rows of valid want data: the known GUIDs where there are some, GUIDs spread evenly
// between those elsewhere, and fourteen named rows among the built-in ones.
inline std::vector<FixtureRow> FixtureRows()
{
    const auto names = tables::BuiltInWantNames();
    auto indexOf = [&](std::string_view name, std::size_t from = 0) {
        const auto start = names.begin() + static_cast<std::ptrdiff_t>(from);
        return static_cast<std::size_t>(std::find(start, names.end(), name) - names.begin());
    };
    auto row = [](std::size_t builtIn) { return builtIn + (builtIn > kNamedAfter ? 14 : 0); };
    const std::size_t eatObject = indexOf("Eat $object");
    // Row number -> GUID and kind.
    std::map<std::size_t, std::pair<std::uint32_t, std::uint32_t>> anchors{
        {row(indexOf("Meet")), {0x0D9ACDBC, 1}},
        {row(indexOf("Marry")), {0x0D9ACDD3, 1}},
        {row(indexOf("Fire")), {0x0D9E5BD8, 0}},
        {row(indexOf("NON TRIGGERABLE DO NOT HOOK UP")), {0x0DBE7E06, 0}},
        {row(indexOf("Buy a $category")), {0x2DB90E51, 3}},
        {row(indexOf("Reach $skill Level $int")), {0x2DCA4468, 4}},
        {row(eatObject), {0x4DBCC44C, 2}},
        {row(indexOf("NON TRIGGERABLE DO NOT HOOK UP", eatObject)), {0x4DBE7E83, 0}},
        {row(indexOf("Know %eventSim Trigger 2")), {0x6D9E69AF, 0}},
        {row(indexOf("Reach $career Level $int")), {0x6DCA4435, 5}},
        {row(indexOf("Earn $$int")), {0x8DB94AB5, 0}},
        {row(indexOf("Death of ")), {0xED9ACDEC, 1}},
        {row(indexOf("Dine Out")), {0xEFE81EE9, 0}},
    };
    EXPECT_EQ(anchors.rbegin()->first, 762u);

    std::vector<FixtureRow> rows(763);
    for (auto it = anchors.begin(); std::next(it) != anchors.end(); ++it) {
        const auto [from, low] = *it;
        const auto [to, high] = *std::next(it);
        for (std::size_t r = from; r < to; ++r)
            rows[r].guid = low.first + static_cast<std::uint32_t>((std::uint64_t{high.first - low.first} * (r - from)) /
                                                                   (to - from));
    }
    rows[762].guid = 0xEFE81EE9;
    std::size_t builtIn = 0;
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const bool named = r > kNamedAfter && r <= kNamedAfter + 14;
        if (named) {
            rows[r].name = CUtil::FormatText("I am Sim %u", static_cast<std::uint32_t>(r - kNamedAfter));
            rows[r].kind = "1";
            continue;
        }
        const std::string_view name = names[builtIn++];
        const auto anchor = anchors.find(r);
        rows[r].kind = anchor != anchors.end()              ? std::to_string(anchor->second.second)
                       : name.find("$skill") != name.npos    ? "4"
                       : name.find("$career") != name.npos   ? "5"
                       : name.find("$category") != name.npos ? "3"
                       : name.find("$object") != name.npos   ? "2"
                                                             : "0";
    }
    EXPECT_EQ(builtIn, 749u);
    return rows;
}


// The file's text, in the short form (names left empty where the program knows them).
inline std::string WantFileText(const std::vector<FixtureRow>& rows)
{
    std::vector<gamedata::Row> lines;
    for (const auto& row : rows)
        lines.push_back({CUtil::FormatText("0x%08X", row.guid), row.kind, row.name});
    return gamedata::FormatTable(tables::kWantsTable, lines);
}

} // namespace testsupport
