#include "core/files/OwnWrites.h"

#include <fcntl.h>
#include <sys/stat.h>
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
    struct stat status {};
    std::vector<std::uint8_t> buffer;
    const auto digest = ::fstat(fd, &status) == 0
                            ? fileio::DigestOfRange(fd, 0, static_cast<std::uint64_t>(status.st_size), buffer)
                            : std::nullopt;
    ::close(fd);
    return digest;
}

} // namespace ownwrites
