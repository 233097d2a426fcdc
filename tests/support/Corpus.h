#pragma once
// Access to the real packages of the folder named by MORVEK_CORPUS, for conformance tests
// and benchmarks, with a minimal index walk of their own (it shares nothing with the
// program's package reader, which it is there to check).

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace testsupport {

inline std::optional<std::string> CorpusPath(const std::string& name)
{
    const char* folder = std::getenv("MORVEK_CORPUS");
    if (!folder || !*folder)
        return std::nullopt;
    return std::string(folder) + "/" + name;
}

inline std::vector<std::uint8_t> ReadWholeFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct CorpusEntry {
    std::uint32_t type = 0, group = 0, instance = 0, instanceHigh = 0, offset = 0, size = 0;
};

// The entries of a DBPF file's index; empty when the index does not lie inside the file.
inline std::vector<CorpusEntry> ReadCorpusIndex(const std::vector<std::uint8_t>& file)
{
    auto dword = [&](std::size_t at) {
        return static_cast<std::uint32_t>(file[at]) | (static_cast<std::uint32_t>(file[at + 1]) << 8) |
               (static_cast<std::uint32_t>(file[at + 2]) << 16) | (static_cast<std::uint32_t>(file[at + 3]) << 24);
    };
    if (file.size() < 96)
        return {};
    const std::uint32_t count = dword(0x24);
    const std::uint64_t offset = dword(0x28);
    const std::uint32_t minor = dword(0x3C);
    const std::size_t entrySize = minor >= 2 ? 24 : 20;
    if (offset + std::uint64_t{count} * entrySize > file.size())
        return {};
    std::vector<CorpusEntry> entries;
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::size_t at = static_cast<std::size_t>(offset) + i * entrySize;
        CorpusEntry e;
        e.type = dword(at);
        e.group = dword(at + 4);
        e.instance = dword(at + 8);
        std::size_t next = at + 12;
        if (entrySize == 24) {
            e.instanceHigh = dword(next);
            next += 4;
        }
        e.offset = dword(next);
        e.size = dword(next + 4);
        entries.push_back(e);
    }
    return entries;
}

} // namespace testsupport
