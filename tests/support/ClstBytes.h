#pragma once
// CLST directories without the program's decoder: written from their layout (20-byte
// records, or 16-byte ones without the instance-high), read back, and checked against what a
// package file really stores compressed.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "core/format/RefPack.h"
#include "resources/PackNodeCLST.h"
#include "tests/support/PackageView.h"

namespace testsupport {

inline std::vector<std::uint8_t> ClstDirectoryBytes(const std::vector<ClstEntry>& entries, std::uint32_t recordSize)
{
    std::vector<std::uint8_t> bytes;
    for (const auto& e : entries) {
        Put32(bytes, e.type);
        Put32(bytes, e.group);
        Put32(bytes, e.instance);
        if (recordSize == 20)
            Put32(bytes, e.instanceHigh);
        Put32(bytes, e.unpackedSize);
    }
    return bytes;
}

inline std::vector<ClstEntry> ReadDirectory(const std::vector<std::uint8_t>& bytes, std::uint32_t recordSize)
{
    std::vector<ClstEntry> entries;
    for (std::size_t at = 0; at + recordSize <= bytes.size(); at += recordSize) {
        if (recordSize == 20)
            entries.push_back({Dword(bytes, at), Dword(bytes, at + 4), Dword(bytes, at + 8), Dword(bytes, at + 12),
                               Dword(bytes, at + 16)});
        else
            entries.push_back({Dword(bytes, at), Dword(bytes, at + 4), Dword(bytes, at + 8), 0, Dword(bytes, at + 12)});
    }
    return entries;
}

// A package file as it lies on disk, with its directories told apart from its other items.
struct ClstFileView : PackageView {
    using PackageView::PackageView;
    std::vector<CorpusEntry> Directories() const
    {
        std::vector<CorpusEntry> found;
        for (const auto& e : entries)
            if (e.type == clst::kType)
                found.push_back(e);
        return found;
    }
    std::vector<CorpusEntry> Others() const
    {
        std::vector<CorpusEntry> found;
        for (const auto& e : entries)
            if (e.type != clst::kType)
                found.push_back(e);
        return found;
    }
    // The truth a directory must tell: the items whose stored bytes are compressed.
    std::vector<ClstEntry> Compressed() const
    {
        std::vector<ClstEntry> found;
        for (const auto& e : Others()) {
            const std::vector<std::uint8_t> stored = Stored(e);
            if (IsRefPackCompressed(stored))
                found.push_back({e.type, e.group, e.instance, e.instanceHigh, RefPackUnpackedSize(stored)});
        }
        return found;
    }
};

// Every directory of the file names exactly the compressed items, in 20-byte records.
inline ::testing::AssertionResult DirectoriesTellTheTruth(const ClstFileView& view)
{
    const auto truth = view.Compressed();
    for (const auto& d : view.Directories()) {
        const std::vector<std::uint8_t> bytes = view.Stored(d);
        if (bytes.size() % 20 != 0)
            return ::testing::AssertionFailure() << "a directory of " << bytes.size() << " bytes";
        if (ReadDirectory(bytes, 20) != truth)
            return ::testing::AssertionFailure() << "a directory names " << bytes.size() / 20 << " items, "
                                                 << truth.size() << " are compressed";
    }
    if (view.Directories().empty() && !truth.empty())
        return ::testing::AssertionFailure() << "no directory for " << truth.size() << " compressed items";
    return ::testing::AssertionSuccess();
}

} // namespace testsupport
