#pragma once
// Writes a package file from pieces — bytes held in memory and ranges of an existing file,
// which are streamed, not loaded — into a temporary file beside the target, and only when
// every piece is written puts it in the target's place. On any failure the target is left
// exactly as it was and the reason is thrown as a platform::FileError for the caller's
// guarded block to show.

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

class PackageRewriter {
public:
    // Fills the span with the bytes at offset of a source file; false when it cannot.
    using RangeReader = std::function<bool(std::uint64_t offset, std::span<std::uint8_t> bytes)>;

    explicit PackageRewriter(std::string target) : m_target(std::move(target)) {}

    void AddBytes(std::vector<std::uint8_t> bytes);
    void AddFileRange(RangeReader reader, std::uint64_t offset, std::uint64_t length);
    std::uint64_t Size() const { return m_size; }

    // Writes and replaces the target; throws platform::FileError when anything fails.
    void Commit();

    // For tests: asked before each write with the bytes written so far; false makes that
    // write fail as a full disk would.
    using FaultHook = std::function<bool(std::uint64_t written)>;
    static void SetFaultHookForTests(FaultHook hook);

private:
    struct Piece {
        std::vector<std::uint8_t> bytes;
        RangeReader reader; // set for a range of a file
        std::uint64_t offset = 0;
        std::uint64_t length = 0;
    };
    std::string m_target;
    std::vector<Piece> m_pieces;
    std::uint64_t m_size = 0;
};
