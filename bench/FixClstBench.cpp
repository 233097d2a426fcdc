// The CLST rebuild of a package holding many CLST directories, each after the compressed item
// it names: every directory leaves the data area, every other item moves down by the bytes cut
// before it, and one new directory names them all. It must stay near linear in the number of
// directories.
#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "resources/PackNodeCLST.h"
#include "tests/support/PackageBuilder.h"
#include "tools/PackFileHelper.h"

namespace {

// A compressed item and a directory of one 20-byte record naming it, directories times over.
std::vector<std::uint8_t> ManyDirectories(std::uint32_t directories)
{
    constexpr std::uint32_t kBhav = 0x42484156, kGroup = 0x7F000001;
    const std::vector<std::uint8_t> plain(32, 0x5A);
    testsupport::PackageBuilder builder;
    for (std::uint32_t d = 0; d < directories; ++d) {
        const std::uint32_t instance = 0x1000 + d;
        std::vector<std::uint8_t> record;
        for (const std::uint32_t value : {kBhav, kGroup, instance, 0u, static_cast<std::uint32_t>(plain.size())})
            for (int shift = 0; shift < 32; shift += 8)
                record.push_back(static_cast<std::uint8_t>(value >> shift));
        builder.AddCompressed(kBhav, kGroup, instance, plain).Add(clst::kType, clst::kGroup, clst::kInstance, record);
    }
    return builder.Build();
}

void BM_FixClst(benchmark::State& state)
{
    const auto directories = static_cast<std::uint32_t>(state.range(0));
    const std::vector<std::uint8_t> image = ManyDirectories(directories);
    QTemporaryDir folder;
    const std::string path = folder.filePath("directories.package").toStdString();
    for (auto _ : state) {
        state.PauseTiming();
        for (const auto& file : std::filesystem::directory_iterator(folder.path().toStdString()))
            std::filesystem::remove(file.path());
        {
            std::FILE* out = std::fopen(path.c_str(), "wb");
            const bool written = out && std::fwrite(image.data(), 1, image.size(), out) == image.size();
            if (out)
                std::fclose(out);
            if (!written) {
                state.SkipWithError("cannot write the package");
                return;
            }
        }
        state.ResumeTiming();
        if (PackFileHelper::FixClst(path, false) != directories)
            state.SkipWithError("the rebuild did not name every compressed item");
    }
    state.SetItemsProcessed(state.iterations() * directories);
}
BENCHMARK(BM_FixClst)->Arg(25000)->Arg(100000)->Arg(200000)->Unit(benchmark::kMillisecond);

} // namespace
