// Peak memory and time of listing one type of a 64 KB package whose 100 entries each start at
// another offset inside one RefPack block (no two name the same bytes) and each decode to
// 14 MB: the fill of the item list and the opcode chooser's page of the package's trees. A walk
// that decodes every item whole and keeps it takes 1.3 GB and 31 s here. Peaks must stay below
// 64 MB and times below 1 s. Run each alone (--benchmark_filter): a process's peak resident
// size never goes down.
#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include <string>

#include "app/bhav/OpcodeRows.h"
#include "app/browser/PackTreeTasks.h"
#include "bench/ProcessMemory.h"
#include "core/writing/PackFile.h"
#include "core/util/TaskStop.h"
#include "tests/support/NestedStreamPackage.h"

namespace {

using namespace benchsupport;

constexpr std::uint32_t kEntries = 100;

// Writes the package, runs step once with the peak measured from a fresh start, and reports.
template <typename Step>
void MeasurePeak(benchmark::State& state, const Step& step)
{
    QTemporaryDir folder;
    const std::string path = folder.filePath("nested.package").toStdString();
    if (!testsupport::NestedStreamPackage(kEntries).WriteTo(path)) {
        state.SkipWithError("cannot write the package");
        return;
    }
    double growthMB = 0;
    double seconds = 0;
    int rows = 0;
    for (auto _ : state) {
        const auto run = RunMeasured([&] { rows = step(path); });
        if (!run) {
            state.SkipWithError("the peak resident size cannot be reset");
            return;
        }
        growthMB = run->growthMB;
        seconds = run->seconds;
    }
    if (rows != static_cast<int>(kEntries)) {
        state.SkipWithError("the rows were not all listed");
        return;
    }
    state.counters["peak_growth_MB"] = growthMB;
    state.counters["peak_rss_MB"] = static_cast<double>(PeakResidentKilobytes()) / 1024.0;
    state.counters["seconds"] = seconds;
    state.counters["rows"] = rows;
    state.SetLabel(growthMB < 64.0 && seconds < 1.0 ? "below 64 MB and 1 s" : "AT OR ABOVE 64 MB OR 1 S");
}

void BM_NestedStreamsListFill(benchmark::State& state)
{
    MeasurePeak(state, [](const std::string& path) {
        PackFile package;
        package.DisableProgress();
        const auto stop = TaskStop::Make();
        return app::FillListTask(package, path, app::FillLevel::Type, testsupport::kNestedType,
                                 testsupport::kNestedGroup, *stop, false)
            .rowCount;
    });
}
BENCHMARK(BM_NestedStreamsListFill)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_NestedStreamsOpcodeChooserPage(benchmark::State& state)
{
    MeasurePeak(state, [](const std::string& path) {
        return static_cast<int>(app::PrivateOpcodeRows(testsupport::kNestedGroup, path).size());
    });
}
BENCHMARK(BM_NestedStreamsOpcodeChooserPage)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
