// Every command that writes a package, from the program's own list of them (PackageWriterKinds),
// each over two packages: 10,000 BHAV entries that all name one RefPack block decoding to 16 MB
// (a 300 KB file), and about 1 MB of distinct bombs (fifteen such blocks, each of its own). A
// writer added to the list without a run below is reported as such, so it is measured too.
// Each run: processor seconds of the whole command, peak growth, and the bytes the command left
// in the files of its folder. Run each alone (--benchmark_filter): a process's peak resident
// size never goes down. Every command must stay below 2 s of processor time and 200 MB.
//
// Release, one run each: every writer below 0.5 s of CPU and 100 MB on both packages. Sort BHAV
// over the 10,000 shared entries took 2.85 s while it read every tree's instructions; it reads a
// stored range once now (0.03 s). Seen in the files written (left as they are): Restore of every
// row of the bombs, Item Add and Item Dump write the trees as their decoded bytes (a 958 KB
// package becomes 33 MB after Delete and Restore); the writers that refuse or find nothing to do
// on these packages (check-and-fix, the DNA fixer, the skintone rewrite, Declone, Format BHAV
// past what it holds decoded, Pack without a gain) write nothing.
#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include <cctype>
#include <ctime>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/bhav/LabelFile.h"
#include "bench/ProcessMemory.h"
#include "bench/TreeBlocks.h"
#include "core/PackDumper.h"
#include "core/PackFile.h"
#include "core/PackItemBasket.h"
#include "core/PackItemTemp.h"
#include "core/PackageWriters.h"
#include "core/RefPackEncoder.h"
#include "platform/HandleRegistry.h"
#include "platform/MessageBox.h"
#include "platform/MessageTarget.h"
#include "platform/ModuleIds.h"
#include "platform/UserInteraction.h"
#include "platform/WindowIds.h"
#include "platform/WindowRegistry.h"
#include "tests/support/FakeItemList.h"
#include "tests/support/PackageBuilder.h"
#include "tools/PackFileHelper.h"
#include "tools/ToolCustomSkintone.h"
#include "tools/ToolDNAFixer.h"

namespace {

namespace fs = std::filesystem;
using benchsupport::Bytes;
using benchsupport::PeakRun;
using benchsupport::RunMeasured;

constexpr std::uint32_t kBHAV = 0x42484156, kGroup = 0x7F000001;

// Every question answered Yes, every file question with the next path of its list and then with
// the fallback, every folder question with the folder.
class Port final : public platform::UserInteraction {
public:
    Port(std::vector<std::string> files, std::string fallback, std::string folder)
        : m_files(std::move(files)), m_fallback(std::move(fallback)), m_folder(std::move(folder))
    {
    }
    int MessageBox(const std::string&, unsigned) override
    {
        ++boxes;
        return platform::IDYES;
    }
    std::optional<platform::TextQuestion> AskText(const platform::TextQuestion&) override { return std::nullopt; }
    std::optional<std::string> ChooseFile(const platform::FileChoice&) override
    {
        if (m_next < m_files.size())
            return m_files[m_next++];
        return m_fallback;
    }
    std::optional<std::string> ChooseFolder() override { return m_folder; }
    void ShowResultText(const std::string&, const std::string&) override {}
    int boxes = 0;

private:
    std::vector<std::string> m_files;
    std::size_t m_next = 0;
    std::string m_fallback, m_folder;
};

// A window that takes what is posted to it and drops it (the logs, the sorter's dialog).
class Sink final : public platform::MessageTarget {
public:
    bool Exists() const override { return true; }
    bool Post(platform::Message message) override
    {
        CUtil::TakeMessageText(message);
        return true;
    }
    platform::LRESULT Send(platform::Message& message) override
    {
        CUtil::TakeMessageText(message);
        return 1;
    }
};

testsupport::PackageBuilder SharedBlock()
{
    const Bytes block = benchsupport::TreeBlock(1);
    testsupport::PackageBuilder builder;
    builder.Add(kBHAV, kGroup, 1, block);
    for (std::uint32_t i = 2; i <= 10000; ++i)
        builder.AddEntryOnly(kBHAV, kGroup, i, testsupport::PackageBuilder::HeaderSize,
                             static_cast<std::uint32_t>(block.size()));
    return builder;
}

testsupport::PackageBuilder DistinctBombs()
{
    testsupport::PackageBuilder builder;
    for (std::uint32_t i = 1; i <= 15; ++i)
        builder.Add(kBHAV, kGroup, i, benchsupport::TreeBlock(static_cast<std::uint8_t>(i)));
    return builder;
}

// One run's files: the package, a second one to take items from, and where outputs go.
struct Files {
    QTemporaryDir folder;
    std::string dir = folder.path().toStdString();
    std::string path = dir + "/package.package";
    std::string out = dir + "/out.package";
};

// The package open and its trees listed as the window lists a type: the rows hold their bytes
// decoded up to the list's budget, past it as the file stores them.
void OpenRows(PackFile& package, const std::string& path)
{
    package.DisableProgress();
    package.OpenPackage(path, false);
    package.ForEachRow(kBHAV, kGroup, PackFile::kRowBytesBudget, [&](std::unique_ptr<PackItem>& item, std::uint32_t) {
        item->SetRow(package.GetRowCount());
        package.AddItem(std::move(item));
        return true;
    });
}

testsupport::FakeItemList Rows(const PackFile& package, bool every)
{
    testsupport::FakeItemList list;
    for (int row = 0; row < (every ? package.GetRowCount() : std::min(package.GetRowCount(), 1)); ++row)
        list.selected.push_back(row);
    return list;
}

// The run of each writer: the files a question is answered with first, then the command.
struct WriterRun {
    std::function<std::vector<std::string>(const Files&)> answers;
    std::function<void(const Files&)> run;
};

std::vector<std::string> None(const Files&)
{
    return {};
}

std::vector<std::string> ThePackage(const Files& f)
{
    return {f.path};
}

// A run of a command over the package opened as the window lists it.
std::function<void(const Files&)> OnPackage(std::function<void(PackFile&, const Files&)> command)
{
    return [command = std::move(command)](const Files& f) {
        PackFile package;
        OpenRows(package, f.path);
        command(package, f);
    };
}

// The same with the package's first row as the current item, as the editor shows it.
std::function<void(const Files&)> OnCurrentItem(std::function<void(PackFile&, PackItemTemp&)> command)
{
    return OnPackage([command = std::move(command)](PackFile& package, const Files&) {
        PackItemTemp current;
        current.SetPackFile(&package);
        package.SetCurrentItem(&current);
        if (current.LoadRow(0) && current.HasData())
            command(package, current);
        package.SetCurrentItem(nullptr);
    });
}

std::map<PackageWriter, WriterRun> Runs()
{
    std::map<PackageWriter, WriterRun> runs;
    runs[PackageWriter::ItemSave] = {None, OnCurrentItem([](PackFile& package, PackItemTemp& current) {
        current.GetMutableData()[70] ^= 0x11;
        current.SetDirty(true);
        auto list = Rows(package, false);
        package.SaveCurrentItem(list, current);
    })};
    const auto label = [](app::LabelWrite mode) {
        return OnCurrentItem([mode](PackFile&, PackItemTemp& current) {
            PackItem made;
            if (app::MakeLabelItem(current, 2, 1, made))
                app::WriteLabelItem(app::LabelContext{&current, {}}, made, mode);
        });
    };
    runs[PackageWriter::LabelSave] = {None, label(app::LabelWrite::ReplaceOrAppend)};
    runs[PackageWriter::MakeLabel] = {None, label(app::LabelWrite::AppendOnly)};
    const auto everyRow = [](void (PackFile::*command)(ItemListView&)) {
        return OnPackage([command](PackFile& package, const Files&) {
            auto list = Rows(package, true);
            (package.*command)(list);
        });
    };
    runs[PackageWriter::InsertCopy] = {None, everyRow(&PackFile::InsertCopies)};
    runs[PackageWriter::Delete] = {None, everyRow(&PackFile::DeleteSelected)};
    runs[PackageWriter::Restore] = {None, OnPackage([](PackFile& package, const Files&) {
        auto list = Rows(package, true);
        package.DeleteSelected(list);
        package.RestoreSelected(list);
    })};
    runs[PackageWriter::ItemAdd] = {[](const Files& f) { return std::vector<std::string>{f.dir + "/item.simpe"}; },
                                    OnPackage([](PackFile& package, const Files& f) {
                                        package.ExtractSelectedSimPE(Rows(package, false));
                                        testsupport::FakeItemList list;
                                        package.AddItemFromFile(list, f.dir + "/item.simpe.xml");
                                    })};
    runs[PackageWriter::BasketGet] = {None, OnPackage([](PackFile& package, const Files&) {
        PackItemBasket basket;
        basket.Put(Rows(package, true), package);
        basket.Get(package);
        basket.Flush();
    })};
    runs[PackageWriter::ItemDump] = {None, OnPackage([](PackFile& package, const Files&) {
        package.DumpSelected(Rows(package, true));
    })};
    runs[PackageWriter::NewPackage] = {None, OnPackage([](PackFile& package, const Files&) { package.NewPackage(); })};
    runs[PackageWriter::SaveAs] = {None, OnPackage([](PackFile& package, const Files&) { package.SaveAs(true); })};
    runs[PackageWriter::Backup] = {None, OnPackage([](PackFile& package, const Files&) { package.BackupFile(); })};
    runs[PackageWriter::Append] = {ThePackage, OnPackage([](PackFile& package, const Files&) { package.AppendPackage(); })};
    runs[PackageWriter::CheckAndFix] = {None, [](const Files& f) { PackDumper().CheckAndFixPackage(f.path, true, false); }};
    runs[PackageWriter::FixClst] = {None, [](const Files& f) { PackFileHelper::FixClst(f.path, false); }};
    runs[PackageWriter::DnaFixer] = {None, [](const Files& f) {
        std::string line;
        ToolDNAFixer::FixFile(f.path, 1, line);
    }};
    runs[PackageWriter::SkintoneRewrite] = {None, [](const Files& f) {
        const std::string skins = f.dir + "/skins";
        fs::create_directories(skins);
        CToolCustomSkintone({skins, f.path, false}, {}).ThreadProc();
    }};
    runs[PackageWriter::Declone] = {None, [](const Files& f) { PackFileHelper::DecloneFolder(f.dir); }};
    runs[PackageWriter::FormatBhav] = {ThePackage, [](const Files&) { PackFileHelper::FormatBhav(0x8008); }};
    runs[PackageWriter::SortBhav] = {ThePackage, [](const Files&) { PackFileHelper::SortBhav(kGroup); }};
    runs[PackageWriter::PackItems] = {ThePackage, [](const Files&) { PackFileHelper::PackItems(); }};
    runs[PackageWriter::DumpPackage] = {None, [](const Files& f) { PackDumper().DumpPackage(f.path, 0, 0, 0, std::string()); }};
    return runs;
}

std::uint64_t BytesIn(const std::string& dir)
{
    std::uint64_t total = 0;
    std::error_code error;
    for (const auto& entry : fs::recursive_directory_iterator(dir, error))
        if (entry.is_regular_file(error))
            total += entry.file_size(error);
    return total;
}

void Sweep(benchmark::State& state, PackageWriter writer, bool shared)
{
    static const std::map<PackageWriter, WriterRun> runs = Runs();
    const auto found = runs.find(writer);
    if (found == runs.end()) {
        state.SkipWithError("no run for this writer: add one to the sweep");
        return;
    }
    Files files;
    if (!(shared ? SharedBlock() : DistinctBombs()).WriteTo(files.path)) {
        state.SkipWithError("cannot write the package");
        return;
    }
    const auto port = std::make_shared<Port>(found->second.answers(files), files.out, files.dir);
    const auto before = platform::SetUserInteraction(port);
    const auto sink = std::make_shared<Sink>();
    for (const std::uint16_t id : {platform::IDW_TOOL_STATUS_VIEW, platform::IDW_WIZARD_SORTER})
        CUtil::RegisterWnd(id, sink);
    const auto compression = CUtil::GetHandle(platform::MODID_DBPF);
    CUtil::SetHandle(platform::MODID_DBPF, std::make_shared<RefPackCompression>());
    const std::uint64_t sizeBefore = BytesIn(files.dir);
    std::optional<PeakRun> run;
    double cpu = 0;
    for (auto _ : state) {
        const std::clock_t start = std::clock();
        run = RunMeasured([&] { found->second.run(files); });
        cpu = static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC;
        if (!run) {
            state.SkipWithError("the peak resident size cannot be reset");
            break;
        }
    }
    CUtil::SetHandle(platform::MODID_DBPF, compression);
    for (const std::uint16_t id : {platform::IDW_TOOL_STATUS_VIEW, platform::IDW_WIZARD_SORTER})
        CUtil::RegisterWnd(id, nullptr);
    platform::SetUserInteraction(before);
    if (!run)
        return;
    state.counters["cpu_s"] = cpu;
    state.counters["peak_growth_MB"] = run->growthMB;
    state.counters["files_KB_change"] =
        (static_cast<double>(BytesIn(files.dir)) - static_cast<double>(sizeBefore)) / 1024.0;
    state.counters["boxes"] = port->boxes;
    state.SetLabel(run->growthMB < 200.0 && cpu < 2.0 ? "below 200 MB and 2 s" : "AT OR ABOVE 200 MB OR 2 S");
}

// The writer's name as one word: the names of the benchmarks are passed through a shell.
std::string OneWord(std::string name)
{
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return name;
}

const bool registered = [] {
    for (const PackageWriterKind& kind : PackageWriterKinds())
        for (const bool shared : {true, false})
            benchmark::RegisterBenchmark((std::string("BM_Writer/") + OneWord(kind.name) + (shared ? "/sharedBlock" : "/distinctBombs")).c_str(),
                                         [writer = kind.writer, shared](benchmark::State& state) { Sweep(state, writer, shared); })
                ->Unit(benchmark::kMillisecond)
                ->Iterations(1);
    return true;
}();

} // namespace
