// RefPack figures. Decoding many small streams, as opening a label package does: every
// compressed item of labels-private.package (about 20,000 streams of some 200 bytes), or
// synthetic streams of the same shape when the corpus is absent; each stream is decoded into
// a block of its own, allocation included, since per-stream overhead is half the cost.
// Decoding one large stream, where the copy loops alone count. Compressing again every item
// of the three label packages, with the size against the packing stored in them.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <span>
#include <utility>
#include <vector>

#include "bench/MemcpyBaseline.h"
#include "core/format/RefPack.h"
#include "core/format/RefPackEncoder.h"
#include "tests/support/Corpus.h"
#include "tests/support/RefPackSamples.h"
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
    for (const auto block : testsupport::CompressedItems(file)) {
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

// The plain bytes of every compressed item of the label packages, and the size the packages
// stored them at; empty without the corpus.
struct LabelItems {
    std::vector<std::vector<std::uint8_t>> plain;
    std::int64_t plainBytes = 0;
    std::int64_t storedBytes = 0;
};

LabelItems ReadLabelItems()
{
    LabelItems items;
    for (const char* name : {"labels-private.package", "labels-globals.package", "labels-semiglobals.package"}) {
        const auto path = testsupport::CorpusPath(name);
        if (!path)
            return {};
        const auto file = testsupport::ReadWholeFile(*path);
        for (const auto block : testsupport::CompressedItems(file)) {
            auto plain = DecompressRefPack(block, RefPackUnpackedSize(block));
            if (!plain)
                continue;
            items.plainBytes += static_cast<std::int64_t>(plain->size());
            items.storedBytes += static_cast<std::int64_t>(block.size());
            items.plain.push_back(std::move(*plain));
        }
    }
    return items;
}

void BM_RefPackEncode(benchmark::State& state)
{
    static const LabelItems items = ReadLabelItems();
    if (items.plain.empty()) {
        state.SkipWithError("MORVEK_CORPUS is not set: the label packages are needed");
        return;
    }
    std::int64_t packedBytes = 0;
    for (auto _ : state) {
        packedBytes = 0;
        for (const auto& plain : items.plain) {
            auto block = CompressRefPack(plain, plain.size() + plain.size() / 8 + 64);
            packedBytes += block ? static_cast<std::int64_t>(block->size()) : 0;
            benchmark::DoNotOptimize(block);
        }
    }
    state.SetBytesProcessed(state.iterations() * items.plainBytes);
    state.counters["items"] = static_cast<double>(items.plain.size());
    state.counters["size_ratio"] = static_cast<double>(packedBytes) / static_cast<double>(items.storedBytes);
}

void BM_RefPackDecodeLarge(benchmark::State& state)
{
    static const std::vector<std::uint8_t> plain = testsupport::TextLike(4 << 20, 17);
    static const auto block = CompressRefPack(plain, plain.size());
    if (!block) {
        state.SkipWithError("the text did not compress");
        return;
    }
    std::vector<std::uint8_t> output(plain.size());
    for (auto _ : state) {
        const bool decoded = DecodeRefPack(*block, output);
        benchmark::DoNotOptimize(decoded);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(plain.size()));
    state.counters["block_bytes"] = static_cast<double>(block->size());
}

} // namespace

void RegisterRefPackBenchmarks()
{
    benchmark::RegisterBenchmark("BM_RefPackDecodeSmall", BM_RefPackDecodeSmall);
    benchmark::RegisterBenchmark("BM_RefPackDecodeLarge", BM_RefPackDecodeLarge);
    benchmark::RegisterBenchmark("BM_RefPackEncode", BM_RefPackEncode);
    RegisterMemcpyBaseline(TheStreams().outputBytes);
}
