// Whether an item may be written where it was read: its own entry still stands at its place
// in the index, and the file still stores under it the bytes the item was read from. Every
// in-place writer asks here before it writes, so that bytes another program changed since
// are written over only with the user's word.
//
// These are PackFile's own members rather than a class of their own: they read the index as
// the package holds it and the current item the user edits, and the writers call them by name
// at each of their checks.
#include "core/PackFile.h"

#include "core/CUtilFormat.h"
#include "core/PackItemTemp.h"
#include "core/PackageWriters.h"
#include "platform/MessageBox.h"
#include "res/OwnStringIds.h"
#include "res/StringIds.h"

namespace {
bool HasKeyInFile(const tagBASICITEMSTRUCT& entry, const PackItem& item)
{
    const PackItem::FileKey& key = item.GetKeyInFile();
    return entry.type == key.type && entry.group == key.group && entry.instance == key.instance &&
           entry.instanceHigh == key.instanceHigh;
}
} // namespace

bool PackFile::HoldsItemEntry(const PackItem& item) const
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

bool PackFile::VerifyItemEntry(const PackItem& item, bool storedAsRead)
{
    if (HoldsItemEntry(item) && (!storedAsRead || StoresAsRead(item)))
        return true;
    platform::ShowMessageBox(CUtil::LoadString(IDS_EXCEPTION) + CUtil::LoadString(IDS_INDEX_CHANGED),
                             platform::MB_ICONERROR);
    return false;
}

bool PackFile::MayWriteOver(const PackItem& item, PackageWriter writer)
{
    RequireWriter(writer, &PackageWriterKind::writesOverItemsRead, "writes over items read");
    // The item's entry is its own (HoldsItemEntry): other bytes under it than those the edit
    // began from are another program's, changed in place, even to the same length.
    const bool theirs = (&item == m_currentItem && m_currentItem->IsChangedInFile()) || !StoresAsRead(item);
    if (!theirs)
        return true;
    const int answer = platform::ShowMessageBox(CUtil::LoadFormat(IDS_WRITE_OVER_THEIRS, m_path),
                                                platform::MB_YESNO | platform::MB_ICONWARNING);
    return answer == platform::IDYES;
}

bool PackFile::StoresAsRead(const PackItem& item) const
{
    if (item.GetStoredDigest() == 0)
        return true;
    if (std::uint64_t{item.GetOffsetInIndex()} + GetEntrySize() > m_rawIndex.size())
        return false;
    const tagBASICITEMSTRUCT entry = EntryAt(item.GetOffsetInIndex());
    const auto stored = ReadFileBytes(entry.offset, entry.size);
    return stored && PackItem::DigestOfStored(*stored) == item.GetStoredDigest();
}
