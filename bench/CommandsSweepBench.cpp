// Every whole-package command, from the program's own lists of them (PackageWriterKinds, the
// commands that write a package; PackageReaderKinds, the tools that only read), each run as the
// program runs it (tests/support/PackageCommandRuns.h) over five packages: 10,000 BHAV entries
// that all name one RefPack block decoding to 16 MB (a 300 KB file); about 1 MB of distinct
// bombs (fifteen such blocks, each of its own); and 10,000 entries naming overlapping ranges of
// one plain tree: its tails (315 KB), its heads (137 KB), and slices of half of it, each
// beginning 47 bytes after the one before (940 KB). The second package of a comparison is a
// copy. A command added to a list without a run is reported as such, so it is measured too.
// Each run: processor seconds of the whole command, peak growth, and the bytes the command left
// in the files of its folder. Run each alone (--benchmark_filter): a process's peak resident
// size never goes down. Every command must stay below 2 s of processor time and 200 MB.
//
// Release, one run each, all five packages: every command below 1 s of CPU and 110 MB but Item
// Extract, which writes three files of each row's own, each row's stored bytes: over the shared
// block 6.4 s and 642 MB of files, over tails, heads and slices 6.2-10.7 s and 1-4.6 GB, nearly
// all of it the file system's writes and syncs (over the bombs 0.44 s). Each file was synced
// apart (22 to 31 s on the clock over the shared block, the machine busy); syncing the disk
// once per batch of files and the folder once at the end, 3.7 to 4.9 s on the clock and 2.7 to
// 3.5 s of CPU, a sixth of it the digest of every byte written. The Parser's text stops
// at ten times the package's size (the bombs: 9.6 MB; the slices, a 1.2 MB file: 11.5 MB). Over
// the overlapping ranges the stored bytes were digested whole for each entry (Item Save 18 s,
// Format BHAV 18 s, Item Dump 8.9 s over the slices), and Insert Copy and Basket Get wrote each
// copy's bytes apart (35 s, 6.9 GB and 2.3 GB written over the tails; the slices refused after
// 72 s and 9 GB); they now take 0.1-0.8 s and under 20 MB, and copies write the bytes they share
// once (542 KB). Pack compressed each overlapping entry apart (9.2 s, 18 MB over the slices); it
// leaves them as they are now (0.24 s). Seen in the files written (left as they are): Restore of
// every row of the bombs, Item Add and Item Dump write the trees as their decoded bytes (a
// 958 KB package becomes 33 MB after Delete and Restore); the commands that refuse or find
// nothing to do on these packages (check-and-fix, the DNA fixer, the skintone rewrite, Declone,
// Search Object) write nothing. File Split writes the file's own bytes (under 0.16 s); Item
// Split writes the shown tree's decoded body (16 MB for a bomb, 0.3 s).
#include <benchmark/benchmark.h>

#include <cctype>
#include <chrono>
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
    double wall = 0;
    int boxes = 0;
    for (auto _ : state) {
        boxes = runs::RunCommand(*run, files, [&](const std::function<void()>& command) {
            const std::clock_t start = std::clock();
            const auto began = std::chrono::steady_clock::now();
            measured = RunMeasured(command);
            cpu = static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC;
            wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
        });
        if (!measured) {
            state.SkipWithError("the peak resident size cannot be reset");
            break;
        }
    }
    if (!measured)
        return;
    state.counters["cpu_s"] = cpu;
    // A command that writes many files waits on the disk: its time on the clock, beside its CPU.
    state.counters["wall_s"] = wall;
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
