// The Tool menu's "Format BHAV" and "Packer": a package the user picks is read whole into a
// package object of the tool's own, changed there, and written whole to a file the user
// picks (the source itself included), its CLST composed into the same write.
#include <cstdint>
#include <map>
#include <set>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/util/CUtilFile.h"
#include "core/util/CUtilFormat.h"
#include "core/util/CUtilNumber.h"
#include "core/util/CUtilPrompt.h"
#include "core/package/PackDBPF.h"
#include "core/writing/PackFile.h"
#include "core/package/PackItem.h"
#include "core/util/TaskProgress.h"
#include "core/writing/WholePackageRows.h"
#include "platform/MessageBox.h"
#include "platform/WindowMessages.h"
#include "platform/WindowRegistry.h"
#include "res/OwnStringIds.h"
#include "res/StringIds.h"
#include "resources/PackNodeBHAV.h"
#include "resources/PackNodeCLST.h"
#include "tools/PackFileHelper.h"

namespace {

constexpr std::uint32_t kBHAV = 0x42484156;
constexpr std::uint16_t kFirstConvertible = 0x8007, kLastConvertible = 0x8009;

bool IsConvertible(std::uint16_t format)
{
    return format >= kFirstConvertible && format <= kLastConvertible;
}

// Asks for an existing package and opens it; false when none is chosen or it is no package.
bool OpenChosenPackage(PackFile& package)
{
    std::string path;
    return CUtil::PromptFilePath(CUtil::LoadString(IDS_PACKAGE_EXTENSION), path, CUtil::LoadString(IDS_PACKAGE_FILE),
                                 true) &&
           CUtil::FileExists(path) && package.OpenPackage(path, false) && package.IsPackageValid();
}

} // namespace

void PackFileHelper::FormatBhavTool(const FormatAsker& askFormat)
{
    if (const auto format = askFormat ? askFormat() : std::nullopt)
        FormatBhav(*format);
}

void PackFileHelper::FormatBhav(std::uint32_t format)
{
    const auto target = static_cast<std::uint16_t>(format);
    if (!IsConvertible(target)) {
        platform::ShowMessageBox("Please enter 0x8007, 0x8008, or 0x8009.", platform::MB_OK);
        return;
    }
    PackFile package;
    if (!OpenChosenPackage(package))
        return;
    // The rows hold their bytes decoded up to a budget, past it as stored; each tree is read
    // when its turn comes, and one kept packed is decoded for good only when it is converted:
    // a few kilobytes of streams may each state megabytes.
    WholePackageRows rows(package);
    const int count = rows.Load();
    if (count <= 0)
        return;
    const std::string unreadable =
        CUtil::FormatText("Nothing was written: not every item of %s can be read.", package.GetPath());
    // A package that cannot be read whole is not written from part of its items.
    if (!package.IsLoadComplete()) {
        platform::ShowMessageBox(unreadable, platform::MB_OK);
        return;
    }

    TaskProgress progress(true, platform::UWM_TASK_PROGRESS, static_cast<std::uint64_t>(count));
    unsigned found = 0, fixed = 0, same = 0, other = 0;
    std::string refused;
    // Every tree to convert is found, and made to hold its bytes, before any is converted: a
    // package that the tool cannot hold is refused before the work, not after it.
    std::vector<int> convert;
    // Rows that name one stored range, as the file holds it, hold one tree: the first is
    // converted, and the others share what it becomes, which the write lays once. A row that
    // shares a range costs its entry, not a conversion and a copy of the tree.
    struct ConvertedBy {
        int row = -1;
    };
    const PackFile::StoredRangeScope scope(package);
    std::vector<std::pair<int, int>> sharers; // a row, and the row whose conversion it shares
    for (int row = 0; row < count && refused.empty(); ++row) {
        progress.Advance(static_cast<std::uint64_t>(row));
        const PackItem* stored = package.GetItemAt(row);
        if (!stored || stored->GetType() != kBHAV)
            continue;
        // What the tree is, found, same format or other, is in its header: a tree kept
        // packed is decoded no further unless it is converted.
        PackItem scratch;
        PackItem* item = rows.Start(row, bhav::kHeaderSize8009, scratch);
        if (!item) {
            refused = unreadable;
            break;
        }
        if (!item->HasData())
            continue;
        PackNodeBHAV node;
        node.LoadNode(item);
        if (!node.HasContent())
            continue;
        ++found;
        const std::uint16_t now = node.GetFormat();
        if (now == target) {
            ++same;
            continue;
        }
        if (!IsConvertible(now)) {
            ++other;
            continue;
        }
        const bool asStored = !stored->IsDirty() && stored->GetFileName() == package.GetPath();
        int* first = asStored ? &scope.Ranges().Kept<ConvertedBy>({stored->GetOffset(), stored->GetStoredSize()}).row
                              : nullptr;
        if (first && *first >= 0) {
            sharers.emplace_back(row, *first);
            continue;
        }
        // The row itself is converted: one kept packed becomes decoded for good, and one whose
        // bytes other rows share gets a copy of its own; both count against what the tool holds.
        switch (rows.TakeOwnDecodedBytes(row)) {
        case WholePackageRows::OwnBytes::Done:
            convert.push_back(row);
            if (first)
                *first = row;
            break;
        case WholePackageRows::OwnBytes::TooLarge: refused = rows.TooLargeText("Format BHAV"); break;
        case WholePackageRows::OwnBytes::Unreadable: refused = unreadable; break;
        }
    }
    std::set<int> converted;
    for (std::size_t i = 0; i < convert.size() && refused.empty(); ++i) {
        PackNodeBHAV node;
        node.LoadNode(package.GetItemAt(convert[i]));
        if (node.ConvertFormat(target) && node.StoreNode(false, false)) {
            ++fixed;
            converted.insert(convert[i]);
        } else {
            ++other;
        }
    }
    std::map<int, std::shared_ptr<const std::uint8_t>> heldOnce; // by the row converted
    for (const auto& [row, first] : sharers) {
        if (!refused.empty())
            break;
        if (!converted.contains(first)) {
            ++other;
            continue;
        }
        PackItem& source = *package.GetItemAt(first);
        const auto size = static_cast<std::uint32_t>(source.GetData().size());
        std::shared_ptr<const std::uint8_t>& bytes = heldOnce[first];
        if (!bytes) {
            auto held = std::make_shared<std::vector<std::uint8_t>>(source.GetData().begin(), source.GetData().end());
            bytes = std::shared_ptr<const std::uint8_t>(held, held->data());
            source.ShareData(bytes, size, source.GetStoredSize());
        }
        // As the conversion leaves a row: the tree's new bytes, decoded, with its stored size.
        PackItem& item = *package.GetItemAt(row);
        item.ShareData(bytes, size, item.GetStoredSize());
        item.SetPacked(false);
        ++fixed;
    }
    progress.End();
    // A row still packed is written as the file stores it: it must decode as the reader
    // would have decoded it.
    if (refused.empty() && fixed > 0 && !rows.EveryRowDecodes())
        refused = unreadable;
    if (!refused.empty()) {
        platform::ShowMessageBox(refused, platform::MB_OK);
        return;
    }
    const std::string report = CUtil::FormatText(
        "Found %u BHAV.\r\n\r\nFixed: %u\r\nSame format: %u\r\n8000 ~ 8006 format: %u", found, fixed, same, other);
    // Nothing to convert is told in the box that tells a conversion, with why nothing was written.
    if (fixed == 0) {
        platform::ShowMessageBox(report + "\r\n\r\n" + CUtil::LoadString(IDS_NOTHING_WRITTEN), platform::MB_OK);
        CUtil::PostStatusText(CUtil::LoadString(IDS_NOTHING_WRITTEN));
        return;
    }
    const std::string written = PackFile::WritePackage(nullptr, package, true, "");
    if (!written.empty() && CUtil::FileExists(written))
        platform::ShowMessageBox(report, platform::MB_OK);
    else
        CUtil::PostStatusText(CUtil::LoadString(IDS_NOTHING_WRITTEN));
}

void PackFileHelper::PackItems()
{
    const std::string noItem = "This file doesn't have any item.";
    PackFile package;
    if (!OpenChosenPackage(package)) {
        platform::ShowMessageBox(noItem, platform::MB_OK);
        return;
    }
    const std::uint64_t startSize = package.GetFileSize();
    package.DisableUnpack();
    const int count = package.LoadAllItems(0, 0, 0, 0, false);
    if (count <= 0) {
        platform::ShowMessageBox(noItem, platform::MB_OK);
        return;
    }
    if (!package.IsLoadComplete())
        return;

    TaskProgress progress(true, platform::UWM_TASK_PROGRESS, static_cast<std::uint64_t>(count));
    unsigned packed = 0, failed = 0, already = 0, overlapping = 0;
    // Entries that name the same stored range are packed once and share the block: the write
    // then lays it once for all of them.
    struct Block {
        std::shared_ptr<const std::uint8_t> bytes;
        std::uint32_t size = 0;
        std::uint32_t plain = 0;
    };
    const PackFile::StoredRangeScope scope(package);
    for (int row = 0; row < count; ++row) {
        progress.Advance(static_cast<std::uint64_t>(row));
        PackItem* item = package.GetItemAt(row);
        // The CLST is no resource to pack: the write rebuilds it from what it stores compressed.
        if (!item || !item->HasData() || item->GetType() == clst::kType)
            continue;
        if (item->IsCompressed()) {
            ++already;
            continue;
        }
        const auto plain = item->GetData();
        const bool shared = item->SharesData() && !item->IsDirty() && item->GetFileName() == package.GetPath();
        // Bytes other entries name in part (one entry a block's tail, another its head): packed
        // apart, each entry would store them again, and the file would grow with its entries.
        if (shared && scope.Ranges().OverlapsOtherRanges({item->GetOffset(), item->GetStoredSize()})) {
            ++overlapping;
            continue;
        }
        Block* once = shared ? &scope.Ranges().Kept<Block>({item->GetOffset(), item->GetStoredSize()}) : nullptr;
        if (once && once->bytes) {
            item->ShareData(once->bytes, once->size, once->size);
            item->KeepPacked(once->plain);
            ++packed;
            continue;
        }
        const auto plainSize = static_cast<std::uint32_t>(plain.size());
        PackDBPF compressor;
        compressor.Attach(item);
        if (!compressor.Compress()) {
            ++failed;
            continue;
        }
        ++packed;
        if (once) {
            const auto block = item->GetData();
            auto held = std::make_shared<std::vector<std::uint8_t>>(block.begin(), block.end());
            *once = {std::shared_ptr<const std::uint8_t>(held, held->data()), static_cast<std::uint32_t>(held->size()),
                     plainSize};
            item->ShareData(once->bytes, once->size, once->size);
            item->KeepPacked(plainSize);
        }
    }
    progress.End();

    // The size the package has once written: what the whole write makes of it, its CLST
    // rebuilt. With nothing packed there is no such file, and no size is told for it.
    std::string sizes = CUtil::FormatText("Original file size: %s", CUtil::FormatSize(startSize));
    if (packed > 0)
        sizes += CUtil::FormatText("\r\nPacked file size: %s",
                                   CUtil::FormatSize(PackFile::WrittenPackageSize(package).value_or(0)));
    std::string summary = CUtil::FormatText(
        "Packed %u items.\r\n\r\n%s\r\nFailed to pack: %u items.\r\nAlready packed: %u items.", packed, sizes,
        failed, already);
    if (overlapping > 0)
        summary += CUtil::FormatText("\r\nLeft as they are: %u items whose bytes other items name in part.", overlapping);
    if (packed == 0) {
        platform::ShowMessageBox(summary + "\r\n\r\n" + CUtil::LoadString(IDS_NOTHING_WRITTEN), platform::MB_OK);
        CUtil::PostStatusText(CUtil::LoadString(IDS_NOTHING_WRITTEN));
        return;
    }
    summary += "\r\n\r\nWould you like to save as new file?";
    const bool write = platform::ShowMessageBox(summary, platform::MB_YESNO | platform::MB_ICONQUESTION) == platform::IDYES;
    const std::string written = write ? PackFile::WritePackage(nullptr, package, true, "") : std::string();
    if (written.empty() || !CUtil::FileExists(written))
        CUtil::PostStatusText(CUtil::LoadString(IDS_NOTHING_WRITTEN));
}
