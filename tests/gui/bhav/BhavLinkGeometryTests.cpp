// The flow lines' geometry: lanes and their offsets, the links between rows in view, the stubs
// of exits, links clipped where one end is out of view, links with both ends out of view, and
// when the link column allows lines at all.
#include "app/bhav/BhavLinkGeometry.h"
#include "tests/gui/bhav/LinkSegmentPrint.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using app::BhavLinkGeometry;
using app::LinkSegment;

// Instructions 5 to 14 in view, 50 pixels each from y 0; the link column's x0 is 583.
constexpr int kX0 = 583;
constexpr int kTop = 1;
constexpr int kBottom = 500;

app::LinkView View()
{
    app::LinkView view{kX0, kTop, kBottom, 5, {}};
    for (int i = 5; i <= 14; ++i)
        view.cells.emplace_back(50 * (i - 5), 50 * (i - 5) + 49);
    return view;
}

LinkSegment Plain(int x1, int y1, int x2, int y2, bool isTrue = true)
{
    return {x1, y1, x2, y2, isTrue, false};
}
LinkSegment Arrow(int x1, int y1, int x2, int y2, bool isTrue = true)
{
    return {x1, y1, x2, y2, isTrue, true};
}

TEST(BhavLinkGeometry, LanesRepeatEveryTenInstructionsAndEachKindHasItsOffsets)
{
    std::vector<int> lanes;
    for (const int i : {0, 1, 9, 10, 11, 19, 20, 65534})
        lanes.push_back(BhavLinkGeometry::LaneOf(i));
    EXPECT_EQ(lanes, (std::vector<int>{1, 2, 10, 1, 2, 10, 1, 5}));
    std::vector<int> trueOffsets;
    std::vector<int> falseOffsets;
    for (int k = 1; k <= 10; ++k) {
        trueOffsets.push_back(BhavLinkGeometry::LaneOffset(true, k));
        falseOffsets.push_back(BhavLinkGeometry::LaneOffset(false, k));
    }
    EXPECT_EQ(trueOffsets, (std::vector<int>{3, 6, 9, 13, 16, 19, 23, 26, 29, 33}));
    EXPECT_EQ(falseOffsets, (std::vector<int>{2, 4, 6, 8, 10, 12, 14, 16, 18, 20}));
}

struct LinkCase {
    std::string what;
    std::uint16_t source;
    std::uint16_t target;
    std::uint16_t count;
    bool isTrue;
    std::vector<LinkSegment> expected;
};

TEST(BhavLinkGeometry, EachLinkIsDrawnAsTheViewShowsItsEnds)
{
    // Instruction i in view has its cell from 50 (i - 5) to 50 (i - 5) + 49. Lane 7 (instruction
    // 6): true at x0 + 23, false at x0 + 14; lane 9 (instruction 8): x0 + 29; lane 10: x0 + 33.
    const std::vector<LinkCase> cases = {
        {"down to a row in view", 6, 8, 20, true,
         {Plain(kX0, 60, 606, 60), Plain(606, 60, 606, 169), Arrow(606, 169, kX0, 169)}},
        {"the false link of the same rows", 6, 8, 20, false,
         {Plain(kX0, 90, 597, 90, false), Plain(597, 90, 597, 179, false), Arrow(597, 179, kX0, 179, false)}},
        {"up to a row in view", 8, 6, 20, true,
         {Plain(kX0, 160, 612, 160), Plain(612, 160, 612, 69), Arrow(612, 69, kX0, 69)}},
        {"to itself", 9, 9, 20, true,
         {Plain(kX0, 210, 616, 210), Plain(616, 210, 616, 219), Arrow(616, 219, kX0, 219)}},
        {"to itself, false", 9, 9, 20, false,
         {Plain(kX0, 240, 603, 240, false), Plain(603, 240, 603, 229, false), Arrow(603, 229, kX0, 229, false)}},
        {"return true", 7, 0xFFFD, 20, true, {Arrow(kX0, 110, kX0 + 40, 110)}},
        {"return false", 7, 0xFFFE, 20, false, {Arrow(kX0, 140, kX0 + 40, 140, false)}},
        {"an error exit", 7, 0xFFFC, 20, true, {Arrow(kX0, 110, kX0 + 40, 110)}},
        {"a byte format's exit", 7, 0xFE, 20, true, {Arrow(kX0, 110, kX0 + 40, 110)}},
        {"the instruction count itself", 7, 20, 20, true, {Arrow(kX0, 110, kX0 + 40, 110)}},
        {"past the instruction count", 7, 300, 20, false, {Arrow(kX0, 140, kX0 + 40, 140, false)}},
        {"down out of view: clipped at the bottom, no arrow", 12, 40, 50, true,
         {Plain(kX0, 360, 592, 360), Plain(592, 360, 592, kBottom)}},
        {"up out of view: clipped at the top, no arrow", 12, 2, 50, false,
         {Plain(kX0, 390, 589, 390, false), Plain(589, 390, 589, kTop, false)}},
        {"from above the view", 2, 7, 20, true, {Plain(592, kTop, 592, 119), Arrow(592, 119, kX0, 119)}},
        {"from below the view", 30, 7, 40, false,
         {Plain(585, kBottom, 585, 129, false), Arrow(585, 129, kX0, 129, false)}},
        {"an exit from out of view", 30, 0xFFFD, 40, true, {}},
        {"past the count from out of view", 2, 40, 40, true, {}},
        {"from above to below: the lane crosses the view", 2, 30, 40, true, {Plain(592, kTop, 592, kBottom)}},
        {"from below to above", 30, 2, 40, false, {Plain(585, kTop, 585, kBottom, false)}},
        {"both ends above", 1, 3, 40, true, {}},
        {"both ends below", 20, 38, 40, true, {}},
        {"both ends out of view, ends beyond the rows shown", 65533, 1, 65535, true,
         {Plain(kX0 + 13, kTop, kX0 + 13, kBottom)}},
    };
    const BhavLinkGeometry geometry(View());
    for (const LinkCase& c : cases) {
        std::vector<LinkSegment> out;
        geometry.AddLink(c.source, c.target, c.count, c.isTrue, BhavLinkGeometry::LaneOf(c.source), out);
        EXPECT_EQ(out, c.expected) << c.what;
    }
}

TEST(BhavLinkGeometry, AViewWithoutRowsCarriesNoLines)
{
    const BhavLinkGeometry geometry(app::LinkView{kX0, kTop, kBottom, 0, {}});
    std::vector<LinkSegment> out;
    geometry.AddLink(0, 1, 2, true, 1, out);
    geometry.AddLink(1, 0, 2, false, 2, out);
    geometry.AddLink(0, 0xFFFD, 2, true, 1, out);
    EXPECT_TRUE(out.empty());
}

TEST(BhavLinkGeometry, TheTreesLinksTakeEachInstructionsLaneTrueBeforeFalse)
{
    // Instructions 0 to 11; 10 and 11 are in view with 5 to 9 (rows of View()), 10 on lane 1.
    std::vector<app::LinkTargets> tree(12);
    for (std::size_t i = 0; i < tree.size(); ++i)
        tree[i] = {static_cast<std::uint16_t>(i + 1), static_cast<std::uint16_t>(0xFFFE)};
    tree[3] = {std::nullopt, std::nullopt}; // a record that could not be read draws nothing
    const std::vector<LinkSegment> links = BhavLinkGeometry(View()).TreeLinks(tree);
    std::vector<LinkSegment> laneOne;
    for (const LinkSegment& s : links)
        if (s.x1 == kX0 + 3 || s.x2 == kX0 + 3 || s.y1 == 290)
            laneOne.push_back(s);
    const std::vector<LinkSegment> expected = {Plain(kX0, 260, kX0 + 3, 260), Plain(kX0 + 3, 260, kX0 + 3, 319),
                                               Arrow(kX0 + 3, 319, kX0, 319), Arrow(kX0, 290, kX0 + 40, 290, false)};
    EXPECT_EQ(laneOne, expected) << "instruction 10 is back on lane 1: its true link to 11 and its false exit";
    // 4 -> 5 arrives in view from above; 0..2 lie wholly above; 3 has no targets; 5..9 each a
    // link and a stub; 11 -> 12 is past the count: a stub like its false exit.
    EXPECT_EQ(links.size(), 2u + 5 * 4 + 4 + 2);
    EXPECT_EQ(links.front(), Plain(kX0 + 16, kTop, kX0 + 16, 49 - 30)) << "4 -> 5 on lane 5";
}

TEST(BhavLinkGeometry, ASegmentThatComesAgainIsDrawnAtItsLastPlaceOnly)
{
    const LinkSegment a = Plain(kX0 + 6, kTop, kX0 + 6, kBottom);
    const LinkSegment b = Plain(kX0 + 6, kTop, kX0 + 6, kBottom, false); // a's place, the false pen
    const LinkSegment c = Arrow(kX0, 110, kX0 + 40, 110);
    const LinkSegment d = Plain(kX0, 110, kX0 + 40, 110); // c's place without the arrow
    struct Case {
        std::string what;
        std::vector<LinkSegment> links;
        std::vector<LinkSegment> drawn;
    };
    const std::vector<Case> cases = {
        {"none", {}, {}},
        {"each once: as given", {a, b, c, d}, {a, b, c, d}},
        {"another pen at the same place is drawn over again", {a, b, a}, {b, a}},
        {"runs of the same two", {a, b, a, b, a, b}, {a, b}},
        {"the same segment in a row", {c, c, c, d}, {c, d}},
        {"the first drawn last again", {a, c, d, b, a}, {c, d, b, a}},
    };
    for (const Case& test : cases)
        EXPECT_EQ(BhavLinkGeometry::LastDrawings(test.links), test.drawn) << test.what;
}

// 65,535 instructions all jumping to instruction 0, above the view: the lines in view, then
// every instruction below crossing on its lane, as the last ten alone cross.
TEST(BhavLinkGeometry, ALongTreeCrossingTheViewDrawsEachLaneOnce)
{
    std::vector<app::LinkTargets> tree(65535, app::LinkTargets{std::uint16_t{0}, std::uint16_t{0}});
    const BhavLinkGeometry geometry(View());
    const std::vector<LinkSegment> links = geometry.TreeLinks(tree);
    for (std::size_t i = 15; i + 10 < tree.size(); ++i)
        tree[i] = {std::nullopt, std::nullopt};
    const std::vector<LinkSegment> lastTen = geometry.TreeLinks(tree);
    ASSERT_EQ(lastTen.size(), 10 * 4 + 10 * 2u) << "two segments up per link of a row in view, one crossing per lane";
    EXPECT_EQ(BhavLinkGeometry::LastDrawings(links), lastTen);
}

TEST(BhavLinkGeometry, LinesNeedTheWholeLinkColumnInViewAndAtLeast49PixelsOfIt)
{
    struct Case {
        int left, width, viewRight;
        bool drawn;
    };
    const Case cases[] = {
        {580, 50, 1000, true},  {580, 49, 1000, true},  {580, 48, 1000, false}, {580, 50, 630, true},
        {580, 50, 629, false},  {580, 50, 600, false},  {-60, 50, 600, false},  {-10, 50, 600, true},
        {700, 50, 600, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BhavLinkGeometry::ColumnInView(c.left, c.width, c.viewRight), c.drawn)
            << c.left << " " << c.width << " " << c.viewRight;
}

} // namespace
