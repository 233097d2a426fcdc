// Peak memory and time of the Tool menu's "Format BHAV" and of the BHAV sorter, each run as
// the user runs it, on a 64 KB package whose 100 BHAV entries each start at another offset
// inside one RefPack block and each decode to 14 MB (no two name the same bytes). Neither
// finds anything to change in it, so neither writes. Peaks must stay below 128 MB and times
// below 2 s. The packer and the DNA fixer on such a package, for comparison. Run each alone
// (--benchmark_filter): a process's peak resident size never goes down.
#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bench/AnsweringPort.h"
#include "bench/ProcessMemory.h"
#include "platform/MessageBox.h"
#include "platform/MessageTarget.h"
#include "platform/UserInteraction.h"
#include "platform/WindowIds.h"
#include "platform/WindowRegistry.h"
#include "tests/support/NestedStreamPackage.h"
#include "tests/support/NestedTreePackage.h"
#include "tools/PackFileHelper.h"
#include "tools/ToolDNAFixer.h"

namespace {

using namespace benchsupport;

constexpr std::uint32_t kEntries = 100;
constexpr std::uint32_t kAgeData = 0xAC598EAC, kFacialStructure = 0xCCCEF852;

// The sort dialog: it takes the log lines and drops them.
class Dialog : public platform::MessageTarget {
public:
    bool Exists() const override { return true; }
    bool Post(platform::Message message) override
    {
        CUtil::TakeMessageText(message);
        ++posted;
        return true;
    }
    platform::LRESULT Send(platform::Message&) override { return 0; }
    int posted = 0;
};

// Writes the package, runs step once with the peak measured from a fresh start, and reports.
template <typename Step>
void MeasurePeak(benchmark::State& state, const Step& step)
{
    QTemporaryDir folder;
    const std::string path = folder.filePath("nested.package").toStdString();
    if (!testsupport::NestedStreamPackage(kEntries).WriteTo(path)) {
        state.SkipWithError("cannot write the package");
        return;
    }
    // Each file dialog is answered with the package itself.
    const auto answers = std::make_shared<benchsupport::AnsweringPort>([path] { return path; });
    const auto before = platform::SetUserInteraction(answers);
    double growthMB = 0;
    double seconds = 0;
    for (auto _ : state) {
        const auto run = RunMeasured(step);
        if (!run) {
            state.SkipWithError("the peak resident size cannot be reset");
            break;
        }
        growthMB = run->growthMB;
        seconds = run->seconds;
    }
    platform::SetUserInteraction(before);
    state.counters["peak_growth_MB"] = growthMB;
    state.counters["peak_rss_MB"] = static_cast<double>(PeakResidentKilobytes()) / 1024.0;
    state.counters["seconds"] = seconds;
    state.counters["boxes"] = answers->Boxes();
    state.SetLabel(growthMB < 128.0 && seconds < 2.0 ? "below 128 MB and 2 s" : "AT OR ABOVE 128 MB OR 2 S");
}

void BM_NestedStreamsFormatBhav(benchmark::State& state)
{
    MeasurePeak(state, [] { PackFileHelper::FormatBhav(0x8008); });
}
BENCHMARK(BM_NestedStreamsFormatBhav)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_NestedStreamsSortBhav(benchmark::State& state)
{
    const auto dialog = std::make_shared<Dialog>();
    CUtil::RegisterWnd(platform::IDW_WIZARD_SORTER, dialog);
    MeasurePeak(state, [] { PackFileHelper::SortBhav(testsupport::kNestedGroup); });
    CUtil::RegisterWnd(platform::IDW_WIZARD_SORTER, nullptr);
    state.counters["log_lines"] = dialog->posted;
}
BENCHMARK(BM_NestedStreamsSortBhav)->Unit(benchmark::kMillisecond)->Iterations(1);

// The packer reads the items as the file stores them: nothing of them is decoded.
void BM_NestedStreamsPacker(benchmark::State& state)
{
    MeasurePeak(state, [] { PackFileHelper::PackItems(); });
}
BENCHMARK(BM_NestedStreamsPacker)->Unit(benchmark::kMillisecond)->Iterations(1);

// The DNA fixer on a character file whose Facial Structures are such streams: it too reads
// them as stored (and its rewrite refuses to remove items that share their bytes).
void BM_NestedStreamsDnaFix(benchmark::State& state)
{
    QTemporaryDir folder;
    const std::string path = folder.filePath("N001_User00001.package").toStdString();
    auto builder = testsupport::NestedStreamPackage(kEntries, 13500, kFacialStructure);
    builder.Add(kAgeData, testsupport::kNestedGroup, 1, std::vector<std::uint8_t>(64, 1));
    if (!builder.WriteTo(path)) {
        state.SkipWithError("cannot write the package");
        return;
    }
    InstallClstRebuilder();
    double growthMB = 0, seconds = 0;
    int outcome = -1;
    for (auto _ : state) {
        const auto run = RunMeasured([&] {
            std::string line;
            outcome = static_cast<int>(ToolDNAFixer::FixFile(path, 1, line));
        });
        if (!run) {
            state.SkipWithError("the peak resident size cannot be reset");
            return;
        }
        growthMB = run->growthMB;
        seconds = run->seconds;
    }
    state.counters["peak_growth_MB"] = growthMB;
    state.counters["seconds"] = seconds;
    state.counters["outcome"] = outcome;
}
BENCHMARK(BM_NestedStreamsDnaFix)->Unit(benchmark::kMillisecond)->Iterations(1);


// The same two tools on 3,000 trees whose entries all name bytes of one 60 KB block, each
// range inside the one before (a 129 KB file; together the entries name 90 MB), or all name
// one 457-byte RefPack block that decodes to 87 KB (256 MB together). Peaks must stay below
// 160 MB; written_MB is the size of the file written (0: none).
constexpr std::uint32_t kNestedTrees = 3000, kNestedBlock = 60000;

template <typename Step>
void MeasureOnTrees(benchmark::State& state, const testsupport::PackageBuilder& builder, const Step& step)
{
    QTemporaryDir folder;
    const std::string source = folder.filePath("trees.package").toStdString();
    const std::string target = folder.filePath("written.package").toStdString();
    if (!builder.WriteTo(source)) {
        state.SkipWithError("cannot write the package");
        return;
    }
    // The first file dialog is answered with the package, every later one with the target.
    int asked = 0;
    const auto answers = std::make_shared<benchsupport::AnsweringPort>(
        [&asked, source, target] { return asked++ == 0 ? source : target; });
    const auto before = platform::SetUserInteraction(answers);
    std::optional<PeakRun> run;
    for (auto _ : state) {
        asked = 0;
        std::filesystem::remove(target);
        run = RunMeasured(step);
        if (!run) {
            state.SkipWithError("the peak resident size cannot be reset");
            break;
        }
    }
    platform::SetUserInteraction(before);
    if (!run)
        return;
    std::error_code error;
    const auto written = std::filesystem::file_size(target, error);
    state.counters["peak_growth_MB"] = run->growthMB;
    state.counters["seconds"] = run->seconds;
    state.counters["source_KB"] = static_cast<double>(std::filesystem::file_size(source)) / 1024.0;
    state.counters["written_MB"] = error ? 0.0 : static_cast<double>(written) / (1024.0 * 1024.0);
    state.counters["boxes"] = answers->Boxes();
    state.SetLabel(run->growthMB < 160.0 ? "below 160 MB" : "AT OR ABOVE 160 MB");
}

// Every tree converted: each would hold and write a copy of its own.
void BM_NestedTreesFormatBhavConvertingEvery(benchmark::State& state)
{
    MeasureOnTrees(state, testsupport::NestedTreePackage(kNestedTrees, kNestedBlock, 0x8007, 0x0002),
                   [] { PackFileHelper::FormatBhav(0x8008); });
}
BENCHMARK(BM_NestedTreesFormatBhavConvertingEvery)->Unit(benchmark::kMillisecond)->Iterations(1);

// The nested trees in the target format already, and one more tree converted: the nested
// ones are written as they were.
void BM_NestedTreesFormatBhavConvertingOne(benchmark::State& state)
{
    auto builder = testsupport::NestedTreePackage(kNestedTrees, kNestedBlock, 0x8009, 0x0002);
    builder.Add(0x42484156, testsupport::kNestedTreeGroup, 0x3000, testsupport::NestedTree(200, 0x8007, 0x0002));
    MeasureOnTrees(state, builder, [] { PackFileHelper::FormatBhav(0x8009); });
}
BENCHMARK(BM_NestedTreesFormatBhavConvertingOne)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_SharedPackedTreesFormatBhav(benchmark::State& state)
{
    MeasureOnTrees(state, testsupport::SharedPackedTreePackage(kNestedTrees, 87, 0x8007, 0x0002),
                   [] { PackFileHelper::FormatBhav(0x8008); });
}
BENCHMARK(BM_SharedPackedTreesFormatBhav)->Unit(benchmark::kMillisecond)->Iterations(1);

void SortTrees(benchmark::State& state, const testsupport::PackageBuilder& builder)
{
    const auto dialog = std::make_shared<Dialog>();
    CUtil::RegisterWnd(platform::IDW_WIZARD_SORTER, dialog);
    MeasureOnTrees(state, builder, [] { PackFileHelper::SortBhav(testsupport::kNestedTreeGroup); });
    CUtil::RegisterWnd(platform::IDW_WIZARD_SORTER, nullptr);
    state.counters["log_lines"] = dialog->posted;
}

// Every tree calls the one moved: each caller would hold and write a copy of its own.
void BM_NestedTreesSortRetargetingEvery(benchmark::State& state)
{
    SortTrees(state, testsupport::NestedTreePackage(kNestedTrees, kNestedBlock, 0x8007,
                                                          testsupport::kNestedTreeTop));
}
BENCHMARK(BM_NestedTreesSortRetargetingEvery)->Unit(benchmark::kMillisecond)->Iterations(1);

// One tree moved, no call retargeted: every tree is written as it was.
void BM_NestedTreesSortMovingOne(benchmark::State& state)
{
    SortTrees(state, testsupport::NestedTreePackage(kNestedTrees, kNestedBlock, 0x8007, 0x0002));
}
BENCHMARK(BM_NestedTreesSortMovingOne)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_SharedPackedTreesSortBhav(benchmark::State& state)
{
    SortTrees(state, testsupport::SharedPackedTreePackage(kNestedTrees, 87, 0x8007, testsupport::kNestedTreeTop));
}
BENCHMARK(BM_SharedPackedTreesSortBhav)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
