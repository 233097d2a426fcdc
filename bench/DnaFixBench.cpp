// The DNA fixer over 500 character packages in 50 folders, half of them with Age Data and
// three Facial Structures to reduce, against copying the bytes it writes (each fixed file's
// backup and its rewrite).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "bench/PackageTree.h"
#include "tests/support/PackageBuilder.h"
#include "tools/PackFileHelper.h"
#include "tools/ToolDNAFixer.h"

namespace {

constexpr int kFolders = 50, kPerFolder = 10, kItems = 30;
constexpr std::size_t kItemSize = 4096;
constexpr std::uint32_t kAged = 0xAC598EAC, kFacial = 0xCCCEF852, kObjd = 0x4F424A44, kGroup = 0x7F000001;

std::vector<std::uint8_t> Filler(std::size_t size, std::uint32_t seed)
{
    std::vector<std::uint8_t> b(size);
    for (std::size_t i = 0; i < size; ++i)
        b[i] = static_cast<std::uint8_t>(seed * 13 + i * 7);
    return b;
}

testsupport::PackageBuilder Character(bool repeated, std::uint32_t seed)
{
    testsupport::PackageBuilder p;
    p.IndexMinorVersion(2);
    int items = 0;
    if (repeated) {
        p.Add(kAged, kGroup, 1, Filler(64, seed));
        for (std::uint32_t i = 0; i < 3; ++i)
            p.Add(kFacial, kGroup, 3 + i, Filler(kItemSize, seed + i));
        items = 4;
    }
    for (std::uint32_t i = 0; items < kItems; ++i, ++items)
        p.Add(kObjd, kGroup, 0x1000 + i, Filler(kItemSize, seed + i));
    return p;
}

benchsupport::PackageTree& Tree()
{
    static benchsupport::PackageTree tree(
        kFolders, kPerFolder, [](int f, int k) { return "N" + std::to_string(f) + "_User" + std::to_string(k) + ".package"; },
        [](int f, int k, bool repeated) { return Character(repeated, static_cast<std::uint32_t>(f * kPerFolder + k)); });
    return tree;
}

void BM_DnaFixFolder(benchmark::State& state)
{
    InstallClstRebuilder();
    benchsupport::TimeOverTree(state, Tree(), 2, [](const std::string& folder) {
        ToolDNAFixer(folder).Run();
        return true;
    });
}
BENCHMARK(BM_DnaFixFolder)->Unit(benchmark::kMillisecond)->UseRealTime();

// Copying each fixed file twice, as it is: about the bytes the fixer writes (the backup and
// the rewritten file).
void BM_DnaFixCopyBaseline(benchmark::State& state)
{
    benchsupport::TimeCopyBaseline(state, Tree(), 2);
}
BENCHMARK(BM_DnaFixCopyBaseline)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same copies made durable, as every write of the tool is before it replaces a file.
void BM_DnaFixSyncedCopyBaseline(benchmark::State& state)
{
    benchsupport::TimeCopyBaseline(state, Tree(), 2, true);
}
BENCHMARK(BM_DnaFixSyncedCopyBaseline)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
