// TPRP labels looked up through the private label package, as the instruction describer does
// for every parameter and local it names: a PackSys per look-up, the package's lock, the
// label cache. Warm: every label has been decoded once before timing.
#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include <cstdint>
#include <vector>

#include "core/writing/PackFile.h"
#include "platform/Profile.h"
#include "resources/LookupCache.h"
#include "resources/PackSys.h"
#include "tests/support/Corpus.h"

namespace {

struct Tree {
    std::uint32_t group, instance;
};

void BM_LabelLookup(benchmark::State& state)
{
    const auto path = testsupport::CorpusPath("labels-private.package");
    if (!path) {
        state.SkipWithError("MORVEK_CORPUS is not set");
        return;
    }
    std::vector<Tree> trees;
    for (const auto& e : testsupport::ReadCorpusIndex(testsupport::ReadWholeFile(*path)))
        if (e.type == 0x54505250 && e.instance >= 0x1000 && e.instance <= 0x1FFF)
            trees.push_back({e.group, e.instance});
    QTemporaryDir profile;
    platform::SetProfileFolder(profile.path().toStdString());
    platform::WriteProfileString("Settings", "Private Label", *path);

    auto lookUp = [&](const Tree& tree) {
        const PackSys sys;
        const auto package = sys.GetLabelPackage(PackSys::KIND_LABELS, tree.instance);
        return package ? LookupTprpLabel(*package, tree.group, tree.instance, true, 0) : std::nullopt;
    };
    std::size_t found = 0;
    for (const Tree& tree : trees)
        found += lookUp(tree).has_value(); // warm the cache
    std::size_t next = 0;
    for (auto _ : state) {
        auto label = lookUp(trees[next]);
        benchmark::DoNotOptimize(label);
        next = next + 1 == trees.size() ? 0 : next + 1;
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["trees"] = static_cast<double>(trees.size());
    state.counters["with_label"] = static_cast<double>(found);
    PackSys::ResetSharedPackages();
    LookupCache::Clear();
}
BENCHMARK(BM_LabelLookup);

} // namespace
