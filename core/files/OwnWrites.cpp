#include "core/files/OwnWrites.h"

#include <deque>
#include <mutex>
#include <utility>

namespace ownwrites {

namespace {

struct Replace {
    std::optional<FileStamp> before;
    FileStamp after;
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

void Record(const std::optional<FileStamp>& before, const FileStamp& after)
{
    std::lock_guard guard(Lock());
    auto& replaces = Replaces();
    replaces.push_back({before, after});
    if (replaces.size() > kKept)
        replaces.pop_front();
}

bool Explain(const FileStamp& read, const FileStamp& now)
{
    std::lock_guard guard(Lock());
    const auto& replaces = Replaces();
    // Each step takes the oldest replace from where the file stood that is newer than the step
    // before: the replaces of one file follow each other in the order they were made.
    FileStamp at = read;
    std::size_t from = 0;
    for (;;) {
        if (at == now)
            return true;
        std::size_t next = from;
        while (next < replaces.size() && !(replaces[next].before && *replaces[next].before == at))
            ++next;
        if (next == replaces.size())
            return false;
        at = replaces[next].after;
        from = next + 1;
    }
}

} // namespace ownwrites
