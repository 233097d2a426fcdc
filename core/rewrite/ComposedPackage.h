#pragma once
// A whole package as a writer is about to write it, before any byte is written: its header,
// its entries in index order, and its data area as a run of pieces — ranges of open files
// and bytes in memory. The CLST rebuild looks at it and changes its directory in it, and
// then it is written in one replace, the index of 24-byte entries ending the file.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "core/format/DbpfFormat.h"
#include "core/rewrite/WriteBasis.h"

class ComposedPackage {
public:
    // The header as read (its count, index place and size are set when written), and the
    // smallest index minor version of the packages the data comes from: it says how the
    // records of their CLST directories are laid out. readFrom: what the write relies on in
    // each package it was composed from (WriteBasis); the commit checks it against the target.
    ComposedPackage(std::span<const std::uint8_t> header, std::uint32_t sourceMinorVersion,
                    std::vector<WriteBasis> readFrom);
    // A whole-package image (header, data, index of 24-byte entries ending it); none when the
    // image is not laid out so.
    static std::optional<ComposedPackage> FromImage(std::vector<std::uint8_t> image, std::vector<WriteBasis> readFrom);

    void AddData(int fd, std::uint64_t offset, std::uint64_t length);
    void AddData(std::vector<std::uint8_t> bytes);
    std::vector<tagBASICITEMSTRUCT>& Entries() { return m_entries; }
    const std::vector<tagBASICITEMSTRUCT>& Entries() const { return m_entries; }
    std::uint32_t SourceMinorVersion() const { return m_sourceMinor; }
    // Where the data area ends: 96 + the length of every piece.
    std::uint64_t DataEnd() const { return dbpf::kHeaderSize + m_dataLength; }

    // Fills the span from the data area at a file offset; false when the bytes are not all in
    // it or cannot be read.
    bool Read(std::uint64_t offset, std::span<std::uint8_t> bytes) const;
    // Keeps only these ranges of the data area (file offsets, sorted, not overlapping), in order.
    void KeepOnly(const std::vector<std::pair<std::uint64_t, std::uint64_t>>& ranges);

    // The header as it will be written: entry count, index offset and size, minor version 2,
    // and no hole index.
    std::vector<std::uint8_t> Header() const;
    // Writes the file; throws PackException when it would be no package our reader opens or
    // when what it was composed from changed in the target since it was read (CheckBeforeWriting
    // before anything is written, unless its writer checked it already, and CheckAtReplace at
    // the replace), and
    // platform::FileError when the write fails (the target is then left as it was).
    void Commit(const std::string& target);

private:
    struct Piece {
        std::vector<std::uint8_t> bytes;
        int fd = -1; // a range of a file
        std::uint64_t offset = 0;
        std::uint64_t length = 0;
    };
    std::vector<std::uint8_t> IndexBytes() const;
    // Those fields set over another header's bytes.
    std::vector<std::uint8_t> HeaderOver(std::vector<std::uint8_t> header) const;
    // The piece that holds the file offset: the first one before the data area, the last past it.
    std::size_t PieceAt(std::uint64_t offset) const;

    std::vector<std::uint8_t> m_header;
    std::uint32_t m_sourceMinor;
    std::vector<Piece> m_pieces;
    std::vector<std::uint64_t> m_starts; // the file offset where each piece begins
    std::uint64_t m_dataLength = 0;
    std::vector<tagBASICITEMSTRUCT> m_entries;
    std::vector<WriteBasis> m_readFrom;
};
