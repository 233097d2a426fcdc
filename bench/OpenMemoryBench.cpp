// Peak memory of opening a package of 1 GB: opening reads the header and the index only, so
// the peak must stay far below the file's size. A program of its own, because a process's
// peak resident size never goes down: anything run before would hide the figure.
#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "bench/ProcessMemory.h"
#include "bench/SyntheticPackage.h"
#include "core/writing/PackFile.h"

namespace {

constexpr std::uint64_t kFileSize = 1ull << 30;
constexpr std::uint32_t kEntries = 10000;

void Put(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t value)
{
    std::memcpy(bytes.data() + at, &value, 4);
}

// A sparse file: the header, a gigabyte of holes as the data area, the index at the end.
std::string SparsePackage(const QTemporaryDir& folder)
{
    const std::string path = folder.filePath("sparse.package").toStdString();
    const std::uint32_t indexSize = kEntries * 24;
    const auto indexOffset = static_cast<std::uint32_t>(kFileSize - indexSize);
    std::vector<std::uint8_t> header(96, 0);
    std::memcpy(header.data(), "DBPF", 4);
    Put(header, 0x04, 1);
    Put(header, 0x08, 1);
    Put(header, 0x20, 7);
    Put(header, 0x24, kEntries);
    Put(header, 0x28, indexOffset);
    Put(header, 0x2C, indexSize);
    Put(header, 0x3C, 2);
    std::vector<std::uint8_t> index(indexSize, 0);
    const std::uint32_t itemSize = (indexOffset - 96) / kEntries;
    for (std::uint32_t i = 0; i < kEntries; ++i) {
        const std::size_t at = std::size_t{i} * 24;
        Put(index, at, 0x42484156);
        Put(index, at + 4, 0x7F000001);
        Put(index, at + 8, 0x1000 + i);
        Put(index, at + 16, 96 + i * itemSize);
        Put(index, at + 20, itemSize);
    }
    const int fd = ::open(path.c_str(), O_CREAT | O_TRUNC | O_WRONLY, 0644);
    if (fd < 0 || ::pwrite(fd, header.data(), header.size(), 0) != 96 ||
        ::pwrite(fd, index.data(), index.size(), indexOffset) != static_cast<ssize_t>(index.size()))
        return {};
    ::close(fd);
    return path;
}

using benchsupport::PeakResidentKilobytes;

void BM_OpenSparsePackagePeakMemory(benchmark::State& state)
{
    QTemporaryDir folder;
    const std::string path = SparsePackage(folder);
    if (path.empty()) {
        state.SkipWithError("cannot write the sparse package");
        return;
    }
    for (auto _ : state) {
        PackFile package;
        package.DisableProgress();
        if (!package.OpenPackage(path, false) || !package.CountTypesOfGroup(0)) {
            state.SkipWithError("the sparse package did not open");
            return;
        }
    }
    state.counters["peak_rss_MB"] = static_cast<double>(PeakResidentKilobytes()) / 1024.0;
    state.counters["file_MB"] = static_cast<double>(kFileSize >> 20);
}
BENCHMARK(BM_OpenSparsePackagePeakMemory)->Unit(benchmark::kMillisecond);

// Saving one changed item of a 256 MB package in place: the untouched parts are streamed, so
// the peak stays near the changed item's size whatever the package's.
void BM_SaveItemInPlacePeakMemory(benchmark::State& state)
{
    constexpr std::uint32_t kItems = 256;
    constexpr std::uint32_t kItemSize = 1 << 20;
    QTemporaryDir folder;
    const std::string path = folder.filePath("big.package").toStdString();
    if (!benchsupport::WriteSyntheticPackage(path, kItems, kItemSize)) {
        state.SkipWithError("cannot write the 256 MB package");
        return;
    }
    const std::int64_t before = PeakResidentKilobytes();
    for (auto _ : state) {
        PackFile package;
        package.DisableProgress();
        package.OpenPackage(path, false);
        auto item = package.FindItem(0, 0x42484156, 0x7F000001, 0x1000 + kItems / 2);
        std::vector<std::uint8_t> bytes(item->GetData().begin(), item->GetData().end());
        bytes[0] ^= 0xFF;
        item->SetData(std::move(bytes), item->GetStoredSize());
        if (!package.SaveItemInPlace(*item, false))
            state.SkipWithError("the save failed");
    }
    state.counters["peak_rss_MB"] = static_cast<double>(PeakResidentKilobytes()) / 1024.0;
    state.counters["peak_before_MB"] = static_cast<double>(before) / 1024.0;
    state.counters["item_MB"] = static_cast<double>(kItemSize >> 20);
    state.counters["file_MB"] = 256;
}
BENCHMARK(BM_SaveItemInPlacePeakMemory)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

BENCHMARK_MAIN();
