// Every writer that keeps a dated backup of a package before it rewrites it, over targets it
// never writes: the write is refused with its message before any copy is made, so nothing is
// left behind and the package keeps every byte.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "core/writing/BackUpBeforeWrite.h"
#include "core/exchange/PackDumper.h"
#include "core/files/PackageRewriter.h"
#include "core/writing/PackageWriters.h"
#include "platform/MessageBox.h"
#include "tests/support/ClstBytes.h"
#include "tests/support/PackageBuilder.h"
#include "tests/support/ScriptedInteraction.h"
#include "tests/support/SmallDisk.h"
#include "tests/support/Corpus.h"
#include "tests/tools/FolderToolTest.h"
#include "tools/PackFileHelper.h"
#include "tools/ToolDNAFixer.h"

namespace {

namespace fs = std::filesystem;
using testsupport::PackageBuilder;
using testsupport::ShownBox;
using Bytes = std::vector<std::uint8_t>;

constexpr std::uint32_t kAged = 0xAC598EAC, kFacial = 0xCCCEF852, kSimGroup = 0x7FB6B7C1;

Bytes Filler(std::size_t size, std::uint8_t seed)
{
    Bytes b(size);
    for (std::size_t i = 0; i < size; ++i)
        b[i] = static_cast<std::uint8_t>(seed + i * 7);
    return b;
}

// A Sim's file that every one of these writers would rewrite: two Facial Structures (the DNA
// fixer), a compressed one that no directory lists (Fix CLST), and bytes after the index
// (check-and-fix).
PackageBuilder NeedsEveryFix()
{
    PackageBuilder p;
    p.IndexMinorVersion(2);
    p.Add(kAged, kSimGroup, 1, Filler(60, 2));
    p.Add(kFacial, kSimGroup, 3, Filler(200, 30));
    p.AddCompressed(kFacial, kSimGroup, 7, Filler(200, 70));
    p.AppendTrailing(Filler(16, 9));
    return p;
}

// The writers that back a package up before they rewrite it; each says whether it reported
// the package as not rewritten.
struct Writer {
    const char* name;
    std::function<bool(const std::string& path)> leftAsItWas;
};

// How each writer that keeps a backup is run on a package.
const std::map<PackageWriter, std::function<bool(const std::string& path)>>& BackupCalls()
{
    static const std::map<PackageWriter, std::function<bool(const std::string& path)>> calls = {
        // With a backup, as opening from the tree and the Tool frame run it.
        {PackageWriter::CheckAndFix,
         [](const std::string& path) {
             return (PackDumper().CheckAndFixPackage(path, true, false) & PACKFIX_NOT_FIXED) != 0;
         }},
        {PackageWriter::FixClst, [](const std::string& path) { return PackFileHelper::FixClst(path, true) == 0; }},
        {PackageWriter::DnaFixer,
         [](const std::string& path) {
             std::string line;
             return ToolDNAFixer::FixFile(path, 1, line) == ToolDNAFixer::FixOutcome::Failed;
         }},
    };
    return calls;
}

// Every writer the program lists as keeping a backup; one without a case here fails the test
// that walks them.
std::vector<Writer> BackupWriters()
{
    std::vector<Writer> writers;
    for (const PackageWriterKind& kind : PackageWriterKinds()) {
        if (!kind.keepsBackup)
            continue;
        const auto call = BackupCalls().find(kind.writer);
        if (call == BackupCalls().end()) {
            ADD_FAILURE() << "no case for " << kind.name;
            continue;
        }
        writers.push_back({kind.name, call->second});
    }
    return writers;
}

class BackUpBeforeWriteTest : public testsupport::FolderToolTest {
protected:
    // Every file below the test's folder (links as themselves), by path.
    std::vector<std::string> Files() const
    {
        std::vector<std::string> files;
        for (const auto& entry : fs::recursive_directory_iterator(m_dir.path().toStdString()))
            if (!entry.is_directory() || entry.is_symlink())
                files.push_back(entry.path().string());
        std::sort(files.begin(), files.end());
        return files;
    }
};

TEST_F(BackUpBeforeWriteTest, AWriterThatBacksUpLeavesNoBackupBehindATargetItNeverWrites)
{
    const std::string refused = "The package was left as it was.";
    for (const Writer& writer : BackupWriters()) {
        SCOPED_TRACE(writer.name);
        {
            // Reached through a symbolic link: the file it leads to is never written.
            const std::string real = Write("elsewhere/real.package", NeedsEveryFix());
            const Bytes before = testsupport::ReadWholeFile(real);
            const std::string link = Path("hood/link.package");
            fs::create_directories(Path("hood"));
            fs::create_symlink(real, link);
            const std::vector<std::string> files = Files();

            testsupport::ScriptedInteraction port;
            EXPECT_TRUE(writer.leftAsItWas(link));
            EXPECT_EQ(port.Boxes(), (std::vector<ShownBox>{
                                        {"Cannot write " + link +
                                             ": it is a symbolic link, which is never written through. " + refused,
                                         platform::MB_ICONERROR}}));
            EXPECT_EQ(Files(), files) << "no backup";
            EXPECT_EQ(testsupport::ReadWholeFile(real), before);
            fs::remove_all(Path("hood"));
            fs::remove_all(Path("elsewhere"));
        }
        {
            // Not a file: a folder of that name is not read as a package, and nothing is made.
            fs::create_directories(Path("hood/folder.package"));
            const std::vector<std::string> files = Files();
            testsupport::ScriptedInteraction port;
            writer.leftAsItWas(Path("hood/folder.package"));
            EXPECT_TRUE(port.Boxes().empty());
            EXPECT_EQ(Files(), files) << "no backup";
            fs::remove_all(Path("hood"));
        }
    }
}

TEST_F(BackUpBeforeWriteTest, AWriterThatBacksUpRefusesAReadOnlyFolderBeforeItCopiesAnything)
{
    // Root writes in any folder whatever its mode: a file system mounted read-only stands in.
    testsupport::SmallDisk locked(1 << 20, Path("locked"));
    const bool useMount = locked.Mounted();
    if (!useMount && ::geteuid() == 0)
        GTEST_SKIP() << locked.Why();
    const std::string path = Write("locked/sim.package", NeedsEveryFix());
    const Bytes before = testsupport::ReadWholeFile(path);
    ASSERT_TRUE(useMount ? locked.MakeReadOnly() : ::chmod(Path("locked").c_str(), 0555) == 0);
    const std::string why = useMount ? "Read-only file system" : "Permission denied";
    const std::vector<std::string> files = Files();

    for (const Writer& writer : BackupWriters()) {
        SCOPED_TRACE(writer.name);
        testsupport::ScriptedInteraction port;
        EXPECT_TRUE(writer.leftAsItWas(path));
        EXPECT_EQ(port.Boxes(), (std::vector<ShownBox>{{"Cannot write " + path + ": " + why +
                                                            ". The package was left as it was.",
                                                        platform::MB_ICONERROR}}));
        EXPECT_EQ(Files(), files) << "no backup";
        EXPECT_EQ(testsupport::ReadWholeFile(path), before);
    }
    if (!useMount)
        ::chmod(Path("locked").c_str(), 0755);
}

// On a disk with room for the backup but not for the rewrite, each writer's write is refused
// for lack of space, and the copy it made for that write goes again: nothing is left behind a
// package that did not change.
TEST_F(BackUpBeforeWriteTest, AWriteRefusedForLackOfSpaceLeavesNoBackupBehind)
{
    for (const Writer& writer : BackupWriters()) {
        SCOPED_TRACE(writer.name);
        // A package of about 1 MB on a disk of 2.5 MB: the package and its copy fit, a third
        // file of that size does not.
        testsupport::SmallDisk disk((5u << 20) / 2, Path("small"));
        if (!disk.Mounted())
            GTEST_SKIP() << disk.Why();
        PackageBuilder big = NeedsEveryFix();
        big.Add(0x0A5B0C1D, kSimGroup, 9, Filler(1u << 20, 5));
        const std::string path = Write("small/sim.package", big);
        const Bytes before = testsupport::ReadWholeFile(path);
        const std::vector<std::string> files = Files();
        testsupport::ScriptedInteraction port;
        EXPECT_TRUE(writer.leftAsItWas(path));
        const auto boxes = port.Boxes();
        EXPECT_TRUE(std::any_of(boxes.begin(), boxes.end(), [](const ShownBox& box) {
            return box.text.find("No space left on device") != std::string::npos;
        })) << (boxes.empty() ? std::string("no box") : boxes.front().text);
        EXPECT_EQ(Files(), files) << "no backup";
        EXPECT_EQ(testsupport::ReadWholeFile(path), before);
    }
}

// Another program deletes the package while it is being backed up (the copy is being written):
// each writer says, as every writer says it, that the file is no longer there and nothing was
// written; the copy it made goes, and the package is not brought back.
TEST_F(BackUpBeforeWriteTest, APackageDeletedWhileItIsBackedUpIsToldAsGoneAndNothingIsWritten)
{
    for (const Writer& writer : BackupWriters()) {
        SCOPED_TRACE(writer.name);
        const std::string path = Write("hood/sim.package", NeedsEveryFix());
        const std::vector<std::string> files = Files();
        bool deleted = false;
        PackageRewriter::SetFaultHookForTests([&](std::uint64_t) {
            if (!deleted)
                deleted = fs::remove(path);
            return true;
        });
        testsupport::ScriptedInteraction port;
        EXPECT_TRUE(writer.leftAsItWas(path));
        PackageRewriter::SetFaultHookForTests({});
        EXPECT_TRUE(deleted) << "the copy was being written";
        EXPECT_EQ(port.Boxes(), (std::vector<ShownBox>{
                                    {"Cannot write " + path +
                                         ": the file is no longer there (it was moved or deleted since it was "
                                         "opened). Nothing was written.",
                                     platform::MB_ICONERROR}}));
        std::vector<std::string> left = files;
        left.erase(std::remove(left.begin(), left.end(), path), left.end());
        EXPECT_EQ(Files(), left) << "no backup, and no package brought back";
        fs::remove_all(Path("hood"));
    }
}

// The same package in a folder that can be written: each writer rewrites it and keeps one
// backup of it as it was, so the refusals above come from the target, not from the package.
TEST_F(BackUpBeforeWriteTest, AWriterThatBacksUpKeepsOneCopyOfAWritableTarget)
{
    for (const Writer& writer : BackupWriters()) {
        SCOPED_TRACE(writer.name);
        const std::string path = Write("hood/sim.package", NeedsEveryFix());
        const Bytes before = testsupport::ReadWholeFile(path);
        testsupport::ScriptedInteraction port;
        EXPECT_FALSE(writer.leftAsItWas(path));
        std::vector<std::string> backups;
        for (const std::string& file : Files())
            if (file.ends_with(".bak"))
                backups.push_back(file);
        ASSERT_EQ(backups.size(), 1u);
        EXPECT_EQ(testsupport::ReadWholeFile(backups[0]), before);
        EXPECT_NE(testsupport::ReadWholeFile(path), before);
        fs::remove_all(Path("hood"));
    }
}

// A writer that the list does not mark as keeping a backup cannot make one: the owner of the
// rule refuses it before it checks or copies anything, and says so in a box as it says any
// refusal, rather than throwing into the caller (on the GUI thread, Qt's event loop).
TEST_F(BackUpBeforeWriteTest, AWriterNotListedAsKeepingABackupIsRefusedBeforeAnythingIsCopied)
{
    const std::string path = Write("hood/sim.package", NeedsEveryFix());
    const std::vector<std::string> files = Files();
    int refused = 0;
    for (const PackageWriterKind& kind : PackageWriterKinds()) {
        if (kind.keepsBackup)
            continue;
        SCOPED_TRACE(kind.name);
        testsupport::ScriptedInteraction port;
        BackupOutcome outcome = BackupOutcome::Copied;
        EXPECT_NO_THROW(outcome = BackUpBeforeWrite(path, kind.writer).Outcome());
        EXPECT_EQ(outcome, BackupOutcome::Refused);
        EXPECT_EQ(port.Boxes(), (std::vector<ShownBox>{{std::string(kind.name) +
                                                            " is not listed as a writer that keeps a backup",
                                                        platform::MB_ICONERROR}}));
        EXPECT_EQ(Files(), files) << "no backup";
        refused += outcome == BackupOutcome::Refused;
    }
    EXPECT_GT(refused, 0);
    // A listed one makes its copy, which stays once the writer says its write landed and goes
    // otherwise.
    testsupport::ScriptedInteraction port;
    {
        KeptBackup kept = BackUpBeforeWrite(path, PackageWriter::FixClst);
        EXPECT_EQ(kept.Outcome(), BackupOutcome::Copied);
        EXPECT_TRUE(fs::exists(kept.Path()));
        EXPECT_EQ(Files().size(), files.size() + 1);
    }
    EXPECT_EQ(Files(), files) << "a copy for a write that did not land";
    {
        KeptBackup kept = BackUpBeforeWrite(path, PackageWriter::FixClst);
        kept.Keep();
    }
    EXPECT_EQ(Files().size(), files.size() + 1);
}

} // namespace
