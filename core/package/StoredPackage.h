#pragma once
// A package as its file stores it: the header and index as read, and the walks, look-ups and
// loads of the items its entries name. Reading reads the header and the index only; item bytes
// are read when asked for. Reading never trusts the file: every offset, size and count is
// checked against what is really there.
//
// It knows no rows and writes nothing. The rows the user sees, the trash can, the current item
// and what the user saw of the file stand above it (PackageReading), and the writers above
// those (PackFile, core/writing); each uses the class below through its public surface.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/files/CFilePack.h"
#include "core/files/FileStamp.h"
#include "core/format/DbpfFormat.h"
#include "core/format/KeyTable.h"
#include "core/format/IndexWalk.h"
#include "core/package/PackItem.h"
#include "core/package/PackageGuard.h"
#include "core/format/FileRangeDigests.h"
#include "core/format/RangeClusters.h"
#include "core/package/StoredRanges.h"

class StoredPackage {
public:
    StoredPackage() = default;
    ~StoredPackage();
    StoredPackage(const StoredPackage&) = delete;
    StoredPackage& operator=(const StoredPackage&) = delete;

    void DisableUnpack() { m_unpack = false; }
    void DisableProgress() { m_progress = false; }
    bool ShowsProgress() const { return m_progress; }
    bool IsUnpacking() const { return m_unpack; }

    // An item's key: type, group and instance (the instance-high takes no part).
    using Key = KeyTable::Key;

    // Opening and checking.
    // Reads the file's header and index, letting go of what was read before; false, and a box
    // that says why, when the file is not a package this program can read. The package the
    // user opens reads through PackageReading::OpenPackage, which keeps its rows and what the
    // user saw in step with the reading.
    bool ReadFile(const std::string& path);
    // Whether the file's time, size or inode differ from when it was read.
    bool FileChangedSinceRead() const;
    bool IsPackageValid() const;
    // IsPackageValid without asking the file system: what was read at open is whole. For
    // packages held open for many quick look-ups.
    bool IsOpenAndRead() const;
    // The file's last-write time as stored at open (nanoseconds), none when unknown.
    std::optional<std::int64_t> GetStoredWriteTime() const
    {
        return m_stamp ? std::optional<std::int64_t>(m_stamp->lastWrite) : std::nullopt;
    }
    std::optional<std::int64_t> ReadLastWriteTime() const;
    // The file's identity and state as stored at open; none when unknown.
    std::optional<FileStamp> StampAsRead() const { return m_stamp; }
    // Which reading of a file the package holds: every successful open (a reload included)
    // gets a number that no other reading in the process has had; 0 when none is held.
    std::uint64_t GetReadSerial() const { return m_readSerial; }
    void StoreLastWriteTime();
    // True when the index still holds the item's own entry; otherwise one box says that
    // another process changed the file. A question for a reader: every write is checked at its
    // commit, by the bytes as well.
    bool VerifyItemEntry(const PackItem& item);
    // A package that has read no file yet takes the path, so that a write reads that file
    // (and refuses when it cannot) rather than none.
    void TakePathIfNone(const std::string& path)
    {
        if (m_path.empty())
            m_path = path;
    }
    // The digests of the entries' bytes as the file holds them now, for one write or one
    // following of the file: each range read once, entries that overlap as their cluster.
    FileRangeDigests DigestsNow() const;
    // The digest of the entry's bytes as the file holds them now (none when they are not all
    // there), taken through read.
    static StoredDigest DigestNow(const tagBASICITEMSTRUCT& entry, FileRangeDigests& read);
    void ResetHeader();
    // Keeps the workers that load this package apart from the commands chosen meanwhile.
    PackageGuard& Guard() { return m_guard; }

    // ---- The index as now read, for the rows that follow it (RowFollower). ----
    // The entry at that byte position of the index.
    tagBASICITEMSTRUCT EntryAt(std::uint32_t position) const;
    // A new item of the entry at that position of the index, its bytes loaded and named as a
    // row's are; none when it cannot be read.
    std::unique_ptr<PackItem> ReadItemAtEntry(std::uint32_t position);
    // Whether the index entry at the item's place is the item's own, as the file is now read.
    bool HoldsItemEntry(const PackItem& item) const;

    // Accessors.
    std::string GetPath() const { return m_path; }
    std::uint64_t GetFileSize() const { return m_fileSize; }
    std::span<const std::uint8_t> GetHeaderBuffer() const { return m_rawHeader; }
    // The header as the file held it when it was read, whatever the package set in its buffer
    // since (a fix's normal form, a write's index fields): what a write relies on.
    std::span<const std::uint8_t> GetHeaderAsRead() const { return m_headerAsRead; }
    std::uint32_t GetHeaderSize() const { return static_cast<std::uint32_t>(m_rawHeader.size()); }
    const DbpfHeader& GetHeader() const { return m_header; }
    std::span<const std::uint8_t> GetIndexBuffer() const { return m_rawIndex; }
    std::uint32_t GetIndexOffset() const { return m_header.indexOffset; }
    std::uint32_t GetIndexSize() const { return m_header.indexSize; }
    std::uint32_t GetIndexMajorVersion() const { return m_header.indexMajorVersion; }
    std::uint32_t GetIndexMinorVersion() const { return m_header.indexMinorVersion; }
    std::uint32_t GetEntrySize() const { return dbpf::EntrySize(m_header.indexMinorVersion); }
    std::uint32_t GetItemCount() const { return m_header.indexCount; }
    // The copy of the data area that LoadDataArea made, none when it is not held. A reader
    // keeps it alive while it reads: a worker may free the package's copy meanwhile.
    std::shared_ptr<const std::vector<std::uint8_t>> GetDataArea() const;
    std::uint32_t GetDataAreaSize() const;
    std::uint32_t GetSemiGlobalGroup() const { return m_semiGlobalGroup; }
    std::string GetObjectName() const { return m_objectName; }

    bool SetHeaderItemCount(std::uint32_t count);
    bool SetHeaderIndexOffset(std::uint32_t offset);
    bool SetHeaderIndexSize(std::uint32_t size);
    bool NormalizeHeader();

    // Whether the index as now read holds a directory of compressed items (CLST).
    bool HoldsDirectory() const;

    // Index walks and look-ups. An entry is read only when it lies wholly inside the index.
    bool FindNextEntry(tagINDEXSEARCHSTRUCT& cursor, tagBASICITEMSTRUCT& entry) const
    {
        return GetEntrySize() == dbpf::kLongEntrySize ? indexwalk::Walk<true>(m_rawIndex, cursor, entry)
                                                      : indexwalk::Walk<false>(m_rawIndex, cursor, entry);
    }
    // Every entry of the index as now read, in index order.
    std::vector<tagBASICITEMSTRUCT> IndexEntries() const;
    std::unique_ptr<PackItem> CreateItemFromEntry(tagINDEXSEARCHSTRUCT& cursor) const;
    // A new item of the entry at that position of the index, its bytes not yet read.
    std::unique_ptr<PackItem> ItemOfEntry(const tagBASICITEMSTRUCT& entry, std::uint32_t position) const;
    std::unique_ptr<PackItem> NextItem(tagINDEXSEARCHSTRUCT& cursor);
    // The item's bytes loaded (decompressed when unpacking) and its name read from them;
    // false when they cannot be loaded.
    bool LoadAndNameItem(PackItem& item);
    // Reads the item's bytes (from this package's file, or from the file the item names) and
    // decompresses them when the package unpacks; false when they cannot be read or decoded.
    bool LoadItemBytes(PackItem& item);
    std::unique_ptr<PackItem> FindItem(std::uint32_t start, std::uint32_t type, std::uint32_t group,
                                       std::uint32_t instance);
    // The first item whose key is exactly this one: a 0 here is a number, not "any".
    std::unique_ptr<PackItem> FindExactItem(std::uint32_t type, std::uint32_t group, std::uint32_t instance);
    bool EntryExists(std::uint32_t type, std::uint32_t start, std::uint32_t group, std::uint32_t instance,
                     std::uint32_t offset = 0, std::uint32_t size = 0) const;
    std::uint32_t GetHighestInstance(std::uint32_t type, std::uint32_t group) const;
    // The walks of the items that pass the filter (0 matches any), in index order: each item
    // in turn is handed to the visitor, which may keep it, and returns false to end the walk.
    // An item that cannot be loaded is passed over, and the walk goes on; each returns how
    // many were passed over. While a walk lasts, items whose bytes overlap (entries naming
    // the same bytes) share one copy of them, decoded once (StoredRangeScope).
    using ItemVisitor = std::function<bool(std::unique_ptr<PackItem>& item, std::uint32_t position)>;
    // Each item loaded (decompressed when unpacking) and named.
    int ForEachItem(std::uint32_t start, std::uint32_t type, std::uint32_t group, std::uint32_t instance,
                    const ItemVisitor& visit);
    // Each item with its name, sizes and compressed flag but no bytes held: for lists that
    // show only these. A compressed item's unpacked size is the one its header states, and no
    // more of it is decoded than its name takes. Passed over: an item whose bytes are not all
    // in the file, or whose name does not decode.
    int ForEachItemName(std::uint32_t type, std::uint32_t group, std::uint32_t instance, const ItemVisitor& visit);
    // ForEachItem for rows that a list keeps, whose decoded bytes together stay within
    // heldBudget: an item that would take them past it comes packed (its bytes as the file
    // stores them, shared where entries overlap) and named from the first bytes it decodes to,
    // and is decoded only when it is opened (PackItemTemp::LoadRow). A small file of streams
    // that each state a huge size then costs the rows the budget at most, whatever its count.
    int ForEachRow(std::uint32_t type, std::uint32_t group, std::uint64_t heldBudget, const ItemVisitor& visit);
    static constexpr std::uint64_t kRowBytesBudget = std::uint64_t{32} << 20;
    // The decoded bytes that the owner of stored ranges keeps for the items of a walk to share;
    // it keeps no more than kWindowDecodedBudget of them at once.
    std::uint64_t GetWindowDecodedBytes() const;
    static constexpr std::uint64_t kWindowDecodedBudget = StoredRanges::kDecodedBudget;
    // What a walk's caller tells the user of the items it passed over: "1 item cannot be read
    // and is left out of <what>." ("2 items ... are left out ...").
    static std::string LeftOutText(int skipped, const std::string& what);
    bool CountTypesOfGroup(std::uint32_t group);
    const std::vector<tagTREETYPENUMBERSTRUCT>& GetTypeCounts() const { return m_typeCounts; }
    bool LoadDataArea();
    void FreeDataArea();

    // The item list and the header list.
    std::vector<std::pair<std::string, std::string>> FillHeaderList() const;

    // Throws PackException unless the package has the layout the in-place writers keep: every
    // item's bytes between the header and the index.
    void RefuseUnlessRewritable() const;

    // A block read other than through an item (an exchange file): outSize becomes its
    // unpacked size when it is RefPack-compressed, else its size; with this package's unpack
    // switch on a compressed block is replaced by its decoded bytes (emptied, and false, when
    // they do not decode). An empty block gives false; no block is reported as an invalid
    // address and gives false.
    bool UnpackBuffer(std::vector<std::uint8_t>* block, std::uint32_t& outSize) const;

    // size bytes at offset of the package file; none when they are not all there.
    std::optional<std::vector<std::uint8_t>> ReadFileBytes(std::uint32_t offset, std::uint32_t size) const;
    // Fills bytes from offset of the package file, through the read-ahead window while a
    // StoredRangeScope is held; false when they are not all there.
    bool ReadItemBytes(std::uint64_t offset, std::span<std::uint8_t> bytes) const;
    // While one is held, small reads of item bytes are served from a window of the file read
    // a block at a time: a walk that loads many small items then reads the file in a few large
    // reads instead of one per item. And it is a command's hold on the one owner of its work on
    // the bytes the package stores (StoredRanges): items loaded meanwhile whose bytes overlap
    // those of other entries share one copy of them (and of their decoded bytes, decoded once),
    // so a file whose entries all name one block is held once, not once per entry; and what the
    // command compares or finds in a range is kept by the range. The window and what the owner
    // kept go with the last scope; the items keep what they share.
    class StoredRangeScope {
    public:
        explicit StoredRangeScope(const StoredPackage& package);
        ~StoredRangeScope();
        StoredRangeScope(const StoredRangeScope&) = delete;
        StoredRangeScope& operator=(const StoredRangeScope&) = delete;
        StoredRanges& Ranges() const { return m_package.m_ranges; }

    private:
        const StoredPackage& m_package;
    };
    bool ReadFileInto(std::uint64_t offset, std::span<std::uint8_t> bytes) const { return m_reader.ReadInto(offset, bytes); }
    // The system's handle of the package file, open read-only while the package is open.
    int GetFileHandle() const { return m_reader.Handle(); }

private:
    bool OpenSteps(const std::string& path);
    void ReadOwnNames();
    std::optional<std::uint32_t> FirstPositionOf(const Key& key) const;
    std::unique_ptr<PackItem> FindItemFrom(std::uint32_t start, std::uint32_t type, std::uint32_t group,
                                           std::uint32_t instance, bool exact);
    void NameItem(PackItem& item) const;
    // While a StoredRangeScope is held, loads an item whose bytes overlap those of another entry from
    // one copy that the items share; none when the item is not such an item or no scope is held.
    // With unpack off a compressed item gets its block as it is stored.
    std::optional<bool> LoadSharedBytes(PackItem& item, bool unpack) const;
    // The item's block as the file stores it, kept packed, and its name from the first bytes
    // the block decodes to; false when they cannot be read or do not decode.
    bool LoadPackedRow(PackItem& item, std::uint32_t plainSize) const;
    // Whether the owner of stored ranges keeps the decoded bytes of the block at offset.
    bool HoldsDecoded(std::uint32_t offset, std::uint32_t size) const;
    // The ranges of the entries whose bytes are all in the file.
    std::vector<RangeClusters::Range> EntryRangesInFile() const;
    // The item's name, sizes and compressed flag, as ForEachItemName reads them.
    bool ReadItemName(PackItem& item, std::vector<std::uint8_t>& scratch) const;


    bool m_unpack = true;
    bool m_progress = true;
    std::string m_path;
    std::uint64_t m_fileSize = 0;
    std::string m_objectName;
    std::uint32_t m_semiGlobalGroup = 0;
    std::vector<std::uint8_t> m_rawHeader;
    std::vector<std::uint8_t> m_headerAsRead;
    // Replaced whole, never changed in place: a reader's copy of the pointer stays valid.
    mutable std::mutex m_dataAreaMutex;
    std::shared_ptr<const std::vector<std::uint8_t>> m_dataArea;
    // Read straight from the file: not zeroed first.
    ItemBytes m_rawIndex;
    DbpfHeader m_header;
    // The version of the file its path leads to now; m_stamp: the one read.
    std::optional<FileStamp> StampNow() const { return StampOf(m_path); }
    std::optional<FileStamp> m_stamp;
    std::uint64_t m_readSerial = 0;
    std::vector<tagTREETYPENUMBERSTRUCT> m_typeCounts;
    CFilePack m_reader; // open read-only while the package is open, for item bytes
    PackageGuard m_guard;

    // First index position of each (type, group, instance), built at the first exact look-up.
    mutable std::mutex m_lookupMutex;
    struct ReadWindow {
        int scopes = 0;
        std::uint64_t offset = 0;
        std::vector<std::uint8_t> bytes;
    };
    mutable std::mutex m_windowMutex;
    mutable ReadWindow m_window;
    mutable StoredRanges m_ranges{StoredRanges::File{[this] { return EntryRangesInFile(); },
                                                     [this](std::uint64_t offset, std::span<std::uint8_t> bytes) {
                                                         return m_reader.ReadInto(offset, bytes);
                                                     }}};
    mutable KeyTable m_firstPosition;
    mutable bool m_lookupBuilt = false;
};

// Whether the bytes an item holds are its block as the file stores it, to be written as they
// are (StoredFormOf): a packed item's, and a compressed item's in a package read without
// unpacking.
inline bool HeldAsStored(const StoredPackage& package, const PackItem& item)
{
    return item.IsPacked() || (!package.IsUnpacking() && item.IsCompressed());
}

