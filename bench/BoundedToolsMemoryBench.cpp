// Peak memory, processor time and bytes written of the tools and copies over a package under
// 1 MB whose entries share one RefPack block that decodes to 16 MB, each beside the honest case:
// a package of about the same size whose entries hold bytes of their own. Every action must
// stay below 200 MB of peak growth and 2 s of processor time. The sweep runs each action of the
// table below on both packages, so an action added to the table is measured on both. Run each
// alone (--benchmark_filter): a process's peak resident size never goes down.
//
// Copies of 20 rows naming one 64 KB block (RelWithDebInfo, one run each; the file's growth):
//   Insert Copy, shared:  before 1,278.5 KB in 20 replaces, 32.8 MB peak, 0.105 s CPU
//                         after     65.1 KB in one replace, 34.0 MB peak, 0.081 s CPU
//   Insert Copy, honest:  64.9 KB before and after; 0.0085 s CPU before, 0.0011 s after
//   Basket Get, shared:   before 1,278.5 KB, 32.9 MB peak, 0.104 s CPU; after 65.1 KB,
//                         33.9 MB peak, 0.092 s CPU
//   Basket Get, honest:   64.9 KB before and after; 0.0081 s CPU before, 0.0014 s after
//
// Copies of 3,000 rows naming one 65 KB block that decodes to 16 MB (Release, one run): Insert
// Copy before, 3.66 s CPU, 224 MB peak; after (each distinct block compared with the rows that
// share its decoded bytes once, the keys of a type and group gathered once per command), 0.45 s,
// 224 MB: each copy's edit still held its own copy of the block; then (the copies' edits naming
// one copy of what they share) 0.063 s, 37 MB. Basket Put and Get: 3.61 s and 226 MB before,
// 0.097 s and 51 MB after. Honest (3,000 small trees): 0.04 s and 5 MB, 0.041 s and 7.5 MB.
// Scan File Diff of 300 pairs naming one block: before, 5.5 s of CPU (each entry decoded again);
// after (each range read and decoded once, a pair of shared ranges compared once), 0.145 s,
// 102 MB; honest 0.009 s, 1 MB.
//
// Format BHAV to 0x8008 of 3,000 trees in that format naming one 16 MB block, and one small tree
// to convert: before, 69.2 s of CPU, 99 % of it digesting each row's 16 MB as written; after (the
// bytes rows share digested once per write), 0.10 to 0.13 s, 66 MB; honest 0.023 s, 2.9 MB. The
// trees left as they were are written as their decoded bytes, once (16 MB), as before. Sort BHAV
// of 3,000 trees naming one block: 0.76 to 0.96 s, 21 MB; honest 0.007 s.
//
// The Parser's names (NREF) of 15 items, each a 65 KB block that decodes to 16 MB (a 958 KB
// file; Release, one run): before, 240 MB of text, 142 MB peak, 1.51 s CPU; after (each name
// cut where its page cuts it, and said so), 0.94 MB of text, 46 MB peak, 0.12 s CPU. Honest
// (15 plain names of 65,000 bytes): 0.93 MB of text, 2.3 MB peak, 0.004 s CPU.
#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include <ctime>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "bench/AnsweringPort.h"
#include "bench/ProcessMemory.h"
#include "tests/support/TreeBlocks.h"
#include "bhavtext/BhavDescriber.h"
#include "core/writing/PackFile.h"
#include "core/exchange/PackItemBasket.h"
#include "core/format/RefPackEncoder.h"
#include "platform/HandleRegistry.h"
#include "platform/ModuleIds.h"
#include "platform/MessageTarget.h"
#include "platform/UserInteraction.h"
#include "platform/WindowIds.h"
#include "platform/WindowRegistry.h"
#include "tests/support/FakeItemList.h"
#include "tests/support/PackageBuilder.h"
#include "tests/support/RefPackWriter.h"
#include "tools/PackFileHelper.h"
#include "tools/PackParser.h"

namespace {

using namespace benchsupport;
using Bytes = std::vector<std::uint8_t>;

constexpr std::uint32_t kBHAV = 0x42484156, kNREF = 0x4E524546, kGroup = 0x7F000001;
using testsupport::kPlain;
using testsupport::Tree;
using testsupport::TreeBlock;

// The tool status log: it counts what it is given and drops it.
class Log : public platform::MessageTarget {
public:
    bool Exists() const override { return true; }
    bool Post(platform::Message message) override
    {
        characters += static_cast<double>(CUtil::TakeMessageText(message).size());
        return true;
    }
    platform::LRESULT Send(platform::Message& message) override
    {
        CUtil::TakeMessageText(message);
        return 1;
    }
    double characters = 0;
};

// entries BHAV entries naming one block of the tree, or, honest, each a small tree of its own
// of about the same bytes in the file.
testsupport::PackageBuilder Package(bool shared, std::uint32_t entries, std::uint8_t seed)
{
    testsupport::PackageBuilder builder;
    if (shared) {
        const Bytes block = TreeBlock(seed);
        builder.Add(kBHAV, kGroup, 1, block);
        for (std::uint32_t i = 2; i <= entries; ++i)
            builder.AddEntryOnly(kBHAV, kGroup, i, testsupport::PackageBuilder::HeaderSize,
                                 static_cast<std::uint32_t>(block.size()));
        return builder;
    }
    const std::uint32_t each = std::max<std::uint32_t>(66000 / entries, 99);
    for (std::uint32_t i = 1; i <= entries; ++i)
        builder.Add(kBHAV, kGroup, i, Tree(each, seed));
    return builder;
}

// As Package, the trees of format 0x8008 already, and one more small tree of 0x8007: Format BHAV
// to 0x8008 converts that one and writes every other tree as it was.
testsupport::PackageBuilder TreesAndOneToConvert(bool shared, std::uint32_t entries, std::uint8_t seed)
{
    testsupport::PackageBuilder builder;
    if (shared) {
        const Bytes block = TreeBlock(seed, 0x08);
        builder.Add(kBHAV, kGroup, 1, block);
        for (std::uint32_t i = 2; i <= entries; ++i)
            builder.AddEntryOnly(kBHAV, kGroup, i, testsupport::PackageBuilder::HeaderSize,
                                 static_cast<std::uint32_t>(block.size()));
    } else {
        const std::uint32_t each = std::max<std::uint32_t>(66000 / entries, 99);
        for (std::uint32_t i = 1; i <= entries; ++i) {
            Bytes tree = Tree(each, seed);
            tree[64] = 0x08;
            builder.Add(kBHAV, kGroup, i, tree);
        }
    }
    builder.Add(kBHAV, kGroup, entries + 1, Tree(200, seed));
    return builder;
}

// entries NREF items, each a name of its own: a RefPack block that decodes to 16 MB (about 65 KB
// stored), or, honest, a plain name of about the same stored bytes.
testsupport::PackageBuilder Names(bool shared, std::uint32_t entries, std::uint8_t seed)
{
    testsupport::PackageBuilder builder;
    for (std::uint32_t i = 1; i <= entries; ++i)
        builder.Add(kNREF, kGroup, i,
                    shared ? testsupport::RefPackWriter::Repeating(kPlain).Block()
                           : Bytes(65000, static_cast<std::uint8_t>('a' + (seed + i) % 26)));
    return builder;
}

double CpuSeconds()
{
    return static_cast<double>(std::clock()) / CLOCKS_PER_SEC;
}

struct Files {
    QTemporaryDir folder;
    std::string a = folder.filePath("a.package").toStdString();
    std::string b = folder.filePath("b.package").toStdString();
    std::string out = folder.filePath("out").toStdString();
};

// One action of the sweep: it prepares its packages, then is measured.
struct Action {
    const char* name;
    std::uint32_t entries;
    std::function<void(Files&)> run;
    // Its packages: the trees above unless it names its own.
    testsupport::PackageBuilder (*package)(bool shared, std::uint32_t entries, std::uint8_t seed) = Package;
};

std::vector<int> EveryRow(int rows)
{
    std::vector<int> all;
    for (int i = 0; i < rows; ++i)
        all.push_back(i);
    return all;
}

// Opens the package at path with its every row read; the list holds the rows chosen (all of
// them when none are named).
void OpenWithRowsChosen(PackFile& package, const std::string& path, testsupport::FakeItemList& list,
                        std::vector<int> rows = {})
{
    package.DisableProgress();
    package.OpenPackage(path, false);
    const int count = package.LoadAllItems(0, 0, 0, 0, false);
    list.selected = rows.empty() ? EveryRow(count) : std::move(rows);
}

const std::vector<Action>& Actions()
{
    static const std::vector<Action> actions = {
        {"ScanFileDiffBhav", 300,
         [](Files& f) { PackFileHelper::DiffBhav({f.a, f.b, "0x00000000", "0x00000000"}); }},
        {"ParserTextDump", 100,
         [](Files& f) {
             ParserOptions options{f.a, f.out};
             options.bhav = options.dumpOperands = true;
             PackParser(options).Run();
         }},
        {"ParserNameDump", 15,
         [](Files& f) {
             ParserOptions options{f.a, f.out};
             options.nref = true;
             PackParser(options).Run();
         },
         Names},
        // The whole-package tools read the package the file question names, which this sweep
        // answers with out: out is a copy of a, which the tool then writes over.
        {"FormatBhav", 3000,
         [](Files& f) {
             std::filesystem::copy_file(f.a, f.out, std::filesystem::copy_options::overwrite_existing);
             PackFileHelper::FormatBhav(0x8008);
         }},
        {"FormatBhavConvertingOne", 3000,
         [](Files& f) {
             std::filesystem::copy_file(f.a, f.out, std::filesystem::copy_options::overwrite_existing);
             PackFileHelper::FormatBhav(0x8008);
         },
         TreesAndOneToConvert},
        {"SortBhav", 3000,
         [](Files& f) {
             std::filesystem::copy_file(f.a, f.out, std::filesystem::copy_options::overwrite_existing);
             const auto dialog = std::make_shared<Log>();
             CUtil::RegisterWnd(platform::IDW_WIZARD_SORTER, dialog);
             PackFileHelper::SortBhav(kGroup);
             CUtil::RegisterWnd(platform::IDW_WIZARD_SORTER, nullptr);
         }},
        {"InsertCopyOfEveryRow", 3000,
         [](Files& f) {
             PackFile package;
             testsupport::FakeItemList list;
             OpenWithRowsChosen(package, f.a, list);
             package.InsertCopies(list);
         }},
        {"BasketPutAndGetOfEveryRow", 3000,
         [](Files& f) {
             PackFile package;
             testsupport::FakeItemList list;
             OpenWithRowsChosen(package, f.a, list);
             PackItemBasket basket;
             basket.Put(list, package);
             PackFile into;
             testsupport::FakeItemList none;
             OpenWithRowsChosen(into, f.b, none);
             basket.Get(into);
             basket.Flush();
         }},
        {"ItemDumpOfOneRow", 3000,
         [](Files& f) {
             PackFile package;
             testsupport::FakeItemList list;
             OpenWithRowsChosen(package, f.a, list, {1});
             package.DumpSelected(list);
         }},
    };
    return actions;
}

void Sweep(benchmark::State& state, std::size_t action, bool shared)
{
    const Action& a = Actions()[action];
    Files files;
    if (!a.package(shared, a.entries, 1).WriteTo(files.a) || !a.package(shared, a.entries, 2).WriteTo(files.b)) {
        state.SkipWithError("cannot write the packages");
        return;
    }
    bhavtext::InstallBhavDescriber();
    InstallClstRebuilder();
    const auto log = std::make_shared<Log>();
    CUtil::RegisterWnd(platform::IDW_TOOL_STATUS_VIEW, log);
    const auto answers = std::make_shared<AnsweringPort>([&files] { return files.out; });
    const auto before = platform::SetUserInteraction(answers);
    const auto sizeBefore = std::filesystem::file_size(files.a) + std::filesystem::file_size(files.b);
    std::optional<PeakRun> run;
    double cpu = 0;
    for (auto _ : state) {
        const double start = CpuSeconds();
        run = RunMeasured([&] { a.run(files); });
        cpu = CpuSeconds() - start;
        if (!run) {
            state.SkipWithError("the peak resident size cannot be reset");
            break;
        }
    }
    platform::SetUserInteraction(before);
    CUtil::RegisterWnd(platform::IDW_TOOL_STATUS_VIEW, nullptr);
    if (!run)
        return;
    std::error_code error;
    const auto out = std::filesystem::file_size(files.out, error);
    const auto sizeAfter = std::filesystem::file_size(files.a) + std::filesystem::file_size(files.b);
    state.counters["peak_growth_MB"] = run->growthMB;
    state.counters["cpu_s"] = cpu;
    state.counters["source_KB"] = static_cast<double>(std::filesystem::file_size(files.a)) / 1024.0;
    state.counters["log_chars"] = log->characters;
    state.counters["out_MB"] = error ? 0.0 : static_cast<double>(out) / (1024.0 * 1024.0);
    state.counters["written_KB"] =
        (static_cast<double>(sizeAfter - sizeBefore) + (error ? 0.0 : static_cast<double>(out))) / 1024.0;
    state.SetLabel(run->growthMB < 200.0 && cpu < 2.0 ? "below 200 MB and 2 s" : "AT OR ABOVE 200 MB OR 2 S");
}

const bool registered = [] {
    for (std::size_t i = 0; i < Actions().size(); ++i)
        for (const bool shared : {true, false})
            benchmark::RegisterBenchmark((std::string("BM_") + Actions()[i].name + (shared ? "/shared" : "/honest")).c_str(),
                                         [i, shared](benchmark::State& state) { Sweep(state, i, shared); })
                ->Unit(benchmark::kMillisecond)
                ->Iterations(1);
    return true;
}();

// The Packer on 3,000 entries naming one 16 KB plain block, beside 3,000 entries of their own.
void BM_PackerOfEntriesNamingOneBlock(benchmark::State& state)
{
    const bool shared = state.range(0) != 0;
    Files files;
    testsupport::PackageBuilder builder;
    const Bytes plain = Tree(16000, 3);
    builder.Add(kBHAV, kGroup, 1, shared ? plain : Tree(20, 3));
    for (std::uint32_t i = 2; i <= 3000; ++i) {
        if (shared)
            builder.AddEntryOnly(kBHAV, kGroup, i, testsupport::PackageBuilder::HeaderSize,
                                 static_cast<std::uint32_t>(plain.size()));
        else
            builder.Add(kBHAV, kGroup, i, Tree(99 + i % 7, static_cast<std::uint8_t>(i)));
    }
    if (!builder.WriteTo(files.a)) {
        state.SkipWithError("cannot write the package");
        return;
    }
    InstallClstRebuilder();
    CUtil::SetHandle(platform::MODID_DBPF, std::make_shared<RefPackCompression>());
    // The packer's question whether to save is answered Yes.
    class SavingPort : public AnsweringPort {
    public:
        using AnsweringPort::AnsweringPort;
        int MessageBox(const std::string& text, unsigned type) override
        {
            AnsweringPort::MessageBox(text, type);
            return platform::IDYES;
        }
    };
    int asked = 0;
    const auto answers = std::make_shared<SavingPort>([&] { return asked++ == 0 ? files.a : files.out; });
    const auto before = platform::SetUserInteraction(answers);
    std::optional<PeakRun> run;
    double cpu = 0;
    for (auto _ : state) {
        const double start = CpuSeconds();
        run = RunMeasured([] { PackFileHelper::PackItems(); });
        cpu = CpuSeconds() - start;
    }
    platform::SetUserInteraction(before);
    if (!run)
        return;
    std::error_code error;
    const auto out = std::filesystem::file_size(files.out, error);
    state.counters["peak_growth_MB"] = run->growthMB;
    state.counters["cpu_s"] = cpu;
    state.counters["out_MB"] = error ? 0.0 : static_cast<double>(out) / (1024.0 * 1024.0);
    state.counters["written_KB"] = error ? 0.0 : static_cast<double>(out) / 1024.0;
}
BENCHMARK(BM_PackerOfEntriesNamingOneBlock)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
