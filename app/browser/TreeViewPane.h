#pragma once
// The package tree (pane 392): the open package's groups under their categories, and under a
// chosen group its types. Opening a package and choosing a group or type node run on worker
// threads (the load and fill walks); while one runs, the package's guard refuses the commands
// that would change or close the package, and the tree and the list are disabled. What a walk
// found comes back here and becomes nodes or the list's rows on the GUI thread.

#include <QPointer>
#include <QTreeWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/layout/PaneView.h"
#include "app/browser/PackTreeTasks.h"
#include "core/package/PackageGuard.h"

class PackFile;
class PackItemTemp;
class QMenu;
class TaskStop;

namespace platform {
class QtWindowTarget;
}

namespace app {

class ItemListPane;
class PackHexa;

class TreeViewPane : public QTreeWidget, public PaneView {
    Q_OBJECT
public:
    // The value of the root node; a category, group or type node holds its id, "*All Groups" 0.
    static constexpr std::uint32_t kRootData = 1;
    // The root node's package path, as bytes.
    static constexpr int kPathRole = Qt::UserRole + 1;

    TreeViewPane(PackFile& package, PackItemTemp& current, QWidget* parent = nullptr);
    ~TreeViewPane() override;

    void SetItemList(ItemListPane* list) { m_list = list; }
    // The hex view is emptied with the current item.
    void SetHexa(PackHexa* hexa) { m_hexa = hexa; }
    // root: the popup of the root node (the File menu); node: that of every other node.
    void SetContextMenus(QMenu* root, QMenu* node);
    // The rows of the package header pane, when one is there to take them.
    using HeaderRowsSink = std::function<void(const std::vector<std::pair<std::string, std::string>>&)>;
    void SetHeaderRowsSink(HeaderRowsSink sink) { m_headerRows = std::move(sink); }

    // Closes the package and loads path on a worker. False, with the reason on the status
    // line, when a walk runs, the user keeps a pending edit, or there is no such file.
    bool LoadPackage(const std::string& path);
    // The package the last load started here reads (once its save question let the package
    // open before go): the one the title may name. Empty before any load and after Close.
    const std::string& LoadingPath() const { return m_loadingPath; }
    void ForgetLoadingPath() { m_loadingPath.clear(); }
    // File "Open": asks for a package, then clears as LoadPackage does whatever the answer,
    // and loads the chosen file. The chosen path, empty after Cancel.
    std::string OpenWithDialog();
    // A permit to change the package, the current item emptied (a pending edit offered for
    // saving first); a refusal when a walk runs or the user keeps the edit.
    PackageGuard::ChangePermit LetCurrentItemGo();
    // The counts of the chosen group's type nodes and of "*All Groups" as the file holds them
    // now, after a command added or removed entries; a type with none left says 0.
    void RecountShownTypes();
    // Asks the running walk to stop; it then reports "Task Canceled".
    void StopTask();
    bool IsTaskRunning() const;
    // Waits until every walk started here has ended. Only where no walk waits for an answer of
    // the GUI thread (at exit the questions return at once).
    void WaitForTasks();

    // The tree's model.
    // The package's path, as the bytes the system knows it by (the root node shows it as text).
    std::optional<std::string> GetRootText() const;
    bool IsCategoryNode(const QTreeWidgetItem* node) const;
    bool IsGroupLevelSelected() const;
    bool IsTypeLevelSelected() const { return !IsGroupLevelSelected(); }
    std::uint32_t GetSelectedType() const;
    std::uint32_t GetSelectedGroup() const;
    static std::uint32_t NodeData(const QTreeWidgetItem* node);

    // The popup a right click on node opens.
    QMenu* ContextMenuFor(const QTreeWidgetItem* node) const;
    // "Dump": the items of the selected group and type into a new package the user names.
    bool DumpBranch();

    platform::LRESULT HandleMessage(platform::Message& message) override;

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    struct TaskBoard;
    class ResultPayload;

    void OnCurrentChanged(QTreeWidgetItem* current, QTreeWidgetItem* previous);
    bool OnSelChanged(QTreeWidgetItem* node);
    void StartFill(QTreeWidgetItem* node, FillLevel level, std::uint32_t type, std::uint32_t group);
    void Launch(std::function<std::unique_ptr<ResultPayload>(const TaskStop&)> walk);
    void OnTaskResult(ResultPayload& result);
    QTreeWidgetItem* BuildTree(const TreeLoadResult& load, const std::string& rootText, std::uint32_t groupToSelect);
    bool AddTypeNodes(QTreeWidgetItem* node, const std::vector<std::pair<std::uint32_t, int>>& counts);
    QTreeWidgetItem* AddNode(QTreeWidgetItem* parent, const std::string& text, std::uint32_t value);
    void ClearTree();
    void SetListCount(int count);
    void Reselect(QTreeWidgetItem* node);

    PackFile& m_package;
    PackItemTemp& m_current;
    QPointer<ItemListPane> m_list;
    PackHexa* m_hexa = nullptr;
    QPointer<QMenu> m_rootMenu;
    QPointer<QMenu> m_nodeMenu;
    HeaderRowsSink m_headerRows;
    std::string m_loadingPath;
    // Where the walks post what they found; shared with them, so a walk that ends after this
    // pane posts into nothing.
    std::shared_ptr<platform::QtWindowTarget> m_results;
    std::shared_ptr<TaskBoard> m_board;
    std::shared_ptr<TaskStop> m_stop;
    // The last task started: the results of earlier ones are stale.
    std::uint64_t m_serial = 0;
    // Raised whenever nodes are deleted: a result for a node of an older tree finds no node.
    std::uint64_t m_generation = 0;
    bool m_reselecting = false;
};

} // namespace app
