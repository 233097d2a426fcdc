/*
 * Builds compressed blocks with RefPackWriter, which collects code bytes and, beside them, the
 * plain bytes they stand for, and checks the decoders against that plain copy. Block() puts a
 * header in front that states the plain size; Block(n) states n instead, which is how sizes that
 * disagree with the codes are made. The full decoders fail unless the codes make the wanted size
 * to the byte, while the prefix decoder stops once its buffer or the stated size is full. Further
 * tests cover detection, seeded random streams, agreement between the entry points, and real
 * packages where they are present.
 */
#include <gtest/gtest.h>

#include "tests/support/TestBytes.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <random>
#include <vector>

#include "core/format/RefPack.h"
#include "tests/support/Corpus.h"
#include "tests/support/RefPackWriter.h"

namespace {

using testsupport::RefPackWriter;
using Bytes = std::vector<std::uint8_t>;

using testsupport::Count;

// Streams that must decode, one per code form and limit; the writer knows what they mean.
TEST(RefPackDecode, DecodesEveryCodeFormAtItsLimits)
{
    struct Case {
        const char* name;
        RefPackWriter stream;
    };
    // 112 is the longest run one literal code can hold; runs go up to it in steps of 4.
    const Bytes big = Count(112);
    // Distances count back from the output after the code's own literals: in the 10-byte short
    // copy, 8 + 3 literals make 11 bytes, so distance 11 reaches the very first one. The distance
    // of 1,024 needs ten runs (1,120 bytes), as nine give only 1,008. Several streams have no stop
    // code, which is valid as long as the size comes out right.
    std::vector<Case> cases = {
        {"literal run of 4", RefPackWriter().LiteralRun(Count(4)).Stop()},
        {"literal run of 112", RefPackWriter().LiteralRun(big).Stop()},
        {"stop code with 3 literals", RefPackWriter().Stop(Count(3))},
        {"short copy: 3 at distance 1 repeats a byte", RefPackWriter().ShortCopy({7}, 3, 1)},
        {"short copy: 10 bytes", RefPackWriter().LiteralRun(Count(8)).ShortCopy({1, 2, 3}, 10, 11)},
        {"short copy at distance 1,024", RefPackWriter().LiteralRun(big).LiteralRun(big).LiteralRun(big)
                                              .LiteralRun(big).LiteralRun(big).LiteralRun(big)
                                              .LiteralRun(big).LiteralRun(big).LiteralRun(big)
                                              .LiteralRun(big).ShortCopy({}, 3, 1024).Stop({9})},
        {"medium copy: 4 and 67 bytes", RefPackWriter().LiteralRun(Count(16)).MediumCopy({5}, 4, 16)
                                             .MediumCopy({}, 67, 3)},
        {"long copy: 5 and 1,028 bytes", RefPackWriter().LiteralRun(Count(8)).LongCopy({1, 2}, 5, 8)
                                              .LongCopy({}, 1028, 2).Stop({1})},
        {"overlapping copy", RefPackWriter().LiteralRun({1, 2, 3, 4}).MediumCopy({}, 40, 3)},
    };
    // Distances past 16,384 (long copy) and past 1,024 (medium copy) need a long output.
    RefPackWriter far;
    // 1,200 runs of 112 make 134,400 bytes, enough for the 131,072 distance below.
    for (int i = 0; i < 1200; ++i)
        far.LiteralRun(Count(112, static_cast<std::uint8_t>(i)));
    // 16,384 is the farthest a medium copy reaches and 131,072 the farthest a long one does.
    // 17,000 lies beyond the medium reach, so only the long form can express it.
    far.MediumCopy({}, 10, 16384).LongCopy({4, 5}, 1028, 131072).LongCopy({}, 6, 17000).Stop();
    cases.push_back({"copies from far back", far});

    for (const auto& c : cases) {
        const Bytes block = c.stream.Block();
        ASSERT_TRUE(IsRefPackCompressed(block)) << c.name;
        EXPECT_EQ(RefPackUnpackedSize(block), c.stream.Plain().size()) << c.name;
        const auto decoded = DecompressRefPack(block, RefPackUnpackedSize(block));
        ASSERT_TRUE(decoded.has_value()) << c.name;
        EXPECT_EQ(*decoded, c.stream.Plain()) << c.name;
    }
}

TEST(RefPackDecode, OneLiteralThenACopyAtDistanceOneGivesTheByteFourTimes)
{
    // The codes are spelled out by hand, so this check does not rest on the writer's own encoding.
    // 0x01 is a short copy with one literal and the least length, 3; the 0x00 after it means
    // distance 1. The literal 0xAB and three repeats of it give the 4 bytes, with no stop code.
    const Bytes block = RefPackWriter().Raw({0x01, 0x00, 0xAB}).Block(4);
    EXPECT_EQ(DecompressRefPack(block, 4), (Bytes{0xAB, 0xAB, 0xAB, 0xAB}));
}

TEST(RefPackDecode, AnItemsBlockIsFilledWholeOrEmptied)
{
    // The block is made without zeroing: a stream that does not fill it must not be kept.
    const RefPackWriter good = RefPackWriter().LiteralRun(Count(8, 3)).ShortCopy({}, 6, 8).Stop({1, 2});
    // Starts with other contents, to show that success replaces them rather than adding to them.
    ItemBytes output = {9, 9, 9};
    // 8 from the run, 6 copied and 2 literals make the 16 bytes asked for.
    ASSERT_TRUE(DecompressRefPackInto(good.Block(), 16, output));
    EXPECT_EQ(Bytes(output.begin(), output.end()), good.Plain());
    // The same codes still make 16 bytes, but header and caller now both say 20. The output holds
    // the result of the call above, so finding it empty shows that the failure cleared it.
    EXPECT_FALSE(DecompressRefPackInto(good.Block(20), 20, output)) << "codes short of the stated size";
    EXPECT_TRUE(output.empty());
}

TEST(RefPackDecode, HeaderOnlyBlocks)
{
    // No codes at all, so the block is just the header: four bytes of length, two of signature and
    // three of unpacked size.
    const Bytes empty = RefPackWriter().Block(0);
    ASSERT_EQ(empty.size(), 9u);
    EXPECT_EQ(DecompressRefPack(empty, 0), Bytes{});
    EXPECT_EQ(DecompressRefPack(RefPackWriter().Block(1), 1), std::nullopt);
    // A stop code does not end the decoding by itself: the second one is read as well, and neither
    // adds a byte.
    EXPECT_EQ(DecompressRefPack(RefPackWriter().Stop().Stop().Block(0), 0), Bytes{}) << "codes that make nothing";
    EXPECT_FALSE(IsRefPackCompressed(empty)) << "nine bytes are never taken for a compressed block";
}

TEST(RefPackDecode, RefusesEveryMalformedStream)
{
    // The expected field is the size the caller asks for. Wherever the header is complete it
    // equals the stated size, so the refusal comes from the codes and not from the two sizes
    // disagreeing.
    struct Case {
        const char* name;
        Bytes block;
        std::uint32_t expected;
    };
    // Several cases have just one thing wrong. In the copy one byte too far back, 4 literals and 4
    // copied bytes would make the stated 8, but distance 5 points before the 4 bytes written. 0xE1
    // announces 8 literals with 3 present, and 0xFF announces 3 with 2 present. In the cases cut
    // short, Stop({1}) first gives one byte of output, then the code lacks its last byte. The last
    // block has 8 bytes where a header takes 9.
    const Case cases[] = {
        {"a byte after the final stop", RefPackWriter().Stop({1, 2}).Raw({0}).Block(2), 2},
        {"output short of the stated size", RefPackWriter().Stop({1, 2}).Block(3), 3},
        {"literals past the stated size", RefPackWriter().Stop({1, 2, 3}).Block(2), 2},
        {"a copy past the stated size", RefPackWriter().ShortCopy({1}, 3, 1).Block(3), 3},
        {"a first copy from before the start", RefPackWriter().ShortCopy({}, 3, 1).Block(3), 3},
        {"a copy one byte too far back", RefPackWriter().LiteralRun(Count(4)).MediumCopy({}, 4, 5).Block(8), 8},
        {"literals past the end of the input", RefPackWriter().Raw({0xE1, 1, 2, 3}).Block(8), 8},
        {"a stop code's literal past the input", RefPackWriter().Raw({0xFF, 1, 2}).Block(3), 3},
        {"a two-byte code cut short", RefPackWriter().Stop({1}).Raw({0x04}).Block(4), 4},
        {"a three-byte code cut short", RefPackWriter().Stop({1}).Raw({0x80, 0x00}).Block(5), 5},
        {"a four-byte code cut short", RefPackWriter().Stop({1}).Raw({0xC0, 0x00, 0x00}).Block(6), 6},
        {"data where the stated size is 0", RefPackWriter().Stop({1}).Block(0), 0},
        {"a block shorter than its header", Bytes{9, 0, 0, 0, 0x10, 0xFB, 0, 0}, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DecompressRefPack(c.block, c.expected), std::nullopt) << c.name;
}

TEST(RefPackDecode, APrefixIsDecodedWithoutTheRestOfTheStream)
{
    // The room field is the size of the caller's buffer. The prefix wanted is the smaller of room
    // and stated size, and a stream that cannot supply all of it yields nullopt, not a shorter
    // prefix.
    struct Case {
        const char* name;
        Bytes block;
        std::size_t room;
        std::optional<Bytes> expected;
    };
    // Makes 8 + 2 + 100 + 3 = 113 bytes. A room of 20 therefore ends 10 bytes into the copy, and a
    // stated size of 9 ends between the long copy's two literals.
    const RefPackWriter whole = RefPackWriter().LiteralRun(Count(8)).LongCopy({1, 2}, 100, 8).Stop({3});
    const Bytes& plain = whole.Plain();
    const Case cases[] = {
        {"a whole stream, more room than it makes", whole.Block(), 200, plain},
        {"literals then a copy cut at the room", whole.Block(), 20, Bytes(plain.begin(), plain.begin() + 20)},
        {"a literal run cut at the room", whole.Block(), 5, Count(5)},
        {"no more than the header states", whole.Block(9), 64, Bytes(plain.begin(), plain.begin() + 9)},
        {"broken codes after the prefix are not read", RefPackWriter().LiteralRun(Count(8)).Raw({0xC0}).Block(300),
         8, Count(8)},
        {"codes that make nothing before the prefix", RefPackWriter().Stop().Stop({7}).Stop({8, 9}).Block(3), 8,
         Bytes{7, 8, 9}},
        {"a stream that ends before the prefix", RefPackWriter().Stop({1, 2}).Block(64), 64, std::nullopt},
        {"a code cut short before the prefix", RefPackWriter().Stop({1}).Raw({0xC0, 0x00}).Block(64), 64,
         std::nullopt},
        {"literals past the end of the input", RefPackWriter().Raw({0xE1, 1, 2, 3}).Block(8), 8, std::nullopt},
        {"a copy from before the start", RefPackWriter().ShortCopy({}, 3, 1).Block(3), 3, std::nullopt},
        {"a block shorter than its header", Bytes{9, 0, 0, 0, 0x10, 0xFB, 0, 0}, 8, std::nullopt},
        {"a header that states nothing", RefPackWriter().Block(0), 64, Bytes{}},
    };
    for (const auto& c : cases) {
        // The filler shows up any write past the count the decoder returns.
        Bytes output(c.room, 0xEE);
        const auto made = DecodeRefPackPrefix(c.block, output);
        // Has to stop the test on a mismatch, since the expected bytes are dereferenced below
        // whenever something was made.
        ASSERT_EQ(made.has_value(), c.expected.has_value()) << c.name;
        if (!made)
            continue;
        EXPECT_EQ(Bytes(output.begin(), output.begin() + static_cast<std::ptrdiff_t>(*made)), *c.expected) << c.name;
        EXPECT_TRUE(std::all_of(output.begin() + static_cast<std::ptrdiff_t>(*made), output.end(),
                                [](std::uint8_t b) { return b == 0xEE; }))
            << c.name << ": nothing is written past the prefix";
    }
}

TEST(RefPackDetect, NeedsTheLengthTheSignatureAndTenBytes)
{
    const Bytes good = RefPackWriter().Stop({1}).Block(); // 10 bytes
    EXPECT_TRUE(IsRefPackCompressed(good));
    // Byte 0 is the low byte of the length field, which holds the length of the whole packed
    // block, header included.
    Bytes wrongLength = good;
    wrongLength[0] = 12;
    EXPECT_FALSE(IsRefPackCompressed(wrongLength)) << "first value is not the block's length";
    Bytes wrongSignature = good;
    // The signature is 0x10 0xFB at bytes 4 and 5; this spoils its second byte.
    wrongSignature[5] = 0xFA;
    EXPECT_FALSE(IsRefPackCompressed(wrongSignature));
    Bytes extended = good;
    // One byte more, with the length field left as it was.
    extended.push_back(0);
    EXPECT_FALSE(IsRefPackCompressed(extended)) << "the length must be the block's whole length";
    EXPECT_FALSE(IsRefPackCompressed(Bytes{}));
    // Three different bytes, so a size field read in the wrong order or cut to 16 bits would not
    // match.
    EXPECT_EQ(RefPackUnpackedSize(RefPackWriter().Block(0x123456)), 0x123456u);

    // The same rule from the first bytes alone.
    const Bytes head(good.begin(), good.begin() + 6);
    EXPECT_TRUE(IsRefPackHead(head, good.size()));
    EXPECT_FALSE(IsRefPackHead(head, good.size() + 1)) << "the length must be the block's whole length";
    EXPECT_FALSE(IsRefPackHead(Bytes(good.begin(), good.begin() + 5), good.size())) << "too few bytes to tell";
    EXPECT_FALSE(IsRefPackHead(RefPackWriter().Block(0), 9)) << "nine bytes are never a compressed block";
}

TEST(UnpackBlock, ReplacesKeepsOrDropsTheBlock)
{
    const RefPackWriter stream = RefPackWriter::LiteralsOnly(Count(300));
    std::uint32_t size = 0;

    // Longer than a header, so it is its contents that mark it as plain: its first four bytes do
    // not give the length 11. A plain block is kept and its own size reported.
    Bytes plain = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
    EXPECT_TRUE(UnpackBlock(plain, true, size));
    EXPECT_EQ(size, 11u);
    EXPECT_EQ(plain.size(), 11u);

    Bytes packed = stream.Block();
    EXPECT_TRUE(UnpackBlock(packed, false, size));
    EXPECT_EQ(size, 300u) << "unpacking off: the stated size, the block kept";
    EXPECT_EQ(packed, stream.Block());

    // The call above left the block packed, so the same variable can now be unpacked in place.
    EXPECT_TRUE(UnpackBlock(packed, true, size));
    EXPECT_EQ(size, 300u);
    EXPECT_EQ(packed, stream.Plain());

    // The header is valid, so this counts as compressed, but the copy reaches back 5 bytes into an
    // empty output. It is dropped rather than passed on as plain data.
    Bytes broken = RefPackWriter().ShortCopy({}, 3, 5).Block(3);
    EXPECT_FALSE(UnpackBlock(broken, true, size));
    EXPECT_TRUE(broken.empty());

    Bytes empty;
    // A value other than zero, to show that the size is written even when the call fails.
    size = 7;
    EXPECT_FALSE(UnpackBlock(empty, true, size));
    EXPECT_EQ(size, 0u);
}

// Random streams of valid codes round-trip; the same streams cut anywhere never decode to
// anything (and, under the sanitizers, never read or write out of bounds).
TEST(RefPackDecode, RandomStreamsDecodeAndTheirCutsFailCleanly)
{
    // The fixed seed makes a failing round repeatable.
    std::mt19937 random(12345);
    // Both ends are included, so the limits of each code form can come up.
    auto pick = [&](std::uint32_t lo, std::uint32_t hi) { return std::uniform_int_distribution<std::uint32_t>(lo, hi)(random); };
    for (int round = 0; round < 200; ++round) {
        RefPackWriter stream;
        // Comes first so that at least 4 bytes exist and every copy below has a distance to choose
        // from.
        stream.LiteralRun(Count(4 * pick(1, 28), static_cast<std::uint8_t>(round)));
        for (int code = 0; code < 40; ++code) {
            Bytes literal = Count(pick(0, 3), static_cast<std::uint8_t>(code));
            // A code's literals are written before its copy, so they count towards how far back it
            // may reach: with 4 bytes out and 2 literals, distances up to 6 are valid.
            const auto produced = static_cast<std::uint32_t>(stream.Plain().size() + literal.size());
            switch (pick(0, 3)) {
            case 0: stream.ShortCopy(literal, pick(3, 10), pick(1, std::min(produced, 1024u))); break;
            case 1: stream.MediumCopy(literal, pick(4, 67), pick(1, std::min(produced, 16384u))); break;
            case 2: stream.LongCopy(literal, pick(5, 1028), pick(1, std::min(produced, 131072u))); break;
            default: stream.LiteralRun(Count(4 * pick(1, 28), static_cast<std::uint8_t>(code))); break;
            }
        }
        // A last code with literals: cutting any byte off the stream then loses output.
        stream.Stop(Count(pick(1, 3)));
        const Bytes block = stream.Block();
        ASSERT_EQ(DecompressRefPack(block, RefPackUnpackedSize(block)), stream.Plain()) << "round " << round;
        // Cuts start right after the header, which still states the full size. The step grows with
        // the block to keep the number of cuts near 50 at most: a block of 500 bytes is cut every
        // 11 bytes.
        for (std::size_t cut = 9; cut < block.size(); cut += 1 + block.size() / 50)
            EXPECT_EQ(DecompressRefPack(std::span(block).first(cut), RefPackUnpackedSize(block)), std::nullopt)
                << "round " << round << " cut at " << cut;
    }
}

// Small outputs are decoded through padded buffers and large ones in place: whichever way a
// block goes, the three ways in (a new block, an item's block, a caller's buffer) give the
// same bytes or all fail. The streams copy from every distance up to 20 (the repeating
// copies) with every length class, near both ends of the buffers and far from them.
TEST(RefPackDecode, EveryWayInGivesTheSameBytesOrFails)
{
    // Runs one block through the three ways in and returns the first one's result, so callers need
    // only compare that with what they expect. The item starts filled to show that failure empties
    // it; what a failed call leaves in the caller's buffer is not checked.
    auto decodeAll = [](const Bytes& block, std::uint32_t expected) {
        const auto fresh = DecompressRefPack(block, expected);
        ItemBytes item = {1, 2, 3};
        const bool itemDecoded = DecompressRefPackInto(block, expected, item);
        Bytes buffer(expected, 0xEE);
        const bool bufferDecoded = DecodeRefPack(block, buffer);
        EXPECT_EQ(itemDecoded, fresh.has_value());
        EXPECT_EQ(bufferDecoded, fresh.has_value());
        if (fresh) {
            EXPECT_EQ(Bytes(item.begin(), item.end()), *fresh);
            EXPECT_EQ(buffer, *fresh);
        } else {
            EXPECT_TRUE(item.empty());
        }
        return fresh;
    };
    // The opening run has 20 bytes, so distance 20 without literals copies from the very first
    // byte.
    for (std::uint32_t distance = 1; distance <= 20; ++distance) {
        // The lengths lie around multiples of 8 and 16 and at the limits of the short form (10)
        // and the medium form (67).
        for (const std::uint32_t copy : {3u, 4u, 7u, 8u, 9u, 10u, 16u, 17u, 33u, 67u, 300u}) {
            for (const std::uint32_t lead : {0u, 1u, 3u}) {
                RefPackWriter stream;
                stream.LiteralRun(Count(20, static_cast<std::uint8_t>(distance)));
                const Bytes literal = Count(lead, 0x80);
                if (copy <= 10)
                    stream.ShortCopy(literal, copy, distance);
                else if (copy <= 67)
                    stream.MediumCopy(literal, copy, distance);
                else
                    stream.LongCopy(literal, copy, distance);
                // The same copy far from both ends, where every code takes the chunked way, in a
                // short output and in one long enough to be read through the codes' shapes.
                RefPackWriter inside = stream;
                inside.LiteralRun(Count(112, 0xA0)).LiteralRun(Count(112, 0xB0));
                RefPackWriter insideLong = inside;
                // These copies alone make 16 * 1,028 = 16,448 bytes, which puts the output over
                // the 16,384 asserted below.
                for (int i = 0; i < 16; ++i)
                    insideLong.LongCopy({}, 1028, 200);
                inside.Stop(Count(lead, 0x90));
                insideLong.Stop(Count(lead, 0x90));
                stream.Stop(Count(lead, 0x90));
                const Bytes block = stream.Block();
                const auto size = static_cast<std::uint32_t>(stream.Plain().size());
                SCOPED_TRACE(testing::Message() << "distance " << distance << ", copy " << copy << ", lead " << lead);
                EXPECT_EQ(decodeAll(inside.Block(), static_cast<std::uint32_t>(inside.Plain().size())),
                          inside.Plain());
                ASSERT_GT(insideLong.Plain().size(), 16384u);
                EXPECT_EQ(decodeAll(insideLong.Block(), static_cast<std::uint32_t>(insideLong.Plain().size())),
                          insideLong.Plain());
                EXPECT_EQ(decodeAll(block, size), stream.Plain());
                // Header and caller agree on the wrong size here, so only the codes can show that
                // it does not fit.
                EXPECT_EQ(decodeAll(stream.Block(size - 1), size - 1), std::nullopt) << "one byte less stated";
                EXPECT_EQ(decodeAll(stream.Block(size + 1), size + 1), std::nullopt) << "one byte more stated";
                // Without literals the end code adds nothing: only cuts before it lose output.
                const std::size_t lastCut = block.size() - (lead == 0 ? 1 : 0);
                for (std::size_t cut = 9; cut < lastCut; ++cut)
                    EXPECT_EQ(decodeAll(Bytes(block.begin(), block.begin() + static_cast<std::ptrdiff_t>(cut)), size),
                              std::nullopt) << "cut at " << cut;
            }
        }
    }
    // Literal runs of every length, last before the end code and with nothing after them.
    for (std::size_t run = 4; run <= 112; run += 4) {
        const RefPackWriter ended = RefPackWriter().LiteralRun(Count(run)).Stop();
        EXPECT_EQ(decodeAll(ended.Block(), static_cast<std::uint32_t>(run)), ended.Plain()) << run;
        const RefPackWriter bare = RefPackWriter().LiteralRun(Count(run));
        EXPECT_EQ(decodeAll(bare.Block(), static_cast<std::uint32_t>(run)), bare.Plain()) << run;
        // Only the caller's size is lowered here; the header still states the full run.
        EXPECT_EQ(decodeAll(bare.Block(), static_cast<std::uint32_t>(run - 1)), std::nullopt) << run;
    }
    // A long block for a small output: end codes that make nothing, then two literals.
    RefPackWriter idle;
    // Each of these stop codes is one byte, so the input is some 40,000 bytes for an output of 2.
    // A choice of buffers by output size must still cope with such an input.
    for (int i = 0; i < 40000; ++i)
        idle.Stop();
    idle.Stop({1, 2});
    EXPECT_EQ(decodeAll(idle.Block(), 2), (Bytes{1, 2}));
    EXPECT_EQ(decodeAll(idle.Block(), 3), std::nullopt);
    // Either side of the size where the padded way ends, and well past it.
    for (const std::uint32_t size : {16383u, 16384u, 16385u, 40000u}) {
        RefPackWriter stream;
        stream.LiteralRun(Count(8, 5));
        auto left = [&] { return size - static_cast<std::uint32_t>(stream.Plain().size()); };
        // A long copy makes at least 5 bytes, so a full one is taken only if 5 or more remain
        // after it. For 16,383 bytes, 16,375 are left after the run; fifteen full copies leave 955
        // for the last.
        while (left() >= 1028 + 5)
            stream.LongCopy({}, 1028, 8);
        // Between 1,029 and 1,032 left is too much for one copy, and a full one would leave fewer
        // than 5. Taking 5 first solves it: 1,030 becomes 1,025.
        if (left() > 1028)
            stream.LongCopy({}, 5, 3);
        stream.LongCopy({}, left(), 8).Stop();
        ASSERT_EQ(stream.Plain().size(), size);
        EXPECT_EQ(decodeAll(stream.Block(), size), stream.Plain()) << size;
        EXPECT_EQ(decodeAll(stream.Block(size + 1), size + 1), std::nullopt) << size;
    }
}

TEST(RefPackCorpus, EveryCompressedItemOfTheRealPackagesDecodes)
{
    // One file stands for the whole corpus: without it the test is skipped, not failed.
    if (!testsupport::CorpusPath("labels-globals.package"))
        GTEST_SKIP() << "MORVEK_CORPUS is not set";
    for (const char* name : {"index71-compressed.package", "index72-compressed.package", "labels-globals.package",
                             "labels-semiglobals.package", "labels-private.package"}) {
        const Bytes file = testsupport::ReadWholeFile(*testsupport::CorpusPath(name));
        const auto entries = testsupport::ReadCorpusIndex(file);
        ASSERT_FALSE(entries.empty()) << name;
        std::size_t compressed = 0;
        for (const auto& e : entries) {
            // Checked before the span is made, with the sum taken in 64 bits so that a large
            // offset cannot wrap round and pass.
            ASSERT_LE(std::uint64_t{e.offset} + e.size, file.size()) << name;
            const std::span<const std::uint8_t> block(file.data() + e.offset, e.size);
            if (!IsRefPackCompressed(block))
                continue;
            ++compressed;
            // There is no plain copy to compare with here: the check is that the codes make
            // exactly the size the header states.
            const auto decoded = DecompressRefPack(block, RefPackUnpackedSize(block));
            ASSERT_TRUE(decoded.has_value()) << name << " item at 0x" << std::hex << e.offset;
        }
        // Without this, a package in which no item was recognised as compressed would pass
        // unnoticed.
        EXPECT_GT(compressed, 0u) << name;
    }
}

} // namespace
