// The builder is what every package test stands on, so its output is read back here by hand,
// field by field, rather than through the program's reader it is meant to check.

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "tests/support/PackageBuilder.h"
#include "tests/support/RefPackWriter.h"

namespace {

using testsupport::BuiltEntry;
using testsupport::PackageBuilder;
using Bytes = std::vector<std::uint8_t>;

std::uint32_t Dword(const Bytes& file, std::size_t at)
{
    return static_cast<std::uint32_t>(file.at(at)) | (static_cast<std::uint32_t>(file.at(at + 1)) << 8) |
           (static_cast<std::uint32_t>(file.at(at + 2)) << 16) | (static_cast<std::uint32_t>(file.at(at + 3)) << 24);
}

Bytes Slice(const Bytes& file, std::size_t at, std::size_t size)
{
    return Bytes(file.begin() + static_cast<std::ptrdiff_t>(at), file.begin() + static_cast<std::ptrdiff_t>(at + size));
}

TEST(PackageBuilderHeader, EveryFieldLandsAtItsOffset)
{
    struct Field {
        std::size_t at;
        std::uint32_t value;
    };
    struct Case {
        const char* name;
        PackageBuilder builder;
        std::vector<Field> fields;
    };
    const Bytes twenty(20, 0xAB);
    const Case cases[] = {
        {"defaults, no items", PackageBuilder(),
         {{0x04, 1}, {0x08, 1}, {0x18, 0}, {0x1C, 0}, {0x20, 7}, {0x24, 0}, {0x28, 96}, {0x2C, 0},
          {0x30, 0}, {0x34, 0}, {0x38, 0}, {0x3C, 2}}},
        {"every field set",
         PackageBuilder().Version(2, 3).Dates(0x11223344, 0x55667788).IndexMajorVersion(9)
             .IndexMinorVersion(1).Holes(4, 0x1234, 0x40).Add(1, 2, 3, twenty),
         {{0x04, 2}, {0x08, 3}, {0x18, 0x11223344}, {0x1C, 0x55667788}, {0x20, 9}, {0x24, 1}, {0x28, 116},
          {0x2C, 20}, {0x30, 4}, {0x34, 0x1234}, {0x38, 0x40}, {0x3C, 1}}},
        {"index fields overridden", PackageBuilder().Add(1, 2, 3, twenty).EntryCount(5).IndexOffset(96).IndexSize(0),
         {{0x24, 5}, {0x28, 96}, {0x2C, 0}}},
        {"index past the end", PackageBuilder().IndexOffset(0xFFFFFFF0).IndexSize(0x100),
         {{0x28, 0xFFFFFFF0}, {0x2C, 0x100}}},
    };
    for (const Case& c : cases) {
        const Bytes file = c.builder.Build();
        ASSERT_GE(file.size(), 96u) << c.name;
        EXPECT_EQ(Slice(file, 0, 4), (Bytes{'D', 'B', 'P', 'F'})) << c.name;
        EXPECT_EQ(Slice(file, 0x0C, 12), Bytes(12, 0)) << c.name;
        EXPECT_EQ(Slice(file, 0x40, 32), Bytes(32, 0)) << c.name;
        for (const Field& f : c.fields)
            EXPECT_EQ(Dword(file, f.at), f.value) << c.name << ", field at 0x" << std::hex << f.at;
    }

    const Bytes odd = PackageBuilder().Identifier("DBP").Reserved1({1, 2, 3}).Reserved2(Bytes(32, 0xEE)).Build();
    EXPECT_EQ(Slice(odd, 0, 4), (Bytes{'D', 'B', 'P', 0}));
    EXPECT_EQ(Slice(odd, 0x0C, 12), (Bytes{1, 2, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(Slice(odd, 0x40, 32), Bytes(32, 0xEE));
    EXPECT_EQ(odd.size(), 96u);
}

// Items, a gap and a compressed item in every entry layout: the index must name each item
// where its bytes really are, in the layout the entry size calls for.
TEST(PackageBuilderIndex, EntriesNameTheBytesInTheLayoutOfTheirSize)
{
    struct Case {
        std::uint32_t minor;
        std::optional<std::uint32_t> forced;
        std::uint32_t entrySize;
    };
    const Case cases[] = {
        {0, {}, 20}, {1, {}, 20}, {2, {}, 24}, {7, {}, 24}, {1, 24, 24}, {2, 20, 20},
    };
    const Bytes first = {1, 2, 3, 4, 5};
    const Bytes plain = {'h', 'e', 'l', 'l', 'o', ',', ' ', 'w', 'o', 'r', 'l', 'd'};
    const Bytes packed = testsupport::RefPackWriter::LiteralsOnly(plain).Block();

    for (const Case& c : cases) {
        PackageBuilder builder;
        builder.IndexMinorVersion(c.minor)
            .Add(0x42484156, 0xFFFFFFFF, 0x1000, first, 0xAAAA0001)
            .AddGap(7, 0xCC)
            .AddCompressed(0x53545223, 0x7FD46CD0, 0x2000, plain, 0xAAAA0002)
            .Add(0x1, 0x2, 0x3, {});
        if (c.forced)
            builder.ForceEntrySize(*c.forced);
        const Bytes file = builder.Build();
        const std::string name = "minor " + std::to_string(c.minor) + ", entry size " + std::to_string(c.entrySize);

        const std::uint32_t compressedAt = 96 + 5 + 7;
        const std::uint32_t indexAt = compressedAt + static_cast<std::uint32_t>(packed.size());
        const std::vector<BuiltEntry> expected = {
            {0x42484156, 0xFFFFFFFF, 0x1000, 0xAAAA0001, 96, 5},
            {0x53545223, 0x7FD46CD0, 0x2000, 0xAAAA0002, compressedAt, static_cast<std::uint32_t>(packed.size())},
            {0x1, 0x2, 0x3, 0, indexAt, 0},
        };
        EXPECT_EQ(builder.Entries(), expected) << name;
        EXPECT_EQ(builder.IndexStart(), indexAt) << name;
        EXPECT_EQ(Dword(file, 0x3C), c.minor) << name << ": forcing the size leaves the minor version alone";
        EXPECT_EQ(Dword(file, 0x24), 3u) << name;
        EXPECT_EQ(Dword(file, 0x28), indexAt) << name;
        EXPECT_EQ(Dword(file, 0x2C), 3 * c.entrySize) << name;
        ASSERT_EQ(file.size(), indexAt + 3 * c.entrySize) << name;

        for (std::size_t i = 0; i < expected.size(); ++i) {
            const std::size_t at = indexAt + i * c.entrySize;
            const BuiltEntry& e = expected[i];
            EXPECT_EQ(Dword(file, at), e.type) << name << ", entry " << i;
            EXPECT_EQ(Dword(file, at + 4), e.group) << name << ", entry " << i;
            EXPECT_EQ(Dword(file, at + 8), e.instance) << name << ", entry " << i;
            if (c.entrySize == 24) {
                EXPECT_EQ(Dword(file, at + 12), e.instanceHigh) << name << ", entry " << i;
            }
            EXPECT_EQ(Dword(file, at + c.entrySize - 8), e.offset) << name << ", entry " << i;
            EXPECT_EQ(Dword(file, at + c.entrySize - 4), e.size) << name << ", entry " << i;
        }

        EXPECT_EQ(Slice(file, 96, 5), first) << name;
        EXPECT_EQ(Slice(file, 101, 7), Bytes(7, 0xCC)) << name;
        // The stored block: its own length, the RefPack mark, the unpacked size big-endian.
        const Bytes stored = Slice(file, compressedAt, packed.size());
        EXPECT_EQ(stored, packed) << name;
        EXPECT_EQ(Dword(stored, 0), stored.size()) << name;
        EXPECT_EQ(Slice(stored, 4, 5), (Bytes{0x10, 0xFB, 0x00, 0x00, static_cast<std::uint8_t>(plain.size())})) << name;
    }
}

// Entries that lie about their bytes, and bytes past the index: nothing may move for them.
TEST(PackageBuilderIndex, EntryOverridesChangeOnlyWhatTheEntrySays)
{
    const Bytes item(10, 0x5A);
    const Bytes trailing = {0xDE, 0xAD};
    PackageBuilder builder;
    builder.IndexMinorVersion(1)
        .Add(1, 1, 1, item)
        .LastEntrySize(0x1000)
        .Add(2, 2, 2, item)
        .AddGap(3)
        .LastEntryOffset(0x50)
        .AddEntryOnly(3, 3, 3, 0x7FFFFFFF, 0x20, 0x99)
        .AppendTrailing(trailing);
    const Bytes file = builder.Build();

    const std::vector<BuiltEntry> expected = {
        {1, 1, 1, 0, 96, 0x1000},
        {2, 2, 2, 0, 0x50, 10},
        {3, 3, 3, 0x99, 0x7FFFFFFF, 0x20},
    };
    EXPECT_EQ(builder.Entries(), expected);
    const std::uint32_t indexAt = 96 + 10 + 10 + 3;
    EXPECT_EQ(builder.IndexStart(), indexAt);
    EXPECT_EQ(Dword(file, 0x28), indexAt);
    ASSERT_EQ(file.size(), indexAt + 3 * 20 + trailing.size());
    EXPECT_EQ(Slice(file, 96, 20), Bytes(20, 0x5A));
    EXPECT_EQ(Dword(file, indexAt + 20 + 12), 0x50u);
    EXPECT_EQ(Dword(file, indexAt + 40 + 12), 0x7FFFFFFFu);
    EXPECT_EQ(Slice(file, indexAt + 60, 2), trailing);
}

TEST(PackageBuilderFile, WritesWhatItBuilds)
{
    const PackageBuilder builder = PackageBuilder().AddCompressed(1, 2, 3, Bytes(300, 0x41)).AppendTrailing({9});
    const auto path = std::filesystem::temp_directory_path() /
                      ("morvek_package_builder_" + std::to_string(std::random_device()()) + ".package");
    ASSERT_TRUE(builder.WriteTo(path));
    std::ifstream in(path, std::ios::binary);
    const Bytes written{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    in.close();
    std::filesystem::remove(path);
    EXPECT_EQ(written, builder.Build());
    EXPECT_FALSE(builder.WriteTo(std::filesystem::path("/nonexistent-folder/x.package")));
}

} // namespace
