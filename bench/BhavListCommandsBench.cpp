// The instruction list's commands on one 0x8007 tree of 1,024 and of 65,532 instructions (the
// most a word format can number below its exits): "Sort", "Del" with every row chosen (all but
// one instruction go, in the grid's order) and "Move" of the first instruction to the end. The
// decoder alone: the tree is parsed afresh before each timing and nothing is stored.
//
// Every true target is a random instruction, every false target a random instruction or an
// exit, so that Sort finds a forward jump to pull behind nearly every instruction.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <numeric>
#include <random>
#include <vector>

#include "core/package/PackItem.h"
#include "resources/PackNodeBHAV.h"
#include "tests/support/BhavBytes.h"

namespace {

constexpr std::uint32_t kBHAV = 0x42484156;

std::unique_ptr<PackItem> TreeItem(int count)
{
    std::mt19937 random(20261216);
    std::vector<testsupport::BhavNode> nodes(static_cast<std::size_t>(count));
    static constexpr std::uint16_t kExits[] = {bhav::kTargetError, bhav::kTargetTrue, bhav::kTargetFalse};
    for (auto& node : nodes) {
        node.opcode = 0x0002;
        node.trueTarget = static_cast<std::uint16_t>(random() % static_cast<unsigned>(count));
        node.falseTarget = random() % 4 == 0 ? kExits[random() % 3]
                                             : static_cast<std::uint16_t>(random() % static_cast<unsigned>(count));
    }
    const auto bytes = testsupport::BhavTreeOf("list commands", nodes);
    auto item = std::make_unique<PackItem>();
    tagBASICITEMSTRUCT entry;
    entry.type = kBHAV;
    entry.group = 0x7F000001;
    entry.instance = 0x1000;
    item->SetFromEntry(entry);
    item->SetData(bytes, static_cast<std::uint32_t>(bytes.size()));
    return item;
}

// Runs the command on a fresh parse of the tree at every iteration.
template <typename Command>
void RunOnTree(benchmark::State& state, Command command)
{
    const auto count = static_cast<int>(state.range(0));
    const auto item = TreeItem(count);
    PackNodeBHAV node;
    for (auto _ : state) {
        state.PauseTiming();
        node.LoadNode(item.get());
        if (node.GetInstructionCount() != count) {
            state.SkipWithError("the tree did not load");
            return;
        }
        state.ResumeTiming();
        command(node);
    }
    state.SetItemsProcessed(state.iterations() * count);
}

void BM_SortInstructions(benchmark::State& state)
{
    RunOnTree(state, [](PackNodeBHAV& node) { node.SortInstructions(); });
}
BENCHMARK(BM_SortInstructions)->Arg(1024)->Arg(65532)->Unit(benchmark::kMillisecond)->UseRealTime();

// "Del" with every row chosen: one instruction always remains.
void BM_DeleteAllInstructions(benchmark::State& state)
{
    RunOnTree(state, [](PackNodeBHAV& node) {
        std::vector<int> chosen(static_cast<std::size_t>(node.GetInstructionCount() - 1));
        std::iota(chosen.begin(), chosen.end(), 0);
        benchmark::DoNotOptimize(node.DeleteInstructions(chosen));
    });
}
BENCHMARK(BM_DeleteAllInstructions)->Arg(1024)->Arg(65532)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_MoveInstruction(benchmark::State& state)
{
    RunOnTree(state, [](PackNodeBHAV& node) { node.MoveInstruction(0, node.GetInstructionCount() - 1); });
}
BENCHMARK(BM_MoveInstruction)->Arg(1024)->Arg(65532)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
