// Every whole-package command, from the program's own lists of them, over rows that all name one
// stored block: each costs what the file's distinct bytes cost, not its rows times what they
// decode to. Each command's blocks decoded, bytes digested, row-to-block comparisons and bytes
// written are counted over a package of many rows naming one block, and must stay as few as a
// package of a handful of rows would take; a command added to a list without a run fails here.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "bhavtext/BhavDescriber.h"
#include "core/files/PackageRewriter.h"
#include "core/format/RefPack.h"
#include "core/format/StoredDigest.h"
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
    static testsupport::PackageBuilder OneBlock(std::uint32_t rows)
    {
        const auto block = testsupport::TreeBlock(1, 0x07, 0x0002, kPlainSize);
        testsupport::PackageBuilder builder;
        builder.Add(runs::kBHAV, runs::kGroup, 1, block);
        for (std::uint32_t i = 2; i <= rows; ++i)
            builder.AddEntryOnly(runs::kBHAV, runs::kGroup, i, testsupport::PackageBuilder::HeaderSize,
                                 static_cast<std::uint32_t>(block.size()));
        return builder;
    }
    static Work Measure(const runs::Run& run, std::uint32_t rows)
    {
        runs::Files files;
        const auto package = OneBlock(rows);
        EXPECT_TRUE(package.WriteTo(files.path) && package.WriteTo(files.other));
        const Work before{RefPackBlocksDecoded(), StoredDigest::BytesDigested(), StoredRanges::Comparisons(),
                          PackageRewriter::BytesWritten()};
        runs::RunCommand(run, files);
        return {RefPackBlocksDecoded() - before.decoded, StoredDigest::BytesDigested() - before.digested,
                StoredRanges::Comparisons() - before.compared, PackageRewriter::BytesWritten() - before.written};
    }
};

TEST_F(WholePackageWorkTest, EveryCommandCostsTheDistinctBlockNotItsRows)
{
    std::vector<std::string> missing;
    const auto commands = runs::EveryCommand(missing);
    for (const std::string& name : missing)
        ADD_FAILURE() << "no run for " << name << ": add one to tests/support/PackageCommandRuns.h";
    for (const runs::Listed& command : commands) {
        SCOPED_TRACE(command.name);
        const Work many = Measure(command.run, kRows);
        // A few rows of the same block show what the command costs apart from its rows: many rows
        // may cost the same, never once more per row.
        const Work few = Measure(command.run, 3);
        EXPECT_LE(many.decoded, few.decoded + 2) << "blocks decoded";
        EXPECT_LE(many.digested, few.digested + 2 * kPlainSize) << "bytes digested";
        EXPECT_LE(many.compared, few.compared + 2) << "rows compared with their block";
        // What it writes: the block at most once more than a few rows write, and what names it
        // (an index entry, an exchange file's own small files) for each row.
        EXPECT_LE(many.written, few.written + kPlainSize + kRows * kWrittenPerRow) << "bytes written";
    }
}

} // namespace
