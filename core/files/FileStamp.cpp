/*
 * Turns what stat reports into a FileStamp, the path form handing its status to the other.
 */
#include "core/files/FileStamp.h"

#include <sys/stat.h>

std::optional<FileStamp> StampOf(const std::string& path)
{
    struct stat status {};
    if (path.empty() || ::stat(path.c_str(), &status) != 0)
        return std::nullopt;
    return StampOf(status);
}

FileStamp StampOf(const struct stat& status)
{
    // Seconds become nanoseconds: 2 s and 5 ns give 2000000005.
    return FileStamp{static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino),
                     static_cast<std::uint64_t>(status.st_size),
                     std::int64_t{status.st_mtim.tv_sec} * 1000000000 + status.st_mtim.tv_nsec};
}
