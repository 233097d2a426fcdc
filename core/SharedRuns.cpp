/*
 * Merges the overlapping bytes that rows share into runs, then gives each row its offset in a data
 * area being written. SharedRuns gathers the spans once, at construction, and Find only looks them
 * up. RowLayout::Lay remembers where each run or compressed block went, so the first row to need
 * one appends it and later rows get an offset into it. The caller must pass the current end of its
 * data area at every call, since an append moves it.
 */
#include "core/SharedRuns.h"

#include <algorithm>
#include <functional>
#include <iterator>
#include <numeric>
#include <utility>

#include "core/PackException.h"
#include "core/PackFile.h"
#include "core/PackItem.h"
#include "core/StoredBytes.h"

namespace {

// Addresses of different blocks compared as one order, which the built-in < does not promise.
const std::less<const std::uint8_t*> kBefore;

} // namespace

namespace {

std::vector<int> EveryRow(const PackFile& package)
{
    std::vector<int> rows(static_cast<std::size_t>(std::max(package.GetRowCount(), 0)));
    std::iota(rows.begin(), rows.end(), 0);
    return rows;
}

} // namespace

SharedRuns::SharedRuns(const PackFile& package) : SharedRuns(package, EveryRow(package)) {}

SharedRuns::SharedRuns(const PackFile& package, std::span<const int> rows)
{
    std::vector<Run> spans;
    for (const int row : rows) {
        const PackItem* item = row >= 0 && row < package.GetRowCount() ? package.GetItemAt(row) : nullptr;
        if (!item || item->IsTrashed() || !item->SharesData() || item->GetData().empty())
            continue;
        const std::span<const std::uint8_t> bytes = item->GetData();
        spans.push_back({bytes.data(), bytes.data() + bytes.size()});
    }
    // The sweep below compares a span only with the last run, so it needs the spans ordered by
    // start.
    std::sort(spans.begin(), spans.end(), [](const Run& a, const Run& b) { return kBefore(a.start, b.start); });
    // One sweep in the order of memory: a span that begins before the run so far ends joins it.
    for (const Run& span : spans) {
        // Spans that merely touch stay apart: 0-10, 4-6, 8-20 and 20-30 give the runs 0-20 and
        // 20-30.
        if (!m_runs.empty() && kBefore(span.start, m_runs.back().end)) {
            if (kBefore(m_runs.back().end, span.end))
                m_runs.back().end = span.end;
            continue;
        }
        m_runs.push_back(span);
    }
}

std::optional<SharedRuns::Place> SharedRuns::Find(std::span<const std::uint8_t> bytes) const
{
    if (bytes.empty())
        return std::nullopt;
    const std::uint8_t* start = bytes.data();
    // The last run that starts at or before the bytes.
    const auto after = std::upper_bound(m_runs.begin(), m_runs.end(), start,
                                        [](const std::uint8_t* at, const Run& run) { return kBefore(at, run.start); });
    // Runs don't overlap, so only the one just before `after` can hold the bytes; at the beginning
    // there is none.
    if (after == m_runs.begin())
        return std::nullopt;
    const Run& run = *std::prev(after);
    // The bytes must lie wholly inside: in a run 100-150, 120-140 is found with `within` 20, but
    // 140-160 is not.
    if (kBefore(run.end, start + bytes.size()))
        return std::nullopt;
    return Place{static_cast<std::size_t>(std::prev(after) - m_runs.begin()),
                 std::span<const std::uint8_t>(run.start, static_cast<std::size_t>(run.end - run.start)),
                 static_cast<std::uint32_t>(start - run.start)};
}

bool HeldAsStored(const PackFile& package, const PackItem& item)
{
    return item.IsPacked() || (!package.IsUnpacking() && item.IsCompressed());
}

// m_runs is declared before m_runAt, so its count is ready to size the table of one offset per
// run.
RowLayout::RowLayout(const PackFile& package) : m_package(package), m_runs(package), m_runAt(m_runs.Count()) {}

RowLayout::RowLayout(const PackFile& package, std::span<const int> rows)
    : m_package(package), m_runs(package, rows), m_runAt(m_runs.Count())
{
}

RowLayout::Laid RowLayout::Lay(const PackItem& item, std::uint64_t end, const Append& append)
{
    const auto bytes = item.GetData();
    if (!HeldAsStored(m_package, item) && MustStoreCompressed(bytes)) {
        // Keyed by address and size, not content. An existing entry keeps the offset of its first
        // laying.
        auto [place, first] = m_compressedAt.try_emplace({bytes.data(), bytes.size()}, Compressed{end, {}});
        if (first) {
            auto block = CompressToStore(bytes);
            if (!block) {
                // A leftover entry would make a later call take the empty block as already laid.
                m_compressedAt.erase(place);
                PackException error;
                error.SetText(CannotStoreText(item.GetRawEntry(), bytes.size()) + " Nothing was written.");
                throw error;
            }
            place->second.stored = std::move(*block);
            append(place->second.stored);
        }
        // The span points into the map's entry, which later insertions don't move.
        return {place->second.at, place->second.stored};
    }
    const auto shared = item.SharesData() ? m_runs.Find(bytes) : std::nullopt;
    if (!shared) {
        append(bytes);
        return {end, bytes};
    }
    std::optional<std::uint64_t>& runStart = m_runAt[shared->number];
    if (!runStart) {
        runStart = end;
        append(shared->run);
    }
    // With the run laid at 500, a row whose bytes begin 20 into it gets 520.
    return {*runStart + shared->within, bytes};
}
