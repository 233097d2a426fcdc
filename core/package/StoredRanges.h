#pragma once
// The one owner of the work a command does on the bytes a package stores, kept by stored range
// (offset and size). While a command holds the package's scope (StoredPackage::StoredRangeScope), a
// range that other entries name or overlap is read once, digested once, decoded once (within a
// budget), compared with the bytes a row holds once for each buffer held, and what a tool finds
// in its bytes is kept with it: a row that shares its bytes with others costs its index entry,
// not its decoded size. A range no other entry touches is named by one entry only, so it is read
// once anyway, and passes by. What a command kept goes when its last scope ends.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <span>
#include <typeindex>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/format/ItemBytes.h"
#include "core/format/RangeClusters.h"
#include "core/util/StoredDigest.h"

class StoredRanges {
public:
    using Range = std::pair<std::uint32_t, std::uint32_t>; // offset, size
    // What the owner reads the file through: the ranges of its entries that lie in the file
    // (asked once after each open), and bytes at an offset (false when they cannot be read).
    struct File {
        std::function<std::vector<RangeClusters::Range>()> entries;
        std::function<bool(std::uint64_t offset, std::span<std::uint8_t> bytes)> read;
    };
    // The most decoded bytes kept at once for the entries of a command to share.
    static constexpr std::uint64_t kDecodedBudget = std::uint64_t{32} << 20;

    explicit StoredRanges(File file) : m_file(std::move(file)) {}
    StoredRanges(const StoredRanges&) = delete;
    StoredRanges& operator=(const StoredRanges&) = delete;

    // A range's stored bytes, shared by every entry that names or overlaps them, and their
    // digest; NotShared when no other entry touches the range.
    struct Stored {
        enum class Kind { NotShared, Read, Unreadable };
        Kind kind = Kind::NotShared;
        std::shared_ptr<const std::uint8_t> bytes; // the range's size of them
        StoredDigest digest;
        int error = 0; // errno of a read that failed
    };
    Stored Read(Range range);
    // Whether other entries name some of the range's bytes without naming the same range.
    bool OverlapsOtherRanges(Range range);
    // What a range read above decodes to, decoded once however many entries name it; null when
    // it does not decode. Past the budget, what was kept is let go (what rows hold stays theirs).
    std::shared_ptr<const ItemBytes> Decoded(Range range, std::span<const std::uint8_t> stored);
    // Whether the range's decoded bytes are kept now.
    bool HoldsDecoded(Range range) const;
    std::uint64_t DecodedBytes() const;
    // Whether held are the bytes the range decodes to (decoded): each buffer held is compared
    // once for the command, while the rows hold their bytes where they are, and bytes held in
    // the very copy compared with are not compared at all.
    bool SameAsDecoded(Range range, std::span<const std::uint8_t> decoded, std::span<const std::uint8_t> held);
    // What a command keeps of a range (what it found in the range's bytes, of a type of its
    // own): made at the first call, kept until the command's last scope ends.
    template <class T>
    T& Kept(Range range)
    {
        std::lock_guard lock(m_mutex);
        std::shared_ptr<void>& kept = m_kept[{range, std::type_index(typeid(T))}];
        if (!kept)
            kept = std::make_shared<T>();
        return *static_cast<T*>(kept.get());
    }

    // The last scope of a command has ended: everything kept for it goes (the file's clusters stay).
    void EndCommand();
    // The file was let go or read anew.
    void Forget();

    // How often this process compared the bytes a row holds with what a range decodes to: what
    // a command costs in comparisons can be counted without timing it.
    static std::uint64_t Comparisons();

private:
    // The index's overlapping ranges, found at the first call after an open (m_mutex held).
    const RangeClusters& Clusters();

    File m_file;
    mutable std::mutex m_mutex;
    // The index's overlapping ranges, found at the first read after an open.
    std::optional<RangeClusters> m_clusters;
    // The bytes of each overlap cluster read so far, by cluster number.
    std::unordered_map<std::size_t, std::shared_ptr<const ItemBytes>> m_clusterBytes;
    // The marks of each cluster's bytes, for the digests of the ranges within it.
    std::unordered_map<std::size_t, std::unique_ptr<RunDigests>> m_clusterDigests;
    std::map<Range, StoredDigest> m_digests;
    // The decoded bytes of each compressed range (null: it does not decode), and their sizes.
    std::map<Range, std::shared_ptr<const ItemBytes>> m_decoded;
    std::uint64_t m_decodedBytes = 0;
    // The buffers held found to be what a range decodes to.
    std::map<Range, std::set<const std::uint8_t*>> m_sameBytes;
    std::map<std::pair<Range, std::type_index>, std::shared_ptr<void>> m_kept;
};
