#pragma once
// Reads at an offset of an open file, by its system handle: the file position is left alone,
// so that threads sharing one handle never disturb each other.

#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <span>

namespace fileio {

// Fills the span from offset; false when the bytes are not all there. errno then says why,
// or is 0 when the file simply ended.
inline bool ReadFully(int fd, std::uint64_t offset, std::span<std::uint8_t> bytes)
{
    errno = 0;
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t got = ::pread(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(offset + done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        done += static_cast<std::size_t>(got);
    }
    return true;
}

} // namespace fileio
