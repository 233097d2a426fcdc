/*
 * Cleans and splits file names, formats local dates, picks names that are still free and gives MD5
 * digests as text. The backup path runs from the clock through MakeBackupFileName to FreeStem,
 * which asks PathTaken about each candidate. The path checks only look at the disk and reserve
 * nothing, so making the file is left to the caller.
 */
#include "core/util/CUtilFile.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QLocale>

#include <filesystem>
#include <system_error>

#include "core/util/BufferStruct.h"
#include "core/util/CUtilFormat.h"
#include "core/util/Md5Module.h"
#include "platform/HandleRegistry.h"
#include "platform/ModuleIds.h"
#include "res/OwnStringIds.h"

namespace CUtil {

// Each replaced byte becomes one "_", so the length stays, but different names can meet: "a?" and
// "a*" both give "a_".
std::string SanitizeFileName(std::string_view name, bool withSeparators)
{
    std::string safe(name);
    for (char& c : safe) {
        if (withSeparators && (c == '\\' || c == ':'))
            c = '_';
        switch (c) {
        case '/': case '<': case '>': case '?': case '|': case '*': case '"':
            c = '_';
            break;
        default:
            break;
        }
    }
    return safe;
}

std::string SanitizeFileNameInPath(std::string_view path, bool withSeparators)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string_view::npos)
        return SanitizeFileName(path, withSeparators);
    // The folders are kept as they are: with separators, "/a:b/c:d.txt" becomes "/a:b/c_d.txt".
    return std::string(path.substr(0, slash + 1)) + SanitizeFileName(path.substr(slash + 1), withSeparators);
}

bool FileExists(std::string_view path)
{
    if (path.empty())
        return false;
    std::error_code error;
    // Follows links, so a dangling link counts as missing here though PathTaken counts it as
    // taken. With the error code a failed look-up gives false instead of throwing.
    const auto status = std::filesystem::status(std::filesystem::path(std::string(path)), error);
    return !error && std::filesystem::exists(status) && !std::filesystem::is_directory(status);
}

PathParts SplitPath(std::string_view path)
{
    PathParts parts;
    const std::size_t slash = path.rfind('/');
    const std::size_t nameStart = slash == std::string_view::npos ? 0 : slash + 1;
    parts.folder = std::string(path.substr(0, nameStart));
    const std::string_view name = path.substr(nameStart);
    // Searched in the name alone, so a dot in a folder does not count: "/a.b/c.tar.gz" gives
    // "/a.b/", "c.tar" and ".gz".
    const std::size_t dot = name.rfind('.');
    // A name that is only a leading dot ("/home/me/.profile") has no extension.
    if (dot == std::string_view::npos || dot == 0) {
        parts.title = std::string(name);
    } else {
        parts.title = std::string(name.substr(0, dot));
        parts.extension = std::string(name.substr(dot));
    }
    return parts;
}

LocalDateTime CurrentLocalDateTime()
{
    // One clock reading serves all six fields, so they cannot straddle a change of second or day.
    const QDateTime now = QDateTime::currentDateTime();
    return {now.date().year(), now.date().month(), now.date().day(),
            now.time().hour(), now.time().minute(), now.time().second()};
}

std::string FormatDateTime(std::int64_t secondsSinceEpoch)
{
    const QDateTime when = QDateTime::fromSecsSinceEpoch(secondsSinceEpoch);
    const QLocale locale = QLocale::system();
    // The user's time format with its seconds (log lines need them): the long form, less the
    // time zone that Qt's long form adds.
    QString timeFormat = locale.timeFormat(QLocale::LongFormat);
    // Takes out a whole word of t's with the blanks before it: "HH:mm:ss t" becomes "HH:mm:ss". A
    // zone in front leaves a blank, which trimmed() removes.
    timeFormat.remove(QRegularExpression(QStringLiteral("\\s*\\bt+\\b")));
    return (locale.toString(when.date(), QLocale::LongFormat) + ' ' + locale.toString(when.time(), timeFormat.trimmed()))
        .toStdString();
}

std::string FormatNow()
{
    return FormatDateTime(QDateTime::currentSecsSinceEpoch());
}

namespace {
bool PathTaken(const std::string& path)
{
    std::error_code error;
    // symlink_status: a dangling link still takes the name. A name that cannot be looked at
    // counts as free; the copy that makes the backup never replaces a file anyway.
    const auto type = std::filesystem::symlink_status(path, error).type();
    return type != std::filesystem::file_type::not_found && type != std::filesystem::file_type::none;
}
} // namespace

std::string FreeStem(std::string_view stem, std::initializer_list<std::string_view> endings)
{
    std::string candidate(stem);
    auto taken = [&] {
        // One taken ending rules out the candidate, so files sharing a stem get the same number.
        // With no endings the stem is returned unchanged.
        for (const std::string_view ending : endings)
            if (PathTaken(candidate + std::string(ending)))
                return true;
        return false;
    };
    // Built from stem, not from the last candidate, so a_2 is followed by a_3 and not a_2_3.
    for (int n = 2; taken(); ++n)
        candidate = FormatText("%s_%d", stem, n);
    return candidate;
}

std::string MakeBackupFileName(std::string_view name, const LocalDateTime& when)
{
    // Two digits each, month 3 as 03, so backups of one name sort by time.
    const std::string stem = FormatText("%s_%d%02d%02d%02d%02d%02d", name, when.year, when.month, when.day, when.hour,
                                        when.minute, when.second);
    return FreeStem(stem, {".bak"}) + ".bak";
}

std::string MakeBackupFileName(std::string_view name)
{
    return MakeBackupFileName(name, CurrentLocalDateTime());
}

std::string SkippedLinksText(std::size_t count)
{
    if (count == 0)
        return {};
    if (count == 1)
        return LoadString(IDS_SKIPPED_ONE_LINK);
    return LoadFormat(IDS_SKIPPED_LINKS, static_cast<unsigned>(count));
}

std::string GetMD5Text(std::span<const std::uint8_t> data)
{
    const auto md5 = GetModule<Md5Module>(platform::MODID_MD5);
    if (!md5)
        return {};
    const auto digest = md5->GetMD5(data);
    tagBUFFERSTRUCT buffer;
    // The buffer only borrows the digest, which has to stay alive until FormatBufferHex has made
    // its text.
    InitBuffer(buffer, digest);
    return FormatBufferHex(buffer, static_cast<std::uint32_t>(digest.size()), false);
}

} // namespace CUtil
