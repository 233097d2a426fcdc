/*
 * Runs the package checker, the batch fixer and the dumper on small package files built in a test
 * folder, then compares the bytes left on disk with an image built independently. PackageBuilder
 * gives both the input and the expected output, ScriptedInteraction supplies the user's answers
 * and records what was shown, and RecordingTarget catches posted messages. Answers must be queued
 * before the call that uses them, and the bytes and write time of a package must be taken before
 * the fixer runs. Refused and failed operations are held to the same standard: the package keeps
 * its bytes and the result says so.
 */
#include <gtest/gtest.h>

#include "tests/support/TestBytes.h"


#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/format/DbpfFormat.h"
#include "core/exchange/PackDumper.h"
#include "core/writing/PackFile.h"
#include "core/files/PackageRewriter.h"
#include "platform/MessageBox.h"
#include "platform/WindowIds.h"
#include "platform/WindowMessages.h"
#include "platform/WindowRegistry.h"
#include "tests/support/PackageBuilder.h"
#include "tests/support/PackageFolder.h"
#include "tests/support/RecordingTarget.h"
#include "tests/support/ScriptedInteraction.h"
#include "tests/support/SharedBlockPackage.h"

namespace {

using testsupport::PackageBuilder;
using testsupport::RecordingTarget;
using testsupport::ScriptedInteraction;
using testsupport::ShownBox;
using Bytes = std::vector<std::uint8_t>;
namespace fs = std::filesystem;

using testsupport::Count;

using testsupport::ReadAll;

// Non-zero, so that losing it shows: an item that comes back with 0 here has passed through an
// index without that field.
constexpr std::uint32_t kInstanceHigh = 0xABCD;

// The items every fixer case holds, one of them stored compressed: a rewrite must keep the
// stored bytes as they are.
PackageBuilder& WithItems(PackageBuilder& builder)
{
    // Changes the builder passed in and returns the same one, so WithItems(holes.Holes(1, 0, 0))
    // leaves both the hole count and the items in the variable holes. Only the third item has an
    // instance-high, so it alone tells a 24-byte index from one that came from 20-byte entries.
    return builder.Add(0x10, 0x7F000001, 1, Count(12))
        .AddCompressed(0x20, 0x7F000001, 2, Count(40, 50))
        .Add(0x30, 0xFFFFFFFFu, 3, Count(7, 200), kInstanceHigh);
}

// What the fixer must write for those items: a header in the one form the program edits,
// the stored bytes in order, 24-byte entries ending the file. A 20-byte index had no
// instance-high to keep.
Bytes FixedImage(std::uint32_t instanceHigh = kInstanceHigh)
{
    // Starts from a fresh builder, so no header field of the damaged package is expected to
    // survive the fix. The result is compared byte for byte with the whole file, which also pins
    // the order of the items and the end of the file.
    return PackageBuilder()
        .Add(0x10, 0x7F000001, 1, Count(12))
        .AddCompressed(0x20, 0x7F000001, 2, Count(40, 50))
        .Add(0x30, 0xFFFFFFFFu, 3, Count(7, 200), instanceHigh)
        .Build();
}

std::vector<std::string> StatusTexts(const RecordingTarget& frame)
{
    // Keeps the order of posting, because callers read the last text as the final status. Messages
    // with other ids, such as task progress, are left out.
    std::vector<std::string> texts;
    for (const auto& m : frame.Posted())
        if (m.id == platform::UWM_STATUS_TEXT)
            texts.push_back(m.text);
    return texts;
}

// The fix, batch and dump suites are aliases of this fixture, so each test starts with its own
// fixture object and its own scripted port.
class PackDumperTest : public testsupport::PackageFolderTest {
protected:
    // Written with a last-write time in the past, so that any rewrite shows in it.
    std::string Write(const PackageBuilder& builder, const std::string& name = "test.package") const
    {
        const std::string path = PackageFolderTest::Write(builder, name);
        fs::last_write_time(path, fs::last_write_time(path) - std::chrono::hours(1));
        return path;
    }
    // The backups made of the file: "<file name>_<date and time>[_n].bak" beside it.
    static std::vector<std::string> BackupsOf(const std::string& path)
    {
        // The underscore keeps the package itself and longer names out: for "test.package" the
        // prefix is "test.package_", which "test.package" does not start with. Directory iteration
        // has no fixed order, so callers check that exactly one backup was found before they use
        // element 0.
        const std::string stem = fs::path(path).filename().string() + "_";
        std::vector<std::string> found;
        for (const auto& entry : fs::directory_iterator(fs::path(path).parent_path())) {
            const std::string name = entry.path().filename().string();
            if (name.starts_with(stem) && name.ends_with(".bak"))
                found.push_back(entry.path().string());
        }
        return found;
    }
    // Equal bytes alone would not reveal a rewrite that produced the same content, hence the time
    // as well. The time must be read after Write has set it back and before the call under test; a
    // backup left behind counts as a change too.
    void ExpectUntouched(const std::string& path, const Bytes& before, fs::file_time_type time,
                         const std::string& name) const
    {
        EXPECT_EQ(ReadAll(path), before) << name;
        EXPECT_EQ(fs::last_write_time(path), time) << name;
        EXPECT_TRUE(BackupsOf(path).empty()) << name;
    }

    // The port for tests that need no separate record. Several tests construct a second
    // ScriptedInteraction in an inner scope: boxes shown while it lives go to that one and not
    // here, and afterwards this port answers again.
    ScriptedInteraction port;
};

// ---- the check and fix of one package ----

using PackDumperFix = PackDumperTest;

TEST_F(PackDumperFix, APackageInTheEditableFormIsLeftAlone)
{
    PackageBuilder minor2, minor0, dated;
    WithItems(minor2);
    WithItems(minor0.IndexMinorVersion(0));
    // Only holes, index version 1 and the index end count: other header fields are no reason.
    WithItems(dated.Version(1, 0).Dates(5, 6).Reserved1({1, 2, 3}).IndexMajorVersion(9));
    // The table copies the builders, so it has to come after the WithItems calls; items added to a
    // builder later would not reach its case.
    const struct {
        const char* name;
        PackageBuilder builder;
    } cases[] = {{"index minor version 2", minor2}, {"index minor version 0", minor0}, {"other header fields", dated}};
    for (const auto& c : cases) {
        const std::string path = Write(c.builder, std::string(c.name) + ".package");
        const Bytes before = ReadAll(path);
        const auto time = fs::last_write_time(path);
        // Backup and question are both switched on, so a needless fix would leave a trace of
        // either kind. Zero means that no reason was found, not that a fix succeeded.
        EXPECT_EQ(PackDumper().CheckAndFixPackage(path, true, true), 0u) << c.name;
        ExpectUntouched(path, before, time, c.name);
    }
    EXPECT_TRUE(port.Boxes().empty()) << "no question for a package that needs nothing";
}

TEST_F(PackDumperFix, WhatCannotBeExaminedIsNotTouched)
{
    const std::string missing = PathOf("missing.package");
    const std::string tiny = PathOf("tiny.package");
    // One byte short of the 96-byte header. The stream is a temporary and closes at the end of the
    // statement, so the bytes are on disk before ReadAll on the next line.
    std::ofstream(tiny, std::ios::binary) << std::string(95, '\0');
    const Bytes tinyBytes = ReadAll(tiny);

    PackDumper dumper;
    EXPECT_EQ(dumper.CheckAndFixPackage(missing, true, true), 0u);
    // Checking a path that does not exist must not create a file there.
    EXPECT_FALSE(fs::exists(missing));
    EXPECT_EQ(dumper.CheckAndFixPackage(m_dir.path().toStdString(), true, true), 0u) << "a folder";
    EXPECT_EQ(dumper.CheckAndFixPackage(tiny, true, true), 0u) << "shorter than a header";
    EXPECT_EQ(ReadAll(tiny), tinyBytes);
    EXPECT_TRUE(BackupsOf(tiny).empty());
}

TEST_F(PackDumperFix, ADamagedPackageIsBackedUpAndWrittenInTheEditableForm)
{
    struct Case {
        const char* name;
        PackageBuilder builder;
        std::uint32_t flags;
    };
    std::vector<Case> cases;
    // Takes the builder by value and adds the items to that copy before storing it, so the callers
    // below pass only the header fields that make the damage.
    auto add = [&](const char* name, PackageBuilder builder, std::uint32_t flags) {
        WithItems(builder);
        cases.push_back({name, builder, flags});
    };
    // The instance-high is lost only where the source had 20-byte entries. PACKFIX_HOLES alone
    // expects 0xABCD back, while PACKFIX_HOLES | PACKFIX_INDEX_VERSION expects 0.
    const auto expectedImage = [](std::uint32_t flags) {
        return FixedImage(flags & PACKFIX_INDEX_VERSION ? 0 : kInstanceHigh);
    };
    // Count, offset and size are each set alone in these three cases, because one non-zero field
    // out of the three is enough to need a fix.
    add("hole count", PackageBuilder().Holes(3, 0, 0), PACKFIX_HOLES);
    add("hole offset", PackageBuilder().Holes(0, 0x60, 0), PACKFIX_HOLES);
    add("hole size", PackageBuilder().Holes(0, 0, 0x18), PACKFIX_HOLES);
    add("20-byte entries of index minor version 1", PackageBuilder().IndexMinorVersion(1), PACKFIX_INDEX_VERSION);
    // The dates and reserved bytes are not in the expected image: a fix writes a new header and
    // does not carry them over. A dump differs here, as it keeps the source's dates.
    add("holes and 20-byte entries, dates and reserved bytes",
        PackageBuilder().Holes(1, 0x200, 0x10).IndexMinorVersion(1).Dates(7, 8).Reserved2({9, 9}),
        PACKFIX_HOLES | PACKFIX_INDEX_VERSION);
    {
        // These two are pushed directly because add calls WithItems itself, and here the trailing
        // bytes are appended after the items. With one extra byte, index offset plus index size is
        // one less than the file size, which is the mismatch PACKFIX_SIZE reports.
        PackageBuilder trailing;
        WithItems(trailing).AppendTrailing({0xEE});
        cases.push_back({"a byte after the index", trailing, PACKFIX_SIZE});
        PackageBuilder all;
        WithItems(all.Holes(2, 0x80, 0x20).IndexMinorVersion(1)).AppendTrailing({1, 2, 3});
        cases.push_back({"everything at once", all, PACKFIX_HOLES | PACKFIX_INDEX_VERSION | PACKFIX_SIZE});
    }

    for (const auto& c : cases) {
        const std::string path = Write(c.builder, std::string(c.name) + ".package");
        const Bytes before = ReadAll(path);
        // The question is switched off, so the fix goes ahead unasked. The returned value holds
        // just the reasons; a fix that worked adds neither PACKFIX_NOT_FIXED nor PACKFIX_FAILED.
        EXPECT_EQ(PackDumper().CheckAndFixPackage(path, true, false), c.flags) << c.name;
        EXPECT_EQ(ReadAll(path), expectedImage(c.flags)) << c.name;
        const auto backups = BackupsOf(path);
        ASSERT_EQ(backups.size(), 1u) << c.name;
        // The backup must be the package as it was before the fix, so it is compared with bytes
        // read earlier and not with the file now at the path.
        EXPECT_EQ(ReadAll(backups[0]), before) << c.name;

        PackFile again;
        again.DisableUnpack();
        ASSERT_TRUE(again.OpenPackage(path, false)) << c.name;
        // The fixer's own output must give it no reason to run again, or the same package would be
        // rewritten and backed up at each check.
        EXPECT_EQ(PackDumper().CheckAndFixPackage(path, true, false), 0u) << c.name << ": fixed for good";
    }
    EXPECT_TRUE(port.Boxes().empty());
}

TEST_F(PackDumperFix, TheQuestionNamesTheReasonsAndNoLeavesThePackageAlone)
{
    // The path goes before this text and the reasons after it, so the whole message can be
    // compared and not just a part of it.
    const std::string intro = " should be modified to work on.\r\nDo you agree with modifying this package right "
                              "now?\r\n\r\nReason: ";
    struct Case {
        const char* name;
        PackageBuilder builder;
        std::string reasons;
        std::uint32_t flags;
    };
    PackageBuilder holes, version, size, all;
    WithItems(holes.Holes(1, 0, 0));
    WithItems(version.IndexMinorVersion(1));
    WithItems(size).AppendTrailing({0});
    WithItems(all.Holes(1, 0, 0).IndexMinorVersion(1)).AppendTrailing({0});
    // The later reasons bring their own leading comma even when nothing stands before them.
    // Version alone therefore reads "Reason: , version", while all three join up as "holes,
    // version, size". The expected strings keep that exact form.
    const Case cases[] = {
        {"holes", holes, "holes", PACKFIX_HOLES},
        {"version", version, ", version", PACKFIX_INDEX_VERSION},
        {"size", size, ", size", PACKFIX_SIZE},
        {"all", all, "holes, version, size", PACKFIX_HOLES | PACKFIX_INDEX_VERSION | PACKFIX_SIZE},
    };
    for (const auto& c : cases) {
        ScriptedInteraction boxes;
        boxes.AnswerBox(platform::IDNO);
        const std::string path = Write(c.builder, std::string(c.name) + ".package");
        const Bytes before = ReadAll(path);
        const auto time = fs::last_write_time(path);
        // A refusal returns the reasons plus PACKFIX_NOT_FIXED. PACKFIX_FAILED stays clear, which
        // is how a caller tells a No from a fix that was tried and went wrong.
        EXPECT_EQ(PackDumper().CheckAndFixPackage(path, true, true), c.flags | PACKFIX_NOT_FIXED) << c.name;
        EXPECT_EQ(boxes.Boxes(), (std::vector<ShownBox>{{path + intro + c.reasons, platform::MB_YESNO}})) << c.name;
        ExpectUntouched(path, before, time, c.name);
    }

    port.AnswerBox(platform::IDYES);
    const std::string path = Write(all, "yes.package");
    // With Yes the result is the same as for a fix made without asking: reasons only. This package
    // had 20-byte entries, so the expected image has an instance-high of 0.
    EXPECT_EQ(PackDumper().CheckAndFixPackage(path, false, true),
              PACKFIX_HOLES | PACKFIX_INDEX_VERSION | PACKFIX_SIZE);
    EXPECT_EQ(ReadAll(path), FixedImage(0));
    EXPECT_TRUE(BackupsOf(path).empty()) << "no backup asked for";
}

// A header that says 20-byte entries over an index of 24-byte ones (or the other way round):
// read as the header says, every entry is misread, and the fix would write that reading in
// place of the items. It asks first, whether or not the fix asks, and No leaves the package.
TEST_F(PackDumperFix, AnIndexInTheOtherEntrySizeThanItsHeaderSaysIsNotFixedUnasked)
{
    struct Case {
        const char* name;
        std::uint32_t builtMinor, saidMinor;
        std::uint32_t saysEntry, holdsEntry;
    };
    // The mismatch is found by dividing the index size by the entry count. Three entries in 72
    // bytes are 24 bytes each although the header says 20; three in 60 bytes are 20 each although
    // it says 24.
    const Case cases[] = {
        {"24-byte entries under a header saying 20", 2, 1, 20, 24},
        {"20-byte entries under a header saying 24", 1, 2, 24, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PackageBuilder builder;
        // Without the extra byte the second case would have no reason to be fixed, since index
        // minor version 2 is the editable form, and the warning would not be reached.
        WithItems(builder.IndexMinorVersion(c.builtMinor)).AppendTrailing({0}); // a size to fix
        Bytes bytes = builder.Build();
        // Patched after Build, so the index keeps the entry size it was built with and only the
        // header's claim changes. One byte is enough because both versions used here fit in it.
        bytes[dbpf::kOffIndexMinorVersion] = static_cast<std::uint8_t>(c.saidMinor);
        const std::string path = PathOf(std::string(c.name) + ".package");
        {
            // The inner scope closes the stream, so the whole file is on disk before the fixer
            // opens it.
            std::ofstream out(path, std::ios::binary);
            out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        }
        const std::uint32_t count = 3;
        const std::string question = "The index of " + path + " holds " + std::to_string(count * c.holdsEntry) +
                                     " bytes for its 3 entries: entries of " + std::to_string(c.holdsEntry) +
                                     " bytes, where its header says " + std::to_string(c.saysEntry) +
                                     ". Fixed as its header says, every entry would be misread and its items "
                                     "lost.\r\n\r\nFix it anyway? No leaves the package as it is.";
        ScriptedInteraction boxes;
        boxes.AnswerBox(platform::IDNO);
        const std::uint32_t flags = PackDumper().CheckAndFixPackage(path, true, false);
        // Only this bit is compared because the reasons differ between the cases: a header saying
        // minor version 1 is a reason by itself, one saying 2 is not.
        EXPECT_NE(flags & PACKFIX_NOT_FIXED, 0u);
        // Exactly one box, although the call switched the ordinary question off. It carries a
        // warning icon, which the ordinary question does not have.
        EXPECT_EQ(boxes.Boxes(),
                  (std::vector<ShownBox>{{question, platform::MB_YESNO | platform::MB_ICONWARNING}}));
        EXPECT_EQ(ReadAll(path), bytes);
        EXPECT_TRUE(BackupsOf(path).empty());
    }
}

TEST_F(PackDumperFix, AFailedBackupLeavesThePackageAsItWas)
{
    // The backup's name adds "_<date and time>.bak" to the file name, which then passes the
    // longest name a folder can hold: no copy can be made, not even by root.
    PackageBuilder builder;
    WithItems(builder.Holes(1, 0, 0));
    // 240 characters plus ".package" make 248, which still fits the usual limit of 255 for one
    // name. The backup adds "_" and ".bak", five more, so a date and time of three or more
    // characters already passes the limit.
    std::string name(240, 'p');
    name += ".package";
    const std::string path = Write(builder, name);
    const Bytes before = ReadAll(path);
    const auto time = fs::last_write_time(path);

    // The reason, the fact that nothing was fixed and the failure are all reported together. The
    // missing backup stops the fix, because the package would otherwise be overwritten with no
    // copy of its old bytes.
    EXPECT_EQ(PackDumper().CheckAndFixPackage(path, true, false), PACKFIX_HOLES | PACKFIX_NOT_FIXED | PACKFIX_FAILED);
    ExpectUntouched(path, before, time, "failed backup");
    const auto boxes = port.Boxes();
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back(), (ShownBox{"Warning: Cannot back up " + path + ".",
                                      platform::MB_OK | platform::MB_ICONINFORMATION}));

    // The same file can be fixed once no copy is wanted, which shows that the backup and not the
    // package stood in the way. Its entries were 24 bytes long, so the instance-high is kept.
    EXPECT_EQ(PackDumper().CheckAndFixPackage(path, false, false), PACKFIX_HOLES) << "without a backup it is fixed";
    EXPECT_EQ(ReadAll(path), FixedImage());
}

// Every write fails as on a full disk while it lives.
struct FullDisk {
    // The hook is shared by the whole class and not tied to one rewriter, so it stays in force
    // until it is cleared. Clearing it in the destructor also covers a test that leaves early
    // through an ASSERT.
    FullDisk() { PackageRewriter::SetFaultHookForTests([](std::uint64_t) { return false; }); }
    ~FullDisk() { PackageRewriter::SetFaultHookForTests(nullptr); }
};

TEST_F(PackDumperFix, AFailedWriteIsNotReportedAsAFix)
{
    PackageBuilder builder;
    WithItems(builder.Holes(1, 0, 0));
    const std::string path = Write(builder);
    const Bytes before = ReadAll(path);
    const auto time = fs::last_write_time(path);
    {
        FullDisk full;
        // No backup is asked for, so the failing write is that of the package itself and not that
        // of a copy.
        EXPECT_EQ(PackDumper().CheckAndFixPackage(path, false, false),
                  PACKFIX_HOLES | PACKFIX_NOT_FIXED | PACKFIX_FAILED);
    }
    ExpectUntouched(path, before, time, "failed write");
    EXPECT_FALSE(port.Boxes().empty()) << "the failure is told";
}

TEST_F(PackDumperFix, APackageThatCannotBeReadWholeIsNotWritten)
{
    struct Case {
        const char* name;
        PackageBuilder builder;
        std::uint32_t flags;
    };
    PackageBuilder firstBroken, laterBroken, indexOutside;
    // Entries whose bytes lie past the end of the file.
    firstBroken.Holes(1, 0, 0).AddEntryOnly(0x40, 1, 1, 0x100000, 8).Add(0x10, 1, 2, Count(9));
    // Here a readable item comes before and after the broken one. The fixer must notice the
    // failure even though loading began well, and must not write a package with that item left
    // out.
    laterBroken.IndexMinorVersion(1).Add(0x10, 1, 1, Count(9)).AddEntryOnly(0x40, 1, 2, 0x100000, 8).Add(0x10, 1, 3,
                                                                                                        Count(5));
    // The single entry takes 24 bytes but the header claims 48, so the index would end 24 bytes
    // past the end of the file. The check sees that as a size mismatch, and the fix then fails
    // because the index cannot be read.
    indexOutside.Add(0x10, 1, 1, Count(9)).IndexSize(48);
    const Case cases[] = {
        {"the first item cannot be loaded", firstBroken, PACKFIX_HOLES},
        {"a later item cannot be loaded", laterBroken, PACKFIX_INDEX_VERSION},
        {"the index reaches past the end", indexOutside, PACKFIX_SIZE},
    };
    for (const auto& c : cases) {
        const std::string path = Write(c.builder, std::string(c.name) + ".package");
        const Bytes before = ReadAll(path);
        const auto time = fs::last_write_time(path);
        // A backup was asked for, yet the check below expects none: a package that cannot be fixed
        // must not leave a copy beside it.
        EXPECT_EQ(PackDumper().CheckAndFixPackage(path, true, false), c.flags | PACKFIX_NOT_FIXED | PACKFIX_FAILED)
            << c.name;
        ExpectUntouched(path, before, time, c.name);
    }
}

TEST_F(PackDumperFix, EntriesThatShareBytesKeepSharingOneCopyOfThemAndTheFileIsNotMultiplied)
{
    // 64 entries naming one block of 65 KB that unpacks to 16 MB: written out once per entry,
    // the package would grow to 4 MB (and, with the block decoded, to 1 GB).
    PackageBuilder shared = testsupport::SharedBlockPackage(64);
    shared.Holes(1, 0, 0);
    const std::string path = Write(shared, "shared.package");
    const auto size = fs::file_size(path);
    const auto blockSize = static_cast<std::uint32_t>(testsupport::SharedBlock().size());
    EXPECT_EQ(PackDumper().CheckAndFixPackage(path, false, false), PACKFIX_HOLES);
    // The size stays exactly the same because clearing the hole fields changes no length and the
    // block is still stored once.
    EXPECT_EQ(fs::file_size(path), size);
    PackFile fixed;
    fixed.DisableUnpack();
    ASSERT_TRUE(fixed.OpenPackage(path, false));
    tagINDEXSEARCHSTRUCT cursor;
    // Zeros set no filter, so the search walks the whole index in its stored order.
    InitIndexSearch(cursor, 0, 0, 0, 0);
    tagBASICITEMSTRUCT entry;
    std::uint32_t instance = 0;
    while (fixed.FindNextEntry(cursor, entry)) {
        // The counter checks the order and counts at the same time: the entries must be instances
        // 1, 2, 3 and so on. The comparison with 64 after the loop is needed as well, because a
        // loop that found nothing would pass in silence.
        EXPECT_EQ(entry.instance, ++instance);
        // Every entry points just behind the 96-byte header, where the one copy of the block lies.
        EXPECT_EQ(entry.offset, 96u);
        EXPECT_EQ(entry.size, blockSize);
    }
    EXPECT_EQ(instance, 64u);

    // Ranges that cross: each run of overlapping bytes is written once, where the first of its
    // entries comes in the index, and each entry names its own bytes inside it. An entry
    // first names the item of six bytes after the crossing run, so that run moves behind it.
    const Bytes p = Count(40, 1), q = Count(8, 60), r = Count(6, 90);
    PackageBuilder crossing;
    // Counted from the end of the header, p fills bytes 0 to 39, q 40 to 47 and r 48 to 53. The
    // third entry covers 30 to 43, the last ten bytes of p and the first four of q, and so ties
    // both into one run of 48 bytes. r only touches that run at 48 and does not overlap it, so it
    // may move alone.
    crossing.Holes(1, 0, 0)
        .AddEntryOnly(0x1, 0x1, 0x1, 96 + 48, 6)
        .Add(0x2, 0x1, 0x2, p)
        .AddEntryOnly(0x3, 0x1, 0x3, 96 + 30, 14)
        .Add(0x4, 0x1, 0x4, q)
        .Add(0x5, 0x1, 0x5, r);
    const std::string crossingPath = Write(crossing, "crossing.package");
    EXPECT_EQ(PackDumper().CheckAndFixPackage(crossingPath, false, false), PACKFIX_HOLES);
    PackageBuilder expected;
    // The first entry names r, so r is written first, at 96. The run of p and q follows at 102,
    // which puts the third entry at 102 + 30 = 132 and q at 142. The last entry names r again and
    // points back to 96 without adding bytes.
    expected.Add(0x1, 0x1, 0x1, r)
        .Add(0x2, 0x1, 0x2, p)
        .AddEntryOnly(0x3, 0x1, 0x3, 96 + 6 + 30, 14)
        .Add(0x4, 0x1, 0x4, q)
        .AddEntryOnly(0x5, 0x1, 0x5, 96, 6);
    EXPECT_EQ(ReadAll(crossingPath), expected.Build());
    EXPECT_TRUE(port.Boxes().empty());
}

TEST_F(PackDumperFix, OpeningAPackageOffersTheInstalledFixer)
{
    InstallPackageFixer();
    // The fixer is held in static state of PackFile, so it has to be taken out even when an ASSERT
    // ends the test early; otherwise it would still be installed for the tests that run after this
    // one.
    struct Uninstall {
        ~Uninstall() { PackFile::SetPackageFixer(nullptr); }
    } uninstall;
    PackageBuilder builder;
    WithItems(builder.Holes(4, 0x100, 0x40));
    const std::string path = Write(builder);
    const Bytes before = ReadAll(path);

    port.AnswerBox(platform::IDNO);
    PackFile package;
    EXPECT_FALSE(package.OpenPackageWithFix(path, false)) << "declined: not opened";
    EXPECT_EQ(ReadAll(path), before);

    port.AnswerBox(platform::IDYES);
    // The same object is used again after the refusal: a declined fix does not count as settled,
    // and the next opening asks once more.
    ASSERT_TRUE(package.OpenPackageWithFix(path, false));
    EXPECT_EQ(package.GetHeader().holeCount, 0u);
    // The index now ends exactly at the end of the file, so the reopened package shows the fixed
    // layout and not values remembered from before.
    EXPECT_EQ(package.GetIndexOffset() + package.GetIndexSize(), package.GetFileSize());
    // One backup after two attempts: the declined one made none.
    ASSERT_EQ(BackupsOf(path).size(), 1u);
    EXPECT_EQ(ReadAll(BackupsOf(path)[0]), before);

    PackageBuilder broken;
    // The hole count gives the fixer a reason to offer itself, and the second entry, at 1 MiB in a
    // tiny file, makes the fix impossible after the user has agreed.
    broken.Holes(1, 0, 0).Add(0x10, 1, 1, Count(9)).AddEntryOnly(0x40, 1, 2, 0x100000, 8);
    const std::string brokenPath = Write(broken, "broken.package");
    const Bytes brokenBefore = ReadAll(brokenPath);
    port.AnswerBox(platform::IDYES);
    PackFile other;
    // The fix cannot be made: the user hears why, and the package opens as it is.
    EXPECT_TRUE(other.OpenPackageWithFix(brokenPath, false));
    EXPECT_EQ(other.GetHeader().holeCount, 1u) << "opened unfixed";
    EXPECT_EQ(ReadAll(brokenPath), brokenBefore);
    EXPECT_EQ(port.Boxes().back(),
              (ShownBox{"Cannot fix " + brokenPath + ": not every item of it can be read. The package was left as it was.",
                        platform::MB_ICONERROR}));
    EXPECT_TRUE(other.IsFixChecked()) << "offered once";
}

// ---- the batch fixer ----

using PackDumperBatch = PackDumperTest;

TEST_F(PackDumperBatch, FixesEveryPackageBelowTheFolderAndReportsThem)
{
    const auto frame = std::make_shared<RecordingTarget>();
    // The progress messages go to the window registered as the main frame, so the recorder must be
    // registered before the batch starts.
    CUtil::RegisterWnd(platform::IDW_MAIN_FRAME, frame);
    PackageBuilder holes, clean, versionAndSize, broken;
    WithItems(holes.Holes(1, 0, 0));
    WithItems(clean);
    WithItems(versionAndSize.IndexMinorVersion(1)).AppendTrailing({7});
    broken.Holes(1, 0, 0).Add(0x10, 1, 1, Count(9)).AddEntryOnly(0x40, 1, 2, 0x100000, 8);
    // Named to come after the link in path order: a walk through the link would meet it
    // there first, under another path.
    const std::string z = Write(holes, "root/z.package");
    const std::string c = Write(clean, "root/c.package");
    // The extension is matched without regard to case, so this one is fixed. The next file has
    // damaged package content too, but its name ends in ".txt" and it must keep its bytes.
    const std::string b = Write(versionAndSize, "root/sub/b.PACKAGE");
    const std::string notPackage = Write(holes, "root/sub/b.package.txt");
    const std::string unreadable = Write(broken, "root/sub/d.package");
    // A link back to the top: a walk that follows it never ends.
    fs::create_directory_symlink(PathOf("root"), PathOf("root/sub/loop"));
    const Bytes notPackageBytes = ReadAll(notPackage);
    const Bytes cleanBytes = ReadAll(c);

    port.AnswerFolder(PathOf("root"));
    PackDumper().RunBatchFixer();

    // The files come in path order, so "root/sub/b.PACKAGE" stands before "root/z.package". Holes
    // and index version bring a comma after themselves, which is why the line for z ends in
    // "holes, ". The clean package is not mentioned, and the unreadable one appears only in the
    // count at the end.
    EXPECT_EQ(port.ResultTexts(),
              (std::vector<std::pair<std::string, std::string>>{
                  {"Wizard: Batch Package Fixer",
                   "1: " + b + ", index version 1, index offset and size doesn't match file size\r\n2: " + z +
                       ", holes, \r\n2 files fixed.\r\n1 files could not be fixed and were left as they were."}}));
    EXPECT_EQ(ReadAll(z), FixedImage());
    EXPECT_EQ(ReadAll(b), FixedImage(0));
    EXPECT_EQ(ReadAll(c), cleanBytes);
    EXPECT_EQ(ReadAll(notPackage), notPackageBytes);
    EXPECT_EQ(BackupsOf(z).size(), 1u);
    EXPECT_TRUE(BackupsOf(unreadable).empty());

    std::vector<platform::WPARAM> progress;
    for (const auto& m : frame->Posted())
        if (m.id == platform::UWM_TASK_PROGRESS)
            progress.push_back(m.wParam);
    // Guards front and back, and with at least two messages the start and the end cannot be the
    // same one.
    ASSERT_GE(progress.size(), 2u);
    EXPECT_EQ(progress.front(), static_cast<platform::WPARAM>(platform::PROGRESS_START));
    EXPECT_EQ(progress.back(), static_cast<platform::WPARAM>(platform::PROGRESS_END));
}

TEST_F(PackDumperBatch, SaysSoWhenNothingWasFixed)
{
    PackageBuilder clean, holes;
    WithItems(clean);
    WithItems(holes.Holes(1, 0, 0));
    Write(clean, "clean/one.package");
    Write(clean, "clean/deeper/two.package");
    // A package whose backup cannot be made is not fixed either.
    Write(holes, "unbackable/" + std::string(240, 'p') + ".package");
    // A folder with a subfolder and a file but no package, for the silent runs at the end of the
    // test.
    fs::create_directories(PathOf("empty/sub"));
    Write(holes, "empty/sub/not-a-package.bin");

    // Nothing needed a fix; or the fix was needed but could not be made, which is no "nothing
    // to fix" (the backup's failure was told on its own first).
    const struct {
        const char* folder;
        std::string told;
    } cases[] = {
        {"clean", "There is no file to fix."},
        {"unbackable", "1 files needed a fix, but none could be fixed: each was left as it was."},
    };
    for (const auto& c : cases) {
        ScriptedInteraction boxes;
        boxes.AnswerFolder(PathOf(c.folder));
        PackDumper().RunBatchFixer();
        EXPECT_TRUE(boxes.ResultTexts().empty()) << c.folder;
        const auto shown = boxes.Boxes();
        ASSERT_FALSE(shown.empty()) << c.folder;
        // Only the last box is compared, because the run on "unbackable" shows the backup failure
        // before its summary.
        EXPECT_EQ(shown.back(), (ShownBox{c.told, platform::MB_OK | platform::MB_ICONERROR})) << c.folder;
    }
    // On a full disk, two packages that need a fix keep their bytes, and the end says so.
    const std::string first = Write(holes, "full/one.package");
    const std::string second = Write(holes, "full/two.package");
    const Bytes before = ReadAll(first);
    {
        ScriptedInteraction boxes;
        boxes.AnswerFolder(PathOf("full"));
        PackageRewriter::SetFaultHookForTests([](std::uint64_t) { return false; });
        PackDumper().RunBatchFixer();
        // Cleared by hand before the first ASSERT below, which could otherwise leave the test with
        // the hook still set and make writes in later tests fail.
        PackageRewriter::SetFaultHookForTests({});
        EXPECT_EQ(ReadAll(first), before);
        EXPECT_EQ(ReadAll(second), before);
        ASSERT_FALSE(boxes.Boxes().empty());
        EXPECT_EQ(boxes.Boxes().back(),
                  (ShownBox{"2 files needed a fix, but none could be fixed: each was left as it was.",
                            platform::MB_OK | platform::MB_ICONERROR}));
    }

    // No package at all, a folder that is not there, or no folder: nothing is said.
    port.AnswerFolder(PathOf("empty"));
    port.AnswerFolder(PathOf("gone"));
    port.CancelFolder();
    for (int i = 0; i < 3; ++i)
        PackDumper().RunBatchFixer();
    EXPECT_TRUE(port.Boxes().empty());
    EXPECT_TRUE(port.ResultTexts().empty());
}

// A package linked into the chosen folder from elsewhere was once fixed, and backed up, where
// it really lies. Links are skipped, and the report says how many.
TEST_F(PackDumperBatch, ALinkedPackageIsSkippedAndTheReportSaysSo)
{
    PackageBuilder holes;
    WithItems(holes.Holes(1, 0, 0));
    const std::string outside = Write(holes, "elsewhere/far.package");
    const Bytes outsideBefore = ReadAll(outside);
    const std::string inside = Write(holes, "root/near.package");
    fs::create_symlink(outside, PathOf("root/link.package"));
    fs::create_directories(PathOf("links"));
    // This folder holds nothing but a link, so nothing is fixed and the note about skipped links
    // has to appear in the box, not in the report of fixed files.
    fs::create_symlink(outside, PathOf("links/a.package"));

    const std::string skipped = "\r\nSkipped 1 symbolic link: the file it leads to was left unchanged.";
    // The first run gets "root" and the second "links", so the report comes from the first and the
    // box from the second. Each run counts its own links, hence "1" in both texts.
    port.AnswerFolder(PathOf("root"));
    port.AnswerFolder(PathOf("links"));
    PackDumper().RunBatchFixer();
    PackDumper().RunBatchFixer();
    EXPECT_EQ(port.ResultTexts(), (std::vector<std::pair<std::string, std::string>>{
                                      {"Wizard: Batch Package Fixer",
                                       "1: " + inside + ", holes, \r\n1 files fixed." + skipped}}));
    EXPECT_EQ(port.Boxes(), (std::vector<ShownBox>{{"There is no file to fix." + skipped,
                                                    platform::MB_OK | platform::MB_ICONERROR}}));
    EXPECT_EQ(ReadAll(inside), FixedImage());
    EXPECT_EQ(ReadAll(outside), outsideBefore);
    EXPECT_TRUE(BackupsOf(outside).empty());
    // Replacing the link with a regular file would leave the outside package unchanged and pass
    // the checks above, so the link itself is checked too.
    EXPECT_TRUE(fs::is_symlink(PathOf("root/link.package")));
}

// ---- dumps ----

using PackDumperDump = PackDumperTest;

// Items of two types in two groups, one stored compressed, behind a header with fields of
// its own that a dump keeps.
PackageBuilder& DumpSource(PackageBuilder& builder)
{
    // The 0xB item stands between two 0xA items, so a dump by type has to skip an entry in the
    // middle and keep the order of the rest. The source has 20-byte entries, which a dump does not
    // keep.
    return builder.Dates(11, 12)
        .Reserved1({4, 5})
        .IndexMinorVersion(1)
        .Add(0xA, 0x1, 0x1, Count(10, 1))
        .AddCompressed(0xA, 0x2, 0x2, Count(30, 40))
        .Add(0xB, 0x1, 0x1, Count(6, 90))
        .Add(0xA, 0x1, 0x3, Count(4, 120));
}

TEST_F(PackDumperDump, OnlyTheFilteredItemsAreWrittenWithTheSourceHeader)
{
    const auto frame = std::make_shared<RecordingTarget>();
    CUtil::RegisterWnd(platform::IDW_MAIN_FRAME, frame);
    PackageBuilder source;
    const std::string path = Write(DumpSource(source));
    const Bytes sourceBytes = ReadAll(path);

    // The dump's expected form: the source's header fields, index minor version 2.
    auto expected = [](auto&& addItems) {
        // Dates and reserved bytes are repeated from the source, but its index minor version 1 is
        // not: the dump gets 24-byte entries.
        PackageBuilder b;
        b.Dates(11, 12).Reserved1({4, 5});
        addItems(b);
        return b.Build();
    };
    struct Case {
        const char* name;
        std::uint32_t type, group, instance;
        Bytes image;
        const char* status;
    };
    // A zero in the filter matches everything. Of the four items, type 0xA selects the first,
    // second and fourth, group 0x1 the first, third and fourth, and all three values together just
    // the second. The compressed item is expected in its stored form.
    const Case cases[] = {
        {"type", 0xA, 0, 0, expected([](PackageBuilder& b) {
             b.Add(0xA, 0x1, 0x1, Count(10, 1)).AddCompressed(0xA, 0x2, 0x2, Count(30, 40)).Add(0xA, 0x1, 0x3,
                                                                                                Count(4, 120));
         }),
         "3 Files Dumped"},
        {"group", 0, 0x1, 0, expected([](PackageBuilder& b) {
             b.Add(0xA, 0x1, 0x1, Count(10, 1)).Add(0xB, 0x1, 0x1, Count(6, 90)).Add(0xA, 0x1, 0x3, Count(4, 120));
         }),
         "3 Files Dumped"},
        {"type, group and instance", 0xA, 0x2, 0x2,
         expected([](PackageBuilder& b) { b.AddCompressed(0xA, 0x2, 0x2, Count(30, 40)); }), "1 Files Dumped"},
    };
    int n = 0;
    for (const auto& c : cases) {
        const std::string out = PathOf("out" + std::to_string(n++) + ".package");
        EXPECT_TRUE(PackDumper().DumpPackage(path, c.type, c.group, c.instance, out)) << c.name;
        EXPECT_EQ(ReadAll(out), c.image) << c.name;
        const auto texts = StatusTexts(*frame);
        ASSERT_FALSE(texts.empty()) << c.name;
        // The recorder is shared by the cases and its texts pile up, so just the newest one
        // belongs to this dump.
        EXPECT_EQ(texts.back(), c.status) << c.name;
    }
    EXPECT_EQ(ReadAll(path), sourceBytes) << "the source is only read";

    // Only the file name of the output is made safe: its folders stay.
    const std::string unsafe = PathOf("a<b>.package");
    // The characters < and > each become an underscore, so "a<b>.package" is written as
    // "a_b_.package".
    EXPECT_TRUE(PackDumper().DumpPackage(path, 0xB, 0, 0, unsafe));
    EXPECT_EQ(ReadAll(PathOf("a_b_.package")), expected([](PackageBuilder& b) { b.Add(0xB, 0x1, 0x1, Count(6, 90)); }));
    EXPECT_TRUE(port.Boxes().empty());
}

TEST_F(PackDumperDump, WithoutAnOutputPathTheUserNamesTheFile)
{
    const auto frame = std::make_shared<RecordingTarget>();
    CUtil::RegisterWnd(platform::IDW_MAIN_FRAME, frame);
    PackageBuilder source;
    const std::string path = Write(DumpSource(source));
    const std::string out = PathOf("chosen.package");

    // The first call meets the cancelled dialog and the second the chosen file, so the same
    // request is seen both ways.
    port.CancelFile();
    port.AnswerFile(out);
    EXPECT_FALSE(PackDumper().DumpPackage(path, 0xB, 0, 0, ""));
    // A cancelled dump posts no status, so the single text found after the second call belongs to
    // that call alone.
    EXPECT_TRUE(StatusTexts(*frame).empty());
    EXPECT_TRUE(PackDumper().DumpPackage(path, 0xB, 0, 0, ""));
    EXPECT_EQ(StatusTexts(*frame), std::vector<std::string>{"1 Files Dumped"});
    EXPECT_TRUE(fs::exists(out));

    const auto choices = port.FileChoices();
    // Both calls asked, the cancelled one included. The choice is for saving, not opening.
    ASSERT_EQ(choices.size(), 2u);
    EXPECT_FALSE(choices[0].open);
    EXPECT_EQ(choices[0].filter, "Package File(*.package)|*.package|All Files(*.*)|*.*||");
    EXPECT_EQ(choices[0].defaultExtension, "package");
}

TEST_F(PackDumperDump, NothingIsWrittenWhenNoItemOrNotEveryItemLoads)
{
    const auto frame = std::make_shared<RecordingTarget>();
    CUtil::RegisterWnd(platform::IDW_MAIN_FRAME, frame);
    PackageBuilder source;
    // This entry claims 8 bytes at 1 MiB with nothing stored there. It is the only item of type
    // 0xC, so a dump of type 0xA or 0xB would not meet it.
    DumpSource(source).AddEntryOnly(0xC, 0x1, 0x1, 0x100000, 8);
    const std::string path = Write(source);
    struct Case {
        const char* name;
        std::uint32_t type, group, instance;
    };
    const Case cases[] = {
        {"a type the package lacks", 0xD, 0, 0},
        {"an instance the type lacks", 0xB, 0, 0x99},
        {"an item whose bytes are not there", 0xC, 0, 0},
        {"everything, with that item among it", 0, 0, 0},
    };
    // An entry whose bytes are not there is named; no entry at all is no dump, as ever.
    const std::string pastTheEnd = "Cannot dump " + path +
                                   ": its entry Type = 0x0000000C, Group = 0x00000001, Instance = 0x00000001 claims 8 "
                                   "bytes at offset 0x100000, past the end of the file (" +
                                   std::to_string(fs::file_size(path)) + " bytes). Nothing was written.";
    for (const auto& c : cases) {
        // The filters of type 0xC and of type 0 both select the entry with the missing bytes and
        // must name it. The other two select nothing and fail without a box.
        const bool named = c.type == 0xC || c.type == 0;
        const std::string out = PathOf(std::string(c.name) + ".package");
        // The port keeps the boxes of earlier cases, so the number shown so far marks where this
        // case's own begin.
        const std::size_t boxes = port.Boxes().size();
        EXPECT_FALSE(PackDumper().DumpPackage(path, c.type, c.group, c.instance, out)) << c.name;
        EXPECT_FALSE(fs::exists(out)) << c.name;
        EXPECT_FALSE(PackDumper().DumpPackage(path, c.type, c.group, c.instance, "")) << c.name << ": no dialog";
        // Two boxes for a named entry, one from each of the two calls above: the call without an
        // output path reports the entry as well.
        const std::vector<ShownBox> expected(named ? 2 : 0, ShownBox{pastTheEnd, platform::MB_ICONERROR});
        const std::vector<ShownBox> shown = port.Boxes();
        EXPECT_EQ(std::vector<ShownBox>(shown.begin() + static_cast<std::ptrdiff_t>(boxes), shown.end()), expected)
            << c.name;
    }
    EXPECT_TRUE(StatusTexts(*frame).empty());
}

TEST_F(PackDumperDump, EntriesThatShareBytesShareOneCopyInTheDump)
{
    PackageBuilder source = testsupport::SharedBlockPackage(64);
    source.Add(0x1, 0x1, 0x1, Count(5));
    const std::string path = Write(source);
    const std::string out = PathOf("out.package");
    EXPECT_TRUE(PackDumper().DumpPackage(path, testsupport::kSharedBlockType, 0, 0, out));
    const Bytes block = testsupport::SharedBlock();
    // The header, one copy of the block and 64 entries of 24 bytes, 1536 bytes of index. The extra
    // five-byte item of another type adds nothing, because it is not dumped.
    EXPECT_EQ(fs::file_size(out), 96 + block.size() + 64 * 24);
    PackFile dumped;
    // Unpacking is off, so the data loaded below is the stored block itself and can be compared
    // with SharedBlock directly.
    dumped.DisableUnpack();
    ASSERT_TRUE(dumped.OpenPackage(out, false));
    ASSERT_EQ(dumped.LoadAllItems(0, 0, 0, 0, false), 64);
    for (int row = 0; row < 64; ++row) {
        EXPECT_EQ(dumped.GetItemAt(row)->GetOffset(), 96u);
        EXPECT_EQ(dumped.GetItemAt(row)->GetInstance(), static_cast<std::uint32_t>(row + 1));
    }
    // The last entry is the one checked for content: it must still reach the whole block through
    // the shared copy.
    EXPECT_EQ(Bytes(dumped.GetItemAt(63)->GetData().begin(), dumped.GetItemAt(63)->GetData().end()), block);
}

TEST_F(PackDumperDump, AFailedWriteIsNoDumpEvenWhereAFileExists)
{
    const auto frame = std::make_shared<RecordingTarget>();
    CUtil::RegisterWnd(platform::IDW_MAIN_FRAME, frame);
    PackageBuilder source;
    const std::string path = Write(DumpSource(source));
    const std::string out = PathOf("older.package");
    std::ofstream(out) << "an older file";
    {
        FullDisk full;
        EXPECT_FALSE(PackDumper().DumpPackage(path, 0xA, 0, 0, out));
    }
    // The old content must survive whole. An output file emptied or removed before the write is
    // known to succeed would fail here.
    EXPECT_EQ(ReadAll(out), Bytes({'a', 'n', ' ', 'o', 'l', 'd', 'e', 'r', ' ', 'f', 'i', 'l', 'e'}));
    EXPECT_TRUE(StatusTexts(*frame).empty());
}

TEST_F(PackDumperDump, DumpFolderAsksForEachPackageBelowTheFolder)
{
    const auto frame = std::make_shared<RecordingTarget>();
    CUtil::RegisterWnd(platform::IDW_MAIN_FRAME, frame);
    const auto toolStatus = std::make_shared<RecordingTarget>();
    CUtil::RegisterWnd(platform::IDW_TOOL_STATUS_VIEW, toolStatus);
    std::vector<unsigned> sent;
    // Catches messages that are sent, which the recorder keeps apart from posted ones, and answers
    // 0. The log must be cleared once for the whole folder, not once per package.
    toolStatus->OnSend([&](platform::Message& m) {
        sent.push_back(m.Id());
        return platform::LRESULT{0};
    });

    PackageBuilder x, y;
    // Each package holds one item of type 0xA, first in one and second in the other, so a dump
    // that ignored the filter or took the first item would show in the images.
    x.Add(0xA, 1, 1, Count(5, 1)).Add(0xB, 1, 1, Count(5, 10));
    y.Add(0xB, 2, 2, Count(6, 20)).Add(0xA, 2, 2, Count(6, 30));
    const std::string xPath = Write(x, "root/x.package");
    const std::string yPath = Write(y, "root/sub/y.Package");
    const std::string textPath = Write(x, "root/sub/readme.txt");
    fs::create_directory_symlink(PathOf("root"), PathOf("root/sub/loop"));
    // The dialogs come in the file system's order, so the two answers may go either way.
    const std::string out1 = PathOf("out1.package"), out2 = PathOf("out2.package");
    port.AnswerFile(out1);
    port.AnswerFile(out2);

    EXPECT_TRUE(PackDumper().DumpFolder(PathOf("root"), 0xA, 0, 0));

    EXPECT_EQ(sent, std::vector<unsigned>{platform::UWM_TOOL_LOG_CLEAR});
    // Compared as sets, since it is not known which package gets which answer.
    const std::set<Bytes> dumped = {ReadAll(out1), ReadAll(out2)};
    const std::set<Bytes> expected = {PackageBuilder().Add(0xA, 1, 1, Count(5, 1)).Build(),
                                      PackageBuilder().Add(0xA, 2, 2, Count(6, 30)).Build()};
    EXPECT_EQ(dumped, expected);

    std::set<std::string> scanned;
    for (const auto& box : port.Boxes()) {
        EXPECT_EQ(box.type, platform::MB_OK | platform::MB_ICONINFORMATION);
        scanned.insert(box.text);
    }
    // One box for each thing found below the folder: two packages, a text file, a subfolder and
    // the link. The link is named like the others, but nothing behind it is.
    EXPECT_EQ(scanned, (std::set<std::string>{"Now Scanning " + xPath, "Now Scanning " + PathOf("root/sub"),
                                              "Now Scanning " + yPath, "Now Scanning " + textPath,
                                              "Now Scanning " + PathOf("root/sub/loop")}));
    // The set above would hide a path scanned twice, so the number of boxes is checked as well.
    EXPECT_EQ(port.Boxes().size(), 5u) << "the linked folder is not entered";

    const auto texts = StatusTexts(*frame);
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts.back(), "2 Files Dumped");
    // The last text is the total for the folder and is left out here. Each package also posts its
    // own "1 Files Dumped", and the two equal texts fall together in the set.
    const std::set<std::string> scanning(texts.begin(), texts.end() - 1);
    EXPECT_EQ(scanning, (std::set<std::string>{"Scanning x.package... (1/1)", "Scanning y.Package... (1/1)",
                                               "1 Files Dumped"}));
}

TEST_F(PackDumperDump, DumpFolderWithNothingDumpedIsFalse)
{
    const auto frame = std::make_shared<RecordingTarget>();
    CUtil::RegisterWnd(platform::IDW_MAIN_FRAME, frame);
    PackageBuilder x;
    Write(x.Add(0xA, 1, 1, Count(5, 1)), "root/x.package");
    // One cancelled dialog is enough: the missing folder has no package to ask about.
    port.CancelFile();

    EXPECT_FALSE(PackDumper().DumpFolder(PathOf("root"), 0xA, 0, 0));
    EXPECT_FALSE(PackDumper().DumpFolder(PathOf("missing"), 0xA, 0, 0));
    // Scanning texts may still appear, but no count of dumped files, not even a zero one.
    for (const auto& text : StatusTexts(*frame))
        EXPECT_EQ(text.find("Dumped"), std::string::npos) << text;
}

} // namespace
