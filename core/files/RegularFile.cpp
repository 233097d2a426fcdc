/*
 * Opens the path first and then asks the descriptor what it got, so the type check applies to the
 * very file that is read later, even if the name is pointed elsewhere meanwhile. The whole-file
 * read builds on that open, takes its buffer size from the opened file and returns the bytes only
 * when exactly that many were there.
 */
#include "core/files/RegularFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <cctype>
#include <cerrno>
#include <cstring>

#include "core/util/CUtilFormat.h"
#include "res/OwnStringIds.h"

namespace CUtil {

namespace {

void Say(std::string* why, std::string text)
{
    if (why)
        *why = std::move(text);
}

} // namespace

std::string ReasonLine(std::string why)
{
    if (why.empty())
        return {};
    // toupper is undefined for negative values, which a plain char holds for bytes above 127,
    // hence the cast.
    why[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(why[0])));
    return "\n" + why + ".";
}

bool IsRegularFile(const std::string& path)
{
    struct stat info {};
    return !path.empty() && ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool OpenRegularFileForRead(const std::string& path, QFile& file, std::string* why)
{
    // O_NONBLOCK keeps the open of a FIFO with no writer from waiting forever; the flag is
    // cleared again once the handle is known to be a regular file.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        Say(why, std::strerror(errno));
        return false;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        // The reason is taken before close, which may overwrite errno.
        Say(why, std::strerror(errno));
        ::close(fd);
        return false;
    }
    if (!S_ISREG(info.st_mode)) {
        Say(why, CUtil::LoadString(IDS_NOT_A_REGULAR_FILE));
        ::close(fd);
        return false;
    }
    const int flags = ::fcntl(fd, F_GETFL);
    // Once open succeeds the QFile closes fd, so only the failure paths here close it.
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0 ||
        !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        Say(why, std::strerror(errno ? errno : EIO));
        ::close(fd);
        return false;
    }
    return true;
}

std::optional<std::vector<std::uint8_t>> ReadRegularFile(const std::string& path, std::uint64_t maxBytes,
                                                         std::string* why)
{
    QFile file;
    if (!OpenRegularFileForRead(path, file, why))
        return std::nullopt;
    const qint64 size = file.size();
    // Checked before the buffer is allocated; a file of exactly maxBytes passes.
    if (size < 0 || static_cast<std::uint64_t>(size) > maxBytes) {
        Say(why, CUtil::LoadFormat(IDS_LARGER_THAN_BYTES, maxBytes));
        return std::nullopt;
    }
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    qint64 done = 0;
    while (done < size) {
        const qint64 got = file.read(reinterpret_cast<char*>(bytes.data()) + done, size - done);
        if (got <= 0)
            break;
        done += got;
    }
    // A file that grew while being read is refused rather than cut: its end was not read.
    char extra = 0;
    // With size 10, stopping at 7 bytes is "not read whole", while an eleventh byte, or an error
    // probing for it, is "changed while read". A file reporting size 0 is probed too.
    if (done != size || file.read(&extra, 1) != 0) {
        Say(why, CUtil::LoadString(done != size ? IDS_NOT_READ_WHOLE : IDS_CHANGED_WHILE_READ));
        return std::nullopt;
    }
    return bytes;
}

} // namespace CUtil
