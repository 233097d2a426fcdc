#pragma once
// Inputs that RefPack tests, benchmarks and the fuzz seeds share: text-like bytes from a
// fixed seed, and the compressed items of a real package.

#include <cstdint>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "core/format/RefPack.h"
#include "tests/support/Corpus.h"

namespace testsupport {

// Words of a small vocabulary and numbers, separated by spaces and line ends: the shape of
// the strings and scripts that packages hold, with matches near and far.
inline std::vector<std::uint8_t> TextLike(std::size_t size, std::uint32_t seed)
{
    static const char* const kWords[] = {
        "the",    "sim",   "object", "lot",      "house",  "guard", "return", "true",     "false",
        "init",   "main",  "param",  "local",    "temp",   "const", "global", "semi",     "private",
        "stack",  "call",  "goto",   "neighbor", "career", "skill", "motive", "interact", "animate",
        "expand", "label", "string", "tree",     "node",   "value", "count",  "table",    "resource"};
    std::mt19937 random(seed);
    std::string text;
    text.reserve(size + 16);
    while (text.size() < size) {
        if (random() % 5 == 0)
            text += std::to_string(random() % 100000);
        else
            text += kWords[random() % std::size(kWords)];
        text += random() % 12 == 0 ? '\n' : ' ';
    }
    return std::vector<std::uint8_t>(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(size));
}

// The corpus packages that store items RefPack-compressed; the label packages hold most of
// them, some 29,000 items of a few hundred bytes.
inline constexpr const char* kCompressedCorpusPackages[] = {
    "index71-compressed.package", "index72-compressed.package", "labels-globals.package",
    "labels-semiglobals.package", "labels-private.package"};

// The items of a package file that are stored RefPack-compressed, as views into the file.
inline std::vector<std::span<const std::uint8_t>> CompressedItems(const std::vector<std::uint8_t>& file)
{
    std::vector<std::span<const std::uint8_t>> blocks;
    for (const auto& entry : ReadCorpusIndex(file)) {
        if (std::uint64_t{entry.offset} + entry.size > file.size())
            continue;
        const std::span<const std::uint8_t> block(file.data() + entry.offset, entry.size);
        if (IsRefPackCompressed(block))
            blocks.push_back(block);
    }
    return blocks;
}

} // namespace testsupport
