#pragma once
// Small byte helpers that many tests share.

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace testsupport {

// n bytes counting up from `from` (wrapping), so that every byte of a block is told apart.
inline std::vector<std::uint8_t> Count(std::size_t n, std::uint8_t from = 1)
{
    std::vector<std::uint8_t> bytes(n);
    for (std::size_t i = 0; i < n; ++i)
        bytes[i] = static_cast<std::uint8_t>(from + i);
    return bytes;
}

// The whole file; empty when it cannot be read.
inline std::vector<std::uint8_t> ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A digest of bytes (FNV-1a, 64 bits): a test pins a written file's bytes with it.
inline std::uint64_t Fnv1a(const std::vector<std::uint8_t>& bytes)
{
    std::uint64_t hash = 0xCBF29CE484222325ull;
    for (const std::uint8_t b : bytes)
        hash = (hash ^ b) * 0x100000001B3ull;
    return hash;
}

} // namespace testsupport
