#pragma once
// File names and paths, dates, backup names and MD5 texts.

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

namespace CUtil {

// Makes a file name safe: with separators, "\" and ":" become "_" first; then "/", "<", ">",
// "?", "|", "*" and '"' become "_". It is for a file name, never a whole path ("/" separates
// folders here): see SanitizeFileNameInPath.
std::string SanitizeFileName(std::string_view name, bool withSeparators);
// The path with only its last part (the file name) made safe.
std::string SanitizeFileNameInPath(std::string_view path, bool withSeparators);

// Whether a file (not a folder) exists at the path; an empty path is missing.
bool FileExists(std::string_view path);

// The parts of a path: drive (always empty here), folder with its trailing "/", title and
// extension with its dot; joined again they give the path.
struct PathParts {
    std::string drive;
    std::string folder;
    std::string title;
    std::string extension;
};
PathParts SplitPath(std::string_view path);

struct LocalDateTime {
    int year = 0;
    int month = 0; // 1 to 12
    int day = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
};
LocalDateTime CurrentLocalDateTime();

// The local date in the user's long format, a blank, the local time in the user's format.
std::string FormatDateTime(std::int64_t secondsSinceEpoch);
std::string FormatNow();

// The first of stem, stem_2, stem_3, ... that, with each of the endings, names nothing yet (a
// dangling link counts as something): a file the program makes beside the user's never
// replaces one of them.
std::string FreeStem(std::string_view stem, std::initializer_list<std::string_view> endings);

// "%s_%d%02d%02d%02d%02d%02d.bak" of the name and the date and time. A backup never
// replaces a file: when that name is taken, "_2", "_3", ... go before ".bak".
std::string MakeBackupFileName(std::string_view name);
std::string MakeBackupFileName(std::string_view name, const LocalDateTime& when);

// What a batch tool says of the symbolic links it skipped in the folder it walked (it never
// changes what a link leads to, which may lie outside the folder); empty when there were none.
std::string SkippedLinksText(std::size_t count);

// The MD5 digest as 32 upper-case hexadecimal digits; empty when no MD5 module is loaded.
std::string GetMD5Text(std::span<const std::uint8_t> data);

} // namespace CUtil
