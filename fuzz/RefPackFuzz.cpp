// Feeds any bytes to the RefPack decoder as a compressed block and checks its answers
// against a plain reference decoder written straight from the format's table: a stream
// decodes to the same bytes in both, or fails in both. The sanitizers catch any read or
// write outside the buffers.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <span>
#include <vector>

#include "core/format/RefPack.h"

namespace {

std::optional<std::vector<std::uint8_t>> ReferenceDecode(std::span<const std::uint8_t> block, std::uint32_t expected)
{
    if (block.size() < 9)
        return std::nullopt;
    std::vector<std::uint8_t> out;
    std::size_t in = 9;
    auto need = [&](std::size_t n) { return in + n <= block.size(); };
    while (in < block.size()) {
        const std::uint32_t c = block[in];
        std::uint32_t literal = 0, copy = 0, distance = 0;
        if (c <= 0x7F) {
            if (!need(2)) return std::nullopt;
            const std::uint32_t b1 = block[in + 1];
            literal = c & 3; copy = ((c >> 2) & 7) + 3; distance = ((c & 0x60) << 3) + b1 + 1;
            in += 2;
        } else if (c <= 0xBF) {
            if (!need(3)) return std::nullopt;
            const std::uint32_t b1 = block[in + 1], b2 = block[in + 2];
            literal = b1 >> 6; copy = (c & 0x3F) + 4; distance = ((b1 & 0x3F) << 8) + b2 + 1;
            in += 3;
        } else if (c <= 0xDF) {
            if (!need(4)) return std::nullopt;
            const std::uint32_t b1 = block[in + 1], b2 = block[in + 2], b3 = block[in + 3];
            literal = c & 3; copy = ((c & 0x0C) << 6) + b3 + 5; distance = ((c & 0x10) << 12) + (b1 << 8) + b2 + 1;
            in += 4;
        } else if (c <= 0xFB) {
            literal = ((c & 0x1F) + 1) * 4;
            in += 1;
        } else {
            literal = c & 3;
            in += 1;
        }
        if (!need(literal) || out.size() + literal > expected) return std::nullopt;
        for (std::uint32_t i = 0; i < literal; ++i) out.push_back(block[in++]);
        if (out.size() + copy > expected || (copy && distance > out.size())) return std::nullopt;
        for (std::uint32_t i = 0; i < copy; ++i) out.push_back(out[out.size() - distance]);
    }
    if (out.size() != expected) return std::nullopt;
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::span<const std::uint8_t> block(data, size);
    // The stated size, kept small enough for the fuzzer's memory limit.
    const std::uint32_t expected = RefPackUnpackedSize(block) & 0x3FFFFu;
    const auto decoded = DecompressRefPack(block, expected);
    const auto reference = ReferenceDecode(block, expected);
    if (decoded != reference)
        std::abort();
    // Small outputs go through padded buffers, a caller's buffer is decoded in place: both
    // ways give the same answer.
    std::vector<std::uint8_t> inPlace(expected);
    const bool inPlaceDecoded = DecodeRefPack(block, inPlace);
    if (inPlaceDecoded != reference.has_value() || (reference && inPlace != *reference))
        std::abort();
    // The prefix of a name gives the first bytes of what decodes whole, and never more than
    // the room it has.
    std::uint8_t prefix[64];
    const auto made = DecodeRefPackPrefix(block, prefix);
    if (made && *made > sizeof(prefix))
        std::abort();
    if (reference && expected == RefPackUnpackedSize(block)) {
        const std::size_t wanted = std::min<std::size_t>(sizeof(prefix), reference->size());
        if (!made || *made != wanted || !std::equal(prefix, prefix + wanted, reference->begin()))
            std::abort();
    }
    if (IsRefPackCompressed(block) && (block.size() < 10 || block[4] != 0x10 || block[5] != 0xFB))
        std::abort();
    return 0;
}
