/*
 * Collects the spans of shared bytes, sorts them by address and merges those that overlap into
 * runs, once, at construction. Find then answers by binary search over the sorted runs. Runs hold
 * bare pointers into the items' data, so they are good only while that memory stays alive and in
 * place.
 */
#include "core/writing/SharedRuns.h"

#include <algorithm>
#include <functional>
#include <iterator>
#include <numeric>
#include <utility>

#include "core/writing/PackFile.h"
#include "core/package/PackItem.h"

namespace {

// Addresses of different blocks compared as one order, which the built-in < does not promise.
const std::less<const std::uint8_t*> kBefore;

} // namespace

namespace {

std::vector<int> EveryRow(const PackFile& package)
{
    // A negative row count gives no rows, not a huge size.
    std::vector<int> rows(static_cast<std::size_t>(std::max(package.GetRowCount(), 0)));
    std::iota(rows.begin(), rows.end(), 0);
    return rows;
}

} // namespace

SharedRuns::SharedRuns(const PackFile& package) : SharedRuns(package, EveryRow(package)) {}

SharedRuns::SharedRuns(const PackFile& package, std::span<const int> rows)
{
    std::vector<const PackItem*> items;
    for (const int row : rows)
        if (row >= 0 && row < package.GetRowCount())
            items.push_back(package.GetItemAt(row));
    Join(items);
}

SharedRuns::SharedRuns(std::span<const PackItem* const> items)
{
    Join(items);
}

void SharedRuns::Join(std::span<const PackItem* const> items)
{
    std::vector<Run> spans;
    for (const PackItem* item : items) {
        if (!item || item->IsTrashed() || !item->SharesData() || item->GetData().empty())
            continue;
        const std::span<const std::uint8_t> bytes = item->GetData();
        spans.push_back({bytes.data(), bytes.data() + bytes.size()});
    }
    // The sweep compares a span with the last run only, which is enough because starts never
    // decrease.
    std::sort(spans.begin(), spans.end(), [](const Run& a, const Run& b) { return kBefore(a.start, b.start); });
    // One sweep in the order of memory: a span that begins before the run so far ends joins it.
    for (const Run& span : spans) {
        // Spans that only touch stay apart: 0-10, 4-6, 8-20 and 20-30 give the runs 0-20 and
        // 20-30.
        if (!m_runs.empty() && kBefore(span.start, m_runs.back().end)) {
            // A span inside the run, such as 4-6 in 0-10, must not shorten it.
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
    if (after == m_runs.begin())
        return std::nullopt;
    const Run& run = *std::prev(after);
    // The run found may end before the bytes do, or even before they begin; either way it does not
    // hold them.
    if (kBefore(run.end, start + bytes.size()))
        return std::nullopt;
    return Place{static_cast<std::size_t>(std::prev(after) - m_runs.begin()),
                 std::span<const std::uint8_t>(run.start, static_cast<std::size_t>(run.end - run.start)),
                 static_cast<std::uint32_t>(start - run.start)};
}
