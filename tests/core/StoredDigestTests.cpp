// The digest a write compares with the file: bytes apart are told apart, and the digest of a
// range within a run of bytes, from the run's marks, is the digest of the range's own bytes.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "core/format/FileRangeDigests.h"
#include "core/util/StoredDigest.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
constexpr std::uint64_t kMark = RunDigests::kMarkEvery;

Bytes RandomBytes(std::size_t size, std::uint32_t seed)
{
    std::mt19937 random(seed);
    Bytes bytes(size);
    for (auto& byte : bytes)
        byte = static_cast<std::uint8_t>(random());
    return bytes;
}

StoredDigest Of(const Bytes& bytes)
{
    return StoredDigest::Of(bytes);
}

// Bytes read as one number: with the points fixed at 256 (or any point another program could
// know) two items whose numbers differ by a multiple of 2^61 - 1 would pass for each other.
TEST(StoredDigestTest, ItemsEqualModuloThePrimeHaveDigestsApart)
{
    constexpr std::uint64_t kPrime = (std::uint64_t{1} << 61) - 1;
    const auto bigEndian = [](std::uint64_t value) {
        Bytes bytes(8);
        for (int i = 7; i >= 0; --i, value >>= 8)
            bytes[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value);
        return bytes;
    };
    for (const std::uint64_t value : {std::uint64_t{0}, std::uint64_t{1}, std::uint64_t{0x0123456789ABCDEF} % kPrime})
        for (std::uint64_t k = 1; value + k * kPrime >= value && k <= 8; ++k)
            EXPECT_NE(Of(bigEndian(value)), Of(bigEndian(value + k * kPrime))) << value << " + " << k << " p";
}

// Run only by the test below, in a process of its own: prints the digest of fixed bytes as that
// process draws its points.
TEST(StoredDigestOfAProcess, DISABLED_PrintsTheDigestOfFixedBytes)
{
    const StoredDigest digest = Of(Bytes{'f', 'i', 'x', 'e', 'd'});
    unsigned char raw[16];
    std::memcpy(raw, &digest, sizeof raw); // the two sums, which the class keeps first
    std::printf("DIGEST:");
    for (const unsigned char byte : raw)
        std::printf("%02x", byte);
    std::printf("\n");
}

// The points are drawn anew by each process and never shown: a digest another program could
// compute ahead would let it make bytes that pass for the ones read.
TEST(StoredDigestTest, EachProcessDrawsItsOwnPoints)
{
    const auto digestOfAProcess = [] {
        const std::string command =
            "/proc/" + std::to_string(::getpid()) +
            "/exe --gtest_also_run_disabled_tests --gtest_filter=StoredDigestOfAProcess.* 2>/dev/null";
        FILE* child = ::popen(command.c_str(), "r");
        EXPECT_NE(child, nullptr);
        std::string found;
        char line[512];
        while (child && std::fgets(line, sizeof line, child))
            if (std::strncmp(line, "DIGEST:", 7) == 0)
                found = line + 7;
        if (child)
            ::pclose(child);
        return found;
    };
    const std::string first = digestOfAProcess(), second = digestOfAProcess();
    ASSERT_FALSE(first.empty());
    ASSERT_FALSE(second.empty());
    EXPECT_NE(first, second) << "two processes drew the same points";
}

TEST(StoredDigestTest, BytesThatDifferInAnyWayHaveDigestsApart)
{
    const Bytes base = RandomBytes(3 * kMark + 17, 1);
    const auto changed = [&](auto change) {
        Bytes bytes = base;
        change(bytes);
        return bytes;
    };
    const struct {
        const char* name;
        Bytes bytes;
    } cases[] = {
        {"the first byte", changed([](Bytes& b) { b[0] ^= 1; })},
        {"a byte at a mark", changed([](Bytes& b) { b[kMark] ^= 0x80; })},
        {"the last byte", changed([](Bytes& b) { b.back() ^= 1; })},
        {"two bytes swapped", changed([](Bytes& b) { std::swap(b[5], b[6]); })},
        {"a zero byte put before", changed([](Bytes& b) { b.insert(b.begin(), 0); })},
        {"a zero byte put after", changed([](Bytes& b) { b.push_back(0); })},
        {"the last byte taken away", changed([](Bytes& b) { b.pop_back(); })},
        {"a byte less and one more", changed([](Bytes& b) {
             b.erase(b.begin() + 100);
             b.insert(b.begin() + 200, b[199]);
         })},
        {"no bytes at all", Bytes{}},
    };
    const StoredDigest digest = Of(base);
    EXPECT_TRUE(digest.Known());
    EXPECT_FALSE(StoredDigest().Known());
    EXPECT_EQ(Of(base), digest) << "the same bytes, the same digest";
    for (const auto& c : cases)
        EXPECT_NE(Of(c.bytes), digest) << c.name;
    EXPECT_NE(Of(Bytes(8, 0)), Of(Bytes(9, 0))) << "runs of zeros of two lengths";
    EXPECT_EQ(Of(Bytes{}), Of(Bytes{}));
}

TEST(StoredDigestTest, TheDigestOfARangeWithinARunIsTheDigestOfItsBytes)
{
    const Bytes run = RandomBytes(5 * kMark + 123, 2);
    const std::uint64_t size = run.size();
    const RunDigests held(run);
    int reads = 0;
    const auto read = RunDigests::ReadThrough(size, [&](std::uint64_t offset, std::span<std::uint8_t> bytes) {
        ++reads;
        if (offset > run.size() || bytes.size() > run.size() - offset)
            return false;
        std::memcpy(bytes.data(), run.data() + offset, bytes.size());
        return true;
    });
    ASSERT_TRUE(read);
    EXPECT_EQ(reads, 1) << "the run is read through once";

    std::vector<std::pair<std::uint64_t, std::uint64_t>> ranges = {
        {0, 0}, {size, 0}, {0, size}, {0, 1}, {size - 1, 1}, {0, kMark}, {kMark, kMark}, {kMark - 1, 2},
        {kMark, 3 * kMark}, {1, size - 1}, {kMark + 1, size - kMark - 1}, {5 * kMark, 123}, {2 * kMark - 3, 7},
    };
    std::mt19937 random(3);
    for (int i = 0; i < 300; ++i) {
        const std::uint64_t offset = random() % (size + 1);
        ranges.emplace_back(offset, random() % (size - offset + 1));
    }
    for (const auto& [offset, length] : ranges) {
        const StoredDigest expected =
            StoredDigest::Of(std::span<const std::uint8_t>(run).subspan(offset, static_cast<std::size_t>(length)));
        EXPECT_EQ(held.Within(offset, length), expected) << offset << " + " << length;
        EXPECT_EQ(read->Within(offset, length), expected) << offset << " + " << length << ", read";
    }
    // A range that does not lie in the run has no digest there.
    for (const auto& [offset, length] : {std::pair<std::uint64_t, std::uint64_t>{size, 1}, {size - 1, 2}, {size + 1, 0},
                                         {1, ~std::uint64_t{0}}}) {
        EXPECT_FALSE(held.Within(offset, length)) << offset << " + " << length;
        EXPECT_FALSE(read->Within(offset, length)) << offset << " + " << length;
    }
}

TEST(StoredDigestTest, ARangeWithinARunCostsItsEndsNotItsSizeAndAChangeInItIsSeen)
{
    Bytes run = RandomBytes(64 * kMark, 4);
    const std::uint64_t before = StoredDigest::BytesDigested();
    const RunDigests marks(run);
    EXPECT_EQ(StoredDigest::BytesDigested() - before, run.size()) << "the run is digested once";
    const std::uint64_t start = StoredDigest::BytesDigested();
    for (std::uint64_t offset = 1; offset < 1000; offset += 7)
        ASSERT_TRUE(marks.Within(offset, run.size() / 2));
    EXPECT_LE(StoredDigest::BytesDigested() - start, 143 * 2 * kMark) << "each range costs at most its two ends";

    // A byte changed in the run since: the ranges over it no longer match what they were.
    const StoredDigest over = *marks.Within(10, 3 * kMark);
    const StoredDigest beside = *marks.Within(4 * kMark, kMark);
    run[2 * kMark + 5] ^= 0x40;
    const RunDigests now(run);
    EXPECT_NE(*now.Within(10, 3 * kMark), over);
    EXPECT_EQ(*now.Within(4 * kMark, kMark), beside);
}

TEST(StoredDigestTest, ARunThatCannotBeReadHasNoDigests)
{
    const Bytes run = RandomBytes(3 * kMark + 10, 5);
    bool endsReadable = true;
    const auto readable = [&](std::uint64_t offset, std::span<std::uint8_t> bytes) {
        if (!endsReadable && bytes.size() < kMark)
            return false;
        std::memcpy(bytes.data(), run.data() + offset, bytes.size());
        return true;
    };
    EXPECT_FALSE(RunDigests::ReadThrough(run.size(), [](std::uint64_t, std::span<std::uint8_t>) { return false; }));
    const auto marks = RunDigests::ReadThrough(run.size(), readable);
    ASSERT_TRUE(marks);
    endsReadable = false;
    EXPECT_FALSE(marks->Within(5, kMark)) << "an end that can no longer be read";
    EXPECT_TRUE(marks->Within(kMark, kMark)) << "a range from mark to mark reads nothing";
}

// The digests of a file's entries as it holds them now: overlapping entries are read as their
// cluster once, an entry alone as itself, and a range an entry claims past the file's end is
// neither read nor held, whatever size it claims.
TEST(FileRangeDigestsTest, EntriesAreReadOnceByTheirClusterAndARangePastTheFileIsNotRead)
{
    const Bytes file = RandomBytes(6 * kMark, 6);
    std::uint64_t bytesRead = 0;
    std::uint64_t largest = 0;
    const auto read = [&](std::uint64_t offset, std::span<std::uint8_t> bytes) {
        bytesRead += bytes.size();
        largest = std::max<std::uint64_t>(largest, bytes.size());
        if (offset > file.size() || bytes.size() > file.size() - offset)
            return false;
        std::memcpy(bytes.data(), file.data() + offset, bytes.size());
        return true;
    };
    const auto bytesOf = [&](std::uint32_t offset, std::uint32_t size) {
        return StoredDigest::Of(std::span<const std::uint8_t>(file).subspan(offset, size));
    };
    // Three entries that overlap in the first four marks, one alone after them.
    FileRangeDigests digests({{0, 3 * 4096}, {100, 3 * 4096}, {4096, 3 * 4096}, {5 * 4096, 1000}}, file.size(), read);
    EXPECT_EQ(digests.At(100, 3 * 4096), bytesOf(100, 3 * 4096));
    EXPECT_EQ(digests.At(0, 3 * 4096), bytesOf(0, 3 * 4096));
    EXPECT_EQ(digests.At(4096, 3 * 4096), bytesOf(4096, 3 * 4096));
    EXPECT_LE(bytesRead, 4 * kMark + 3 * 2 * kMark) << "the cluster once, and each range's ends";
    EXPECT_EQ(digests.At(5 * 4096, 1000), bytesOf(5 * 4096, 1000));
    const std::uint64_t before = bytesRead;
    EXPECT_EQ(digests.At(100, 3 * 4096), bytesOf(100, 3 * 4096));
    EXPECT_EQ(bytesRead, before) << "a range asked again is not read again";

    largest = 0;
    EXPECT_FALSE(digests.At(5 * 4096, 0xFFFFFF00u));
    EXPECT_FALSE(digests.At(0xFFFFFFF0u, 0x20u));
    EXPECT_EQ(largest, 0u) << "nothing read or held for a range past the file";
    EXPECT_EQ(digests.Taken().size(), 6u);
}

} // namespace
