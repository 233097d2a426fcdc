#include "core/RefPackEncoder.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

constexpr std::size_t kMaxCopy = 1028;
constexpr std::size_t kMaxDistance = 131072;
constexpr std::size_t kMaxLiteralRun = 112;
constexpr int kHashBits = 16;
constexpr std::uint32_t kNoPosition = 0xFFFFFFFFu;
// How many earlier places with the same three bytes are tried per position: more finds longer
// and nearer copies, fewer is faster.
constexpr int kChainSteps = 24;
// A copy this long ends the search: a longer one would save little more.
constexpr std::size_t kLongEnough = 32;

inline std::uint32_t Hash3(const std::uint8_t* p)
{
    const std::uint32_t v = static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
                            (static_cast<std::uint32_t>(p[2]) << 16);
    return (v * 2654435761u) >> (32 - kHashBits);
}

inline std::size_t MatchLength(const std::uint8_t* a, const std::uint8_t* b, std::size_t limit)
{
    std::size_t n = 0;
    while (n + 8 <= limit) {
        std::uint64_t x;
        std::uint64_t y;
        std::memcpy(&x, a + n, 8);
        std::memcpy(&y, b + n, 8);
        if (x != y)
            return n + static_cast<std::size_t>(__builtin_ctzll(x ^ y) >> 3);
        n += 8;
    }
    while (n < limit && a[n] == b[n])
        ++n;
    return n;
}

// The longest copy each code can take from a place: the two-byte code (3 to 10 bytes from at
// most 1,024 back), the three-byte code (4 to 67 from 16,384) and the four-byte code (5 to
// 1,028 from 131,072). A length of 0: that code finds nothing.
struct Candidates {
    std::size_t length[3] = {0, 0, 0};
    std::size_t distance[3] = {0, 0, 0};
};

constexpr std::size_t kCodeMost[3] = {10, 67, kMaxCopy};
constexpr std::size_t kCodeLeast[3] = {3, 4, 5};
constexpr std::size_t kCodeReach[3] = {1024, 16384, kMaxDistance};
constexpr std::uint32_t kCodeCost[3] = {2, 3, 4};

// The places seen so far by their first three bytes, newest first, within the copy window.
// Its tables are kept from one item to the next on the thread, sized to the largest seen.
class MatchFinder {
public:
    MatchFinder(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size)
    {
        // Small items use a small table: filling a large one would cost more than the search.
        m_bits = 10;
        while (m_bits < kHashBits && (std::size_t{1} << m_bits) < size)
            ++m_bits;
        Tables& tables = ThreadTables();
        const std::size_t heads = std::size_t{1} << m_bits;
        if (tables.head.size() < heads)
            tables.head.resize(heads);
        std::fill_n(tables.head.begin(), heads, kNoPosition);
        // A power of two, so that a place's slot is a mask away.
        std::size_t window = 1024;
        while (window < std::min(size, kMaxDistance))
            window <<= 1;
        if (tables.previous.size() < window)
            tables.previous.resize(window);
        m_head = tables.head.data();
        m_previous = tables.previous.data();
        m_mask = window - 1;
    }

    // Makes every place before `to` known.
    void InsertUpTo(std::size_t to)
    {
        const std::size_t end = std::min(to, m_size >= 3 ? m_size - 2 : 0);
        for (; m_inserted < end; ++m_inserted) {
            const std::uint32_t h = Hash(m_data + m_inserted);
            m_previous[m_inserted & m_mask] = m_head[h];
            m_head[h] = static_cast<std::uint32_t>(m_inserted);
        }
    }

    // The longest copy for each code from the place, nearest first on equal length; lengths
    // stop at `end`.
    Candidates Find(std::size_t at, std::size_t end) const
    {
        Candidates found;
        if (at + 3 > end)
            return found;
        const std::size_t limit = std::min(kMaxCopy, end - at);
        const std::uint8_t* here = m_data + at;
        std::uint32_t candidate = m_head[Hash(here)];
        std::size_t longest = 2;
        for (int step = 0; step < kChainSteps && candidate != kNoPosition; ++step) {
            const std::size_t distance = at - candidate;
            if (distance > kMaxDistance || distance == 0)
                break;
            const std::uint8_t* there = m_data + candidate;
            // Places come nearest first: a farther one pays only when it gives a longer copy.
            if (there[longest] == here[longest]) {
                const std::size_t length = MatchLength(here, there, limit);
                for (int code = 0; code < 3; ++code)
                    if (distance <= kCodeReach[code] && length > found.length[code]) {
                        found.length[code] = length;
                        found.distance[code] = distance;
                    }
                longest = std::max(longest, length);
                if (length == limit || length >= kLongEnough)
                    break;
            }
            const std::uint32_t next = m_previous[candidate & m_mask];
            if (next == kNoPosition || next >= candidate)
                break;
            candidate = next;
        }
        return found;
    }

private:
    struct Tables {
        std::vector<std::uint32_t> head;
        std::vector<std::uint32_t> previous;
    };
    static Tables& ThreadTables()
    {
        thread_local Tables tables;
        return tables;
    }
    std::uint32_t Hash(const std::uint8_t* p) const { return Hash3(p) >> (kHashBits - m_bits); }

    const std::uint8_t* m_data;
    std::size_t m_size;
    int m_bits = kHashBits;
    std::uint32_t* m_head = nullptr;
    std::uint32_t* m_previous = nullptr;
    std::size_t m_mask = 0;
    std::size_t m_inserted = 0;
};

// Writes the codes; gives up as soon as the block would pass its limit.
class CodeWriter {
public:
    CodeWriter(const std::uint8_t* data, std::size_t limit) : m_data(data), m_limit(limit)
    {
        m_out.reserve(std::min<std::size_t>(limit, 1 << 20));
        m_out.resize(9);
    }
    bool Full() const { return m_full; }

    // The literals from pending up to `to`, as runs of 4 to 112; 0 to 3 are left for the next
    // code to carry.
    void LiteralsUpTo(std::size_t& pending, std::size_t to)
    {
        std::size_t count = to - pending;
        while (count >= 4) {
            const std::size_t run = std::min(kMaxLiteralRun, count & ~std::size_t{3});
            if (!Room(1 + run))
                return;
            m_out.push_back(static_cast<std::uint8_t>(0xE0 | ((run >> 2) - 1)));
            m_out.insert(m_out.end(), m_data + pending, m_data + pending + run);
            pending += run;
            count -= run;
        }
    }

    // A copy with the 0 to 3 literals before it.
    void Copy(std::size_t literalsAt, std::size_t literals, std::size_t length, std::size_t distance)
    {
        const std::size_t d = distance - 1;
        if (length <= 10 && distance <= 1024) {
            if (!Room(2 + literals))
                return;
            m_out.push_back(static_cast<std::uint8_t>(((d >> 3) & 0x60) | ((length - 3) << 2) | literals));
            m_out.push_back(static_cast<std::uint8_t>(d & 0xFF));
        } else if (length <= 67 && distance <= 16384) {
            if (!Room(3 + literals))
                return;
            m_out.push_back(static_cast<std::uint8_t>(0x80 | (length - 4)));
            m_out.push_back(static_cast<std::uint8_t>((literals << 6) | (d >> 8)));
            m_out.push_back(static_cast<std::uint8_t>(d & 0xFF));
        } else {
            if (!Room(4 + literals))
                return;
            const std::size_t c = length - 5;
            m_out.push_back(static_cast<std::uint8_t>(0xC0 | ((d >> 12) & 0x10) | ((c >> 6) & 0x0C) | literals));
            m_out.push_back(static_cast<std::uint8_t>((d >> 8) & 0xFF));
            m_out.push_back(static_cast<std::uint8_t>(d & 0xFF));
            m_out.push_back(static_cast<std::uint8_t>(c & 0xFF));
        }
        m_out.insert(m_out.end(), m_data + literalsAt, m_data + literalsAt + literals);
    }

    // The end code with the last 0 to 3 literals; the game's reader stops at it.
    void End(std::size_t literalsAt, std::size_t literals)
    {
        if (!Room(1 + literals))
            return;
        m_out.push_back(static_cast<std::uint8_t>(0xFC | literals));
        m_out.insert(m_out.end(), m_data + literalsAt, m_data + literalsAt + literals);
    }

    std::vector<std::uint8_t> Finish(std::size_t plainSize)
    {
        const auto total = static_cast<std::uint32_t>(m_out.size());
        m_out[0] = static_cast<std::uint8_t>(total);
        m_out[1] = static_cast<std::uint8_t>(total >> 8);
        m_out[2] = static_cast<std::uint8_t>(total >> 16);
        m_out[3] = static_cast<std::uint8_t>(total >> 24);
        m_out[4] = 0x10;
        m_out[5] = 0xFB;
        m_out[6] = static_cast<std::uint8_t>(plainSize >> 16);
        m_out[7] = static_cast<std::uint8_t>(plainSize >> 8);
        m_out[8] = static_cast<std::uint8_t>(plainSize);
        return std::move(m_out);
    }

private:
    bool Room(std::size_t bytes)
    {
        if (m_out.size() + bytes > m_limit)
            m_full = true;
        return !m_full;
    }

    const std::uint8_t* m_data;
    std::size_t m_limit;
    std::vector<std::uint8_t> m_out;
    bool m_full = false;
};

} // namespace

namespace {

// The cheapest codes for a stretch of the bytes, found by going through it once and keeping,
// for each place, the fewest bytes that reach it and how. A literal costs its byte, and every
// run of 4 to 112 literals one more; the 0 to 3 literals before a copy ride in its code.
struct Step {
    std::uint32_t cost = 0xFFFFFFFFu;
    std::uint32_t from = 0;     // the place the step starts at
    std::uint8_t fromRun = 0;   // and the run state there
    std::uint32_t length = 0;   // 0: a literal
    std::uint32_t distance = 0;
};

// The literals since the last copy, as far as their cost goes: 0 to 3, or 4 and more (their run
// code is paid). A run longer than 112 needs a second code, which this leaves out: such runs
// are rare where anything compresses.
constexpr int kRunStates = 5;

// The bytes the next literal adds after `run` literals: its own, and the run's code when it is
// the 4th.
inline std::uint32_t LiteralCost(int run)
{
    return run == 3 ? 2 : 1;
}

// A copy this long is taken whole at once: shorter ones would hardly do better.
constexpr std::size_t kTakeWhole = 32;
// The stretch parsed at once; copies may reach back before it.
constexpr std::size_t kStretch = 1 << 15;
// Of a copy's lengths, the shortest and the longest few are tried; between them a cut rarely
// lets the next copy start at a better place.
constexpr std::size_t kLengthsTried = 4;

void ParseStretch(MatchFinder& finder, std::size_t begin, std::size_t end, std::vector<Step>& steps,
                  std::vector<Step>& path)
{
    const std::size_t n = end - begin;
    steps.assign((n + 1) * kRunStates, Step{});
    auto at = [&](std::size_t i, int run) -> Step& { return steps[i * kRunStates + static_cast<std::size_t>(run)]; };
    at(0, 0).cost = 0;
    for (std::size_t i = 0; i < n; ++i) {
        // The cheapest way here whatever the run, for the copies that start here.
        std::uint32_t best = 0xFFFFFFFFu;
        int bestRun = 0;
        for (int run = 0; run < kRunStates; ++run) {
            const Step& here = at(i, run);
            if (here.cost == 0xFFFFFFFFu)
                continue;
            if (here.cost < best) {
                best = here.cost;
                bestRun = run;
            }
            const int nextRun = std::min(run + 1, kRunStates - 1);
            const std::uint32_t literal = here.cost + LiteralCost(run);
            Step& next = at(i + 1, nextRun);
            if (literal < next.cost)
                next = {literal, static_cast<std::uint32_t>(i), static_cast<std::uint8_t>(run), 0, 0};
        }
        if (best == 0xFFFFFFFFu)
            continue;
        finder.InsertUpTo(begin + i);
        const Candidates found = finder.Find(begin + i, end);
        std::size_t done = 0; // lengths up to this are reached by a cheaper code already
        for (int code = 0; code < 3; ++code) {
            const std::size_t most = std::min(found.length[code], kCodeMost[code]);
            if (most < kCodeLeast[code] || most <= done)
                continue;
            const std::uint32_t cost = best + kCodeCost[code];
            const auto distance = static_cast<std::uint32_t>(found.distance[code]);
            const std::size_t first = std::max(kCodeLeast[code], done + 1);
            auto reach = [&](std::size_t length) {
                Step& to = at(i + length, 0);
                if (cost < to.cost)
                    to = {cost, static_cast<std::uint32_t>(i), static_cast<std::uint8_t>(bestRun),
                          static_cast<std::uint32_t>(length), distance};
            };
            const std::size_t lowEnd = std::min(most, first + kLengthsTried - 1);
            for (std::size_t length = first; length <= lowEnd; ++length)
                reach(length);
            for (std::size_t length = std::max(lowEnd + 1, most > kLengthsTried ? most - kLengthsTried : 0);
                 length <= most; ++length)
                reach(length);
            done = most;
        }
        // A very long copy is taken as it is: the places inside it are not parsed.
        if (done >= kTakeWhole) {
            const std::size_t skipTo = i + done;
            for (std::size_t j = i + 1; j < skipTo; ++j)
                for (int run = 0; run < kRunStates; ++run)
                    at(j, run).cost = 0xFFFFFFFFu;
            finder.InsertUpTo(begin + skipTo - 1);
            i = skipTo - 1;
        }
    }
    // The cheapest way to the end of the stretch, then back along it.
    int run = 0;
    for (int r = 1; r < kRunStates; ++r)
        if (at(n, r).cost < at(n, run).cost)
            run = r;
    path.clear();
    for (std::size_t i = n; i > 0;) {
        const Step& step = at(i, run);
        path.push_back(step);
        i = step.from;
        run = step.fromRun;
    }
    std::reverse(path.begin(), path.end());
}

} // namespace

std::optional<std::vector<std::uint8_t>> CompressRefPack(std::span<const std::uint8_t> plain, std::size_t maxBlockSize)
{
    const std::size_t n = plain.size();
    if (n == 0 || n > kRefPackMaxPlainSize || maxBlockSize < 10)
        return std::nullopt;
    const std::uint8_t* data = plain.data();
    MatchFinder finder(data, n);
    CodeWriter writer(data, std::min<std::size_t>(maxBlockSize, 0xFFFFFFFFu));
    thread_local std::vector<Step> steps;
    thread_local std::vector<Step> path;
    std::size_t pending = 0; // the first literal not yet written
    for (std::size_t begin = 0; begin < n && !writer.Full(); begin += kStretch) {
        const std::size_t end = std::min(n, begin + kStretch);
        ParseStretch(finder, begin, end, steps, path);
        std::size_t at = begin;
        for (const Step& step : path) {
            if (step.length == 0) {
                ++at;
                continue;
            }
            writer.LiteralsUpTo(pending, at);
            writer.Copy(pending, at - pending, step.length, step.distance);
            at += step.length;
            pending = at;
        }
    }
    if (writer.Full())
        return std::nullopt;
    writer.LiteralsUpTo(pending, n);
    writer.End(pending, n - pending);
    if (writer.Full())
        return std::nullopt;
    return writer.Finish(n);
}

bool RefPackCompression::CompressPackage(std::span<const std::uint8_t> source, std::span<std::uint8_t> destination,
                                         std::uint32_t& packedSize)
{
    const auto block = CompressRefPack(source, destination.size());
    if (!block)
        return false;
    std::memcpy(destination.data(), block->data(), block->size());
    packedSize = static_cast<std::uint32_t>(block->size());
    return true;
}
