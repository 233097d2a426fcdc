// Every whole-package command, from the program's own lists of them (PackageWriterKinds, the
// commands that write a package; PackageReaderKinds, the tools that only read), each run as the
// program runs it (tests/support/PackageCommandRuns.h) over two packages: 10,000 BHAV entries
// that all name one RefPack block decoding to 16 MB (a 300 KB file), and about 1 MB of distinct
// bombs (fifteen such blocks, each of its own); the second package of a comparison is a copy.
// A command added to a list without a run is reported as such, so it is measured too. Each
// run: processor seconds of the whole command, peak growth, and the bytes the command left in
// the files of its folder. Run each alone (--benchmark_filter): a process's peak resident size
// never goes down. Every command must stay below 2 s of processor time and 200 MB.
//
// Release, one run each: every command below 0.5 s of CPU and 110 MB on both packages but the
// Parser over the bombs, 1.77 s and 65 MB: it writes the 65,535 instructions of each of the
// fifteen trees with their operands, 66 MB of text (over the shared block, 0.17 s). Sort BHAV
// over the 10,000 shared entries took 2.85 s while it read every tree's instructions; it reads a
// stored range once now (0.03 s). Format BHAV of the shared entries was refused as more than it
// holds; it converts the one tree once now and writes it once (0.15 s, a 16 MB file). Seen in the
// files written (left as they are): Restore of every row of the bombs, Item Add and Item Dump
// write the trees as their decoded bytes (a 958 KB package becomes 33 MB after Delete and
// Restore); the commands that refuse or find nothing to do on these packages (check-and-fix, the
// DNA fixer, the skintone rewrite, Declone, Pack without a gain, Search Object) write nothing.
// Item Extract writes each row's block as the file stores it into three files of the row's own:
// over the 10,000 shared entries that is 30,000 files and 642 MB, 25 s of processor time, nearly
// all of it the file system's writes and syncs (over the bombs 0.47 s and 963 KB); the item list
// XML takes 0.38 s and 0.58 s.
#include <benchmark/benchmark.h>

#include <cctype>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "bench/ProcessMemory.h"
#include "tests/support/PackageBuilder.h"
#include "tests/support/PackageCommandRuns.h"
#include "tests/support/TreeBlocks.h"

namespace {

namespace fs = std::filesystem;
namespace runs = testsupport::commandruns;
using benchsupport::PeakRun;
using benchsupport::RunMeasured;

// The packages swept: entries naming one block, distinct bombs, and entries naming overlapping
// stored ranges of one plain tree: its tails, its heads, and slices of one length that each
// begin a little after the one before.
enum class Shape { SharedBlock, DistinctBombs, Tails, Heads, Slices };

constexpr std::uint32_t kEntries = 10000;

testsupport::PackageBuilder Overlapping(Shape shape)
{
    const std::uint32_t size = shape == Shape::Slices ? 940'000 : shape == Shape::Tails ? 315'000 : 137'000;
    const auto tree = testsupport::Tree(size, 1);
    testsupport::PackageBuilder builder;
    builder.Add(runs::kBHAV, runs::kGroup, 1, tree);
    const std::uint32_t start = testsupport::PackageBuilder::HeaderSize;
    const std::uint32_t step = size / 2 / kEntries;
    for (std::uint32_t i = 1; i < kEntries; ++i) {
        const std::uint32_t at = shape == Shape::Heads ? 0 : i * step;
        const std::uint32_t length = shape == Shape::Tails ? size - at : shape == Shape::Heads ? size - i * step : size / 2;
        builder.AddEntryOnly(runs::kBHAV, runs::kGroup, i + 1, start + at, length);
    }
    return builder;
}

testsupport::PackageBuilder Package(Shape shape)
{
    testsupport::PackageBuilder builder;
    if (shape == Shape::SharedBlock) {
        const auto block = testsupport::TreeBlock(1);
        builder.Add(runs::kBHAV, runs::kGroup, 1, block);
        for (std::uint32_t i = 2; i <= kEntries; ++i)
            builder.AddEntryOnly(runs::kBHAV, runs::kGroup, i, testsupport::PackageBuilder::HeaderSize,
                                 static_cast<std::uint32_t>(block.size()));
        return builder;
    }
    if (shape == Shape::DistinctBombs) {
        for (std::uint32_t i = 1; i <= 15; ++i)
            builder.Add(runs::kBHAV, runs::kGroup, i, testsupport::TreeBlock(static_cast<std::uint8_t>(i)));
        return builder;
    }
    return Overlapping(shape);
}

std::uint64_t BytesIn(const std::string& dir)
{
    std::uint64_t total = 0;
    std::error_code error;
    for (const auto& entry : fs::recursive_directory_iterator(dir, error))
        if (entry.is_regular_file(error))
            total += entry.file_size(error);
    return total;
}

void Sweep(benchmark::State& state, const std::optional<runs::Run>& run, Shape shape)
{
    if (!run) {
        state.SkipWithError("no run for this command: add one to tests/support/PackageCommandRuns.h");
        return;
    }
    runs::Files files;
    const auto package = Package(shape);
    if (!package.WriteTo(files.path) || !package.WriteTo(files.other)) {
        state.SkipWithError("cannot write the packages");
        return;
    }
    const std::uint64_t sizeBefore = BytesIn(files.dir);
    std::optional<PeakRun> measured;
    double cpu = 0;
    int boxes = 0;
    for (auto _ : state) {
        boxes = runs::RunCommand(*run, files, [&](const std::function<void()>& command) {
            const std::clock_t start = std::clock();
            measured = RunMeasured(command);
            cpu = static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC;
        });
        if (!measured) {
            state.SkipWithError("the peak resident size cannot be reset");
            break;
        }
    }
    if (!measured)
        return;
    state.counters["cpu_s"] = cpu;
    state.counters["peak_growth_MB"] = measured->growthMB;
    state.counters["files_KB_change"] =
        (static_cast<double>(BytesIn(files.dir)) - static_cast<double>(sizeBefore)) / 1024.0;
    state.counters["boxes"] = boxes;
    state.SetLabel(measured->growthMB < 200.0 && cpu < 2.0 ? "below 200 MB and 2 s" : "AT OR ABOVE 200 MB OR 2 S");
}

// The command's name as one word: the names of the benchmarks are passed through a shell.
std::string OneWord(std::string name)
{
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return name;
}

void Register(const std::string& name, const std::optional<runs::Run>& run)
{
    const std::pair<Shape, const char*> shapes[] = {{Shape::SharedBlock, "sharedBlock"},
                                                    {Shape::DistinctBombs, "distinctBombs"},
                                                    {Shape::Tails, "tails"},
                                                    {Shape::Heads, "heads"},
                                                    {Shape::Slices, "slices"}};
    for (const auto& [shape, shapeName] : shapes)
        benchmark::RegisterBenchmark(("BM_Command/" + OneWord(name) + "/" + shapeName).c_str(),
                                     [run, shape](benchmark::State& state) { Sweep(state, run, shape); })
            ->Unit(benchmark::kMillisecond)
            ->Iterations(1);
}

const bool registered = [] {
    std::vector<std::string> missing;
    for (const runs::Listed& command : runs::EveryCommand(missing))
        Register(command.name, command.run);
    for (const std::string& name : missing)
        Register(name, std::nullopt);
    return true;
}();

} // namespace
