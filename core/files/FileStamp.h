#pragma once
// Which version of a file stands at a path: its device and inode, size, and last-write time
// (nanoseconds since the epoch). The time alone misses a rewrite within the file system's clock
// tick; a file replaced by another program has another inode, and most changes another size.
// The writes (what stood at the target before a replace), the open package (whether its file
// changed since it was read) and the label packages the describer keeps all tell versions so.

#include <cstdint>
#include <optional>
#include <string>

struct FileStamp {
    std::uint64_t device = 0, inode = 0, size = 0;
    std::int64_t lastWrite = 0;
    bool operator==(const FileStamp&) const = default;
};

// The version at the path (a link followed); none when nothing can be looked at there.
std::optional<FileStamp> StampOf(const std::string& path);
struct stat;
// The version a status already read describes.
FileStamp StampOf(const struct stat& status);
