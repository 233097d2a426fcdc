#pragma once
// Where the flow lines of a behaviour tree go over the instruction grid's link column: every
// instruction sends its true and its false link down a lane of its own (instruction i takes
// lane (i mod 10) + 1, both links on the same lane number), leaves its row at a fixed height,
// runs down or up the lane and turns back to the column's left edge at the target's row, where
// a diamond marks it. A jump out of the tree (an exit, or a target past the last instruction)
// is a short stub. The widget only draws what this class returns, so every rule is tested here.

#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

namespace app {

struct LinkSegment {
    int x1 = 0;
    int y1 = 0;
    int x2 = 0;
    int y2 = 0;
    bool isTrue = true; // the true link's pen, else the false link's
    bool arrow = false; // the arrow pen: a square start and a diamond at (x2, y2)
    bool operator==(const LinkSegment&) const = default;
};

// The stored targets of one instruction; none where the record could not be read.
struct LinkTargets {
    std::optional<std::uint16_t> trueTarget;
    std::optional<std::uint16_t> falseTarget;
};

// The link column as the view shows it, in the coordinates the lines are drawn in.
struct LinkView {
    int x0 = 0;   // the column's left edge + 3
    int yTop = 0; // just under the title row
    int yBot = 0; // just above the view's bottom edge
    // The instructions whose link cell is in view, from firstVisible on: each cell's top and
    // bottom (top + height - 1).
    int firstVisible = 0;
    std::vector<std::pair<int, int>> cells;
};

class BhavLinkGeometry {
public:
    static constexpr int kStubLength = 40;
    static constexpr int kNarrowestColumn = 49;
    static constexpr int kColumnInset = 3;
    static constexpr int kLaneCount = 10;

    // (i mod 10) + 1.
    static int LaneOf(int instruction);
    // A true link's lane lies floor(3.3 k) right of x0, a false link's 2 k.
    static int LaneOffset(bool isTrue, int lane);
    // Lines are drawn only while the link column is at least 49 pixels wide and shows with its
    // right edge inside the view (viewRight: one past the view's last pixel).
    static bool ColumnInView(int columnLeft, int columnWidth, int viewRight);

    explicit BhavLinkGeometry(LinkView view) : m_view(std::move(view)) {}

    // One link from source to target in a tree of count instructions (all three unsigned
    // 16-bit), appended in drawing order; nothing when no part of it is in view.
    void AddLink(std::uint16_t source, std::uint16_t target, std::uint16_t count, bool isTrue, int lane,
                 std::vector<LinkSegment>& out) const;
    // Every link of the tree: instruction i's true link, then its false link, on lane LaneOf(i).
    std::vector<LinkSegment> TreeLinks(std::span<const LinkTargets> tree) const;
    // The same for a tree of count instructions whose targets targetsOf(i) gives.
    template <typename TargetsOf>
    std::vector<LinkSegment> TreeLinks(std::uint16_t count, TargetsOf targetsOf) const
    {
        std::vector<LinkSegment> out;
        for (int i = 0; i < count; ++i) {
            const auto source = static_cast<std::uint16_t>(i);
            const LinkTargets targets = targetsOf(i);
            const int lane = i % kLaneCount + 1;
            if (targets.trueTarget && MayShow(source, *targets.trueTarget, count))
                AddLink(source, *targets.trueTarget, count, true, lane, out);
            if (targets.falseTarget && MayShow(source, *targets.falseTarget, count))
                AddLink(source, *targets.falseTarget, count, false, lane, out);
        }
        return out;
    }
    // The links to draw for the same pixels, in their order: a segment that comes again later
    // is kept at its last place only, as its pen's opaque colour covers whatever the earlier
    // drawing left. A long tree whose instructions below the view jump above it (a byte
    // format's exits FD to FF are instructions there) crosses the view once per instruction,
    // on its twenty lanes: tens of thousands of lines for twenty.
    static std::vector<LinkSegment> LastDrawings(std::span<const LinkSegment> links);

private:
    bool InView(std::uint16_t instruction) const
    {
        return instruction >= m_view.firstVisible &&
               instruction - m_view.firstVisible < static_cast<int>(m_view.cells.size());
    }
    // False for a link of which nothing is in view, found without working out its lines: most
    // links of a long tree lie wholly above or below the view.
    bool MayShow(std::uint16_t source, std::uint16_t target, std::uint16_t count) const
    {
        if (InView(source))
            return true;
        return target < count && (InView(target) || (source < m_view.firstVisible) != (target < m_view.firstVisible));
    }
    const std::pair<int, int>& Cell(std::uint16_t instruction) const;

    LinkView m_view;
};

} // namespace app
