#include "app/MainWindow.h"

#include <QAbstractEventDispatcher>

#include <QAction>
#include <QCursor>
#include <QEvent>
#include <QHBoxLayout>
#include <QFontMetrics>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QStackedWidget>
#include <QStatusBar>
#include <QShortcut>
#include <QStatusTipEvent>
#include <QToolBar>

#include "app/AboutDialog.h"
#include "app/bhav/ItemEdit.h"
#include "app/bhav/ItemTreeView.h"
#include "app/bhav/PluginBHAVForm.h"
#include "app/bhav/PluginBHAVTPRP.h"
#include "app/ChildFrame.h"
#include "app/CommandBars.h"
#include "app/editors/ConvertorPanes.h"
#include "app/layout/ToolbarResources.h"
#include "app/browser/ItemHexaView.h"
#include "app/browser/ItemInfoPanes.h"
#include "app/shownitem/LetShownItemGo.h"
#include "app/widgets/OpenCellEditors.h"
#include "app/widgets/StatusNotice.h"
#include "app/editors/GridPanes.h"
#include "app/editors/RecordListPanes.h"
#include "app/editors/SingleResourcePanes.h"
#include "app/browser/ItemListPane.h"
#include "app/browser/TreeViewPane.h"
#include "app/CommandIds.h"
#include "app/ItemDispatch.h"
#include "app/RecentFiles.h"
#include "core/util/CUtilFile.h"
#include "core/util/CUtilFormat.h"
#include "core/package/ItemListView.h"
#include "core/files/PackageRewriter.h"
#include "platform/Profile.h"
#include "platform/WindowIds.h"
#include "platform/WindowMessages.h"
#include "platform/WindowRegistry.h"
#include "platform/gui/QtWindowTarget.h"
#include "res/StringIds.h"

namespace app {
namespace {

QString Text(int id)
{
    return QString::fromStdString(CUtil::LoadString(id));
}

// The width of each status pane; the last takes the rest of the bar.
constexpr std::array<int, MainWindow::kPaneCount> kPaneWidths = {500, 100, 100, 100, 0};

} // namespace

MainWindow::MainWindow(RecentFileList& recentFiles) : m_recentFiles(recentFiles), m_frames(new QStackedWidget(this))
{
    setObjectName(QStringLiteral("MainFrame"));
    // The package shows the current item in place of its stored row, and the current item
    // belongs to the package.
    m_package.SetCurrentItem(&m_current);
    m_current.SetPackFile(&m_package);
    m_hexa.SetItem(&m_current);
    m_caption = Text(IDS_FRAME_TITLE);
    setWindowTitle(m_caption);
    // The item list is the frame's own: it draws the package's rows and holds the selection
    // the dispatch reads.
    const PaneFactory made = [this](ViewClass viewClass, int id, int extra) -> QWidget* {
        if (viewClass == ViewClass::TreeView) {
            auto* tree = new TreeViewPane(m_package, m_current);
            m_itemTree = tree;
            m_tree = tree;
            return tree;
        }
        switch (viewClass) {
        case ViewClass::ItemHexaView: return new ItemHexaView(m_hexa);
        case ViewClass::ItemViewTitle: return new ItemViewTitle(m_current);
        case ViewClass::ItemResourceView: return new ItemResourceView(m_current);
        case ViewClass::ResourceEdit: return new ResourceEdit(m_current);
        case ViewClass::ResourceFileView: return m_headerPane = new ResourceFileView;
        case ViewClass::ItemView: return m_defaultList = new ItemView;
        case ViewClass::PluginStrView: return m_recordLists[0] = new PluginStrView(RecordContext());
        case ViewClass::PluginOBJDList: return m_recordLists[1] = new PluginOBJDList(RecordContext());
        case ViewClass::EditBoxView: return new EditBoxView;
        case ViewClass::PluginOBJDEdit: return new PluginOBJDEdit;
        case ViewClass::PluginOBJfList: return new PluginOBJfList(m_current, m_decoders.objf);
        case ViewClass::PluginOBJfEdit: return new PluginOBJfEdit(m_current);
        case ViewClass::PluginBHAVForm: return m_bhavForm = new PluginBHAVForm(m_current, m_decoders.bhav);
        case ViewClass::ItemTreeView: return new ItemTreeView(m_decoders.bhav);
        case ViewClass::PluginGlobForm: return new PluginGlobForm(m_current, m_decoders.glob);
        case ViewClass::PluginXMLForm:
            return new PluginXMLForm(m_current, m_decoders.cpf, m_decoders.xml,
                                     [this](PackItem* item) { m_facialItem = item; });
        case ViewClass::PluginOBJD: return new PluginOBJD(m_current);
        case ViewClass::ItemEdit:
            return new ItemEdit(ItemEditContext{&m_current, &m_decoders.bhav, [this] { return m_itemListView; },
                                                [this] { return FindCallers(); },
                                                [this] { return m_bhavForm.data(); }});
        case ViewClass::PluginBHAVTPRPList:
            return new PluginBHAVTPRPList(LabelContext{&m_current, [this] { return m_itemListView; }});
        case ViewClass::PluginBHAVTPRPEdit: return new PluginBHAVTPRPEdit;
        case ViewClass::PluginCLST: return new PluginCLST(m_current);
        case ViewClass::PluginImgForm: return new PluginImgForm(m_current);
        case ViewClass::Convertor: return m_convertor = new Convertor;
        case ViewClass::CalcCtrlForm: return new CalcCtrlForm([this] { return m_convertor.data(); });
        case ViewClass::CalcForm: return new CalcForm;
        case ViewClass::LogViewer: return new LogViewer;
        case ViewClass::PluginEmptyForm:
        case ViewClass::PluginOBJDCategory: return new EmptyFormPane(QString::fromStdString(ViewClassName(viewClass)));
        default: break;
        }
        if (viewClass != ViewClass::ListView)
            return MakePane(viewClass, id, extra);
        auto* list = new ItemListPane(m_package, m_current);
        m_itemList = list;
        m_itemListView = list;
        m_list = list;
        return list;
    };
    // Every pane that holds a change of the shown item beside the item's own bytes is known to
    // the item, where every way out of it asks.
    const PaneFactory panes = [this, made](ViewClass viewClass, int id, int extra) -> QWidget* {
        QWidget* pane = made(viewClass, id, extra);
        if (auto* change = dynamic_cast<PendingChange*>(pane))
            m_current.Pending().Add(*change);
        return pane;
    };
    m_editor = new ChildFrame(101, EditorLayout(), panes);
    m_openEditors = std::make_unique<OpenCellEditors>(*m_editor);
    m_current.Pending().Add(*m_openEditors);
    m_tool = new ChildFrame(104, ToolLayout());
    m_frames->addWidget(m_editor);
    m_frames->addWidget(m_tool);
    setCentralWidget(m_frames);
    BuildStatusBar();
    BuildBars();
    BuildEditorMenus();
    BuildToolMenus();
    BuildTreeMenu();
    BuildListMenu();
    BuildAccelerators();
    for (QAction* action : AllCommandActions())
        SetPrompt(action);
    // The states of the commands are brought up to date whenever the program falls idle, so
    // the buttons follow the package and the selection without a menu being opened.
    if (auto* loop = QAbstractEventDispatcher::instance())
        connect(loop, &QAbstractEventDispatcher::aboutToBlock, this, &MainWindow::UpdateCommandStates);
    // The writes made from now on are followed with the command states (FollowWrites).
    m_commitsSeen = PackageRewriter::CommitCount();
    setAcceptDrops(true);
    if (m_tree) {
        m_tree->SetItemList(m_list);
        m_tree->SetHexa(&m_hexa);
        m_tree->SetContextMenus(m_menus[FRAME_EDITOR].front(), m_treeNodeMenu);
    }
    if (m_list)
        m_list->SetContextMenu(m_menus[FRAME_EDITOR][1]);
    if (m_tree && m_headerPane)
        m_tree->SetHeaderRowsSink([this, pane = QPointer<ResourceFileView>(m_headerPane)](const auto& rows) {
            if (pane)
                pane->FillHeader(rows);
            // The package is open: a command's prompt (the Open button's, under the pointer
            // since the click) no longer says what the window is doing.
            if (m_paneShowsTip)
                SetPaneText(0, Text(IDS_STATUS_READY));
        });
    if (m_defaultList)
        m_defaultList->SetContextMenu(m_listMenu);
    for (CPluginView* records : m_recordLists)
        if (records)
            records->SetContextMenu(m_listMenu);
    ShowFrame(FRAME_EDITOR);
    UpdateCommandStates();
    resize(1000, 700);
}

MainWindow::~MainWindow()
{
    // The tree's walks use the package: they end before it does.
    if (m_tree) {
        m_tree->StopTask();
        m_tree->WaitForTasks();
    }
    m_package.Close();
    m_current.Clear();
}

TreeViewPane* MainWindow::Tree() const
{
    return m_tree;
}

ItemListPane* MainWindow::ItemList() const
{
    return m_list;
}

void MainWindow::BuildStatusBar()
{
    const std::array<QString, kPaneCount> idle = {Text(IDS_STATUS_READY), QString(), Text(IDS_INDICATOR_CAPS),
                                                  Text(IDS_INDICATOR_NUM), Text(IDS_INDICATOR_EXT)};
    for (int pane = 0; pane < kPaneCount; ++pane) {
        auto* label = new QLabel(idle[static_cast<std::size_t>(pane)]);
        label->setObjectName(QStringLiteral("pane%1").arg(pane));
        label->setFrameShape(QFrame::Panel);
        label->setFrameShadow(QFrame::Sunken);
        const int width = kPaneWidths[static_cast<std::size_t>(pane)];
        if (width > 0)
            label->setFixedWidth(width);
        statusBar()->addWidget(label, width > 0 ? 0 : 1);
        m_panes[static_cast<std::size_t>(pane)] = label;
        m_paneTexts[static_cast<std::size_t>(pane)] = label->text();
    }
}

QString MainWindow::PaneText(int pane) const
{
    return pane >= 0 && pane < kPaneCount ? m_paneTexts[static_cast<std::size_t>(pane)] : QString();
}

void MainWindow::SetPaneText(int pane, const QString& text)
{
    if (pane < 0 || pane >= kPaneCount)
        return;
    QLabel* label = m_panes[static_cast<std::size_t>(pane)];
    m_paneTexts[static_cast<std::size_t>(pane)] = text;
    if (pane == 0)
        m_paneShowsTip = false;
    if (pane != 0) {
        label->setText(text);
        return;
    }
    // A notice wider than the pane is cut after a whole word, and read whole in its tooltip
    // and in the Log tab, where it stays after the line has moved on.
    const QFontMetrics metrics = label->fontMetrics();
    const int room = label->contentsRect().width() - 2 * label->margin() - metrics.horizontalAdvance(QLatin1Char('x'));
    const QString shown = ElideAtWord(text, metrics, room);
    label->setText(shown);
    label->setToolTip(shown == text ? QString() : text);
    if (shown != text)
        CUtil::PostMessageText(CUtil::GetWnd(platform::IDW_LOG_VIEWER), platform::UWM_LOG_LINE, 1, text.toStdString());
}

// Command prompts and tool tips go to pane 0: Qt's own status message would cover every pane.
bool MainWindow::event(QEvent* event)
{
    if (event->type() == QEvent::StatusTip) {
        const QString tip = static_cast<QStatusTipEvent*>(event)->tip();
        // The prompt kept for the command stays kept until the pointer has moved: a leave
        // without a move is a dialog covering the button, not the user going away.
        if (QCursor::pos() != m_pointerAtCommand)
            m_tipAtCommand.clear();
        if (!tip.isEmpty() && tip == m_tipAtCommand)
            return true;
        SetPaneText(0, tip.isEmpty() ? Text(IDS_STATUS_READY) : tip);
        m_paneShowsTip = !tip.isEmpty();
        return true;
    }
    return QMainWindow::event(event);
}

void MainWindow::UpdateTitle(const QString& text)
{
    setWindowTitle(m_caption + QStringLiteral(" - ") + text);
}

platform::LRESULT MainWindow::OnProgress(int code, bool blocking)
{
    const platform::LRESULT result = m_progress.OnCode(code);
    EnsureProgressBar();
    if (m_progressBar)
        m_progressBar->setValue(m_progress.Bar());
    if (code != platform::PROGRESS_START)
        SetPaneText(2, QString::fromStdString(m_progress.PercentText()));
    if (blocking && (code == platform::PROGRESS_START || !(code >= 1 && code <= 99))) {
        // The user may not start a second tree or list operation while a tree worker runs.
        const bool enable = code != platform::PROGRESS_START;
        for (QWidget* control : {m_itemList.data(), m_itemTree.data()})
            if (control)
                control->setEnabled(enable);
    }
    EnableExit();
    if (code == platform::PROGRESS_CANCELLED || !(code >= 0 && code <= 99))
        UpdateCommandStates();
    return result;
}

// The bar lives in pane 1 from the first task on, and stays (at 0) between tasks.
void MainWindow::EnsureProgressBar()
{
    if (!m_progress.HasBar() || m_progressBar)
        return;
    m_progressBar = new QProgressBar;
    m_progressBar->setObjectName(QStringLiteral("progress"));
    m_progressBar->setRange(0, 100);
    m_progressBar->setTextVisible(false);
    // Laid into the pane, so it follows the pane whenever the window is resized.
    auto* layout = new QHBoxLayout(m_panes[1]);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->addWidget(m_progressBar);
}

void MainWindow::EnableExit()
{
    for (QAction* exit : m_exitActions)
        exit->setEnabled(!m_progress.IsBusy());
}

void MainWindow::ResetEditorPanes()
{
    LetShownItemGo(m_current);
}

bool MainWindow::OnItemSelected()
{
    // A question asked below (the save of a pending edit) runs an event loop of its own: a
    // selection posted meanwhile waits for this one to end instead of running inside it.
    if (m_dispatching) {
        m_selectionPending = true;
        return false;
    }
    m_dispatching = true;
    struct Done {
        MainWindow& window;
        ~Done()
        {
            window.m_dispatching = false;
            if (window.m_selectionPending) {
                window.m_selectionPending = false;
                CUtil::PostMessageToWnd(CUtil::GetWnd(platform::IDW_MAIN_FRAME), platform::UWM_ITEM_SELECTED);
            }
        }
    } done{*this};

    // While a walk fills the rows nothing is chosen; the status line says why.
    auto permit = m_package.Guard().TryChangeOrTell();
    if (!permit)
        return false;
    if (!CUtil::GetWnd(platform::IDW_LIST_VIEW) || !m_itemListView) {
        ResetEditorPanes();
        return false;
    }
    // A choice that keeps the changed item first (a Ctrl+click that adds a row after it) does
    // not leave it: no question, and the editor goes on showing it.
    if (m_current.HasChangeNotWritten() && PackItemTemp::SelectedRowNumber(*m_itemListView) == m_current.GetRow())
        return true;
    // The question comes before the panes are emptied: an edit it keeps (Cancel, or a save
    // that was refused) stays shown, and chosen in the list, so that what is typed next goes
    // into the item it is shown for.
    if (!m_current.OfferSave(*m_itemListView)) {
        if (m_list)
            m_list->SelectOnlyRow(m_current.GetRow());
        return false;
    }
    ResetEditorPanes();
    if (!m_current.LoadSelection(*m_itemListView))
        return false;
    // What the line said of an item no longer shown is taken back with the next one.
    m_goneNotice.Show({});
    const int row = m_current.GetRow();
    const std::uint32_t type = m_current.GetType();
    if (m_itemList)
        m_itemList->setFocus();
    m_hexa.ShowItem();
    for (const std::uint16_t pane : InformationPanes())
        CUtil::PostMessageToWnd(CUtil::GetWnd(pane), platform::UWM_SHOW_ITEM, platform::PackShowItem({0, 0}));

    ItemTraits traits;
    traits.type = type;
    traits.isXml = m_current.IsXml();
    traits.isCpf = m_current.IsCpf();
    const std::string section = platform::kSettingsSection;
    traits.noTreeAutoRefresh = platform::GetProfileInt(section, "No Tree Auto Refresh", 0) != 0;
    traits.noLabelAutoRefresh = platform::GetProfileInt(section, "No Label Auto Refresh", 0) != 0;
    const ItemRoute route = RouteItem(traits);
    for (const ShowItemPost& post : route.posts)
        CUtil::PostMessageToWnd(CUtil::GetWnd(post.window), platform::UWM_SHOW_ITEM,
                                platform::PackShowItem({post.type, row}));
    if (route.extractPieces) {
        m_decoders.ttab.LoadNodeIfItem(&m_current);
        m_decoders.ttab.ExtractPieces();
    }
    return true;
}

RecordPaneContext MainWindow::RecordContext()
{
    RecordPaneContext context;
    context.current = &m_current;
    context.decoders = {&m_decoders.str,  &m_decoders.tprp, &m_decoders.trcn, &m_decoders.bcon,
                        &m_decoders.nref, &m_decoders.cats, &m_decoders.objd};
    context.itemList = [this] { return m_itemListView; };
    return context;
}

void MainWindow::BuildBars()
{
    m_menuBar = new CMenuBar(this);
    setMenuBar(m_menuBar);
    // Toolbar 101 first: an item whose command is on both shows the main toolbar's image.
    m_menuBar->LoadMenuImages(kMainToolbar);
    m_menuBar->LoadMenuImages(kListToolbar);
    const CommandSink run = [this](int command) { RunCommand(command); };
    m_listToolBar = new CListToolBar(this);
    m_listToolBar->LoadBar(kListToolbar, run);
    addToolBar(m_listToolBar);
    addToolBarBreak();
    auto* mainBar = new CAlphaToolBar(this);
    mainBar->LoadBar(kMainToolbar, run);
    addToolBar(mainBar);
    m_toolbar = mainBar;
    const std::pair<std::uint16_t, QWidget*> bars[] = {
        {platform::IDW_MENU_BAR, m_menuBar}, {platform::IDW_LIST_TOOLBAR, m_listToolBar}, {platform::IDW_ALPHA_IMAGE_LIST, mainBar}};
    for (const auto& [id, bar] : bars) {
        auto target = std::make_shared<platform::QtWindowTarget>(bar, [this, bar = bar](platform::Message& message) {
            return bar == m_menuBar ? m_menuBar->HandleMessage(message) : platform::LRESULT{0};
        });
        m_barTargets.push_back(target);
        CUtil::RegisterWnd(id, target);
    }
}

// The status bar's prompt for the command, from the first part of its string.
void MainWindow::SetPrompt(QAction* action)
{
    const CommandText text = LoadCommandText(CommandOf(action));
    if (!text.prompt.empty())
        action->setStatusTip(QString::fromStdString(text.prompt));
}

QMenu* MainWindow::AddMenu(Frame frame, const QString& title)
{
    auto* menu = new QMenu(title, this);
    // The states are fresh whenever a menu opens, too.
    connect(menu, &QMenu::aboutToShow, this, &MainWindow::UpdateCommandStates);
    m_menus[frame].push_back(menu);
    return menu;
}

QAction* MainWindow::AddCommand(QMenu* menu, int id, const QString& text)
{
    QAction* action = menu->addAction(text);
    action->setProperty(cmd::kCommandProperty, id);
    connect(action, &QAction::triggered, this, [this, id] { RunCommand(id); });
    return action;
}

void MainWindow::BuildEditorMenus()
{
    QMenu* file = AddMenu(FRAME_EDITOR, QStringLiteral("&File"));
    AddCommand(file, cmd::FILE_NEW, QStringLiteral("New (&N)\tCtrl+N"));
    AddCommand(file, cmd::FILE_OPEN, QStringLiteral("Open (&O)\tCtrl+O"));
    AddCommand(file, cmd::FILE_APPEND, QStringLiteral("Append (&A)"));
    AddCommand(file, cmd::FILE_CLOSE, QStringLiteral("Close (&C)"));
    file->addSeparator();
    AddCommand(file, cmd::FILE_SAVE_AS, QStringLiteral("Save As (&S)"));
    AddCommand(file, cmd::FILE_SAVE_COPY_AS, QStringLiteral("Save Copy As (&V)"));
    AddCommand(file, cmd::FILE_BACKUP, QStringLiteral("Backup (&B)"));
    AddCommand(file, cmd::FILE_SPLIT, QStringLiteral("Split (&L)"));
    AddCommand(file, cmd::FILE_ZIP, QStringLiteral("Zip (&Z)"));
    AddCommand(file, cmd::FILE_FIX_CLST, QStringLiteral("Fix CLST (&F)"));
    QMenu* saveList = file->addMenu(QStringLiteral("Save List"));
    AddCommand(saveList, cmd::SAVE_LIST_XML, QStringLiteral("XML"));
    file->addSeparator();
    AddCommand(file, cmd::FILE_PRINT, QStringLiteral("Print (&P)"));
    file->addSeparator();
    QMenu* recent = file->addMenu(QStringLiteral("Recent Files"));
    connect(recent, &QMenu::aboutToShow, this, [this, recent] { FillRecentFiles(recent); });
    FillRecentFiles(recent);
    file->addSeparator();
    QAction* exit = file->addAction(QStringLiteral("Exit (&X)"), this, &QWidget::close);
    exit->setProperty(cmd::kCommandProperty, cmd::APP_EXIT);
    m_exitActions.push_back(exit);

    QMenu* item = AddMenu(FRAME_EDITOR, QStringLiteral("&Item"));
    AddCommand(item, cmd::ITEM_ADD, QStringLiteral("Add (&A)\tCtrl+Shift+A"));
    AddCommand(item, cmd::ITEM_DELETE, QStringLiteral("Delete (&D)\tCtrl+Shift+D"));
    AddCommand(item, cmd::ITEM_RESTORE, QStringLiteral("Restore (&R)\tCtrl+Shift+R"));
    AddCommand(item, cmd::ITEM_EMPTY_TRASH, QStringLiteral("Empty Trashcan (&E)\tCtrl+Shift+E"));
    AddCommand(item, cmd::ITEM_INSERT_COPY, QStringLiteral("Insert Copy (&C)\tCtrl+Shift+C"));
    item->addSeparator();
    QMenu* extract = item->addMenu(QStringLiteral("Extract"));
    AddCommand(extract, cmd::ITEM_EXTRACT_XML, QStringLiteral("SimPE XML (&X)\tCtrl+Shift+X"));
    AddCommand(extract, cmd::ITEM_EXTRACT_HEX, QStringLiteral("Hex (&H)"));
    AddCommand(extract, cmd::ITEM_EXTRACT_ARRAY, QStringLiteral("Array (&A)"));
    AddCommand(item, cmd::ITEM_SPLIT, QStringLiteral("Split (&L)"));
    AddCommand(item, cmd::SAVE_LIST, QStringLiteral("Save List (&T)"));
    item->addSeparator();
    AddCommand(item, cmd::ITEM_SAVE, QStringLiteral("Save (&S)\tCtrl+S"));
    AddCommand(item, cmd::ITEM_DUMP, QStringLiteral("Dump (&D)\tCtrl+Shift+U"));

    QMenu* basket = AddMenu(FRAME_EDITOR, QStringLiteral("&Basket"));
    AddCommand(basket, cmd::BASKET_PUT, QStringLiteral("Put (&P)"));
    AddCommand(basket, cmd::BASKET_GET, QStringLiteral("Get (&G)"));
    AddCommand(basket, cmd::BASKET_FLUSH, QStringLiteral("Flush (&F)"));

    QMenu* tool = AddMenu(FRAME_EDITOR, QStringLiteral("&Tool"));
    AddCommand(tool, cmd::TOOL_SORT_BHAV, QStringLiteral("Sort BHAV (&S)"));
    AddCommand(tool, cmd::TOOL_FORMAT_BHAV, QStringLiteral("Format BHAV (&F)"));
    AddCommand(tool, cmd::TOOL_FIX_CLST, QStringLiteral("Fix CLST (&C)"));
    AddCommand(tool, cmd::TOOL_SEARCH_BHAV, QStringLiteral("Search BHAV (&B)"));
    AddCommand(tool, cmd::TOOL_SEARCH_OBJECT, QStringLiteral("Search Object (&J)"));
    AddCommand(tool, cmd::TOOL_DECLONE, QStringLiteral("Declone (&D)"));
    AddCommand(tool, cmd::TOOL_PACKER, QStringLiteral("Packer (&P)"));
    AddCommand(tool, cmd::TOOL_FIX_PACKAGE, QStringLiteral("Fix Package (&X)"));
    tool->addSeparator();
    AddCommand(tool, cmd::TOOL_OPTION, QStringLiteral("Option (&O)"));

    AddViewAndHelp(FRAME_EDITOR);
    // The debug commands are taken out at start; their popup stays, empty.
    m_menus[FRAME_EDITOR].insert(m_menus[FRAME_EDITOR].end() - 1, new QMenu(QStringLiteral("&Debug"), this));
}

void MainWindow::BuildToolMenus()
{
    QMenu* file = AddMenu(FRAME_TOOL, QStringLiteral("&File"));
    QAction* exit = file->addAction(QStringLiteral("E&xit"), this, &QWidget::close);
    exit->setProperty(cmd::kCommandProperty, cmd::APP_EXIT);
    m_exitActions.push_back(exit);
    AddViewAndHelp(FRAME_TOOL);
}

void MainWindow::BuildTreeMenu()
{
    m_treeNodeMenu = new QMenu(this);
    QAction* dump = m_treeNodeMenu->addAction(QStringLiteral("Dump (&D)"));
    dump->setProperty(cmd::kCommandProperty, cmd::TREE_DUMP);
    connect(dump, &QAction::triggered, this, [this] {
        if (m_tree)
            m_tree->DumpBranch();
    });
    QMenu* saveList = m_treeNodeMenu->addMenu(QStringLiteral("Save List"));
    AddCommand(saveList, cmd::SAVE_LIST_XML, QStringLiteral("XML"));
}

void MainWindow::BuildListMenu()
{
    m_listMenu = new QMenu(this);
    AddCommand(m_listMenu, cmd::LIST_SAVE_LIST, QStringLiteral("Save List (&T)"));
}

void MainWindow::AddViewAndHelp(Frame frame)
{
    QMenu* view = AddMenu(frame, QStringLiteral("&View"));
    // Both frames' View menus switch the same bars: each switch shows the bar's state.
    auto addSwitch = [&](const QString& text, int id, QWidget* bar) {
        QAction* toggle = view->addAction(text);
        toggle->setProperty(cmd::kCommandProperty, id);
        toggle->setCheckable(true);
        toggle->setChecked(true);
        connect(toggle, &QAction::toggled, this, [this, id, bar](bool shown) {
            bar->setVisible(shown);
            for (const Frame each : {FRAME_EDITOR, FRAME_TOOL})
                if (QAction* other = FindCommand(each, id); other && other->isChecked() != shown)
                    other->setChecked(shown);
        });
    };
    addSwitch(QStringLiteral("Toolbar (&T)"), cmd::VIEW_TOOLBAR, m_toolbar);
    addSwitch(QStringLiteral("Status Bar (&S)"), cmd::VIEW_STATUS_BAR, statusBar());
    view->addSeparator();
    AddCommand(view, cmd::VIEW_EDITOR, QStringLiteral("Editor"))->setCheckable(true);
    AddCommand(view, cmd::VIEW_TOOL, QStringLiteral("Tool"))->setCheckable(true);
    QMenu* help = AddMenu(frame, QStringLiteral("&Help"));
    QAction* about = help->addAction(QStringLiteral("About Morvek (&A)"), this, &MainWindow::ShowAbout);
    about->setProperty(cmd::kCommandProperty, cmd::APP_ABOUT);
}

void MainWindow::FillRecentFiles(QMenu* menu)
{
    menu->clear();
    bool any = false;
    for (int i = 0; i < RecentFileList::kSize; ++i) {
        const std::string path = m_recentFiles.Entry(i);
        if (path.empty())
            continue;
        any = true;
        QAction* entry = menu->addAction(QStringLiteral("&%1 %2").arg(i + 1).arg(QString::fromStdString(path)));
        entry->setProperty(cmd::kCommandProperty, cmd::RECENT_FILE_FIRST + i);
        connect(entry, &QAction::triggered, this, [this, i] { m_recentFiles.Open(i); });
    }
    if (!any) {
        QAction* placeholder = menu->addAction(QStringLiteral("Recent File"));
        placeholder->setProperty(cmd::kCommandProperty, cmd::RECENT_FILE_FIRST);
        placeholder->setEnabled(false);
    }
    menu->addSeparator();
    QAction* empty = menu->addAction(QStringLiteral("Empty"));
    empty->setProperty(cmd::kCommandProperty, cmd::RECENT_FILES_EMPTY);
    connect(empty, &QAction::triggered, this, [this] {
        m_recentFiles.Clear();
        m_recentFiles.Save();
    });
}

void MainWindow::ShowFrame(Frame frame)
{
    m_frames->setCurrentIndex(frame);
    // The menu bar shows the active frame's menus; the menus stay the window's.
    m_menuBar->SetMenu(m_menus[frame]);
    // The Editor frame's keys work only while it is shown.
    for (const auto& [command, shortcut] : m_accelerators)
        shortcut->setEnabled(frame == FRAME_EDITOR);
    UpdateCommandStates();
}

bool MainWindow::FramesBuilt() const
{
    return m_editor->IsBuilt() && m_tool->IsBuilt();
}

MainWindow::Frame MainWindow::CurrentFrame() const
{
    return m_frames->currentIndex() == FRAME_TOOL ? FRAME_TOOL : FRAME_EDITOR;
}

QAction* MainWindow::FindCommand(Frame frame, int id) const
{
    for (QAction* action : CommandActionsOf(m_menus[frame]))
        if (action->property(cmd::kCommandProperty).toInt() == id)
            return action;
    return nullptr;
}

void MainWindow::ShowAbout()
{
    AboutDialog about(this);
    about.exec();
}

platform::LRESULT MainWindow::HandleMessage(platform::Message& message)
{
    using namespace platform;
    switch (message.Id()) {
    case UWM_ITEM_SELECTED: return OnItemSelected() ? 1 : 0;
    case UWM_ATTACH_CONTROL: {
        auto* control = reinterpret_cast<QWidget*>(message.LParam());
        if (message.WParam() == IDW_LIST_VIEW) {
            m_itemList = control;
            m_itemListView = dynamic_cast<ItemListView*>(control);
        } else if (message.WParam() == IDW_TREE_VIEW) {
            m_itemTree = control;
        }
        return 0;
    }
    case UWM_TASK_PROGRESS: return OnProgress(UnpackProgress(message.WParam()), false);
    case UWM_BLOCKING_PROGRESS: return OnProgress(UnpackProgress(message.WParam()), true);
    case UWM_PARSER_PROGRESS: {
        const auto [done, total] = UnpackParserProgress(message.WParam(), message.LParam());
        const auto bar = m_progress.OnParserProgress(done, total);
        EnsureProgressBar();
        if (bar && m_progressBar)
            m_progressBar->setValue(*bar);
        return 0;
    }
    case UWM_PARSER_STATUS_TEXT:
        if (message.HasPayload())
            SetPaneText(0, QString::fromStdString(CUtil::TakeMessageText(message)).left(127));
        return 0;
    case UWM_STATUS_TEXT:
        if (message.WParam() <= 3)
            SetPaneText(static_cast<int>(message.WParam()), QString::fromStdString(CUtil::TakeMessageText(message)));
        return 1;
    case UWM_STATUS_RESET:
        SetPaneText(0, Text(IDS_STATUS_READY));
        SetPaneText(2, Text(IDS_INDICATOR_CAPS));
        SetPaneText(3, Text(IDS_INDICATOR_NUM));
        SetPaneText(4, Text(IDS_INDICATOR_EXT));
        return 1;
    case UWM_SET_CURRENT_PATH: {
        const std::string path = CUtil::TakeMessageText(message);
        // While the tree reads a package, the title names only that one. Save As and File
        // "New" post this path right behind their open request; when that open's save question
        // keeps the edit (Cancel, or No at "Drop the change?"), its box's own loop delivers this
        // message while the package open before stays open, and the title must stay on it.
        if (m_tree && !m_tree->LoadingPath().empty() && path != m_tree->LoadingPath())
            return 0;
        if (!path.empty() && CUtil::FileExists(path)) {
            m_currentPath = path;
            UpdateTitle(QString::fromStdString(path));
            m_recentFiles.Add(path);
            m_recentFiles.Save();
        }
        return 0;
    }
    case UWM_GET_CURRENT_ITEM: return reinterpret_cast<LRESULT>(&m_current);
    case UWM_OPEN_PACKAGE: {
        OpenPackageAt(CUtil::TakeMessageText(message));
        return 1;
    }
    case UWM_FILE_OPEN: RunCommand(cmd::FILE_OPEN); return 1;
    default: return 0;
    }
}

} // namespace app
