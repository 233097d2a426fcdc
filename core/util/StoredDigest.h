#pragma once
// A digest of bytes as a file stores them: what a writer compares with the file before it
// writes over, removes or copies what the program read there.
//
// Two polynomial hashes of the bytes over the prime 2^61 - 1, at two points this process draws
// at random when it starts and never shows, with the bytes' length. Bytes another program wrote
// pass for the ones read only if they make both polynomials agree at points it cannot know: by
// chance at most (length / 2^61)^2, and no better on purpose (a digest of 64 bits with a fixed
// seed is easily made to collide). Unlike a cryptographic hash the digest of a range within a
// run of bytes follows from the run's marks and the range's two ends (RunDigests), so entries
// that each name much of one block cost the block once, not once each.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <utility>
#include <vector>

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
    // The digest of a's bytes followed by b's, from the two digests alone: a file written from
    // pieces is digested from its pieces' digests. Unknown when either is.
    static StoredDigest Joined(const StoredDigest& a, const StoredDigest& b);

    // The digest of bytes taken in pieces, in order: equal to Of of the pieces joined, for bytes
    // too many to hold at once (a file's range read through a buffer).
    class Stream {
    public:
        void Add(std::span<const std::uint8_t> bytes);
        StoredDigest Digest() const { return Make(m_sums, m_length); }

    private:
        std::array<std::uint64_t, 2> m_sums{};
        std::uint64_t m_length = 0;
    };

private:
    friend class RunDigests;
    // Each polynomial's value over the bytes so far.
    using Sums = std::array<std::uint64_t, 2>;
    static void Continue(Sums& sums, std::span<const std::uint8_t> bytes);
    static StoredDigest Make(const Sums& sums, std::uint64_t length);

    Sums m_sums{};
    std::uint64_t m_length = 0;
    bool m_known = false;
};

// The digests of ranges within one run of bytes (the stored bytes that overlapping entries
// name): the run is read through once, keeping each polynomial's value every 4 KiB, and a
// range's digest then costs the bytes between its ends and the marks before them. Each
// digest equals StoredDigest::Of of the range's bytes.
class RunDigests {
public:
    // The run's bytes from an offset within it; false when they cannot be read.
    using Read = std::function<bool(std::uint64_t offset, std::span<std::uint8_t> bytes)>;
    // Over bytes the caller keeps for as long as it asks.
    explicit RunDigests(std::span<const std::uint8_t> bytes);
    // Over a run of size bytes read through read, which must stay callable; none when the run
    // cannot be read.
    static std::optional<RunDigests> ReadThrough(std::uint64_t size, Read read);

    // The digest of the range at offset within the run; none when it does not lie in the run or
    // its ends cannot be read.
    std::optional<StoredDigest> Within(std::uint64_t offset, std::uint64_t size) const;

    static constexpr std::uint64_t kMarkEvery = 4096;

private:
    RunDigests() = default;
    bool ReadAt(std::uint64_t offset, std::span<std::uint8_t> bytes) const;
    std::optional<StoredDigest::Sums> SumsTo(std::uint64_t end) const;

    std::span<const std::uint8_t> m_bytes;
    Read m_read;
    std::uint64_t m_size = 0;
    std::vector<StoredDigest::Sums> m_marks; // the sums of the first k * kMarkEvery bytes
};

// Digests of the bytes one write stores, each taken once for bytes held at one place: rows that
// share one buffer (entries naming one block) cost one digest, not one each. Only for the span of
// one write, while every buffer it was given stays where it is.
class WrittenDigests {
public:
    // heldAt: where the bytes are held, when they are a copy of bytes held elsewhere that others
    // were copied from too; by default the bytes' own place.
    const StoredDigest& Of(std::span<const std::uint8_t> bytes, const void* heldAt = nullptr);
    // The digest of the bytes at offset within a run of bytes that rows share (bytes that
    // overlap): the run is digested once for every range within it.
    const StoredDigest& Within(std::span<const std::uint8_t> run, std::size_t offset, std::size_t size);
    std::size_t Taken() const { return m_digests.size(); }

private:
    std::map<std::pair<const void*, std::size_t>, StoredDigest> m_digests;
    std::map<std::pair<const void*, std::size_t>, RunDigests> m_runs;
};
