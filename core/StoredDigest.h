#pragma once
// A digest of bytes as a file stores them: what a writer compares with the file before it
// writes over, removes or copies what the program read there. BLAKE2b-256, so that bytes
// another program wrote cannot pass for the ones read, by chance or on purpose; a digest of
// 64 bits is easily made to collide.

#include <array>
#include <cstdint>
#include <span>

class StoredDigest {
public:
    // None: the bytes were not read from a file.
    StoredDigest() = default;
    static StoredDigest Of(std::span<const std::uint8_t> stored);
    bool Known() const { return m_known; }
    bool operator==(const StoredDigest&) const = default;

private:
    std::array<std::uint8_t, 32> m_bytes{};
    bool m_known = false;
};
