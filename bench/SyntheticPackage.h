#pragma once
// Large synthetic packages for benchmarks, written in 1 MiB pieces so that making one does
// not itself take the memory that a benchmark measures.

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace benchsupport {

struct EntryKey {
    std::uint32_t type;
    std::uint32_t group;
};

// count items of itemSize bytes each (type and group from keyOf, by default BHAV in group
// 0x7F000001; instances from 0x1000), the index of 24-byte entries ending the file. False
// when the file cannot be written.
inline bool WriteSyntheticPackage(const std::string& path, std::uint32_t count, std::uint32_t itemSize,
                                  EntryKey (*keyOf)(std::uint32_t) = nullptr)
{
    auto put = [](std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t value) {
        std::memcpy(bytes.data() + at, &value, 4);
    };
    const std::uint64_t indexOffset = 96 + std::uint64_t{count} * itemSize;
    std::vector<std::uint8_t> header(96, 0);
    std::memcpy(header.data(), "DBPF", 4);
    put(header, 0x04, 1);
    put(header, 0x08, 1);
    put(header, 0x20, 7);
    put(header, 0x24, count);
    put(header, 0x28, static_cast<std::uint32_t>(indexOffset));
    put(header, 0x2C, count * 24);
    put(header, 0x3C, 2);
    std::vector<std::uint8_t> index(std::size_t{count} * 24, 0);
    for (std::uint32_t i = 0; i < count; ++i) {
        const EntryKey key = keyOf ? keyOf(i) : EntryKey{0x42484156, 0x7F000001};
        put(index, std::size_t{i} * 24, key.type);
        put(index, std::size_t{i} * 24 + 4, key.group);
        put(index, std::size_t{i} * 24 + 8, 0x1000 + i);
        put(index, std::size_t{i} * 24 + 16, static_cast<std::uint32_t>(96 + std::uint64_t{i} * itemSize));
        put(index, std::size_t{i} * 24 + 20, itemSize);
    }
    const int fd = ::open(path.c_str(), O_CREAT | O_TRUNC | O_WRONLY, 0644);
    if (fd < 0)
        return false;
    bool ok = ::write(fd, header.data(), header.size()) == 96;
    std::vector<std::uint8_t> chunk(1 << 20);
    for (std::size_t i = 0; i < chunk.size(); ++i)
        chunk[i] = static_cast<std::uint8_t>(i * 31 + 7);
    for (std::uint64_t left = indexOffset - 96; ok && left > 0;) {
        const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(left, chunk.size()));
        ok = ::write(fd, chunk.data(), n) == static_cast<ssize_t>(n);
        left -= n;
    }
    ok = ok && ::write(fd, index.data(), index.size()) == static_cast<ssize_t>(index.size());
    return ::close(fd) == 0 && ok;
}

} // namespace benchsupport
