// The digest a write compares with the file: its speed over one run of bytes, and the digests
// of many ranges that overlap within one run (slices of one length, each beginning a little
// after the one before), which cost the run once and each range its ends.
//
// Release, one core, 64 MiB: 780 MB/s taking four bytes a step with their products; 975 MB/s
// taking eight; 1.38 GB/s with each byte's term looked up (the slices: 53.6 ms, then 30.0 ms).
// Every write digests what it writes once, so this is a part of every save's time.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "core/util/StoredDigest.h"

namespace {

std::vector<std::uint8_t> Run(std::size_t size)
{
    std::vector<std::uint8_t> bytes(size);
    std::uint32_t seed = 1;
    for (auto& byte : bytes) {
        seed = seed * 1664525u + 1013904223u;
        byte = static_cast<std::uint8_t>(seed >> 24);
    }
    return bytes;
}

void BM_DigestBytes(benchmark::State& state)
{
    const auto bytes = Run(64u << 20);
    for (auto _ : state)
        benchmark::DoNotOptimize(StoredDigest::Of(bytes));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(bytes.size()));
}
BENCHMARK(BM_DigestBytes)->Unit(benchmark::kMillisecond);

// 10,000 slices of half a 940 KB run.
void BM_DigestOverlappingSlices(benchmark::State& state)
{
    const auto bytes = Run(940'000);
    constexpr std::uint64_t kSlices = 10000;
    const std::uint64_t step = bytes.size() / 2 / kSlices;
    for (auto _ : state) {
        const RunDigests run(bytes);
        for (std::uint64_t i = 0; i < kSlices; ++i)
            benchmark::DoNotOptimize(run.Within(i * step, bytes.size() / 2));
    }
}
BENCHMARK(BM_DigestOverlappingSlices)->Unit(benchmark::kMillisecond);

} // namespace
