// What the user saw of the file: how often each key, as the package opened, followed by this
// program's own writes and by what the rows show. A write's check tells by it a key another
// program added from one the user saw.
#include "core/package/PackageReading.h"

#include <algorithm>
#include <unordered_map>
#include <vector>
#include <utility>

std::uint32_t PackageReading::TimesSeen(const tagBASICITEMSTRUCT& key) const
{
    std::lock_guard lock(m_seenMutex);
    CountSeenIndex();
    const auto found = m_seenKeys.find(KeyOf(key));
    return found == m_seenKeys.end() ? 0 : found->second;
}

void PackageReading::MarkIndexSeen()
{
    std::lock_guard lock(m_seenMutex);
    m_seenKeys.clear();
    m_seenPending = true;
    m_seenHeld = true;
}

void PackageReading::CountSeenIndex() const
{
    if (!m_seenPending)
        return;
    m_seenPending = false;
    const std::vector<tagBASICITEMSTRUCT> entries = IndexEntries();
    m_seenKeys.reserve(entries.size());
    for (const tagBASICITEMSTRUCT& e : entries)
        ++m_seenKeys[KeyOf(e)];
}

void PackageReading::SeeWhatTheRowsShow()
{
    std::lock_guard lock(m_seenMutex);
    CountSeenIndex();
    const std::vector<tagBASICITEMSTRUCT> entries = IndexEntries();
    std::unordered_map<EntryKey, std::uint32_t, EntryKeyHash> inFile, shown;
    inFile.reserve(entries.size());
    for (const tagBASICITEMSTRUCT& e : entries)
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

void PackageReading::SeeOwnWrite(const tagBASICITEMSTRUCT& entry, int by)
{
    std::lock_guard lock(m_seenMutex);
    CountSeenIndex();
    std::uint32_t& seen = m_seenKeys[KeyOf(entry)];
    seen = by > 0 ? seen + 1 : (seen > 0 ? seen - 1 : 0);
}
