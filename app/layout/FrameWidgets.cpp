/*
 * Sizes the panes of the frames: a resize recomputes the children's rectangles with the arithmetic
 * of PaneGeometry. In a tab window, a click on the strip and a select message both end in
 * SelectTab, which swaps the visible page and lays out again. Tabs and pages are separate lists
 * joined by index alone, so pages must be added in tab order. The two splitters place their panes
 * only in resizeEvent, so a changed size or ratio shows at the next resize.
 */
#include "app/layout/FrameWidgets.h"

#include <QResizeEvent>
#include <QTabBar>

#include "app/layout/TabResources.h"
#include "platform/WindowMessages.h"

namespace app {

// ---- Tab windows ----

TabWindow::TabWindow(int toolbarId, StripPlacement placement, QWidget* parent)
    : QWidget(parent), m_toolbarId(toolbarId), m_placement(placement),
      m_shownPlacement(placement == StripPlacement::Hidden ? StripPlacement::Top : placement), m_strip(new QTabBar(this))
{
    m_strip->setShape(placement == StripPlacement::Bottom ? QTabBar::RoundedSouth : QTabBar::RoundedNorth);
    m_strip->setDrawBase(false);
    m_strip->setExpanding(false);
    m_strip->setVisible(placement != StripPlacement::Hidden);
    connect(m_strip, &QTabBar::currentChanged, this, [this](int index) { SelectTab(index); });
}

// Afterwards the strip marks tab 0 as current while m_current is still -1. No page shows until
// SelectTab is called, even for index 0.
bool TabWindow::CreateTabs()
{
    const std::vector<TabInfo> tabs = LoadTabs(m_toolbarId);
    // The first tab added becomes current by itself; the page it selects comes later.
    const QSignalBlocker quiet(m_strip);
    for (const TabInfo& tab : tabs)
        m_strip->addTab(tab.icon, tab.caption);
    return !tabs.empty();
}

int TabWindow::TabCount() const
{
    return m_strip->count();
}

QString TabWindow::TabCaption(int index) const
{
    return m_strip->tabText(index);
}

// The page becomes a child widget, so Qt deletes it with this window. It starts hidden and
// m_current stays as it is, so a page should be added before its index is selected.
void TabWindow::AddPage(QWidget* page)
{
    page->setParent(this);
    page->hide();
    m_pages.push_back(page);
}

QWidget* TabWindow::ShownPage() const
{
    return m_current >= 0 && m_current < static_cast<int>(m_pages.size()) ? m_pages[static_cast<std::size_t>(m_current)]
                                                                        : nullptr;
}

void TabWindow::SelectTab(int index)
{
    if (index == m_current)
        return;
    // The old page must be hidden before m_current changes, because ShownPage() finds it through
    // m_current.
    if (QWidget* shown = ShownPage())
        shown->hide();
    m_current = index;
    if (QWidget* page = ShownPage()) {
        page->show();
        // After a select message the strip still marks the old tab. It is moved with its signals
        // blocked, so that currentChanged does not call back into SelectTab.
        const QSignalBlocker quiet(m_strip);
        m_strip->setCurrentIndex(index);
    }
    Relayout();
}

void TabWindow::ShowStrip()
{
    // m_placement was overwritten when the strip was hidden; m_shownPlacement still holds the
    // side. A window built with a hidden strip gets the top.
    m_placement = m_shownPlacement;
    m_strip->show();
    Relayout();
}

void TabWindow::HideStrip()
{
    m_placement = StripPlacement::Hidden;
    m_strip->hide();
    Relayout();
}

platform::LRESULT TabWindow::HandleMessage(platform::Message& message)
{
    switch (message.Id()) {
    case platform::UWM_TAB_SELECT: SelectTab(platform::UnpackIndex(message.LParam())); return 1;
    case platform::UWM_TAB_SHOW_STRIP: ShowStrip(); return 1;
    case platform::UWM_TAB_HIDE_STRIP: HideStrip(); return 1;
    default: return 0;
    }
}

void TabWindow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    Relayout();
}

void TabWindow::Relayout()
{
    const int stripHeight = m_strip->sizeHint().height();
    QWidget* page = ShownPage();
    // Splitters draw their own edges; other pages keep a margin.
    const bool framed = page && !qobject_cast<QSplitter*>(page) && !qobject_cast<BarSplitter*>(page);
    const TabAreas areas = TabWindowAreas(rect(), stripHeight, m_placement, framed);
    // A hidden strip has an empty area and keeps its old geometry until it is shown again.
    if (!areas.strip.isEmpty())
        m_strip->setGeometry(areas.strip);
    if (page)
        page->setGeometry(areas.page);
}

// ---- Fixed-pane splitters ----

BarSplitter::BarSplitter(Qt::Orientation orientation, QWidget* parent) : QWidget(parent), m_orientation(orientation) {}

void BarSplitter::SetPanes(QWidget* first, QWidget* second)
{
    m_panes[0] = first;
    m_panes[1] = second;
    // A new parent hides a widget until it is shown again.
    for (QWidget* pane : m_panes) {
        pane->setParent(this);
        pane->show();
    }
}

void BarSplitter::SetFixedPane(int index, int size)
{
    m_fixedPane = index;
    m_fixedSize = size;
}

void BarSplitter::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (!m_panes[0] || !m_panes[1])
        return;
    const bool rows = m_orientation == Qt::Vertical;
    const int total = rows ? height() : width();
    // With a width of 200 and pane 0 fixed at 30 this gives 30 and 164. The second pane is set
    // against the far edge and so starts at 36, which leaves the gap of 6 between them.
    const auto [first, second] = FixedSplitSizes(total, m_fixedPane, m_fixedSize);
    if (rows) {
        m_panes[0]->setGeometry(0, 0, width(), first);
        m_panes[1]->setGeometry(0, height() - second, width(), second);
    } else {
        m_panes[0]->setGeometry(0, 0, first, height());
        m_panes[1]->setGeometry(width() - second, 0, second, height());
    }
}

// ---- Proportional splitters ----

DualSplitter::DualSplitter(Qt::Orientation orientation, QWidget* parent) : QSplitter(orientation, parent)
{
    setHandleWidth(2);
    setChildrenCollapsible(false);
    // Moving the handle emits splitterMoved, but the setSizes call in resizeEvent does not, so a
    // resize is not taken for a drag.
    connect(this, &QSplitter::splitterMoved, this, [this] { m_ratio.MarkDrag(); });
}

void DualSplitter::resizeEvent(QResizeEvent* event)
{
    // The first pane as the user left it, before the base spreads the new size over both.
    const QList<int> before = sizes();
    QSplitter::resizeEvent(event);
    const QList<int> now = sizes();
    if (now.size() != 2 || before.size() != 2)
        return;
    // sizes() leaves out the handle, so this is the length the two panes share. The second pane
    // gets the remainder, and rounding loses no pixel.
    const int total = now[0] + now[1];
    const int first = m_ratio.FirstSize(total, before[0]);
    setSizes({first, total - first});
}

} // namespace app
