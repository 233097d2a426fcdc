#pragma once
// The two frames, "Editor" and "Tool": each builds its whole area once from its layout
// description and registers every node that has an id, which is how the rest of the program
// reaches the panes. Panes are made by a factory keyed by view class; a view class the factory
// does not know is made as a stand-in that carries its id, class and place.

#include <QLabel>
#include <QWidget>

#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "app/layout/LayoutDescription.h"
#include "app/layout/PaneView.h"
#include "platform/MessageTarget.h"

namespace app {

class TabWindow;

// A pane that is not built yet: it shows its class and id, and keeps its partner.
class StandInPane : public QLabel, public PaneView {
    Q_OBJECT
public:
    StandInPane(ViewClass viewClass, int id, QWidget* parent = nullptr);
    ViewClass Class() const { return m_class; }
    int Id() const { return m_id; }
    // The partner pane a list or editor is paired with (UWM_SET_PARTNER), 0 until told.
    int Partner() const { return m_partner; }
    platform::LRESULT HandleMessage(platform::Message& message) override;

private:
    ViewClass m_class;
    int m_id;
    int m_partner = 0;
};

// Makes the pane of a view class: a widget that is also the pane's message handler.
using PaneFactory = std::function<QWidget*(ViewClass viewClass, int id, int extra)>;
QWidget* MakePane(ViewClass viewClass, int id, int extra);

class ChildFrame : public QWidget {
    Q_OBJECT
public:
    // resourceId: 101 the Editor frame, 104 the Tool frame; its caption is that string.
    ChildFrame(int resourceId, const std::vector<int>& description, const PaneFactory& factory = MakePane,
               QWidget* parent = nullptr);
    ~ChildFrame() override;

    bool IsBuilt() const { return m_built; }
    int ResourceId() const { return m_resourceId; }
    QString Caption() const { return m_caption; }
    // Every id registered while building, in order (606 once per splitter).
    const std::vector<int>& RegisteredIds() const { return m_registeredIds; }
    // The views made, in building order.
    const std::vector<QWidget*>& Views() const { return m_views; }
    TabWindow* FindTabWindow(int id) const;

private:
    QWidget* Build(const LayoutNode& node, const PaneFactory& factory);
    void Register(int id, QWidget* widget);

    int m_resourceId;
    QString m_caption;
    bool m_built = false;
    std::vector<int> m_registeredIds;
    std::vector<QWidget*> m_views;
    std::map<int, TabWindow*> m_tabWindows;
    std::vector<std::shared_ptr<platform::MessageTarget>> m_targets;
};

// After both frames exist: the first pages of the tab windows, the plugin strip hidden, and
// the list and editor panes told their partners.
void PostInitialLayoutState();

} // namespace app
