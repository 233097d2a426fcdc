// The Tool menu's Declone: takes the clone items and the clone markers out of every package
// below a folder. Each changed file is written once, all its changes in one replace, so a
// file is either wholly decloned or left as it was.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/util/CUtilFile.h"
#include "core/util/CUtilFormat.h"
#include "core/util/CUtilPrompt.h"
#include "core/writing/PackFile.h"
#include "core/package/PackItem.h"
#include "core/util/TaskProgress.h"
#include "platform/DiskObject.h"
#include "platform/MessageBox.h"
#include "platform/ThreadLauncher.h"
#include "platform/UserInteraction.h"
#include "platform/WindowMessages.h"
#include "res/OwnStringIds.h"
#include "resources/PackNodeSTR.h"
#include "tools/PackFileHelper.h"

namespace {

constexpr std::uint32_t kCustomGroup = 0x1C050000, kXMTO = 0x4C697E5A, kSTR = 0x53545223;
constexpr std::uint32_t kCleanedLists[] = {0x85, 0x88};
constexpr std::string_view kGroupMarker = "##0x1C050000!";
constexpr std::string_view kRunStart = "-[";
constexpr std::size_t kRunCharacters = 39;
constexpr int kLanguage1 = 1;

// The bytes that the first n characters of UTF-8 text take (all of it when it has fewer). A
// byte that begins no character, or a character cut short, counts as one character per byte
// read, so that no cut ever lands inside a character.
std::size_t BytesOfCharacters(std::string_view text, std::size_t n)
{
    std::size_t at = 0;
    for (; n > 0 && at < text.size(); --n) {
        const auto lead = static_cast<unsigned char>(text[at]);
        const std::size_t length = lead >= 0xF0 && lead < 0xF8 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
        std::size_t taken = 1;
        while (taken < length && at + taken < text.size() &&
               (static_cast<unsigned char>(text[at + taken]) & 0xC0) == 0x80)
            ++taken;
        at += taken;
    }
    return at;
}

bool IsCloneItem(const PackItem& item)
{
    // An entry without bytes holds nothing of the clone; it stays, as it does in the editor's
    // own delete.
    return item.GetStoredSize() > 0 && (item.GetGroup() == kCustomGroup || item.GetType() == kXMTO);
}

// The first STR# of the instance that the declone keeps, loaded; none when there is none or
// its bytes cannot be read.
std::unique_ptr<PackItem> FirstKeptList(PackFile& package, std::uint32_t instance,
                                        const std::vector<std::unique_ptr<PackItem>>& removed)
{
    tagINDEXSEARCHSTRUCT cursor;
    InitIndexSearch(cursor, 0, kSTR, 0, instance);
    while (auto item = package.CreateItemFromEntry(cursor)) {
        const bool goes = std::any_of(removed.begin(), removed.end(), [&](const auto& gone) {
            return gone->GetOffsetInIndex() == item->GetOffsetInIndex();
        });
        if (goes)
            continue;
        return package.LoadAndNameItem(*item) ? std::move(item) : nullptr;
    }
    return nullptr;
}

} // namespace

std::string PackFileHelper::StripCloneMarkerText(std::string value)
{
    for (auto at = value.find(kGroupMarker); at != std::string::npos; at = value.find(kGroupMarker, at))
        value.erase(at, kGroupMarker.size());
    if (const auto at = value.find(kRunStart); at != std::string::npos)
        value.erase(at, BytesOfCharacters(std::string_view(value).substr(at), kRunCharacters));
    return value;
}

void PackFileHelper::StripCloneMarkers(PackItem* item)
{
    if (!item || !item->HasData())
        return;
    PackNodeSTR node;
    node.LoadNodeIfItem(item);
    if (!node.HasContent())
        return;
    bool changed = false;
    for (int i = 0; i < node.GetRecordCount(kLanguage1); ++i) {
        std::string value, description;
        if (!node.GetString(kLanguage1, i, value, description) || value.empty())
            continue;
        const std::string cleaned = StripCloneMarkerText(value);
        if (cleaned == value)
            continue;
        // Back into the entry it came from: SetString would move a value of a list of another
        // format word to language 0 and leave this entry as it was.
        changed |= node.SetRecord(kLanguage1, i, PackNodeSTR::MakeStringRecord(kLanguage1, cleaned, description));
    }
    if (changed)
        node.StoreNode(true, false);
}

PackFileHelper::DecloneOutcome PackFileHelper::DecloneFile(const std::string& path)
{
    PackFile package;
    if (!package.OpenPackage(path, false) || !package.IsPackageValid())
        return DecloneOutcome::NotNeeded;

    std::vector<std::unique_ptr<PackItem>> removed;
    tagINDEXSEARCHSTRUCT cursor;
    InitIndexSearch(cursor, 0, 0, 0, 0);
    while (auto item = package.CreateItemFromEntry(cursor))
        if (IsCloneItem(*item))
            removed.push_back(std::move(item));
    // The markers are cleaned only in a file that loses a clone item.
    if (removed.empty())
        return DecloneOutcome::NotNeeded;

    std::vector<std::unique_ptr<PackItem>> lists;
    for (const std::uint32_t instance : kCleanedLists) {
        auto list = FirstKeptList(package, instance, removed);
        StripCloneMarkers(list.get());
        if (list && list->IsDirty())
            lists.push_back(std::move(list));
    }

    std::vector<const PackItem*> gone;
    for (const auto& item : removed)
        gone.push_back(item.get());
    std::vector<PackItem*> saved;
    for (const auto& list : lists)
        saved.push_back(list.get());
    const bool written = package.RewriteItems(gone, saved);
    package.Close();
    return written ? DecloneOutcome::Written : DecloneOutcome::NotWritten;
}

std::optional<std::vector<std::string>> PackFileHelper::DecloneFolder(const std::string& folder,
                                                                     std::size_t* skippedLinks,
                                                                     std::size_t* notWritten)
{
    std::vector<std::string> files;
    if (!CDiskObject().EnumAllFilesWithFilter("*.package", folder, files, CDiskObject::kWithSubfolders,
                                              skippedLinks))
        return std::nullopt;
    TaskProgress progress(true, platform::UWM_TASK_PROGRESS, files.size());
    std::vector<std::string> decloned;
    for (std::size_t i = 0; i < files.size(); ++i) {
        // Each file is whole before the next one starts: an exit stops between two files.
        if (platform::IsShuttingDown())
            break;
        progress.Advance(i);
        switch (DecloneFile(files[i])) {
        case DecloneOutcome::Written: decloned.push_back(files[i]); break;
        case DecloneOutcome::NotWritten:
            if (notWritten)
                ++*notWritten;
            break;
        case DecloneOutcome::NotNeeded: break;
        }
    }
    progress.End();
    return decloned;
}

void PackFileHelper::Declone()
{
    std::string folder;
    if (!CUtil::PromptFolder(folder))
        return;
    std::size_t links = 0;
    std::size_t notWritten = 0;
    const auto decloned = DecloneFolder(folder, &links, &notWritten);
    if (!decloned)
        return;
    // A file whose write was refused or declined held clones: it is counted, never taken for a
    // file without any, and the report of the written ones says it was left as it was.
    std::string skipped = links == 0 ? std::string() : "\r\n" + CUtil::SkippedLinksText(links);
    if (notWritten != 0)
        skipped = CUtil::FormatText("\r\n%d files held clone items, but could not be decloned: each was left as it was.",
                                    static_cast<int>(notWritten)) +
                  skipped;
    if (decloned->empty()) {
        if (notWritten != 0)
            platform::ShowMessageBox(skipped.substr(2) + "\r\n" + CUtil::LoadString(IDS_NOTHING_WRITTEN),
                                     platform::MB_OK | platform::MB_ICONERROR);
        else
            platform::ShowMessageBox("There is no file to declone." + skipped, platform::MB_OK);
        return;
    }
    std::string report;
    for (std::size_t i = 0; i < decloned->size(); ++i)
        report += CUtil::FormatText("%d: %s\r\n", static_cast<int>(i + 1), (*decloned)[i]);
    report += CUtil::FormatText("DeCloned %d files", static_cast<int>(decloned->size())) + skipped;
    platform::ShowResultText("Wizard: DeCloner", report);
}
