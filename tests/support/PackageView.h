#pragma once
// A package file as it lies on disk, read without the program's reader: its header fields,
// its index entries and each entry's stored bytes. Tests compare what a writer wrote with it.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/Corpus.h"
#include "tests/support/TestBytes.h"

namespace testsupport {

inline std::uint32_t Dword(const std::vector<std::uint8_t>& bytes, std::size_t at)
{
    return static_cast<std::uint32_t>(bytes[at]) | (static_cast<std::uint32_t>(bytes[at + 1]) << 8) |
           (static_cast<std::uint32_t>(bytes[at + 2]) << 16) | (static_cast<std::uint32_t>(bytes[at + 3]) << 24);
}

inline void Put32(std::vector<std::uint8_t>& bytes, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

struct PackageView {
    std::vector<std::uint8_t> file;
    std::vector<CorpusEntry> entries;
    std::uint32_t count = 0, indexOffset = 0, indexSize = 0, minor = 0;

    explicit PackageView(const std::string& path) : PackageView(ReadWholeFile(path)) {}
    explicit PackageView(std::vector<std::uint8_t> bytes) : file(std::move(bytes))
    {
        if (file.size() < 96)
            return;
        count = Dword(file, 0x24);
        indexOffset = Dword(file, 0x28);
        indexSize = Dword(file, 0x2C);
        minor = Dword(file, 0x3C);
        entries = ReadCorpusIndex(file);
    }
    std::vector<std::uint8_t> Stored(const CorpusEntry& e) const
    {
        if (std::uint64_t{e.offset} + e.size > file.size())
            return {};
        return std::vector<std::uint8_t>(file.begin() + e.offset, file.begin() + e.offset + e.size);
    }
    std::vector<std::uint8_t> Stored(std::size_t entry) const { return Stored(entries.at(entry)); }
};

} // namespace testsupport
