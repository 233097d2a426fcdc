// The Tool menu's name searches and the caller search of the instruction editor.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "core/writing/PackFile.h"
#include "core/package/PackItem.h"
#include "platform/MessageBox.h"
#include "platform/WindowIds.h"
#include "platform/WindowMessages.h"
#include "platform/WindowRegistry.h"
#include "tests/support/BhavBytes.h"
#include "tests/support/PackageBuilder.h"
#include "tests/support/RecordingTarget.h"
#include "tests/support/RefPackWriter.h"
#include "tests/support/ScriptedInteraction.h"
#include "tools/PackFileHelper.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;
using testsupport::PackageBuilder;

// Each code is its name's letters in ASCII, first letter in the high byte: 0x42 0x48 0x41 0x56 is
// B, H, A, V. kSTR ends in 0x23, the '#' that its identifier cannot hold.
constexpr std::uint32_t kBHAV = 0x42484156, kOBJD = 0x4F424A44, kSTR = 0x53545223;

// A tree of format 0x8007 whose instructions have these opcodes (each returning true).
Bytes Tree(const std::string& name, const std::vector<std::uint16_t>& opcodes)
{
    return testsupport::BhavTree(name, opcodes);
}

// Item data that starts with its name, as the searches read it. The rest of the block stays zero
// and so ends the string. size must be at least the name's length, since the copy writes into a
// block that is already sized.
Bytes Named(const std::string& name, std::size_t size = 120)
{
    Bytes b(size, 0);
    std::copy(name.begin(), name.end(), b.begin());
    return b;
}

// Runs a whole search without a user. A test writes a package into m_dir, queues its answers on a
// ScriptedInteraction, calls the PackFileHelper search, then reads back which questions, boxes and
// result texts came up. The answers must be queued before the call, and in the order in which the
// search asks for them.
class PackSearchTest : public ::testing::Test {
protected:
    // The search posts its progress to the window registered as the main frame, so the recording
    // target has to be in place before a search starts.
    void SetUp() override { CUtil::RegisterWnd(platform::IDW_MAIN_FRAME, m_frame); }
    // Takes the target out of the registry before the fixture and its m_frame go away, so the next
    // test starts with its own.
    void TearDown() override { CUtil::RegisterWnd(platform::IDW_MAIN_FRAME, nullptr); }
    std::string Path(const std::string& name) const { return m_dir.filePath(QString::fromStdString(name)).toStdString(); }
    // Five OBJDs plus a STR# and a BHAV that both share group 0x7F000001 and also have "lamp" in
    // their names. An object search must pass over those two, while a dump of the group must take
    // them along: two OBJDs, one STR# and one BHAV make four items.
    std::string Package() const
    {
        const std::string path = Path("objects.package");
        // EXPECT and not ASSERT, because a gtest ASSERT returns without a value and cannot stand
        // in a function that returns a string.
        EXPECT_TRUE(PackageBuilder()
                        .Add(kOBJD, 0x7F000001, 0x41A7, Named("Lamp: Floor/Tall"))
                        .Add(kOBJD, 0x7F000001, 0x41A8, Named("LAMP - shade"))
                        .Add(kOBJD, 0x7F000002, 0x41A7, Named("Table lamp"))
                        .Add(kOBJD, 0x7F000003, 0x41A7, Named("Chair"))
                        .Add(kOBJD, 0x7F000004, 0x41A7, Named(""))
                        .Add(kSTR, 0x7F000001, 1, Named("lamp strings"))
                        .Add(kBHAV, 0x7F000001, 0x1000, Tree("Lamp main", {}))
                        .WriteTo(path));
        return path;
    }
    // The posts add up over the whole test, so a test that compares the full list must do it
    // before it runs a second search.
    std::vector<platform::WPARAM> Progress() const { return m_frame->PostedParams(platform::UWM_TASK_PROGRESS); }

    QTemporaryDir m_dir;
    std::shared_ptr<testsupport::RecordingTarget> m_frame = std::make_shared<testsupport::RecordingTarget>();
};

// Outside dump mode every hit brings up its own box, even when its group was already asked about.
// Three hits in two groups therefore need three box answers. Only the Yes leads to a second file
// question, which takes the second queued file name.
TEST_F(PackSearchTest, AKeywordFindsTheNamesThatHoldItInAnyCaseAndTheGroupsCanBeDumped)
{
    const std::string package = Package();
    testsupport::ScriptedInteraction port;
    port.AnswerText("lAmP");
    port.AnswerFile(package);
    port.AnswerBox(platform::IDNO);  // the floor lamp's group: not now
    port.AnswerBox(platform::IDYES); // the same group asked again at its next hit
    port.AnswerFile(Path("chosen.package")); // where the user puts the group's package
    port.AnswerBox(platform::IDNO);  // the table lamp's group
    PackFileHelper::SearchObject();
    ASSERT_EQ(port.Questions().size(), 1u);
    EXPECT_EQ(port.Questions()[0].caption, "Wizard: Question");
    EXPECT_EQ(port.Questions()[0].checkLabel, "Dump all items into package.");
    ASSERT_EQ(port.ResultTexts().size(), 1u);
    EXPECT_EQ(port.ResultTexts()[0].first, "Wizard: Result");
    // The leading number counts hits, not rows. "Chair" and the empty name do not hold the
    // keyword, and "lamp strings" and "Lamp main" are not OBJDs.
    EXPECT_EQ(port.ResultTexts()[0].second,
              "1: Name = Lamp: Floor/Tall, Group = 0x7F000001, Instance = 0x41A7\r\n"
              "2: Name = LAMP - shade, Group = 0x7F000001, Instance = 0x41A8\r\n"
              "3: Name = Table lamp, Group = 0x7F000002, Instance = 0x41A7\r\n");
    const auto boxes = port.Boxes();
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(boxes[0].text, "Lamp: Floor/Tall 7F000001 41A7\r\n\r\n Would you like to dump this group?");
    EXPECT_EQ(boxes[0].type, platform::MB_YESNOCANCEL | platform::MB_ICONQUESTION);
    EXPECT_TRUE(fs::exists(Path("chosen.package"))) << "Yes dumps the group";
    EXPECT_EQ(Progress().front(), 0u);
    EXPECT_EQ(Progress().back(), 100u);
}

// The dump once replaced a file of the chosen folder that had the dump's name, without a word.
TEST_F(PackSearchTest, ADumpNeverReplacesAFileOfTheFolderAndTakesTheNextFreeName)
{
    const std::string package = Package();
    const std::string folder = Path("dumps");
    fs::create_directory(folder);
    const std::string taken = folder + "/Table lamp [0x7F000002].package";
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // search runs.
    std::ofstream(taken) << "mine";
    // The link points at a file that does not exist. fs::exists follows links and would report
    // this name as free, and writing to it would create elsewhere.package. The dump has to see the
    // link itself and go on to _3.
    fs::create_symlink(Path("elsewhere.package"), folder + "/Table lamp [0x7F000002]_2.package");
    testsupport::ScriptedInteraction port;
    // The second argument ticks the "Dump all items into package." box. The search then asks for a
    // folder once and shows no box per hit.
    port.AnswerText("table", true);
    port.AnswerFile(package);
    port.AnswerFolder(folder);
    PackFileHelper::SearchObject();

    std::ifstream in(taken);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "mine");
    EXPECT_FALSE(fs::exists(Path("elsewhere.package"))) << "a dangling link takes its name too";
    PackFile dumped;
    dumped.DisableProgress();
    ASSERT_TRUE(dumped.OpenPackage(folder + "/Table lamp [0x7F000002]_3.package", false));
    // Group 0x7F000002 holds just the table lamp, so one item proves that the dump went to the _3
    // name complete.
    EXPECT_EQ(dumped.LoadAllItems(0, 0, 0, 0, false), 1);
    EXPECT_TRUE(port.Boxes().empty());
}

// Both damaged entries lie between the two hits, so a search that stopped at the first failure
// would miss "Last lamp". The compressed one gives the letters "Lamp" before it breaks off;
// accepting such a half-decoded name would add a third hit.
TEST_F(PackSearchTest, TheSearchGoesOnPastItemsThatCannotBeReadAndSaysHowManyWereLeftOut)
{
    // An entry past the end of the file and a compressed name whose second code is cut short,
    // between two hits.
    const Bytes cutShort = {16, 0, 0, 0, 0x10, 0xFB, 0, 0, 120, 0xE0, 'L', 'a', 'm', 'p', 0xE0, 0};
    // The leading 16 in cutShort is the array's own length. Its first 0xE0 is followed by four
    // letters, but the second has a single byte left, so the data runs out in the middle of a
    // code.
    const std::string path = Path("damaged.package");
    ASSERT_TRUE(PackageBuilder()
                    .Add(kOBJD, 0x7F000001, 0x1, Named("First lamp"))
                    .AddEntryOnly(kOBJD, 0x7F000001, 0x2, 0x100000, 120)
                    .Add(kOBJD, 0x7F000001, 0x3, cutShort)
                    .Add(kOBJD, 0x7F000002, 0x4, Named("Last lamp"))
                    .WriteTo(path));
    testsupport::ScriptedInteraction port;
    port.AnswerText("lamp");
    port.AnswerFile(path);
    // Two answers are enough for four rows: an item that cannot be read brings up no box and is
    // just counted for the last line of the result.
    port.AnswerBox(platform::IDNO);
    port.AnswerBox(platform::IDNO);
    PackFileHelper::SearchObject();
    ASSERT_EQ(port.ResultTexts().size(), 1u);
    EXPECT_EQ(port.ResultTexts()[0].second,
              "1: Name = First lamp, Group = 0x7F000001, Instance = 0x1\r\n"
              "2: Name = Last lamp, Group = 0x7F000002, Instance = 0x4\r\n"
              "2 items cannot be read and are left out of the search.\r\n");
}

// Three hits share two groups, so two files must appear. The first hit of a group names its file,
// and "LAMP - shade" adds none because 0x7F000001 is already written. The ':' and '/' of "Lamp:
// Floor/Tall" become '_' in the file name.
TEST_F(PackSearchTest, DumpModeWritesEachHitsGroupOnceIntoTheChosenFolder)
{
    const std::string package = Package();
    const std::string folder = Path("dumps");
    fs::create_directory(folder);
    testsupport::ScriptedInteraction port;
    port.AnswerText("lamp", true);
    port.AnswerFile(package);
    port.AnswerFolder(folder);
    PackFileHelper::SearchObject();
    std::vector<std::string> files;
    for (const auto& entry : fs::directory_iterator(folder))
        files.push_back(entry.path().filename().string());
    // directory_iterator gives its entries in no set order, so they are sorted before the
    // comparison.
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (std::vector<std::string>{"Lamp_ Floor_Tall [0x7F000001].package", "Table lamp [0x7F000002].package"}));
    PackFile dumped;
    dumped.DisableProgress();
    ASSERT_TRUE(dumped.OpenPackage(folder + "/Lamp_ Floor_Tall [0x7F000001].package", false));
    EXPECT_EQ(dumped.LoadAllItems(0, 0, 0, 0, false), 4) << "every item of the group, of any type";
    ASSERT_EQ(port.ResultTexts().size(), 1u);
    // A hit whose group is already dumped still gets its line and its number, so the table lamp is
    // the third hit although its file is the second.
    EXPECT_NE(port.ResultTexts()[0].second.find("3: Name = Table lamp"), std::string::npos);
    EXPECT_TRUE(port.Boxes().empty());

    // Cancel at the folder: the result is shown, empty.
    testsupport::ScriptedInteraction again;
    again.AnswerText("lamp", true);
    again.AnswerFile(package);
    again.CancelFolder();
    PackFileHelper::SearchObject();
    ASSERT_EQ(again.ResultTexts().size(), 1u);
    // Cancelling the folder ends the search before any hit is listed, yet the result window still
    // comes up. Cancelling the keyword question shows no window at all.
    EXPECT_EQ(again.ResultTexts()[0].second, "");
}

// Separates three outcomes that are easily confused: a result with lines, a result window with
// empty text, and no window. Each block has its own port, so the answers and records of one case
// do not reach the next.
TEST_F(PackSearchTest, TheEmptyKeywordListsEveryItemAndNothingIsShownWithoutOne)
{
    const std::string package = Package();
    {
        testsupport::ScriptedInteraction port;
        port.AnswerText("");
        port.AnswerFile(package);
        // One No for each of the five OBJDs, since the empty keyword matches them all. The two
        // lamps of group 0x7F000001 are asked about separately.
        for (int i = 0; i < 5; ++i)
            port.AnswerBox(platform::IDNO);
        PackFileHelper::SearchObject();
        ASSERT_EQ(port.ResultTexts().size(), 1u);
        EXPECT_NE(port.ResultTexts()[0].second.find("5: Name = , Group = 0x7F000004"), std::string::npos)
            << "an empty name matches the empty keyword";
    }
    {
        testsupport::ScriptedInteraction port;
        port.AnswerText("lamp");
        port.AnswerFile(package);
        port.AnswerBox(platform::IDCANCEL); // the first group's question ends the search
        PackFileHelper::SearchObject();
        ASSERT_EQ(port.ResultTexts().size(), 1u);
        EXPECT_EQ(port.ResultTexts()[0].second,
                  "1: Name = Lamp: Floor/Tall, Group = 0x7F000001, Instance = 0x41A7\r\n");
    }
    {
        testsupport::ScriptedInteraction port; // a BHAV search in a package without one named so
        // The package does have a BHAV, "Lamp main", so there are rows to search and the result is
        // shown, though empty.
        port.AnswerText("nothing like it");
        port.AnswerFile(package);
        PackFileHelper::SearchBhav();
        ASSERT_EQ(port.ResultTexts().size(), 1u);
        EXPECT_EQ(port.ResultTexts()[0].second, "");
    }
    {
        testsupport::ScriptedInteraction port; // no item of the type: nothing at all
        const std::string empty = Path("empty.package");
        // With a STR# as its single item the package has no BHAV row, and the search ends without
        // a result window.
        ASSERT_TRUE(PackageBuilder().Add(kSTR, 1, 1, Named("x")).WriteTo(empty));
        port.AnswerText("x");
        port.AnswerFile(empty);
        PackFileHelper::SearchBhav();
        EXPECT_TRUE(port.ResultTexts().empty());
    }
    {
        testsupport::ScriptedInteraction port; // the question cancelled
        port.CancelText();
        PackFileHelper::SearchBhav();
        // The keyword is asked for before the package, so cancelling it means that no file
        // question follows.
        EXPECT_TRUE(port.FileChoices().empty());
        EXPECT_TRUE(port.ResultTexts().empty());
    }
}

TEST_F(PackSearchTest, TheProgressTicksEveryHundredthOfTheRowsAndCorpusTreesAreFound)
{
    PackageBuilder many;
    for (std::uint32_t i = 0; i < 250; ++i)
        many.Add(kOBJD, 0x7F000100 + i, 0x41A7, Named("Object " + std::to_string(i)));
    const std::string path = Path("many.package");
    ASSERT_TRUE(many.WriteTo(path));
    testsupport::ScriptedInteraction port;
    port.AnswerText("no such object");
    port.AnswerFile(path);
    PackFileHelper::SearchObject();
    // 250 rows: a step of 2, so a post at rows 3, 6, ... 249, counting from 1.
    std::vector<platform::WPARAM> expected = {0};
    // Rows are posted in threes: 249 / 3 = 83 posts, with codes 1 to 83. The code counts posts and
    // is no exact percentage, so the list jumps from 83 to the closing 100.
    for (platform::WPARAM code = 1; code <= 83; ++code)
        expected.push_back(code);
    expected.push_back(100);
    EXPECT_EQ(Progress(), expected);

    const char* corpus = std::getenv("MORVEK_CORPUS");
    // The tick checks above have already run by now; without the corpus just the tree search is
    // skipped.
    if (!corpus)
        GTEST_SKIP() << "MORVEK_CORPUS is not set";
    testsupport::ScriptedInteraction trees;
    trees.AnswerText("", true);
    trees.AnswerFile(std::string(corpus) + "/bhav-8009.package");
    const std::string folder = Path("trees");
    fs::create_directory(folder);
    trees.AnswerFolder(folder);
    PackFileHelper::SearchBhav();
    ASSERT_EQ(trees.ResultTexts().size(), 1u);
    const std::string result = trees.ResultTexts()[0].second;
    // Each hit's line ends in "\r\n", so three line feeds mean three hits, and the empty keyword
    // lets every readable tree through.
    EXPECT_EQ(std::count(result.begin(), result.end(), '\n'), 3) << result;
    EXPECT_FALSE(fs::is_empty(folder)) << "each hit's group dumped";
}

// ---- Callers ----

class CallerSearchTest : public PackSearchTest {
protected:
    // Builds by hand the shape that TakeCallerSnapshot gives: rowCount counts every row, while
    // rows holds copies of the BHAVs alone. The copies belong to the snapshot, so a search cannot
    // change the test's own rows. A null target leaves snapshot.target empty, which stands for no
    // current item.
    PackFileHelper::CallerSnapshot Snapshot(const std::vector<std::unique_ptr<PackItem>>& rows, const PackItem* target,
                                            bool valid = true) const
    {
        PackFileHelper::CallerSnapshot snapshot;
        snapshot.packageValid = valid;
        snapshot.rowCount = rows.size();
        for (const auto& row : rows)
            if (row->GetType() == kBHAV)
                snapshot.rows.push_back(std::make_unique<PackItem>(*row));
        if (target)
            snapshot.target = std::make_unique<PackItem>(*target);
        return snapshot;
    }
    static std::unique_ptr<PackItem> Item(std::uint32_t type, std::uint32_t group, std::uint32_t instance,
                                          const Bytes& bytes)
    {
        auto item = std::make_unique<PackItem>();
        tagItemDescriptorRec description;
        description.type = type;
        description.group = group;
        description.instance = instance;
        description.data = bytes;
        // Equal sizes describe data that is stored unpacked. A test that wants a packed row calls
        // TakePackedData afterwards.
        description.size = description.storedSize = static_cast<std::uint32_t>(bytes.size());
        item->SetFromDescriptor(description);
        // The name is read from the front of the data, up to the first zero or 64 bytes. The bytes
        // must therefore hold a zero or be at least 64 long, or strnlen would read past their end.
        item->SetName(std::string(reinterpret_cast<const char*>(bytes.data()),
                                  strnlen(reinterpret_cast<const char*>(bytes.data()), 64)));
        return item;
    }
};

// Main's opcodes at indexes 1 and 3 are 0x1002, so it gives the lines "1: " and "3: " under one
// heading. Target, the semi-global caller and the global caller add one call each: 2 + 1 + 1 + 1 =
// 5 calls from 4 callers. Callers are listed from other groups than the target's, too.
TEST_F(CallerSearchTest, EveryCallerOfTheTreeIsListedWithItsInstructions)
{
    std::vector<std::unique_ptr<PackItem>> rows;
    rows.push_back(Item(kBHAV, 0xFFFFFFFF, 0x1000, Tree("Main", {0x0002, 0x1002, 0x0004, 0x1002})));
    rows.push_back(Item(kBHAV, 0xFFFFFFFF, 0x1001, Tree("Helper", {0x0002})));
    rows.push_back(Item(kBHAV, 0xFFFFFFFF, 0x1002, Tree("Target", {0x1002})));
    rows.push_back(Item(kBHAV, 0x7F0000AA, 0x2001, Tree("Semi-global caller", {0x0000, 0x1002})));
    rows.push_back(Item(kBHAV, 0x7FD46CD0, 0x0100, Tree("Global caller", {0x1002})));
    rows.push_back(Item(kSTR, 0xFFFFFFFF, 0x1003, Named("Not a tree", 200)));
    // An opcode has 16 bits, so 0x11002 is compared as 0x1002 and matches the calls in the rows.
    const auto target = Item(kBHAV, 0xFFFFFFFF, 0x11002, Tree("Target", {0x1002})); // only 16 bits count
    testsupport::ScriptedInteraction port;
    PackFileHelper::FindCallerBhav(Snapshot(rows, target.get()));
    ASSERT_EQ(port.ResultTexts().size(), 1u);
    EXPECT_EQ(port.ResultTexts()[0].first, "Wizard: Caller BHAV");
    const std::string report = port.ResultTexts()[0].second;
    // rfind with position 0 can match at the very start alone, so the report has to open with
    // Main's heading.
    EXPECT_EQ(report.rfind("# Group = 0xFFFFFFFF, Instance = 0x1000, Name = \"Main\"\r\n1: ", 0), 0u) << report;
    EXPECT_NE(report.find(";\r\n3: "), std::string::npos) << "one heading, two lines: " << report;
    EXPECT_NE(report.find("# Group = 0xFFFFFFFF, Instance = 0x1002, Name = \"Target\"\r\n0: "), std::string::npos)
        << "a tree that calls itself is its own caller";
    EXPECT_NE(report.find("# Group = 0x7F0000AA, Instance = 0x2001"), std::string::npos);
    // Instances are printed without leading zeros: 0x0100 appears as 0x100.
    EXPECT_NE(report.find("# Group = 0x7FD46CD0, Instance = 0x100"), std::string::npos);
    EXPECT_EQ(report.find("Helper"), std::string::npos);
    EXPECT_EQ(report.find("Not a tree"), std::string::npos);
    EXPECT_TRUE(report.ends_with(";\r\n\r\nCallers: 4, Calls: 5")) << report;
}

TEST_F(CallerSearchTest, ARowKeptPackedIsSearchedDecoded)
{
    // A list keeps rows packed (their blocks as stored) past what it may hold decoded.
    std::vector<std::unique_ptr<PackItem>> rows;
    const Bytes plain = Tree("Packed caller", {0x0002, 0x1002});
    rows.push_back(Item(kBHAV, 0xFFFFFFFF, 0x1000, plain));
    // Swaps the row's data for its RefPack block; the second argument is the decoded length. Item
    // has already taken the name from the plain bytes, and Snapshot copies the row after this
    // step, so the search receives a packed copy.
    rows.back()->TakePackedData(testsupport::RefPackWriter::LiteralsOnly(plain).Block(),
                                static_cast<std::uint32_t>(plain.size()));
    // Target does not call itself here, so the one call in the report can come from the packed row
    // alone.
    rows.push_back(Item(kBHAV, 0xFFFFFFFF, 0x1002, Tree("Target", {0x0002})));
    const auto target = Item(kBHAV, 0xFFFFFFFF, 0x1002, Tree("Target", {0x0002}));
    testsupport::ScriptedInteraction port;
    PackFileHelper::FindCallerBhav(Snapshot(rows, target.get()));
    ASSERT_EQ(port.ResultTexts().size(), 1u);
    const std::string report = port.ResultTexts()[0].second;
    EXPECT_EQ(report.rfind("# Group = 0xFFFFFFFF, Instance = 0x1000, Name = \"Packed caller\"\r\n1: ", 0), 0u)
        << report;
    EXPECT_TRUE(report.ends_with("Callers: 1, Calls: 1")) << report;
    EXPECT_TRUE(rows[0]->IsPacked()) << "the row itself stays packed";
}

// Five situations end in the same information box and no result window. A tree that calls itself
// counts as a caller when it stands among other rows, as in the first caller test, but not when it
// is the list's single row.
TEST_F(CallerSearchTest, WithoutACallerOrAListTheSearchSaysSo)
{
    const auto target = Item(kBHAV, 0xFFFFFFFF, 0x1002, Tree("Target", {0x1002}));
    std::vector<std::unique_ptr<PackItem>> alone;
    alone.push_back(Item(kBHAV, 0xFFFFFFFF, 0x1002, Tree("Target", {0x1002})));
    std::vector<std::unique_ptr<PackItem>> noCaller;
    noCaller.push_back(Item(kBHAV, 0xFFFFFFFF, 0x1000, Tree("Main", {0x0002})));
    noCaller.push_back(Item(kBHAV, 0xFFFFFFFF, 0x1001, Tree("Other", {0x0004})));
    const auto notATree = Item(kSTR, 0xFFFFFFFF, 0x1002, Named("Strings"));
    // The snapshot owns its items through unique_ptr, so a Case cannot be copied; the loop below
    // has to take it by reference.
    struct Case {
        const char* what;
        PackFileHelper::CallerSnapshot snapshot;
    };
    Case cases[] = {
        {"only the tree itself, which calls itself", Snapshot(alone, target.get())},
        {"no call among the rows", Snapshot(noCaller, target.get())},
        {"no package", Snapshot(noCaller, target.get(), false)},
        {"no current item", Snapshot(noCaller, nullptr)},
        {"a current item that is no tree", Snapshot(noCaller, notATree.get())},
    };
    for (const Case& c : cases) {
        // A new port for each case keeps the box count at one per search.
        testsupport::ScriptedInteraction port;
        PackFileHelper::FindCallerBhav(c.snapshot);
        ASSERT_EQ(port.Boxes().size(), 1u) << c.what;
        EXPECT_EQ(port.Boxes()[0].text, "No caller in array.") << c.what;
        EXPECT_EQ(port.Boxes()[0].type, platform::MB_ICONINFORMATION) << c.what;
        EXPECT_TRUE(port.ResultTexts().empty()) << c.what;
    }
}

TEST_F(CallerSearchTest, TheSnapshotKeepsTheListsTreesAndTheCurrentItem)
{
    const std::string path = Path("trees.package");
    ASSERT_TRUE(PackageBuilder()
                    .Add(kBHAV, 0xFFFFFFFF, 0x1000, Tree("Main", {0x1002}))
                    .Add(kSTR, 0xFFFFFFFF, 0x1001, Named("Strings"))
                    .Add(kBHAV, 0xFFFFFFFF, 0x1002, Tree("Target", {}))
                    .WriteTo(path));
    PackFile package;
    package.DisableProgress();
    ASSERT_TRUE(package.OpenPackage(path, false));
    ASSERT_EQ(package.LoadAllItems(0, 0, 0, 0, false), 3);
    // Index 2 is the third row, Target, whose instance 0x1002 is the opcode that Main calls. The
    // STR# row counts towards rowCount but gets no copy.
    const PackFileHelper::CallerSnapshot snapshot = PackFileHelper::TakeCallerSnapshot(package, *package.GetItemAt(2));
    EXPECT_TRUE(snapshot.packageValid);
    EXPECT_EQ(snapshot.rowCount, 3u);
    ASSERT_EQ(snapshot.rows.size(), 2u) << "the rows that are not BHAVs are left out";
    package.Close(); // the list may be refilled while the search runs: the snapshot keeps its copies
    testsupport::ScriptedInteraction port;
    PackFileHelper::FindCallerBhav(snapshot);
    ASSERT_EQ(port.ResultTexts().size(), 1u);
    // Main's single call is found although the package is closed, so the snapshot holds no
    // pointers into the list.
    EXPECT_TRUE(port.ResultTexts()[0].second.ends_with("Callers: 1, Calls: 1"));
}

} // namespace
