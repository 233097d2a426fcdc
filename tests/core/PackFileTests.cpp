/*
 * Exercises how PackFile opens a package, walks its index, loads item bytes, feeds the item and
 * header lists, and checks rows before a save. A typical test builds a package in memory, writes
 * it to the test's folder, opens it, and compares the answers with the builder's entries or with
 * bytes worked out by hand. Opening has to come before a walk or a load, and loaded rows outlive a
 * forced reopen until something clears or reloads them. Message boxes go to a ScriptedInteraction,
 * so both the exact text and the absence of a box can be checked. The package fixer, the name
 * source and the main frame target are shared by the process, so tests that install one remove it
 * again through a small guard struct.
 */
#include <gtest/gtest.h>

#include "tests/support/TestBytes.h"


#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/util/CUtilName.h"
#include "core/format/DbpfFormat.h"
#include "core/package/ListItemData.h"
#include "core/writing/PackFile.h"
#include "core/exchange/PackDumper.h"
#include "core/package/PackItem.h"
#include "core/writing/PackItemTemp.h"
#include "core/format/PackNames.h"
#include "core/format/RefPack.h"
#include "core/util/ResourceTypes.h"
#include "platform/MessageBox.h"
#include "platform/WindowIds.h"
#include "platform/WindowMessages.h"
#include "platform/WindowRegistry.h"
#include "tests/support/PackageBuilder.h"
#include "tests/support/NestedStreamPackage.h"
#include "tests/support/PackageFolder.h"
#include "tests/support/RecordingTarget.h"
#include "tests/support/RefPackWriter.h"
#include "tests/support/ScriptedInteraction.h"
#include "tests/support/StuckReaderFifo.h"

namespace {

using testsupport::BuiltEntry;
using testsupport::PackageBuilder;
using testsupport::RefPackWriter;
using testsupport::ScriptedInteraction;
using testsupport::ShownBox;
using Bytes = std::vector<std::uint8_t>;
namespace fs = std::filesystem;

// The group an item has when it belongs to the package it is stored in; the semi-global group and
// the object name are looked up in this group alone.
constexpr std::uint32_t kLocal = 0xFFFFFFFFu;

using testsupport::Count;

// Data that begins with the 64-byte name field.
Bytes Named(std::string_view name, std::size_t size = 80)
{
    // The name must have at most 64 characters, because the copy does not check the length. A
    // shorter name is followed by zero bytes; one of exactly 64 fills the field and leaves no
    // terminator.
    Bytes b(64, 0);
    std::copy(name.begin(), name.end(), b.begin());
    // The filler 0x11 is not zero, so a reader that runs past the 64-byte field would pick up
    // visible extra characters. A size below 64 would cut the field itself.
    b.resize(size, 0x11);
    return b;
}

// A GLOB: the name field, then the semi-global group's name behind its length byte.
Bytes Glob(std::string_view name, std::string_view semiGlobal)
{
    Bytes b = Named(name, 64);
    // One byte holds the length, so the group name can have at most 255 characters. "ChairGlobals"
    // gives 12 at offset 64, and its characters follow from offset 65 without a terminator.
    b.push_back(static_cast<std::uint8_t>(semiGlobal.size()));
    b.insert(b.end(), semiGlobal.begin(), semiGlobal.end());
    return b;
}

// Copies the bytes out, so that a comparison is by value and the result stays usable after the
// package clears or reloads its rows.
Bytes DataOf(const PackItem& item)
{
    return Bytes(item.GetData().begin(), item.GetData().end());
}

// Collects what the index walk yields for a filter, in index order. The start is a byte offset
// into the index, not an entry number, and 0 in a filter field lets any value pass.
std::vector<tagBASICITEMSTRUCT> Walk(const PackFile& package, std::uint32_t start, std::uint32_t type,
                                     std::uint32_t group, std::uint32_t instance)
{
    tagINDEXSEARCHSTRUCT cursor;
    InitIndexSearch(cursor, start, type, group, instance);
    std::vector<tagBASICITEMSTRUCT> found;
    tagBASICITEMSTRUCT entry;
    // The cursor carries the position and the filter, and FindNextEntry moves it on at each call;
    // false means that nothing further passes, not that something failed.
    while (package.FindNextEntry(cursor, entry))
        found.push_back(entry);
    return found;
}

// Turns a builder entry into the form PackFile reports. With withInstanceHigh false the high half
// of the instance is expected as 0, because a 20-byte entry has no room for it.
tagBASICITEMSTRUCT AsEntry(const BuiltEntry& e, bool withInstanceHigh = true)
{
    return {e.type, e.group, e.instance, withInstanceHigh ? e.instanceHigh : 0, e.offset, e.size};
}

// Keeps the order in which the entries were added, which is also their order in the index, so that
// the result can be compared with a whole walk.
std::vector<tagBASICITEMSTRUCT> AsEntries(const std::vector<BuiltEntry>& built, bool withInstanceHigh = true)
{
    std::vector<tagBASICITEMSTRUCT> entries;
    for (const auto& e : built)
        entries.push_back(AsEntry(e, withInstanceHigh));
    return entries;
}

// The fixture behind every suite here. Each suite is an alias of it, which gives the suite its own
// name in the test output while the folder and the box recorder stay the same.
class PackFileTest : public testsupport::PackageFolderTest {
protected:
    // Receives the message boxes of a test. A test that checks boxes per round makes a further
    // ScriptedInteraction inside its loop, and the boxes of that round are then read from the
    // inner one.
    ScriptedInteraction port;
};

// ---- opening ----

using PackFileOpen = PackFileTest;

// Damages one property per case and expects the open to fail, the package to stay invalid and
// exactly one box to appear. The box text is "Warning - ", the path, and then the message for that
// kind of damage.
TEST_F(PackFileOpen, BrokenFilesAreRefusedWithTheirMessage)
{
    const std::string tooTiny =
        "\r\n\r\nFile is too tiny. This file is probably not a DBPF package or a broken file.";
    const std::string wrongId = "\r\n\r\nIdentifier is wrong. This file is probably not a DBPF package.";
    const std::string mismatch = "\r\n\r\nFile size doesn't match index size. This file is possibly broken.";
    const Bytes item = Count(10);
    struct Case {
        const char* name;
        PackageBuilder builder;
        std::size_t cutTo; // 0: the whole file
        std::string message;
    };
    // The whole file has 96 header bytes, 10 item bytes and a 24-byte index at 106, so 130 bytes.
    // An index size of 25 ends at 131, one too far. In the last case 0xFFFFFFF0 + 0x20 is 0x10 in
    // 32 bits, which would look like an end inside the file, so the sum has to be checked in a
    // wider type or without adding.
    const Case cases[] = {
        {"95 bytes", PackageBuilder().Add(1, 2, 3, item), 95, tooTiny},
        {"96 bytes, the index outside the file", PackageBuilder().IndexOffset(200).IndexSize(24), 0, mismatch},
        {"wrong identifier", PackageBuilder().Identifier("DBPX").Add(1, 2, 3, item), 0, wrongId},
        {"index offset exactly 96", PackageBuilder().Add(1, 2, 3, item).IndexOffset(96), 0, mismatch},
        {"index offset inside the header", PackageBuilder().Add(1, 2, 3, item).IndexOffset(40), 0, mismatch},
        {"index size 0", PackageBuilder().Add(1, 2, 3, item).IndexSize(0), 0, mismatch},
        {"index one byte past the end", PackageBuilder().Add(1, 2, 3, item).IndexSize(25), 0, mismatch},
        {"index offset + size wrapping 32 bits",
         PackageBuilder().Add(1, 2, 3, item).IndexOffset(0xFFFFFFF0u).IndexSize(0x20), 0, mismatch},
    };
    for (const auto& c : cases) {
        // A new recorder for each case, so that the comparison below sees the boxes of this case
        // and none from the cases before it.
        ScriptedInteraction boxes;
        Bytes file = c.builder.Build();
        if (c.cutTo)
            file.resize(c.cutTo);
        const std::string path = PathOf("broken.package");
        {
            // The block closes the stream before the package is opened; otherwise bytes still in
            // its buffer could make a good file look too short.
            std::ofstream out(path, std::ios::binary | std::ios::trunc);
            out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
        }
        PackFile package;
        EXPECT_FALSE(package.OpenPackage(path, false)) << c.name;
        EXPECT_FALSE(package.IsPackageValid()) << c.name;
        EXPECT_EQ(boxes.Boxes(), (std::vector<ShownBox>{{"Warning - " + path + c.message, platform::MB_ICONERROR}}))
            << c.name;
    }
}

// A path that does not exist, or an empty one, is an ordinary failure reported through the return
// value. This differs from a file that exists but is broken, for which a box is shown.
TEST_F(PackFileOpen, AMissingFileFailsWithoutAMessage)
{
    PackFile package;
    EXPECT_FALSE(package.OpenPackage(PathOf("missing.package"), false));
    EXPECT_FALSE(package.OpenPackage("", false));
    EXPECT_TRUE(port.Boxes().empty());
}

// A FIFO named like a package (a download, a recent file, a label package in the settings) once
// blocked the open forever, the fixer's look at the header first; a link to a device never ended.
TEST_F(PackFileOpen, WhatIsNotARegularFileIsRefusedAtOnceWithOneMessage)
{
    // The real fixer is installed because it looks at the file before PackFile does, so both have
    // to turn away something that is not a regular file.
    InstallPackageFixer();
    // The fixer is static and would stay installed for later tests. The destructor removes it on
    // every way out, including the early return of a failing ASSERT.
    struct Uninstall {
        ~Uninstall() { PackFile::SetPackageFixer(nullptr); }
    } uninstall;
    testsupport::StuckReaderFifo fifo(PathOf("pipe.package"));
    ASSERT_TRUE(fifo.Made());
    const std::string device = PathOf("zero.package");
    // Reading through this link would never reach an end of file, while the FIFO is the opposite
    // case, where a reader waits for a writer. The two need a check of the file's kind before the
    // first read.
    fs::create_symlink("/dev/zero", device);
    for (const std::string& path : {fifo.Path(), device}) {
        for (const bool withFix : {false, true}) {
            ScriptedInteraction boxes;
            PackFile package;
            EXPECT_FALSE(withFix ? package.OpenPackageWithFix(path, false) : package.OpenPackage(path, false)) << path;
            EXPECT_FALSE(package.IsPackageValid()) << path;
            // One box also with the fixer installed: the fixer and the open that follows must not
            // both report the same path.
            EXPECT_EQ(boxes.Boxes(),
                      (std::vector<ShownBox>{
                          {"Exception: Cannot open file " + path + ".\nNot a regular file.", platform::MB_ICONERROR}}))
                << path << (withFix ? " with the fixer" : "");
        }
    }
    // Asked after all four opens, so it covers both ways of opening the FIFO.
    EXPECT_FALSE(fifo.ReaderWasStuck());
}

// The size of an index entry comes from the minor version alone: 20 bytes for 0 and 1, 24 bytes
// for 2 and 3.
TEST_F(PackFileOpen, TheIndexMinorVersionDecidesTheEntrySize)
{
    struct Case {
        std::uint32_t minor;
        std::uint32_t entrySize;
    };
    // The index size cannot settle the question. With minor version 0 or 1 it is 6 * 20 = 120
    // bytes, which is also 5 * 24, so a reader going by divisibility could see five wrong entries
    // instead of six.
    for (const Case c : {Case{0, 20}, Case{1, 20}, Case{2, 24}, Case{3, 24}}) {
        // Six 20-byte entries make an index whose size is a multiple of 24 as well.
        PackageBuilder builder;
        builder.IndexMinorVersion(c.minor);
        for (std::uint32_t i = 0; i < 6; ++i)
            builder.Add(0x100 + i, 0x7F000000 + i, 0x1000 + i, Count(5 + i, static_cast<std::uint8_t>(i * 16)),
                        0xAB000000 + i);
        const std::string path = Write(builder);
        const std::string name = "minor version " + std::to_string(c.minor);

        PackFile package;
        ASSERT_TRUE(package.OpenPackage(path, false)) << name;
        EXPECT_TRUE(package.IsPackageValid()) << name;
        EXPECT_EQ(package.GetEntrySize(), c.entrySize) << name;
        // The builder gets a high instance part for every entry, but in the 20-byte form it is not
        // stored, so there the expected value is 0.
        const auto expected = AsEntries(builder.Entries(), c.entrySize == 24);
        EXPECT_EQ(Walk(package, 0, 0, 0, 0), expected) << name;

        // The arguments are start, type, group, instance and the source of the bytes: false reads
        // items from the file, true goes through a copy of the data area. The result is the number
        // of rows loaded.
        ASSERT_EQ(package.LoadAllItems(0, 0, 0, 0, false), 6) << name;
        EXPECT_TRUE(package.IsLoadComplete()) << name;
        for (std::uint32_t i = 0; i < 6; ++i) {
            const PackItem& item = *package.GetItemAt(static_cast<int>(i));
            EXPECT_EQ(item.GetRawEntry(), expected[i]) << name << ", row " << i;
            EXPECT_EQ(DataOf(item), Count(5 + i, static_cast<std::uint8_t>(i * 16))) << name << ", row " << i;
            // Where the entry starts in the index as read: never below 0, whatever its size.
            EXPECT_EQ(item.GetOffsetInIndex(), i * c.entrySize) << name << ", row " << i;
            EXPECT_EQ(item.GetFileName(), path) << name;
            EXPECT_FALSE(item.IsDirty()) << name;
            EXPECT_TRUE(package.VerifyItemEntry(item)) << name << ", row " << i;
        }
    }
    EXPECT_TRUE(port.Boxes().empty());
}

// Opening the path that is already open succeeds without touching the file unless force is set. A
// caller that needs the current state on disk has to force it or use ReopenIfFileChanged.
TEST_F(PackFileOpen, OpeningAgainReadsTheFileOnlyWhenForced)
{
    const std::string path = Write(PackageBuilder().Dates(1, 1).Add(1, 2, 3, Count(10)));
    PackFile package;
    ASSERT_TRUE(package.OpenPackage(path, false));
    ASSERT_EQ(package.LoadAllItems(0, 0, 0, 0, false), 1);

    // Different dates and one more entry make it visible which version of the file a later answer
    // comes from.
    Rewrite(path, PackageBuilder().Dates(2, 2).Add(1, 2, 3, Count(10)).Add(4, 5, 6, Count(4)));
    EXPECT_TRUE(package.OpenPackage(path, false));
    EXPECT_EQ(package.GetHeader().dateCreated, 1u) << "the same path without force reads nothing";
    EXPECT_EQ(package.GetIndexSize(), 24u);

    EXPECT_TRUE(package.OpenPackage(path, true));
    EXPECT_EQ(package.GetHeader().dateCreated, 2u);
    EXPECT_EQ(package.GetIndexSize(), 48u);
    // A forced open replaces the header and the index but not the rows. After it the index has 48
    // / 24 = 2 entries while one row is left from the old load, so rows and index can disagree
    // until the next load.
    EXPECT_EQ(package.GetRowCount(), 1) << "the rows are kept";
    // The arguments are type, start, group and instance. The start comes second here, while
    // FindItem and LoadAllItems take it first.
    EXPECT_TRUE(package.EntryExists(4, 0, 5, 6));

    const std::string other = Write(PackageBuilder().Dates(3, 3).Add(1, 2, 3, Count(10)), "other.package");
    // A change of path is reason enough to read, so force is not needed here.
    EXPECT_TRUE(package.OpenPackage(other, false));
    EXPECT_EQ(package.GetHeader().dateCreated, 3u) << "another path is read";
    EXPECT_EQ(package.GetPath(), other);
}

// Opening, loading and checking for changes must leave a file's permissions and write time as they
// were.
TEST_F(PackFileOpen, AReadOnlyPackageStaysReadOnly)
{
    const std::string path = Write(PackageBuilder().Add(1, 2, 3, Count(10)));
    fs::permissions(path, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    const auto before = fs::status(path).permissions();
    const auto time = fs::last_write_time(path);
    {
        // The package is destroyed at the end of this block, before the file is looked at, so a
        // change made while closing would be noticed too.
        PackFile package;
        ASSERT_TRUE(package.OpenPackage(path, false));
        ASSERT_EQ(package.LoadAllItems(0, 0, 0, 0, true), 1);
        EXPECT_TRUE(package.ReopenIfFileChanged());
    }
    EXPECT_EQ(fs::status(path).permissions(), before);
    EXPECT_EQ(fs::last_write_time(path), time);
}

// On opening, PackFile takes its semi-global group from the first GLOB of the local group, and its
// object name from the first OBJD there. Later ones and those of other groups do not count.
TEST_F(PackFileOpen, OwnNamesComeFromTheFirstGlobAndObjdOfTheLocalGroup)
{
    PackageBuilder builder;
    // The entries of the foreign group come first in the index, so a search by type alone would
    // pick the wrong ones. The second GLOB and OBJD of the local group show that the first match
    // is kept.
    builder.Add(restype::GLOB, 0x7F000001, 1, Glob("elsewhere", "NotThisOne"))
        .Add(restype::OBJD, 0x7F000001, 1, Named("Not this object"))
        .Add(restype::BHAV, kLocal, 0x1000, Named("tree"))
        .Add(restype::GLOB, kLocal, 2, Glob("semiglobal", "ChairGlobals"))
        .Add(restype::GLOB, kLocal, 3, Glob("second", "Other"))
        .Add(restype::OBJD, kLocal, 0x41A7, Named("Dining Chair"))
        .Add(restype::OBJD, kLocal, 0x41A8, Named("Second Object"));
    const std::string path = Write(builder);
    // The package stores the group's name, not its number; the number reported is the one computed
    // from that name.
    const std::uint32_t semiGlobal = CUtil::GroupIdFromName("ChairGlobals");

    PackFile package;
    ASSERT_TRUE(package.OpenPackage(path, false));
    EXPECT_EQ(package.GetSemiGlobalGroup(), semiGlobal);
    EXPECT_EQ(package.GetObjectName(), "Dining Chair");
    const auto tree = package.FindItem(0, restype::BHAV, kLocal, 0x1000);
    ASSERT_TRUE(tree);
    EXPECT_EQ(tree->GetSemiGlobalGroup(), semiGlobal) << "the local group calls the package's semi-global group";
    EXPECT_EQ(tree->GetName(), "tree");

    // With unpacking disabled the open does not look into GLOB and OBJD items, so both values stay
    // empty although the same file holds them.
    PackFile notUnpacking;
    notUnpacking.DisableUnpack();
    ASSERT_TRUE(notUnpacking.OpenPackage(path, false));
    EXPECT_EQ(notUnpacking.GetSemiGlobalGroup(), 0u);
    EXPECT_EQ(notUnpacking.GetObjectName(), "");

    // A GLOB in another group does not stand in for a missing local one: the group stays 0 and the
    // name empty.
    const std::string plain = Write(PackageBuilder()
                                        .Add(restype::GLOB, 0x7F000001, 1, Glob("g", "Globals"))
                                        .Add(restype::BHAV, 0x7F000001, 0x1000, Named("t")),
                                    "plain.package");
    PackFile withoutLocal;
    ASSERT_TRUE(withoutLocal.OpenPackage(plain, false));
    EXPECT_EQ(withoutLocal.GetSemiGlobalGroup(), 0u);
    EXPECT_EQ(withoutLocal.GetObjectName(), "");

    // Closing forgets them; the next open finds them again.
    package.Close();
    EXPECT_EQ(package.GetSemiGlobalGroup(), 0u);
    EXPECT_EQ(package.GetObjectName(), "");
    ASSERT_TRUE(package.OpenPackage(path, false));
    EXPECT_EQ(package.GetSemiGlobalGroup(), semiGlobal);
    EXPECT_TRUE(port.Boxes().empty());
}

// OpenPackageWithFix asks the fixer before it opens. The package remembers that it was checked
// until it is closed, so the user is not asked about the same package again.
TEST_F(PackFileOpen, TheFixerIsOfferedOncePerOpenedPackage)
{
    struct Call {
        std::string path;
        bool backup, ask;
    };
    std::vector<Call> calls;
    std::uint32_t answer = PACKFIX_NOT_FIXED;
    // The callback holds references to the local variables calls and answer. The guard below is
    // declared after both and is destroyed before them, so the callback is gone before what it
    // refers to.
    PackFile::SetPackageFixer([&](const std::string& p, bool backup, bool ask) {
        calls.push_back({p, backup, ask});
        return answer;
    });
    struct Uninstall {
        ~Uninstall() { PackFile::SetPackageFixer(nullptr); }
    } uninstall;

    const std::string path = Write(PackageBuilder().Add(1, 2, 3, Count(10)));
    PackFile package;
    // PACKFIX_NOT_FIXED stops the open, and the package does not count as checked, so the next
    // attempt asks again. That next attempt is the second call below.
    EXPECT_FALSE(package.OpenPackageWithFix(path, false)) << "not fixed: not opened";
    EXPECT_FALSE(package.IsPackageValid());
    EXPECT_FALSE(package.IsFixChecked());
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].path, path);
    EXPECT_TRUE(calls[0].backup);
    EXPECT_TRUE(calls[0].ask);

    answer = PACKFIX_HOLES;
    EXPECT_TRUE(package.OpenPackageWithFix(path, false));
    EXPECT_TRUE(package.IsFixChecked());
    EXPECT_EQ(calls.size(), 2u);

    answer = PACKFIX_NOT_FIXED;
    // The answer is now a refusal, yet the open succeeds, because a checked package skips the
    // fixer even when the reading is forced.
    EXPECT_TRUE(package.OpenPackageWithFix(path, true)) << "the fixer is not offered again";
    EXPECT_EQ(calls.size(), 2u);

    package.Close();
    // Closing drops the mark, so the refusal takes effect at the next open and the count goes from
    // 2 to 3.
    EXPECT_FALSE(package.IsFixChecked());
    EXPECT_FALSE(package.OpenPackageWithFix(path, false));
    EXPECT_EQ(calls.size(), 3u);

    PackFile::SetPackageFixer(nullptr);
    EXPECT_TRUE(package.OpenPackageWithFix(path, false)) << "without a fixer the package just opens";
    // With no fixer installed there is nothing to ask, and the package counts as checked after a
    // successful open.
    EXPECT_TRUE(package.IsFixChecked());
    EXPECT_EQ(calls.size(), 3u);
}

// After Close nothing of the file may be left: header, index, rows, records, key map and path are
// all gone. ResetHeader does less, as the end of the test shows.
TEST_F(PackFileOpen, CloseEmptiesThePackage)
{
    const std::string path = Write(PackageBuilder().Reserved1({1, 2}).Add(1, 2, 3, Count(10)));
    PackFile package;
    ASSERT_TRUE(package.OpenPackage(path, false));
    // The records have to be loaded before the rows, because LoadIndexRecords clears the rows. In
    // the other order there would be no row for Close to remove.
    ASSERT_EQ(package.LoadIndexRecords(0, 0, 0, true), 1);
    ASSERT_EQ(package.LoadAllItems(0, 0, 0, 0, false), 1);
    package.Close();
    EXPECT_FALSE(package.IsPackageValid());
    EXPECT_EQ(package.GetRowCount(), 0);
    EXPECT_TRUE(package.GetIndexRecords().empty());
    EXPECT_TRUE(package.GetKeyMap().Empty());
    EXPECT_EQ(package.GetPath(), "");
    EXPECT_EQ(package.GetFileSize(), 0u);
    EXPECT_EQ(package.GetHeaderSize(), 0u);
    EXPECT_EQ(package.GetIndexOffset(), 0u);
    EXPECT_EQ(package.GetIndexSize(), 0u);
    EXPECT_TRUE(package.GetIndexBuffer().empty());
    EXPECT_FALSE(package.SetHeaderItemCount(1)) << "no header to write into";
    EXPECT_TRUE(Walk(package, 0, 0, 0, 0).empty());

    ASSERT_TRUE(package.OpenPackage(path, false));
    ASSERT_EQ(package.LoadAllItems(0, 0, 0, 0, false), 1);
    package.ResetHeader();
    // Whether a package is valid depends on its header, not on its rows, so the two can differ
    // after a ResetHeader.
    EXPECT_FALSE(package.IsPackageValid());
    EXPECT_EQ(package.GetRowCount(), 1) << "ResetHeader keeps the rows";
}

// ---- walks and look-ups ----

using PackFileWalk = PackFileTest;

// Seven entries of 24 bytes, so row n starts at n * 24 in the index. Rows 0 and 3 have the same
// key but different bytes, and two instances have the top bit set, so that repeated keys and
// unsigned comparison can both be checked.
PackageBuilder WalkPackage()
{
    PackageBuilder builder;
    builder.Add(0xA, 0x1, 0x1, Count(4, 10))
        .Add(0xB, 0x1, 0x2, Count(4, 20))
        .Add(0xA, 0x2, 0x1, Count(4, 30))
        .Add(0xA, 0x1, 0x1, Count(4, 40)) // the same key as the first
        .Add(0xC, 0x2, 0x80000000u, Count(4, 50))
        .Add(0xC, 0x2, 0x7, Count(4, 60))
        .Add(0xC, 0x3, 0xFFFFFFFFu, Count(4, 70));
    return builder;
}

// A filter field of 0 passes everything, so a walk cannot ask for the value 0 itself. The fields
// that are given must all match.
TEST_F(PackFileWalk, FiltersOfZeroMatchAnything)
{
    const PackageBuilder builder = WalkPackage();
    const std::string path = Write(builder);
    PackFile package;
    ASSERT_TRUE(package.OpenPackage(path, false));
    const auto all = AsEntries(builder.Entries());

    struct Case {
        const char* name;
        std::uint32_t start, type, group, instance;
        // The rows of WalkPackage that should pass, in index order.
        std::vector<std::size_t> rows;
    };
    // A start of 24 skips row 0, so the key that rows 0 and 3 share yields row 3 alone. The index
    // ends at 7 * 24 = 168; a start there or beyond it gives an empty walk and not an error.
    const Case cases[] = {
        {"type 0 and group 0", 0, 0, 0, 0, {0, 1, 2, 3, 4, 5, 6}},
        {"type", 0, 0xA, 0, 0, {0, 2, 3}},
        {"group", 0, 0, 0x2, 0, {2, 4, 5}},
        {"instance", 0, 0, 0, 0x1, {0, 2, 3}},
        {"type, group and instance", 0, 0xA, 0x1, 0x1, {0, 3}},
        {"from the second entry", 24, 0xA, 0x1, 0x1, {3}},
        {"from the end", 7 * 24, 0, 0, 0, {}},
        {"from past the end", 1000, 0, 0, 0, {}},
        {"nothing passes", 0, 0xD, 0, 0, {}},
    };
    for (const auto& c : cases) {
        std::vector<tagBASICITEMSTRUCT> expected;
        for (const auto row : c.rows)
            expected.push_back(all[row]);
        EXPECT_EQ(Walk(package, c.start, c.type, c.group, c.instance), expected) << c.name;
    }
}

// FindItem loads the first entry that passes the filter at or after the start offset. An exact key
// may be answered from a lookup index, and that has to agree with a plain walk, also for repeated
// keys and later starts.
TEST_F(PackFileWalk, FindItemGivesTheFirstMatchLoaded)
{
    const std::string path = Write(WalkPackage());
    PackFile package;
    ASSERT_TRUE(package.OpenPackage(path, false));

    struct Case {
        const char* name;
        std::uint32_t start, type, group, instance;
        // No value means that FindItem should return null.
        std::optional<Bytes> data;
    };
    // Rows 0 and 3 share a key: from 0 the answer is row 0, from 24 it is row 3, and from 4 * 24 =
    // 96 both are behind the start. For instance 0 the first entry of the type and group is row 4,
    // with the bytes Count(4, 50).
    const Case cases[] = {
        {"exact key of two entries: the first", 0, 0xA, 0x1, 0x1, Count(4, 10)},
        {"exact key, from past the first", 24, 0xA, 0x1, 0x1, Count(4, 40)},
        {"exact key, from past both", 4 * 24, 0xA, 0x1, 0x1, std::nullopt},
        {"instance 0x80000000", 0, 0xC, 0x2, 0x80000000u, Count(4, 50)},
        {"instance 0xFFFFFFFF", 0, 0xC, 0x3, 0xFFFFFFFFu, Count(4, 70)},
        {"instance 0 matches any", 0, 0xC, 0x2, 0, Count(4, 50)},
        {"group 0 matches any", 0, 0xA, 0, 0x1, Count(4, 10)},
        {"absent key", 0, 0xA, 0x1, 0x2, std::nullopt},
        {"absent type", 0, 0xD, 0x1, 0x1, std::nullopt},
    };
    // Twice: the second round answers from the index built by the first.
    for (int round = 0; round < 2; ++round)
        for (const auto& c : cases) {
            const auto item = package.FindItem(c.start, c.type, c.group, c.instance);
            // This has to be an ASSERT, since the bytes compared below exist only when item and
            // expectation agree on whether something was found.
            ASSERT_EQ(item != nullptr, c.data.has_value()) << c.name;
            if (item) {
                EXPECT_EQ(DataOf(*item), *c.data) << c.name;
                EXPECT_TRUE(package.VerifyItemEntry(*item)) << c.name;
            }
        }

    // A forced reopen of another index answers from the new one.
    Rewrite(path, PackageBuilder().Add(0xA, 0x1, 0x1, Count(4, 90)).Add(0xE, 0x1, 0x1, Count(4, 80)));
    // The lookup index of the rounds above belongs to the old file. If it survived the forced
    // open, 0xE would be missing here and the old key 0xC, 0x2, 0x7 would still be found.
    ASSERT_TRUE(package.OpenPackage(path, true));
    const auto moved = package.FindItem(0, 0xE, 0x1, 0x1);
    ASSERT_TRUE(moved);
    EXPECT_EQ(DataOf(*moved), Count(4, 80));
    EXPECT_EQ(package.FindItem(0, 0xC, 0x2, 0x7), nullptr);
    EXPECT_TRUE(port.Boxes().empty());
}

// The arguments are type, start, group, instance, offset and size. Fields left at 0 are ignored,
// and the others must match within one and the same entry.
TEST_F(PackFileWalk, EntryExistsByAnyFieldsGiven)
{
    const PackageBuilder builder = WalkPackage();
    const std::string path = Write(builder);
    PackFile package;
    ASSERT_TRUE(package.OpenPackage(path, false));
    const auto entries = builder.Entries();

    EXPECT_TRUE(package.EntryExists(0, 0, 0, 0, entries[5].offset, entries[5].size));
    EXPECT_FALSE(package.EntryExists(0, 0, 0, 0, entries[5].offset, entries[5].size + 1));
    // Row 5 starts at 5 * 24 = 120 and the search at 144, so the entry lies behind the start
    // although its offset matches. The size 0 is no condition.
    EXPECT_FALSE(package.EntryExists(0, 6 * 24, 0, 0, entries[5].offset, 0)) << "only entries after the start";
    EXPECT_TRUE(package.EntryExists(0xB, 0, 0, 0));
    EXPECT_TRUE(package.EntryExists(0xA, 0, 0x2, 0x1));
    EXPECT_FALSE(package.EntryExists(0xB, 0, 0x2, 0));
}

// Instances with the top bit set must win. Compared as signed numbers, 0x80000000 would be
// negative and lose to 0x7, and 0xFFFFFFFF would be -1.
TEST_F(PackFileWalk, HighestInstanceComparesUnsigned)
{
    const std::string path = Write(WalkPackage());
    PackFile package;
    ASSERT_TRUE(package.OpenPackage(path, false));
    EXPECT_EQ(package.GetHighestInstance(0xC, 0x2), 0x80000000u);
    EXPECT_EQ(package.GetHighestInstance(0xC, 0), 0xFFFFFFFFu);
    EXPECT_EQ(package.GetHighestInstance(0xA, 0x1), 0x1u);
    // 0xB occurs in group 0x1 alone. The answer 0 means that there is no such entry, so a caller
    // can take the next number after it either way.
    EXPECT_EQ(package.GetHighestInstance(0xB, 0x2), 0u) << "no passing entry";
}

// Index records are entries without item bytes. The arguments are type, group, instance and
// whether to build the key map, and the call replaces the rows of an earlier load.
TEST_F(PackFileWalk, IndexRecordsMapAKeyToItsLaterRecord)
{
    const PackageBuilder builder = WalkPackage();
    const std::string path = Write(builder);
    PackFile package;
    ASSERT_TRUE(package.OpenPackage(path, false));
    ASSERT_EQ(package.LoadAllItems(0, 0, 0, 0, false), 7);

    ASSERT_EQ(package.LoadIndexRecords(0, 0, 0, true), 7);
    EXPECT_EQ(package.GetRowCount(), 0) << "the rows are cleared";
    EXPECT_EQ(package.GetIndexRecords(), AsEntries(builder.Entries()));
    const auto& keys = package.GetKeyMap();
    // Seven records but six keys, because records 0 and 3 share one.
    EXPECT_EQ(keys.Size(), 6u);
    // The key map and FindItem treat a repeated key differently: the map gives the last record,
    // FindItem the first entry. Code that swaps one for the other changes which item it gets.
    EXPECT_EQ(keys.Find({0xA, 1, 1}), 3u) << "the last record of a repeated key";
    EXPECT_EQ(keys.Find({0xC, 2, 0x80000000}), 4u);
    EXPECT_EQ(keys.Find({0xC, 2, 0x80000001}), std::nullopt);

    EXPECT_EQ(package.LoadIndexRecords(0xC, 0, 0, false), 3);
    // A load without the key map empties the old map, whose positions would otherwise point into a
    // list that is gone.
    EXPECT_TRUE(package.GetKeyMap().Empty());
    // The records keep the order of the file and are not sorted: row 4 with instance 0x80000000
    // comes before row 5 with 0x7.
    EXPECT_EQ(package.GetIndexRecords().front().instance, 0x80000000u);
}

// Types are listed in the order in which the index first names them, and group 0 counts all
// groups. Group 0x2 has rows 2, 4 and 5, which gives one 0xA and two 0xC.
TEST_F(PackFileWalk, TypesOfAGroupAreCountedInFirstSeenOrder)
{
    const std::string path = Write(WalkPackage());
    PackFile package;
    EXPECT_FALSE(package.CountTypesOfGroup(0)) << "nothing open";
    ASSERT_TRUE(package.OpenPackage(path, false));
    ASSERT_TRUE(package.CountTypesOfGroup(0));
    EXPECT_EQ(package.GetTypeCounts(),
              (std::vector<tagTREETYPENUMBERSTRUCT>{{0xA, 3}, {0xB, 1}, {0xC, 3}}));
    ASSERT_TRUE(package.CountTypesOfGroup(0x2));
    EXPECT_EQ(package.GetTypeCounts(), (std::vector<tagTREETYPENUMBERSTRUCT>{{0xA, 1}, {0xC, 2}}));
    EXPECT_FALSE(package.CountTypesOfGroup(0x9));
    // A failed count leaves an empty list, not the counts of the call before.
    EXPECT_TRUE(package.GetTypeCounts().empty());
}

// ---- item bytes ----

using PackFileItems = PackFileTest;

// Loads one content stored plain and stored as RefPack, with unpacking on and off, once from the
// file and once through the data area. Both ways have to give the same bytes and the same
// compressed mark.
TEST_F(PackFileItems, PlainAndCompressedItemsLoad)
{
    const Bytes plain = Count(40);
    // A block of literals alone saves nothing and adds a header, so its length differs from the 40
    // plain bytes and the two sizes of an item cannot be confused.
    const Bytes stored = RefPackWriter::LiteralsOnly(plain).Block();
    const std::string path = Write(PackageBuilder().Add(0x1, 0x1, 0x1, plain).AddCompressed(0x1, 0x1, 0x2, plain));

    struct Case {
        const char* name;
        bool unpack;
        std::uint32_t instance;
        Bytes data;
        std::uint32_t storedSize;
        bool compressed;
    };
    const auto storedLength = static_cast<std::uint32_t>(stored.size());
    const Case cases[] = {
        {"plain", true, 0x1, plain, 40, false},
        {"plain, unpack off", false, 0x1, plain, 40, false},
        {"compressed", true, 0x2, plain, storedLength, true},
        {"compressed, unpack off: the stored bytes", false, 0x2, stored, storedLength, true},
    };
    for (const auto& c : cases) {
        PackFile package;
        if (!c.unpack)
            package.DisableUnpack();
        ASSERT_TRUE(package.OpenPackage(path, false)) << c.name;
        const auto item = package.FindItem(0, 0x1, 0x1, c.instance);
        ASSERT_TRUE(item) << c.name;
        EXPECT_EQ(DataOf(*item), c.data) << c.name;
        // GetSize follows the bytes the item holds: 40 after decoding, but the length of the block
        // when unpacking is off. GetStoredSize is the length in the file in both cases.
        EXPECT_EQ(item->GetSize(), c.data.size()) << c.name;
        EXPECT_EQ(item->GetStoredSize(), c.storedSize) << c.name;
        EXPECT_EQ(item->IsCompressed(), c.compressed) << c.name;
        EXPECT_FALSE(item->IsDirty()) << c.name;

        ASSERT_EQ(package.LoadAllItems(0, 0, 0, c.instance, true), 1) << c.name;
        EXPECT_EQ(DataOf(*package.GetItemAt(0)), c.data) << c.name << ", from the data area";
        EXPECT_EQ(package.GetItemAt(0)->IsCompressed(), c.compressed) << c.name;
    }
    EXPECT_TRUE(port.Boxes().empty());
}

// An entry may end exactly at the end of the file but not one byte later. Entries that break this
// fail without a box, and loading the whole package passes over them.
TEST_F(PackFileItems, EntriesReachingPastTheEndOfTheFileFail)
{
    PackageBuilder builder;
    builder.Add(0x1, 0x1, 0x1, Count(8));
    // The header and one 8-byte item put the index at 104, six entries take 144 bytes and the
    // trailing bytes 4, so 252 in all. Entries added without data do not move the start of the
    // index.
    const std::uint32_t fileSize = builder.IndexStart() + 6 * 24 + 4;
    // Instance 2 ends at 248 + 4 = 252, which is allowed, and instance 3 at 253. For instances 5
    // and 6 the end wraps in 32 bits: 96 + 0xFFFFFFF0 becomes 0x50 and 0xFFFFFFF0 + 0x20 becomes
    // 0x10, both of which would look like valid ends.
    builder.AddEntryOnly(0x1, 0x1, 0x2, fileSize - 4, 4)
        .AddEntryOnly(0x1, 0x1, 0x3, fileSize - 4, 5)
        .AddEntryOnly(0x1, 0x1, 0x4, fileSize, 1)
        .AddEntryOnly(0x1, 0x1, 0x5, 96, 0xFFFFFFF0u)
        .AddEntryOnly(0x1, 0x1, 0x6, 0xFFFFFFF0u, 0x20)
        .AppendTrailing({0xA1, 0xA2, 0xA3, 0xA4});
    const std::string path = Write(builder);
    ASSERT_EQ(fs::file_size(path), fileSize);

    PackFile package;
    ASSERT_TRUE(package.OpenPackage(path, false));
    const auto last = package.FindItem(0, 0x1, 0x1, 0x2);
    ASSERT_TRUE(last) << "the last four bytes of the file";
    EXPECT_EQ(DataOf(*last), (Bytes{0xA1, 0xA2, 0xA3, 0xA4}));
    for (const std::uint32_t instance : {0x3u, 0x4u, 0x5u, 0x6u}) {
        EXPECT_EQ(package.FindItem(0, 0x1, 0x1, instance), nullptr) << "instance " << instance;
        tagINDEXSEARCHSTRUCT cursor;
        InitIndexSearch(cursor, 0, 0x1, 0x1, instance);
        // NextItem has to apply the same limit as FindItem, since either may be the first to meet
        // such an entry.
        EXPECT_EQ(package.NextItem(cursor), nullptr) << "instance " << instance;
    }
    // Instances 1 and 2 remain. The bytes of instance 2 lie behind the index, outside the data
    // area, and still load when the data area is asked for.
    EXPECT_EQ(package.LoadAllItems(0, 0, 0, 0, true), 2);
    EXPECT_FALSE(package.IsLoadComplete());
    EXPECT_TRUE(port.Boxes().empty()) << "nothing is allocated or reported for them";
}

TEST_F(PackFileItems, ABrokenRefPackStreamFailsToLoad)
{
    // The header promises 100 bytes; the codes give 8.
    const Bytes broken = RefPackWriter().LiteralRun(Count(8)).Stop().Block(100);
    const std::string path = Write(PackageBuilder().Add(0x1, 0x1, 0x1, broken));
    PackFile package;
    ASSERT_TRUE(package.OpenPackage(path, false));
    // A stream that ends before it has given the promised length counts as a failure; the 8 bytes
    // it did give are not returned as a short item.
    EXPECT_EQ(package.FindItem(0, 0x1, 0x1, 0x1), nullptr);

    PackFile stored;
    stored.DisableUnpack();
    ASSERT_TRUE(stored.OpenPackage(path, false));
    const auto item = stored.FindItem(0, 0x1, 0x1, 0x1);
    ASSERT_TRUE(item) << "not decoded, so not found broken";
    EXPECT_EQ(DataOf(*item), broken);
    // The mark comes from looking at the block, not from decoding it, so it is set although this
    // block could not be decoded.
    EXPECT_TRUE(item->IsCompressed());
    EXPECT_TRUE(port.Boxes().empty());
}

// One bad item does not end a load. It is left out and counted, and the load is marked incomplete,
// so that a writer cannot take the rows for the whole package and drop the item.
TEST_F(PackFileItems, LoadAllItemsPassesOverAnItemThatCannotBeLoadedAndCountsIt)
{
    const Bytes broken = RefPackWriter().LiteralRun(Count(8)).Stop().Block(100);
    PackageBuilder builder;
    builder.Add(0x1, 0x1, 0x1, Count(8)).Add(0x1, 0x1, 0x2, broken).Add(0x1, 0x1, 0x3, Count(8, 3));
    // The offset 0x100000 is about a million bytes into a file of a few hundred, so instance 4
    // fails by its range while instance 2 fails by its stream. Instance 5 behind them shows that
    // the load goes on.
    builder.AddEntryOnly(0x1, 0x1, 0x4, 0x100000, 8).Add(0x1, 0x1, 0x5, Count(4, 9));
    const std::string path = Write(builder);
    PackFile package;
    ASSERT_TRUE(package.OpenPackage(path, false));
    auto instances = [&package] {
        std::vector<std::uint32_t> rows;
        for (int row = 0; row < package.GetRowCount(); ++row)
            rows.push_back(package.GetItemAt(row)->GetInstance());
        return rows;
    };
    EXPECT_EQ(package.LoadAllItems(0, 0, 0, 0, false), 3);
    EXPECT_EQ(instances(), (std::vector<std::uint32_t>{0x1, 0x3, 0x5})) << "the items after a bad one are still rows";
    EXPECT_EQ(DataOf(*package.GetItemAt(1)), Count(8, 3));
    EXPECT_EQ(package.GetSkippedCount(), 2) << "a broken stream and bytes past the end of the file";
    EXPECT_FALSE(package.IsLoadComplete()) << "no writer takes these rows for the package";
    EXPECT_EQ(package.GetDataArea(), nullptr);

    EXPECT_EQ(package.LoadAllItems(0, 0x1, 0x1, 0x3, false), 1);
    // Complete means complete for the filter asked for. The two bad entries did not pass this
    // filter, so they do not count against it.
    EXPECT_TRUE(package.IsLoadComplete()) << "every item asked for was loaded";
    EXPECT_EQ(package.GetSkippedCount(), 0);

    EXPECT_EQ(package.LoadAllItems(0, 0, 0, 0, true), 3);
    EXPECT_FALSE(package.IsLoadComplete());
    EXPECT_EQ(package.GetSkippedCount(), 2);
    package.ClearItems();
    EXPECT_TRUE(package.IsLoadComplete()) << "no rows left from the broken load";
    EXPECT_EQ(package.GetSkippedCount(), 0);
    EXPECT_TRUE(port.Boxes().empty());
    EXPECT_EQ(PackFile::LeftOutText(1, "the list"), "1 item cannot be read and is left out of the list.");
    // The noun and the verb both change with the number; the caller supplies the place named at
    // the end.
    EXPECT_EQ(PackFile::LeftOutText(2, "the search"), "2 items cannot be read and are left out of the search.");
}

// During a walk, entries whose byte ranges overlap are served from one shared copy, so a package
// naming the same bytes many times does not multiply the memory. Changing one of the rows must not
// show in the others.
TEST_F(PackFileItems, InAWalkEntriesWhoseBytesOverlapShareOneCopyOfThem)
{
    // Two entries naming one compressed block; a plain item with an entry inside it and one
    // that reaches into the next item; then an item that overlaps nothing.
    const Bytes plain = Count(300, 5);
    const Bytes block = RefPackWriter::LiteralsOnly(plain).Block();
    const auto blockSize = static_cast<std::uint32_t>(block.size());
    // Where the 40 bytes of first begin; next follows at second + 40. Of the entries without data,
    // one covers bytes 10 to 29 of first, and the other the bytes 30 to 43, which are the last 10
    // of first and the first 4 of next.
    const std::uint32_t second = 96 + blockSize;
    const Bytes first = Count(40, 1), next = Count(8, 9);
    PackageBuilder builder;
    builder.Add(0x1, 0x1, 0x1, block).AddEntryOnly(0x1, 0x1, 0x2, 96, blockSize);
    builder.Add(0x2, 0x1, 0x3, first).AddEntryOnly(0x2, 0x1, 0x4, second + 10, 20);
    builder.AddEntryOnly(0x2, 0x1, 0x5, second + 30, 14).Add(0x2, 0x1, 0x6, next).Add(0x3, 0x1, 0x7, Count(6));
    const std::string path = Write(builder);
    PackFile package;
    ASSERT_TRUE(package.OpenPackage(path, false));
    ASSERT_EQ(package.LoadAllItems(0, 0, 0, 0, false), 7);
    ASSERT_TRUE(package.IsLoadComplete());
    auto row = [&package](int r) { return package.GetItemAt(r); };

    EXPECT_EQ(DataOf(*row(0)), plain);
    // Comparing the pointers is what proves the sharing; equal contents would also result from
    // decoding the block twice.
    EXPECT_EQ(row(1)->GetData().data(), row(0)->GetData().data()) << "decoded once for both";
    EXPECT_TRUE(row(1)->IsCompressed());
    EXPECT_EQ(row(1)->GetStoredSize(), blockSize);
    EXPECT_EQ(row(1)->GetSize(), 300u);
    // Rows 2 to 5 lie in one copy of 48 bytes, so their data starts at base, base + 10, base + 30
    // and base + 40.
    const std::uint8_t* base = row(2)->GetData().data();
    EXPECT_EQ(DataOf(*row(2)), first);
    EXPECT_EQ(DataOf(*row(3)), Bytes(first.begin() + 10, first.begin() + 30));
    EXPECT_EQ(row(3)->GetData().data(), base + 10);
    Bytes crossing(first.begin() + 30, first.end());
    crossing.insert(crossing.end(), next.begin(), next.begin() + 4);
    EXPECT_EQ(DataOf(*row(4)), crossing);
    EXPECT_EQ(row(4)->GetData().data(), base + 30);
    EXPECT_EQ(row(5)->GetData().data(), base + 40);
    EXPECT_FALSE(row(6)->SharesData()) << "an item that overlaps nothing has bytes of its own";
    EXPECT_EQ(DataOf(*row(6)), Count(6));

    // A change to one row is its own.
    row(0)->GetMutableData()[0] = 0xEE;
    EXPECT_EQ(DataOf(*row(1)), plain);
    row(3)->GetMutableData()[0] = 0xEE;
    // Byte 0 of row 3 is byte 10 of row 2. Row 2 still reads its old value, so the write went to a
    // copy that row 3 has for itself.
    EXPECT_EQ(DataOf(*row(2)), first);

    // Outside a walk an item is loaded on its own.
    const auto found = package.FindItem(0, 0x1, 0x1, 0x2);
    ASSERT_TRUE(found);
    // FindItem loads one item without its neighbours, so even an entry that overlaps another gets
    // bytes of its own.
    EXPECT_FALSE(found->SharesData());
    EXPECT_EQ(DataOf(*found), plain);

    // Not unpacking, the entries share the block as stored.
    PackFile stored;
    stored.DisableUnpack();
    ASSERT_TRUE(stored.OpenPackage(path, false));
    ASSERT_EQ(stored.LoadAllItems(0, 0x1, 0, 0, false), 2);
    EXPECT_EQ(DataOf(*stored.GetItemAt(1)), block);
    EXPECT_EQ(stored.GetItemAt(1)->GetData().data(), stored.GetItemAt(0)->GetData().data());
    EXPECT_TRUE(port.Boxes().empty());
}

// Entries that each start at another offset inside one block of 38 KB name no bytes in
// common, yet each decodes to 14 MB: what a walk and a list hold of them is bounded by bytes.
TEST_F(PackFileItems, StreamsStartingInsideOneBlockAreHeldWithinABudgetOfBytes)
{
    constexpr std::uint32_t kEntries = 8;
    const std::string path = Write(testsupport::NestedStreamPackage(kEntries));
    PackFile package;
    ASSERT_TRUE(package.OpenPackage(path, false));

    // A walk that keeps nothing: the window keeps no more than its budget decoded.
    std::uint64_t most = 0;
    std::uint32_t visited = 0;
    std::vector<std::uint32_t> plainSizes;
    EXPECT_EQ(package.ForEachItem(0, testsupport::kNestedType, 0, 0,
                                  [&](std::unique_ptr<PackItem>& item, std::uint32_t) {
                                      // Measured inside the callback, while the window still holds
                                      // what it decoded for this item; after the walk there may be
                                      // nothing left to see.
                                      most = std::max(most, package.GetWindowDecodedBytes());
                                      EXPECT_EQ(item->GetName(), testsupport::NestedStreamName(visited));
                                      // 13u << 20 is 13,631,488 bytes. Eight items of that size
                                      // come to more than 104 MiB, which is what holding them all
                                      // would cost.
                                      EXPECT_GT(item->GetSize(), 13u << 20);
                                      plainSizes.push_back(item->GetSize());
                                      ++visited;
                                      return true;
                                  }),
              0);
    EXPECT_EQ(visited, kEntries);
    // Without this the upper limit below would also hold for a window that decodes nothing, and
    // the test would prove little.
    EXPECT_GT(most, 0u);
    EXPECT_LE(most, PackFile::kWindowDecodedBudget);

    // Rows a list keeps: decoded while they fit the budget, packed (as stored) past it.
    std::vector<std::unique_ptr<PackItem>> rows;
    // The third argument is the number of decoded bytes that rows may use together. The callback
    // receives the item by reference to its owner, so it can move the item into the package and
    // keep it as a row.
    EXPECT_EQ(package.ForEachRow(testsupport::kNestedType, 0, PackFile::kRowBytesBudget,
                                 [&](std::unique_ptr<PackItem>& item, std::uint32_t) {
                                     package.AddItem(std::move(item));
                                     return true;
                                 }),
              0);
    ASSERT_EQ(package.GetRowCount(), int{kEntries});
    std::uint64_t held = 0;
    int packed = 0;
    for (int r = 0; r < package.GetRowCount(); ++r) {
        const PackItem& row = *package.GetItemAt(r);
        SCOPED_TRACE(r);
        EXPECT_EQ(row.GetName(), testsupport::NestedStreamName(static_cast<std::uint32_t>(r)));
        // A packed row still reports its decoded size, so the size shown in a list does not depend
        // on whether the row fitted the budget. The bytes it holds are the stored ones, as checked
        // below.
        EXPECT_EQ(row.GetSize(), plainSizes[static_cast<std::size_t>(r)]);
        EXPECT_TRUE(row.IsCompressed());
        ASSERT_TRUE(row.HasData());
        if (row.IsPacked()) {
            ++packed;
            EXPECT_EQ(row.GetData().size(), row.GetStoredSize());
            EXPECT_TRUE(IsRefPackCompressed(row.GetData()));
        } else {
            held += row.GetData().size();
        }
    }
    EXPECT_LE(held, PackFile::kRowBytesBudget);
    // At most two rows may be decoded, so at least six of the eight have to be packed.
    EXPECT_GE(packed, int{kEntries} - 2);

    // A packed row opens decoded, into the current item alone; the row stays packed.
    PackItemTemp current;
    current.SetPackFile(&package);
    // The last row is the one most surely packed, because the budget is spent on earlier rows.
    const int last = package.GetRowCount() - 1;
    ASSERT_TRUE(package.GetItemAt(last)->IsPacked());
    const auto stored = package.GetItemAt(last)->GetData();
    // Decoded here independently of PackItemTemp, so the bytes of the current item are compared
    // with something it did not produce itself.
    const auto decoded = DecompressRefPack(stored, RefPackUnpackedSize(stored));
    ASSERT_TRUE(decoded);
    ASSERT_TRUE(current.LoadRow(last));
    EXPECT_FALSE(current.IsPacked());
    EXPECT_TRUE(current.IsCompressed());
    EXPECT_EQ(current.GetSize(), decoded->size());
    EXPECT_TRUE(std::equal(decoded->begin(), decoded->end(), current.GetData().begin(), current.GetData().end()));
    // Opening a row must not unpack the row as well, or paging through a list would gradually fill
    // memory past the budget.
    EXPECT_TRUE(package.GetItemAt(last)->IsPacked());
    EXPECT_TRUE(port.Boxes().empty());
}

// A packed row's name comes from the first bytes its block decodes to, for every type whose
// data starts with a name field, and is the name the whole decoded item gives.
TEST_F(PackFileItems, PackedRowsOfEveryNamedTypeHaveTheNamesOfTheirDecodedBytes)
{
    for (const std::uint32_t type : {0x42434F4Eu, 0x42484156u, 0x43415453u, 0x43545353u, 0x46574156u, 0x474C4F42u,
                                     0x4F424A44u, 0x4F424A66u, 0x53545223u, 0x54505250u, 0x5452434Eu, 0x54544173u}) {
        SCOPED_TRACE(type);
        // Guards the list above: a type without a name field would have no name to take from its
        // first bytes.
        ASSERT_TRUE(CUtil::HasResourceFileName(type));
        // The type becomes part of the file name, so each round has a path of its own and no round
        // reads the file of another.
        const std::string path = Write(testsupport::NestedStreamPackage(3, 20, type), std::to_string(type) + ".package");
        PackFile package;
        ASSERT_TRUE(package.OpenPackage(path, false));
        std::vector<std::string> whole;
        package.ForEachItem(0, type, 0, 0, [&](std::unique_ptr<PackItem>& item, std::uint32_t) {
            whole.push_back(item->GetName());
            return true;
        });
        // The budget 0 leaves no room for decoded bytes, so each row arrives packed and has to
        // find its name in the start of its block.
        std::vector<std::string> packed;
        package.ForEachRow(type, 0, 0, [&](std::unique_ptr<PackItem>& item, std::uint32_t) {
            EXPECT_TRUE(item->IsPacked());
            packed.push_back(item->GetName());
            return true;
        });
        ASSERT_EQ(whole.size(), 3u);
        EXPECT_EQ(packed, whole);
        // Two equal lists could both be wrong, so one name is also compared with the name the
        // package was built with.
        EXPECT_EQ(whole[2], testsupport::NestedStreamName(2));
    }
}

// Instances 1, 2 and 4 name one broken block at offset 96. Each of the three entries is counted as
// skipped, not the block once, and instance 3 in between still loads.
TEST_F(PackFileItems, EntriesNamingOneBrokenBlockAreAllPassedOverAndTheRestStillLoad)
{
    const Bytes broken = RefPackWriter().LiteralRun(Count(8)).Stop().Block(100);
    const auto size = static_cast<std::uint32_t>(broken.size());
    PackageBuilder builder;
    builder.Add(0x1, 0x1, 0x1, broken).AddEntryOnly(0x1, 0x1, 0x2, 96, size).Add(0x1, 0x1, 0x3, Count(5));
    builder.AddEntryOnly(0x1, 0x1, 0x4, 96, size);
    PackFile package;
    ASSERT_TRUE(package.OpenPackage(Write(builder), false));
    EXPECT_EQ(package.LoadAllItems(0, 0, 0, 0, false), 1);
    EXPECT_EQ(package.GetItemAt(0)->GetInstance(), 0x3u);
    EXPECT_EQ(package.GetSkippedCount(), 3);
    EXPECT_TRUE(port.Boxes().empty());
}

// Loading through the data area must not change what an item contains, also when its bytes lie
// partly or wholly outside that area.
TEST_F(PackFileItems, TheDataAreaGivesTheSameBytesAsTheFile)
{
    const Bytes plain = Count(30, 7);
    PackageBuilder builder;
    builder.Add(0x1, 0x1, 0x1, Count(10)).AddGap(3, 0xCC).AddCompressed(0x1, 0x1, 0x2, plain);
    // Taken before the entries without data are added, which does not move it. The index has 4
    // entries, so the trailing bytes begin at indexStart + 96. The entry at indexStart - 2 takes 2
    // data bytes and the first 4 bytes of the index.
    const std::uint32_t indexStart = builder.IndexStart();
    // One entry after the index, one reaching from the data area into the index.
    builder.AddEntryOnly(0x1, 0x1, 0x3, indexStart + 4 * 24, 6)
        .AddEntryOnly(0x1, 0x1, 0x4, indexStart - 2, 6)
        .AppendTrailing(Count(6, 200));
    const std::string path = Write(builder);

    PackFile package;
    ASSERT_TRUE(package.OpenPackage(path, false));
    ASSERT_EQ(package.LoadAllItems(0, 0, 0, 0, false), 4);
    // Copies are needed because the second load replaces the rows they come from.
    std::vector<Bytes> fromFile;
    for (int row = 0; row < 4; ++row)
        fromFile.push_back(DataOf(*package.GetItemAt(row)));
    EXPECT_EQ(fromFile[1], plain);
    EXPECT_EQ(fromFile[2], Count(6, 200));

    ASSERT_EQ(package.LoadAllItems(0, 0, 0, 0, true), 4);
    EXPECT_TRUE(package.IsLoadComplete());
    for (int row = 0; row < 4; ++row)
        EXPECT_EQ(DataOf(*package.GetItemAt(row)), fromFile[static_cast<std::size_t>(row)]) << "row " << row;
    EXPECT_EQ(package.GetDataArea(), nullptr) << "the copy is released after the walk";

    ASSERT_TRUE(package.LoadDataArea());
    ASSERT_NE(package.GetDataArea(), nullptr);
    EXPECT_EQ(package.GetDataArea()->size(), package.GetDataAreaSize());
    // The data area runs from the end of the 96-byte header to the start of the index, gaps
    // included.
    EXPECT_EQ(package.GetDataAreaSize(), indexStart - 96);
    package.FreeDataArea();
}

// A walk reads ahead in blocks, and each item must still get exactly its own bytes, wherever a
// block ends. A mistake in the window arithmetic would shift bytes between neighbours, so each
// item is filled from another starting value.
TEST_F(PackFileItems, AWalkReadingAheadGivesEachItemItsOwnBytesAcrossBlockEdges)
{
    // More than a read-ahead block of small items, with one item too large for the window in
    // the middle, so that windows are read again at item and block edges; every other item is
    // of another type, so that a walk of one type skips inside and past windows.
    PackageBuilder builder;
    std::vector<Bytes> expected;
    for (std::uint32_t i = 0; i < 48; ++i) {
        // 47 items of 30011 bytes and one of 300000 make 1,710,517 bytes. An odd length keeps the
        // edges of the items from falling at the same place in each block.
        Bytes bytes = Count(i == 20 ? 300000 : 30011, static_cast<std::uint8_t>(i * 5));
        builder.Add(i % 2 == 0 ? 0x1 : 0x2, 0x1, i, bytes);
        // The bytes are moved only after Add has used them; in the other order the builder would
        // get an empty item.
        expected.push_back(std::move(bytes));
    }
    const std::string path = Write(builder);
    PackFile package;
    ASSERT_TRUE(package.OpenPackage(path, false));
    ASSERT_EQ(package.LoadAllItems(0, 0, 0, 0, false), 48);
    for (int row = 0; row < 48; ++row)
        ASSERT_EQ(DataOf(*package.GetItemAt(row)), expected[static_cast<std::size_t>(row)]) << "row " << row;
    // The odd numbers have type 0x2, so row r is item 2 * r + 1. Item 20 has the other type, and
    // the walk has to get past its 300000 bytes without loading it.
    ASSERT_EQ(package.LoadAllItems(0, 0x2, 0, 0, false), 24);
    for (int row = 0; row < 24; ++row)
        ASSERT_EQ(DataOf(*package.GetItemAt(row)), expected[static_cast<std::size_t>(row * 2 + 1)]) << "row " << row;
    EXPECT_TRUE(port.Boxes().empty());
}

// UnpackBuffer replaces the buffer with its decoded bytes and reports the decoded size. The result
// tells whether the buffer can be used, not whether it was compressed.
TEST_F(PackFileItems, UnpackBufferDecodesABlockReadOutsideAnItem)
{
    const Bytes plain = Count(300, 4);
    const Bytes block = testsupport::RefPackWriter::LiteralsOnly(plain).Block();
    // The same block whose first code copies from before the start of the output.
    Bytes broken = block;
    // The first code follows the 9 header bytes. As 0x00 0xFF it takes no literals and copies from
    // 256 bytes back, while no output exists yet. The header is untouched, so the size can still
    // be read from it.
    broken[9] = 0x00;
    broken[10] = 0xFF;
    PackFile unpacking, keeping;
    keeping.DisableUnpack();
    // The size is the decoded one even where the bytes stay packed: 300 for the package that does
    // not unpack. A failed decoding empties the buffer but still reports 300, so the size alone
    // does not show success.
    struct Case {
        const char* name;
        PackFile& package;
        Bytes in;
        bool result;
        Bytes out;
        std::uint32_t size;
    } cases[] = {
        {"compressed, unpacking", unpacking, block, true, plain, 300},
        {"compressed, not unpacking", keeping, block, true, block, 300},
        {"plain", unpacking, Count(20), true, Count(20), 20},
        {"empty", unpacking, {}, false, {}, 0},
        {"does not decode", unpacking, broken, false, {}, 300},
    };
    for (auto& c : cases) {
        Bytes bytes = c.in;
        // The 77 is a value no case expects, so a call that forgot to set the size would be
        // noticed.
        std::uint32_t size = 77;
        EXPECT_EQ(c.package.UnpackBuffer(&bytes, size), c.result) << c.name;
        EXPECT_EQ(bytes, c.out) << c.name;
        EXPECT_EQ(size, c.size) << c.name;
    }
    EXPECT_TRUE(port.Boxes().empty());
    std::uint32_t size = 77;
    // A null buffer is a caller's mistake and is told in a box, unlike an empty or broken buffer,
    // which just returns false. The size is set to 0 here too.
    EXPECT_FALSE(unpacking.UnpackBuffer(nullptr, size));
    EXPECT_EQ(size, 0u);
    EXPECT_EQ(port.Boxes(), (std::vector<testsupport::ShownBox>{
                                {"Exception: Invalid memory address.", platform::MB_ICONERROR}}));
}

// The index is already in memory, so the walk still knows both entries after the file is cut. The
// failure appears only when the bytes are read.
TEST_F(PackFileItems, AFileCutShortAfterOpeningFailsTheLoad)
{
    const std::string path = Write(PackageBuilder().Add(0x1, 0x1, 0x1, Count(10)).Add(0x1, 0x1, 0x2, Count(10)));
    PackFile package;
    ASSERT_TRUE(package.OpenPackage(path, false));
    // The items lie at 96 and 106. With 111 bytes left the first is whole and the second has 5 of
    // its 10 bytes.
    fs::resize_file(path, 96 + 15);
    EXPECT_EQ(package.LoadAllItems(0, 0, 0, 0, false), 1);
    EXPECT_FALSE(package.IsLoadComplete());
    EXPECT_EQ(package.FindItem(0, 0x1, 0x1, 0x2), nullptr);
    // The file opened, but would not give the bytes it said it had: a read error, told.
    ASSERT_FALSE(port.Boxes().empty());
    // Entries beyond the size known at the open fail silently; here the range was valid when the
    // file was opened, so the user is told that the file no longer matches.
    EXPECT_EQ(port.Boxes()[0].text, "Cannot read " + path + ": the file ends before the item's bytes.");
}

// An item carries its own file name, and its bytes are read from that file even when another
// package is open.
TEST_F(PackFileItems, AnItemOfAnotherFileIsReadFromThatFile)
{
    const std::string path = Write(PackageBuilder().Add(0x1, 0x1, 0x1, Count(10)));
    const std::string other = Write(PackageBuilder().Add(0x2, 0x2, 0x2, Count(4, 77)), "other.package");
    PackFile package;
    ASSERT_TRUE(package.OpenPackage(path, false));

    PackItem item;
    item.SetFromEntry({0x2, 0x2, 0x2, 0, 96, 4});
    item.SetFileName(other);
    ASSERT_TRUE(package.LoadItemBytes(item));
    EXPECT_EQ(DataOf(item), Count(4, 77));

    // The other file has 96 + 4 + 24 = 124 bytes, and this range ends at 121 + 4 = 125. The open
    // package has 130 bytes, so a check against its size would wrongly let the range pass.
    item.SetFromEntry({0x2, 0x2, 0x2, 0, 96 + 4 + 24 - 3, 4});
    EXPECT_FALSE(package.LoadItemBytes(item)) << "one byte past the end of that file";
    item.SetFileName(PathOf("missing.package"));
    item.SetFromEntry({0x2, 0x2, 0x2, 0, 96, 4});
    EXPECT_FALSE(package.LoadItemBytes(item));
    EXPECT_TRUE(port.Boxes().empty());
}

// A small dictionary with one known type name, one named group and two groups that have a
// semi-global group. Returning no value means that it does not know the number.
class TestNames : public PackNameSource {
public:
    std::optional<std::string> GetTypeName(std::uint32_t type) const override
    {
        return type == 0xBEEF ? std::optional<std::string>("Beef") : std::nullopt;
    }
    std::optional<std::string> GetGroupName(std::uint32_t group) const override
    {
        return group == 0x7F000010 ? std::optional<std::string>("Known") : std::nullopt;
    }
    std::optional<std::uint32_t> GetSemiGlobalGroup(std::uint32_t group) const override
    {
        // Answers for the named group as well, although the item in it is expected to keep its own
        // group. That shows that the answer is used only where the group has no name.
        return group == 0x7F000010 || group == 0x7F000020 ? std::optional<std::uint32_t>(0x7F0000AA)
                                                          : std::nullopt;
    }
};

// An item with a name field is named by its data, others by the dictionary's name for their type.
// Without an answer for the semi-global group, an item's own group takes that place.
TEST_F(PackFileItems, NamesAndSemiGlobalGroupsComeFromTheDataAndTheDictionary)
{
    const std::string path = Write(PackageBuilder()
                                       .Add(0xBEEF, 0x7F000010, 1, Count(8))
                                       .Add(0xBEEF, 0x7F000020, 2, Count(8))
                                       .Add(restype::BCON, dbpf::kGroupGlobal, 3, Named(""))
                                       .Add(restype::BCON, 0x7F000030, 4, Named("Counter"))
                                       .Add(restype::BCON, kLocal, 5, Named(std::string(64, 'n'), 90)));
    // Opens and loads afresh on each call, because the names of rows already loaded need not
    // follow a later change of the dictionary.
    auto rows = [&] {
        PackFile package;
        EXPECT_TRUE(package.OpenPackage(path, false));
        EXPECT_EQ(package.LoadAllItems(0, 0, 0, 0, false), 5);
        std::vector<std::pair<std::string, std::uint32_t>> got;
        for (int row = 0; row < package.GetRowCount(); ++row)
            got.emplace_back(package.GetItemAt(row)->GetName(), package.GetItemAt(row)->GetSemiGlobalGroup());
        return got;
    };
    // Fills the whole field, so no zero byte ends it. The item has 90 bytes, and reading must stop
    // at 64 instead of running on into the filler.
    const std::string longName(64, 'n');
    using Rows = std::vector<std::pair<std::string, std::uint32_t>>;
    EXPECT_EQ(rows(), (Rows{{"", 0x7F000010},
                            {"", 0x7F000020},
                            {"", dbpf::kGroupGlobal},
                            {"Counter", 0x7F000030},
                            {longName, kLocal}}))
        << "without a dictionary";

    SetPackNameSource(std::make_shared<TestNames>());
    // The name source is shared by the process; left in place it would change the names seen by
    // later tests.
    struct Uninstall {
        ~Uninstall() { SetPackNameSource(nullptr); }
    } uninstall;
    EXPECT_EQ(rows(), (Rows{{"Beef", 0x7F000010},
                            {"Beef", 0x7F0000AA},
                            {"", dbpf::kGroupGlobal},
                            {"Counter", 0x7F000030},
                            {longName, kLocal}}))
        << "with a dictionary";
}

// ---- the item list and the header list ----

using PackFileList = PackFileTest;

std::unique_ptr<PackItem> RowItem(std::string name, std::uint32_t type, std::uint32_t group, std::uint32_t instance,
                                  std::uint32_t offset, std::uint32_t size)
{
    auto item = std::make_unique<PackItem>();
    item->SetName(std::move(name));
    item->SetType(type).SetGroup(group).SetInstance(instance).SetOffset(offset);
    item->SetData(Bytes(size, 1), size);
    // Comes last, so the row counts as unchanged whatever the setters above did to the mark.
    item->SetDirty(false);
    return item;
}

// Values on both sides of 0x80000000 show the comparison of types, groups, instances and offsets
// as unsigned: as a signed number the type of gamma would sort before the type of beta.
TEST_F(PackFileList, SortItemsComparesNumbersUnsignedAndNamesWithoutCase)
{
    // Refills in the same order for each case, so that a case does not start from the order the
    // case before it left.
    auto fill = [](PackFile& package) {
        package.ClearItems();
        package.AddItem(RowItem("gamma", 0x80000000u, 3, 0xFFFFFFFFu, 300, 3));
        package.AddItem(RowItem("Alpha", 0x1, 0x80000001u, 2, 0x90000000u, 1));
        package.AddItem(RowItem("beta", 0x7FFFFFFF, 1, 0x80000000u, 100, 2));
    };
    auto names = [](const PackFile& package) {
        std::vector<std::string> order;
        for (int row = 0; row < package.GetRowCount(); ++row)
            order.push_back(package.GetItemAt(row)->GetName());
        return order;
    };
    using Names = std::vector<std::string>;
    struct Case {
        int column;
        Names order;
    };
    // Columns 0 to 5 are name, type, group, instance, offset and size. Column 2 sorts 1, 3,
    // 0x80000001, so beta, gamma, Alpha. For 6 and -1 the rows keep the order in which they were
    // added.
    const Case cases[] = {
        {0, {"Alpha", "beta", "gamma"}},  {1, {"Alpha", "beta", "gamma"}}, {2, {"beta", "gamma", "Alpha"}},
        {3, {"Alpha", "beta", "gamma"}},  {4, {"beta", "gamma", "Alpha"}}, {5, {"Alpha", "beta", "gamma"}},
        {6, {"gamma", "Alpha", "beta"}},  {-1, {"gamma", "Alpha", "beta"}},
    };
    PackFile package;
    package.SortItems(0); // no rows: nothing to do
    for (const auto& c : cases) {
        fill(package);
        package.SortItems(c.column);
        EXPECT_EQ(names(package), c.order) << "column " << c.column;
    }
}

// GetListItemData fills the text, colour and marks of one cell, chosen by item and subItem. Name,
// group and instance may be edited in the list; type, offset, size and the compressed column may
// not.
TEST_F(PackFileList, CellsOfARow)
{
    const Bytes plain = Count(40);
    const std::string path = Write(PackageBuilder()
                                       .Add(restype::BCON, 0x7F000001, 0x1001, Named("Counter", 70))
                                       .AddCompressed(0xABCD, 0x7F000002, 0x1002, plain));
    PackFile package;
    ASSERT_TRUE(package.OpenPackage(path, false));
    ASSERT_EQ(package.LoadAllItems(0, 0, 0, 0, false), 2);
    package.GetItemAt(1)->SetTrashed(true);
    package.GetItemAt(1)->SetDirty(true);
    // The second item follows the header and the 70 bytes of the first, at 166, which the offset
    // column shows as 0xA6.
    const std::uint32_t compressedAt = 96 + 70;

    struct Case {
        int row, column;
        std::string text;
        bool allowEdit;
    };
    // Row 1 is compressed, and its size column shows the decoded 40 bytes, 0x28, not the stored
    // length. Its name is empty because its type has no name field and no dictionary is set.
    const Case cases[] = {
        {0, 0, "Counter", true},     {0, 1, "0x42434F4E", false}, {0, 2, "0x7F000001", true},
        {0, 3, "0x00001001", true},  {0, 4, "0x00000060", false}, {0, 5, "0x00000046", false},
        {0, 6, "0", false},          {1, 0, "", true},            {1, 1, "0x0000ABCD", false},
        {1, 4, "0x000000A6", false}, {1, 5, "0x00000028", false}, {1, 6, "1", false},
    };
    ASSERT_EQ(package.GetItemAt(1)->GetOffset(), compressedAt);
    for (const auto& c : cases) {
        CListItemData cell;
        cell.item = c.row;
        cell.subItem = c.column;
        package.GetListItemData(cell);
        const std::string name = "row " + std::to_string(c.row) + ", column " + std::to_string(c.column);
        EXPECT_TRUE(cell.filled) << name;
        EXPECT_EQ(cell.text, c.text) << name;
        EXPECT_EQ(cell.allowEdit, c.allowEdit) << name;
        EXPECT_EQ(cell.color, c.row == 1 ? 0xFF8000u : 0u) << name << ": compressed items are marked";
        // The last column never carries the dirty and trashed marks, even though the item itself
        // has both.
        const bool flagged = c.row == 1 && c.column != 6;
        EXPECT_EQ(cell.dirty, flagged) << name;
        EXPECT_EQ(cell.trashed, flagged) << name;
        EXPECT_EQ(package.GetItemAt(c.row)->GetRow(), c.row) << name << ": the row learns its number";
    }

    CListItemData past;
    // Rows are counted from 0, so 2 is the first number past the two rows. The cell stays unfilled
    // instead of reading past the list.
    past.item = 2;
    package.GetListItemData(past);
    EXPECT_FALSE(past.filled);
    EXPECT_EQ(past.text, "");
}

// While a row is being edited, the list shows the edited copy in its place. The row itself stays
// unchanged, which becomes visible once the copy is without data.
TEST_F(PackFileList, TheCurrentItemIsShownInPlaceOfItsRow)
{
    PackFile package;
    package.AddItem(RowItem("first", 1, 2, 3, 100, 4));
    package.AddItem(RowItem("second", 1, 2, 4, 200, 5));
    // The link goes both ways: the current item needs the package to load a row, and the package
    // needs the current item to show it. It is declared after the package and dies first, so the
    // test clears the package's pointer at the end.
    PackItemTemp current;
    current.SetPackFile(&package);
    package.SetCurrentItem(&current);
    auto text = [&](int row, int column) {
        CListItemData cell;
        cell.item = row;
        cell.subItem = column;
        package.GetListItemData(cell);
        return cell;
    };
    ASSERT_EQ(text(1, 5).text, "0x00000005");
    // Remembers the row number as well as the bytes; the list uses it to decide which row the
    // current item stands for.
    ASSERT_TRUE(current.LoadRow(1));
    current.SetData(Bytes(9, 1), 9);
    current.SetInstance(0x77);
    current.SetName("edited");
    EXPECT_EQ(text(1, 5).text, "0x00000009");
    EXPECT_EQ(text(1, 3).text, "0x00000077");
    EXPECT_EQ(text(1, 0).text, "edited");
    EXPECT_TRUE(text(1, 0).dirty);
    EXPECT_EQ(text(0, 0).text, "first") << "other rows are their own";

    current.FreeData();
    EXPECT_EQ(text(1, 0).text, "second") << "a current item without data is not shown";
    package.SetCurrentItem(nullptr);
}

// The list shows the header as text, one pair for each field and in a fixed order. Every value set
// here differs from its neighbours, so two swapped fields would be noticed.
TEST_F(PackFileList, TheHeaderListShowsEveryField)
{
    const std::string path = Write(PackageBuilder()
                                       .Version(2, 3)
                                       .Dates(0x11, 0x22)
                                       .IndexMajorVersion(9)
                                       .Holes(1, 0x1234, 0x40)
                                       .Reserved1({0xAB, 0x01})
                                       .Reserved2({0xFF})
                                       .Add(1, 2, 3, Count(5)));
    PackFile package;
    EXPECT_TRUE(package.FillHeaderList().empty()) << "nothing open";
    ASSERT_TRUE(package.OpenPackage(path, false));
    using Rows = std::vector<std::pair<std::string, std::string>>;
    // The file has 96 + 5 + 24 = 125 bytes, 0x7D, with the index at 101, 0x65. The identifier is
    // the text DBPF read as a little-endian number. The reserved fields appear as hex digits in
    // byte order: 24 digits for 12 bytes and 64 for 32 bytes.
    const Rows expected = {
        {"File name", path},
        {"File size", "0x0000007D"},
        {"File semiglobal", "0x00000000"},
        {"Header size", "0x00000060"},
        {"Identifier", "0x46504244"},
        {"Version major", "0x00000002"},
        {"Version minor", "0x00000003"},
        {"Date created in hex", "0x00000011"},
        {"Date modified in hex", "0x00000022"},
        {"Index major version", "0x00000009"},
        {"Item count", "0x00000001"},
        {"Index offset", "0x00000065"},
        {"Index size", "0x00000018"},
        {"Index Version", "0x00000002"},
        {"Hole count", "0x00000001"},
        {"Hole offset", "0x00001234"},
        {"Hole size", "0x00000040"},
        {"Reserved 1", "AB01" + std::string(20, '0')},
        {"Reserved 2", "FF" + std::string(62, '0')},
    };
    EXPECT_EQ(package.FillHeaderList(), expected);
}

// ---- the writers' checks ----

using PackFileVerify = PackFileTest;

// Before a save, a row is compared with the entry at its own place in the index. Finding the same
// offset and size somewhere else in the index is not enough.
TEST_F(PackFileVerify, AnItemWhoseOwnEntryChangedOrWentIsRefused)
{
    const std::string refused =
        "Exception: File can't be saved because index has been changed by other process and is no longer valid.";
    // Covers both entry sizes, 20 bytes and 24 bytes, since the place of an entry in the index
    // depends on it.
    for (const std::uint32_t minor : {1u, 2u}) {
        ScriptedInteraction boxes;
        const std::string name = "index minor version " + std::to_string(minor);
        // Both items' bytes lie in one gap; their entries can then be listed in any order.
        auto version = [&](bool swapped, bool both) {
            // The gap of 12 bytes holds 5 bytes for 0xA at 96 and 7 for 0xB at 101. Because the
            // data does not move, the index is what changes between the versions. When swapped is
            // set, both is not looked at.
            PackageBuilder builder;
            builder.IndexMinorVersion(minor).AddGap(12, 0x55);
            if (swapped)
                builder.AddEntryOnly(0xB, 1, 1, 101, 7).AddEntryOnly(0xA, 1, 1, 96, 5);
            else if (both)
                builder.AddEntryOnly(0xA, 1, 1, 96, 5).AddEntryOnly(0xB, 1, 1, 101, 7);
            else
                builder.AddEntryOnly(0xA, 1, 1, 96, 5);
            return builder;
        };
        const std::string path = Write(version(false, true));
        PackFile package;
        ASSERT_TRUE(package.OpenPackage(path, false)) << name;
        ASSERT_EQ(package.LoadAllItems(0, 0, 0, 0, false), 2) << name;
        // The references stay valid through the reopens below, because reopening does not rebuild
        // the rows.
        const PackItem& first = *package.GetItemAt(0);
        const PackItem& second = *package.GetItemAt(1);
        EXPECT_TRUE(package.VerifyItemEntry(first)) << name;
        EXPECT_TRUE(package.VerifyItemEntry(second)) << name;

        Rewrite(path, version(true, true));
        ASSERT_TRUE(package.ReopenIfFileChanged()) << name;
        // The bytes of the first row are still listed, but now by the second entry. A check that
        // searched for them would accept the row, and a save could then change the wrong entry.
        EXPECT_TRUE(package.EntryExists(0, 0, 0, 0, first.GetOffset(), first.GetStoredSize())) << name;
        EXPECT_FALSE(package.VerifyItemEntry(first)) << name << ": its own entry names other bytes now";
        EXPECT_FALSE(package.VerifyItemEntry(second)) << name;

        Rewrite(path, version(false, false));
        ASSERT_TRUE(package.ReopenIfFileChanged()) << name;
        // With 0xA back in first place its row is accepted again. The second row's place now lies
        // past the end of the index, so that row is refused.
        EXPECT_TRUE(package.VerifyItemEntry(first)) << name;
        EXPECT_FALSE(package.VerifyItemEntry(second)) << name << ": its entry is gone";

        // Three refusals: both rows after the swap, and the second row after its entry is removed.
        // Each of them shows one box.
        EXPECT_EQ(boxes.Boxes(), (std::vector<ShownBox>(3, ShownBox{refused, platform::MB_ICONERROR}))) << name;
    }
}

// The last-write time decides whether the file is read again. True means that the package matches
// the file as far as the time can tell, whether or not anything was read.
TEST_F(PackFileVerify, ReopenIfFileChangedReadsAFileChangedByAnotherWriter)
{
    const std::string path = Write(PackageBuilder().Dates(1, 1).Add(1, 2, 3, Count(10)));
    PackFile package;
    ASSERT_TRUE(package.OpenPackage(path, false));
    ASSERT_EQ(package.LoadAllItems(0, 0, 0, 0, false), 1);

    // The same last-write time: taken for unchanged, nothing is read.
    const auto time = fs::last_write_time(path);
    ASSERT_TRUE(PackageBuilder().Dates(2, 2).Add(1, 2, 3, Count(10)).WriteTo(path));
    // Puts the old time back on a file with new contents, so the change can be seen in the date
    // field alone. The package keeps the header it has.
    fs::last_write_time(path, time);
    EXPECT_TRUE(package.ReopenIfFileChanged());
    EXPECT_EQ(package.GetHeader().dateCreated, 1u);

    Rewrite(path, PackageBuilder().Dates(3, 3).Add(1, 2, 3, Count(10)).Add(4, 5, 6, Count(20)));
    EXPECT_TRUE(package.ReopenIfFileChanged());
    EXPECT_EQ(package.GetHeader().dateCreated, 3u);
    EXPECT_EQ(package.GetIndexSize(), 48u);
    EXPECT_EQ(package.GetRowCount(), 1) << "the rows are not rebuilt";
    // The reopen has to store the new time, or each later check would read the file again.
    EXPECT_TRUE(package.ReopenIfFileChanged()) << "and now it is the stored time";

    Rewrite(path, PackageBuilder().Identifier("XXXX").Add(1, 2, 3, Count(10)));
    // The changed file is read and refused like any broken package, with its one box. The missing
    // file below gives the same result.
    EXPECT_FALSE(package.ReopenIfFileChanged());
    EXPECT_EQ(port.Boxes().size(), 1u);

    fs::remove(path);
    EXPECT_FALSE(package.ReopenIfFileChanged());
}

// ---- progress ----

using PackFileProgress = PackFileTest;

// Loading posts a 0 first, then a running number, then 100. LoadAllItems and LoadIndexRecords use
// different messages, and DisableProgress silences both as well as the counting of types.
TEST_F(PackFileProgress, WalksPostProgressToTheMainFrame)
{
    PackageBuilder builder;
    for (std::uint32_t i = 0; i < 10; ++i)
        builder.Add(0x1, 0x2, i + 1, Count(4));
    const std::string path = Write(builder);
    auto frame = std::make_shared<testsupport::RecordingTarget>();
    CUtil::RegisterWnd(platform::IDW_MAIN_FRAME, frame);
    // The window registry is shared by the process, so the target is removed again on every way
    // out of the test.
    struct Unregister {
        ~Unregister() { CUtil::RegisterWnd(platform::IDW_MAIN_FRAME, nullptr); }
    } unregister;
    // Refers to the variable frame, not to the target it holds now, so the assignment further down
    // makes the same function read the second target.
    auto codes = [&](unsigned message) {
        std::vector<platform::WPARAM> got;
        for (const auto& posted : frame->Posted()) {
            EXPECT_EQ(posted.id, message);
            EXPECT_EQ(posted.lParam, 0);
            got.push_back(posted.wParam);
        }
        return got;
    };
    using Codes = std::vector<platform::WPARAM>;

    PackFile package;
    ASSERT_TRUE(package.OpenPackage(path, false));
    EXPECT_TRUE(frame->Posted().empty()) << "opening posts nothing";
    ASSERT_EQ(package.LoadAllItems(0, 0, 0, 0, false), 10);
    // A step of 2 bytes: every 24-byte entry moves on by more than a step.
    EXPECT_EQ(codes(platform::UWM_BLOCKING_PROGRESS), (Codes{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 100}));

    // Opened while the first target is still registered; the new target then receives nothing but
    // the posts of the load that follows.
    PackFile records;
    ASSERT_TRUE(records.OpenPackage(path, false));
    auto recordsFrame = std::make_shared<testsupport::RecordingTarget>();
    CUtil::RegisterWnd(platform::IDW_MAIN_FRAME, recordsFrame);
    frame = recordsFrame;
    ASSERT_EQ(records.LoadIndexRecords(0, 0, 0x3, false), 1);
    // One of the ten entries has instance 3. Entries the filter passes over post nothing, so a
    // single number appears between 0 and 100.
    EXPECT_EQ(codes(platform::UWM_TASK_PROGRESS), (Codes{0, 1, 100}));

    auto quiet = std::make_shared<testsupport::RecordingTarget>();
    CUtil::RegisterWnd(platform::IDW_MAIN_FRAME, quiet);
    package.DisableProgress();
    records.DisableProgress();
    EXPECT_EQ(package.LoadAllItems(0, 0, 0, 0, true), 10);
    EXPECT_EQ(records.LoadIndexRecords(0, 0, 0, true), 10);
    EXPECT_TRUE(records.CountTypesOfGroup(0));
    EXPECT_TRUE(quiet->Posted().empty());
}

// A step is a hundredth of the index, which keeps a long walk from flooding the main frame with
// messages.
TEST_F(PackFileProgress, ALongWalkPostsAtMostOncePerHundredth)
{
    PackageBuilder builder;
    for (std::uint32_t i = 0; i < 500; ++i)
        builder.Add(0x1, 0x2, i + 1, {static_cast<std::uint8_t>(i)});
    const std::string path = Write(builder);
    auto frame = std::make_shared<testsupport::RecordingTarget>();
    CUtil::RegisterWnd(platform::IDW_MAIN_FRAME, frame);
    struct Unregister {
        ~Unregister() { CUtil::RegisterWnd(platform::IDW_MAIN_FRAME, nullptr); }
    } unregister;

    PackFile package;
    ASSERT_TRUE(package.OpenPackage(path, false));
    ASSERT_EQ(package.LoadAllItems(0, 0, 0, 0, false), 500);
    const auto posted = frame->Posted();
    // Has to be an ASSERT, because front and back below need a list that is not empty.
    ASSERT_GE(posted.size(), 3u);
    EXPECT_EQ(posted.front().wParam, 0u);
    EXPECT_EQ(posted.back().wParam, 100u);
    // A step of 120 bytes: a post every sixth entry, counted from 1.
    EXPECT_EQ(posted.size(), 2u + 500 / 6);
    // Leaves out the first and the last post. The numbers between count the posts and are not
    // percentages: they end at 83, and then 100 follows.
    for (std::size_t i = 1; i + 1 < posted.size(); ++i)
        EXPECT_EQ(posted[i].wParam, i) << "post " << i;
}

} // namespace
