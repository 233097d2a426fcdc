// Saving one changed item of a 256 MB package in place, against copying the same file: the
// rewrite streams the untouched parts of the old file into the new one.
#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "bench/SyntheticPackage.h"
#include "core/PackFile.h"

namespace {

constexpr std::uint32_t kItems = 256;
constexpr std::uint32_t kItemSize = 1 << 20;

struct BigPackage {
    QTemporaryDir folder;
    std::string path;
    bool ok = false;
    BigPackage()
    {
        path = folder.filePath("big.package").toStdString();
        ok = benchsupport::WriteSyntheticPackage(path, kItems, kItemSize);
    }
};

BigPackage& Big()
{
    static BigPackage package;
    return package;
}

void BM_SaveItemInPlace(benchmark::State& state)
{
    if (!Big().ok) {
        state.SkipWithError("cannot write the 256 MB package");
        return;
    }
    PackFile package;
    package.DisableProgress();
    for (auto _ : state) {
        state.PauseTiming();
        package.OpenPackage(Big().path, true);
        auto item = package.FindItem(0, 0x42484156, 0x7F000001, 0x1000 + kItems / 2);
        std::vector<std::uint8_t> bytes(item->GetData().begin(), item->GetData().end());
        bytes[0] ^= 0xFF;
        item->SetData(std::move(bytes), item->GetStoredSize());
        state.ResumeTiming();
        if (!package.SaveItemInPlace(*item, false))
            state.SkipWithError("the save failed");
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(std::filesystem::file_size(Big().path)));
}
BENCHMARK(BM_SaveItemInPlace)->Unit(benchmark::kMillisecond);

void BM_CopyFileBaseline(benchmark::State& state)
{
    if (!Big().ok) {
        state.SkipWithError("cannot write the 256 MB package");
        return;
    }
    const std::string copy = Big().path + ".copy";
    for (auto _ : state)
        std::filesystem::copy_file(Big().path, copy, std::filesystem::copy_options::overwrite_existing);
    std::filesystem::remove(copy);
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(std::filesystem::file_size(Big().path)));
}
BENCHMARK(BM_CopyFileBaseline)->Unit(benchmark::kMillisecond);

// The same copy made durable, as every package write is before it replaces the package: a
// save must survive a power cut as well as a killed process.
void BM_CopyFileSyncedBaseline(benchmark::State& state)
{
    if (!Big().ok) {
        state.SkipWithError("cannot write the 256 MB package");
        return;
    }
    const std::string copy = Big().path + ".copy";
    for (auto _ : state) {
        std::filesystem::copy_file(Big().path, copy, std::filesystem::copy_options::overwrite_existing);
        const int fd = ::open(copy.c_str(), O_WRONLY);
        ::fsync(fd);
        ::close(fd);
    }
    std::filesystem::remove(copy);
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(std::filesystem::file_size(Big().path)));
}
BENCHMARK(BM_CopyFileSyncedBaseline)->Unit(benchmark::kMillisecond);

} // namespace
