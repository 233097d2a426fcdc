#pragma once
// The containers of the frames' layouts: tab windows (a strip over or under a page area, one
// page per tab) and the two kinds of splitter.

#include <QSplitter>
#include <QWidget>

#include <vector>

#include "app/layout/PaneGeometry.h"
#include "app/layout/PaneView.h"

class QTabBar;

namespace app {

class TabWindow : public QWidget, public PaneView {
    Q_OBJECT
public:
    TabWindow(int toolbarId, StripPlacement placement, QWidget* parent = nullptr);

    // The tabs of the strip; false for a strip without tabs.
    bool CreateTabs();
    int TabCount() const;
    QString TabCaption(int index) const;
    // Page k shows under tab k.
    void AddPage(QWidget* page);
    // A page index without a page hides the page on show and leaves the area empty.
    void SelectTab(int index);
    int CurrentPage() const { return m_current; }
    QWidget* ShownPage() const;
    void ShowStrip();
    void HideStrip();
    bool IsStripShown() const { return m_placement != StripPlacement::Hidden; }
    QTabBar* Strip() const { return m_strip; }

    platform::LRESULT HandleMessage(platform::Message& message) override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void Relayout();

    int m_toolbarId;
    StripPlacement m_placement;
    StripPlacement m_shownPlacement;
    QTabBar* m_strip;
    std::vector<QWidget*> m_pages;
    int m_current = -1;
};

// Two panes, one of them at a fixed length; the bar cannot be dragged.
class BarSplitter : public QWidget, public PaneView {
    Q_OBJECT
public:
    BarSplitter(Qt::Orientation orientation, QWidget* parent = nullptr);
    void SetPanes(QWidget* first, QWidget* second);
    void SetFixedPane(int index, int size);
    platform::LRESULT HandleMessage(platform::Message&) override { return 0; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    Qt::Orientation m_orientation;
    QWidget* m_panes[2] = {nullptr, nullptr};
    int m_fixedPane = 0;
    int m_fixedSize = 0;
};

// Two panes in a proportion the user may drag; a resize keeps the proportion.
class DualSplitter : public QSplitter, public PaneView {
    Q_OBJECT
public:
    DualSplitter(Qt::Orientation orientation, QWidget* parent = nullptr);
    void SetRatio(double ratio) { m_ratio.SetRatio(ratio); }
    double Ratio() const { return m_ratio.Ratio(); }
    platform::LRESULT HandleMessage(platform::Message&) override { return 0; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    SplitRatio m_ratio;
};

} // namespace app
