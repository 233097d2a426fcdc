// The rewriting side of PackFile: the in-place writers (append, restore, delete, save in
// place), the merge, and the whole-package image. The in-place writers describe their change
// as a RewritePlan, to which the CLST updater adds what the directory needs, and the plan
// writes the new file in one replace; the merge and the image go to a PackageRewriter
// directly. Nothing of the package or its rows changes until the new file is in place.
#include "core/PackFile.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <tuple>
#include <utility>

#include "core/ComposedPackage.h"
#include "core/CUtilFile.h"
#include "core/CUtilFormat.h"
#include "core/CUtilPrompt.h"
#include "core/GuardedBlock.h"
#include "core/LittleEndian.h"
#include "core/PackException.h"
#include "core/PackItemTemp.h"
#include "core/PackageRewriter.h"
#include "core/RangeClusters.h"
#include "core/RefPack.h"
#include "core/RewritePlan.h"
#include "core/RowLayout.h"
#include "core/StoredBytes.h"
#include "platform/HeldBoxes.h"
#include "platform/MessageBox.h"
#include "platform/SharedValue.h"
#include "platform/UserInteraction.h"
#include "platform/WindowIds.h"
#include "platform/WindowMessages.h"
#include "platform/WindowRegistry.h"
#include "res/OwnStringIds.h"
#include "res/StringIds.h"

namespace {

// An item whose bytes were just written as stored, n of them: the item's plain size stays
// beside the stored one (its bytes held are plain, or a packed block of that plain size), and
// it is compressed when the file now stores it so.
void KeepSizesOfWritten(PackItem& item, std::span<const std::uint8_t> stored)
{
    const auto n = static_cast<std::uint32_t>(stored.size());
    item.SetSizes(item.IsPacked() ? item.GetSize() : static_cast<std::uint32_t>(item.GetData().size()), n);
    item.SetCompressed(IsRefPackCompressed(stored));
    item.SetStoredDigestOf(stored);
}

// An item the rewrite just wrote stands for what the file now holds of it: its stored bytes,
// its place, its key and its file, with nothing left to write.
void StandForWritten(PackItem& item, std::span<const std::uint8_t> stored, const PlacedEdit& placed,
                     const std::string& path)
{
    KeepSizesOfWritten(item, stored);
    item.SetOffset(placed.offset);
    item.SetOffsetInIndex(placed.position);
    item.SetKeyInFile(item.GetRawEntry());
    item.SetFileName(path);
    item.SetDirty(false);
}


// The edit that writes the item's bytes; the plan stores plain bytes as the reader will give
// them back.
ItemEdit EditWriting(const PackFile& package, const PackItem& item, ItemEdit::Kind kind, std::uint32_t position)
{
    ItemEdit edit{kind, position, item.GetRawEntry(),
                  std::vector<std::uint8_t>(item.GetData().begin(), item.GetData().end())};
    edit.stored = HeldAsStored(package, item);
    if (item.SharesData())
        edit.sharedHeldAt = item.GetData().data();
    return edit;
}

platform::SharedValue<PackFile::ClstRebuilder>& Rebuilder()
{
    static platform::SharedValue<PackFile::ClstRebuilder> rebuilder;
    return rebuilder;
}

platform::SharedValue<PackFile::ClstUpdater>& Updater()
{
    static platform::SharedValue<PackFile::ClstUpdater> updater;
    return updater;
}

constexpr std::uint32_t kEntry = dbpf::kLongEntrySize;

std::vector<tagBASICITEMSTRUCT> EntriesOf(const PackFile& package)
{
    tagINDEXSEARCHSTRUCT cursor;
    InitIndexSearch(cursor, 0, 0, 0, 0);
    tagBASICITEMSTRUCT entry;
    std::vector<tagBASICITEMSTRUCT> entries;
    while (package.FindNextEntry(cursor, entry))
        entries.push_back(entry);
    return entries;
}

// Where an item's entry lies in the 24-byte index, from its offset in index (where its entry
// starts in the index as read).
std::uint32_t Position24(std::uint32_t entrySize, std::uint32_t offsetInIndex)
{
    return offsetInIndex / entrySize * kEntry;
}

// The plan with what the CLST directory needs added (by the installed updater unless the
// writer brings its own), written in one replace. A package the plan would refuse is refused
// before the directory's upkeep reads anything of it.
std::vector<PlacedEdit> CommitWithClst(RewritePlan& plan, const PackFile::ClstUpdater& own = {})
{
    plan.Package().RefuseUnlessRewritable();
    if (const auto update = own ? own : Updater().Get())
        update(plan);
    return plan.Commit();
}

void RedrawRow(int row)
{
    CUtil::PostMessageToWnd(CUtil::GetWnd(platform::IDW_LIST_VIEW), platform::UWM_LIST_REDRAW_ROW,
                            platform::PackIndex(row));
}

} // namespace

void PackFile::SetClstRebuilder(ClstRebuilder rebuilder)
{
    Rebuilder().Set(std::move(rebuilder));
}

void PackFile::SetClstUpdater(ClstUpdater updater)
{
    Updater().Set(std::move(updater));
}

void PackFile::RefuseUnlessRewritable() const
{
    // Bytes after the index that no entry names are left behind, as the fix leaves them
    // (real packages carry a few); an item's bytes outside the data area would be lost.
    for (const tagBASICITEMSTRUCT& e : EntriesOf(*this)) {
        if (e.size == 0 || (e.offset >= dbpf::kHeaderSize && std::uint64_t{e.offset} + e.size <= m_header.indexOffset))
            continue;
        // Rewriting the data area alone would lose them; the fix rewrites the package whole,
        // item by item, into the layout the in-place writers keep.
        PackException error;
        error.SetText(CUtil::LoadFormat(IDS_NOT_LAID_OUT_IN_PLACE, m_path));
        throw error;
    }
}

bool PackFile::IsStillThere()
{
    if (IsPackageValid())
        return true;
    // Closed, or never opened: there is no file to write to.
    if (m_path.empty())
        return false;
    // A package moved or deleted since it opened cannot be written back; the user must hear
    // why nothing happened.
    if (!CUtil::FileExists(m_path)) {
        platform::ShowMessageBox(CUtil::LoadFormat(IDS_CANNOT_WRITE_GONE, m_path), platform::MB_ICONERROR);
        return false;
    }
    // The file is there, but its last reading failed (another program cut it short, say): the
    // writer reads it again, and tells when it still cannot.
    return true;
}

bool PackFile::ReadFileNowOrRefuseWrite()
{
    const std::string path = m_path;
    bool read = false;
    std::vector<platform::HeldBoxes::Box> boxes;
    std::vector<std::string> told;
    {
        // What the reading tells about the file is told once, with the refusal it causes.
        platform::HeldBoxes held;
        read = IsOpenAndRead() ? ReopenIfFileChanged() : OpenPackage(path, true) && IsPackageValid();
        boxes = held.Boxes();
        told = held.DistinctTexts();
    }
    if (read) {
        // Read after all: what the reading told is shown as it was.
        for (const auto& box : boxes)
            platform::ShowMessageBox(box.text, box.type);
        return true;
    }
    // The package stays the one the user opened: a later write reads this file again, and
    // succeeds once the file is whole again.
    if (m_path.empty())
        m_path = path;
    if (told.empty())
        told.push_back(CUtil::LoadFormat(IDS_CANNOT_WRITE_UNREADABLE, path));
    told.push_back(CUtil::LoadString(IDS_NOTHING_WRITTEN));
    platform::ShowMessageBox(CUtil::JoinParagraphs(told), platform::MB_ICONERROR);
    return false;
}

bool PackFile::OpenForWriteOrRefuse(const std::string& path)
{
    if (m_path.empty())
        m_path = path;
    return !path.empty() && m_path == path && IsStillThere() && ReadFileNowOrRefuseWrite();
}

void PackFile::FollowRewrite(const RewritePlan& plan, const std::vector<PlacedEdit>& placed, std::size_t ownEdits)
{
    const auto& edits = plan.Edits();
    const auto& entries = plan.Entries();
    const std::uint32_t entrySizeBefore = plan.EntrySizeBefore();
    // The rows of the entries changed beside the writer's own (the CLST directories), found
    // while the rows still say where they were: of the rows at an edit's position, the first
    // of its type and offset.
    std::vector<std::pair<std::uint32_t, int>> rowsByPosition;
    for (int row = 0; row < GetRowCount(); ++row)
        if (const PackItem* item = GetItemAt(row); item && !item->IsTrashed())
            rowsByPosition.emplace_back(Position24(entrySizeBefore, item->GetOffsetInIndex()), row);
    std::sort(rowsByPosition.begin(), rowsByPosition.end());
    std::vector<std::pair<int, std::size_t>> others;
    for (std::size_t e = ownEdits; e < edits.size(); ++e) {
        if (edits[e].kind == ItemEdit::Kind::Append)
            continue;
        const tagBASICITEMSTRUCT& old = entries[edits[e].position / kEntry];
        auto at = std::lower_bound(rowsByPosition.begin(), rowsByPosition.end(),
                                   std::pair<std::uint32_t, int>(edits[e].position, 0));
        for (; at != rowsByPosition.end() && at->first == edits[e].position; ++at) {
            const PackItem* item = GetItemAt(at->second);
            if (item->GetType() == old.type && item->GetOffset() == old.offset) {
                others.emplace_back(at->second, e);
                break;
            }
        }
    }

    if (entrySizeBefore != kEntry) {
        for (int row = 0; row < GetRowCount(); ++row)
            if (PackItem* item = GetItemAt(row))
                item->SetOffsetInIndex(Position24(entrySizeBefore, item->GetOffsetInIndex()));
        if (m_currentItem)
            m_currentItem->SetOffsetInIndex(Position24(entrySizeBefore, m_currentItem->GetOffsetInIndex()));
    }
    // Every row at once, as the plan moved the bytes: an item's bytes move by what the edited
    // ranges before them added or removed (the ranges do not overlap, and no entry shares
    // bytes with an edited one), and its entry up by one place per removed entry before it.
    std::vector<std::pair<std::uint32_t, std::int64_t>> cuts; // old offset, size change
    std::vector<std::uint32_t> removed;
    for (const ItemEdit& edit : edits) {
        if (edit.kind == ItemEdit::Kind::Append)
            continue;
        if (edit.kind == ItemEdit::Kind::Remove)
            removed.push_back(edit.position);
        const tagBASICITEMSTRUCT& old = entries[edit.position / kEntry];
        if (old.size == 0)
            continue;
        const std::int64_t now = edit.kind == ItemEdit::Kind::Remove ? 0 : static_cast<std::int64_t>(edit.bytes.size());
        cuts.emplace_back(old.offset, now - old.size);
    }
    std::sort(cuts.begin(), cuts.end());
    std::sort(removed.begin(), removed.end());
    std::vector<std::int64_t> shiftBefore(cuts.size() + 1, 0);
    for (std::size_t c = 0; c < cuts.size(); ++c)
        shiftBefore[c + 1] = shiftBefore[c] + cuts[c].second;
    // True when the item's bytes lie after an edited range.
    auto follow = [&](PackItem& item) {
        const std::uint32_t offset = item.GetOffset();
        const auto cutsBefore = static_cast<std::size_t>(
            std::partition_point(cuts.begin(), cuts.end(), [offset](const auto& cut) { return cut.first < offset; }) -
            cuts.begin());
        const std::uint32_t position = item.GetOffsetInIndex();
        const auto removedBefore = std::lower_bound(removed.begin(), removed.end(), position) - removed.begin();
        item.SetOffsetInIndex(position - static_cast<std::uint32_t>(removedBefore) * kEntry);
        if (cutsBefore == 0)
            return false;
        item.SetOffset(static_cast<std::uint32_t>(offset + shiftBefore[cutsBefore]));
        return true;
    };
    // A row whose bytes moved shows its new offset at once, not at the list's next repaint.
    for (int row = 0; row < GetRowCount(); ++row)
        if (PackItem* item = GetItemAt(row)) {
            const std::uint32_t offset = item->GetOffset();
            if (!follow(*item))
                continue;
            item->SetDirty(false);
            if (item->GetOffset() != offset)
                RedrawRow(row);
        }
    // The current item is a copy of its row: it moves with the file too, so that its pending
    // edit can still be saved in place. Its changes stay pending.
    if (m_currentItem)
        follow(*m_currentItem);

    for (const auto& [row, e] : others) {
        PackItem& item = *GetItemAt(row);
        if (edits[e].kind == ItemEdit::Kind::Remove) {
            item.SetTrashed(true);
        } else {
            item.SetData(edits[e].plain ? *edits[e].plain : edits[e].bytes, placed[e].size);
            item.SetCompressed(IsRefPackCompressed(edits[e].bytes));
            item.SetOffset(placed[e].offset);
            item.SetOffsetInIndex(placed[e].position);
            item.SetKeyInFile(edits[e].entry);
            item.SetStoredDigestOf(edits[e].bytes);
            item.SetDirty(false);
        }
        RedrawRow(row);
    }
}

bool PackFile::AppendItem(PackItem& item, bool addRow)
{
    return AppendItems({&item}, addRow);
}

bool PackFile::AppendItems(const std::vector<PackItem*>& items, bool addRows)
{
    return RunGuarded([&] {
        const std::string path = m_path;
        if (items.empty() || !IsStillThere() ||
            !std::ranges::all_of(items, [](const PackItem* item) { return item->HasData(); }) ||
            !ReadFileNowOrRefuseWrite())
            return false;
        RewritePlan plan(*this);
        for (const PackItem* item : items)
            plan.Add(EditWriting(*this, *item, ItemEdit::Kind::Append, 0));
        const auto placed = CommitWithClst(plan);

        // Only now that the file holds them do the items say so: a failed append leaves them
        // as they were, still to be written.
        FollowRewrite(plan, placed, items.size());
        for (std::size_t i = 0; i < items.size(); ++i) {
            PackItem& item = *items[i];
            StandForWritten(item, plan.Edits()[i].bytes, placed[i], path);
            if (addRows) {
                auto row = std::make_unique<PackItem>();
                row->CopyFrom(item);
                row->SetTrashed(false);
                row->SetDirty(false);
                AddItem(std::move(row));
            }
        }
        OpenPackage(path, true);
        FollowFileWritten(placed);
        return true;
    });
}

bool PackFile::RestoreItem(PackItem& item)
{
    if (!item.IsTrashed())
        return false;
    if (!AppendItem(item, false))
        return false;
    item.SetTrashed(false);
    item.SetDirty(false);
    return true;
}

// The refusals that delete and save in place share: a valid package, an item with data, the
// file as another program may have left it, and the item's own entry still in its index.
bool PackFile::CanRewriteItemInPlace(PackItem& item)
{
    if (!IsStillThere() || !item.HasData() || !ReadFileNowOrRefuseWrite())
        return false;
    if (HoldsItemEntry(item))
        return true;
    // Said as every other refusal of a save says it: the edit is still only in the program.
    platform::ShowMessageBox(CUtil::LoadString(IDS_EXCEPTION) + CUtil::LoadString(IDS_INDEX_CHANGED) +
                                 "\r\n\r\nNothing was written.",
                             platform::MB_ICONERROR);
    FollowFile({&item, m_currentItem});
    return false;
}

void PackFile::FollowFile(const std::vector<PackItem*>& items)
{
    FollowFile(items, {});
}

void PackFile::FollowFile(const std::vector<PackItem*>& items, const std::vector<PlacedEdit>& written)
{
    // Another program moved or changed entries: a row left where it was would show an offset
    // that is now another item's, or bytes the file no longer holds.
    const PackItem* currentRow = CurrentItemRow();
    // Where each key of the file stands, and how often: a key there twice names no entry for
    // certain. Made once, when the first row or item is found away from its entry.
    using FileKey = std::tuple<std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t>;
    std::optional<std::map<FileKey, std::pair<std::uint32_t, int>>> places;
    auto placeOf = [&](const PackItem& item) -> std::optional<std::uint32_t> {
        if (HoldsItemEntry(item))
            return item.GetOffsetInIndex();
        if (!places) {
            places.emplace();
            const std::uint32_t entrySize = GetEntrySize();
            for (std::uint64_t at = 0; at + entrySize <= m_rawIndex.size(); at += entrySize) {
                const tagBASICITEMSTRUCT e = EntryAt(static_cast<std::uint32_t>(at));
                auto& place = (*places)[{e.type, e.group, e.instance, e.instanceHigh}];
                place = {static_cast<std::uint32_t>(at), place.second + 1};
            }
        }
        const PackItem::FileKey& key = item.GetKeyInFile();
        const auto found = places->find({key.type, key.group, key.instance, key.instanceHigh});
        if (found == places->end() || found->second.second != 1)
            return std::nullopt;
        return found->second.first;
    };
    // Rows follow the file by its stored bytes, never by decoding them: each range the entries
    // name is read once however many rows name it, and only a row whose bytes another program
    // changed is read again.
    std::map<std::pair<std::uint32_t, std::uint32_t>, std::uint64_t> digests;
    auto digestAt = [&](const tagBASICITEMSTRUCT& entry) {
        const auto [at, added] = digests.try_emplace({entry.offset, entry.size}, 0);
        if (added)
            if (const auto stored = ReadFileBytes(entry.offset, entry.size))
                at->second = PackItem::DigestOfStored(*stored);
        return at->second;
    };
    for (int row = 0; row < GetRowCount(); ++row) {
        PackItem& item = *GetItemAt(row);
        if (item.IsTrashed())
            continue;
        const auto place = placeOf(item);
        if (!place)
            continue;
        const tagBASICITEMSTRUCT entry = EntryAt(*place);
        const bool moved = *place != item.GetOffsetInIndex() || entry.offset != item.GetOffset();
        const bool same = item.GetStoredDigest() != 0 && digestAt(entry) == item.GetStoredDigest();
        if (!moved && same)
            continue;
        item.MoveToEntry(entry, *place);
        if (!same) {
            // The edit of the current item was made on the bytes this row held: a save must
            // not write over the other program's bytes without asking.
            // Bytes this program just wrote under the row's entry are no other program's.
            const bool ours = std::any_of(written.begin(), written.end(),
                                          [&](const PlacedEdit& edit) { return edit.position == *place; });
            if (&item == currentRow && !ours)
                m_currentItem->MarkChangedInFile();
            if (auto now = ReadItemAtEntry(*place)) {
                now->SetRow(row);
                item.CopyFrom(*now);
            }
        }
        RedrawRow(row);
    }
    // An edit keeps its bytes and follows its key, so that the next save writes it there. A
    // key the file no longer has, or has twice, names no entry for certain: the edit stays
    // where it was, and is refused again rather than written over another item.
    for (PackItem* item : items)
        if (item && !HoldsItemEntry(*item))
            if (const auto place = placeOf(*item))
                item->MoveToEntry(EntryAt(*place), *place);
}

void PackFile::FollowFileWritten(const std::vector<PlacedEdit>& written)
{
    // The rewrite copied every other entry's bytes as the file held them, and another program
    // may have changed those since the rows were read: a row moved only by what this write
    // changed would show an offset, a size or bytes that the index no longer names.
    if (m_followHeld)
        m_followPending = true;
    else if (IsPackageValid())
        FollowFile({m_currentItem}, written);
}

PackFile::FollowFileOnce::FollowFileOnce(PackFile& package) : m_package(package), m_held(package.m_followHeld)
{
    package.m_followHeld = true;
}

PackFile::FollowFileOnce::~FollowFileOnce()
{
    m_package.m_followHeld = m_held;
    if (m_held || !std::exchange(m_package.m_followPending, false))
        return;
    // The rows the command wrote already say what it wrote; the others follow the file as
    // its last write left it.
    if (m_package.IsPackageValid())
        RunGuarded([this] { m_package.FollowFile({m_package.m_currentItem}); });
}

bool PackFile::DeleteItemFromFile(const PackItem& item)
{
    // An item without bytes names nothing of the file to delete.
    return item.HasData() && RewriteItems({&item}, {});
}

bool PackFile::SaveItemInPlace(PackItem& item, bool updateRow)
{
    return RunGuarded([&] {
        const std::string path = m_path;
        if (!CanRewriteItemInPlace(item) || !MayWriteOver(item))
            return false;
        RewritePlan plan(*this);
        plan.Add(EditWriting(*this, item, ItemEdit::Kind::Replace, Position24(GetEntrySize(), item.GetOffsetInIndex())));
        // The item keeps its old stored size until the file holds the new bytes: a failed
        // save must leave it verifiable against the file, so that it can be saved again.
        const auto placed = CommitWithClst(plan);

        const int row = item.GetRow();
        const bool rowFollows = updateRow && row >= 0 && row < GetRowCount();
        if (rowFollows)
            FollowRewrite(plan, placed, 1);
        KeepSizesOfWritten(item, plan.Edits()[0].bytes);
        item.SetOffset(placed[0].offset);
        item.SetOffsetInIndex(placed[0].position);
        item.SetKeyInFile(item.GetRawEntry());
        item.SetDirty(false);
        if (&item == m_currentItem)
            m_currentItem->ForgetChangedInFile();
        // The item may be the row itself, which SetItemAt deletes: it is not used after that.
        if (rowFollows) {
            auto copy = std::make_unique<PackItem>();
            copy->CopyFrom(item);
            copy->SetTrashed(false);
            copy->SetDirty(false);
            SetItemAt(row, std::move(copy));
            RedrawRow(row);
        }
        OpenPackage(path, true);
        // A caller that keeps the rows itself has them left as they were.
        if (updateRow)
            FollowFileWritten(placed);
        return true;
    });
}

bool PackFile::RewriteItems(const std::vector<const PackItem*>& removed, const std::vector<PackItem*>& saved,
                            const std::vector<PackItem*>& appended, const ClstUpdater& clst)
{
    return RunGuarded([&] {
        const std::string path = m_path;
        if (removed.empty() && saved.empty() && appended.empty())
            return false;
        if (!IsStillThere() || !ReadFileNowOrRefuseWrite())
            return false;
        // An item is removed only as it was read: bytes another program wrote under its entry
        // since, even to the same length, are theirs, and a delete would take them out of the
        // file while the trash can holds ours. Refused as a moved entry is; the rows then
        // follow the file, so that the next Delete removes, and keeps, what the file holds.
        bool held = std::all_of(removed.begin(), removed.end(),
                                [&](const PackItem* item) { return VerifyItemEntry(*item, true); });
        for (const PackItem* item : saved) {
            if (!held)
                break;
            if (!item->HasData())
                return false;
            held = VerifyItemEntry(*item);
        }
        if (!held) {
            std::vector<PackItem*> follow(saved.begin(), saved.end());
            follow.push_back(m_currentItem);
            FollowFile(follow);
            return false;
        }
        // Each item is written over only the bytes it was read from, unless the user says so.
        for (const PackItem* item : saved)
            if (!MayWriteOver(*item))
                return false;
        for (const PackItem* item : appended)
            if (!item->HasData())
                return false;
        // Saved first, then appended: placed[i] of the i-th written item.
        std::vector<PackItem*> written;
        RewritePlan plan(*this);
        for (PackItem* item : saved) {
            plan.Add(EditWriting(*this, *item, ItemEdit::Kind::Replace, Position24(GetEntrySize(), item->GetOffsetInIndex())));
            written.push_back(item);
        }
        for (PackItem* item : appended) {
            plan.Add(EditWriting(*this, *item, ItemEdit::Kind::Append, 0));
            written.push_back(item);
        }
        for (const PackItem* item : removed)
            plan.Add({ItemEdit::Kind::Remove, Position24(GetEntrySize(), item->GetOffsetInIndex()), {}, {}});
        const auto placed = CommitWithClst(plan, clst);

        FollowRewrite(plan, placed, written.size() + removed.size());
        for (std::size_t i = 0; i < written.size(); ++i) {
            PackItem& item = *written[i];
            StandForWritten(item, plan.Edits()[i].bytes, placed[i], path);
        }
        OpenPackage(path, true);
        FollowFileWritten(placed);
        return true;
    });
}

namespace {
// Moves an item's place in the file and in the index as a rewrite moved them; true when its
// bytes moved.
bool FollowMove(PackItem& item, std::uint32_t changedOffset, std::uint32_t oldSize, std::uint32_t newSize,
                std::uint32_t removedEntry)
{
    // Index order is not data order: an entry after the removed one moves up even when its
    // bytes lie before the removed bytes.
    if (newSize == 0 && item.GetOffsetInIndex() > removedEntry)
        item.SetOffsetInIndex(item.GetOffsetInIndex() - kEntry);
    if (item.GetOffset() <= changedOffset)
        return false;
    item.SetOffset(static_cast<std::uint32_t>(std::int64_t{item.GetOffset()} + newSize - oldSize));
    return true;
}
} // namespace

void PackFile::FixUpItemOffsets(std::uint32_t changedOffset, std::uint32_t oldSize, std::uint32_t newSize,
                                std::uint32_t removedEntry)
{
    for (int row = 0; row < GetRowCount(); ++row)
        if (PackItem* item = GetItemAt(row); item && FollowMove(*item, changedOffset, oldSize, newSize, removedEntry))
            item->SetDirty(false);
    // The current item is a copy of its row: it moves with the file too, so that its pending
    // edit can still be saved in place. Its changes stay pending.
    if (m_currentItem)
        FollowMove(*m_currentItem, changedOffset, oldSize, newSize, removedEntry);
}

void PackFile::CommitWithRebuiltClst(ComposedPackage& package, const std::string& path)
{
    if (const auto rebuild = Rebuilder().Get())
        rebuild(package);
    package.Commit(path);
}

bool PackFile::MergePackages(PackFile& other)
{
    return RunGuarded([&] {
        // Both files are read as they are now: another program may have changed either.
        if (!IsStillThere() || !other.IsPackageValid() || !ReadFileNowOrRefuseWrite() || !other.ReadFileNowOrRefuseWrite())
            return false;
        RefuseUnlessRewritable();
        other.RefuseUnlessRewritable();
        const std::uint32_t thisData = GetDataAreaSize();
        const std::uint32_t otherData = other.GetDataAreaSize();
        std::string path;
        if (!CUtil::PromptFilePath(CUtil::LoadString(IDS_PACKAGE_EXTENSION), path, CUtil::LoadString(IDS_PACKAGE_FILE),
                                   false))
            return false;
        ComposedPackage merged(GetHeaderBuffer(), std::min(GetIndexMinorVersion(), other.GetIndexMinorVersion()));
        merged.AddData(GetFileHandle(), dbpf::kHeaderSize, thisData);
        merged.AddData(other.GetFileHandle(), dbpf::kHeaderSize, otherData);
        merged.Entries() = EntriesOf(*this);
        for (tagBASICITEMSTRUCT e : EntriesOf(other)) {
            // An entry at offset 0 would not move; no entry lies in the header.
            if (e.offset > 0)
                e.offset += thisData;
            merged.Entries().push_back(e);
        }
        // Each package may have brought its own directory, or one of 16-byte records: the
        // merged file gets one, of what it really stores compressed.
        CommitWithRebuiltClst(merged, path);

        CUtil::PostMessageText(CUtil::GetWnd(platform::IDW_MAIN_FRAME), platform::UWM_OPEN_PACKAGE, 0, path);
        CUtil::PostStatusText(CUtil::LoadString(IDS_TASK_COMPLETED));
        return true;
    });
}

std::optional<std::vector<std::uint8_t>> PackFile::SerializePackage(PackFile& package)
{
    // Rows that were not all loaded would lose the items after the first that failed.
    if (!package.IsPackageValid() || !package.IsLoadComplete())
        return std::nullopt;
    std::vector<std::uint8_t> data;
    std::vector<std::uint8_t> index;
    std::uint32_t written = 0;
    // Bytes that rows share are written once, however many entries name them or bytes inside
    // them: a package is never multiplied by what its entries share.
    RowLayout layout(package);
    const RowLayout::Append append = [&data](std::span<const std::uint8_t> bytes) {
        data.insert(data.end(), bytes.begin(), bytes.end());
    };
    for (int row = 0; row < package.GetRowCount(); ++row) {
        PackItem& item = *package.GetItemAt(row);
        // A row in the trash can is no part of the package: its bytes left the file.
        if (item.IsTrashed())
            continue;
        ++written;
        // The bytes held are what is written, packed or not, and the entry says their length;
        // plain bytes that the reader would take for a compressed block are written compressed.
        const auto [offset, stored] = layout.Lay(item, dbpf::kHeaderSize + data.size(), append);
        item.SetOffset(static_cast<std::uint32_t>(offset));
        KeepSizesOfWritten(item, stored);
        tagBASICITEMSTRUCT entry = item.GetRawEntry();
        entry.size = static_cast<std::uint32_t>(stored.size());
        dbpf::AppendEntry(index, entry);
    }
    package.SetHeaderIndexOffset(static_cast<std::uint32_t>(dbpf::kHeaderSize + data.size()));
    package.SetHeaderIndexSize(static_cast<std::uint32_t>(index.size()));
    package.SetHeaderItemCount(written);
    std::vector<std::uint8_t> image(package.GetHeaderBuffer().begin(), package.GetHeaderBuffer().end());
    if (le::Load32(image.data() + dbpf::kOffIndexMinorVersion) < 2)
        le::Store32(image.data() + dbpf::kOffIndexMinorVersion, 2);
    image.insert(image.end(), data.begin(), data.end());
    image.insert(image.end(), index.begin(), index.end());
    return image;
}

std::string PackFile::WritePackage(std::uint32_t* outSize, PackFile& package, bool ask, const std::string& defaultPath)
{
    if (outSize)
        *outSize = 0;
    // An item that cannot be written is told before the user is asked where to write.
    auto image = RunGuarded([&package] { return SerializePackage(package); });
    if (!image)
        return {};
    auto composed = ComposedPackage::FromImage(std::move(*image));
    if (!composed)
        return {};
    return WriteComposed(outSize, *composed, ask, defaultPath);
}

namespace {
std::uint64_t SizeWritten(const ComposedPackage& package)
{
    return package.DataEnd() + package.Entries().size() * kEntry;
}
} // namespace

std::optional<std::uint64_t> PackFile::WrittenPackageSize(PackFile& package)
{
    auto image = RunGuarded([&package] { return SerializePackage(package); });
    if (!image)
        return std::nullopt;
    auto composed = ComposedPackage::FromImage(std::move(*image));
    if (!composed)
        return std::nullopt;
    // The directory that the write rebuilds is part of what it writes.
    if (!RunGuarded([&composed] {
            if (const auto rebuild = Rebuilder().Get())
                rebuild(*composed);
        }))
        return std::nullopt;
    return SizeWritten(*composed);
}

std::string PackFile::WriteComposed(std::uint32_t* outSize, ComposedPackage& package, bool ask,
                                    const std::string& defaultPath)
{
    auto sizeOf = [&package] { return static_cast<std::uint32_t>(SizeWritten(package)); };
    if (outSize)
        *outSize = sizeOf();
    std::string path = defaultPath;
    if (ask && !CUtil::PromptFilePath(CUtil::LoadString(IDS_PACKAGE_EXTENSION), path,
                                      CUtil::LoadString(IDS_PACKAGE_FILE), false))
        return {};
    if (path.empty())
        return {};
    const bool written = RunGuarded([&] {
        // The CLST is rebuilt before the write, so that the file is written once, directory and all.
        if (const auto rebuild = Rebuilder().Get())
            rebuild(package);
        if (outSize)
            *outSize = sizeOf();
        package.Commit(path);
        return true;
    });
    return written ? path : std::string();
}

std::optional<ComposedPackage> PackFile::ComposeStoredItems(std::uint32_t type, std::uint32_t group,
                                                            std::uint32_t instance) const
{
    tagINDEXSEARCHSTRUCT cursor;
    InitIndexSearch(cursor, 0, type, group, instance);
    tagBASICITEMSTRUCT e;
    std::vector<tagBASICITEMSTRUCT> entries;
    std::vector<RangeClusters::Range> ranges;
    while (FindNextEntry(cursor, e)) {
        if (std::uint64_t{e.offset} + e.size > m_fileSize)
            return std::nullopt;
        entries.push_back(e);
        ranges.push_back({e.offset, e.size});
    }
    if (entries.empty())
        return std::nullopt;
    // The layout a whole write gives the index: 24-byte entries, minor version 2 at least.
    const std::uint32_t minor =
        std::max<std::uint32_t>(le::Load32(m_rawHeader.data() + dbpf::kOffIndexMinorVersion), 2);
    ComposedPackage composed(m_rawHeader, minor);
    const RangeClusters clusters(std::move(ranges));
    std::vector<std::optional<std::uint64_t>> placed(clusters.Count());
    for (tagBASICITEMSTRUCT entry : entries) {
        const std::uint64_t at = composed.DataEnd();
        const std::uint32_t from = entry.offset;
        if (const auto number = clusters.Find(from, entry.size)) {
            const RangeClusters::Cluster& run = clusters.At(*number);
            std::optional<std::uint64_t>& runAt = placed[*number];
            if (!runAt) {
                runAt = at;
                composed.AddData(GetFileHandle(), run.start, run.end - run.start);
            }
            entry.offset = static_cast<std::uint32_t>(*runAt + (from - run.start));
        } else {
            entry.offset = static_cast<std::uint32_t>(at);
            composed.AddData(GetFileHandle(), from, entry.size);
        }
        composed.Entries().push_back(entry);
    }
    return composed;
}
