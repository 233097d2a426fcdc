#pragma once
// The main window: the two frames ("Editor" and "Tool") as pages of one stack, each with its
// own menu, and the status bar. It holds the package the user works on and answers the
// messages sent to the main frame.

#include <QMainWindow>

#include <functional>
#include <memory>
#include <vector>

#include <QPoint>
#include <QPointer>

#include <array>

#include "app/CommandBars.h"
#include "app/browser/PackHexa.h"
#include "app/ProgressState.h"
#include "app/widgets/StatusNotice.h"
#include "core/writing/PackFile.h"
#include "core/exchange/PackItemBasket.h"
#include "core/writing/PackItemTemp.h"
#include "platform/Message.h"
#include "platform/MessageTarget.h"
#include "resources/PackNodeBCON.h"
#include "resources/PackNodeBHAV.h"
#include "resources/PackNodeCATS.h"
#include "resources/PackNodeCPF.h"
#include "resources/PackNodeGLOB.h"
#include "resources/PackNodeNREF.h"
#include "resources/PackNodeOBJD.h"
#include "resources/PackNodeOBJf.h"
#include "resources/PackNodeSTR.h"
#include "resources/PackNodeTPRP.h"
#include "resources/PackNodeTRCN.h"
#include "resources/PackNodeTTAB.h"
#include "resources/PackNodeXML.h"
#include "resources/PackSys.h"

class QCloseEvent;
class QDragEnterEvent;
class QDropEvent;
class QLabel;
class PackDumper;
class QShortcut;
class QTimer;
class QToolBar;

namespace app {
class ChildFrame;
}
class QMenu;
class QProgressBar;
class QStackedWidget;
class ItemListView;

namespace app {

class ItemListPane;
class CPluginView;
class Convertor;
class PluginBHAVForm;
class ItemView;
struct RecordPaneContext;
class RecentFileList;
class ResourceFileView;
class TreeViewPane;

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    enum Frame { FRAME_EDITOR = 0, FRAME_TOOL = 1 };

    explicit MainWindow(RecentFileList& recentFiles);
    ~MainWindow() override;

    PackFile& Package() { return m_package; }
    PackItemTemp& CurrentItem() { return m_current; }
    PackHexa& Hexa() { return m_hexa; }
    PackItemBasket& Basket() { return m_basket; }
    // One decoder per resource type the panes edit, each bound to the current item by its pane.
    struct Decoders {
        PackNodeBCON bcon;
        PackNodeBHAV bhav;
        PackNodeCATS cats;
        PackNodeGLOB glob;
        PackNodeNREF nref;
        PackNodeOBJD objd;
        PackNodeOBJf objf;
        PackNodeSTR str;
        PackNodeTPRP tprp;
        PackNodeTRCN trcn;
        PackNodeCPF cpf;
        PackNodeXML xml;
        PackNodeTTAB ttab;
    };
    Decoders& GetDecoders() { return m_decoders; }
    // The item the XML pane shows as a facial structure; none until a caller asks for one.
    PackItem* GetFacialStructureItem() const { return m_facialItem; }

    // The five panes of the status bar: 0 texts of operations and the command prompts, 1 the
    // progress bar, 2 the percentage (and "Ln %d"), 3 "Col %d", 4 the rest.
    static constexpr int kPaneCount = 5;
    QString PaneText(int pane) const;
    QProgressBar* ProgressBar() const { return m_progressBar; }
    const ProgressState& Progress() const { return m_progress; }
    // The title is the caption, " - " and the text.
    void UpdateTitle(const QString& text);
    const std::string& CurrentPath() const { return m_currentPath; }
    // The item selected in the item list goes to the editor panes of its type; false when
    // nothing was shown.
    bool OnItemSelected();
    void ResetEditorPanes();
    QStackedWidget* Frames() const { return m_frames; }
    ChildFrame* GetChildFrame(Frame frame) const { return frame == FRAME_EDITOR ? m_editor : m_tool; }
    // Both frames built their layouts.
    bool FramesBuilt() const;
    void ShowFrame(Frame frame);
    Frame CurrentFrame() const;
    // The top-level menus of a frame, in menu-bar order.
    const std::vector<QMenu*>& FrameMenus(Frame frame) const { return m_menus[frame]; }
    // The action of a command in the frame's menus; null when it has none.
    QAction* FindCommand(Frame frame, int id) const;
    // The package tree and the item list of the Editor frame.
    TreeViewPane* Tree() const;
    ItemListPane* ItemList() const;
    // The popup of the tree's nodes but the root (menu 116).
    QMenu* TreeNodeMenu() const { return m_treeNodeMenu; }
    // The popup of the list panes (menu 635).
    QMenu* ListMenu() const { return m_listMenu; }

    platform::LRESULT HandleMessage(platform::Message& message);

    // ---- Commands (their handlers are in MainWindowCommands.cpp). ----
    // Runs a command of the menus, the popups or the keys.
    void RunCommand(int id);
    // The menu entries' enabled and checked states, from the package, the basket and the frame.
    void UpdateCommandStates();
    // File "Close": false, with nothing closed, when a walk is on or the user keeps an edit.
    bool ClosePackage();
    // Closes the package and opens the one at path (UWM_OPEN_PACKAGE).
    bool OpenPackageAt(const std::string& path);
    // The files of a drop, in drop order.
    void DropFiles(const std::vector<std::string>& paths);
    // The menu bar, the main toolbar (101) and the list toolbar (108).
    CMenuBar* MenuBar() const { return m_menuBar; }
    CAlphaToolBar* MainToolBar() const { return m_toolbar; }
    CListToolBar* ListToolBar() const { return m_listToolBar; }
    // The Editor frame's keys, by command.
    QShortcut* Accelerator(int command) const;
    // The command table: every entry of both frames' menus and of the popups, and every
    // toolbar button (a command may stand in several).
    std::vector<QAction*> AllCommandActions() const;
    // A long tool on a worker thread: returns once the worker has taken the routine (and the
    // object it runs on); false when no worker could be started.
    static bool RunOnThread(std::function<void()> routine);
    static bool RunFixerOnThread(std::unique_ptr<PackDumper> fixer);
    // When the file exists: File "Close", then the package at path is opened again.
    bool ReopenPackage(const std::string& path);
    // File "Fix CLST": the open package's CLST rebuilt on this thread, then the package reopened.
    void FixOpenPackageClst();
    // File "Zip": the open package's file into an archive, on a worker.
    void StartZip();
    // The callers of the current tree among the listed rows, on a worker (the instruction
    // editor's "Call"); the rows are copied here first, as the list may be refilled meanwhile.
    bool FindCallers();

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void BuildStatusBar();
    void BuildBars();
    RecordPaneContext RecordContext();
    static void SetPrompt(QAction* action);
    void SetPaneText(int pane, const QString& text);
    platform::LRESULT OnProgress(int code, bool blocking);
    void EnsureProgressBar();
    void EnableExit();
    QMenu* AddMenu(Frame frame, const QString& title);
    QAction* AddCommand(QMenu* menu, int id, const QString& text);
    void BuildEditorMenus();
    void BuildToolMenus();
    void BuildTreeMenu();
    void BuildListMenu();
    void AddViewAndHelp(Frame frame);
    void FillRecentFiles(QMenu* menu);
    void ShowAbout();
    void BuildAccelerators();
    void ClearViews();
    // A permit to change the package, the current item let go (its pending edit offered for
    // saving first); a refusal when a walk runs or the user keeps the edit.
    PackageGuard::ChangePermit ReleaseCurrentItem();
    // The item of the list's selected row for a command on it: the current item once it is
    // that row (its pending edit included), or, when the current item keeps a pending edit of
    // another row, a copy of the selected row made in copy; none without a selected row.
    PackItem* SelectedRowItem(PackItemTemp& copy);
    // Item > Extract > "Hex" (hex strings) or "Array" (array text) of the selected row.
    void ExtractItem(bool arrayMode);
    void SplitItem();
    void SaveItem();
    void EmptyTrash();
    // After any write of a package since the last look (a command, a drop, the label page, a
    // tool): the tree counts the entries the open file holds, and the tree shown names the trees
    // it calls as the package now holds them. Run with the command states, at every idle moment
    // and after every command.
    void FollowWrites();
    void FocusPane(bool next);
    void ShowFrameCommand(Frame frame);

    PackFile m_package;
    PackItemTemp m_current;
    std::unique_ptr<PendingChange> m_openEditors;
    PackHexa m_hexa;
    PackItemBasket m_basket;
    PackSys m_labels;
    Decoders m_decoders;
    PackItem* m_facialItem = nullptr;
    RecentFileList& m_recentFiles;
    ProgressState m_progress;
    QString m_caption;
    std::string m_currentPath;
    // The item list and tree controls, as their panes attach them.
    QPointer<QWidget> m_itemList;
    ItemListView* m_itemListView = nullptr;
    QPointer<QWidget> m_itemTree;
    QPointer<TreeViewPane> m_tree;
    QPointer<ItemListPane> m_list;
    QMenu* m_treeNodeMenu = nullptr;
    QMenu* m_listMenu = nullptr;
    QPointer<ResourceFileView> m_headerPane;
    QPointer<ItemView> m_defaultList;
    QPointer<Convertor> m_convertor;
    QPointer<PluginBHAVForm> m_bhavForm;
    // The STR# page's list and the OBJD "Data" list.
    std::array<QPointer<CPluginView>, 2> m_recordLists;
    std::array<QLabel*, kPaneCount> m_panes{};
    // What each pane was given, whole: the first pane may show it cut.
    std::array<QString, kPaneCount> m_paneTexts{};
    std::uint64_t m_commitsSeen = 0;
    // Pane 0 shows a command's prompt (the pointer is on its button or menu entry).
    bool m_paneShowsTip = false;
    // The prompt shown when a command last ran, and where the pointer was: the same prompt sent
    // again while the pointer has not moved (a button entered again as the command's dialog
    // closes) says nothing new, and does not take the line back from what the command said.
    QString m_tipAtCommand;
    QPoint m_pointerAtCommand;
    // The notice that the item shown went with the trash can, until another item is shown.
    CountClaimNotice m_goneNotice;
    QProgressBar* m_progressBar = nullptr;
    std::vector<QAction*> m_exitActions;
    bool m_dispatching = false;
    bool m_selectionPending = false;
    QStackedWidget* m_frames;
    ChildFrame* m_editor = nullptr;
    ChildFrame* m_tool = nullptr;
    std::vector<QMenu*> m_menus[2];
    CMenuBar* m_menuBar = nullptr;
    QPointer<CAlphaToolBar> m_toolbar;
    QPointer<CListToolBar> m_listToolBar;
    std::vector<std::shared_ptr<platform::MessageTarget>> m_barTargets;
    // Set while the window waits for a writing task before it closes.
    QTimer* m_closeWhenIdle = nullptr;
    std::vector<std::pair<int, QShortcut*>> m_accelerators;
};

} // namespace app
