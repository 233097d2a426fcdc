#include "core/files/OwnWrites.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <deque>
#include <mutex>
#include <utility>
#include <vector>

#include "core/files/FileIo.h"

namespace ownwrites {

namespace {

struct Replace {
    std::optional<FileStamp> before;
    FileStamp after;
    StoredDigest written;
};

// The newest replaces; a reading older than the oldest kept is read as another program's
// change, which asks or refuses rather than writes over anything.
constexpr std::size_t kKept = 4096;

std::mutex& Lock()
{
    static std::mutex lock;
    return lock;
}

std::deque<Replace>& Replaces()
{
    static std::deque<Replace> replaces;
    return replaces;
}

} // namespace

void Record(const std::optional<FileStamp>& before, const FileStamp& after, const StoredDigest& written)
{
    std::lock_guard guard(Lock());
    auto& replaces = Replaces();
    replaces.push_back({before, after, written});
    if (replaces.size() > kKept)
        replaces.pop_front();
}

std::optional<StoredDigest> Explain(const FileStamp& read, const FileStamp& now)
{
    std::lock_guard guard(Lock());
    const auto& replaces = Replaces();
    // Each step takes the oldest replace from where the file stood that is newer than the step
    // before: the replaces of one file follow each other in the order they were made.
    FileStamp at = read;
    std::optional<StoredDigest> written;
    std::size_t from = 0;
    for (;;) {
        if (at == now)
            return written;
        std::size_t next = from;
        while (next < replaces.size() && !(replaces[next].before && *replaces[next].before == at))
            ++next;
        if (next == replaces.size())
            return std::nullopt;
        at = replaces[next].after;
        written = replaces[next].written;
        from = next + 1;
    }
}

std::optional<StoredDigest> DigestOfFile(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    StoredDigest::Stream digest;
    std::vector<std::uint8_t> buffer(1 << 20);
    bool whole = true;
    for (std::uint64_t at = 0;;) {
        const ssize_t got = ::pread(fd, buffer.data(), buffer.size(), static_cast<off_t>(at));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            whole = false;
        if (got <= 0)
            break;
        digest.Add(std::span<const std::uint8_t>(buffer).first(static_cast<std::size_t>(got)));
        at += static_cast<std::uint64_t>(got);
    }
    ::close(fd);
    if (!whole)
        return std::nullopt;
    return digest.Digest();
}

} // namespace ownwrites
