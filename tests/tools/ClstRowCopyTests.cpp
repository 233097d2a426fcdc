// A selection of every row takes the CLST's own row along. Whatever a copy of that row says,
// the game decompresses what the package's directories name and nothing else: after Insert
// Copy, the basket and Item Dump, each package written must still have directories that name
// exactly what it stores compressed, the copies included.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "core/writing/PackFile.h"
#include "core/exchange/PackItemBasket.h"
#include "resources/PackNodeCLST.h"
#include "tests/support/BhavBytes.h"
#include "tests/support/ClstBytes.h"
#include "tests/support/FakeItemList.h"
#include "tests/support/PackageBuilder.h"
#include "tests/support/ScriptedInteraction.h"
#include "tests/tools/FolderToolTest.h"

namespace {

using testsupport::PackageBuilder;
using Bytes = std::vector<std::uint8_t>;

constexpr std::uint32_t kBHAV = 0x42484156, kGroup = 0x7F000001;

const Bytes kPackedTree = testsupport::BhavTree("Packed", {0x0002, 0x0002});
const Bytes kPlainTree = testsupport::BhavTree("Plain", {0x0002});
const Bytes kResidentTree = testsupport::BhavTree("Resident", {0x0002, 0x0002, 0x0002});

ClstEntry RecordOf(std::uint32_t instance, const Bytes& plain)
{
    return {kBHAV, kGroup, instance, 0, static_cast<std::uint32_t>(plain.size())};
}

// One tree stored compressed, one plain, and the CLST that names the compressed one.
PackageBuilder Source()
{
    PackageBuilder builder;
    builder.IndexMinorVersion(2)
        .AddCompressed(kBHAV, kGroup, 0x1000, kPackedTree)
        .Add(kBHAV, kGroup, 0x1001, kPlainTree)
        .Add(clst::kType, clst::kGroup, clst::kInstance,
             testsupport::ClstDirectoryBytes({RecordOf(0x1000, kPackedTree)}, 20));
    return builder;
}

// The basket's target: the key the source stores compressed is plain here, and another tree is
// compressed and named by a CLST of its own. A copy of the source's directory would name the
// plain key and miss this one.
PackageBuilder Receiving()
{
    PackageBuilder builder;
    builder.IndexMinorVersion(2)
        .Add(kBHAV, kGroup, 0x1000, kResidentTree)
        .AddCompressed(kBHAV, kGroup, 0x2000, kPackedTree)
        .Add(clst::kType, clst::kGroup, clst::kInstance,
             testsupport::ClstDirectoryBytes({RecordOf(0x2000, kPackedTree)}, 20));
    return builder;
}

std::string KeysOf(const std::vector<ClstEntry>& entries)
{
    std::ostringstream text;
    text << std::hex;
    for (const ClstEntry& e : entries)
        text << e.type << '/' << e.group << '/' << e.instance << ' ';
    return text.str();
}

// What each directory of the file names, for a failure's message.
std::string DirectoriesOf(const testsupport::ClstFileView& view)
{
    std::string text;
    for (const auto& d : view.Directories())
        text += "[ " + KeysOf(testsupport::ReadDirectory(view.Stored(d), 20)) + "] ";
    return text;
}

// The compressed items of the file that none of its directories names.
std::string NamedByNoDirectory(const testsupport::ClstFileView& view)
{
    std::vector<ClstEntry> named;
    for (const auto& d : view.Directories()) {
        const auto records = testsupport::ReadDirectory(view.Stored(d), 20);
        named.insert(named.end(), records.begin(), records.end());
    }
    std::vector<ClstEntry> missing;
    for (const ClstEntry& e : view.Compressed())
        if (std::find(named.begin(), named.end(), e) == named.end())
            missing.push_back(e);
    return KeysOf(missing);
}

class ClstRowCopyTest : public testsupport::FolderToolTest {
protected:
    void Open(PackFile& package, const std::string& path)
    {
        package.DisableProgress();
        ASSERT_TRUE(package.OpenPackage(path, false)) << path;
        package.LoadAllItems(0, 0, 0, 0, false);
        ASSERT_TRUE(package.IsLoadComplete()) << path;
    }
    static testsupport::FakeItemList EveryRow(const PackFile& package)
    {
        testsupport::FakeItemList list;
        for (int row = 0; row < package.GetRowCount(); ++row)
            list.selected.push_back(row);
        return list;
    }
};

TEST_F(ClstRowCopyTest, CopyingTheDirectoryRowWithEveryItemLeavesDirectoriesThatNameEveryCompressedItem)
{
    struct Case {
        std::string command;
        // Runs the command over every row of the source; the package it wrote.
        std::function<std::string(const std::string& folder)> run;
        std::size_t items; // the items (not directories) the written package must hold
        bool toldDirectoryLeft; // the user is told the directory row was not copied
    };
    // What each command showed the user, joined.
    std::string told;
    const auto keep = [&told](const testsupport::ScriptedInteraction& port) {
        told.clear();
        for (const auto& box : port.Boxes())
            told += box.text + "\n";
    };
    const std::vector<Case> cases = {
        {"Insert Copy",
         [this, &keep](const std::string& folder) {
             const std::string path = Write(folder + "/source.package", Source());
             testsupport::ScriptedInteraction port;
             PackFile package;
             Open(package, path);
             auto list = EveryRow(package);
             package.InsertCopies(list);
             keep(port);
             return path;
         },
         4, true},
        {"Basket Put, then Get into another package",
         [this, &keep](const std::string& folder) {
             const std::string source = Write(folder + "/source.package", Source());
             const std::string target = Write(folder + "/receiving.package", Receiving());
             testsupport::ScriptedInteraction port;
             PackFile package;
             Open(package, source);
             PackItemBasket basket;
             basket.Put(EveryRow(package), package);
             PackFile into;
             Open(into, target);
             basket.Get(into);
             basket.Flush();
             keep(port);
             return target;
         },
         4, true},
        {"Item Dump",
         [this, &keep](const std::string& folder) {
             const std::string source = Write(folder + "/source.package", Source());
             const std::string dump = Path(folder + "/dump.package");
             testsupport::ScriptedInteraction port;
             port.AnswerFile(dump);
             PackFile package;
             Open(package, source);
             EXPECT_TRUE(package.DumpSelected(EveryRow(package)));
             keep(port);
             return dump;
         },
         2, false},
    };
    for (const Case& c : cases) {
        const std::string written = c.run("case" + std::to_string(&c - cases.data()));
        const testsupport::ClstFileView view(written);
        // The command did its work: a refusal would leave nothing to judge.
        ASSERT_EQ(view.Others().size(), c.items) << c.command;
        EXPECT_TRUE(testsupport::DirectoriesTellTheTruth(view))
            << c.command << ": compressed " << KeysOf(view.Compressed()) << "; directories " << DirectoriesOf(view);
        EXPECT_EQ(NamedByNoDirectory(view), "") << c.command << ": compressed items no directory names";
        EXPECT_LE(view.Directories().size(), 1u) << c.command << ": no directory but the package's own";
        const std::string left = "The directory of compressed items (CLST) is not copied: it names the items its own "
                                 "package stores compressed, and every write keeps that package's one directory in step.";
        EXPECT_EQ(told.find(left) != std::string::npos, c.toldDirectoryLeft) << c.command << ": " << told;
    }
}

} // namespace

namespace {

// A directory deleted, a compressed copy made meanwhile (the write gives the package a directory
// that names it), then the deleted directory restored: it named what the package stored
// compressed when it was deleted, so it stays in the trash can and the user is told; the
// package keeps the one directory that tells the truth.
TEST_F(ClstRowCopyTest, ADeletedDirectoryIsNotRestoredBesideTheOneTheWritesKept)
{
    const std::string path = Write("restore/source.package", Source());
    testsupport::ScriptedInteraction port;
    PackFile package;
    Open(package, path);
    int directoryRow = -1, packedRow = -1;
    for (int row = 0; row < package.GetRowCount(); ++row) {
        if (package.GetItemAt(row)->GetType() == clst::kType)
            directoryRow = row;
        if (package.GetItemAt(row)->GetInstance() == 0x1000)
            packedRow = row;
    }
    ASSERT_GE(directoryRow, 0);
    ASSERT_GE(packedRow, 0);
    testsupport::FakeItemList directory;
    directory.selected = {directoryRow};
    package.DeleteSelected(directory);
    testsupport::FakeItemList copied;
    copied.selected = {packedRow};
    package.InsertCopies(copied);
    const Bytes before = testsupport::ReadWholeFile(path);
    package.RestoreSelected(directory);

    EXPECT_EQ(testsupport::ReadWholeFile(path), before) << "nothing written";
    const testsupport::ClstFileView view(path);
    EXPECT_TRUE(testsupport::DirectoriesTellTheTruth(view))
        << KeysOf(view.Compressed()) << "; directories " << DirectoriesOf(view);
    EXPECT_EQ(view.Directories().size(), 1u);
    EXPECT_TRUE(package.GetItemAt(directoryRow)->IsTrashed());
    ASSERT_FALSE(port.Boxes().empty());
    EXPECT_EQ(port.Boxes().back().text,
              "The directory of compressed items (CLST) is not restored: the package holds a directory now, which "
              "every write keeps in step, and the one deleted names what the package stored compressed then.");
}

// Restored where the package holds no directory, it comes back as it was.
TEST_F(ClstRowCopyTest, ADeletedDirectoryComesBackWhenThePackageHoldsNone)
{
    const std::string path = Write("restore-alone/source.package", Source());
    testsupport::ScriptedInteraction port;
    PackFile package;
    Open(package, path);
    testsupport::FakeItemList directory;
    for (int row = 0; row < package.GetRowCount(); ++row)
        if (package.GetItemAt(row)->GetType() == clst::kType)
            directory.selected = {row};
    ASSERT_EQ(directory.selected.size(), 1u);
    package.DeleteSelected(directory);
    package.RestoreSelected(directory);
    EXPECT_FALSE(package.GetItemAt(directory.selected[0])->IsTrashed());
    const testsupport::ClstFileView view(path);
    EXPECT_TRUE(testsupport::DirectoriesTellTheTruth(view)) << DirectoriesOf(view);
    EXPECT_EQ(view.Directories().size(), 1u);
    EXPECT_TRUE(port.Boxes().empty());
}

} // namespace
