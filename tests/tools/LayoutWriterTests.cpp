// Every writer over the layouts real packages have: items after the index, an index in the
// middle, a header count that disagrees with the index, both entry sizes, a lone item, a
// lone compressed item with its CLST, a CLST naming items whose header is not the one this
// program recognises. After each write the package opens with our reader, untouched items
// keep their bytes, the entry count is the entries, and the CLST names no item wrongly;
// where a writer refuses, the file is as it was and the user is told why.
#include <gtest/gtest.h>

#include <QTemporaryDir>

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
#include "resources/PackNodeCLST.h"
#include "tests/support/ClstBytes.h"
#include "tests/support/PackageBuilder.h"
#include "tests/support/RefPackWriter.h"
#include "tests/support/ScriptedInteraction.h"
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

constexpr std::uint32_t kBHAV = 0x42484156, kSTR = 0x53545223, kTPRP = 0x54505250;
constexpr std::uint32_t kGroup = 0x7F000001;

// One item before the index and two after it: the builder writes those as trailing bytes,
// named by entries that point past the index.
PackageBuilder AfterTheIndex(std::uint32_t minor)
{
    // This first builder is there to be measured. Its two late entries carry offset 0, but its
    // index starts where the real one will, because the one item before it is the same 40 bytes.
    // The package is then built again with the offsets known.
    PackageBuilder builder;
    builder.IndexMinorVersion(minor);
    builder.Add(kSTR, kGroup, 1, Count(40, 1));
    const Bytes first = Count(30, 2), second = Count(25, 3);
    builder.AddEntryOnly(kSTR, kGroup, 2, 0, 30).AddEntryOnly(kSTR, kGroup, 3, 0, 25);
    const std::uint32_t entrySize = minor >= 2 ? 24 : 20;
    // The index has three entries, 72 bytes at 24 each or 60 at 20, and the trailing bytes begin
    // where it ends. The second late item lies 30 bytes further on, right behind the first.
    const std::uint32_t end = builder.IndexStart() + static_cast<std::uint32_t>(builder.Entries().size()) * entrySize;
    PackageBuilder placed;
    placed.IndexMinorVersion(minor);
    placed.Add(kSTR, kGroup, 1, Count(40, 1));
    placed.AddEntryOnly(kSTR, kGroup, 2, end, 30).AddEntryOnly(kSTR, kGroup, 3, end + 30, 25);
    Bytes trailing = first;
    for (const std::uint8_t byte : second)
        trailing.push_back(byte);
    placed.AppendTrailing(trailing);
    return placed;
}

// A RefPack block whose length word is not its own length: compressed to the game, not to
// the rule this program reads by.
Bytes OtherHeader()
{
    Bytes block = testsupport::RefPackWriter::LiteralsOnly(Count(60, 5)).Block();
    // Flipping the lowest bit moves the stated length by exactly one and leaves the rest of the
    // block as it was made.
    block[0] ^= 0x01;
    return block;
}

// One package shape and what is expected of it. The test writes the builder to a new file for each
// writer, so no writer sees what another left behind.
struct Layout {
    const char* name;
    PackageBuilder builder;
    bool inPlaceRefused; // the in-place writers, the merge and the CLST rebuild must refuse it
};

std::vector<Layout> Layouts()
{
    std::vector<Layout> layouts;
    layouts.push_back({"items after the index", AfterTheIndex(2), true});
    layouts.push_back({"an index in the middle of 20-byte entries", AfterTheIndex(1), true});
    PackageBuilder count;
    count.Add(kSTR, kGroup, 1, Count(20, 1)).Add(kSTR, kGroup, 2, Count(30, 2)).Add(kBHAV, kGroup, 3, Count(10, 3));
    // The three entries stay in the index, whose size still tells how many there are; just the
    // header's count says none. After a write the test wants the count to match the entries again.
    count.EntryCount(0);
    layouts.push_back({"a header count of 0 over three entries", count, false});
    // The same four entries under both index versions. The directory's records follow the version:
    // the test reads them as 16 bytes before version 2 and as 20 from there on. The 90 in the
    // record is the item's length before compression.
    for (const std::uint32_t minor : {1u, 2u}) {
        PackageBuilder both;
        both.IndexMinorVersion(minor)
            .Add(kSTR, kGroup, 1, Count(20, 1))
            .AddCompressed(kBHAV, kGroup, 2, Count(90, 2))
            .Add(kTPRP, kGroup, 3, Count(12, 3))
            .Add(clst::kType, clst::kGroup, clst::kInstance,
                 testsupport::ClstDirectoryBytes({{kBHAV, kGroup, 2, 0, 90}}, clst::RecordSize(minor)));
        layouts.push_back({minor == 1 ? "20-byte entries and a CLST" : "24-byte entries and a CLST", both, false});
    }
    PackageBuilder one;
    one.Add(kSTR, kGroup, 1, Count(20, 1));
    layouts.push_back({"one item", one, false});
    // One of the two entries is the directory, so the compressed item is the last real one, and
    // deleting it is expected to be refused.
    PackageBuilder lone;
    lone.AddCompressed(kBHAV, kGroup, 1, Count(70, 1))
        .Add(clst::kType, clst::kGroup, clst::kInstance, testsupport::ClstDirectoryBytes({{kBHAV, kGroup, 1, 0, 70}}, 20));
    layouts.push_back({"one compressed item with its CLST", lone, false});
    // The record gives the 60 bytes the block was made from. It may stay as it was while its item
    // is untouched, but save and delete work on row 0, this very item, and after them the old
    // record no longer counts as kept.
    PackageBuilder other;
    other.Add(kBHAV, kGroup, 1, OtherHeader())
        .Add(kSTR, kGroup, 2, Count(33, 2))
        .Add(clst::kType, clst::kGroup, clst::kInstance, testsupport::ClstDirectoryBytes({{kBHAV, kGroup, 1, 0, 60}}, 20));
    layouts.push_back({"a CLST naming an item of another RefPack header", other, false});
    return layouts;
}

// When written and nothingToDo are both false, the test takes it as a refusal and wants the source
// file unchanged and a message shown. For merge and write the target is a new file beside the
// source.
struct Outcome {
    bool written;
    std::string target;       // the file written
    std::vector<Key> changed; // keys the writer itself changed or removed
    bool nothingToDo = false; // the writer found nothing to change, and changed nothing
};

// GetItemAt's result is used without a check, so the row must be a loaded one.
PackItem CopyOfRow(const PackFile& package, int row)
{
    PackItem copy;
    copy.CopyFrom(*package.GetItemAt(row));
    copy.SetRow(row);
    return copy;
}

// An item of a group no layout has, to append or restore.
PackItem NewItem(bool trashed)
{
    PackItem item;
    // The entry states a size of 0; the 15 bytes come with SetData.
    item.SetFromEntry({kSTR, 0x7F0000AA, 9, 0, 0, 0});
    item.SetData(Count(15, 9), 15);
    item.SetTrashed(trashed);
    return item;
}

Key KeyOf(const PackItem& item)
{
    // The order type, group, instance is shared with the keys built from CLST records in
    // ClstNamesNothingWrongly, and the test reads element 0 as the type.
    return {item.GetType(), item.GetGroup(), item.GetInstance()};
}

struct Writer {
    const char* name;
    bool inPlace; // refused for a layout the in-place writers cannot keep
    // refused: the test expects the writer to refuse before it asks anything.
    std::function<Outcome(const std::string& path, ScriptedInteraction& port, bool refused)> run;
};

std::vector<Writer> Writers()
{
    // The results are not looked at here: the test has already loaded the same file and stopped if
    // it was not whole. The writers take this lambda by copy because they are returned and outlive
    // the local.
    auto open = [](PackFile& p, const std::string& path) {
        p.DisableProgress();
        p.OpenPackage(path, false);
        p.LoadAllItems(0, 0, 0, 0, false);
    };
    return {
        {"save in place", true,
         [open](const std::string& path, ScriptedInteraction&, bool) {
             PackFile p;
             open(p, path);
             PackItem item = CopyOfRow(p, 0);
             // XOR with 0xFF changes the byte whatever it was, so the save has a real change to
             // write. The key goes into changed, which excuses this item from the byte comparison.
             item.GetMutableData()[0] ^= 0xFF;
             return Outcome{p.SaveItemInPlace(item, true), path, {KeyOf(item)}};
         }},
        {"append", true,
         [open](const std::string& path, ScriptedInteraction&, bool) {
             PackFile p;
             open(p, path);
             PackItem item = NewItem(false);
             return Outcome{p.AppendItemAndRow(item), path, {}};
         }},
        {"delete", true,
         [open](const std::string& path, ScriptedInteraction&, bool) {
             PackFile p;
             open(p, path);
             const PackItem item = CopyOfRow(p, 0);
             return Outcome{p.DeleteItemFromFile(item), path, {KeyOf(item)}};
         }},
        {"restore", true,
         [open](const std::string& path, ScriptedInteraction&, bool) {
             PackFile p;
             open(p, path);
             PackItem item = NewItem(true);
             return Outcome{p.RestoreItem(item), path, {}};
         }},
        {"merge", true,
         [open](const std::string& path, ScriptedInteraction& port, bool refused) {
             const std::string otherPath = path + ".other";
             PackageBuilder().Add(kSTR, 0x7F0000BB, 7, Count(11, 7)).WriteTo(otherPath);
             PackFile p, other;
             open(p, path);
             open(other, otherPath);
             // The file answer is queued just for a merge that should get as far as asking where
             // to save; one that must refuse has to do so before that question.
             const std::string merged = path + ".merged";
             if (!refused)
                 port.AnswerFile(merged);
             const bool written = p.MergePackages(other);
             fs::remove(otherPath);
             return Outcome{written, merged, {}};
         }},
        {"write", false,
         [open](const std::string& path, ScriptedInteraction&, bool) {
             PackFile p;
             // Set before open, because open also loads the items.
             p.DisableUnpack();
             open(p, path);
             const std::string target = path + ".written";
             return Outcome{!PackFile::WritePackage(nullptr, p, false, target).empty(), target, {}};
         }},
        {"check-and-fix", false,
         [](const std::string& path, ScriptedInteraction&, bool) {
             const std::uint32_t flags = PackDumper().CheckAndFixPackage(path, false, false);
             return Outcome{!(flags & PACKFIX_NOT_FIXED), path, {}};
         }},
        {"CLST rebuild", true,
         [](const std::string& path, ScriptedInteraction& port, bool) {
             // It may rewrite and count nothing: a directory naming no compressed item goes.
             const Bytes before = ReadWholeFile(path);
             // FixClst is judged by the file and the messages. Changed bytes count as written,
             // unchanged bytes without a message as nothing to do, and unchanged bytes with a
             // message are left for the test to check as a refusal.
             PackFileHelper::FixClst(path, false);
             const bool rewritten = ReadWholeFile(path) != before;
             return Outcome{rewritten, path, {}, !rewritten && port.Boxes().empty()};
         }},
    };
}

// whole ends up true when the package opens, loads completely and gives as many rows as its index
// has room for, such as 72 / 24 = 3. The header's count is not compared here, so the layout with a
// count of 0 can pass. A package that does not open gives an empty map.
std::map<Key, Bytes> Loaded(const std::string& path, bool* whole)
{
    PackFile package;
    package.DisableProgress();
    std::map<Key, Bytes> items;
    *whole = package.OpenPackage(path, false);
    if (!*whole)
        return items;
    const int rows = package.LoadAllItems(0, 0, 0, 0, false);
    *whole = package.IsLoadComplete() && rows == static_cast<int>(package.GetIndexSize() / package.GetEntrySize());
    for (int row = 0; row < rows; ++row) {
        const PackItem& item = *package.GetItemAt(row);
        items[KeyOf(item)] = Bytes(item.GetData().begin(), item.GetData().end());
    }
    return items;
}

// Every record of the written directory names a compressed item with its unpacked size, or
// keeps the record an untouched item had; every compressed item is named.
::testing::AssertionResult ClstNamesNothingWrongly(const ClstFileView& now, const std::vector<ClstEntry>& oldRecords,
                                                   const std::vector<Key>& changed)
{
    const auto truth = now.Compressed();
    for (const auto& d : now.Directories()) {
        // Read as 20-byte records whatever the package started with: a writer that leaves 16-byte
        // records behind does not pass.
        const auto records = testsupport::ReadDirectory(now.Stored(d), 20);
        for (const ClstEntry& r : records) {
            const Key key{r.type, r.group, r.instance};
            // Whole records are compared, not keys alone. A record that is not true now may still
            // pass as kept, if it equals an old one and the writer did not change its item.
            const bool true_ = std::find(truth.begin(), truth.end(), r) != truth.end();
            const bool kept = std::find(oldRecords.begin(), oldRecords.end(), r) != oldRecords.end() &&
                              std::find(changed.begin(), changed.end(), key) == changed.end();
            if (!true_ && !kept)
                return ::testing::AssertionFailure() << "a record names " << std::hex << r.type << "/" << r.instance;
        }
        for (const ClstEntry& t : truth)
            if (std::find(records.begin(), records.end(), t) == records.end())
                return ::testing::AssertionFailure() << "a compressed item is not named";
    }
    // Without a directory the loop above checks nothing, so this case is looked at separately. No
    // directory and nothing compressed is a success.
    if (now.Directories().empty() && !truth.empty())
        return ::testing::AssertionFailure() << "no directory for the compressed items";
    return ::testing::AssertionSuccess();
}

TEST(LayoutWriters, EveryWriterKeepsEveryLayoutWholeOrRefusesIt)
{
    // The rebuilder and updater are static to PackFile and would stay set for later tests. Reset
    // clears them in its destructor, so that happens even when an ASSERT leaves the test early.
    InstallClstRebuilder();
    struct Reset {
        ~Reset()
        {
            PackFile::SetClstRebuilder({});
            PackFile::SetClstUpdater({});
        }
    } reset;
    for (const Layout& layout : Layouts()) {
        for (const Writer& writer : Writers()) {
            const std::string name = std::string(layout.name) + ", " + writer.name;
            QTemporaryDir dir;
            const std::string path = dir.filePath("p.package").toStdString();
            ASSERT_TRUE(layout.builder.WriteTo(path));
            const Bytes before = ReadWholeFile(path);
            bool whole = false;
            const auto itemsBefore = Loaded(path, &whole);
            ASSERT_TRUE(whole) << name;
            const ClstFileView viewBefore(path);
            std::vector<ClstEntry> oldRecords;
            for (const auto& d : viewBefore.Directories())
                for (const auto& r : testsupport::ReadDirectory(viewBefore.Stored(d), viewBefore.minor >= 2 ? 20 : 16))
                    oldRecords.push_back(r);

            ScriptedInteraction port;
            // Both sides must say so: write and check-and-fix have to succeed even with items
            // after the index.
            const bool mustRefuse = layout.inPlaceRefused && writer.inPlace;
            const Outcome outcome = writer.run(path, port, mustRefuse);
            if (outcome.nothingToDo) {
                EXPECT_EQ(ReadWholeFile(path), before) << name;
                continue;
            }

            // Besides a layout refusal, deleting the last item that is not the directory must
            // fail. One item gives 1 - 0 = 1 and one compressed item with its CLST gives 2 - 1 =
            // 1, so both are refused; two items and a CLST give 3 - 1 = 2, so that delete goes
            // through.
            EXPECT_EQ(outcome.written, !mustRefuse && !(std::string(writer.name) == "delete" &&
                                                       itemsBefore.size() - (viewBefore.Directories().empty() ? 0 : 1) == 1))
                << name;
            if (!outcome.written) {
                EXPECT_EQ(ReadWholeFile(path), before) << name;
                EXPECT_FALSE(port.Boxes().empty()) << name << ": refused without a word";
                // For the delete of a last item any message will do; the wording is checked for
                // layout refusals alone.
                if (mustRefuse) {
                    EXPECT_NE(port.Boxes().back().text.find("not laid out as this program changes packages in place"),
                              std::string::npos)
                        << name << ": " << port.Boxes().back().text;
                }
                continue;
            }
            const auto items = Loaded(outcome.target, &whole);
            ASSERT_TRUE(whole) << name << ": our reader refuses what was written";
            const ClstFileView now(outcome.target);
            EXPECT_EQ(now.count, now.entries.size()) << name;
            for (const auto& [key, bytes] : itemsBefore) {
                // The directory is left out because a writer may have to rewrite it;
                // ClstNamesNothingWrongly judges it instead.
                if (std::get<0>(key) == clst::kType ||
                    std::find(outcome.changed.begin(), outcome.changed.end(), key) != outcome.changed.end())
                    continue;
                // This has to stop the test, since at would throw for a missing key.
                ASSERT_TRUE(items.count(key)) << name;
                EXPECT_EQ(items.at(key), bytes) << name;
            }
            EXPECT_TRUE(ClstNamesNothingWrongly(now, oldRecords, outcome.changed)) << name;
        }
    }
}

} // namespace

namespace {

// The item saved here is the directory itself. The package starts with index version 1 and 16-byte
// records; after the save the version must be 2 and the records 20 bytes, with the same key and
// the same unpacked size of 90.
TEST(LayoutWriters, SavingTheClstOfA20BytePackageWidensItsRecords)
{
    InstallClstRebuilder();
    struct Reset {
        ~Reset() { PackFile::SetClstUpdater({}); PackFile::SetClstRebuilder({}); }
    } reset;
    PackageBuilder builder;
    builder.IndexMinorVersion(1)
        .AddCompressed(kBHAV, kGroup, 2, Count(90, 2))
        .Add(clst::kType, clst::kGroup, clst::kInstance, testsupport::ClstDirectoryBytes({{kBHAV, kGroup, 2, 0, 90}}, 16));
    QTemporaryDir dir;
    const std::string path = dir.filePath("p.package").toStdString();
    ASSERT_TRUE(builder.WriteTo(path));
    PackFile package;
    package.DisableProgress();
    ASSERT_TRUE(package.OpenPackage(path, false));
    ASSERT_EQ(package.LoadAllItems(0, 0, 0, 0, false), 2);
    ScriptedInteraction port;
    // Row 1 is the directory, the second item added; the load above must have given both rows for
    // it to exist.
    PackItem directory = CopyOfRow(package, 1);
    ASSERT_TRUE(package.SaveItemInPlace(directory, true));
    const ClstFileView now(path);
    EXPECT_EQ(now.minor, 2u);
    EXPECT_TRUE(testsupport::DirectoriesTellTheTruth(now));
    EXPECT_EQ(testsupport::ReadDirectory(now.Stored(now.Directories().at(0)), 20),
              (std::vector<ClstEntry>{{kBHAV, kGroup, 2, 0, 90}}));
}

} // namespace
