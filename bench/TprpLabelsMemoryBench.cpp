// Peak memory and time of showing a tree beside a packed TPRP of 65 KB that decodes to 16.7
// million labels (empty locals): what the label grid reads for its rows and what the
// describer's look-up cache keeps, measured on the plain models without a window (the grid's
// rows as the texts of their cells). Every label read, the grid alone takes 3.2 GB and 72 s
// here; bound to what a tree names, the peak must stay below 64 MB and the time below 1 s.
// Also the TPRP item itself selected in the item list: its record list (the rows' texts and
// the status line's notice), which read every label before as well. And Item "Split" of that
// item: its header, labels and footer saved, each to a file; every label read, this took
// 1.07 GB and 9.7 s here, and must stay below 128 MB and 2 s. Run each alone
// (--benchmark_filter): a process's peak never goes down.
#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/FrameCommands.h"
#include "app/editors/RecordListModel.h"
#include "bench/AnsweringPort.h"
#include "bench/ProcessMemory.h"
#include "platform/UserInteraction.h"
#include "core/writing/PackFile.h"
#include "core/package/PackItem.h"
#include "core/writing/PackItemTemp.h"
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

// What a pane does with the package freshly opened: the rows it read, or why it could not.
using Shown = std::function<const char*(PackFile& package, std::size_t& rows)>;

// What a run must stay below.
struct Limits {
    double megabytes = 64.0;
    double seconds = 1.0;
};

// Opens the package in each run, lets prepare do what comes before the pane (outside the
// figures), then measures the peak growth and time of show.
void Measure(benchmark::State& state, const std::function<bool(PackFile&)>& prepare, const Shown& show,
             Limits limits = {})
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
        if (!package.OpenPackage(path, false) || !prepare(package)) {
            state.SkipWithError("cannot open the package");
            return;
        }
        if (!ResetPeakResident()) {
            state.SkipWithError("the peak resident size cannot be reset");
            return;
        }
        const std::int64_t before = ResidentKilobytes();
        const auto start = std::chrono::steady_clock::now();
        if (const char* failure = show(package, rows)) {
            state.SkipWithError(failure);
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
    const std::string bound = std::to_string(static_cast<int>(limits.megabytes)) + " MB and " +
                              std::to_string(static_cast<int>(limits.seconds)) + " s";
    state.SetLabel(growthMB < limits.megabytes && seconds < limits.seconds ? "below " + bound
                                                                           : "AT OR ABOVE " + bound);
}

void ShowTreeLabels(benchmark::State& state)
{
    const auto prepare = [](PackFile&) {
        LookupCache::Clear();
        return true;
    };
    Measure(state, prepare, [](PackFile& package, std::size_t& rows) -> const char* {
        {
            // The label grid: the tree's TPRP read and its rows' cell texts.
            // As the grid does: its own copy of the item, the one found dropped at once.
            auto found = package.FindExactItem(kTPRP, kGroup, kTree);
            PackItem item;
            item.CopyFrom(*found);
            found.reset();
            PackNodeTPRP decoder;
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
        return LookupTprpLabel(package, kGroup, kTree, false, 0) ? nullptr : "the label was not found";
    });
}

void BM_TreeBesideMillionsOfLabels(benchmark::State& state)
{
    ShowTreeLabels(state);
}
BENCHMARK(BM_TreeBesideMillionsOfLabels)->Unit(benchmark::kMillisecond)->Iterations(1);

// The item list's row of the TPRP selected: the current item copied from it (decoded from its
// packed block), and the record list's rows and status notice. Every label read (and every
// row's texts kept, as scrolling through or "Save List" would), this took 5.7 GB and 54 s here.
void BM_SelectTprpOfMillionsOfLabels(benchmark::State& state)
{
    // The item list holds the row.
    const auto prepare = [](PackFile& package) { return package.LoadAllItems(0, kTPRP, kGroup, kTree, false) == 1; };
    Measure(state, prepare, [](PackFile& package, std::size_t& rows) -> const char* {
        PackItemTemp current;
        current.SetPackFile(&package);
        if (!current.LoadRow(0))
            return "the row cannot be selected";
        PackNodeTPRP decoder;
        app::RecordDecoders decoders;
        decoders.tprp = &decoder;
        app::RecordListModel records(decoders, current);
        records.SetType(app::restypes::kTPRP);
        records.Bind();
        const std::string notice = records.CountClaim();
        const int columns = static_cast<int>(app::RecordListModel::ColumnsFor(app::restypes::kTPRP).size());
        std::vector<app::RecordRow> shown;
        for (int row = 0; row < records.RowCount(); ++row)
            if (auto texts = records.Row(row, columns))
                shown.push_back(std::move(*texts));
        rows = shown.size();
        return notice.empty() ? "the list does not say that it shows the labels in part" : nullptr;
    });
}
BENCHMARK(BM_SelectTprpOfMillionsOfLabels)->Unit(benchmark::kMillisecond)->Iterations(1);

// Item "Split" of the TPRP selected: the selected row's item, the command's own decoder bound
// to it, and the three pieces saved.
void BM_SplitTprpOfMillionsOfLabels(benchmark::State& state)
{
    QTemporaryDir pieces;
    // Each save dialog takes the next file of the folder.
    const auto port = std::make_shared<benchsupport::AnsweringPort>(
        [folder = pieces.path().toStdString(), n = 0]() mutable {
            return folder + "/piece" + std::to_string(n++) + ".splitted";
        });
    const auto previous = platform::SetUserInteraction(port);
    const auto prepare = [](PackFile& package) { return package.LoadAllItems(0, kTPRP, kGroup, kTree, false) == 1; };
    Measure(
        state, prepare,
        [&port](PackFile& package, std::size_t& rows) -> const char* {
            PackItemTemp current;
            current.SetPackFile(&package);
            if (!current.LoadRow(0))
                return "the row cannot be selected";
            const std::unique_ptr<PackNode> node = app::NewSplitDecoder(app::SplitDecoderFor(kTPRP));
            node->LoadNode(&current);
            node->SavePiecesAs();
            rows = static_cast<std::size_t>(node->GetRecordCount(0) + node->GetRecordCount(1));
            return port->FilesChosen() == 3 && port->Boxes() == 0 ? nullptr : "the pieces were not saved";
        },
        {128.0, 2.0});
    platform::SetUserInteraction(previous);
}
BENCHMARK(BM_SplitTprpOfMillionsOfLabels)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
