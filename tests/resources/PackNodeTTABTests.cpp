// The TTAB decoder cuts an interaction table into its header, one record per interaction
// and its footer, and gives back exactly the bytes it was given, whatever it could not cut.
#include <gtest/gtest.h>

#include "tests/support/PackageView.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "core/package/PackItem.h"
#include "platform/ThreadLauncher.h"
#include "resources/PackNodeTTAB.h"
#include "tests/support/Corpus.h"
#include "tests/support/ScriptedInteraction.h"
#include "tests/support/TestBytes.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

using testsupport::Put32;

Bytes Counts(std::initializer_list<std::uint32_t> values)
{
    Bytes bytes;
    for (auto v : values)
        Put32(bytes, v);
    return bytes;
}

// n motive entries of 6 bytes.
Bytes Entries(std::size_t n)
{
    return testsupport::Count(6 * n, 0x60);
}

Bytes Cat(std::initializer_list<Bytes> parts)
{
    Bytes bytes;
    for (const auto& part : parts)
        bytes.insert(bytes.end(), part.begin(), part.end());
    return bytes;
}

// A whole table: the 64-byte name field, 0xFFFFFFFF, the format, a zero DWORD, the count of
// interactions as a word, the interactions, then the name's length and the name.
Bytes Table(const std::string& name, std::uint32_t format, const std::vector<Bytes>& interactions)
{
    Bytes bytes(64, 0);
    std::copy(name.begin(), name.end(), bytes.begin());
    Put32(bytes, 0xFFFFFFFF);
    Put32(bytes, format);
    Put32(bytes, 0);
    bytes.push_back(static_cast<std::uint8_t>(interactions.size()));
    bytes.push_back(0);
    for (const auto& interaction : interactions)
        bytes.insert(bytes.end(), interaction.begin(), interaction.end());
    Put32(bytes, static_cast<std::uint32_t>(name.size()));
    bytes.insert(bytes.end(), name.begin(), name.end());
    return bytes;
}

// An interaction of the formats from 0x54 on: 46 fixed bytes, then the two tables as given.
Bytes Grouped(const Bytes& tables, std::uint8_t mark)
{
    Bytes bytes = testsupport::Count(46, mark);
    bytes.insert(bytes.end(), tables.begin(), tables.end());
    return bytes;
}

// An interaction of the older formats: action and guard, the table counts, the other fixed
// fields, then 6 bytes per motive entry.
Bytes Older(const std::vector<std::uint32_t>& counts, std::uint8_t mark)
{
    Bytes bytes = {mark, 0x20, 0x07, 0x20};
    std::uint32_t entries = 0;
    for (auto c : counts) {
        Put32(bytes, c);
        entries += c;
    }
    const Bytes rest = testsupport::Count(42 + 6 * entries, mark);
    bytes.insert(bytes.end(), rest.begin(), rest.end());
    return bytes;
}

std::unique_ptr<PackItem> TtabItem(const Bytes& bytes)
{
    auto item = std::make_unique<PackItem>();
    tagBASICITEMSTRUCT entry;
    entry.type = ttab::kType;
    item->SetFromEntry(entry);
    item->SetData(bytes, static_cast<std::uint32_t>(bytes.size()));
    return item;
}

std::vector<std::size_t> RecordSizes(const PackNode& node)
{
    std::vector<std::size_t> sizes;
    for (int i = 0; i < node.GetRecordCount(0); ++i)
        sizes.push_back(node.GetRecordData(0, i).size());
    return sizes;
}

Bytes Footer(const PackNode& node)
{
    const auto bytes = node.GetPieceData(PackNode::PIECE_FOOTER);
    return Bytes(bytes.begin(), bytes.end());
}

TEST(PackNodeTTAB, TheCorpusTableSplitsIntoItsTwoInteractionsAndRoundTrips)
{
    if (!testsupport::CorpusPath("raw/TTAB.res"))
        GTEST_SKIP() << "MORVEK_CORPUS is not set";
    const Bytes data = testsupport::ReadWholeFile(*testsupport::CorpusPath("raw/TTAB.res"));
    ASSERT_EQ(PackNodeTTAB::ReadFormat(data), 0x4Cu);
    PackNodeTTAB node;
    auto item = TtabItem(data);
    node.LoadNode(item.get());
    EXPECT_EQ(node.GetPieceSize(PackNode::PIECE_HEADER), 78u);
    // "untitled tree table": 19 characters and the 4-byte length before them.
    EXPECT_EQ(node.GetFooterSize(), 23u);
    EXPECT_EQ(Footer(node), Bytes(data.end() - 23, data.end()));
    // Format 0x4C has seven motive tables; the two interactions count 7 and 16 entries in each.
    EXPECT_EQ(RecordSizes(node), (std::vector<std::size_t>{46 + 28 + 6 * 49, 46 + 28 + 6 * 112}));
    EXPECT_TRUE(node.GetUnparsedTail().empty());
    EXPECT_EQ(node.RebuildNodeBytes(), data);
}

TEST(PackNodeTTAB, InteractionsAreSizedByTheirFormat)
{
    struct Case {
        const char* name;
        std::uint32_t format;
        Bytes interaction;
        std::size_t size;
    };
    const Case cases[] = {
        {"grouped tables both empty", 0x54, Grouped(Counts({0, 0}), 1), 54},
        {"five groups of entries", 0x55,
         Grouped(Cat({Counts({5, 1}), Entries(1), Counts({0, 2}), Entries(2), Counts({0, 0, 0})}), 2),
         46 + 4 + (4 + 6) + 4 + (4 + 12) + 4 + 4 + 4},
        {"eight groups, each of as many nested tables as it counts", 0x55,
         Grouped(Cat({Counts({0, 8, 2, 1}), Entries(1), Counts({0, 3, 0, 2}), Entries(2), Counts({0, 0, 0, 0, 0, 0, 0})}),
                 3),
         46 + 4 + 4 + (4 + 4 + 6 + 4) + (4 + 4 + 4 + 12 + 4) + 6 * 4},
        {"another group count: a bare count per group", 0x54, Grouped(Counts({3, 9, 9, 9, 0}), 4), 46 + 16 + 4},
        {"one motive table below 0x44", 0x43, Older({3}, 5), 46 + 4 + 18},
        {"seven motive tables from 0x44", 0x44, Older({1, 0, 2, 0, 0, 0, 1}, 6), 46 + 28 + 24},
        {"seven motive tables up to 0x53", 0x53, Older({0, 0, 0, 0, 0, 0, 0}, 7), 74},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(c.interaction.size(), c.size) << c.name << ": the fixture is built wrongly";
        const Bytes data = Table("Chaired", c.format, {c.interaction, c.interaction});
        PackNodeTTAB node;
        auto item = TtabItem(data);
        node.LoadNode(item.get());
        EXPECT_EQ(RecordSizes(node), (std::vector<std::size_t>{c.size, c.size})) << c.name;
        // A seven-character name makes an 11-byte footer; the records are what lies between.
        EXPECT_EQ(node.GetFooterSize(), 11u) << c.name;
        EXPECT_EQ(Footer(node), Bytes(data.end() - 11, data.end())) << c.name;
        EXPECT_EQ(Bytes(node.GetRecordData(0, 1).begin(), node.GetRecordData(0, 1).end()), c.interaction) << c.name;
        EXPECT_EQ(node.RebuildNodeBytes(), data) << c.name;
    }
}

TEST(PackNodeTTAB, AnInteractionThatRunsPastTheBodyEndsTheParseAndIsKept)
{
    const Bytes grouped = Grouped(Counts({0, 0}), 1);
    struct Case {
        const char* name;
        std::uint32_t format;
        Bytes first, last;
    };
    const Case cases[] = {
        {"the second table's count is missing", 0x54, grouped, Grouped(Counts({0}), 2)},
        {"entries past the end", 0x54, grouped, Grouped(Cat({Counts({5, 1000}), Entries(3)}), 3)},
        {"nested tables past the end", 0x54, grouped, Grouped(Cat({Counts({8, 0xFFFFFFFF, 1}), Entries(1)}), 4)},
        {"a bare group count past the end", 0x54, grouped, Grouped(Counts({0xFFFFFFFF, 0}), 5)},
        {"an older count past the end", 0x50, Older({0, 0, 0, 0, 0, 0, 0}, 9), Bytes{1, 2, 3, 4, 7, 0, 0, 0, 1}},
        {"older entries past the end", 0x43, Older({0}, 9), Cat({Bytes{1, 2, 3, 4}, Counts({0xFFFFFFFF}), Entries(7)})},
    };
    for (const auto& c : cases) {
        const Bytes data = Table("Broken", c.format, {c.first, c.last});
        PackNodeTTAB node;
        auto item = TtabItem(data);
        node.LoadNode(item.get());
        EXPECT_EQ(node.GetRecordCount(0), 1) << c.name;
        EXPECT_EQ(Bytes(node.GetUnparsedTail().begin(), node.GetUnparsedTail().end()), c.last) << c.name;
        EXPECT_EQ(node.RebuildNodeBytes(), data) << c.name;
    }
}

TEST(PackNodeTTAB, DataWithoutAFormatIsRefused)
{
    Bytes noFormat = Table("Zero", 0, {Grouped(Counts({0, 0}), 1)});
    Bytes short72 = Table("Short", 0x54, {});
    short72.resize(72);
    for (const Bytes& data : {noFormat, short72}) {
        PackNodeTTAB node;
        auto item = TtabItem(data);
        node.LoadNode(item.get());
        EXPECT_FALSE(node.HasContent());
        EXPECT_EQ(node.GetRecordCount(0), 0);
        EXPECT_TRUE(node.RebuildNodeBytes().empty());
    }
    EXPECT_EQ(PackNodeTTAB::ReadFormat(short72), 0u);
    short72.push_back(0);
    EXPECT_EQ(PackNodeTTAB::ReadFormat(short72), 0x54u) << "73 bytes hold the format";
}

TEST(PackNodeTTAB, ANameFillingItsFieldCountsSixtyThreeCharacters)
{
    Bytes data = Table(std::string(63, 'n'), 0x54, {Grouped(Counts({0, 0}), 1)});
    std::fill(data.begin(), data.begin() + 64, 'n'); // no zero byte in the field
    PackNodeTTAB node;
    auto item = TtabItem(data);
    node.LoadNode(item.get());
    EXPECT_EQ(node.GetFooterSize(), 67u);
    EXPECT_EQ(RecordSizes(node), (std::vector<std::size_t>{54}));
    EXPECT_EQ(node.RebuildNodeBytes(), data);
}

// Selecting a table of hundreds of thousands of interactions writes no more files than the
// decoder reads, off the window's thread, and says what it left out; every byte stays in the
// item. An honest table writes one file per interaction and says nothing more.
TEST(PackNodeTTAB, ExtractionWritesNoMoreFilesThanTheBoundAndSaysWhatItLeftOut)
{
    const std::vector<Bytes> one(1, Grouped(Counts({0, 0}), 1));
    for (const std::uint32_t interactions : {3u, ttab::kMostInteractions + 3}) {
        std::vector<Bytes> all(interactions, one.front());
        const Bytes data = Table("Table", 0x54, all);
        QTemporaryDir folder;
        testsupport::ScriptedInteraction port;
        port.AnswerFolder(folder.path().toStdString());
        PackNodeTTAB node;
        auto item = TtabItem(data);
        node.LoadNode(item.get());
        node.ExtractPieces();
        platform::ThreadLauncher::Instance().JoinAll();
        const std::uint32_t read = std::min(interactions, ttab::kMostInteractions);
        EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files).size(), static_cast<qsizetype>(read + 2)) << interactions;
        EXPECT_TRUE(QFile::exists(folder.filePath(QString("Node%1.extracted").arg(read - 1)))) << interactions;
        EXPECT_EQ(node.RebuildNodeBytes(), data) << interactions;
        if (interactions > ttab::kMostInteractions) {
            ASSERT_EQ(port.Boxes().size(), 1u);
            EXPECT_EQ(port.Boxes()[0].text, "The item holds more records than are read: only its first 1024 were written "
                                            "as files. The others are kept in the item as they are.");
        } else {
            EXPECT_TRUE(port.Boxes().empty());
        }
    }
}

} // namespace
