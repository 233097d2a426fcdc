/*
 * Reads bytes as the coefficients of a polynomial, evaluates it modulo 2^61 - 1 at two random
 * points, and derives the digests of joined pieces and of ranges from those values by arithmetic.
 * Continue is the one routine that consumes bytes: whole buffers, streams and runs all go through
 * it, and Make then attaches the length. The points are drawn once per process, so digests can be
 * compared only within the process that made them.
 */
#include "core/util/StoredDigest.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <random>

namespace {

std::atomic<std::uint64_t> g_bytesDigested{0};

__extension__ typedef unsigned __int128 Wide; // a product of two sums and its carries
constexpr std::uint64_t kPrime = (std::uint64_t{1} << 61) - 1;

// v mod 2^61 - 1, for v below 2^123 (2^61 is 1 there).
std::uint64_t Fold(Wide v)
{
    // The first sum is below 3 * 2^61, so it fits 64 bits; the second is at most kPrime + 2, so
    // one subtraction finishes the reduction.
    std::uint64_t r = (static_cast<std::uint64_t>(v) & kPrime) + static_cast<std::uint64_t>(v >> 61);
    r = (r & kPrime) + (r >> 61);
    return r >= kPrime ? r - kPrime : r;
}

std::uint64_t MulMod(std::uint64_t a, std::uint64_t b)
{
    return Fold(static_cast<Wide>(a) * b);
}

// Square and multiply: exponent 5 (binary 101) multiplies in x and x^4. Exponent 0 gives 1, so
// joining an empty piece leaves the sums as they were.
std::uint64_t Power(std::uint64_t x, std::uint64_t exponent)
{
    std::uint64_t result = 1;
    for (; exponent != 0; exponent >>= 1) {
        if (exponent & 1)
            result = MulMod(result, x);
        x = MulMod(x, x);
    }
    return result;
}

// The two points, and their powers up to the eighth: eight bytes are taken in one step. For
// each power up to the seventh, its products with every byte value, already reduced: a byte's
// term of the step is then a look-up, not a product.
struct Points {
    std::array<std::array<std::uint64_t, 9>, 2> powers{};
    std::array<std::array<std::array<std::uint64_t, 256>, 8>, 2> terms{};
};

const Points& ThePoints()
{
    // A function-local static is initialised once even when threads race here, so every digest
    // uses the same points.
    static const Points points = [] {
        std::random_device device;
        Points made;
        for (auto& powers : made.powers) {
            std::uint64_t x = 0;
            // Redraws 0, 1 and kPrime - 1: at 0 only the last byte would count, at 1 the value is
            // a plain sum of the bytes, and at kPrime - 1 (that is, -1) an alternating one, so
            // reordered bytes could agree.
            while (x < 2 || x >= kPrime - 1)
                x = ((std::uint64_t{device()} << 32) ^ device()) & kPrime;
            powers[0] = 1;
            for (std::size_t k = 1; k < powers.size(); ++k)
                powers[k] = MulMod(powers[k - 1], x);
        }
        for (std::size_t point = 0; point < made.terms.size(); ++point)
            for (std::size_t k = 0; k < made.terms[point].size(); ++k)
                for (std::uint64_t byte = 0; byte < 256; ++byte)
                    made.terms[point][k][byte] = MulMod(byte, made.powers[point][k]);
        return made;
    }();
    return points;
}

} // namespace

std::uint64_t StoredDigest::BytesDigested()
{
    return g_bytesDigested.load(std::memory_order_relaxed);
}

void StoredDigest::Continue(Sums& sums, std::span<const std::uint8_t> bytes)
{
    g_bytesDigested.fetch_add(bytes.size(), std::memory_order_relaxed);
    const auto& a = ThePoints().powers[0];
    const auto& b = ThePoints().powers[1];
    std::uint64_t h0 = sums[0];
    std::uint64_t h1 = sums[1];
    const std::uint8_t* at = bytes.data();
    std::size_t left = bytes.size();
    // h x^8 + b0 x^7 + ... + b6 x + b7: eight steps of Horner's rule in one. The bytes' terms,
    // each reduced below 2^61, sum below 2^64; with h x^8 (below 2^122) below 2^123, which Fold
    // takes.
    const auto step = [](std::uint64_t h, std::size_t point, const std::uint8_t* in) {
        const auto& x = ThePoints().powers[point];
        const auto& t = ThePoints().terms[point];
        // The last byte's power is 1, so it is added as it is.
        const std::uint64_t low = t[7][in[0]] + t[6][in[1]] + t[5][in[2]] + t[4][in[3]] + t[3][in[4]] +
                                  t[2][in[5]] + t[1][in[6]] + in[7];
        return Fold(static_cast<Wide>(h) * x[8] + low);
    };
    for (; left >= 8; at += 8, left -= 8) {
        h0 = step(h0, 0, at);
        h1 = step(h1, 1, at);
    }
    // The last one to seven bytes take one step each, h x + b. Cutting the input anywhere
    // therefore gives the same sums as taking it whole.
    for (; left > 0; ++at, --left) {
        h0 = Fold(static_cast<Wide>(h0) * a[1] + *at);
        h1 = Fold(static_cast<Wide>(h1) * b[1] + *at);
    }
    sums = {h0, h1};
}

// The length must be part of the value: leading zero bytes leave both sums at 0, so no bytes and a
// single zero byte differ only in length.
StoredDigest StoredDigest::Make(const Sums& sums, std::uint64_t length)
{
    StoredDigest digest;
    digest.m_sums = sums;
    digest.m_length = length;
    digest.m_known = true;
    return digest;
}

StoredDigest StoredDigest::Of(std::span<const std::uint8_t> stored)
{
    Sums sums{};
    Continue(sums, stored);
    return Make(sums, stored.size());
}

StoredDigest StoredDigest::Joined(const StoredDigest& a, const StoredDigest& b)
{
    if (!a.m_known || !b.m_known)
        return StoredDigest();
    // Horner's rule over a then b: a's value moves up by x to the power of b's length.
    Sums sums{};
    // For {1} and {2, 3}: 1 * x^2 + (2x + 3), the value of {1, 2, 3}.
    for (std::size_t k = 0; k < sums.size(); ++k)
        sums[k] = Fold(static_cast<Wide>(MulMod(a.m_sums[k], Power(ThePoints().powers[k][1], b.m_length))) +
                       b.m_sums[k]);
    return Make(sums, a.m_length + b.m_length);
}

void StoredDigest::Stream::Add(std::span<const std::uint8_t> bytes)
{
    Continue(m_sums, bytes);
    m_length += bytes.size();
}

RunDigests::RunDigests(std::span<const std::uint8_t> bytes) : m_bytes(bytes), m_size(bytes.size())
{
    StoredDigest::Sums sums{};
    m_marks.reserve(m_size / kMarkEvery + 1);
    m_marks.push_back(sums);
    // Only whole blocks are digested here: 10000 bytes give marks at 0, 4096 and 8192, and the
    // other 1808 wait until a range ends among them.
    for (std::uint64_t at = 0; m_size - at >= kMarkEvery; at += kMarkEvery) {
        StoredDigest::Continue(sums, bytes.subspan(at, kMarkEvery));
        m_marks.push_back(sums);
    }
}

std::optional<RunDigests> RunDigests::ReadThrough(std::uint64_t size, Read read)
{
    RunDigests run;
    run.m_read = std::move(read);
    run.m_size = size;
    StoredDigest::Sums sums{};
    run.m_marks.reserve(size / kMarkEvery + 1);
    run.m_marks.push_back(sums);
    constexpr std::uint64_t kChunk = 256 * kMarkEvery;
    std::vector<std::uint8_t> chunk;
    for (std::uint64_t at = 0; size - at >= kMarkEvery;) {
        // At most 1 MiB at a time, rounded down to whole blocks so that each piece below is full;
        // the loop condition keeps it above zero.
        chunk.resize(static_cast<std::size_t>(std::min(kChunk, (size - at) / kMarkEvery * kMarkEvery)));
        if (!run.m_read(at, chunk))
            return std::nullopt;
        for (std::size_t piece = 0; piece < chunk.size(); piece += kMarkEvery) {
            StoredDigest::Continue(sums, std::span<const std::uint8_t>(chunk).subspan(piece, kMarkEvery));
            run.m_marks.push_back(sums);
        }
        at += chunk.size();
    }
    return run;
}

bool RunDigests::ReadAt(std::uint64_t offset, std::span<std::uint8_t> bytes) const
{
    if (m_read)
        return m_read(offset, bytes);
    std::memcpy(bytes.data(), m_bytes.data() + offset, bytes.size());
    return true;
}

// Expects end to be at most m_size, which Within checks; the mark then exists. For end 5000 it
// starts from mark 1 and digests 904 bytes more.
std::optional<StoredDigest::Sums> RunDigests::SumsTo(std::uint64_t end) const
{
    const std::uint64_t mark = end / kMarkEvery;
    StoredDigest::Sums sums = m_marks[mark];
    const auto rest = static_cast<std::size_t>(end - mark * kMarkEvery);
    if (rest == 0)
        return sums;
    if (!m_read) {
        StoredDigest::Continue(sums, m_bytes.subspan(mark * kMarkEvery, rest));
        return sums;
    }
    std::array<std::uint8_t, kMarkEvery> bytes;
    if (!ReadAt(mark * kMarkEvery, std::span(bytes).first(rest)))
        return std::nullopt;
    StoredDigest::Continue(sums, std::span<const std::uint8_t>(bytes).first(rest));
    return sums;
}

std::optional<StoredDigest> RunDigests::Within(std::uint64_t offset, std::uint64_t size) const
{
    // Written as a subtraction so that a huge offset and size cannot wrap round and pass.
    if (offset > m_size || size > m_size - offset)
        return std::nullopt;
    const auto before = SumsTo(offset);
    const auto through = SumsTo(offset + size);
    if (!before || !through)
        return std::nullopt;
    // The sums of the bytes up to the range's end, less those before it carried over its length.
    StoredDigest::Sums sums{};
    for (std::size_t k = 0; k < sums.size(); ++k) {
        const std::uint64_t carried = MulMod((*before)[k], Power(ThePoints().powers[k][1], size));
        // Both values are below kPrime, so adding it when the difference would be negative keeps
        // the result in range. For {2, 3} within {1, 2, 3}: (x^2 + 2x + 3) - 1 * x^2 = 2x + 3.
        sums[k] = (*through)[k] >= carried ? (*through)[k] - carried : (*through)[k] + kPrime - carried;
    }
    return StoredDigest::Make(sums, size);
}

const StoredDigest& WrittenDigests::Of(std::span<const std::uint8_t> bytes, const void* heldAt)
{
    // The key is a place and a length, never the contents, so bytes changed in place would still
    // get their earlier digest. Map nodes do not move, so returned references outlast later
    // insertions.
    auto [place, first] = m_digests.try_emplace({heldAt ? heldAt : bytes.data(), bytes.size()});
    if (first)
        place->second = StoredDigest::Of(bytes);
    return place->second;
}

const StoredDigest& WrittenDigests::Within(std::span<const std::uint8_t> run, std::size_t offset, std::size_t size)
{
    // Shares its map with Of, so a range already digested by either is reused; the run's marks are
    // looked up or built only on a miss.
    auto [place, first] = m_digests.try_emplace({run.data() + offset, size});
    if (first) {
        const auto marks = m_runs.try_emplace({run.data(), run.size()}, run).first;
        place->second = marks->second.Within(offset, size).value();
    }
    return place->second;
}
