// The custom skintone selector: which skintones of a folder it accepts, what it logs and
// proposes, the template it writes (table, action strings, new tree, the chained call), and
// the refused cases that leave the template as it was.
#include <gtest/gtest.h>

#include <cstdint>
#include <array>
#include <filesystem>
#include <fstream>
#include <optional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/util/CUtilFile.h"
#include "core/util/CUtilFormat.h"
#include "core/util/CUtilNumber.h"
#include "core/util/Md5Module.h"
#include "core/writing/PackFile.h"
#include "core/package/PackItem.h"
#include "platform/HandleRegistry.h"
#include "platform/MessageBox.h"
#include "platform/ModuleIds.h"
#include "platform/WindowIds.h"
#include "platform/WindowMessages.h"
#include "platform/WindowRegistry.h"
#include "resources/PackNodeBHAV.h"
#include "resources/PackNodeSTR.h"
#include "tests/resources/DecoderTestSupport.h"
#include "tests/support/BhavBytes.h"
#include "tests/support/Corpus.h"
#include "tests/support/PackageBuilder.h"
#include "tests/support/RecordingTarget.h"
#include "tests/support/ScriptedInteraction.h"
#include "tests/support/StrictReadBack.h"
#include "tests/support/StuckReaderFifo.h"
#include "tests/tools/FolderToolTest.h"
#include "core/files/PackageRewriter.h"
#include "tools/ToolCustomSkintone.h"

namespace {

namespace fs = std::filesystem;
using decodertest::MakeStr;
using decodertest::StrEntry;
using testsupport::PackageBuilder;
using Bytes = std::vector<std::uint8_t>;

// kSelector is the group each template resource is stored in, and the one the refusal messages
// quote as 0xFFFFFFFF. The skintone packages use other groups, so Skintone passes its own.
constexpr std::uint32_t kXSTN = 0x4C158081, kSTR = 0x53545223, kBHAV = 0x42484156, kSelector = 0xFFFFFFFF;

// Copies the characters as they stand, with no length and no terminator. A literal passed here
// first becomes a std::string and so ends at its first zero byte: "CPF family\x24\0" gives 11
// bytes, the last of them 0x24. To keep a zero byte inside the data, build the std::string with a
// count, as Xstn's default for after does.
Bytes Text(const std::string& text)
{
    return Bytes(text.begin(), text.end());
}

// A property set holding "family": its 4-byte length, then the value and what follows it.
Bytes Xstn(const std::string& family, const std::string& after = std::string(1, '\0') + "age")
{
    // The lead-in must not contain "family", since ReadFamily takes the value after the first
    // place it finds that name. The default for after starts with a zero byte, which ends the
    // value for a reader that runs on past it.
    Bytes b = Text("CPF props: name=skin; ");
    decodertest::PutText(b, "family");
    decodertest::Put32(b, static_cast<std::uint32_t>(family.size()));
    decodertest::PutText(b, family);
    decodertest::PutText(b, after);
    return b;
}

// Each value is 36 characters long, exactly the most that ReadFamily returns, so these come back
// whole. They differ in the last character alone, which is enough to give their property sets
// different digests.
const std::string kFamilyA = "0a1b2c3d-0000-4000-8000-00000000000a", kFamilyB = "0a1b2c3d-0000-4000-8000-00000000000b",
                  kFamilyC = "0a1b2c3d-0000-4000-8000-00000000000c";

// A skintone package; creator and comment in entry 0 of language 1 of STR# 1, or no such list.
PackageBuilder Skintone(const std::string& family, std::optional<std::pair<std::string, std::string>> texts)
{
    PackageBuilder b;
    b.Add(kXSTN, 0x1C050000, 0x1, Xstn(family));
    // Leaving the list out is a case of its own: the tool then reports "Unknown skin" with a
    // comment saying that no text was included, and proposes the file name for the menu. An empty
    // comment in a list that exists gives the shorter "Comment not found".
    if (texts)
        b.Add(kSTR, 0x1C050000, 0x1, MakeStr(0xFFFD, {{1, texts->first, texts->second}}, "Description"));
    return b;
}

// The trees of a template: 0x1000 and 0x1008 (two instructions) in the selector's group.
Bytes Maker(std::uint16_t format = 0x8007)
{
    // The tree is a 76-byte header followed by two instructions of 23 bytes, 122 bytes in all,
    // with nothing after the last one. That exact ending matters: one extra byte makes the tool
    // refuse the tree.
    Bytes b = testsupport::BhavTree("Make Action Strings", {0x0002, 0x0002});
    // The format is a little-endian word at offset 64, right behind the 64-byte name; the
    // instruction count follows at offset 66. It is patched here so that one helper serves 0x8007,
    // 0x8008 and the refused 0x8009.
    b[64] = static_cast<std::uint8_t>(format);
    b[65] = static_cast<std::uint8_t>(format >> 8);
    return b;
}

// Builds a template that the tool accepts by default; each parameter spoils or shifts one thing.
// The two highest numbers decide what the tool may allocate: with the defaults the new tree
// becomes 0x1009 and the new text list 0x12F, one above the highest in use.
PackageBuilder Template(const std::vector<StrEntry>& actions, Bytes maker = Maker(), std::uint32_t highestTree = 0x1008,
                        std::uint32_t highestText = 0x12E)
{
    PackageBuilder b;
    b.Add(kSTR, kSelector, 0x12E, MakeStr(0xFFFD, actions, "Action Strings"));
    // By default the second list gets 0x12D, so it neither collides with the action strings at
    // 0x12E nor raises the highest number. Passing 0xFFFF puts a list at the very top and leaves
    // no number for the index table.
    b.Add(kSTR, kSelector, highestText == 0x12E ? 0x12D : highestText, MakeStr(0xFFFD, {{1, "x", ""}}));
    b.Add(kBHAV, kSelector, 0x1000, testsupport::BhavTree("Init", {0x0002}));
    // An empty maker drops tree 0x1008 but keeps 0x1000, so the group still has a tree and the
    // lookup fails on the number itself.
    if (!maker.empty())
        b.Add(kBHAV, kSelector, 0x1008, maker);
    // Adds a tree at the given number, so that the next free one can be pushed out of range:
    // 0x1FFF makes it 0x2000, which is no longer a private tree's number.
    if (highestTree != 0x1008)
        b.Add(kBHAV, kSelector, highestTree, testsupport::BhavTree("High", {0x0002}));
    return b;
}

// The description of an action string is where the tool keeps a skintone's MD5 text. "digest 0"
// and its like match no real digest, so no skintone counts as known until a test puts a true MD5
// into one of these entries.
std::vector<StrEntry> Actions(int count)
{
    std::vector<StrEntry> actions;
    for (int i = 0; i < count; ++i)
        actions.push_back({1, "Skin " + std::to_string(i), "digest " + std::to_string(i)});
    return actions;
}

// Gives each test a folder of skintones, a template path and recording targets in place of the
// tool's windows. A test writes its packages, calls Run, then judges the log, the status line, the
// message boxes and the template on disk.
class CustomSkintoneTest : public testsupport::FolderToolTest {
protected:
    // The base class goes first because m_log, used below, comes from it. The pane and the MD5
    // module are registered under the ids through which the tool reaches them, so this must be
    // done before Run.
    void SetUp() override
    {
        FolderToolTest::SetUp();
        CUtil::RegisterWnd(platform::IDW_CUSTOM_SKIN_TOOL, m_pane);
        CUtil::SetHandle(platform::MODID_MD5, std::make_shared<Md5Module>());
        m_log->OnSend([](platform::Message&) { return platform::LRESULT{1}; });
    }
    // Undoes the registrations in the opposite order and before the base class tears down, so that
    // neither the module nor this test's pane stays registered for the next test.
    void TearDown() override
    {
        CUtil::FreeModule(platform::MODID_MD5);
        CUtil::RegisterWnd(platform::IDW_CUSTOM_SKIN_TOOL, nullptr);
        FolderToolTest::TearDown();
    }
    std::string Folder() const { return Path("skins"); }
    std::string Selector() const { return Path("selector.package"); }
    // One run over the folder with the template; the lines it logged.
    std::vector<std::string> Run(CToolCustomSkintone::MenuNamePrompt prompt = {}, bool ask = false)
    {
        // ThreadProc is called directly on the test's own thread, so the run has ended when the
        // log is read. An exception from the prompt therefore also reaches the caller of Run.
        CToolCustomSkintone({Folder(), Selector(), ask}, std::move(prompt)).ThreadProc();
        return m_log->PostedTexts(platform::UWM_TOOL_LOG_LINE);
    }
    static std::string Md5(const Bytes& bytes) { return CUtil::GetMD5Text(bytes); }
    // Looks for the file directly in the skintone folder; for a file in a subfolder the size has
    // to be taken from its full path, as the first test does for Light/tan.package.
    std::string Size(const std::string& name) const
    {
        return CUtil::FormatSize(fs::file_size(Folder() + "/" + name));
    }
    // Counts the enable messages since the fixture was made, not since the last Run: a test that
    // runs the tool several times must expect one for each run.
    std::size_t Enables() const { return m_pane->PostedParams(platform::UWM_SKIN_TOOL_ENABLE).size(); }

    std::shared_ptr<testsupport::RecordingTarget> m_pane = std::make_shared<testsupport::RecordingTarget>();
};

// Reads the template back from disk through a PackFile of its own, so the checks judge what was
// really written. Create it after Run, since it loads the items once, in its constructor.
struct WrittenTemplate {
    PackFile package;
    explicit WrittenTemplate(const std::string& path)
    {
        // EXPECT rather than ASSERT, because a fatal assertion returns from the function and
        // cannot be used in a constructor. A failed open is recorded and the loading goes on.
        EXPECT_TRUE(package.OpenPackage(path, false));
        package.LoadAllItems(0, 0, 0, 0, false);
    }
    // Compares type and instance but not group, which is enough here because the template's items
    // share one group. The first match in row order wins; nullptr means that there is none.
    PackItem* Item(std::uint32_t type, std::uint32_t instance)
    {
        for (int row = 0; row < package.GetRowCount(); ++row)
            if (PackItem* item = package.GetItemAt(row); item->GetType() == type && item->GetInstance() == instance)
                return item;
        return nullptr;
    }
    // Collects the strings of language 1 in index order until GetString reports no more, so a
    // position in the result is the string's index. The list must exist: Item's result goes
    // straight to LoadNode.
    std::vector<std::pair<std::string, std::string>> Strings(std::uint32_t instance)
    {
        std::vector<std::pair<std::string, std::string>> strings;
        PackNodeSTR node;
        node.LoadNode(Item(kSTR, instance));
        std::string value, description;
        for (int i = 0; node.GetString(1, i, value, description); ++i)
            strings.emplace_back(value, description);
        return strings;
    }
};

TEST_F(CustomSkintoneTest, NewSkintonesAreRegisteredInOneRewriteOfTheTemplate)
{
    // The three files cover the ways a name is made: creator and comment both present, a creator
    // with a slash in a subfolder and without a comment, and no text list at all. The empty folder
    // and the text file must leave no trace in the log or the status line.
    Write("skins/a-skin.package", Skintone(kFamilyA, std::pair<std::string, std::string>{"Olive", "Warm olive"}));
    Write("skins/Light/tan.package", Skintone(kFamilyB, std::pair<std::string, std::string>{"Tan/Dark", ""}));
    Write("skins/z-skin.package", Skintone(kFamilyC, std::nullopt));
    fs::create_directories(Folder() + "/empty");
    std::ofstream(Folder() + "/notes.txt") << "not a package";
    Write("selector.package", Template(Actions(10)));
    testsupport::ScriptedInteraction port;

    const auto lines = Run();
    const std::string summaryA = "Olive, Warm olive, a-skin.package, " + Size("a-skin.package");
    // The slash in the creator becomes a dash because the menu name uses "/" itself, between the
    // folder and the skintone: "Light.../Tan-Dark". The comment reports the replacement, so the
    // change is visible to the user.
    const std::string summaryB = "Tan-Dark, Comment not found (Replaced \"/\"  with \"-\" 1 times.), tan.package, " +
                                 CUtil::FormatSize(fs::file_size(Folder() + "/Light/tan.package"));
    const std::string summaryC = "Unknown skin, Comment not found (The author didn't include a text file.), "
                                 "z-skin.package, " + Size("z-skin.package");
    // Each line holds the running number, the menu name, the summary and the family. Light comes
    // between the two files although byte order would put its capital L before "a-skin". The third
    // skintone is proposed under its file name, while its summary says "Unknown skin".
    EXPECT_EQ(lines, (std::vector<std::string>{"1: Olive, " + summaryA + ", " + kFamilyA,
                                               "2: Light.../Tan-Dark, " + summaryB + ", " + kFamilyB,
                                               "3: z-skin.package, " + summaryC + ", " + kFamilyC}));
    EXPECT_EQ(port.Boxes(), (std::vector<testsupport::ShownBox>{
                                {"Completed searching and registered 3 skintone files at skintone selector template "
                                 "package. Please move the template package and skintone files to the game downloads "
                                 "folder and play the game.",
                                 platform::MB_OK}}));
    // Each folder has a count of its own, and the second number grows with the scan: a-skin shows
    // 1/1 although z-skin is still to come, and z-skin then shows 2/2. The package in Light starts
    // again at 1/1.
    EXPECT_EQ(m_frame->PostedTexts(platform::UWM_STATUS_TEXT),
              (std::vector<std::string>{"Scanning a-skin.package... (1/1)", "Scanning tan.package... (1/1)",
                                        "Scanning z-skin.package... (2/2)", "Complete"}));
    EXPECT_EQ(Enables(), 1u);

    WrittenTemplate written(Selector());
    const auto actions = written.Strings(0x12E);
    // Ten strings were there and three are appended, so the new ones have indexes 10 to 12. Each
    // pairs the menu name with the MD5 of the property set's bytes, which is what a later run
    // compares to recognise the skintone.
    ASSERT_EQ(actions.size(), 13u);
    EXPECT_EQ(actions[10], std::make_pair(std::string("Olive"), Md5(Xstn(kFamilyA))));
    EXPECT_EQ(actions[11], std::make_pair(std::string("Light.../Tan-Dark"), Md5(Xstn(kFamilyB))));
    EXPECT_EQ(actions[12], std::make_pair(std::string("z-skin.package"), Md5(Xstn(kFamilyC))));
    // The new index table takes 0x12F, one above the highest list number, and pairs each family
    // with its summary in the order in which the skintones were registered.
    EXPECT_EQ(written.Strings(0x12F), (std::vector<std::pair<std::string, std::string>>{
                                          {kFamilyA, summaryA}, {kFamilyB, summaryB}, {kFamilyC, summaryC}}));
    EXPECT_EQ(written.Item(kSTR, 0x12F)->GetName(), "Skin Index Table");

    PackItem* tree = written.Item(kBHAV, 0x1009);
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(tree->GetName(), "Sub - Untitled (3) - Action String");
    PackNodeBHAV node;
    node.LoadNode(tree);
    // One leading instruction and a pair for each skintone: 1 + 2 * 3 = 7. The second of each
    // pair, at 2, 4 and 6, adds the action string to the menu.
    ASSERT_EQ(node.GetInstructionCount(), 7);
    const Bytes bytes(tree->GetData().begin(), tree->GetData().end());
    // Cuts out one raw instruction: the header takes 76 bytes and each instruction 23. Within it,
    // bytes 0 and 1 are the opcode, 2 and 3 the true target, 4 and 5 the false target, and the 16
    // operands start at byte 7.
    auto instruction = [&bytes](int i) { return Bytes(bytes.begin() + 76 + 23 * i, bytes.begin() + 76 + 23 * (i + 1)); };
    // The table's number is not fixed: bytes 9 and 10 hold 0x2F 0x01, the little-endian 0x012F
    // that this run allocated. On true it goes on to instruction 1.
    EXPECT_EQ(instruction(0), (Bytes{0x02, 0, 1, 0, 0xFC, 0xFF, 0, 0, 0, 0x2F, 0x01, 0, 5, 0x0A, 0x07, 0, 0, 0, 0, 0, 0, 0, 0}));
    // Instruction 3 opens the pair of the second skintone, so its true target is 4, that pair's
    // add. It holds 1 where instruction 0 holds the table's number.
    EXPECT_EQ(instruction(3), (Bytes{0x02, 0, 4, 0, 0xFC, 0xFF, 0, 0, 0, 1, 0, 0, 5, 0x08, 0x07, 0, 0, 0, 0, 0, 0, 0, 0}));
    for (int j = 0; j < 3; ++j) {
        const Bytes add = instruction(2 + 2 * j);
        EXPECT_EQ(add[0], 0x32);
        EXPECT_EQ(add[7 + 4], 11 + j) << "action string 10 + j, plus 1";
        // After an add the tree goes on to the next pair: 3 for j = 0 and 5 for j = 1. The last
        // add has no pair after it, so its target is 0xFFFD instead of an instruction number.
        EXPECT_EQ(add[2] | add[3] << 8, j == 2 ? 0xFFFD : 3 + 2 * j);
    }

    PackNodeBHAV maker;
    maker.LoadNode(written.Item(kBHAV, 0x1008));
    ASSERT_EQ(maker.GetInstructionCount(), 3);
    EXPECT_EQ(maker.GetTrueTarget(1), 2) << "the former last instruction goes on to the call";
    // The appended instruction calls the new tree by using its number as the opcode. If the tree
    // were allocated elsewhere, this opcode would have to follow it.
    EXPECT_EQ(maker.GetOpcode(2), 0x1009);
    EXPECT_EQ(maker.GetTrueTarget(2), 0xFFFD);
    std::array<std::uint8_t, 16> operands{};
    maker.GetOperands(2, operands);
    // Eight operand bytes are 0xFF; the other eight are not listed and are therefore zero, as the
    // initialiser of a std::array fills the rest.
    EXPECT_EQ(operands, (std::array<std::uint8_t, 16>{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(written.Item(kBHAV, 0x1000)->GetName(), "Init");
}

// The rewritten tree 0x1008 (one instruction more: 145 bytes) begins with its new length and
// 0x10 0xFB: it is stored so that a strict reader reads it, and every other item, back as the
// program holds them.
TEST_F(CustomSkintoneTest, ATreeThatEndsUpBeginningAsACompressedBlockDoesIsStoredAsItIsHeld)
{
    Write("skins/a-skin.package", Skintone(kFamilyA, std::pair<std::string, std::string>{"Olive", "Warm olive"}));
    Bytes maker = Maker();
    // The disguise has to be made for the final length, not the present one: the run appends a
    // 23-byte call, so 122 bytes become 145. A length of 122 in the first bytes would no longer
    // match the stored tree.
    const Bytes head = testsupport::ShapedLikeABlock(Bytes(maker.size() + 23, 0));
    // Six bytes are enough, a 4-byte length and the two marker bytes. They overwrite only the
    // start of the 64-byte name, so the format, count and instructions still pass the tool's
    // checks.
    std::copy_n(head.begin(), 6, maker.begin());
    Write("selector.package", Template(Actions(2), maker));
    testsupport::ScriptedInteraction port;
    Run();
    ASSERT_EQ(port.Boxes().size(), 1u);
    EXPECT_EQ(port.Boxes()[0].type, platform::MB_OK) << port.Boxes()[0].text;

    WrittenTemplate written(Selector());
    EXPECT_TRUE(written.package.IsLoadComplete());
    // Keyed by instance alone, since only trees are collected and their numbers are unique in this
    // template. The strict reader's bytes are compared with these below.
    std::map<std::uint32_t, Bytes> held;
    for (int row = 0; row < written.package.GetRowCount(); ++row) {
        const PackItem& item = *written.package.GetItemAt(row);
        if (item.GetType() == kBHAV)
            held[item.GetInstance()] = Bytes(item.GetData().begin(), item.GetData().end());
    }
    // Confirms the setup before the comparison: the tree did grow by one instruction and still
    // starts with the six bytes. Otherwise the test could pass without ever storing such a tree.
    ASSERT_EQ(held.at(0x1008).size(), maker.size() + 23);
    EXPECT_TRUE(std::equal(head.begin(), head.begin() + 6, held.at(0x1008).begin()));
    for (const auto& item : testsupport::ReadBackAll(testsupport::PackageView(Selector())))
        if (item.entry.type == kBHAV) {
            EXPECT_EQ(item.bytes, std::optional<Bytes>(held.at(item.entry.instance))) << item.entry.instance;
        }
}

// Known and duplicate skintones are skipped with a log line each; a package without a family
// value is no skintone and is skipped without a word.
TEST_F(CustomSkintoneTest, KnownAndDuplicateSkintonesSayWhyAndFamilylessOnesAreSkippedSilently)
{
    // The numbered file names fix the order of the scan, which decides which of two equal
    // skintones is kept. Files 2 and 3 share a family and so have identical property sets and the
    // same MD5: the first is registered and the second is reported.
    const Bytes known = Xstn(kFamilyA);
    Write("skins/1-known.package", Skintone(kFamilyA, std::nullopt));
    Write("skins/2-first.package", Skintone(kFamilyB, std::nullopt));
    Write("skins/3-copy.package", Skintone(kFamilyB, std::nullopt));
    Write("skins/4-no-family.package", PackageBuilder().Add(kXSTN, 1, 1, Text("CPF props without the key")));
    // The name at the very end: the value would lie past the data.
    Write("skins/5-cut.package", PackageBuilder().Add(kXSTN, 1, 1, Text("CPF family\x24\0")));
    Write("skins/6-no-xstn.package", PackageBuilder().Add(kSTR, 1, 1, MakeStr(0xFFFD, {{1, "x", ""}})));
    auto actions = Actions(3);
    // Puts the true digest into the string at index 2, the node that the log must then name as
    // 0x2.
    actions[2].description = Md5(known);
    Write("selector.package", Template(actions));
    testsupport::ScriptedInteraction port;

    const auto lines = Run();
    const std::string folder = Folder();
    // The skipped files are reported before the accepted one, although 2-first was scanned before
    // 3-copy: the accepted skintones are logged after the scan. Their numbering counts registered
    // skintones only, so 2-first is number 1.
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "====== " + folder + "/1-known.package is already registered at action string node 0x2. MD5: " +
                             Md5(known) + " ======",
                         "====== " + folder + "/3-copy.package and " + folder + "/2-first.package are duplicates. MD5: " +
                             Md5(Xstn(kFamilyB)) + " ======",
                         "1: 2-first.package, Unknown skin, Comment not found (The author didn't include a text "
                         "file.), 2-first.package, " + Size("2-first.package") + ", " + kFamilyB}));
    WrittenTemplate written(Selector());
    EXPECT_EQ(written.Strings(0x12E).size(), 4u);
}

// The scan once listed FIFOs and devices too, and the open of a FIFO named like a package
// waited for a writer forever.
TEST_F(CustomSkintoneTest, AFifoInTheFolderIsNoSkintoneAndDoesNotStopTheScan)
{
    // The pipe is named to sort before this package, so a scan that opened it would block before
    // it reached the real skintone.
    Write("skins/b-skin.package", Skintone(kFamilyB, std::nullopt));
    fs::create_directories(Folder());
    testsupport::StuckReaderFifo fifo(Folder() + "/a-pipe.package");
    ASSERT_TRUE(fifo.Made());
    Write("selector.package", Template(Actions(1)));
    testsupport::ScriptedInteraction port;

    const auto lines = Run();
    EXPECT_EQ(lines, (std::vector<std::string>{"1: b-skin.package, Unknown skin, Comment not found (The author didn't "
                                               "include a text file.), b-skin.package, " +
                                               Size("b-skin.package") + ", " + kFamilyB}));
    EXPECT_EQ(port.Boxes(), (std::vector<testsupport::ShownBox>{
                                {"Completed searching and registered 1 skintone files at skintone selector template "
                                 "package. Please move the template package and skintone files to the game downloads "
                                 "folder and play the game.",
                                 platform::MB_OK}}));
    // The pipe does not appear here and does not raise the count: b-skin is shown as 1/1.
    EXPECT_EQ(m_frame->PostedTexts(platform::UWM_STATUS_TEXT),
              (std::vector<std::string>{"Scanning b-skin.package... (1/1)", "Complete"}));
    EXPECT_FALSE(fifo.ReaderWasStuck());
}

TEST_F(CustomSkintoneTest, TheFamilyIsReadWithinTheData)
{
    struct Case {
        const char* what;
        Bytes data;
        std::optional<std::string> family;
    };
    const std::string longValue(40, 'v');
    // The value starts four bytes behind the name and ends at a zero byte, at the end of the data
    // or after 36 bytes, whichever comes first. In "famfamily1234value" the search must recover
    // from the broken first match, then skip "1234" as the length. The name is matched with its
    // case, and a value of no characters counts as no family.
    const std::vector<Case> cases = {
        {"a whole value", Xstn(kFamilyA), kFamilyA},
        {"36 bytes at most", Xstn(longValue, ""), std::string(36, 'v')},
        {"up to a zero byte", Xstn("short", std::string(1, '\0') + "rest"), "short"},
        {"cut by the end of the data", Bytes{'f', 'a', 'm', 'i', 'l', 'y', 5, 0, 0, 0, 'a', 'b'}, "ab"},
        {"a name found after a false start", Text("famfamily1234value"), "value"},
        {"the name at the end", Text("family"), std::nullopt},
        {"the length cut short", Text("family12"), std::nullopt},
        {"an empty value", Bytes{'f', 'a', 'm', 'i', 'l', 'y', 0, 0, 0, 0, 0, 'x'}, std::nullopt},
        {"no name", Text("Family value"), std::nullopt},
        {"no data", Bytes{}, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CToolCustomSkintone::ReadFamily(c.data), c.family) << c.what;
}

TEST_F(CustomSkintoneTest, ThePromptEditsNamesSkipsOnCancelAndOkForAllStopsAsking)
{
    for (const std::string name : {"a", "b", "c", "d"})
        Write("skins/" + name + ".package", Skintone(name == "a"   ? kFamilyA
                                                     : name == "b" ? kFamilyB
                                                     : name == "c" ? kFamilyC
                                                                   : "0a1b2c3d-0000-4000-8000-00000000000d",
                                                     std::pair<std::string, std::string>{"Creator " + name, "c"}));
    Write("selector.package", Template(Actions(2)));
    testsupport::ScriptedInteraction port;
    std::vector<std::string> asked;
    // The prompt's answers: 1 takes the edited name, 2 skips the skintone, and 3 takes the name
    // and stops asking. With four skintones there are only three answers, so a fourth question
    // would make answers.at throw.
    const std::vector<int> answers = {1, 2, 3};
    const auto lines = Run(
        [&](std::string& name, const std::string& info) {
            // The proposed name is recorded before it is edited. The size is then the number of
            // this question, so the first answer is at size - 1 = 0 and the first edit is "Edited
            // 1".
            asked.push_back(name);
            EXPECT_NE(info.find("\r\n\r\nWrite: "), std::string::npos) << info;
            EXPECT_NE(info.find("\r\nInstalled: "), std::string::npos) << info;
            const int answer = answers.at(asked.size() - 1);
            name = "Edited " + std::to_string(asked.size());
            return answer;
        },
        true);
    EXPECT_EQ(asked, (std::vector<std::string>{"Creator a", "Creator b", "Creator c"}));
    WrittenTemplate written(Selector());
    const auto actions = written.Strings(0x12E);
    // Two old strings plus three new ones. The skipped second skintone leaves no gap: "Edited 3"
    // follows "Edited 1" directly, at index 3.
    ASSERT_EQ(actions.size(), 5u);
    EXPECT_EQ(actions[2].first, "Edited 1");
    EXPECT_EQ(actions[3].first, "Edited 3");
    EXPECT_EQ(actions[4].first, "Creator d") << "after OK For All, the proposal without asking";
}

TEST_F(CustomSkintoneTest, ARefusedRunSaysWhyAndLeavesTheTemplateByteIdentical)
{
    Write("skins/a.package", Skintone(kFamilyA, std::nullopt));
    struct Case {
        const char* what;
        std::optional<PackageBuilder> selector;
        std::string box;
    };
    PackageBuilder noActions;
    // The tree is supplied so that the missing list is the one thing wrong. The other cases follow
    // the same rule, since a second defect could bring up a different message and hide the check
    // under test.
    noActions.Add(kBHAV, kSelector, 0x1008, Maker());
    PackageBuilder emptyActions;
    emptyActions.AddEntryOnly(kSTR, kSelector, 0x12E, 96, 0).Add(kBHAV, kSelector, 0x1008, Maker());
    PackageBuilder noTrees;
    noTrees.Add(kSTR, kSelector, 0x12E, MakeStr(0xFFFD, Actions(2), "Action Strings"));
    // The limits are tested at their first refused value: 255 strings, while a later test shows
    // that 254 still run; a highest tree of 0x1FFF, whose successor is 0x2000; and a highest text
    // list of 0xFFFF. A missing tree 0x1008 gives the same message whether or not the group holds
    // other trees.
    const std::vector<Case> cases = {
        {"no template", std::nullopt, "Can't open skintone selector template file"},
        {"no action strings", noActions,
         "Can't find make action sing file in skintone selector template. Did you modify the package?"},
        {"empty action strings", emptyActions,
         "Can't find make action sing file in skintone selector template. Did you modify the package?"},
        {"no tree at all", noTrees,
         "Can't find BHAV of predefined instance number (0x1008) in skintone selector template. Did you modify the "
         "package?"},
        {"255 action strings", Template(Actions(255)),
         "The skintone selector template already holds 255 action strings, more than its pie menu can take. "
         "Searching will be aborted."},
        {"no tree 0x1008", Template(Actions(2), Bytes{}),
         "Can't find BHAV of predefined instance number (0x1008) in skintone selector template. Did you modify the "
         "package?"},
        {"tree 0x1008 of format 0x8009", Template(Actions(2), Maker(0x8009)),
         "BHAV 0x1008 of the skintone selector template is not a tree of format 0x8007 or 0x8008 that ends with its "
         "last instruction. Nothing was changed."},
        {"tree 0x1008 with bytes after its last instruction",
         Template(Actions(2), [] { Bytes b = Maker(); b.push_back(0); return b; }()),
         "BHAV 0x1008 of the skintone selector template is not a tree of format 0x8007 or 0x8008 that ends with its "
         "last instruction. Nothing was changed."},
        {"no private tree number left", Template(Actions(2), Maker(), 0x1FFF),
         "The next tree number of group 0xFFFFFFFF of the skintone selector template, 0x2000, is not a private tree's "
         "(0x1000 to 0x1FFF). Nothing was changed."},
        {"no text list number left", Template(Actions(2), Maker(), 0x1008, 0xFFFF),
         "There is no text list number up to 0xFFFF left in group 0xFFFFFFFF of the skintone selector template for "
         "the skin index table. Nothing was changed."},
    };
    for (const Case& c : cases) {
        // Removes the previous case's template, without which the case that has none would find
        // the old one.
        fs::remove(Selector());
        if (c.selector)
            Write("selector.package", *c.selector);
        const Bytes before = fs::exists(Selector()) ? testsupport::ReadWholeFile(Selector()) : Bytes{};
        // A new recorder for each case, so its boxes are this run's alone and the comparison also
        // proves that just one was shown.
        testsupport::ScriptedInteraction port;
        Run();
        EXPECT_EQ(port.Boxes(), (std::vector<testsupport::ShownBox>{{c.box, platform::MB_OK}})) << c.what;
        if (c.selector) {
            EXPECT_EQ(testsupport::ReadWholeFile(Selector()), before) << c.what;
        }
    }
    EXPECT_EQ(Enables(), cases.size()) << "the pane is enabled again after each";

    // The folder is emptied but must exist, and the template is a valid one, so the lack of
    // skintones is the only reason left to stop.
    fs::remove_all(Folder());
    fs::create_directories(Folder());
    Write("selector.package", Template(Actions(2)));
    testsupport::ScriptedInteraction port;
    Run();
    EXPECT_EQ(port.Boxes(),
              (std::vector<testsupport::ShownBox>{{"Sorry, but there is no skintone file in that folder.", platform::MB_OK}}));
}

// The skintones found are logged before the template is rewritten: a rewrite that fails ends the
// log, and the status line, saying that nothing was written, never "Complete".
TEST_F(CustomSkintoneTest, ATemplateNotRewrittenEndsTheLogSayingNothingWasWritten)
{
    Write("skins/a-skin.package", Skintone(kFamilyA, std::pair<std::string, std::string>{"Olive", "Warm olive"}));
    Write("selector.package", Template(Actions(10)));
    const Bytes before = testsupport::ReadWholeFile(Selector());
    // A hook that returns false makes the rewrite fail, whatever value it is given. The scan
    // before it is not affected, so the skintone is still found and logged.
    PackageRewriter::SetFaultHookForTests([](std::uint64_t) { return false; });
    testsupport::ScriptedInteraction port;
    const auto lines = Run();
    // The hook is static and would outlive this test. It is cleared before the first ASSERT,
    // because a failed one returns at once and would leave the rewriter failing in later tests.
    PackageRewriter::SetFaultHookForTests(nullptr);

    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].rfind("1: Olive, ", 0), 0u) << lines[0];
    EXPECT_EQ(lines[1], "Nothing was written.");
    EXPECT_EQ(m_frame->PostedTexts(platform::UWM_STATUS_TEXT).back(), "Nothing was written.");
    ASSERT_EQ(port.Boxes().size(), 1u) << "the failure, and no report of skintones registered";
    // Only the start of the message is compared, as rfind with position 0 matches at the beginning
    // or not at all. The text behind the colon is left open.
    EXPECT_EQ(port.Boxes()[0].text.rfind("Cannot write " + Selector() + ": ", 0), 0u) << port.Boxes()[0].text;
    EXPECT_EQ(testsupport::ReadWholeFile(Selector()), before);
}

TEST_F(CustomSkintoneTest, PastTheMenusLimitTheStringsAreWrittenAndTheTreeStopsAtTheLastNumber)
{
    // Ten packages against 250 strings: the new strings take indexes 250 to 259. The menu stores
    // index + 1 in one byte, so index 254, stored as 0xFF, is the last that fits.
    for (int i = 0; i < 10; ++i)
        Write(CUtil::FormatText("skins/s%02d.package", i),
              Skintone(CUtil::FormatText("0a1b2c3d-0000-4000-8000-0000000000%02d", i), std::nullopt));
    Write("selector.package", Template(Actions(250)));
    testsupport::ScriptedInteraction port;
    Run();
    ASSERT_GE(port.Boxes().size(), 1u);
    EXPECT_EQ(port.Boxes()[0].text, "The skintone selector template holds 250 action strings and 10 new skintones were "
                                    "found, but its pie menu takes at most 254. The skintones beyond that are left out "
                                    "of the menu.");
    WrittenTemplate written(Selector());
    EXPECT_EQ(written.Strings(0x12E).size(), 260u);
    PackItem* tree = written.Item(kBHAV, 0x1009);
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(tree->GetName(), "Sub - Untitled (4) - Action String");
    PackNodeBHAV node;
    node.LoadNode(tree);
    // 11 instructions are one leading instruction and five pairs, for the indexes 250 to 254. The
    // last add is instruction 2 + 2 * 4 = 10: it ends the tree, and its operand 4 is 254 + 1 =
    // 0xFF.
    ASSERT_EQ(node.GetInstructionCount(), 11);
    EXPECT_EQ(node.GetTrueTarget(10), 0xFFFD);
    std::array<std::uint8_t, 16> operands{};
    node.GetOperands(10, operands);
    EXPECT_EQ(operands[4], 0xFF);
    EXPECT_EQ(written.Strings(0x12F).size(), 10u) << "the table lists every skintone";

    // 254 action strings still scan: the one new skintone takes the last number, 0xFF.
    fs::remove_all(Folder());
    Write("skins/one.package", Skintone(kFamilyA, std::nullopt));
    Write("selector.package", Template(Actions(254)));
    testsupport::ScriptedInteraction again;
    Run();
    WrittenTemplate last(Selector());
    EXPECT_EQ(last.Strings(0x12E).size(), 255u);
    PackNodeBHAV one;
    one.LoadNode(last.Item(kBHAV, 0x1009));
    // One skintone gives 1 + 2 = 3 instructions, and the add is instruction 2.
    ASSERT_EQ(one.GetInstructionCount(), 3);
    one.GetOperands(2, operands);
    EXPECT_EQ(operands[4], 0xFF);
    EXPECT_EQ(last.Item(kBHAV, 0x1009)->GetName(), "Sub - Untitled (1) - Action String");
}

TEST_F(CustomSkintoneTest, TheCallIsChainedOntoATreeOfEitherWordFormatInTheseExactBytes)
{
    // The whole 23-byte instruction: opcode 0x1009, true target 0xFFFD and false target 0xFFFC,
    // each with the low byte first, one zero byte, then eight operand bytes of 0xFF and eight of
    // zero.
    const Bytes call = {0x09, 0x10, 0xFD, 0xFF, 0xFC, 0xFF, 0,    0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                        0xFF, 0xFF, 0xFF, 0,    0,    0,    0,    0,    0,    0,    0};
    for (const std::uint16_t format : {std::uint16_t{0x8007}, std::uint16_t{0x8008}}) {
        const Bytes before = Maker(format);
        PackItem item;
        item.SetData(before, static_cast<std::uint32_t>(before.size()));
        ASSERT_TRUE(CToolCustomSkintone::UpdateMakeActionStringBhav(item, 0x1009)) << std::hex << format;
        Bytes expected = before;
        // Just three things may change in the old bytes: the count at offset 66 goes from 2 to 3,
        // and the true target of instruction 1, at 76 + 23 + 2 = 101 and the byte after it,
        // becomes 2, the index of the call. The format word must stay as it was.
        expected[66] = 3;
        expected[76 + 23 + 2] = 2; // the former last instruction's true target, a word
        expected[76 + 23 + 3] = 0;
        expected.insert(expected.end(), call.begin(), call.end());
        EXPECT_EQ(Bytes(item.GetData().begin(), item.GetData().end()), expected) << std::hex << format;
    }
    // A tree without instructions gets the call alone.
    Bytes empty = Maker();
    // The data is cut at the end of the header and the count set to 0, so the two agree. There is
    // no former last instruction to redirect, so only the count changes before the call is
    // appended.
    empty.resize(76);
    empty[66] = 0;
    PackItem item;
    item.SetData(empty, 76);
    ASSERT_TRUE(CToolCustomSkintone::UpdateMakeActionStringBhav(item, 0x1009));
    Bytes expected = empty;
    expected[66] = 1;
    expected.insert(expected.end(), call.begin(), call.end());
    EXPECT_EQ(Bytes(item.GetData().begin(), item.GetData().end()), expected);
}

TEST_F(CustomSkintoneTest, ThePaneIsEnabledAgainWhenTheRunEndsByAnException)
{
    Write("skins/a.package", Skintone(kFamilyA, std::nullopt));
    Write("selector.package", Template(Actions(2)));
    testsupport::ScriptedInteraction port;
    // Asking is switched on so that the prompt is reached and throws in the middle of the run. The
    // exception must leave ThreadProc unchanged in type, and the pane must still get its one
    // enable message on the way out.
    EXPECT_THROW(Run([](std::string&, const std::string&) -> int { throw std::runtime_error("the dialog failed"); }, true),
                 std::runtime_error);
    EXPECT_EQ(Enables(), 1u);
}

} // namespace
