// Peak memory of the item list: from a package tree that is built to a list that shows the
// 100,000 rows of one type and has drawn its first screen. The list is owner data: it asks the
// package for each cell it draws and keeps nothing per row, so what it adds per row must stay
// a few bytes whatever the row count. The rows the fill walk loads into the package are
// measured apart. A program of its own: a process's peak resident size never goes down.
#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include <algorithm>

#include "app/browser/ItemListPane.h"
#include "app/MainWindow.h"
#include "app/browser/PackTreeTasks.h"
#include "app/RecentFiles.h"
#include "app/browser/TreeViewPane.h"
#include "bench/ProcessMemory.h"
#include "bench/TreeFillBench.h"
#include "core/writing/PackFile.h"
#include "core/util/TaskStop.h"
#include "platform/Profile.h"

namespace {

using namespace benchsupport;

// What a step added, by the larger of the growth of the peak and of the resident size.
double GrowthBytes(std::int64_t peakBefore, std::int64_t residentBefore)
{
    const std::int64_t peak = PeakResidentKilobytes() - peakBefore;
    const std::int64_t resident = ResidentKilobytes() - residentBefore;
    return static_cast<double>(std::max<std::int64_t>({peak, resident, 0})) * 1024.0;
}

void BM_ItemListPeakMemoryPerRow(benchmark::State& state)
{
    FillWindow fill;
    if (!fill.Ready()) {
        state.SkipWithError("cannot write the package");
        return;
    }
    const std::string& path = FillPackage();
    app::ItemListPane& list = *fill.window.ItemList();
    PackFile& package = fill.window.Package();
    double rowsBytes = 0;
    double listBytes = 0;
    for (auto _ : state) {
        if (!fill.LoadTree()) {
            state.SkipWithError("the tree was not built");
            return;
        }
        // The fill walk's rows, without the list.
        std::int64_t peak = PeakResidentKilobytes();
        std::int64_t resident = ResidentKilobytes();
        const auto stop = TaskStop::Make();
        app::ListFillResult rows =
            app::FillListTask(package, path, app::FillLevel::Type, kFillType, kFillGroup, *stop, false);
        if (!app::HandOverFill(package, path, rows) || rows.rowCount != int{kFillListed}) {
            state.SkipWithError("the rows were not loaded");
            return;
        }
        rowsBytes = GrowthBytes(peak, resident);
        // The list shows them and draws its first screen.
        peak = PeakResidentKilobytes();
        resident = ResidentKilobytes();
        list.SetItemCount(package.GetRowCount());
        list.viewport()->repaint();
        QCoreApplication::processEvents();
        listBytes = GrowthBytes(peak, resident);
    }
    state.counters["list_bytes_per_row"] = listBytes / kFillListed;
    state.counters["package_rows_bytes_per_row"] = rowsBytes / kFillListed;
    state.counters["rows"] = kFillListed;
    state.counters["peak_rss_MB"] = static_cast<double>(PeakResidentKilobytes()) / 1024.0;
}
BENCHMARK(BM_ItemListPeakMemoryPerRow)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

BENCHMARK_MAIN();
