#pragma once
// The geometry of the frames' splitters and tab windows, as plain arithmetic: a fixed pane
// keeps its size and the other takes what is left (never less than nothing); a proportional
// splitter keeps the ratio the user dragged it to through every resize; a tab window puts its
// strip above or below its page area.

#include <QRect>

#include <utility>

namespace app {

// Between two panes: the bar and the panes' borders.
inline constexpr int kSplitGap = 6;

// The lengths of the two panes of a fixed-pane splitter of the given total length.
std::pair<int, int> FixedSplitSizes(int total, int fixedPane, int fixedSize);

// A proportional splitter's first pane across resizes.
class SplitRatio {
public:
    explicit SplitRatio(double ratio = 0.5) : m_ratio(ratio) {}
    void SetRatio(double ratio) { m_ratio = ratio; }
    double Ratio() const { return m_ratio; }
    // The user moved the bar: the ratio follows at the next resize.
    void MarkDrag() { m_dragPending = true; }
    // The first pane's length for a new total, given its length now.
    int FirstSize(int newTotal, int currentFirst);

private:
    double m_ratio;
    int m_lastTotal = -1;
    bool m_dragPending = false;
};

enum class StripPlacement { Top, Bottom, Hidden };

struct TabAreas {
    QRect strip; // empty when hidden
    QRect page;
};
// stripHeight: what the strip needs around a page area one pixel high. framedPage: the page
// keeps a 2-pixel margin (all pages but splitters and pages with their own edge).
TabAreas TabWindowAreas(const QRect& client, int stripHeight, StripPlacement placement, bool framedPage);

} // namespace app
