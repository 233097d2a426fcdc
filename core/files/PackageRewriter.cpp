#include "core/files/PackageRewriter.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <utility>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <optional>

#include "core/util/CUtilFormat.h"
#include "core/files/FileIo.h"
#include "core/files/OwnWrites.h"
#include "platform/FileError.h"
#include "platform/SharedValue.h"
#include "res/OwnStringIds.h"

namespace {

std::atomic<std::uint64_t>& Commits()
{
    static std::atomic<std::uint64_t> commits{0};
    return commits;
}

std::atomic<std::uint64_t>& Written()
{
    static std::atomic<std::uint64_t> written{0};
    return written;
}

platform::SharedValue<PackageRewriter::FaultHook>& Hook()
{
    static platform::SharedValue<PackageRewriter::FaultHook> hook;
    return hook;
}

platform::SharedValue<PackageRewriter::ReplaceHook>& ReplaceHookValue()
{
    static platform::SharedValue<PackageRewriter::ReplaceHook> hook;
    return hook;
}

// A free name beside the target for its old content while a set of files is replaced. Any
// answer of the system but "no such file" ends the search: a name too long for the folder
// would never be free.
std::string AsideName(const std::string& target, const std::string& outcome)
{
    static std::atomic<std::uint64_t> counter{0};
    for (;;) {
        const std::string name = target + ".old-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
        struct stat info {};
        if (::lstat(name.c_str(), &info) == 0)
            continue;
        if (errno == ENOENT)
            return name;
        throw platform::FileError(CUtil::LoadFormat(IDS_CANNOT_REPLACE_BECAUSE, target, std::strerror(errno)) + outcome,
                                  target);
    }
}

bool IsRegularFile(const std::string& path)
{
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// The folder and the name of a path, as the system reads them.
std::pair<std::string, std::string> SplitTarget(const std::string& target)
{
    const std::size_t slash = target.rfind('/');
    if (slash == std::string::npos)
        return {".", target};
    return {slash == 0 ? "/" : target.substr(0, slash), target.substr(slash + 1)};
}

// A name beside the target that nothing has: the temporary file takes it for the moment
// between being linked into the folder and replacing the target. Short, so that a target
// whose name is near the system's limit can still be written.
std::string TemporaryName()
{
    static std::atomic<std::uint64_t> counter{0};
    return ".morvek-" + std::to_string(::getpid()) + "-" + std::to_string(counter++) + ".tmp";
}

// The unit of one write call, and of one copy through the buffer; the kernel copies larger
// units at once. The fault hook is asked once per unit.
constexpr std::uint64_t kChunk = 1 << 20;
constexpr std::uint64_t kKernelChunk = 64 << 20;

std::string SystemReason(int error)
{
    return error == 0 ? CUtil::LoadString(IDS_DISK_WROTE_FEWER) : std::string(std::strerror(error));
}

// Writes every byte at offset; the system's error number, or 0.
int WriteAll(int fd, const std::uint8_t* data, std::size_t size, std::uint64_t offset)
{
    while (size > 0) {
        const ssize_t done = ::pwrite(fd, data, size, static_cast<off_t>(offset));
        if (done < 0 && errno == EINTR)
            continue;
        if (done <= 0)
            return done < 0 ? errno : ENOSPC;
        data += done;
        size -= static_cast<std::size_t>(done);
        offset += static_cast<std::uint64_t>(done);
    }
    return 0;
}

enum class CopyResult { Done, ReadFailed, WriteFailed, Unsupported };

// Copies length bytes inside the kernel. Unsupported when the two files do not allow it (other
// file systems on old kernels, special files): the caller then copies through a buffer.
CopyResult KernelCopy(int in, std::uint64_t from, int out, std::uint64_t to, std::uint64_t length, int& error)
{
    auto inOffset = static_cast<off_t>(from);
    auto outOffset = static_cast<off_t>(to);
    std::uint64_t done = 0;
    while (done < length) {
        const ssize_t copied = ::copy_file_range(in, &inOffset, out, &outOffset, length - done, 0);
        if (copied < 0 && errno == EINTR)
            continue;
        if (copied < 0) {
            error = errno;
            if (done == 0 && (error == EXDEV || error == ENOSYS || error == EINVAL || error == EOPNOTSUPP ||
                              error == EBADF))
                return CopyResult::Unsupported;
            // One call reads and writes: its error may be either side's, and is shown as it is.
            return CopyResult::WriteFailed;
        }
        if (copied == 0) {
            error = 0;
            return CopyResult::ReadFailed; // the source ends before the range does
        }
        done += static_cast<std::uint64_t>(copied);
    }
    return CopyResult::Done;
}

} // namespace

// The temporary file: made without a name where the file system allows (a killed process then
// leaves nothing behind), or under a free name of its own; either way removed unless it
// replaced the target.
struct PackageRewriter::Temporary {
    int folder = -1;
    int fd = -1;
    std::string name; // empty while the file has no name in the folder
    std::string targetName;
    std::string folderPath;
    // The target was a file when the write began: the replace exchanges the two files and
    // checks the old one before it goes.
    bool targetExisted = false;
    // The written file stands at the target's name, and the target's old file at name.
    bool exchanged = false;
    // The target as it stood before this write put it aside, when a write of several files did.
    std::optional<std::optional<FileStamp>> before;

    ~Temporary()
    {
        if (fd >= 0)
            ::close(fd);
        // Never the target's old file under the temporary name: only an exchange that could not
        // be undone leaves it there, and then it is the one copy of what the target held.
        if (!name.empty() && !exchanged)
            ::unlinkat(folder, name.c_str(), 0);
        if (folder >= 0)
            ::close(folder);
    }

    // Opens the file in the target's folder; the system's error number, or 0.
    int Create(const std::string& folderName, int mode)
    {
        folderPath = folderName;
        folder = ::open(folderPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (folder < 0)
            return errno;
        fd = ::openat(folder, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, mode);
        if (fd >= 0)
            return 0;
        if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL && errno != ENOENT)
            return errno;
        return Named(-1, mode);
    }

    // Gives the file a free name in the folder: a new named file when fd is -1, else a link to
    // the open nameless one. The system's error number, or 0.
    int Named(int nameless, int mode)
    {
        const std::string link = "/proc/self/fd/" + std::to_string(nameless);
        for (;;) {
            std::string candidate = TemporaryName();
            const int done = nameless < 0
                                 ? ::openat(folder, candidate.c_str(), O_CREAT | O_EXCL | O_RDWR | O_CLOEXEC, mode)
                                 : ::linkat(AT_FDCWD, link.c_str(), folder, candidate.c_str(), AT_SYMLINK_FOLLOW);
            if (done < 0 && errno == EEXIST)
                continue;
            if (done < 0)
                return errno;
            if (nameless < 0)
                fd = done;
            name = std::move(candidate);
            return 0;
        }
    }

    // Exchanges the written file and the target in one step: the system's error number, or 0.
    // ENOENT: the target is gone; EINVAL, ENOSYS or EOPNOTSUPP: the file system offers no
    // exchange.
    int Exchange()
    {
        if (name.empty())
            if (const int error = Named(fd, 0))
                return error;
        if (::renameat2(folder, name.c_str(), folder, targetName.c_str(), RENAME_EXCHANGE) != 0)
            return errno;
        exchanged = true;
        return 0;
    }
    // Puts the target's old file back at its name; false when the system refused.
    bool ExchangeBack()
    {
        if (::renameat2(folder, name.c_str(), folder, targetName.c_str(), RENAME_EXCHANGE) != 0)
            return false;
        exchanged = false;
        return true;
    }
    // Where the target's old file stands once exchanged.
    std::string OldPath() const { return folderPath + "/" + name; }
    // Lets the target's old file go once the exchange was checked, and puts the folder's new
    // names on the disk.
    fileio::RenameResult DropOld()
    {
        ::unlinkat(folder, name.c_str(), 0);
        name.clear();
        exchanged = false;
        const int synced = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (synced < 0)
            return {errno, true};
        const int error = ::fsync(synced) != 0 ? errno : 0;
        ::close(synced);
        return {error, true};
    }

    // Puts the written file in the target's place, and the folder's new name for it on the disk.
    fileio::RenameResult Replace()
    {
        if (name.empty())
            if (const int error = Named(fd, 0))
                return {error, false};
        const fileio::RenameResult result = fileio::RenameSynced(folder, name.c_str(), folder, targetName.c_str());
        if (result.renamed)
            name.clear();
        return result;
    }
};

void PackageRewriter::SetFaultHookForTests(FaultHook hook)
{
    Hook().Set(std::move(hook));
}

void PackageRewriter::SetReplaceHookForTests(ReplaceHook hook)
{
    ReplaceHookValue().Set(std::move(hook));
}

void PackageRewriter::AddBytes(std::vector<std::uint8_t> bytes)
{
    m_size += bytes.size();
    m_pieces.push_back(Piece{std::move(bytes), -1, 0, 0});
}

void PackageRewriter::AddFileRange(int fd, std::uint64_t offset, std::uint64_t length)
{
    if (length == 0)
        return;
    m_size += length;
    m_pieces.push_back(Piece{{}, fd, offset, length});
}

std::string PackageRewriter::LeftAsItWas()
{
    return CUtil::LoadString(IDS_PACKAGE_LEFT_AS_IT_WAS);
}

std::uint64_t PackageRewriter::CommitCount()
{
    return Commits().load();
}

std::uint64_t PackageRewriter::BytesWritten()
{
    return Written().load();
}

PackageRewriter::PackageRewriter(std::string target) : m_target(std::move(target)) {}
PackageRewriter::~PackageRewriter() = default;
PackageRewriter::PackageRewriter(PackageRewriter&&) noexcept = default;
PackageRewriter& PackageRewriter::operator=(PackageRewriter&&) noexcept = default;

void PackageRewriter::Commit()
{
    WriteTemporary();
    ReplaceTarget();
}

void PackageRewriter::CheckCopiesStand() const
{
    if (m_file)
        CheckCopiesStand(*m_file);
}

void PackageRewriter::CheckCopiesStand(const Temporary& file) const
{
    std::vector<std::uint8_t> written, source;
    std::uint64_t at = 0;
    for (const Piece& piece : m_pieces) {
        const std::uint64_t length = piece.fd >= 0 ? piece.length : piece.bytes.size();
        for (std::uint64_t done = 0; piece.fd >= 0 && done < length; done += kChunk) {
            const std::size_t size = static_cast<std::size_t>(std::min(kChunk, length - done));
            written.resize(size);
            source.resize(size);
            if (!fileio::ReadFully(file.fd, at + done, written))
                throw platform::FileError(CUtil::LoadFormat(IDS_CANNOT_WRITE_BECAUSE, m_target, std::strerror(errno)) +
                                              Outcome(),
                                          m_target);
            if (!fileio::ReadFully(piece.fd, piece.offset + done, source) || source != written) {
                char name[4096] = {};
                const std::string link = "/proc/self/fd/" + std::to_string(piece.fd);
                const ssize_t n = ::readlink(link.c_str(), name, sizeof name - 1);
                std::string from = n > 0 ? std::string(name, static_cast<std::size_t>(n)) : link;
                // Once exchanged, the target's old file stands under the temporary name.
                if (file.exchanged && from == file.OldPath())
                    from = m_target;
                throw platform::FileError(CUtil::LoadFormat(IDS_COPIED_FROM_CHANGED, m_target, from) + Outcome(),
                                          m_target);
            }
        }
        at += length;
    }
}

void PackageRewriter::CommitAll(std::vector<PackageRewriter>& writers)
{
    // Every file is whole on the disk before the first one replaces its target: a failure
    // while writing any of them leaves every target as it was (the temporary files go with
    // their writers).
    for (PackageRewriter& writer : writers)
        writer.WriteTemporary();
    for (const PackageRewriter& writer : writers) {
        writer.CheckCopiesStand();
        if (writer.m_checkBeforeReplace)
            writer.m_checkBeforeReplace(writer.m_target);
    }

    // The old targets step aside under free names and come back if any replace fails.
    struct Kept {
        std::string target;
        std::string aside; // empty: there was no file
        bool replaced = false;
    };
    std::vector<Kept> kept;
    auto rollback = [&] {
        for (auto it = kept.rbegin(); it != kept.rend(); ++it) {
            if (it->replaced)
                ::unlink(it->target.c_str());
            if (!it->aside.empty())
                ::rename(it->aside.c_str(), it->target.c_str());
        }
    };
    try {
        for (const PackageRewriter& writer : writers) {
            Kept entry{writer.m_target, {}, false};
            writer.m_file->before = StampOf(writer.m_target);
            if (IsRegularFile(writer.m_target)) {
                entry.aside = AsideName(writer.m_target, writer.Outcome());
                if (::rename(writer.m_target.c_str(), entry.aside.c_str()) != 0)
                    throw platform::FileError(
                        CUtil::LoadFormat(IDS_CANNOT_REPLACE_BECAUSE, writer.m_target, std::strerror(errno)) +
                            writer.Outcome(),
                        writer.m_target);
            }
            kept.push_back(entry);
        }
        for (std::size_t i = 0; i < writers.size(); ++i) {
            writers[i].ReplaceTarget();
            kept[i].replaced = true;
        }
    } catch (...) {
        rollback();
        throw;
    }
    for (const Kept& entry : kept)
        if (!entry.aside.empty())
            ::unlink(entry.aside.c_str());
}

bool PackageRewriter::TargetAsItIs(const std::string& target, struct stat& existing, std::string& why)
{
    // The target as it is now: never followed when it is a link, never replaced when it is
    // something other than a file.
    why.clear();
    const bool exists = ::lstat(target.c_str(), &existing) == 0;
    if (!exists && errno != ENOENT)
        why = std::strerror(errno);
    else if (exists && S_ISLNK(existing.st_mode))
        why = CUtil::LoadString(IDS_TARGET_IS_LINK);
    else if (exists && !S_ISREG(existing.st_mode))
        why = S_ISDIR(existing.st_mode) ? std::string(std::strerror(EISDIR))
                                        : CUtil::LoadString(IDS_TARGET_NOT_REGULAR);
    else if (const std::string name = SplitTarget(target).second; name.empty() || name == "." || name == "..")
        why = std::strerror(EISDIR);
    return exists;
}

void PackageRewriter::RefuseUnwritableTarget(const std::string& target, const std::string& outcome)
{
    struct stat existing {};
    std::string why;
    TargetAsItIs(target, existing, why);
    // The new file is made in the target's folder: one nothing can be written in (read-only,
    // or on a file system mounted read-only) refuses the write as surely as a link does.
    if (why.empty() && ::access(SplitTarget(target).first.c_str(), W_OK | X_OK) != 0)
        why = std::strerror(errno);
    if (!why.empty())
        throw platform::FileError(
            CUtil::LoadFormat(IDS_CANNOT_WRITE_BECAUSE, target, why) + (outcome.empty() ? "" : " " + outcome), target);
}

void PackageRewriter::WriteTemporary()
{
    const FaultHook hook = Hook().Get();
    m_file.reset();
    auto fail = [&](const std::string& why) {
        m_file.reset();
        throw platform::FileError(CUtil::LoadFormat(IDS_CANNOT_WRITE_BECAUSE, m_target, why) + Outcome(), m_target);
    };
    struct stat existing {};
    std::string why;
    const bool exists = TargetAsItIs(m_target, existing, why);
    if (!why.empty())
        fail(why);
    const auto [folder, name] = SplitTarget(m_target);

    m_file = std::make_unique<Temporary>();
    m_file->targetName = name;
    m_file->targetExisted = exists;
    // A new file gets the modes the user's mask allows; one that replaces a file keeps that
    // file's, and a package the user had made read-only is left writable, as writing it
    // always did.
    if (const int error = m_file->Create(folder, 0666))
        fail(std::strerror(error));
    if (exists && ::fchmod(m_file->fd, (existing.st_mode & 07777) | S_IWUSR) != 0)
        fail(std::strerror(errno));
    const int out = m_file->fd;

    std::uint64_t written = 0;
    auto allowed = [&] {
        if (hook && !hook(written))
            fail(std::strerror(ENOSPC));
    };
    auto write = [&](const std::uint8_t* data, std::size_t size) {
        allowed();
        if (const int error = WriteAll(out, data, size, written))
            fail(SystemReason(error));
        written += size;
    };
    auto readFailed = [&](int error) {
        fail(error ? CUtil::LoadFormat(IDS_PACKAGE_NOT_READ_BECAUSE, std::strerror(error))
                   : CUtil::LoadString(IDS_PACKAGE_NOT_READ));
    };

    std::vector<std::uint8_t> buffer;
    bool kernelCopy = true;
    for (const Piece& piece : m_pieces) {
        if (piece.fd < 0) {
            for (std::size_t done = 0; done < piece.bytes.size();) {
                const auto size = static_cast<std::size_t>(std::min<std::uint64_t>(kChunk, piece.bytes.size() - done));
                write(piece.bytes.data() + done, size);
                done += size;
            }
            continue;
        }
        for (std::uint64_t done = 0; done < piece.length;) {
            const std::uint64_t size = std::min<std::uint64_t>(kernelCopy ? kKernelChunk : kChunk, piece.length - done);
            int error = 0;
            if (kernelCopy) {
                allowed();
                switch (KernelCopy(piece.fd, piece.offset + done, out, written, size, error)) {
                case CopyResult::Done:
                    written += size;
                    done += size;
                    continue;
                case CopyResult::ReadFailed:
                    readFailed(error);
                    break;
                case CopyResult::WriteFailed:
                    fail(SystemReason(error));
                    break;
                case CopyResult::Unsupported:
                    kernelCopy = false;
                    continue; // through the buffer from here on
                }
            }
            buffer.resize(static_cast<std::size_t>(size));
            if (!fileio::ReadFully(piece.fd, piece.offset + done, buffer))
                readFailed(errno);
            write(buffer.data(), buffer.size());
            done += size;
        }
    }
    // A disk that delays its allocation reports running out of space here, not at the write.
    if (::fsync(out) != 0)
        fail(std::strerror(errno));
    Written().fetch_add(written);
}

void PackageRewriter::ReplaceTarget()
{
    const std::unique_ptr<Temporary> written = std::move(m_file);
    const ReplaceHook hook = ReplaceHookValue().Get();
    std::string why = written ? std::string() : CUtil::LoadString(IDS_NOT_WRITTEN);
    if (written && hook && !hook(m_target)) {
        why = CUtil::LoadString(IDS_WRITE_CANCELED);
    } else if (written) {
        const std::optional<FileStamp> before = written->before ? *written->before : StampOf(m_target);
        // A file the write relies on is exchanged with the new one in one step, and what then
        // stands under the temporary name (the target as it was at the last instant) is checked:
        // a change another program made after the check before writing is met there, and the
        // exchange undone. Where the file system offers no exchange, the check runs just before
        // the rename, which then replaces the target unchecked since, and a target deleted
        // meanwhile comes back.
        fileio::RenameResult result{0, false};
        bool replaced = false;
        if (written->targetExisted && !written->before) {
            const int error = written->Exchange();
            if (error == ENOENT)
                throw platform::FileError(CUtil::LoadFormat(IDS_CANNOT_WRITE_GONE, m_target), m_target);
            if (error == 0) {
                try {
                    CheckCopiesStand(*written);
                    if (m_checkBeforeReplace)
                        m_checkBeforeReplace(written->OldPath());
                } catch (...) {
                    if (!written->ExchangeBack())
                        throw platform::FileError(
                            CUtil::LoadFormat(IDS_CANNOT_REPLACE_BECAUSE, m_target, std::strerror(errno)) + " " +
                                CUtil::LoadFormat(IDS_OLD_FILE_KEPT_AT, written->OldPath()),
                            m_target);
                    throw;
                }
                result = written->DropOld();
                replaced = true;
            } else if (error != EINVAL && error != ENOSYS && error != EOPNOTSUPP) {
                result = {error, false};
                replaced = true;
            }
        }
        if (!replaced) {
            // No exchange: the copies and the target are met just before the rename (a write of
            // several files met them before it set their targets aside).
            if (!written->before) {
                CheckCopiesStand(*written);
                if (m_checkBeforeReplace)
                    m_checkBeforeReplace(m_target);
            }
            result = written->Replace();
        }
        // The window's reading of the package follows a write of this process as its own.
        struct stat placed {};
        if (result.renamed && ::fstat(written->fd, &placed) == 0)
            ownwrites::Record(before, StampOf(placed));
        // In place but not known to be on the disk: the write is not done, and the usual
        // outcome (the package left as it was) would be untrue.
        if (result.renamed && result.error != 0) {
            Commits().fetch_add(1);
            throw platform::FileError(
                CUtil::LoadFormat(IDS_WRITE_NOT_CONFIRMED, m_target, std::strerror(result.error)), m_target);
        }
        if (result.error != 0)
            why = std::strerror(result.error);
    }
    if (!why.empty())
        throw platform::FileError(CUtil::LoadFormat(IDS_CANNOT_REPLACE_BECAUSE, m_target, why) + Outcome(), m_target);
    Commits().fetch_add(1);
}
