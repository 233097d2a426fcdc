/*
 * Exercises a read cursor over a block of bytes, the text formatters built on that cursor, and a
 * writer that overwrites or extends its own block. The reading tests attach bytes, read or format
 * from the current position, then check the value, the new position and the failure flag together.
 * A failed read leaves the position alone but makes the buffer refuse later reads, so the
 * table-driven tests build a fresh buffer or writer for each case. The expected texts and numbers
 * fix little-endian order throughout.
 */
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <cstdint>
#include <vector>

#include "core/util/BufferStruct.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

TEST(BufferReader, ReadsLittleEndianValuesInOrder)
{
    // Fifteen bytes are exactly 1 + 2 + 4 + 8, so the four reads use up the block: the last one
    // ends on its final byte, and ending at 15 without an error shows that reaching the end is not
    // a failure.
    const Bytes bytes = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F};
    tagBUFFERSTRUCT buffer;
    ASSERT_TRUE(AttachBuffer(buffer, bytes));
    EXPECT_EQ(ReadBufferByte(buffer), 0x01);
    EXPECT_EQ(ReadBufferWord(buffer), 0x0302);
    EXPECT_EQ(ReadBufferDword(buffer), 0x07060504u);
    EXPECT_EQ(ReadBufferQword(buffer), 0x0F0E0D0C0B0A0908ull);
    EXPECT_EQ(GetBufferPos(buffer), 15u);
    EXPECT_FALSE(BufferFailed(buffer));
}

TEST(BufferReader, AnEmptyBlockIsNotAttached)
{
    const Bytes bytes = {1, 2};
    tagBUFFERSTRUCT buffer;
    ASSERT_TRUE(AttachBuffer(buffer, bytes));
    // Moving off 0 first makes the reset visible: the refused attach has to drop the old two-byte
    // block and its position, not merely return false.
    SetBufferPos(buffer, 1);
    // The pointer is valid and only the length is zero, so it is the length that decides the
    // refusal.
    EXPECT_FALSE(AttachBuffer(buffer, std::span<const std::uint8_t>(bytes.data(), 0)));
    EXPECT_EQ(buffer.size(), 0u);
    EXPECT_EQ(GetBufferPos(buffer), 0u);
}

TEST(BufferReader, AReadPastTheEndIsRefusedAndRemembered)
{
    const Bytes bytes = {0xAA, 0xBB, 0xCC};
    tagBUFFERSTRUCT buffer;
    InitBuffer(buffer, bytes);
    // Three bytes cannot fill a double word. The result is 0 rather than a partial value made from
    // the bytes that are there.
    EXPECT_EQ(ReadBufferDword(buffer), 0u);
    EXPECT_EQ(GetBufferPos(buffer), 0u) << "the position stays where the failed read began";
    EXPECT_TRUE(BufferFailed(buffer));
    EXPECT_EQ(BufferErrorText(buffer), "Cannot read 4 bytes at offset 0x0: the block holds 0x3 bytes.");
    // One byte would fit at offset 0 and would give 0xAA, so a 0 here can come only from the
    // remembered error.
    EXPECT_EQ(ReadBufferByte(buffer), 0u) << "the error is sticky: later reads give nothing";
    EXPECT_EQ(GetBufferPos(buffer), 0u);
}

TEST(BufferReader, EveryKindOfReadStopsAtTheEnd)
{
    const Bytes bytes = {0x10, 0x20, 0x30, 0x40, 0x50};
    struct Case {
        const char* name;
        std::uint32_t position;
        // Returns true when the read succeeded. Every case below has to return false; the copies
        // and the formatter report failure by an empty or short result instead of the flag.
        std::function<bool(tagBUFFERSTRUCT&)> readFits;
    };
    // Position 5 equals the size: it may be set, but nothing can be read there. The huge count
    // guards the bounds check against wrapping, since 1 + 0xFFFFFFFF is 0 in 32 bits and a check
    // that adds the two would let the copy through.
    const Case cases[] = {
        {"byte at the end", 5, [](auto& b) { ReadBufferByte(b); return !BufferFailed(b); }},
        {"word over the end", 4, [](auto& b) { ReadBufferWord(b); return !BufferFailed(b); }},
        {"qword in a short block", 0, [](auto& b) { ReadBufferQword(b); return !BufferFailed(b); }},
        {"position set far past the end", 0xFFFFFFF0u, [](auto& b) { ReadBufferDword(b); return !BufferFailed(b); }},
        {"copy one too many", 1, [](auto& b) { return CopyBufferBytes(b, 5).size() == 5; }},
        {"copy of a huge count", 1, [](auto& b) { return !CopyBufferBytes(b, 0xFFFFFFFFu).empty(); }},
        {"formatted dword over the end", 2, [](auto& b) { return !FormatBufferDword(b).empty(); }},
    };
    for (const auto& c : cases) {
        tagBUFFERSTRUCT buffer;
        InitBuffer(buffer, bytes);
        SetBufferPos(buffer, c.position);
        EXPECT_FALSE(c.readFits(buffer)) << c.name;
        // The position is compared with the value that was set, even 0xFFFFFFF0, so setting it
        // must not clamp to the block size and a refused read must not move it.
        EXPECT_EQ(GetBufferPos(buffer), c.position) << c.name;
    }
}

TEST(BufferReader, ReadBytesTakesExactlyWhatIsLeftAndNoMore)
{
    const Bytes bytes = {1, 2, 3, 4};
    tagBUFFERSTRUCT buffer;
    InitBuffer(buffer, bytes);
    SetBufferPos(buffer, 1);
    std::array<std::uint8_t, 4> four{};
    // Three bytes are left after position 1, so a request for four is refused whole: the target
    // keeps its zeros and the position stays at 1. The same buffer then has to serve the request
    // for three.
    EXPECT_FALSE(ReadBufferBytes(buffer, four));
    EXPECT_EQ(GetBufferPos(buffer), 1u);
    EXPECT_EQ(four, (std::array<std::uint8_t, 4>{}));
    std::array<std::uint8_t, 3> three{};
    EXPECT_TRUE(ReadBufferBytes(buffer, three));
    EXPECT_EQ(three, (std::array<std::uint8_t, 3>{2, 3, 4}));
    EXPECT_EQ(GetBufferPos(buffer), 4u);
    EXPECT_FALSE(BufferFailed(buffer)) << "a refused ReadBufferBytes is a probe, not an error";
}

TEST(BufferReader, ReadsALengthPrefixedStringWithoutMoving)
{
    // The prefix is a four-byte little-endian count, here 3. The trailing 9 lies outside the
    // string and shows that the count, not the end of the block, ends it.
    const Bytes bytes = {3, 0, 0, 0, 'a', 'b', 'c', 9};
    tagBUFFERSTRUCT buffer;
    InitBuffer(buffer, bytes);
    EXPECT_EQ(ReadBufferString(buffer), "abc");
    EXPECT_EQ(GetBufferPos(buffer), 0u);

    // The prefix promises 9 characters but only 2 follow, so the result is empty and, unlike a
    // refused ReadBufferBytes, the failure flag is set.
    const Bytes tooLong = {9, 0, 0, 0, 'a', 'b'};
    InitBuffer(buffer, tooLong);
    EXPECT_EQ(ReadBufferString(buffer), "");
    EXPECT_TRUE(BufferFailed(buffer));
    EXPECT_EQ(GetBufferPos(buffer), 0u);
}

TEST(BufferTexts, FormatValuesAndHex)
{
    const Bytes bytes = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F};
    tagBUFFERSTRUCT buffer;
    InitBuffer(buffer, bytes);
    // These formatters advance as the plain reads do: each starts where the one before stopped, at
    // offsets 0, 1, 3 and 7.
    EXPECT_EQ(FormatBufferByte(buffer), "0x01");
    EXPECT_EQ(FormatBufferWord(buffer), "0x0302");
    EXPECT_EQ(FormatBufferDword(buffer), "0x07060504");
    EXPECT_EQ(FormatBufferQword(buffer), "0x0F0E0D0C0B0A0908");

    const Bytes three = {0x01, 0x02, 0x03};
    InitBuffer(buffer, three);
    EXPECT_EQ(FormatBufferHex(buffer, 3, false), "010203");
    // Starts the reversed call at the same first byte, wherever the call before left the position.
    SetBufferPos(buffer, 0);
    EXPECT_EQ(FormatBufferHex(buffer, 3, true), "030201");
    const Bytes high = {0xAB, 0xCD};
    InitBuffer(buffer, high);
    EXPECT_EQ(FormatBufferHex(buffer, 2, false), "ABCD");
}

// One row for both listing tests. The offsets are inclusive at both ends, and an empty expected
// text means the request is refused.
struct ListingCase {
    const char* name;
    std::uint32_t start;
    std::uint32_t end;
    const char* type;
    std::string expected;
};

TEST(BufferTexts, ValueListing)
{
    const Bytes bytes = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06};
    // A 0 in either offset selects all six bytes, whatever the other offset is. Otherwise 1 to 3
    // covers 02 03 04: the first word is 0x0302, and the lone 04 is padded to 0x0004. An end of 6
    // is refused because the last valid offset is 5. Type names match in any letter case.
    const ListingCase cases[] = {
        {"start 0 lists the whole block", 0, 3, "BYTE", "0x01 0x02 0x03 0x04 0x05 0x06"},
        {"end 0 lists the whole block too", 3, 0, "byte", "0x01 0x02 0x03 0x04 0x05 0x06"},
        {"a range of words", 1, 4, "WORD", "0x0302 0x0504"},
        {"a last element cut short is padded with zero bytes", 1, 3, "Word", "0x0302 0x0004"},
        {"a double word", 1, 4, "DWORD", "0x05040302"},
        {"a quad word", 0, 5, "UINT64", "0x0000060504030201"},
        {"end at the size", 1, 6, "BYTE", ""},
        {"start past end", 4, 2, "BYTE", ""},
        {"an unknown type", 1, 4, "FLOAT", ""},
    };
    for (const auto& c : cases) {
        tagBUFFERSTRUCT buffer;
        InitBuffer(buffer, bytes);
        EXPECT_EQ(FormatBufferValues(buffer, c.start, c.end, c.type), c.expected) << c.name;
    }
}

TEST(BufferTexts, ArrayDefinition)
{
    const Bytes bytes = {0x01, 0x02, 0x0A};
    // Unlike the value listing, 0 to 0 here means just the first byte. The type name is recognised
    // in any letter case but printed as the caller wrote it.
    const ListingCase cases[] = {
        {"three bytes", 0, 2, "byte", "static byte data[] = { 0x01, 0x02, 0x0A };"},
        {"start 0 means offset 0 here", 0, 0, "BYTE", "static BYTE data[] = { 0x01 };"},
        {"words", 1, 2, "word", "static word data[] = { 0x0A02 };"},
        {"end at the size", 0, 3, "byte", ""},
        {"an unknown type", 0, 2, "float", ""},
    };
    for (const auto& c : cases) {
        tagBUFFERSTRUCT buffer;
        InitBuffer(buffer, bytes);
        EXPECT_EQ(FormatBufferArray(buffer, c.start, c.end, true, c.type, "data"), c.expected) << c.name;
    }
    tagBUFFERSTRUCT buffer;
    InitBuffer(buffer, bytes);
    EXPECT_EQ(FormatBufferArray(buffer, 0, 1, false, "byte", "x"), "byte x[] = { 0x01, 0x02 };");
    // Formatting offsets 0 to 1 leaves the position just after the last element, at 2.
    EXPECT_EQ(GetBufferPos(buffer), 2u);
}

TEST(BufferWriter, AppendsHexTexts)
{
    struct Case {
        const char* text;
        bool reversed;
        Bytes expected;
    };
    // Digits are taken in pairs from the front, so "abc" gives AB and then a lone C as 0x0C.
    // Reversed, pairs come from the back and the odd leading digit is dropped, leaving BC. A space
    // takes up a place in its pair: "12 34" splits into "12", " 3" and "4", hence 12 03 04. Even
    // an empty text appends one zero byte.
    const Case cases[] = {
        {"0x1234", false, {0x12, 0x34}},
        {"0x1234", true, {0x34, 0x12}},
        {"0X0a", false, {0x0A}},
        {"abc", false, {0xAB, 0x0C}},
        {"abc", true, {0xBC}},
        {"", false, {0x00}},
        {"f", false, {0x0F}},
        {"x", false, {0x00}},
        {"12 34", false, {0x12, 0x03, 0x04}},
        {"0x12 0x34", false, {0x12, 0x03, 0x04}},
        {"00xx1", false, {0x01}}, // one pass: the "0x" that the removal forms goes with the x removal
    };
    for (const auto& c : cases) {
        BufferWriter writer;
        AppendHexText(writer, c.text, c.reversed);
        EXPECT_EQ(writer.block, c.expected) << '"' << c.text << "\" reversed " << c.reversed;
        EXPECT_EQ(writer.position, c.expected.size());
    }
}

TEST(BufferWriter, OverwritesInsideAnAttachedBlockAndGrowsPastItsEnd)
{
    // Starting at position 1 of three bytes, the word replaces BB and CC without growing the
    // block. The byte and the double word then start at its end and extend it to eight.
    BufferWriter writer{{0xAA, 0xBB, 0xCC}, 1};
    AppendBufferWord(writer, 0x1234);
    EXPECT_EQ(writer.block, (Bytes{0xAA, 0x34, 0x12}));
    AppendBufferByte(writer, 0x56);
    AppendBufferDword(writer, 0x0A0B0C0D);
    EXPECT_EQ(writer.block, (Bytes{0xAA, 0x34, 0x12, 0x56, 0x0D, 0x0C, 0x0B, 0x0A}));
    EXPECT_EQ(writer.position, 8u);
}

} // namespace
