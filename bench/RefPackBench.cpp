// Decoding many small RefPack streams, as opening a label package does: every compressed
// item of labels-private.package (about 20,000 streams of some 200 bytes), or synthetic
// streams of the same shape when the corpus is absent. Each stream is decoded into a block
// of its own, allocation included, since per-stream overhead is half the cost.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <span>
#include <vector>

#include "bench/MemcpyBaseline.h"
#include "core/RefPack.h"
#include "tests/support/Corpus.h"
#include "tests/support/RefPackWriter.h"

namespace {

struct Streams {
    std::vector<std::vector<std::uint8_t>> blocks;
    std::int64_t outputBytes = 0;
};

Streams CorpusStreams()
{
    Streams streams;
    const auto path = testsupport::CorpusPath("labels-private.package");
    if (!path)
        return streams;
    const auto file = testsupport::ReadWholeFile(*path);
    for (const auto& entry : testsupport::ReadCorpusIndex(file)) {
        if (std::uint64_t{entry.offset} + entry.size > file.size())
            continue;
        const std::span<const std::uint8_t> block(file.data() + entry.offset, entry.size);
        if (!IsRefPackCompressed(block))
            continue;
        streams.blocks.emplace_back(block.begin(), block.end());
        streams.outputBytes += RefPackUnpackedSize(block);
    }
    return streams;
}

// Label-like streams: a few literal runs, then short and medium copies with literals.
Streams SyntheticStreams()
{
    Streams streams;
    std::mt19937 random(7);
    auto pick = [&](std::uint32_t lo, std::uint32_t hi) {
        return std::uniform_int_distribution<std::uint32_t>(lo, hi)(random);
    };
    for (int i = 0; i < 20000; ++i) {
        testsupport::RefPackWriter stream;
        std::vector<std::uint8_t> text(4 * pick(4, 12));
        for (auto& b : text)
            b = static_cast<std::uint8_t>(pick('a', 'z'));
        stream.LiteralRun(text);
        while (stream.Plain().size() < 260) {
            std::vector<std::uint8_t> literal(pick(0, 3), static_cast<std::uint8_t>(pick('a', 'z')));
            const auto produced = static_cast<std::uint32_t>(stream.Plain().size() + literal.size());
            if (pick(0, 1))
                stream.ShortCopy(literal, pick(3, 10), pick(1, std::min(produced, 1024u)));
            else
                stream.MediumCopy(literal, pick(4, 20), pick(1, produced));
        }
        stream.Stop();
        streams.blocks.push_back(stream.Block());
        streams.outputBytes += static_cast<std::int64_t>(stream.Plain().size());
    }
    return streams;
}

const Streams& TheStreams()
{
    static const Streams streams = [] {
        Streams s = CorpusStreams();
        return s.blocks.empty() ? SyntheticStreams() : s;
    }();
    return streams;
}

void BM_RefPackDecodeSmall(benchmark::State& state)
{
    const Streams& streams = TheStreams();
    for (auto _ : state) {
        for (const auto& block : streams.blocks) {
            auto decoded = DecompressRefPack(block, RefPackUnpackedSize(block));
            benchmark::DoNotOptimize(decoded);
        }
    }
    state.SetBytesProcessed(state.iterations() * streams.outputBytes);
    state.counters["streams"] = static_cast<double>(streams.blocks.size());
}

} // namespace

void RegisterRefPackBenchmarks()
{
    benchmark::RegisterBenchmark("BM_RefPackDecodeSmall", BM_RefPackDecodeSmall);
    RegisterMemcpyBaseline(TheStreams().outputBytes);
}
