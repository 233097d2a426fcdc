// How the rows of an open package follow its file (RowFollower.h says why this is a room of its
// own). The follower reads the package's rows, its index entries, its loads and the current
// item through the package's public members.
#include "core/rewrite/RowFollower.h"

#include <algorithm>
#include <map>
#include <optional>
#include <tuple>
#include <utility>

#include "core/util/CUtilPrompt.h"
#include "core/util/GuardedBlock.h"
#include "core/package/PackageReading.h"
#include "core/package/ShownItem.h"
#include "core/format/RefPack.h"
#include "core/rewrite/RewritePlan.h"
#include "platform/WindowIds.h"
#include "platform/WindowMessages.h"
#include "platform/WindowRegistry.h"

namespace {

constexpr std::uint32_t kEntry = dbpf::kLongEntrySize;

} // namespace

// The list draws the row again at once, not at its next repaint.
void RowFollower::RedrawRow(int row)
{
    CUtil::PostMessageToWnd(CUtil::GetWnd(platform::IDW_LIST_VIEW), platform::UWM_LIST_REDRAW_ROW,
                            platform::PackIndex(row));
}

void RowFollower::FollowRewrite(const RewritePlan& plan, const std::vector<PlacedEdit>& placed, std::size_t ownEdits)
{
    const auto& edits = plan.Edits();
    const auto& entries = plan.Entries();
    const std::uint32_t entrySizeBefore = plan.EntrySizeBefore();
    // The rows of the entries changed beside the writer's own (the CLST directories), found
    // while the rows still say where they were: of the rows at an edit's position, the first
    // of its type and offset.
    std::vector<std::pair<std::uint32_t, int>> rowsByPosition;
    for (int row = 0; row < m_package.GetRowCount(); ++row)
        if (const PackItem* item = m_package.GetItemAt(row); item && !item->IsTrashed())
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
            const PackItem* item = m_package.GetItemAt(at->second);
            if (item->GetType() == old.type && item->GetOffset() == old.offset) {
                others.emplace_back(at->second, e);
                break;
            }
        }
    }

    if (entrySizeBefore != kEntry) {
        for (int row = 0; row < m_package.GetRowCount(); ++row)
            if (PackItem* item = m_package.GetItemAt(row))
                item->SetOffsetInIndex(Position24(entrySizeBefore, item->GetOffsetInIndex()));
        if (m_package.CurrentItem())
            m_package.CurrentItem()->SetOffsetInIndex(
                Position24(entrySizeBefore, m_package.CurrentItem()->GetOffsetInIndex()));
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
        const std::int64_t now = edit.kind == ItemEdit::Kind::Remove ? 0 : static_cast<std::int64_t>(edit.Bytes().size());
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
    for (int row = 0; row < m_package.GetRowCount(); ++row)
        if (PackItem* item = m_package.GetItemAt(row)) {
            const std::uint32_t offset = item->GetOffset();
            if (!follow(*item))
                continue;
            item->SetDirty(false);
            if (item->GetOffset() != offset)
                RedrawRow(row);
        }
    // The current item is a copy of its row: it moves with the file too, so that its pending
    // edit can still be saved in place. Its changes stay pending, and a move is no change of
    // its own: an item without one must not come to ask about bytes equal to the file's.
    if (PackItem* current = m_package.CurrentItem()) {
        const bool dirty = current->IsDirty();
        follow(*current);
        current->SetDirty(dirty);
    }

    WrittenDigests digests;
    for (const auto& [row, e] : others) {
        PackItem& item = *m_package.GetItemAt(row);
        if (edits[e].kind == ItemEdit::Kind::Remove) {
            item.SetTrashed(true);
        } else {
            if (edits[e].plain)
                item.SetData(*edits[e].plain, placed[e].size);
            else
                item.SetData(std::vector<std::uint8_t>(edits[e].Bytes().begin(), edits[e].Bytes().end()), placed[e].size);
            item.SetCompressed(IsRefPackCompressed(edits[e].Bytes()));
            item.SetOffset(placed[e].offset);
            item.SetOffsetInIndex(placed[e].position);
            item.SetKeyInFile(edits[e].entry);
            item.SetStoredDigest(edits[e].DigestIn(digests));
            item.SetDirty(false);
        }
        RedrawRow(row);
    }
}

void RowFollower::FollowFile(const std::vector<PackItem*>& items)
{
    FollowFile(items, {});
}

void RowFollower::FollowFile(const std::vector<PackItem*>& items, const std::vector<PlacedEdit>& written)
{
    // Another program moved or changed entries: a row left where it was would show an offset
    // that is now another item's, or bytes the file no longer holds.
    const PackItem* currentRow = m_package.CurrentItemRow();
    // Where each key of the file stands, and how often: a key there twice names no entry for
    // certain. Made once, when the first row or item is found away from its entry.
    std::optional<std::map<EntryKey, std::pair<std::uint32_t, int>>> places;
    auto placeOf = [&](const PackItem& item) -> std::optional<std::uint32_t> {
        if (m_package.HoldsItemEntry(item))
            return item.GetOffsetInIndex();
        if (!places) {
            places.emplace();
            const std::uint32_t entrySize = m_package.GetEntrySize();
            for (std::uint64_t at = 0; at + entrySize <= m_package.GetIndexBuffer().size(); at += entrySize) {
                const tagBASICITEMSTRUCT e = m_package.EntryAt(static_cast<std::uint32_t>(at));
                auto& place = (*places)[KeyOf(e)];
                place = {static_cast<std::uint32_t>(at), place.second + 1};
            }
        }
        const auto found = places->find(KeyOf(item.GetKeyInFile()));
        if (found == places->end() || found->second.second != 1)
            return std::nullopt;
        return found->second.first;
    };
    // Rows follow the file by its stored bytes, never by decoding them: each range the entries
    // name is read once however many rows name it, and only a row whose bytes another program
    // changed is read again.
    FileRangeDigests digests = m_package.DigestsNow();
    auto digestAt = [&](const tagBASICITEMSTRUCT& entry) { return StoredPackage::DigestNow(entry, digests); };
    // An entry that still names the row's bytes where the row read them, under another key:
    // another program gave the item a new key, and the row follows it there.
    auto rekeyedAt = [&](const PackItem& item) -> std::optional<std::uint32_t> {
        const std::uint32_t entrySize = m_package.GetEntrySize();
        const std::uint32_t position = item.GetOffsetInIndex();
        if (position % entrySize != 0 || std::uint64_t{position} + entrySize > m_package.GetIndexBuffer().size() ||
            !item.GetStoredDigest().Known())
            return std::nullopt;
        const tagBASICITEMSTRUCT entry = m_package.EntryAt(position);
        const bool sameBytes = entry.offset == item.GetOffset() &&
                               (item.IsPacked() || entry.size == item.GetStoredSize()) &&
                               digestAt(entry) == item.GetStoredDigest();
        return sameBytes ? std::optional<std::uint32_t>(position) : std::nullopt;
    };
    for (int row = 0; row < m_package.GetRowCount(); ++row) {
        PackItem& item = *m_package.GetItemAt(row);
        if (item.IsTrashed())
            continue;
        auto place = placeOf(item);
        const bool rekeyed = !place && (place = rekeyedAt(item)).has_value();
        if (!place)
            continue;
        const tagBASICITEMSTRUCT entry = m_package.EntryAt(*place);
        const bool moved = *place != item.GetOffsetInIndex() || entry.offset != item.GetOffset();
        const bool same = !rekeyed && item.GetStoredDigest().Known() && digestAt(entry) == item.GetStoredDigest();
        if (!moved && same)
            continue;
        item.MoveToEntry(entry, *place);
        if (!same) {
            // The edit of the current item was made on the bytes this row held: a save must
            // not write over the other program's bytes without asking.
            // Bytes this program just wrote under the row's entry are no other program's.
            const bool ours = m_allOurs || std::any_of(written.begin(), written.end(), [&](const PlacedEdit& edit) {
                                  return edit.position == *place;
                              });
            if (&item == currentRow && !ours)
                m_package.CurrentItem()->MarkChangedInFile();
            if (auto now = m_package.ReadItemAtEntry(*place)) {
                now->SetRow(row);
                item.CopyFrom(*now);
                item.SetChangedByOther(!ours);
                // The item shown without an edit of the user's is shown as the file now holds
                // it: the panes show it again (and say why) as if it were chosen anew. An edit
                // of the item, or typing a pane holds, keeps the bytes it was made on. A write of
                // the window's own shows what it wrote itself.
                if (&item == currentRow && (!ours || m_allOurs) &&
                    !m_package.HoldsPendingEditOf(*m_package.CurrentItem()) &&
                    !m_package.CurrentItem()->HoldsPaneChanges()) {
                    m_package.CurrentItem()->CopyFrom(item);
                    m_package.CurrentItem()->ForgetChangedInFile();
                    CUtil::PostMessageToWnd(CUtil::GetWnd(platform::IDW_MAIN_FRAME), platform::UWM_ITEM_SELECTED);
                }
            }
        }
        RedrawRow(row);
    }
    // An edit keeps its bytes and follows its key, so that the next save writes it there. A
    // key the file no longer has, or has twice, names no entry for certain: the edit stays
    // where it was, and is refused again rather than written over another item.
    // An item in the trash can has no entry to follow: an entry of its key now is another's.
    for (PackItem* item : items)
        if (item && !item->IsTrashed() && !m_package.HoldsItemEntry(*item))
            if (const auto place = placeOf(*item))
                item->MoveToEntry(m_package.EntryAt(*place), *place);
    AddRowsOfNewEntries(written);
    // What the rows now show of the file the user has seen: a write after this one appends
    // beside it, never beside what they do not show.
    m_package.SeeWhatTheRowsShow();
}

void RowFollower::AddRowsOfNewEntries(const std::vector<PlacedEdit>& written)
{
    // Only rows that a walk of every entry of a kind made: the list then shows every item of
    // that kind, and one another program gave the file belongs in it too.
    const auto& filter = m_package.RowFilter();
    if (!filter)
        return;
    const auto [type, group, instance] = *filter;
    std::map<EntryKey, int> shown;
    // A row in the trash can names no entry of the file: an item another program gave the
    // file under its key is theirs, and gets a row of its own (restoring the trashed row beside
    // it is told then).
    for (int row = 0; row < m_package.GetRowCount(); ++row) {
        const PackItem* item = m_package.GetItemAt(row);
        if (!item->IsTrashed())
            ++shown[KeyOf(item->GetKeyInFile())];
    }
    const std::uint32_t entrySize = m_package.GetEntrySize();
    std::map<EntryKey, int> inFile;
    for (std::uint64_t at = 0; at + entrySize <= m_package.GetIndexBuffer().size(); at += entrySize) {
        const tagBASICITEMSTRUCT e = m_package.EntryAt(static_cast<std::uint32_t>(at));
        if ((type != 0 && e.type != type) || (group != 0 && e.group != group) || (instance != 0 && e.instance != instance))
            continue;
        // Each entry of a key beyond the rows that show the key is one the rows do not know;
        // one this program has just written without a row is its writer's to show or not.
        const EntryKey key = KeyOf(e);
        if (++inFile[key] <= shown[key] ||
            std::any_of(written.begin(), written.end(), [&](const PlacedEdit& edit) { return edit.position == at; }))
            continue;
        auto row = m_package.ReadItemAtEntry(static_cast<std::uint32_t>(at));
        if (!row)
            continue;
        const int number = m_package.GetRowCount();
        row->SetRow(number);
        m_package.AddItem(std::move(row));
        RedrawRow(number);
    }
}

void RowFollower::FollowFileWritten(const std::vector<PlacedEdit>& written)
{
    // The rewrite copied every other entry's bytes as the file held them, and another program
    // may have changed those since the rows were read: a row moved only by what this write
    // changed would show an offset, a size or bytes that the index no longer names.
    if (auto& held = m_package.RowsFollowingHeld(); held.held)
        held.pending = true;
    else if (m_package.IsPackageValid())
        FollowFile({m_package.CurrentItem()}, written);
}

void RowFollower::FollowOwnWrite()
{
    m_allOurs = true;
    FollowFile({m_package.CurrentItem()}, {});
    m_allOurs = false;
}

RowFollower::Once::Once(PackageReading& package) : m_package(package), m_held(package.RowsFollowingHeld().held)
{
    package.RowsFollowingHeld().held = true;
}

RowFollower::Once::~Once()
{
    auto& held = m_package.RowsFollowingHeld();
    held.held = m_held;
    if (m_held || !std::exchange(held.pending, false))
        return;
    // The rows the command wrote already say what it wrote; the others follow the file as
    // its last write left it.
    if (m_package.IsPackageValid())
        RunGuarded([this] { RowFollower(m_package).FollowFile({m_package.CurrentItem()}); });
}

void RowFollower::FollowRestoredRow(const PackItem& row)
{
    // The current item is a copy of the row: it stands for the bytes and the entry the
    // restore appended, so that its edits are saved there, and it is no longer in the trash.
    tagBASICITEMSTRUCT entry = row.GetRawEntry();
    entry.size = row.GetStoredSize();
    m_package.CurrentItem()->MoveToEntry(entry, row.GetOffsetInIndex());
    m_package.CurrentItem()->SetFileName(row.GetFileName());
    m_package.CurrentItem()->SetTrashed(false);
    // The restore wrote the row's bytes: they are what the edit now stands on in the file.
    m_package.CurrentItem()->SetStoredDigest(row.GetStoredDigest());
    // A change made while it was in the trash can was not written by the restore (the row's
    // bytes were): it stays pending, to be saved. Otherwise the item is as the file holds it.
    const tagBASICITEMSTRUCT& mine = m_package.CurrentItem()->GetRawEntry();
    const bool sameKey = KeyOf(mine) == KeyOf(entry);
    const bool unchanged = sameKey && std::ranges::equal(m_package.CurrentItem()->GetData(), row.GetData());
    m_package.CurrentItem()->SetDirty(m_package.CurrentItem()->IsDirty() && !unchanged);
}
