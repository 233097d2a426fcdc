#include "core/exchange/PackDumper.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <optional>
#include <string_view>
#include <system_error>
#include <vector>

#include "core/writing/BackUpBeforeWrite.h"
#include "core/util/BufferStruct.h"
#include "core/files/CFilePack.h"
#include "core/util/CUtilFile.h"
#include "core/util/CUtilFormat.h"
#include "core/util/CUtilPrompt.h"
#include "core/rewrite/ComposedPackage.h"
#include "core/format/DbpfFormat.h"
#include "core/files/FileWriteClaim.h"
#include "core/writing/PackFile.h"
#include "core/files/RegularFile.h"
#include "core/util/TaskProgress.h"
#include "platform/DiskObject.h"
#include "platform/MessageBox.h"
#include "platform/UserInteraction.h"
#include "platform/WindowIds.h"
#include "platform/WindowMessages.h"
#include "platform/WindowRegistry.h"
#include "res/OwnStringIds.h"
#include "res/StringIds.h"

namespace fs = std::filesystem;

namespace {

// "*.package" matched without regard to case, as on the file systems packages come from.
bool IsPackageName(std::string_view name)
{
    constexpr std::string_view extension = ".package";
    if (name.size() < extension.size())
        return false;
    return std::equal(extension.begin(), extension.end(), name.end() - static_cast<std::ptrdiff_t>(extension.size()),
                      [](char a, char b) {
                          return std::tolower(static_cast<unsigned char>(a)) ==
                                 std::tolower(static_cast<unsigned char>(b));
                      });
}

void PostTaskProgress(int code)
{
    PostProgress(platform::UWM_TASK_PROGRESS, code);
}

} // namespace

std::uint32_t PackDumper::CheckAndFixPackage(const std::string& path, bool backup, bool ask)
{
    // Only a regular file is examined: the open that follows the check says why another is not.
    if (!CUtil::IsRegularFile(path))
        return 0;

    std::uint64_t fileSize = 0;
    std::vector<std::uint8_t> header;
    {
        // Read-only: a package that needs nothing must leave the check exactly as it came.
        CFilePack file;
        if (!file.OpenFile(path, CFilePack::Mode::ReadOnly))
            return 0;
        fileSize = file.GetSize();
        if (fileSize < dbpf::kHeaderSize)
            return 0;
        auto read = file.ReadAt(0, dbpf::kHeaderSize);
        if (!read)
            return 0;
        header = std::move(*read);
    }
    tagBUFFERSTRUCT buffer;
    InitBuffer(buffer, header);
    SetBufferPos(buffer, dbpf::kOffIndexCount);
    const std::uint32_t indexCount = ReadBufferDword(buffer);
    const std::uint32_t indexOffset = ReadBufferDword(buffer);
    const std::uint32_t indexSize = ReadBufferDword(buffer);
    const std::uint32_t holeCount = ReadBufferDword(buffer);
    const std::uint32_t holeOffset = ReadBufferDword(buffer);
    const std::uint32_t holeSize = ReadBufferDword(buffer);
    const std::uint32_t indexMinorVersion = ReadBufferDword(buffer);

    std::uint32_t flags = 0;
    if (holeCount != 0 || holeOffset != 0 || holeSize != 0)
        flags |= PACKFIX_HOLES;
    if (indexMinorVersion == 1)
        flags |= PACKFIX_INDEX_VERSION;
    // Summed in 64 bits: an offset and size that wrap 32 bits onto the file size do not end it.
    if (std::uint64_t{indexOffset} + indexSize != fileSize)
        flags |= PACKFIX_SIZE;
    if (flags == 0)
        return 0;

    // An index whose size holds its entries in the other entry size than the header says: read
    // as the header says (as the game reads it), every entry is misread, and the fix would write
    // that reading, losing the items. Never without asking, whether or not the fix asks.
    const std::uint32_t saysEntry = dbpf::EntrySize(indexMinorVersion);
    const std::uint32_t otherEntry = saysEntry == dbpf::kLongEntrySize ? dbpf::kShortEntrySize : dbpf::kLongEntrySize;
    if (indexCount != 0 && std::uint64_t{indexCount} * otherEntry == indexSize &&
        std::uint64_t{indexCount} * saysEntry != indexSize &&
        platform::ShowMessageBox(
            CUtil::LoadFormat(IDS_FIX_INDEX_OTHER_ENTRY_SIZE, path, indexSize, indexCount, otherEntry, saysEntry),
            platform::MB_YESNO | platform::MB_ICONWARNING) != platform::IDYES)
        return flags | PACKFIX_NOT_FIXED;

    if (ask) {
        std::string question = CUtil::LoadFormat(IDS_FIX_QUESTION, path);
        if (flags & PACKFIX_HOLES)
            question += CUtil::LoadString(IDS_FIX_REASON_HOLES);
        if (flags & PACKFIX_INDEX_VERSION)
            question += CUtil::LoadString(IDS_FIX_REASON_VERSION);
        if (flags & PACKFIX_SIZE)
            question += CUtil::LoadString(IDS_FIX_REASON_SIZE);
        if (platform::ShowMessageBox(question, platform::MB_YESNO) != platform::IDYES)
            return flags | PACKFIX_NOT_FIXED;
    }

    // A package that cannot be read whole is not written: what was not read would be lost.
    // Nothing was fixed then, which the caller must hear rather than a list of repairs.
    const std::uint32_t failed = flags | PACKFIX_NOT_FIXED | PACKFIX_FAILED;
    // Not while another task rewrites the same file (the user is told).
    const auto claim = FileWriteClaim::Claim(path);
    if (!claim)
        return failed;
    PackFile package;
    package.DisableUnpack(); // compressed items are written back as they are stored
    package.DisableProgress();
    if (!package.OpenPackage(path, false) || !package.IsPackageValid() || !package.NormalizeHeader())
        return failed;
    // Written from the file's own bytes, each byte once: entries that name the same bytes
    // still name one copy of them, so a fix never multiplies a package.
    auto composed = package.ComposeStoredItems(0, 0, 0);
    if (!composed) {
        platform::ShowMessageBox(CUtil::LoadFormat(IDS_CANNOT_FIX_UNREADABLE, path), platform::MB_ICONERROR);
        return failed;
    }

    std::optional<KeptBackup> kept;
    if (backup) {
        kept.emplace(BackUpBeforeWrite(path, PackageWriter::CheckAndFix));
        if (kept->Outcome() == BackupOutcome::NotCopied)
            platform::ShowMessageBox(CUtil::LoadString(IDS_WARNING) + CUtil::LoadFormat(IDS_CANNOT_BACK_UP, path),
                                     platform::MB_OK | platform::MB_ICONINFORMATION);
        if (kept->Outcome() != BackupOutcome::Copied)
            return failed;
    }

    if (PackFile::WriteComposed(nullptr, *composed, false, path).empty())
        return failed;
    if (kept)
        kept->Keep();
    return flags;
}

void PackDumper::RunBatchFixer()
{
    std::string folder;
    if (!CUtil::PromptFolder(folder) || folder.empty())
        return;
    // Every package below the folder, in path order so that a report can be repeated; links
    // are skipped (a fix would rewrite what they lead to) and counted.
    std::vector<std::string> files;
    std::size_t links = 0;
    if (!CDiskObject().EnumAllFilesWithFilter("*.package", folder, files, CDiskObject::kWithSubfolders, &links) ||
        (files.empty() && links == 0))
        return;

    PostTaskProgress(platform::PROGRESS_START);
    const std::size_t count = files.size();
    const std::size_t step = std::max<std::size_t>(1, count / 100);
    std::size_t lastReported = 0;
    int progress = 0;
    int fixed = 0;
    int failed = 0;
    std::string report;
    for (std::size_t i = 0; i < count; ++i) {
        if (i - lastReported > step) {
            lastReported = i;
            PostTaskProgress(++progress);
        }
        const std::string& file = files[i];
        const std::uint32_t flags = CheckAndFixPackage(file, true, false);
        // Unasked, a package that needed a fix and is not fixed could not have it; it said why.
        if (flags & PACKFIX_NOT_FIXED)
            ++failed;
        if (flags == 0 || (flags & PACKFIX_NOT_FIXED))
            continue;
        ++fixed;
        report += CUtil::FormatText("%d: %s, ", fixed, file);
        if (flags & PACKFIX_HOLES)
            report += CUtil::LoadString(IDS_FIX_REPORT_HOLES);
        if (flags & PACKFIX_INDEX_VERSION)
            report += CUtil::LoadString(IDS_FIX_REPORT_VERSION);
        if (flags & PACKFIX_SIZE)
            report += CUtil::LoadString(IDS_FIX_REPORT_SIZE);
    }
    PostTaskProgress(platform::PROGRESS_END);

    const std::string skipped = links == 0 ? std::string() : "\r\n" + CUtil::SkippedLinksText(links);
    if (fixed == 0) {
        platform::ShowMessageBox((failed ? CUtil::LoadFormat(IDS_FIX_NONE_FIXED, failed)
                                         : CUtil::LoadString(IDS_NO_FILE_TO_FIX)) +
                                     skipped,
                                 platform::MB_OK | platform::MB_ICONERROR);
        return;
    }
    report += CUtil::LoadFormat(IDS_FIX_REPORT_COUNT, fixed);
    if (failed)
        report += CUtil::LoadFormat(IDS_FIX_SOME_NOT_FIXED, failed);
    report += skipped;
    platform::ShowResultText(CUtil::LoadString(IDS_FIX_REPORT_CAPTION), report);
}

bool PackDumper::DumpPackage(const std::string& path, std::uint32_t type, std::uint32_t group, std::uint32_t instance,
                             const std::string& outputPath)
{
    PackFile package;
    package.DisableUnpack(); // the dump keeps compressed items compressed
    if (!package.OpenPackage(path, false) || !package.IsPackageValid())
        return false;
    // A dump with an item whose bytes are not there would be silently short of it. The bytes
    // are copied as the file stores them, those that entries share once.
    std::optional<tagBASICITEMSTRUCT> unreadable;
    auto composed = package.ComposeStoredItems(type, group, instance, &unreadable);
    if (!composed) {
        if (unreadable)
            platform::ShowMessageBox(CUtil::LoadFormat(IDS_DUMP_ENTRY_PAST_END, path, unreadable->type,
                                                       unreadable->group, unreadable->instance, unreadable->size,
                                                       unreadable->offset,
                                                       static_cast<unsigned long long>(package.GetFileSize())),
                                     platform::MB_ICONERROR);
        return false;
    }
    const auto loaded = static_cast<std::uint32_t>(composed->Entries().size());

    // The output is a path: only its file name is made safe, its folders stay as given.
    const std::string written =
        outputPath.empty() ? PackFile::WriteComposed(nullptr, *composed, true, std::string())
                           : PackFile::WriteComposed(nullptr, *composed, false,
                                                     CUtil::SanitizeFileNameInPath(outputPath, false));
    // A file left at the path by someone else is no proof that the dump was written.
    if (written.empty() || !CUtil::FileExists(written))
        return false;
    CUtil::PostStatusText(CUtil::LoadFormat(IDS_FILES_DUMPED, loaded));
    return true;
}

bool PackDumper::DumpFolder(const std::string& folder, std::uint32_t type, std::uint32_t group,
                            std::uint32_t instance)
{
    CUtil::SendMessageToWnd(CUtil::GetWnd(platform::IDW_TOOL_STATUS_VIEW), platform::UWM_TOOL_LOG_CLEAR);
    const int dumped = DumpFolderRecursive(folder, type, group, instance);
    if (dumped <= 0)
        return false;
    CUtil::PostStatusText(CUtil::LoadFormat(IDS_FILES_DUMPED, dumped));
    return true;
}

int PackDumper::DumpFolderRecursive(const std::string& folder, std::uint32_t type, std::uint32_t group,
                                    std::uint32_t instance)
{
    std::error_code error;
    fs::directory_iterator entries(folder, error);
    if (error)
        return 0;
    int dumped = 0;
    int found = 0;
    for (; entries != fs::directory_iterator(); entries.increment(error)) {
        if (error)
            break;
        const fs::directory_entry& entry = *entries;
        const std::string entryPath = entry.path().string();
        platform::ShowMessageBox(CUtil::LoadFormat(IDS_NOW_SCANNING, entryPath),
                                 platform::MB_OK | platform::MB_ICONINFORMATION);
        std::error_code statusError;
        if (entry.is_directory(statusError)) {
            // A linked folder may lead back up the tree; entering it could never end.
            if (!entry.is_symlink(statusError))
                dumped += DumpFolderRecursive(entryPath, type, group, instance);
            continue;
        }
        const std::string name = entry.path().filename().string();
        if (!entry.is_regular_file(statusError) || !IsPackageName(name))
            continue;
        ++found;
        CUtil::PostStatusText(CUtil::LoadFormat(IDS_SCANNING_FILE, name, found, found));
        if (DumpPackage(entryPath, type, group, instance, std::string()))
            ++dumped;
    }
    return dumped;
}

void InstallPackageFixer()
{
    PackFile::SetPackageFixer([](const std::string& path, bool backup, bool ask) {
        return PackDumper().CheckAndFixPackage(path, backup, ask);
    });
}
