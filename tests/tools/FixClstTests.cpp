// The CLST rebuild and the CLST kept in step by the in-place writers. Each case reopens the
// written file with the tests' own index reader: the directory must name exactly the items
// whose stored bytes are compressed, with their unpacked sizes, and every other item must
// keep its bytes.
#include <gtest/gtest.h>

#include "tests/support/ClstBytes.h"
#include "tests/support/PackageView.h"


#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "core/files/FileWriteClaim.h"
#include "core/writing/PackFile.h"
#include "core/package/PackItem.h"
#include "core/files/PackageRewriter.h"
#include "core/writing/PackageWriters.h"
#include "core/format/RefPack.h"
#include "platform/MessageBox.h"
#include "platform/WindowIds.h"
#include "platform/WindowMessages.h"
#include "platform/WindowRegistry.h"
#include "resources/PackNodeCLST.h"
#include "tests/support/Corpus.h"
#include "tests/support/PackageBuilder.h"
#include "tests/support/PackageFolder.h"
#include "tests/support/RecordingTarget.h"
#include "tests/support/RefPackWriter.h"
#include "tests/support/ScriptedInteraction.h"
#include "tests/support/StrictReadBack.h"
#include "tests/support/TestBytes.h"
#include "tools/PackFileHelper.h"

namespace {

using testsupport::Count;
using testsupport::Fnv1a;
using testsupport::CorpusEntry;
using testsupport::PackageBuilder;
using testsupport::ReadWholeFile;
using testsupport::ScriptedInteraction;
using testsupport::ShownBox;
using Bytes = std::vector<std::uint8_t>;
namespace fs = std::filesystem;

// Writes packages of known layout to a temporary folder, rebuilds or edits their CLST, and reads
// the result with an index reader that does not share the code under test. Mixed, InStep and
// DirectoryLayouts build the inputs. The first part calls PackFileHelper::FixClst, which replaces
// the directories of a package on disk. The later parts install the rebuilder into PackFile and go
// through whole-package writes and in-place edits of an open package. The hooks used to fail,
// count or disturb writes are static, so they must be cleared before the next test runs.
constexpr std::uint32_t kBHAV = 0x42484156, kSTR = 0x53545223, kTPRP = 0x54505250, kOBJD = 0x4F424A44,
                        kGLOB = 0x474C4F42;

using testsupport::Dword;

using testsupport::Put32;

// A directory written from its layout.
const auto DirectoryBytes = testsupport::ClstDirectoryBytes;

using testsupport::ReadDirectory;
using FileView = testsupport::ClstFileView;
using testsupport::DirectoriesTellTheTruth;

// The items other than directories, in index order, with their stored bytes.
struct Kept {
    // The offset is left out on purpose: items move when an old directory before them is cut out
    // or a replaced item changes length, and that is no loss of data.
    std::uint32_t type, group, instance, instanceHigh;
    Bytes stored;
    bool operator==(const Kept&) const = default;
};

// Comparing this list before and after a rebuild shows in one step that no other item was lost,
// reordered, renamed or altered. Passing false sets every instance-high to 0, for comparing with
// an index that has no such field.
std::vector<Kept> KeptItems(const FileView& view, bool withInstanceHigh = true)
{
    std::vector<Kept> kept;
    for (const auto& e : view.Others())
        kept.push_back({e.type, e.group, e.instance, withInstanceHigh ? e.instanceHigh : 0u, view.Stored(e)});
    return kept;
}

// Clears the static hooks when the fixture goes, which also happens after an ASSERT has left the
// test early. The replace hook is not among them, so a test that sets it has to clear it itself.
struct ResetHooks {
    ~ResetHooks()
    {
        PackageRewriter::SetFaultHookForTests({});
        PackFile::SetClstRebuilder({});
        PackFile::SetClstUpdater({});
    }
};

class FixClstTest : public testsupport::PackageFolderTest {
protected:
    // The rebuild writes in place, so it gets a copy and the corpus stays as it is. The path is
    // dereferenced without a check: callers must first make sure that the corpus is there.
    std::string CopyCorpus(const std::string& name) const
    {
        const std::string path = PathOf(name);
        fs::copy_file(*testsupport::CorpusPath(name), path);
        return path;
    }
    // Bare names in a set, so the whole content of the folder can be compared at once and an
    // unexpected backup shows up as an extra name.
    std::set<std::string> Files() const
    {
        std::set<std::string> names;
        for (const auto& file : fs::directory_iterator(m_dir.path().toStdString()))
            names.insert(file.path().filename().string());
        return names;
    }
    // The one backup beside the package, by its dated name; empty when there is none.
    Bytes Backup(const std::string& package) const
    {
        Bytes found;
        int backups = 0;
        for (const auto& name : Files())
            if (name.starts_with(package + "_") && name.ends_with(".bak")) {
                // More than one backup is a failure, but the bytes of the last one found are still
                // returned, so the caller's own comparison runs too.
                ++backups;
                found = ReadWholeFile(PathOf(name));
            }
        EXPECT_LE(backups, 1);
        return found;
    }

    ScriptedInteraction port;
    // Declared after port and therefore destroyed before it: the hooks are gone by the time the
    // interaction is taken down.
    ResetHooks resetHooks;
};

// Items of every kind the rebuild tells apart; compressed are BHAV, TPRP and OBJD.
PackageBuilder Mixed(std::uint32_t minor)
{
    // Six items, three of them compressed, and no directory. A rebuilt file therefore has 7
    // entries and the count returned is 3. The instance-high values 0x11 and 0x22 reach the file
    // only with index minor version 2.
    PackageBuilder builder;
    builder.IndexMinorVersion(minor)
        .AddCompressed(kBHAV, 0x7FD46CD0, 0x100, Count(100), 0x11)
        .Add(kSTR, 0x7F000001, 0x80, Count(30))
        .AddCompressed(kTPRP, 0xFFFFFFFF, 0x1001, Count(64, 9), 0x22)
        .Add(kGLOB, 0x7F000001, 0x1, {}) // no data: no entry
        .AddCompressed(kOBJD, 0x7F000001, 0x41A7, Count(40, 3))
        // The RefPack signature, but the length word is not the item's length: not compressed.
        .Add(kSTR, 0x7F000001, 0x81, {5, 0, 0, 0, 0x10, 0xFB, 0, 0, 9, 1, 2, 3});
    return builder;
}

// The records a correct rebuild of Mixed writes, in index order and with the sizes before packing:
// 100, 64 and 40. Pass false for a source of index minor version 1, which has no instance-high to
// copy.
std::vector<ClstEntry> MixedEntries(bool withInstanceHigh)
{
    return {{kBHAV, 0x7FD46CD0, 0x100, withInstanceHigh ? 0x11u : 0u, 100},
            {kTPRP, 0xFFFFFFFF, 0x1001, withInstanceHigh ? 0x22u : 0u, 64},
            {kOBJD, 0x7F000001, 0x41A7, 0, 40}};
}

// ---- the rebuild ----

TEST_F(FixClstTest, ANewDirectoryOfTheCompressedItemsInIndexOrderIsAppended)
{
    // The two versions differ in the length of an index entry and in whether it has an
    // instance-high field. The rebuild reads both but writes version 2.
    for (const std::uint32_t minor : {1u, 2u}) {
        const std::string name = "index minor version " + std::to_string(minor);
        const std::string file = "mixed" + std::to_string(minor) + ".package";
        const std::string path = Write(Mixed(minor), file);
        const Bytes before = ReadWholeFile(path);
        const FileView old(path);

        EXPECT_EQ(PackFileHelper::FixClst(path, true), 3u) << name;

        const FileView now(path);
        EXPECT_EQ(now.minor, 2u) << name;
        ASSERT_EQ(now.entries.size(), 7u) << name;
        EXPECT_EQ(KeptItems(now), KeptItems(old)) << name << ": every other item keeps its bytes";
        const CorpusEntry& directory = now.entries.back();
        EXPECT_EQ(directory.group, clst::kGroup) << name;
        EXPECT_EQ(directory.instance, clst::kInstance) << name;
        // There was no old directory to cut out, so the data keeps its length and the new
        // directory begins where the old index began.
        EXPECT_EQ(directory.offset, old.indexOffset) << name << ": at the end of the data";
        // Unpacked sizes, not stored ones; instance-high 0 where the index had none.
        EXPECT_EQ(now.Stored(directory), DirectoryBytes(MixedEntries(minor == 2), 20)) << name;
        // Three records of 20 bytes make 60, and the index follows them without a gap.
        EXPECT_EQ(now.indexOffset, directory.offset + 60) << name;
        // The index has to end the file exactly. The sum is made in 64 bits so that it cannot
        // wrap.
        EXPECT_EQ(std::uint64_t{now.indexOffset} + now.indexSize, now.file.size()) << name;
        EXPECT_EQ(Backup(file), before) << name;
    }
    // One box for each pass of the loop, because both calls asked for the count to be told.
    EXPECT_EQ(port.Boxes(), (std::vector<ShownBox>{{"Found 3 packed items and added them to CLST.", platform::MB_OK},
                                                   {"Found 3 packed items and added them to CLST.", platform::MB_OK}}));
}

// A directory that already lists the compressed items as the rebuild would is left as it is:
// nothing is written, no backup is kept, and the fix says so instead of saying it added them.
// A package that is no longer there is told, not passed over.
TEST_F(FixClstTest, ADirectoryThatAlreadyListsTheItemsIsNotRewrittenAndAGonePackageIsTold)
{
    const std::string path = Write(Mixed(2), "mixed.package");
    ASSERT_EQ(PackFileHelper::FixClst(path, true), 3u);
    // The first rebuild left a backup. It is removed so that the list of files taken below would
    // show a new one.
    for (const auto& name : Files())
        if (name.ends_with(".bak"))
            fs::remove(PathOf(name));
    const Bytes fixed = ReadWholeFile(path);
    const auto files = Files();
    // The box of the first rebuild is already recorded, so only those after this place are
    // compared.
    const std::size_t boxes = port.Boxes().size();
    for (const bool tool : {true, false}) {
        // The result is the number of items newly listed by a write, so it is 0 here although the
        // directory names 3. It does not tell this case from a failure; the boxes do that.
        EXPECT_EQ(PackFileHelper::FixClst(path, tool), 0u);
        EXPECT_EQ(ReadWholeFile(path), fixed);
        EXPECT_EQ(Files(), files) << "no backup";
    }
    const std::vector<ShownBox> shown = port.Boxes();
    // Two calls but one box: only the call made as the tool tells that nothing was written.
    EXPECT_EQ(std::vector<ShownBox>(shown.begin() + static_cast<std::ptrdiff_t>(boxes), shown.end()),
              (std::vector<ShownBox>{{"The CLST of " + path + " already lists its 3 packed items. Nothing was written.",
                                      platform::MB_OK}}))
        << "told by the tool, in the box that tells a rebuild";

    const std::string gone = PathOf("gone.package");
    // An error is told even when the caller did not ask for the count.
    EXPECT_EQ(PackFileHelper::FixClst(gone, false), 0u);
    EXPECT_EQ(port.Boxes().back(),
              (ShownBox{"Cannot write " + gone +
                            ": the file is no longer there (it was moved or deleted since it was opened). Nothing was "
                            "written.",
                        platform::MB_ICONERROR}));
}

TEST_F(FixClstTest, TheToolAsksForThePackageAndRefusesOneThatATaskIsWriting)
{
    const std::string path = Write(Mixed(2), "tool.package");
    const Bytes before = ReadWholeFile(path);
    port.CancelFile();
    PackFileHelper::FixClstTool();
    EXPECT_EQ(ReadWholeFile(path), before) << "cancelled";

    {
        // The claim lasts to the end of this block. The last call of the tool comes after it and
        // must find the package free again, so moving that call inside would make it fail.
        const auto busy = FileWriteClaim::Claim(path);
        ASSERT_TRUE(busy);
        port.AnswerFile(path);
        PackFileHelper::FixClstTool();
        EXPECT_EQ(ReadWholeFile(path), before) << "another task writes it";
        ASSERT_FALSE(port.Boxes().empty());
        EXPECT_EQ(port.Boxes().back().text, "Another task is writing " + path + ". Try again when it is done.");
    }
    port.AnswerFile(path);
    PackFileHelper::FixClstTool();
    ASSERT_FALSE(port.Boxes().empty());
    EXPECT_EQ(port.Boxes().back(), (ShownBox{"Found 3 packed items and added them to CLST.", platform::MB_OK}));
    EXPECT_EQ(FileView(path).entries.size(), 7u);
    const auto choices = port.FileChoices();
    // The tool asked for a file three times, the refused run included: the claim is checked only
    // after the user has chosen, since it belongs to one path.
    ASSERT_EQ(choices.size(), 3u);
    EXPECT_TRUE(choices[0].open);
    // The filter is made of pairs of label and pattern parted by bars, and a double bar ends the
    // list.
    EXPECT_EQ(choices[0].filter, "Package File(*.package)|*.package|All Files(*.*)|*.*||");
}

TEST_F(FixClstTest, AFailedBackupIsToldAndTheRebuildGoesOn)
{
    // The backup's name adds "_<date and time>.bak", which passes the longest name a folder can
    // hold: no copy can be made, not even by root.
    std::string file(240, 'c');
    // The name is now 248 characters, which still fits the usual limit of 255. The underscore and
    // ".bak" bring it to 253, so a date of more than two characters goes past the limit and the
    // copy fails for any user.
    file += ".package";
    const std::string path = Write(Mixed(2), file);
    // The rebuild is done and counted although no backup exists. A failed copy is a warning, not a
    // reason to stop.
    EXPECT_EQ(PackFileHelper::FixClst(path, false), 3u);
    // The copy tells its own error first, then the rebuild warns and goes on.
    const auto boxes = port.Boxes();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].type, platform::MB_ICONERROR);
    EXPECT_EQ(boxes[1], (ShownBox{"Warning: Cannot back up " + path + ".", platform::MB_OK}));
    EXPECT_EQ(FileView(path).entries.size(), 7u);
}

TEST_F(FixClstTest, APackageReachedThroughALinkIsRefusedAndNoBackupIsLeftBehind)
{
    const std::string path = Write(Mixed(2), "real.package");
    const Bytes before = ReadWholeFile(path);
    const std::string link = PathOf("link.package");
    fs::create_symlink(path, link);
    // The refusal comes before the backup. Otherwise a copy beside the link would be left with no
    // rewrite to go with it, and the list of files below would show it.
    EXPECT_EQ(PackFileHelper::FixClst(link, true), 0u);
    EXPECT_EQ(port.Boxes(), (std::vector<ShownBox>{{"Cannot write " + link +
                                                         ": it is a symbolic link, which is never written through. "
                                                         "The package was left as it was.",
                                                     platform::MB_ICONERROR}}));
    EXPECT_EQ(Files(), (std::set<std::string>{"real.package", "link.package"}));
    EXPECT_EQ(ReadWholeFile(path), before);
}

TEST_F(FixClstTest, EveryOldDirectoryIsReplacedInOneRewrite)
{
    // Neither record is right for Mixed: the first names an item stored plain, the second an item
    // that is not there. If either survives the rebuild, DirectoriesTellTheTruth fails.
    const std::vector<ClstEntry> wrong = {{kSTR, 0x7F000001, 0x80, 0, 30}, {0x1, 0x2, 0x3, 0, 4}};
    struct Case {
        const char* name;
        PackageBuilder builder;
    };
    // An item follows the old directory, so removing the directory has to move that item and
    // correct its offset. The directory's group is not the usual one, which shows that old ones
    // are found by type.
    PackageBuilder otherGroup = Mixed(2);
    otherGroup.Add(clst::kType, 0x1234, 0x5678, DirectoryBytes(wrong, 20)).Add(kSTR, 0x7F000001, 0x82, Count(8));
    PackageBuilder two = Mixed(2);
    // Readers may take either directory, so the earlier one must not stay beside the new one.
    two.Add(clst::kType, clst::kGroup, clst::kInstance, DirectoryBytes(wrong, 20))
        .Add(kSTR, 0x7F000001, 0x82, Count(8))
        .Add(clst::kType, clst::kGroup, clst::kInstance, DirectoryBytes(MixedEntries(true), 20));
    // In the second case the last directory is already correct. The rebuild must still write,
    // because the wrong one before it has to go.
    const Case cases[] = {{"an old directory of another group in the middle", otherGroup},
                          {"two old directories", two}};
    for (const auto& c : cases) {
        const std::string path = Write(c.builder, "old.package");
        const FileView old(path);
        int rewrites = 0;
        // The hook gets the number of bytes written so far, so a call with 0 marks the start of a
        // file. Counting those calls gives the number of files written.
        PackageRewriter::SetFaultHookForTests([&rewrites](std::uint64_t written) {
            rewrites += written == 0 ? 1 : 0;
            return true;
        });

        EXPECT_EQ(PackFileHelper::FixClst(path, false), 3u) << c.name;

        // The hook holds a reference to the local counter, so it is cleared before the counter
        // goes out of scope.
        PackageRewriter::SetFaultHookForTests({});
        EXPECT_EQ(rewrites, 2) << c.name << ": the backup copy, then the package once";

        const FileView now(path);
        ASSERT_EQ(now.Directories().size(), 1u) << c.name;
        EXPECT_EQ(now.entries.back().type, clst::kType) << c.name;
        EXPECT_EQ(now.entries.back().group, clst::kGroup) << c.name;
        EXPECT_EQ(now.entries.back().instance, clst::kInstance) << c.name;
        EXPECT_TRUE(DirectoriesTellTheTruth(now)) << c.name;
        EXPECT_EQ(KeptItems(now), KeptItems(old)) << c.name;
        // The old directories' bytes left the file with them.
        std::uint64_t kept = 0;
        for (const auto& e : now.Others())
            kept += e.size;
        // The header takes 96 bytes, then come the kept items and the 60 bytes of the new
        // directory. Any leftover of an old directory or any gap would push the index further
        // back.
        EXPECT_EQ(now.indexOffset, 96 + kept + 60) << c.name;
        fs::remove(path);
        for (const auto& name : Files())
            fs::remove(PathOf(name));
    }
    EXPECT_TRUE(port.Boxes().empty());
}

TEST_F(FixClstTest, WithoutCompressedItemsOnlyADirectoryThatListsItemsChanges)
{
    struct Case {
        const char* name;
        PackageBuilder builder;
        bool changed;
    };
    // Two plain items and no directory. Each case adds its own directory to a fresh copy, so the
    // directory is all that differs between them.
    const auto plain = [] {
        PackageBuilder builder;
        builder.Add(kSTR, 0x7F000001, 0x80, Count(30)).Add(kBHAV, 0x7F000001, 0x1001, Count(50));
        return builder;
    };
    PackageBuilder stale = plain();
    stale.Add(clst::kType, clst::kGroup, clst::kInstance, DirectoryBytes({{kBHAV, 0x7F000001, 0x1001, 0, 50}}, 20));
    // Index minor version 1 goes with records of 16 bytes, without an instance-high. Read as
    // 20-byte records, this directory would be shorter than one record and would wrongly count as
    // naming nothing.
    PackageBuilder staleShort = plain();
    staleShort.IndexMinorVersion(1).Add(clst::kType, clst::kGroup, clst::kInstance,
                                        DirectoryBytes({{kBHAV, 0x7F000001, 0x1001, 0, 50}}, 16));
    // 19 bytes are one short of a record, so the directory names no item. As it makes no false
    // claim, it is left in place and the file is not rewritten.
    PackageBuilder fragment = plain();
    fragment.Add(clst::kType, clst::kGroup, clst::kInstance, Count(19));
    const Case cases[] = {
        {"a directory naming an item stored plain is removed", stale, true},
        {"so is one of 16-byte records", staleShort, true},
        {"no directory: nothing to do", plain(), false},
        {"a directory shorter than a record names nothing", fragment, false},
    };
    for (const auto& c : cases) {
        const std::string path = Write(c.builder, "plain.package");
        const Bytes before = ReadWholeFile(path);
        const FileView old(path);

        // The result is 0 even where a directory was removed, since it counts the items listed and
        // not the rewrites. Only the file shows whether something changed.
        EXPECT_EQ(PackFileHelper::FixClst(path, true), 0u) << c.name;

        const FileView now(path);
        if (c.changed) {
            EXPECT_TRUE(now.Directories().empty()) << c.name;
            EXPECT_EQ(KeptItems(now), KeptItems(old)) << c.name;
            EXPECT_EQ(Backup("plain.package"), before) << c.name;
        } else {
            EXPECT_EQ(now.file, before) << c.name;
            EXPECT_EQ(Files(), std::set<std::string>{"plain.package"}) << c.name << ": no backup";
        }
        for (const auto& name : Files())
            fs::remove(PathOf(name));
    }
    EXPECT_TRUE(port.Boxes().empty()) << "no count to tell, even when asked to";
}

TEST_F(FixClstTest, AFileThatIsNoPackageIsLeftAlone)
{
    const std::string text = PathOf("notes.package");
    // The file is built like a package except for its identifier, so it is the identifier that has
    // to make the rebuild refuse it.
    ASSERT_TRUE(PackageBuilder().Identifier("TEXT").Add(kSTR, 1, 2, Count(30)).WriteTo(text));
    const Bytes before = ReadWholeFile(text);
    EXPECT_EQ(PackFileHelper::FixClst(PathOf("missing.package"), true), 0u);
    EXPECT_EQ(PackFileHelper::FixClst(text, true), 0u);
    EXPECT_EQ(ReadWholeFile(text), before);
    EXPECT_EQ(Files(), std::set<std::string>{"notes.package"});
    // Boxes that report an error are allowed here. What must not appear is the text that claims
    // items were found and added.
    for (const auto& box : port.Boxes())
        EXPECT_EQ(box.text.find("Found"), std::string::npos) << box.text;
}

TEST_F(FixClstTest, AFailedRewriteIsReportedAndCountsNothing)
{
    const std::string path = Write(Mixed(2), "full.package");
    const Bytes before = ReadWholeFile(path);
    // The hook lets a write begin and fails it once 100 bytes are out, so it stops with a file
    // partly written. The package must still be the old one, which means the new bytes may not go
    // straight into it.
    PackageRewriter::SetFaultHookForTests([](std::uint64_t written) { return written < 100; });

    EXPECT_EQ(PackFileHelper::FixClst(path, true), 0u);

    EXPECT_EQ(ReadWholeFile(path), before);
    ASSERT_EQ(port.Boxes().size(), 1u) << "the failure, and no count";
    EXPECT_EQ(port.Boxes()[0].type, platform::MB_ICONERROR);
    EXPECT_NE(port.Boxes()[0].text.find("full.package"), std::string::npos) << port.Boxes()[0].text;
}

// A rebuild the file needed and did not get ends with the status line saying so, whatever
// stopped it: a write that failed part way, or another program's change met at the replace. A
// rebuild written says nothing of the kind.
TEST_F(FixClstTest, ARebuildNotWrittenSaysSoOnTheStatusLine)
{
    // The status line belongs to the main frame, so a recording target is registered in its place
    // to catch the text posted there.
    const auto frame = std::make_shared<testsupport::RecordingTarget>();
    CUtil::RegisterWnd(platform::IDW_MAIN_FRAME, frame);
    // A hook left null takes no part. A case has a fault that stops the writing, a change made by
    // someone else just before the replace, or neither.
    struct Case {
        const char* what;
        bool written;
        PackageRewriter::FaultHook fault;
        PackageRewriter::ReplaceHook replace;
    };
    const Case cases[] = {
        {"the write fails part way", false, [](std::uint64_t written) { return written < 100; }, nullptr},
        {"another program changes the file just before the replace", false, nullptr,
         [](const std::string& path) {
             // The hook is also called for the backup, whose name ends differently. Only the
             // package itself may be changed here.
             if (!path.ends_with("/status.package"))
                 return true; // the backup beside it
             Bytes theirs = ReadWholeFile(path);
             // The header ends at 96, so byte 100 is the fifth byte of the first item. The
             // exclusive or with a value other than zero is sure to change it.
             theirs[100] ^= 0x5A; // inside the first item's bytes, which the rebuild copies
             // Opening for both reading and writing does not cut the file, so its length stays the
             // same and only the content differs. A check by size alone would not notice the
             // change.
             std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
             file.write(reinterpret_cast<const char*>(theirs.data()), static_cast<std::streamsize>(theirs.size()));
             // The hook itself lets the replace go on, so it must be the rewriter that finds the
             // change and gives up.
             return true;
         }},
        {"nothing stops it", true, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = Write(Mixed(2), "status.package");
        PackageRewriter::SetFaultHookForTests(c.fault);
        PackageRewriter::SetReplaceHookForTests(c.replace);
        // The frame collects the lines of every case, so each case compares with the count it
        // started from.
        const std::size_t before = frame->PostedTexts(platform::UWM_STATUS_TEXT).size();
        PackFileHelper::FixClst(path, true);
        PackageRewriter::SetFaultHookForTests(nullptr);
        PackageRewriter::SetReplaceHookForTests(nullptr);
        const auto lines = frame->PostedTexts(platform::UWM_STATUS_TEXT);
        if (c.written) {
            EXPECT_EQ(lines.size(), before);
            EXPECT_EQ(FileView(path).Directories().size(), 1u);
        } else {
            ASSERT_EQ(lines.size(), before + 1);
            EXPECT_EQ(lines.back(), "Nothing was written.");
            // Mixed has no directory, so finding none proves that the rebuild did not reach the
            // file, also where the bytes were changed by the other writer.
            EXPECT_EQ(FileView(path).Directories().size(), 0u) << "the file as it was or as they left it";
        }
        for (const auto& name : Files())
            fs::remove(PathOf(name));
    }
    // The registration outlives the test, so the recording frame is taken out again and later
    // tests do not post to it.
    CUtil::RegisterWnd(platform::IDW_MAIN_FRAME, nullptr);
}

TEST_F(FixClstTest, TheCorpusDirectoriesReadBackAsTwentyByteRecords)
{
    // The corpus is optional. One of its files stands for all three, so a missing set skips the
    // test and does not fail it.
    if (!testsupport::CorpusPath("index71-compressed.package"))
        GTEST_SKIP() << "MORVEK_CORPUS is not set";
    struct Case {
        const char* name;
        // The number of items the directory names, and the size of its records as the corpus file
        // stores them. The size is needed to read the old directory, since the index decides
        // between 16 and 20 bytes.
        std::uint32_t count, oldRecordSize;
        // Its directory lists its compressed items as the rebuild would: nothing to write.
        bool listedAlready = false;
    };
    const Case cases[] = {
        {"index71-compressed.package", 7, 16},
        {"index72-compressed.package", 1, 20},
        {"labels-private.package", 20817, 20, true},
    };
    for (const auto& c : cases) {
        const std::string path = CopyCorpus(c.name);
        const FileView old(path);
        ASSERT_EQ(old.Directories().size(), 1u) << c.name;
        // A directory that is already right returns 0 and leaves the file byte for byte, so the
        // checks of a written one do not apply.
        if (c.listedAlready) {
            EXPECT_EQ(PackFileHelper::FixClst(path, false), 0u) << c.name;
            EXPECT_EQ(ReadWholeFile(path), old.file) << c.name;
            continue;
        }

        EXPECT_EQ(PackFileHelper::FixClst(path, false), c.count) << c.name;

        const FileView now(path);
        EXPECT_EQ(now.minor, 2u) << c.name;
        ASSERT_EQ(now.Directories().size(), 1u) << c.name;
        // Each directory is read with its own record size and the contents are compared. For the
        // first file 7 records of 16 bytes become 7 of 20, so the bytes differ while the entries
        // must not.
        EXPECT_EQ(ReadDirectory(now.Stored(now.Directories()[0]), 20),
                  ReadDirectory(old.Stored(old.Directories()[0]), c.oldRecordSize))
            << c.name;
        EXPECT_EQ(now.Stored(now.Directories()[0]).size(), 20u * c.count) << c.name;
        EXPECT_EQ(KeptItems(now), KeptItems(old)) << c.name;
    }
}

// A package of every layout of directories the rebuild meets, made the same way each time:
// items compressed and plain with repeated keys, directories between them (of the CLST group
// and of others, of whole records and with stray bytes, empty ones), gaps, then entries that
// name bytes already named: directories twice over, a directory inside an item and one across
// two directories, one ending the data, items inside directories; the index in another order
// than the bytes.
Bytes DirectoryLayouts(std::uint32_t minor, std::uint32_t seed, bool withCompressed)
{
    // The standard fixes the sequence of mt19937, and pick takes a plain remainder instead of a
    // library distribution, whose results may differ between implementations. The digests in the
    // next test depend on these draws: adding, removing or moving one changes all that follows.
    std::mt19937 random(seed);
    auto pick = [&random](std::uint32_t n) { return static_cast<std::uint32_t>(random() % n); };
    const std::uint32_t recordSize = minor >= 2 ? 20 : 16;
    const std::uint32_t types[] = {kBHAV, kTPRP, kOBJD, kSTR};
    std::vector<ClstEntry> keys;
    auto key = [&] {
        // About one call in three repeats an earlier key, so several entries share a key and the
        // rebuild cannot rely on keys being unique. While the list is empty the test stops before
        // pick, which would otherwise divide by zero when choosing from it.
        if (!keys.empty() && pick(3) == 0)
            return keys[pick(static_cast<std::uint32_t>(keys.size()))];
        const ClstEntry k{types[pick(4)], 0x7F000000u + pick(3), 0x1000u + pick(40), minor >= 2 ? pick(3) : 0u, 0};
        keys.push_back(k);
        return k;
    };
    PackageBuilder builder;
    builder.IndexMinorVersion(minor);
    std::vector<std::size_t> directories, items; // their places among the entries
    // Counts the entries made so far, which is also the place of the next one in
    // builder.Entries(). It has to grow with each Add and stay as it is for a gap, or the places
    // kept in directories and items would point at the wrong entries.
    std::size_t entries = 0;
    for (int region = 0; region < 240; ++region) {
        // With 5 as the bound the default branch cannot be reached, so such a package holds no
        // compressed item and the rebuild has to remove directories without writing a new one.
        switch (pick(withCompressed ? 6 : 5)) {
        case 0: {
            std::vector<ClstEntry> named;
            for (std::uint32_t n = 1 + pick(4); n > 0; --n) {
                ClstEntry e = key();
                e.unpackedSize = 10 + pick(90);
                named.push_back(e);
            }
            // One to four records with sizes from 10 to 99. They are made up without regard to
            // what the package stores, so these old directories are mostly wrong.
            Bytes bytes = DirectoryBytes(named, recordSize);
            if (pick(4) == 0)
                bytes.resize(bytes.size() + 1 + pick(recordSize - 1), 0xEE);
            // The stray bytes added above number from 1 to one less than a record, so they never
            // form a whole one. About one directory in four also gets another group, to be found
            // by its type.
            builder.Add(clst::kType, pick(4) == 0 ? 0x1234u : clst::kGroup, clst::kInstance, bytes);
            directories.push_back(entries++);
            break;
        }
        case 1:
            builder.Add(clst::kType, clst::kGroup, clst::kInstance, {});
            // An empty directory is counted as an entry but not kept in the list, because the
            // overlapping entries below need a directory that has bytes.
            ++entries;
            break;
        case 2: {
            const ClstEntry k = key();
            builder.Add(k.type, k.group, k.instance, Count(1 + pick(40), static_cast<std::uint8_t>(pick(256))),
                        k.instanceHigh);
            items.push_back(entries++);
            break;
        }
        case 3:
            builder.AddGap(pick(16), 0xAB);
            break;
        case 4:
            // Plain bytes that begin as compressed ones would, but whose length word is wrong.
            builder.Add(kSTR, 0x7F000001, 0x2000 + pick(8), {5, 0, 0, 0, 0x10, 0xFB, 0, 0, 9, 1, 2, 3});
            items.push_back(entries++);
            break;
        default: {
            const ClstEntry k = key();
            builder.AddCompressed(k.type, k.group, k.instance,
                                  Count(20 + pick(60), static_cast<std::uint8_t>(pick(256))), k.instanceHigh);
            items.push_back(entries++);
            break;
        }
        }
    }
    // A copy taken before the extra entries are added, so each of those is laid over original
    // bytes and not over another extra. The end of the data stays where it is, since the extras
    // bring no bytes of their own.
    const std::vector<testsupport::BuiltEntry> placed = builder.Entries();
    const std::uint32_t dataEnd = builder.IndexStart();
    // Both lists must hold something, because pick with 0 would divide by zero. The 40 rounds go
    // through the six kinds in turn, so the first four kinds occur seven times and the last two
    // six times.
    for (int extra = 0; extra < 40 && !directories.empty() && !items.empty(); ++extra) {
        const auto& d = placed[directories[pick(static_cast<std::uint32_t>(directories.size()))]];
        const auto& d2 = placed[directories[pick(static_cast<std::uint32_t>(directories.size()))]];
        const auto& item = placed[items[pick(static_cast<std::uint32_t>(items.size()))]];
        switch (extra % 6) {
        case 0:
            builder.AddEntryOnly(clst::kType, clst::kGroup, clst::kInstance, d.offset, d.size);
            break;
        case 1:
            // Covers the second half of an item and, when its size is even, one byte more. An item
            // of 12 bytes at 100 gives 7 bytes from 106, which end at 113, one past the item.
            builder.AddEntryOnly(clst::kType, clst::kGroup, clst::kInstance, item.offset + item.size / 2,
                                 item.size / 2 + 1);
            break;
        case 2: {
            // Starts 3 bytes into the earlier directory and runs to the further end of the two, so
            // all items lying between them are covered by this directory as well.
            const std::uint32_t from = std::min(d.offset, d2.offset) + 3;
            const std::uint32_t to = std::max(d.offset + d.size, d2.offset + d2.size);
            builder.AddEntryOnly(clst::kType, clst::kGroup, clst::kInstance, from, to > from ? to - from : 1);
            break;
        }
        case 3:
            builder.AddEntryOnly(clst::kType, clst::kGroup, clst::kInstance, dataEnd - 4, 4);
            break;
        case 4:
            // An item without bytes placed anywhere in a directory, both ends included. It has
            // nothing to copy, but its offset still points into bytes that the rebuild cuts out.
            builder.AddEntryOnly(kGLOB, 0x7F000001, 0x3000 + pick(4), d.offset + pick(d.size + 1), 0);
            break;
        default:
            // Bytes of a directory that an ordinary item also claims, so cutting a directory by
            // its whole range would take this item's data with it.
            builder.AddEntryOnly(kSTR, 0x7F000001, 0x3100 + pick(4), d.offset + 1, d.size > 2 ? 2u : 1u);
            break;
        }
    }
    Bytes image = builder.Build();
    const std::uint32_t entrySize = minor >= 2 ? 24 : 20;
    const std::size_t count = builder.Entries().size();
    std::vector<std::size_t> order(count);
    for (std::size_t i = 0; i < count; ++i)
        order[i] = i;
    // The shuffle is written out because the standard does not fix how std::shuffle uses its
    // generator. Each step swaps the last open place with a random one up to it.
    for (std::size_t i = count; i > 1; --i)
        std::swap(order[i - 1], order[pick(static_cast<std::uint32_t>(i))]);
    // The entries are read from this copy. Moving them within one buffer would overwrite some that
    // are still to be read.
    const Bytes built = image;
    for (std::size_t i = 0; i < count; ++i)
        std::copy_n(built.begin() + builder.IndexStart() + order[i] * entrySize, entrySize,
                    image.begin() + builder.IndexStart() + i * entrySize);
    return image;
}

// The rebuilt files' sizes and digests are the ones the rebuild has always written: a faster
// rebuild must write them byte for byte.
TEST_F(FixClstTest, EveryLayoutOfDirectoriesIsRewrittenToTheseExactBytes)
{
    struct Case {
        std::uint32_t minor, seed;
        bool withCompressed;
        std::uint32_t count;
        std::size_t size;
        std::uint64_t digest;
    };
    // The first five have compressed items and end with a directory. The last two have none, so
    // the count is 0 and the file only loses its directories. Both index versions occur in each
    // group.
    const Case cases[] = {
        {2, 1, true, 43, 8729, 0x11CAA9B084C15199ull},
        {2, 2, true, 39, 8078, 0xD3CB1D23348E6817ull},
        {2, 3, true, 32, 8047, 0x530B0202B574E185ull},
        {1, 4, true, 45, 8980, 0xBBD31F2575AF461Dull},
        {1, 5, true, 53, 9022, 0x1D9DD454F09DCE07ull},
        {2, 6, false, 0, 4633, 0x187A82762DA110B2ull},
        {1, 7, false, 0, 4904, 0x5BD2184B8ED72997ull},
    };
    for (const Case& c : cases) {
        const std::string name = "minor " + std::to_string(c.minor) + ", seed " + std::to_string(c.seed);
        const std::string path = PathOf("layouts.package");
        {
            const Bytes image = DirectoryLayouts(c.minor, c.seed, c.withCompressed);
            // The stream lives in a block of its own so that it is closed and flushed before the
            // rebuild opens the file.
            std::ofstream out(path, std::ios::binary);
            out.write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));
        }
        const std::uint32_t count = PackFileHelper::FixClst(path, false);
        EXPECT_EQ(count, c.count) << name;
        const Bytes written = ReadWholeFile(path);
        EXPECT_EQ(written.size(), c.size) << name;
        // The size is checked before the digest because it says more when it fails: a different
        // length points to data kept or cut, while equal lengths with another digest point to
        // order or content.
        EXPECT_EQ(Fnv1a(written), c.digest) << name;
        for (const auto& file : Files())
            fs::remove(PathOf(file));
    }
    EXPECT_TRUE(port.Boxes().empty());
}

// ---- the whole-package writer runs the rebuild ----

TEST_F(FixClstTest, AWrittenPackageGetsTheDirectoryOfWhatItReallyStores)
{
    // Without this PackFile has no rebuilder to call when it writes a package. The fixture's
    // resetHooks takes it out again.
    InstallClstRebuilder();
    for (const bool unpack : {true, false}) {
        const std::string name = unpack ? "items written unpacked" : "items written as stored";
        PackageBuilder builder = Mixed(2);
        // The source directory is correct for the items as stored. Written unpacked, the same
        // directory would be false in every record, so copying it over would fail one of the two
        // passes.
        builder.Add(clst::kType, clst::kGroup, clst::kInstance, DirectoryBytes(MixedEntries(true), 20));
        const std::string path = Write(builder, "source.package");
        const std::string target = PathOf(unpack ? "unpacked.package" : "stored.package");
        PackFile package;
        package.DisableProgress();
        if (!unpack)
            package.DisableUnpack();
        ASSERT_TRUE(package.OpenPackage(path, false));
        // Seven rows: the six items of Mixed and the directory.
        ASSERT_EQ(package.LoadAllItems(0, 0, 0, 0, false), 7);

        EXPECT_EQ(PackFile::WritePackage(nullptr, package, false, target), target) << name;

        const FileView now(target);
        EXPECT_TRUE(DirectoriesTellTheTruth(now)) << name;
        // Unpacked output has no compressed item and so no directory. Output as stored keeps the
        // three blocks and gets one directory that names them.
        EXPECT_EQ(now.Directories().size(), unpack ? 0u : 1u) << name;
        EXPECT_EQ(now.Compressed().size(), unpack ? 0u : 3u) << name;
    }
}

// The directory a rebuild writes is stored as every item is. Here its first record's type is
// the directory's length and its group begins 0x10 0xFB, so the records begin as a compressed
// block does: stored as they are, a reader would decode them into other bytes.
TEST_F(FixClstTest, ARebuiltDirectoryThatBeginsAsABlockDoesReadsBackAsItsRecords)
{
    InstallClstRebuilder();
    // Written low byte first, the type gives the bytes 20, 0, 0, 0, which equal the length of a
    // directory with one record, and the group gives 0x10, 0xFB, 0x00, 0x7F. Together they look
    // like a block's length word and signature.
    const std::uint32_t type = 20, group = 0x7F00FB10;
    const Bytes records = DirectoryBytes({{type, group, 0x1, 0, 64}}, 20);
    // Guards the setup: if the records no longer looked like a block, the checks below would pass
    // without testing anything.
    ASSERT_TRUE(testsupport::LooksCompressed(records));
    PackageBuilder builder;
    builder.IndexMinorVersion(2).AddCompressed(type, group, 0x1, Count(64, 9)).Add(kSTR, 0x7F000001, 0x80, Count(30));
    struct Case {
        const char* name;
        // Returns the path because the two ways differ in where the result goes: the rebuild
        // changes the package in place, the whole write makes a new file.
        std::function<std::string(const std::string& path)> write; // the file written
    };
    const Case cases[] = {
        {"Fix CLST",
         [](const std::string& path) {
             EXPECT_EQ(PackFileHelper::FixClst(path, false), 1u);
             return path;
         }},
        {"a whole write of the package read without unpacking",
         [this](const std::string& path) {
             PackFile package;
             package.DisableProgress();
             package.DisableUnpack();
             EXPECT_TRUE(package.OpenPackage(path, false));
             package.LoadAllItems(0, 0, 0, 0, false);
             const std::string target = PathOf("whole.package");
             EXPECT_EQ(PackFile::WritePackage(nullptr, package, false, target), target);
             return target;
         }},
    };
    for (const Case& c : cases) {
        const std::string written = c.write(Write(builder, "directory.package"));
        std::vector<Bytes> directories;
        // Reads every item the way a reader does, decoding what looks compressed. A directory
        // stored as bare records would be decoded here and come back as other bytes or as none.
        for (const auto& item : testsupport::ReadBackAll(testsupport::PackageView(written))) {
            if (item.entry.type == clst::kType)
                directories.push_back(item.bytes.value_or(Bytes{}));
            else if (item.entry.type == type) {
                // The item's bytes are optional, and an item that could not be decoded compares
                // unequal, so a failed read is caught as well as a wrong one.
                EXPECT_EQ(item.bytes, Count(64, 9)) << c.name;
            }
        }
        EXPECT_EQ(directories, std::vector<Bytes>{records}) << c.name;
        // PackFile has to manage the same file itself, so both the tests' reader and the program's
        // own are tried.
        PackFile reader;
        reader.DisableProgress();
        ASSERT_TRUE(reader.OpenPackage(written, false)) << c.name;
        reader.LoadAllItems(0, 0, 0, 0, false);
        EXPECT_TRUE(reader.IsLoadComplete()) << c.name;
    }
}

// ---- the in-place writers keep the directory in step ----

// Three compressed items and a directory that names them, between plain items.
PackageBuilder InStep(std::uint32_t minor)
{
    // Six items, with the directory at row 3 and the OBJD and GLOB items after it. When the
    // directory grows or shrinks, the offsets of those two change, which the in-place tests depend
    // on.
    PackageBuilder builder;
    builder.IndexMinorVersion(minor)
        .AddCompressed(kBHAV, 0x7FD46CD0, 0x100, Count(100))
        .Add(kSTR, 0x7F000001, 0x80, Count(30))
        .AddCompressed(kTPRP, 0xFFFFFFFF, 0x1001, Count(64, 9))
        .Add(clst::kType, clst::kGroup, clst::kInstance,
             DirectoryBytes({{kBHAV, 0x7FD46CD0, 0x100, 0, 100},
                             {kTPRP, 0xFFFFFFFF, 0x1001, 0, 64},
                             {kOBJD, 0x7F000001, 0x41A7, 0, 40}},
                            minor >= 2 ? 20 : 16))
        .AddCompressed(kOBJD, 0x7F000001, 0x41A7, Count(40, 3))
        .Add(kGLOB, 0x7F000001, 0x1, Count(12));
    return builder;
}

// The place of the directory in InStep, as rows are loaded in index order. Adding an item before
// it there means changing this number and the row numbers used in the cases.
constexpr int kDirectoryRow = 3;

// A copy of a row, as the frame's current item is, that knows its row.
PackItem CopyOfRow(const PackFile& package, int row)
{
    PackItem copy;
    copy.CopyFrom(*package.GetItemAt(row));
    // The row ties the copy to the list entry it was taken from, as the writers are handed a
    // separate object and not the row itself.
    copy.SetRow(row);
    return copy;
}

TEST_F(FixClstTest, InPlaceWritesLeaveNoDirectoryNamingAPlainItem)
{
    struct Case {
        const char* name;
        std::function<void(PackFile&)> edit;
        // The types are in the order of the records, so this also checks where a new record is put
        // and not only which ones exist.
        std::vector<std::uint32_t> named; // the types the directory names afterwards
        bool directoryRowTrashed;
    };
    const Bytes packed = testsupport::RefPackWriter::LiteralsOnly(Count(80, 7)).Block();
    const Case cases[] = {
        {"an unpacked item saved in place is stored plain, and can be saved again",
         [](PackFile& p) {
             // Its bytes lie after the directory, which shrinks under it.
             PackItem current = CopyOfRow(p, 4);
             ASSERT_TRUE(p.SaveItemInPlace(current, true));
             // Changing a byte gives the second save something new to write. That save can only
             // succeed if the first one moved the copy's offset along with the directory that
             // shrank before it.
             current.GetMutableData()[0] ^= 0xFF;
             ASSERT_TRUE(p.SaveItemInPlace(current, true));
         },
         {kBHAV, kTPRP}, false},
        {"a plain item saved in place changes nothing",
         [](PackFile& p) {
             PackItem copy = CopyOfRow(p, 1);
             ASSERT_TRUE(p.SaveItemInPlace(copy, true));
         },
         {kBHAV, kTPRP, kOBJD}, false},
        {"deleted to the trash can, then restored unpacked",
         [](PackFile& p) {
             PackItem& row = *p.GetItemAt(2);
             // The mark is set before the copy is made, so the item passed to the delete carries
             // it too. The restore then works on the row itself.
             row.SetTrashed(true);
             PackItem copy;
             copy.CopyFrom(row);
             ASSERT_TRUE(p.DeleteItemFromFile(copy));
             ASSERT_TRUE(p.RestoreItem(row));
         },
         {kBHAV, kOBJD}, false},
        {"a compressed item appended is named with its unpacked size",
         [&packed](PackFile& p) {
             PackItem item;
             tagBASICITEMSTRUCT entry{kBHAV, 0x7F000001, 0x1002, 0, 0, 0};
             item.SetFromEntry(entry);
             // The block is handed over as it is together with 80, the size before packing, which
             // is what the directory has to record.
             item.TakePackedData(packed, 80);
             ASSERT_TRUE(p.AppendItemAndRow(item));
             // The new record makes the directory longer by 20 bytes, which pushes the appended
             // item back. Its offset has to be corrected after it was written for this check to
             // pass.
             EXPECT_TRUE(p.VerifyItemEntry(item)) << "the directory grew under it";
         },
         {kBHAV, kTPRP, kOBJD, kBHAV}, false},
        {"when no item is compressed any more the directory goes",
         [](PackFile& p) {
             // The three compressed items are unpacked one save at a time. The directory loses a
             // record with each of the first two and goes with the third, so later saves work on
             // offsets that earlier ones moved.
             for (const int row : {0, 2, 4}) {
                 PackItem copy = CopyOfRow(p, row);
                 ASSERT_TRUE(p.SaveItemInPlace(copy, true));
             }
         },
         {}, true},
    };
    InstallClstRebuilder();
    for (const std::uint32_t minor : {1u, 2u}) {
        for (const auto& c : cases) {
            const std::string name = std::string(c.name) + ", index minor version " + std::to_string(minor);
            const std::string path = Write(InStep(minor), "instep.package");
            PackFile package;
            package.DisableProgress();
            ASSERT_TRUE(package.OpenPackage(path, false));
            ASSERT_EQ(package.LoadAllItems(0, 0, 0, 0, false), 6);
            // The pointer is taken before the edit and compared afterwards. Others may hold a
            // pointer to a row, so the directory must be updated in its object and not replaced by
            // a new one.
            const PackItem* directoryRow = package.GetItemAt(kDirectoryRow);

            c.edit(package);

            const FileView now(path);
            // A package with version 1 entries comes out with version 2 after any of these edits,
            // and its directory then has records of 20 bytes, which is why it is read with that
            // size below.
            EXPECT_EQ(now.minor, 2u) << name;
            EXPECT_TRUE(DirectoriesTellTheTruth(now)) << name;
            std::vector<std::uint32_t> named;
            for (const auto& d : now.Directories())
                for (const auto& e : ReadDirectory(now.Stored(d), 20))
                    named.push_back(e.type);
            EXPECT_EQ(named, c.named) << name;
            // The directory's row is the same object, holding what the file holds.
            ASSERT_EQ(package.GetItemAt(kDirectoryRow), directoryRow) << name;
            EXPECT_EQ(directoryRow->IsTrashed(), c.directoryRowTrashed) << name;
            if (!c.directoryRowTrashed) {
                // The row in memory must match the file. If only the file were updated, a later
                // save of this row would bring the old directory back.
                EXPECT_EQ(Bytes(directoryRow->GetData().begin(), directoryRow->GetData().end()),
                          now.Stored(now.Directories().at(0)))
                    << name;
            }
            // The rows follow the file: each can still be written in place.
            for (int row = 0; row < package.GetRowCount(); ++row) {
                // A trashed row has no entry in the file to be checked against.
                if (!package.GetItemAt(row)->IsTrashed()) {
                    EXPECT_TRUE(package.VerifyItemEntry(*package.GetItemAt(row))) << name << ": row " << row;
                }
            }
            for (const auto& file : Files())
                fs::remove(PathOf(file));
        }
    }
    EXPECT_TRUE(port.Boxes().empty()) << port.Boxes().front().text;
}

TEST_F(FixClstTest, InPlaceWritesMakeNoDirectoryWhereThereWasNone)
{
    InstallClstRebuilder();
    PackageBuilder builder;
    builder.IndexMinorVersion(1).AddCompressed(kBHAV, 1, 2, Count(50)).Add(kSTR, 1, 3, Count(20));
    const std::string path = Write(builder);
    PackFile package;
    package.DisableProgress();
    ASSERT_TRUE(package.OpenPackage(path, false));
    ASSERT_EQ(package.LoadAllItems(0, 0, 0, 0, false), 2);
    // Row 1 is the plain item. Saving it gives the package a full rewrite while the compressed
    // item at row 0 stays packed and unlisted.
    PackItem copy = CopyOfRow(package, 1);
    ASSERT_TRUE(package.SaveItemInPlace(copy, true));
    const FileView now(path);
    EXPECT_TRUE(now.Directories().empty());
    // One item is still compressed without a directory naming it. An in-place write only maintains
    // a directory that exists; making one is left to the rebuild.
    EXPECT_EQ(now.Compressed().size(), 1u);
    EXPECT_EQ(Files(), std::set<std::string>{"test.package"}) << "no backup either";
}

// One batch of every kind of edit beside three directories, with the index in another order
// than the bytes: the written file, entry by entry and byte by byte, and where every row
// says its item now lies. The figures are the rewrite's fixed result, whatever way the
// plan finds the edits of each entry.
TEST_F(FixClstTest, ABatchBesideSeveralDirectoriesWritesExactlyTheseBytes)
{
    InstallClstRebuilder();
    constexpr std::uint32_t G = 0x7F000001, kX = kOBJD;
    // X names an item this package does not hold. C2 has the key of C and is its new content with
    // 70 bytes instead of 50, and E is an item to be appended.
    const ClstEntry A{kBHAV, G, 0x1000, 0, 100}, B{kTPRP, G, 0x1001, 0, 64}, C{kBHAV, G, 0x1002, 0, 50},
        X{kX, G, 0x41A7, 0, 40}, C2{kBHAV, G, 0x1002, 0, 70}, E{kBHAV, G, 0x1003, 0, 40};
    const Bytes packedA = testsupport::RefPackWriter::LiteralsOnly(Count(100, 2)).Block();
    const Bytes packedC2 = testsupport::RefPackWriter::LiteralsOnly(Count(70, 0x70)).Block();
    const Bytes packedE = testsupport::RefPackWriter::LiteralsOnly(Count(40, 0x80)).Block();
    // The bytes in this order; the index names them in kIndexOrder.
    PackageBuilder builder;
    builder.IndexMinorVersion(2)
        .Dates(0x11223344, 0x55667788)
        .Add(kSTR, G, 0x80, Count(30, 1))                                  // 0 P1
        .Add(kBHAV, G, 0x1000, packedA)                                    // 1 A
        .Add(clst::kType, clst::kGroup, clst::kInstance, DirectoryBytes({A, B, C, X}, 20)) // 2 D1
        .AddCompressed(kTPRP, G, 0x1001, Count(64, 3))                     // 3 B
        .Add(kOBJD, G, 0x50, Count(20, 4))                                 // 4 P2
        .Add(clst::kType, clst::kGroup, clst::kInstance, DirectoryBytes({B}, 20))       // 5 D2
        .AddCompressed(kBHAV, G, 0x1002, Count(50, 5))                     // 6 C
        .Add(clst::kType, clst::kGroup, clst::kInstance, DirectoryBytes({C, A}, 20));   // 7 D3
    // Place i of the index names item kIndexOrder[i] of the bytes, so the order is D2, C, P1, D1,
    // B, A, D3, P2. The offsets therefore jump back and forth, and rows, entries and data must not
    // be taken for one another.
    const std::size_t kIndexOrder[] = {5, 6, 0, 2, 3, 1, 7, 4};
    Bytes image = builder.Build();
    const Bytes built = image;
    for (std::size_t i = 0; i < 8; ++i)
        std::copy_n(built.begin() + builder.IndexStart() + kIndexOrder[i] * 24, 24,
                    image.begin() + builder.IndexStart() + i * 24);
    const std::string path = PathOf("batch.package");
    {
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));
    }

    PackFile package;
    package.DisableProgress();
    ASSERT_TRUE(package.OpenPackage(path, false));
    ASSERT_EQ(package.LoadAllItems(0, 0, 0, 0, false), 8);
    // Rows in index order: D2 C P1 D1 B A D3 P2.
    PackItem p1 = CopyOfRow(package, 2), c = CopyOfRow(package, 1);
    p1.SetData(Count(45, 0x60), p1.GetStoredSize());
    c.TakePackedData(packedC2, 70);
    PackItem e, p3;
    e.SetFromEntry({kBHAV, G, 0x1003, 0, 0, 0});
    e.TakePackedData(packedE, 40);
    p3.SetFromEntry({kSTR, G, 0x81, 0, 0, 0});
    p3.SetData(Count(10, 0x90), 10);
    // The three lists are the items to remove, to replace and to append. Row 4 is B, by the index
    // order above. All of it goes into one rewrite, so each offset has to allow for every edit
    // before it.
    ASSERT_TRUE(package.RewriteItems({package.GetItemAt(4)}, {&p1, &c}, {&e, &p3}));

    const auto a = static_cast<std::uint32_t>(packedA.size()), c2 = static_cast<std::uint32_t>(packedC2.size()),
               ee = static_cast<std::uint32_t>(packedE.size());
    // In all three directories B is gone, C has its new size in its old place or is added if it
    // was missing, and E comes last. A is not part of the batch, so D2 does not gain it, and X
    // stays in D1 for the same reason.
    const Bytes d1 = DirectoryBytes({A, C2, X, E}, 20), d2 = DirectoryBytes({C2, E}, 20),
                d3 = DirectoryBytes({C2, A, E}, 20);
    // Index order: B's entry gone, the appended ones last. Bytes: each edit where its item lay.
    const struct {
        std::uint32_t type, instance, offset;
        Bytes stored;
    } expected[] = {
        {clst::kType, clst::kInstance, 241 + a, d2},
        {kBHAV, 0x1002, 281 + a, packedC2},
        {kSTR, 0x80, 96, Count(45, 0x60)},
        {clst::kType, clst::kInstance, 141 + a, d1},
        {kBHAV, 0x1000, 141, packedA},
        {clst::kType, clst::kInstance, 281 + a + c2, d3},
        {kOBJD, 0x50, 221 + a, Count(20, 4)},
        {kBHAV, 0x1003, 341 + a + c2, packedE},
        {kSTR, 0x81, 341 + a + c2 + ee, Count(10, 0x90)},
    };
    const FileView now(path);
    // 351 is the sum of the fixed parts: 96 for the header, 45 for P1, 80, 40 and 60 for the
    // directories, 20 for P2 and 10 for the last item. The packed blocks are added by their real
    // lengths.
    const std::uint32_t indexOffset = 351 + a + c2 + ee;
    // Eight entries less the removed one, plus the two appended.
    EXPECT_EQ(now.count, 9u);
    EXPECT_EQ(now.indexOffset, indexOffset);
    EXPECT_EQ(now.file.size(), indexOffset + 9 * 24u);
    // The first 0x24 bytes of the header, which include the dates set above, are carried over. The
    // fields after them describe the index and have to change.
    EXPECT_TRUE(std::equal(built.begin(), built.begin() + 0x24, now.file.begin())) << "header before the index fields";
    ASSERT_EQ(now.entries.size(), std::size(expected));
    for (std::size_t i = 0; i < now.entries.size(); ++i) {
        const auto& got = now.entries[i];
        const auto& want = expected[i];
        const std::uint32_t group = want.type == clst::kType ? clst::kGroup : G;
        const auto size = static_cast<std::uint32_t>(want.stored.size());
        EXPECT_EQ(std::make_tuple(got.type, got.group, got.instance, got.instanceHigh, got.offset, got.size),
                  std::make_tuple(want.type, group, want.instance, 0u, want.offset, size))
            << "entry " << i;
        EXPECT_EQ(now.Stored(got), want.stored) << "entry " << i;
    }

    // Every row where the file now has its item; the directories' rows hold their new bytes.
    const struct {
        // B has no entry any more, so its row holds the place where it was cut out: 221 + a, where
        // P2 now begins, and index position 96, which A has taken. The other rows are 24 bytes
        // apart in the index.
        std::uint32_t offset, offsetInIndex;
    } rows[] = {{241 + a, 0},  {281 + a, 24},      {96, 48},          {141 + a, 72},
                {221 + a, 96}, {141, 96},         {281 + a + c2, 120}, {221 + a, 144}};
    for (int row = 0; row < 8; ++row) {
        const PackItem& item = *package.GetItemAt(row);
        EXPECT_EQ(item.GetOffset(), rows[row].offset) << "row " << row;
        EXPECT_EQ(item.GetOffsetInIndex(), rows[row].offsetInIndex) << "row " << row;
        // The batch removes B from the file but does not mark its row. Trashing a row is up to the
        // caller.
        EXPECT_FALSE(item.IsTrashed()) << "row " << row;
    }
    // Rows 0, 3 and 6 are the directories D2, D1 and D3. Their data was changed by the update and
    // not by the caller, so the rows have to be refreshed along with the file.
    EXPECT_EQ(Bytes(package.GetItemAt(0)->GetData().begin(), package.GetItemAt(0)->GetData().end()), d2);
    EXPECT_EQ(Bytes(package.GetItemAt(3)->GetData().begin(), package.GetItemAt(3)->GetData().end()), d1);
    EXPECT_EQ(Bytes(package.GetItemAt(6)->GetData().begin(), package.GetItemAt(6)->GetData().end()), d3);
    EXPECT_TRUE(port.Boxes().empty());
}

} // namespace
