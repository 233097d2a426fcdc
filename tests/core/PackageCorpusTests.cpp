// Every real package of the corpus opens (but the one whose index runs past its end), every
// item loads, and every compressed item decodes to its stated size.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/util/CUtilFormat.h"
#include "core/writing/PackFile.h"
#include "core/format/RefPack.h"
#include "res/StringIds.h"
#include "tests/support/Corpus.h"
#include "tests/support/ScriptedInteraction.h"

namespace {

using testsupport::ScriptedInteraction;

TEST(PackageCorpus, EveryPackageOpensAndEveryItemLoads)
{
    const auto any = testsupport::CorpusPath("");
    if (!any)
        GTEST_SKIP() << "MORVEK_CORPUS is not set";
    std::size_t packages = 0;
    for (const auto& file : std::filesystem::directory_iterator(*any)) {
        if (file.path().extension() != ".package" || file.path().filename() == "index72-truncated-index.package")
            continue;
        ++packages;
        const std::string path = file.path().string();
        ScriptedInteraction port;
        PackFile package;
        ASSERT_TRUE(package.OpenPackage(path, false)) << path;
        EXPECT_TRUE(package.IsPackageValid()) << path;

        const auto index = testsupport::ReadCorpusIndex(testsupport::ReadWholeFile(path));
        const int rows = package.LoadAllItems(0, 0, 0, 0, false);
        EXPECT_TRUE(package.IsLoadComplete()) << path;
        ASSERT_EQ(static_cast<std::size_t>(rows), index.size()) << path;
        for (int row = 0; row < rows; ++row) {
            const PackItem& item = *package.GetItemAt(row);
            EXPECT_EQ(item.GetOffset(), index[static_cast<std::size_t>(row)].offset) << path << " row " << row;
            EXPECT_EQ(item.GetStoredSize(), index[static_cast<std::size_t>(row)].size) << path << " row " << row;
            if (item.IsCompressed()) {
                const auto stored = package.ReadFileBytes(item.GetOffset(), item.GetStoredSize());
                ASSERT_TRUE(stored.has_value());
                EXPECT_EQ(item.GetSize(), RefPackUnpackedSize(*stored)) << path << " row " << row;
                EXPECT_EQ(item.GetData().size(), item.GetSize());
            }
        }
        EXPECT_TRUE(port.Boxes().empty()) << path;
    }
    EXPECT_GE(packages, 10u);
}

TEST(PackageCorpus, AnIndexRunningPastTheEndIsRefusedWithMessage222)
{
    const auto path = testsupport::CorpusPath("index72-truncated-index.package");
    if (!path)
        GTEST_SKIP() << "MORVEK_CORPUS is not set";
    ScriptedInteraction port;
    PackFile package;
    EXPECT_FALSE(package.OpenPackage(*path, false));
    EXPECT_FALSE(package.IsPackageValid());
    ASSERT_EQ(port.Boxes().size(), 1u);
    EXPECT_EQ(port.Boxes()[0].text, CUtil::LoadFormat(IDS_INDEX_SIZE_MISMATCH, *path));
}

TEST(PackageCorpus, TheIndexMinorVersionDecidesTheEntrySize)
{
    const auto v1 = testsupport::CorpusPath("index71-compressed.package");
    if (!v1)
        GTEST_SKIP() << "MORVEK_CORPUS is not set";
    ScriptedInteraction port;
    PackFile old;
    ASSERT_TRUE(old.OpenPackage(*v1, false));
    EXPECT_EQ(old.GetIndexMinorVersion(), 1u);
    EXPECT_EQ(old.GetEntrySize(), 20u);
    PackFile current;
    ASSERT_TRUE(current.OpenPackage(*testsupport::CorpusPath("index72-compressed.package"), false));
    EXPECT_EQ(current.GetEntrySize(), 24u);
}

} // namespace
