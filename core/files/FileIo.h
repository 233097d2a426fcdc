#pragma once
// Reads at an offset of an open file, by its system handle: the file position is left alone,
// so that threads sharing one handle never disturb each other.

#include <unistd.h>

#include <cerrno>
#include <optional>
#include <vector>
#include <cstdint>
#include <span>
#include <string>

#include "core/util/StoredDigest.h"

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

// The digest of length bytes at offset of the open file, read through buffer; none when they
// cannot all be read (errno then says why, or is 0 when the file ended).
std::optional<StoredDigest> DigestOfRange(int fd, std::uint64_t offset, std::uint64_t length,
                                          std::vector<std::uint8_t>& buffer);

// A written file put in another's place. The name lasts through a power cut only once the
// folder that holds it is synced too; a write is not done before that.
struct RenameResult {
    int error = 0;         // the system's error number, or 0
    bool renamed = false;  // the new file took the name (even when the sync that followed failed)
};

// Renames fromName (in fromFolder) over toName (in toFolder) and syncs toFolder. The file's own
// bytes must be on the disk already.
RenameResult RenameSynced(int fromFolder, const char* fromName, int toFolder, const char* toName);
// The same by paths, syncing the file at from first.
RenameResult ReplaceFileSynced(const std::string& from, const std::string& to);

} // namespace fileio
