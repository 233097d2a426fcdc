// The exact bytes a dump and a fix write for a package whose items lie scattered: a gap, an
// item stored before the ones it follows in the index, entries sharing or overlapping bytes,
// compressed items, items too short for a RefPack header, and old CLST directories between
// them. Each item is a piece of its own in the package composed for the write, and the CLST
// rebuild reads the head of each and cuts the old directories out from between them.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <cstdint>
#include <string>
#include <vector>

#include "core/exchange/PackDumper.h"
#include "core/writing/PackFile.h"
#include "resources/PackNodeCLST.h"
#include "tests/support/ClstBytes.h"
#include "tests/support/Corpus.h"
#include "tests/support/PackageBuilder.h"
#include "tests/support/ScriptedInteraction.h"
#include "tests/support/TestBytes.h"
#include "tools/PackFileHelper.h"

namespace {

using testsupport::Count;
using testsupport::PackageBuilder;
using testsupport::ReadWholeFile;
using Bytes = std::vector<std::uint8_t>;

constexpr std::uint32_t kBHAV = 0x42484156, kSTR = 0x53545223, kGroup = 0x7F000001;

// Offsets in the source: the header, then the plain item of 20 bytes.
constexpr std::uint32_t kFirstItem = 96;

PackageBuilder Scattered()
{
    PackageBuilder builder;
    builder.IndexMinorVersion(1)
        .Holes(1, 0, 0)
        .Add(kSTR, kGroup, 1, Count(20, 1))
        .AddGap(5, 0xEE)
        .AddCompressed(kBHAV, kGroup, 2, Count(60, 2))
        .Add(kSTR, kGroup, 3, Count(4, 3))
        .Add(clst::kType, clst::kGroup, clst::kInstance,
             testsupport::ClstDirectoryBytes({{kBHAV, kGroup, 2, 0, 60}}, 16))
        .AddCompressed(kBHAV, kGroup, 4, Count(45, 4))
        .Add(clst::kType, clst::kGroup, clst::kInstance + 1, testsupport::ClstDirectoryBytes({}, 16))
        .Add(kSTR, kGroup, 5, Count(9, 5))
        .AddEntryOnly(kSTR, kGroup, 6, kFirstItem, 20)      // shares the first item's bytes
        .AddEntryOnly(kSTR, kGroup, 7, kFirstItem + 4, 10); // lies inside them
    return builder;
}

// What both write: the items' bytes once each in index order, the old directories gone, a
// new one naming the compressed items after the data with its entry last, and no hole index.
Bytes Written()
{
    PackageBuilder builder;
    builder.Add(kSTR, kGroup, 1, Count(20, 1))
        .AddCompressed(kBHAV, kGroup, 2, Count(60, 2))
        .Add(kSTR, kGroup, 3, Count(4, 3))
        .AddCompressed(kBHAV, kGroup, 4, Count(45, 4))
        .Add(kSTR, kGroup, 5, Count(9, 5))
        .AddEntryOnly(kSTR, kGroup, 6, kFirstItem, 20)
        .AddEntryOnly(kSTR, kGroup, 7, kFirstItem + 4, 10)
        .Add(clst::kType, clst::kGroup, clst::kInstance,
             testsupport::ClstDirectoryBytes({{kBHAV, kGroup, 2, 0, 60}, {kBHAV, kGroup, 4, 0, 45}}, 20));
    return builder.Build();
}

class DumpAndFixBytes : public ::testing::Test {
protected:
    void SetUp() override { InstallClstRebuilder(); }
    void TearDown() override
    {
        PackFile::SetClstRebuilder({});
        PackFile::SetClstUpdater({});
    }
    std::string Source() const
    {
        const std::string path = dir.filePath("source.package").toStdString();
        EXPECT_TRUE(Scattered().WriteTo(path));
        return path;
    }

    QTemporaryDir dir;
    testsupport::ScriptedInteraction port;
};

TEST_F(DumpAndFixBytes, ADumpOfScatteredItemsWritesEachOnceAndOneNewDirectory)
{
    const std::string source = Source();
    const Bytes before = ReadWholeFile(source);
    const std::string out = dir.filePath("dump.package").toStdString();
    ASSERT_TRUE(PackDumper().DumpPackage(source, 0, 0, 0, out));
    EXPECT_EQ(ReadWholeFile(out), Written())
        << "a dump keeps the source's header but its hole fields: it lays no hole index";
    EXPECT_EQ(ReadWholeFile(source), before);
    EXPECT_TRUE(port.Boxes().empty());
}

TEST_F(DumpAndFixBytes, AFixOfScatteredItemsWritesEachOnceAndOneNewDirectory)
{
    const std::string source = Source();
    EXPECT_EQ(PackDumper().CheckAndFixPackage(source, false, false), PACKFIX_HOLES | PACKFIX_INDEX_VERSION);
    EXPECT_EQ(ReadWholeFile(source), Written());
    EXPECT_TRUE(port.Boxes().empty());
}

} // namespace
