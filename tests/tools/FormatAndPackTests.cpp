// The Tool menu's "Format BHAV" and "Packer": packages read whole, changed, and written whole
// to the file the user names, their CLST composed into the same write.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/util/CUtilNumber.h"
#include "core/writing/PackFile.h"
#include "core/package/PackItem.h"
#include "core/format/RefPackEncoder.h"
#include "platform/HandleRegistry.h"
#include "platform/MessageBox.h"
#include "platform/ModuleIds.h"
#include "platform/WindowRegistry.h"
#include "platform/WindowMessages.h"
#include "platform/WindowIds.h"
#include "core/util/StoredDigest.h"
#include "tests/support/ClstBytes.h"
#include "tests/support/Corpus.h"
#include "tests/support/NestedStreamPackage.h"
#include "tests/support/NestedTreePackage.h"
#include "tests/support/PackageBuilder.h"
#include "tests/support/PackageView.h"
#include "tests/support/RecordingTarget.h"
#include "tests/support/RefPackWriter.h"
#include "tests/support/ScriptedInteraction.h"
#include "tests/support/SmallDisk.h"
#include "tests/support/StrictReadBack.h"
#include "tests/support/TestBytes.h"
#include "tests/tools/FolderToolTest.h"
#include "tools/PackFileHelper.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;
using testsupport::PackageBuilder;

// Each type id spells four ASCII characters, first one in the high byte: 0x53, 0x54, 0x52, 0x23 is
// STR#. kGroup is the group of the items the tests build by hand; ItemBytes takes it as its
// default and StoredBytes looks nowhere else, so an item put in another group is found only
// through ItemBytes with that group given.
constexpr std::uint32_t kBHAV = 0x42484156, kSTR = 0x53545223, kOBJD = 0x4F424A44, kGroup = 0x7F000001;

// A tree of the format with three instructions; a 0x8009 tree carries lastHeaderByte as the
// 77th header byte. Formats 0x8005 and 0x8006 have 21-byte instructions, the others 23.
Bytes Tree(std::uint16_t format, std::uint8_t lastHeaderByte = 0)
{
    // The sizes that later checks count on come from here: a 0x8007 or 0x8008 tree is 76 + 3 * 23
    // = 145 bytes, a 0x8009 tree 77 + 69 = 146, a 0x8005 tree 76 + 3 * 21 = 139. Bytes not set
    // below stay zero.
    Bytes b(format == 0x8009 ? 77 : 76, 0);
    // The number is written in decimal, so 0x8007 gives "Tree 32775". Those 10 characters stay
    // well short of byte 64, where the format starts. A conversion does not touch the name, so it
    // still tells which format a tree was built in.
    const std::string name = "Tree " + std::to_string(format);
    std::copy(name.begin(), name.end(), b.begin());
    // Low byte first: 0x8007 is stored as 07 80. The checks put it back together as b[64] | b[65]
    // << 8, where the shift is done before the or.
    b[64] = static_cast<std::uint8_t>(format);
    b[65] = static_cast<std::uint8_t>(format >> 8);
    // Must agree with the number of records the loop below appends.
    b[66] = 3;
    b[69] = 2; // arguments
    b[70] = 1; // locals
    b[72] = 0x78;
    // Byte 76 exists only in the 77-byte header. For the other formats this write would fall past
    // the end of the vector, so lastHeaderByte is ignored for them.
    if (format == 0x8009)
        b[76] = lastHeaderByte;
    const std::size_t record = format == 0x8005 || format == 0x8006 ? 21 : 23;
    // The three records differ from one another in byte 0 (2, 3, 4), in byte 2 (1, 2, 0xFD) and in
    // their tails, so a conversion that swapped, repeated or shifted a record would not compare
    // equal.
    for (std::uint8_t i = 0; i < 3; ++i) {
        Bytes r(record, 0);
        r[0] = static_cast<std::uint8_t>(0x02 + i);
        r[2] = i == 2 ? 0xFD : static_cast<std::uint8_t>(i + 1);
        r[4] = 0xFC;
        // Neighbouring bytes differ by 3 and neighbouring records by 1: record 0 runs 21, 24, 27
        // and so on, and the last byte of record 2 in a 23-byte layout is 22 * 3 + 2 = 68. No
        // value overflows a byte, and a single lost or added byte shows.
        for (std::size_t k = 7; k < record; ++k)
            r[k] = static_cast<std::uint8_t>(k * 3 + i);
        b.insert(b.end(), r.begin(), r.end());
    }
    return b;
}

// Text that compresses well.
Bytes Repeated(std::size_t size, char seed)
{
    Bytes b(size);
    // Seven values over and over: seed 'a' gives abcdefgabcdefg and so on. With a period that
    // short nearly everything after the first seven bytes can be coded as a copy of what came
    // before.
    for (std::size_t i = 0; i < size; ++i)
        b[i] = static_cast<std::uint8_t>(seed + (i % 7));
    return b;
}

// Every item of the file as the program reads it (decompressed), in index order.
std::vector<std::pair<std::uint32_t, Bytes>> Items(const std::string& path)
{
    PackFile package;
    package.DisableProgress();
    std::vector<std::pair<std::uint32_t, Bytes>> items;
    // A package that does not open gives an empty list and no failure of its own. A caller that
    // compares two lists must make sure by other means that the file opened, or two failures would
    // look equal.
    if (!package.OpenPackage(path, false))
        return items;
    const int rows = package.LoadAllItems(0, 0, 0, 0, false);
    EXPECT_TRUE(package.IsLoadComplete()) << path;
    for (int row = 0; row < rows; ++row) {
        const PackItem* item = package.GetItemAt(row);
        // The bytes are copied because the package, and the items it hands out, end with this
        // function. Only the instance is kept with them, so a caller that needs an item's type has
        // to read the package itself.
        items.emplace_back(item->GetInstance(), Bytes(item->GetData().begin(), item->GetData().end()));
    }
    return items;
}

Bytes ItemBytes(const std::string& path, std::uint32_t type, std::uint32_t instance, std::uint32_t group = kGroup)
{
    // A new PackFile for each call, so the answer is what the file holds at that moment and not
    // what an earlier read left in memory.
    PackFile package;
    package.DisableProgress();
    if (!package.OpenPackage(path, false))
        return {};
    // An empty result can mean that the file did not open, that no item has this key, or that the
    // item has no bytes. Tests that index into the result assert its size first.
    const auto item = package.FindItem(0, type, group, instance);
    return item ? Bytes(item->GetData().begin(), item->GetData().end()) : Bytes();
}

// An item's bytes as the file stores them.
Bytes StoredBytes(const std::string& path, std::uint32_t type, std::uint32_t instance)
{
    // The same look-up as ItemBytes, but with unpacking turned off before the package is opened,
    // so a compressed item comes back as its compressed block. Comparing the result's size with
    // the plain size tells which way the file stores an item.
    PackFile package;
    package.DisableProgress();
    package.DisableUnpack();
    if (!package.OpenPackage(path, false))
        return {};
    const auto item = package.FindItem(0, type, kGroup, instance);
    return item ? Bytes(item->GetData().begin(), item->GetData().end()) : Bytes();
}

// A stream that decodes to 14 MB: plain, then its last byte repeated. Two of them fill what
// a tool's rows hold decoded; the next is kept as the file stores it.
Bytes Bloated(const Bytes& plain)
{
    // 13600 copies of 1028 bytes add 13,980,800 bytes to plain. Two such items make about 28
    // million, below the 32 MB that the tool's refusal names, and a third brings them to about 42
    // million, above it. Tests that change this count must keep both sides of that line.
    return testsupport::BloatedBlock(plain, 13600);
}

// The fixture for Format BHAV. Tests that only need a source and a target go through Convert;
// those that expect no second file question, or that change the source between the two, script
// their own interaction.
class FormatBhavTest : public testsupport::FolderToolTest {
protected:
    // Converts source to the format into target, through the tool as the user runs it.
    std::vector<testsupport::ShownBox> Convert(std::uint32_t format, const std::string& source,
                                               const std::string& target)
    {
        // Answers are used in the order they are queued, and the tool asks for the package to read
        // before the one to write. The interaction lasts for this one call, so no answer is left
        // over for the next conversion.
        testsupport::ScriptedInteraction port;
        port.AnswerFile(source);
        port.AnswerFile(target);
        // The function stands in for the dialog that asks for the format. An optional with no
        // value is what a cancelled dialog gives.
        PackFileHelper::FormatBhavTool([format] { return std::optional<std::uint32_t>(format); });
        return port.Boxes();
    }
};

// Three formats give six ordered pairs. Each source is converted there and back, so a change that
// is wrong in one direction only still shows, and a text item goes along to prove that other types
// pass through unchanged.
TEST_F(FormatBhavTest, EveryPairOfFormatsConvertsAndComesBackByteForByte)
{
    const std::uint16_t formats[] = {0x8007, 0x8008, 0x8009};
    for (const std::uint16_t from : formats) {
        for (const std::uint16_t to : formats) {
            if (from == to)
                continue;
            // The tag is in decimal, for example 32775-32777, and gives each pair files of its own
            // in the folder.
            const std::string tag = std::to_string(from) + "-" + std::to_string(to);
            const Bytes original = Tree(from);
            const std::string source = Write("pairs/" + tag + ".package",
                                             PackageBuilder().Add(kBHAV, kGroup, 0x1000, original).Add(kSTR, kGroup, 1, Repeated(40, 'a')));
            const std::string there = Path("pairs/" + tag + "-there.package");
            const std::string back = Path("pairs/" + tag + "-back.package");
            EXPECT_EQ(Convert(to, source, there),
                      (std::vector<testsupport::ShownBox>{
                          {"Found 1 BHAV.\r\n\r\nFixed: 1\r\nSame format: 0\r\n8000 ~ 8006 format: 0", platform::MB_OK}}))
                << tag;
            const Bytes converted = ItemBytes(there, kBHAV, 0x1000);
            // The two comparisons count as 0 or 1: into 0x8009 the tree grows from 145 to 146
            // bytes, out of it it shrinks from 146 to 145, and between 0x8007 and 0x8008 it stays
            // at 145. This is an ASSERT because the lines below index into the bytes, which would
            // be empty had the item not been found.
            ASSERT_EQ(converted.size(), original.size() + (to == 0x8009) - (from == 0x8009)) << tag;
            EXPECT_EQ(converted[64] | converted[65] << 8, to) << tag;
            const std::size_t header = to == 0x8009 ? 77 : 76;
            // Each side skips its own header length, so the 69 bytes of instructions are compared
            // even when they start one byte further on in one of the two.
            EXPECT_TRUE(std::equal(converted.begin() + header, converted.end(),
                                   original.begin() + (from == 0x8009 ? 77 : 76)))
                << tag << ": the instructions stay as they are";
            // A tree that enters 0x8009 gains a byte the older layout has no value for, and it is
            // written as 0.
            if (to == 0x8009) {
                EXPECT_EQ(converted[76], 0) << tag;
            }
            EXPECT_EQ(ItemBytes(there, kSTR, 1), Repeated(40, 'a')) << tag;

            // The way back is exact for trees that start in 0x8009 only because Tree leaves their
            // last header byte at 0: the byte is dropped on the way there and comes back as 0. The
            // next test covers a byte that is not 0.
            Convert(from, there, back);
            EXPECT_EQ(ItemBytes(back, kBHAV, 0x1000), original) << tag;
        }
    }
}

// A header byte other than 0 has no place in the 76-byte header, so this conversion loses it for
// good. The test pins that loss, and that nothing else changes with it.
TEST_F(FormatBhavTest, LeavingFormat8009DropsItsLastHeaderByte)
{
    const Bytes original = Tree(0x8009, 0xAB);
    const std::string source = Write("last.package", PackageBuilder().Add(kBHAV, kGroup, 0x1000, original));
    Convert(0x8007, source, Path("last-8007.package"));
    const Bytes converted = ItemBytes(Path("last-8007.package"), kBHAV, 0x1000);
    Bytes expected = original;
    // The expected tree is the source with byte 76 cut out, which moves the instructions one byte
    // forward, and the low format byte set to 07. The high byte 80 is the same in both formats.
    expected.erase(expected.begin() + 76);
    expected[64] = 0x07;
    EXPECT_EQ(converted, expected);
}

TEST_F(FormatBhavTest, TheReportCountsEveryTreeAndTheWrittenPackageHoldsEveryItemUncompressed)
{
    // Compressed items in, with their directory: the written file is plain and says so.
    PackageBuilder p;
    // One tree for each outcome in the report: 0x8007 and 0x8009 are converted, 0x8008 has the
    // format already, 0x8005 is too old. The directory names the two compressed items with their
    // decoded sizes, 77 + 69 = 146 for the tree and 300 for the text.
    p.IndexMinorVersion(2)
        .Add(kBHAV, kGroup, 0x1000, Tree(0x8007))
        .Add(kBHAV, kGroup, 0x1001, Tree(0x8008))
        .Add(kBHAV, kGroup, 0x1002, Tree(0x8005))
        .AddCompressed(kBHAV, kGroup, 0x1003, Tree(0x8009))
        .AddCompressed(kSTR, kGroup, 1, Repeated(300, 'k'))
        .Add(clst::kType, clst::kGroup, clst::kInstance,
             testsupport::ClstDirectoryBytes({{kBHAV, kGroup, 0x1003, 0, 77 + 69}, {kSTR, kGroup, 1, 0, 300}}, 20));
    const std::string source = Write("mixed.package", p);
    const std::string target = Path("mixed-8008.package");
    // The value given has a bit above the low 16, so this also checks that the format is cut to 16
    // bits before it is judged. The three outcomes add up to the number found: 2 + 1 + 1 = 4.
    EXPECT_EQ(Convert(0x18008, source, target),
              (std::vector<testsupport::ShownBox>{
                  {"Found 4 BHAV.\r\n\r\nFixed: 2\r\nSame format: 1\r\n8000 ~ 8006 format: 1", platform::MB_OK}}))
        << "0x18008 is taken as 0x8008";
    const testsupport::ClstFileView written(target);
    // Two of the source's items were compressed. None may be here, and a directory that still
    // named them would make a reader decode plain bytes, hence the check that follows.
    EXPECT_TRUE(written.Compressed().empty());
    EXPECT_TRUE(testsupport::DirectoriesTellTheTruth(written));
    EXPECT_EQ(ItemBytes(target, kSTR, 1), Repeated(300, 'k'));
    EXPECT_EQ(ItemBytes(target, kBHAV, 0x1002), Tree(0x8005)) << "an older tree is left alone";
    EXPECT_EQ(ItemBytes(target, kBHAV, 0x1001), Tree(0x8008));
    const Bytes fromNine = ItemBytes(target, kBHAV, 0x1003);
    EXPECT_EQ(fromNine.size(), Tree(0x8009).size() - 1);
    const auto progress = Progress();
    // front and back need a list that is not empty, and with at least two posts the 0 and the 100
    // cannot be one and the same entry.
    ASSERT_GE(progress.size(), 2u);
    EXPECT_EQ(progress.front(), 0u);
    EXPECT_EQ(progress.back(), 100u);
}

// The file a conversion of compressed items and their directory writes is the one it has
// always written, byte for byte.
TEST_F(FormatBhavTest, AConvertedPackageIsWrittenToTheseExactBytes)
{
    PackageBuilder p;
    // Compressed and plain items are mixed, and so are trees that are converted, a tree that is
    // left alone and items of other types, so the digest below covers each path an item can take
    // into the written file.
    p.IndexMinorVersion(2)
        .AddCompressed(kBHAV, kGroup, 0x1000, Tree(0x8007))
        .Add(kBHAV, kGroup, 0x1001, Tree(0x8009, 0x5A))
        .AddCompressed(kBHAV, kGroup, 0x1002, Tree(0x8005))
        .AddCompressed(kSTR, kGroup, 1, Repeated(300, 'k'))
        .Add(kOBJD, kGroup, 2, Repeated(90, 'o'))
        .Add(clst::kType, clst::kGroup, clst::kInstance,
             testsupport::ClstDirectoryBytes({{kBHAV, kGroup, 0x1000, 0, 76 + 69},
                                              {kBHAV, kGroup, 0x1002, 0, 76 + 63},
                                              {kSTR, kGroup, 1, 0, 300}},
                                             20));
    const std::string source = Write("exact.package", p);
    const std::string target = Path("exact-8008.package");
    EXPECT_EQ(Convert(0x8008, source, target),
              (std::vector<testsupport::ShownBox>{
                  {"Found 3 BHAV.\r\n\r\nFixed: 2\r\nSame format: 0\r\n8000 ~ 8006 format: 1", platform::MB_OK}}));
    const Bytes written = testsupport::ReadWholeFile(target);
    // The length can be added up: 96 bytes of header, then 145 + 145 + 139 + 300 + 90 = 819 bytes
    // of items, then five index entries of 24 bytes, 120 in all, which makes 1035. There is no
    // room in it for the old directory, since nothing in the file is compressed any more.
    EXPECT_EQ(written.size(), 1035u);
    // The digest covers the order of the items and the header as well as their bytes, so a change
    // to the writer that alters any of these fails here even when each item still reads back
    // right.
    EXPECT_EQ(testsupport::Fnv1a(written), 5678736694706604469ull);
}

TEST_F(FormatBhavTest, TreesThatWouldTakeTheToolPastWhatItHoldsDecodedAreNotConvertedAndItSaysSo)
{
    // Two trees fill what the rows hold decoded; converting the next three would decode
    // 42 MB more.
    PackageBuilder bloated;
    // Each of the five decodes to about 14 MB and all of them need converting, so the total is
    // about 70 MB against the 32 MB named in the message.
    for (std::uint32_t i = 0; i < 5; ++i)
        bloated.Add(kBHAV, kGroup, 0x1000 + i, Bloated(Tree(0x8007)));
    // Entries nested in one block, each starting elsewhere, hold it once; a conversion gives
    // each a copy of its own, which counts too: 150 nested in one of 600 KB (45 MB together).
    const struct {
        // The package is held by value, so each case owns its builder.
        std::string name;
        PackageBuilder package;
    } cases[] = {
        {"bloated.package", bloated},
        {"nested.package", testsupport::NestedTreePackage(150, 600000, 0x8007, 0x0002)},
    };
    for (const auto& c : cases) {
        const std::string source = Write(c.name, c.package);
        const Bytes before = testsupport::ReadWholeFile(source);
        testsupport::ScriptedInteraction port; // the package only: no output is asked for
        port.AnswerFile(source);
        // Called with the format directly, without the format question. The refusal has to come
        // before the question for an output file, so only the source is scripted and just one file
        // choice may be recorded.
        PackFileHelper::FormatBhav(0x8008);
        EXPECT_EQ(port.Boxes(), (std::vector<testsupport::ShownBox>{
                                    {"Nothing was written: the items that Format BHAV would change in " + source +
                                         " decode to more than 32 MB, more than it holds at once.",
                                     platform::MB_OK}}))
            << c.name;
        EXPECT_EQ(port.FileChoices().size(), 1u) << c.name;
        EXPECT_EQ(testsupport::ReadWholeFile(source), before) << c.name;
    }
}

// The limit decides how an item is carried over, not whether the conversion runs. The changed
// trees alone decode to about 14 MB, so the tool does not refuse, although all the items together
// decode to far more than 32 MB.
TEST_F(FormatBhavTest, ItemsPastWhatTheToolHoldsDecodedAreWrittenAsTheFileStoresThem)
{
    const Bytes text = Bloated(Repeated(40, 't')), older = Bloated(Tree(0x8005));
    // The order matters. The two texts come first and use up what is held decoded, so the old tree
    // after them is the one kept in its stored form. Moved to the front, it would be decoded and
    // the checks below would no longer hold.
    const std::string source = Write("past.package", PackageBuilder()
                                                         .Add(kSTR, kGroup, 1, text)
                                                         .Add(kSTR, kGroup, 2, text)
                                                         .Add(kBHAV, kGroup, 0x1000, older)
                                                         .Add(kBHAV, kGroup, 0x1001, Tree(0x8007))
                                                         .Add(kBHAV, kGroup, 0x1002, Bloated(Tree(0x8007))));
    const std::string target = Path("past-8009.package");
    // The small tree and the large one are both converted, which makes two; the 0x8005 tree is
    // counted as too old although it was never kept decoded.
    EXPECT_EQ(Convert(0x8009, source, target),
              (std::vector<testsupport::ShownBox>{
                  {"Found 3 BHAV.\r\n\r\nFixed: 2\r\nSame format: 0\r\n8000 ~ 8006 format: 1", platform::MB_OK}}));
    EXPECT_EQ(StoredBytes(target, kBHAV, 0x1000), older) << "an item past what is held decoded, as it was stored";
    // 40 + 13,980,800 = 13,980,840 bytes as stored, which is the decoded size, so the file holds
    // this text plain.
    EXPECT_EQ(StoredBytes(target, kSTR, 1).size(), 40u + 13600u * 1028u) << "one within it, decoded as ever";
    EXPECT_EQ(ItemBytes(target, kBHAV, 0x1001).size(), Tree(0x8007).size() + 1);
    // An item that is changed cannot be copied in its stored form, since the new header byte has
    // to go into the decoded tree. It is therefore written plain at 145 + 1 + 13,980,800 bytes.
    const Bytes converted = StoredBytes(target, kBHAV, 0x1002);
    EXPECT_EQ(converted.size(), Tree(0x8007).size() + 1 + 13600u * 1028u) << "one past it and converted, decoded";
    EXPECT_EQ(converted[64] | converted[65] << 8, 0x8009);
    const testsupport::ClstFileView written(target);
    EXPECT_TRUE(testsupport::DirectoriesTellTheTruth(written));
    // Only the old tree went through compressed, so the new directory has to name that one item
    // and no other.
    EXPECT_EQ(written.Compressed().size(), 1u);
}

// Trees whose entries name one block of 6,000 bytes, each range inside the one before: 300
// entries name 0.9 MB together.
TEST_F(FormatBhavTest, TreesWhoseEntriesShareNestedBytesAreWrittenOnceWhenLeftAsTheyWere)
{
    // These 300 trees have the target format already and are copied; only the tree added after
    // them is converted. They have to keep sharing their block in the new file, or it would grow
    // from 6,000 bytes to 0.9 MB.
    PackageBuilder p = testsupport::NestedTreePackage(300, 6000, 0x8009, 0x0002);
    p.Add(kBHAV, kGroup, 0x1000, Tree(0x8007));
    const std::string source = Write("nested.package", p);
    const std::string target = Path("nested-8009.package");
    EXPECT_EQ(Convert(0x8009, source, target),
              (std::vector<testsupport::ShownBox>{
                  {"Found 301 BHAV.\r\n\r\nFixed: 1\r\nSame format: 300\r\n8000 ~ 8006 format: 0", platform::MB_OK}}));
    const testsupport::PackageView before(source), written(target);
    ASSERT_EQ(written.entries.size(), 301u);
    // 96 of header, 6000 for the shared block, 145 + 1 for the converted tree and 301 * 24 = 7224
    // of index: 13,466 bytes, with no room for a second copy of any range.
    EXPECT_EQ(written.file.size(), 96 + 6000 + Tree(0x8007).size() + 1 + 301 * 24) << "the block written once";
    // Entries are matched by position, so this also requires that the write keeps their order. The
    // converted tree comes last, at index 300, and is checked on its own below.
    for (std::size_t i = 0; i < 300; ++i) {
        EXPECT_EQ(written.entries[i].instance, before.entries[i].instance) << i;
        EXPECT_EQ(written.Stored(i), before.Stored(i)) << i;
    }
    EXPECT_EQ(ItemBytes(target, kBHAV, 0x1000).size(), Tree(0x8007).size() + 1);
}

// 300 trees naming one block, written as they were beside the one tree converted: the write
// digests the bytes they share once, not once per tree.
// The package chosen as the output again through a linked folder is the file the tool read:
// another program's change to a tree it copies, made meanwhile with the file's size and time
// kept, is met there and kept, as when the same path is chosen.
TEST_F(FormatBhavTest, ThePackageChosenAgainThroughALinkedFolderIsTheFileItReadAndAChangeThereIsMet)
{
    const std::string source = Write("linked.package", PackageBuilder()
                                                           .Add(kBHAV, kGroup, 0x1000, Tree(0x8007))
                                                           .Add(kBHAV, kGroup, 0x1001, Tree(0x8008)));
    // The link leads back to the folder that holds it, so the target's path differs as text from
    // the source's but opens the same file.
    fs::create_directory_symlink(fs::path(source).parent_path(), Path("through"));
    const std::string target = Path("through/linked.package");
    Bytes theirs;
    // Runs when the target is chosen, after the tool has read the source. It changes the tree that
    // already has format 0x8008, which the tool only copies, and leaves the file's length and
    // times as they were, so neither of these can give the change away.
    auto theyChange = [&] {
        theirs = testsupport::ReadWholeFile(source);
        for (const auto& e : testsupport::PackageView(theirs).entries)
            if (e.instance == 0x1001)
                theirs[e.offset + e.size - 1] ^= 0x5A;
        struct stat before {};
        ASSERT_EQ(::stat(source.c_str(), &before), 0);
        {
            // Opened for reading and writing, the file is not truncated and its bytes are replaced
            // in place. The block closes the stream before the times are set back; a flush after
            // that would move the modification time again.
            std::fstream file(source, std::ios::in | std::ios::out | std::ios::binary);
            file.write(reinterpret_cast<const char*>(theirs.data()), static_cast<std::streamsize>(theirs.size()));
        }
        const timespec times[2] = {before.st_atim, before.st_mtim};
        ASSERT_EQ(::utimensat(AT_FDCWD, source.c_str(), times, 0), 0);
    };
    testsupport::ScriptedInteraction port;
    // Questions the test does not script are answered with No, so if the tool asks whether to go
    // on in spite of the change, it is told not to.
    port.AnswerEveryOtherQuestion(platform::IDNO);
    port.AnswerFile(source);
    port.AnswerFileThen(target, theyChange);
    PackFileHelper::FormatBhavTool([] { return std::optional<std::uint32_t>(0x8008); });
    // If the target was never asked for, the change was never made and the comparison below would
    // prove nothing.
    ASSERT_FALSE(theirs.empty());
    EXPECT_EQ(testsupport::ReadWholeFile(source), theirs) << "their change was written over";
    EXPECT_FALSE(port.Boxes().empty());
}

TEST_F(FormatBhavTest, TreesNamingOneBlockAreDigestedOnceWhenWritten)
{
    PackageBuilder p = testsupport::SharedPackedTreePackage(300, 256, 0x8009, 0x0002);
    p.Add(kBHAV, kGroup, 0x1000, Tree(0x8007));
    const std::string source = Write("shared.package", p);
    const std::string target = Path("shared-8009.package");
    // The counter runs on through the whole test program, so only the difference across the
    // conversion counts.
    const std::uint64_t before = StoredDigest::BytesDigested();
    EXPECT_EQ(Convert(0x8009, source, target),
              (std::vector<testsupport::ShownBox>{
                  {"Found 301 BHAV.\r\n\r\nFixed: 1\r\nSame format: 300\r\n8000 ~ 8006 format: 0", platform::MB_OK}}));
    const std::uint64_t digested = StoredDigest::BytesDigested() - before;
    const auto tree = testsupport::PackageView(target);
    // The bound below is 8 * 256 KB = 2 MB, while a digest for each of the 300 entries would come
    // to about 75 MB. The room between them allows for the converted tree, the index and a few
    // passes over the shared block.
    ASSERT_EQ(tree.entries.size(), 301u);
    // The shared tree decodes to about 256 KB: a digest per tree would be 300 of them.
    EXPECT_LT(digested, 8u * 256 * 1024) << digested;
    for (std::size_t i = 1; i < 300; ++i)
        EXPECT_EQ(tree.entries[i].offset, tree.entries[0].offset) << "written once, named by every entry";
}

// Entries that all name one block hold one tree: it is converted once, every entry names the
// one converted tree, and the file holds it once. Forty entries naming a block that decodes to
// 1 MB were refused as 40 MB to hold, and would have been written forty times.
TEST_F(FormatBhavTest, TreesNamingOneBlockAreConvertedOnceAndWrittenOnce)
{
    // A package with a single entry is converted first. Its tree is what each of the forty entries
    // must hold, and its file size is the measure for the shared file.
    const std::string one = Write("one.package", testsupport::SharedPackedTreePackage(1, 1000, 0x8007, 0x0002));
    const std::string oneConverted = Path("one-8008.package");
    ASSERT_EQ(Convert(0x8008, one, oneConverted),
              (std::vector<testsupport::ShownBox>{
                  {"Found 1 BHAV.\r\n\r\nFixed: 1\r\nSame format: 0\r\n8000 ~ 8006 format: 0", platform::MB_OK}}));
    const auto single = testsupport::PackageView(oneConverted);
    ASSERT_EQ(single.entries.size(), 1u);
    const Bytes tree = ItemBytes(oneConverted, kBHAV, single.entries[0].instance, testsupport::kNestedTreeGroup);
    ASSERT_GE(tree.size(), 1000u * 1024);
    ASSERT_EQ(tree[64] | tree[65] << 8, 0x8008);

    const std::string shared = Write("shared.package", testsupport::SharedPackedTreePackage(40, 1000, 0x8007, 0x0002));
    const std::string target = Path("shared-8008.package");
    // The report counts entries and not blocks: forty trees are fixed although only one was
    // converted.
    EXPECT_EQ(Convert(0x8008, shared, target),
              (std::vector<testsupport::ShownBox>{
                  {"Found 40 BHAV.\r\n\r\nFixed: 40\r\nSame format: 0\r\n8000 ~ 8006 format: 0", platform::MB_OK}}));
    const auto written = testsupport::PackageView(target);
    ASSERT_EQ(written.entries.size(), 40u);
    for (const auto& entry : written.entries) {
        EXPECT_EQ(entry.offset, written.entries[0].offset) << "written once, named by every entry";
        EXPECT_EQ(ItemBytes(target, kBHAV, entry.instance, testsupport::kNestedTreeGroup), tree) << entry.instance;
    }
    // The single file already has one index entry, so the shared one should be 39 * 24 = 936 bytes
    // larger, under the 960 allowed here. A second copy of the tree would add about 1 MB and go
    // far past it.
    EXPECT_LT(written.file.size(), single.file.size() + 40 * 24) << "the file holds the tree once";
}

TEST_F(FormatBhavTest, AnItemThatDoesNotDecodeIsNeverWrittenAndTheToolSaysSo)
{
    // One past what the rows hold decoded, kept as stored: its first bytes decode, and the
    // stream states 100 bytes more than its codes give. One within it, which the load passes
    // over: it states 100 bytes and gives 8.
    testsupport::RefPackWriter past;
    // 40 literal bytes and 13600 copies of 1028 bytes at distance 1 make a valid stream of
    // 13,980,840 bytes. Only the stated size, 100 higher, is wrong, and that cannot be known
    // before the codes have been followed to the end.
    past.LiteralRun(Bytes(40, 'b'));
    for (int c = 0; c < 13600; ++c)
        past.LongCopy({}, 1028, 1);
    past.Stop();
    const Bytes text = Bloated(Repeated(40, 't'));
    struct Case {
        std::string name;
        PackageBuilder package;
    };
    // In the first case the two large texts come before the damaged item, so that it falls past
    // what is held decoded. In the second it is small and stands first. Both must end in the same
    // refusal, though they reach it by different ways.
    const Case cases[] = {
        {"past.package", PackageBuilder()
                             .Add(kSTR, kGroup, 1, text)
                             .Add(kSTR, kGroup, 2, text)
                             .Add(kSTR, kGroup, 3, past.Block(static_cast<std::uint32_t>(past.Plain().size() + 100)))
                             .Add(kBHAV, kGroup, 0x1001, Tree(0x8007))},
        {"within.package", PackageBuilder()
                               .Add(kSTR, kGroup, 3, testsupport::RefPackWriter().LiteralRun(Bytes(8, 'a')).Stop().Block(100))
                               .Add(kBHAV, kGroup, 0x1001, Tree(0x8007))},
    };
    for (const Case& c : cases) {
        const std::string source = Write(c.name, c.package);
        const Bytes before = testsupport::ReadWholeFile(source);
        // Only the source is scripted, because the items have to be checked before an output file
        // is chosen. The unchanged source then shows that the refusal has no effect on disk.
        testsupport::ScriptedInteraction port; // no output may be asked for
        port.AnswerFile(source);
        PackFileHelper::FormatBhav(0x8008);
        EXPECT_EQ(port.Boxes(), (std::vector<testsupport::ShownBox>{
                                    {"Nothing was written: not every item of " + source + " can be read.", platform::MB_OK}}))
            << c.name;
        EXPECT_EQ(port.FileChoices().size(), 1u) << c.name;
        EXPECT_EQ(testsupport::ReadWholeFile(source), before) << c.name;
    }
}

TEST_F(FormatBhavTest, NothingToConvertAsksForNoFileAndABadFormatIsRefusedFirst)
{
    // One tree already in the target format and one too old to convert, so there are trees to
    // report but none to change.
    const std::string same = Write("same.package", PackageBuilder().Add(kBHAV, kGroup, 0x1000, Tree(0x8009))
                                                       .Add(kBHAV, kGroup, 0x1001, Tree(0x8005)));
    const Bytes before = testsupport::ReadWholeFile(same);
    {
        testsupport::ScriptedInteraction port; // the package only: no output is asked for
        port.AnswerFile(same);
        PackFileHelper::FormatBhav(0x8009);
        // Told in the box that tells a conversion, with why nothing was written.
        EXPECT_EQ(port.Boxes(), (std::vector<testsupport::ShownBox>{
                                    {"Found 2 BHAV.\r\n\r\nFixed: 0\r\nSame format: 1\r\n8000 ~ 8006 format: 1"
                                     "\r\n\r\nNothing was written.",
                                     platform::MB_OK}}));
        EXPECT_EQ(port.FileChoices().size(), 1u);
    }
    // 0x8006 and 0x800A lie just outside the accepted range on either side. No file answer is
    // queued, since the format is judged before a package is asked for.
    for (const std::uint32_t format : {0x8006u, 0x800Au, 0x0u}) {
        testsupport::ScriptedInteraction port;
        PackFileHelper::FormatBhav(format);
        EXPECT_EQ(port.Boxes(),
                  (std::vector<testsupport::ShownBox>{{"Please enter 0x8007, 0x8008, or 0x8009.", platform::MB_OK}}));
        EXPECT_TRUE(port.FileChoices().empty());
    }
    {
        // Unlike a bad format, which is told in a box, a cancelled format question ends the tool
        // before any file is chosen.
        testsupport::ScriptedInteraction port; // the formatter cancelled: nothing at all
        PackFileHelper::FormatBhavTool([] { return std::optional<std::uint32_t>(); });
        EXPECT_TRUE(port.FileChoices().empty());
    }
    EXPECT_EQ(testsupport::ReadWholeFile(same), before);
}

TEST_F(FormatBhavTest, WritingOverTheSourceReplacesItWholeOrNotAtAll)
{
    const std::string source = Write("self.package", PackageBuilder().Add(kBHAV, kGroup, 0x1000, Tree(0x8007))
                                                         .Add(kOBJD, kGroup, 0x41A7, Repeated(500, 'o')));
    // Source and target are the same path, so the tool has to have all it needs from the file
    // before the new one takes its place. The text of the other object would be lost otherwise.
    Convert(0x8009, source, source);
    EXPECT_EQ(ItemBytes(source, kBHAV, 0x1000).size(), Tree(0x8007).size() + 1);
    EXPECT_EQ(ItemBytes(source, kOBJD, 0x41A7), Repeated(500, 'o'));

    // On a full disk the source stays as it was.
    testsupport::SmallDisk disk(1 << 20);
    if (!disk.Mounted())
        GTEST_SKIP() << disk.Why();
    const std::string onDisk = disk.PathOf("full.package");
    ASSERT_TRUE(PackageBuilder().Add(kBHAV, kGroup, 0x1000, Tree(0x8007)).Add(kOBJD, kGroup, 1, Repeated(200000, 'f'))
                    .WriteTo(onDisk));
    // With 4 KB left, a new file of more than 200,000 bytes cannot be written beside the old one,
    // so the write fails part way.
    ASSERT_TRUE(disk.LeaveFree(4096));
    const Bytes before = testsupport::ReadWholeFile(onDisk);
    const auto boxes = Convert(0x8009, onDisk, onDisk);
    EXPECT_EQ(testsupport::ReadWholeFile(onDisk), before);
    ASSERT_EQ(boxes.size(), 1u);
    // rfind with position 0 looks only at the very start, so this reads as "begins with"; more
    // text may follow. The other message checks in these tests use the same form.
    EXPECT_EQ(boxes[0].text.rfind("Cannot write " + onDisk + ": No space left on device.", 0), 0u) << boxes[0].text;
}

// The source written over through another path to the same file (a link to its folder): the
// write is still a rewrite of the file the tool read, checked against what it read, so another
// program's change made meanwhile is met there, not written over.
TEST_F(FormatBhavTest, WritingOverTheSourceThroughALinkToItsFolderMeetsAnotherProgramsChange)
{
    const auto original = PackageBuilder().Add(kBHAV, kGroup, 0x1000, Tree(0x8007)).Add(kOBJD, kGroup, 0x41A7, Repeated(500, 'o'));
    const std::string source = Write("real/self.package", original);
    std::filesystem::create_directory_symlink(Path("real"), Path("linked"));
    const std::string target = Path("linked/self.package");
    // One more item makes the other program's index differ from the one the tool read. The
    // linked-folder test further up changes only bytes inside an item, so the two cover different
    // ways of meeting a change.
    auto theirs = original;
    theirs.Add(kOBJD, kGroup, 0x41A8, Repeated(60, 't'));
    Bytes theirFile;
    testsupport::ScriptedInteraction port;
    port.AnswerFile(source);
    // The change is made as the target is chosen, between the tool's read and its write. An ASSERT
    // that fails inside the function leaves only that function, which leaves theirFile empty and
    // is caught after the tool has run.
    port.AnswerFileThen(target, [&] {
        ASSERT_TRUE(theirs.WriteTo(source));
        theirFile = testsupport::ReadWholeFile(source);
    });
    PackFileHelper::FormatBhavTool([] { return std::optional<std::uint32_t>(0x8009); });
    ASSERT_FALSE(theirFile.empty()) << "the target was asked for";
    EXPECT_EQ(testsupport::ReadWholeFile(source), theirFile) << "their change is kept";
    const auto boxes = port.Boxes();
    // The refusal is looked for among all the boxes, so the test does not depend on how many are
    // shown or in what order.
    EXPECT_TRUE(std::any_of(boxes.begin(), boxes.end(), [](const testsupport::ShownBox& box) {
        return box.text.rfind("Exception: File can't be saved because index has been changed by other process", 0) == 0;
    })) << (boxes.empty() ? std::string("no box") : boxes.back().text);
}

TEST_F(FormatBhavTest, CorpusTreesConvertAndComeBack)
{
    const auto eight = testsupport::CorpusPath("mixed-objects.package");
    const auto nine = testsupport::CorpusPath("bhav-8009.package");
    // The corpus is optional: without both packages the test is skipped, not failed.
    if (!eight || !nine)
        GTEST_SKIP() << "MORVEK_CORPUS is not set";
    struct Case {
        std::string file;
        std::uint16_t from, to;
    };
    // c.from must be the format of all the trees in the file. A tree in an older format would be
    // left alone and fail the check for c.to, and one in another convertible format would come
    // back as c.from and differ from its original.
    for (const Case& c : {Case{*eight, 0x8007, 0x8009}, Case{*eight, 0x8007, 0x8008}, Case{*nine, 0x8009, 0x8007},
                          Case{*nine, 0x8009, 0x8008}}) {
        const std::string tag = fs::path(c.file).stem().string() + "-" + std::to_string(c.to);
        const std::string there = Path(tag + ".package"), back = Path(tag + "-back.package");
        Convert(c.to, c.file, there);
        Convert(c.from, there, back);
        const auto originals = Items(c.file);
        const auto converted = Items(there);
        const auto returned = Items(back);
        // Rows are compared by position below, so an item lost or added would shift all those
        // after it. The sizes are asserted first, which also keeps the indexing in range.
        ASSERT_EQ(returned.size(), originals.size()) << tag;
        ASSERT_EQ(converted.size(), originals.size()) << tag;
        // Items keeps no types, so the source is loaded a second time with the same arguments; its
        // row i is then the same item as originals[i].
        PackFile reader;
        reader.DisableProgress();
        ASSERT_TRUE(reader.OpenPackage(c.file, false));
        reader.LoadAllItems(0, 0, 0, 0, false);
        for (std::size_t i = 0; i < originals.size(); ++i) {
            const bool tree = reader.GetItemAt(static_cast<int>(i))->GetType() == kBHAV;
            if (tree) {
                EXPECT_EQ(converted[i].second[64] | converted[i].second[65] << 8, c.to) << tag << " row " << i;
            }
            // A tree leaving 0x8009 loses its 77th header byte: byte for byte where it was 0.
            const bool lossless = !tree || c.from != 0x8009 || originals[i].second.at(76) == 0;
            if (lossless) {
                EXPECT_EQ(returned[i].second, originals[i].second) << tag << " row " << i;
            }
        }
    }
}

// The fixture for the Packer. Unlike Format BHAV, it needs a compressor, which is installed as a
// module for the length of each test.
class PackerTest : public testsupport::FolderToolTest {
protected:
    void SetUp() override
    {
        // The base fixture sets up the windows and the CLST rebuilder; TearDown undoes both steps
        // in the opposite order.
        FolderToolTest::SetUp();
        CUtil::SetHandle(platform::MODID_DBPF, std::make_shared<RefPackCompression>());
    }
    void TearDown() override
    {
        // Handles are registered for the whole program, so the compressor has to be taken out
        // again or it would still be there for tests that do not expect it.
        CUtil::FreeModule(platform::MODID_DBPF);
        FolderToolTest::TearDown();
    }
    // Packs source and saves the result as target; the boxes shown.
    static std::vector<testsupport::ShownBox> PackInto(const std::string& source, const std::string& target)
    {
        // The three answers follow the tool's order: the package, Yes to saving, then the target.
        // This suits only packages with something to pack, since with nothing to pack the tool
        // asks neither of the last two.
        testsupport::ScriptedInteraction port;
        port.AnswerFile(source);
        port.AnswerBox(platform::IDYES);
        port.AnswerFile(target);
        PackFileHelper::PackItems();
        return port.Boxes();
    }
};

TEST_F(PackerTest, APackedPackageHoldsTheSameItemsAndItsDirectoryNamesTheCompressedOnes)
{
    PackageBuilder p;
    // Six entries, of which the summary counts four: two packed, one that fails because its 3
    // bytes cannot shrink, and one packed already. The entry without bytes and the directory
    // appear in none of the counts.
    p.IndexMinorVersion(2)
        .Add(kBHAV, kGroup, 0x1000, Repeated(4000, 'b'))
        .Add(kSTR, kGroup, 1, Repeated(2000, 's'))
        .AddCompressed(kOBJD, kGroup, 0x41A7, Repeated(600, 'o')) // packed already
        .Add(kOBJD, kGroup, 0x41A8, Bytes{1, 2, 3})                // too small to gain
        .AddEntryOnly(kSTR, kGroup, 2, 0, 0)                       // no bytes: left alone
        .Add(clst::kType, clst::kGroup, clst::kInstance,
             testsupport::ClstDirectoryBytes({{kOBJD, kGroup, 0x41A7, 0, 600}}, 20));
    const std::string source = Write("loose.package", p);
    const auto before = Items(source);
    const std::string target = Path("packed.package");

    testsupport::ScriptedInteraction port;
    port.AnswerFile(source);
    port.AnswerBox(platform::IDYES);
    port.AnswerFile(target);
    PackFileHelper::PackItems();

    const auto boxes = port.Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].type, platform::MB_YESNO | platform::MB_ICONQUESTION);
    // The sizes are formatted by the same function the program uses, so the test compares the
    // figures and does not fix how they are written.
    const std::string start = "Packed 2 items.\r\n\r\nOriginal file size: " +
                              CUtil::FormatSize(fs::file_size(source)) + "\r\nPacked file size: ";
    EXPECT_EQ(boxes[0].text.rfind(start, 0), 0u) << boxes[0].text;
    EXPECT_NE(boxes[0].text.find("\r\nFailed to pack: 1 items.\r\nAlready packed: 1 items.\r\n\r\n"
                                 "Would you like to save as new file?"),
              std::string::npos)
        << boxes[0].text;
    // The size is shown before the user has chosen a target, yet it must equal the size of the
    // file written afterwards. The tool therefore has to work out the whole file, the new
    // directory included, before it asks.
    EXPECT_NE(boxes[0].text.find("\r\nPacked file size: " + CUtil::FormatSize(fs::file_size(target)) + "\r\n"),
              std::string::npos)
        << "the size the file has, its directory included: " << boxes[0].text;

    // The BHAV and the text list were packed; the small object would not shrink and failed;
    // the old directory is no resource to pack: it is rebuilt for what the file stores
    // compressed.
    const testsupport::ClstFileView packed(target);
    EXPECT_TRUE(testsupport::DirectoriesTellTheTruth(packed));
    // The two items packed now and the one that was compressed from the start.
    EXPECT_EQ(packed.Compressed().size(), 3u);
    std::vector<std::pair<std::uint32_t, Bytes>> kept, now;
    // The directory is left out on both sides because it is rebuilt and so differs. Items gives
    // only the instance to tell it by, so an item of another type with the same instance would be
    // left out as well.
    for (const auto& item : before)
        if (item.first != clst::kInstance)
            kept.push_back(item);
    for (const auto& item : Items(target))
        if (item.first != clst::kInstance)
            now.push_back(item);
    EXPECT_EQ(now, kept) << "every item decompresses to what it was";
    EXPECT_EQ(Progress().back(), 100u);
}

TEST_F(PackerTest, EntriesNamingTheSameBytesArePackedOnceAndWrittenOnce)
{
    const Bytes plain = Repeated(4000, 'b');
    PackageBuilder p;
    // The tree has to be added first: its bytes then start right after the header, and the 99
    // entries that follow can name them by that offset.
    p.Add(kBHAV, kGroup, 1, plain);
    for (std::uint32_t i = 2; i <= 100; ++i)
        p.AddEntryOnly(kBHAV, kGroup, i, PackageBuilder::HeaderSize, static_cast<std::uint32_t>(plain.size()));
    p.Add(kSTR, kGroup, 1, Repeated(2000, 's'));
    const std::string source = Write("shared.package", p);
    const std::string target = Path("packed.package");
    const auto boxes = PackInto(source, target);
    ASSERT_EQ(boxes.size(), 1u);
    // The 100 entries and the text make 101: the summary counts entries, though the tree is
    // compressed only once.
    EXPECT_EQ(boxes[0].text.rfind("Packed 101 items.", 0), 0u) << boxes[0].text;

    const testsupport::PackageView view(target);
    std::set<std::pair<std::uint32_t, std::uint32_t>> blocks;
    int trees = 0;
    for (const auto& item : testsupport::ReadBackAll(view)) {
        if (item.entry.type != kBHAV)
            continue;
        ++trees;
        // Entries that share a block have the same offset and size, so the set ends with one pair
        // however many entries name it. The text list and the directory were skipped above and do
        // not add to it.
        blocks.insert({item.entry.offset, item.entry.size});
        EXPECT_TRUE(item.compressed);
        // Compared inside EXPECT_TRUE so that a failure does not print 4000 bytes for each of the
        // hundred entries.
        EXPECT_TRUE(item.bytes == plain) << item.entry.instance;
    }
    EXPECT_EQ(trees, 100);
    EXPECT_EQ(blocks.size(), 1u) << "one block for the hundred entries";
}

// Entries naming overlapping ranges of one run of bytes (its whole, a head, a middle and a
// tail) are left as they are: packed apart, each would store the bytes they share again. The
// package's other items are packed, and the summary says how many were left and why.
TEST_F(PackerTest, EntriesWhoseBytesOverlapInPartAreLeftAsTheyAre)
{
    const Bytes run = Repeated(9000, 'r');
    const std::uint32_t at = PackageBuilder::HeaderSize;
    PackageBuilder p;
    // Offsets into the run: entry 1 covers 0 to 9000, entry 2 covers 0 to 6000, entry 3 covers
    // 3000 to 7000 and entry 4 covers 7000 to 9000. Entries 2 and 4 do not touch each other, but
    // both overlap entry 1, so all four belong together.
    p.Add(kBHAV, kGroup, 1, run)
        .AddEntryOnly(kBHAV, kGroup, 2, at, 6000)
        .AddEntryOnly(kBHAV, kGroup, 3, at + 3000, 4000)
        .AddEntryOnly(kBHAV, kGroup, 4, at + 7000, 2000)
        .Add(kSTR, kGroup, 1, Repeated(2000, 's'));
    const std::string source = Write("overlapping.package", p);
    const std::string target = Path("packed.package");
    const auto boxes = PackInto(source, target);
    ASSERT_EQ(boxes.size(), 1u);
    const std::string& text = boxes[0].text;
    // The text list is the only item packed. The four overlapping entries are counted on a line of
    // their own and neither as failed nor as packed already.
    EXPECT_EQ(text.rfind("Packed 1 items.", 0), 0u) << text;
    EXPECT_NE(text.find("\r\nAlready packed: 0 items.\r\nLeft as they are: 4 items whose bytes other items name in "
                        "part.\r\n\r\nWould you like to save as new file?"),
              std::string::npos)
        << text;

    const testsupport::PackageView view(target);
    for (const auto& item : testsupport::ReadBackAll(view)) {
        if (item.entry.type != kBHAV)
            continue;
        EXPECT_FALSE(item.compressed) << item.entry.instance;
        // Entries 3 and 4 have to keep their distance of 3000 and 7000 from the start of the run,
        // which shows that they still point into it and were given no copies of their own.
        EXPECT_EQ(item.entry.offset, at + (item.entry.instance == 3 ? 3000u : item.entry.instance == 4 ? 7000u : 0u))
            << item.entry.instance << ": the run is written once, as the file held it";
    }
    EXPECT_LT(view.file.size(), fs::file_size(source)) << "the text list packed, the run once";
}

TEST_F(PackerTest, ThePackagesDirectoryIsNoResourceToPack)
{
    // Every resource compressed, and the directory naming them: nothing to pack, no save.
    const std::string packed = Write(
        "directory.package",
        PackageBuilder()
            .AddCompressed(kBHAV, kGroup, 0x1000, Repeated(300, 'b'))
            .AddCompressed(kSTR, kGroup, 1, Repeated(300, 's'))
            .Add(clst::kType, clst::kGroup, clst::kInstance,
                 testsupport::ClstDirectoryBytes({{kBHAV, kGroup, 0x1000, 0, 300}, {kSTR, kGroup, 1, 0, 300}}, 20)));
    const Bytes before = testsupport::ReadWholeFile(packed);
    testsupport::ScriptedInteraction port;
    port.AnswerFile(packed);
    PackFileHelper::PackItems();
    const std::string size = CUtil::FormatSize(before.size());
    // Two items are packed already, not three: the directory is not counted. The line with the
    // packed size is missing and the box has only an OK button, because there is nothing to save.
    EXPECT_EQ(port.Boxes(), (std::vector<testsupport::ShownBox>{
                                {"Packed 0 items.\r\n\r\nOriginal file size: " + size +
                                     "\r\nFailed to pack: 0 items.\r\nAlready packed: 2 items.\r\n\r\nNothing was "
                                     "written.",
                                 platform::MB_OK}}))
        << "no size is told for a file that is never written";
    EXPECT_EQ(port.FileChoices().size(), 1u) << "no file is asked for to save";
    EXPECT_EQ(testsupport::ReadWholeFile(packed), before);
}

TEST_F(PackerTest, NothingToPackOffersNoSaveAndACancelSaysTheFileHasNoItem)
{
    // The same two compressed items but with no directory added to name them. They still count as
    // packed already, so that count does not rest on a directory.
    const std::string packed = Write("packed.package", PackageBuilder()
                                                           .AddCompressed(kBHAV, kGroup, 0x1000, Repeated(300, 'b'))
                                                           .AddCompressed(kSTR, kGroup, 1, Repeated(300, 's')));
    const Bytes before = testsupport::ReadWholeFile(packed);
    {
        testsupport::ScriptedInteraction port;
        port.AnswerFile(packed);
        PackFileHelper::PackItems();
        ASSERT_EQ(port.Boxes().size(), 1u);
        EXPECT_EQ(port.Boxes()[0].type, platform::MB_OK);
        EXPECT_EQ(port.Boxes()[0].text.rfind("Packed 0 items.\r\n\r\nOriginal file size: ", 0), 0u);
        EXPECT_NE(port.Boxes()[0].text.find("\r\nFailed to pack: 0 items.\r\nAlready packed: 2 items."),
                  std::string::npos);
        EXPECT_EQ(port.Boxes()[0].text.find("Would you like"), std::string::npos);
    }
    {
        testsupport::ScriptedInteraction port;
        // With no package chosen the tool still shows a box, the one for a package without items.
        port.CancelFile();
        PackFileHelper::PackItems();
        EXPECT_EQ(port.Boxes(),
                  (std::vector<testsupport::ShownBox>{{"This file doesn't have any item.", platform::MB_OK}}));
    }
    {
        const std::string loose = Write("loose.package", PackageBuilder().Add(kBHAV, kGroup, 1, Repeated(900, 'x')));
        const Bytes looseBefore = testsupport::ReadWholeFile(loose);
        testsupport::ScriptedInteraction port;
        port.AnswerFile(loose);
        // No ends the tool before it asks for a target, so the only file choice recorded is the
        // package itself.
        port.AnswerBox(platform::IDNO);
        PackFileHelper::PackItems();
        EXPECT_EQ(testsupport::ReadWholeFile(loose), looseBefore) << "No writes nothing";
        EXPECT_EQ(port.FileChoices().size(), 1u);
    }
    EXPECT_EQ(testsupport::ReadWholeFile(packed), before);
}

// A conversion or a packing not written ends with the status line saying so: the count the
// tool found is not the last word when the user canceled the chooser, said No, or the write was
// refused. One written says nothing of the kind.
TEST_F(PackerTest, AFormatOrPackNotWrittenSaysOnTheStatusLineThatNothingWasWritten)
{
    const auto original =
        PackageBuilder().Add(kBHAV, kGroup, 0x1000, Tree(0x8007)).Add(kOBJD, kGroup, 0x41A7, Repeated(900, 'o'));
    // The expected result stands in the case itself: written says whether the closing line must be
    // absent. answer queues the replies, and format selects the tool and the package it is given.
    struct Case {
        const char* what;
        bool written;
        std::function<void(testsupport::ScriptedInteraction&, const std::string& source)> answer;
        bool format; // Format BHAV, or the Packer
    };
    const Case cases[] = {
        {"Format BHAV: the target chooser canceled", false,
         [](auto& port, const std::string& source) {
             port.AnswerFile(source);
             port.CancelFile();
         },
         true},
        {"Format BHAV: another program changed the source before it is written over", false,
         [&original](auto& port, const std::string& source) {
             // The source is chosen as the target too, and the other program's version is put in
             // its place at that moment. The write is then refused because the file is no longer
             // the one that was read.
             port.AnswerFile(source);
             port.AnswerFileThen(source, [&original, source] {
                 auto theirs = original;
                 theirs.Add(kOBJD, kGroup, 0x41A8, Repeated(60, 't'));
                 ASSERT_TRUE(theirs.WriteTo(source));
             });
         },
         true},
        {"Format BHAV written", true,
         [](auto& port, const std::string& source) {
             // The same path twice: the package is written over itself, with no change from
             // outside, so this write succeeds.
             port.AnswerFile(source);
             port.AnswerFile(source);
         },
         true},
        {"the Packer: No to saving", false,
         [](auto& port, const std::string& source) {
             port.AnswerFile(source);
             port.AnswerBox(platform::IDNO);
         },
         false},
        {"the Packer: the target chooser canceled", false,
         [](auto& port, const std::string& source) {
             port.AnswerFile(source);
             port.AnswerBox(platform::IDYES);
             port.CancelFile();
         },
         false},
        {"the Packer written", true,
         [](auto& port, const std::string& source) {
             port.AnswerFile(source);
             port.AnswerBox(platform::IDYES);
             port.AnswerFile(source);
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // All the cases use one path, and the package is written afresh for each, so what an
        // earlier case saved there does not carry over.
        const std::string source = Path("tool.package");
        // Repeated bytes the Packer packs.
        const auto loose = PackageBuilder().Add(kBHAV, kGroup, 1, Repeated(900, 'x'));
        ASSERT_TRUE((c.format ? original : loose).WriteTo(source));
        // The frame collects status lines through the whole test. Counting those already there
        // keeps a "Nothing was written." from an earlier case from passing for one of this case.
        const std::size_t before = m_frame->PostedTexts(platform::UWM_STATUS_TEXT).size();
        {
            testsupport::ScriptedInteraction port;
            c.answer(port, source);
            if (c.format)
                PackFileHelper::FormatBhavTool([] { return std::optional<std::uint32_t>(0x8009); });
            else
                PackFileHelper::PackItems();
        }
        const auto lines = m_frame->PostedTexts(platform::UWM_STATUS_TEXT);
        // Only the last line counts: the message must be what the user is left with, so a line
        // posted after it would fail the cases that expect it.
        const bool toldNothingWritten = lines.size() > before && lines.back() == "Nothing was written.";
        // Checked both ways: the line must be there when nothing was written and must not be there
        // after a write that succeeded.
        EXPECT_EQ(toldNothingWritten, !c.written);
    }
}

} // namespace
