// The package commands of the File and Item menus, on the writers of PackFileWriters.cpp.
#include "core/writing/PackFile.h"

#include <algorithm>
#include <array>

#include "core/files/CFilePack.h"
#include "core/rewrite/ComposedPackage.h"
#include "core/util/CUtilFile.h"
#include "core/util/CUtilFormat.h"
#include "core/util/CUtilNumber.h"
#include "core/util/CUtilPrompt.h"
#include "core/util/GuardedBlock.h"
#include "core/package/ItemListView.h"
#include "core/util/LittleEndian.h"
#include "core/writing/PackItemTemp.h"
#include "core/rewrite/RowFollower.h"
#include "core/package/PackResource.h"
#include "core/files/PackageRewriter.h"
#include "core/format/RefPack.h"
#include "core/writing/RowLayout.h"
#include "core/util/ResourceTypes.h"
#include "core/writing/StoredCopies.h"
#include "platform/HeldBoxes.h"
#include "platform/MessageBox.h"
#include "platform/WindowIds.h"
#include "platform/WindowMessages.h"
#include "platform/WindowRegistry.h"
#include "res/OwnStringIds.h"
#include "res/StringIds.h"

namespace {

// A package of one tree: the header, a BHAV of format 0x8007 whose one instruction returns
// true, and its 24-byte entry (group 0xFFFFFFFF, instance 0x1000).
constexpr std::size_t kTemplateSize = 219;

std::array<std::uint8_t, kTemplateSize> NewPackageTemplate()
{
    std::array<std::uint8_t, kTemplateSize> bytes{};
    auto put32 = [&](std::size_t at, std::uint32_t value) { le::Write<std::uint32_t>(bytes, at, value); };
    auto put16 = [&](std::size_t at, std::uint16_t value) { le::Write<std::uint16_t>(bytes, at, value); };
    bytes[0] = 'D';
    bytes[1] = 'B';
    bytes[2] = 'P';
    bytes[3] = 'F';
    put32(dbpf::kOffMajorVersion, 1);
    put32(dbpf::kOffMinorVersion, 1);
    put32(dbpf::kOffIndexMajorVersion, 7);
    put32(dbpf::kOffIndexCount, 1);
    put32(dbpf::kOffIndexOffset, 195);
    put32(dbpf::kOffIndexSize, 24);
    put32(dbpf::kOffIndexMinorVersion, 2);
    put16(160, 0x8007); // format
    put16(162, 1);      // instruction count
    put16(172, 0x0002); // instruction 0: opcode
    put16(174, 0xFFFD); // true target: return true
    put16(176, 0xFFFC); // false target: error
    put32(195, 0x42484156);
    put32(199, 0xFFFFFFFF);
    put32(203, 0x1000);
    put32(211, 96);
    put32(215, 99);
    return bytes;
}

std::string PackageExtension()
{
    return CUtil::LoadString(IDS_PACKAGE_EXTENSION);
}

std::string PackageDescription()
{
    return CUtil::LoadString(IDS_PACKAGE_FILE);
}

void PostToMainFrame(unsigned message, const std::string& text)
{
    CUtil::PostMessageText(CUtil::GetWnd(platform::IDW_MAIN_FRAME), message, 0, text);
}

// The main frame opens the package at the path and takes it as the current one.
void AskToOpen(const std::string& path)
{
    PostToMainFrame(platform::UWM_OPEN_PACKAGE, path);
    PostToMainFrame(platform::UWM_SET_CURRENT_PATH, path);
}

// Copies the package file to the target in one replace; read-only access, so that the
// package file itself is not touched.
bool CopyPackageFile(const std::string& source, const std::string& target)
{
    CFilePack file;
    return file.OpenFile(source, CFilePack::Mode::ReadOnly) && file.CopyTo(target);
}

std::string SaveSplitPart(std::span<const std::uint8_t> bytes)
{
    return PackResource::SaveBufferAs(bytes, CUtil::LoadString(IDS_SPLITTED_DATA_FILE),
                                      CUtil::LoadString(IDS_SPLITTED_EXTENSION));
}

} // namespace

bool PackFile::NewPackage()
{
    std::string path;
    if (!CUtil::PromptFilePath(PackageExtension(), path, PackageDescription(), false))
        return false;
    const bool written = RunGuarded([&] {
        const auto bytes = NewPackageTemplate();
        PackageRewriter writer(path);
        writer.SetOutcomeText(CUtil::LoadString(IDS_NO_PACKAGE_MADE));
        writer.AddBytes(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
        writer.Commit();
        return true;
    });
    if (written)
        AskToOpen(path);
    return written;
}

std::string PackFile::SaveAs(bool copyOnly, const std::function<bool()>& beforeCopy)
{
    std::string path;
    if (!IsPackageValid() || !CUtil::PromptFilePath(PackageExtension(), path, PackageDescription(), false))
        return {};
    if (beforeCopy && !beforeCopy())
        return {};
    // A copy that failed (the user was told why) gives no path: nothing was saved there.
    if (!CopyPackageFile(GetPath(), path))
        return {};
    if (!copyOnly)
        AskToOpen(path);
    return path;
}

void PackFile::BackupFile()
{
    const std::string backup = CUtil::MakeBackupFileName(GetPath());
    if (IsPackageValid() && CopyPackageFile(GetPath(), backup))
        CUtil::PostStatusText(CUtil::LoadFormat(IDS_COPIED_TO, backup));
    else
        PostToMainFrame(platform::UWM_STATUS_RESET, std::string());
}

void PackFile::SplitPackage()
{
    if (!IsPackageValid())
        return;
    // The three parts are the file as it is now, read through the reading's own handle, and only
    // while it holds the header and index as read: parts cut from a file another program changed
    // since, under the index as read, would join into no package, or into their bytes under an
    // index that does not name them.
    const std::span<const std::uint8_t> headerRead = GetHeaderBuffer(), indexRead = GetIndexBuffer();
    const auto header = ReadFileBytes(0, static_cast<std::uint32_t>(headerRead.size()));
    const auto area = ReadFileBytes(dbpf::kHeaderSize, GetDataAreaSize());
    const auto index = ReadFileBytes(GetIndexOffset(), static_cast<std::uint32_t>(indexRead.size()));
    if (!header || !area || !index || !std::ranges::equal(*header, headerRead) ||
        !std::ranges::equal(*index, indexRead)) {
        platform::ShowMessageBox(CUtil::LoadFormat(IDS_SPLIT_SOURCE_CHANGED, GetPath()), platform::MB_ICONERROR);
        return;
    }
    SaveSplitPart(*header);
    if (!area->empty())
        SaveSplitPart(*area);
    SaveSplitPart(*index);
}

std::string PackFile::AppendPackage()
{
    if (!IsPackageValid())
        return {};
    std::string path;
    if (!CUtil::PromptFilePath(PackageExtension(), path, PackageDescription(), true))
        return {};
    PackFile other;
    if (other.OpenPackage(path, false))
        MergePackages(other);
    return {};
}


bool PackFile::DumpSelected(const ItemListView& list)
{
    // A dump of no item would be a package of the header alone, which no reader opens.
    const auto selected = SelectedRows(list);
    if (!IsPackageValid() || selected.empty())
        return false;
    ComposedPackage dump(GetHeaderBuffer(), GetIndexMinorVersion(), {WholeBasis(*this)});
    // Laid out as a whole write lays rows: bytes that rows share written once, and plain bytes
    // that would read back as a compressed block stored compressed. An item that cannot be
    // stored is told before the user is asked where to write.
    const bool laid = RunGuarded([&] {
        // The runs of the rows dumped: bytes only a row left out holds are no part of the dump.
        std::vector<int> rows;
        for (const auto& [listRow, row] : selected)
            rows.push_back(row);
        RowLayout layout(*this, rows);
        const RowLayout::Append append = [&dump](std::span<const std::uint8_t> bytes) {
            dump.AddData(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
        };
        for (const auto& [listRow, row] : selected) {
            const PackItem& item = *GetItemAt(row);
            const RowLayout::Laid placed = layout.Lay(item, dump.DataEnd(), append);
            tagBASICITEMSTRUCT entry = item.GetRawEntry();
            entry.offset = static_cast<std::uint32_t>(placed.offset);
            entry.size = static_cast<std::uint32_t>(placed.stored.size());
            dump.Entries().push_back(entry);
        }
        return true;
    });
    if (!laid)
        return false;
    std::string path;
    if (!CUtil::PromptFilePath(PackageExtension(), path, PackageDescription(), false))
        return false;
    // Its CLST names exactly what the dump stores compressed: the rows hold their bytes
    // unpacked, and a copied directory would say otherwise.
    return RunGuarded([&] {
        CommitWithRebuiltClst(dump, path);
        return true;
    });
}

namespace {

// How many of the rows a command over the selection was asked to change it changed.
struct RowTally {
    int asked = 0;
    int refused = 0;
    void Count(bool done)
    {
        ++asked;
        refused += done ? 0 : 1;
    }
};

// One command over many rows is one action: what its writes tell for each row (the file
// changed, or can no longer be read) is told once at the end, with how many rows it left as
// they were. A command on one row tells what it always told.
template <typename Body>
void TellOnceForTheRows(const char* oneLeft, const char* manyLeft, Body&& body)
{
    RowTally tally;
    std::vector<std::string> told;
    {
        platform::HeldBoxes held;
        body(tally);
        told = held.DistinctTexts();
    }
    if (tally.refused < tally.asked) {
        // Some rows were written: what a refused row's write says of itself ("Nothing was
        // written.") would be untrue of the command.
        const std::string nothing = "\r\n\r\n" + CUtil::LoadString(IDS_NOTHING_WRITTEN);
        for (std::string& text : told)
            if (text.ends_with(nothing))
                text.erase(text.size() - nothing.size());
    }
    if (tally.refused > 0 && tally.asked > 1)
        told.push_back(CUtil::FormatText(tally.refused == 1 ? oneLeft : manyLeft, tally.refused, tally.asked));
    if (!told.empty())
        platform::ShowMessageBox(CUtil::JoinParagraphs(told), platform::MB_ICONERROR);
}

} // namespace

void PackFile::DeleteSelected(ItemListView& list)
{
    if (!NamesAFile())
        return;
    const RowFollower::Once follow(*this);
    const auto selected = SelectedRows(list);
    TellOnceForTheRows(
        CUtil::LoadString(IDS_ONE_ROW_NOT_DELETED).c_str(), CUtil::LoadString(IDS_ROWS_NOT_DELETED).c_str(),
        [&](RowTally& tally) {
            bool stopped = false;
            for (const auto& [listRow, row] : selected) {
                PackItem& item = *GetItemAt(row);
                if (item.IsTrashed())
                    continue;
                // A refusal means the file is not as the rows said (another program changed it,
                // or it cannot be written): the rows left are not deleted either, so that the
                // user sees the list as the file now is before deleting more.
                if (stopped) {
                    tally.Count(false);
                    continue;
                }
                PackItem copy;
                copy.CopyFrom(item);
                // Trashed only once its bytes have left the file: a refused removal leaves a
                // live row, which a restore would otherwise append a second time.
                const bool current = CurrentItemRow() == &item;
                const bool deleted = DeleteItemFromFile(copy);
                if (deleted) {
                    GetItemAt(row)->SetTrashed(true);
                    // A copy of a trashed row is no longer saved in place.
                    if (current)
                        CurrentItem()->SetTrashed(true);
                }
                tally.Count(deleted);
                stopped = !deleted;
            }
        });
    for (const auto& [listRow, row] : selected)
        list.RedrawRow(listRow);
}

void PackFile::TellRestoredOrCopiedAsTheFileHeld(int text, int count) const
{
    if (count > 0)
        platform::ShowMessageBox(CUtil::LoadFormat(text, count, GetPath()), platform::MB_ICONINFORMATION);
}

void PackFile::RestoreSelected(ItemListView& list)
{
    if (!NamesAFile())
        return;
    int changed = 0; // restored rows whose bytes another program had changed
    const RowFollower::Once follow(*this);
    TellOnceForTheRows(CUtil::LoadString(IDS_ONE_ROW_NOT_RESTORED).c_str(),
                       CUtil::LoadString(IDS_ROWS_NOT_RESTORED).c_str(),
                       [&](RowTally& tally) {
                           for (const auto& [listRow, row] : SelectedRows(list)) {
                               PackItem& item = *GetItemAt(row);
                               if (!item.IsTrashed())
                                   continue;
                               // The deleted directory names what the package stored compressed
                               // then; beside the one the writes have kept since, it would name
                               // keys that changed and miss the ones added.
                               if (item.GetType() == restype::CLST && HoldsDirectory()) {
                                   platform::ShowMessageBox(CUtil::LoadString(IDS_DIRECTORY_NOT_RESTORED),
                                                            platform::MB_OK);
                                   tally.Count(false);
                                   continue;
                               }
                               const bool current = CurrentItemRow() == &item;
                               const bool theirs = item.IsChangedByOther();
                               const bool restored = RestoreItem(item);
                               changed += restored && theirs ? 1 : 0;
                               if (restored && current)
                                   RowFollower(*this).FollowRestoredRow(item);
                               tally.Count(restored);
                               list.RedrawRow(listRow);
                           }
                       });
    TellRestoredOrCopiedAsTheFileHeld(IDS_RESTORED_AS_FILE_HELD, changed);
}






void PackFile::InsertCopies(ItemListView& list)
{
    if (!NamesAFile())
        return;
    // Copied rows that another program changed since they were shown: the copies hold what the
    // file holds now, which the user has not seen.
    std::vector<PackItem*> theirs;
    const RowFollower::Once follow(*this);
    StoredCopies copies(*this);
    TellOnceForTheRows(CUtil::LoadString(IDS_ONE_ROW_NOT_COPIED).c_str(),
                       CUtil::LoadString(IDS_ROWS_NOT_COPIED).c_str(),
                       [&](RowTally& tally) {
                           // A copy is of the item as the file holds it now: a row another
                           // program changed since it was read is read again first, so that the
                           // copy never brings back bytes the file no longer names.
                           const bool read = IsStillThere() && ReadFileNowOrRefuseWrite() &&
                                             RunGuarded([this] { RowFollower(*this).FollowFile({CurrentItem()}); });
                           // Every copy goes into one rewrite: one action replaces the file once,
                           // and copies of one stored block share it in the file.
                           std::vector<std::unique_ptr<PackItem>> held;
                           std::vector<PackItem*> written;
                           CopyInstances keys(*this);
                           for (const auto& [listRow, row] : SelectedRows(list)) {
                               if (!read) {
                                   tally.Count(false);
                                   continue;
                               }
                               // A copy of the directory under another key would name this
                               // package's compressed items but none of the copies: the package
                               // keeps its one directory, which the write keeps in step.
                               if (GetItemAt(row)->GetType() == restype::CLST) {
                                   platform::ShowMessageBox(CUtil::LoadString(IDS_DIRECTORY_NOT_COPIED),
                                                            platform::MB_OK);
                                   tally.Count(false);
                                   continue;
                               }
                               if (GetItemAt(row)->IsChangedByOther())
                                   theirs.push_back(GetItemAt(row));
                               auto copy = copies.Copy(*GetItemAt(row));
                               const auto instance = keys.Take(*copy);
                               if (!instance) {
                                   tally.Count(false);
                                   continue;
                               }
                               copy->SetInstance(*instance);
                               written.push_back(copy.get());
                               held.push_back(std::move(copy));
                           }
                           if (written.empty())
                               return;
                           const bool appended = AppendItems(written, true);
                           for (std::size_t i = 0; i < written.size(); ++i)
                               tally.Count(appended);
                           if (!appended)
                               theirs.clear();
                       });
    list.SetItemCount(GetRowCount());
    // The user is told once, and not again for the same change.
    for (PackItem* row : theirs)
        row->SetChangedByOther(false);
    TellRestoredOrCopiedAsTheFileHeld(IDS_COPIED_AS_FILE_HOLDS, static_cast<int>(theirs.size()));
}

bool PackFile::SaveCurrentItem(ItemListView& list, PackItemTemp& current)
{
    if (!current.HasData() || !current.IsDirty() || current.IsTrashed())
        return false;
    const auto first = list.FirstSelectedRow();
    const bool saved = SaveItemInPlace(current, true);
    if (first)
        list.RedrawRow(*first);
    return saved;
}
