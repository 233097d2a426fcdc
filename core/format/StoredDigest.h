#pragma once
// A digest of bytes as a file stores them: what a writer compares with the file before it
// writes over, removes or copies what the program read there. BLAKE2b-256, so that bytes
// another program wrote cannot pass for the ones read, by chance or on purpose; a digest of
// 64 bits is easily made to collide.

#include <array>
#include <cstddef>
#include <map>
#include <utility>
#include <cstdint>
#include <span>

class StoredDigest {
public:
    // None: the bytes were not read from a file.
    StoredDigest() = default;
    static StoredDigest Of(std::span<const std::uint8_t> stored);
    // How many bytes this process has digested: what a command costs in digests can be counted
    // without timing it.
    static std::uint64_t BytesDigested();
    bool Known() const { return m_known; }
    bool operator==(const StoredDigest&) const = default;

private:
    std::array<std::uint8_t, 32> m_bytes{};
    bool m_known = false;
};

// Digests of the bytes one write stores, each taken once for bytes held at one place: rows that
// share one buffer (entries naming one block) cost one digest, not one each. Only for the span of
// one write, while every buffer it was given stays where it is.
class WrittenDigests {
public:
    // heldAt: where the bytes are held, when they are a copy of bytes held elsewhere that others
    // were copied from too; by default the bytes' own place.
    const StoredDigest& Of(std::span<const std::uint8_t> bytes, const void* heldAt = nullptr);
    std::size_t Taken() const { return m_digests.size(); }

private:
    std::map<std::pair<const void*, std::size_t>, StoredDigest> m_digests;
};
