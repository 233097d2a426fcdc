#include "app/MainWindow.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QStackedWidget>
#include <QStatusBar>

#include "app/AboutDialog.h"
#include "app/CommandIds.h"
#include "app/RecentFiles.h"
#include "platform/WindowMessages.h"
#include "platform/WindowRegistry.h"

namespace app {
namespace {

constexpr const char* kCommandProperty = "morvekCommand";

QWidget* FramePage(const QString& name)
{
    auto* page = new QWidget;
    page->setObjectName(name);
    return page;
}

} // namespace

MainWindow::MainWindow(RecentFileList& recentFiles) : m_recentFiles(recentFiles), m_frames(new QStackedWidget(this))
{
    setObjectName(QStringLiteral("MainFrame"));
    setWindowTitle(QStringLiteral("Morvek"));
    m_frames->addWidget(FramePage(QStringLiteral("Editor")));
    m_frames->addWidget(FramePage(QStringLiteral("Tool")));
    setCentralWidget(m_frames);
    statusBar()->showMessage(QStringLiteral("Ready"));
    BuildEditorMenus();
    BuildToolMenus();
    ShowFrame(FRAME_EDITOR);
    resize(1000, 700);
}

MainWindow::~MainWindow() = default;

QMenu* MainWindow::AddMenu(Frame frame, const QString& title)
{
    auto* menu = new QMenu(title, this);
    m_menus[frame].push_back(menu);
    return menu;
}

// Commands whose handlers are not built are shown, disabled, so the menus already hold every
// entry the user will find there.
QAction* MainWindow::AddCommand(QMenu* menu, int id, const QString& text)
{
    QAction* action = menu->addAction(text);
    action->setProperty(kCommandProperty, id);
    action->setEnabled(false);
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
    exit->setProperty(kCommandProperty, cmd::APP_EXIT);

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
    exit->setProperty(kCommandProperty, cmd::APP_EXIT);
    AddViewAndHelp(FRAME_TOOL);
}

void MainWindow::AddViewAndHelp(Frame frame)
{
    QMenu* view = AddMenu(frame, QStringLiteral("&View"));
    AddCommand(view, cmd::VIEW_TOOLBAR, QStringLiteral("Toolbar (&T)"));
    QAction* status = view->addAction(QStringLiteral("Status Bar (&S)"));
    status->setProperty(kCommandProperty, cmd::VIEW_STATUS_BAR);
    status->setCheckable(true);
    status->setChecked(true);
    connect(status, &QAction::toggled, statusBar(), &QWidget::setVisible);
    view->addSeparator();
    AddCommand(view, cmd::VIEW_EDITOR, QStringLiteral("Editor"));
    AddCommand(view, cmd::VIEW_TOOL, QStringLiteral("Tool"));
    QMenu* help = AddMenu(frame, QStringLiteral("&Help"));
    QAction* about = help->addAction(QStringLiteral("About Morvek (&A)"), this, &MainWindow::ShowAbout);
    about->setProperty(kCommandProperty, cmd::APP_ABOUT);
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
        entry->setProperty(kCommandProperty, cmd::RECENT_FILE_FIRST + i);
        connect(entry, &QAction::triggered, this, [this, i] { m_recentFiles.Open(i); });
    }
    if (!any) {
        QAction* placeholder = menu->addAction(QStringLiteral("Recent File"));
        placeholder->setProperty(kCommandProperty, cmd::RECENT_FILE_FIRST);
        placeholder->setEnabled(false);
    }
    menu->addSeparator();
    QAction* empty = menu->addAction(QStringLiteral("Empty"));
    empty->setProperty(kCommandProperty, cmd::RECENT_FILES_EMPTY);
    connect(empty, &QAction::triggered, this, [this] {
        m_recentFiles.Clear();
        m_recentFiles.Save();
    });
}

void MainWindow::ShowFrame(Frame frame)
{
    m_frames->setCurrentIndex(frame);
    // The menu bar shows the active frame's menus; the menus stay the window's.
    menuBar()->clear();
    for (QMenu* menu : m_menus[frame])
        menuBar()->addMenu(menu);
}

MainWindow::Frame MainWindow::CurrentFrame() const
{
    return m_frames->currentIndex() == FRAME_TOOL ? FRAME_TOOL : FRAME_EDITOR;
}

QAction* MainWindow::FindCommand(Frame frame, int id) const
{
    std::vector<QMenu*> pending(m_menus[frame].begin(), m_menus[frame].end());
    while (!pending.empty()) {
        QMenu* menu = pending.back();
        pending.pop_back();
        for (QAction* action : menu->actions()) {
            if (action->menu())
                pending.push_back(action->menu());
            else if (action->property(kCommandProperty).toInt() == id)
                return action;
        }
    }
    return nullptr;
}

void MainWindow::ShowAbout()
{
    AboutDialog about(this);
    about.exec();
}

platform::LRESULT MainWindow::HandleMessage(platform::Message& message)
{
    switch (message.Id()) {
    case platform::UWM_STATUS_TEXT:
        if (message.WParam() == 0)
            statusBar()->showMessage(QString::fromStdString(CUtil::TakeMessageText(message)));
        return 1;
    case platform::UWM_STATUS_RESET:
        statusBar()->clearMessage();
        return 1;
    default: return 0;
    }
}

} // namespace app
