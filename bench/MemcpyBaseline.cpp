// The yardstick of every other benchmark: the speed of copying N bytes on this machine, in
// this run. Other benchmarks state their throughput as a ratio to it.
#include "bench/MemcpyBaseline.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

static void BM_MemcpyBaseline(benchmark::State& state)
{
    const auto size = static_cast<std::size_t>(state.range(0));
    std::vector<std::uint8_t> source(size, 0x5A);
    std::vector<std::uint8_t> target(size);
    for (auto _ : state) {
        std::memcpy(target.data(), source.data(), size);
        benchmark::DoNotOptimize(target.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(size));
}
BENCHMARK(BM_MemcpyBaseline)->RangeMultiplier(8)->Range(4 << 10, 16 << 20);

void RegisterMemcpyBaseline(std::int64_t bytes)
{
    benchmark::RegisterBenchmark("BM_MemcpyBaseline", BM_MemcpyBaseline)->Arg(bytes);
}
