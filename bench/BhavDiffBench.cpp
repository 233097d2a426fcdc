// The BHAV comparison of two packages of 5,000 trees (40 instructions each, 50 groups), one
// tree in ten differing in two instructions, against what it cannot do without: hashing all
// the bytes of both packages and decoding the differing pairs.
#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "bhavtext/BhavDescriber.h"
#include "core/util/CUtilFile.h"
#include "core/util/Md5Module.h"
#include "core/package/PackItem.h"
#include "platform/HandleRegistry.h"
#include "platform/ModuleIds.h"
#include "resources/PackNodeBHAV.h"
#include "tests/support/Corpus.h"
#include "tests/support/PackageBuilder.h"
#include "tools/PackFileHelper.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr int kTrees = 5000, kGroups = 50, kNodes = 40;

Bytes Tree(int tree, bool changed)
{
    Bytes b(76, 0);
    const std::string name = "Tree " + std::to_string(tree);
    std::copy(name.begin(), name.end(), b.begin());
    b[64] = 0x07;
    b[65] = 0x80;
    b[66] = kNodes;
    b[69] = 2;
    b[70] = 3;
    for (int i = 0; i < kNodes; ++i) {
        Bytes r(23, 0);
        r[0] = static_cast<std::uint8_t>(2 + (tree + i) % 40);
        r[2] = static_cast<std::uint8_t>(i + 1 < kNodes ? i + 1 : 0xFD);
        r[3] = i + 1 < kNodes ? 0 : 0xFF;
        r[4] = 0xFC;
        r[5] = 0xFF;
        for (int k = 7; k < 23; ++k)
            r[static_cast<std::size_t>(k)] = static_cast<std::uint8_t>(tree * 7 + i * 3 + k);
        if (changed && (i == 5 || i == 17))
            r[9] ^= 0x5A;
        b.insert(b.end(), r.begin(), r.end());
    }
    return b;
}

struct TreePackages {
    QTemporaryDir dir;
    std::string a, b;
    std::vector<std::pair<Bytes, Bytes>> differing;
    bool ok = false;
    TreePackages()
    {
        a = dir.filePath("a.package").toStdString();
        b = dir.filePath("b.package").toStdString();
        testsupport::PackageBuilder left, right;
        for (int t = 0; t < kTrees; ++t) {
            const auto group = static_cast<std::uint32_t>(0x7F000000 + t % kGroups);
            const auto instance = static_cast<std::uint32_t>(0x1000 + t);
            const bool changed = t % 10 == 0;
            left.Add(0x42484156, group, instance, Tree(t, false));
            right.Add(0x42484156, group, instance, Tree(t, changed));
            if (changed)
                differing.emplace_back(Tree(t, false), Tree(t, true));
        }
        ok = left.WriteTo(a) && right.WriteTo(b);
    }
};

TreePackages& Packages()
{
    static TreePackages packages;
    return packages;
}

void InstallModules()
{
    CUtil::SetHandle(platform::MODID_MD5, std::make_shared<Md5Module>());
    bhavtext::InstallBhavDescriber();
}

void BM_CompareBhavs(benchmark::State& state)
{
    if (!Packages().ok) {
        state.SkipWithError("cannot write the packages");
        return;
    }
    InstallModules();
    for (auto _ : state)
        PackFileHelper::DiffBhav({Packages().a, Packages().b, "0x00000000", "0x00000000"});
}
BENCHMARK(BM_CompareBhavs)->Unit(benchmark::kMillisecond)->UseRealTime();

// The floor: both files read and hashed whole, and the differing pairs decoded.
void BM_CompareBhavsBaseline(benchmark::State& state)
{
    if (!Packages().ok) {
        state.SkipWithError("cannot write the packages");
        return;
    }
    InstallModules();
    for (auto _ : state) {
        for (const std::string& path : {Packages().a, Packages().b})
            benchmark::DoNotOptimize(CUtil::GetMD5Text(testsupport::ReadWholeFile(path)));
        for (const auto& [left, right] : Packages().differing) {
            for (const Bytes* bytes : {&left, &right}) {
                PackItem item;
                item.SetFromEntry(tagBASICITEMSTRUCT{0x42484156, 0x7F000000, 1, 0, 96,
                                                     static_cast<std::uint32_t>(bytes->size())});
                item.SetData(*bytes, static_cast<std::uint32_t>(bytes->size()));
                PackNodeBHAV node;
                node.LoadNodeIfItem(&item);
                benchmark::DoNotOptimize(node.GetInstructionCount());
            }
        }
    }
}
BENCHMARK(BM_CompareBhavsBaseline)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
