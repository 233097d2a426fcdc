#pragma once
// One resource of a package: where it is (type, group, instance, instance-high), where its
// bytes lie in the file, its index entry as it will be written, and once loaded its bytes.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "core/util/StoredDigest.h"
#include "core/format/DbpfFormat.h"
#include "core/format/ItemBytes.h"

// The description of a new item: what a decoder's template gives PackItem::SetFromDescriptor.
// The row and the index entry are carried but not taken over: the item's entry follows from
// its fields.
struct tagItemDescriptorRec {
    std::uint32_t row = 0;
    std::string path;
    std::string name;
    std::uint32_t storedSize = 0;
    std::uint32_t size = 0;
    std::uint32_t offset = 0;
    std::uint32_t offsetInIndex = 0;
    std::uint32_t type = 0;
    std::uint32_t group = 0;
    std::uint32_t instance = 0;
    std::uint32_t instanceHigh = 0;
    std::uint32_t semiGlobalGroup = 0;
    tagBASICITEMSTRUCT entry{};
    bool compressed = false;
    std::span<const std::uint8_t> data; // copied by the item
    bool modified = false;
};

class PackItem {
public:
    PackItem() = default;
    virtual ~PackItem() = default;
    PackItem(const PackItem&) = default;
    PackItem& operator=(const PackItem&) = default;

    void Clear();
    // Copies everything, the packed flag and the bytes held included.
    void CopyFrom(const PackItem& source);

    int GetRow() const { return m_row; }
    std::string GetFileName() const { return m_fileName; }
    std::string GetName() const { return m_name; }
    std::uint32_t GetStoredSize() const { return m_storedSize; }
    std::uint32_t GetSize() const { return m_size; }
    std::uint32_t GetOffset() const { return m_offset; }
    std::uint32_t GetOffsetInIndex() const { return m_offsetInIndex; }
    std::uint32_t GetType() const { return m_entry.type; }
    std::uint32_t GetGroup() const { return m_entry.group; }
    std::uint32_t GetInstance() const { return m_entry.instance; }
    std::uint32_t GetInstanceHigh() const { return m_entry.instanceHigh; }
    std::uint32_t GetSemiGlobalGroup() const { return m_semiGlobalGroup; }
    bool IsCompressed() const { return m_compressed; }
    std::span<const std::uint8_t> GetData() const
    {
        return m_shared ? std::span<const std::uint8_t>(m_shared.get(), m_sharedSize)
                        : std::span<const std::uint8_t>(m_data);
    }
    // The bytes to change in place: bytes shared with other items become the item's own first.
    std::span<std::uint8_t> GetMutableData();
    // Whether the bytes held are shared with other items (and with copies of this one).
    bool SharesData() const { return m_shared != nullptr; }
    bool IsDirty() const { return m_dirty; }
    bool IsTrashed() const { return m_trashed; }
    bool IsPacked() const { return m_packed; }
    const tagBASICITEMSTRUCT& GetRawEntry() const { return m_entry; }
    // The key of the entry this item stands for in its file, as read or last written. The
    // key above may have been edited since; the file still knows the item by this one.
    struct FileKey {
        std::uint32_t type = 0;
        std::uint32_t group = 0;
        std::uint32_t instance = 0;
        std::uint32_t instanceHigh = 0;
        bool operator==(const FileKey&) const = default;
    };
    const FileKey& GetKeyInFile() const { return m_keyInFile; }
    // A digest of the bytes the file stored for the item when they were read, or when this
    // program last wrote them; none when the item was not read from a file. An edit leaves it
    // as it is: it tells what the edit began from, so that a writer can see whether another
    // program has changed the file's bytes since.
    const StoredDigest& GetStoredDigest() const { return m_storedDigest; }
    void SetStoredDigest(const StoredDigest& digest) { m_storedDigest = digest; }
    void SetStoredDigestOf(std::span<const std::uint8_t> stored) { m_storedDigest = StoredDigest::Of(stored); }
    // The file now holds this entry for the item (a write placed it there).
    void SetKeyInFile(const tagBASICITEMSTRUCT& entry)
    {
        m_keyInFile = {entry.type, entry.group, entry.instance, entry.instanceHigh};
    }

    // These keep the entry in step and mark the item changed.
    PackItem& SetType(std::uint32_t type);
    PackItem& SetGroup(std::uint32_t group);
    PackItem& SetInstance(std::uint32_t instance);
    PackItem& SetInstanceHigh(std::uint32_t instanceHigh);
    PackItem& SetOffset(std::uint32_t offset);

    void SetRow(int row) { m_row = row; }
    void SetName(std::string name) { m_name = std::move(name); }
    void SetFileName(std::string fileName) { m_fileName = std::move(fileName); }
    void SetOffsetInIndex(std::uint32_t offsetInIndex) { m_offsetInIndex = offsetInIndex; }
    void SetSemiGlobalGroup(std::uint32_t group) { m_semiGlobalGroup = group; }
    void SetCompressed(bool compressed) { m_compressed = compressed; }
    void SetPacked(bool packed) { m_packed = packed; }
    void SetDirty(bool dirty) { m_dirty = dirty; }
    void SetTrashed(bool trashed) { m_trashed = trashed; }
    // The row was read again because another program changed what the file holds of it since
    // the user was shown it: said when it is next chosen, copied or restored.
    bool IsChangedByOther() const { return m_changedByOther; }
    void SetChangedByOther(bool changed) { m_changedByOther = changed; }

    // Takes the bytes: size and the entry's size become their length; compressed becomes
    // whether that differs from the stored size.
    void SetData(std::vector<std::uint8_t> data, std::uint32_t storedSize);
    // The same, taking a block made without zeroing it first.
    void TakeData(ItemBytes data, std::uint32_t storedSize);
    // The same, taking size bytes that other items may hold too: items that a file gives the
    // same bytes keep one copy of them. They are never changed through this item; a change
    // (GetMutableData, Rename) works on a copy of its own.
    void ShareData(std::shared_ptr<const std::uint8_t> bytes, std::uint32_t size, std::uint32_t storedSize);
    // Changes the sizes of the bytes held (and the compressed flag) without new bytes.
    void SetSizes(std::uint32_t size, std::uint32_t storedSize);
    // Takes the compressed form of its bytes: they are stored as they are (packed), the stored
    // size is their length, the size and the entry's size stay the plain length.
    void TakePackedData(std::vector<std::uint8_t> packed, std::uint32_t plainSize);
    // The bytes held are the item's compressed block as the file stores it, kept packed: the
    // size and the entry's size become plainSize, the size they decode to, and the stored size
    // their length.
    void KeepPacked(std::uint32_t plainSize);
    // A packed item's block as the file stores it (not changed since) becomes the bytes it
    // decodes to, its stored size kept: true, or false with the block kept as it is when it
    // does not decode. Any other item is left as it is (true).
    bool UnpackStoredBlock();
    // Drops the bytes; the sizes stay.
    void FreeData();
    // Starts afresh from a description: its fields, and a copy of its bytes when it has some
    // (their sizes as described); dirty is the description's modified flag.
    void SetFromDescriptor(const tagItemDescriptorRec& descriptor);
    // Takes over an index entry: the address, offset and both sizes (no bytes, not dirty).
    void SetFromEntry(const tagBASICITEMSTRUCT& entry);
    // The file now holds the item's entry at position in its index: the item is written there
    // next. Its bytes, key, plain size and pending changes stay; a packed item keeps the size
    // of its new block.
    void MoveToEntry(const tagBASICITEMSTRUCT& entry, std::uint32_t position);

    bool HasData() const { return m_size > 0 && m_storedSize > 0 && !GetData().empty(); }
    // A binary property set: the data begins with 0xCBE750E0.
    bool IsCpf() const;
    // "<?xml version=" within the first 32 bytes (for short data, all but the last byte),
    // up to the first zero byte.
    bool IsXml() const;
    // The same test of any bytes.
    static bool IsXmlText(std::span<const std::uint8_t> data);
    // Writes the name into the data's name field (types that have one) and takes it.
    bool Rename(const std::string& name, bool dirty);


private:
    int m_row = -1;
    // The count of bytes shared (m_shared); here, where it takes no room of its own.
    std::uint32_t m_sharedSize = 0;
    std::string m_fileName;
    std::string m_name;
    std::uint32_t m_storedSize = 0;
    std::uint32_t m_size = 0;
    std::uint32_t m_offset = 0;
    std::uint32_t m_offsetInIndex = 0;
    std::uint32_t m_semiGlobalGroup = 0;
    StoredDigest m_storedDigest;
    bool m_compressed = false;
    tagBASICITEMSTRUCT m_entry;
    FileKey m_keyInFile;
    // The bytes held: its own, or (m_shared set, m_data empty) m_sharedSize bytes shared.
    ItemBytes m_data;
    std::shared_ptr<const std::uint8_t> m_shared;
    bool m_dirty = false;
    bool m_trashed = false;
    bool m_changedByOther = false;
    bool m_packed = false;
};
