// The DNA fixer over generated neighbourhoods: which character files it rewrites, what stays
// of their Facial Structures, and what it tells the user.
#include <gtest/gtest.h>

#include <unistd.h>

#include <QTemporaryDir>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/writing/PackFile.h"
#include "core/files/PackageRewriter.h"
#include "platform/MessageBox.h"
#include "platform/WindowIds.h"
#include "platform/WindowMessages.h"
#include "platform/WindowRegistry.h"
#include "tests/resources/DecoderTestSupport.h"
#include "tests/support/ClstBytes.h"
#include "tests/support/PackageBuilder.h"
#include "tests/support/RecordingTarget.h"
#include "tests/support/ScriptedInteraction.h"
#include "tests/support/SmallDisk.h"
#include "tests/tools/FolderToolTest.h"
#include "tools/PackFileHelper.h"
#include "tools/ToolDNAFixer.h"

namespace {

namespace fs = std::filesystem;
using namespace decodertest;
using testsupport::PackageBuilder;

// Builds small neighbourhood folders in a temporary directory, runs the DNA fixer over each and
// compares what it left behind with what was there before. Character makes a Sim's package from a
// list of structures, and the tests vary that list, the file name or the folder so that one
// condition at a time decides the outcome. Each test reads its files first, then creates a
// ScriptedInteraction, then runs the tool, because the box texts are read back from that object.
// Log lines and progress come from the fixture's recorded window messages, which add up over all
// runs in one test.
constexpr std::uint32_t kAged = 0xAC598EAC, kFacial = 0xCCCEF852, kCtss = 0x43545353, kObjd = 0x4F424A44;
constexpr std::uint32_t kSimGroup = 0x7FB6B7C1;

// The bytes climb by 11 from the seed and wrap at 256, so seed 30 gives 30, 41, 52 and so on. As
// all structures are 200 bytes long, the seed is what tells in a written file which of them
// survived.
Bytes Filler(std::size_t size, std::uint8_t seed)
{
    Bytes b(size);
    for (std::size_t i = 0; i < size; ++i)
        b[i] = static_cast<std::uint8_t>(seed + i * 11);
    return b;
}

// One Facial Structure to put in a generated package. The instance decides whether the fixer keeps
// it, the seed makes its bytes recognisable, and compressed chooses between a packed block with a
// CLST record and plain bytes.
struct Facial {
    std::uint32_t instance;
    std::uint8_t seed;
    bool compressed = false;
};

// A Sim's package: its Facial Structures (in this index order), Age Data when asked, its
// name in a Catalog Description, and an item that no fix touches.
PackageBuilder Character(const std::vector<Facial>& facials, bool withAge = true)
{
    PackageBuilder p;
    // Minor version 2 entries carry an instance-high field, and their CLST records are 20 bytes
    // long instead of 16. The record size passed to ClstDirectoryBytes below has to agree with
    // this.
    p.IndexMinorVersion(2);
    p.Add(kObjd, kSimGroup, 0x41A7, Filler(150, 1));
    // Without Age Data the fixer passes the file over, even when it holds several structures.
    // FilesThatNeedNoFixAreNeitherBackedUpNorChanged relies on that.
    if (withAge)
        p.Add(kAged, kSimGroup, 1, Filler(60, 2));
    std::vector<ClstEntry> compressed;
    for (const Facial& f : facials) {
        if (f.compressed) {
            p.AddCompressed(kFacial, kSimGroup, f.instance, Filler(200, f.seed));
            // A CLST record holds the unpacked size, so it is 200 here whatever the length of the
            // packed block.
            compressed.push_back({kFacial, kSimGroup, f.instance, 0, 200});
        } else {
            p.Add(kFacial, kSimGroup, f.instance, Filler(200, f.seed));
        }
    }
    // The log is expected to show "Goofy Pete": the first string and the third, with the
    // description between them left out. A middle string that differs from both makes a wrong pick
    // visible.
    p.Add(kCtss, kSimGroup, 0x2001, MakeStr(0xFFFD, {{1, "Goofy"}, {1, "a Sim"}, {1, "Pete"}}, "Name"));
    // A package of plain items gets no CLST at all, so the directory checks after a fix do not
    // start from an empty one.
    if (!compressed.empty())
        p.Add(clst::kType, clst::kGroup, clst::kInstance, testsupport::ClstDirectoryBytes(compressed, 20));
    return p;
}

// Adds readers for the tool's log and for the files on disk to the folder fixture. The log readers
// go by the messages posted to the log window, so they show what was sent there and in what order.
class DnaFixerTest : public testsupport::FolderToolTest {
protected:
    std::vector<std::string> LogLines() const { return m_log->PostedTexts(platform::UWM_TOOL_LOG_LINE); }
    bool LogCleared() const { return !m_log->PostedParams(platform::UWM_TOOL_LOG_CLEAR).empty(); }
    // The files of a folder, its subfolders included, by path.
    std::vector<std::string> Files(const std::string& folder) const
    {
        std::vector<std::string> files;
        // The walk goes into subfolders, so a backup put in another folder below this one would be
        // counted too. A link to a regular file also passes is_regular_file, which follows links.
        for (const auto& entry : fs::recursive_directory_iterator(folder))
            if (entry.is_regular_file())
                files.push_back(entry.path().string());
        // Directory iteration has no fixed order. Sorting lets the tests compare whole lists.
        std::sort(files.begin(), files.end());
        return files;
    }
};

TEST_F(DnaFixerTest, TheHighestFacialStructureStaysAsInstanceOneAndTheRunIsLogged)
{
    // The index order is 3, 7, 5, so the highest instance is neither first nor last and a choice
    // by position would fail. It is also the compressed one, which shows whether its block is
    // carried over without being unpacked.
    const std::string sim = Write("hood/Characters/N001_User00001.package",
                                  Character({{3, 30}, {7, 70, true}, {5, 50}}));
    // This view has to be taken before the run, since the tool rewrites the same path. It keeps
    // the old bytes for the comparisons and for the backup check.
    const testsupport::ClstFileView before(sim);
    const Bytes original = before.file;
    const Bytes kept = before.Stored(*std::find_if(before.entries.begin(), before.entries.end(), [](const auto& e) {
        return e.type == kFacial && e.instance == 7;
    }));

    testsupport::ScriptedInteraction port;
    ToolDNAFixer(Path("hood")).Run();

    const testsupport::ClstFileView after(sim);
    std::vector<testsupport::CorpusEntry> facials;
    for (const auto& e : after.entries)
        if (e.type == kFacial)
            facials.push_back(e);
    // Stops the test here if the count is wrong, because the next lines index facials[0].
    ASSERT_EQ(facials.size(), 1u);
    EXPECT_EQ(facials[0].instance, 1u);
    EXPECT_EQ(facials[0].group, kSimGroup);
    EXPECT_EQ(after.Stored(facials[0]), kept) << "the bytes of instance 7, as they were stored";
    for (const auto& e : before.entries) {
        // The structures and the CLST are the two types a fix may change: two structures go, the
        // third is renumbered, and the CLST must follow. The other items, OBJD, Age Data and the
        // Catalog Description, have to keep key and bytes.
        if (e.type == kFacial || e.type == clst::kType)
            continue;
        const auto same = std::find_if(after.entries.begin(), after.entries.end(), [&](const auto& a) {
            return a.type == e.type && a.group == e.group && a.instance == e.instance;
        });
        ASSERT_NE(same, after.entries.end());
        EXPECT_EQ(after.Stored(*same), before.Stored(e)) << std::hex << e.type;
    }
    // The old CLST named the compressed structure as instance 7. Now that it is stored as instance
    // 1, a record left unchanged would name an item that does not exist.
    EXPECT_TRUE(testsupport::DirectoriesTellTheTruth(after));

    // One backup beside the file, holding the file as it was.
    const auto files = Files(Path("hood"));
    ASSERT_EQ(files.size(), 2u);
    const std::string backup = files[0] == sim ? files[1] : files[0];
    // A result of 0 from rfind with start 0 means that the name begins with the package's path and
    // an underscore. What follows is left open because it varies from run to run.
    EXPECT_EQ(backup.rfind(sim + "_", 0), 0u) << backup;
    EXPECT_EQ(testsupport::ReadWholeFile(backup), original);

    EXPECT_TRUE(LogCleared());
    // The closing line starts with its own line break, which is part of the text posted. The
    // number before each file counts the fixed files from 1.
    EXPECT_EQ(LogLines(), (std::vector<std::string>{"1: File = " + sim + ", Sim Name = Goofy Pete",
                                                    "\r\nFixed 1 character files."}));
    EXPECT_EQ(port.Boxes(), (std::vector<testsupport::ShownBox>{
                                {"Fixed 1 character files.\r\nPlease keep the back up files for a while.",
                                 platform::MB_OK}}));
    EXPECT_EQ(Progress().front(), 0u);
    EXPECT_EQ(Progress().back(), 100u);
}

// After the fix the CLST is rebuilt as the CLST rebuild makes it, in the one replace of the
// file: a character file whose items are stored compressed but that has no CLST gets one, last
// in the index, naming them in index order with their unpacked sizes; an old CLST goes.
TEST_F(DnaFixerTest, TheFixRebuildsTheClstInItsOneRewrite)
{
    PackageBuilder noDirectory;
    noDirectory.IndexMinorVersion(2);
    noDirectory.AddCompressed(kObjd, kSimGroup, 0x41A7, Filler(150, 1));
    noDirectory.Add(kAged, kSimGroup, 1, Filler(60, 2));
    noDirectory.AddCompressed(kFacial, kSimGroup, 3, Filler(200, 30));
    noDirectory.Add(kFacial, kSimGroup, 7, Filler(200, 70)); // the one kept: plain bytes
    noDirectory.AddCompressed(kCtss, kSimGroup, 0x2001, MakeStr(0xFFFD, {{1, "Goofy"}, {1, "a Sim"}, {1, "Pete"}}));
    const std::string bare = Write("hood/N001_User00001.package", noDirectory);
    // An old CLST of its own key, that names an item no longer there.
    const std::string stale = Write("hood/N001_User00002.package",
                                    Character({{3, 30}, {7, 70}}).Add(clst::kType, 0x1, 0x2,
                                                                      testsupport::ClstDirectoryBytes({{kFacial, kSimGroup, 9, 0, 200}}, 20)));
    std::map<std::string, int> replaces;
    // The hook sees the path of each file about to be replaced, and returning true lets the
    // replace go on. Counting per path shows whether the structures and the CLST went out in one
    // rewrite or in two.
    PackageRewriter::SetReplaceHookForTests([&](const std::string& target) {
        if (target == bare || target == stale) // not the backups
            ++replaces[target];
        return true;
    });
    testsupport::ScriptedInteraction port;
    ToolDNAFixer(Path("hood")).Run();
    // The hook is static and refers to the local map, so it must be gone before that map is.
    PackageRewriter::SetReplaceHookForTests({});
    EXPECT_EQ(replaces, (std::map<std::string, int>{{bare, 1}, {stale, 1}})) << "one rewrite per file";

    const testsupport::ClstFileView fixed(bare);
    const auto directories = fixed.Directories();
    ASSERT_EQ(directories.size(), 1u);
    EXPECT_EQ(fixed.entries.back().type, clst::kType) << "the new directory comes last";
    EXPECT_EQ(directories[0].group, clst::kGroup);
    EXPECT_EQ(directories[0].instance, clst::kInstance);
    // The directory must hold the length of the unpacked string table, so the table is built again
    // here instead of writing its length as a number. Its arguments must stay the same as those
    // used for the package above.
    const Bytes ctss = MakeStr(0xFFFD, {{1, "Goofy"}, {1, "a Sim"}, {1, "Pete"}});
    EXPECT_EQ(testsupport::ReadDirectory(fixed.Stored(directories[0]), 20),
              (std::vector<ClstEntry>{{kObjd, kSimGroup, 0x41A7, 0, 150},
                                      {kCtss, kSimGroup, 0x2001, 0, static_cast<std::uint32_t>(ctss.size())}}))
        << "the compressed items in index order, the removed structure not among them";
    EXPECT_TRUE(testsupport::DirectoriesTellTheTruth(fixed));

    const testsupport::ClstFileView rebuilt(stale);
    // The stale CLST has a group and instance of its own, so it is found by type alone. With both
    // remaining candidates stored plain there is nothing to list, and no empty directory may take
    // its place.
    ASSERT_EQ(rebuilt.Directories().size(), 0u) << "nothing is compressed, and the old list is gone";
    EXPECT_TRUE(testsupport::DirectoriesTellTheTruth(rebuilt));
}

TEST_F(DnaFixerTest, OfTwoEqualHighestInstancesTheFirstInIndexOrderStays)
{
    const std::string sim = Write("hood/N002_User00002.package", Character({{4, 40}, {9, 90}, {9, 99}}));
    const testsupport::PackageView before(sim);
    testsupport::ScriptedInteraction port;
    ToolDNAFixer(Path("hood")).Run();
    const testsupport::PackageView after(sim);
    std::vector<Bytes> facials;
    for (const auto& e : after.entries)
        if (e.type == kFacial)
            facials.push_back(after.Stored(e));
    // Both structures of instance 9 have the same key and size, so only the bytes tell them apart.
    // Seed 90 comes first in the index and must be the one left, not seed 99.
    EXPECT_EQ(facials, std::vector<Bytes>{Filler(200, 90)});
}

TEST_F(DnaFixerTest, FilesThatNeedNoFixAreNeitherBackedUpNorChanged)
{
    // Each file misses just one condition of a fixable character file, so if one of the checks
    // were dropped, exactly that file would change. A second structure, Age Data, a User name and
    // the .package ending are all needed.
    const std::vector<std::string> written = {
        Write("hood/N001_User00001.package", Character({{3, 30}})),                  // one structure
        Write("hood/N001_User00002.package", Character({{3, 30}, {7, 70}}, false)), // no Age Data
        Write("hood/N001_Neighbor.package", Character({{3, 30}, {7, 70}})),         // not a Sim's file
        Write("hood/N001_User00003.package.old", Character({{3, 30}, {7, 70}})),    // not a package
    };
    std::vector<Bytes> before;
    for (const std::string& path : written)
        before.push_back(testsupport::ReadWholeFile(path));

    testsupport::ScriptedInteraction port;
    ToolDNAFixer(Path("hood")).Run();
    EXPECT_EQ(Files(Path("hood")).size(), written.size()) << "no backup";
    for (std::size_t i = 0; i < written.size(); ++i)
        EXPECT_EQ(testsupport::ReadWholeFile(written[i]), before[i]) << written[i];
    // Two of the files have names that match, so the run did look at character files and reports
    // that none needed a fix. The next test has no matching name, and there the tool says nothing.
    EXPECT_EQ(LogLines(), std::vector<std::string>{"There is no character file to fix."});
    EXPECT_EQ(port.Boxes(),
              (std::vector<testsupport::ShownBox>{{"There is no character file to fix.", platform::MB_OK}}));
}

TEST_F(DnaFixerTest, WithoutAFolderOrAMatchingFileTheRunEndsSilently)
{
    Write("quiet/N001_Neighbor.package", Character({{3, 30}, {7, 70}}));
    // Three ways to have nothing to examine: a folder whose only package has another kind of name,
    // no folder at all, and a folder that does not exist. None may show a box or touch the log.
    for (const std::string& folder : {Path("quiet"), std::string(), Path("missing")}) {
        testsupport::ScriptedInteraction port;
        ToolDNAFixer(folder).Run();
        EXPECT_TRUE(port.Boxes().empty()) << folder;
    }
    EXPECT_FALSE(LogCleared());
    EXPECT_TRUE(LogLines().empty());
    EXPECT_TRUE(Progress().empty());
}

// A character file linked into the neighbourhood from elsewhere was once fixed, and backed up,
// where it really lies. Links are skipped, and the log and the box say how many.
TEST_F(DnaFixerTest, ALinkedCharacterFileIsSkippedAndTheRunSaysSo)
{
    // The linked file has two structures and Age Data, so it would be fixed if the tool followed
    // the link. Its unchanged bytes therefore come from the link being skipped, not from having
    // nothing to fix.
    const std::string outside = Write("elsewhere/N001_User00002.package", Character({{3, 30}, {7, 70}}));
    const Bytes outsideBefore = testsupport::ReadWholeFile(outside);
    const std::string sim = Write("hood/N001_User00001.package", Character({{3, 30}, {7, 70}}));
    fs::create_symlink(outside, Path("hood/N001_User00002.package"));

    testsupport::ScriptedInteraction port;
    ToolDNAFixer(Path("hood")).Run();
    const std::string skipped = "Skipped 1 symbolic link: the file it leads to was left unchanged.";
    EXPECT_EQ(LogLines(), (std::vector<std::string>{"1: File = " + sim + ", Sim Name = Goofy Pete",
                                                    "\r\nFixed 1 character files.", skipped}));
    // The box gets the note about the link as a further line of the same text, while the log gets
    // it as a line of its own.
    EXPECT_EQ(port.Boxes(), (std::vector<testsupport::ShownBox>{
                                {"Fixed 1 character files.\r\nPlease keep the back up files for a while.\r\n" + skipped,
                                 platform::MB_OK}}));
    EXPECT_EQ(testsupport::ReadWholeFile(outside), outsideBefore);
    EXPECT_EQ(Files(Path("elsewhere")), std::vector<std::string>{outside}) << "no backup beside it";
    // A rewrite through a rename would have put a regular file where the link was, so the link
    // itself is checked as well as its target.
    EXPECT_TRUE(fs::is_symlink(Path("hood/N001_User00002.package")));
}

TEST_F(DnaFixerTest, ProgressStepsBeforeEveryOtherFileOfTen)
{
    // One structure each means that no file is rewritten, which leaves the progress to the walk
    // over the files alone.
    for (int i = 0; i < 10; ++i)
        Write("ten/N001_User0000" + std::to_string(i) + ".package", Character({{3, 30}}));
    testsupport::ScriptedInteraction port;
    ToolDNAFixer(Path("ten")).Run();
    // Ten files give five steps, 0 to 4, as a step is posted before the files at places 0, 2, 4, 6
    // and 8. The final 100 is posted whether or not anything was fixed.
    EXPECT_EQ(Progress(), (std::vector<platform::WPARAM>{0, 1, 2, 3, 4, 100}));
}

TEST_F(DnaFixerTest, AFileThatCannotBeWrittenIsLeftAsItWasAndNotCounted)
{
    // Root writes in any folder whatever its mode: a file system mounted read-only stands in.
    testsupport::SmallDisk locked(1 << 20, Path("hood/locked"));
    const bool useMount = locked.Mounted();
    // Without the mount the test falls back on folder permissions, and those do not hold root
    // back. The write would then succeed, so there is nothing to test.
    if (!useMount && ::geteuid() == 0)
        GTEST_SKIP() << locked.Why();
    const std::string stuck = Write("hood/locked/N001_User00001.package", Character({{3, 30}, {7, 70}}));
    const std::string fine = Write("hood/N001_User00002.package", Character({{3, 30}, {7, 70}}));
    // Both packages must be on disk before the folder is locked. Mode 0555 still lets the tool
    // list and read the folder but not create files in it.
    ASSERT_TRUE(useMount ? locked.MakeReadOnly() : ::chmod(Path("hood/locked").c_str(), 0555) == 0);
    const Bytes stuckBefore = testsupport::ReadWholeFile(stuck);

    testsupport::ScriptedInteraction port;
    ToolDNAFixer(Path("hood")).Run();
    // Write permission has to come back before the temporary folder is removed, since deleting a
    // file needs write access to its folder.
    if (!useMount)
        ::chmod(Path("hood/locked").c_str(), 0755);

    EXPECT_EQ(testsupport::ReadWholeFile(stuck), stuckBefore);
    // The write is refused before a backup is tried: one box says why.
    const auto boxes = port.Boxes();
    ASSERT_EQ(boxes.size(), 2u);
    // The reason is the system's own text, and it depends on how the folder was locked: a
    // read-only mount and a missing permission fail with different errors.
    EXPECT_EQ(boxes[0], (testsupport::ShownBox{"Cannot write " + stuck + ": " +
                                                   (useMount ? "Read-only file system" : "Permission denied") +
                                                   ". The package was left as it was.",
                                               platform::MB_ICONERROR}));
    EXPECT_EQ(boxes[1].text, "Fixed 1 character files.\r\nPlease keep the back up files for a while.\r\n1 character "
                             "files could not be fixed and were left as they were.");
    // The file that failed gets no line and uses up no number, so the other one is still number 1.
    EXPECT_EQ(LogLines(), (std::vector<std::string>{"1: File = " + fine + ", Sim Name = Goofy Pete",
                                                    "\r\nFixed 1 character files.\r\n1 character files could not be "
                                                    "fixed and were left as they were."}));
}

// A run whose every write fails once said that there was no file to fix.
TEST_F(DnaFixerTest, WhenNoWriteSucceedsTheRunSaysSoRatherThanThatNothingNeededAFix)
{
    // The third file has a single structure and needs no fix. The final message must therefore say
    // 2, the files that needed one, and not 3, the files examined.
    const std::vector<std::string> sims = {Write("hood/N001_User00001.package", Character({{3, 30}, {7, 70}})),
                                           Write("hood/N001_User00002.package", Character({{4, 40}, {9, 90}})),
                                           Write("hood/N001_User00003.package", Character({{3, 30}}))};
    std::vector<Bytes> before;
    for (const std::string& sim : sims)
        before.push_back(testsupport::ReadWholeFile(sim));

    testsupport::ScriptedInteraction port;
    // Returning false for every call makes each write fail from its first byte, in the backups as
    // well as in the packages.
    PackageRewriter::SetFaultHookForTests([](std::uint64_t) { return false; }); // a full disk
    ToolDNAFixer(Path("hood")).Run();
    PackageRewriter::SetFaultHookForTests({});

    for (std::size_t i = 0; i < sims.size(); ++i)
        EXPECT_EQ(testsupport::ReadWholeFile(sims[i]), before[i]) << sims[i];
    const std::string told = "2 character files needed a fix, but none could be fixed: each was left as it was.";
    const auto boxes = port.Boxes();
    // Each file's own reports (the backup's copy on the same full disk, the write), then the
    // run's end.
    ASSERT_EQ(boxes.size(), 7u);
    // Each failing file shows three boxes, so the reports on the packages themselves are at 2 and
    // 5, and the run's end is at 6. Only the start of each text is compared.
    EXPECT_EQ(boxes[2].text.rfind("Cannot write " + sims[0] + ": No space left on device.", 0), 0u) << boxes[2].text;
    EXPECT_EQ(boxes[5].text.rfind("Cannot write " + sims[1] + ": No space left on device.", 0), 0u) << boxes[5].text;
    EXPECT_EQ(boxes[6], (testsupport::ShownBox{told, platform::MB_OK | platform::MB_ICONERROR}));
    // The log holds the closing line alone: a failed file is reported in boxes, and no file was
    // fixed that could be listed.
    EXPECT_EQ(LogLines(), std::vector<std::string>{told});
}

} // namespace
