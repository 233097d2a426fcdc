// Saving one changed item of a 256 MB package in place, against copying the same file: the
// rewrite streams the untouched parts of the old file into the new one. And deleting one
// item of a package with many CLST directories that each name it: every directory is
// rewritten in the same replace, and the plan must stay near linear in their number. And a
// save refused because another program moved every entry of a package whose entries all name
// one block that decodes to 16 MB: the rows follow the file without decoding it.
#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/AnsweringPort.h"
#include "bench/SyntheticPackage.h"
#include "core/writing/PackFile.h"
#include "core/package/PackItem.h"
#include "core/writing/PackItemTemp.h"
#include "resources/PackNodeCLST.h"
#include "tests/support/PackageBuilder.h"
#include "tests/support/RefPackWriter.h"
#include "tools/PackFileHelper.h"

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

// Two compressed items, then directories each naming both: deleting the second rewrites
// every directory to name the first alone.
void WriteManyDirectories(const std::string& path, std::uint32_t directories)
{
    constexpr std::uint32_t kBhav = 0x42484156, kGroup = 0x7F000001;
    auto plain = [](std::uint8_t seed) {
        std::vector<std::uint8_t> bytes(64);
        for (std::size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = static_cast<std::uint8_t>(seed + i * 7);
        return bytes;
    };
    std::vector<std::uint8_t> directory;
    auto put = [&directory](std::uint32_t value) {
        for (int shift = 0; shift < 32; shift += 8)
            directory.push_back(static_cast<std::uint8_t>(value >> shift));
    };
    for (const std::uint32_t instance : {0x1000u, 0x1001u}) {
        put(kBhav);
        put(kGroup);
        put(instance);
        put(0);
        put(64);
    }
    testsupport::PackageBuilder builder;
    builder.AddCompressed(kBhav, kGroup, 0x1000, plain(1)).AddCompressed(kBhav, kGroup, 0x1001, plain(2));
    for (std::uint32_t d = 0; d < directories; ++d)
        builder.Add(clst::kType, clst::kGroup, clst::kInstance, directory);
    builder.WriteTo(path);
}

void BM_DeleteItemNamedByManyDirectories(benchmark::State& state)
{
    InstallClstRebuilder();
    const auto directories = static_cast<std::uint32_t>(state.range(0));
    QTemporaryDir folder;
    const std::string path = folder.filePath("directories.package").toStdString();
    PackFile package;
    package.DisableProgress();
    for (auto _ : state) {
        state.PauseTiming();
        WriteManyDirectories(path, directories);
        package.OpenPackage(path, true);
        package.LoadAllItems(0, 0, 0, 0, false);
        PackItem gone;
        gone.CopyFrom(*package.GetItemAt(1));
        state.ResumeTiming();
        if (!package.DeleteItemFromFile(gone))
            state.SkipWithError("the delete failed");
    }
    state.SetItemsProcessed(state.iterations() * directories);
    PackFile::SetClstRebuilder({});
    PackFile::SetClstUpdater({});
}
BENCHMARK(BM_DeleteItemNamedByManyDirectories)->Arg(5000)->Arg(50000)->Unit(benchmark::kMillisecond);

// 30,000 entries naming one block of about 64 KB that decodes to 16 MB (a package of about
// 780 KB), the rows listed as the item list holds them; one is being edited when another
// program puts a small item before them all, so that every entry moves. The save is refused,
// and the rows follow the file.
void BM_RefusedSaveFollowsEntriesSharingOneBlock(benchmark::State& state)
{
    constexpr std::uint32_t kType = 0x42484156, kGroup = 0x7F000001;
    const auto entries = static_cast<std::uint32_t>(state.range(0));
    testsupport::RefPackWriter writer;
    writer.LongCopy({1, 2, 3}, 1024, 1);
    for (int code = 1; code < 16000; ++code)
        writer.LongCopy({}, 1024, 1);
    const std::vector<std::uint8_t> block = writer.Stop().Block();
    const auto size = static_cast<std::uint32_t>(block.size());
    auto build = [&](bool theirsFirst) {
        testsupport::PackageBuilder builder;
        if (theirsFirst)
            builder.Add(0x2, kGroup, 9, std::vector<std::uint8_t>(5, 7));
        builder.Add(kType, kGroup, 0x1000, block);
        for (std::uint32_t i = 1; i < entries; ++i)
            builder.AddEntryOnly(kType, kGroup, 0x1000 + i, theirsFirst ? 96 + 5 : 96, size);
        return builder;
    };
    QTemporaryDir folder;
    const std::string path = folder.filePath("shared.package").toStdString();
    auto port = std::make_shared<benchsupport::AnsweringPort>([] { return std::string(); });
    const auto previous = platform::SetUserInteraction(port);
    for (auto _ : state) {
        state.PauseTiming();
        build(false).WriteTo(path);
        PackFile package;
        package.DisableProgress();
        package.OpenPackage(path, true);
        package.LoadAllRows(kType, kGroup, PackFile::kRowBytesBudget);
        PackItemTemp current;
        current.SetPackFile(&package);
        static_cast<PackItem&>(current).CopyFrom(*package.GetItemAt(0));
        current.SetData(std::vector<std::uint8_t>(16, 1), current.GetStoredSize());
        package.SetCurrentItem(&current);
        const auto stamp = std::filesystem::last_write_time(path);
        build(true).WriteTo(path);
        std::filesystem::last_write_time(path, stamp + std::chrono::seconds(5));
        state.ResumeTiming();
        if (package.SaveItemInPlace(current, true))
            state.SkipWithError("the save was not refused");
        state.PauseTiming();
        package.SetCurrentItem(nullptr);
        state.ResumeTiming();
    }
    platform::SetUserInteraction(previous);
    state.SetItemsProcessed(state.iterations() * entries);
}
BENCHMARK(BM_RefusedSaveFollowsEntriesSharingOneBlock)->Arg(2000)->Arg(30000)->Iterations(2)->Unit(benchmark::kMillisecond);

} // namespace
