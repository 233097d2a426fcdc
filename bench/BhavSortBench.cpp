// The BHAV instance sorter on a group of 2,000 trees at random instances in 0x1000-0x1FFF
// (about 1,000 moves), each of 50 instructions of which 10 call trees of the group, with the
// strays 0xFFFFFFFF and 0x11000; against decoding every tree once. The engine alone: the
// package is loaded before the timing and nothing is written.
#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "core/writing/PackFile.h"
#include "core/package/PackItem.h"
#include "resources/PackNodeBHAV.h"
#include "tests/support/BhavBytes.h"
#include "tests/support/PackageBuilder.h"
#include "tools/BhavSorter.h"

namespace {

// Times the sorter against a plain decode of the same trees. One package file is built on first
// use and kept on disk for the whole process, and both benchmarks read it through one loader. The
// sort reloads it for every iteration, because sorting changes the package in memory, while the
// baseline loads it once and only reads.
constexpr std::uint32_t kBHAV = 0x42484156, kGroup = 0x7F000001;
constexpr int kTrees = 2000, kInstructions = 50, kCalls = 10;

struct SortPackage {
    QTemporaryDir dir;
    std::string path;
    bool ok = false;
    SortPackage()
    {
        // The fixed seed gives every run of the same build the same package, so timings can be
        // compared.
        std::mt19937 random(20261215);
        std::vector<std::uint32_t> numbers(0x1000);
        for (std::uint32_t i = 0; i < numbers.size(); ++i)
            numbers[i] = 0x1000 + i;
        std::shuffle(numbers.begin(), numbers.end(), random);
        // Cutting the front off a shuffled run of 4,096 numbers gives 1,998 instances with no
        // duplicates; the two strays bring the total to kTrees.
        std::vector<std::uint32_t> instances(numbers.begin(), numbers.begin() + kTrees - 2);
        instances.push_back(0xFFFFFFFF);
        instances.push_back(0x11000);
        testsupport::PackageBuilder builder;
        for (int t = 0; t < kTrees; ++t) {
            std::vector<std::uint16_t> opcodes(kInstructions, 0x0002);
            for (int c = 0; c < kCalls; ++c) {
                // The modulus leaves out the last two entries, so no tree calls a stray. Every
                // callee thus fits the 16-bit opcode, where 0x11000 would be cut to 0x1000.
                const std::uint32_t callee = instances[random() % (kTrees - 2)];
                // A slot can be drawn twice, the later call replacing the earlier, so kCalls is an
                // upper limit per tree.
                opcodes[static_cast<std::size_t>(random() % kInstructions)] = static_cast<std::uint16_t>(callee);
            }
            builder.Add(kBHAV, kGroup, instances[static_cast<std::size_t>(t)],
                        testsupport::BhavTree("Tree " + std::to_string(t), opcodes));
        }
        path = dir.filePath("sort.package").toStdString();
        ok = builder.WriteTo(path);
    }
};

const SortPackage& Package()
{
    static SortPackage package;
    return package;
}

std::unique_ptr<PackFile> Loaded()
{
    auto package = std::make_unique<PackFile>();
    package->DisableProgress();
    // A file that could not be written shows up here too, as a failed open or a wrong row count.
    if (!package->OpenPackage(Package().path, false) || package->LoadAllItems(0, 0, 0, 0, false) != kTrees)
        return nullptr;
    return package;
}

void BM_SortBhavInstances(benchmark::State& state)
{
    int moved = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto package = Loaded();
        if (!package) {
            state.SkipWithError("the package did not load");
            return;
        }
        state.ResumeTiming();
        moved = BhavInstanceSorter(*package, kGroup, [](const std::string& line) { benchmark::DoNotOptimize(line); },
                                   false)
                    .Sort();
        // Freeing 2,000 items is kept out of the timing.
        state.PauseTiming();
        package.reset();
        state.ResumeTiming();
    }
    state.counters["moved"] = moved;
}
BENCHMARK(BM_SortBhavInstances)->Unit(benchmark::kMillisecond)->UseRealTime();

// The floor: every tree of the loaded package decoded once.
void BM_SortBhavDecodeBaseline(benchmark::State& state)
{
    auto package = Loaded();
    if (!package) {
        state.SkipWithError("the package did not load");
        return;
    }
    for (auto _ : state) {
        for (int row = 0; row < package->GetRowCount(); ++row) {
            // A new node for each row puts its construction and destruction into the measured
            // floor.
            PackNodeBHAV node;
            node.LoadNode(package->GetItemAt(row));
            benchmark::DoNotOptimize(node.GetInstructionCount());
        }
    }
}
BENCHMARK(BM_SortBhavDecodeBaseline)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
