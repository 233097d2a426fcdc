#include "core/RefPack.h"

#include <algorithm>
#include <cstring>

#include "core/LittleEndian.h"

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

// Copies count bytes from distance back in the output. A copy may overlap the bytes it
// produces (distance 1 repeats the last byte count times). From a distance of 8 on, chunks of
// 8 read only bytes already written. Below 8 the copy repeats the last distance bytes: one
// 8-byte pattern of them is stored every (largest multiple of distance up to 8) bytes.
inline void CopyMatch(std::uint8_t* out, std::size_t distance, std::size_t count, std::size_t outRoom)
{
    const std::uint8_t* from = out - distance;
    if (count + 7 <= outRoom) {
        if (distance >= 8) {
            for (std::size_t i = 0; i < count; i += 8)
                Copy8(out + i, from + i);
            return;
        }
        static constexpr std::uint8_t kPatternIndex[8][8] = {
            {0, 0, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0, 0}, {0, 1, 0, 1, 0, 1, 0, 1}, {0, 1, 2, 0, 1, 2, 0, 1},
            {0, 1, 2, 3, 0, 1, 2, 3}, {0, 1, 2, 3, 4, 0, 1, 2}, {0, 1, 2, 3, 4, 5, 0, 1}, {0, 1, 2, 3, 4, 5, 6, 0},
        };
        static constexpr std::uint8_t kStep[8] = {0, 8, 8, 6, 8, 5, 6, 7};
        std::uint8_t pattern[8];
        for (int i = 0; i < 8; ++i)
            pattern[i] = from[kPatternIndex[distance][i]];
        for (std::size_t i = 0; i < count; i += kStep[distance])
            std::memcpy(out + i, pattern, 8);
        return;
    }
    for (std::size_t i = 0; i < count; ++i)
        out[i] = from[i];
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

bool DecodeRefPack(std::span<const std::uint8_t> block, std::span<std::uint8_t> output)
{
    if (block.size() < kRefPackHeaderSize)
        return false;
    const std::uint8_t* in = block.data() + kRefPackHeaderSize;
    const std::uint8_t* const inEnd = block.data() + block.size();
    std::uint8_t* out = output.data();
    std::uint8_t* const outStart = output.data();
    std::uint8_t* const outEnd = output.data() + output.size();

    while (in < inEnd) {
        const std::uint32_t c = *in;
        // The two-byte code is half of all codes. Away from the ends of the buffers it moves
        // its at most 3 literals and 10 copied bytes in fixed chunks, with no loop.
        if (c < 0x80 && inEnd - in >= 10 && outEnd - out >= 24) {
            const std::size_t literal = c & 3;
            const std::size_t copy = ((c >> 2) & 7) + 3;
            const std::size_t distance = ((c & 0x60) << 3) + in[1] + 1;
            Copy8(out, in + 2);
            in += 2 + literal;
            out += literal;
            if (distance > static_cast<std::size_t>(out - outStart))
                return false;
            if (distance >= 8) { // at most 10 bytes: two chunks, each reading only written bytes
                Copy8(out, out - distance);
                Copy8(out + 8, out - distance + 8);
            } else {
                CopyMatch(out, distance, copy, static_cast<std::size_t>(outEnd - out));
            }
            out += copy;
            continue;
        }
        // The three-byte code is a fifth of all codes: at most 3 literals and 67 copied bytes.
        if ((c & 0xC0) == 0x80 && inEnd - in >= 11 && outEnd - out >= 80) {
            const std::uint32_t b1 = in[1];
            const std::size_t literal = b1 >> 6;
            const std::size_t copy = (c & 0x3F) + 4;
            const std::size_t distance = ((b1 & 0x3F) << 8) + in[2] + 1;
            Copy8(out, in + 3);
            in += 3 + literal;
            out += literal;
            if (distance > static_cast<std::size_t>(out - outStart))
                return false;
            CopyMatch(out, distance, copy, static_cast<std::size_t>(outEnd - out));
            out += copy;
            continue;
        }
        Code code;
        if (!ReadCode(in, static_cast<std::size_t>(inEnd - in), code))
            return false;
        in += code.length;
        const std::size_t literal = code.literal;
        const std::size_t copy = code.copy;
        const std::size_t distance = code.distance;

        const auto inRoom = static_cast<std::size_t>(inEnd - in);
        const auto outRoom = static_cast<std::size_t>(outEnd - out);
        if (literal > inRoom || literal > outRoom)
            return false;
        CopyLiteral(out, in, literal, inRoom, outRoom);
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
    std::vector<std::uint8_t> output(expectedSize);
    if (!DecodeRefPack(block, output))
        return std::nullopt;
    return output;
}

bool DecompressRefPackInto(std::span<const std::uint8_t> block, std::uint32_t expectedSize, ItemBytes& output)
{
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
