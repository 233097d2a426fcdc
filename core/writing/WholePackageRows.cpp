#include "core/writing/WholePackageRows.h"

#include <algorithm>
#include <span>
#include <vector>

#include "core/util/CUtilFormat.h"
#include "core/package/PackItem.h"
#include "core/format/RefPack.h"
#include "res/OwnStringIds.h"

namespace {

// A row whose bytes are its compressed block as the file stores it, not changed since.
bool KeptPacked(const PackItem& item)
{
    return item.IsPacked() && item.IsCompressed() && !item.IsDirty();
}

} // namespace

int WholePackageRows::Load(std::uint32_t type, std::uint32_t group)
{
    return m_package.LoadAllRows(type, group, m_budget);
}

PackItem* WholePackageRows::Start(int row, std::size_t bytes, PackItem& scratch) const
{
    PackItem* item = m_package.GetItemAt(row);
    if (!item || !m_package.IsUnpacking())
        return item;
    const bool packed = KeptPacked(*item);
    const std::span<const std::uint8_t> held = item->GetData();
    if (!packed && held.size() <= bytes)
        return item;
    std::vector<std::uint8_t> start(std::min<std::size_t>(bytes, packed ? item->GetSize() : held.size()));
    if (packed) {
        const auto decoded = DecodeRefPackPrefix(held, start);
        if (!decoded)
            return nullptr;
        start.resize(*decoded);
    } else {
        std::copy_n(held.begin(), start.size(), start.begin());
    }
    // The item's key and sizes, not a copy of all it holds.
    scratch.Clear();
    scratch.SetPacked(false);
    scratch.SetFromEntry(item->GetRawEntry());
    scratch.SetCompressed(item->IsCompressed());
    scratch.SetData(std::move(start), item->GetStoredSize());
    return &scratch;
}

bool WholePackageRows::Decodes(int row) const
{
    const PackItem* item = m_package.GetItemAt(row);
    if (!item || !KeptPacked(*item) || !m_package.IsUnpacking())
        return item != nullptr;
    PackItem scratch;
    scratch.CopyFrom(*item);
    return scratch.UnpackStoredBlock();
}

WholePackageRows::OwnBytes WholePackageRows::TakeOwnDecodedBytes(int row)
{
    PackItem* item = m_package.GetItemAt(row);
    if (!item)
        return OwnBytes::Unreadable;
    // Bytes that other rows share (entries that name the same bytes, or bytes inside one
    // another) cost nothing held, but a change makes a copy for the row alone: a few
    // kilobytes of such entries would otherwise each take a copy of the block.
    const bool packed = KeptPacked(*item) && m_package.IsUnpacking();
    if (!packed && !item->SharesData())
        return OwnBytes::Done;
    if (m_taken + item->GetSize() > m_budget)
        return OwnBytes::TooLarge;
    if (packed) {
        if (!item->UnpackStoredBlock())
            return OwnBytes::Unreadable;
    } else {
        item->GetMutableData();
    }
    m_taken += item->GetSize();
    return OwnBytes::Done;
}

bool WholePackageRows::EveryRowDecodes() const
{
    for (int row = 0; row < m_package.GetRowCount(); ++row)
        if (!Decodes(row))
            return false;
    return true;
}

std::string WholePackageRows::TooLargeText(const std::string& tool) const
{
    return CUtil::LoadFormat(IDS_ROWS_TOO_LARGE, tool, m_package.GetPath(), static_cast<unsigned>(m_budget >> 20));
}
