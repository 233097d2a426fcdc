// The package comparison of two packages of 100,000 entries (1% stored at another size, 0.5%
// missing in B, "Ignore Missing Files" cleared), from the start of the run to the report
// posted to the log, against opening and walking the index of one of them.
#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "bench/IndexWalk.h"
#include "platform/MessageTarget.h"
#include "platform/WindowIds.h"
#include "platform/WindowMessages.h"
#include "platform/WindowRegistry.h"
#include "tests/support/PackageBuilder.h"
#include "tools/ToolDiff.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::uint32_t kEntries = 100000;

struct DiffPackages {
    QTemporaryDir dir;
    std::string a, b;
    bool ok = false;
    DiffPackages()
    {
        a = dir.filePath("a.package").toStdString();
        b = dir.filePath("b.package").toStdString();
        testsupport::PackageBuilder left, right;
        for (std::uint32_t i = 0; i < kEntries; ++i) {
            const std::uint32_t type = 0x42484156 + (i % 5), group = 0x7F000000 + (i % 40), instance = 0x1000 + i;
            Bytes bytes(16, static_cast<std::uint8_t>(i));
            const std::string name = "Item " + std::to_string(i);
            std::copy(name.begin(), name.end(), bytes.begin());
            left.Add(type, group, instance, bytes);
            if (i % 200 == 7)
                continue; // missing in B
            if (i % 100 == 3)
                bytes.resize(20);
            right.Add(type, group, instance, bytes);
        }
        ok = left.WriteTo(a) && right.WriteTo(b);
    }
};

DiffPackages& Packages()
{
    static DiffPackages packages;
    return packages;
}

// The tool status log: takes the report and keeps only its size.
class ReportSink : public platform::MessageTarget {
public:
    bool Exists() const override { return true; }
    bool Post(platform::Message message) override
    {
        if (message.Id() == platform::UWM_TOOL_STATUS_TEXT)
            reportSize = CUtil::TakeMessageText(message).size();
        return true;
    }
    platform::LRESULT Send(platform::Message&) override { return 1; }
    std::size_t reportSize = 0;
};

void BM_ComparePackages(benchmark::State& state)
{
    if (!Packages().ok) {
        state.SkipWithError("cannot write the packages");
        return;
    }
    const auto log = std::make_shared<ReportSink>();
    CUtil::RegisterWnd(platform::IDW_TOOL_STATUS_VIEW, log);
    for (auto _ : state) {
        CToolDiff tool({Packages().a, Packages().b, 0, 0, 0, false});
        tool.Run();
        if (tool.Different() != 1500) {
            state.SkipWithError("the comparison did not find the 1,500 differences");
            break;
        }
    }
    CUtil::RegisterWnd(platform::IDW_TOOL_STATUS_VIEW, nullptr);
    state.counters["report_bytes"] = static_cast<double>(log->reportSize);
    state.SetItemsProcessed(state.iterations() * kEntries);
}
BENCHMARK(BM_ComparePackages)->Unit(benchmark::kMillisecond)->UseRealTime();

// The floor the goal is set against: what BM_OpenIndex does, on A's 100,000 entries.
void BM_ComparePackagesOpenIndexBaseline(benchmark::State& state)
{
    if (!Packages().ok) {
        state.SkipWithError("cannot write the packages");
        return;
    }
    for (auto _ : state) {
        if (!benchsupport::OpenAndWalkIndex(Packages().a, 0x7F000007)) {
            state.SkipWithError("package A did not open");
            return;
        }
    }
    state.SetItemsProcessed(state.iterations() * kEntries);
}
BENCHMARK(BM_ComparePackagesOpenIndexBaseline)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
