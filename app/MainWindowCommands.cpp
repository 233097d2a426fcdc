// The main frame's commands: the File, Item, Basket, View and Tool menus, the Editor frame's
// keys, the three ways a package is opened (File "Open", UWM_OPEN_PACKAGE, a drop) and the
// closing of a package. Each command that reads or changes the package holds a change permit
// while it runs, so none runs while a walk loads the package.
#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMenu>
#include <QMimeData>
#include <QShortcut>
#include <QTimer>
#include <QToolBar>
#include <QUrl>

#include "app/ChildFrame.h"
#include "app/CommandIds.h"
#include "app/FrameCommands.h"
#include "app/bhav/LabelFile.h"
#include "app/browser/ItemListPane.h"
#include "app/widgets/ListUtilities.h"
#include "app/MainWindow.h"
#include "app/browser/TreeViewPane.h"
#include "core/exchange/PackExchange.h"
#include "core/util/CUtilFile.h"
#include "core/util/CUtilFormat.h"
#include "core/files/FileWriteClaim.h"
#include "core/exchange/PackDumper.h"
#include "core/exchange/PackZip.h"
#include "core/files/PackageRewriter.h"
#include "core/util/CUtilNumber.h"
#include "app/CommandBars.h"
#include "app/OptionDialog.h"
#include "app/widgets/WizardDialogs.h"
#include "app/toolframe/WizardSorter.h"
#include "app/widgets/WidgetHelpers.h"
#include "core/format/DbpfFormat.h"
#include "core/util/ResourceTypes.h"
#include "core/package/PackageGuard.h"
#include "platform/MessageBox.h"
#include "platform/WindowIds.h"
#include "platform/WindowMessages.h"
#include "platform/WindowRegistry.h"
#include "res/OwnStringIds.h"
#include "res/StringIds.h"
#include "tools/PackFileHelper.h"
#include "tools/WorkerLaunch.h"

namespace app {
namespace {

// The target format of Format BHAV, from the formatter dialog (shown where windows live, from
// the worker that asks); none after Cancel.
std::optional<std::uint32_t> AskBhavFormat()
{
    WizardFormatter::Members members;
    if (WizardFormatter::Ask(members) != platform::IDOK)
        return std::nullopt;
    return members.m_wFormat;
}

void PostClearView(std::uint16_t pane)
{
    CUtil::PostMessageToWnd(CUtil::GetWnd(pane), platform::UWM_CLEAR_VIEW);
}

void PostTabSelect(std::uint16_t tabs, int page)
{
    const auto index = platform::PackIndex(page);
    CUtil::PostMessageToWnd(CUtil::GetWnd(tabs), platform::UWM_TAB_SELECT, index.wParam, index.lParam);
}

} // namespace

void MainWindow::BuildAccelerators()
{
    for (const KeyBinding& key : EditorAccelerators()) {
        auto* shortcut = new QShortcut(QKeySequence(QString::fromLatin1(key.keys)), this);
        shortcut->setContext(Qt::WindowShortcut);
        const int command = key.command;
        connect(shortcut, &QShortcut::activated, this, [this, command] {
            if (command == kNextPane || command == kPreviousPane)
                FocusPane(command == kNextPane);
            else
                RunCommand(command);
        });
        m_accelerators.emplace_back(command, shortcut);
    }
}

QShortcut* MainWindow::Accelerator(int command) const
{
    for (const auto& [id, shortcut] : m_accelerators)
        if (id == command)
            return shortcut;
    return nullptr;
}

// F6 and Shift+F6: the next or previous pane of the Editor frame that is shown, round.
void MainWindow::FocusPane(bool next)
{
    std::vector<QWidget*> panes;
    for (QWidget* view : m_editor->Views())
        if (view->isVisible() && view->focusPolicy() != Qt::NoFocus)
            panes.push_back(view);
    if (panes.empty())
        return;
    QWidget* focused = QApplication::focusWidget();
    std::size_t at = panes.size();
    for (std::size_t i = 0; i < panes.size(); ++i)
        if (focused && (focused == panes[i] || panes[i]->isAncestorOf(focused)))
            at = i;
    std::size_t target = 0;
    if (at == panes.size())
        target = next ? 0 : panes.size() - 1;
    else
        target = next ? (at + 1) % panes.size() : (at + panes.size() - 1) % panes.size();
    panes[target]->setFocus(Qt::ShortcutFocusReason);
}

std::vector<QAction*> MainWindow::AllCommandActions() const
{
    std::vector<QMenu*> menus;
    for (const auto& frameMenus : m_menus)
        menus.insert(menus.end(), frameMenus.begin(), frameMenus.end());
    for (QMenu* popup : {m_treeNodeMenu, m_listMenu})
        if (popup)
            menus.push_back(popup);
    std::vector<QAction*> actions = CommandActionsOf(std::move(menus));
    const CommandToolBar* bars[] = {m_listToolBar.data(), m_toolbar.data()};
    for (const CommandToolBar* bar : bars)
        if (bar)
            actions.insert(actions.end(), bar->CommandButtons().begin(), bar->CommandButtons().end());
    return actions;
}

void MainWindow::FollowWrites()
{
    const std::uint64_t commits = PackageRewriter::CommitCount();
    if (commits == m_commitsSeen)
        return;
    // A command or a walk still under way finishes first; the next idle moment follows it.
    const auto permit = m_package.Guard().TryChange();
    if (!permit)
        return;
    m_commitsSeen = commits;
    // A tool's write onto the open package: the rows and the shown item follow it as written.
    m_package.FollowOwnWrites();
    if (m_tree)
        m_tree->RecountShownTypes();
    if (m_current.HasData() && m_current.GetType() == restype::BHAV)
        RedescribeShownTree(m_current);
}

void MainWindow::UpdateCommandStates()
{
    FollowWrites();
    CommandContext context;
    context.basketCount = m_basket.GetCount();
    context.editorShown = CurrentFrame() == FRAME_EDITOR;
    {
        // The package is not looked at while a walk loads it: the states stay as they were.
        const auto permit = m_package.Guard().TryChange();
        if (!permit)
            return;
        context.packageValid = m_package.IsPackageValid();
    }
    for (QAction* action : AllCommandActions()) {
        const int id = action->property(cmd::kCommandProperty).toInt();
        // Exit follows the tasks, the recent files their list, the two switches their bars.
        if (id == cmd::APP_EXIT || id == cmd::APP_ABOUT || id == cmd::VIEW_TOOLBAR || id == cmd::VIEW_STATUS_BAR ||
            id == cmd::RECENT_FILES_EMPTY || (id >= cmd::RECENT_FILE_FIRST && id < cmd::RECENT_FILE_FIRST + 16))
            continue;
        action->setEnabled(CommandEnabled(id, context));
        if (const auto checked = CommandChecked(id, context))
            action->setChecked(*checked);
    }
}

PackageGuard::ChangePermit MainWindow::ReleaseCurrentItem()
{
    if (m_tree)
        return m_tree->LetCurrentItemGo();
    return m_package.Guard().TryChangeOrTell();
}

void MainWindow::ClearViews()
{
    m_package.Close();
    for (const std::uint16_t pane : {platform::IDW_LIST_VIEW, platform::IDW_TREE_VIEW, platform::IDW_RESOURCE_FILE_VIEW})
        PostClearView(pane);
    // The empty plugin page, the hex view and the item panes, as before another item.
    ResetEditorPanes();
}

bool MainWindow::ClosePackage()
{
    // The edit of the current item is offered for saving before the package goes.
    const auto permit = ReleaseCurrentItem();
    if (!permit)
        return false;
    if (m_tree)
        m_tree->ForgetLoadingPath();
    UpdateTitle(QString());
    m_currentPath.clear();
    ClearViews();
    PostTabSelect(platform::IDW_EDITOR_TABS, 0);
    PostTabSelect(platform::IDW_PLUGIN_TABS, 3);
    PostTabSelect(platform::IDW_BHAV_TABS, 0);
    PostTabSelect(platform::IDW_RESOURCE_TABS, 0);
    UpdateCommandStates();
    return true;
}

bool MainWindow::OpenPackageAt(const std::string& path)
{
    if (!ClosePackage())
        return false;
    return m_tree && m_tree->LoadPackage(path);
}

void MainWindow::DropFiles(const std::vector<std::string>& paths)
{
    for (const DropStep& step : PlanDrop(paths)) {
        if (step.action == DropAction::OpenPackage) {
            OpenPackageAt(step.path);
            continue;
        }
        const auto permit = m_package.Guard().TryChangeOrTell();
        if (permit && m_package.IsPackageValid() && m_list)
            AddItemFromFile(m_package, *m_list, step.path);
    }
    UpdateCommandStates();
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event)
{
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent* event)
{
    // The path as the system knows it: the URL's own bytes rather than text decoded from them,
    // so that a name that is not UTF-8 (common in archives made on Windows) names its file.
    auto localPath = [](const QUrl& url) {
        if (!url.host().isEmpty())
            return url.toLocalFile().toStdString();
        return QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1()).toStdString();
    };
    std::vector<std::string> paths;
    for (const QUrl& url : event->mimeData()->urls())
        if (url.isLocalFile())
            paths.push_back(localPath(url));
    event->acceptProposedAction();
    DropFiles(paths);
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    // A task that rewrites a file is let finish: the window closes when it has. Walks that only
    // read are told to stop.
    if (FileWriteClaim::AnyClaimed()) {
        event->ignore();
        if (m_tree)
            m_tree->StopTask();
        SetPaneText(0, QString::fromUtf8("Waiting for the running task to finish\u2026"));
        if (!m_closeWhenIdle) {
            m_closeWhenIdle = new QTimer(this);
            connect(m_closeWhenIdle, &QTimer::timeout, this, [this] {
                if (FileWriteClaim::AnyClaimed())
                    return;
                m_closeWhenIdle->stop();
                close();
            });
            m_closeWhenIdle->start(100);
        }
        return;
    }
    // A pending edit is offered for saving before the program ends; Cancel keeps it open.
    const auto permit = m_package.Guard().TryChange();
    if (permit && m_list && !m_current.OfferSave(*m_list)) {
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
}

void MainWindow::SaveItem()
{
    if (!m_list)
        return;
    // An item in the trash can has no place in the file to be saved to: the user hears why.
    if (m_current.IsTrashed() && m_current.IsDirty() && m_current.HasData()) {
        platform::ShowMessageBox("The item is in the trash can: restore it (Item \"Restore\") to save its change. " +
                                     CUtil::LoadString(IDS_NOTHING_WRITTEN),
                                 platform::MB_ICONERROR);
        return;
    }
    // What the panes hold for the item is written with it (the labels, text typed and not
    // applied); a failed save keeps what it did not write, to retry.
    m_current.SaveChangesNotWritten(*m_list);
    CUtil::PostMessageToWnd(CUtil::GetWnd(platform::IDW_LIST_VIEW), platform::UWM_LIST_REDRAW_SELECTED);
}

void MainWindow::EmptyTrash()
{
    const bool shown = m_current.HasData();
    // A pane's typing for it counts as its own edit does.
    const bool changed = m_current.IsTrashed() && m_current.HasChangeNotWritten();
    // The change of the item shown would go with the trash can: the user says so first.
    if (changed &&
        platform::ShowMessageBox("The item shown is in the trash can, with a change that was not saved: emptying the "
                                 "trash can drops that change.\r\n\r\nEmpty the trash can? No keeps both: restore "
                                 "the item (Item \"Restore\") to save its change.",
                                 platform::MB_YESNO | platform::MB_ICONWARNING) != platform::IDYES)
        return;
    m_package.EmptyTrashcan(*m_list);
    if (!shown || m_current.HasData())
        return;
    // The item shown was in the trash can and is gone with it: no pane may go on taking edits
    // for an item that is no longer in the package.
    ResetEditorPanes();
    const std::string gone = "The trash can was emptied with the item shown in it: it is no longer in the package";
    m_goneNotice.Show(changed ? gone + ", and its change that was not saved is gone with it." : gone + ".");
}

PackItem* MainWindow::SelectedRowItem(PackItemTemp& copy)
{
    if (!m_list || !m_current.LoadSelection(*m_list))
        return nullptr;
    if (m_current.GetRow() == PackItemTemp::SelectedRowNumber(*m_list))
        return &m_current;
    // The current item kept a pending edit of another row (its save was cancelled): that edit
    // stays where it is, and the command reads the selected row as the package holds it.
    copy.SetPackFile(&m_package);
    return copy.LoadSelection(*m_list) ? &copy : nullptr;
}

void MainWindow::ExtractItem(bool arrayMode)
{
    PackItemTemp copy;
    const PackItem* item = SelectedRowItem(copy);
    if (!item)
        return;
    // The writer only reads the item's bytes, which stay as they are while it runs.
    WizardArrayWriter writer(this);
    const auto bytes = item->GetData();
    writer.members.m_pData = bytes.data();
    writer.members.m_dwSize = static_cast<std::uint32_t>(std::min<std::size_t>(bytes.size(), item->GetSize()));
    writer.members.m_bArrayMode = arrayMode ? 1 : 0;
    writer.Load();
    writer.exec();
}

void MainWindow::SplitItem()
{
    if (!m_list)
        return;
    const auto first = m_list->FirstSelectedRow();
    if (!first)
        return;
    const std::uint32_t type = CUtil::HexToUInt(m_list->CellText(*first, 1));
    PackItemTemp copy;
    PackItem* item = SelectedRowItem(copy);
    if (!item)
        return;
    const std::unique_ptr<PackNode> node = LoadSplitPieces(type, *item);
    if (!node) {
        platform::ShowMessageBox(CUtil::LoadString(IDS_NOT_SPLITTABLE), platform::MB_OK);
        return;
    }
    node->SavePiecesAs();
}

bool MainWindow::RunOnThread(std::function<void()> routine)
{
    return ::RunOnThread(std::move(routine));
}

bool MainWindow::RunFixerOnThread(std::unique_ptr<PackDumper> fixer)
{
    return ::RunOnThread(std::move(fixer), &PackDumper::RunBatchFixer);
}

bool MainWindow::ReopenPackage(const std::string& path)
{
    return CUtil::FileExists(path) && OpenPackageAt(path);
}

void MainWindow::FixOpenPackageClst()
{
    std::string path;
    {
        const auto permit = m_package.Guard().TryChangeOrTell();
        if (!permit)
            return;
        path = m_package.GetPath();
        if (path.empty())
            return;
        const auto claim = FileWriteClaim::Claim(path);
        if (!claim)
            return;
        // A package moved or deleted since it was opened is told there, not passed over.
        PackFileHelper::FixClst(path, false);
    }
    if (CUtil::FileExists(path))
        ReopenPackage(path);
}

void MainWindow::StartZip()
{
    // The worker gets the path: it must not read the package, which this thread owns.
    std::string path;
    {
        const auto permit = m_package.Guard().TryChangeOrTell();
        if (!permit || !m_package.IsPackageValid())
            return;
        path = m_package.GetPath();
    }
    RunOnThread([path] { PackZip::ZipThreadProc(path); });
}

bool MainWindow::FindCallers()
{
    auto snapshot = std::make_shared<PackFileHelper::CallerSnapshot>();
    {
        // Not while a walk fills the rows: they would be half there.
        const auto permit = m_package.Guard().TryChangeOrTell();
        if (!permit)
            return false;
        *snapshot = PackFileHelper::TakeCallerSnapshot(m_package, m_current);
    }
    return RunOnThread([snapshot] { PackFileHelper::FindCallerBhav(*snapshot); });
}

void MainWindow::ShowFrameCommand(Frame frame)
{
    ShowFrame(frame);
    if (m_toolbar)
        m_toolbar->setEnabled(frame == FRAME_EDITOR);
}

void MainWindow::RunCommand(int id)
{
    if (m_paneShowsTip) {
        m_tipAtCommand = m_paneTexts[0];
        m_pointerAtCommand = QCursor::pos();
    }
    // Every command of the menus, the toolbars and the shortcuts comes here: a cell editor left
    // open (a name typed in the item list, no Enter) is ended as Enter ends it before the
    // command acts, so that what it held is the pending change of the pane it edits, which the
    // command keeps, writes or asks about like any other typing, and never closed unread by a
    // command that redraws or takes the row away.
    m_current.Pending().TakeOpenEdits();
    // Commands that need no package.
    switch (id) {
    case cmd::VIEW_EDITOR: ShowFrameCommand(FRAME_EDITOR); return;
    case cmd::VIEW_TOOL: ShowFrameCommand(FRAME_TOOL); return;
    case cmd::APP_ABOUT: ShowAbout(); return;
    case cmd::BASKET_FLUSH:
        m_basket.Flush();
        UpdateCommandStates();
        return;
    case cmd::TOOL_SORT_BHAV: {
        // Modal; its result is not used. The sort it runs writes a file of the user's choice.
        WizardSorter sorter(this);
        sorter.exec();
        return;
    }
    case cmd::TOOL_FORMAT_BHAV: RunOnThread([] { PackFileHelper::FormatBhavTool(AskBhavFormat); }); return;
    case cmd::TOOL_FIX_CLST: RunOnThread([] { PackFileHelper::FixClstTool(); }); return;
    case cmd::TOOL_SEARCH_BHAV: RunOnThread([] { PackFileHelper::SearchBhav(); }); return;
    case cmd::TOOL_SEARCH_OBJECT: RunOnThread([] { PackFileHelper::SearchObject(); }); return;
    case cmd::TOOL_DECLONE: RunOnThread([] { PackFileHelper::Declone(); }); return;
    case cmd::TOOL_PACKER: RunOnThread([] { PackFileHelper::PackItems(); }); return;
    case cmd::TOOL_FIX_PACKAGE: RunFixerOnThread(std::make_unique<PackDumper>()); return;
    case cmd::TOOL_OPTION: {
        // Modal; its result is not used: only its Apply writes the settings.
        OptionDlg options(this);
        options.exec();
        return;
    }
    case cmd::FILE_FIX_CLST: FixOpenPackageClst(); return;
    case cmd::FILE_ZIP: StartZip(); return;
    case cmd::FILE_PRINT: return;
    case cmd::FILE_CLOSE: ClosePackage(); return;
    case cmd::FILE_OPEN:
        if (ClosePackage() && m_tree)
            m_tree->OpenWithDialog();
        return;
    case cmd::FILE_NEW: {
        const auto permit = ReleaseCurrentItem();
        if (!permit)
            return;
        ClearViews();
        m_package.NewPackage();
        UpdateCommandStates();
        return;
    }
    default: break;
    }

    // Commands on the package and the list: never while a walk loads the package, nor while a
    // tool rewrites its file.
    const auto permit = m_package.Guard().TryChangeOrTell();
    if (!permit || !m_list)
        return;
    if (const std::string path = m_package.GetPath(); !path.empty() && FileWriteClaim::IsClaimed(path)) {
        CUtil::PostStatusText(FileWriteClaim::BusyText(path));
        return;
    }
    ItemListPane& list = *m_list;
    switch (id) {
    case cmd::FILE_APPEND: m_package.AppendPackage(); break;
    case cmd::FILE_SAVE_AS:
        // The window goes on to show the copy: the shown item's change is asked about before the
        // copy is made, so that Yes writes it into the file copied.
        m_package.SaveAs(false, [this] { return m_current.OfferSave(*m_list); });
        break;
    case cmd::FILE_SAVE_COPY_AS: m_package.SaveAs(true); break;
    case cmd::FILE_BACKUP: m_package.BackupFile(); break;
    case cmd::FILE_SPLIT: m_package.SplitPackage(); break;
    case cmd::SAVE_LIST_XML:
        if (m_package.IsPackageValid())
            SaveItemListXml(m_package);
        break;
    case cmd::ITEM_ADD: AddItemFromFile(m_package, list, std::string()); break;
    case cmd::ITEM_DELETE: m_package.DeleteSelected(list); break;
    case cmd::ITEM_EMPTY_TRASH: EmptyTrash(); break;
    case cmd::ITEM_INSERT_COPY: m_package.InsertCopies(list); break;
    case cmd::ITEM_RESTORE: m_package.RestoreSelected(list); break;
    case cmd::ITEM_EXTRACT_XML: ExtractSelectedSimPE(m_package, list); break;
    case cmd::ITEM_EXTRACT_HEX: ExtractItem(false); break;
    case cmd::ITEM_EXTRACT_ARRAY: ExtractItem(true); break;
    case cmd::ITEM_SPLIT: SplitItem(); break;
    case cmd::SAVE_LIST:
    case cmd::LIST_SAVE_LIST: CUtil::SaveListToText(); break;
    case cmd::ITEM_SAVE: SaveItem(); break;
    case cmd::ITEM_DUMP: m_package.DumpSelected(list); break;
    case cmd::BASKET_PUT: m_basket.Put(list, m_package); break;
    case cmd::BASKET_GET: m_basket.Get(m_package); break;
    default: break;
    }
    UpdateCommandStates();
}

} // namespace app
