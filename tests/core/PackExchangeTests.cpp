// Exchange files: an item out to SimPE's three files and back in, and the XML item list.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <QTemporaryDir>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/exchange/PackExchange.h"
#include "core/util/CUtilFormat.h"
#include "core/writing/PackFile.h"
#include "core/package/PackItem.h"
#include "core/writing/PackItemTemp.h"
#include "core/format/PackNames.h"
#include "core/files/PackageRewriter.h"
#include "core/format/StoredBytes.h"
#include "platform/MessageBox.h"
#include "platform/WindowIds.h"
#include "platform/WindowMessages.h"
#include "platform/WindowRegistry.h"
#include "tests/support/FakeItemList.h"
#include "tests/support/PackageBuilder.h"
#include "tests/support/PackageFolder.h"
#include "tests/support/PackageView.h"
#include "tests/support/RecordingTarget.h"
#include "tests/support/RefPackWriter.h"
#include "tests/support/ScriptedInteraction.h"
#include "tests/support/SmallDisk.h"
#include "tests/support/StuckReaderFifo.h"
#include "tests/support/TestBytes.h"

namespace {

using testsupport::Count;
using testsupport::FakeItemList;
using testsupport::PackageBuilder;
using testsupport::PackageView;
using testsupport::ReadWholeFile;
using testsupport::RecordingTarget;
using testsupport::RefPackWriter;
using testsupport::ScriptedInteraction;
using Bytes = std::vector<std::uint8_t>;
namespace fs = std::filesystem;

// The four bytes are the ASCII codes of BHAV. Descriptions hold the type in decimal, so 0x42484156
// appears in them as 1112031574, while titles show it as eight hex digits.
constexpr std::uint32_t kBhav = 0x42484156;

// A name source that knows a single type. With it a title ends in "(Behaviour Function)" for kBhav
// and in "(Unknown Type)" for another type, so the file names expected below do not depend on any
// real table of names. Group lookups answer with nothing.
class Names : public PackNameSource {
public:
    std::optional<std::string> GetTypeName(std::uint32_t type) const override
    {
        return type == kBhav ? std::optional<std::string>("Behaviour Function") : std::nullopt;
    }
    std::optional<std::string> GetGroupName(std::uint32_t) const override { return std::nullopt; }
    std::optional<std::uint32_t> GetSemiGlobalGroup(std::uint32_t) const override { return std::nullopt; }
};

// Turns file bytes into a string so that find, rfind and substr can be used on them; zero bytes
// are kept, since the length comes from the range and not from a terminator.
std::string Text(const Bytes& bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

// Binary mode keeps the "\r\n" of the descriptions as given. An existing file is cut to the new
// text, which lets loops rewrite one path per case, and the temporary stream closes at the end of
// the statement, so the bytes can be read as soon as this returns.
void WriteText(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

// A description as SimPE writes it, naming the data file, with the texts of its numbers as given.
std::string DescriptionOfTexts(const std::string& nameAttribute, const std::string& type, const std::string& group,
                               const std::string& instance, const std::string& between = "")
{
    // The order matters to the importer: the name attribute, then <number>, <group> and
    // <instance>. The text in between goes in at three places, before <type>, after it and before
    // <instance>, so that foreign elements separate each pair of neighbouring tokens. Nothing is
    // escaped here; a caller passes the name attribute already in its XML form.
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<package type=\"2\">\r\n<packedfile path=\".\\\" name=\"" +
           nameAttribute + "\">\r\n" + between + "<type><number>" + type + "</number></type>" + between +
           "<classid>0</classid><group>" + group + "</group>" + between + "<instance>" + instance +
           "</instance></packedfile></package>";
}

// Writes the numbers in decimal, as the importer expects them. The unsigned 32-bit parameters keep
// large values positive: 0xFFFFFFFF becomes "4294967295" and not "-1". Tests that need text which
// is no valid number call DescriptionOfTexts directly.
std::string Description(const std::string& nameAttribute, std::uint32_t type, std::uint32_t group,
                        std::uint32_t instance, const std::string& between = "")
{
    return DescriptionOfTexts(nameAttribute, std::to_string(type), std::to_string(group), std::to_string(instance),
                              between);
}

// Shared ground for the tests: a folder for packages and exported files, a fixed name source, a
// scripted user and a recording main frame. The name source, the window registration and the two
// rewriter hooks are set through free or static functions and so outlive a test object, which is
// why TearDown resets each of them.
class PackExchangeTest : public testsupport::PackageFolderTest {
protected:
    void SetUp() override
    {
        SetPackNameSource(std::make_shared<Names>());
        // Status texts and progress are posted to the window registered under this id. Registering
        // the recording target here lets the item list tests read back what was posted, and in
        // which order.
        CUtil::RegisterWnd(platform::IDW_MAIN_FRAME, frame);
    }
    // Runs after a failed ASSERT too, so a test that stops halfway cannot leave a failing write or
    // replace hook, or its name source, behind for the next test. The hooks often capture local
    // variables of the test body, one more reason why they must not stay set.
    void TearDown() override
    {
        SetPackNameSource(nullptr);
        PackageRewriter::SetFaultHookForTests({});
        PackageRewriter::SetReplaceHookForTests({});
        CUtil::RegisterWnd(platform::IDW_MAIN_FRAME, nullptr);
    }
    // Opens the package and loads its rows before returning, so a test may use GetItemAt at once.
    // An ASSERT that fails in here leaves this helper and not the calling test, which then runs on
    // with whatever was loaded; several tests check the row count next for that reason.
    void Open(PackFile& package, const std::string& path)
    {
        package.DisableProgress();
        ASSERT_TRUE(package.OpenPackage(path, false));
        package.LoadAllItems(0, 0, 0, 0, false);
        ASSERT_TRUE(package.IsLoadComplete());
    }

    // Stands in for the user: it answers file and folder choices and records the boxes shown. A
    // test may create a second ScriptedInteraction in an inner scope; the boxes shown during its
    // life are recorded there and not here, which is how a loop counts the boxes of one case
    // alone.
    ScriptedInteraction port;
    std::shared_ptr<RecordingTarget> frame = std::make_shared<RecordingTarget>();
};

// The title becomes a file name, so '/', ':' and '*' in an item's name each turn into '_': "x:y*z"
// gives "x_y_z". The key follows as type, group and instance, each padded to eight hex digits, so
// type 0x1234 shows as 00001234.
TEST_F(PackExchangeTest, TheTitleNamesTheItemAndIsFitForAFileName)
{
    PackItem item;
    item.SetName("A/B");
    item.SetType(kBhav).SetGroup(0x7FD46CD0).SetInstance(0x1001);
    EXPECT_EQ(GetSimPETitle(item), "A_B [42484156-7FD46CD0-00001001] (Behaviour Function)");
    item.SetType(0x1234);
    item.SetName("x:y*z");
    EXPECT_EQ(GetSimPETitle(item), "x_y_z [00001234-7FD46CD0-00001001] (Unknown Type)");
}

// Row 0 is stored plain and row 1 compressed. Both go through the same loop of export, comparison
// and import, each into a folder of its own so that the files of one cannot stand in for those of
// the other.
TEST_F(PackExchangeTest, AnExportedItemComesBackByteForByteCompressedItemsIncluded)
{
    const Bytes plain = Count(200, 3);
    const std::string path = Write(PackageBuilder()
                                       .Add(0x42434F4E, 0x7F000001, 0x2001, Count(30, 9))
                                       .AddCompressed(0x53545223, 0x7F000001, 0x2002, plain));
    PackFile package;
    Open(package, path);
    ASSERT_EQ(package.GetRowCount(), 2);
    for (int row = 0; row < 2; ++row) {
        const PackItem& item = *package.GetItemAt(row);
        const std::string folder = PathOf("out" + std::to_string(row));
        fs::create_directory(folder);
        ASSERT_TRUE(ExportSimPE(item, false, folder, HeldAsStored(package, item))) << row;
        const std::string base = folder + "/" + GetSimPETitle(item);
        // Called directly, ExportSimPE writes the bytes the item holds. For row 1 these are the
        // 200 decoded bytes, not the block in the package; ExtractSelectedSimPE chooses
        // differently for such a row, as a later test shows.
        EXPECT_EQ(ReadWholeFile(base + ".simpe"), Bytes(item.GetData().begin(), item.GetData().end()));

        // The index file: the entry with the item's current size and its offset in the package.
        const Bytes index = ReadWholeFile(base + ".index");
        // The size is checked with an ASSERT because the Dword reads below reach up to byte 23:
        // six fields of four bytes, with the type at 0, the instance at 8, the offset at 16 and
        // the size at 20.
        ASSERT_EQ(index.size(), 24u);
        EXPECT_EQ(testsupport::Dword(index, 0), item.GetType());
        EXPECT_EQ(testsupport::Dword(index, 8), item.GetInstance());
        EXPECT_EQ(testsupport::Dword(index, 16), item.GetOffset());
        EXPECT_EQ(testsupport::Dword(index, 20), item.GetSize());

        PackItem back;
        ASSERT_TRUE(ImportSimPE(back, false, base + ".simpe.xml")) << row;
        EXPECT_EQ(Bytes(back.GetData().begin(), back.GetData().end()), Bytes(item.GetData().begin(), item.GetData().end()));
        EXPECT_EQ(back.GetType(), item.GetType());
        EXPECT_EQ(back.GetGroup(), item.GetGroup());
        EXPECT_EQ(back.GetInstance(), item.GetInstance());
        // An imported item counts as uncompressed and unchanged: its stored size equals its size,
        // and it is not dirty although its bytes were just set.
        EXPECT_EQ(back.GetStoredSize(), back.GetSize());
        EXPECT_FALSE(back.IsDirty());
    }
    // Shows that the loop tested what it was meant to. Had row 1 been kept packed, its size would
    // be that of the block and the comparisons above would have matched packed bytes with packed
    // bytes.
    EXPECT_EQ(package.GetItemAt(1)->GetSize(), 200u) << "loaded with decompression";
}

// The name holds '&' and an apostrophe, which a file name may contain but the attribute must carry
// as entities. The file names therefore keep the plain characters, while the description holds
// &amp; and &apos;, and the import at the end has to turn them back to find the data file.
TEST_F(PackExchangeTest, TheDescriptionIsTheXmlSimPEReads)
{
    PackItem item;
    item.SetName("Tom & Jerry's");
    item.SetType(kBhav).SetGroup(0x7F000001).SetInstance(0x1001);
    item.SetData(Count(5), 5);
    ASSERT_TRUE(ExportSimPE(item, false, m_dir.path().toStdString(), false));
    const std::string title = "Tom & Jerry's [42484156-7F000001-00001001] (Behaviour Function)";
    // Comparing the whole set also proves that no temporary file stays beside the three. The data
    // and the description keep ".simpe" in their names; the index takes ".index" in its place.
    EXPECT_EQ(FileNames(), (std::set<std::string>{title + ".simpe", title + ".simpe.xml", title + ".index"}));
    const std::string xml = Text(ReadWholeFile(PathOf(title + ".simpe.xml")));
    // A match of rfind with start position 0 can only be at the very beginning, so this checks
    // that the text starts with the header, without searching the rest.
    EXPECT_EQ(xml.rfind("<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<package type=\"2\">", 0), 0u) << xml;
    EXPECT_NE(xml.find("<packedfile path=\".\\\" name=\"Tom &amp; Jerry&apos;s [42484156-7F000001-00001001] "
                       "(Behaviour Function).simpe\">"),
              std::string::npos)
        << xml;
    // The numbers are decimal here, unlike in the title: 0x42484156 is 1112031574, 0x7F000001 is
    // 2130706433 and 0x1001 is 4097.
    EXPECT_NE(xml.find("<number>1112031574</number>"), std::string::npos);
    EXPECT_NE(xml.find("<classid>0</classid>"), std::string::npos);
    EXPECT_NE(xml.find("<group>2130706433</group>"), std::string::npos);
    EXPECT_NE(xml.find("<instance>4097</instance>"), std::string::npos);

    PackItem back;
    ASSERT_TRUE(ImportSimPE(back, false, PathOf(title + ".simpe.xml"))) << "the escaped name finds its file";
    EXPECT_EQ(Bytes(back.GetData().begin(), back.GetData().end()), Count(5));
}

TEST_F(PackExchangeTest, DescriptionsWrittenElsewhereImportWhenTheTokensComeInOrder)
{
    // The block of the compressed case. It is kept in a variable because the loop also uses it to
    // recognise that case and then expects the 64 bytes it unpacks to.
    const Bytes packed = RefPackWriter::LiteralsOnly(Count(64, 7)).Block();
    struct Case {
        const char* what;
        std::string dataFile;
        std::string nameAttribute;
        std::string between;
        Bytes data;
        bool imports;
    };
    // Names are given twice, as the file is called on disk and as the attribute spells it. The
    // numeric entity &#233; stands for U+00E9, whose UTF-8 bytes are C3 A9, so the importer must
    // encode the character and not just copy a byte 233. The empty data file is the one case that
    // is refused.
    const Case cases[] = {
        {"further elements between the tokens", "a.simpe", "a.simpe", "<extra>1</extra>\r\n", Count(9), true},
        {"entities in the name", "a<b>\"c\"&d.simpe", "a&lt;b&gt;&quot;c&quot;&amp;d.simpe", "", Count(9), true},
        {"a numeric entity", "caf\xC3\xA9.simpe", "caf&#233;.simpe", "", Count(9), true},
        {"compressed data", "p.simpe", "p.simpe", "", packed, true},
        {"an empty data file", "e.simpe", "e.simpe", "", Bytes(), false},
    };
    int n = 0;
    for (const Case& c : cases) {
        // A new folder for each case, since the description has the same name in each of them and
        // a data file left by an earlier case could hide a name that was resolved wrongly.
        const std::string folder = PathOf("in" + std::to_string(n++));
        fs::create_directory(folder);
        {
            std::ofstream out(folder + "/" + c.dataFile, std::ios::binary);
            out.write(reinterpret_cast<const char*>(c.data.data()), static_cast<std::streamsize>(c.data.size()));
        }
        // 4294967295 is the largest instance that fits in 32 bits, so each case also checks the
        // upper end of the accepted range.
        WriteText(folder + "/d.simpe.xml", Description(c.nameAttribute, 0x53545223, 7, 4294967295u, c.between));
        PackItem item;
        ASSERT_EQ(ImportSimPE(item, false, folder + "/d.simpe.xml"), c.imports) << c.what;
        // After a refusal there is no key or data to compare, so the checks below are for imported
        // items.
        if (!c.imports)
            continue;
        EXPECT_EQ(item.GetType(), 0x53545223u) << c.what;
        EXPECT_EQ(item.GetGroup(), 7u) << c.what;
        EXPECT_EQ(item.GetInstance(), 0xFFFFFFFFu) << c.what;
        // Compressed data is unpacked on import. The item then holds the 64 plain bytes, its
        // stored size equals its size and it no longer counts as compressed, just like an item
        // imported from plain data.
        const Bytes expected = c.data == packed ? Count(64, 7) : c.data;
        EXPECT_EQ(Bytes(item.GetData().begin(), item.GetData().end()), expected) << c.what;
        EXPECT_EQ(item.GetStoredSize(), item.GetSize()) << c.what;
        EXPECT_FALSE(item.IsCompressed()) << c.what;
    }
}

// The name in a description must be that of a file directly beside it. The files outside and below
// the folder do exist, so a refusal comes from the name and not from a missing file. The list
// covers a way up, an absolute path, a subfolder with either kind of slash, and the two names that
// stand for folders.
TEST_F(PackExchangeTest, ADataFileOutsideTheDescriptionsFolderIsRefused)
{
    const std::string folder = PathOf("in");
    fs::create_directory(folder);
    WriteText(PathOf("secret.simpe"), "outside");
    fs::create_directory(folder + "/sub");
    WriteText(folder + "/sub/x.simpe", "below");
    for (const std::string& name : std::vector<std::string>{"../secret.simpe", PathOf("secret.simpe"), "sub/x.simpe",
                                                             "sub\\x.simpe", "..", "."}) {
        WriteText(folder + "/d.simpe.xml", Description(name, 1, 2, 3));
        PackItem item;
        EXPECT_FALSE(ImportSimPE(item, false, folder + "/d.simpe.xml")) << name;
        EXPECT_TRUE(item.GetData().empty()) << name;
    }
    // Six names were tried, so six boxes mean exactly one for each. The first belongs to
    // "../secret.simpe" and repeats that name, so the user can see which entry was refused.
    ASSERT_EQ(port.Boxes().size(), 6u);
    EXPECT_EQ(port.Boxes()[0].type, platform::MB_ICONERROR);
    EXPECT_NE(port.Boxes()[0].text.find("../secret.simpe"), std::string::npos);

}

// Each of these once returned without a word, or took a text that is no number as 0 or
// 0xFFFFFFFF: now one box says what is wrong, and nothing is imported.
TEST_F(PackExchangeTest, AnImportThatCannotBeMadeSaysWhyOnce)
{
    const std::string folder = PathOf("in");
    fs::create_directory(folder);
    const std::string description = folder + "/d.simpe.xml";
    const std::string dataFile = folder + "/d.simpe";
    // The common start of the texts for a bad number; each case adds the element at fault.
    // 4294967295 is the largest value of 32 bits, and the case with 4294967296 lies just one past
    // it.
    const std::string noNumber = "The description " + description + " holds no number from 0 to 4294967295 in ";
    struct Case {
        const char* what;
        std::string description;
        Bytes data;
        std::string told;
    };
    // Each case has one fault and is otherwise importable, so the text told can only come from
    // that fault. In the compressed case the codes give 64 bytes while the header states 1000,
    // which counts as not unpackable; the block that holds just a stop code unpacks without error,
    // but to nothing, and gets a text of its own.
    const Case cases[] = {
        {"no tokens", "<package><group>1</group></package>", Count(8),
         "The description " + description +
             " does not hold the data file's name, <number>, <group> and <instance> in this order. Nothing was "
             "imported."},
        {"the tokens out of order",
         "<packedfile name=\"d.simpe\"><instance>1</instance><group>2</group><number>3</number></packedfile>",
         Count(8),
         "The description " + description +
             " does not hold the data file's name, <number>, <group> and <instance> in this order. Nothing was "
             "imported."},
        {"a word as the type", DescriptionOfTexts("d.simpe", "BHAV", "1", "2"), Count(8), noNumber + "<number>. Nothing was imported."},
        {"an empty group", DescriptionOfTexts("d.simpe", "1", "", "2"), Count(8), noNumber + "<group>. Nothing was imported."},
        {"a group past 32 bits", DescriptionOfTexts("d.simpe", "1", "4294967296", "2"), Count(8),
         noNumber + "<group>. Nothing was imported."},
        {"a negative instance", DescriptionOfTexts("d.simpe", "1", "2", "-1"), Count(8),
         noNumber + "<instance>. Nothing was imported."},
        {"digits and then letters", DescriptionOfTexts("d.simpe", "1", "2", "12abc"), Count(8),
         noNumber + "<instance>. Nothing was imported."},
        {"a hexadecimal instance", DescriptionOfTexts("d.simpe", "1", "2", "0x10"), Count(8),
         noNumber + "<instance>. Nothing was imported."},
        {"an empty data file", Description("d.simpe", 1, 2, 3), Bytes(),
         "The data file " + dataFile + " is empty. Nothing was imported."},
        {"compressed bytes that cannot be unpacked", Description("d.simpe", 1, 2, 3),
         RefPackWriter::LiteralsOnly(Count(64)).Block(1000),
         "The data file " + dataFile + " is compressed, but its bytes cannot be unpacked. Nothing was imported."},
        {"compressed bytes of nothing", Description("d.simpe", 1, 2, 3), RefPackWriter().Stop().Block(),
         "The data file " + dataFile + " unpacks to no bytes. Nothing was imported."},
    };
    // The same two paths are rewritten for each case, because the expected texts were built from
    // them before the loop. The inner ScriptedInteraction starts empty, so comparing its whole
    // list proves one box and no second one for the same failure.
    for (const Case& c : cases) {
        WriteText(description, c.description);
        WriteText(dataFile, Text(c.data));
        ScriptedInteraction boxes;
        PackItem item;
        EXPECT_FALSE(ImportSimPE(item, false, description)) << c.what;
        EXPECT_TRUE(item.GetData().empty()) << c.what;
        EXPECT_EQ(boxes.Boxes(), (std::vector<testsupport::ShownBox>{{c.told, platform::MB_ICONERROR}})) << c.what;
    }

    // Blanks around a number, as XML may wrap an element's text, are no reason to refuse it.
    WriteText(description, DescriptionOfTexts("d.simpe", " 7 ", "\r\n\t4294967295\r\n", "0012"));
    WriteText(dataFile, Text(Count(8)));
    PackItem item;
    ASSERT_TRUE(ImportSimPE(item, false, description));
    EXPECT_EQ(item.GetType(), 7u);
    EXPECT_EQ(item.GetGroup(), 0xFFFFFFFFu);
    EXPECT_EQ(item.GetInstance(), 12u);
    // Still empty after the whole test: the boxes of the refused cases went to the inner
    // recorders, and the import that succeeded showed none.
    EXPECT_TRUE(port.Boxes().empty());
}

// A description that is a FIFO once blocked the GUI thread for good; a data file linked to an
// endless device was read until memory ran out.
TEST_F(PackExchangeTest, WhatIsNotARegularFileOrIsTooLargeIsNotReadAndSaysWhy)
{
    // The two FIFOs cover both files an import opens, the description itself and the data file it
    // names. An ordinary open for reading waits until a writer appears, so the importer has to
    // find out what kind of file it has before it waits on it.
    testsupport::StuckReaderFifo fifoDescription(PathOf("pipe.simpe.xml"));
    ASSERT_TRUE(fifoDescription.Made());
    // The link's own name is harmless and lies in the right folder; it is the target that counts.
    // A check of the link alone would not notice the device behind it.
    fs::create_symlink("/dev/zero", PathOf("zero.simpe"));
    testsupport::StuckReaderFifo fifoData(PathOf("pipe.simpe"));
    ASSERT_TRUE(fifoData.Made());
    // Sparse: the size is what counts, and nothing of it is read.
    const std::string huge = PathOf("huge.simpe");
    WriteText(huge, "");
    // 256 << 20 is 268435456, the limit named in the message, and one more byte makes the file
    // just too large. Growing an empty file this way needs no data to be written.
    fs::resize_file(huge, (std::uint64_t{256} << 20) + 1);
    const struct {
        std::string description, refused, reason;
    } cases[] = {
        {fifoDescription.Path(), fifoDescription.Path(), "Not a regular file."},
        {PathOf("a.simpe.xml"), PathOf("zero.simpe"), "Not a regular file."},
        {PathOf("b.simpe.xml"), fifoData.Path(), "Not a regular file."},
        {PathOf("c.simpe.xml"), huge, "Larger than 268435456 bytes."},
    };
    // These three descriptions are regular and well formed, so the refusal must come from the data
    // file, and the box has to name that file and not the description.
    WriteText(PathOf("a.simpe.xml"), Description("zero.simpe", kBhav, 1, 2));
    WriteText(PathOf("b.simpe.xml"), Description("pipe.simpe", kBhav, 1, 2));
    WriteText(PathOf("c.simpe.xml"), Description("huge.simpe", kBhav, 1, 2));
    for (const auto& c : cases) {
        ScriptedInteraction boxes;
        PackItem item;
        EXPECT_FALSE(ImportSimPE(item, false, c.description)) << c.description;
        EXPECT_TRUE(item.GetData().empty()) << c.description;
        EXPECT_EQ(boxes.Boxes(), (std::vector<testsupport::ShownBox>{
                                     {"Can't access file " + c.refused + "\n" + c.reason, platform::MB_ICONERROR}}))
            << c.description;
    }
    // Checked after the imports have returned: the right box alone would not show that the import
    // never hung on the FIFO before it gave up.
    EXPECT_FALSE(fifoDescription.ReaderWasStuck());
    EXPECT_FALSE(fifoData.ReaderWasStuck());
}

// The fault hook is asked at each write and fails it by returning false. With five bytes of data
// each of the three files takes one write, so the number of the write picks the file: the second
// is the description and the third the index.
TEST_F(PackExchangeTest, AnExportWhoseSecondFileCannotBeWrittenLeavesNoneOfTheFiles)
{
    PackItem item;
    item.SetName("Item");
    item.SetType(kBhav).SetGroup(1).SetInstance(2);
    item.SetData(Count(5), 5);
    int writes = 0;
    // True for the first write, false from the second on. The data file has been written by then
    // and must be removed again.
    PackageRewriter::SetFaultHookForTests([&](std::uint64_t) { return ++writes < 2; });
    EXPECT_FALSE(ExportSimPE(item, false, m_dir.path().toStdString(), false));
    EXPECT_TRUE(FileNames().empty());
    // The file that could not be written, then why and what became of the three.
    const std::string second = PathOf(GetSimPETitle(item) + ".simpe.xml");
    EXPECT_EQ(port.Boxes(), (std::vector<testsupport::ShownBox>{
                                {"Can't access file " + second + "\nCannot write " + second +
                                     ": No space left on device. None of the item's three files was written.",
                                 platform::MB_ICONERROR}}));

    // Files of an earlier export that the user chose to replace stay as they were.
    PackageRewriter::SetFaultHookForTests({});
    ASSERT_TRUE(ExportSimPE(item, false, m_dir.path().toStdString(), false));
    std::map<std::string, Bytes> before;
    for (const auto& name : FileNames())
        before[name] = ReadWholeFile(PathOf(name));
    // Other bytes of another length, so that a file replaced by the failed export would differ
    // from the copy taken before.
    item.SetData(Count(9), 9);
    writes = 0;
    PackageRewriter::SetFaultHookForTests([&](std::uint64_t) { return ++writes < 3; });
    // With true as its second argument ExportSimPE asks for the file and uses the answer instead
    // of the folder, which may then be empty. The answer is the name of the earlier data file, so
    // all three new files are meant to replace existing ones.
    port.AnswerFile(PathOf(GetSimPETitle(item) + ".simpe"));
    EXPECT_FALSE(ExportSimPE(item, true, std::string(), false));
    for (const auto& [name, bytes] : before)
        EXPECT_EQ(ReadWholeFile(PathOf(name)), bytes) << name;
    // Still three names: the old files are in place and nothing that was written for the new ones
    // remains beside them.
    EXPECT_EQ(FileNames().size(), 3u);
}

// Every new file is written whole before the first replace; a replace that then fails puts
// back the files already replaced.
TEST_F(PackExchangeTest, AnExportWhoseLastReplaceFailsLeavesTheEarlierFilesAsTheyWere)
{
    PackItem item;
    item.SetName("Item");
    item.SetType(kBhav).SetGroup(1).SetInstance(2);
    item.SetData(Count(5), 5);
    ASSERT_TRUE(ExportSimPE(item, false, m_dir.path().toStdString(), false));
    std::map<std::string, Bytes> before;
    for (const auto& name : FileNames())
        before[name] = ReadWholeFile(PathOf(name));

    item.SetData(Count(9), 9);
    // Fails the replace of the index file and lets the others through. The length is tested first
    // because size() - 6 would wrap around for a shorter name and substr would throw. The index is
    // replaced last, so the data file and the description are already new at that moment and have
    // to be put back.
    PackageRewriter::SetReplaceHookForTests([](const std::string& target) {
        return target.size() < 6 || target.substr(target.size() - 6) != ".index";
    });
    port.AnswerFile(PathOf(GetSimPETitle(item) + ".simpe"));
    EXPECT_FALSE(ExportSimPE(item, true, std::string(), false));
    PackageRewriter::SetReplaceHookForTests({});
    EXPECT_EQ(FileNames().size(), 3u) << "no file left aside";
    for (const auto& [name, bytes] : before)
        EXPECT_EQ(ReadWholeFile(PathOf(name)), bytes) << name;
    // The user is told once for the whole export, not once for each file that was put back.
    ASSERT_EQ(port.Boxes().size(), 1u);

    // A new export (no files yet) that fails at its last replace leaves no file at all.
    const std::string folder = PathOf("fresh");
    fs::create_directory(folder);
    PackageRewriter::SetReplaceHookForTests([](const std::string& target) {
        return target.size() < 6 || target.substr(target.size() - 6) != ".index";
    });
    // The data file and the description have no predecessor here, so undoing their replace means
    // removing them; an empty folder proves it.
    EXPECT_FALSE(ExportSimPE(item, false, folder, false));
    PackageRewriter::SetReplaceHookForTests({});
    EXPECT_TRUE(fs::is_empty(folder));
}

TEST_F(PackExchangeTest, ExtractingAsksForAFileForOneRowAndAFolderForSeveral)
{
    const std::string path = Write(PackageBuilder()
                                       .Add(0x42434F4E, 0x7F000001, 0x2001, Count(10))
                                       .Add(0x42434F4E, 0x7F000001, 0x2002, Count(20)));
    PackFile package;
    Open(package, path);
    FakeItemList list;
    // Row 1 is chosen rather than row 0, so an export that ignored the selection would write ten
    // bytes instead of twenty and a different instance.
    list.selected = {1};
    const std::string chosen = PathOf("mine.simpe");
    port.AnswerFile(chosen);
    ExtractSelectedSimPE(package, list);
    EXPECT_EQ(ReadWholeFile(chosen), Count(20));
    // The other two names come from the chosen one and not from the item's title: ".xml" is added
    // to the whole name, while ".index" replaces ".simpe".
    EXPECT_TRUE(fs::exists(PathOf("mine.simpe.xml")));
    EXPECT_TRUE(fs::exists(PathOf("mine.index")));
    ASSERT_EQ(port.FileChoices().size(), 1u);
    EXPECT_EQ(port.FileChoices()[0].filter, "SimPE File(*.simpe)|*.simpe|All Files(*.*)|*.*||");
    EXPECT_EQ(port.FileChoices()[0].initialName, GetSimPETitle(*package.GetItemAt(1)));
    PackItem back;
    ASSERT_TRUE(ImportSimPE(back, false, PathOf("mine.simpe.xml")));
    EXPECT_EQ(back.GetInstance(), 0x2002u);

    const std::string folder = PathOf("all");
    fs::create_directory(folder);
    list.selected = {0, 1};
    port.AnswerFolder(folder);
    ExtractSelectedSimPE(package, list);
    std::size_t files = 0;
    for ([[maybe_unused]] const auto& file : fs::directory_iterator(folder))
        ++files;
    // Two rows with three files each. The folder was empty before, so the count also shows that
    // nothing else was left there.
    EXPECT_EQ(files, 6u);
}

// Extract writes a row as its file stores it, whatever the list holds: an unchanged row the list
// decoded goes out as its compressed block (as a row kept packed does), never as the megabytes it
// decodes to; a row the user changed goes out as held, and so does one whose block another program
// changed since it was read. Both ways: one row to a file, several into a folder.
TEST_F(PackExchangeTest, ExtractWritesAnUnchangedDecodedRowAsTheBlockItsFileStores)
{
    // A block that decodes to 1 << 20 = 1048576 bytes of a repeating pattern. Being so much
    // smaller than its contents, it shows clearly whether the block or the decoded bytes were
    // written.
    const testsupport::RefPackWriter bomb = testsupport::RefPackWriter::Repeating(1 << 20);
    const Bytes& plain = bomb.Plain();
    const Bytes other = Count(3000, 5);
    enum class Row { Unchanged, Changed, ChangedInTheFile };
    for (const bool several : {false, true})
        for (const Row state : {Row::Unchanged, Row::Changed, Row::ChangedInTheFile}) {
            SCOPED_TRACE(std::string(several ? "several, " : "one, ") +
                         (state == Row::Unchanged ? "unchanged" : state == Row::Changed ? "changed" : "changed in the file"));
            // The package is written anew for each of the six combinations, because one state
            // changes its bytes on disk. Row 0 is the one under test; row 1 merely makes the
            // selection one of several.
            const std::string path = Write(PackageBuilder()
                                               .Add(0x53545223, 0x7F000001, 0x2001, bomb.Block())
                                               .AddCompressed(0x53545223, 0x7F000001, 0x2002, other));
            PackFile package;
            Open(package, path);
            ASSERT_EQ(package.GetRowCount(), 2);
            PackItem& item = *package.GetItemAt(0);
            ASSERT_EQ(item.GetSize(), plain.size()) << "the list holds the row decoded";
            const Bytes file = ReadWholeFile(path);
            // Cuts the block out of the file by the row's offset and stored size. This stays the
            // expected output for an unchanged row even though the list holds the row decoded.
            const Bytes block(file.begin() + item.GetOffset(), file.begin() + item.GetOffset() + item.GetStoredSize());
            // The block must be less than a hundredth of the decoded size, otherwise the case
            // would say little about large exports.
            ASSERT_LT(block.size() * 100, plain.size());
            Bytes held = plain;
            if (state == Row::Changed) {
                // Editing the bytes alone does not mark the row: SetDirty has to follow, and it is
                // what tells the export that the file's block no longer matches. The same change
                // goes into the expected bytes.
                item.GetMutableData()[10] ^= 0xFF;
                item.SetDirty(true);
                held[10] ^= 0xFF;
            } else if (state == Row::ChangedInTheFile) {
                // Another program rewrites the block in place with other bytes of its size.
                Bytes theirs = file;
                // Flips bits in the last byte of the block. Offset and size stay right, so
                // comparing those could not reveal the change; the bytes themselves have to differ
                // from what was read.
                theirs[item.GetOffset() + item.GetStoredSize() - 1] ^= 0x5A;
                // Opening for both reading and writing keeps the existing file and overwrites it
                // from the start; writing alone would cut it to nothing first.
                std::ofstream(path, std::ios::binary | std::ios::in | std::ios::out)
                    .write(reinterpret_cast<const char*>(theirs.data()), static_cast<std::streamsize>(theirs.size()));
            }
            FakeItemList list;
            std::string base;
            if (several) {
                // Gives each state its own folder: "all0" for unchanged, "all1" for changed and
                // "all12" for changed in the file. No title can then meet files of an earlier
                // round.
                const std::string folder = PathOf(std::string("all") + (state == Row::Unchanged ? "0" : "1") +
                                                  (state == Row::ChangedInTheFile ? "2" : ""));
                fs::create_directory(folder);
                list.selected = {0, 1};
                port.AnswerFolder(folder);
                base = folder + "/" + GetSimPETitle(item);
            } else {
                list.selected = {0};
                base = PathOf("one" + std::to_string(static_cast<int>(state)));
                port.AnswerFile(base + ".simpe");
            }
            ExtractSelectedSimPE(package, list);
            const Bytes written = ReadWholeFile(base + ".simpe");
            EXPECT_EQ(written, state == Row::Unchanged ? block : held);
            const Bytes index = ReadWholeFile(base + ".index");
            ASSERT_EQ(index.size(), 24u);
            // The index states the size of what was really written: the length of the block for an
            // unchanged row, the decoded size for the other two.
            EXPECT_EQ(testsupport::Dword(index, 20), written.size());
            PackItem back;
            ASSERT_TRUE(ImportSimPE(back, false, base + ".simpe.xml"));
            // Whichever form was written, the import yields the same bytes. A packed export loses
            // nothing, since importing unpacks it.
            EXPECT_EQ(Bytes(back.GetData().begin(), back.GetData().end()), held) << "the export reads back as held";
        }
}

// An export of several items once stopped at the first item that could not be written, in one
// box that never named the file it could not access. Each failing item is told as a single
// export tells it, the export goes on, and it ends with the count exported.
TEST_F(PackExchangeTest, AnExportOfSeveralItemsTellsEachFileItCannotWriteAndGoesOn)
{
    PackageBuilder builder;
    for (std::uint32_t i = 0; i < 3; ++i)
        builder.Add(0x42434F4E, 0x7F000001, 0x2001 + i, Count(10, static_cast<std::uint8_t>(i)));
    const std::string path = Write(builder);
    PackFile package;
    Open(package, path);
    FakeItemList list;
    list.selected = {0, 1, 2};
    auto dataFile = [&](const std::string& folder, int row) {
        return folder + "/" + GetSimPETitle(*package.GetItemAt(row)) + ".simpe";
    };
    auto fileCount = [](const std::string& folder) {
        return std::distance(fs::directory_iterator(folder), fs::directory_iterator());
    };

    // A disk that is full at the second item's first write, and has room again for the third.
    int writesOfOneItem = 0;
    // A hook that never fails and just counts. Exporting one item as a trial finds how many writes
    // an item takes, so the test does not have to assume a number.
    PackageRewriter::SetFaultHookForTests([&](std::uint64_t) { return ++writesOfOneItem > 0; });
    fs::create_directory(PathOf("scratch"));
    ASSERT_TRUE(ExportSimPE(*package.GetItemAt(0), false, PathOf("scratch"), HeldAsStored(package, *package.GetItemAt(0))));
    const std::string full = PathOf("full");
    fs::create_directory(full);
    int writes = 0;
    // Fails exactly one write, the first of the second item. If an item takes three writes, that
    // is the fourth; the later ones succeed again, which lets the third item through.
    PackageRewriter::SetFaultHookForTests([&](std::uint64_t) { return ++writes != writesOfOneItem + 1; });
    port.AnswerFolder(full);
    ExtractSelectedSimPE(package, list);
    PackageRewriter::SetFaultHookForTests({});
    EXPECT_EQ(port.Boxes(),
              (std::vector<testsupport::ShownBox>{
                  {"Can't access file " + dataFile(full, 1) + "\nCannot write " + dataFile(full, 1) +
                       ": No space left on device. None of the item's three files was written.",
                   platform::MB_ICONERROR},
                  {"2 of the 3 items were exported into " + full + ".", platform::MB_ICONWARNING}}));
    // Two exported items with three files each. The failed item leaves nothing, not even a part of
    // its data file.
    EXPECT_EQ(fileCount(full), 6) << "the first and the third item's files, nothing of the second";
    EXPECT_EQ(ReadWholeFile(dataFile(full, 2)), Count(10, 2));
    EXPECT_FALSE(fs::exists(dataFile(full, 1)));

    // A read-only folder: every item is told, with its own file, and none is exported. Root
    // writes in any folder whatever its mode: a file system mounted read-only stands in.
    testsupport::SmallDisk disk(1 << 20, PathOf("locked"));
    const bool mounted = disk.Mounted();
    if (!mounted && ::geteuid() == 0)
        GTEST_SKIP() << disk.Why();
    ASSERT_TRUE(mounted ? disk.MakeReadOnly() : ::chmod(PathOf("locked").c_str(), 0555) == 0);
    ScriptedInteraction boxes;
    boxes.AnswerFolder(PathOf("locked"));
    ExtractSelectedSimPE(package, list);
    // The mode is restored before the first assertion on the result, because a failing ASSERT
    // would leave the test with the folder still locked.
    if (!mounted)
        ::chmod(PathOf("locked").c_str(), 0755);
    // Three errors, one per item, and the closing count. They are read from the inner recorder, so
    // the two boxes of the full disk are not among them.
    ASSERT_EQ(boxes.Boxes().size(), 4u);
    for (int row = 0; row < 3; ++row) {
        const std::string text = boxes.Boxes()[static_cast<std::size_t>(row)].text;
        // The beginning and the end of the text are compared, not the system's reason between
        // them: a read-only mount and a missing permission give different reasons.
        const std::string head = "Can't access file " + dataFile(PathOf("locked"), row) + "\nCannot write " +
                                 dataFile(PathOf("locked"), row) + ": ";
        EXPECT_EQ(text.rfind(head, 0), 0u) << text;
        EXPECT_NE(text.find("None of the item's three files was written."), std::string::npos) << text;
        EXPECT_EQ(boxes.Boxes()[static_cast<std::size_t>(row)].type, platform::MB_ICONERROR);
    }
    EXPECT_EQ(boxes.Boxes()[3], (testsupport::ShownBox{"0 of the 3 items were exported into " + PathOf("locked") + ".",
                                                       platform::MB_ICONWARNING}));
    EXPECT_TRUE(fs::is_empty(PathOf("locked")));
}

// Data of a type with a name field, all named "Same"; the byte after the name tells them apart.
Bytes NamedSame(std::uint8_t tail)
{
    Bytes bytes{'S', 'a', 'm', 'e'};
    bytes.resize(64, 0);
    bytes.push_back(tail);
    return bytes;
}

// Exporting into a folder again once left the earlier files as they were and added "_2",
// "_3", ... copies at each run. The files of an earlier export are replaced; only the later of
// two items of one title (one key and name) takes the next name that this export has not
// taken, the same at each run, and one box at the end names it. Files of other names are not
// touched.
TEST_F(PackExchangeTest, ExportingIntoAFolderAgainReplacesItsFilesAndNamesTheItemsOfATakenTitle)
{
    const std::string path = Write(PackageBuilder()
                                       .Add(0x42434F4E, 0x7F000001, 0x2001, NamedSame(1))
                                       .Add(0x42434F4E, 0x7F000001, 0x2001, NamedSame(2))
                                       .Add(0x42434F4E, 0x7F000001, 0x2002, NamedSame(3)));
    PackFile package;
    Open(package, path);
    const std::string folder = PathOf("all");
    fs::create_directory(folder);
    const std::string title = GetSimPETitle(*package.GetItemAt(0));
    const std::string other = GetSimPETitle(*package.GetItemAt(2));
    ASSERT_EQ(GetSimPETitle(*package.GetItemAt(1)), title);
    // What an earlier export left, and a file of the user's beside it.
    for (const char* ending : {".simpe", ".simpe.xml", ".index"})
        WriteText(folder + "/" + title + ending, "stale");
    WriteText(folder + "/" + other + ".simpe", "stale");
    WriteText(folder + "/notes.txt", "mine");

    const std::map<std::string, Bytes> data = {
        {title, NamedSame(1)}, {title + "_2", NamedSame(2)}, {other, NamedSame(3)}};
    const testsupport::ShownBox told{"These items have the file name of an item before them in this export, and were "
                                     "written under another name into " + folder + ":\n" + title +
                                         "_2.simpe, .simpe.xml and .index",
                                     platform::MB_ICONINFORMATION};
    FakeItemList list;
    list.selected = {0, 1, 2};
    // The second run finds the files of the first, "_2" among them. Names are taken within one
    // export and not by what lies in the folder, so the result has to be the same again, with no
    // "_3".
    for (int run = 0; run < 2; ++run) {
        ScriptedInteraction boxes;
        boxes.AnswerFolder(folder);
        ExtractSelectedSimPE(package, list);
        EXPECT_EQ(boxes.Boxes(), (std::vector<testsupport::ShownBox>{told})) << run;
        std::set<std::string> names;
        for (const auto& file : fs::directory_iterator(folder))
            names.insert(file.path().filename().string());
        // The full listing is compared: three titles with three files each and the user's notes
        // make ten names.
        std::set<std::string> expected = {"notes.txt"};
        for (const auto& [base, bytes] : data) {
            for (const char* ending : {".simpe", ".simpe.xml", ".index"})
                expected.insert(base + ending);
            EXPECT_EQ(ReadWholeFile(folder + "/" + base + ".simpe"), bytes) << base;
            PackItem back;
            ASSERT_TRUE(ImportSimPE(back, false, folder + "/" + base + ".simpe.xml")) << base;
            // The description of a renamed item must refer to the "_2" data file. If it kept the
            // plain title, this import would return the first item's bytes.
            EXPECT_EQ(Bytes(back.GetData().begin(), back.GetData().end()), bytes) << "the description names its own data";
            EXPECT_EQ(ReadWholeFile(folder + "/" + base + ".index").size(), 24u) << base;
        }
        EXPECT_EQ(names, expected) << "no copy beside the files replaced, run " << run;
        EXPECT_EQ(ReadWholeFile(folder + "/notes.txt"), (Bytes{'m', 'i', 'n', 'e'}));
    }
    EXPECT_TRUE(port.Boxes().empty());
}

// However many items take another name, the one box names the first twenty and counts the rest;
// an item that could not be written is not among them, and the box says how many were exported.
TEST_F(PackExchangeTest, TheBoxOfAnExportNamesTwentyRenamedItemsAndCountsTheRest)
{
    PackageBuilder builder;
    for (std::uint8_t i = 0; i < 23; ++i)
        builder.Add(0x42434F4E, 0x7F000001, 0x2001, NamedSame(i));
    PackFile package;
    Open(package, Write(builder));
    const std::string title = GetSimPETitle(*package.GetItemAt(0));
    const std::string folder = PathOf("many");
    fs::create_directory(folder);
    FakeItemList list;
    for (int row = 0; row < 23; ++row)
        list.selected.push_back(row);
    // The second item's first file cannot be written.
    int writes = 0;
    // Each item takes three writes, one per file, so the fourth is the first write of the second
    // item.
    PackageRewriter::SetFaultHookForTests([&](std::uint64_t) { return ++writes != 4; });
    port.AnswerFolder(folder);
    ExtractSelectedSimPE(package, list);
    PackageRewriter::SetFaultHookForTests({});
    ASSERT_EQ(port.Boxes().size(), 2u);
    EXPECT_EQ(port.Boxes()[0].type, platform::MB_ICONERROR);
    std::string told = "22 of the 23 items were exported into " + folder +
                       ".\n\nThese items have the file name of an item before them in this export, and were written "
                       "under another name into " + folder + ":";
    // The item that failed had "_2", and that name is not given to another one. The names in the
    // box therefore run from "_3" to "_22", which makes twenty; "_23" is the one counted as "1
    // more".
    for (int n = 3; n <= 22; ++n)
        told += "\n" + title + "_" + std::to_string(n) + ".simpe, .simpe.xml and .index";
    told += "\nand 1 more.";
    EXPECT_EQ(port.Boxes()[1], (testsupport::ShownBox{told, platform::MB_ICONWARNING}));
    EXPECT_FALSE(fs::exists(folder + "/" + title + "_2.simpe"));
    // The last of the 23 items, with tail 22, has the suffix 23, so a suffix follows the item's
    // place in the export.
    EXPECT_EQ(ReadWholeFile(folder + "/" + title + "_23.simpe"), NamedSame(22));
    // 22 exported items with three files each make 66.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 66);
}

TEST_F(PackExchangeTest, AnAddedItemTakesAFreeInstanceAndANewRow)
{
    PackageBuilder builder;
    // Takes the instances 0x1000 to 0x1004 in one group, so the first free one after them is
    // 0x1005.
    for (std::uint32_t i = 0; i < 5; ++i)
        builder.Add(0x53545223, 0x7F000001, 0x1000 + i, Count(8));
    const std::string path = Write(builder);
    const std::string folder = PathOf("in");
    fs::create_directory(folder);
    WriteText(folder + "/a.simpe", "new item bytes");
    PackFile package;
    Open(package, path);
    FakeItemList list;

    struct Case {
        std::uint32_t group, instance, expected;
    };
    // In the first case the instance is taken within its group, so the item gets 0x1005. In the
    // second the group is different and 0x4444 is free, so the description's own number stays.
    for (const Case c : {Case{0x7F000001, 0x1000, 0x1005}, Case{0x7F000002, 0x4444, 0x4444}}) {
        WriteText(folder + "/a.simpe.xml", Description("a.simpe", 0x53545223, c.group, c.instance));
        ASSERT_TRUE(AddItemFromFile(package, list, folder + "/a.simpe.xml")) << std::hex << c.group;
        EXPECT_EQ(list.itemCount, package.GetRowCount());
        const PackItem& added = *package.GetItemAt(package.GetRowCount() - 1);
        EXPECT_EQ(added.GetInstance(), c.expected);
        // Reads the package from disk again: adding writes the item into the file at once, as its
        // last entry, and does not merely extend the rows in memory.
        const PackageView view(path);
        EXPECT_EQ(view.entries.back().instance, c.expected);
        EXPECT_EQ(Text(view.Stored(view.entries.size() - 1)), "new item bytes");
    }
    EXPECT_EQ(package.GetRowCount(), 7);

    // No file at the path: the user picks the description; cancelled, nothing changes.
    port.CancelFile();
    EXPECT_FALSE(AddItemFromFile(package, list, PathOf("gone.xml")));
    EXPECT_EQ(package.GetRowCount(), 7);
}

// The list comes from the package file and not from the rows held in memory. The package is
// brought into a state where the two differ, with one row trashed and another under edit, and
// neither may be disturbed by the writing.
TEST_F(PackExchangeTest, TheItemListIsWrittenFromAReadingOfItsOwn)
{
    // Types without a name field or a known name: every row's name is empty.
    const std::string path = Write(PackageBuilder()
                                       .Add(0x1, 0x7F000003, 0x11, Count(10))
                                       .Add(0x2, 0x7F000001, 0x22, Count(20))
                                       .AddCompressed(0x3, 0x7F000002, 0x33, Count(100), 0x9)
                                       .Add(0x4, 0x7F000004, 0x44, Count(5)));
    PackFile package;
    Open(package, path);
    PackItemTemp current;
    current.SetPackFile(&package);
    package.SetCurrentItem(&current);
    FakeItemList list;
    list.selected = {3};
    package.DeleteSelected(list); // a row whose bytes live only in memory now
    ASSERT_TRUE(current.LoadRow(0));
    // An edit that is pending and not yet saved. It has to survive, which the checks on the
    // current item after the export confirm.
    current.GetMutableData()[0] = 0xEE;
    current.SetDirty(true);

    const std::string listPath = PathOf("list.xml");
    port.AnswerFile(listPath);
    ASSERT_TRUE(SaveItemListXml(package));
    EXPECT_EQ(package.GetRowCount(), 4) << "the package's own rows stay";
    EXPECT_TRUE(package.GetItemAt(3)->IsTrashed());
    EXPECT_TRUE(current.HasPendingEdit());
    EXPECT_EQ(current.GetData()[0], 0xEE);

    const std::string xml = Text(ReadWholeFile(listPath));
    // Three items remain in the file. InstanceSize is the length of the path plus 4. ArrayMemAlloc
    // adds up the unpacked sizes, 10 + 20 + 100, and the length of the path once per item; the
    // names add nothing, as they are empty.
    const std::string expected =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
        "<PackFileArray FileName=\"" + path + "\" FileSize=\"" + std::to_string(fs::file_size(path)) +
        "\" InstanceSize=\"" + std::to_string(path.size() + 4) + "\" ArrayCount=\"3\" ArrayMemAlloc=\"" +
        std::to_string(10 + 20 + 100 + 3 * path.size()) + "\">\r\n";
    EXPECT_EQ(xml.substr(0, expected.size()), expected) << xml;
    // Rows in group order; the compressed one with its stored and unpacked sizes.
    const auto first = xml.find("Group=\"0x7F000001\"");
    const auto second = xml.find("Group=\"0x7F000002\" Instance=\"0x00000033\" InstanceHigh=\"0x00000009\" Size=\"0x");
    const auto third = xml.find("Group=\"0x7F000003\"");
    ASSERT_NE(first, std::string::npos) << xml;
    ASSERT_NE(second, std::string::npos) << xml;
    EXPECT_LT(first, second);
    EXPECT_LT(second, third);
    // 0x64 is 100, the size before compression. Size, whose value is left open above, holds the
    // stored size of the same row.
    EXPECT_NE(xml.find("UnpackedSize=\"0x00000064\""), std::string::npos) << xml;
    EXPECT_EQ(xml.find("0x7F000004"), std::string::npos) << "the trashed item is not in the file";

    std::vector<std::string> statuses;
    for (const auto& posted : frame->Posted())
        if (posted.id == platform::UWM_STATUS_TEXT)
            statuses.push_back(posted.text);
    // The exact sequence matters: the file is searched, sorted and then written, and the final
    // text must come last, as the status line keeps showing it.
    EXPECT_EQ(statuses, (std::vector<std::string>{"Searching " + path + "...", "Sorting array...", "Sorting finished",
                                                  "Writing XML...", "Task completed"}));
}

TEST_F(PackExchangeTest, AnItemListThatCannotBeWrittenSaysItCannotAccessTheFile)
{
    const std::string path = Write(PackageBuilder().Add(0x1, 0x2, 0x3, Count(10)));
    PackFile package;
    // Opened without loading rows, which is enough here because the list is made from its own
    // reading of the file.
    ASSERT_TRUE(package.OpenPackage(path, false));
    const std::string target = PathOf("no/such/folder/list.xml");
    port.AnswerFile(target);
    // The result tells whether a list could be built, not whether it reached the disk. A caller
    // learns of a failed write through the box alone.
    EXPECT_TRUE(SaveItemListXml(package)) << "the list was built";
    EXPECT_FALSE(fs::exists(target));
    EXPECT_EQ(port.Boxes(), (std::vector<testsupport::ShownBox>{
                                {"Can't access file " + target + "\nCannot write " + target +
                                     ": No such file or directory. The list was not written.",
                                 platform::MB_ICONERROR}}));
}

TEST_F(PackExchangeTest, TheItemListLeavesOutWhatCannotBeReadSaysHowManyAndDecodesOnlyNames)
{
    // A named BHAV whose codes after its name are broken, a plain item, an entry whose bytes
    // lie past the end of the file, and a stream whose codes give fewer bytes than its header
    // states: the list takes each size from the header, decoding no more than a name.
    Bytes name(64, 0);
    // The name is "Tr" followed by zeros up to 64 bytes, so it counts two characters in the sum
    // checked below.
    name[0] = 'T';
    name[1] = 'r';
    // The 64 literal bytes of the name decode properly and the code after them breaks off, while
    // the header promises 0x1000 bytes. Decoding the whole item would fail; decoding just the name
    // succeeds, so the item belongs in the list.
    const Bytes namedBroken = RefPackWriter().LiteralRun(name).Raw({0xC0}).Block(0x1000);
    // Eight bytes from the codes, but 100 stated in the header. The list shows 100, which is 0x64.
    const Bytes short100 = RefPackWriter().LiteralRun(Count(8)).Stop().Block(100);
    const std::string path = Write(PackageBuilder()
                                       .Add(kBhav, 0x7F000001, 0x11, namedBroken)
                                       .AddEntryOnly(0x2, 0x7F000002, 0x22, 0x100000, 40)
                                       .Add(0x3, 0x7F000003, 0x33, Count(20))
                                       .Add(0x4, 0x7F000004, 0x44, short100));
    PackFile package;
    ASSERT_TRUE(package.OpenPackage(path, false));
    const std::string listPath = PathOf("list.xml");
    port.AnswerFile(listPath);
    ASSERT_TRUE(SaveItemListXml(package));
    const std::string xml = Text(ReadWholeFile(listPath));
    // Three items are counted, as the one past the end is left out. The sum is made of the stated
    // sizes 0x1000, 20 and 100, the two characters of the name "Tr" and the path once per item, so
    // 4218 plus three times the path's length.
    const std::string head = "ArrayCount=\"3\" ArrayMemAlloc=\"" + std::to_string(0x1000 + 2 + 20 + 100 + 3 * path.size()) +
                             "\">\r\n";
    EXPECT_NE(xml.find(head), std::string::npos) << xml;
    EXPECT_NE(xml.find("Group=\"0x7F000001\" Instance=\"0x00000011\" InstanceHigh=\"0x00000000\" Size=\"0x" +
                       CUtil::FormatText("%08X", static_cast<unsigned>(namedBroken.size())) +
                       "\" UnpackedSize=\"0x00001000\"/>"),
              std::string::npos)
        << xml;
    EXPECT_NE(xml.find("Instance=\"0x00000044\" InstanceHigh=\"0x00000000\" Size=\"0x" +
                       CUtil::FormatText("%08X", static_cast<unsigned>(short100.size())) +
                       "\" UnpackedSize=\"0x00000064\"/>"),
              std::string::npos)
        << xml;
    EXPECT_EQ(xml.find("0x7F000002"), std::string::npos) << "the item past the end is left out";
    std::vector<std::string> statuses;
    for (const auto& posted : frame->Posted())
        if (posted.id == platform::UWM_STATUS_TEXT)
            statuses.push_back(posted.text);
    ASSERT_FALSE(statuses.empty());
    // The count of what was left out takes the place of the usual closing text, and no box is
    // shown for it: the list was still written.
    EXPECT_EQ(statuses.back(), "1 item cannot be read and is left out of the list.");
    EXPECT_TRUE(port.Boxes().empty());
}

TEST_F(PackExchangeTest, TheItemListOfOneRowStillReportsItsProgress)
{
    const std::string path = Write(PackageBuilder().Add(0x1, 0x2, 0x3, Count(10)));
    PackFile package;
    ASSERT_TRUE(package.OpenPackage(path, false));
    // The user cancels the choice of a file, yet the result is true, because the list had been
    // built by then. The package stays the one file in the folder.
    port.CancelFile();
    EXPECT_TRUE(SaveItemListXml(package));
    // With a single row the progress still starts at 0 and ends at 100, with no step between them.
    EXPECT_EQ(frame->PostedParams(platform::UWM_TASK_PROGRESS), (std::vector<platform::WPARAM>{0, 100}));
    EXPECT_EQ(FileNames(), (std::set<std::string>{"test.package"}));

    // No package was ever opened here, so there is nothing to read and the result is false, in
    // contrast to the cancelled choice above.
    PackFile empty;
    EXPECT_FALSE(SaveItemListXml(empty)) << "no package, no list";
}

} // namespace
