// The RefPack encoder, checked through the program's own decoder: whatever it gives back must
// carry a well-formed header and decode to the plain bytes exactly. The decoder refuses every
// code that runs past the format's limits (literal runs, copy lengths, distances), so a round
// trip is also the check that the encoder stays within them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <random>
#include <span>
#include <vector>

#include "core/format/RefPack.h"
#include "core/format/RefPackEncoder.h"
#include "tests/support/Corpus.h"
#include "tests/support/RefPackSamples.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Room for any input, incompressible ones included.
std::size_t Roomy(std::size_t plainSize)
{
    return plainSize + plainSize / 8 + 64;
}

// The block's header states its own length and the plain size, it keeps to the limit, and it
// decodes to plain.
::testing::AssertionResult IsBlockOf(std::span<const std::uint8_t> block, std::span<const std::uint8_t> plain,
                                     std::size_t maxBlockSize)
{
    if (block.size() > maxBlockSize)
        return ::testing::AssertionFailure() << "a block of " << block.size() << " bytes, over " << maxBlockSize;
    if (!IsRefPackCompressed(block))
        return ::testing::AssertionFailure() << "a block of " << block.size() << " bytes without a valid header";
    if (RefPackUnpackedSize(block) != plain.size())
        return ::testing::AssertionFailure() << "the header states " << RefPackUnpackedSize(block) << " plain bytes";
    Bytes decoded(plain.size());
    if (!DecodeRefPack(block, decoded))
        return ::testing::AssertionFailure() << "the block of " << block.size() << " bytes does not decode";
    const auto [differs, _] = std::ranges::mismatch(decoded, plain);
    if (differs != decoded.end())
        return ::testing::AssertionFailure() << "decodes differently from byte " << (differs - decoded.begin());
    return ::testing::AssertionSuccess();
}

// Compressed with room to spare; the block, when it round-trips, is kept in *kept.
::testing::AssertionResult RoundTrips(std::span<const std::uint8_t> plain, Bytes* kept = nullptr)
{
    const auto block = CompressRefPack(plain, Roomy(plain.size()));
    if (!block)
        return ::testing::AssertionFailure() << "no block with room to spare";
    auto result = IsBlockOf(*block, plain, Roomy(plain.size()));
    if (result && kept)
        *kept = *block;
    return result;
}

enum class Kind { Random, Repetitive, Runs, OneByte, Text };

const char* Name(Kind kind)
{
    switch (kind) {
    case Kind::Random: return "random";
    case Kind::Repetitive: return "repetitive";
    case Kind::Runs: return "runs";
    case Kind::OneByte: return "one byte";
    case Kind::Text: return "text";
    }
    return "?";
}

Bytes Sample(Kind kind, std::size_t size, std::uint32_t seed)
{
    std::mt19937 random(seed);
    auto pick = [&](std::uint32_t lo, std::uint32_t hi) {
        return std::uniform_int_distribution<std::uint32_t>(lo, hi)(random);
    };
    Bytes bytes(size);
    switch (kind) {
    case Kind::Random:
        for (auto& b : bytes)
            b = static_cast<std::uint8_t>(random());
        break;
    case Kind::Repetitive: {
        // A pattern repeated, with a byte changed here and there: matches of every length.
        Bytes pattern(pick(1, 300));
        for (auto& b : pattern)
            b = static_cast<std::uint8_t>(random());
        for (std::size_t i = 0; i < size; ++i)
            bytes[i] = pick(0, 199) == 0 ? static_cast<std::uint8_t>(random()) : pattern[i % pattern.size()];
        break;
    }
    case Kind::Runs:
        for (std::size_t i = 0; i < size;) {
            const std::size_t run = std::min<std::size_t>(pick(1, 300), size - i);
            std::fill_n(bytes.begin() + static_cast<std::ptrdiff_t>(i), run, static_cast<std::uint8_t>(random()));
            i += run;
        }
        break;
    case Kind::OneByte:
        std::ranges::fill(bytes, static_cast<std::uint8_t>(seed));
        break;
    case Kind::Text:
        bytes = testsupport::TextLike(size, seed);
        break;
    }
    return bytes;
}

constexpr Kind kKinds[] = {Kind::Random, Kind::Repetitive, Kind::Runs, Kind::OneByte, Kind::Text};

// The sizes around each limit of the codes (literal runs of 4 to 112, copies of 3 to 1,028,
// distances to 131,072), then sizes from a fixed seed.
std::vector<std::size_t> Sizes()
{
    std::vector<std::size_t> sizes = {1,    2,    3,    4,    5,     6,     7,     8,      9,      10,    11,
                                      12,   13,   111,  112,  113,   116,   117,   1024,   1025,   1028,  1029,
                                      1033, 2057, 4096, 16384, 16385, 65536, 131072, 131073, 200000};
    std::mt19937 random(2024);
    for (int i = 0; i < 40; ++i) {
        const std::size_t most = std::size_t{1} << std::uniform_int_distribution<int>(4, 15)(random);
        sizes.push_back(std::uniform_int_distribution<std::size_t>(1, most)(random));
    }
    return sizes;
}

TEST(RefPackEncode, EveryKindOfDataRoundTripsAtEverySize)
{
    for (const Kind kind : kKinds)
        for (const std::size_t size : Sizes()) {
            const auto seed = static_cast<std::uint32_t>(size * 8 + static_cast<int>(kind));
            EXPECT_TRUE(RoundTrips(Sample(kind, size, seed))) << Name(kind) << ", " << size << " bytes, seed " << seed;
        }
}

// Copies from exactly as far back as each copy code reaches, and from one byte beyond: the
// second half of the input is the first again. Up to 131,072 back the repeat must be found
// (else the farthest copies would never be written, and this would check nothing).
TEST(RefPackEncode, RepeatsAtTheFarthestDistanceOfEachCode)
{
    for (const std::size_t distance : {1024u, 1025u, 16384u, 16385u, 131072u, 131073u}) {
        const Bytes half = Sample(Kind::Random, distance, static_cast<std::uint32_t>(distance));
        Bytes plain = half;
        plain.insert(plain.end(), half.begin(), half.end());
        Bytes block;
        ASSERT_TRUE(RoundTrips(plain, &block)) << "repeated from " << distance << " back";
        if (distance <= 131072) {
            EXPECT_LT(block.size(), plain.size() * 6 / 10) << "repeated from " << distance << " back";
        }
    }
}

TEST(RefPackEncode, CompressibleDataShrinks)
{
    struct Case {
        Kind kind;
        std::size_t size, mostBytes;
    };
    const Case cases[] = {
        {Kind::OneByte, 100000, 1000},
        {Kind::Runs, 100000, 5000},
        {Kind::Repetitive, 100000, 10000},
        {Kind::Text, 100000, 50000},
    };
    for (const auto& c : cases) {
        Bytes block;
        ASSERT_TRUE(RoundTrips(Sample(c.kind, c.size, 11), &block)) << Name(c.kind);
        EXPECT_LE(block.size(), c.mostBytes) << Name(c.kind);
    }
}

// A faster search or parse must not cost size: these samples pack to no more than the encoder
// tuned on the game's packages gave them. Sizes cross the parse's 32 KiB stretches and the
// 128 KiB window, so that costs carried past a long copy, the last places of a stretch and the
// window's reuse of its slots all count.
TEST(RefPackEncode, SamplesPackNoLargerThanBefore)
{
    struct Case {
        Kind kind;
        std::size_t size;
        std::size_t mostBytes;
    };
    const Case cases[] = {
        {Kind::Text, 300, 253},          {Kind::Text, 2000, 1027},         {Kind::Text, 40000, 16022},
        {Kind::Text, 140000, 55148},     {Kind::Repetitive, 5000, 366},    {Kind::Repetitive, 40000, 1775},
        {Kind::Repetitive, 140000, 5589}, {Kind::Runs, 40000, 1285},       {Kind::OneByte, 70000, 287},
    };
    for (const auto& c : cases) {
        Bytes block;
        ASSERT_TRUE(RoundTrips(Sample(c.kind, c.size, 23), &block)) << Name(c.kind) << ", " << c.size << " bytes";
        EXPECT_LE(block.size(), c.mostBytes) << Name(c.kind) << ", " << c.size << " bytes";
    }
}

// Text of three-byte words, one of 16 each followed by a random byte: a two-byte code carries
// each word and the byte after it, which saves near a quarter; the rarer four-byte repeats (a
// word with the same byte after it) alone save far less.
TEST(RefPackEncode, FindsCopiesOfThreeBytes)
{
    std::mt19937 random(5);
    Bytes plain;
    while (plain.size() < 30000) {
        const auto word = static_cast<std::uint8_t>(random() % 16);
        plain.insert(plain.end(), {static_cast<std::uint8_t>('a' + word), static_cast<std::uint8_t>('A' + word),
                                   static_cast<std::uint8_t>('0' + word), static_cast<std::uint8_t>(random())});
    }
    Bytes block;
    ASSERT_TRUE(RoundTrips(plain, &block));
    EXPECT_LE(block.size(), plain.size() * 3 / 4);
}

// Random bytes do not compress: with one byte less than their size there is no block, or one
// that is right.
TEST(RefPackEncode, IncompressibleDataGetsNoBlockOrAValidOneUnderItsSize)
{
    for (const std::size_t size : Sizes()) {
        const Bytes plain = Sample(Kind::Random, size, static_cast<std::uint32_t>(size));
        const auto block = CompressRefPack(plain, size - 1);
        if (block) {
            EXPECT_TRUE(IsBlockOf(*block, plain, size - 1)) << size << " random bytes, seed " << size;
        }
    }
}

TEST(RefPackEncode, GivesTheBlockOnlyWhenItFitsTheLimit)
{
    for (const Kind kind : {Kind::OneByte, Kind::Repetitive, Kind::Text, Kind::Random}) {
        const Bytes plain = Sample(kind, 5000, 3);
        Bytes block;
        ASSERT_TRUE(RoundTrips(plain, &block)) << Name(kind);
        EXPECT_EQ(CompressRefPack(plain, block.size()), block) << Name(kind) << ": a limit of exactly its size";
        EXPECT_EQ(CompressRefPack(plain, block.size() - 1), std::nullopt) << Name(kind);
        EXPECT_EQ(CompressRefPack(plain, kRefPackHeaderSize), std::nullopt) << Name(kind);
        EXPECT_EQ(CompressRefPack(plain, 0), std::nullopt) << Name(kind);
    }
}

TEST(RefPackEncode, PlainSizesTheHeaderCannotStateGetNoBlock)
{
    EXPECT_EQ(CompressRefPack({}, 1000), std::nullopt) << "empty";

    // Repetitive, so that the largest input is quick to compress.
    Bytes largest(kRefPackMaxPlainSize);
    for (std::size_t i = 0; i < largest.size(); ++i)
        largest[i] = static_cast<std::uint8_t>(i % 251);
    const auto block = CompressRefPack(largest, largest.size());
    ASSERT_TRUE(block.has_value()) << "the largest size the header can state";
    EXPECT_TRUE(IsBlockOf(*block, largest, largest.size()));

    largest.push_back(0);
    EXPECT_EQ(CompressRefPack(largest, Roomy(largest.size())), std::nullopt) << "one byte more";
}

// The module stores an item compressed only when that saves a byte, so it is asked for one
// byte less than the source.
TEST(RefPackCompression, CompressPackageFitsOneByteLessOnlyForCompressibleData)
{
    RefPackCompression module;
    const Bytes text = Sample(Kind::Text, 10000, 5);
    Bytes destination(text.size() - 1, 0xCD);
    std::uint32_t packedSize = 0;
    ASSERT_TRUE(module.CompressPackage(text, destination, packedSize));
    ASSERT_LE(packedSize, destination.size());
    EXPECT_TRUE(IsBlockOf(std::span(destination).first(packedSize), text, destination.size()));

    const Bytes random = Sample(Kind::Random, 10000, 5);
    Bytes tooSmall(random.size() - 1);
    EXPECT_FALSE(module.CompressPackage(random, tooSmall, packedSize));
}

TEST(RefPackEncodeCorpus, EveryCompressedItemOfTheRealPackagesCompressesAgain)
{
    if (!testsupport::CorpusPath(""))
        GTEST_SKIP() << "MORVEK_CORPUS is not set";
    for (const char* name : testsupport::kCompressedCorpusPackages) {
        const Bytes file = testsupport::ReadWholeFile(*testsupport::CorpusPath(name));
        const auto items = testsupport::CompressedItems(file);
        ASSERT_FALSE(items.empty()) << name;
        std::size_t stored = 0, again = 0;
        for (const auto item : items) {
            const auto plain = DecompressRefPack(item, RefPackUnpackedSize(item));
            ASSERT_TRUE(plain.has_value()) << name << " item at 0x" << std::hex << (item.data() - file.data());
            Bytes block;
            ASSERT_TRUE(RoundTrips(*plain, &block)) << name << " item at 0x" << std::hex << (item.data() - file.data());
            stored += item.size();
            again += block.size();
        }
        // The game's own packing is close to the best these codes allow: more than 1% over it
        // means copies go unfound (three-byte copies alone are worth about 3%).
        EXPECT_LE(again, stored + stored / 100) << name << ": " << again << " bytes against " << stored;
    }
}

} // namespace
