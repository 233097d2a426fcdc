// The main window's figures, drawn offscreen: bringing it up with both frames and every pane,
// and filling the item list from the package tree against only opening the same package's
// index.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTemporaryDir>

#include "app/browser/ItemListPane.h"
#include "app/MainWindow.h"
#include "app/browser/PackTreeTasks.h"
#include "app/RecentFiles.h"
#include "app/browser/TreeViewPane.h"
#include "bench/TreeFillBench.h"
#include "bench/IndexWalk.h"
#include "core/format/DbpfFormat.h"
#include "core/writing/PackFile.h"
#include "core/util/TaskStop.h"
#include "platform/Profile.h"

namespace {

using namespace benchsupport;

void BM_StartMainFrame(benchmark::State& state)
{
    OffscreenApplication();
    QTemporaryDir profile;
    platform::SetProfileFolder(profile.path().toStdString());
    app::RecentFileList recent;
    for (auto _ : state) {
        auto window = std::make_unique<app::MainWindow>(recent);
        window->show();
        QCoreApplication::processEvents();
        window.reset();
        QCoreApplication::processEvents();
    }
}
BENCHMARK(BM_StartMainFrame)->Unit(benchmark::kMillisecond);

// What BM_OpenIndex does, on the package of BM_FillItemList: open it, walk its index, count
// the types of the listed group.
void BM_OpenIndexOfFillPackage(benchmark::State& state)
{
    const std::string& path = FillPackage();
    if (path.empty()) {
        state.SkipWithError("cannot write the package");
        return;
    }
    for (auto _ : state) {
        if (!OpenAndWalkIndex(path, kFillGroup)) {
            state.SkipWithError("the package did not open");
            return;
        }
    }
    state.SetItemsProcessed(state.iterations() * kFillEntries);
}
BENCHMARK(BM_OpenIndexOfFillPackage)->Unit(benchmark::kMillisecond);

// The fill walk alone, on an open package: the listed type's items loaded as rows.
void BM_FillListWalk(benchmark::State& state)
{
    const std::string& path = FillPackage();
    PackFile package;
    package.DisableProgress();
    if (path.empty() || !package.OpenPackage(path, false)) {
        state.SkipWithError("the package did not open");
        return;
    }
    const auto stop = TaskStop::Make();
    for (auto _ : state) {
        const auto fill = app::FillListTask(package, path, app::FillLevel::Type, kFillType, kFillGroup, *stop, false);
        if (fill.rowCount != int{kFillListed}) {
            state.SkipWithError("the rows were not loaded");
            return;
        }
    }
    state.SetItemsProcessed(state.iterations() * kFillListed);
}
BENCHMARK(BM_FillListWalk)->Unit(benchmark::kMillisecond);

// As the user: open the package in the tree, choose the group, choose the type, and wait until
// the list has its rows and has drawn its first screen.
void BM_FillItemList(benchmark::State& state)
{
    FillWindow fill;
    if (!fill.Ready()) {
        state.SkipWithError("cannot write the package");
        return;
    }
    app::TreeViewPane& tree = *fill.window.Tree();
    app::ItemListPane& list = *fill.window.ItemList();
    for (auto _ : state) {
        if (!fill.LoadTree()) {
            state.SkipWithError("the tree was not built");
            return;
        }
        QTreeWidgetItem* group = FillGroupNode(tree);
        tree.setCurrentItem(group);
        if (!RunUntil([&] { return !tree.IsTaskRunning() && FillTypeNode(group); })) {
            state.SkipWithError("the group got no types");
            return;
        }
        tree.setCurrentItem(FillTypeNode(group));
        if (!RunUntil([&] { return !tree.IsTaskRunning() && list.Model().rowCount() == int{kFillListed}; })) {
            state.SkipWithError("the list was not filled");
            return;
        }
        list.viewport()->repaint();
    }
    state.SetItemsProcessed(state.iterations() * kFillListed);
}
BENCHMARK(BM_FillItemList)->Unit(benchmark::kMillisecond);

} // namespace
