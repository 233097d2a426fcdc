/*
 * Computes pane lengths and rectangles without touching a widget; only SplitRatio keeps state from
 * one resize to the next.
 */
#include "app/layout/PaneGeometry.h"

#include <algorithm>

namespace app {

std::pair<int, int> FixedSplitSizes(int total, int fixedPane, int fixedSize)
{
    // A total of 20 with 30 fixed leaves 0 for the other pane, while the fixed one still gets its
    // 30.
    const int rest = std::max(total - fixedSize - kSplitGap, 0);
    return fixedPane == 0 ? std::pair{fixedSize, rest} : std::pair{rest, fixedSize};
}

int SplitRatio::FirstSize(int newTotal, int currentFirst)
{
    if (m_dragPending && m_lastTotal > 0) {
        // The length was measured before the resize, so it is divided by the old total: 150 of 200
        // gives 0.75, and a new total of 300 then yields 225. Without a drag the ratio is left
        // alone, so truncated lengths do not make it drift.
        m_ratio = static_cast<double>(currentFirst) / m_lastTotal;
        m_dragPending = false;
    }
    m_lastTotal = newTotal;
    return static_cast<int>(newTotal * m_ratio);
}

TabAreas TabWindowAreas(const QRect& client, int stripHeight, StripPlacement placement, bool framedPage)
{
    TabAreas areas;
    QRect page = client;
    switch (placement) {
    case StripPlacement::Top:
        // QRect corners are inclusive. In a client 100 high, a strip height of 20 gives rows 0 to
        // 23, and the inset below leaves rows 2 to 21, again 20. A framed page then starts at row
        // 22.
        areas.strip = QRect(QPoint(client.left(), client.top()), QPoint(client.right(), client.top() + stripHeight + 3));
        page.setTop(client.top() + stripHeight);
        break;
    case StripPlacement::Bottom:
        areas.strip = QRect(QPoint(client.left(), client.bottom() - stripHeight - 3), client.bottomRight());
        page.setBottom(client.bottom() - stripHeight);
        break;
    case StripPlacement::Hidden: break;
    }
    if (!areas.strip.isEmpty())
        areas.strip.adjust(2, 2, -2, -2);
    areas.page = framedPage ? page.adjusted(2, 2, -2, -2) : page;
    return areas;
}

} // namespace app
