/*
 * Each call to Lay tries a block already compressed, then the stored form, then a shared run, and
 * last lays the bytes alone. What was laid is remembered between calls, so one layout serves one
 * data area. The caller passes that area's current end each time, as new bytes are recorded at
 * that offset before append runs.
 */
#include "core/writing/RowLayout.h"

#include <utility>

#include "core/util/CUtilFormat.h"
#include "core/util/PackException.h"
#include "core/writing/PackFile.h"
#include "core/package/PackItem.h"
#include "core/format/StoredBytes.h"
#include "res/OwnStringIds.h"

RowLayout::RowLayout(const PackFile& package) : m_package(package), m_runs(package), m_runAt(m_runs.Count()) {}

RowLayout::RowLayout(const PackFile& package, std::span<const int> rows)
    : m_package(package), m_runs(package, rows), m_runAt(m_runs.Count())
{
}

RowLayout::Laid RowLayout::Lay(const PackItem& item, std::uint64_t end, const Append& append)
{
    const auto bytes = item.GetData();
    const bool heldAsStored = HeldAsStored(m_package, item);
    // Bytes that rows share are compressed once, for the first of them.
    if (const auto laid = m_compressedAt.find({bytes.data(), bytes.size()});
        !heldAsStored && laid != m_compressedAt.end())
        return {laid->second.at, laid->second.stored, std::nullopt};
    StoredForm form = StoredFormOf(bytes, heldAsStored);
    if (form.kind == StoredForm::Kind::CannotStore) {
        PackException error;
        error.SetText(CannotStoreText(item.GetRawEntry(), bytes.size()) + " " + CUtil::LoadString(IDS_NOTHING_WRITTEN));
        throw error;
    }
    if (form.kind == StoredForm::Kind::Compressed) {
        // The map owns the block and its entries do not move, so the span handed back stays valid
        // while the layout lives.
        Compressed& laid = m_compressedAt[{bytes.data(), bytes.size()}];
        laid = {end, std::move(form.block)};
        append(laid.stored);
        return {laid.at, laid.stored, std::nullopt};
    }
    const auto shared = item.SharesData() ? m_runs.Find(bytes) : std::nullopt;
    if (!shared) {
        append(bytes);
        return {end, bytes, std::nullopt};
    }
    std::optional<std::uint64_t>& runStart = m_runAt[shared->number];
    if (!runStart) {
        runStart = end;
        append(shared->run);
    }
    // With a run laid at 1000 and bytes 16 into it, the offset is 1016.
    return {*runStart + shared->within, bytes, shared};
}
