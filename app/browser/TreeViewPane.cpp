#include "app/browser/TreeViewPane.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QSignalBlocker>

#include <condition_variable>
#include <mutex>

#include "app/layout/ImageLists.h"
#include "app/browser/ItemInfoPanes.h"
#include "app/shownitem/LetShownItemGo.h"
#include "app/browser/ItemListPane.h"
#include "app/browser/PackHexa.h"
#include "app/browser/PackTree.h"
#include "core/util/CUtilFile.h"
#include "core/util/CUtilFormat.h"
#include "core/util/CUtilPrompt.h"
#include "core/exchange/PackDumper.h"
#include "core/writing/PackFile.h"
#include "core/writing/PackItemTemp.h"
#include "core/util/TaskProgress.h"
#include "core/util/TaskStop.h"
#include "platform/ThreadLauncher.h"
#include "platform/WindowIds.h"
#include "platform/WindowMessages.h"
#include "platform/WindowRegistry.h"
#include "platform/gui/QtWindowTarget.h"
#include "res/StringIds.h"

namespace app {
namespace {

// What a walk posts to its tree when it is done; the pane's own, never sent to another window.
constexpr unsigned kTaskResultMessage = 0x8000 + 392;

// Children are sorted by their text without regard to case, as the list sorts names.
class TreeNode final : public QTreeWidgetItem {
public:
    using QTreeWidgetItem::QTreeWidgetItem;
    bool operator<(const QTreeWidgetItem& other) const override
    {
        return text(0).compare(other.text(0), Qt::CaseInsensitive) < 0;
    }
};

} // namespace

// The walks started here that have not ended yet: the pane waits for them before its package
// may go.
struct TreeViewPane::TaskBoard {
    std::mutex mutex;
    std::condition_variable ended;
    int running = 0;

    void Started()
    {
        std::lock_guard lock(mutex);
        ++running;
    }
    void Ended()
    {
        {
            std::lock_guard lock(mutex);
            --running;
        }
        ended.notify_all();
    }
};

class TreeViewPane::ResultPayload final : public platform::MessagePayload {
public:
    std::uint64_t serial = 0;
    std::string path;
    bool isLoad = true;
    TreeLoadResult load;
    ListFillResult fill;
    // The node a fill was for, valid only while the tree is of the same generation.
    QTreeWidgetItem* node = nullptr;
    std::uint64_t generation = 0;

    TaskEnd End() const { return isLoad ? load.end : fill.end; }
};

TreeViewPane::TreeViewPane(PackFile& package, PackItemTemp& current, QWidget* parent)
    : QTreeWidget(parent), m_package(package), m_current(current), m_board(std::make_shared<TaskBoard>())
{
    setObjectName(QStringLiteral("TreeView"));
    setColumnCount(1);
    setHeaderHidden(true);
    setIconSize(QSize(kImageListWidth, kImageListHeight));
    setSelectionMode(QAbstractItemView::SingleSelection);
    // Its nodes name what the package holds: none is edited in place.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    AddNode(nullptr, CUtil::LoadString(IDS_ALL_ITEMS), kRootData);
    connect(this, &QTreeWidget::currentItemChanged, this, &TreeViewPane::OnCurrentChanged);
    m_results = std::make_shared<platform::QtWindowTarget>(this, [this](platform::Message& message) {
        if (message.Id() == kTaskResultMessage) {
            if (auto result = message.TakePayload<ResultPayload>())
                OnTaskResult(*result);
            return platform::LRESULT{0};
        }
        return HandleMessage(message);
    });
    CUtil::RegisterWnd(platform::IDW_ITEM_TREE_CTRL, m_results);
}

TreeViewPane::~TreeViewPane()
{
    // The walks use the package, which goes with the frame: none may outlive this pane.
    StopTask();
    WaitForTasks();
}

void TreeViewPane::SetContextMenus(QMenu* root, QMenu* node)
{
    m_rootMenu = root;
    m_nodeMenu = node;
}

QTreeWidgetItem* TreeViewPane::AddNode(QTreeWidgetItem* parent, const std::string& text, std::uint32_t value)
{
    auto* node = parent ? new TreeNode(parent) : new TreeNode(this);
    node->setText(0, QString::fromStdString(text));
    node->setData(0, Qt::UserRole, QVariant::fromValue(value));
    node->setIcon(0, TreeNodeIcon());
    return node;
}

std::uint32_t TreeViewPane::NodeData(const QTreeWidgetItem* node)
{
    return node ? node->data(0, Qt::UserRole).value<std::uint32_t>() : 0;
}

void TreeViewPane::ClearTree()
{
    const QSignalBlocker quiet(this);
    ++m_generation;
    clear();
}

void TreeViewPane::SetListCount(int count)
{
    if (m_list)
        m_list->SetItemCount(count);
}

// ---- opening ----

PackageGuard::ChangePermit TreeViewPane::LetCurrentItemGo()
{
    auto permit = m_package.Guard().TryChangeOrTell();
    if (!permit)
        return permit;
    if (m_list && !m_current.OfferSave(*m_list))
        return {};
    LetShownItemGo(m_current);
    return permit;
}

bool TreeViewPane::LoadPackage(const std::string& path)
{
    // The current item goes with the package it belongs to.
    const auto permit = LetCurrentItemGo();
    if (!permit)
        return false;
    // The list shows no row before the rows go.
    SetListCount(0);
    m_package.Close();
    ClearTree();
    m_loadingPath.clear();
    if (!CUtil::FileExists(path))
        return false;
    m_loadingPath = path;
    Launch([this, path](const TaskStop& stop) {
        auto result = std::make_unique<ResultPayload>();
        result->path = path;
        result->load = LoadPackageTask(m_package, path, stop, true);
        return result;
    });
    return true;
}

std::string TreeViewPane::OpenWithDialog()
{
    std::string path;
    CUtil::PromptFilePath(CUtil::LoadString(IDS_PACKAGE_EXTENSION), path, CUtil::LoadString(IDS_PACKAGE_FILE), true);
    LoadPackage(path);
    return path;
}

void TreeViewPane::StopTask()
{
    if (m_stop)
        m_stop->RequestStop();
}

bool TreeViewPane::IsTaskRunning() const
{
    std::lock_guard lock(m_board->mutex);
    return m_board->running > 0;
}

void TreeViewPane::WaitForTasks()
{
    std::unique_lock lock(m_board->mutex);
    m_board->ended.wait(lock, [this] { return m_board->running == 0; });
}

void TreeViewPane::Launch(std::function<std::unique_ptr<ResultPayload>(const TaskStop&)> walk)
{
    m_stop = TaskStop::Make();
    const std::uint64_t serial = ++m_serial;
    // Reserved now: a command chosen before the worker gets going is refused already.
    auto ticket = std::make_shared<PackageGuard::WalkTicket>(m_package.Guard().ReserveWalk());
    m_board->Started();
    // Ends the task on the board however the routine goes, even when no thread could be made.
    auto counted = std::shared_ptr<void>(nullptr, [board = m_board](void*) { board->Ended(); });
    platform::ThreadLauncher::Instance().Launch(
        [walk = std::move(walk), stop = m_stop, serial, ticket, counted, results = m_results] {
            // Whatever happens, the main frame hears that the task is over, so that the tree,
            // the list and File "Exit" are enabled again.
            struct EndReport {
                int code = platform::PROGRESS_END;
                ~EndReport() { PostProgress(platform::UWM_BLOCKING_PROGRESS, code); }
            } report;
            std::unique_ptr<ResultPayload> result;
            {
                const auto lease = ticket->Begin();
                result = walk(*stop);
            }
            result->serial = serial;
            const TaskEnd end = result->End();
            const bool announce = result->isLoad && end == TaskEnd::Done;
            const std::string path = result->path;
            results->Post(platform::Message(kTaskResultMessage, 0, 0, std::move(result)));
            if (announce)
                CUtil::PostMessageText(CUtil::GetWnd(platform::IDW_MAIN_FRAME), platform::UWM_SET_CURRENT_PATH, 0,
                                       path);
            // A stopped task ends as cancelled, not as done.
            if (end == TaskEnd::Cancelled)
                report.code = platform::PROGRESS_CANCELLED;
        });
}

void TreeViewPane::OnTaskResult(ResultPayload& result)
{
    if (result.serial != m_serial)
        return; // a later task has taken over
    if (result.End() == TaskEnd::Cancelled) {
        if (result.isLoad)
            ClearTree();
        SetListCount(0);
        return;
    }
    if (result.End() != TaskEnd::Done)
        return;
    if (result.isLoad) {
        BuildTree(result.load, result.path, 0);
        if (m_headerRows)
            m_headerRows(result.load.headerRows);
        return;
    }
    if (result.fill.level == FillLevel::Group) {
        if (result.generation == m_generation)
            AddTypeNodes(result.node, result.fill.typeCounts);
        return;
    }
    if (HandOverFill(m_package, result.path, result.fill)) {
        if (result.fill.rowCount > 0)
            SetListCount(result.fill.rowCount);
    } else if (result.generation == m_generation && currentItem() == result.node && m_package.IsPackageValid()) {
        // The file was read again since the walk made its rows: they are of another reading.
        StartFill(result.node, FillLevel::Type, result.fill.type, result.fill.group);
    }
}

QTreeWidgetItem* TreeViewPane::BuildTree(const TreeLoadResult& load, const std::string& rootText,
                                         std::uint32_t groupToSelect)
{
    if (load.groups.empty())
        return nullptr;
    CategoryCollector categories(load.semiGlobalGroup);
    for (const std::uint32_t group : load.groups)
        categories.Add(group);
    const QSignalBlocker quiet(this);
    QTreeWidgetItem* root = topLevelItem(0);
    if (!root) {
        root = AddNode(nullptr, rootText, kRootData);
        // The path as the system knows it: its text shown on the node loses a name that is not
        // UTF-8, and the fills must open that very file.
        root->setData(0, kPathRole, QByteArray::fromStdString(rootText));
    }
    QTreeWidgetItem* all = AddNode(root, CUtil::LoadString(IDS_ALL_GROUPS), 0);
    AddNode(all, AllEntriesNodeText(load.entryCount), 0);
    QTreeWidgetItem* found = nullptr;
    for (const CategoryRow& row : categories.Rows()) {
        QTreeWidgetItem* category = AddNode(root, CategoryNodeText(row), row.category);
        for (const std::uint32_t group : row.groups) {
            if (group == 0)
                continue;
            QTreeWidgetItem* node = AddNode(category, GroupNodeText(group, load.objectName), group);
            if (groupToSelect != 0 && group == groupToSelect)
                found = node;
        }
        category->sortChildren(0, Qt::AscendingOrder);
    }
    root->setExpanded(true);
    root->sortChildren(0, Qt::AscendingOrder);
    return found;
}

bool TreeViewPane::AddTypeNodes(QTreeWidgetItem* node, const std::vector<std::pair<std::uint32_t, int>>& counts)
{
    // Nothing for the root or a category node.
    if (!node || !node->parent() || !node->parent()->parent())
        return false;
    std::vector<std::uint32_t> existing;
    for (int i = 0; i < node->childCount(); ++i)
        existing.push_back(NodeData(node->child(i)));
    for (const TypeNodeUpdate& update : MergeTypeNodes(existing, counts)) {
        if (update.child < existing.size()) {
            QTreeWidgetItem* child = node->child(static_cast<int>(update.child));
            child->setText(0, QString::fromStdString(update.text));
            child->setData(0, Qt::UserRole, QVariant::fromValue(update.type));
        } else {
            AddNode(node, update.text, update.type);
        }
    }
    node->setExpanded(true);
    node->sortChildren(0, Qt::AscendingOrder);
    return true;
}

void TreeViewPane::RecountShownTypes()
{
    QTreeWidgetItem* root = topLevelItem(0);
    if (!root || !m_package.IsPackageValid() || IsTaskRunning())
        return;
    for (int c = 0; c < root->childCount(); ++c)
        if (QTreeWidgetItem* all = root->child(c); NodeData(all) == 0 && all->childCount() == 1)
            all->child(0)->setText(0, QString::fromStdString(AllEntriesNodeText(m_package.GetItemCount())));
    // The group node of the node chosen, when that is a group or one of its types.
    QTreeWidgetItem* group = currentItem();
    if (group && group->parent() && group->parent()->parent() && group->parent()->parent()->parent())
        group = group->parent();
    if (!group || !group->parent() || !group->parent()->parent() || group->childCount() == 0)
        return;
    std::vector<std::pair<std::uint32_t, int>> counts;
    if (m_package.CountTypesOfGroup(NodeData(group)))
        for (const tagTREETYPENUMBERSTRUCT& count : m_package.GetTypeCounts())
            counts.emplace_back(count.type, static_cast<int>(count.count));
    for (int t = 0; t < group->childCount(); ++t) {
        const std::uint32_t type = NodeData(group->child(t));
        if (std::none_of(counts.begin(), counts.end(), [type](const auto& count) { return count.first == type; }))
            counts.emplace_back(type, 0);
    }
    AddTypeNodes(group, counts);
}

// ---- selection ----

void TreeViewPane::OnCurrentChanged(QTreeWidgetItem* current, QTreeWidgetItem* previous)
{
    if (m_reselecting || !current)
        return;
    if (!OnSelChanged(current))
        Reselect(previous);
}

// The selection goes back where it was, without a second round of the questions.
void TreeViewPane::Reselect(QTreeWidgetItem* node)
{
    m_reselecting = true;
    setCurrentItem(node);
    m_reselecting = false;
    // A click goes on to highlight the node it was on once the question is over: the highlight
    // comes back to the node that stays chosen when the click has ended.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (QTreeWidgetItem* kept = currentItem(); kept && !kept->isSelected())
                selectionModel()->select(indexFromItem(kept), QItemSelectionModel::ClearAndSelect);
        },
        Qt::QueuedConnection);
}

bool TreeViewPane::OnSelChanged(QTreeWidgetItem* node)
{
    const auto permit = LetCurrentItemGo();
    if (!permit)
        return false;
    if (!m_list)
        return true;
    if (!GetRootText())
        return true;
    QTreeWidgetItem* parent = node->parent();
    if (!parent || !parent->parent()) {
        // The root or a category: only opened.
        node->setExpanded(true);
        node->sortChildren(0, Qt::AscendingOrder);
        return true;
    }
    const std::uint32_t type = GetSelectedType();
    const std::uint32_t group = GetSelectedGroup();
    const FillLevel level = parent->parent()->parent() ? FillLevel::Type : FillLevel::Group;
    StartFill(node, level, type, group);
    return true;
}

void TreeViewPane::StartFill(QTreeWidgetItem* node, FillLevel level, std::uint32_t type, std::uint32_t group)
{
    // Here, on the window's thread: the list shows no row, then the rows go. The walk makes rows
    // of its own, handed over when its result comes back (OnTaskResult).
    SetListCount(0);
    DropRowsForFill(m_package);
    const std::string path = GetRootText().value_or(std::string());
    const std::uint64_t generation = m_generation;
    Launch([this, path, node, generation, level, type, group](const TaskStop& stop) {
        auto result = std::make_unique<ResultPayload>();
        result->isLoad = false;
        result->path = path;
        result->node = node;
        result->generation = generation;
        result->fill = FillListTask(m_package, path, level, type, group, stop, true);
        return result;
    });
}

// ---- queries ----

std::optional<std::string> TreeViewPane::GetRootText() const
{
    const QTreeWidgetItem* root = topLevelItem(0);
    if (!root || root->text(0).isEmpty())
        return std::nullopt;
    if (const QVariant path = root->data(0, kPathRole); path.isValid())
        return path.toByteArray().toStdString();
    return root->text(0).toStdString();
}

bool TreeViewPane::IsCategoryNode(const QTreeWidgetItem* node) const
{
    return node && node->parent() && !node->parent()->parent();
}

bool TreeViewPane::IsGroupLevelSelected() const
{
    const QTreeWidgetItem* node = currentItem();
    if (!node || !node->parent())
        return false;
    return !node->parent()->parent() || !node->parent()->parent()->parent();
}

std::uint32_t TreeViewPane::GetSelectedType() const
{
    return IsTypeLevelSelected() ? NodeData(currentItem()) : 0;
}

std::uint32_t TreeViewPane::GetSelectedGroup() const
{
    const QTreeWidgetItem* node = currentItem();
    if (!node)
        return 0;
    return IsGroupLevelSelected() ? NodeData(node) : NodeData(node->parent());
}

// ---- menus and commands ----

QMenu* TreeViewPane::ContextMenuFor(const QTreeWidgetItem* node) const
{
    const bool root = !node || !node->parent();
    return root ? m_rootMenu.data() : m_nodeMenu.data();
}

void TreeViewPane::contextMenuEvent(QContextMenuEvent* event)
{
    if (QMenu* menu = ContextMenuFor(currentItem()))
        menu->popup(event->globalPos());
    event->accept();
}

bool TreeViewPane::DumpBranch()
{
    const auto root = GetRootText();
    if (!root)
        return false;
    // The dump may be written over the open package itself.
    auto permit = m_package.Guard().TryChangeOrTell();
    if (!permit)
        return false;
    return PackDumper().DumpPackage(*root, GetSelectedType(), GetSelectedGroup(), 0, std::string());
}

platform::LRESULT TreeViewPane::HandleMessage(platform::Message& message)
{
    if (message.Id() == platform::UWM_CLEAR_VIEW) {
        ClearTree();
        return 1;
    }
    return 0;
}

} // namespace app
