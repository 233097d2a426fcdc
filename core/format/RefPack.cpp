#include "core/format/RefPack.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include "core/util/LittleEndian.h"

bool IsRefPackCompressed(std::span<const std::uint8_t> block)
{
    return IsRefPackHead(block, block.size());
}

bool IsRefPackHead(std::span<const std::uint8_t> head, std::uint64_t blockSize)
{
    if (blockSize < kRefPackHeaderSize + 1 || head.size() < 6)
        return false;
    return le::Load32(head.data()) == blockSize && head[4] == 0x10 && head[5] == 0xFB;
}

std::uint32_t RefPackUnpackedSize(std::span<const std::uint8_t> block)
{
    if (block.size() < kRefPackHeaderSize)
        return 0;
    return (static_cast<std::uint32_t>(block[6]) << 16) | (static_cast<std::uint32_t>(block[7]) << 8) | block[8];
}

namespace {

// Most literal runs and copies are a few bytes long. Where the buffers leave room, they move
// in fixed 8-byte chunks (a chunk may write past the run, into output that later codes
// overwrite and nothing reads before), which saves a library call per code.
inline void Copy8(std::uint8_t* to, const std::uint8_t* from)
{
    std::memcpy(to, from, 8);
}

inline void CopyLiteral(std::uint8_t* out, const std::uint8_t* in, std::size_t count, std::size_t inRoom,
                        std::size_t outRoom)
{
    if (count <= 8 && inRoom >= 8 && outRoom >= 8) {
        Copy8(out, in);
        return;
    }
    if (count + 15 <= inRoom && count + 15 <= outRoom) {
        for (std::size_t i = 0; i < count; i += 16) {
            Copy8(out + i, in + i);
            Copy8(out + i + 8, in + i + 8);
        }
        return;
    }
    if (count != 0) // an empty output has no buffer to copy into
        std::memcpy(out, in, count);
}

inline void Copy16(std::uint8_t* to, const std::uint8_t* from)
{
    std::memcpy(to, from, 16);
}

// How far past its bytes a chunked copy may write, or a chunked literal copy read.
constexpr std::size_t kChunkSlack = 16;

// Below a distance of 8 a copy repeats the last distance bytes: one 8-byte pattern of them is
// stored every (largest multiple of distance up to 8) bytes, up to 7 bytes past the copy.
inline void CopyRepeating(std::uint8_t* out, std::size_t distance, std::size_t count)
{
    static constexpr std::uint8_t kPatternIndex[8][8] = {
        {0, 0, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0, 0}, {0, 1, 0, 1, 0, 1, 0, 1}, {0, 1, 2, 0, 1, 2, 0, 1},
        {0, 1, 2, 3, 0, 1, 2, 3}, {0, 1, 2, 3, 4, 0, 1, 2}, {0, 1, 2, 3, 4, 5, 0, 1}, {0, 1, 2, 3, 4, 5, 6, 0},
    };
    static constexpr std::uint8_t kStep[8] = {0, 8, 8, 6, 8, 5, 6, 7};
    const std::uint8_t* from = out - distance;
    // Distances of 1, 2 and 4, a quarter of the copies of label items, fill the pattern at once.
    std::uint64_t pattern;
    if (distance == 4) {
        std::uint32_t unit;
        std::memcpy(&unit, from, 4);
        pattern = unit * 0x0000000100000001ull;
    } else if (distance == 1) {
        pattern = from[0] * 0x0101010101010101ull;
    } else if (distance == 2) {
        std::uint16_t unit;
        std::memcpy(&unit, from, 2);
        pattern = unit * 0x0001000100010001ull;
    } else {
        std::uint8_t bytes[8];
        for (int i = 0; i < 8; ++i)
            bytes[i] = from[kPatternIndex[distance][i]];
        std::memcpy(&pattern, bytes, 8);
    }
    for (std::size_t i = 0; i < count; i += kStep[distance])
        std::memcpy(out + i, &pattern, 8);
}

// Copies count bytes from distance back in the output. A copy may overlap the bytes it
// produces (distance 1 repeats the last byte count times). From a distance of 8 on, chunks of
// 8 read only bytes already written.
inline void CopyMatch(std::uint8_t* out, std::size_t distance, std::size_t count, std::size_t outRoom)
{
    const std::uint8_t* from = out - distance;
    if (count + 7 <= outRoom) {
        if (distance >= 8) {
            for (std::size_t i = 0; i < count; i += 8)
                Copy8(out + i, from + i);
            return;
        }
        CopyRepeating(out, distance, count);
        return;
    }
    for (std::size_t i = 0; i < count; ++i)
        out[i] = from[i];
}

// The same with room for kChunkSlack bytes past the copy. From a distance of 8 on, 8-byte
// chunks read only bytes already written; the first two go unconditionally (most copies are
// 16 bytes or less), the rest in pairs.
inline void CopyMatchInRoom(std::uint8_t* out, std::size_t distance, std::size_t count)
{
    const std::uint8_t* from = out - distance;
    if (distance >= 8) {
        Copy8(out, from);
        Copy8(out + 8, from + 8);
        for (std::size_t i = 16; i < count; i += 16) {
            Copy8(out + i, from + i);
            Copy8(out + i + 8, from + i + 8);
        }
        return;
    }
    CopyRepeating(out, distance, count);
}

// One control code: its own length, the literals that follow it, and the copy it makes.
struct Code {
    std::size_t length = 0;
    std::size_t literal = 0;
    std::size_t copy = 0;
    std::size_t distance = 0;
};

// The code at in, inLeft bytes from the end of the input; false when it runs past the end.
inline bool ReadCode(const std::uint8_t* in, std::size_t inLeft, Code& code)
{
    const std::uint32_t c = in[0];
    if (c < 0x80) {
        if (inLeft < 2)
            return false;
        const std::uint32_t b1 = in[1];
        code = {2, c & 3, ((c >> 2) & 7) + 3, ((c & 0x60) << 3) + b1 + 1};
    } else if (c < 0xC0) {
        if (inLeft < 3)
            return false;
        const std::uint32_t b1 = in[1];
        const std::uint32_t b2 = in[2];
        code = {3, b1 >> 6, (c & 0x3F) + 4, ((b1 & 0x3F) << 8) + b2 + 1};
    } else if (c < 0xE0) {
        if (inLeft < 4)
            return false;
        const std::uint32_t b1 = in[1];
        const std::uint32_t b2 = in[2];
        const std::uint32_t b3 = in[3];
        code = {4, c & 3, ((c & 0x0C) << 6) + b3 + 5, ((c & 0x10) << 12) + (b1 << 8) + b2 + 1};
    } else {
        code = {1, c < 0xFC ? ((c & 0x1F) + 1) * 4 : (c & 3), 0, 0};
    }
    return true;
}

} // namespace

namespace {

// Outputs up to this size, from blocks up to twice as long (room for any stream that does not
// pad itself out), are decoded through padded buffers of the thread (see DecodeCodes): the
// buffers stay small whatever a block states.
constexpr std::size_t kPaddedMost = 16384;
constexpr std::size_t kPaddedBlockMost = 2 * kPaddedMost;
constexpr std::size_t kPad = 32;

// Outputs longer than this are decoded through the codes' shapes (see DecodeCodes); about
// where the two ways of decoding break even on text.
constexpr std::size_t kShapedAbove = 16384;

bool GoesPadded(std::span<const std::uint8_t> block, std::size_t expectedSize)
{
    return expectedSize <= kPaddedMost && block.size() <= kPaddedBlockMost;
}

// Every code read the same way: its first byte picks how its fields sit in its first four
// bytes (read as one big-endian word), so that the loop need not branch on the code's form.
// A literal run or the end code reads as a copy of 0 bytes from distance 0.
struct CodeShape {
    std::uint32_t distance;      // added to the distance bits
    std::uint16_t distanceMask;  // the distance bits, after distanceShift
    std::uint16_t copy;          // added to the copy bits
    std::uint8_t length;         // the code's own bytes
    std::uint8_t literal;        // added to the literal bits
    std::uint8_t literalShift;
    std::uint8_t literalMask;
    std::uint8_t distanceShift;
    std::uint8_t copyMask;       // the copy bits are the word's lowest
    std::uint8_t unused[2];
};

// The four bytes at `at` as one value, the first the highest, as the codes' fields run.
inline std::uint32_t LoadBigEndian32(const std::uint8_t* at)
{
    return __builtin_bswap32(le::Load32(at));
}

constexpr CodeShape ShapeOf(std::uint32_t c)
{
    if (c < 0x80)
        return {((c & 0x60) << 3) + 1, 0xFF, static_cast<std::uint16_t>(((c >> 2) & 7) + 3), 2,
                static_cast<std::uint8_t>(c & 3), 0, 0, 16, 0, {}};
    if (c < 0xC0)
        return {1, 0x3FFF, static_cast<std::uint16_t>((c & 0x3F) + 4), 3, 0, 22, 3, 8, 0, {}};
    if (c < 0xE0)
        return {((c & 0x10) << 12) + 1, 0xFFFF, static_cast<std::uint16_t>(((c & 0x0C) << 6) + 5), 4,
                static_cast<std::uint8_t>(c & 3), 0, 0, 8, 0xFF, {}};
    if (c < 0xFC)
        return {0, 0, 0, 1, static_cast<std::uint8_t>(((c & 0x1F) + 1) * 4), 0, 0, 0, 0, {}};
    return {0, 0, 0, 1, static_cast<std::uint8_t>(c & 3), 0, 0, 0, 0, {}};
}

struct CodeShapes {
    CodeShape shape[256];
};

constexpr CodeShapes MakeShapes()
{
    CodeShapes shapes{};
    for (std::uint32_t c = 0; c < 256; ++c)
        shapes.shape[c] = ShapeOf(c);
    return shapes;
}

alignas(64) constexpr CodeShapes kShapes = MakeShapes();

// Below a distance of 16 a copy repeats its last `distance` bytes: 16 bytes of that pattern
// are gathered once and stored every (largest multiple of distance up to 16) bytes.
struct RepeatTables {
    std::uint8_t index[16][16];
    std::uint8_t step[16];
};

constexpr RepeatTables MakeRepeatTables()
{
    RepeatTables t{};
    for (int d = 0; d < 16; ++d) {
        for (int i = 0; i < 16; ++i)
            t.index[d][i] = static_cast<std::uint8_t>(d == 0 ? 0 : i % d);
        t.step[d] = static_cast<std::uint8_t>(d == 0 ? 16 : 16 - 16 % d);
    }
    return t;
}

alignas(64) constexpr RepeatTables kRepeat = MakeRepeatTables();

// Copies count bytes from distance back, in 16-byte chunks that may write up to 15 bytes past
// the copy. A distance of 0 comes with a count of 0 (a literal run or the end code).
inline void CopyMatchChunked(std::uint8_t* out, std::size_t distance, std::size_t count)
{
    const std::uint8_t* from = out - distance;
    if (distance >= 16) {
        Copy16(out, from);
        for (std::size_t i = 16; i < count; i += 16)
            Copy16(out + i, from + i);
        return;
    }
    std::uint8_t pattern[16];
    for (int i = 0; i < 16; ++i)
        pattern[i] = from[kRepeat.index[distance][i]];
    const std::size_t step = kRepeat.step[distance];
    for (std::size_t i = 0; i < count; i += step)
        std::memcpy(out + i, pattern, 16);
}

// The decode loop over the codes from in to inEnd into outStart to outEnd. Every code is
// checked against both ends exactly; what the chunked copies may touch past a run or copy
// is checked apart. With Padded the caller has made kPad bytes past both ends readable and
// writable, so every code takes the chunked way; else a code near an end takes the careful
// one, which touches nothing past its bytes.
//
// Shaped reads every code through its shape. That pays for long outputs, whose copies are
// long enough to hide the wait from one code to the next; in short ones each code waits on
// the one before, and a branch on the code's form (often foreseen) is quicker than the table.
template <bool Padded, bool Shaped>
bool DecodeCodes(const std::uint8_t* in, const std::uint8_t* const inEnd, std::uint8_t* const outStart,
                 std::uint8_t* const outEnd)
{
    static_assert(kPad >= kChunkSlack && !(Padded && Shaped));
    std::uint8_t* out = outStart;
    while (in < inEnd) {
        const auto inRoom = static_cast<std::size_t>(inEnd - in);
        const auto outRoom = static_cast<std::size_t>(outEnd - out);
        if constexpr (Shaped) {
            if (inRoom >= 4) {
                const CodeShape& shape = kShapes.shape[*in];
                const std::uint32_t word = LoadBigEndian32(in);
                const std::size_t length = shape.length;
                const std::size_t literal = shape.literal + ((word >> shape.literalShift) & shape.literalMask);
                const std::size_t copy = shape.copy + (word & shape.copyMask);
                const std::size_t distance = shape.distance + ((word >> shape.distanceShift) & shape.distanceMask);
                const bool fits =
                    length + literal + kChunkSlack <= inRoom && literal + copy + kChunkSlack <= outRoom;
                if (fits && distance <= static_cast<std::size_t>(out - outStart) + literal) {
                    in += length;
                    Copy16(out, in);
                    for (std::size_t i = 16; i < literal; i += 16)
                        Copy16(out + i, in + i);
                    in += literal;
                    out += literal;
                    CopyMatchChunked(out, distance, copy);
                    out += copy;
                    continue;
                }
            }
        } else if (Padded || inRoom >= kChunkSlack) {
            // Unpadded, a code of up to 4 bytes and an 8-byte literal chunk after it must lie
            // within the input.
            const std::uint32_t c = *in;
            if (c < 0xE0) {
                // The two- and three-byte codes are three codes in four. Which of them comes
                // next is a coin toss, so their fields are selected rather than branched on:
                // at most 3 literals, a copy of 3 to 67 bytes. The four-byte code is rare.
                const std::uint32_t b1 = in[1];
                const std::uint32_t b2 = in[2];
                std::size_t length;
                std::size_t literal;
                std::size_t copy;
                std::size_t distance;
                if (c < 0xC0) {
                    const bool three = c >= 0x80;
                    length = three ? 3 : 2;
                    literal = three ? b1 >> 6 : c & 3;
                    copy = three ? (c & 0x3F) + 4 : ((c >> 2) & 7) + 3;
                    distance = (three ? ((b1 & 0x3F) << 8) | b2 : ((c & 0x60) << 3) | b1) + 1;
                } else {
                    length = 4;
                    literal = c & 3;
                    copy = ((c & 0x0C) << 6) + in[3] + 5;
                    distance = ((c & 0x10) << 12) + (b1 << 8) + b2 + 1;
                }
                const bool fits = Padded ? length + literal <= inRoom && literal + copy <= outRoom
                                         : literal + copy + kChunkSlack <= outRoom;
                if (fits) {
                    Copy8(out, in + length);
                    in += length + literal;
                    out += literal;
                    if (distance > static_cast<std::size_t>(out - outStart))
                        return false;
                    CopyMatchInRoom(out, distance, copy);
                    out += copy;
                    continue;
                }
            } else {
                // A literal run of 4 to 112 bytes, or the end code with 0 to 3, in 16-byte chunks.
                const std::size_t literal = c >= 0xFC ? c & 3 : ((c & 0x1F) + 1) * 4;
                const bool fits = Padded ? literal < inRoom && literal <= outRoom
                                         : literal + 1 + kChunkSlack <= inRoom && literal + kChunkSlack <= outRoom;
                if (fits) {
                    ++in;
                    std::size_t i = 0;
                    do {
                        Copy16(out + i, in + i);
                        i += 16;
                    } while (i < literal);
                    in += literal;
                    out += literal;
                    continue;
                }
            }
        }
        // The careful way, for the codes near an end and for every malformed one.
        Code code;
        if (!ReadCode(in, inRoom, code))
            return false;
        in += code.length;
        const std::size_t literal = code.literal;
        const std::size_t copy = code.copy;
        const std::size_t distance = code.distance;
        const std::size_t literalRoom = inRoom - code.length;
        if (literal > literalRoom || literal > outRoom)
            return false;
        CopyLiteral(out, in, literal, literalRoom, outRoom);
        in += literal;
        out += literal;

        if (copy == 0)
            continue;
        const auto copyRoom = outRoom - literal;
        if (copy > copyRoom || distance > static_cast<std::size_t>(out - outStart))
            return false;
        CopyMatch(out, distance, copy, copyRoom);
        out += copy;
    }
    return in == inEnd && out == outEnd;
}

// Decodes a block that GoesPadded into the thread's padded output buffer, the block first
// copied to a padded input buffer: the bytes past the ends are the buffers' own. The decoded
// bytes stay there until the thread's next decode.
const std::uint8_t* DecodePadded(std::span<const std::uint8_t> block, std::size_t expectedSize)
{
    if (block.size() < kRefPackHeaderSize)
        return nullptr;
    thread_local std::vector<std::uint8_t> input;
    thread_local std::vector<std::uint8_t> output(kPaddedMost + kPad);
    const std::size_t codes = block.size() - kRefPackHeaderSize;
    if (input.size() < codes + kPad)
        input.resize(codes + kPad);
    if (codes != 0)
        std::memcpy(input.data(), block.data() + kRefPackHeaderSize, codes);
    if (!DecodeCodes<true, false>(input.data(), input.data() + codes, output.data(), output.data() + expectedSize))
        return nullptr;
    return output.data();
}

} // namespace

bool DecodeRefPack(std::span<const std::uint8_t> block, std::span<std::uint8_t> output)
{
    if (block.size() < kRefPackHeaderSize)
        return false;
    const std::uint8_t* const in = block.data() + kRefPackHeaderSize;
    const std::uint8_t* const inEnd = block.data() + block.size();
    if (output.size() <= kShapedAbove)
        return DecodeCodes<false, false>(in, inEnd, output.data(), output.data() + output.size());
    return DecodeCodes<false, true>(in, inEnd, output.data(), output.data() + output.size());
}

std::optional<std::size_t> DecodeRefPackPrefix(std::span<const std::uint8_t> block, std::span<std::uint8_t> output)
{
    if (block.size() < kRefPackHeaderSize)
        return std::nullopt;
    const std::size_t wanted = std::min<std::size_t>(output.size(), RefPackUnpackedSize(block));
    std::size_t in = kRefPackHeaderSize;
    std::size_t out = 0;
    while (out < wanted) {
        Code code;
        if (in >= block.size() || !ReadCode(block.data() + in, block.size() - in, code))
            return std::nullopt; // the stream ends before the bytes its header states
        in += code.length;
        if (code.literal > block.size() - in)
            return std::nullopt;
        const std::size_t literal = std::min(code.literal, wanted - out);
        if (literal != 0)
            std::memcpy(output.data() + out, block.data() + in, literal);
        in += code.literal;
        out += literal;
        if (code.copy == 0 || out == wanted)
            continue;
        if (code.distance > out)
            return std::nullopt;
        // Byte by byte: a copy may repeat the bytes it is making.
        const std::size_t copy = std::min(code.copy, wanted - out);
        for (std::size_t i = 0; i < copy; ++i, ++out)
            output[out] = output[out - code.distance];
    }
    return wanted;
}

std::optional<std::vector<std::uint8_t>> DecompressRefPack(std::span<const std::uint8_t> block,
                                                           std::uint32_t expectedSize)
{
    if (GoesPadded(block, expectedSize)) {
        const std::uint8_t* decoded = DecodePadded(block, expectedSize);
        if (!decoded)
            return std::nullopt;
        return std::vector<std::uint8_t>(decoded, decoded + expectedSize);
    }
    std::vector<std::uint8_t> output(expectedSize);
    if (!DecodeRefPack(block, output))
        return std::nullopt;
    return output;
}

namespace {
std::atomic<std::uint64_t> g_blocksDecoded{0};
} // namespace

std::uint64_t RefPackBlocksDecoded()
{
    return g_blocksDecoded.load(std::memory_order_relaxed);
}

bool DecompressRefPackInto(std::span<const std::uint8_t> block, std::uint32_t expectedSize, ItemBytes& output)
{
    g_blocksDecoded.fetch_add(1, std::memory_order_relaxed);
    if (GoesPadded(block, expectedSize)) {
        const std::uint8_t* decoded = DecodePadded(block, expectedSize);
        if (!decoded) {
            output.clear();
            return false;
        }
        output.assign(decoded, decoded + expectedSize);
        return true;
    }
    output.resize(expectedSize);
    if (DecodeRefPack(block, output))
        return true;
    output.clear();
    return false;
}

bool UnpackBlock(std::vector<std::uint8_t>& block, bool unpack, std::uint32_t& outSize)
{
    if (block.empty()) {
        outSize = 0;
        return false;
    }
    outSize = static_cast<std::uint32_t>(block.size());
    if (!IsRefPackCompressed(block))
        return true;
    outSize = RefPackUnpackedSize(block);
    if (!unpack)
        return true;
    auto decoded = DecompressRefPack(block, outSize);
    if (!decoded) {
        block.clear();
        block.shrink_to_fit();
        return false;
    }
    block = std::move(*decoded);
    return true;
}
