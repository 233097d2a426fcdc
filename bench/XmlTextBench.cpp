// Entities of an exchange description read back: a name attribute of "&" after "&" with no
// ";" (a crafted description), the shape that makes a search for each entity's end costly.
#include <benchmark/benchmark.h>

#include <string>

#include "core/util/CUtilXml.h"

namespace {

void BM_UnescapeXmlAmpersandsWithoutSemicolon(benchmark::State& state)
{
    const std::string name(static_cast<std::size_t>(state.range(0)), '&');
    for (auto _ : state) {
        std::string plain = CUtil::UnescapeXml(name);
        benchmark::DoNotOptimize(plain);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_UnescapeXmlAmpersandsWithoutSemicolon)->Arg(16 << 10)->Arg(256 << 10)->Arg(1600 << 10)
    ->Unit(benchmark::kMillisecond);

} // namespace
