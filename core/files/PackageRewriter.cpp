#include "core/files/PackageRewriter.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <utility>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <optional>

#include "core/util/CUtilFormat.h"
#include "core/util/PackException.h"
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

platform::SharedValue<PackageRewriter::EndHook>& EndHookValue()
{
    static platform::SharedValue<PackageRewriter::EndHook> hook;
    return hook;
}

void AtEndPoint(PackageRewriter::EndPoint point, const std::string& target)
{
    if (const PackageRewriter::EndHook hook = EndHookValue().Get())
        hook(point, target);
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

// Moves a name of the folder to a free name without replacing anything there: renameat2's
// RENAME_NOREPLACE, or where the file system lacks it a link under the new name and the old one
// removed (a link never replaces either). The system's error number, or 0.
int MoveNoReplace(int fromFolder, const char* from, int toFolder, const char* to)
{
    if (::renameat2(fromFolder, from, toFolder, to, RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP)
        return errno;
    if (::linkat(fromFolder, from, toFolder, to, 0) != 0)
        return errno;
    ::unlinkat(fromFolder, from, 0);
    return 0;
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

// Why a read of a file failed: the system's reason, or that the file ended (a read that simply
// found the end sets no error number, whose text would be "Success").
std::string ReadReason(int error)
{
    return error == 0 ? CUtil::LoadString(IDS_FILE_ENDED) : std::string(std::strerror(error));
}

bool SameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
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
    // The target as it was when the write began (a regular file): after the exchange the old
    // name must hold this very file, not a link or another file put in its place.
    struct stat target {};
    // The written file stands at the target's name, and the target's old file at name.
    bool exchanged = false;
    // The target as it stood before this write put it aside, when a write of several files did.
    std::optional<std::optional<FileStamp>> before;
    // The folder's new names are put on the disk as each is made; a batch does it at its end.
    bool syncFolder = true;

    ~Temporary()
    {
        // Never the target's old file under the temporary name (only an exchange that could not
        // be undone leaves it there, and then it is the one copy of what the target held), and
        // never a file another program put at the name: only this write's own file goes.
        if (!name.empty() && !exchanged && NameHoldsOwnFile())
            ::unlinkat(folder, name.c_str(), 0);
        if (fd >= 0)
            ::close(fd);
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

    // Whether the temporary name still names the written file itself.
    bool NameHoldsOwnFile() const
    {
        struct stat own {}, there {};
        return fd >= 0 && ::fstat(fd, &own) == 0 &&
               ::fstatat(folder, name.c_str(), &there, AT_SYMLINK_NOFOLLOW) == 0 && SameFile(own, there);
    }

    // Opens what stands at a name of the folder for reading, never through a link; -1 when it is
    // not a regular file (or nothing is there).
    int OpenRegular(const std::string& at) const
    {
        const int opened = ::openat(folder, at.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (opened < 0)
            return -1;
        struct stat status {};
        if (::fstat(opened, &status) != 0 || !S_ISREG(status.st_mode)) {
            ::close(opened);
            return -1;
        }
        return opened;
    }

    // Whether the old name holds the file the write began on, as a regular file.
    bool OldIsTarget() const
    {
        struct stat there {};
        return ::fstatat(folder, name.c_str(), &there, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(there.st_mode) &&
               SameFile(there, target);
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
    // Moves what stands under the temporary name to a free, visible name beside the target,
    // so that a file the write cannot account for is found where the message says; the path
    // it then stands at (the temporary name's, when it could not be moved).
    std::string Keep()
    {
        static std::atomic<std::uint64_t> counter{0};
        std::string kept = OldPath();
        for (;;) {
            const std::string candidate =
                targetName + ".kept-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
            const int error = MoveNoReplace(folder, name.c_str(), folder, candidate.c_str());
            if (error == EEXIST)
                continue;
            if (error == 0)
                kept = folderPath + "/" + candidate;
            break;
        }
        SyncFolder();
        name.clear();
        exchanged = false;
        return kept;
    }
    // Lets the target's old file go once the exchange was checked, and puts the folder's new
    // names on the disk.
    fileio::RenameResult DropOld()
    {
        ::unlinkat(folder, name.c_str(), 0);
        name.clear();
        exchanged = false;
        return {SyncFolder(), true};
    }
    int SyncFolder() const
    {
        if (!syncFolder)
            return 0; // the batch syncs the folder once, at its end
        const int synced = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (synced < 0)
            return errno;
        const int error = ::fsync(synced) != 0 ? errno : 0;
        ::close(synced);
        return error;
    }

    // Puts the written file in the target's place, and the folder's new name for it on the disk:
    // for a target that stood when the write began and whose file system offers no exchange.
    fileio::RenameResult Replace()
    {
        if (name.empty())
            if (const int error = Named(fd, 0))
                return {error, false};
        fileio::RenameResult result{0, false};
        if (syncFolder)
            result = fileio::RenameSynced(folder, name.c_str(), folder, targetName.c_str());
        else if (::renameat(folder, name.c_str(), folder, targetName.c_str()) != 0)
            result.error = errno;
        else
            result.renamed = true;
        if (result.renamed)
            name.clear();
        return result;
    }
    // Puts the written file at the target's name where nothing stands there, replacing nothing:
    // EEXIST when a file was made there meanwhile.
    fileio::RenameResult Place()
    {
        if (name.empty()) {
            // The nameless file takes the name at once: a link never replaces.
            const std::string link = "/proc/self/fd/" + std::to_string(fd);
            if (::linkat(AT_FDCWD, link.c_str(), folder, targetName.c_str(), AT_SYMLINK_FOLLOW) == 0)
                return {SyncFolder(), true};
            if (errno == EEXIST)
                return {EEXIST, false};
            if (const int error = Named(fd, 0))
                return {error, false};
        }
        if (const int error = MoveNoReplace(folder, name.c_str(), folder, targetName.c_str()))
            return {error, false};
        name.clear();
        return {SyncFolder(), true};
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

void PackageRewriter::SetEndHookForTests(EndHook hook)
{
    EndHookValue().Set(std::move(hook));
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
    std::vector<std::uint8_t> buffer;
    for (std::size_t i = 0; i < m_pieces.size(); ++i) {
        const Piece& piece = m_pieces[i];
        if (piece.fd < 0)
            continue;
        const std::optional<StoredDigest> now = fileio::DigestOfRange(piece.fd, piece.offset, piece.length, buffer);
        if (!now || i >= m_copied.size() || *now != m_copied[i])
            throw platform::FileError(
                CUtil::LoadFormat(IDS_COPIED_FROM_CHANGED, m_target, SourceName(piece.fd, file)) + Outcome(), m_target);
    }
}

std::string PackageRewriter::SourceName(int fd, const Temporary& file) const
{
    // The target itself is named as the user chose it: through a linked folder or by a relative
    // path the system's name for it differs, and once exchanged it stands under the temporary
    // name for a moment.
    struct stat source {};
    if (file.targetExisted && ::fstat(fd, &source) == 0 && SameFile(source, file.target))
        return m_target;
    char name[4096] = {};
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    const ssize_t n = ::readlink(link.c_str(), name, sizeof name - 1);
    return n > 0 ? std::string(name, static_cast<std::size_t>(n)) : link;
}

bool PackageRewriter::HoldsWhatWasWritten(int fd) const
{
    struct stat status {};
    if (::fstat(fd, &status) != 0 || static_cast<std::uint64_t>(status.st_size) != m_size)
        return false;
    std::vector<std::uint8_t> buffer;
    std::uint64_t at = 0;
    for (std::size_t i = 0; i < m_pieces.size(); ++i) {
        const Piece& piece = m_pieces[i];
        if (piece.fd >= 0) {
            const std::optional<StoredDigest> there = fileio::DigestOfRange(fd, at, piece.length, buffer);
            if (!there || i >= m_copied.size() || *there != m_copied[i])
                return false;
            at += piece.length;
            continue;
        }
        for (std::size_t done = 0; done < piece.bytes.size();) {
            buffer.resize(static_cast<std::size_t>(std::min<std::uint64_t>(kChunk, piece.bytes.size() - done)));
            if (!fileio::ReadFully(fd, at, buffer) ||
                !std::equal(buffer.begin(), buffer.end(), piece.bytes.begin() + static_cast<std::ptrdiff_t>(done)))
                return false;
            done += buffer.size();
            at += buffer.size();
        }
    }
    return true;
}

void PackageRewriter::CheckExchanged(const Temporary& file) const
{
    // A link, or another file, put at the target's name just before the exchange now stands
    // under the temporary name: the replace relies on the very file it began on.
    if (!file.OldIsTarget())
        throw platform::FileError(CUtil::LoadFormat(IDS_TARGET_PUT_IN_PLACE, m_target) + Outcome(), m_target);
    CheckCopiesStand(file);
    if (m_checkBeforeReplace)
        m_checkBeforeReplace(file.OldPath());
}

std::string PackageRewriter::UndoExchange(Temporary& file) const
{
    AtEndPoint(EndPoint::AtUndo, m_target);
    // The target's name must still hold the new file as it was written: a file another program
    // saved there since, or its write into the new file, is theirs, and stays where it is. The
    // package as this program found it is then kept beside it, never dropped.
    bool newFileThere = false;
    if (const int there = file.OpenRegular(file.targetName); there >= 0) {
        newFileThere = HoldsWhatWasWritten(there);
        ::close(there);
    }
    if (!newFileThere)
        throw platform::FileError(CUtil::LoadFormat(IDS_THEIRS_STAND_AT_TARGET, m_target, file.Keep()), m_target);
    if (!file.ExchangeBack()) {
        const std::string why = std::strerror(errno);
        throw platform::FileError(CUtil::LoadFormat(IDS_CANNOT_REPLACE_BECAUSE, m_target, why) + " " +
                                      CUtil::LoadFormat(IDS_OLD_FILE_KEPT_AT, file.Keep()),
                                  m_target);
    }
    // What the exchange back took from the target's name goes only where it is the new file as
    // written; anything else was put there by another program in the meantime.
    bool own = false;
    if (const int there = file.OpenRegular(file.name); there >= 0) {
        own = HoldsWhatWasWritten(there);
        ::close(there);
    }
    if (own) {
        ::unlinkat(file.folder, file.name.c_str(), 0);
        file.name.clear();
        return {};
    }
    return CUtil::LoadFormat(IDS_THEIR_FILE_KEPT_AT, file.Keep());
}

void PackageRewriter::CommitAll(std::vector<PackageRewriter>& writers)
{
    // Every file is whole on the disk before the first one replaces its target: a failure
    // while writing any of them leaves every target as it was (the temporary files go with
    // their writers).
    for (PackageRewriter& writer : writers)
        writer.WriteTemporary();
    PlaceAll(writers);
}

void PackageRewriter::PlaceAll(std::vector<PackageRewriter>& writers)
{
    for (const PackageRewriter& writer : writers) {
        writer.CheckCopiesStand();
        if (writer.m_checkBeforeReplace)
            writer.m_checkBeforeReplace(writer.m_target);
    }

    // The old targets step aside under free names and come back if any replace fails. Nothing
    // is removed or replaced on the way back that this write cannot account for: a target's
    // name goes only where it holds the new file as written, and an old target comes back only
    // to a free name; what stays is named in the message.
    struct Kept {
        std::string target;
        std::string aside; // empty: there was no file
        bool replaced = false;
    };
    std::vector<Kept> kept;
    auto rollback = [&]() -> std::string {
        std::string told;
        for (std::size_t i = kept.size(); i-- > 0;) {
            const Kept& entry = kept[i];
            if (entry.replaced) {
                const int there = ::open(entry.target.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
                const bool own = there >= 0 && writers[i].HoldsWhatWasWritten(there);
                if (there >= 0)
                    ::close(there);
                if (own)
                    ::unlink(entry.target.c_str());
            }
            if (!entry.aside.empty() &&
                MoveNoReplace(AT_FDCWD, entry.aside.c_str(), AT_FDCWD, entry.target.c_str()) != 0)
                told += " " + CUtil::LoadFormat(IDS_OLD_FILE_KEPT_AT, entry.aside);
        }
        return told;
    };
    try {
        for (const PackageRewriter& writer : writers) {
            Kept entry{writer.m_target, {}, false};
            writer.m_file->before = StampOf(writer.m_target);
            if (IsRegularFile(writer.m_target)) {
                for (;;) {
                    entry.aside = AsideName(writer.m_target, writer.Outcome());
                    const int error =
                        MoveNoReplace(AT_FDCWD, writer.m_target.c_str(), AT_FDCWD, entry.aside.c_str());
                    if (error == EEXIST)
                        continue;
                    if (error != 0)
                        throw platform::FileError(
                            CUtil::LoadFormat(IDS_CANNOT_REPLACE_BECAUSE, writer.m_target, std::strerror(error)) +
                                writer.Outcome(),
                            writer.m_target);
                    break;
                }
            }
            kept.push_back(entry);
        }
        for (std::size_t i = 0; i < writers.size(); ++i) {
            writers[i].ReplaceTarget();
            kept[i].replaced = true;
        }
    } catch (platform::FileError& error) {
        if (const std::string told = rollback(); !told.empty())
            throw platform::FileError(error.what() + told, error.Path());
        throw;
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
    m_file->target = existing;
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
    // A disk that delays its allocation reports running out of space here, not at the write. A
    // batch syncs all its files at once first, then each (then only reports), before any replace.
    m_file->syncFolder = !m_syncLater;
    if (!m_syncLater && ::fsync(out) != 0)
        fail(std::strerror(errno));
    // What was copied, as the new file holds it: read back before the file has a name anyone
    // else could reach it by, so that the checks at the replace compare each source with what
    // the write put in, never with the new file as it may be once in place.
    m_copied.assign(m_pieces.size(), StoredDigest());
    std::uint64_t at = 0;
    for (std::size_t i = 0; i < m_pieces.size(); ++i) {
        const Piece& piece = m_pieces[i];
        if (piece.fd < 0) {
            at += piece.bytes.size();
            continue;
        }
        const std::optional<StoredDigest> copied = fileio::DigestOfRange(out, at, piece.length, buffer);
        if (!copied)
            fail(ReadReason(errno));
        m_copied[i] = *copied;
        at += piece.length;
    }
    // The digest of every byte written, from its pieces: what tells, later, whether the file at
    // the target is still this write's.
    m_written = StoredDigest::Of({});
    for (std::size_t i = 0; i < m_pieces.size(); ++i)
        m_written = StoredDigest::Joined(m_written, m_pieces[i].fd < 0 ? StoredDigest::Of(m_pieces[i].bytes) : m_copied[i]);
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
        // meanwhile comes back. A name that held no file when the write began (or whose file a
        // write of several files set aside) is taken only while it is still free.
        fileio::RenameResult result{0, false};
        bool replaced = false;
        const bool exchanges = written->targetExisted && !written->before;
        if (exchanges) {
            const int error = written->Exchange();
            if (error == ENOENT)
                throw platform::FileError(CUtil::LoadFormat(IDS_CANNOT_WRITE_GONE, m_target), m_target);
            if (error == 0) {
                AtEndPoint(EndPoint::AfterExchange, m_target);
                try {
                    CheckExchanged(*written);
                } catch (platform::FileError& refused) {
                    if (const std::string kept = UndoExchange(*written); !kept.empty())
                        throw platform::FileError(std::string(refused.what()) + " " + kept, refused.Path());
                    throw;
                } catch (PackException& refused) {
                    if (const std::string kept = UndoExchange(*written); !kept.empty())
                        refused.SetText(refused.GetMessage() + " " + kept);
                    throw;
                } catch (...) {
                    UndoExchange(*written);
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
                if (written->targetExisted) {
                    struct stat now {};
                    if (::lstat(m_target.c_str(), &now) != 0 || !S_ISREG(now.st_mode) || !SameFile(now, written->target))
                        throw platform::FileError(CUtil::LoadFormat(IDS_TARGET_PUT_IN_PLACE, m_target) + Outcome(),
                                                  m_target);
                }
                CheckCopiesStand(*written);
                if (m_checkBeforeReplace)
                    m_checkBeforeReplace(m_target);
            }
            result = exchanges ? written->Replace() : written->Place();
            if (!result.renamed && result.error == EEXIST && !exchanges)
                throw platform::FileError(CUtil::LoadFormat(IDS_NAME_TAKEN_MEANWHILE, m_target) + Outcome(), m_target);
        }
        // The window's reading of the package follows a write of this process as its own.
        struct stat placed {};
        if (result.renamed && ::fstat(written->fd, &placed) == 0)
            ownwrites::Record(before, StampOf(placed), m_written);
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

PackageRewriter::Batch::Batch() = default;

// A batch dropped unfinished (its caller threw) removes the temporary files of the groups it
// still holds with their writers: those took no names, so their targets stay as they were.
PackageRewriter::Batch::~Batch() = default;

std::size_t PackageRewriter::Batch::FilesHeld()
{
    // Each file held keeps two descriptors open (its folder's and its own): at most half of what
    // the process may open, less a margin for everything else it holds open, and no more than
    // a thousand files a sync.
    rlimit limit{};
    const std::uint64_t open = ::getrlimit(RLIMIT_NOFILE, &limit) == 0 ? limit.rlim_cur : 1024;
    constexpr std::uint64_t kMargin = 256;
    return static_cast<std::size_t>(std::clamp<std::uint64_t>(open > kMargin ? (open - kMargin) / 2 : 0, 16, 1000));
}

void PackageRewriter::Batch::Add(std::vector<PackageRewriter> group, Done done)
{
    try {
        for (PackageRewriter& writer : group) {
            writer.m_syncLater = true;
            writer.WriteTemporary();
        }
    } catch (...) {
        // Told in its turn, after the groups before it took their names; nothing of it stays.
        m_held.push_back(Held{{}, std::move(done), std::current_exception()});
        return;
    }
    for (const PackageRewriter& writer : group) {
        m_heldBytes += writer.m_size;
        const std::string folder = SplitTarget(writer.m_target).first;
        if (std::find(m_folders.begin(), m_folders.end(), folder) == m_folders.end())
            m_folders.push_back(folder);
    }
    m_heldFiles += group.size();
    m_held.push_back(Held{std::move(group), std::move(done), nullptr});
    constexpr std::uint64_t kBytesHeld = std::uint64_t{64} << 20;
    if (m_heldFiles >= FilesHeld() || m_heldBytes >= kBytesHeld)
        PlaceHeld();
}

void PackageRewriter::Batch::PlaceHeld()
{
    std::vector<Held> held = std::move(m_held);
    m_held.clear();
    m_heldFiles = 0;
    m_heldBytes = 0;
    // One sync of each file system puts every held file's bytes on the disk. Each file then asks
    // for its own write-back, which finds its pages written and tells what the disk said of them
    // (a kernel before 5.8 tells nothing of it through the whole-disk sync); a sync of each file
    // would ask the disk to flush its cache once per file again. A file the whole-disk sync did
    // not cover, or that failed, is synced on its own, as a write of one file syncs it.
    std::vector<std::pair<dev_t, bool>> synced; // each file system, and whether its sync held
    for (const Held& h : held)
        for (const PackageRewriter& writer : h.group) {
            struct stat status {};
            if (!writer.m_file || ::fstat(writer.m_file->fd, &status) != 0)
                continue;
            if (std::none_of(synced.begin(), synced.end(), [&](const auto& s) { return s.first == status.st_dev; }))
                synced.emplace_back(status.st_dev, ::syncfs(writer.m_file->fd) == 0);
        }
    const auto onTheDisk = [&synced](const PackageRewriter& writer) {
        const int fd = writer.m_file ? writer.m_file->fd : -1;
        struct stat status {};
        const bool covered =
            fd >= 0 && ::fstat(fd, &status) == 0 &&
            std::any_of(synced.begin(), synced.end(), [&](const auto& s) { return s.first == status.st_dev && s.second; });
        const int done = fd < 0   ? -1
                         : covered ? ::sync_file_range(fd, 0, 0,
                                                       SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE |
                                                           SYNC_FILE_RANGE_WAIT_AFTER)
                                   : ::fsync(fd);
        if (done != 0)
            throw platform::FileError(CUtil::LoadFormat(IDS_CANNOT_WRITE_BECAUSE, writer.m_target,
                                                        std::strerror(fd < 0 ? EBADF : errno)) +
                                          writer.Outcome(),
                                      writer.m_target);
    };
    // Every group is told, even when telling one throws (a failure that is not the file's): the
    // first such throw goes on once all are placed or refused.
    std::exception_ptr escaped;
    const auto tell = [&escaped](const Done& done, std::exception_ptr failure) {
        try {
            done(failure);
        } catch (...) {
            if (!escaped)
                escaped = std::current_exception();
        }
    };
    for (Held& h : held) {
        if (h.failure) {
            tell(h.done, h.failure);
            continue;
        }
        std::exception_ptr failure;
        try {
            for (const PackageRewriter& writer : h.group)
                onTheDisk(writer);
            PlaceAll(h.group);
        } catch (...) {
            failure = std::current_exception();
        }
        tell(h.done, failure);
    }
    if (escaped)
        std::rethrow_exception(escaped);
}

void PackageRewriter::Batch::Finish()
{
    PlaceHeld();
    std::vector<std::string> folders = std::move(m_folders);
    m_folders.clear();
    // The names the batch made live in their folders' blocks: one sync of each folder puts
    // them all on the disk.
    for (const std::string& folder : folders) {
        const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        int error = fd < 0 ? errno : ::fsync(fd) != 0 ? errno : 0;
        if (fd >= 0)
            ::close(fd);
        if (error == EINVAL)
            error = 0; // a file system that cannot sync a folder offers only the rename
        if (error != 0)
            throw platform::FileError(CUtil::LoadFormat(IDS_FOLDER_NAMES_NOT_CONFIRMED, folder, std::strerror(error)),
                                      folder);
    }
}
