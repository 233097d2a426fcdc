// Declone over a folder tree of 500 packages of 1 MiB each, half of them clones, against
// copying the files that the declone rewrites.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "bench/PackageTree.h"
#include "tests/support/PackageBuilder.h"
#include "tools/PackFileHelper.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr int kFolders = 50, kPerFolder = 10, kItems = 200;
constexpr std::size_t kPackageSize = 1 << 20;
constexpr std::uint32_t kCustom = 0x1C050000, kXMTO = 0x4C697E5A, kSTR = 0x53545223, kBHAV = 0x42484156,
                        kObject = 0x7F000001;

Bytes Filler(std::size_t size, std::uint32_t seed)
{
    Bytes b(size);
    for (std::size_t i = 0; i < size; ++i)
        b[i] = static_cast<std::uint8_t>(seed * 13 + i * 7);
    return b;
}

// A STR# of format 0xFFFD with marked language-1 values.
Bytes MarkedList(int count)
{
    Bytes b(64, 0);
    const std::string name = "Catalog";
    std::copy(name.begin(), name.end(), b.begin());
    b.push_back(0xFD);
    b.push_back(0xFF);
    b.push_back(static_cast<std::uint8_t>(count));
    b.push_back(0);
    for (int i = 0; i < count; ++i) {
        const std::string value = "Item " + std::to_string(i) + "##0x1C050000!-[0123456789abcdefghijklmnopqrstuvwxyz#";
        b.push_back(1);
        b.insert(b.end(), value.begin(), value.end());
        b.push_back(0);
        b.push_back(0);
    }
    return b;
}

testsupport::PackageBuilder Package(bool clone, std::uint32_t seed)
{
    testsupport::PackageBuilder p;
    int items = 0;
    if (clone) {
        for (std::uint32_t i = 0; i < 10; ++i, ++items)
            p.Add(kBHAV, kCustom, 0x1000 + i, Filler(4096, seed + i));
        for (std::uint32_t i = 0; i < 5; ++i, ++items)
            p.Add(kXMTO, kObject, 0x1 + i, Filler(1024, seed + i));
        p.Add(kSTR, kObject, 0x85, MarkedList(8));
        p.Add(kSTR, kObject, 0x88, MarkedList(2));
        items += 2;
    }
    const std::size_t rest = kItems - items;
    const std::size_t size = (kPackageSize - 96 - 24 * kItems - (clone ? 10 * 4096 + 5 * 1024 + 2000 : 0)) / rest;
    for (std::uint32_t i = 0; i < rest; ++i)
        p.Add(kBHAV, kObject, 0x2000 + i, Filler(size, seed + i));
    return p;
}

benchsupport::PackageTree& Tree()
{
    static benchsupport::PackageTree tree(
        kFolders, kPerFolder, [](int, int k) { return "p" + std::to_string(k) + ".package"; },
        [](int f, int k, bool clone) { return Package(clone, static_cast<std::uint32_t>(f * kPerFolder + k)); });
    return tree;
}

void BM_DecloneFolder(benchmark::State& state)
{
    InstallClstRebuilder();
    benchsupport::TimeOverTree(state, Tree(), 1, [](const std::string& folder) {
        const auto decloned = PackFileHelper::DecloneFolder(folder);
        return decloned && decloned->size() == Tree().Changed().size();
    });
}
BENCHMARK(BM_DecloneFolder)->Unit(benchmark::kMillisecond)->UseRealTime();

// Copying the files that the declone rewrites, as they are: the bytes it writes.
void BM_DecloneCopyBaseline(benchmark::State& state)
{
    benchsupport::TimeCopyBaseline(state, Tree(), 1);
}
BENCHMARK(BM_DecloneCopyBaseline)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same copies made durable, as every write of the tool is before it replaces a file.
void BM_DecloneSyncedCopyBaseline(benchmark::State& state)
{
    benchsupport::TimeCopyBaseline(state, Tree(), 1, true);
}
BENCHMARK(BM_DecloneSyncedCopyBaseline)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
