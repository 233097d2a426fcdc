// Peak memory and time of showing a tree beside a packed TPRP of 65 KB that decodes to 16.7
// million labels (empty locals): what the label grid reads for its rows and what the
// describer's look-up cache keeps, measured on the plain models without a window (the grid's
// rows as the texts of their cells). Every label read, the grid alone takes 3.2 GB and 72 s
// here; bound to what a tree names, the peak must stay below 64 MB and the time below 1 s. Run
// alone (--benchmark_filter): a process's peak never goes down.
#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "bench/ProcessMemory.h"
#include "core/PackFile.h"
#include "core/PackItem.h"
#include "resources/LookupCache.h"
#include "resources/PackNodeTPRP.h"
#include "tests/support/PackageBuilder.h"
#include "tests/support/RefPackWriter.h"

namespace {

using namespace benchsupport;

constexpr std::uint32_t kTPRP = 0x54505250;
constexpr std::uint32_t kGroup = 0x7F000001;
constexpr std::uint32_t kTree = 0x1000;

// Header (no parameters, the locals counted), as many empty labels as a 16 MB block holds,
// and the footer of a tree without parameters.
std::vector<std::uint8_t> PackedTprp()
{
    constexpr std::uint32_t kPlain = 0xFFFFFF;
    constexpr std::uint32_t kLabels = kPlain - 84 - 12;
    std::vector<std::uint8_t> head(88, 0);
    const char magic[] = {'P', 'R', 'P', 'T'};
    std::copy(magic, magic + 4, head.begin() + 64);
    head[68] = 0x4E;
    for (int i = 0; i < 4; ++i)
        head[80 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(kLabels >> (8 * i));
    testsupport::RefPackWriter writer;
    writer.LiteralRun(head); // the header and the first 4 labels
    std::uint32_t left = kLabels - 4;
    while (left > 0) {
        const std::uint32_t copy = left >= 1028 + 5 || left <= 1028 ? std::min<std::uint32_t>(left, 1028) : left - 5;
        writer.LongCopy({}, copy, 1);
        left -= copy;
    }
    writer.LiteralRun({0, 0, 0, 0, 5, 0, 0, 0, 0, 0, 0, 0});
    writer.Stop();
    return writer.Block();
}

void ShowTreeLabels(benchmark::State& state, std::uint32_t bound)
{
    QTemporaryDir folder;
    const std::string path = folder.filePath("labels.package").toStdString();
    testsupport::PackageBuilder builder;
    builder.Add(kTPRP, kGroup, kTree, PackedTprp());
    if (!builder.WriteTo(path)) {
        state.SkipWithError("cannot write the package");
        return;
    }
    double growthMB = 0;
    double seconds = 0;
    std::size_t rows = 0;
    for (auto _ : state) {
        PackFile package;
        package.DisableProgress();
        if (!package.OpenPackage(path, false)) {
            state.SkipWithError("cannot open the package");
            return;
        }
        LookupCache::Clear();
        if (!ResetPeakResident()) {
            state.SkipWithError("the peak resident size cannot be reset");
            return;
        }
        const std::int64_t before = ResidentKilobytes();
        const auto start = std::chrono::steady_clock::now();
        {
            // The label grid: the tree's TPRP read and its rows' cell texts.
            // As the grid does: its own copy of the item, the one found dropped at once.
            auto found = package.FindExactItem(kTPRP, kGroup, kTree);
            PackItem item;
            item.CopyFrom(*found);
            found.reset();
            PackNodeTPRP decoder;
            decoder.SetLabelBound(bound);
            decoder.LoadNode(&item);
            std::vector<std::string> cells;
            const int count = std::max(decoder.GetRecordCount(0), decoder.GetRecordCount(1));
            for (int row = 0; row < count; ++row) {
                cells.push_back(std::to_string(row));
                cells.push_back(decoder.GetLabel(true, row));
                cells.push_back(decoder.GetLabel(false, row));
            }
            rows = static_cast<std::size_t>(count);
        }
        // The describer names a local of the tree.
        if (!LookupTprpLabel(package, kGroup, kTree, false, 0)) {
            state.SkipWithError("the label was not found");
            return;
        }
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        growthMB = static_cast<double>(PeakResidentKilobytes() - before) / 1024.0;
        LookupCache::Clear();
    }
    state.counters["peak_growth_MB"] = growthMB;
    state.counters["peak_rss_MB"] = static_cast<double>(PeakResidentKilobytes()) / 1024.0;
    state.counters["seconds"] = seconds;
    state.counters["rows"] = static_cast<double>(rows);
    state.SetLabel(growthMB < 64.0 && seconds < 1.0 ? "below 64 MB and 1 s" : "AT OR ABOVE 64 MB OR 1 S");
}

void BM_TreeBesideMillionsOfLabels(benchmark::State& state)
{
    ShowTreeLabels(state, tprp::kMostTreeLabels);
}
BENCHMARK(BM_TreeBesideMillionsOfLabels)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
