#include "core/files/FileIo.h"

#include <fcntl.h>

#include <algorithm>
#include <string>

namespace fileio {

namespace {

int SyncAndClose(int fd)
{
    int error = ::fsync(fd) != 0 ? errno : 0;
    // A file system that cannot sync a folder (some network and user-space ones) gives no
    // other way to make the name last: the rename is all it offers.
    if (error == EINVAL)
        error = 0;
    ::close(fd);
    return error;
}

} // namespace

std::optional<StoredDigest> DigestOfRange(int fd, std::uint64_t offset, std::uint64_t length,
                                          std::vector<std::uint8_t>& buffer)
{
    StoredDigest::Stream digest;
    for (std::uint64_t done = 0; done < length;) {
        buffer.resize(static_cast<std::size_t>(std::min<std::uint64_t>(1 << 20, length - done)));
        if (!ReadFully(fd, offset + done, buffer))
            return std::nullopt;
        digest.Add(buffer);
        done += buffer.size();
    }
    return digest.Digest();
}

RenameResult RenameSynced(int fromFolder, const char* fromName, int toFolder, const char* toName)
{
    if (::renameat(fromFolder, fromName, toFolder, toName) != 0)
        return {errno, false};
    // The rename lives in the folder's own blocks: until they are on the disk a power cut may
    // bring the old file back, after the write was reported done.
    const int folder = ::openat(toFolder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0)
        return {errno, true};
    return {SyncAndClose(folder), true};
}

RenameResult ReplaceFileSynced(const std::string& from, const std::string& to)
{
    // The file's bytes first: a name that lasts must not name bytes that did not.
    const int file = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (file < 0)
        return {errno, false};
    if (const int error = ::fsync(file) != 0 ? errno : 0) {
        ::close(file);
        return {error, false};
    }
    ::close(file);
    const std::size_t slash = to.rfind('/');
    const std::string folderPath = slash == std::string::npos ? "." : slash == 0 ? "/" : to.substr(0, slash);
    const std::string name = slash == std::string::npos ? to : to.substr(slash + 1);
    const int folder = ::open(folderPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0)
        return {errno, false};
    const RenameResult result = RenameSynced(AT_FDCWD, from.c_str(), folder, name.c_str());
    ::close(folder);
    return result;
}

} // namespace fileio
