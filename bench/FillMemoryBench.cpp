// Peak memory of the fill of the item list for a package whose 64 entries all name one RefPack
// block that unpacks to 16 MB. The entries share their bytes, so the fill holds them once, not
// once per row: its peak must stay below 64 MB. Run in a process of its own (scripts/bench runs
// each memory benchmark alone): a process's peak resident size never goes down.
#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include <string>

#include "app/browser/PackTreeTasks.h"
#include "bench/ProcessMemory.h"
#include "core/writing/PackFile.h"
#include "core/util/TaskStop.h"
#include "tests/support/SharedBlockPackage.h"

namespace {

using namespace benchsupport;

constexpr double kBoundMB = 64.0;
constexpr std::uint32_t kEntries = 64;

void BM_FillSharedBlockPeakMemory(benchmark::State& state)
{
    QTemporaryDir folder;
    const std::string path = folder.filePath("shared.package").toStdString();
    if (!testsupport::SharedBlockPackage(kEntries).WriteTo(path)) {
        state.SkipWithError("cannot write the package");
        return;
    }
    double peakMB = 0;
    double growthMB = 0;
    for (auto _ : state) {
        PackFile package;
        package.DisableProgress();
        // Building the package's block held its 16 MB unpacked: that is no part of the fill.
        if (!ResetPeakResident()) {
            state.SkipWithError("the peak resident size cannot be reset");
            return;
        }
        const std::int64_t before = ResidentKilobytes();
        const auto stop = TaskStop::Make();
        const app::ListFillResult rows = app::FillListTask(package, path, app::FillLevel::Type,
                                                           testsupport::kSharedBlockType,
                                                           testsupport::kSharedBlockGroup, *stop, false);
        const std::int64_t peak = PeakResidentKilobytes();
        if (rows.rowCount != static_cast<int>(kEntries)) {
            state.SkipWithError("the rows were not loaded");
            return;
        }
        peakMB = static_cast<double>(peak) / 1024.0;
        growthMB = static_cast<double>(peak - before) / 1024.0;
    }
    state.counters["peak_rss_MB"] = peakMB;
    state.counters["fill_growth_MB"] = growthMB;
    state.counters["rows"] = kEntries;
    state.SetLabel(peakMB < kBoundMB ? "below the 64 MB bound" : "AT OR ABOVE THE 64 MB BOUND");
}
BENCHMARK(BM_FillSharedBlockPeakMemory)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
