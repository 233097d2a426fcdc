#include "core/writing/StoredCopies.h"

#include <algorithm>

#include "core/writing/PackFile.h"
#include "core/package/StoredRanges.h"
#include "core/package/PackItem.h"
#include "core/format/RefPack.h"

std::unique_ptr<PackItem> StoredCopies::Copy(const PackItem& row)
{
    auto copy = std::make_unique<PackItem>();
    copy->CopyFrom(row);
    copy->SetChangedByOther(false);
    // Only bytes the file still holds as the row's block, as the row holds them, are copied
    // as that block: a row changed since, or one whose bytes left the file, is copied as held.
    if (row.IsPacked() || !row.IsCompressed() || row.IsDirty() || row.IsTrashed() || !row.HasData() ||
        row.GetFileName() != m_package.GetPath())
        return copy;
    StoredRanges& ranges = m_scope.Ranges();
    const StoredRanges::Range range{row.GetOffset(), row.GetStoredSize()};
    std::shared_ptr<const std::uint8_t> stored;
    std::shared_ptr<const ItemBytes> shared;
    std::optional<std::vector<std::uint8_t>> own;
    std::span<const std::uint8_t> decoded;
    if (const StoredRanges::Stored read = ranges.Read(range); read.kind == StoredRanges::Stored::Kind::Read) {
        // A block other entries name: read and decoded once for the command.
        const std::span<const std::uint8_t> block(read.bytes.get(), range.second);
        if (!IsRefPackCompressed(block) || !(shared = ranges.Decoded(range, block)))
            return copy;
        stored = read.bytes;
        decoded = *shared;
    } else if (read.kind == StoredRanges::Stored::Kind::NotShared) {
        // A block of the row's own: no other row needs it.
        auto block = m_package.ReadFileBytes(range.first, range.second);
        if (!block || !IsRefPackCompressed(*block) || !(own = DecompressRefPack(*block, RefPackUnpackedSize(*block))))
            return copy;
        auto held = std::make_shared<std::vector<std::uint8_t>>(std::move(*block));
        stored = std::shared_ptr<const std::uint8_t>(held, held->data());
        decoded = *own;
    } else {
        return copy;
    }
    if (!ranges.SameAsDecoded(range, decoded, row.GetData()))
        return copy;
    copy->ShareData(stored, range.second, range.second);
    copy->KeepPacked(static_cast<std::uint32_t>(decoded.size()));
    return copy;
}

std::optional<std::uint32_t> CopyInstances::Take(const PackItem& item, std::optional<std::uint32_t> whenNone)
{
    auto [place, first] = m_taken.try_emplace({item.GetType(), item.GetGroup()});
    std::vector<std::uint32_t>& taken = place->second;
    if (first)
        taken = m_package.InstancesTaken(item.GetType(), item.GetGroup());
    const auto instance = PackFile::NextFreeInstance(taken, whenNone.value_or(item.GetInstance()));
    if (instance) {
        const auto at = std::lower_bound(taken.begin(), taken.end(), *instance);
        if (at == taken.end() || *at != *instance)
            taken.insert(at, *instance);
    }
    return instance;
}
