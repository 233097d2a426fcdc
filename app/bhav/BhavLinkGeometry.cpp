#include "app/bhav/BhavLinkGeometry.h"

#include <algorithm>
#include <functional>
#include <unordered_set>

namespace app {
namespace {

// Heights below a source cell's top where a link leaves it, and above a target cell's bottom
// where it arrives.
constexpr int kTrueStart = 10;
constexpr int kTrueArrival = 30;
constexpr int kFalseStart = 40;
constexpr int kFalseArrival = 20;

} // namespace

int BhavLinkGeometry::LaneOf(int instruction)
{
    return instruction % kLaneCount + 1;
}

int BhavLinkGeometry::LaneOffset(bool isTrue, int lane)
{
    // 3.3 k in double precision, its integer part: 3, 6, 9, 13, 16, 19, 23, 26, 29, 33.
    return isTrue ? static_cast<int>(3.3 * lane) : 2 * lane;
}

bool BhavLinkGeometry::ColumnInView(int columnLeft, int columnWidth, int viewRight)
{
    // The cell's right edge is its last pixel; the column must show and end inside the view.
    const int right = columnLeft + columnWidth - 1;
    return columnWidth >= kNarrowestColumn && right >= 0 && right < viewRight;
}

const std::pair<int, int>& BhavLinkGeometry::Cell(std::uint16_t instruction) const
{
    return m_view.cells[static_cast<std::size_t>(instruction - m_view.firstVisible)];
}

void BhavLinkGeometry::AddLink(std::uint16_t source, std::uint16_t target, std::uint16_t count, bool isTrue, int lane,
                               std::vector<LinkSegment>& out) const
{
    const int x0 = m_view.x0;
    const int xv = x0 + LaneOffset(isTrue, lane);
    const int arrival = isTrue ? kTrueArrival : kFalseArrival;
    const bool leaves = target >= count; // an exit, or an index past the last instruction
    const bool targetInView = !leaves && InView(target);
    auto line = [&](int x1, int y1, int x2, int y2, bool arrow) { out.push_back({x1, y1, x2, y2, isTrue, arrow}); };

    if (InView(source)) {
        const int y0 = Cell(source).first + (isTrue ? kTrueStart : kFalseStart);
        if (leaves) {
            line(x0, y0, x0 + kStubLength, y0, true);
            return;
        }
        line(x0, y0, xv, y0, false);
        const int yE = targetInView ? Cell(target).second - arrival : target > source ? m_view.yBot : m_view.yTop;
        line(xv, y0, xv, yE, false);
        if (targetInView)
            line(xv, yE, x0, yE, true);
        return;
    }
    if (leaves)
        return;
    if (targetInView) {
        const int yS = target < source ? m_view.yBot : m_view.yTop;
        const int yE = Cell(target).second - arrival;
        line(xv, yS, xv, yE, false);
        line(xv, yE, x0, yE, true);
        return;
    }
    // Neither end in view: the lane crosses the view only when the ends lie on either side.
    if (m_view.cells.empty())
        return;
    const int first = m_view.firstVisible;
    const bool sourceAbove = source < first;
    const bool targetAbove = target < first;
    if (sourceAbove != targetAbove)
        line(xv, m_view.yTop, xv, m_view.yBot, false);
}

std::vector<LinkSegment> BhavLinkGeometry::TreeLinks(std::span<const LinkTargets> tree) const
{
    return TreeLinks(static_cast<std::uint16_t>(tree.size()),
                     [&tree](int i) { return tree[static_cast<std::size_t>(i)]; });
}

std::vector<LinkSegment> BhavLinkGeometry::LastDrawings(std::span<const LinkSegment> links)
{
    struct Hash {
        std::size_t operator()(const LinkSegment& s) const noexcept
        {
            std::size_t h = std::hash<int>{}(s.x1);
            for (const int v : {s.y1, s.x2, s.y2, int{s.isTrue} * 2 + int{s.arrow}})
                h = h * 1000003u ^ std::hash<int>{}(v);
            return h;
        }
    };
    std::unordered_set<LinkSegment, Hash> drawnLater;
    drawnLater.reserve(links.size());
    std::vector<LinkSegment> kept;
    for (auto link = links.rbegin(); link != links.rend(); ++link)
        if (drawnLater.insert(*link).second)
            kept.push_back(*link);
    std::reverse(kept.begin(), kept.end());
    return kept;
}

} // namespace app
