// Writes that the disk refuses part-way — a full disk, a write that fails, a read-only
// folder — through every writer. Each writer either reports the failure and leaves every
// file as it was, with no temporary file behind, or succeeds with a complete file that our
// own reader opens and whose untouched items keep their bytes. One user action is one
// replace of the package: the CLST directory changes with the item or not at all.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "core/format/DbpfFormat.h"
#include "core/exchange/PackDumper.h"
#include "core/writing/PackFile.h"
#include "core/package/PackItem.h"
#include "core/files/PackageRewriter.h"
#include "platform/MessageBox.h"
#include "resources/PackNodeCLST.h"
#include "tests/support/ClstBytes.h"
#include "tests/support/PackageBuilder.h"
#include "tests/support/RefPackWriter.h"
#include "tests/support/ScriptedInteraction.h"
#include "tests/support/SmallDisk.h"
#include "tests/support/TestBytes.h"
#include "tools/PackFileHelper.h"

namespace {

using testsupport::ClstFileView;
using testsupport::Count;
using testsupport::PackageBuilder;
using testsupport::ReadWholeFile;
using testsupport::ScriptedInteraction;
using Bytes = std::vector<std::uint8_t>;
using Key = std::tuple<std::uint32_t, std::uint32_t, std::uint32_t>;
namespace fs = std::filesystem;

constexpr std::uint32_t kBHAV = 0x42484156, kSTR = 0x53545223, kTPRP = 0x54505250, kOBJD = 0x4F424A44;
constexpr std::uint32_t kGroup = 0x7F000001;
// kA and kB are stored compressed, the two plain ones are not. kOther is in other.package alone
// and reaches a result only through the merge.
const Key kA{kBHAV, kGroup, 0x1000}, kPlain1{kSTR, kGroup, 0x80}, kB{kTPRP, kGroup, 0x1001},
    kPlain2{kOBJD, kGroup, 0x41A7}, kOther{kSTR, 0x7F000002, 0x90};

// Two compressed items named by the package's CLST, two plain ones; a few kilobytes, so that
// a disk of a few pages runs out in the middle of a write.
// staleDirectory: the directory misses one of the items stored compressed, which a rebuild adds.
PackageBuilder Sample(std::uint32_t minor, bool holes, bool staleDirectory = false)
{
    // The size of a directory record depends on the index minor version, so the directory must be
    // built for the version given to the builder.
    const std::uint32_t recordSize = clst::RecordSize(minor);
    // The last number of each entry is the uncompressed length, so it has to match the Count calls
    // below, 3000 and 2000 bytes.
    std::vector<ClstEntry> listed = {{kBHAV, kGroup, 0x1000, 0, 3000}, {kTPRP, kGroup, 0x1001, 0, 2000}};
    if (staleDirectory)
        listed.pop_back();
    // The order of adding sets the row numbers used throughout: 0 is kA, 1 kPlain1, 2 kB, 3
    // kPlain2 and 4 the directory.
    PackageBuilder builder;
    builder.IndexMinorVersion(minor)
        .AddCompressed(kBHAV, kGroup, 0x1000, Count(3000, 1))
        .Add(kSTR, kGroup, 0x80, Count(5000, 2))
        .AddCompressed(kTPRP, kGroup, 0x1001, Count(2000, 3))
        .Add(kOBJD, kGroup, 0x41A7, Count(4000, 4))
        .Add(clst::kType, clst::kGroup, clst::kInstance, testsupport::ClstDirectoryBytes(listed, recordSize));
    if (holes)
        builder.Holes(1, 0, 0);
    return builder;
}

// A snapshot of a folder by file name, compared after a write to find changed and left-over files.
// The .filler file is skipped, so it counts as neither.
std::map<std::string, Bytes> FilesIn(const std::string& folder)
{
    std::map<std::string, Bytes> files;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name != ".filler" && entry.is_regular_file())
            files[name] = ReadWholeFile(entry.path().string());
    }
    return files;
}

// Every item of a package as our reader loads it (decompressed), by key; none when the
// package does not open or does not load whole.
std::optional<std::map<Key, Bytes>> Loaded(const std::string& path)
{
    PackFile package;
    package.DisableProgress();
    if (!package.OpenPackage(path, false))
        return std::nullopt;
    const int rows = package.LoadAllItems(0, 0, 0, 0, false);
    // Both checks are needed for a whole load: the loader must say it finished, and it must have
    // made a row for every item in the package.
    if (!package.IsLoadComplete() || rows != static_cast<int>(package.GetItemCount()))
        return std::nullopt;
    std::map<Key, Bytes> items;
    for (int row = 0; row < rows; ++row) {
        const PackItem& item = *package.GetItemAt(row);
        items[{item.GetType(), item.GetGroup(), item.GetInstance()}] =
            Bytes(item.GetData().begin(), item.GetData().end());
    }
    return items;
}

// Returns nothing because fatal gtest assertions need a void function. A failure leaves this
// function only; the caller goes on, and the test is marked as failed.
void OpenRows(PackFile& package, const std::string& path)
{
    package.DisableProgress();
    ASSERT_TRUE(package.OpenPackage(path, false)) << path;
    package.LoadAllItems(0, 0, 0, 0, false);
    ASSERT_TRUE(package.IsLoadComplete()) << path;
}

// The row is set after the copy, so the item names its place in the package whatever CopyFrom
// brought along. Writers get a copy, as an editor holds one, and not the row itself.
PackItem CopyOfRow(const PackFile& package, int row)
{
    PackItem copy;
    copy.CopyFrom(*package.GetItemAt(row));
    copy.SetRow(row);
    return copy;
}

PackItem NewItem(const Key& key, Bytes bytes)
{
    PackItem item;
    // The last three numbers are zero because the item has no place in any package yet.
    item.SetFromEntry({std::get<0>(key), std::get<1>(key), std::get<2>(key), 0, 0, 0});
    // Read before the bytes are moved, since a moved-from vector no longer tells its old size.
    const auto size = static_cast<std::uint32_t>(bytes.size());
    item.SetData(std::move(bytes), size);
    return item;
}

// One writer as a user runs it, on the package "p.package" (and "other.package") of a folder.
struct Writer {
    const char* name;
    bool holes;                 // the package needs the fix check
    std::string target;         // the file written, when not the package
    std::vector<Key> untouched; // items whose bytes must come through
    // Returns what the writer reports as success. The checks compare this claim with the state of
    // the folder, so each entry has to turn the result of its call into a true success flag.
    std::function<bool(const std::string& folder, ScriptedInteraction& port)> run;
    // Comes last with a default, so that only the entry needing it has to give a value.
    bool staleDirectory = false; // the package's directory needs the rebuild
};

std::vector<Writer> Writers()
{
    const std::vector<Key> all = {kA, kPlain1, kB, kPlain2};
    return {
        {"save in place of a compressed item, stored plain", false, "", {kPlain1, kB, kPlain2},
         [](const std::string& folder, ScriptedInteraction&) {
             PackFile p;
             OpenRows(p, folder + "/p.package");
             PackItem current = CopyOfRow(p, 0);
             // One changed byte makes this a real edit, so kA is missing from the untouched items
             // of this entry.
             current.GetMutableData()[7] ^= 0xFF;
             return p.SaveItemInPlace(current, true);
         }},
        {"append of a compressed item", false, "", all,
         [](const std::string& folder, ScriptedInteraction&) {
             PackFile p;
             OpenRows(p, folder + "/p.package");
             // The new body is already a compressed block, so the append has to enter it in the
             // directory too.
             PackItem item =
                 NewItem({kBHAV, kGroup, 0x2000}, testsupport::RefPackWriter::LiteralsOnly(Count(1500, 5)).Block());
             return p.AppendItemAndRow(item);
         }},
        {"delete of a compressed item", false, "", {kA, kPlain1, kPlain2},
         [](const std::string& folder, ScriptedInteraction&) {
             PackFile p;
             OpenRows(p, folder + "/p.package");
             // Row 2 is kB, which is therefore not among the untouched items.
             return p.DeleteItemFromFile(CopyOfRow(p, 2));
         }},
        {"restore", false, "", all,
         [](const std::string& folder, ScriptedInteraction&) {
             PackFile p;
             OpenRows(p, folder + "/p.package");
             PackItem item = NewItem({kSTR, kGroup, 0x90}, Count(1500, 9));
             item.SetTrashed(true);
             return p.RestoreItem(item);
         }},
        {"merge", false, "merged.package", {kA, kPlain1, kB, kPlain2, kOther},
         [](const std::string& folder, ScriptedInteraction& port) {
             PackFile p, other;
             OpenRows(p, folder + "/p.package");
             OpenRows(other, folder + "/other.package");
             // Given before the merge starts, because the merge asks for its target file while it
             // runs.
             port.AnswerFile(folder + "/merged.package");
             return p.MergePackages(other);
         }},
        {"write", false, "written.package", all,
         [](const std::string& folder, ScriptedInteraction&) {
             PackFile p;
             p.DisableUnpack();
             OpenRows(p, folder + "/p.package");
             return !PackFile::WritePackage(nullptr, p, false, folder + "/written.package").empty();
         }},
        {"check-and-fix without backup", true, "", all,
         [](const std::string& folder, ScriptedInteraction&) {
             // Zero flags mean that nothing needed fixing and count as a failure here, since the
             // sample was built with something to fix. The not-fixed bit beside other flags is a
             // failure as well.
             const std::uint32_t flags = PackDumper().CheckAndFixPackage(folder + "/p.package", false, false);
             return flags != 0 && !(flags & PACKFIX_NOT_FIXED);
         }},
        {"check-and-fix with backup", true, "", all,
         [](const std::string& folder, ScriptedInteraction&) {
             const std::uint32_t flags = PackDumper().CheckAndFixPackage(folder + "/p.package", true, false);
             return flags != 0 && !(flags & PACKFIX_NOT_FIXED);
         }},
        {"CLST rebuild", false, "", all,
         [](const std::string& folder, ScriptedInteraction&) {
             // The result has to be above zero: the directory was written without the entry for
             // kB, so a rebuild that changes nothing has not done its work.
             return PackFileHelper::FixClst(folder + "/p.package", false) > 0;
         },
         true},
    };
}

// other.package is written for every writer, though only the merge reads it. For the rest it is a
// bystander whose bytes must not change.
void Prepare(const std::string& folder, const Writer& writer, std::uint32_t minor)
{
    ASSERT_TRUE(Sample(minor, writer.holes, writer.staleDirectory).WriteTo(folder + "/p.package"));
    ASSERT_TRUE(PackageBuilder().Add(kSTR, 0x7F000002, 0x90, Count(700, 8)).WriteTo(folder + "/other.package"));
}

// What a writer must leave, whatever became of its write.
void ExpectWholeOrNothing(const Writer& writer, bool succeeded, const std::string& folder,
                          const std::map<std::string, Bytes>& before, const std::map<Key, Bytes>& itemsBefore,
                          const ScriptedInteraction& port, const std::string& step)
{
    const std::string target = writer.target.empty() ? "p.package" : writer.target;
    for (const auto& [name, bytes] : FilesIn(folder)) {
        if (before.count(name)) {
            // Only the target may differ, and only after a success. A merge that works must
            // therefore still leave p.package and other.package as they were.
            if (!succeeded || name != target) {
                EXPECT_EQ(bytes, before.at(name)) << step << ": " << name << " changed";
            }
        } else if (name.ends_with(".bak")) {
            // A backup may stay even when the write failed, but only as a full copy of the
            // package. A half-written one fails here.
            EXPECT_EQ(bytes, before.at("p.package")) << step << ": a backup is a whole copy";
        } else {
            EXPECT_TRUE(succeeded && name == target) << step << ": " << name << " left behind";
        }
    }
    if (!succeeded) {
        EXPECT_FALSE(port.Boxes().empty()) << step << ": a failure without a word";
        return;
    }
    // Read back from the disk and not from the writer's rows, so the check covers what was really
    // written.
    const auto items = Loaded(folder + "/" + target);
    ASSERT_TRUE(items.has_value()) << step << ": our reader refuses what was written";
    for (const Key& key : writer.untouched) {
        ASSERT_TRUE(items->count(key)) << step;
        EXPECT_EQ(items->at(key), itemsBefore.at(key)) << step;
    }
    EXPECT_TRUE(testsupport::DirectoriesTellTheTruth(ClstFileView(folder + "/" + target))) << step;
}

// Both packages have to load, as the results are used unchecked. This holds straight after
// Prepare, and their keys do not overlap, so the merge of the maps drops nothing.
std::map<Key, Bytes> ItemsOf(const std::string& folder)
{
    auto items = *Loaded(folder + "/p.package");
    items.merge(*Loaded(folder + "/other.package"));
    return items;
}

// The hooks are static and outlive a test. Clearing them in the destructor also covers a test that
// a fatal assertion leaves early; otherwise a fault hook would go on refusing writes in later
// tests and use variables that are gone.
struct ResetHooks {
    ResetHooks() { InstallClstRebuilder(); }
    ~ResetHooks()
    {
        PackageRewriter::SetFaultHookForTests({});
        PackFile::SetClstRebuilder({});
        PackFile::SetClstUpdater({});
    }
};

TEST(AtomicWrites, OnAFullDiskEveryWriterWritesWholeOrNotAtAll)
{
    testsupport::SmallDisk disk(4 << 20);
    if (!disk.Mounted())
        GTEST_SKIP() << disk.Why();
    ResetHooks hooks;
    constexpr std::uint64_t kPage = 4096;
    for (const Writer& writer : Writers()) {
        int failed = 0;
        bool succeededLast = false;
        // Goes from no free page to 24, which is 98304 bytes, in 25 rounds for each writer. The
        // room thus runs out at a different point of the write each time.
        for (std::uint64_t free = 0; free <= 24 * kPage; free += kPage) {
            const std::string step = std::string(writer.name) + ", " + std::to_string(free / kPage) + " pages free";
            // Empties the disk first, or files and filler of the previous round would leave no
            // room to prepare the packages.
            disk.Clear();
            Prepare(disk.Path(), writer, 2);
            // Both snapshots are taken before the disk is filled, when the packages are known to
            // be whole.
            const auto before = FilesIn(disk.Path());
            const auto itemsBefore = ItemsOf(disk.Path());
            ASSERT_TRUE(disk.LeaveFree(free)) << step;
            ScriptedInteraction port;
            const bool succeeded = writer.run(disk.Path(), port);
            ExpectWholeOrNothing(writer, succeeded, disk.Path(), before, itemsBefore, port, step);
            if (!succeeded) {
                ++failed;
                // One of the boxes is enough: a writer may show others, but the system's text for
                // a full disk must appear somewhere.
                bool named = false;
                for (const auto& box : port.Boxes())
                    named = named || box.text.find("No space left on device") != std::string::npos;
                EXPECT_TRUE(named) << step << ": the system's reason is named: " << port.Boxes().front().text;
            }
            succeededLast = succeeded;
        }
        // Together with the next check this shows that the range is wide enough: the write ran out
        // of room at least once and went through with the most room. Without them a writer that
        // never touched the disk would pass.
        EXPECT_GT(failed, 0) << writer.name << ": the disk never ran out";
        EXPECT_TRUE(succeededLast) << writer.name << ": the write needs more than the test leaves";
    }
}

TEST(AtomicWrites, AWriteFailingAtAnyPointLeavesEveryFileAsItWas)
{
    ResetHooks hooks;
    for (const std::uint32_t minor : {1u, 2u}) {
        for (const Writer& writer : Writers()) {
            bool reachedTheEnd = false;
            // Refuses the first write, then in a fresh folder the second, and so on. A writer that
            // makes 5 writes fails at 0 to 4; with 5 the hook is never asked to refuse and the
            // loop ends. The limit of 200 stops a writer that never gets there.
            for (int refused = 0; !reachedTheEnd && refused < 200; ++refused) {
                const std::string step = std::string(writer.name) + ", minor " + std::to_string(minor) +
                                         ", write " + std::to_string(refused) + " refused";
                QTemporaryDir dir;
                const std::string folder = dir.path().toStdString();
                Prepare(folder, writer, minor);
                const auto before = FilesIn(folder);
                const auto itemsBefore = ItemsOf(folder);
                int calls = 0;
                // Says no exactly once, at the chosen call, and lets later writes through, so a
                // writer that tidies up or goes on after the failure can do so.
                PackageRewriter::SetFaultHookForTests([&](std::uint64_t) { return calls++ != refused; });
                ScriptedInteraction port;
                const bool succeeded = writer.run(folder, port);
                // Removed right after the run, because the hook refers to variables of this round.
                PackageRewriter::SetFaultHookForTests({});
                reachedTheEnd = calls <= refused;
                // A refused write may still end in success where the writer goes on without
                // its backup, having said so.
                if (reachedTheEnd) {
                    // No write was refused in this round, so nothing excuses a failure.
                    EXPECT_TRUE(succeeded) << step;
                }
                ExpectWholeOrNothing(writer, succeeded, folder, before, itemsBefore, port, step);
            }
            EXPECT_TRUE(reachedTheEnd) << writer.name;
        }
    }
}

// A save or delete of a compressed item changes the item and the CLST that names it in one
// replace of the file: refused at any write, the file is as it was; let through, it holds
// both changes, and it was replaced once.
TEST(AtomicWrites, TheItemAndItsClstChangeTogetherOrNotAtAll)
{
    ResetHooks hooks;
    const struct {
        const char* name;
        std::function<bool(PackFile&)> write;
    } actions[] = {
        {"save in place", [](PackFile& p) {
             // The bytes are not changed. Storing the item plain is enough to alter the package,
             // as the directory must then stop naming it.
             PackItem current = CopyOfRow(p, 0);
             return p.SaveItemInPlace(current, true);
         }},
        {"delete", [](PackFile& p) { return p.DeleteItemFromFile(CopyOfRow(p, 2)); }},
    };
    for (const std::uint32_t minor : {1u, 2u}) {
        for (const auto& action : actions) {
            bool reachedTheEnd = false;
            for (int refused = 0; !reachedTheEnd; ++refused) {
                const std::string step = std::string(action.name) + ", minor " + std::to_string(minor) + ", write " +
                                         std::to_string(refused) + " refused";
                QTemporaryDir dir;
                const std::string path = dir.filePath("p.package").toStdString();
                ASSERT_TRUE(Sample(minor, false).WriteTo(path));
                const Bytes before = ReadWholeFile(path);
                PackFile package;
                OpenRows(package, path);
                int calls = 0, replaces = 0;
                PackageRewriter::SetFaultHookForTests([&](std::uint64_t written) {
                    // A call with nothing written yet marks the start of a new file, so counting
                    // these calls counts the replacements. Writing the item and its directory one
                    // after the other would give 2.
                    replaces += written == 0 ? 1 : 0;
                    return calls++ != refused;
                });
                ScriptedInteraction port;
                const bool succeeded = action.write(package);
                PackageRewriter::SetFaultHookForTests({});
                reachedTheEnd = calls <= refused;
                // Checked in refused rounds too: a writer must not start a second attempt after a
                // failure.
                EXPECT_EQ(replaces, 1) << step;
                if (!succeeded) {
                    EXPECT_EQ(ReadWholeFile(path), before) << step;
                    continue;
                }
                const ClstFileView now(path);
                EXPECT_TRUE(testsupport::DirectoriesTellTheTruth(now)) << step;
                // The sample stores two items compressed. One was saved plain or deleted, so one
                // remains.
                EXPECT_EQ(now.Compressed().size(), 1u) << step << ": one of the two is compressed no more";
                ASSERT_EQ(now.Directories().size(), 1u) << step;
                // The directory's row holds what the file holds.
                const PackItem* directory = package.GetItemAt(4);
                // Row 4 is still the directory, even after the delete of row 2. The rows in memory
                // must follow the file, or the next write from this package would start from an
                // old directory.
                EXPECT_EQ(Bytes(directory->GetData().begin(), directory->GetData().end()),
                          now.Stored(now.Directories()[0]))
                    << step;
                EXPECT_TRUE(package.VerifyItemEntry(*directory)) << step;
            }
        }
    }
}

TEST(AtomicWrites, AFailedAppendLeavesTheItemToBeWrittenAgain)
{
    ResetHooks hooks;
    QTemporaryDir dir;
    const std::string path = dir.filePath("p.package").toStdString();
    ASSERT_TRUE(Sample(1, false).WriteTo(path));
    PackFile package;
    OpenRows(package, path);
    PackItem item = NewItem({kSTR, kGroup, 0x90}, Count(1500, 9));
    // Values a new item would not have by itself, so a failed append that resets or overwrites
    // them is noticed.
    item.SetOffset(1234);
    item.SetOffsetInIndex(48);
    item.SetDirty(true);
    const int rows = package.GetRowCount();
    ScriptedInteraction port;

    // Refuses from 500 written bytes on, so the file has been begun when the failure comes. The
    // item alone has 1500 bytes.
    PackageRewriter::SetFaultHookForTests([](std::uint64_t written) { return written < 500; });
    EXPECT_FALSE(package.AppendItemAndRow(item));
    PackageRewriter::SetFaultHookForTests({});
    // After the failure the item is still marked as changed, has its old offsets and no file name,
    // and the package has gained no row. A second try thus starts from the same state.
    EXPECT_TRUE(item.IsDirty());
    EXPECT_EQ(item.GetOffset(), 1234u);
    EXPECT_EQ(item.GetOffsetInIndex(), 48u);
    EXPECT_EQ(item.GetFileName(), "");
    EXPECT_EQ(package.GetRowCount(), rows);

    // The same item goes in once the hook is gone, with no repair in between.
    ASSERT_TRUE(package.AppendItemAndRow(item));
    EXPECT_FALSE(item.IsDirty());
    EXPECT_EQ(package.GetRowCount(), rows + 1);
    EXPECT_TRUE(package.VerifyItemEntry(item));
    // The new row sits at the old row count. It is checked beside the caller's item because both
    // must hold the new place in the file.
    EXPECT_TRUE(package.VerifyItemEntry(*package.GetItemAt(rows)));
}

mode_t ModeOf(const std::string& path)
{
    struct stat status {};
    ::stat(path.c_str(), &status);
    // The mask drops the file type and keeps the permission bits. The structure starts zeroed, so
    // a file that cannot be read gives mode 0, which matches none of the expected modes.
    return status.st_mode & 07777;
}

TEST(AtomicWrites, AReadOnlyPackageIsWrittenAndLeftWritable)
{
    ResetHooks hooks;
    QTemporaryDir dir;
    const std::string path = dir.filePath("p.package").toStdString();
    ASSERT_TRUE(Sample(2, false).WriteTo(path));
    ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
    PackFile package;
    OpenRows(package, path);
    PackItem current = CopyOfRow(package, 1);
    current.GetMutableData()[0] ^= 0xFF;
    ScriptedInteraction port;
    ASSERT_TRUE(package.SaveItemInPlace(current, true));
    // The mode was 0444 before, so the save added the owner's right to write and kept the rest.
    EXPECT_EQ(ModeOf(path), 0644u);
    EXPECT_EQ(Loaded(path)->at(kPlain1), Bytes(current.GetData().begin(), current.GetData().end()));
}

TEST(AtomicWrites, ASaveInAReadOnlyFolderChangesNeitherTheFileNorItsMode)
{
    ResetHooks hooks;
    testsupport::SmallDisk disk(1 << 20);
    QTemporaryDir plainDir;
    std::string folder = plainDir.path().toStdString();
    // Two ways to a read-only folder: the small disk when it can be mounted, else the permission
    // bits of a plain folder. The bits do not stop root, so then the test is skipped.
    if (disk.Mounted())
        folder = disk.Path();
    else if (::geteuid() == 0)
        GTEST_SKIP() << "root writes in any folder, and " << disk.Why();
    const std::string path = folder + "/p.package";
    ASSERT_TRUE(Sample(2, false).WriteTo(path));
    ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
    PackFile package;
    OpenRows(package, path);
    // Done only after the package is written and opened, as both need the folder in its usual
    // state.
    ASSERT_TRUE(disk.Mounted() ? disk.MakeReadOnly() : ::chmod(folder.c_str(), 0555) == 0);
    const Bytes before = ReadWholeFile(path);
    PackItem current = CopyOfRow(package, 1);
    current.GetMutableData()[0] ^= 0xFF;
    current.SetDirty(true);
    ScriptedInteraction port;

    EXPECT_FALSE(package.SaveItemInPlace(current, true));
    EXPECT_EQ(ReadWholeFile(path), before);
    EXPECT_EQ(ModeOf(path), 0444u);
    // One file means the package alone, with no temporary file or backup beside it.
    EXPECT_EQ(FilesIn(folder).size(), 1u);
    ASSERT_EQ(port.Boxes().size(), 1u);
    // Asking rfind for position 0 tests for a prefix. The system's reason follows it and is left
    // open, since the two set-ups may give different ones.
    EXPECT_EQ(port.Boxes()[0].text.rfind("Cannot write " + path + ": ", 0), 0u) << port.Boxes()[0].text;
    EXPECT_TRUE(current.IsDirty());
    // Gives the right to write back, without which the temporary folder could not be deleted at
    // the end.
    if (!disk.Mounted())
        ::chmod(folder.c_str(), 0755);
}

TEST(AtomicWrites, AWriteToAPackageDeletedSinceItOpenedSaysWhy)
{
    ResetHooks hooks;
    QTemporaryDir dir;
    const std::string path = dir.filePath("p.package").toStdString();
    ASSERT_TRUE(Sample(2, false).WriteTo(path));
    PackFile package;
    OpenRows(package, path);
    // Removed after the rows are in memory, so the writers hold valid items and notice the loss
    // only when they write.
    fs::remove(path);
    const std::string said = "Cannot write " + path +
                             ": the file is no longer there (it was moved or deleted since it was opened). Nothing "
                             "was written.";
    const struct {
        const char* name;
        std::function<bool()> write;
    } writes[] = {
        {"save in place", [&] {
             PackItem current = CopyOfRow(package, 1);
             return package.SaveItemInPlace(current, true);
         }},
        {"delete", [&] { return package.DeleteItemFromFile(CopyOfRow(package, 1)); }},
        {"append", [&] {
             PackItem item = NewItem({kSTR, kGroup, 0x90}, Count(10));
             return package.AppendItemAndRow(item);
         }},
    };
    for (const auto& w : writes) {
        // A new one for each write, so the boxes compared below come from that write alone.
        ScriptedInteraction port;
        EXPECT_FALSE(w.write()) << w.name;
        // The whole list is compared, so a second box, another icon or other words fail.
        EXPECT_EQ(port.Boxes(), (std::vector<testsupport::ShownBox>{{said, platform::MB_ICONERROR}})) << w.name;
        // A writer must not bring the deleted package back from its rows in memory.
        EXPECT_FALSE(fs::exists(path)) << w.name;
    }
}

} // namespace
