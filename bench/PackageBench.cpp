// Opening packages: reading the header and the index and walking it, against only reading
// the same index bytes; and loading every item of a label package.
#include <benchmark/benchmark.h>

#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <memory>
#include <string>

#include "bench/IndexWalk.h"
#include "core/writing/PackFile.h"
#include "tests/support/Corpus.h"
#include "tests/support/PackageBuilder.h"

namespace {

constexpr std::uint32_t kEntries = 200000;

// A package of 200,000 one-byte items in 40 groups of 5 types each.
const std::string& SyntheticPackage()
{
    // Both statics are set up on the first call and last until the program exits, so the
    // benchmarks share one file; the folder comes first because the lambda that fills path writes
    // into it.
    static QTemporaryDir folder;
    static const std::string path = [] {
        testsupport::PackageBuilder builder;
        // The instance makes each key unique. As 5 divides 40, the group also fixes the type:
        // group 0x7F000007 gets i = 7, 47, 87 and so on, 5,000 entries, each of type 0x42484158.
        for (std::uint32_t i = 0; i < kEntries; ++i)
            builder.Add(0x42484156 + (i % 5), 0x7F000000 + (i % 40), 0x1000 + i, {static_cast<std::uint8_t>(i)});
        const std::string file = folder.filePath("synthetic.package").toStdString();
        builder.WriteTo(file);
        return file;
    }();
    return path;
}

void BM_OpenIndex(benchmark::State& state)
{
    // Fetched before the loop, so that building the package is not timed.
    const std::string& path = SyntheticPackage();
    for (auto _ : state) {
        if (!benchsupport::OpenAndWalkIndex(path, 0x7F000007)) {
            state.SkipWithError("the synthetic package did not open");
            return;
        }
    }
    state.SetItemsProcessed(state.iterations() * kEntries);
}
BENCHMARK(BM_OpenIndex)->Unit(benchmark::kMillisecond);

// The baseline: open the file and read the index bytes, nothing else.
void BM_ReadIndexBytes(benchmark::State& state)
{
    const std::string& path = SyntheticPackage();
    for (auto _ : state) {
        QFile file(QString::fromStdString(path));
        if (!file.open(QIODevice::ReadOnly)) {
            state.SkipWithError("cannot open the synthetic package");
            return;
        }
        const QByteArray header = file.read(96);
        // The header holds the index's offset at 0x28 and its size at 0x2C, both inside the 96
        // bytes just read.
        const auto offset = *reinterpret_cast<const std::uint32_t*>(header.constData() + 0x28);
        const auto size = *reinterpret_cast<const std::uint32_t*>(header.constData() + 0x2C);
        file.seek(offset);
        const QByteArray index = file.read(size);
        benchmark::DoNotOptimize(index.constData());
    }
    // Counted as in BM_OpenIndex, so the two rates compare directly.
    state.SetItemsProcessed(state.iterations() * kEntries);
}
BENCHMARK(BM_ReadIndexBytes)->Unit(benchmark::kMillisecond);

void BM_LoadAllItems(benchmark::State& state)
{
    const auto corpus = testsupport::CorpusPath("labels-private.package");
    const std::string path = corpus ? *corpus : SyntheticPackage();
    std::int64_t items = 0;
    for (auto _ : state) {
        // A new PackFile for each pass, so the time includes opening the package as well as
        // loading it.
        PackFile package;
        package.DisableProgress();
        package.OpenPackage(path, false);
        items += package.LoadAllItems(0, 0, 0, 0, false);
    }
    // The sum already covers every pass, so it is not multiplied by the iterations.
    state.SetItemsProcessed(items);
    state.SetLabel(corpus ? "labels-private.package" : "synthetic");
}
BENCHMARK(BM_LoadAllItems)->Unit(benchmark::kMillisecond);

} // namespace
