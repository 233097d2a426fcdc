/*
 * Starts each copy as a plain copy of its row, then swaps in the file's compressed block only when
 * cheap tests on the row and a byte comparison pass. BlockOf serves Copy from a cache keyed by
 * offset and stored size, so a range is read and decoded once per StoredCopies object.
 * CopyInstances works apart from this, handing out instance numbers from a list kept per type and
 * group.
 */
#include "core/StoredCopies.h"

#include <algorithm>

#include "core/PackFile.h"
#include "core/PackItem.h"
#include "core/RefPack.h"

StoredCopies::Block& StoredCopies::BlockOf(const PackItem& row)
{
    auto [place, first] = m_blocks.try_emplace({row.GetOffset(), row.GetStoredSize()});
    Block& block = place->second;
    // An entry whose read, compression check or decode failed stays without stored bytes, so later
    // rows naming it are copied as held with no second attempt.
    if (!first)
        return block;
    auto stored = m_package.ReadFileBytes(row.GetOffset(), row.GetStoredSize());
    if (!stored || !IsRefPackCompressed(*stored))
        return block;
    auto decoded = DecompressRefPack(*stored, RefPackUnpackedSize(*stored));
    if (!decoded)
        return block;
    // The pointer to the first byte shares ownership of the whole vector, so the block lives as
    // long as anyone holds it.
    auto held = std::make_shared<std::vector<std::uint8_t>>(std::move(*stored));
    block.storedSize = static_cast<std::uint32_t>(held->size());
    block.stored = std::shared_ptr<const std::uint8_t>(held, held->data());
    block.decoded = std::move(*decoded);
    return block;
}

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
    Block& block = BlockOf(row);
    if (!block.stored || row.GetData().size() != block.decoded.size())
        return copy;
    if (!block.sameBytes.contains(row.GetData().data())) {
        ++m_comparisons;
        if (!std::ranges::equal(block.decoded, row.GetData()))
            return copy;
        block.sameBytes.insert(row.GetData().data());
    }
    const auto plain = static_cast<std::uint32_t>(block.decoded.size());
    copy->ShareData(block.stored, block.storedSize, block.storedSize);
    copy->KeepPacked(plain);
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
        // Inserting at the lower bound keeps the list sorted for the next search: with 3, 5 and 9
        // taken, 7 goes in before 9.
        const auto at = std::lower_bound(taken.begin(), taken.end(), *instance);
        if (at == taken.end() || *at != *instance)
            taken.insert(at, *instance);
    }
    return instance;
}
