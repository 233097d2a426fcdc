#include "core/format/RefPackEncoder.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <type_traits>

#include "core/util/LittleEndian.h"

namespace {

constexpr std::size_t kMaxCopy = 1028;
constexpr std::size_t kMaxDistance = 131072;
constexpr std::size_t kMaxLiteralRun = 112;
constexpr int kHashBits = 16;
// Even a small input hashes into 2^14 heads: with fewer, unrelated places share a head, so the
// newest place by three bytes is lost more often and chain steps go to places that match
// nothing (smaller and faster both). The tables stay on the thread uncleared, so their size
// costs nothing per input.
constexpr int kLeastHashBits = 14;
// How many earlier places with the same four bytes are tried per position: more finds longer
// and nearer copies, fewer is faster.
constexpr int kChainSteps = 12;
// A copy this long ends the search, and the parse takes it whole (no copy starts inside it):
// a longer one, or a cut inside it, would save little more.
constexpr std::size_t kLongEnough = 20;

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
    std::uint32_t length[3] = {0, 0, 0};
    std::uint32_t distance[3] = {0, 0, 0};
};

constexpr std::size_t kCodeMost[3] = {10, 67, kMaxCopy};
constexpr std::size_t kCodeLeast[3] = {3, 4, 5};
constexpr std::size_t kCodeReach[3] = {1024, 16384, kMaxDistance};
constexpr std::uint32_t kCodeCost[3] = {2, 3, 4};

// The places seen so far, newest first, within the copy window: chained by their first four
// bytes, and the newest by its first three (a copy of three bytes pays only in the two-byte
// code, which the nearest place serves best). Chaining by four skips the many places that
// share three bytes and no more.
//
// The tables are kept on the thread from one input to the next and never cleared between
// them: each input's places are stored counted from a stamp above every value stored before,
// so that older values read as absent. Most items are a few hundred bytes; clearing tables
// for each would cost more than searching them.
class MatchFinder {
public:
    MatchFinder(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size)
    {
        m_bits = kLeastHashBits;
        while (m_bits < kHashBits && (std::size_t{1} << m_bits) < size)
            ++m_bits;
        Tables& tables = ThreadTables();
        // A power of two, so that a place's slot is a mask away.
        std::size_t window = 1024;
        while (window < std::min(size, kMaxDistance))
            window <<= 1;
        const std::size_t heads = std::size_t{1} << m_bits;
        if (tables.head.size() < 2 * heads || tables.previous.size() < window ||
            tables.nextStamp > kMaxStamp - size) {
            tables.head.assign(std::max(2 * heads, tables.head.size()), 0);
            tables.previous.assign(std::max(window, tables.previous.size()), 0);
            tables.nextStamp = 1;
        }
        m_stamp = tables.nextStamp;
        tables.nextStamp += static_cast<std::uint32_t>(size);
        m_head4 = tables.head.data();
        m_head3 = m_head4 + tables.head.size() / 2;
        m_previous = tables.previous.data();
        m_mask = window - 1;
    }

    // Makes every place before `to` known.
    void InsertUpTo(std::size_t to)
    {
        const std::size_t end = std::min(to, m_size >= 4 ? m_size - 3 : 0);
        for (; m_inserted < end; ++m_inserted) {
            const std::uint32_t word = le::Load32(m_data + m_inserted);
            const std::uint32_t stamped = m_stamp + static_cast<std::uint32_t>(m_inserted);
            std::uint32_t& head = m_head4[Hash(word)];
            m_previous[stamped & m_mask] = head;
            head = stamped;
            m_head3[Hash(word & 0xFFFFFF)] = stamped;
        }
    }

    // The longest copy for each code from the place, nearest first on equal length; lengths
    // stop at `end`. Every place before it is made known first, and then the place itself,
    // with the hashes its search has made.
    // `nearEnd`: fewer than four bytes may be left before `end`. Every other place leaves out
    // the tests that only the last few need.
    template <bool nearEnd>
    Candidates FindAndInsert(std::size_t at, std::size_t end)
    {
        if (m_inserted < at) // only after a long copy the parse took whole
            InsertUpTo(at);
        Candidates found;
        if (nearEnd && at + 3 > end)
            return found;
        const std::size_t limit = std::min(kMaxCopy, end - at);
        const std::uint8_t* here = m_data + at;
        const bool four = !nearEnd || at + 4 <= m_size; // `end` is at most the input's size
        const std::uint32_t word =
            four ? le::Load32(here) : here[0] | (std::uint32_t{here[1]} << 8) | (std::uint32_t{here[2]} << 16);
        const std::uint32_t stampHere = m_stamp + static_cast<std::uint32_t>(at);
        std::uint32_t& head3 = m_head3[Hash(word & 0xFFFFFF)];
        std::uint32_t& head4 = m_head4[Hash(word)];
        // Every place with the same four bytes has the same three: when the newest of
        // those is absent or too far, so is any copy.
        const std::uint32_t nearest = head3;
        std::uint32_t candidate = head4;
        if (four && m_inserted == at) {
            m_previous[stampHere & m_mask] = candidate;
            head4 = stampHere;
            head3 = stampHere;
            m_inserted = at + 1;
        }
        // A place is in reach when it lies 1 to `reach` back; this input's places only, so that
        // a stamp from before it (or 0 back) wraps to far and fails the same one test.
        const std::uint32_t reach = static_cast<std::uint32_t>(std::min(at, kMaxDistance));
        if (stampHere - nearest - 1 >= reach)
            return found;
        std::size_t longest = 3; // the chain's places share four bytes
        const std::size_t nearestLength = MatchLength(here, here - (stampHere - nearest), limit);
        if (nearestLength >= 3) {
            Record(found, static_cast<std::uint32_t>(nearestLength), stampHere - nearest);
            longest = nearestLength;
        }
        if ((nearEnd && limit < 4) || longest == limit || longest >= kLongEnough)
            return found;
        // Places come nearest first: a farther one pays only when it gives a longer copy, so it
        // must match the last bytes of the longest so far and one more.
        std::uint32_t tail = le::Load32(here + longest - 3);
        for (int step = kChainSteps; step > 0; --step) {
            const std::uint32_t distance = stampHere - candidate;
            if (distance - 1 >= reach)
                break;
            const std::uint8_t* there = here - distance;
            if (le::Load32(there + longest - 3) == tail) {
                const std::size_t length = MatchLength(here, there, limit);
                if (length > longest) {
                    Record(found, static_cast<std::uint32_t>(length), distance);
                    longest = length;
                    if (length == limit || length >= kLongEnough)
                        break;
                    tail = le::Load32(here + longest - 3);
                }
            }
            const std::uint32_t next = m_previous[candidate & m_mask];
            if (next >= candidate) // a slot the window has since given to a newer place
                break;
            candidate = next;
        }
        return found;
    }

private:
    // Stamps stay below this, so that a place's stamp plus anything added to it fits.
    static constexpr std::uint32_t kMaxStamp = 0x7FFFFFFFu;
    struct Tables {
        std::vector<std::uint32_t> head;
        std::vector<std::uint32_t> previous;
        std::uint32_t nextStamp = 1;
    };
    static Tables& ThreadTables()
    {
        thread_local Tables tables;
        return tables;
    }
    std::uint32_t Hash(std::uint32_t v) const { return (v * 2654435761u) >> (32 - m_bits); }
    // Each copy recorded is longer than any before and no nearer (the search goes outwards),
    // so it replaces every code's copy that its distance is in reach of.
    static void Record(Candidates& found, std::uint32_t length, std::uint32_t distance)
    {
        found.length[2] = length;
        found.distance[2] = distance;
        if (distance <= kCodeReach[1]) {
            found.length[1] = length;
            found.distance[1] = distance;
        }
        if (distance <= kCodeReach[0]) {
            found.length[0] = length;
            found.distance[0] = distance;
        }
    }

    const std::uint8_t* m_data;
    std::size_t m_size;
    int m_bits = kHashBits;
    std::uint32_t m_stamp = 1;
    std::uint32_t* m_head4 = nullptr;
    std::uint32_t* m_head3 = nullptr;
    std::uint32_t* m_previous = nullptr;
    std::size_t m_mask = 0;
    std::size_t m_inserted = 0;
};

// Writes the codes; gives up as soon as the block would pass its limit.
class CodeWriter {
public:
    CodeWriter(const std::uint8_t* data, std::size_t plainSize, std::size_t limit) : m_data(data)
    {
        // The most the codes can take: every byte a literal, a run code per 112 of them, the
        // header and the end code.
        m_out.resize(std::min(limit, plainSize + plainSize / 32 + 32));
        m_at = m_out.data() + 9;
        m_end = m_out.data() + m_out.size();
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
            *m_at++ = static_cast<std::uint8_t>(0xE0 | ((run >> 2) - 1));
            std::memcpy(m_at, m_data + pending, run);
            m_at += run;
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
            m_at[0] = static_cast<std::uint8_t>(((d >> 3) & 0x60) | ((length - 3) << 2) | literals);
            m_at[1] = static_cast<std::uint8_t>(d & 0xFF);
            m_at += 2;
        } else if (length <= 67 && distance <= 16384) {
            if (!Room(3 + literals))
                return;
            m_at[0] = static_cast<std::uint8_t>(0x80 | (length - 4));
            m_at[1] = static_cast<std::uint8_t>((literals << 6) | (d >> 8));
            m_at[2] = static_cast<std::uint8_t>(d & 0xFF);
            m_at += 3;
        } else {
            if (!Room(4 + literals))
                return;
            const std::size_t c = length - 5;
            m_at[0] = static_cast<std::uint8_t>(0xC0 | ((d >> 12) & 0x10) | ((c >> 6) & 0x0C) | literals);
            m_at[1] = static_cast<std::uint8_t>((d >> 8) & 0xFF);
            m_at[2] = static_cast<std::uint8_t>(d & 0xFF);
            m_at[3] = static_cast<std::uint8_t>(c & 0xFF);
            m_at += 4;
        }
        for (std::size_t k = 0; k < literals; ++k)
            *m_at++ = m_data[literalsAt + k];
    }

    // The end code with the last 0 to 3 literals; the game's reader stops at it.
    void End(std::size_t literalsAt, std::size_t literals)
    {
        if (!Room(1 + literals))
            return;
        *m_at++ = static_cast<std::uint8_t>(0xFC | literals);
        for (std::size_t k = 0; k < literals; ++k)
            *m_at++ = m_data[literalsAt + k];
    }

    std::vector<std::uint8_t> Finish(std::size_t plainSize)
    {
        m_out.resize(static_cast<std::size_t>(m_at - m_out.data()));
        le::Store32(m_out.data(), static_cast<std::uint32_t>(m_out.size()));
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
        if (static_cast<std::size_t>(m_end - m_at) < bytes)
            m_full = true;
        return !m_full;
    }

    const std::uint8_t* m_data;
    std::vector<std::uint8_t> m_out;
    std::uint8_t* m_at = nullptr;
    std::uint8_t* m_end = nullptr;
    bool m_full = false;
};

} // namespace

namespace {

// The cheapest codes for a stretch of the bytes, found by going through it once. A literal
// costs its byte and every run of 4 to 112 literals one more, while the 0 to 3 literals before
// a copy ride in its code. So the cheapest way to a place is one of: a copy ending there, a
// copy ending 1, 2 or 3 places before and as many literals, or 4 and more literals (their run
// code paid). Only the first and the last need keeping per place; the others are read off
// the copies' costs. A run longer than 112 needs a second code, which this leaves out: such
// runs are rare where anything compresses.
// Room to add a few costs without overflow; four equal bytes, so that the arrivals are filled
// as bytes rather than field by field.
constexpr std::uint8_t kUnreachedByte = 0x3F;
constexpr std::uint32_t kUnreached = 0x3F3F3F3Fu;

struct Arrival {
    std::uint32_t byCopy = kUnreached; // the cost with a copy ending here
    std::uint32_t byRun = kUnreached;  // the cost with 4 or more literals ending here
    std::uint32_t copy = 0;            // that copy: length, and distance - 1 above 11 bits
};

// Places before the stretch's start, so that looking 4 back needs no test.
constexpr std::size_t kLead = 4;

// The cheapest way to the place and how many literals end it (0 to 3, or 4 for a run).
struct Best {
    std::uint32_t cost;
    int literals;
};

inline Best CheapestAt(const Arrival* a)
{
    Best best{a->byCopy, 0};
    for (int k = 1; k <= 3; ++k) {
        const std::uint32_t cost = a[-k].byCopy + static_cast<std::uint32_t>(k);
        if (cost < best.cost)
            best = {cost, k};
    }
    if (a->byRun < best.cost)
        best = {a->byRun, 4};
    return best;
}

// The stretch parsed at once; copies may reach back before it.
constexpr std::size_t kStretch = 1 << 15;
// Of a copy's lengths, the shortest and the longest few are tried; between them a cut rarely
// lets the next copy start at a better place.
constexpr std::size_t kLengthsTried = 4;

struct ChosenCopy {
    std::uint32_t at;     // where it starts, from the stretch's start
    std::uint32_t length;
    std::uint32_t distance;
};

// Fills `copies` with the copies of the cheapest way through the stretch, in order.
void ParseStretch(MatchFinder& finder, std::size_t begin, std::size_t end, std::vector<Arrival>& arrivals,
                  std::vector<ChosenCopy>& copies)
{
    const std::size_t n = end - begin;
    if (arrivals.size() < kLead + n + 1)
        arrivals.resize(kLead + n + 1);
    // Every field a plain number, so that bytes make every cost unreached.
    static_assert(std::is_trivially_copyable_v<Arrival>);
    std::memset(static_cast<void*>(arrivals.data()), kUnreachedByte, (kLead + n + 1) * sizeof(Arrival));
    Arrival* const a = arrivals.data() + kLead;
    a[0].byCopy = 0;
    // A copy of one code from place i at `cost`: its shortest and longest few lengths from
    // `first` to `most`.
    auto reach = [a](std::size_t i, std::uint32_t cost, std::size_t distance, std::size_t first, std::size_t most) {
        const auto packedDistance = static_cast<std::uint32_t>(distance - 1) << 11;
        auto one = [&](std::size_t length) {
            Arrival& to = a[i + length];
            if (cost < to.byCopy) {
                to.byCopy = cost;
                to.copy = packedDistance | static_cast<std::uint32_t>(length);
            }
        };
        const std::size_t lowEnd = std::min(most, first + kLengthsTried - 1);
        for (std::size_t length = first; length <= lowEnd; ++length)
            one(length);
        for (std::size_t length = std::max(lowEnd + 1, most > kLengthsTried ? most - kLengthsTried : 0);
             length <= most; ++length)
            one(length);
    };
    // The costs by a copy of the three places before this one, and this one's by a run, are
    // final here (copies reach three places on and more), so they are carried in registers:
    // reading back what the place before has just stored would put a store and a load on the
    // path from each place to the next.
    std::uint32_t back1 = kUnreached;
    std::uint32_t back2 = kUnreached;
    std::uint32_t back3 = kUnreached;
    std::uint32_t run = kUnreached;
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint32_t here = a[i].byCopy;
        // Four literals after a copy, or one more after a run.
        const std::uint32_t nextRun = std::min(run + 1, back3 + 5);
        a[i + 1].byRun = nextRun;
        const std::uint32_t afterCopy = std::min(std::min(here, back1 + 1), std::min(back2 + 2, back3 + 3));
        const std::uint32_t best = std::min(afterCopy, run);
        back3 = back2;
        back2 = back1;
        back1 = here;
        run = nextRun;
        if (best >= kUnreached)
            continue;
        const Candidates found = begin + i + 4 <= end ? finder.FindAndInsert<false>(begin + i, end)
                                                      : finder.FindAndInsert<true>(begin + i, end);
        // The copies found are no shorter for a farther-reaching code, and each code takes
        // the lengths the cheaper codes cannot.
        if (found.length[2] < kCodeLeast[0])
            continue;
        std::size_t done = 0; // lengths up to this are reached by a cheaper code already
        if (found.length[0] >= kCodeLeast[0]) {
            // Every length of the two-byte code is among its shortest and longest few.
            done = std::min<std::size_t>(found.length[0], kCodeMost[0]);
            reach(i, best + kCodeCost[0], found.distance[0], kCodeLeast[0], done);
        }
        const std::size_t most1 = std::min<std::size_t>(found.length[1], kCodeMost[1]);
        if (most1 >= kCodeLeast[1] && most1 > done) {
            reach(i, best + kCodeCost[1], found.distance[1], std::max(kCodeLeast[1], done + 1), most1);
            done = most1;
        }
        const std::size_t most2 = std::min<std::size_t>(found.length[2], kCodeMost[2]);
        if (most2 >= kCodeLeast[2] && most2 > done) {
            reach(i, best + kCodeCost[2], found.distance[2], std::max(kCodeLeast[2], done + 1), most2);
            done = most2;
        }
        // A very long copy is taken as it is: no copy starts inside it, and no literal run
        // goes through it.
        if (done >= kLongEnough) {
            finder.InsertUpTo(begin + i + done - 1);
            i += done - 1;
            back1 = a[i].byCopy;
            back2 = a[i - 1].byCopy;
            back3 = a[i - 2].byCopy;
            run = a[i + 1].byRun; // unreached: no run goes through the copy
        }
    }
    // The cheapest way to the end of the stretch, then back along it.
    copies.clear();
    std::size_t at = n;
    int literals = CheapestAt(a + n).literals;
    while (at > 0) {
        if (literals == 4) {
            // Back along the run to the copy before its first four literals.
            if (a[at].byRun == a[at - 1].byRun + 1) {
                --at;
                continue;
            }
            at -= 4;
            literals = 0;
            continue;
        }
        if (literals > 0) {
            at -= static_cast<std::size_t>(literals);
            literals = 0;
            continue;
        }
        const std::uint32_t length = a[at].copy & 0x7FF;
        at -= length;
        copies.push_back({static_cast<std::uint32_t>(at), length, (a[at + length].copy >> 11) + 1});
        literals = CheapestAt(a + at).literals;
    }
    std::reverse(copies.begin(), copies.end());
}

} // namespace

std::optional<std::vector<std::uint8_t>> CompressRefPack(std::span<const std::uint8_t> plain, std::size_t maxBlockSize)
{
    const std::size_t n = plain.size();
    if (n == 0 || n > kRefPackMaxPlainSize || maxBlockSize < 10)
        return std::nullopt;
    const std::uint8_t* data = plain.data();
    MatchFinder finder(data, n);
    CodeWriter writer(data, n, std::min<std::size_t>(maxBlockSize, 0xFFFFFFFFu));
    thread_local std::vector<Arrival> arrivals;
    thread_local std::vector<ChosenCopy> copies;
    std::size_t pending = 0; // the first literal not yet written
    for (std::size_t begin = 0; begin < n && !writer.Full(); begin += kStretch) {
        const std::size_t end = std::min(n, begin + kStretch);
        ParseStretch(finder, begin, end, arrivals, copies);
        for (const ChosenCopy& copy : copies) {
            const std::size_t at = begin + copy.at;
            writer.LiteralsUpTo(pending, at);
            writer.Copy(pending, at - pending, copy.length, copy.distance);
            pending = at + copy.length;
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
