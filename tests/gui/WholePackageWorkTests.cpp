// Every whole-package command, from the program's own lists of them, over rows that all name one
// stored block or overlapping ranges of one: each costs what the file's distinct bytes cost, not
// its rows times what they decode to. Each command's blocks decoded, bytes digested, row-to-block
// comparisons and bytes written are counted over a package of many rows, and must stay as few as
// a package of a handful of rows would take; a command added to a list without a run fails here.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "bhavtext/BhavDescriber.h"
#include "core/files/PackageRewriter.h"
#include "core/format/RefPack.h"
#include "core/util/StoredDigest.h"
#include "core/package/StoredRanges.h"
#include "resources/BhavDescription.h"
#include "tests/gui/TestApplication.h"
#include "tests/support/PackageBuilder.h"
#include "tests/support/PackageCommandRuns.h"
#include "tests/support/TreeBlocks.h"

namespace {

namespace runs = testsupport::commandruns;

constexpr std::uint32_t kRows = 120;
// A tree of 11,000 instructions in one block of under 2 KB.
constexpr std::uint32_t kPlainSize = 256 * 1024;
// What a command may write for each row beside the block: far less than what the block decodes to.
constexpr std::uint64_t kWrittenPerRow = 4096;
// The commands whose output is made of each entry's own bytes or text, by design.
const std::set<std::string> kEachEntryItsOwn = {"Item Extract", "the Parser", "Format BHAV"};

// kRows entries naming one block, and what each command did over them.
struct Work {
    std::uint64_t decoded = 0, digested = 0, compared = 0, written = 0;
};

class WholePackageWorkTest : public testsupport::GuiProfileTest {
protected:
    void SetUp() override
    {
        GuiProfileTest::SetUp();
        bhavtext::InstallBhavDescriber();
    }
    void TearDown() override
    {
        SetBhavDescriber({});
        GuiProfileTest::TearDown();
    }
    // The shapes of stored bytes that many entries may name: one block, or overlapping ranges of
    // one plain tree (its tails, its heads, and slices of one length each beginning a little
    // after the one before). Entries past the first begin kStep apart.
    enum class Shape { OneBlock, Tails, Heads, Slices };
    static constexpr std::uint32_t kStep = kPlainSize / 2 / kRows;
    static testsupport::PackageBuilder Package(Shape shape, std::uint32_t rows)
    {
        testsupport::PackageBuilder builder;
        const std::uint32_t start = testsupport::PackageBuilder::HeaderSize;
        if (shape == Shape::OneBlock) {
            const auto block = testsupport::TreeBlock(1, 0x07, 0x0002, kPlainSize);
            builder.Add(runs::kBHAV, runs::kGroup, 1, block);
            for (std::uint32_t i = 2; i <= rows; ++i)
                builder.AddEntryOnly(runs::kBHAV, runs::kGroup, i, start, static_cast<std::uint32_t>(block.size()));
            return builder;
        }
        builder.Add(runs::kBHAV, runs::kGroup, 1, testsupport::Tree(kPlainSize, 1));
        for (std::uint32_t i = 1; i < rows; ++i) {
            const std::uint32_t at = shape == Shape::Heads ? 0 : i * kStep;
            const std::uint32_t size = shape == Shape::Slices  ? kPlainSize / 2
                                       : shape == Shape::Heads ? kPlainSize - i * kStep
                                                               : kPlainSize - at;
            builder.AddEntryOnly(runs::kBHAV, runs::kGroup, i + 1, start + at, size);
        }
        return builder;
    }
    static Work Measure(const runs::Run& run, Shape shape, std::uint32_t rows)
    {
        runs::Files files;
        const auto package = Package(shape, rows);
        EXPECT_TRUE(package.WriteTo(files.path) && package.WriteTo(files.other));
        const Work before{RefPackBlocksDecoded(), StoredDigest::BytesDigested(), StoredRanges::Comparisons(),
                          PackageRewriter::BytesWritten()};
        runs::RunCommand(run, files);
        return {RefPackBlocksDecoded() - before.decoded, StoredDigest::BytesDigested() - before.digested,
                StoredRanges::Comparisons() - before.compared, PackageRewriter::BytesWritten() - before.written};
    }
};

TEST_F(WholePackageWorkTest, EveryCommandCostsTheDistinctStoredBytesNotItsRows)
{
    std::vector<std::string> missing;
    const auto commands = runs::EveryCommand(missing);
    for (const std::string& name : missing)
        ADD_FAILURE() << "no run for " << name << ": add one to tests/support/PackageCommandRuns.h";
    const std::pair<Shape, const char*> shapes[] = {
        {Shape::OneBlock, "one block"}, {Shape::Tails, "tails"}, {Shape::Heads, "heads"}, {Shape::Slices, "slices"}};
    for (const auto& [shape, shapeName] : shapes)
        for (const runs::Listed& command : commands) {
            SCOPED_TRACE(command.name + " over " + shapeName);
            const Work many = Measure(command.run, shape, kRows);
            // A few rows of the same bytes show what the command costs apart from its rows: many
            // rows may cost the same, never once more per row. A range within bytes that overlap
            // costs its ends beside them.
            const Work few = Measure(command.run, shape, 3);
            EXPECT_LE(many.decoded, few.decoded + 2) << "blocks decoded";
            EXPECT_LE(many.compared, few.compared + 2) << "rows compared with their block";
            if (shape == Shape::OneBlock) {
                EXPECT_LE(many.digested, few.digested + 2 * kPlainSize) << "bytes digested";
                // What it writes: the block at most once more than a few rows write, and what
                // names it (an index entry, an exchange file's own small files) for each row.
                EXPECT_LE(many.written, few.written + kPlainSize + kRows * kWrittenPerRow) << "bytes written";
                continue;
            }
            // Over ranges that overlap, what a command reads is digested by its distinct bytes
            // and each range's ends; what it writes anew for each row (a copy, a tree converted)
            // is digested as it is written and where the rows follow the file, each once.
            EXPECT_LE(many.digested,
                      few.digested + 2 * kPlainSize + kRows * 2 * RunDigests::kMarkEvery + 2 * many.written)
                << "bytes digested";
            // Copies of ranges that overlap are written as the bytes they share, once. A command
            // whose output is each entry's own (an exchange file for each item, a text for each
            // tree within the dump's budget, each tree converted) writes each entry's bytes at
            // most once.
            if (kEachEntryItsOwn.contains(command.name))
                EXPECT_LE(many.written, kRows * (kPlainSize + kWrittenPerRow)) << "bytes written";
            else
                EXPECT_LE(many.written, few.written + kPlainSize + kRows * kWrittenPerRow) << "bytes written";
        }
}

} // namespace
