/*
 * Turns a flat layout description into a tree of widgets and makes their panes reachable by id.
 * The constructor parses the description into nodes, then Build walks them depth first, taking
 * views from the factory and wrapping them in splitters or tab windows. Each finished node passes
 * through Register, which ties its id to a message target held by the frame. A failure at any
 * depth travels up as null and leaves the frame marked as not built. The opening pages and pane
 * partners are set afterwards by messages, once those ids can be found.
 */
#include "app/ChildFrame.h"

#include <QVBoxLayout>

#include "app/toolframe/CustomSkinTool.h"
#include "app/layout/FrameWidgets.h"
#include "app/layout/TabResources.h"
#include "app/toolframe/DNAFixerToolView.h"
#include "app/toolframe/ToolPanes.h"
#include "app/toolframe/ToolStatusView.h"
#include "core/util/CUtilFormat.h"
#include "platform/WindowIds.h"
#include "platform/WindowMessages.h"
#include "platform/WindowRegistry.h"
#include "platform/gui/QtWindowTarget.h"

namespace app {

StandInPane::StandInPane(ViewClass viewClass, int id, QWidget* parent)
    : QLabel(parent), m_class(viewClass), m_id(id)
{
    setObjectName(QString::fromStdString(ViewClassName(viewClass)));
    // The label reads as the class name followed by the id, so id 606 shows as "Name (606)".
    setText(QStringLiteral("%1 (%2)").arg(QString::fromStdString(ViewClassName(viewClass))).arg(id));
    setAlignment(Qt::AlignCenter);
    setEnabled(false);
}

platform::LRESULT StandInPane::HandleMessage(platform::Message& message)
{
    // The partner arrives as a window id in LParam, not as a pointer; 1 answers that the message
    // was taken, 0 that it was not.
    if (message.Id() == platform::UWM_SET_PARTNER) {
        m_partner = static_cast<int>(message.LParam());
        return 1;
    }
    return 0;
}

QWidget* MakePane(ViewClass viewClass, int id, int /*extra*/)
{
    if (viewClass == ViewClass::ToolStatusView)
        return new ToolStatusView;
    switch (viewClass) {
    case ViewClass::DNAFixerToolView: return new DNAFixerToolView;
    case ViewClass::DumperTool: return new DumperTool;
    case ViewClass::DicTool: return new DicTool;
    case ViewClass::ToolParserView: return new ToolParserView;
    case ViewClass::ToolBHAVDiff: return new ToolBHAVDiff;
    case ViewClass::DiffTool: return new DiffTool;
    case ViewClass::CustomSkinTool: return new CustomSkinTool;
    default: break;
    }
    // The pane is made without a parent; the splitter, tab window or frame layout that receives it
    // places it in the widget tree.
    return new StandInPane(viewClass, id);
}

ChildFrame::ChildFrame(int resourceId, const std::vector<int>& description, const PaneFactory& factory,
                       QWidget* parent)
    : QWidget(parent), m_resourceId(resourceId), m_caption(QString::fromStdString(CUtil::LoadString(resourceId)))
{
    setObjectName(m_caption);
    const auto layout = ParseLayout(description, CountTabs);
    // An early return leaves m_built false while the caption and resource id are already set, so
    // callers have to ask IsBuilt.
    if (!layout)
        return;
    QWidget* top = Build(*layout, factory);
    if (!top)
        return;
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->addWidget(top);
    m_built = true;
}

ChildFrame::~ChildFrame() = default;

TabWindow* ChildFrame::FindTabWindow(int id) const
{
    const auto found = m_tabWindows.find(id);
    return found == m_tabWindows.end() ? nullptr : found->second;
}

void ChildFrame::Register(int id, QWidget* widget)
{
    // Id 0 marks a node that nobody addresses, so it gets no target and does not appear in
    // m_registeredIds.
    if (id == 0)
        return;
    // The cast goes sideways from QWidget to PaneView and gives null for a widget that is not a
    // pane; its target then answers 0 to every message.
    auto* pane = dynamic_cast<PaneView*>(widget);
    auto target = std::make_shared<platform::QtWindowTarget>(widget, [pane](platform::Message& message) {
        return pane ? pane->HandleMessage(message) : platform::LRESULT{0};
    });
    // The registry holds windows weakly: the frame keeps their targets for its life.
    m_targets.push_back(target);
    CUtil::RegisterWnd(static_cast<std::uint32_t>(id), target);
    m_registeredIds.push_back(id);
}

QWidget* ChildFrame::Build(const LayoutNode& node, const PaneFactory& factory)
{
    QWidget* built = nullptr;
    if (node.kind == LAYOUT_VIEW) {
        built = factory(node.viewClass, node.id, node.extra);
        if (!built)
            return nullptr;
        m_views.push_back(built);
    } else if (node.IsSplitter()) {
        const Qt::Orientation orientation = node.kind == LAYOUT_ROWS ? Qt::Vertical : Qt::Horizontal;
        QWidget* first = Build(node.children[0], factory);
        // The second child is built only if the first succeeded, so on failure the first is the
        // only one that can be left to delete.
        QWidget* second = first ? Build(node.children[1], factory) : nullptr;
        if (!first || !second) {
            delete first;
            return nullptr;
        }
        // A negative size selects a splitter with one pane of fixed extent; zero or more is a
        // percentage, so 30 becomes a ratio of 0.3.
        if (node.size < 0) {
            auto* splitter = new BarSplitter(orientation);
            splitter->SetPanes(first, second);
            const int fixed = node.FixedPane();
            int size = node.barSize;
            // A bar size of -1 takes the extent from the fixed pane's own size hint, measured
            // along the split: height for rows, width for columns.
            if (size == -1) {
                QWidget* pane = fixed == 0 ? first : second;
                size = orientation == Qt::Vertical ? pane->sizeHint().height() : pane->sizeHint().width();
            }
            splitter->SetFixedPane(fixed, size);
            built = splitter;
        } else {
            auto* splitter = new DualSplitter(orientation);
            splitter->addWidget(first);
            splitter->addWidget(second);
            splitter->SetRatio(node.size * 0.01);
            built = splitter;
        }
    } else {
        const StripPlacement placement = node.kind == LAYOUT_TABS_BOTTOM   ? StripPlacement::Bottom
                                         : node.kind == LAYOUT_TABS_HIDDEN ? StripPlacement::Hidden
                                                                           : StripPlacement::Top;
        auto* tabs = new TabWindow(node.toolbarId, placement);
        if (!tabs->CreateTabs()) {
            delete tabs;
            return nullptr;
        }
        for (const LayoutNode& child : node.children) {
            QWidget* page = Build(child, factory);
            if (!page) {
                delete tabs;
                return nullptr;
            }
            tabs->AddPage(page);
        }
        // The first page can be selected only once the loop has added the pages.
        tabs->SelectTab(0);
        m_tabWindows[node.id] = tabs;
        built = tabs;
    }
    // Children register during the recursion, before their container: a splitter over A and B
    // yields the ids A, B, then the splitter.
    Register(node.id, built);
    return built;
}

void PostInitialLayoutState()
{
    using namespace platform;
    auto post = [](int id, unsigned message, LPARAM lParam = 0) {
        CUtil::PostMessageToWnd(CUtil::GetWnd(static_cast<std::uint32_t>(id)), message, 0, lParam);
    };
    post(IDW_PLUGIN_TABS, UWM_TAB_HIDE_STRIP);
    for (const int id : {int{IDW_EDITOR_TABS}, int{IDW_RESOURCE_TABS}, int{IDW_CONVERTOR_TABS}})
        post(id, UWM_TAB_SELECT, 0);
    // Page indexes start at 0, so the plugin tabs open on their fourth page, unlike the other tab
    // windows here, which open on their first.
    post(IDW_PLUGIN_TABS, UWM_TAB_SELECT, 3);
    for (const int id : {int{IDW_BHAV_TABS}, int{IDW_OBJD_TABS}})
        post(id, UWM_TAB_SELECT, 0);
    const std::pair<int, int> partners[] = {{IDW_PLUGIN_STR_VIEW, IDW_EDIT_BOX_VIEW},
                                            {IDW_PLUGIN_OBJD_LIST, IDW_PLUGIN_OBJD_EDIT},
                                            {IDW_PLUGIN_OBJF_LIST, IDW_PLUGIN_OBJF_EDIT},
                                            {IDW_PLUGIN_BHAV_TPRP_LIST, IDW_PLUGIN_BHAV_TPRP_EDIT}};
    // Both directions are posted, so each list knows its editor and each editor its list.
    for (const auto& [list, editor] : partners) {
        post(list, UWM_SET_PARTNER, editor);
        post(editor, UWM_SET_PARTNER, list);
    }
}

} // namespace app
