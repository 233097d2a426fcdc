#include "core/rewrite/WriteBasis.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <map>
#include <tuple>
#include <utility>

#include "core/util/CUtilFormat.h"
#include "core/package/PackageReading.h"
#include "core/files/FileIo.h"
#include "core/format/IndexWalk.h"
#include "core/format/FileRangeDigests.h"
#include "core/util/LittleEndian.h"
#include "platform/FileError.h"
#include "platform/MessageBox.h"
#include "platform/SharedValue.h"
#include "res/OwnStringIds.h"
#include "res/StringIds.h"

WriteOverRefused::WriteOverRefused()
{
    SetText(CUtil::LoadString(IDS_INDEX_CHANGED) + "\r\n\r\n" + CUtil::LoadString(IDS_NOTHING_WRITTEN));
}

ReliedEntry ReliedOf(const StoredPackage& package, const PackItem& item)
{
    ReliedEntry relied;
    const std::uint32_t entrySize = package.GetEntrySize();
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

WriteBasis WholeBasis(const PackageReading& package, bool bytesAsNowRead)
{
    WriteBasis basis;
    basis.path = package.GetPath();
    basis.sourceFd = package.GetFileHandle();
    const auto header = package.GetHeaderAsRead();
    basis.header.assign(header.begin(), header.end());
    const std::uint32_t entrySize = package.GetEntrySize();
    std::vector<tagBASICITEMSTRUCT> entries = package.IndexEntries();
    // The bytes each entry's row was read from; an entry without a row is written from the
    // file itself, as the reading's open file holds it.
    std::vector<StoredDigest> digests(entries.size());
    for (int r = 0; r < package.GetRowCount(); ++r) {
        const PackItem* row = package.GetItemAt(r);
        if (row->IsTrashed() || !row->GetStoredDigest().Known())
            continue;
        if (!package.HoldsItemEntry(*row)) {
            // A row read from another reading of the file than the index now held.
            ReliedEntry stale = ReliedOf(package, *row);
            stale.use = ReliedEntry::Use::Kept;
            basis.relied.push_back(stale);
            continue;
        }
        digests[row->GetOffsetInIndex() / entrySize] = row->GetStoredDigest();
    }
    // An entry without a row, for a write that derives what it writes from it, is digested as the
    // file holds it now: each range once.
    FileRangeDigests read = package.DigestsNow();
    for (std::size_t i = 0; i < entries.size(); ++i) {
        ReliedEntry relied;
        relied.use = ReliedEntry::Use::Kept;
        relied.ordinal = static_cast<std::uint32_t>(i);
        relied.entry = entries[i];
        relied.digest = digests[i].Known() || !bytesAsNowRead ? digests[i] : package.DigestNow(entries[i], read);
        basis.relied.push_back(relied);
    }
    basis.wholeIndex = std::move(entries);
    return basis;
}

bool ReadsTarget(const WriteBasis& basis, const std::string& target)
{
    if (basis.path.empty() || target.empty())
        return false;
    if (basis.path == target)
        return true;
    const auto a = StampOf(basis.path);
    const auto b = StampOf(target);
    return a && b && a->device == b->device && a->inode == b->inode;
}

namespace {

bool ReadAt(int fd, std::uint64_t offset, std::vector<std::uint8_t>& bytes)
{
    return fileio::ReadFully(fd, offset, bytes);
}

// The target as it is now: its open file and its entries; none when it does not read as a
// package.
class TargetNow {
public:
    explicit TargetNow(const std::string& path) : m_fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {}
    ~TargetNow()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    TargetNow(const TargetNow&) = delete;
    TargetNow& operator=(const TargetNow&) = delete;

    bool Read()
    {
        struct stat status {};
        if (m_fd < 0 || ::fstat(m_fd, &status) != 0)
            return false;
        m_size = static_cast<std::uint64_t>(status.st_size);
        m_device = static_cast<std::uint64_t>(status.st_dev);
        m_inode = static_cast<std::uint64_t>(status.st_ino);
        std::vector<std::uint8_t>& header = m_header;
        header.resize(dbpf::kHeaderSize);
        if (m_size < dbpf::kHeaderSize || !ReadAt(m_fd, 0, header) || std::memcmp(header.data(), "DBPF", 4) != 0)
            return false;
        const std::uint32_t indexOffset = le::Load32(header.data() + dbpf::kOffIndexOffset);
        const std::uint32_t indexSize = le::Load32(header.data() + dbpf::kOffIndexSize);
        const std::uint32_t entrySize = dbpf::EntrySize(le::Load32(header.data() + dbpf::kOffIndexMinorVersion));
        if (std::uint64_t{indexOffset} + indexSize > m_size)
            return false;
        std::vector<std::uint8_t> index(indexSize);
        if (!ReadAt(m_fd, indexOffset, index))
            return false;
        tagINDEXSEARCHSTRUCT cursor;
        InitIndexSearch(cursor, 0, 0, 0, 0);
        tagBASICITEMSTRUCT e;
        while (entrySize == dbpf::kLongEntrySize ? indexwalk::Walk<true>(index, cursor, e)
                                                 : indexwalk::Walk<false>(index, cursor, e))
            m_entries.push_back(e);
        std::vector<RangeClusters::Range> ranges;
        for (const tagBASICITEMSTRUCT& entry : m_entries)
            if (std::uint64_t{entry.offset} + entry.size <= m_size)
                ranges.push_back({entry.offset, entry.size});
        m_digests.emplace(std::move(ranges), m_size, [fd = m_fd](std::uint64_t offset, std::span<std::uint8_t> bytes) {
            return fileio::ReadFully(fd, offset, bytes);
        });
        return true;
    }

    const std::vector<tagBASICITEMSTRUCT>& Entries() const { return m_entries; }
    const std::vector<std::uint8_t>& Header() const { return m_header; }
    const std::map<FileRangeDigests::Range, std::optional<StoredDigest>>& Digests() const
    {
        static const std::map<FileRangeDigests::Range, std::optional<StoredDigest>> kNone;
        return m_digests ? m_digests->Taken() : kNone;
    }
    bool SameFileAs(int fd) const
    {
        struct stat status {};
        return fd >= 0 && ::fstat(fd, &status) == 0 && static_cast<std::uint64_t>(status.st_dev) == m_device &&
               static_cast<std::uint64_t>(status.st_ino) == m_inode;
    }
    // The digest of the bytes the target stores there, each range read once (ranges that
    // overlap as their cluster); none when they are not all in the file.
    std::optional<StoredDigest> DigestAt(std::uint32_t offset, std::uint32_t size)
    {
        return m_digests ? m_digests->At(offset, size) : std::nullopt;
    }

private:
    int m_fd;
    std::uint64_t m_size = 0, m_device = 0, m_inode = 0;
    std::vector<std::uint8_t> m_header;
    std::vector<tagBASICITEMSTRUCT> m_entries;
    std::optional<FileRangeDigests> m_digests; // once the entries are read
};

bool SamePlace(const tagBASICITEMSTRUCT& a, const tagBASICITEMSTRUCT& b, bool sizeKnown)
{
    return KeyOf(a) == KeyOf(b) && a.offset == b.offset && (!sizeKnown || a.size == b.size);
}

// A whole write relies on the index as read, entry for entry.
void RequireWholeIndexAsRead(const WriteBasis& basis, const std::vector<tagBASICITEMSTRUCT>& entries)
{
    if (!basis.wholeIndex)
        return;
    const auto& read = *basis.wholeIndex;
    if (read.size() != entries.size())
        throw WriteOverRefused();
    for (std::size_t i = 0; i < read.size(); ++i)
        if (!SamePlace(read[i], entries[i], true))
            throw WriteOverRefused();
}

[[noreturn]] void RefuseUnreadable(const std::string& target)
{
    throw platform::FileError(CUtil::LoadFormat(IDS_CANNOT_WRITE_UNREADABLE, target) + "\r\n\r\n" +
                                  CUtil::LoadString(IDS_NOTHING_WRITTEN),
                              target);
}

// The full check of one basis against the target as now read. True when bytes under an entry
// the write replaces or keeps were changed in place (the user is asked once for all of them).
bool CheckOne(const WriteBasis& basis, TargetNow& now)
{
    const auto& entries = now.Entries();
    RequireWholeIndexAsRead(basis, entries);
    const bool sourceIsTarget = now.SameFileAs(basis.sourceFd);
    // Another file in the target's place (a save by renaming over it): the bytes the write would
    // copy are the old file's.
    if (basis.copiesFromSource && !sourceIsTarget)
        throw WriteOverRefused();
    struct stat source {};
    const std::uint64_t sourceSize =
        basis.sourceFd >= 0 && ::fstat(basis.sourceFd, &source) == 0 ? static_cast<std::uint64_t>(source.st_size) : 0;
    // What the write copies from another file, under the entries it relies on without a digest.
    std::vector<RangeClusters::Range> unread;
    for (const ReliedEntry& relied : basis.relied)
        if (!relied.digest.Known() && relied.ordinal < entries.size() &&
            std::uint64_t{entries[relied.ordinal].offset} + entries[relied.ordinal].size <= sourceSize)
            unread.push_back({entries[relied.ordinal].offset, entries[relied.ordinal].size});
    FileRangeDigests sourceDigests(std::move(unread), sourceSize,
                                   [fd = basis.sourceFd](std::uint64_t offset, std::span<std::uint8_t> bytes) {
                                       return fileio::ReadFully(fd, offset, bytes);
                                   });
    bool theirs = false;
    for (const ReliedEntry& relied : basis.relied) {
        if (relied.ordinal >= entries.size() || !SamePlace(relied.entry, entries[relied.ordinal], relied.sizeKnown))
            throw WriteOverRefused();
        const tagBASICITEMSTRUCT& entry = entries[relied.ordinal];
        std::optional<StoredDigest> read;
        if (relied.digest.Known())
            read = relied.digest;
        else if (sourceIsTarget || entry.size == 0)
            continue; // the bytes the write copies are the file's own
        else
            read = sourceDigests.At(entry.offset, entry.size);
        const auto stored = now.DigestAt(entry.offset, entry.size);
        if (read && stored && *read == *stored)
            continue;
        if (!stored)
            RefuseUnreadable(basis.path);
        // Bytes under the same entry, changed in place: another program's edit of the item.
        if (relied.use == ReliedEntry::Use::Removed)
            throw WriteOverRefused();
        theirs = true;
    }
    if (!basis.appended.empty()) {
        std::map<EntryKey, std::uint32_t> counts;
        for (const tagBASICITEMSTRUCT& e : entries)
            ++counts[KeyOf(e)];
        // A key another program gave the file since is never appended beside.
        for (const AppendedKey& key : basis.appended) {
            const auto found = counts.find(KeyOf(key));
            if (found != counts.end() && found->second > key.seen)
                throw WriteOverRefused();
        }
    }
    return theirs;
}

// A package the write copies from into another file: its entries must still stand where the
// write read them, or the bytes copied since would be filed under keys that no longer name
// them (another program that swapped two items in place). A change of bytes in place under
// the same entries is copied as it is, and one made while they were copied is the rewriter's
// to find. A file put in the source's place since is no concern: the copy reads the file
// that was read.
void CheckSource(const WriteBasis& basis)
{
    if (basis.path.empty() || basis.sourceFd < 0)
        return;
    TargetNow now(basis.path);
    const bool read = now.Read();
    if (!now.SameFileAs(basis.sourceFd))
        return;
    if (!read)
        throw WriteOverRefused();
    const auto& entries = now.Entries();
    RequireWholeIndexAsRead(basis, entries);
    for (const ReliedEntry& relied : basis.relied)
        if (relied.ordinal >= entries.size() || !SamePlace(relied.entry, entries[relied.ordinal], relied.sizeKnown))
            throw WriteOverRefused();
}

platform::SharedValue<CheckHook>& CheckHookValue()
{
    static platform::SharedValue<CheckHook> hook;
    return hook;
}

void Check(std::vector<WriteBasis>& bases, const std::string& target, const std::string& targetNowAt,
           bool beforeWriting)
{
    const std::string& at = targetNowAt.empty() ? target : targetNowAt;
    std::optional<TargetNow> now;
    bool theirs = false;
    std::vector<WriteBasis*> checked;
    for (WriteBasis& basis : bases) {
        if (beforeWriting && basis.checked)
            continue;
        // Once exchanged, the name no longer leads to the file the basis read: a basis checked
        // before reads it.
        if (at == target ? !ReadsTarget(basis, target) : !basis.checked) {
            CheckSource(basis);
            continue;
        }
        const auto stamp = StampOf(at);
        // Moved or deleted while it was written: writing it anew would bring it back.
        if (!stamp)
            throw platform::FileError(CUtil::LoadFormat(IDS_CANNOT_WRITE_GONE, target), target);
        if (!now) {
            if (const CheckHook hook = CheckHookValue().Get())
                hook(target, beforeWriting);
            now.emplace(at);
            if (!now->Read())
                RefuseUnreadable(target);
        }
        if (basis.checked) {
            // Checked before: anything the check found is as it found it, or the write did not
            // see the change.
            const auto& entries = now->Entries();
            if (now->Header() != basis.checked->header || entries.size() != basis.checked->entries.size())
                throw WriteOverRefused();
            for (std::size_t i = 0; i < entries.size(); ++i)
                if (!SamePlace(entries[i], basis.checked->entries[i], true))
                    throw WriteOverRefused();
            for (const auto& [range, digest] : basis.checked->digests)
                if (now->DigestAt(range.first, range.second) != digest)
                    throw WriteOverRefused();
            continue;
        }
        theirs = CheckOne(basis, *now) || theirs;
        WriteBasis::Checked found{now->Header(), now->Entries(), {}};
        for (const auto& [range, digest] : now->Digests())
            if (digest)
                found.digests.emplace_back(range, *digest);
        basis.checked = std::move(found);
        checked.push_back(&basis);
    }
    if (!theirs)
        return;
    const int answer = platform::ShowMessageBox(CUtil::LoadFormat(IDS_WRITE_OVER_THEIRS, target),
                                                platform::MB_YESNO | platform::MB_ICONWARNING);
    if (answer == platform::IDYES)
        return;
    for (WriteBasis* basis : checked)
        basis->checked.reset();
    PackException declined;
    declined.SetSilent(true);
    throw declined;
}

} // namespace

void CheckBeforeWriting(std::vector<WriteBasis>& bases, const std::string& target)
{
    Check(bases, target, {}, true);
}

void CheckAtReplace(std::vector<WriteBasis>& bases, const std::string& target, const std::string& targetNowAt)
{
    Check(bases, target, targetNowAt, false);
}

std::vector<std::uint8_t> HeaderToWrite(const std::vector<WriteBasis>& bases, const std::string& target,
                                        std::vector<std::uint8_t> own)
{
    own.resize(dbpf::kHeaderSize);
    for (const WriteBasis& basis : bases) {
        if (!basis.checked || basis.header.size() != dbpf::kHeaderSize || !ReadsTarget(basis, target))
            continue;
        const std::vector<std::uint8_t>& now = basis.checked->header;
        for (std::size_t at = 0; at < dbpf::kHeaderSize; ++at) {
            if (at >= dbpf::kOffIndexCount && at < dbpf::kOffReserved2)
                continue; // the index's fields, which the write sets
            if (now[at] == basis.header[at])
                continue; // nobody else changed it
            if (own[at] != basis.header[at])
                throw WriteOverRefused();
            own[at] = now[at];
        }
        break;
    }
    return own;
}

void SetCheckHookForTests(CheckHook hook)
{
    CheckHookValue().Set(std::move(hook));
}
