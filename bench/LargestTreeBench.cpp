// A tree at its largest in the main window, as the user meets it: a 65 KB package whose one BHAV
// is a RefPack block that decodes to 16 MB and whose header counts 65,535 instructions, beside
// the honest package of the same file size (one plain tree of 64 KB, about 2,850 instructions).
// Each run opens the package in the window, chooses its group and type, then measures one step:
// selecting the row (the tree decoded and shown on every page the window builds for it), or,
// with the row selected, Item "Split" or Item "Dump" of it. Each must stay below 200 MB and 2 s of
// processor time, and near the honest package's figure. The tree repeats one instruction: an
// expression, calls (of a private tree the package does not hold, of a global and of a
// semi-global tree) and primitives whose descriptions look up texts and names. Run each alone
// (--benchmark_filter): a process's peak never goes down.
//
// Release, one run each, processor seconds and peak growth of the step alone:
//   select: 0.15 to 0.29 s and 107 to 123 MB (the dialog's instruction the most); honest 0.015 to
//           0.022 s and 2 to 3 MB. The grid and the flow tree hold every one of the 65,535 rows.
//   Later (a busier machine): select 0.54 s and 110 MB when the grid described every row first;
//   0.36 s and 104 MB once it describes only the rows its view reads (the dialog's instruction
//   0.49 s). The flow tree still lays out every row.
//   Split:  0.029 s, 32 MB; honest 0.001 s.      Dump: 0.03 s, 32 MB; honest 0.001 s.
// Fifteen largest trees in one 958 KB package (Release, one run, the step's CPU; under Xvfb and
// offscreen alike): Select All then Item "Dump", 0.73 to 0.87 s and 174 MB; Select All then
// Item "Insert Copy", 0.53 to 0.73 s and 142 MB. Fifteen honest trees: 0.04 s and 4 MB.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QItemSelectionModel>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <functional>
#include <memory>
#include <string>

#include "app/ChildFrame.h"
#include "app/CommandIds.h"
#include "app/MainWindow.h"
#include "app/RecentFiles.h"
#include "app/bhav/ItemTreeView.h"
#include "app/bhav/PluginBHAVForm.h"
#include "app/browser/ItemListPane.h"
#include "app/browser/TreeViewPane.h"
#include "bench/AnsweringPort.h"
#include "bench/ProcessMemory.h"
#include "tests/support/TreeBlocks.h"
#include "bench/TreeFillBench.h"
#include "core/writing/PackFile.h"
#include "core/writing/PackItemTemp.h"
#include "bhavtext/BhavDescriber.h"
#include "core/util/CUtilFormat.h"
#include "platform/Profile.h"
#include "platform/WindowIds.h"
#include "platform/WindowRegistry.h"
#include "platform/gui/QtWindowTarget.h"
#include "resources/BhavDescription.h"
#include "resources/PackMap.h"
#include "platform/UserInteraction.h"
#include "tests/support/PackageBuilder.h"

namespace {

using namespace benchsupport;
using namespace testsupport;

constexpr std::uint32_t kInstance = 0x1000;
constexpr double kMostMegabytes = 200.0;
constexpr double kMostSeconds = 2.0;

enum class Step { Select, Split, Dump, SelectAllDump, SelectAllCopy };

// The steps over fifteen largest trees in one package (about 1 MB): every row chosen (Ctrl+A in
// the list, as the user does), then Item "Dump" or Item "Insert Copy".
constexpr std::uint32_t kBombs = 15;
bool OfFifteen(Step step)
{
    return step == Step::SelectAllDump || step == Step::SelectAllCopy;
}

void Run(benchmark::State& state, bool largest, Step step, std::uint16_t opcode)
{
    OffscreenApplication();
    QTemporaryDir folder;
    platform::SetProfileFolder(folder.filePath("profile").toStdString());
    const std::string path = folder.filePath("tree.package").toStdString();
    testsupport::PackageBuilder package;
    const std::uint32_t trees = OfFifteen(step) ? kBombs : 1;
    for (std::uint32_t i = 0; i < trees; ++i) {
        const auto seed = static_cast<std::uint8_t>(i + 1);
        if (largest)
            package.Add(kFillType, kFillGroup, kInstance + i, TreeBlock(seed, 0x07, opcode));
        else
            package.Add(kFillType, kFillGroup, kInstance + i, Tree(64 * 1024, seed, opcode));
    }
    if (!package.WriteTo(path)) {
        state.SkipWithError("cannot write the package");
        return;
    }
    const auto port = std::make_shared<AnsweringPort>([&folder, n = 0]() mutable {
        return folder.filePath("piece" + QString::number(n++)).toStdString();
    });
    const auto previous = platform::SetUserInteraction(port);
    bhavtext::InstallBhavDescriber();
    PackMap::BuildNameMaps();
    double cpu = 0;
    std::optional<PeakRun> run;
    int shownRows = 0;
    int flowRows = 0;
    bool flowVisible = false;
    for (auto _ : state) {
        FramedWindow framed(1200, 800);
        app::MainWindow& window = framed.window;
        if (!framed.ListFillType(path)) {
            state.SkipWithError("the package was not opened");
            break;
        }
        app::ItemListPane& list = *window.ItemList();
        if (list.Model().rowCount() != static_cast<int>(trees)) {
            state.SkipWithError("the tree was not listed");
            break;
        }
        const auto select = [&] { framed.SelectRow(0); };
        if (step != Step::Select && step != Step::SelectAllDump && step != Step::SelectAllCopy)
            select();
        const auto selectAll = [&] {
            list.setFocus();
            list.selectAll(); // what Ctrl+A in the list runs
            framed.Settle();
        };
        const double start = CpuSeconds();
        run = RunMeasured([&] {
            switch (step) {
            case Step::Select: select(); break;
            case Step::Split: window.RunCommand(app::cmd::ITEM_SPLIT); break;
            case Step::Dump: window.RunCommand(app::cmd::ITEM_DUMP); break;
            case Step::SelectAllDump:
                selectAll();
                window.RunCommand(app::cmd::ITEM_DUMP);
                break;
            case Step::SelectAllCopy:
                selectAll();
                window.RunCommand(app::cmd::ITEM_INSERT_COPY);
                break;
            }
            RunUntil([&] { return framed.Settled(); });
        });
        cpu = CpuSeconds() - start;
        const auto* grid = window.findChild<app::PluginBHAVForm*>();
        shownRows = grid ? grid->Cells().RowCount() - 1 : -1;
        const auto* flow = window.findChild<app::ItemTreeView*>();
        flowRows = flow ? static_cast<int>(flow->InstructionItems().size()) : -1;
        flowVisible = flow && flow->isVisible();
        if (!run) {
            state.SkipWithError("the peak resident size cannot be reset");
            break;
        }
    }
    platform::SetUserInteraction(previous);
    PackMap::ReleaseMaps();
    SetBhavDescriber({});
    if (!run)
        return;
    state.counters["file_KB"] = static_cast<double>(package.Build().size()) / 1024.0;
    state.counters["peak_growth_MB"] = run->growthMB;
    state.counters["seconds"] = run->seconds;
    state.counters["cpu_seconds"] = cpu;
    state.counters["files_chosen"] = port->FilesChosen();
    state.counters["boxes"] = port->Boxes();
    state.counters["grid_rows"] = shownRows;
    state.counters["flow_rows"] = flowRows;
    state.counters["flow_visible"] = flowVisible;
    state.SetLabel(run->growthMB < kMostMegabytes && cpu < kMostSeconds ? "below 200 MB and 2 s"
                                                                         : "AT OR ABOVE 200 MB OR 2 S");
}

const bool kRegistered = [] {
    const struct {
        const char* name;
        Step step;
    } steps[] = {{"Select", Step::Select}, {"Split", Step::Split}, {"Dump", Step::Dump}};
    // Over fifteen trees, of one instruction.
    const struct {
        const char* name;
        Step step;
    } fifteen[] = {{"SelectAllDump", Step::SelectAllDump}, {"SelectAllCopy", Step::SelectAllCopy}};
    for (const auto& s : fifteen)
        for (const bool largest : {true, false})
            benchmark::RegisterBenchmark((std::string("BM_") + s.name + (largest ? "FifteenLargestTrees" : "FifteenHonestTrees"))
                                             .c_str(),
                                         Run, largest, s.step, std::uint16_t{0x0002})
                ->Unit(benchmark::kMillisecond)
                ->Iterations(1);
    // An expression, a call of a private tree the package does not hold, of a global and of a
    // semi-global tree, and primitives whose descriptions look up texts and names.
    const struct {
        const char* name;
        std::uint16_t opcode;
    } instructions[] = {{"Expression", 0x0002}, {"PrivateCall", 0x1001}, {"GlobalCall", 0x0100},
                        {"SemiGlobalCall", 0x2001}, {"Dialog", 0x0024}, {"Animate", 0x000E},
                        {"TestObjectType", 0x001F}, {"Relationship", 0x0026}};
    for (const auto& s : steps)
        for (const auto& instruction : instructions)
            for (const bool largest : {true, false})
                benchmark::RegisterBenchmark((std::string("BM_") + s.name + (largest ? "LargestTree/" : "HonestTree/") +
                                              instruction.name)
                                                 .c_str(),
                                             Run, largest, s.step, instruction.opcode)
                    ->Unit(benchmark::kMillisecond)
                    ->Iterations(1);
    return true;
}();

} // namespace
