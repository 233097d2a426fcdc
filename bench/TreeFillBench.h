#pragma once
// The package of the item list's figures: 200,000 entries of 32-byte items, half of them of
// one type in one group, and the main window driven as the user drives it: open the package
// in the tree, choose that group, then that type.

#include <QApplication>
#include <QItemSelectionModel>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "app/ChildFrame.h"
#include "app/MainWindow.h"
#include "app/RecentFiles.h"
#include "app/browser/ItemListPane.h"
#include "app/browser/PackTreeTasks.h"
#include "app/browser/TreeViewPane.h"
#include "bench/SyntheticPackage.h"
#include "platform/Profile.h"
#include "platform/WindowIds.h"
#include "platform/WindowRegistry.h"
#include "platform/gui/QtWindowTarget.h"

namespace benchsupport {

inline constexpr std::uint32_t kFillEntries = 200000;
inline constexpr std::uint32_t kFillItemSize = 32;
inline constexpr std::uint32_t kFillType = 0x42484156;
inline constexpr std::uint32_t kFillGroup = 0x7F000001;
inline constexpr std::uint32_t kFillListed = kFillEntries / 2;

// Every other entry is the listed type in the listed group; the rest spread over four types
// in forty groups.
inline EntryKey FillKey(std::uint32_t i)
{
    if (i % 2 == 0)
        return {kFillType, kFillGroup};
    return {0x53545223 + (i % 4), 0x7F000100 + (i % 40)};
}

inline const std::string& FillPackage()
{
    static QTemporaryDir folder;
    static const std::string path = [] {
        const std::string file = folder.filePath("fill.package").toStdString();
        return WriteSyntheticPackage(file, kFillEntries, kFillItemSize, &FillKey) ? file : std::string();
    }();
    return path;
}

// The allocator as the program's start sets it, before any thread runs: every benchmark that
// fills the list (the walk alone too) measures what the program does.
inline const bool kAllocatorAsTheProgramSetsIt = (app::KeepFreedRowsForTheNextFill(), true);

inline QApplication& OffscreenApplication()
{
    static int argc = 1;
    static char name[] = "morvek_bench";
    static char* argv[] = {name, nullptr};
    if (!QApplication::instance()) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        new QApplication(argc, argv); // lives for the process
    }
    return *qApp;
}

// Runs the GUI thread until done() holds; false after a minute without.
inline bool RunUntil(const std::function<bool()>& done)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        std::this_thread::yield();
    }
    return true;
}

// The node of the listed group (under its category); null when the tree has none.
inline QTreeWidgetItem* FillGroupNode(const QTreeWidget& tree)
{
    const QTreeWidgetItem* root = tree.topLevelItem(0);
    for (int c = 0; root && c < root->childCount(); ++c)
        for (int g = 0; g < root->child(c)->childCount(); ++g)
            if (app::TreeViewPane::NodeData(root->child(c)->child(g)) == kFillGroup)
                return root->child(c)->child(g);
    return nullptr;
}

inline QTreeWidgetItem* FillTypeNode(const QTreeWidgetItem* group)
{
    for (int t = 0; group && t < group->childCount(); ++t)
        if (app::TreeViewPane::NodeData(group->child(t)) == kFillType)
            return group->child(t);
    return nullptr;
}

// The main window, shown offscreen with a profile of its own, over the fill package.
struct FillWindow {
    FillWindow() : ready(Prepare(profile)), window(recent)
    {
        window.resize(1200, 800);
        window.show();
        QCoreApplication::processEvents();
    }
    bool Ready() const { return ready; }
    // Opens the package in the tree and waits for the tree.
    bool LoadTree()
    {
        app::TreeViewPane& tree = *window.Tree();
        return tree.LoadPackage(FillPackage()) &&
               RunUntil([&] { return !tree.IsTaskRunning() && FillGroupNode(tree); });
    }

    static bool Prepare(const QTemporaryDir& profile)
    {
        OffscreenApplication();
        platform::SetProfileFolder(profile.path().toStdString());
        return !FillPackage().empty();
    }

    QTemporaryDir profile;
    bool ready;
    app::RecentFileList recent;
    app::MainWindow window;
};

// The main window as the program registers it, the main frame that the panes and the
// describer's look-ups reach, shown at the size given; a package of the fill group and type
// is opened in it as the user opens one.
class FramedWindow {
public:
    FramedWindow(int width, int height) : window(recent)
    {
        window.resize(width, height);
        window.show();
        m_frame = std::make_shared<platform::QtWindowTarget>(
            &window, [this](platform::Message& message) { return window.HandleMessage(message); });
        CUtil::RegisterWnd(platform::IDW_MAIN_FRAME, m_frame);
        app::PostInitialLayoutState();
        QCoreApplication::processEvents();
    }
    ~FramedWindow() { CUtil::RegisterWnd(platform::IDW_MAIN_FRAME, nullptr); }
    FramedWindow(const FramedWindow&) = delete;
    FramedWindow& operator=(const FramedWindow&) = delete;

    bool Settled() { return !window.Tree()->IsTaskRunning() && !window.Progress().IsBusy(); }
    // Opens the package in the tree, then chooses its group and the type under it, each as a
    // click does; false when the package was not opened.
    bool ListFillType(const std::string& path)
    {
        app::TreeViewPane& tree = *window.Tree();
        if (!tree.LoadPackage(path) || !RunUntil([&] { return Settled() && FillGroupNode(tree); }))
            return false;
        tree.setCurrentItem(FillGroupNode(tree));
        RunUntil([this] { return Settled(); });
        tree.setCurrentItem(FillTypeNode(FillGroupNode(tree)));
        RunUntil([this] { return Settled(); });
        return true;
    }
    // Selects the list's row as a click does, and waits until every pane has shown its item.
    void SelectRow(int row)
    {
        app::ItemListPane& list = *window.ItemList();
        list.selectionModel()->select(list.Model().index(row, 0),
                                      QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        Settle();
    }
    void Settle()
    {
        for (int i = 0; i < 4; ++i)
            QCoreApplication::processEvents();
        RunUntil([this] { return Settled(); });
    }

    app::RecentFileList recent;
    app::MainWindow window;

private:
    std::shared_ptr<platform::QtWindowTarget> m_frame;
};

} // namespace benchsupport
