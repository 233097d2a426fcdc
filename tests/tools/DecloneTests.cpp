// The Tool menu's Declone: clone items and clone markers taken out of every package below a
// folder, each file rewritten once, and the files that cannot be written left as they were.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <QTemporaryDir>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <tuple>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/writing/PackFile.h"
#include "core/package/PackItem.h"
#include "platform/MessageBox.h"
#include "platform/WindowIds.h"
#include "platform/WindowMessages.h"
#include "platform/WindowRegistry.h"
#include "resources/PackNodeSTR.h"
#include "tests/resources/DecoderTestSupport.h"
#include "tests/support/ClstBytes.h"
#include "tests/support/PackageBuilder.h"
#include "tests/support/RecordingTarget.h"
#include "tests/support/ScriptedInteraction.h"
#include "tests/support/SmallDisk.h"
#include "tests/support/NonUtf8Path.h"
#include "tests/tools/FolderToolTest.h"
#include "core/files/PackageRewriter.h"
#include "tools/PackFileHelper.h"

namespace {

namespace fs = std::filesystem;
using namespace decodertest;
using testsupport::PackageBuilder;

constexpr std::uint32_t kCustom = 0x1C050000, kXMTO = 0x4C697E5A, kSTR = 0x53545223, kOBJD = 0x4F424A44,
                        kBHAV = 0x42484156;
constexpr std::uint32_t kObject = 0x7F101010, kOther = 0x7F202020;

const std::string kMarker = "##0x1C050000!";
// "-[" and 37 characters behind it: the run the declone cuts.
const std::string kRun = "-[0123456789abcdefghijklmnopqrstuvwxyz#";

Bytes Filler(std::size_t size, std::uint8_t seed)
{
    Bytes b(size);
    for (std::size_t i = 0; i < size; ++i)
        b[i] = static_cast<std::uint8_t>(seed + i * 7);
    return b;
}

// The stored bytes of every entry of a file, by (type, group, instance).
using Stored = std::map<std::tuple<std::uint32_t, std::uint32_t, std::uint32_t>, Bytes>;
Stored StoredItems(const std::string& path)
{
    const testsupport::PackageView view(path);
    Stored items;
    for (const auto& e : view.entries)
        items[{e.type, e.group, e.instance}] = view.Stored(e);
    return items;
}

// The language-1 (or other) values of a STR# as the program reads them.
std::vector<std::string> Values(const Bytes& bytes, int language)
{
    PackItem item;
    item.SetFromEntry(tagBASICITEMSTRUCT{kSTR, 1, 1, 0, 0, static_cast<std::uint32_t>(bytes.size())});
    item.SetData(bytes, static_cast<std::uint32_t>(bytes.size()));
    PackNodeSTR node;
    node.LoadNodeIfItem(&item);
    std::vector<std::string> values;
    for (int i = 0; i < node.GetRecordCount(language); ++i) {
        std::string value, description;
        node.GetString(language, i, value, description);
        values.push_back(value);
    }
    return values;
}

class DecloneTest : public testsupport::FolderToolTest {
protected:
    // An object cloned with its custom-group items, a material override and marked names.
    static PackageBuilder Clone()
    {
        PackageBuilder p;
        p.IndexMinorVersion(2)
            .Add(clst::kType, clst::kGroup, clst::kInstance,
                 testsupport::ClstDirectoryBytes({{kOBJD, kCustom, 0x41A8, 0, 300}, {kBHAV, kObject, 0x2000, 0, 120}}, 20))
            .Add(kOBJD, kObject, 0x41A7, Filler(200, 1))
            .Add(kBHAV, kCustom, 0x1000, Filler(90, 2))
            .Add(kSTR, kObject, 0x85,
                 MakeStr(0xFFFD, {{1, "Sofa" + kMarker, "keep ##0x1C050000! here"},
                                  {1, "Plain"},
                                  {3, "Canap\xC3\xA9" + kMarker},
                                  {1, "Cover" + kRun + "tail"}}))
            .AddCompressed(kOBJD, kCustom, 0x41A8, Filler(300, 3))
            .Add(kXMTO, kOther, 0x1, Filler(40, 4))
            .Add(kSTR, kObject, 0x88, MakeStr(0xFFFD, {{1, "Wood" + kRun}}))
            .AddEntryOnly(kBHAV, kCustom, 0x1001, 0, 0)
            .AddCompressed(kBHAV, kObject, 0x2000, Filler(120, 5));
        return p;
    }
};

TEST(CloneMarkerText, MarkersAreCutAsTheCloneToolLeftThem)
{
    const std::string thirtySeven(37, 'x');
    const std::string e = "\xC3\xA9"; // one character, two bytes
    std::string accents;
    for (int i = 0; i < 37; ++i)
        accents += e;
    struct Case {
        const char* what;
        std::string value, expected;
    };
    const std::vector<Case> cases = {
        {"a name with the group marker behind it", "Sofa##0x1C050000!", "Sofa"},
        {"the group marker twice", "##0x1C050000!So##0x1C050000!fa", "Sofa"},
        {"the group marker in another case stays", "Sofa##0x1c050000!", "Sofa##0x1c050000!"},
        {"a run with more behind it", "Sofa-[" + thirtySeven + "tail", "Sofatail"},
        {"a run that ends the value exactly", "Sofa-[" + thirtySeven, "Sofa"},
        {"a run cut short", "Sofa-[" + std::string(20, 'x'), "Sofa"},
        {"a lone run start at the end", "Sofa-[", "Sofa"},
        {"only the first of two runs", "A-[" + thirtySeven + "B-[xyz", "AB-[xyz"},
        {"the group marker goes first, then the run", "A-[##0x1C050000!" + thirtySeven + "B", "AB"},
        {"39 characters, not bytes", "Canap" + e + "-[" + accents + "!", "Canap" + e + "!"},
        {"nothing to cut", "Sofa [red]", "Sofa [red]"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PackFileHelper::StripCloneMarkerText(c.value), c.expected) << c.what;
}

TEST(CloneMarkers, OnlyTheLanguageOneValuesOfTheListChange)
{
    const Bytes bytes = MakeStr(0xFFFD, {{0, "Zero" + kMarker, "d0"},
                                         {1, "One" + kMarker, "d ##0x1C050000!"},
                                         {1, ""},
                                         {1, "Same"},
                                         {2, "Two" + kMarker}});
    PackItem item;
    item.SetFromEntry(tagBASICITEMSTRUCT{kSTR, kObject, 0x85, 0, 96, static_cast<std::uint32_t>(bytes.size())});
    item.SetData(bytes, static_cast<std::uint32_t>(bytes.size()));
    PackFileHelper::StripCloneMarkers(&item);
    EXPECT_TRUE(item.IsDirty());
    const Bytes now(item.GetData().begin(), item.GetData().end());
    EXPECT_EQ(now, MakeStr(0xFFFD, {{0, "Zero" + kMarker, "d0"},
                                    {1, "One", "d ##0x1C050000!"},
                                    {1, ""},
                                    {1, "Same"},
                                    {2, "Two" + kMarker}}))
        << "the descriptions, the other languages and the order stay";

    // Nothing to clean: the item is not marked.
    PackItem clean;
    clean.SetFromEntry(tagBASICITEMSTRUCT{kSTR, kObject, 0x85, 0, 96, static_cast<std::uint32_t>(now.size())});
    clean.SetData(now, static_cast<std::uint32_t>(now.size()));
    PackFileHelper::StripCloneMarkers(&clean);
    EXPECT_FALSE(clean.IsDirty());
    PackFileHelper::StripCloneMarkers(nullptr);
}

TEST(CloneMarkers, AListOfAnotherFormatIsCleanedInTheEntryItWasReadFrom)
{
    const Bytes bytes = MakeStr(0xFFFE, {{0, "Zero"}, {1, "One" + kMarker}});
    PackItem item;
    item.SetFromEntry(tagBASICITEMSTRUCT{kSTR, kObject, 0x85, 0, 96, static_cast<std::uint32_t>(bytes.size())});
    item.SetData(bytes, static_cast<std::uint32_t>(bytes.size()));
    PackFileHelper::StripCloneMarkers(&item);
    const Bytes now(item.GetData().begin(), item.GetData().end());
    EXPECT_EQ(now, MakeStr(0xFFFE, {{0, "Zero"}, {1, "One"}}));
}

TEST_F(DecloneTest, CloneItemsGoTheMarkersAreStrippedAndEveryOtherItemStaysByteForByte)
{
    const std::string clone = Write("objects/sofa.package", Clone());
    const Stored before = StoredItems(clone);

    const auto decloned = PackFileHelper::DecloneFolder(Path("objects"));
    ASSERT_TRUE(decloned.has_value());
    EXPECT_EQ(*decloned, std::vector<std::string>{clone});

    const Stored after = StoredItems(clone);
    for (const auto& [key, bytes] : before) {
        const auto [type, group, instance] = key;
        const bool goes = (group == kCustom && !bytes.empty()) || type == kXMTO;
        if (goes) {
            EXPECT_FALSE(after.contains(key)) << std::hex << type << " " << group << " " << instance;
        } else if (type == kSTR || type == clst::kType) {
            EXPECT_TRUE(after.contains(key));
        } else {
            ASSERT_TRUE(after.contains(key)) << std::hex << type << " " << group << " " << instance;
            EXPECT_EQ(after.at(key), bytes) << std::hex << type << " " << group << " " << instance;
        }
    }
    EXPECT_TRUE(after.contains({kBHAV, kCustom, 0x1001})) << "an entry without bytes is not deleted";

    const Bytes catalog = after.at({kSTR, kObject, 0x85});
    EXPECT_EQ(Values(catalog, 1), (std::vector<std::string>{"Sofa", "Plain", "Covertail"}));
    EXPECT_EQ(Values(catalog, 3), (std::vector<std::string>{"Canap\xC3\xA9" + kMarker}));
    EXPECT_EQ(Values(after.at({kSTR, kObject, 0x88}), 1), (std::vector<std::string>{"Wood"}));
    EXPECT_TRUE(testsupport::DirectoriesTellTheTruth(testsupport::ClstFileView(clone)))
        << "the CLST no longer names the deleted compressed item";

    PackFile reopened;
    reopened.DisableProgress();
    ASSERT_TRUE(reopened.OpenPackage(clone, false));
    EXPECT_EQ(reopened.LoadAllItems(0, 0, 0, 0, false), static_cast<int>(after.size()));
    EXPECT_TRUE(reopened.IsLoadComplete());
}

TEST_F(DecloneTest, OnlyFilesThatLoseAnItemAreChangedAndTheReportNumbersThemInPathOrder)
{
    // Markers alone: the strings are cleaned only in files that lost items.
    PackageBuilder marked;
    marked.Add(kSTR, kObject, 0x85, MakeStr(0xFFFD, {{1, "Sofa" + kMarker}})).Add(kOBJD, kObject, 1, Filler(80, 9));
    PackageBuilder overrideOnly;
    overrideOnly.Add(kXMTO, kObject, 7, Filler(50, 6)).Add(kOBJD, kObject, 1, Filler(80, 7));
    PackageBuilder customOnly;
    customOnly.Add(kOBJD, kCustom, 1, Filler(80, 8));
    PackageBuilder customWithoutLists;
    customWithoutLists.Add(kOBJD, kCustom, 1, Filler(80, 8)).Add(kOBJD, kObject, 1, Filler(80, 9));

    const std::string a = Write("root/a.package", Clone());
    const std::string untouched = Write("root/b.package", marked);
    const std::string c = Write("root/deep/er/C.PACKAGE", overrideOnly);
    const std::string d = Write("root/deep/z.package", customOnly);
    const std::string e = Write("root/e.package", customWithoutLists);
    Write("root/notes.txt.bak", Clone());
    const Bytes untouchedBefore = testsupport::ReadWholeFile(untouched);
    const Bytes onlyCloneBefore = testsupport::ReadWholeFile(d);

    testsupport::ScriptedInteraction port;
    port.AnswerFolder(Path("root"));
    PackFileHelper::Declone();

    ASSERT_EQ(port.ResultTexts().size(), 1u);
    EXPECT_EQ(port.ResultTexts()[0].first, "Wizard: DeCloner");
    EXPECT_EQ(port.ResultTexts()[0].second,
              "1: " + a + "\r\n2: " + c + "\r\n3: " + e +
                  "\r\nDeCloned 3 files\r\n1 files held clone items, but could not be decloned: each was left as it was.");
    EXPECT_EQ(testsupport::ReadWholeFile(untouched), untouchedBefore) << "a file without clone items is not touched";
    EXPECT_EQ(StoredItems(c).size(), 1u);
    // A package of clone items only would be left without any item, which no package may
    // hold: it is reported and left as it was.
    ASSERT_EQ(port.Boxes().size(), 1u);
    EXPECT_NE(port.Boxes()[0].text.find("Cannot write " + d + ": the package would hold no item"), std::string::npos)
        << port.Boxes()[0].text;
    EXPECT_EQ(testsupport::ReadWholeFile(d), onlyCloneBefore);
    const auto progress = Progress();
    ASSERT_GE(progress.size(), 2u);
    EXPECT_EQ(progress.front(), 0u);
    EXPECT_EQ(progress.back(), 100u);
}

TEST_F(DecloneTest, AFolderWithNothingToDecloneSaysSoAndACancelShowsNothing)
{
    PackageBuilder plain;
    plain.Add(kOBJD, kObject, 1, Filler(80, 1));
    Write("plain/one.package", plain);
    fs::create_directories(Path("empty"));

    for (const std::string folder : {"plain", "empty"}) {
        testsupport::ScriptedInteraction port;
        port.AnswerFolder(Path(folder));
        PackFileHelper::Declone();
        EXPECT_EQ(port.Boxes(), (std::vector<testsupport::ShownBox>{{"There is no file to declone.", platform::MB_OK}}))
            << folder;
        EXPECT_TRUE(port.ResultTexts().empty());
    }
    const std::size_t posted = Progress().size();
    testsupport::ScriptedInteraction port;
    port.CancelFolder();
    PackFileHelper::Declone();
    EXPECT_TRUE(port.Boxes().empty());
    EXPECT_EQ(Progress().size(), posted) << "a cancelled choice starts nothing";
    EXPECT_FALSE(PackFileHelper::DecloneFolder(Path("no such folder")).has_value());
}

TEST_F(DecloneTest, ADamagedPackageIsReportedAndTheOthersAreStillDone)
{
    const std::string first = Write("mixed/1.package", Clone());
    const std::string damaged = Path("mixed/2.package");
    Bytes garbage = Filler(500, 3);
    std::copy_n("DBPF", 4, garbage.begin());
    {
        std::ofstream out(damaged, std::ios::binary);
        out.write(reinterpret_cast<const char*>(garbage.data()), static_cast<std::streamsize>(garbage.size()));
    }
    const std::string third = Write("mixed/3.package", Clone());

    testsupport::ScriptedInteraction port;
    port.AnswerFolder(Path("mixed"));
    PackFileHelper::Declone();
    ASSERT_EQ(port.ResultTexts().size(), 1u);
    EXPECT_EQ(port.ResultTexts()[0].second, "1: " + first + "\r\n2: " + third + "\r\nDeCloned 2 files");
    EXPECT_FALSE(port.Boxes().empty()) << "the package core says what is wrong with the damaged file";
    EXPECT_EQ(testsupport::ReadWholeFile(damaged), garbage);
}

TEST_F(DecloneTest, AFileThatCannotBeWrittenIsReportedLeftAsItWasAndTheRestAreDone)
{
    // Root writes in any folder whatever its mode: a file system mounted read-only stands in.
    testsupport::SmallDisk locked(1 << 20, Path("tree/locked"));
    const bool useMount = locked.Mounted();
    if (!useMount && ::geteuid() == 0)
        GTEST_SKIP() << locked.Why();
    const std::string before = Write("tree/a.package", Clone());
    const std::string stuck = Write("tree/locked/b.package", Clone());
    const std::string after = Write("tree/z.package", Clone());
    // A package whose own mode is read-only in a writable folder is written, as every writer
    // of the program writes it.
    ASSERT_EQ(::chmod(after.c_str(), 0444), 0);
    ASSERT_TRUE(useMount ? locked.MakeReadOnly() : ::chmod(Path("tree/locked").c_str(), 0555) == 0);
    const Bytes stuckBefore = testsupport::ReadWholeFile(stuck);

    testsupport::ScriptedInteraction port;
    port.AnswerFolder(Path("tree"));
    PackFileHelper::Declone();
    if (!useMount)
        ::chmod(Path("tree/locked").c_str(), 0755);

    ASSERT_EQ(port.ResultTexts().size(), 1u);
    EXPECT_EQ(port.ResultTexts()[0].second,
              "1: " + before + "\r\n2: " + after +
                  "\r\nDeCloned 2 files\r\n1 files held clone items, but could not be decloned: each was left as it was.");
    ASSERT_EQ(port.Boxes().size(), 1u);
    EXPECT_EQ(port.Boxes()[0].text.rfind("Cannot write " + stuck + ": ", 0), 0u) << port.Boxes()[0].text;
    EXPECT_EQ(testsupport::ReadWholeFile(stuck), stuckBefore);
    EXPECT_FALSE(StoredItems(after).contains({kXMTO, kOther, 0x1}));
}

// Files whose clones stay because their write failed are not files without clones: with none
// written, the report says that nothing was, not that there was nothing to declone.
TEST_F(DecloneTest, FilesWhoseWriteFailedAreNeverReportedAsHavingNothingToDeclone)
{
    const std::string one = Write("failing/a.package", Clone());
    const std::string two = Write("failing/b.package", Clone());
    const Bytes oneBefore = testsupport::ReadWholeFile(one), twoBefore = testsupport::ReadWholeFile(two);
    PackageRewriter::SetFaultHookForTests([](std::uint64_t) { return false; });
    testsupport::ScriptedInteraction port;
    port.AnswerFolder(Path("failing"));
    PackFileHelper::Declone();
    PackageRewriter::SetFaultHookForTests(nullptr);

    EXPECT_TRUE(port.ResultTexts().empty());
    ASSERT_EQ(port.Boxes().size(), 3u) << "each failure, then the report";
    EXPECT_EQ(port.Boxes().back(),
              (testsupport::ShownBox{"2 files held clone items, but could not be decloned: each was left as it "
                                     "was.\r\nNothing was written.",
                                     platform::MB_OK | platform::MB_ICONERROR}));
    EXPECT_EQ(testsupport::ReadWholeFile(one), oneBefore);
    EXPECT_EQ(testsupport::ReadWholeFile(two), twoBefore);
}

TEST_F(DecloneTest, ALinkToAFolderOutsideIsNotFollowed)
{
    const std::string outside = Write("outside/far.package", Clone());
    const std::string inside = Write("chosen/near.package", Clone());
    fs::create_directory_symlink(Path("outside"), Path("chosen/link"));
    fs::create_directory_symlink(Path("chosen"), Path("chosen/loop"));
    const Bytes outsideBefore = testsupport::ReadWholeFile(outside);

    const auto decloned = PackFileHelper::DecloneFolder(Path("chosen"));
    ASSERT_TRUE(decloned.has_value());
    EXPECT_EQ(*decloned, std::vector<std::string>{inside});
    EXPECT_EQ(testsupport::ReadWholeFile(outside), outsideBefore);
}

// A link in the chosen folder to a package outside it: the declone once rewrote the package
// outside. Links are skipped, and the report says how many.
TEST_F(DecloneTest, ALinkToAFileIsSkippedAndTheReportSaysSo)
{
    const std::string outside = Write("outside/far.package", Clone());
    const std::string inside = Write("chosen/near.package", Clone());
    fs::create_symlink(outside, Path("chosen/link.package"));
    fs::create_directories(Path("links only"));
    fs::create_symlink(outside, Path("links only/a.package"));
    fs::create_symlink(outside, Path("links only/b.package"));
    const Bytes outsideBefore = testsupport::ReadWholeFile(outside);

    testsupport::ScriptedInteraction port;
    port.AnswerFolder(Path("chosen"));
    PackFileHelper::Declone();
    EXPECT_EQ(port.ResultTexts(), (std::vector<std::pair<std::string, std::string>>{
                                      {"Wizard: DeCloner", "1: " + inside + "\r\nDeCloned 1 files\r\nSkipped 1 "
                                                           "symbolic link: the file it leads to was left unchanged."}}));

    port.AnswerFolder(Path("links only"));
    PackFileHelper::Declone();
    EXPECT_EQ(port.Boxes(), (std::vector<testsupport::ShownBox>{
                                {"There is no file to declone.\r\nSkipped 2 symbolic links: the files they lead to "
                                 "were left unchanged.",
                                 platform::MB_OK}}));
    EXPECT_EQ(testsupport::ReadWholeFile(outside), outsideBefore);
    EXPECT_TRUE(fs::is_symlink(Path("chosen/link.package")));
    EXPECT_EQ(std::distance(fs::directory_iterator(Path("outside")), fs::directory_iterator()), 1);
}

// Names made on Windows are often not UTF-8: such a file was once skipped without a word.
TEST_F(DecloneTest, AFileWhoseNameIsNotUtf8IsDecloned)
{
    Write("odd/placeholder.package", PackageBuilder().Add(kOBJD, kObject, 1, Filler(80, 1)));
    const testsupport::NonUtf8Path named(Path("odd"), "Caf\xe9.package");
    const std::string& odd = named.Path();
    ASSERT_TRUE(Clone().WriteTo(odd));
    const auto decloned = PackFileHelper::DecloneFolder(Path("odd"));
    ASSERT_TRUE(decloned.has_value());
    EXPECT_EQ(*decloned, std::vector<std::string>{odd});
    EXPECT_FALSE(StoredItems(odd).contains({kXMTO, kOther, 0x1}));
}

} // namespace
