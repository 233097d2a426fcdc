#pragma once
// One rewrite of an open package, as edits to its entries — an item's new bytes, an item
// removed, an item appended — composed into a single new file: the header, the data area
// with the edits made where the items lie, and the index as 24-byte entries. Everything
// that one action changes (the item, and the CLST directory that names it) goes into one
// plan, so that the package is replaced once, whole or not at all.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <memory>
#include <span>
#include <vector>

#include "core/format/DbpfFormat.h"
#include "core/rewrite/WriteBasis.h"

class PackageReading;

struct ItemEdit {
    enum class Kind { Replace, Remove, Append };
    ItemEdit() = default;
    ItemEdit(Kind editKind, std::uint32_t entryPosition, const tagBASICITEMSTRUCT& written,
             std::vector<std::uint8_t> newBytes)
        : kind(editKind), position(entryPosition), entry(written), bytes(std::move(newBytes))
    {
    }

    Kind kind = Kind::Replace;
    // Replace and Remove: the byte position of the entry in the index as 24-byte entries.
    std::uint32_t position = 0;
    // Replace and Append: the entry written; its offset and size are set when composed.
    tagBASICITEMSTRUCT entry{};
    std::vector<std::uint8_t> bytes; // Replace and Append, unless `shared` holds them
    // The bytes held once for the edits of copies of one run of held bytes (rows naming one
    // block, or overlapping ranges of one; see sharedHeldAt): each copy's edit names its bytes
    // within them (sharedBytes) instead of holding a copy of its own. Read them through Bytes().
    std::shared_ptr<const std::vector<std::uint8_t>> shared;
    std::span<const std::uint8_t> sharedBytes;
    std::span<const std::uint8_t> Bytes() const { return shared ? sharedBytes : std::span<const std::uint8_t>(bytes); }
    // Where the edit's bytes begin within the run it shares.
    std::size_t SharedAt() const { return shared ? static_cast<std::size_t>(sharedBytes.data() - shared->data()) : 0; }
    // The bytes to change: shared ones become the edit's own first.
    std::vector<std::uint8_t>& OwnBytes()
    {
        if (shared) {
            bytes.assign(sharedBytes.begin(), sharedBytes.end());
            shared.reset();
            sharedBytes = {};
        }
        return bytes;
    }
    // The bytes are a block as a file stores it (an item kept packed, or read without
    // unpacking): written as they are. Otherwise they are an item's plain bytes, and the plan
    // stores those that a reader would take for a compressed block compressed (see Add).
    bool stored = false;
    // Set by the plan when it stored plain bytes compressed: those plain bytes; `bytes` then
    // holds the block that decodes to them.
    std::optional<std::vector<std::uint8_t>> plain;
    // Where the item's bytes were held, when it shared them with other rows (copies of one
    // block): appends of the same held bytes may name one block. Two blocks the file stored
    // apart stay apart, even when their bytes are alike, so that each stays editable alone.
    const std::uint8_t* sharedHeldAt = nullptr;
    // Where the bytes written come from for their digest: edits of copies of one held buffer
    // store alike bytes, digested once (WrittenDigests).
    const void* DigestPlace() const
    {
        return sharedHeldAt ? static_cast<const void*>(sharedHeldAt) : static_cast<const void*>(Bytes().data());
    }
    // The digest of the bytes written: bytes within a shared run from the run's marks, others
    // once for their place.
    const StoredDigest& DigestIn(WrittenDigests& digests) const
    {
        return shared ? digests.Within(*shared, SharedAt(), sharedBytes.size()) : digests.Of(Bytes(), DigestPlace());
    }
    // Replace and Remove: the entry as the program read the item there (its key, place and
    // bytes), which the commit compares with the file. Without it, the entry as the package
    // reads it now.
    std::optional<ReliedEntry> relied;
};

// Where an edit's entry and bytes landed in the new file (a removed entry: where it was).
struct PlacedEdit {
    std::uint32_t position = 0;
    std::uint32_t offset = 0;
    std::uint32_t size = 0;
};

// Where an item's entry lies in the 24-byte index a rewrite writes, from its offset in index
// (where its entry starts in the index as read, of entrySize-byte entries).
inline std::uint32_t Position24(std::uint32_t entrySize, std::uint32_t offsetInIndex)
{
    return offsetInIndex / entrySize * dbpf::kLongEntrySize;
}

class RewritePlan {
public:
    // The package as it is now: its index is read as 24-byte entries, whatever the file holds.
    explicit RewritePlan(const PackageReading& package);

    const PackageReading& Package() const { return m_package; }
    // The entry size of the package's index before the rewrite (the new file has 24).
    std::uint32_t EntrySizeBefore() const { return m_entrySizeBefore; }
    // The package's entries in index order; entry i lies at position 24 × i.
    const std::vector<tagBASICITEMSTRUCT>& Entries() const { return m_entries; }

    // Plain bytes of an edit that a reader would take for a compressed block are stored
    // compressed from here on, so that whoever looks at the plan next (the CLST upkeep) sees
    // what will be written; those that cannot be (past what the format can state) make the
    // plan refuse to commit.
    void Add(ItemEdit edit);
    // An edit's entry and bytes may change once it is added, never its kind or position.
    std::vector<ItemEdit>& Edits() { return m_edits; }
    const std::vector<ItemEdit>& Edits() const { return m_edits; }
    // The edit that replaces or removes the entry at this position, if any.
    const ItemEdit* EditOf(std::uint32_t position) const;

    // Writes the new file in the package's place, one edit's placement per edit. First of all
    // the entries it replaces or removes and the keys it appends are checked against the file
    // as it is then (CheckBeforeWriting): a change another program made since is asked about or
    // refused (WriteOverRefused). Throws
    // PackException when the edits cannot be composed (nothing is written) and
    // platform::FileError when the write fails (the package is left as it was). Plain bytes
    // that an edit was given after it was added follow the rule of Add here.
    std::vector<PlacedEdit> Commit();

private:
    // What the edits rely on in the package, for the check at the commit.
    WriteBasis Basis() const;
    // The rule of Add for one edit.
    void StorePlainBytesSafely(ItemEdit& edit);

    const PackageReading& m_package;
    std::uint32_t m_entrySizeBefore;
    std::vector<tagBASICITEMSTRUCT> m_entries;
    std::vector<ItemEdit> m_edits;
    // Per entry, the number of the first edit that replaces or removes it (kNoEdit: none):
    // a plan may hold an edit for every entry, and each entry asks for its own.
    static constexpr std::size_t kNoEdit = static_cast<std::size_t>(-1);
    std::vector<std::size_t> m_editOf;
    std::string m_refusal; // why the plan cannot be committed, when it cannot
};
