// Peak memory of reading the largest game-data file taken, in its costliest shape: every line
// one row of empty fields, so that each byte or two becomes a field of its own before any
// table's rule looks at it.
#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include <fstream>
#include <string>

#include "bench/ProcessMemory.h"
#include "core/files/GameData.h"

namespace {

using benchsupport::PeakResidentKilobytes;

void BM_GameDataLargestFilePeakMemory(benchmark::State& state)
{
    QTemporaryDir folder;
    {
        // Rows of two empty fields: a tab and a line end, up to the largest size taken.
        std::string text = "MORVEK-GAMEDATA\t1\tpairs\n";
        while (text.size() + 2 <= gamedata::kMaxFileBytes)
            text += "\t\n";
        std::ofstream(folder.filePath("pairs.tsv").toStdString(), std::ios::binary) << text;
    }
    const std::int64_t before = PeakResidentKilobytes();
    std::size_t rows = 0;
    for (auto _ : state) {
        const auto table = gamedata::ReadTable(folder.path().toStdString(), "pairs.tsv", "pairs", 2);
        if (!table) {
            state.SkipWithError("the file was refused");
            return;
        }
        rows = table->rows.size();
    }
    state.counters["peak_rss_MB"] = static_cast<double>(PeakResidentKilobytes()) / 1024.0;
    state.counters["peak_before_MB"] = static_cast<double>(before) / 1024.0;
    state.counters["file_MB"] = static_cast<double>(gamedata::kMaxFileBytes >> 20);
    state.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK(BM_GameDataLargestFilePeakMemory)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
