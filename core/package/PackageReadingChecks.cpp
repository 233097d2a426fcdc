// What a write of this package relies on in its file, for the check at the commit of every
// write (WriteBasis): the entry an item was read from, the whole index with the bytes its rows
// were read from, and the index as the user last saw it. Whether an item's own entry still
// stands at its place is asked here too, by the rows that follow the file.
//
// These are PackageReading's own members: they read the index as the package holds it.
#include "core/package/PackageReading.h"

#include <algorithm>
#include <map>
#include <utility>

#include "core/util/CUtilFormat.h"
#include "core/package/ShownItem.h"
#include "platform/MessageBox.h"
#include "res/OwnStringIds.h"
#include "res/StringIds.h"

namespace {
bool HasKeyInFile(const tagBASICITEMSTRUCT& entry, const PackItem& item)
{
    return KeyOf(entry) == KeyOf(item.GetKeyInFile());
}
} // namespace

bool PackageReading::HoldsItemEntry(const PackItem& item) const
{
    // The item's own entry, not any entry with the same offset and size: another program may
    // have removed or moved entries since the item was read, and the entry now at its place may
    // name another item's bytes of the same size at the same offset. Its key is the one the file
    // knows it by (an edited group or instance is not in the file yet).
    const std::uint32_t entrySize = GetEntrySize();
    const std::uint32_t position = item.GetOffsetInIndex();
    if (std::uint64_t{position} + entrySize > m_rawIndex.size())
        return false;
    const tagBASICITEMSTRUCT entry = EntryAt(position);
    // A packed item's stored size is that of its new block; the file still holds the old
    // one, so its key alone names it.
    const bool sameSize = item.IsPacked() || entry.size == item.GetStoredSize();
    return entry.offset == item.GetOffset() && HasKeyInFile(entry, item) && sameSize;
}

bool PackageReading::VerifyItemEntry(const PackItem& item)
{
    if (HoldsItemEntry(item))
        return true;
    platform::ShowMessageBox(CUtil::LoadString(IDS_EXCEPTION) + CUtil::LoadString(IDS_INDEX_CHANGED),
                             platform::MB_ICONERROR);
    return false;
}

ReliedEntry PackageReading::ReliedOf(const PackItem& item) const
{
    ReliedEntry relied;
    const std::uint32_t entrySize = GetEntrySize();
    // A place between entries names none: the check refuses it.
    relied.ordinal = item.GetOffsetInIndex() % entrySize == 0 ? item.GetOffsetInIndex() / entrySize : 0xFFFFFFFFu;
    const PackItem::FileKey& key = item.GetKeyInFile();
    relied.entry.type = key.type;
    relied.entry.group = key.group;
    relied.entry.instance = key.instance;
    relied.entry.instanceHigh = key.instanceHigh;
    relied.entry.offset = item.GetOffset();
    relied.entry.size = item.GetStoredSize();
    relied.sizeKnown = !item.IsPacked();
    relied.digest = item.GetStoredDigest();
    return relied;
}


std::uint32_t PackageReading::TimesSeen(const tagBASICITEMSTRUCT& key) const
{
    const auto found = m_seenKeys.find(KeyOf(key));
    return found == m_seenKeys.end() ? 0 : found->second;
}

void PackageReading::MarkIndexSeen()
{
    m_seenKeys.clear();
    for (const tagBASICITEMSTRUCT& e : IndexEntries())
        ++m_seenKeys[KeyOf(e)];
    m_seenHeld = true;
}

void PackageReading::SeeWhatTheRowsShow()
{
    std::map<EntryKey, std::uint32_t> inFile, shown;
    for (const tagBASICITEMSTRUCT& e : IndexEntries())
        ++inFile[KeyOf(e)];
    for (const auto& row : m_items) {
        if (row->IsTrashed())
            continue;
        ++shown[KeyOf(row->GetKeyInFile())];
    }
    for (auto& [key, seen] : m_seenKeys) {
        const auto held = inFile.find(key);
        seen = std::min(seen, held == inFile.end() ? 0u : held->second);
    }
    for (const auto& [key, count] : shown) {
        const auto held = inFile.find(key);
        std::uint32_t& seen = m_seenKeys[key];
        seen = std::max(seen, std::min(count, held == inFile.end() ? 0u : held->second));
    }
}

StoredDigest PackageReading::DigestNow(const tagBASICITEMSTRUCT& entry,
                                 std::map<std::pair<std::uint32_t, std::uint32_t>, StoredDigest>& read) const
{
    const auto [at, added] = read.try_emplace({entry.offset, entry.size});
    if (added)
        if (const auto stored = ReadFileBytes(entry.offset, entry.size))
            at->second = StoredDigest::Of(*stored);
    return at->second;
}

WriteBasis PackageReading::WholeBasis(bool bytesAsNowRead) const
{
    WriteBasis basis;
    basis.path = m_path;
    basis.sourceFd = m_reader.Handle();
    const std::uint32_t entrySize = GetEntrySize();
    std::vector<tagBASICITEMSTRUCT> entries = IndexEntries();
    // The bytes each entry's row was read from; an entry without a row is written from the
    // file itself, as the reading's open file holds it.
    std::vector<StoredDigest> digests(entries.size());
    for (const auto& row : m_items) {
        if (row->IsTrashed() || !row->GetStoredDigest().Known())
            continue;
        if (!HoldsItemEntry(*row)) {
            // A row read from another reading of the file than the index now held.
            ReliedEntry stale = ReliedOf(*row);
            stale.use = ReliedEntry::Use::Kept;
            basis.relied.push_back(stale);
            continue;
        }
        digests[row->GetOffsetInIndex() / entrySize] = row->GetStoredDigest();
    }
    // An entry without a row, for a write that derives what it writes from it, is digested as the
    // file holds it now: each range once.
    std::map<std::pair<std::uint32_t, std::uint32_t>, StoredDigest> read;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        ReliedEntry relied;
        relied.use = ReliedEntry::Use::Kept;
        relied.ordinal = static_cast<std::uint32_t>(i);
        relied.entry = entries[i];
        relied.digest = digests[i].Known() || !bytesAsNowRead ? digests[i] : DigestNow(entries[i], read);
        basis.relied.push_back(relied);
    }
    basis.wholeIndex = std::move(entries);
    return basis;
}

void PackageReading::SeeOwnWrite(const tagBASICITEMSTRUCT& entry, int by)
{
    std::uint32_t& seen = m_seenKeys[KeyOf(entry)];
    seen = by > 0 ? seen + 1 : (seen > 0 ? seen - 1 : 0);
}
