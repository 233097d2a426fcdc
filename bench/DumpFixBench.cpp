// Dumping a whole package and fixing one (the work of "Fix Package" for each package it
// finds), with the CLST rebuild that precedes every write: each item's bytes are a range of
// their own in the package written, and the rebuild reads the head of each. Both must stay
// near linear in the item count: 100,000 items within 12 times the time of 10,000. When each
// read walked every piece, 10,000 / 100,000 items took 0.22 / 12.0 s to dump and 0.10 / 10.9 s
// to fix here.
#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "core/exchange/PackDumper.h"
#include "core/writing/PackFile.h"
#include "tests/support/PackageBuilder.h"
#include "tools/PackFileHelper.h"

namespace {

// Items of 16 plain bytes, every fourth stored compressed, behind a header of 20-byte entries
// (which a fix writes again as 24-byte ones).
const std::vector<std::uint8_t>& ManyItems(std::uint32_t items)
{
    static std::map<std::uint32_t, std::vector<std::uint8_t>> built;
    auto& image = built[items];
    if (image.empty()) {
        testsupport::PackageBuilder builder;
        builder.IndexMinorVersion(1);
        const std::vector<std::uint8_t> plain(16, 0x5A);
        for (std::uint32_t i = 0; i < items; ++i) {
            if (i % 4 == 3)
                builder.AddCompressed(0x42484156, 0x7F000001, 0x1000 + i, std::vector<std::uint8_t>(32, 0x33));
            else
                builder.Add(0x53545223, 0x7F000000 + (i % 40), 0x1000 + i, plain);
        }
        image = builder.Build();
    }
    return image;
}

bool WriteFile(const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    std::FILE* out = std::fopen(path.c_str(), "wb");
    const bool written = out && std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
    if (out)
        std::fclose(out);
    return written;
}

void BM_DumpPackage(benchmark::State& state)
{
    InstallClstRebuilder();
    const auto items = static_cast<std::uint32_t>(state.range(0));
    QTemporaryDir folder;
    const std::string source = folder.filePath("source.package").toStdString();
    const std::string out = folder.filePath("dump.package").toStdString();
    if (!WriteFile(source, ManyItems(items))) {
        state.SkipWithError("cannot write the package");
        return;
    }
    for (auto _ : state) {
        if (!PackDumper().DumpPackage(source, 0, 0, 0, out)) {
            state.SkipWithError("the dump failed");
            return;
        }
    }
    state.SetItemsProcessed(state.iterations() * items);
}
BENCHMARK(BM_DumpPackage)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_FixPackage(benchmark::State& state)
{
    InstallClstRebuilder();
    const auto items = static_cast<std::uint32_t>(state.range(0));
    QTemporaryDir folder;
    const std::string path = folder.filePath("fix.package").toStdString();
    for (auto _ : state) {
        state.PauseTiming();
        if (!WriteFile(path, ManyItems(items))) {
            state.SkipWithError("cannot write the package");
            return;
        }
        state.ResumeTiming();
        if (PackDumper().CheckAndFixPackage(path, false, false) != PACKFIX_INDEX_VERSION) {
            state.SkipWithError("the package was not fixed");
            return;
        }
    }
    state.SetItemsProcessed(state.iterations() * items);
}
BENCHMARK(BM_FixPackage)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace
