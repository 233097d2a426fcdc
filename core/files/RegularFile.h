#pragma once
// Opening a file that the user or a download named, for reading: only a regular file (a link to
// one counts) is opened, and the open never blocks, so a FIFO, a device or a socket where a
// file is expected is refused at once instead of hanging the thread that asked. The path is
// taken as the bytes the system knows it by, so a name that is not UTF-8 opens too.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class QFile;

namespace CUtil {

// Whether the path names a regular file (a link to one counts), looked at without opening it.
bool IsRegularFile(const std::string& path);

// Opens the file for reading into `file` (which owns the handle from then on). False when the
// path cannot be opened or is not a regular file; `why` then says which, in words for the user
// ("not a regular file", or the system's reason).
bool OpenRegularFileForRead(const std::string& path, QFile& file, std::string* why = nullptr);

// Reads a whole regular file of at most `maxBytes` bytes. Nothing when it cannot be opened, is
// not a regular file, is larger than `maxBytes` (a link to an endless device is refused here,
// not read until memory runs out), or fails while reading; `why` then says which.
std::optional<std::vector<std::uint8_t>> ReadRegularFile(const std::string& path, std::uint64_t maxBytes,
                                                         std::string* why = nullptr);

// A `why` of the calls above as the line that ends a message: "\nNot a regular file." (nothing
// when there is no reason).
std::string ReasonLine(std::string why);

} // namespace CUtil
