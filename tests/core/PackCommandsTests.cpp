// The package commands of the File and Item menus: what each writes, what it asks the main
// frame to do, and what the rows and the current item look like afterwards.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "core/rewrite/ComposedPackage.h"
#include "core/util/CUtilFormat.h"
#include "core/format/DbpfFormat.h"
#include "core/exchange/PackDumper.h"
#include "core/writing/PackFile.h"
#include "core/writing/StoredCopies.h"
#include "core/exchange/PackItemBasket.h"
#include "core/writing/PackItemTemp.h"
#include "core/files/PackageRewriter.h"
#include "platform/MessageBox.h"
#include "platform/WindowIds.h"
#include "platform/WindowMessages.h"
#include "platform/WindowRegistry.h"
#include "res/StringIds.h"
#include "tests/support/FakeItemList.h"
#include "tests/support/PackageBuilder.h"
#include "tests/support/PackageFolder.h"
#include "tests/support/PackageView.h"
#include "tests/support/RecordingTarget.h"
#include "tests/support/RefPackWriter.h"
#include "tests/support/ScriptedInteraction.h"
#include "tests/support/StrictReadBack.h"
#include "tests/support/TestBytes.h"

namespace {

using testsupport::Count;
using testsupport::FakeItemList;
using testsupport::PackageBuilder;
using testsupport::PackageView;
using testsupport::ReadWholeFile;
using testsupport::RecordingTarget;
using testsupport::ScriptedInteraction;
using Bytes = std::vector<std::uint8_t>;
namespace fs = std::filesystem;

const std::string kSaveQuestion = "Would you like to save the change?";

// The new-package template, written out field by field as the file format lays it out.
Bytes TemplateBytes()
{
    // Header 96 bytes, one item of 99 bytes, one index entry of 24: 219 in all. The index
    // therefore starts at 96 + 99 = 195, and its entry names offset 96 and size 99. If a field is
    // added to the item, these three numbers must change with it.
    Bytes b;
    auto put32 = [&](std::uint32_t v) { testsupport::Put32(b, v); };
    // Low byte first, as the format stores its numbers.
    auto put16 = [&](std::uint16_t v) {
        b.push_back(static_cast<std::uint8_t>(v));
        b.push_back(static_cast<std::uint8_t>(v >> 8));
    };
    for (const char c : std::string("DBPF"))
        b.push_back(static_cast<std::uint8_t>(c));
    put32(1), put32(1);
    b.insert(b.end(), 12, 0);
    put32(0), put32(0);          // dates
    put32(7), put32(1);          // index major version, entry count
    put32(195), put32(24);       // index offset, size
    put32(0), put32(0), put32(0); // holes
    put32(2);                    // index minor version
    b.insert(b.end(), 32, 0);
    b.insert(b.end(), 64, 0);    // tree name
    put16(0x8007), put16(1);     // format, one instruction
    b.insert(b.end(), 4, 0);     // tree type, arguments, locals, flag
    put32(0);                    // tree version
    put16(0x0002), put16(0xFFFD), put16(0xFFFC);
    b.insert(b.end(), 17, 0);    // node version and operands
    put32(0x42484156), put32(0xFFFFFFFF), put32(0x1000), put32(0), put32(96), put32(99);
    return b;
}

// Undoes the process-wide settings a test may have made: the fault hook, the package fixer and the
// main frame's registration. As a destructor it also runs when an ASSERT leaves the test early. It
// does not clear the compression directory rebuilder, so a test that sets that one must unset it
// itself.
struct Reset {
    ~Reset()
    {
        PackageRewriter::SetFaultHookForTests({});
        PackFile::SetPackageFixer(nullptr);
        CUtil::RegisterWnd(platform::IDW_MAIN_FRAME, nullptr);
    }
};

// The base of the tests below. Packages are written to a folder of the test's own, and port
// answers the dialogs and records the boxes. frame records what the model asks of the main window,
// which is where commands that create a file announce it.
class PackCommandsTest : public testsupport::PackageFolderTest {
protected:
    void SetUp() override { CUtil::RegisterWnd(platform::IDW_MAIN_FRAME, frame); }

    // Five items of one type and group, instances 0x1001 to 0x1005, 10 to 50 bytes.
    std::string FiveItems(const std::string& name = "test.package")
    {
        // Item i holds 10 * (i + 1) bytes whose values depend on i * 40, so size and content both
        // tell the items apart. The data starts at 96, with the items at 96, 106, 126, 156 and
        // 196. The index starts at 246 and the file is 366 bytes long. Several tests cut or change
        // the file at positions that rely on this layout.
        PackageBuilder builder;
        for (std::uint32_t i = 0; i < 5; ++i)
            builder.Add(0x42434F4E, 0x7F000001, 0x1001 + i, Count(10 * (i + 1), static_cast<std::uint8_t>(i * 40)));
        return Write(builder, name);
    }
    // Another program writes the five items again with the one at index holding bytes.
    static void TheyChange(const std::string& path, std::uint32_t index, const Bytes& bytes)
    {
        // The whole file is built again from nothing, and an open PackFile is not told. When bytes
        // has another length than the old item, the items behind it move too, so their entries
        // change offset as well.
        PackageBuilder other;
        for (std::uint32_t i = 0; i < 5; ++i)
            other.Add(0x42434F4E, 0x7F000001, 0x1001 + i,
                      i == index ? bytes : Count(10 * (i + 1), static_cast<std::uint8_t>(i * 40)));
        Rewrite(path, other);
    }
    // Opens the package without progress messages and loads every item as a row, with row numbers
    // in index order. An ASSERT in here ends only this helper; the calling test runs on after a
    // failure.
    void Open(PackFile& package, const std::string& path)
    {
        package.DisableProgress();
        ASSERT_TRUE(package.OpenPackage(path, false));
        package.LoadAllItems(0, 0, 0, 0, false);
        ASSERT_TRUE(package.IsLoadComplete());
    }
    // Opened, and the second row deleted to the trash can.
    void OpenAndDeleteTheSecondRow(PackFile& package, const std::string& path)
    {
        // Leaves row 1, instance 0x1002 with 20 bytes, in the trash can. The row stays in the
        // list, but the file has only four items.
        Open(package, path);
        FakeItemList list;
        list.selected = {1};
        package.DeleteSelected(list);
        ASSERT_TRUE(package.GetItemAt(1)->IsTrashed());
    }
    // The current item of the package, a copy of the row.
    static void Bind(PackFile& package, PackItemTemp& current, int row)
    {
        // The item must know its package before it can load a row, and the package must know the
        // item to keep its row number right when rows are sorted or removed. Hence both calls come
        // before LoadRow.
        current.SetPackFile(&package);
        package.SetCurrentItem(&current);
        ASSERT_TRUE(current.LoadRow(row));
    }
    // The dump of the package's rows, listed in this order, to a new file.
    PackageView DumpOf(const std::string& path, std::vector<int> rows)
    {
        // Each call opens the package afresh, so earlier dumps leave no trace in it. The dump has
        // the same name each time and is replaced by the next call; the view is taken before that
        // can happen.
        PackFile package;
        Open(package, path);
        FakeItemList list;
        list.selected = std::move(rows);
        const std::string dump = PathOf("dump.package");
        port.AnswerFile(dump);
        EXPECT_TRUE(package.DumpSelected(list));
        return PackageView(dump);
    }
    // What the main frame was asked, as (message, text).
    std::vector<std::pair<unsigned, std::string>> FrameMessages() const
    {
        // Keeps the order of posting, since some tests check that the open request comes before
        // the change of the current path.
        std::vector<std::pair<unsigned, std::string>> messages;
        for (const auto& posted : frame->Posted())
            messages.emplace_back(posted.id, posted.text);
        return messages;
    }

    // Answers are used up in the order they were given, and the boxes shown are recorded. A
    // ScriptedInteraction made later inside a test receives the boxes for as long as it lives,
    // leaving this one's list as it was.
    ScriptedInteraction port;
    Reset reset;
    std::shared_ptr<RecordingTarget> frame = std::make_shared<RecordingTarget>();
};

// ---- File menu ----

TEST_F(PackCommandsTest, ANewPackageIsTheOneTreeTemplateAndOpensWithoutTheFixOffer)
{
    const std::string path = PathOf("new.package");
    port.AnswerFile(path);
    PackFile package;
    // NewPackage asks for the file name, writes the template and leaves the opening to the main
    // frame: this object only posts the two requests checked below.
    ASSERT_TRUE(package.NewPackage());
    EXPECT_EQ(ReadWholeFile(path), TemplateBytes());
    EXPECT_EQ(TemplateBytes().size(), 219u);
    EXPECT_EQ(FrameMessages(), (std::vector<std::pair<unsigned, std::string>>{
                                   {platform::UWM_OPEN_PACKAGE, path}, {platform::UWM_SET_CURRENT_PATH, path}}));

    // The check finds nothing to fix, so it asks nothing (an unscripted question fails).
    EXPECT_EQ(PackDumper().CheckAndFixPackage(path, true, true), 0u);
    PackFile opened;
    ASSERT_TRUE(opened.OpenPackage(path, false));
    ASSERT_EQ(opened.LoadAllItems(0, 0, 0, 0, false), 1);
    const PackItem& tree = *opened.GetItemAt(0);
    EXPECT_EQ(tree.GetType(), 0x42484156u);
    EXPECT_EQ(tree.GetGroup(), 0xFFFFFFFFu);
    EXPECT_EQ(tree.GetInstance(), 0x1000u);
    EXPECT_EQ(tree.GetName(), "");
    // The item's name takes 64 bytes and its format word 2, so byte 66 is the low byte of the
    // instruction count.
    EXPECT_EQ(tree.GetData()[66], 1) << "one instruction";
    EXPECT_TRUE(port.Boxes().empty());
}

TEST_F(PackCommandsTest, ANewPackageThatCannotBeWrittenLeavesTheChosenFileAsItWas)
{
    // The chosen name belongs to an existing package. A write that truncated it first would lose
    // it when the disk fails.
    const std::string path = FiveItems("existing.package");
    const Bytes before = ReadWholeFile(path);
    port.AnswerFile(path);
    PackageRewriter::SetFaultHookForTests([](std::uint64_t) { return false; });
    PackFile package;
    EXPECT_FALSE(package.NewPackage());
    EXPECT_EQ(ReadWholeFile(path), before);
    // The folder holds the old file alone, so the failed write left no temporary file behind
    // either.
    EXPECT_EQ(FileNames(), (std::set<std::string>{"existing.package"}));
    EXPECT_TRUE(FrameMessages().empty()) << "nothing to open";
    ASSERT_EQ(port.Boxes().size(), 1u);
    EXPECT_EQ(port.Boxes()[0].type, platform::MB_ICONERROR);

    // A cancelled dialog counts as failure too, but shows no box.
    port.CancelFile();
    EXPECT_FALSE(package.NewPackage());
}

TEST_F(PackCommandsTest, SaveAsCopiesTheFileOnDiskAndOnlySaveAsOpensTheCopy)
{
    // The argument of SaveAs decides what follows the copy: true only copies, false also asks the
    // frame to open the copy. In both cases the file on disk is the source, not the rows in
    // memory, which is why the changed byte in row 0 must not turn up in the copy.
    const std::string path = FiveItems();
    PackFile package;
    Open(package, path);
    // An edit not yet written is no part of the copy.
    package.GetItemAt(0)->GetMutableData()[0] = 0xEE;

    const std::string copy = PathOf("copy.package");
    port.AnswerFile(copy);
    EXPECT_EQ(package.SaveAs(true), copy);
    EXPECT_EQ(ReadWholeFile(copy), ReadWholeFile(path));
    EXPECT_TRUE(FrameMessages().empty()) << "Save Copy As leaves the package open";
    EXPECT_EQ(package.GetPath(), path);

    // A copy that cannot be written gives no path.
    port.AnswerFile(PathOf("failed.package"));
    PackageRewriter::SetFaultHookForTests([](std::uint64_t) { return false; });
    // An empty path is the sign of failure, the same as for a cancelled dialog further down. The
    // two differ in that the failed write shows a box.
    EXPECT_EQ(package.SaveAs(true), "");
    PackageRewriter::SetFaultHookForTests({});
    ASSERT_EQ(port.Boxes().size(), 1u);

    const std::string other = PathOf("other.package");
    port.AnswerFile(other);
    EXPECT_EQ(package.SaveAs(false), other);
    EXPECT_EQ(ReadWholeFile(other), ReadWholeFile(path));
    EXPECT_EQ(FrameMessages(), (std::vector<std::pair<unsigned, std::string>>{
                                   {platform::UWM_OPEN_PACKAGE, other}, {platform::UWM_SET_CURRENT_PATH, other}}));

    port.CancelFile();
    EXPECT_EQ(package.SaveAs(false), "");
    // Still the two messages from the successful Save As: cancelling posts nothing.
    EXPECT_EQ(frame->Posted().size(), 2u);
}

TEST_F(PackCommandsTest, ABackupIsADatedCopyBesideThePackage)
{
    const std::string path = FiveItems();
    PackFile package;
    Open(package, path);
    package.BackupFile();
    std::string backup;
    // The backup's name holds the time and cannot be known beforehand, so it is found as the one
    // file that was not there before.
    for (const auto& name : FileNames())
        if (name != "test.package")
            backup = PathOf(name);
    ASSERT_FALSE(backup.empty());
    // The path is escaped first, because its dots and other special characters would otherwise act
    // as pattern signs. After it come an underscore, fourteen digits for date and time, and the
    // ending.
    EXPECT_TRUE(std::regex_match(backup, std::regex(std::regex_replace(path, std::regex(R"([.^$|()\[\]{}*+?\\])"),
                                                                       R"(\$&)") +
                                                    R"(_20\d{2}[01]\d[0-3]\d[0-2]\d[0-5]\d[0-6]\d\.bak)")))
        << backup;
    EXPECT_EQ(ReadWholeFile(backup), ReadWholeFile(path));
    EXPECT_EQ(FrameMessages(), (std::vector<std::pair<unsigned, std::string>>{
                                   {platform::UWM_STATUS_TEXT, "Copied to " + backup + "."}}));

    // Without an open package there is nothing to copy. The status line is reset instead, and the
    // folder still holds only the package and its first backup.
    PackFile closed;
    closed.BackupFile();
    EXPECT_EQ(FrameMessages().back(), (std::pair<unsigned, std::string>{platform::UWM_STATUS_RESET, ""}));
    EXPECT_EQ(FileNames().size(), 2u);
}

TEST_F(PackCommandsTest, TheThreeSplitPartsJoinBackIntoThePackageFile)
{
    const std::string path = FiveItems();
    PackFile package;
    Open(package, path);
    // The command asks for three files in this order: header, data, index. Put end to end they
    // must give the package byte for byte, so no byte between the areas may be lost or written
    // twice.
    const std::string parts[] = {PathOf("head.splitted"), PathOf("data.splitted"), PathOf("index.splitted")};
    for (const auto& part : parts)
        port.AnswerFile(part);
    package.SplitPackage();
    Bytes joined;
    for (const auto& part : parts) {
        const Bytes bytes = ReadWholeFile(part);
        joined.insert(joined.end(), bytes.begin(), bytes.end());
    }
    EXPECT_EQ(joined, ReadWholeFile(path));
    // The header has a fixed length of 96 bytes, whatever the package holds.
    EXPECT_EQ(ReadWholeFile(parts[0]).size(), 96u);
    ASSERT_EQ(port.FileChoices().size(), 3u);
    EXPECT_EQ(port.FileChoices()[0].filter, "Splitted Data File(*.splitted)|*.splitted|All Files(*.*)|*.*||");

    // Cancelling one part skips only that part.
    fs::remove(parts[1]);
    // The answers are given in the order of the questions: a name for the header, a cancel for the
    // data, a name for the index. The old data part was removed above, so its absence shows that
    // nothing was written for it.
    port.AnswerFile(PathOf("head2.splitted"));
    port.CancelFile();
    port.AnswerFile(PathOf("index2.splitted"));
    package.SplitPackage();
    EXPECT_TRUE(fs::exists(PathOf("head2.splitted")));
    EXPECT_TRUE(fs::exists(PathOf("index2.splitted")));
    EXPECT_FALSE(fs::exists(parts[1]));
}

// Split cuts the file as it is now: after another program changed it in place since it was
// read, its parts are that file's where it still holds the header and index as read, and
// otherwise no part is written and the user is told why.
TEST_F(PackCommandsTest, SplitCutsTheFileAsItIsNowOrRefusesAFileWhoseIndexOrHeaderChanged)
{
    // theyChange works on a copy of the file's bytes, which the loop then writes back. split tells
    // whether the command must still go through.
    struct Case {
        const char* what;
        std::function<void(Bytes&)> theyChange;
        bool split;
    };
    const Case cases[] = {
        {"an item's bytes rewritten in place", [](Bytes& b) { b[100] ^= 0x5A; }, true},
        {"an entry's size changed in the index",
         [](Bytes& b) {
             // The header says where the index starts. Within a 24-byte entry the size is the last
             // field, at 20, so the changed bit alters the first item's size. The case before this
             // one changes byte 100, which lies in the first item's data at 96 to 105.
             const std::uint32_t index = le::Load32(b.data() + dbpf::kOffIndexOffset);
             b[index + 20] ^= 0x01;
         },
         false},
        {"a header byte changed", [](Bytes& b) { b[dbpf::kOffDateModified] ^= 0x5A; }, false},
        {"the file cut short", [](Bytes& b) { b.resize(b.size() - 10); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = FiveItems();
        PackFile package;
        Open(package, path);
        Bytes theirs = ReadWholeFile(path);
        c.theyChange(theirs);
        {
            // Opening for reading and writing keeps the same file and does not cut it, as a
            // program changing it in place would do. The length is set separately afterwards,
            // because writing fewer bytes leaves the old end in place.
            std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
            file.write(reinterpret_cast<const char*>(theirs.data()), static_cast<std::streamsize>(theirs.size()));
        }
        fs::resize_file(path, theirs.size());
        const std::string parts[] = {PathOf("head.part"), PathOf("data.part"), PathOf("index.part")};
        // Parts of an earlier case must go, or the check that a refused split writes none would
        // find them.
        for (const auto& part : parts) {
            fs::remove(part);
            if (c.split)
                port.AnswerFile(part); // a refused split asks for none
        }
        // port lives through all the cases, so the number of boxes is noted here to see that a
        // refusal adds exactly one.
        const std::size_t boxes = port.Boxes().size();
        package.SplitPackage();
        if (c.split) {
            Bytes joined;
            for (const auto& part : parts) {
                const Bytes bytes = ReadWholeFile(part);
                joined.insert(joined.end(), bytes.begin(), bytes.end());
            }
            // The joined parts equal the other program's file, not the file as it was when the
            // package was opened.
            EXPECT_EQ(joined, theirs);
            continue;
        }
        ASSERT_EQ(port.Boxes().size(), boxes + 1);
        EXPECT_EQ(port.Boxes().back().text,
                  "The package " + path +
                      " was changed by another program since it was read, or can no longer be read whole: it was "
                      "not split, and no part was written. Open it again to split it as it is now.");
        for (const auto& part : parts)
            EXPECT_FALSE(fs::exists(part)) << part;
    }
}

TEST_F(PackCommandsTest, AppendMergesAChosenPackageIntoANewFile)
{
    const std::string path = FiveItems();
    const std::string second = Write(PackageBuilder().Add(0x1, 0x2, 0x3, Count(7)), "second.package");
    const std::string merged = PathOf("merged.package");
    PackFile package;
    Open(package, path);
    // Two questions in a fixed order: first the package to append, then the name of the new file.
    port.AnswerFile(second);
    port.AnswerFile(merged);
    // The return value is empty even though the merge succeeds; the new file's path travels in the
    // message to the frame.
    EXPECT_EQ(package.AppendPackage(), "");
    const PackageView view(merged);
    ASSERT_EQ(view.entries.size(), 6u);
    // The appended package's item comes after the five of the open one, so it is entry 5.
    EXPECT_EQ(view.Stored(5), Count(7));
    EXPECT_EQ(FrameMessages().at(0), (std::pair<unsigned, std::string>{platform::UWM_OPEN_PACKAGE, merged}));
}

// ---- Dump ----

TEST_F(PackCommandsTest, ADumpIsANewPackageOfTheSelectedRows)
{
    // 20-byte entries in the package: the dump is written in the form every writer writes.
    PackageBuilder builder;
    // The package has 20-byte entries and its own header dates. The dump must switch to minor
    // version 2, with two entries of 24 bytes making an index of 48, and still carry over the
    // dates.
    builder.IndexMinorVersion(1).Dates(0x1234, 0x5678);
    for (std::uint32_t i = 0; i < 4; ++i)
        builder.Add(0x10 + i, 0x20, 0x30 + i, Count(5 + i, static_cast<std::uint8_t>(i * 50)));
    const std::string path = Write(builder);
    const Bytes packageBefore = ReadWholeFile(path);
    PackFile package;
    Open(package, path);
    FakeItemList list;
    // The order of the selection becomes the order in the dump. Row 3 has type 0x13 and 8 bytes
    // and starts at 96; row 1 has 6 bytes and follows at 104. The index begins at 110.
    list.selected = {3, 1};
    const std::string dump = PathOf("dump.package");
    port.AnswerFile(dump);
    ASSERT_TRUE(package.DumpSelected(list));

    const PackageView view(dump);
    EXPECT_EQ(view.count, 2u);
    EXPECT_EQ(view.minor, 2u);
    EXPECT_EQ(view.indexOffset, 96u + 8 + 6);
    EXPECT_EQ(view.indexSize, 48u);
    ASSERT_EQ(view.entries.size(), 2u);
    EXPECT_EQ(view.entries[0].type, 0x13u);
    EXPECT_EQ(view.entries[0].offset, 96u);
    EXPECT_EQ(view.Stored(0), Count(8, 150));
    EXPECT_EQ(view.entries[1].instance, 0x31u);
    EXPECT_EQ(view.Stored(1), Count(6, 50));
    EXPECT_EQ(testsupport::Dword(view.file, 0x18), 0x1234u) << "the package's own header bytes";
    EXPECT_EQ(ReadWholeFile(path), packageBefore);
    PackFile reopened;
    EXPECT_TRUE(reopened.OpenPackage(dump, false)) << "our reader takes what we write";
    EXPECT_TRUE(FrameMessages().empty());
}

// Entries whose ranges lie inside one another: the dump holds their bytes once, each entry
// naming its own bytes inside them, not a copy per entry.
TEST_F(PackCommandsTest, ADumpOfRowsWhoseBytesLieInsideOneAnotherWritesThemOnce)
{
    const Bytes block = Count(300, 7);
    PackageBuilder builder;
    // The block lies at 96 to 395. The second entry names 106 to 305 and the third 116 to 215,
    // both inside the block, without adding any data to the package.
    builder.Add(0x1, 1, 1, block).AddEntryOnly(0x1, 1, 2, 96 + 10, 200).AddEntryOnly(0x1, 1, 3, 96 + 20, 100);
    // The innermost range is listed first. The writer cannot simply keep what it met first, since
    // a later row needs more of the same bytes.
    const PackageView view = DumpOf(Write(builder), {2, 1, 0});
    ASSERT_EQ(view.entries.size(), 3u);
    EXPECT_EQ(view.indexOffset, 96u + 300) << "the block once";
    EXPECT_EQ(view.Stored(0), Bytes(block.begin() + 20, block.begin() + 120));
    EXPECT_EQ(view.Stored(1), Bytes(block.begin() + 10, block.begin() + 210));
    EXPECT_EQ(view.Stored(2), block);
}

TEST_F(PackCommandsTest, ADumpWritesTheBytesOfTheRowsDumpedAndNoOtherRows)
{
    // Row 0 holds 300 bytes; row 1 the 200 from its 10th; row 2 the 100 from its 20th.
    const Bytes block = Count(300, 7);
    PackageBuilder builder;
    builder.Add(0x1, 1, 1, block).AddEntryOnly(0x1, 1, 2, 96 + 10, 200).AddEntryOnly(0x1, 1, 3, 96 + 20, 100);
    const std::string path = Write(builder);
    // Row 2 alone needs 100 bytes and row 1 alone 200. Together they still need 200, because row
    // 2's range, 116 to 215, lies within row 1's, 106 to 305. The 300 bytes of row 0 must not come
    // along just because the others lie inside them.
    const struct {
        std::vector<int> rows;
        std::uint32_t written; // bytes of the data area
        std::vector<Bytes> stored;
    } cases[] = {
        {{2}, 100, {Bytes(block.begin() + 20, block.begin() + 120)}},
        {{1}, 200, {Bytes(block.begin() + 10, block.begin() + 210)}},
        {{2, 1}, 200, {Bytes(block.begin() + 20, block.begin() + 120), Bytes(block.begin() + 10, block.begin() + 210)}},
    };
    for (const auto& c : cases) {
        const PackageView view = DumpOf(path, c.rows);
        ASSERT_EQ(view.entries.size(), c.rows.size());
        EXPECT_EQ(view.indexOffset, 96u + c.written) << c.rows.size() << " rows from row " << c.rows[0];
        for (std::size_t i = 0; i < c.stored.size(); ++i)
            EXPECT_EQ(view.Stored(i), c.stored[i]);
    }
}

TEST_F(PackCommandsTest, ADumpOfRowsThatShareTheirBytesWritesThemOnce)
{
    const Bytes plain = Count(200, 3);
    // A block made only of literals saves nothing over its content. The dump stores the 200 plain
    // bytes in its place, which is why the next item starts at 96 + 200 = 296.
    const Bytes block = testsupport::RefPackWriter::LiteralsOnly(plain).Block();
    const auto size = static_cast<std::uint32_t>(block.size());
    PackageBuilder builder;
    builder.Add(0x1, 1, 1, block).Add(0x2, 1, 2, Count(6)).AddEntryOnly(0x1, 1, 3, 96, size);
    // The first and the last row listed name the same range, with another item between them. Both
    // entries get offset 96, and the data area is 206 bytes long.
    const PackageView view = DumpOf(Write(builder), {2, 1, 0});
    ASSERT_EQ(view.entries.size(), 3u);
    EXPECT_EQ(view.entries[0].offset, 96u);
    EXPECT_EQ(view.entries[1].offset, 296u);
    EXPECT_EQ(view.entries[2].offset, 96u) << "the shared bytes once";
    EXPECT_EQ(view.indexOffset, 96u + 200 + 6);
    EXPECT_EQ(view.Stored(2), plain);
}

TEST_F(PackCommandsTest, ADumpGetsItsCompressionDirectoryRebuilt)
{
    // The rebuild leaves its mark: a dump that was not rebuilt has none.
    int rebuilds = 0;
    // The rebuilder receives the composed package before it is written, so a change it makes to an
    // entry shows in the file. Here it puts a mark into the last entry's second instance.
    PackFile::SetClstRebuilder([&](ComposedPackage& composed) {
        ++rebuilds;
        composed.Entries().back().instanceHigh = 0x5A5A;
    });
    // The rebuilder is set through a static call, and the lambda refers to the local counter. It
    // has to be taken back before this test's variables end, and Reset does not do that.
    struct Unset {
        ~Unset() { PackFile::SetClstRebuilder({}); }
    } unset;
    const std::string path = FiveItems();
    PackFile package;
    Open(package, path);
    FakeItemList list;
    list.selected = {0, 1};
    port.AnswerFile(PathOf("dump.package"));
    ASSERT_TRUE(package.DumpSelected(list));
    EXPECT_EQ(rebuilds, 1);
    EXPECT_EQ(PackageView(PathOf("dump.package")).entries.back().instanceHigh, 0x5A5Au);
}

TEST_F(PackCommandsTest, ADumpWithoutASelectionOrAWriteAsksOrLeavesNothing)
{
    const std::string path = FiveItems();
    PackFile package;
    Open(package, path);
    // No file answer is scripted for the empty selection or for row 99, so the command has to give
    // up before it opens a dialog.
    FakeItemList list;
    EXPECT_FALSE(package.DumpSelected(list)) << "nothing selected: no dialog, no file";
    list.selected = {99};
    EXPECT_FALSE(package.DumpSelected(list)) << "a row number that names no row";

    list.selected = {0, 1};
    port.AnswerFile(PathOf("dump.package"));
    // The hook lets the write run up to 100 bytes, past the 96-byte header, and then stops it. The
    // failure thus comes when part of the output already exists.
    PackageRewriter::SetFaultHookForTests([](std::uint64_t written) { return written < 100; });
    EXPECT_FALSE(package.DumpSelected(list));
    EXPECT_EQ(FileNames(), (std::set<std::string>{"test.package"})) << "no truncated dump";
    ASSERT_EQ(port.Boxes().size(), 1u);
}

// ---- The trash can ----

TEST_F(PackCommandsTest, DeletedRowsLeaveTheFileAndARestoredOneIsAppended)
{
    const std::string path = FiveItems();
    PackFile package;
    Open(package, path);
    FakeItemList list;
    list.selected = {1, 3};
    package.DeleteSelected(list);
    EXPECT_EQ(list.redrawn, (std::vector<int>{1, 3}));
    EXPECT_TRUE(package.GetItemAt(1)->IsTrashed());
    EXPECT_TRUE(package.GetItemAt(3)->IsTrashed());
    {
        // The two rows leave the file with 10, 30 and 50 bytes. Row 3 can only be removed
        // correctly if its place is looked up again after the removal of row 1 has moved it.
        const PackageView view(path);
        ASSERT_EQ(view.entries.size(), 3u);
        EXPECT_EQ(view.Stored(0), Count(10, 0));
        EXPECT_EQ(view.Stored(1), Count(30, 80)) << "the second removal worked on the file the first left";
        EXPECT_EQ(view.Stored(2), Count(50, 160));
    }

    list.selected = {1};
    list.redrawn.clear();
    package.RestoreSelected(list);
    EXPECT_EQ(list.redrawn, (std::vector<int>{1}));
    const PackItem& restored = *package.GetItemAt(1);
    EXPECT_FALSE(restored.IsTrashed());
    const PackageView view(path);
    ASSERT_EQ(view.entries.size(), 4u);
    EXPECT_EQ(view.entries.back().instance, 0x1002u) << "its entry ends the index";
    EXPECT_EQ(view.Stored(3), Count(20, 40));
    // The live data takes 10 + 30 + 50 bytes after the 96-byte header, so the restored bytes start
    // at 186. The old gap is not used again, as the file was closed up when the row was deleted.
    EXPECT_EQ(view.entries.back().offset, 96u + 10 + 30 + 50) << "its bytes follow all other data";
    EXPECT_EQ(restored.GetOffset(), view.entries.back().offset) << "the row shows the new offset";

    // Rows already in the trash can are not deleted again; live rows are not restored.
    list.selected = {0};
    package.RestoreSelected(list);
    // Row 0 is live and row 3 is still in the trash can, so both commands pass over their row. The
    // file keeps five items less two deleted plus one restored, which is 4.
    list.selected = {3};
    package.DeleteSelected(list);
    EXPECT_EQ(PackageView(path).entries.size(), 4u);
}

// Another program gives the file an item under the key of a row in the trash can: after the
// next write the list shows their item in a row of its own, and the trashed row, shown in the
// editor, keeps its own bytes and names no entry of theirs.
TEST_F(PackCommandsTest, AnItemAnotherProgramAddsUnderATrashedRowsKeyGetsARowOfItsOwn)
{
    const std::string path = FiveItems();
    PackFile package;
    OpenAndDeleteTheSecondRow(package, path);
    PackItemTemp current;
    Bind(package, current, 1);
    ASSERT_TRUE(current.IsTrashed());
    // Same key and same length, so only the bytes can tell the trashed item from the other
    // program's.
    const Bytes ours = Count(20, 40), theirs = Count(20, 0xC0);

    // Their file: the four items left, and theirs under the trashed row's key after them.
    PackageBuilder other;
    for (std::uint32_t i : {0u, 2u, 3u, 4u})
        other.Add(0x42434F4E, 0x7F000001, 0x1001 + i, Count(10 * (i + 1), static_cast<std::uint8_t>(i * 40)));
    other.Add(0x42434F4E, 0x7F000001, 0x1002, theirs);
    Rewrite(path, other);
    // Any write would do here. This one reads the changed file on its way, and so brings the list
    // up to date with the item added by the other program.
    PackItem appended;
    appended.CopyFrom(*package.GetItemAt(0));
    appended.SetInstance(0x2000);
    ASSERT_TRUE(package.AppendItemAndRow(appended));

    int theirRows = 0;
    // Two rows may carry instance 0x1002: the one in the trash can with its old bytes and one live
    // row with theirs. Taking the trashed row for the new item would lose the only copy of the
    // deleted bytes.
    for (int row = 0; row < package.GetRowCount(); ++row) {
        const PackItem& item = *package.GetItemAt(row);
        if (item.GetInstance() != 0x1002)
            continue;
        if (item.IsTrashed()) {
            EXPECT_EQ(Bytes(item.GetData().begin(), item.GetData().end()), ours) << "the trashed row";
        } else {
            ++theirRows;
            EXPECT_EQ(Bytes(item.GetData().begin(), item.GetData().end()), theirs) << "their row";
        }
    }
    EXPECT_EQ(theirRows, 1) << "their item has no row";
    const PackageView view(path);
    const auto their = std::find_if(view.entries.begin(), view.entries.end(),
                                    [](const auto& e) { return e.instance == 0x1002; });
    ASSERT_NE(their, view.entries.end());
    EXPECT_TRUE(current.IsTrashed());
    // If the trashed item counted as holding this entry, saving or deleting through it could reach
    // the other program's item.
    EXPECT_FALSE(package.HoldsItemEntry(current)) << "the trashed item names their entry";
    EXPECT_EQ(Bytes(current.GetData().begin(), current.GetData().end()), ours);
}

TEST_F(PackCommandsTest, AWholePackageWriteLeavesTheTrashCanOut)
{
    const std::string path = FiveItems();
    PackFile package;
    OpenAndDeleteTheSecondRow(package, path);
    const std::string copy = PathOf("whole.package");
    ASSERT_EQ(PackFile::WritePackage(nullptr, package, false, copy), copy);
    const PackageView view(copy);
    // The count in the header and the entries in the index are checked separately, since both have
    // to leave the trashed row out.
    ASSERT_EQ(view.count, 4u);
    ASSERT_EQ(view.entries.size(), 4u);
    for (const auto& entry : view.entries)
        EXPECT_NE(entry.instance, 0x1002u);
}

TEST_F(PackCommandsTest, ARefusedDeleteLeavesTheRowLiveSoARestoreCannotDoubleIt)
{
    const std::string path = FiveItems();
    PackFile package;
    Open(package, path);
    FakeItemList list;
    list.selected = {2};
    // The delete fails at its first write. The row may be marked as trashed only after the file
    // has really lost the item.
    PackageRewriter::SetFaultHookForTests([](std::uint64_t) { return false; });
    package.DeleteSelected(list);
    PackageRewriter::SetFaultHookForTests({});
    EXPECT_FALSE(package.GetItemAt(2)->IsTrashed());
    ASSERT_EQ(port.Boxes().size(), 1u);
    package.RestoreSelected(list);
    // Restore passes over row 2 because it is live. Had the failed delete marked it, Restore would
    // have appended the item again beside its old entry, giving six entries.
    const PackageView view(path);
    EXPECT_EQ(view.entries.size(), 5u) << "no second copy of the item";
}

TEST_F(PackCommandsTest, EmptyingTheTrashCanKeepsTheCurrentItemOnItsOwnRow)
{
    PackageBuilder builder;
    for (std::uint32_t i = 0; i < 7; ++i)
        builder.Add(0x42434F4E, 0x7F000001, 0x1001 + i, Count(8, static_cast<std::uint8_t>(i * 30)));
    const std::string path = Write(builder);
    PackFile package;
    Open(package, path);
    FakeItemList list;
    // Both deleted rows stand before row 6, so emptying the trash can moves that row to 4.
    list.selected = {2, 5};
    package.DeleteSelected(list);

    // A pending edit of row 6, the last row.
    PackItemTemp current;
    // The editor's item is a copy of its row with a change not yet saved. It knows its row by
    // number, so the number must follow when rows in front of it vanish.
    Bind(package, current, 6);
    current.GetMutableData()[0] = 0xAB;
    current.SetDirty(true);
    ASSERT_TRUE(current.HasPendingEdit());

    package.EmptyTrashcan(list);
    ASSERT_EQ(package.GetRowCount(), 5);
    // The list view is told the new number of rows, or it would go on asking for rows 5 and 6.
    EXPECT_EQ(list.itemCount, 5);
    for (int row = 0; row < 5; ++row)
        EXPECT_FALSE(package.GetItemAt(row)->IsTrashed()) << row;
    EXPECT_EQ(current.GetRow(), 4);
    EXPECT_TRUE(current.HasPendingEdit()) << "the edit still belongs to its own row";
    EXPECT_EQ(PackageView(path).entries.size(), 5u) << "the file is not touched";

    // Saving it writes its own item, not the one that took its old number.
    list.selected = {4};
    // Row 4 was another item before the trash can was emptied. Instance and bytes together show
    // that the edit went to 0x1007, whose content starts from 6 * 30 = 180.
    ASSERT_TRUE(package.SaveCurrentItem(list, current));
    const PackageView view(path);
    EXPECT_EQ(view.entries[4].instance, 0x1007u);
    Bytes expected = Count(8, 180);
    expected[0] = 0xAB;
    EXPECT_EQ(view.Stored(4), expected);
    EXPECT_EQ(package.GetItemAt(4)->GetInstance(), 0x1007u);
}

TEST_F(PackCommandsTest, EmptyingTheTrashCanOfTheCurrentItemsOwnRowEmptiesTheCurrentItem)
{
    const std::string path = FiveItems();
    PackFile package;
    Open(package, path);
    PackItemTemp current;
    Bind(package, current, 1);
    FakeItemList list;
    list.selected = {1};
    package.DeleteSelected(list);
    package.EmptyTrashcan(list);
    EXPECT_EQ(package.GetRowCount(), 4);
    // Row -1 means that the current item belongs to no row. Its bytes go as well, so nothing of
    // the dropped item can be edited or saved.
    EXPECT_EQ(current.GetRow(), -1);
    EXPECT_TRUE(current.GetData().empty());
}

TEST_F(PackCommandsTest, SortingKeepsTheCurrentItemOnItsOwnRow)
{
    const std::string path = FiveItems();
    PackFile package;
    Open(package, path);
    PackItemTemp current;
    Bind(package, current, 0);
    // A pending edit makes a wrong row number harmful: the next save would write these bytes over
    // another item.
    current.GetMutableData()[0] = 0xCD;
    current.SetDirty(true);
    package.SortItems(5); // by size: the 10-byte row stays first...
    EXPECT_EQ(current.GetRow(), 0);
    // ...and goes last once it is the largest.
    package.GetItemAt(0)->SetSizes(1000, 1000);
    package.SortItems(5);
    // With a size of 1000 the row is larger than the 20 to 50 bytes of the others, so it sorts
    // from the first place to the last and the current item goes with it.
    EXPECT_EQ(current.GetRow(), 4);
    EXPECT_EQ(package.GetItemAt(4)->GetInstance(), 0x1001u);
    EXPECT_TRUE(current.HasPendingEdit());
}

// The package's tree fills the rows anew for each type and group it shows: the trash can
// outlives every fill until it is emptied or the package closes.
class PackTrashcanTest : public PackCommandsTest {
protected:
    // Type and group are those FiveItems uses. The second type gives a fill that must not show the
    // trashed row.
    static constexpr std::uint32_t kType = 0x42434F4E;
    static constexpr std::uint32_t kGroup = 0x7F000001;
    static constexpr std::uint32_t kOtherType = 0x54585452;

    // FiveItems and one item of another type; the row of 0x1002 (20 bytes) is deleted.
    void SetUp() override
    {
        // The base class registers the main frame first. Afterwards the file holds five of its six
        // items, and the sixth exists only in this package object's trash can.
        PackCommandsTest::SetUp();
        path = Write(Items());
        Open(package, path);
        list.selected = {1};
        package.DeleteSelected(list);
        ASSERT_TRUE(package.GetItemAt(1)->IsTrashed());
        ASSERT_EQ(PackageView(path).entries.size(), 5u);
    }
    static PackageBuilder Items()
    {
        // Builds the same content at each call, so a test can put the file back to its first
        // state.
        PackageBuilder builder;
        for (std::uint32_t i = 0; i < 5; ++i)
            builder.Add(kType, kGroup, 0x1001 + i, Count(10 * (i + 1), static_cast<std::uint8_t>(i * 40)));
        builder.Add(kOtherType, kGroup, 0x2001, Count(7, 9));
        return builder;
    }
    // The rows as (instance, trashed).
    std::vector<std::pair<std::uint32_t, bool>> Rows() const
    {
        // Reads the rows in list order, so comparing the result also checks where a trashed row is
        // placed.
        std::vector<std::pair<std::uint32_t, bool>> rows;
        for (int row = 0; row < package.GetRowCount(); ++row)
            rows.emplace_back(package.GetItemAt(row)->GetInstance(), package.GetItemAt(row)->IsTrashed());
        return rows;
    }
    // The fill worker's way: the rows emptied, the index walked item by item, then the trash.
    void FillByWalk(std::uint32_t type)
    {
        package.ClearItems();
        // The cursor keeps the place between calls of NextItem, which returns null at the end of
        // the index. The trashed rows are added after the walk, so they end up behind the live
        // ones as they do after LoadAllItems.
        tagINDEXSEARCHSTRUCT cursor;
        InitIndexSearch(cursor, 0, type, 0, 0);
        while (auto item = package.NextItem(cursor))
            package.AddItem(std::move(item));
        package.AppendTrashedRows(type, 0);
    }

    std::string path;
    PackFile package;
    FakeItemList list;
};

TEST_F(PackTrashcanTest, ATrashedRowComesBackWithItsBytesInEveryFillOfItsTypeAndOnlyThere)
{
    using RowList = std::vector<std::pair<std::uint32_t, bool>>;
    // Live rows come in the order of the index, followed by the trashed one. Its old place between
    // 0x1001 and 0x1003 is not kept.
    const RowList ofType{{0x1001, false}, {0x1003, false}, {0x1004, false}, {0x1005, false}, {0x1002, true}};

    package.ClearItems();
    EXPECT_EQ(package.GetRowCount(), 0);
    // Four items from the file and one from the trash can. The count returned by a fill includes
    // the trashed rows it added.
    EXPECT_EQ(package.LoadAllItems(0, kType, 0, 0, false), 5);
    EXPECT_EQ(Rows(), ofType);
    EXPECT_EQ(package.LoadAllItems(0, kOtherType, 0, 0, true), 1);
    EXPECT_EQ(Rows(), (RowList{{0x2001, false}})) << "another type does not show it";
    // The filter applies to trashed rows as it does to the file's items: a fill for instance
    // 0x1003 must not bring 0x1002 along.
    EXPECT_EQ(package.LoadAllItems(0, kType, kGroup, 0x1003, false), 1);
    EXPECT_EQ(Rows(), (RowList{{0x1003, false}})) << "nor another instance";
    FillByWalk(kOtherType);
    EXPECT_EQ(Rows(), (RowList{{0x2001, false}}));
    FillByWalk(kType);
    EXPECT_EQ(Rows(), ofType);
    EXPECT_EQ(package.LoadAllItems(0, 0, 0, 0, true), 6) << "a fill of everything shows it once";

    ASSERT_EQ(package.LoadAllItems(0, kType, kGroup, 0, false), 5);
    const PackItem& trashed = *package.GetItemAt(4);
    // The file no longer has these bytes, and the rows were cleared several times since. The
    // package itself has to keep them.
    EXPECT_EQ(Bytes(trashed.GetData().begin(), trashed.GetData().end()), Count(20, 40));

    // Restored, it is appended to the file byte for byte, and is a row of the file again.
    list.selected = {4};
    package.RestoreSelected(list);
    EXPECT_FALSE(package.GetItemAt(4)->IsTrashed());
    {
        const PackageView view(path);
        ASSERT_EQ(view.entries.size(), 6u);
        EXPECT_EQ(view.entries.back().instance, 0x1002u);
        EXPECT_EQ(view.Stored(5), Count(20, 40));
    }
    EXPECT_EQ(package.LoadAllItems(0, kType, 0, 0, false), 5);
    // The instance still comes last, now because its entry was appended to the index. Showing it a
    // second time from the trash can would make six rows.
    EXPECT_EQ(Rows(), (RowList{{0x1001, false}, {0x1003, false}, {0x1004, false}, {0x1005, false}, {0x1002, false}}))
        << "once, from the file";
}

TEST_F(PackTrashcanTest, EmptyingTheTrashCanClosingOrOpeningAnotherFileDropsItsItemsForGood)
{
    const std::string other = Write(PackageBuilder().Add(kType, kGroup, 0x1009, Count(5)), "other.package");
    struct Case {
        const char* what;
        std::function<void()> drop;
    };
    // Each case is a different way to lose the trash can for good. In the first one the trashed
    // item is not among the rows shown, so emptying has to reach further than the visible rows.
    const Case cases[] = {
        {"emptied while other rows are shown", [&] {
             package.LoadAllItems(0, kOtherType, 0, 0, false);
             package.EmptyTrashcan(list);
         }},
        {"emptied while it is a row", [&] { package.EmptyTrashcan(list); }},
        {"closed", [&] {
             package.ClearItems();
             package.Close();
             Open(package, path);
         }},
        {"another file opened before the rows were cleared", [&] {
             ASSERT_TRUE(package.OpenPackage(other, false));
             package.LoadAllItems(0, kType, 0, 0, false);
             // The other file's item has the same type and group, so a trash can left over from
             // the first file would show up as a second row here.
             EXPECT_EQ(package.GetRowCount(), 1) << "the other file shows no trash of this one";
             ASSERT_TRUE(package.OpenPackage(path, false));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case deletes the item of 0x1002 from a fresh copy of the file.
        package.Close();
        // The package was closed before the file is replaced, so each case starts from all six
        // items and an empty trash can.
        Write(Items());
        Open(package, path);
        list.selected = {1};
        package.DeleteSelected(list);
        ASSERT_TRUE(package.GetItemAt(1)->IsTrashed());
        c.drop();
        // The file holds four items of this type after the delete, and a fifth row could only come
        // from the trash can.
        EXPECT_EQ(package.LoadAllItems(0, kType, 0, 0, false), 4);
        for (int row = 0; row < package.GetRowCount(); ++row)
            EXPECT_FALSE(package.GetItemAt(row)->IsTrashed()) << row;
    }
}

TEST_F(PackTrashcanTest, ACopyDoesNotTakeTheInstanceOfAnItemInTheTrashCanThatIsNotShown)
{
    // Row 4 is 0x1005. After the next fill shows only 0x1001, the highest instance is neither in
    // the file nor among the rows, and 0x1004 would seem to be the highest.
    list.selected = {4};
    package.DeleteSelected(list); // 0x1005, the highest, leaves the file
    ASSERT_EQ(package.LoadAllItems(0, kType, kGroup, 0x1001, false), 1);
    list.selected = {0};
    package.InsertCopies(list);
    // One above the trashed 0x1005. Had the copy taken 0x1005, a later restore would meet its own
    // key already in use.
    EXPECT_EQ(package.GetItemAt(1)->GetInstance(), 0x1006u);
    EXPECT_EQ(PackageView(path).entries.back().instance, 0x1006u);
}

// ---- Insert Copy ----

TEST_F(PackCommandsTest, ACopyTakesTheNextFreeInstanceAndNeverAnExistingKey)
{
    // The rule is the highest instance plus one within the type and group. When the highest is
    // 0xFFFFFFFF, the lowest free instance is taken instead: with 0, 1 and 3 in use that is 2.
    struct Case {
        const char* what;
        std::vector<std::uint32_t> instances; // of type 0x1, group 0x2; the first is copied
        std::uint32_t expected;
    };
    const Case cases[] = {
        {"after the highest", {0x1001, 0x1005, 0x1003}, 0x1006},
        {"every instance 0", {0}, 1},
        {"the highest is the last instance", {0xFFFFFFFF, 0, 1, 3}, 2},
        {"one item", {0x4000}, 0x4001},
    };
    for (const Case& c : cases) {
        PackageBuilder builder;
        for (const std::uint32_t instance : c.instances)
            builder.Add(0x1, 0x2, instance, Count(6));
        builder.Add(0x1, 0x3, 0x9999, Count(4)); // another group does not count
        // The position of the case in the array makes a name of its own for each file.
        const std::string path = Write(builder, std::string("copy-") + std::to_string(&c - cases) + ".package");
        PackFile package;
        Open(package, path);
        FakeItemList list;
        list.selected = {0};
        package.InsertCopies(list);
        // The case's items, the one item of the other group, and the copy. The copy is the last
        // row and also the last entry of the file.
        const int rows = static_cast<int>(c.instances.size()) + 2;
        ASSERT_EQ(package.GetRowCount(), rows) << c.what;
        EXPECT_EQ(list.itemCount, rows) << c.what;
        EXPECT_EQ(package.GetItemAt(rows - 1)->GetInstance(), c.expected) << c.what;
        const PackageView view(path);
        EXPECT_EQ(view.entries.back().instance, c.expected) << c.what;
        EXPECT_EQ(view.Stored(view.entries.size() - 1), Count(6)) << c.what;
    }
}

// Copies of many rows at once take the keys one after another as single copies would: after the
// highest, and, once the highest is the last instance, the lowest free ones.
TEST_F(PackCommandsTest, CopiesOfManyRowsTakeFreeKeysOneAfterAnother)
{
    struct Case {
        const char* what;
        std::vector<std::uint32_t> instances; // of type 0x1, group 0x2; every row is copied
        std::vector<std::uint32_t> expected;
    };
    const Case cases[] = {
        {"after the highest", {0x1001, 0x1005, 0x1003}, {0x1006, 0x1007, 0x1008}},
        {"the highest is the last instance", {0xFFFFFFFF, 0, 1, 3}, {2, 4, 5, 6}},
    };
    for (const Case& c : cases) {
        PackageBuilder builder;
        for (const std::uint32_t instance : c.instances)
            builder.Add(0x1, 0x2, instance, Count(6));
        const std::string path = Write(builder, std::string("copies-keys-") + std::to_string(&c - cases) + ".package");
        PackFile package;
        Open(package, path);
        FakeItemList list;
        // All rows are selected, so a copy must take the keys given to the copies before it into
        // account. Otherwise every copy would get the same instance.
        for (int row = 0; row < static_cast<int>(c.instances.size()); ++row)
            list.selected.push_back(row);
        package.InsertCopies(list);
        // An entry whose instance was not in the source must be a copy. They are gathered in file
        // order, which also checks the order in which keys are handed out: with 0, 1 and 3 in use
        // the four copies get 2, 4, 5 and 6.
        std::vector<std::uint32_t> copied;
        for (const auto& e : PackageView(path).entries)
            if (std::find(c.instances.begin(), c.instances.end(), e.instance) == c.instances.end())
                copied.push_back(e.instance);
        EXPECT_EQ(copied, c.expected) << c.what;
    }
}

// A command's copies cost what the distinct stored bytes cost: rows that name one block and
// share its decoded bytes are compared with the block once, and the keys of a type and group are
// gathered from the package once, however many rows are copied.
TEST_F(PackCommandsTest, CopiesOfRowsNamingOneBlockCompareItOnceAndGatherTheKeysOnce)
{
    // One block that decodes to 1 MB and is named by 200 entries. Handling each row on its own
    // would compare or decode it 200 times.
    const Bytes block = testsupport::RefPackWriter::Repeating(1u << 20).Block();
    PackageBuilder builder;
    builder.Add(0x42434F4E, 0x7F000001, 1, block);
    for (std::uint32_t i = 2; i <= 200; ++i)
        builder.AddEntryOnly(0x42434F4E, 0x7F000001, i, PackageBuilder::HeaderSize,
                             static_cast<std::uint32_t>(block.size()));
    PackFile package;
    Open(package, Write(builder, "one-block.package"));
    ASSERT_EQ(package.GetRowCount(), 200);
    // The same address, not just equal content: the first and the last row point to one buffer.
    ASSERT_EQ(package.GetItemAt(0)->GetData().data(), package.GetItemAt(199)->GetData().data())
        << "the rows share the block's decoded bytes";
    // The counter belongs to the class and also counts what earlier tests did, so only the
    // difference is checked.
    const std::uint64_t comparedBefore = StoredRanges::Comparisons();
    // These two objects are what is shared between the copies of one command: copies remembers
    // blocks already compared, and keys remembers the instances in use. They are driven directly
    // here so that their counts can be read.
    StoredCopies copies(package);
    CopyInstances keys(package);
    std::vector<std::uint32_t> taken;
    for (int row = 0; row < 200; ++row) {
        const auto copy = copies.Copy(*package.GetItemAt(row));
        EXPECT_TRUE(copy->IsPacked()) << row;
        // Take may give no key at all; 0 then stands in the list and would not match the expected
        // values.
        taken.push_back(keys.Take(*copy).value_or(0));
    }
    EXPECT_LE(StoredRanges::Comparisons() - comparedBefore, 1u);
    EXPECT_EQ(keys.Gathered(), 1u);
    // Instances 1 to 200 are in use, so 200 copies run from 201 to 400, although the keys were
    // read from the package only once.
    EXPECT_EQ(taken.front(), 201u);
    EXPECT_EQ(taken.back(), 400u);
}

TEST_F(PackCommandsTest, ACopyDoesNotTakeTheInstanceOfARowInTheTrashCan)
{
    const std::string path = FiveItems();
    PackFile package;
    Open(package, path);
    FakeItemList list;
    list.selected = {4};
    package.DeleteSelected(list); // 0x1005 leaves the file but may come back
    ASSERT_TRUE(package.GetItemAt(4)->IsTrashed());
    list.selected = {0};
    package.InsertCopies(list);
    // The copy becomes row 5, after the four live rows and the trashed one. The file's own highest
    // instance is 0x1004, so looking at the file alone would give 0x1005.
    EXPECT_EQ(package.GetItemAt(5)->GetInstance(), 0x1006u);
}

// A block of 4 KB that decodes to 1 MB: a 64-byte field, then copies of it.
Bytes MegabyteBlock()
{
    return testsupport::RefPackWriter::Repeating(1u << 20).Block();
}

TEST_F(PackCommandsTest, CopiesStoreTheRowsBlockAsTheFileStoresItNotTheBytesItDecodesTo)
{
    const Bytes block = MegabyteBlock();
    const auto blockSize = static_cast<std::uint32_t>(block.size());
    const auto plain = testsupport::StrictDecode(block);
    // Makes sure that the block really decodes to 1 MB; a smaller result would make the size limit
    // below meaningless.
    ASSERT_TRUE(plain && plain->size() == (1u << 20));
    // Five rows naming the one block, and a row of plain bytes.
    PackageBuilder builder;
    // Five entries name one block, and a sixth item in another group is stored as plain bytes. The
    // mix shows that packed rows stay packed and that plain ones are still copied correctly beside
    // them.
    builder.Add(0x42434F4E, 0x7F000001, 1, block);
    for (std::uint32_t i = 2; i <= 5; ++i)
        builder.AddEntryOnly(0x42434F4E, 0x7F000001, i, PackageBuilder::HeaderSize, blockSize);
    builder.Add(0x42434F4E, 0x7F000002, 1, Count(30));
    struct Case {
        const char* what;
        std::vector<int> rows;
        bool basket;
    } cases[] = {
        {"Insert Copy of one row", {0}, false},
        {"Insert Copy of every row", {0, 1, 2, 3, 4, 5}, false},
        {"Basket Put, then Get into another package", {0, 1, 2, 3, 4, 5}, true},
    };
    for (const Case& c : cases) {
        const std::string path = Write(builder, std::string("copies-") + std::to_string(&c - cases) + ".package");
        // Insert Copy grows the package itself, while the basket writes to a second one. The
        // growth is measured on whichever file receives the copies.
        const std::string target = c.basket ? Write(PackageBuilder().Add(0x1, 0x2, 0x3, Count(10)),
                                                    std::string("into-") + std::to_string(&c - cases) + ".package")
                                            : path;
        const auto before = fs::file_size(target);
        PackFile package;
        Open(package, path);
        FakeItemList list;
        list.selected = c.rows;
        if (c.basket) {
            PackItemBasket basket;
            basket.Put(list, package);
            PackFile into;
            Open(into, target);
            basket.Get(into);
            basket.Flush();
        } else {
            package.InsertCopies(list);
        }
        // Each copy: its block and its index entry, and nothing that grows with what it decodes to.
        const std::size_t copies = c.rows.size();
        // Allows one block and one 24-byte entry for each copy, with 30 bytes to spare. Storing
        // even one copy decoded would add 1 MB where about 4 KB is allowed.
        EXPECT_LE(fs::file_size(target) - before, copies * (blockSize + 24) + 30) << c.what;
        const PackageView view(target);
        std::size_t readBack = 0;
        for (const auto& item : testsupport::ReadBackAll(view)) {
            // Passes over the item the basket's target had from the start.
            if (item.entry.type != 0x42434F4E)
                continue;
            ASSERT_TRUE(item.bytes) << c.what;
            // The group tells the two kinds of item apart: one decodes to the megabyte, the other
            // is the 30 plain bytes.
            EXPECT_TRUE(*item.bytes == (item.entry.group == 0x7F000001 ? *plain : Count(30))) << c.what;
            ++readBack;
        }
        // The package copied into itself also holds its six originals; the basket's target had
        // none of this type. Each original is read back too, so a copy may not damage it.
        EXPECT_EQ(readBack, (c.basket ? 0 : 6) + copies) << c.what;
    }
}

// ---- The current item ----

class PackCurrentItemSave : public PackCommandsTest {
protected:
    // Sets the scene for the save questions: row 2, instance 0x1003, is being edited with its
    // first byte changed, and the user has just chosen row 4. Writing to the data alone does not
    // make the edit pending, so the dirty flag is set as well.
    void SetUp() override
    {
        PackCommandsTest::SetUp();
        path = FiveItems();
        Open(package, path);
        Bind(package, current, 2);
        current.GetMutableData()[0] = 0x77;
        current.SetDirty(true);
        list.selected = {4};
    }
    // The 30 bytes of instance 0x1003 with the edit applied, which is what the file must hold
    // after a save.
    Bytes Edited() const
    {
        Bytes bytes = Count(30, 80);
        bytes[0] = 0x77;
        return bytes;
    }

    std::string path;
    PackFile package;
    PackItemTemp current;
    FakeItemList list;
};

TEST_F(PackCurrentItemSave, YesSavesTheEditAndEmptiesTheCurrentItem)
{
    port.AnswerBox(platform::IDYES);
    // After Yes the call saves and empties the current item but does not load the new selection;
    // that takes the LoadSelection call below. With No the selection is loaded at once, as the
    // next test shows.
    EXPECT_TRUE(current.SelectWithSavePrompt(list));
    EXPECT_EQ(port.Boxes(), (std::vector<testsupport::ShownBox>{
                                {kSaveQuestion, platform::MB_YESNOCANCEL | platform::MB_ICONQUESTION}}));
    EXPECT_EQ(PackageView(path).Stored(2), Edited());
    EXPECT_EQ(current.GetRow(), -1);
    EXPECT_EQ(list.redrawn, (std::vector<int>{4}));
    EXPECT_TRUE(current.LoadSelection(list));
    EXPECT_EQ(current.GetInstance(), 0x1005u);
}

TEST_F(PackCurrentItemSave, NoDropsTheEditAndLoadsTheSelection)
{
    const Bytes before = ReadWholeFile(path);
    port.AnswerBox(platform::IDNO);
    EXPECT_TRUE(current.SelectWithSavePrompt(list));
    EXPECT_EQ(ReadWholeFile(path), before);
    EXPECT_EQ(current.GetInstance(), 0x1005u);
    EXPECT_FALSE(current.IsDirty());
    // The row redrawn is the one being left, since the edit shown for it is gone.
    EXPECT_EQ(list.redrawn, (std::vector<int>{2}));
}

TEST_F(PackCurrentItemSave, CancelOrAClosedQuestionKeepsTheEdit)
{
    const Bytes before = ReadWholeFile(path);
    // A closed question gives 0, which is none of the button values. It has to count as Cancel,
    // because the other two answers would write the edit or throw it away.
    for (const int answer : {platform::IDCANCEL, 0}) {
        port.AnswerBox(answer);
        EXPECT_FALSE(current.SelectWithSavePrompt(list)) << answer;
        EXPECT_TRUE(current.HasPendingEdit()) << answer;
        EXPECT_EQ(current.GetRow(), 2) << answer << ": the selection does not move on";
    }
    EXPECT_EQ(ReadWholeFile(path), before);
}

// The rows move when another row leaves the file or the file grows: the pending edit moves
// with its row and is still saved in place, into its own item.
TEST_F(PackCurrentItemSave, APendingEditIsSavedAfterAnotherRowIsDeletedOrAdded)
{
    // Row 1 stays in the list as trashed, but its entry leaves the file. From then on row 2
    // belongs to entry 1, so a save that took the row number as the entry number would hit the
    // wrong item.
    list.selected = {1};
    package.DeleteSelected(list);
    ASSERT_TRUE(package.GetItemAt(1)->IsTrashed());
    list.selected = {0};
    package.InsertCopies(list);
    ASSERT_EQ(package.GetRowCount(), 6);
    EXPECT_TRUE(current.HasPendingEdit());
    list.selected = {2};
    ASSERT_TRUE(package.SaveCurrentItem(list, current));
    const PackageView view(path);
    // Five entries, less the deleted one, plus the copy.
    ASSERT_EQ(view.entries.size(), 5u);
    EXPECT_EQ(view.entries[1].instance, 0x1003u);
    EXPECT_EQ(view.Stored(1), Edited());
    EXPECT_TRUE(port.Boxes().empty());
}

// The change of an item in the trash can cannot be saved: it is not offered for saving, and
// is dropped only when the user says so.
TEST_F(PackCurrentItemSave, TheCurrentItemOfADeletedRowIsInTheTrashCanToo)
{
    list.selected = {2};
    package.DeleteSelected(list);
    EXPECT_TRUE(current.IsTrashed());
    const Bytes deleted = ReadWholeFile(path);
    // This question asks whether to drop the change, so the answers work the other way round than
    // in the save question: No stays on the item and Yes gives the edit up.
    port.AnswerBox(platform::IDNO);
    EXPECT_FALSE(current.SelectWithSavePrompt(list));
    EXPECT_TRUE(current.HasPendingEdit()) << "No keeps the change";
    port.AnswerBox(platform::IDYES);
    EXPECT_TRUE(current.SelectWithSavePrompt(list));
    EXPECT_FALSE(current.IsDirty()) << "Yes drops it";
    const testsupport::ShownBox dropQuestion{"The item is in the trash can, so its change cannot be saved.\r\n\r\nDrop the change? "
                                "No keeps it: restore the item (Item \"Restore\") to save it.",
                                platform::MB_YESNO | platform::MB_ICONWARNING};
    EXPECT_EQ(port.Boxes(), (std::vector<testsupport::ShownBox>{dropQuestion, dropQuestion}));
    // Neither answer writes anything. The item has no entry in the file that a save could go to.
    EXPECT_EQ(ReadWholeFile(path), deleted);
}

// Another program cuts the file short, or leaves something that is no package: each Save
// is refused with why and that nothing was written, every time, the edit stays, and once the
// file is whole again the edit is saved into it.
TEST_F(PackCurrentItemSave, EverySaveRefusedBecauseTheFileNoLongerReadsSaysNothingWasWritten)
{
    const Bytes whole = ReadWholeFile(path);
    // Each cut breaks another check. 150 bytes end inside the data while the header places the
    // index at 246. 40 bytes are less than the 96-byte header. The last one is long enough but
    // does not begin as a package does.
    const struct {
        const char* what;
        Bytes bytes;
        int reason;
    } cuts[] = {
        {"cut inside the data", Bytes(whole.begin(), whole.begin() + 150), IDS_INDEX_SIZE_MISMATCH},
        {"cut inside the header", Bytes(whole.begin(), whole.begin() + 40), IDS_FILE_TOO_TINY},
        {"no package", Bytes(200, 'x'), IDS_WRONG_IDENTIFIER},
    };
    for (const auto& cut : cuts) {
        Rewrite(path, cut.bytes);
        // Several attempts in a row, because a first refusal must not change what the package
        // remembers of the file and so give the next one another message or let it through.
        for (const int attempt : {1, 2, 3}) {
            // Receives this attempt's boxes alone. port gets none of them, which is why it is
            // still empty at the end of the test.
            ScriptedInteraction boxes;
            EXPECT_FALSE(package.SaveCurrentItem(list, current)) << cut.what << ", save " << attempt;
            EXPECT_EQ(boxes.Boxes(),
                      (std::vector<testsupport::ShownBox>{
                          {CUtil::LoadFormat(cut.reason, path) + "\r\n\r\nNothing was written.", platform::MB_ICONERROR}}))
                << cut.what << ", save " << attempt;
            EXPECT_EQ(ReadWholeFile(path), cut.bytes) << cut.what << ", save " << attempt;
            EXPECT_TRUE(current.HasPendingEdit()) << cut.what << ", save " << attempt;
        }
    }

    Rewrite(path, whole);
    EXPECT_TRUE(package.SaveCurrentItem(list, current));
    const PackageView view(path);
    ASSERT_EQ(view.entries.size(), 5u);
    const PackageView before(whole);
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(view.entries[i].instance, 0x1001u + i) << i;
        // Only the edited item differs from the file as it was; the refused attempts left no trace
        // in the others.
        EXPECT_EQ(view.Stored(i), i == 2 ? Edited() : before.Stored(i)) << i;
    }
    EXPECT_TRUE(port.Boxes().empty());
}

// One Delete of many rows that meets a refusal tells it once, with how many rows stay.
TEST_F(PackCommandsTest, ADeleteOfManyRowsTellsItsRefusalOnceWithHowManyRowsStay)
{
    const std::string indexChanged =
        "Exception: File can't be saved because index has been changed by other process and is no longer valid.";
    // The last two entries become 0x1005 at 156 and 0x1004 at 206, whereas rows 3 and 4 were read
    // with 0x1004 at 156 and 0x1005 at 196. The first three items keep their place and can still
    // be deleted.
    PackageBuilder swapped; // the last two items change places
    for (const std::uint32_t i : {0u, 1u, 2u, 4u, 3u})
        swapped.Add(0x42434F4E, 0x7F000001, 0x1001 + i, Count(10 * (i + 1), static_cast<std::uint8_t>(i * 40)));
    // told is left empty for the shortened file, because that message holds the path, which is
    // known only inside the loop. left is empty there too and stands for a file that must stay
    // byte for byte as it was.
    const struct {
        const char* what;
        std::function<void(const std::string&)> change;
        std::vector<int> selected;
        std::string told;
        std::vector<std::uint32_t> left; // the instances in the file afterwards
    } cases[] = {
        {"two of five rows no longer match their entries",
         [&](const std::string& path) { Rewrite(path, swapped); },
         {0, 1, 2, 3, 4},
         indexChanged + "\r\n\r\n2 of the 5 selected rows were not deleted: their items stay in the file as they were.",
         {0x1005, 0x1004}},
        {"one of two rows no longer matches its entry",
         [&](const std::string& path) { Rewrite(path, swapped); },
         {2, 3},
         indexChanged + "\r\n\r\n1 of the 2 selected rows was not deleted: its item stays in the file as it was.",
         {0x1001, 0x1002, 0x1005, 0x1004}},
        {"the file cut short",
         [&](const std::string& path) {
             const Bytes whole = ReadWholeFile(path);
             Rewrite(path, Bytes(whole.begin(), whole.begin() + 150));
         },
         {0, 2, 4},
         "",
         {}},
        {"one row refused says, as many rows do, that nothing was written",
         [&](const std::string& path) { Rewrite(path, swapped); },
         {4},
         indexChanged + "\r\n\r\nNothing was written.",
         {0x1001, 0x1002, 0x1003, 0x1005, 0x1004}},
    };
    for (const auto& c : cases) {
        const std::string path = FiveItems();
        PackFile package;
        Open(package, path);
        c.change(path);
        const Bytes theirs = ReadWholeFile(path);
        FakeItemList list;
        list.selected = c.selected;
        ScriptedInteraction boxes;
        package.DeleteSelected(list);
        // Three parts in one box: why the file cannot be read, that nothing was written, and how
        // many rows stay. When some rows were deleted before the refusal, the middle part must not
        // appear.
        const std::string told =
            c.told.empty() ? CUtil::LoadFormat(IDS_INDEX_SIZE_MISMATCH, path) +
                                 "\r\n\r\nNothing was written.\r\n\r\n3 of the 3 selected rows were not deleted: their "
                                 "items stay in the file as they were."
                           : c.told;
        EXPECT_EQ(boxes.Boxes(), (std::vector<testsupport::ShownBox>{{told, platform::MB_ICONERROR}})) << c.what;
        // All selected rows are redrawn, those refused as well, since their display may have
        // changed when the file was read again.
        EXPECT_EQ(list.redrawn, c.selected) << c.what;
        if (c.left.empty()) {
            EXPECT_EQ(ReadWholeFile(path), theirs) << c.what;
            continue;
        }
        // What stays is the other program's items as it left them, byte for byte.
        const PackageView view(path);
        const PackageView before(theirs);
        ASSERT_EQ(view.entries.size(), c.left.size()) << c.what;
        for (std::size_t i = 0; i < c.left.size(); ++i) {
            EXPECT_EQ(view.entries[i].instance, c.left[i]) << c.what << ": entry " << i;
            // Looked up by instance, because the entries move up when others before them are
            // deleted.
            const auto kept = std::find_if(before.entries.begin(), before.entries.end(),
                                           [&](const auto& e) { return e.instance == c.left[i]; });
            ASSERT_NE(kept, before.entries.end()) << c.what;
            EXPECT_EQ(view.Stored(i), before.Stored(static_cast<std::size_t>(kept - before.entries.begin())))
                << c.what << ": entry " << i;
        }
        for (const int row : c.selected) {
            // A row is in the trash can exactly when its item has left the file, so list and file
            // agree after a partial delete.
            const bool stays = std::count(c.left.begin(), c.left.end(), package.GetItemAt(row)->GetInstance()) > 0;
            EXPECT_EQ(package.GetItemAt(row)->IsTrashed(), !stays) << c.what << ": row " << row;
        }
    }
}

// After another program cut the file short, each command over many rows says once, every
// time it is given, why nothing was written and how many rows it left.
TEST_F(PackCommandsTest, EachRowCommandIntoAFileCutShortTellsOnceEveryTime)
{
    const struct {
        const char* what;
        std::function<void(PackFile&, FakeItemList&)> run;
        std::string left;
    } commands[] = {
        {"delete", [](PackFile& p, FakeItemList& l) { p.DeleteSelected(l); },
         "2 of the 2 selected rows were not deleted: their items stay in the file as they were."},
        {"restore", [](PackFile& p, FakeItemList& l) { p.RestoreSelected(l); },
         "2 of the 2 selected rows were not restored: their items stay in the trash can."},
        {"insert copy", [](PackFile& p, FakeItemList& l) { p.InsertCopies(l); },
         "2 of the 2 selected rows were not copied."},
    };
    for (const auto& command : commands) {
        const std::string path = FiveItems();
        PackFile package;
        Open(package, path);
        FakeItemList list;
        // Done for each command, so that all of them start from the same state: rows 1 and 3 in
        // the trash can, and a file of 186 bytes of header and data plus three entries.
        list.selected = {1, 3};
        package.DeleteSelected(list); // the restore has rows in the trash can
        const Bytes whole = ReadWholeFile(path);
        // 150 bytes end inside the data, before the index that the header still announces at 186.
        const Bytes cut(whole.begin(), whole.begin() + 150);
        Rewrite(path, cut);
        // Restore needs the two trashed rows; the other commands would pass over those and are
        // given live rows instead.
        if (command.what != std::string("restore"))
            list.selected = {0, 2};
        const std::string told = CUtil::LoadFormat(IDS_INDEX_SIZE_MISMATCH, path) +
                                 "\r\n\r\nNothing was written.\r\n\r\n" + command.left;
        // The second attempt must tell the same as the first. A package that took over the
        // shortened file after the first refusal would react differently.
        for (const int attempt : {1, 2}) {
            ScriptedInteraction boxes;
            command.run(package, list);
            EXPECT_EQ(boxes.Boxes(), (std::vector<testsupport::ShownBox>{{told, platform::MB_ICONERROR}}))
                << command.what << ", attempt " << attempt;
            EXPECT_EQ(ReadWholeFile(path), cut) << command.what << ", attempt " << attempt;
            // Still the five rows from the start: the refused copy added none.
            EXPECT_EQ(package.GetRowCount(), 5) << command.what << ", attempt " << attempt;
        }
    }
}

TEST_F(PackCurrentItemSave, AFailedSaveKeepsTheEdit)
{
    const Bytes before = ReadWholeFile(path);
    // The user wants to save, but the disk refuses. The edit must then survive, as it exists
    // nowhere else.
    port.AnswerBox(platform::IDYES);
    PackageRewriter::SetFaultHookForTests([](std::uint64_t) { return false; });
    EXPECT_FALSE(current.SelectWithSavePrompt(list));
    PackageRewriter::SetFaultHookForTests({});
    EXPECT_EQ(ReadWholeFile(path), before);
    ASSERT_EQ(port.Boxes().size(), 2u) << "the question, then why the save failed";
    EXPECT_EQ(port.Boxes()[1].type, platform::MB_ICONERROR);
    EXPECT_TRUE(current.HasPendingEdit());
    EXPECT_EQ(current.GetData()[0], 0x77);

    // It can be saved once the disk takes it.
    EXPECT_TRUE(package.SaveCurrentItem(list, current));
    EXPECT_EQ(PackageView(path).Stored(2), Edited());
}

// Before the file is rewritten for something else, the edit stays the current item's: Yes
// saves it, No leaves it pending, Cancel or a closed box (and a failed save) stop the rewrite.
TEST_F(PackCurrentItemSave, BeforeAnotherRewriteTheEditIsOfferedAndStaysCurrent)
{
    const Bytes before = ReadWholeFile(path);
    // goOn is the expected result, whether the caller may rewrite the file; saved tells whether
    // the edit has reached the file by then.
    struct Case {
        int answer;
        bool goOn;
        bool saved;
    };
    // Yes comes last because it clears the pending edit. The three answers before it leave the
    // edit as it was, so one edit serves all four cases.
    for (const Case c : {Case{platform::IDCANCEL, false, false}, Case{0, false, false}, Case{platform::IDNO, true, false},
                         Case{platform::IDYES, true, true}}) {
        port.AnswerBox(c.answer);
        EXPECT_EQ(current.OfferSaveBeforeRewrite(list), c.goOn) << c.answer;
        // Unlike SelectWithSavePrompt, this call keeps the item on its row whatever the answer,
        // even after a successful save.
        EXPECT_EQ(current.GetRow(), 2) << c.answer;
        EXPECT_EQ(current.GetData()[0], 0x77) << c.answer;
        EXPECT_EQ(current.IsDirty(), !c.saved) << c.answer;
        if (!c.saved) {
            EXPECT_EQ(ReadWholeFile(path), before) << c.answer;
        }
    }
    EXPECT_EQ(PackageView(path).Stored(2), Edited());
    EXPECT_EQ(port.Boxes(), std::vector<testsupport::ShownBox>(
                                4, {kSaveQuestion, platform::MB_YESNOCANCEL | platform::MB_ICONQUESTION}));
    // Nothing pending: nothing asked, and the rewrite goes on.
    EXPECT_TRUE(current.OfferSaveBeforeRewrite(list));
    EXPECT_EQ(port.Boxes().size(), 4u);

    // A new edit on top of the saved one, for the case where the user agrees but the write fails.
    current.GetMutableData()[0] = 0x78;
    current.SetDirty(true);
    const Bytes saved = ReadWholeFile(path);
    port.AnswerBox(platform::IDYES);
    PackageRewriter::SetFaultHookForTests([](std::uint64_t) { return false; });
    EXPECT_FALSE(current.OfferSaveBeforeRewrite(list)) << "a failed save stops the rewrite";
    PackageRewriter::SetFaultHookForTests({});
    EXPECT_EQ(ReadWholeFile(path), saved);
    EXPECT_TRUE(current.HasPendingEdit());
}

TEST_F(PackCurrentItemSave, AnUnchangedOrTrashedItemIsNotSavedOrOffered)
{
    const Bytes before = ReadWholeFile(path);
    // Without the dirty flag there is nothing to save, and the call returns false without a box.
    // The result therefore does not tell a failed write from a save that was not needed.
    current.SetDirty(false);
    EXPECT_FALSE(package.SaveCurrentItem(list, current));
    EXPECT_TRUE(current.SelectWithSavePrompt(list)) << "no question: the selection loads";
    EXPECT_EQ(current.GetInstance(), 0x1005u);

    // Loaded afresh because the selection above replaced the current item. The flag is then set by
    // hand on the item alone, so here the item's own flag is what stops the save, not the state of
    // its row.
    ASSERT_TRUE(current.LoadRow(2));
    current.SetDirty(true);
    current.SetTrashed(true);
    EXPECT_FALSE(package.SaveCurrentItem(list, current));
    EXPECT_EQ(ReadWholeFile(path), before);
    EXPECT_TRUE(port.Boxes().empty());
}

} // namespace

// After another program made one item longer, every writer of the Item menu keeps that item
// as the other program left it, and the rows end drawn as the file holds them: offset, size,
// compressed flag and the bytes a choice of the row shows.
TEST_F(PackCommandsTest, AfterEveryWriteEachRowIsDrawnAsTheFileHoldsIt)
{
    const Bytes theirs = Count(40, 7); // the third item, 10 bytes longer
    // Each writer works on rows read before the other program's change. The last one is refused
    // partway: row 1 is already gone, row 2 is the changed item, and row 3 is not tried any more
    // although nobody changed it.
    const struct {
        const char* what;
        std::function<void(PackFile&, PackItemTemp&, FakeItemList&)> write;
    } writers[] = {
        {"Delete", [](PackFile& p, PackItemTemp&, FakeItemList& list) {
             list.selected = {1};
             p.DeleteSelected(list);
         }},
        {"Delete and Restore", [](PackFile& p, PackItemTemp&, FakeItemList& list) {
             list.selected = {1};
             p.DeleteSelected(list);
             p.RestoreSelected(list);
         }},
        {"Insert Copy", [](PackFile& p, PackItemTemp&, FakeItemList& list) {
             list.selected = {0, 1};
             p.InsertCopies(list);
         }},
        {"Item Save", [](PackFile& p, PackItemTemp& current, FakeItemList& list) {
             Bind(p, current, 1);
             current.GetMutableData()[0] = 0x77;
             current.SetDirty(true);
             list.selected = {1};
             EXPECT_TRUE(p.SaveCurrentItem(list, current));
         }},
        {"a Delete of three rows refused at the changed one", [](PackFile& p, PackItemTemp&, FakeItemList& list) {
             list.selected = {1, 2, 3};
             p.DeleteSelected(list);
             EXPECT_TRUE(p.GetItemAt(1)->IsTrashed());
             EXPECT_FALSE(p.GetItemAt(2)->IsTrashed()) << "the refusal stays where it was";
             EXPECT_FALSE(p.GetItemAt(3)->IsTrashed());
         }},
    };
    for (const auto& w : writers) {
        const std::string path = FiveItems();
        PackFile package;
        Open(package, path);
        // The third item grows from 30 to 40 bytes, so the two after it move from 156 and 196 to
        // 166 and 206. The rows still hold the old offsets until a command reads the file again.
        TheyChange(path, 2, theirs);
        PackItemTemp current;
        FakeItemList list;
        w.write(package, current, list);

        const PackageView view(path);
        int live = 0;
        for (int row = 0; row < package.GetRowCount(); ++row) {
            const PackItem& item = *package.GetItemAt(row);
            if (item.IsTrashed())
                continue;
            ++live;
            // Rows and entries are matched by key, since a trashed row or a moved entry makes
            // their positions differ.
            const auto entry = std::find_if(view.entries.begin(), view.entries.end(), [&](const auto& e) {
                return e.instance == item.GetInstance() && e.group == item.GetGroup();
            });
            ASSERT_NE(entry, view.entries.end()) << w.what << ": row " << row;
            EXPECT_EQ(item.GetOffset(), entry->offset) << w.what << ": row " << row;
            EXPECT_EQ(item.GetStoredSize(), entry->size) << w.what << ": row " << row;
            // The items are stored plain, so the full size and the stored size must both equal the
            // size in the entry.
            EXPECT_EQ(item.GetSize(), entry->size) << w.what << ": row " << row;
            EXPECT_FALSE(item.IsCompressed()) << w.what << ": row " << row;
            EXPECT_EQ(Bytes(item.GetData().begin(), item.GetData().end()), view.Stored(*entry))
                << w.what << ": row " << row;
        }
        // With each live row found in the file, equal counts also rule out an entry that has no
        // row.
        EXPECT_EQ(static_cast<std::size_t>(live), view.entries.size()) << w.what;
        const auto changed = std::find_if(view.entries.begin(), view.entries.end(),
                                          [](const auto& e) { return e.instance == 0x1003; });
        ASSERT_NE(changed, view.entries.end()) << w.what;
        EXPECT_EQ(view.Stored(*changed), theirs) << w.what << ": the other program's item is kept";
        // Choosing the changed row shows the file's bytes.
        for (int row = 0; row < package.GetRowCount(); ++row)
            if (package.GetItemAt(row)->GetInstance() == 0x1003 && !package.GetItemAt(row)->IsTrashed()) {
                // Bind gives the package the address of this local object, so the package is told
                // to forget it before the object ends.
                PackItemTemp chosen;
                Bind(package, chosen, row);
                EXPECT_EQ(Bytes(chosen.GetData().begin(), chosen.GetData().end()), theirs) << w.what;
                package.SetCurrentItem(nullptr);
            }
        package.SetCurrentItem(nullptr);
    }
}

// A copy is of the item as the file holds it now, never of bytes another program replaced
// since the row was read; the row shows the file's bytes too.
// A Delete removes an item only as it was read: bytes another program wrote under its entry,
// even to the same length, are refused as a changed index is, and the row then shows them; the
// next Delete removes them, and Restore brings back theirs, not the bytes read before.
TEST_F(PackCommandsTest, ADeleteOfARowAnotherProgramChangedInPlaceIsRefusedAndTheNextKeepsTheirBytes)
{
    const std::string indexChanged =
        "Exception: File can't be saved because index has been changed by other process and is no longer valid.";
    // With the length unchanged, the index is the same as before, byte for byte. Only a comparison
    // of the item's own bytes can show that it is no longer what the user saw.
    const Bytes theirs = Count(20, 5); // the second item, changed in place to the same length
    const std::string path = FiveItems();
    PackFile package;
    Open(package, path);
    TheyChange(path, 1, theirs);
    const Bytes changedFile = ReadWholeFile(path);
    FakeItemList list;
    list.selected = {1};

    package.DeleteSelected(list);
    ASSERT_EQ(port.Boxes().size(), 1u);
    // The message is the same as for a changed index, although the index did not change here.
    EXPECT_EQ(port.Boxes()[0].text, indexChanged + "\r\n\r\nNothing was written.");
    EXPECT_EQ(ReadWholeFile(path), changedFile) << "a refused Delete writes nothing";
    const PackItem& row = *package.GetItemAt(1);
    EXPECT_FALSE(row.IsTrashed());
    EXPECT_EQ(Bytes(row.GetData().begin(), row.GetData().end()), theirs) << "the row shows the file's bytes";

    package.DeleteSelected(list);
    EXPECT_EQ(port.Boxes().size(), 1u);
    EXPECT_TRUE(package.GetItemAt(1)->IsTrashed());
    package.RestoreSelected(list);
    const PackageView view(path);
    const auto restored = std::find_if(view.entries.begin(), view.entries.end(),
                                       [](const auto& e) { return e.instance == 0x1002; });
    ASSERT_NE(restored, view.entries.end());
    // The trash can must have taken the bytes from the updated row. The bytes first read were
    // replaced by the other program and are not in the file any more.
    EXPECT_EQ(view.Stored(*restored), theirs) << "Restore brings back the bytes the Delete removed";
}

// Two rows deleted; another program puts its own item back under the key of the second; both
// restored in one command. The first comes back; the second is refused rather than appended
// beside theirs, though the first restore's own write read the file with theirs in it.
TEST_F(PackCommandsTest, ARestoreOfManyRowsNeverAppendsBesideAKeyAnotherProgramPutBack)
{
    const std::string path = FiveItems();
    PackFile package;
    Open(package, path);
    FakeItemList list;
    list.selected = {1, 2};
    package.DeleteSelected(list);
    ASSERT_TRUE(package.GetItemAt(1)->IsTrashed());
    ASSERT_TRUE(package.GetItemAt(2)->IsTrashed());
    const Bytes theirs = Count(44, 0x77);
    // The file after the delete: 0x1001, 0x1004 and 0x1005. The other program keeps these three
    // and adds its own item under 0x1003, the key of trashed row 2.
    const PackageView ours(path);
    PackageBuilder other;
    for (const auto& e : ours.entries)
        other.Add(e.type, e.group, e.instance, ours.Stored(e));
    other.Add(0x42434F4E, 0x7F000001, 0x1003, theirs);
    Rewrite(path, other);

    ScriptedInteraction boxes;
    package.RestoreSelected(list);
    const PackageView after(path);
    // Lists rather than single values, so that an item appended beside another with the same key
    // would show as a second element.
    std::vector<Bytes> ofBravo, ofCharlie;
    for (const auto& e : after.entries) {
        if (e.instance == 0x1002)
            ofBravo.push_back(after.Stored(e));
        if (e.instance == 0x1003)
            ofCharlie.push_back(after.Stored(e));
    }
    EXPECT_EQ(ofBravo, std::vector<Bytes>{Count(20, 40)}) << "the first row is restored";
    EXPECT_EQ(ofCharlie, std::vector<Bytes>{theirs}) << "theirs stands alone";
    EXPECT_FALSE(package.GetItemAt(1)->IsTrashed());
    EXPECT_TRUE(package.GetItemAt(2)->IsTrashed());
    // One box for the whole command. It tells why a row was refused and counts only that row,
    // since the other one was restored.
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text,
              "Exception: File can't be saved because index has been changed by other process and is no longer "
              "valid.\r\n\r\n1 of the 2 selected rows was not restored: its item stays in the trash can.");
}

TEST_F(PackCommandsTest, ACopyOfARowAnotherProgramChangedIsOfTheFilesBytes)
{
    const Bytes theirs = Count(20, 5); // the second item, changed in place
    const Bytes longer = Count(35, 9); // the second item, made longer
    // The first change keeps the length, so only the bytes differ; the second makes the item 35
    // bytes long and moves everything after it. The copy must be right in both cases.
    for (const Bytes& changed : {theirs, longer}) {
        const std::string path = FiveItems();
        PackFile package;
        Open(package, path);
        TheyChange(path, 1, changed);
        FakeItemList list;
        list.selected = {1};
        ScriptedInteraction boxes;
        package.InsertCopies(list);
        // The user was shown other bytes than those copied, and is told.
        EXPECT_EQ(boxes.Boxes(), (std::vector<testsupport::ShownBox>{
                                     {"Another program had changed 1 of the copied items in " + path +
                                          " since they were shown: the copies hold them as the file held them.",
                                      platform::MB_ICONINFORMATION}}));
        const PackageView view(path);
        ASSERT_EQ(view.entries.size(), 6u);
        // The copy gets the next instance above 0x1005 and the last entry, with the original five
        // entries before it.
        EXPECT_EQ(view.entries[5].instance, 0x1006u);
        EXPECT_EQ(view.Stored(5), changed) << "the copy is of the file's bytes";
        EXPECT_EQ(view.Stored(1), changed) << "the other program's item stays";
        const PackItem& row = *package.GetItemAt(1);
        EXPECT_EQ(Bytes(row.GetData().begin(), row.GetData().end()), changed);
        // The source row takes over the entry's place and size as well as its bytes, so what the
        // list shows agrees with the file after the copy.
        EXPECT_EQ(row.GetOffset(), view.entries[1].offset);
        EXPECT_EQ(row.GetStoredSize(), view.entries[1].size);
    }
}
