// The package writers, each checked by reading the file it wrote with a fresh PackFile and
// with the tests' own index reader: untouched items keep their bytes, the index and header
// say what the writer did, and the rows follow the file.
#include <gtest/gtest.h>

#include "tests/support/PackageView.h"
#include "tests/support/TestBytes.h"

#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/rewrite/ComposedPackage.h"
#include "core/rewrite/WriteBasis.h"
#include "core/format/DbpfFormat.h"
#include "core/writing/PackFile.h"
#include "core/package/PackItem.h"
#include "core/writing/PackItemTemp.h"
#include "core/files/PackageRewriter.h"
#include "core/writing/PackageWriters.h"
#include "core/format/RefPack.h"
#include "platform/MessageBox.h"
#include "platform/WindowIds.h"
#include "platform/WindowMessages.h"
#include "platform/WindowRegistry.h"
#include "tests/support/Corpus.h"
#include "tests/support/FakeItemList.h"
#include "tests/support/PackageBuilder.h"
#include "tests/support/PackageFolder.h"
#include "tests/support/RecordingTarget.h"
#include "tests/support/RefPackWriter.h"
#include "tests/support/ScriptedInteraction.h"

namespace {

using testsupport::BuiltEntry;
using testsupport::CorpusEntry;
using testsupport::PackageBuilder;
using testsupport::ReadWholeFile;
using testsupport::RecordingTarget;
using testsupport::RefPackWriter;
using testsupport::ScriptedInteraction;
using testsupport::ShownBox;
using Bytes = std::vector<std::uint8_t>;
namespace fs = std::filesystem;

// The refusal tests compare the whole text of a box with these strings, so a changed word or line
// break in the program's message fails them, not just a missing box.
const std::string kIndexChanged =
    "Exception: File can't be saved because index has been changed by other process and is no longer valid.";
// A save in place refused so says, as every refused save does, that nothing was written.
const std::string kSaveRefused = kIndexChanged + "\r\n\r\nNothing was written.";

using testsupport::Count;

using testsupport::Dword;

// Returns a copy rather than a view, so that a row's bytes taken before a write can still be
// compared after the write has given the row other bytes.
Bytes DataOf(const PackItem& item)
{
    return Bytes(item.GetData().begin(), item.GetData().end());
}

// A header whose every field holds something, so that a field written wrongly shows.
PackageBuilder Marked(std::uint32_t minor)
{
    // The minor version decides what an entry can hold: the tests expect the high half of the
    // instance back when minor is 2 and zero for it below that. The hole fields are set to
    // non-zero values on purpose, because ExpectWrittenForm demands zeros there after a write, and
    // a builder that left them zero would let a writer that copies them pass.
    PackageBuilder builder;
    builder.Version(1, 1)
        .Dates(0x11223344, 0x55667788)
        .IndexMajorVersion(7)
        .IndexMinorVersion(minor)
        .Holes(3, 0x1234, 0x56)
        .Reserved1({0xAB, 0x01, 0x02})
        .Reserved2({0xFF, 0xEE, 0, 0x7});
    return builder;
}

// What a written file says, read without the program's reader.
using Written = testsupport::PackageView;

// Type, group, instance and its high half are the key; offset and size are the place. Both must
// agree, so an entry that kept its key but names bytes one item too early counts as different.
bool SameEntry(const CorpusEntry& a, const CorpusEntry& b)
{
    return a.type == b.type && a.group == b.group && a.instance == b.instance && a.instanceHigh == b.instanceHigh &&
           a.offset == b.offset && a.size == b.size;
}

CorpusEntry Entry(std::uint32_t type, std::uint32_t group, std::uint32_t instance, std::uint32_t instanceHigh,
                  std::uint32_t offset, std::uint32_t size)
{
    return CorpusEntry{type, group, instance, instanceHigh, offset, size};
}

// Turns what the builder laid into what an index reader should report. For an index whose minor
// version is below 2 the caller passes false and the high half becomes 0: the item added with 0x77
// in the append test is expected as 0x77 for minor 2 and as 0 for minors 0 and 1.
CorpusEntry Entry(const BuiltEntry& e, bool withInstanceHigh)
{
    return Entry(e.type, e.group, e.instance, withInstanceHigh ? e.instanceHigh : 0, e.offset, e.size);
}

::testing::AssertionResult EntriesAre(const std::vector<CorpusEntry>& got, const std::vector<CorpusEntry>& expected)
{
    // The counts are compared first because the loop below uses one index for both lists; with
    // unequal lengths it could run past the end of the expected one.
    if (got.size() != expected.size())
        return ::testing::AssertionFailure() << got.size() << " entries, expected " << expected.size();
    for (std::size_t i = 0; i < got.size(); ++i)
        if (!SameEntry(got[i], expected[i]))
            return ::testing::AssertionFailure()
                   << "entry " << i << " is {" << std::hex << got[i].type << ", " << got[i].group << ", "
                   << got[i].instance << ", " << got[i].instanceHigh << ", " << got[i].offset << ", " << got[i].size
                   << "}, expected offset " << expected[i].offset << " size " << expected[i].size;
    return ::testing::AssertionSuccess();
}

// The written form: the header as read but for the entry count, index offset and index size,
// the index minor version raised to 2 and no hole index (the write lays none, so fields naming
// one would name other bytes, or bytes past the new end), and the index, of 24-byte entries,
// ending the file.
void ExpectWrittenForm(const Bytes& before, const Written& after, const std::string& name)
{
    // A fatal check leaves this helper alone, not the test that called it. It stands here because
    // the loop below reads 96 bytes by index, and a shorter file would be read past its end.
    ASSERT_GE(after.file.size(), 96u) << name;
    for (std::size_t at = 0; at < 96; ++at) {
        // The skipped bytes are the three index fields (count, offset, size) and the index minor
        // version. They are meant to change, so they are checked by value after the loop instead
        // of against the old header.
        if ((at >= dbpf::kOffIndexCount && at < dbpf::kOffHoleCount) ||
            (at >= dbpf::kOffIndexMinorVersion && at < dbpf::kOffReserved2))
            continue;
        // Inside the hole fields zero is demanded whatever the old header said; outside them the
        // old byte must have been carried over. Since Marked fills both kinds with non-zero
        // values, mixing up the two cases shows at the byte that is wrong.
        const bool hole = at >= dbpf::kOffHoleCount && at < dbpf::kOffIndexMinorVersion;
        EXPECT_EQ(after.file[at], hole ? 0 : before[at]) << name << ": header byte " << at;
    }
    // Minors 0 and 1 are raised to 2, and 2 stays 2. The old value is read from the bytes before
    // the write, so the check holds for a file another program wrote as well.
    EXPECT_EQ(after.minor, std::max<std::uint32_t>(Dword(before, dbpf::kOffIndexMinorVersion), 2)) << name;
    EXPECT_EQ(after.indexSize, after.count * 24) << name;
    // The sum is taken in 64 bits: two 32-bit fields added as they are could wrap round and happen
    // to equal the length of the file.
    EXPECT_EQ(std::uint64_t{after.indexOffset} + after.indexSize, after.file.size()) << name;
    EXPECT_EQ(after.entries.size(), after.count) << name;
}

// What a writer may change of a row, and what it must leave.
struct RowState {
    // Offset and offsetInIndex are the two places a write can move: where the item's bytes start
    // in the file, and where its entry starts within the index. The stored size is what the file
    // holds, while size is the plain length, so the two differ for a packed item.
    std::uint32_t offset, offsetInIndex, storedSize, size;
    bool dirty, trashed;
    // The entry as the file had it is kept beside the other fields, so that the defaulted
    // comparison also notices a row whose remembered entry changed while its visible fields did
    // not.
    tagBASICITEMSTRUCT entry;
    Bytes data;
    bool operator==(const RowState&) const = default;
};

// Takes a snapshot by value. Element n belongs to row n, and the tests rely on that when they
// compare one row or expect one more row at the end.
std::vector<RowState> Rows(const PackFile& package)
{
    std::vector<RowState> rows;
    for (int row = 0; row < package.GetRowCount(); ++row) {
        const PackItem& item = *package.GetItemAt(row);
        rows.push_back({item.GetOffset(), item.GetOffsetInIndex(), item.GetStoredSize(), item.GetSize(),
                        item.IsDirty(), item.IsTrashed(), item.GetRawEntry(), DataOf(item)});
    }
    return rows;
}

// After a write refused because another program changed the file: each row whose key the file
// now holds once stands at that entry with the bytes it names there; a row whose key the file
// no longer holds (or holds twice) is left as it was.
void ExpectRowsFollowTheFile(const PackFile& package, const std::vector<RowState>& before, const std::string& path,
                             const std::string& name)
{
    // The file is read again here, after the refused write, so the expectation comes from what the
    // other program left and not from what the package believes. The list called before must have
    // been taken ahead of the write and must reach as far as the rows that are looked up in it.
    const Written file(path);
    for (int row = 0; row < package.GetRowCount(); ++row) {
        const PackItem& item = *package.GetItemAt(row);
        std::vector<std::size_t> found;
        for (std::size_t i = 0; i < file.entries.size(); ++i) {
            const CorpusEntry& e = file.entries[i];
            // The high half of the instance takes no part in the match: two entries that differ
            // only there count as the same key found twice, and the row is then expected to stay
            // as it was.
            if (e.type == item.GetType() && e.group == item.GetGroup() && e.instance == item.GetInstance())
                found.push_back(i);
        }
        // With no entry, or with two, nothing says which bytes are the row's. The whole row state
        // is compared then, so a writer that moved the row to the first of two candidates would
        // fail.
        if (found.size() != 1) {
            EXPECT_EQ(Rows(package)[static_cast<std::size_t>(row)], before[static_cast<std::size_t>(row)])
                << name << ": row " << row;
            continue;
        }
        const CorpusEntry& e = file.entries[found[0]];
        EXPECT_EQ(item.GetOffset(), e.offset) << name << ": row " << row;
        // The place in the index is the entry's position times 24, the length of an entry. A row
        // whose entry is now second must say 24, even if it was third, at 48, when it was read.
        EXPECT_EQ(item.GetOffsetInIndex(), found[0] * 24) << name << ": row " << row;
        EXPECT_EQ(item.GetStoredSize(), e.size) << name << ": row " << row;
        EXPECT_EQ(DataOf(item), file.Stored(e)) << name << ": row " << row;
        EXPECT_FALSE(item.IsTrashed()) << name << ": row " << row;
    }
}

// The bytes of every item as a fresh reader loads them.
std::vector<Bytes> LoadedData(const std::string& path)
{
    // A new PackFile is used so that nothing the tested package remembers can hide a wrong file.
    // If the file cannot be opened the result is an empty list, which then fails the caller's
    // comparison with the expected bytes.
    PackFile package;
    package.DisableProgress();
    if (!package.OpenPackage(path, false))
        return {};
    package.LoadAllItems(0, 0, 0, 0, false);
    // An item that could not be loaded leaves no row, so the list would be shorter and its later
    // positions would shift. This check names the cause before the caller's comparison fails on
    // the effect.
    EXPECT_TRUE(package.IsLoadComplete()) << path;
    std::vector<Bytes> data;
    for (int row = 0; row < package.GetRowCount(); ++row)
        data.push_back(DataOf(*package.GetItemAt(row)));
    return data;
}

// A copy of a row with new bytes, as the current item holds an edit of it.
PackItem EditedCopy(const PackFile& package, int row, const Bytes& bytes)
{
    // The row number ties the copy to the row a save may update. The stored size is passed on
    // unchanged because the file still holds the old bytes until the save has gone through, and
    // the flag is set so that a test can see whether a refused save left it alone.
    PackItem copy;
    copy.CopyFrom(*package.GetItemAt(row));
    copy.SetRow(row);
    copy.SetData(bytes, copy.GetStoredSize());
    copy.SetDirty(true);
    return copy;
}

// Four trees of one size, written in the order given (0 to 3); each tree's instance and bytes.
struct FourTrees {
    // Equal lengths are what make these trees useful. They start at 96, 112, 128 and 144, so the
    // third is at 128; take the first out and 128 is where the fourth one starts, with the same
    // size. Offset and size alone can then no longer tell the two apart.
    std::vector<std::pair<std::uint32_t, Bytes>> bytes = {
        {0x1000, Count(16, 0x10)}, {0x1001, Count(16, 0x30)}, {0x1002, Count(16, 0x50)}, {0x1003, Count(16, 0x70)}};
    PackageBuilder Build(const std::vector<int>& order) const
    {
        // The order may leave trees out or repeat them. The list 2, 2, 3 gives two entries with
        // the key of the third tree, each with bytes of its own, which is how the tests make a key
        // ambiguous.
        PackageBuilder builder;
        for (const int tree : order)
            builder.Add(0x42484156, 1, bytes[tree].first, bytes[tree].second);
        return builder;
    }
};

// Used to show that a write, refused or failed, leaves no temporary file beside the package. A set
// is returned because the order in which a directory is listed is not fixed.
std::set<std::string> FilesIn(const QTemporaryDir& dir)
{
    std::set<std::string> names;
    for (const auto& file : fs::directory_iterator(dir.path().toStdString()))
        names.insert(file.path().filename().string());
    return names;
}

// Hooks installed for one test only.
struct ResetHooks {
    // The hooks and the window registry belong to the program, not to one package object, so they
    // would stay in place for the next test. Doing this in a destructor covers a test that leaves
    // early through a failed ASSERT too.
    ~ResetHooks()
    {
        PackageRewriter::SetFaultHookForTests({});
        PackFile::SetClstRebuilder({});
        CUtil::RegisterWnd(platform::IDW_LIST_VIEW, nullptr);
        CUtil::RegisterWnd(platform::IDW_MAIN_FRAME, nullptr);
    }
};

// The suites below are aliases of this fixture, all but PackageWriterList, which needs no folder.
// GoogleTest builds a new fixture object for every test, so recorded boxes and installed hooks do
// not pass from one test to the next.
class PackWriterTest : public testsupport::PackageFolderTest {
protected:
    // The row count is what the load is expected to return, which is less than the number of
    // entries when an item cannot be loaded. Being a helper with fatal checks, it returns early on
    // failure without stopping the test that called it.
    static void Open(PackFile& package, const std::string& path, int rows)
    {
        ASSERT_TRUE(package.OpenPackage(path, false)) << path;
        ASSERT_EQ(package.LoadAllItems(0, 0, 0, 0, false), rows) << path;
    }
    // Every row's own entry is where the row says; VerifyItemEntry shows a box otherwise.
    static void ExpectRowsMatchTheIndex(PackFile& package, const std::string& name, int skipRow = -1)
    {
        // A mismatch shows twice: as a failed check here and as a box, which also breaks a later
        // check that no box was shown. The row to skip is one whose item has been deleted from the
        // file, since it has no entry left to stand at.
        for (int row = 0; row < package.GetRowCount(); ++row) {
            if (row != skipRow) {
                EXPECT_TRUE(package.VerifyItemEntry(*package.GetItemAt(row))) << name << ": row " << row;
            }
        }
    }

    // The four trees written and read; then another program leaves theirs in the file. The
    // rows stay as read.
    std::string ReadThenChange(PackFile& package, const FourTrees& trees, const std::vector<int>& theirs)
    {
        // The order is the point: the package must have loaded its rows before the file is
        // rewritten, so that they hold places from a file that is gone. The third tree's row says
        // offset 128 and index place 48 whatever the new order is.
        const std::string path = Write(trees.Build({0, 1, 2, 3}), "trees.package");
        Open(package, path, 4);
        Rewrite(path, trees.Build(theirs));
        return path;
    }

    // Answers and records the questions of a test as a whole. Tests that count boxes for each case
    // make a ScriptedInteraction of their own inside the loop, so that the count starts at zero in
    // each turn.
    ScriptedInteraction port;
    // Declared after the port and therefore destroyed before it, so the hooks are cleared while
    // the port still exists.
    ResetHooks resetHooks;
};

// ---- append and restore ----

using PackWriterAppend = PackWriterTest;

// Runs the append for the three index minors, with and without a new row. The file must come out
// the same in both modes; the difference is confined to the rows the package keeps in memory.
TEST_F(PackWriterAppend, TheItemsBytesFollowTheDataAndItsEntryEndsTheIndex)
{
    for (const std::uint32_t minor : {0u, 1u, 2u}) {
        for (const bool addRow : {true, false}) {
            const std::string name = "minor " + std::to_string(minor) + (addRow ? ", new row" : ", no row");
            PackageBuilder builder = Marked(minor);
            builder.Add(0x1, 0x10, 0x100, Count(30, 1))
                .Add(0x2, 0x20, 0x200, Count(40, 50), 0x77)
                .Add(0x3, 0x30, 0x300, Count(25, 100));
            const std::string path = Write(builder, "append.package");
            const Bytes before = ReadWholeFile(path);
            // The three items hold 30 + 40 + 25 = 95 bytes after the 96 of the header, so the old
            // data ends at 191. The new item's 17 bytes start there, over the place of the old
            // index, and the new index starts at 208.
            constexpr std::uint32_t O = 96 + 95;

            PackFile package;
            Open(package, path, 3);
            PackItem item;
            item.SetData(Count(17, 200), 17);
            item.SetType(0x4).SetGroup(0x40).SetInstance(0x400).SetInstanceHigh(0x99);
            // Nothing here sets the flag directly; filling the item did. Without this check, the
            // later one that the append cleared the flag could pass on an item that never had it.
            ASSERT_TRUE(item.IsDirty());
            ASSERT_TRUE(package.AppendItem(item, addRow)) << name;

            const Written after(path);
            ExpectWrittenForm(before, after, name);
            EXPECT_EQ(after.count, 4u) << name;
            EXPECT_EQ(after.indexOffset, O + 17) << name;
            std::vector<CorpusEntry> expected;
            for (const auto& e : builder.Entries())
                expected.push_back(Entry(e, minor >= 2));
            expected.push_back(Entry(0x4, 0x40, 0x400, 0x99, O, 17));
            EXPECT_TRUE(EntriesAre(after.entries, expected)) << name;
            // The old data area is compared in one piece, from the end of the header up to the old
            // index. This also covers bytes between items, which a comparison entry by entry would
            // not see.
            EXPECT_TRUE(std::equal(before.begin() + 96, before.begin() + O, after.file.begin() + 96)) << name;
            EXPECT_EQ(after.Stored(3), Count(17, 200)) << name;

            EXPECT_EQ(item.GetOffset(), O) << name;
            // Three entries of 24 bytes come first, hence 72. This holds for minors 0 and 1 too,
            // because the whole index is laid anew with 24-byte entries.
            EXPECT_EQ(item.GetOffsetInIndex(), 72u) << name;
            // The item came from no file, so its file name has to be given to it by the append
            // along with its place.
            EXPECT_EQ(item.GetFileName(), path) << name;
            EXPECT_FALSE(item.IsDirty()) << name;
            ASSERT_EQ(package.GetRowCount(), addRow ? 4 : 3) << name;
            if (addRow) {
                const PackItem& row = *package.GetItemAt(3);
                // The package must keep an object of its own: the item appended is a local of the
                // caller and is gone at the end of this turn of the loop.
                EXPECT_NE(&row, &item) << name;
                EXPECT_EQ(row.GetOffset(), O) << name;
                EXPECT_EQ(row.GetOffsetInIndex(), 72u) << name;
                EXPECT_EQ(DataOf(row), Count(17, 200)) << name;
                EXPECT_FALSE(row.IsDirty()) << name;
                EXPECT_FALSE(row.IsTrashed()) << name;
            }
            // The old rows keep their offsets in the file, yet their places in the index must be
            // counted in steps of 24 even if the file they were read from had another entry
            // length.
            for (int row = 0; row < 3; ++row)
                EXPECT_EQ(package.GetItemAt(row)->GetOffsetInIndex(), 24u * static_cast<std::uint32_t>(row)) << name;
            // The count from the header and the number of rows are separate things: without a new
            // row the package has 3 rows but must still say that the file has 4 items.
            EXPECT_EQ(package.GetItemCount(), 4u) << name << ": the new file was read";
            ExpectRowsMatchTheIndex(package, name);
            EXPECT_EQ(LoadedData(path),
                      (std::vector<Bytes>{Count(30, 1), Count(40, 50), Count(25, 100), Count(17, 200)}))
                << name;
        }
    }
    EXPECT_TRUE(port.Boxes().empty());
}

// The loaded row holds plain bytes while the file holds a packed block. A copy of that row is
// written with the bytes it holds, so the appended item takes 90 bytes, while the original's block
// stays as it was.
TEST_F(PackWriterAppend, AnItemLoadedDecompressedIsWrittenDecompressed)
{
    const Bytes plain = Count(90, 3);
    const Bytes stored = RefPackWriter::LiteralsOnly(plain).Block();
    const std::string path = Write(PackageBuilder().Add(0x1, 0x1, 0x1, Count(20)).AddCompressed(0x2, 0x2, 0x2, plain));
    PackFile package;
    Open(package, path, 2);
    // The flag tells how the file stores the item, not how the bytes in memory look. The append
    // therefore has to clear it on the copy, or its entry would be taken for a packed one.
    ASSERT_TRUE(package.GetItemAt(1)->IsCompressed());

    PackItem copy;
    copy.CopyFrom(*package.GetItemAt(1));
    // Another instance gives the copy a key of its own; the item it was copied from is still in
    // the file.
    copy.SetInstance(0x3);
    ASSERT_TRUE(package.AppendItemAndRow(copy));
    EXPECT_FALSE(copy.IsCompressed());
    EXPECT_EQ(copy.GetStoredSize(), 90u);

    const Written after(path);
    ASSERT_EQ(after.entries.size(), 3u);
    EXPECT_EQ(after.entries[2].size, 90u);
    EXPECT_EQ(after.Stored(2), plain);
    EXPECT_EQ(after.Stored(1), stored) << "the compressed item stays compressed";
    EXPECT_EQ(LoadedData(path), (std::vector<Bytes>{Count(20), plain, plain}));
    ExpectRowsMatchTheIndex(package, "decompressed");
    EXPECT_TRUE(port.Boxes().empty());
}

// Here the item holds a packed block and says so through SetPacked. Unlike a row that was unpacked
// by the load, it is written as the block, and a fresh reader must get the plain 40 bytes back out
// of it.
TEST_F(PackWriterAppend, APackedItemIsWrittenAsTheBlockItHolds)
{
    // The packer's item: its bytes are the packed block, its size the plain length.
    const Bytes plain = Count(40, 60);
    const Bytes block = RefPackWriter::LiteralsOnly(plain).Block();
    const auto blockSize = static_cast<std::uint32_t>(block.size());
    for (const bool append : {true, false}) {
        const std::string name = append ? "append" : "save in place";
        const std::string path = Write(PackageBuilder().Add(0x1, 1, 1, Count(20)).Add(0x4, 1, 4, Count(12)),
                                       "packed.package");
        const Bytes before = ReadWholeFile(path);
        PackFile package;
        Open(package, path, 2);
        PackItem packed;
        packed.CopyFrom(*package.GetItemAt(1));
        packed.SetRow(1);
        packed.SetData(block, packed.GetStoredSize());
        // The size becomes 40, the plain length, though the bytes held are the block. The stored
        // size stays at the 12 bytes the file still has for this item, which is what a save in
        // place replaces.
        packed.SetSizes(static_cast<std::uint32_t>(plain.size()), packed.GetStoredSize());
        packed.SetPacked(true);
        // An append leaves the copied item in the file, so the new one needs another key. A save
        // in place keeps the key, since that is how its entry is found.
        if (append)
            packed.SetInstance(5);
        ASSERT_TRUE(append ? package.AppendItemAndRow(packed) : package.SaveItemInPlace(packed, true)) << name;

        const Written after(path);
        ExpectWrittenForm(before, after, name);
        ASSERT_EQ(after.entries.size(), append ? 3u : 2u) << name;
        EXPECT_EQ(after.entries.back().size, blockSize) << name;
        EXPECT_EQ(after.Stored(after.entries.size() - 1), block) << name;
        // An append adds the block after both items, at 96 + 20 + 12 = 128. A save in place puts
        // it over the 12 old bytes, at 116, so those 12 do not count in where the index begins.
        EXPECT_EQ(after.indexOffset, 96 + 20 + (append ? 12 : 0) + blockSize) << name;
        EXPECT_EQ(LoadedData(path).back(), plain) << name;
        ExpectRowsMatchTheIndex(package, name);
    }
    EXPECT_TRUE(port.Boxes().empty());
}

// An append replaces no bytes of a known item, so it need not be refused when the file has
// changed. It must then build on the file as it is now: the other program's header, items and
// entries, with the new item after them.
TEST_F(PackWriterAppend, AFileChangedByAnotherProgramIsAppendedToAsThatProgramLeftIt)
{
    const std::string path = Write(Marked(2).Add(0x1, 0x1, 0x1, Count(20)).Add(0x2, 0x2, 0x2, Count(30)));
    PackFile package;
    Open(package, path, 2);

    PackageBuilder other = Marked(1);
    // Dates, minor version, number of items and sizes all differ from the first file, so a header
    // or an entry taken from what the package remembers would show. The index is expected with
    // zeros in the high halves because this file has minor 1.
    other.Dates(5, 6).Add(0x7, 0x7, 0x7, Count(50, 9)).Add(0x8, 0x8, 0x8, Count(8, 90)).Add(0x9, 0x9, 0x9, Count(3));
    Rewrite(path, other);
    const Bytes theirs = ReadWholeFile(path);

    PackItem item;
    item.SetData(Count(12, 33), 12);
    item.SetType(0xA).SetGroup(0xA).SetInstance(0xA);
    ASSERT_TRUE(package.AppendItem(item, false));

    const Written after(path);
    ExpectWrittenForm(theirs, after, "changed file");
    EXPECT_EQ(Dword(after.file, dbpf::kOffDateCreated), 5u);
    // The other program's items hold 50 + 8 + 3 = 61 bytes, so the new one starts at 157. Going by
    // the first file's 50 bytes would give 146 instead, in the middle of the new data.
    const std::uint32_t O = 96 + 61;
    EXPECT_EQ(after.indexOffset, O + 12);
    std::vector<CorpusEntry> expected;
    for (const auto& e : other.Entries())
        expected.push_back(Entry(e, false));
    expected.push_back(Entry(0xA, 0xA, 0xA, 0, O, 12));
    EXPECT_TRUE(EntriesAre(after.entries, expected));
    EXPECT_EQ(LoadedData(path), (std::vector<Bytes>{Count(50, 9), Count(8, 90), Count(3), Count(12, 33)}));
    EXPECT_TRUE(port.Boxes().empty());
}

// The row being restored exists in memory alone, since the file no longer has its item. Restoring
// has to write the bytes and an entry to the file and turn that same row back into a normal one,
// without adding a second row.
TEST_F(PackWriterAppend, RestoreTakesATrashedRowBackIntoTheFile)
{
    for (const std::uint32_t minor : {1u, 2u}) {
        const std::string name = "minor " + std::to_string(minor);
        auto build = [&](int items) {
            PackageBuilder builder = Marked(minor);
            // Item n has 10 + n bytes and an instance of 0x30 + n, so lengths and keys are
            // distinct. The start value 40 * n reaches 160 for the fifth item, which still fits in
            // a byte.
            for (int i = 0; i < items; ++i)
                builder.Add(0x10, 0x20, 0x30 + static_cast<std::uint32_t>(i),
                            Count(10 + static_cast<std::size_t>(i), static_cast<std::uint8_t>(40 * i)));
            return builder;
        };
        const std::string path = Write(build(5), "restore.package");
        PackFile package;
        Open(package, path, 5);
        // Another program took the last item out; its row is still there, in the trash can.
        Rewrite(path, build(4));
        const Bytes theirs = ReadWholeFile(path);
        PackItem& row = *package.GetItemAt(4);

        // The same call as below, made before the row is marked as trashed. It must return false
        // and leave the file alone, or an item could be put into the file twice.
        EXPECT_FALSE(package.RestoreItem(row)) << name << ": not in the trash can";
        EXPECT_EQ(ReadWholeFile(path), theirs) << name;

        row.SetTrashed(true);
        // Both flags are set so that the checks after the restore prove that both were cleared.
        row.SetDirty(true);
        ASSERT_TRUE(package.RestoreItem(row)) << name;
        EXPECT_FALSE(row.IsTrashed()) << name;
        EXPECT_FALSE(row.IsDirty()) << name;
        EXPECT_EQ(package.GetRowCount(), 5) << name << ": no row is added";
        // The four items left hold 10 + 11 + 12 + 13 = 46 bytes, so the fifth lands at 142 and its
        // entry at 4 * 24 = 96 in the index.
        const std::uint32_t O = 96 + 10 + 11 + 12 + 13;
        EXPECT_EQ(row.GetOffset(), O) << name;
        EXPECT_EQ(row.GetOffsetInIndex(), 4u * 24) << name;

        const Written after(path);
        ExpectWrittenForm(theirs, after, name);
        ASSERT_EQ(after.entries.size(), 5u) << name;
        EXPECT_TRUE(SameEntry(after.entries[4], Entry(0x10, 0x20, 0x34, 0, O, 14))) << name;
        EXPECT_EQ(after.Stored(4), Count(14, 160)) << name;
        ExpectRowsMatchTheIndex(package, name);
    }
    EXPECT_TRUE(port.Boxes().empty());
}

// ---- delete ----

using PackWriterDelete = PackWriterTest;

// Each of the four items is deleted in turn from a fresh file. Deleting has two separate effects:
// bytes after the removed ones move down by its size, and entries after its entry move up by one
// place. The mixed order keeps one effect from standing in for the other.
TEST_F(PackWriterDelete, TheBytesAndTheEntryGoAndEveryRowFollows)
{
    // Bytes in the order A B C D, entries in the order C A D B: the first bytes and the
    // first entry belong to different items.
    struct Item {
        std::uint32_t type, offset, size;
    };
    // By offset the items are A at 96, B at 106, C at 126 and D at 156, ending at 171. The first
    // entry is C's, whose bytes are in the middle, and the last entry is B's, so neither order can
    // be derived from the other.
    const Item items[] = {{0xC, 126, 30}, {0xA, 96, 10}, {0xD, 156, 15}, {0xB, 106, 20}}; // index order
    auto build = [](std::uint32_t minor) {
        PackageBuilder builder = Marked(minor);
        // The gaps lay the bytes of A, B and C without entries, so that the entries can then be
        // added in another order. Only D is added in one go, since its bytes come last and its
        // entry is the third.
        builder.AddGap(10, 0xA1).AddGap(20, 0xB2).AddGap(30, 0xC3);
        builder.AddEntryOnly(0xC, 1, 1, 126, 30).AddEntryOnly(0xA, 1, 1, 96, 10);
        builder.Add(0xD, 1, 1, Count(15, 0xD0)).AddEntryOnly(0xB, 1, 1, 106, 20);
        return builder;
    };
    const struct {
        const char* what;
        std::size_t removed; // its position in the index
    } cases[] = {
        {"the first entry, bytes in the middle", 0},
        {"the first bytes", 1},
        {"the last bytes", 2},
        {"the last entry", 3},
    };
    for (const std::uint32_t minor : {0u, 1u, 2u}) {
        for (const auto& c : cases) {
            const std::string name = std::string(c.what) + ", minor " + std::to_string(minor);
            const std::string path = Write(build(minor), "delete.package");
            const Written before(path);
            PackFile package;
            Open(package, path, 4);
            const auto rowsBefore = Rows(package);
            const PackItem& gone = *package.GetItemAt(static_cast<int>(c.removed));
            // Both come from the table, not from the row, so the expected places do not depend on
            // the package under test.
            const std::uint32_t P = items[c.removed].offset, L = items[c.removed].size;

            ASSERT_TRUE(package.DeleteItemFromFile(gone)) << name;

            const Written after(path);
            ExpectWrittenForm(before.file, after, name);
            EXPECT_EQ(after.count, 3u) << name;
            EXPECT_EQ(after.indexOffset, 96 + 75 - L) << name;
            std::vector<CorpusEntry> expected;
            for (std::size_t i = 0; i < 4; ++i) {
                if (i == c.removed)
                    continue;
                // Only items behind the removed bytes move. With C gone (offset 126, size 30), D
                // goes from 156 to 126, while A at 96 and B at 106 stay, although B's entry comes
                // after C's.
                const std::uint32_t offset = items[i].offset > P ? items[i].offset - L : items[i].offset;
                expected.push_back(Entry(items[i].type, 1, 1, 0, offset, items[i].size));
                // The entry just pushed is the last of the expected ones, so its position is also
                // that of the item in the new index; the old file is asked with the old position.
                EXPECT_EQ(after.Stored(expected.size() - 1), before.Stored(i)) << name << ": item " << i;
            }
            EXPECT_TRUE(EntriesAre(after.entries, expected)) << name;

            const auto rowsAfter = Rows(package);
            EXPECT_EQ(rowsAfter[c.removed].offset, P) << name << ": the item passed in is not changed";
            for (std::size_t i = 0; i < 4; ++i) {
                if (i == c.removed)
                    continue;
                // Rows before the removed one keep their place in the index and the others move up
                // by one. The removed row itself is still in the list, which is why row numbers
                // and index positions part from here on.
                const std::size_t position = i < c.removed ? i : i - 1;
                EXPECT_EQ(rowsAfter[i].offset, expected[position].offset) << name << ": row " << i;
                EXPECT_EQ(rowsAfter[i].offsetInIndex, 24 * position) << name << ": row " << i;
                EXPECT_FALSE(rowsAfter[i].dirty) << name << ": row " << i;
                EXPECT_EQ(rowsAfter[i].data, rowsBefore[i].data) << name << ": row " << i;
            }
            // The deleted item's row is skipped because its entry no longer exists; checking it
            // would report a mismatch and show a box.
            ExpectRowsMatchTheIndex(package, name, static_cast<int>(c.removed));
            EXPECT_EQ(LoadedData(path).size(), 3u) << name;

            // The trash can gives it back: its bytes after the others, its entry last.
            PackItem& trashed = *package.GetItemAt(static_cast<int>(c.removed));
            // A delete does not put the row into the trash can by itself. The mark is set here
            // because RestoreItem refuses a row that lacks it.
            trashed.SetTrashed(true);
            ASSERT_TRUE(package.RestoreItem(trashed)) << name;
            const Written restored(path);
            ASSERT_EQ(restored.entries.size(), 4u) << name;
            // The item comes back at the end, not where it was: with C that is 96 + 75 - 30 = 141,
            // and its entry is the fourth, at 72. The order of bytes and entries is therefore not
            // the original one after a delete and a restore.
            EXPECT_EQ(restored.entries[3].offset, 96 + 75 - L) << name;
            EXPECT_EQ(restored.Stored(3), before.Stored(c.removed)) << name;
            EXPECT_EQ(trashed.GetOffsetInIndex(), 72u) << name;
            ExpectRowsMatchTheIndex(package, name);
        }
    }
    EXPECT_TRUE(port.Boxes().empty());
}

// ---- save in place ----

using PackWriterSave = PackWriterTest;

// Saves item 2 of 4 smaller, larger and at the same size, so that there are items both before and
// behind it. The file must come out the same for the three callers; what the rows say afterwards
// depends on how the save was called.
TEST_F(PackWriterSave, TheItemsBytesAreReplacedWhereTheyAreAndLaterItemsMove)
{
    auto build = [](std::uint32_t minor) {
        return Marked(minor)
            .Add(0x1, 1, 1, Count(20, 1))
            .Add(0x2, 1, 1, Count(100, 30))
            .Add(0x3, 1, 1, Count(50, 140))
            .Add(0x4, 1, 1, Count(30, 200));
    };
    const struct {
        const char* what;
        std::size_t newSize;
    } sizes[] = {{"shrinking 100 to 60", 60}, {"growing 100 to 140", 140}, {"the same size", 100}};
    // The writer meets three relations between the item and its row: a copy whose row is to be
    // brought up to date, a copy whose row is to be left alone, and the row passed as the item
    // itself, where source and target of the update are one object.
    enum class Caller { CopyUpdatingRow, CopyOnly, RowItself };
    for (const std::uint32_t minor : {0u, 1u, 2u}) {
        for (const auto& s : sizes) {
            for (const Caller caller : {Caller::CopyUpdatingRow, Caller::CopyOnly, Caller::RowItself}) {
                const bool updateRow = caller != Caller::CopyOnly;
                const std::string name = std::string(s.what) + ", minor " + std::to_string(minor) +
                                         (caller == Caller::CopyOnly ? ", rows left" :
                                          caller == Caller::RowItself ? ", the row itself" : ", row updated");
                const std::string path = Write(build(minor), "save.package");
                const Written before(path);
                // A new recorder for each case, registered before the save, so that the messages
                // counted below belong to this save and to no other.
                auto list = std::make_shared<RecordingTarget>();
                CUtil::RegisterWnd(platform::IDW_LIST_VIEW, list);
                PackFile package;
                Open(package, path, 4);
                const auto rowsBefore = Rows(package);
                // Kept to show that a save which must leave the rows alone does not put a new
                // object in the row's place either; other code may hold this pointer.
                const PackItem* oldRow = package.GetItemAt(1);

                const Bytes edited = Count(s.newSize, 77);
                PackItem copy;
                PackItem& item = caller == Caller::RowItself ? *package.GetItemAt(1) : copy;
                if (caller != Caller::RowItself)
                    copy.CopyFrom(*package.GetItemAt(1));
                item.SetRow(1);
                // The stored size passed is still the old 100, not the length of the edit. The
                // file has 100 bytes there until the save is done.
                item.SetData(edited, item.GetStoredSize());
                item.SetDirty(true);
                ASSERT_TRUE(package.SaveItemInPlace(item, updateRow)) << name;

                // Unsigned on purpose. Shrinking gives 60 - 100, which wraps round to a very large
                // number, and adding it wraps back: 216 + delta is 176 and 266 + delta is 226.
                // Growing by 40 gives 256 and 306.
                const auto delta = static_cast<std::uint32_t>(s.newSize) - 100;
                const Written after(path);
                ExpectWrittenForm(before.file, after, name);
                EXPECT_EQ(after.count, 4u) << name;
                EXPECT_EQ(after.indexOffset, before.indexOffset + delta) << name;
                const std::vector<CorpusEntry> expected = {
                    Entry(0x1, 1, 1, 0, 96, 20), Entry(0x2, 1, 1, 0, 116, static_cast<std::uint32_t>(s.newSize)),
                    Entry(0x3, 1, 1, 0, 216 + delta, 50), Entry(0x4, 1, 1, 0, 266 + delta, 30)};
                EXPECT_TRUE(EntriesAre(after.entries, expected)) << name;
                EXPECT_EQ(after.Stored(1), edited) << name;
                for (const std::size_t i : {0u, 2u, 3u})
                    EXPECT_EQ(after.Stored(i), before.Stored(i)) << name << ": item " << i;
                EXPECT_EQ(LoadedData(path), (std::vector<Bytes>{Count(20, 1), edited, Count(50, 140), Count(30, 200)}))
                    << name;

                // The copy must now describe the file as written, so that it can be saved again:
                // not dirty, with the new stored size and the place of its entry. When the row
                // itself was saved, the copy was never filled.
                if (caller != Caller::RowItself) {
                    EXPECT_FALSE(copy.IsDirty()) << name;
                    EXPECT_EQ(copy.GetStoredSize(), s.newSize) << name;
                    EXPECT_EQ(copy.GetOffsetInIndex(), 24u) << name;
                }
                const auto rowsAfter = Rows(package);
                const auto posted = list->Posted();
                // With updateRow false the row keeps its old bytes and offset though the file has
                // moved on, and no redraw is posted. The caller has chosen to deal with the rows
                // itself.
                if (!updateRow) {
                    EXPECT_EQ(package.GetItemAt(1), oldRow) << name;
                    EXPECT_EQ(rowsAfter[2].offset, rowsBefore[2].offset) << name << ": rows are left as they were";
                    EXPECT_TRUE(posted.empty()) << name;
                } else {
                    EXPECT_EQ(rowsAfter[1].data, edited) << name;
                    EXPECT_EQ(rowsAfter[1].storedSize, s.newSize) << name;
                    EXPECT_FALSE(rowsAfter[1].dirty) << name;
                    EXPECT_FALSE(rowsAfter[1].trashed) << name;
                    for (const std::size_t i : {0u, 2u, 3u}) {
                        EXPECT_EQ(rowsAfter[i].offset, expected[i].offset) << name << ": row " << i;
                        EXPECT_EQ(rowsAfter[i].offsetInIndex, 24 * i) << name << ": row " << i;
                        EXPECT_FALSE(rowsAfter[i].dirty) << name << ": row " << i;
                    }
                    // The rows whose bytes moved, then the saved row.
                    std::vector<platform::LPARAM> redrawn;
                    for (const auto& message : posted) {
                        EXPECT_EQ(message.id, platform::UWM_LIST_REDRAW_ROW) << name;
                        EXPECT_EQ(message.wParam, 0u) << name;
                        redrawn.push_back(message.lParam);
                    }
                    // Row 0 lies before the saved bytes and does not move. At the same size
                    // nothing moves, so only the saved row is redrawn; otherwise rows 2 and 3 come
                    // first and row 1 last, and the order is part of the check.
                    const std::vector<platform::LPARAM> moved =
                        delta == 0 ? std::vector<platform::LPARAM>{1} : std::vector<platform::LPARAM>{2, 3, 1};
                    EXPECT_EQ(redrawn, moved) << name;
                    ExpectRowsMatchTheIndex(package, name);
                }
            }
        }
    }
    EXPECT_TRUE(port.Boxes().empty());
}

// The check of what a write relies on reads the package once before the new file is written
// and once at the replace: the plan checks before it composes, and the composed file does not
// read the file again before writing.
TEST_F(PackWriterSave, EachInPlaceWriteChecksTheFileOnceBeforeWritingAndOnceAtTheReplace)
{
    // The three kinds of write differ in how they plan their change but share the check, so the
    // same pattern is expected from each.
    const struct {
        const char* what;
        std::function<bool(PackFile&)> write;
    } writes[] = {
        {"save", [](PackFile& package) {
             PackItem copy;
             copy.CopyFrom(*package.GetItemAt(1));
             copy.SetRow(1);
             copy.SetData(Count(60, 77), copy.GetStoredSize());
             copy.SetDirty(true);
             return package.SaveItemInPlace(copy, true);
         }},
        {"delete", [](PackFile& package) { return package.DeleteItemFromFile(*package.GetItemAt(0)); }},
        {"append", [](PackFile& package) {
             PackItem item;
             item.CopyFrom(*package.GetItemAt(0));
             item.SetInstance(0x77);
             return package.AppendItem(item, false);
         }},
    };
    for (const auto& w : writes) {
        SCOPED_TRACE(w.what);
        const std::string path = Write(Marked(2).Add(0x1, 1, 1, Count(20, 1)).Add(0x2, 1, 1, Count(100, 30)),
                                       std::string(w.what) + ".package");
        PackFile package;
        Open(package, path, 2);
        std::string seen;
        // Each check leaves one letter, B ahead of the writing and R at the replace. Comparing the
        // whole string catches a check too many or too few as well as a wrong order.
        SetCheckHookForTests([&](const std::string&, bool beforeWriting) { seen += beforeWriting ? 'B' : 'R'; });
        const bool written = w.write(package);
        // Taken off before the result is judged, because the hook refers to the local string,
        // which ends with this turn of the loop.
        SetCheckHookForTests({});
        EXPECT_TRUE(written);
        EXPECT_EQ(seen, "BR");
    }
}

// The file has a packed block for the first item, and the edit is plain. The save writes the plain
// 64 bytes and clears the compressed flag, so the second item must move to 96 + 64 = 160 whatever
// the block's length was.
TEST_F(PackWriterSave, ACompressedItemIsSavedAsItIsHeld)
{
    const Bytes plain = Count(64, 5);
    const std::string path = Write(PackageBuilder().AddCompressed(0x1, 1, 1, plain).Add(0x2, 1, 1, Count(9)));
    PackFile package;
    Open(package, path, 2);
    PackItem copy;
    copy.CopyFrom(*package.GetItemAt(0));
    copy.SetRow(0);
    Bytes edited = plain;
    edited[0] = 0xEE;
    copy.SetData(edited, copy.GetStoredSize());
    ASSERT_TRUE(package.SaveItemInPlace(copy, true));
    EXPECT_FALSE(copy.IsCompressed());

    const Written after(path);
    ASSERT_EQ(after.entries.size(), 2u);
    EXPECT_EQ(after.entries[0].size, 64u);
    EXPECT_EQ(after.Stored(0), edited);
    EXPECT_EQ(after.entries[1].offset, 96u + 64);
    EXPECT_EQ(LoadedData(path), (std::vector<Bytes>{edited, Count(9)}));
    ExpectRowsMatchTheIndex(package, "compressed");
    EXPECT_TRUE(port.Boxes().empty());
}

// ---- refusals ----

using PackWriterRefusal = PackWriterTest;

// The other program removed B's entry but left its 20 bytes as a gap, so C is still at its old
// offset of 126. A writer that looked at offsets would see nothing wrong; the missing key is what
// has to stop the write.
TEST_F(PackWriterRefusal, AnItemWhoseEntryAnotherWriterRemovedIsNotWritten)
{
    auto build = [](bool withB) {
        PackageBuilder builder;
        builder.Add(0xA, 1, 1, Count(10));
        if (withB)
            builder.Add(0xB, 1, 1, Count(20, 50));
        else
            builder.AddGap(20);
        return builder.Add(0xC, 1, 1, Count(30, 90));
    };
    for (const bool save : {true, false}) {
        const std::string name = save ? "save in place" : "delete";
        ScriptedInteraction boxes;
        const std::string path = Write(build(true), "vanished.package");
        PackFile package;
        Open(package, path, 3);
        Rewrite(path, build(false));
        const Bytes theirs = ReadWholeFile(path);
        const auto rowsBefore = Rows(package);

        PackItem copy;
        copy.CopyFrom(*package.GetItemAt(1));
        copy.SetRow(1);
        copy.SetData(Count(25), copy.GetStoredSize());
        copy.SetDirty(true);
        // The same edited copy serves both calls. The delete is given an item with an unsaved edit
        // as well, so that the check below proves that a refused delete keeps the edit marked.
        EXPECT_FALSE(save ? package.SaveItemInPlace(copy, true) : package.DeleteItemFromFile(copy)) << name;
        EXPECT_EQ(ReadWholeFile(path), theirs) << name;
        ExpectRowsFollowTheFile(package, rowsBefore, path, name);
        // A refused write must not look like a finished one: the flag is what tells the rest of
        // the program that there is still something to save.
        EXPECT_TRUE(copy.IsDirty()) << name;
        EXPECT_EQ(boxes.Boxes(), (std::vector<ShownBox>{{kSaveRefused, platform::MB_ICONERROR}}))
            << name;
    }
}

// This is the case the keys are for. After the first tree has been deleted, offset 128 and index
// place 48 belong to tree 0x1003, with the same size of 16. Writing there would destroy another
// tree without a sign that anything was wrong.
TEST_F(PackWriterRefusal, AnotherItemNowAtTheItemsPlaceIsNeverWrittenOrDeleted)
{
    // Four trees of one size: once another program takes one out or swaps two, the entry at
    // the edited tree's old place names another tree's bytes at the same offset and size.
    const FourTrees trees;
    const Bytes edited = Count(16, 0xC0);
    const struct {
        const char* change;
        std::vector<int> theirs; // the trees the other program leaves, in file order
    } changes[] = {{"the first tree deleted", {1, 2, 3}}, {"the last two trees swapped", {0, 1, 3, 2}}};
    for (const auto& change : changes) {
        for (const bool save : {true, false}) {
            const std::string name = std::string(save ? "save" : "delete") + " after " + change.change;
            ScriptedInteraction boxes;
            PackFile package;
            const std::string path = ReadThenChange(package, trees, change.theirs);
            PackItem third = EditedCopy(package, 2, edited);
            const Bytes theirs = ReadWholeFile(path);
            const auto rowsBefore = Rows(package);
            EXPECT_FALSE(save ? package.SaveItemInPlace(third, true) : package.DeleteItemFromFile(third)) << name;
            EXPECT_EQ(ReadWholeFile(path), theirs) << name;
            ExpectRowsFollowTheFile(package, rowsBefore, path, name);
            EXPECT_EQ(boxes.Boxes(),
                      (std::vector<ShownBox>{{kSaveRefused, platform::MB_ICONERROR}}))
                << name;
            // Neither a new file nor a temporary one may be left behind; the folder holds the
            // package alone.
            EXPECT_EQ(FilesIn(m_dir), std::set<std::string>{"trees.package"}) << name;
            // The edit is kept: once the package is read again, it is written where the tree now is.
            EXPECT_TRUE(third.IsDirty()) << name;
            EXPECT_EQ(DataOf(third), edited) << name;
            // The rest is about keeping an edit, and a refused delete has none to write again.
            if (!save)
                continue;
            PackFile reopened;
            Open(reopened, path, static_cast<int>(change.theirs.size()));
            // Finds the row the edited tree has in a fresh reading: row 1 after the first tree was
            // deleted, row 3 after the swap. The kept edit is then put on a copy of that row, so
            // the offsets come from the new file and the bytes from the old edit.
            const auto place = std::find(change.theirs.begin(), change.theirs.end(), 2) - change.theirs.begin();
            PackItem again = EditedCopy(reopened, static_cast<int>(place), DataOf(third));
            ASSERT_EQ(again.GetInstance(), 0x1002u) << name;
            EXPECT_TRUE(reopened.SaveItemInPlace(again, true)) << name;
            std::vector<Bytes> expected;
            for (const int tree : change.theirs)
                expected.push_back(tree == 2 ? edited : trees.bytes[tree].second);
            EXPECT_EQ(LoadedData(path), expected) << name;
        }
    }
}

// The first save is refused, but the package uses the occasion to read where things now are and
// moves the edit along with its entry. The second save of the very same object can then succeed
// without the package being opened again.
TEST_F(PackWriterRefusal, AnEditRefusedBecauseItsEntryMovedIsSavedWhereItsEntryNowIs)
{
    // Four trees of one size; another program changes the file under the edit of the third.
    const FourTrees trees;
    const Bytes edited = Count(16, 0xC0);
    const struct {
        const char* change;
        std::vector<int> theirs; // the trees the other program leaves, in file order
        bool savedAgain;         // whether the edited tree is there exactly once
    } changes[] = {{"the first tree deleted", {1, 2, 3}, true},
                   {"the last two trees swapped", {0, 1, 3, 2}, true},
                   {"the edited tree deleted", {0, 1, 3}, false},
                   {"the edited tree there twice", {2, 2, 3}, false}};
    for (const auto& change : changes) {
        const std::string name = change.change;
        ScriptedInteraction boxes;
        PackFile package;
        const std::string path = ReadThenChange(package, trees, change.theirs);
        PackItem third = EditedCopy(package, 2, edited);
        const Bytes theirs = ReadWholeFile(path);
        // The item is still dirty and holds its bytes after this call, but where its key is there
        // exactly once it now stands at the new entry. That quiet change is what the second call
        // depends on.
        EXPECT_FALSE(package.SaveItemInPlace(third, true)) << name;
        EXPECT_EQ(ReadWholeFile(path), theirs) << name;
        EXPECT_EQ(boxes.Boxes(), (std::vector<ShownBox>{{kSaveRefused, platform::MB_ICONERROR}})) << name;
        EXPECT_TRUE(third.IsDirty()) << name;
        EXPECT_EQ(DataOf(third), edited) << name;

        // Told once, the user saves again.
        const bool saved = package.SaveItemInPlace(third, true);
        // Success is expected only where the third tree has one entry. Deleted, it has nowhere to
        // go; there twice, either entry could be the wrong one, so the save is refused again
        // rather than guessed.
        EXPECT_EQ(saved, change.savedAgain) << name;
        EXPECT_EQ(FilesIn(m_dir), std::set<std::string>{"trees.package"}) << name;
        if (!change.savedAgain) {
            // No entry names the edited tree for certain: nothing is written, and the edit stays.
            EXPECT_EQ(ReadWholeFile(path), theirs) << name;
            // The second refusal is told as well, hence two boxes. A save that goes through adds
            // none, so the count stays at one in the other branch.
            EXPECT_EQ(boxes.Boxes().size(), 2u) << name;
            EXPECT_TRUE(third.IsDirty()) << name;
            EXPECT_EQ(DataOf(third), edited) << name;
            continue;
        }
        EXPECT_EQ(boxes.Boxes().size(), 1u) << name;
        EXPECT_FALSE(third.IsDirty()) << name;
        const Written after(path);
        ASSERT_EQ(after.entries.size(), change.theirs.size()) << name;
        for (std::size_t i = 0; i < change.theirs.size(); ++i) {
            const int tree = change.theirs[i];
            EXPECT_EQ(after.entries[i].instance, trees.bytes[tree].first) << name << ": entry " << i;
            EXPECT_EQ(after.Stored(i), tree == 2 ? edited : trees.bytes[tree].second) << name << ": entry " << i;
        }
        std::vector<Bytes> expected;
        for (const int tree : change.theirs)
            expected.push_back(tree == 2 ? edited : trees.bytes[tree].second);
        EXPECT_EQ(LoadedData(path), expected) << name;
    }

    // A delete refused for the same reason: the current item, an edit of that tree, follows too.
    ScriptedInteraction boxes;
    PackFile package;
    const std::string path = ReadThenChange(package, trees, {1, 2, 3});
    // The item being edited, which the package knows through SetCurrentItem. It is declared after
    // the package and so destroyed before it, which is why the pointer is taken back at the end of
    // the test.
    PackItemTemp current;
    current.SetPackFile(&package);
    static_cast<PackItem&>(current) = EditedCopy(package, 2, edited);
    package.SetCurrentItem(&current);
    const Bytes theirs = ReadWholeFile(path);
    // The row is what gets passed, not the edited item. That the edit can be saved right after
    // this shows that the refusal moved the current item too, although it was no argument of the
    // call.
    EXPECT_FALSE(package.DeleteItemFromFile(*package.GetItemAt(2)));
    EXPECT_EQ(ReadWholeFile(path), theirs);
    EXPECT_TRUE(current.IsDirty());
    EXPECT_TRUE(package.SaveItemInPlace(current, true));
    // Still one box, the one from the delete: the save after it had nothing to refuse or to ask.
    EXPECT_EQ(boxes.Boxes(), (std::vector<ShownBox>{{kSaveRefused, platform::MB_ICONERROR}}));
    EXPECT_EQ(LoadedData(path), (std::vector<Bytes>{trees.bytes[1].second, edited, trees.bytes[3].second}));
    package.SetCurrentItem(nullptr);
}

// The group and instance of an item can be edited before it is saved, so the key shown by the item
// is not the one in the file. The save has to look for the old key, 1 and 1, and then write the
// new one, 7 and 9.
TEST_F(PackWriterRefusal, AnItemWhoseGroupOrInstanceWasEditedIsStillFoundByItsKeyInTheFile)
{
    const std::string path = Write(PackageBuilder().Add(0xA, 1, 1, Count(10)).Add(0xB, 1, 1, Count(20)));
    PackFile package;
    Open(package, path, 2);
    PackItem moved;
    moved.CopyFrom(*package.GetItemAt(1));
    moved.SetRow(1);
    moved.SetGroup(7).SetInstance(9);
    ASSERT_TRUE(package.SaveItemInPlace(moved, true));
    Written after(path);
    ASSERT_EQ(after.entries.size(), 2u);
    EXPECT_EQ(after.entries[1].group, 7u);
    EXPECT_EQ(after.entries[1].instance, 9u);
    // Written, the file knows it by its new key: a second edit is saved too.
    moved.SetInstance(10);
    EXPECT_TRUE(package.SaveItemInPlace(moved, true));
    EXPECT_TRUE(port.Boxes().empty());
    ExpectRowsMatchTheIndex(package, "after two saves");
}

// Moving or replacing bytes that a second entry also names would leave that entry pointing at
// something else. The write is refused up front; the file has not been changed by others here, so
// the rows must stay exactly as they were too.
TEST_F(PackWriterRefusal, AWriteToBytesThatAnotherEntryAlsoNamesIsRefused)
{
    // A's 10 bytes at 96, C's 20 at 106, and a third entry naming some of them.
    auto build = [](std::uint32_t offset, std::uint32_t size) {
        // A covers 96 to 106 and C covers 106 to 126. The entry without bytes is added last, so
        // the rows are A, C and B in that order, which is what the row numbers 0, 1 and 2 in the
        // cases refer to.
        return PackageBuilder().Add(0xA, 1, 1, Count(10)).Add(0xC, 1, 1, Count(20, 50)).AddEntryOnly(0xB, 1, 1, offset, size);
    };
    auto shared = [](const std::string& changed, const std::string& other, const std::string& path) {
        // The item being written is named first and the one that would suffer second. Deleting A
        // names A, then B, and deleting B from the same file names them the other way round.
        return "Exception: The item " + changed + " of " + path + " shares its bytes with the item " + other +
               ", which would be left naming the wrong bytes; the package was not changed.";
    };
    const std::string A = "0x0000000A-0x00000001-0x00000001", B = "0x0000000B-0x00000001-0x00000001",
                      C = "0x0000000C-0x00000001-0x00000001";
    auto save = [](PackFile& p, int row) {
        PackItem copy;
        copy.CopyFrom(*p.GetItemAt(row));
        copy.SetRow(row);
        // Twelve bytes are neither A's 10 nor C's 20, so the save would have to move what comes
        // after as well as replace the bytes.
        copy.SetData(Count(12, 0xEE), copy.GetStoredSize());
        return p.SaveItemInPlace(copy, true);
    };
    const struct {
        const char* what;
        // Three kinds of overlap are tried: 96 and 10 is the same range as A; 102 and 8 runs to
        // 110, over A's last four bytes and C's first four; 110 and 4 lies wholly inside C. Ranges
        // that merely touch, like those of A and C, are no overlap.
        std::uint32_t offset, size; // of the third entry
        std::function<bool(PackFile&)> write;
        std::function<std::string(const std::string& path)> message;
    } cases[] = {
        {"delete of an item whose bytes another entry names too", 96, 10,
         [](PackFile& p) { return p.DeleteItemFromFile(*p.GetItemAt(0)); },
         [&](const std::string& path) { return shared(A, B, path); }},
        {"save of that item", 96, 10, [&](PackFile& p) { return save(p, 0); },
         [&](const std::string& path) { return shared(A, B, path); }},
        {"delete of the other entry", 96, 10, [](PackFile& p) { return p.DeleteItemFromFile(*p.GetItemAt(2)); },
         [&](const std::string& path) { return shared(B, A, path); }},
        {"delete of an item whose first bytes end another entry", 102, 8,
         [](PackFile& p) { return p.DeleteItemFromFile(*p.GetItemAt(1)); },
         [&](const std::string& path) { return shared(C, B, path); }},
        {"save of an item with an entry inside it", 110, 4, [&](PackFile& p) { return save(p, 1); },
         [&](const std::string& path) { return shared(C, B, path); }},
        {"both entries removed together", 96, 10,
         [](PackFile& p) { return p.RewriteItems({p.GetItemAt(0), p.GetItemAt(2)}, {}); },
         [](const std::string& path) {
             // With both sharers in one batch neither is left behind with wrong bytes, yet
             // removing the same 10 bytes twice makes no sense either, so the batch is refused
             // with a message of its own.
             return "Exception: Two changed items of " + path + " share their bytes; the package was not changed.";
         }},
    };
    for (const auto& c : cases) {
        ScriptedInteraction boxes;
        const std::string path = Write(build(c.offset, c.size), "shared.package");
        const Bytes before = ReadWholeFile(path);
        PackFile package;
        Open(package, path, 3);
        const auto rowsBefore = Rows(package);

        EXPECT_FALSE(c.write(package)) << c.what;
        EXPECT_EQ(ReadWholeFile(path), before) << c.what;
        // The whole state of the rows is compared, since there is no newer file for them to
        // follow.
        EXPECT_EQ(Rows(package), rowsBefore) << c.what;
        EXPECT_EQ(boxes.Boxes(), (std::vector<ShownBox>{{c.message(path), platform::MB_ICONERROR}})) << c.what;
        EXPECT_EQ(FilesIn(m_dir), std::set<std::string>{"shared.package"}) << c.what;
    }
}

// These calls fail because of how they were made, not because of the file. They return false
// without a box, and the merge does not even ask for a file name.
TEST_F(PackWriterRefusal, TheOtherRefusalsAreSilent)
{
    const std::string path = Write(PackageBuilder().Add(0xA, 1, 1, Count(10)).Add(0xB, 1, 1, Count(20)));
    const Bytes original = ReadWholeFile(path);
    // Has a key but no bytes. It goes to three writers, each of which must turn it down before
    // touching the file.
    PackItem empty;
    empty.SetType(0xC).SetGroup(1).SetInstance(1);
    const struct {
        const char* what;
        // Close comes after a normal load, so the package was valid once and the refusal must come
        // from its present state.
        bool closed;
        std::function<bool(PackFile&)> write;
    } cases[] = {
        {"append of an item without data", false, [&](PackFile& p) { return p.AppendItem(empty, true); }},
        {"save of an item without data", false, [&](PackFile& p) { return p.SaveItemInPlace(empty, true); }},
        {"delete of an item without data", false, [&](PackFile& p) { return p.DeleteItemFromFile(empty); }},
        {"restore of a row not in the trash can", false, [](PackFile& p) { return p.RestoreItem(*p.GetItemAt(0)); }},
        {"append to a closed package", true, [](PackFile& p) {
             PackItem item;
             item.SetData(Count(4), 4);
             return p.AppendItem(item, true);
         }},
        {"merge of a closed package", true, [&](PackFile& p) {
             // The other package is opened properly, so what the merge has to notice is that its
             // own package is closed.
             PackFile other;
             return other.OpenPackage(path, false) && p.MergePackages(other);
         }},
    };
    for (const auto& c : cases) {
        PackFile package;
        Open(package, path, 2);
        if (c.closed)
            package.Close();
        EXPECT_FALSE(c.write(package)) << c.what;
        EXPECT_EQ(ReadWholeFile(path), original) << c.what;
    }
    EXPECT_TRUE(port.Boxes().empty());
    EXPECT_TRUE(port.FileChoices().empty());
}

// The writers of the package that write over an item's bytes where the file has them, walked
// from the program's list of writers. Item "Save" and the record lists write through
// SaveItemInPlace; the label page's Save, the skintone rewrite and Declone through
// RewriteItems, in the shape its batch has (the tools' own runs are in the tools' tests). Each
// asks before it writes over bytes another program changed in place since they were read (to
// the same length, so that only the bytes tell); No writes nothing, Yes writes the edit.
TEST_F(PackWriterRefusal, EveryWriterOverAnItemAsksBeforeWritingOverBytesAnotherProgramChanged)
{
    // The other program replaces the third tree's bytes with 16 others. Key, offset and size all
    // still fit, so the entry passes, and a comparison of the bytes is the one thing that can
    // notice. Unlike a moved entry, this is put to the user as a question.
    const FourTrees trees;
    const Bytes edited = Count(16, 0xC0);
    const Bytes theirs = Count(16, 0x99);
    struct Call {
        const char* how;
        std::function<bool(PackFile&, PackItem&)> write;
    };
    // Builds a batch that saves the given item, alone or with a delete of row 0 and an append
    // beside it. The appended item is a local of the lambda and lives as long as the call, which
    // is as long as the pointer to it is used.
    const auto beside = [](PackageWriter writer, bool remove, bool append) {
        return [writer, remove, append](PackFile& p, PackItem& item) {
            PackItem added;
            added.SetType(0x53545223).SetGroup(1).SetInstance(0x80);
            added.SetData(Count(8), 8);
            std::vector<const PackItem*> removed;
            if (remove)
                removed.push_back(p.GetItemAt(0));
            std::vector<PackItem*> appended;
            if (append)
                appended.push_back(&added);
            return p.RewriteItems(removed, {&item}, appended);
        };
    };
    const std::map<PackageWriter, std::vector<Call>> calls = {
        {PackageWriter::ItemSave,
         {{"SaveItemInPlace with the row", [](PackFile& p, PackItem& item) { return p.SaveItemInPlace(item, true); }},
          {"SaveItemInPlace alone", [](PackFile& p, PackItem& item) { return p.SaveItemInPlace(item, false); }}}},
        {PackageWriter::LabelSave, {{"RewriteItems saving it", beside(PackageWriter::LabelSave, false, false)}}},
        {PackageWriter::SkintoneRewrite,
         {{"RewriteItems saving it beside an append", beside(PackageWriter::SkintoneRewrite, false, true)},
          {"RewriteItems saving it beside a delete and an append", beside(PackageWriter::SkintoneRewrite, true, true)}}},
        {PackageWriter::Declone, {{"RewriteItems saving it beside a delete", beside(PackageWriter::Declone, true, false)}}},
    };
    struct Named {
        std::string writer;
        std::function<bool(PackFile&, PackItem&)> write;
    };
    std::vector<Named> writers;
    for (const PackageWriterKind& kind : PackageWriterKinds()) {
        // Writers of the list for which the table has no calls are passed over. A new writer that
        // replaces an item's bytes therefore has to be given a line in the table to be tested
        // here.
        const auto found = calls.find(kind.writer);
        if (found == calls.end())
            continue;
        for (const Call& call : found->second)
            writers.push_back({std::string(kind.name) + ": " + call.how, call.write});
    }
    for (const Named& w : writers) {
        const std::string name = w.writer;
        const std::string question = "Another program has changed this item in " + PathOf("trees.package") +
                                     " since it was read.\r\n\r\nWrite your change over theirs? No keeps your "
                                     "change, not saved.";
        ScriptedInteraction boxes;
        PackFile package;
        FourTrees changed = trees;
        // Changed in a copy of the trees, so the file has the same layout as before and differs in
        // the third tree's 16 bytes alone.
        changed.bytes[2].second = theirs;
        const std::string path = Write(trees.Build({0, 1, 2, 3}), "trees.package");
        Open(package, path, 4);
        Rewrite(path, changed.Build({0, 1, 2, 3}));
        PackItem third = EditedCopy(package, 2, edited);
        const Bytes before = ReadWholeFile(path);

        boxes.AnswerBox(platform::IDNO);
        // After No the edit must remain dirty with its bytes and the file must remain as the other
        // program left it, because the same call is made again below with the other answer.
        EXPECT_FALSE(w.write(package, third)) << name;
        EXPECT_EQ(ReadWholeFile(path), before) << name;
        EXPECT_EQ(boxes.Boxes(),
                  (std::vector<ShownBox>{{question, platform::MB_YESNO | platform::MB_ICONWARNING}}))
            << name;
        EXPECT_TRUE(third.IsDirty()) << name;
        EXPECT_EQ(DataOf(third), edited) << name;

        boxes.AnswerBox(platform::IDYES);
        EXPECT_TRUE(w.write(package, third)) << name;
        // The question is asked a second time: a No settles that one attempt and is not remembered
        // as leave to write.
        EXPECT_EQ(boxes.Boxes().size(), 2u) << name;
        const Written after(path);
        // Looked up by instance, not by position: a batch that also deletes row 0 moves this entry
        // from the third place to the second.
        const auto entry = std::find_if(after.entries.begin(), after.entries.end(),
                                        [](const CorpusEntry& e) { return e.instance == 0x1002; });
        ASSERT_NE(entry, after.entries.end()) << name;
        EXPECT_EQ(after.Stored(*entry), edited) << name;

        // Written, the item stands on its own bytes: the next save asks nothing.
        third.SetData(Count(16, 0xD0), third.GetStoredSize());
        // The save must have noted the new bytes as those the item stands on. If it still went by
        // the bytes first read, its own earlier write would look like another program's change and
        // raise a third question.
        EXPECT_TRUE(package.SaveItemInPlace(third, false)) << name;
        EXPECT_EQ(boxes.Boxes().size(), 2u) << name;
    }
}

// Another program's change of bytes in place that leaves the file's time (and inode and size)
// as they were.
void ChangeInPlaceKeepingTheTime(const std::string& path, std::uint64_t offset, const Bytes& bytes)
{
    // Returns early on a failed step, without ending the calling test, since the checks are fatal
    // only to this helper.
    struct stat before {};
    ASSERT_EQ(::stat(path.c_str(), &before), 0);
    // Opened without truncation and written at an offset, so the file keeps its inode and, as long
    // as the bytes lie within it, its length. Writing a new file and renaming it would change the
    // inode and spoil the case.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    const ssize_t written = ::pwrite(fd, bytes.data(), bytes.size(), static_cast<off_t>(offset));
    ::close(fd);
    ASSERT_EQ(written, static_cast<ssize_t>(bytes.size()));
    // The time of last change is put back with its nanoseconds. The checks after it prove that
    // time, inode and size are really as before, since the tests that use this are pointless if
    // the file can be recognised as changed by one of them.
    const timespec times[2] = {before.st_atim, before.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    struct stat after {};
    ASSERT_EQ(::stat(path.c_str(), &after), 0);
    ASSERT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
    ASSERT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
    ASSERT_EQ(after.st_ino, before.st_ino);
    ASSERT_EQ(after.st_size, before.st_size);
}

// Another program changes the saved item's bytes in place while the save writes its new file,
// and leaves the file's time as it was (a tool that keeps times, or a change within one tick of
// the clock): the check just before the replace meets the change by the bytes, whatever the
// time says, and nothing is written over it.
TEST_F(PackWriterRefusal, AChangeInPlaceWhileTheSaveIsWrittenIsMetByItsBytesWhenTheFilesTimeIsKept)
{
    // Clears the fault hook on leaving the test body, also when an ASSERT ends it early. The hook
    // refers to locals of this test.
    ResetHooks reset;
    const FourTrees trees;
    ScriptedInteraction boxes;
    PackFile package;
    const std::string path = Write(trees.Build({0, 1, 2, 3}), "trees.package");
    Open(package, path, 4);
    PackItem third = EditedCopy(package, 2, Count(16, 0xC0));
    // Read before the save to learn where the third tree's bytes are, and to have the complete
    // file from which the expected one is made: the same bytes with theirs copied in at that
    // offset.
    const Written read(path);
    const auto entry = std::find_if(read.entries.begin(), read.entries.end(),
                                    [](const CorpusEntry& e) { return e.instance == 0x1002; });
    ASSERT_NE(entry, read.entries.end());
    const Bytes theirs = Count(16, 0x99);
    Bytes theirFile = read.file;
    std::copy(theirs.begin(), theirs.end(), theirFile.begin() + entry->offset);

    int changes = 0;
    // The hook is called while the new file is being written, so the change falls after the first
    // check and before the one at the replace. It is made on the first call alone, and true lets
    // the writing go on as if nothing had happened.
    PackageRewriter::SetFaultHookForTests([&](std::uint64_t) {
        if (changes++ == 0)
            ChangeInPlaceKeepingTheTime(path, entry->offset, theirs);
        return true;
    });
    EXPECT_FALSE(package.SaveItemInPlace(third, true));
    PackageRewriter::SetFaultHookForTests({});
    // Without this, a save that was refused by the first check, before any writing, would pass the
    // test without reaching the check at the replace.
    EXPECT_GT(changes, 0) << "the new file was being written";
    EXPECT_EQ(ReadWholeFile(path), theirFile) << "their change is kept";
    const auto shown = boxes.Boxes();
    ASSERT_EQ(shown.size(), 1u);
    // At this late point the program refuses instead of asking whether to write over the change,
    // and the text is that of an index that moved.
    EXPECT_EQ(shown[0].text,
              "Exception: File can't be saved because index has been changed by other process and is no longer "
              "valid.\r\n\r\nNothing was written.");
    EXPECT_TRUE(third.IsDirty()) << "the edit is kept, not saved";
}

// Entries naming overlapping ranges of one run of bytes: what the rows read, the check of a
// write and the rows following it agree on every range, though no range is digested whole
// past the first, and a byte another program changed is seen by the entries over it alone.
TEST_F(PackWriterRefusal, ABytesChangeInsideOverlappingEntriesIsSeenByTheEntriesOverIt)
{
    // The run has 12388 bytes. Within it A covers 0 to 6000, B 3000 to 9000 and C 7000 to 12388,
    // so A meets B and B meets C, while A and C do not touch.
    constexpr std::uint32_t kRun = 3 * 4096 + 100;
    const Bytes run = Count(kRun, 7);
    // The run's own entry, then A [0, 6000), B [3000, 9000) and C [7000, end) within it, and an
    // item of its own after them. The package is written whole over itself, from its rows.
    const std::uint32_t at = PackageBuilder::HeaderSize;
    const auto build = [&] {
        return PackageBuilder()
            .Add(0x1, 1, 0, run)
            .AddEntryOnly(0x1, 1, 1, at, 6000)
            .AddEntryOnly(0x1, 1, 2, at + 3000, 6000)
            .AddEntryOnly(0x1, 1, 3, at + 7000, kRun - 7000)
            .Add(0x2, 1, 9, Count(40, 3));
    };
    const std::string question = "Another program has changed this item in " + PathOf("runs.package") +
                                 " since it was read.\r\n\r\nWrite your change over theirs? No keeps your "
                                 "change, not saved.";
    const struct {
        const char* what;
        // The places are picked by who names them: 8000 lies in B and C, 100 in A alone of the
        // three, and the last byte, 12387, in C alone. The run's own entry covers each of them, so
        // a question is due in all three cases.
        std::optional<std::uint32_t> changedAt; // within the run
        bool asked;
    } cases[] = {
        {"nothing changed", std::nullopt, false},
        {"a byte that B, C and the run's entry name", 8000, true},
        {"a byte that only A and the run's entry name", 100, true},
        {"the last byte of the run", kRun - 1, true},
    };
    for (const auto& c : cases) {
        ScriptedInteraction boxes;
        const std::string path = Write(build(), "runs.package");
        PackFile package;
        Open(package, path, 5);
        if (c.changedAt) {
            // Exclusive or with a value that is not zero changes the byte whatever it was, so the
            // file is certain to differ.
            ChangeInPlaceKeepingTheTime(path, at + *c.changedAt, {static_cast<std::uint8_t>(run[*c.changedAt] ^ 0x5A)});
            const Bytes theirs = ReadWholeFile(path);
            boxes.AnswerBox(platform::IDNO);
            // The package is written over the file it was read from, which relies on the bytes of
            // every row. After No the returned path is empty, meaning nothing was written.
            EXPECT_EQ(PackFile::WritePackage(nullptr, package, false, path), "") << c.what;
            EXPECT_EQ(ReadWholeFile(path), theirs) << c.what << ": their change stays, nothing else written";
        } else {
            const Bytes before = ReadWholeFile(path);
            // The first write replaces the file, and the second checks the rows against the file
            // just written. It succeeds only if the first left the rows standing on their new
            // bytes, overlaps included.
            EXPECT_EQ(PackFile::WritePackage(nullptr, package, false, path), path) << c.what;
            // The rows now stand on what was written: the next write relies on that.
            EXPECT_EQ(PackFile::WritePackage(nullptr, package, false, path), path) << c.what;
            EXPECT_EQ(ReadWholeFile(path), before) << c.what << ": the rows' bytes where they were";
        }
        const auto shown = boxes.Boxes();
        // One question, even though a changed byte can lie under three entries at once: it is
        // asked for the write, not once for each row that notices.
        EXPECT_EQ(shown.size(), c.asked ? 1u : 0u) << c.what;
        if (c.asked && !shown.empty()) {
            EXPECT_EQ(shown[0].text, question) << c.what;
        }
    }
}

// Copies of rows whose bytes overlap in the file (a block's head, middle and tail) are written
// as the run of bytes they share, once, each copy's entry naming its place in it; a row changed
// since is written apart, and rows whose bytes only touch stay apart.
TEST_F(PackWriterRefusal, CopiesOfOverlappingRowsAreWrittenAsTheBytesTheyShareOnce)
{
    // Uses the same run and ranges as the test before. The selected rows are its head, middle and
    // tail, which together cover the run from its first byte to its last.
    constexpr std::uint32_t kRun = 3 * 4096 + 100;
    const Bytes run = Count(kRun, 7);
    const std::uint32_t at = PackageBuilder::HeaderSize;
    const Bytes head(run.begin(), run.begin() + 6000), middle(run.begin() + 3000, run.begin() + 9000),
        tail(run.begin() + 7000, run.end()), theirs = Count(6000, 0xEE);
    const struct {
        const char* what;
        bool changeB;
        // As read, the three overlap in a chain, so their copies need the 12388 bytes of the run
        // once. With the middle row changed, head and tail no longer meet (one ends at 6000, the
        // other starts at 7000), and the copies take 6000 + 6000 + 5388 = 17388.
        std::uint32_t added; // data bytes the copies add
        Bytes copyOfB;
    } cases[] = {
        {"rows as read", false, kRun, middle},
        {"the middle row changed", true, 6000 + 6000 + (kRun - 7000), theirs},
    };
    for (const auto& c : cases) {
        ScriptedInteraction boxes;
        const std::string path = Write(PackageBuilder()
                                           .Add(0x1, 1, 0, run)
                                           .AddEntryOnly(0x1, 1, 1, at, 6000)
                                           .AddEntryOnly(0x1, 1, 2, at + 3000, 6000)
                                           .AddEntryOnly(0x1, 1, 3, at + 7000, kRun - 7000)
                                           .Add(0x2, 1, 9, Count(40, 3)),
                                       "runs.package");
        const Written before(path);
        PackFile package;
        Open(package, path, 5);
        // Changes the row in memory only. The file keeps the old middle, so the original entry
        // must still read as before afterwards, while its copy carries the new bytes.
        if (c.changeB)
            package.GetItemAt(2)->SetData(theirs, 6000);
        testsupport::FakeItemList list;
        list.selected = {1, 2, 3};
        package.InsertCopies(list);
        EXPECT_TRUE(boxes.Boxes().empty()) << c.what;

        const Written after(path);
        ASSERT_EQ(after.entries.size(), 8u) << c.what;
        // The index moves back by exactly the data that was added, so this difference counts the
        // bytes written for the copies, leaving out the three new entries.
        EXPECT_EQ(after.indexOffset - before.indexOffset, c.added) << c.what;
        for (std::size_t i = 0; i < 5; ++i)
            EXPECT_EQ(after.Stored(i), before.Stored(i)) << c.what << ": entry " << i;
        EXPECT_EQ(after.Stored(5), head) << c.what;
        EXPECT_EQ(after.Stored(6), c.copyOfB) << c.what;
        EXPECT_EQ(after.Stored(7), tail) << c.what;
        // The copies are rows that stand on what was written: a write relying on every row asks
        // nothing, and reading the file again finds them.
        ASSERT_EQ(package.GetRowCount(), 8) << c.what;
        EXPECT_EQ(PackFile::WritePackage(nullptr, package, false, path), path) << c.what;
        EXPECT_TRUE(boxes.Boxes().empty()) << c.what;
        PackFile again;
        // The count of 8 is the five original entries and the three copies, as a fresh package
        // loads them.
        Open(again, path, 8);
    }
}

// The list is the program's own: every writer of the enum stands in it once, where the enum
// puts it, so a table that walks the list walks every writer.
TEST(PackageWriterList, EveryWriterOfTheEnumIsListedOnceInItsOrder)
{
    // The test of all writers over an item walks this list, so a writer missing from it would go
    // untested without a sign. This test closes that hole by comparing the list with the enum,
    // whose last value, Count, is the number of writers before it.
    const auto& kinds = PackageWriterKinds();
    ASSERT_EQ(kinds.size(), static_cast<std::size_t>(PackageWriter::Count));
    for (std::size_t i = 0; i < kinds.size(); ++i) {
        EXPECT_EQ(kinds[i].writer, static_cast<PackageWriter>(i)) << kinds[i].name;
        // Addresses are compared, so KindOf has to hand out the list's own element and not a copy
        // that could differ from it.
        EXPECT_EQ(&KindOf(static_cast<PackageWriter>(i)), &kinds[i]) << kinds[i].name;
        EXPECT_NE(std::string(kinds[i].name), "") << i;
    }
    // Count is a number, not a writer. Asking for it must throw rather than return whatever lies
    // behind the end of the list.
    EXPECT_THROW(KindOf(PackageWriter::Count), UnlistedWriter);
}

// Thousands of entries naming one block that decodes to much more, another program's item
// put before them all: a save refused because every entry moved follows them by their stored
// bytes, read once, and decodes none of them.
TEST_F(PackWriterRefusal, ARefusedSaveFollowsEntriesThatShareOneBlockWithoutDecodingIt)
{
    // Large enough that work done once for each entry, such as decoding the block, would be plain
    // to see in the counter. The entries differ in their instance and name the same range.
    constexpr std::uint32_t kEntries = 2000;
    const Bytes block = RefPackWriter().LongCopy(Count(3), 1024, 1).LongCopy({}, 1024, 1).Stop().Block();
    const auto size = static_cast<std::uint32_t>(block.size());
    auto build = [&](bool theirsFirst) {
        PackageBuilder builder;
        if (theirsFirst)
            builder.Add(0x2, 1, 9, Count(5));
        builder.Add(0x1, 1, 0, block);
        // The other program's item puts 5 bytes before the block and one entry before the others,
        // so the shared offset goes from 96 to 101 and each entry moves by 24.
        const std::uint32_t at = theirsFirst ? 96 + 5 : 96;
        for (std::uint32_t i = 1; i < kEntries; ++i)
            builder.AddEntryOnly(0x1, 1, i, at, size);
        return builder;
    };
    const std::string path = Write(build(false), "shared.package");
    PackFile package;
    Open(package, path, kEntries);
    PackItemTemp current;
    current.SetPackFile(&package);
    static_cast<PackItem&>(current) = EditedCopy(package, 0, Count(16));
    package.SetCurrentItem(&current);
    const std::vector<RowState> before = Rows(package);
    Rewrite(path, build(true));

    // Taken after the package was loaded, because the load decodes the block too. The counter
    // covers the whole program, so only the difference across the save means something.
    const std::uint64_t decodedBefore = RefPackBlocksDecoded();
    EXPECT_FALSE(package.SaveItemInPlace(current, true));
    EXPECT_EQ(RefPackBlocksDecoded() - decodedBefore, 0u);
    EXPECT_EQ(port.Boxes(), (std::vector<ShownBox>{{kSaveRefused, platform::MB_ICONERROR}}));
    // Every row stands at its entry, one place down, naming the block where it now is; its bytes
    // are the block's, as before. The other program's item has a row of its own after them.
    ASSERT_EQ(package.GetRowCount(), static_cast<int>(kEntries) + 1);
    // The new item is first in the file, with its bytes at 96, but its row is added behind the
    // existing ones. The existing rows keep their numbers, on which a copy that remembers its row
    // depends.
    EXPECT_EQ(package.GetItemAt(static_cast<int>(kEntries))->GetRawEntry(), (tagBASICITEMSTRUCT{0x2, 1, 9, 0, 96, 5}));
    for (int row = 0; row < static_cast<int>(kEntries); ++row) {
        const PackItem& item = *package.GetItemAt(row);
        const RowState& was = before[static_cast<std::size_t>(row)];
        // Fatal checks, so that a wrong rule stops at the first row instead of reporting up to two
        // thousand of them.
        ASSERT_EQ(item.GetOffset(), 96u + 5) << "row " << row;
        ASSERT_EQ(item.GetOffsetInIndex(), static_cast<std::uint32_t>(row + 1) * 24) << "row " << row;
        ASSERT_EQ(item.GetStoredSize(), size) << "row " << row;
        ASSERT_EQ(DataOf(item), was.data) << "row " << row;
    }
    // The edit follows its entry too, keeping its bytes.
    EXPECT_EQ(current.GetOffset(), 96u + 5);
    EXPECT_EQ(current.GetOffsetInIndex(), 24u);
    EXPECT_EQ(DataOf(current), Count(16));
    package.SetCurrentItem(nullptr);
}

// ---- merge ----

using PackWriterMerge = PackWriterTest;

// A merge reads two packages and writes a third file, leaving both sources alone. The result has
// the header of the package the merge was called on, then the data and entries of that package,
// then those of the other.
TEST_F(PackWriterMerge, BothPackagesGoIntoTheChosenFileThisOneFirst)
{
    const struct {
        // The pairs mix index versions, because whether the high half of an instance survives
        // depends on the package an entry came from. With 0 and 2, this package's entries have it
        // as zero while the other's 0x33 is kept.
        std::uint32_t thisMinor, otherMinor;
    } cases[] = {{2, 2}, {1, 0}, {2, 1}, {0, 2}};
    for (const auto& c : cases) {
        const std::string name = "minor " + std::to_string(c.thisMinor) + " and " + std::to_string(c.otherMinor);
        ScriptedInteraction boxes;
        PackageBuilder mine = Marked(c.thisMinor);
        mine.Add(0x1, 1, 1, Count(20, 1)).Add(0x2, 1, 1, Count(30, 40));
        PackageBuilder theirs;
        // The dates differ from those of Marked, so that the comparison with this package's header
        // would show a header taken from the other one.
        theirs.IndexMinorVersion(c.otherMinor).Dates(9, 9);
        theirs.Add(0x3, 2, 2, Count(5, 100), 0x33).Add(0x4, 2, 2, Count(15, 120)).Add(0x5, 2, 2, Count(25, 150));
        const std::string thisPath = Write(mine, "this.package");
        const std::string otherPath = Write(theirs, "other.package");
        // Named after the case, so that each merge writes a file that was not there before and an
        // earlier result cannot be mistaken for it.
        const std::string mergedPath =
            PathOf("merged " + std::to_string(c.thisMinor) + std::to_string(c.otherMinor) + ".package");
        const Bytes thisBefore = ReadWholeFile(thisPath);
        const Bytes otherBefore = ReadWholeFile(otherPath);

        PackFile package;
        Open(package, thisPath, 2);
        PackFile other;
        Open(other, otherPath, 3);
        auto frame = std::make_shared<RecordingTarget>();
        CUtil::RegisterWnd(platform::IDW_MAIN_FRAME, frame);
        // The answer is queued before the call, since the merge asks for the target while it runs.
        boxes.AnswerFile(mergedPath);
        ASSERT_TRUE(package.MergePackages(other)) << name;

        EXPECT_EQ(ReadWholeFile(thisPath), thisBefore) << name;
        EXPECT_EQ(ReadWholeFile(otherPath), otherBefore) << name;
        const Written merged(mergedPath);
        ExpectWrittenForm(thisBefore, merged, name);
        EXPECT_EQ(merged.count, 5u) << name;
        EXPECT_EQ(merged.indexOffset, 96u + 50 + 45) << name;
        std::vector<CorpusEntry> expected;
        for (const auto& e : mine.Entries())
            expected.push_back(Entry(e, c.thisMinor >= 2));
        for (const auto& e : theirs.Entries()) {
            expected.push_back(Entry(e, c.otherMinor >= 2));
            // This package's data takes 20 + 30 = 50 bytes, and the other's is laid after it in
            // one piece. Its entries therefore keep their distances and move by 50: the first goes
            // from 96 to 146.
            expected.back().offset += 50;
        }
        EXPECT_TRUE(EntriesAre(merged.entries, expected)) << name;
        EXPECT_EQ(LoadedData(mergedPath), (std::vector<Bytes>{Count(20, 1), Count(30, 40), Count(5, 100),
                                                              Count(15, 120), Count(25, 150)}))
            << name;

        ASSERT_EQ(boxes.FileChoices().size(), 1u) << name;
        const auto choice = boxes.FileChoices()[0];
        EXPECT_FALSE(choice.open) << name;
        EXPECT_EQ(choice.initialName, "") << name;
        EXPECT_EQ(choice.defaultExtension, "package") << name;
        EXPECT_EQ(choice.filter, "Package File(*.package)|*.package|All Files(*.*)|*.*||") << name;
        const auto posted = frame->Posted();
        // The main window is asked to open the merged file first and is given the closing status
        // text second; both the number and the order of the messages are checked.
        ASSERT_EQ(posted.size(), 2u) << name;
        EXPECT_EQ(posted[0].id, platform::UWM_OPEN_PACKAGE) << name;
        EXPECT_EQ(posted[0].text, mergedPath) << name;
        EXPECT_EQ(posted[1].id, platform::UWM_STATUS_TEXT) << name;
        EXPECT_EQ(posted[1].wParam, 0u) << name;
        EXPECT_EQ(posted[1].text, "Task completed.") << name;
        EXPECT_TRUE(boxes.Boxes().empty()) << name;
    }
}

// Cancelling the file question must leave no trace in the files, in the window messages or in the
// package object. The last part matters because a later save writes the counts the package holds.
TEST_F(PackWriterMerge, ACancelledMergeChangesNothing)
{
    const std::string thisPath = Write(Marked(2).Add(0x1, 1, 1, Count(20)).Add(0x2, 1, 1, Count(30)), "this.package");
    const std::string otherPath = Write(PackageBuilder().Add(0x3, 1, 1, Count(40)), "other.package");
    const Bytes before = ReadWholeFile(thisPath);
    PackFile package;
    Open(package, thisPath, 2);
    PackFile other;
    Open(other, otherPath, 1);
    auto frame = std::make_shared<RecordingTarget>();
    CUtil::RegisterWnd(platform::IDW_MAIN_FRAME, frame);

    port.CancelFile();
    EXPECT_FALSE(package.MergePackages(other));
    EXPECT_EQ(ReadWholeFile(thisPath), before);
    // Still the package's own 2 items and 2 * 24 = 48 bytes of index. The merged values would have
    // been 3 and 72.
    EXPECT_EQ(package.GetItemCount(), 2u);
    EXPECT_EQ(package.GetIndexSize(), 48u);
    EXPECT_EQ(FilesIn(m_dir), (std::set<std::string>{"this.package", "other.package"}));
    EXPECT_TRUE(frame->Posted().empty());

    // A later write states this package's own count and index size.
    PackItem copy;
    copy.CopyFrom(*package.GetItemAt(0));
    copy.SetData(Count(25, 9), copy.GetStoredSize());
    // Done after the cancelled merge to see the effect in a file: a count or an index size left
    // over from the merge would end up in the header written here.
    ASSERT_TRUE(package.SaveItemInPlace(copy, false));
    const Written after(thisPath);
    EXPECT_EQ(after.count, 2u);
    EXPECT_EQ(after.indexSize, 48u);
    EXPECT_EQ(LoadedData(thisPath), (std::vector<Bytes>{Count(25, 9), Count(30)}));
    EXPECT_TRUE(port.Boxes().empty());
}

// Both packages are opened first and one is then rewritten with an item more. A merge overwrites
// neither, so there is nothing to refuse; it takes the files as they are now, not the item lists
// from when they were opened.
TEST_F(PackWriterMerge, EitherPackageChangedByAnotherProgramIsMergedAsThatProgramLeftIt)
{
    for (const bool changeThis : {true, false}) {
        const std::string name = changeThis ? "this package changed" : "the other package changed";
        const std::string thisPath =
            Write(PackageBuilder().Add(0x1, 1, 1, Count(20)).Add(0x2, 1, 1, Count(30)), "this.package");
        const std::string otherPath = Write(PackageBuilder().Add(0x3, 1, 1, Count(40)), "other.package");
        PackFile package;
        Open(package, thisPath, 2);
        PackFile other;
        Open(other, otherPath, 1);
        // Another program rewrites one of them, larger, after both were opened.
        if (changeThis)
            Rewrite(thisPath, PackageBuilder().Add(0x1, 1, 1, Count(20)).Add(0x2, 1, 1, Count(30)).Add(0x4, 1, 1,
                                                                                                    Count(15, 4)));
        else
            Rewrite(otherPath, PackageBuilder().Add(0x3, 1, 1, Count(40)).Add(0x5, 1, 1, Count(35, 5)));
        const std::string merged = PathOf("merged.package");
        port.AnswerFile(merged);
        ASSERT_TRUE(package.MergePackages(other)) << name;
        // The extra item comes after the items of its own package: third when this package grew,
        // last when the other one did.
        const std::vector<Bytes> expected =
            changeThis ? std::vector<Bytes>{Count(20), Count(30), Count(15, 4), Count(40)}
                       : std::vector<Bytes>{Count(20), Count(30), Count(40), Count(35, 5)};
        EXPECT_EQ(LoadedData(merged), expected) << name;
        // Removed so that the next turn starts from an empty folder and does not find the merged
        // file of this one.
        for (const auto& file : {thisPath, otherPath, merged})
            fs::remove(file);
    }
    EXPECT_TRUE(port.Boxes().empty());
}

// ---- the whole package ----

using PackWriterWhole = PackWriterTest;

// A whole write goes by the rows in memory, not by the file they came from. Gaps disappear,
// unpacked items are written plain, and an item the package has but the file has not is included.
TEST_F(PackWriterWhole, EveryRowIsWrittenInOrderWith24ByteEntries)
{
    const Bytes plain = Count(80, 7);
    const Bytes packedPlain = Count(40, 60);
    const Bytes packedBlock = RefPackWriter::LiteralsOnly(packedPlain).Block();
    for (const std::uint32_t minor : {1u, 2u}) {
        const std::string name = "minor " + std::to_string(minor);
        PackageBuilder builder = Marked(minor);
        builder.Add(0x1, 1, 1, Count(10)).AddGap(7, 0xEE).AddCompressed(0x2, 1, 2, plain, 0x55);
        builder.Add(0x3, 1, 3, Count(5, 90));
        const std::string path = Write(builder, "whole.package");
        const Bytes before = ReadWholeFile(path);
        PackFile package;
        Open(package, path, 3);
        // An item the packer compressed: its bytes are the packed block, its size the plain length.
        auto packed = std::make_unique<PackItem>();
        // The sizes are set after the data, so that in the end the item states the plain length as
        // its size and the block's length as its stored size.
        packed->SetData(packedBlock, static_cast<std::uint32_t>(packedBlock.size()));
        const auto block = static_cast<std::uint32_t>(packedBlock.size());
        packed->SetSizes(static_cast<std::uint32_t>(packedPlain.size()), block);
        packed->SetType(0x4).SetGroup(1).SetInstance(4);
        packed->SetPacked(true);
        package.AddItem(std::move(packed));

        std::vector<std::size_t> rebuilt; // the entries the CLST rebuild saw
        // The rebuild hook sees the composed package before it is written. Recording the entry
        // count at each call proves both that it ran once and that the added row was already
        // there.
        PackFile::SetClstRebuilder([&](ComposedPackage& p) { rebuilt.push_back(p.Entries().size()); });
        const std::string target = PathOf("written " + name + ".package");
        std::uint32_t size = 0;
        EXPECT_EQ(PackFile::WritePackage(&size, package, false, target), target) << name;
        EXPECT_EQ(rebuilt, std::vector<std::size_t>{4}) << name;
        EXPECT_EQ(ReadWholeFile(path), before) << name << ": the package read is not written";

        const Written image(target);
        EXPECT_EQ(size, image.file.size()) << name;
        ExpectWrittenForm(before, image, name);
        EXPECT_EQ(image.count, 4u) << name;
        // The items take 10, 80 and 5 bytes and the block its own length, starting at 96, so the
        // block lies at 191. The gap of 7 bytes is not carried over, and the second item counts
        // with its plain 80 bytes.
        EXPECT_EQ(image.indexOffset, 96 + 10 + 80 + 5 + block) << name;
        EXPECT_TRUE(EntriesAre(image.entries,
                               {Entry(0x1, 1, 1, 0, 96, 10), Entry(0x2, 1, 2, minor >= 2 ? 0x55u : 0u, 106, 80),
                                Entry(0x3, 1, 3, 0, 186, 5), Entry(0x4, 1, 4, 0, 191, block)}))
            << name;
        EXPECT_EQ(image.Stored(1), plain) << name << ": written as held";
        EXPECT_EQ(image.Stored(3), packedBlock) << name << ": written packed";
        EXPECT_EQ(LoadedData(target), (std::vector<Bytes>{Count(10), plain, Count(5, 90), packedPlain})) << name;

        // Composes the same rows into memory instead of a file, and must give the same bytes, so
        // the earlier write has not altered what the rows would produce.
        const auto again = PackFile::SerializePackage(package);
        ASSERT_TRUE(again.has_value()) << name;
        EXPECT_EQ(*again, image.file) << name << ": the same rows give the same image";
        // The hook refers to a vector that belongs to this turn of the loop, so it is taken off
        // before the vector goes.
        PackFile::SetClstRebuilder({});
    }
    EXPECT_TRUE(port.Boxes().empty());
}

// The sharing in the file is kept in the written one, though the bytes are now plain. Four rows
// name the block; the one that was changed must get bytes of its own, and the change must not
// reach the other three.
TEST_F(PackWriterWhole, RowsThatShareTheirBytesHaveThemWrittenOnce)
{
    // Three entries naming one compressed block, decoded once by the load; one row changed
    // since gets bytes of its own.
    const Bytes plain = Count(300, 5);
    const Bytes block = RefPackWriter::LiteralsOnly(plain).Block();
    const auto size = static_cast<std::uint32_t>(block.size());
    PackageBuilder builder;
    builder.Add(0x1, 1, 1, block).AddEntryOnly(0x1, 1, 2, 96, size).Add(0x2, 1, 3, Count(7));
    builder.AddEntryOnly(0x1, 1, 4, 96, size).AddEntryOnly(0x1, 1, 5, 96, size);
    const std::string path = Write(builder, "shared.package");
    PackFile package;
    Open(package, path, 5);
    package.GetItemAt(4)->GetMutableData()[0] = 0xEE;
    const std::string target = PathOf("written.package");
    EXPECT_EQ(PackFile::WritePackage(nullptr, package, false, target), target);
    const Written image(target);
    // The shared 300 bytes at 96, the 7 of the other item at 396 and the changed row's 300 at 403,
    // then five entries of 24: 823 bytes in all. Without sharing there would be 600 more.
    EXPECT_EQ(image.file.size(), 96 + 300 + 7 + 300 + 5 * 24);
    EXPECT_TRUE(EntriesAre(image.entries, {Entry(0x1, 1, 1, 0, 96, 300), Entry(0x1, 1, 2, 0, 96, 300),
                                           Entry(0x2, 1, 3, 0, 396, 7), Entry(0x1, 1, 4, 0, 96, 300),
                                           Entry(0x1, 1, 5, 0, 403, 300)}));
    Bytes changed = plain;
    changed[0] = 0xEE;
    EXPECT_EQ(LoadedData(target), (std::vector<Bytes>{plain, plain, Count(7), plain, changed}));
    EXPECT_TRUE(port.Boxes().empty());
}

TEST_F(PackWriterWhole, RowsWhoseBytesLieInsideOneAnotherOrCrossHaveThemWrittenOnceAsTheFileHeldThem)
{
    // One block of 400 bytes: its first 300 named, and its first 200, 200 inside, the 150 at
    // its end that cross the first range's end, and again its first 200, a row changed since
    // that gets bytes of its own; an item apart after it.
    const Bytes block = Count(400, 3);
    PackageBuilder builder;
    // The entry is shortened to 300 after the block was added, so the last 100 bytes of the 400
    // are named by no entry yet. The second item still starts at 496, behind the whole block.
    builder.Add(0x1, 1, 1, block).LastEntrySize(300).Add(0x2, 1, 2, Count(10, 200));
    // These ranges run from 96 to 296, 146 to 346 and 346 to 496. The last one starts inside the
    // first entry's range, which ends at 396, and reaches the end of the block, so together the
    // entries name all 400 bytes.
    builder.AddEntryOnly(0x1, 1, 3, 96, 200).AddEntryOnly(0x1, 1, 4, 146, 200).AddEntryOnly(0x1, 1, 5, 346, 150);
    builder.AddEntryOnly(0x1, 1, 6, 96, 200);
    const std::string path = Write(builder, "nested.package");
    const Written source(path);
    PackFile package;
    Open(package, path, 6);
    package.GetItemAt(5)->GetMutableData()[0] = 0xEE;
    const std::string target = PathOf("written.package");
    EXPECT_EQ(PackFile::WritePackage(nullptr, package, false, target), target);

    const Written image(target);
    // The block's 400 bytes, the 10 of the separate item and the changed row's 200, plus header
    // and six entries, make 850. The changed row has the same range as the third entry, so it
    // would vanish into the block if its change were missed.
    EXPECT_EQ(image.file.size(), 96 + 400 + 10 + 200 + 6 * 24) << "the block once, the changed row apart";
    EXPECT_TRUE(EntriesAre(image.entries, {Entry(0x1, 1, 1, 0, 96, 300), Entry(0x2, 1, 2, 0, 496, 10),
                                           Entry(0x1, 1, 3, 0, 96, 200), Entry(0x1, 1, 4, 0, 146, 200),
                                           Entry(0x1, 1, 5, 0, 346, 150), Entry(0x1, 1, 6, 0, 506, 200)}));
    // Compared with the source file entry by entry: sharing must not alter what an entry reads,
    // wherever in the block it starts.
    for (std::size_t i = 0; i < 5; ++i)
        EXPECT_EQ(image.Stored(i), source.Stored(i)) << "entry " << i;
    Bytes changed = source.Stored(5);
    changed[0] = 0xEE;
    EXPECT_EQ(image.Stored(5), changed);
    EXPECT_EQ(LoadedData(target), (std::vector<Bytes>{source.Stored(0), source.Stored(1), source.Stored(2),
                                                      source.Stored(3), source.Stored(4), changed}));
    EXPECT_TRUE(port.Boxes().empty());
}

// A whole write replaces the target with what the rows hold, so it must not run when the rows are
// not the full picture or when no target is known. Each case has an existing file as a possible
// target or none, and that file has to survive.
TEST_F(PackWriterWhole, NothingIsWrittenWithoutAPackageOrAPath)
{
    // A block that cannot be loaded. The file has three entries, but the load is expected to
    // return two rows and to call itself incomplete.
    const Bytes broken = RefPackWriter().LiteralRun(Count(8)).Stop().Block(100);
    const std::string path =
        Write(PackageBuilder().Add(0x1, 1, 1, Count(10)).Add(0x2, 1, 2, broken).Add(0x3, 1, 3, Count(4)));
    const std::string existing = PathOf("existing.package");
    ASSERT_TRUE(PackageBuilder().Add(0x9, 9, 9, Count(3)).WriteTo(existing));
    const Bytes existingBytes = ReadWholeFile(existing);
    int rebuilds = 0;
    PackFile::SetClstRebuilder([&](ComposedPackage&) { ++rebuilds; });
    // Makes a package that may be written although its file has a broken item: the rows are
    // cleared and one item is loaded by a narrower request that does not meet the broken one.
    // Merely opening the file leaves it in the refused state, which is a case of its own.
    auto whole = [&](PackFile& package) {
        Open(package, path, 2);
        ASSERT_FALSE(package.IsLoadComplete());
        package.ClearItems();
        ASSERT_EQ(package.LoadAllItems(0, 0, 0, 1, false), 1);
    };

    const struct {
        const char* what;
        std::function<void(PackFile&)> prepare;
        // Tells refusals by the state of the package from those that come from the missing path.
        // In the last two cases the image can be composed and only the place to put it is lacking.
        bool serialises;
        bool ask;
        std::string defaultPath;
        std::function<void(ScriptedInteraction&)> script;
    } cases[] = {
        {"a package never opened", [](PackFile&) {}, false, false, existing, {}},
        {"a package closed", [&](PackFile& p) { whole(p); p.Close(); }, false, false, existing, {}},
        {"rows that passed over an item that could not be loaded", [&](PackFile& p) { Open(p, path, 2); }, false,
         false, existing, {}},
        {"no path and no question", whole, true, false, "", {}},
        {"the question cancelled", whole, true, true, existing, [](ScriptedInteraction& s) { s.CancelFile(); }},
    };
    for (const auto& c : cases) {
        ScriptedInteraction boxes;
        if (c.script)
            c.script(boxes);
        PackFile package;
        c.prepare(package);
        EXPECT_EQ(PackFile::SerializePackage(package).has_value(), c.serialises) << c.what;
        // A value the writer would not produce by chance, so that the zero checked below must have
        // been stored by the refused call.
        std::uint32_t size = 1234;
        EXPECT_EQ(PackFile::WritePackage(&size, package, c.ask, c.defaultPath), "") << c.what;
        if (!c.serialises) {
            EXPECT_EQ(size, 0u) << c.what;
        }
        EXPECT_EQ(ReadWholeFile(existing), existingBytes) << c.what;
        // The rebuild must not run for a write that does not take place, nor for composing the
        // image in memory, which two of the cases do.
        EXPECT_EQ(rebuilds, 0) << c.what;
        EXPECT_TRUE(boxes.Boxes().empty()) << c.what;
    }
    EXPECT_EQ(FilesIn(m_dir), (std::set<std::string>{"test.package", "existing.package"}));

    // The question answered: the chosen path, the default offered as the initial name.
    PackFile package;
    whole(package);
    const std::string chosen = PathOf("chosen.package");
    port.AnswerFile(chosen);
    // With the question asked, the answer wins over the default path, which is merely offered as
    // the first name; the existing file is not the target.
    EXPECT_EQ(PackFile::WritePackage(nullptr, package, true, existing), chosen);
    ASSERT_EQ(port.FileChoices().size(), 1u);
    EXPECT_EQ(port.FileChoices()[0].initialName, existing);
    EXPECT_FALSE(port.FileChoices()[0].open);
    EXPECT_EQ(rebuilds, 1);
    EXPECT_EQ(LoadedData(chosen), (std::vector<Bytes>{Count(10)}));
}

// The package a whole write composes: ranges of a file and bytes in memory end to end, read
// and cut wherever a range falls, across as many pieces as it spans.
TEST_F(PackWriterWhole, AComposedDataAreaIsReadAndCutAcrossItsPieces)
{
    const std::string path = PathOf("ranges.bin");
    const Bytes file = Count(200, 0);
    {
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
    }
    // The composed package reads the file's ranges through this descriptor when it is asked for
    // bytes, so it has to stay open until the last read is done.
    const int fd = ::open(path.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    ComposedPackage composed(Bytes(96, 0), 2, {});
    Bytes area; // the data area as it must read
    // Adds a range to the composed package and the same bytes to a plain vector. The vector is the
    // model the reads are compared with, so both must be extended together and in the same order.
    auto addRange = [&](std::uint64_t from, std::uint64_t length) {
        composed.AddData(fd, from, length);
        area.insert(area.end(), file.begin() + static_cast<std::ptrdiff_t>(from),
                    file.begin() + static_cast<std::ptrdiff_t>(from + length));
    };
    addRange(10, 20);
    addRange(30, 10); // where the range before ends
    composed.AddData(Bytes{0xA1, 0xA2, 0xA3});
    area.insert(area.end(), {0xA1, 0xA2, 0xA3});
    addRange(100, 10);
    // An empty range adds nothing to either side and must not get in the way of reads that pass
    // this point.
    addRange(0, 0);
    addRange(150, 7);
    // The pieces add up to 20 + 10 + 3 + 10 + 0 + 7 = 50 bytes, so the data area runs from 96 to
    // 146.
    ASSERT_EQ(composed.DataEnd(), 96 + area.size());

    auto read = [&](std::uint64_t offset, std::size_t size) -> std::optional<Bytes> {
        Bytes bytes(size);
        if (!composed.Read(offset, bytes))
            return std::nullopt;
        return bytes;
    };
    auto slice = [&](std::size_t from, std::size_t size) {
        return Bytes(area.begin() + static_cast<std::ptrdiff_t>(from),
                     area.begin() + static_cast<std::ptrdiff_t>(from + size));
    };
    struct Case {
        std::uint64_t offset;
        std::size_t size;
        bool there;
    };
    // The sizes probe the seams. 28 with 6 takes two bytes of a range, the three in memory and one
    // of the next range. A read may end at 50 but not pass it, may not start in the header, and an
    // empty read at the very end is allowed.
    const Case cases[] = {
        {96, area.size(), true}, {96 + 25, 10, true},  {96 + 28, 6, true},   {96 + 32, 12, true},
        {96 + 43, 1, true},      {96 + 49, 1, true},   {96 + 49, 2, false},  {95, 2, false},
        {96 + 50, 0, true},      {96 + 50, 1, false},  {96 + 44, 6, true},
    };
    for (const Case& c : cases) {
        const auto got = read(c.offset, c.size);
        ASSERT_EQ(got.has_value(), c.there) << c.offset << "+" << c.size;
        if (got) {
            EXPECT_EQ(*got, slice(static_cast<std::size_t>(c.offset - 96), c.size)) << c.offset << "+" << c.size;
        }
    }

    // Ranges that begin and end inside pieces, one of them spanning three.
    composed.KeepOnly({{96 + 5, 96 + 8}, {96 + 18, 96 + 45}, {96 + 47, 96 + 50}});
    Bytes kept = slice(5, 3);
    for (const Bytes& part : {slice(18, 27), slice(47, 3)})
        kept.insert(kept.end(), part.begin(), part.end());
    ASSERT_EQ(composed.DataEnd(), 96 + kept.size());
    EXPECT_EQ(read(96, kept.size()), kept);
    EXPECT_EQ(read(96 + 3, 5), Bytes(kept.begin() + 3, kept.begin() + 8));
    // The bytes at 29 to 33 cross from the second kept part into the third, which starts at 30,
    // and end exactly with the data.
    EXPECT_EQ(read(96 + 29, 4), Bytes(kept.begin() + 29, kept.end()));
    ::close(fd);
}

// ---- failed writes ----

using PackWriterFaults = PackWriterTest;

// Lets the disk fail in the middle of every kind of write and then makes the same call again
// without the fault. The first part shows that nothing was lost, the second that nothing was left
// in a state that hinders a retry.
TEST_F(PackWriterFaults, AWriteFailingPartWayLeavesThePackageAsItWas)
{
    // Every writer has written more than 200 bytes before its third write.
    auto build = [](std::uint32_t minor) {
        return Marked(minor)
            .Add(0xA, 1, 1, Count(150, 1))
            .Add(0xB, 1, 1, Count(120, 60))
            .Add(0xC, 1, 1, Count(40, 200));
    };
    const std::string otherPath = Write(PackageBuilder().Add(0xD, 2, 2, Count(33)), "other.package");
    const std::string mergedPath = PathOf("merged.package");
    const struct {
        const char* what;
        std::function<bool(PackFile&, PackItem&)> write;
        // Empty for writers that replace the package itself. The name is needed to expect the
        // error box for the right file and to clean up after the merge.
        std::string written; // the file the writer writes, when not the package
    } cases[] = {
        {"append", [](PackFile& p, PackItem& item) { return p.AppendItemAndRow(item); }, ""},
        {"delete of the last bytes", [](PackFile& p, PackItem&) { return p.DeleteItemFromFile(*p.GetItemAt(2)); }, ""},
        {"delete of the first bytes", [](PackFile& p, PackItem&) { return p.DeleteItemFromFile(*p.GetItemAt(0)); }, ""},
        {"save in place", [](PackFile& p, PackItem& item) { return p.SaveItemInPlace(item, true); }, ""},
        {"restore", [](PackFile& p, PackItem&) {
             p.GetItemAt(1)->SetTrashed(true);
             return p.RestoreItem(*p.GetItemAt(1));
         }, ""},
        {"merge", [&](PackFile& p, PackItem&) {
             PackFile other;
             other.OpenPackage(otherPath, false);
             return p.MergePackages(other);
         }, mergedPath},
    };
    for (const std::uint32_t minor : {1u, 2u}) {
        for (const auto& c : cases) {
            const std::string name = std::string(c.what) + ", minor " + std::to_string(minor);
            ScriptedInteraction boxes;
            if (!c.written.empty()) {
                boxes.AnswerFile(c.written);
                // Queued twice because the merge is called twice, once to fail and once to
                // succeed, and asks each time.
                boxes.AnswerFile(c.written);
            }
            const std::string path = Write(build(minor), "faults.package");
            const Bytes before = ReadWholeFile(path);
            PackFile package;
            Open(package, path, 3);
            PackItem item;
            item.CopyFrom(*package.GetItemAt(1));
            item.SetRow(1);
            item.SetData(Count(90, 3), item.GetStoredSize());
            item.SetDirty(true);
            const auto rowsBefore = Rows(package);
            const std::uint32_t indexOffsetBefore = package.GetIndexOffset();

            // The hook is told how much has been written and refuses from 200 bytes on. The data
            // alone is 310 bytes, so the fault comes with part of the new file already written.
            PackageRewriter::SetFaultHookForTests([](std::uint64_t written) { return written < 200; });
            EXPECT_FALSE(c.write(package, item)) << name;
            PackageRewriter::SetFaultHookForTests({});

            EXPECT_EQ(ReadWholeFile(path), before) << name;
            // The unfinished file must be gone, for the merge as well, whose target did not exist
            // before.
            EXPECT_EQ(FilesIn(m_dir), (std::set<std::string>{"faults.package", "other.package"})) << name;
            // Every row as it was; the one a failed restore took from the trash can is still
            // there, with its place, sizes and flags, to be restored again. The file's entry of
            // its key (left in the file here) is no entry of the trashed row's: it has a row of
            // its own.
            auto expected = rowsBefore;
            if (std::string(c.what) == "restore") {
                // The test marks the row itself, and a failed restore must leave that mark. The
                // second row of the same key is pushed with the state from before, as the file
                // still names that item.
                expected[1].trashed = true;
                expected.push_back(rowsBefore[1]);
            }
            EXPECT_EQ(Rows(package), expected) << name;
            EXPECT_EQ(package.GetIndexOffset(), indexOffsetBefore) << name;
            if (std::string(c.what) == "save in place") {
                EXPECT_TRUE(item.IsDirty()) << name << ": a failed save keeps the edit marked";
            }
            const auto shown = boxes.Boxes();
            ASSERT_EQ(shown.size(), 1u) << name;
            const std::string target = c.written.empty() ? path : c.written;
            // Asks whether the text begins with these words. What follows is the reason the system
            // gave, which is left open here.
            EXPECT_EQ(shown[0].text.rfind("Cannot write " + target, 0), 0u) << name << ": " << shown[0].text;
            EXPECT_EQ(shown[0].type, platform::MB_ICONERROR) << name;

            // Nothing was left half-done: the same call now works.
            EXPECT_TRUE(c.write(package, item)) << name;
            EXPECT_EQ(boxes.Boxes().size(), 1u) << name;
            // Compared with the file from before the fault, so the retry is judged as if it had
            // been the first attempt.
            ExpectWrittenForm(before, Written(c.written.empty() ? path : c.written), name);
            if (!c.written.empty())
                fs::remove(c.written);
        }
    }
}

// The rebuild changes an entry of the composed package, and that change has to reach the file
// together with the rest. A target that is still the old one after a failure, and has the mark
// after a success, leaves no state in between.
TEST_F(PackWriterFaults, AFailedWholeWriteLeavesTheTargetAndTheClstGoesInTheSameWrite)
{
    const std::string path = Write(PackageBuilder().Add(0x1, 1, 1, Count(300)).Add(0x2, 1, 2, Count(50)));
    const std::string target = PathOf("target.package");
    ASSERT_TRUE(PackageBuilder().Add(0x9, 9, 9, Count(3)).WriteTo(target));
    const Bytes targetBefore = ReadWholeFile(target);
    // A rebuild that leaves its mark on an entry: the file written either has the mark, or
    // is not written at all.
    PackFile::SetClstRebuilder([](ComposedPackage& p) { p.Entries().back().instanceHigh = 0x5A5A; });
    PackFile package;
    Open(package, path, 2);

    // The image goes in one write: a disk that refuses at once fails it part-way.
    PackageRewriter::SetFaultHookForTests([](std::uint64_t) { return false; });
    // An empty string reports the failure. The target existed before with other content, so an
    // early truncation would show in the comparison below.
    EXPECT_EQ(PackFile::WritePackage(nullptr, package, false, target), "");
    PackageRewriter::SetFaultHookForTests({});
    EXPECT_EQ(ReadWholeFile(target), targetBefore);
    EXPECT_EQ(FilesIn(m_dir), (std::set<std::string>{"test.package", "target.package"}));
    ASSERT_EQ(port.Boxes().size(), 1u);
    EXPECT_EQ(port.Boxes()[0].type, platform::MB_ICONERROR);
    EXPECT_NE(port.Boxes()[0].text.find("No space left on device"), std::string::npos) << port.Boxes()[0].text;

    // The same package is written again after the fault, which shows that the failed attempt left
    // its rows usable and the rebuild hook in place.
    EXPECT_EQ(PackFile::WritePackage(nullptr, package, false, target), target);
    EXPECT_EQ(Written(target).entries.back().instanceHigh, 0x5A5Au);
    EXPECT_EQ(LoadedData(target), (std::vector<Bytes>{Count(300), Count(50)}));
}

// ---- real packages ----

using PackWriterCorpus = PackWriterTest;

// Runs save, delete and append one after another on the same open package, so each step starts
// from rows the step before has moved. After each, untouched items must have their stored bytes
// unchanged, packed ones included.
TEST_F(PackWriterCorpus, RealPackagesKeepEveryOtherItemThroughSaveDeleteAndAppend)
{
    if (!testsupport::CorpusPath(""))
        GTEST_SKIP() << "MORVEK_CORPUS is not set";
    for (const char* file : {"index71-compressed.package", "index72-compressed.package", "mixed-objects.package",
                             "bhav-8009.package"}) {
        const std::string name = file;
        const std::string path = PathOf(file);
        ASSERT_TRUE(fs::copy_file(*testsupport::CorpusPath(file), path));
        // The copy can take over a read-only mode from the corpus file, and the write permission
        // is added so that this does not decide the outcome.
        fs::permissions(path, fs::perms::owner_write, fs::perm_options::add);
        const Written original(path);
        PackFile package;
        Open(package, path, static_cast<int>(original.entries.size()));
        // Two rows are the least the steps below can work with: the saved item must not be the
        // first, which is deleted next, and half of two still gives row 1.
        ASSERT_GE(package.GetRowCount(), 2) << name;
        std::vector<Bytes> plain;
        for (int row = 0; row < package.GetRowCount(); ++row)
            plain.push_back(DataOf(*package.GetItemAt(row)));
        const auto rows = static_cast<std::size_t>(package.GetRowCount());

        // Save the middle item with other bytes.
        const std::size_t saved = rows / 2;
        PackItem copy;
        copy.CopyFrom(*package.GetItemAt(static_cast<int>(saved)));
        copy.SetRow(static_cast<int>(saved));
        Bytes edited = plain[saved];
        // The first byte is changed and seven are added, so the item differs both in content and
        // in length and the items behind it have to move.
        edited[0] = static_cast<std::uint8_t>(edited[0] ^ 0x5A);
        edited.insert(edited.end(), {1, 2, 3, 4, 5, 6, 7});
        copy.SetData(edited, copy.GetStoredSize());
        ASSERT_TRUE(package.SaveItemInPlace(copy, true)) << name;
        const Written afterSave(path);
        ExpectWrittenForm(original.file, afterSave, name + " saved");
        ASSERT_EQ(afterSave.entries.size(), rows) << name;
        for (std::size_t i = 0; i < rows; ++i) {
            if (i != saved) {
                EXPECT_EQ(afterSave.Stored(i), original.Stored(i)) << name << ": item " << i;
            }
        }
        EXPECT_EQ(afterSave.Stored(saved), edited) << name;
        auto expected = plain;
        expected[saved] = edited;
        EXPECT_EQ(LoadedData(path), expected) << name;
        ExpectRowsMatchTheIndex(package, name + " saved");

        // Delete the first entry's item.
        ASSERT_TRUE(package.DeleteItemFromFile(*package.GetItemAt(0))) << name;
        const Written afterDelete(path);
        ExpectWrittenForm(original.file, afterDelete, name + " deleted");
        ASSERT_EQ(afterDelete.entries.size(), rows - 1) << name;
        // With the first entry gone, item i of the file after the save is item i - 1 of the file
        // after the delete. The saved item is included, so its new bytes must survive this step as
        // well.
        for (std::size_t i = 1; i < rows; ++i)
            EXPECT_EQ(afterDelete.Stored(i - 1), afterSave.Stored(i)) << name << ": item " << i;
        expected.erase(expected.begin());
        EXPECT_EQ(LoadedData(path), expected) << name;
        // Row 0 is the deleted item's. It is still in the list, without an entry in the file, so
        // it is passed over here and after the append.
        ExpectRowsMatchTheIndex(package, name + " deleted", 0);

        // Append a copy of the last item under a new instance.
        const PackItem& last = *package.GetItemAt(static_cast<int>(rows) - 1);
        const Bytes lastData = expected.back();
        PackItem added;
        added.CopyFrom(last);
        // One above the highest instance in use for this type and group, so that the copy does not
        // get the key of an item already there.
        added.SetInstance(package.GetHighestInstance(last.GetType(), last.GetGroup()) + 1);
        ASSERT_TRUE(package.AppendItemAndRow(added)) << name;
        const Written afterAppend(path);
        ExpectWrittenForm(original.file, afterAppend, name + " appended");
        ASSERT_EQ(afterAppend.entries.size(), rows) << name;
        // The file is back to its old number of entries, one fewer from the delete and one more
        // now. The last is the new one, so the comparison covers those before it.
        for (std::size_t i = 0; i + 1 < rows; ++i)
            EXPECT_EQ(afterAppend.Stored(i), afterDelete.Stored(i)) << name << ": item " << i;
        // The size is that of the plain bytes even where the copied item is packed in the file,
        // because the copy holds them unpacked.
        EXPECT_EQ(afterAppend.entries.back().size, lastData.size()) << name;
        expected.push_back(lastData);
        EXPECT_EQ(LoadedData(path), expected) << name;
        ExpectRowsMatchTheIndex(package, name + " appended", 0);
        EXPECT_TRUE(port.Boxes().empty()) << name;
    }
}

} // namespace
