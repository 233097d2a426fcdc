#include "core/PackageRewriter.h"

#include <QFile>
#include <QSaveFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>

#include "core/FileIo.h"
#include "platform/FileError.h"
#include "platform/SharedValue.h"

namespace {

std::atomic<std::uint64_t>& Commits()
{
    static std::atomic<std::uint64_t> commits{0};
    return commits;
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

// A free name beside the target for its old content while a set of files is replaced.
std::string AsideName(const std::string& target)
{
    static std::atomic<std::uint64_t> counter{0};
    for (;;) {
        const std::string name = target + ".old-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
        struct stat info {};
        if (::lstat(name.c_str(), &info) != 0 && errno == ENOENT)
            return name;
    }
}

bool IsRegularFile(const std::string& path)
{
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// The unit of one write call, and of one copy through the buffer; the kernel copies larger
// units at once. The fault hook is asked once per unit.
constexpr std::uint64_t kChunk = 1 << 20;
constexpr std::uint64_t kKernelChunk = 64 << 20;

std::string SystemReason(int error)
{
    return error == 0 ? std::string("the disk accepted fewer bytes than were written") : std::strerror(error);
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

std::uint64_t PackageRewriter::CommitCount()
{
    return Commits().load();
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

void PackageRewriter::CommitAll(std::vector<PackageRewriter>& writers)
{
    // Every file is whole on the disk before the first one replaces its target: a failure
    // while writing any of them leaves every target as it was (the temporary files go with
    // their writers).
    for (PackageRewriter& writer : writers)
        writer.WriteTemporary();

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
            if (IsRegularFile(writer.m_target)) {
                entry.aside = AsideName(writer.m_target);
                if (::rename(writer.m_target.c_str(), entry.aside.c_str()) != 0)
                    throw platform::FileError("Cannot replace " + writer.m_target + ": " + std::strerror(errno) + "." +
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

void PackageRewriter::WriteTemporary()
{
    const FaultHook hook = Hook().Get();
    m_file = std::make_unique<QSaveFile>(QString::fromStdString(m_target));
    QSaveFile& file = *m_file;
    // Never fall back to writing the target itself: that is what could leave it half-written.
    file.setDirectWriteFallback(false);
    auto fail = [&](const std::string& why) {
        file.cancelWriting();
        m_file.reset();
        throw platform::FileError("Cannot write " + m_target + ": " + why + "." + Outcome(), m_target);
    };
    if (!file.open(QIODevice::WriteOnly))
        fail(file.errorString().toStdString());
    // Every byte goes to the temporary file through the system calls below, never through
    // QFile's buffer: Qt would report a write the disk refused at its last flush as success.
    const int out = file.handle();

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
        fail("the package could not be read" + (error ? std::string(" (") + std::strerror(error) + ")" : ""));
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
}

void PackageRewriter::ReplaceTarget()
{
    const std::unique_ptr<QSaveFile> written = std::move(m_file);
    const ReplaceHook hook = ReplaceHookValue().Get();
    if (written && hook && !hook(m_target))
        written->cancelWriting();
    if (!written || !written->commit())
        throw platform::FileError("Cannot replace " + m_target + ": " +
                                      (written ? written->errorString().toStdString() : std::string("not written")) + "." +
                                      Outcome(),
                                  m_target);
    Commits().fetch_add(1);
    // The new file took the old one's permissions; a package the user had made read-only is
    // left writable, as writing it always did.
    QFile replaced(QString::fromStdString(m_target));
    if (!(replaced.permissions() & QFileDevice::WriteOwner))
        replaced.setPermissions(replaced.permissions() | QFileDevice::WriteOwner);
}
