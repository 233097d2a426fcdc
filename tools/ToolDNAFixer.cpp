#include "tools/ToolDNAFixer.h"

#include <optional>

#include <cstdint>
#include <memory>
#include <vector>

#include "core/writing/BackUpBeforeWrite.h"
#include "core/util/CUtilFile.h"
#include "core/util/CUtilFormat.h"
#include "core/exchange/PackDumper.h"
#include "core/writing/PackFile.h"
#include "core/package/PackItem.h"
#include "core/writing/PackageWriters.h"
#include "core/util/TaskProgress.h"
#include "platform/DiskObject.h"
#include "platform/MessageBox.h"
#include "platform/ThreadLauncher.h"
#include "platform/WindowIds.h"
#include "platform/WindowMessages.h"
#include "platform/WindowRegistry.h"
#include "resources/PackNodeSTR.h"
#include "tools/PackFileHelper.h"

namespace {

constexpr std::uint32_t kAgeData = 0xAC598EAC, kFacialStructure = 0xCCCEF852, kCatalogDescription = 0x43545353;

void PostLogLine(const std::string& text)
{
    CUtil::PostMessageText(CUtil::GetWnd(platform::IDW_TOOL_STATUS_VIEW), platform::UWM_TOOL_LOG_LINE, 0, text);
}

// Opens the package with its bytes read as stored and no progress of its own, and loads its
// Facial Structures as rows; true when it is a character file with more than one of them.
bool OpenCandidate(PackFile& package, const std::string& path)
{
    if (!package.OpenPackage(path, false) || !package.IsPackageValid())
        return false;
    package.DisableUnpack();
    package.DisableProgress();
    return package.EntryExists(kAgeData, 0, 0, 0) && package.LoadAllItems(0, kFacialStructure, 0, 0, false) >= 2 &&
           package.IsLoadComplete();
}

// ", Sim Name = first last" from the package's first Catalog Description, empty when it
// cannot be read.
std::string SimName(const std::string& path)
{
    PackFile package;
    package.DisableProgress();
    if (!package.OpenPackage(path, false) || !package.IsPackageValid())
        return {};
    auto item = package.FindItem(0, kCatalogDescription, 0, 0);
    if (!item || !item->HasData())
        return {};
    PackNodeSTR node;
    node.LoadNodeIfItem(item.get());
    if (!node.HasContent())
        return {};
    std::string first, last, description;
    node.GetString(1, 0, first, description);
    node.GetString(1, 2, last, description);
    return CUtil::LoadFormat(946, first, last);
}

} // namespace

ToolDNAFixer::FixOutcome ToolDNAFixer::FixFile(const std::string& path, int number, std::string& line)
{
    if (!CUtil::FileExists(path))
        return FixOutcome::NotNeeded;
    std::optional<KeptBackup> backup;
    {
        PackFile test;
        if (!OpenCandidate(test, path))
            return FixOutcome::NotNeeded;
        // A copy that fails is reported, and the file is fixed all the same.
        backup.emplace(BackUpBeforeWrite(path, PackageWriter::DnaFixer));
        if (backup->Outcome() == BackupOutcome::Refused)
            return FixOutcome::Failed;
        if (backup->Outcome() == BackupOutcome::NotCopied)
            platform::ShowMessageBox(CUtil::LoadFormat(944, path), platform::MB_ICONERROR);
    }
    const std::uint32_t fixed = PackDumper().CheckAndFixPackage(path, false, false);
    if (fixed & PACKFIX_NOT_FIXED)
        return FixOutcome::Failed;
    // The fix rewrote the package: the copy is the only one of what it held before.
    if (fixed != 0)
        backup->Keep();

    PackFile work;
    if (!OpenCandidate(work, path))
        return FixOutcome::Failed;
    // The one that stays: the highest instance, the first in row order among equals.
    PackItem* chosen = nullptr;
    std::vector<const PackItem*> removed;
    for (int row = 0; row < work.GetRowCount(); ++row) {
        PackItem* item = work.GetItemAt(row);
        if (!item || !item->HasData())
            continue; // an entry without bytes stays as it is
        if (!chosen || item->GetInstance() > chosen->GetInstance())
            chosen = item;
        removed.push_back(item);
    }
    if (!chosen)
        return FixOutcome::NotNeeded;
    // It goes from its place and comes back at the end as instance 1, in the same rewrite as
    // the removal of the others: the Sim never lacks a Facial Structure.
    PackItem kept;
    kept.CopyFrom(*chosen);
    kept.SetInstance(1);
    // The CLST is rebuilt from what the file will store compressed, in the same replace rather
    // than in a second rewrite of the file with a second backup beside it: a file that held
    // compressed items and no CLST gets one.
    if (!work.RewriteItems(removed, {}, {&kept}, PackFileHelper::RebuildClstOfPlan))
        return FixOutcome::Failed;
    backup->Keep();
    work.Close();

    line = CUtil::LoadFormat(945, number, path) + SimName(path);
    return FixOutcome::Fixed;
}

void ToolDNAFixer::Run()
{
    if (m_folder.empty())
        return;
    std::vector<std::string> files;
    std::size_t links = 0;
    if (!CDiskObject().EnumAllFilesWithFilter("*_User*.package", m_folder, files, CDiskObject::kWithSubfolders,
                                              &links) ||
        (files.empty() && links == 0))
        return;
    CUtil::PostMessageToWnd(CUtil::GetWnd(platform::IDW_TOOL_STATUS_VIEW), platform::UWM_TOOL_LOG_CLEAR);
    TaskProgress progress(true, platform::UWM_TASK_PROGRESS, files.size());
    int fixed = 0;
    int failed = 0;
    for (std::size_t i = 0; i < files.size(); ++i) {
        // Each file is whole before the next one starts: an exit stops between two files.
        if (platform::IsShuttingDown())
            break;
        progress.Advance(i);
        std::string line;
        switch (FixFile(files[i], fixed + 1, line)) {
        case FixOutcome::Fixed:
            ++fixed;
            PostLogLine(line);
            break;
        case FixOutcome::Failed: ++failed; break;
        case FixOutcome::NotNeeded: break;
        }
    }
    progress.End();
    // Files that needed the fix and did not get it are counted, never taken for files without
    // anything to fix: each one's reason was shown as it failed.
    std::string logLine;
    std::string told;
    unsigned icon = platform::MB_OK;
    if (fixed != 0) {
        const std::string notFixed =
            failed ? CUtil::FormatText("\r\n%d character files could not be fixed and were left as they were.", failed)
                   : std::string();
        logLine = CUtil::LoadFormat(947, fixed) + notFixed;
        told = CUtil::LoadFormat(948, fixed) + notFixed;
    } else if (failed != 0) {
        logLine = told = CUtil::FormatText(
            "%d character files needed a fix, but none could be fixed: each was left as it was.", failed);
        icon = platform::MB_OK | platform::MB_ICONERROR;
    } else {
        logLine = told = CUtil::LoadString(949);
    }
    PostLogLine(logLine);
    const std::string skipped = CUtil::SkippedLinksText(links);
    if (!skipped.empty())
        PostLogLine(skipped);
    platform::ShowMessageBox(skipped.empty() ? told : told + "\r\n" + skipped, icon);
}
