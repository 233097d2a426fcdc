// Time and peak memory of loading the largest game-data file taken when it is hostile: every
// line after the first a row of empty fields, so that the table refuses it at its second line.
// Refusing it must cost no more than reading it, whatever the rows after that line hold.
#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include <fstream>
#include <string>

#include "bench/ProcessMemory.h"
#include "core/files/GameData.h"
#include "resources/NameData.h"
#include "tables/GlobalStringTables.h"
#include "tables/SemiBHavLabelTables.h"
#include "tables/WantTable.h"

namespace {

struct HostileTable {
    const char* file;
    const char* table;
    std::size_t columns;
    // Loads the file from the folder; true when it was refused.
    bool (*refused)(const std::string& folder);
};

const HostileTable kTables[] = {
    {tables::kSemiGlobalLabelsFile, tables::kSemiGlobalLabelsTable, 4,
     [](const std::string& folder) { return !tables::ReadSemiGlobalLabels(folder).report.fileError.empty(); }},
    {tables::kWantsFile, tables::kWantsTable, 3,
     [](const std::string& folder) { return !tables::ReadWantTable(folder).report.error.empty(); }},
    {tables::kRunTreeNamesFile, tables::kRunTreeNamesTable, 2,
     [](const std::string& folder) { return !tables::ReadGlobalRunTreeNames(folder).error.empty(); }},
    {kGlobalBHavNamesFile, "global-bhav-names", 3,
     [](const std::string& folder) { return !LoadNameGameData(folder).messages.empty(); }},
};

void BM_GameDataHostileFile(benchmark::State& state)
{
    const HostileTable& hostile = kTables[state.range(0)];
    state.SetLabel(hostile.table);
    QTemporaryDir folder;
    {
        const std::string row = std::string(hostile.columns - 1, '\t') + "\n";
        std::string text = std::string("MORVEK-GAMEDATA\t1\t") + hostile.table + "\n";
        while (text.size() + row.size() <= gamedata::kMaxFileBytes)
            text += row;
        std::ofstream(folder.filePath(hostile.file).toStdString(), std::ios::binary) << text;
    }
    benchsupport::ResetPeakResident();
    const std::int64_t before = benchsupport::ResidentKilobytes();
    for (auto _ : state) {
        if (!hostile.refused(folder.path().toStdString())) {
            state.SkipWithError("the file was not refused");
            return;
        }
    }
    const std::int64_t peak = benchsupport::PeakResidentKilobytes();
    state.counters["peak_rss_MB"] = static_cast<double>(peak) / 1024.0;
    state.counters["peak_rise_MB"] = static_cast<double>(peak - before) / 1024.0;
}
BENCHMARK(BM_GameDataHostileFile)->DenseRange(0, std::size(kTables) - 1)->Unit(benchmark::kMillisecond);

} // namespace
