// What a write of this package relies on in its file, for the check at the commit of every
// write (WriteBasis): the whole index with the bytes its rows were read from, and the index as
// the user last saw it (how often each key). The entry an item was read from, and whether it
// still stands at its place, are the stored package's (StoredPackage.cpp).
#include "core/package/PackageReading.h"

#include <algorithm>
#include <map>
#include <utility>

#include "core/util/CUtilFormat.h"
#include "core/package/ShownItem.h"
#include "platform/MessageBox.h"
#include "res/OwnStringIds.h"
#include "res/StringIds.h"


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

WriteBasis PackageReading::WholeBasis(bool bytesAsNowRead) const
{
    WriteBasis basis;
    basis.path = GetPath();
    basis.sourceFd = GetFileHandle();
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
