// What the whole-package commands write for honest packages (every entry holds bytes of its own,
// none shared), pinned byte for byte by the SHA-256 of each output. Work that makes packages of
// shared blocks cheap reaches into every one of these writers; these pins show that a package
// of ordinary entries still comes out exactly as it always has.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QCryptographicHash>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "bhavtext/BhavDescriber.h"
#include "core/util/Md5Module.h"
#include "core/writing/PackFile.h"
#include "core/package/PackItem.h"
#include "core/exchange/PackItemBasket.h"
#include "platform/DataFolder.h"
#include "platform/HandleRegistry.h"
#include "platform/ModuleIds.h"
#include "platform/Profile.h"
#include "platform/WindowIds.h"
#include "platform/WindowMessages.h"
#include "platform/WindowRegistry.h"
#include "resources/PackMap.h"
#include "resources/PackNodeCLST.h"
#include "resources/PackSys.h"
#include "tests/resources/DecoderTestSupport.h"
#include "tests/support/BhavBytes.h"
#include "tests/support/ClstBytes.h"
#include "tests/support/FakeItemList.h"
#include "tests/support/PackageBuilder.h"
#include "tests/support/RecordingTarget.h"
#include "tests/support/ScriptedInteraction.h"
#include "tests/support/TestBytes.h"
#include "tests/tools/FolderToolTest.h"
#include "tools/PackFileHelper.h"
#include "tools/PackParser.h"

namespace {

using testsupport::BhavNode;
using testsupport::PackageBuilder;
using Bytes = std::vector<std::uint8_t>;

constexpr std::uint32_t kBHAV = 0x42484156, kTPRP = 0x54505250, kNREF = 0x4E524546, kSTR = 0x53545223,
                        kGroup = 0x7F000001;

// A node whose operands are the bytes given, the rest zeros.
BhavNode Node(std::uint16_t opcode, std::uint16_t trueTarget, std::uint16_t falseTarget, const Bytes& operands)
{
    BhavNode node{opcode, trueTarget, falseTarget, {}};
    std::copy(operands.begin(), operands.end(), node.operands.begin());
    return node;
}

// A tree of the format with two arguments and the locals given, so that the labels of its
// TPRP have something to name.
Bytes Tree(const std::string& name, const std::vector<BhavNode>& nodes, std::uint16_t format = 0x8007,
           std::uint8_t locals = 1)
{
    Bytes tree = testsupport::BhavTreeOf(name, nodes);
    tree[64] = static_cast<std::uint8_t>(format);
    tree[65] = static_cast<std::uint8_t>(format >> 8);
    tree[69] = 2;
    tree[70] = locals;
    return tree;
}

// The trees of one group: instances 0x1000, 0x1001, 0x1003 and 0x1005, each calling another,
// so that a sort has a gap to close and calls to retarget. Expressions read and write the
// arguments and locals (owners 0x09 and 0x19) against literals (0x07).
struct Trees {
    Bytes main = Tree("Main", {Node(0x0002, 0x0001, 0xFFFC, {0x00, 0x00, 0x01, 0x00, 0x00, 0x05, 0x19, 0x09}),
                               Node(0x1003, 0x0002, 0x0003, {0x07, 0x00, 0x04, 0x00}),
                               Node(0x1005, 0xFFFD, 0xFFFC, {0x02, 0x00}),
                               Node(0x0002, 0xFFFD, 0xFFFC, {0x00, 0x00, 0x2A, 0x00, 0x00, 0x03, 0x19, 0x07})});
    Bytes helper = Tree("Helper", {Node(0x0002, 0xFFFD, 0xFFFC, {0x01, 0x00, 0x00, 0x00, 0x00, 0x02, 0x09, 0x07})},
                        0x8008, 0);
    Bytes far = Tree("Far", {Node(0x1001, 0x0001, 0xFFFC, {}),
                             Node(0x0002, 0xFFFD, 0xFFFE, {0x00, 0x00, 0x01, 0x00, 0x00, 0x08, 0x19, 0x09})});
    Bytes last = Tree("Last", {Node(0x1003, 0x0001, 0xFFFD, {0x05}), Node(0x1005, 0xFFFD, 0xFFFC, {0x06}),
                               Node(0x0002, 0xFFFD, 0xFFFC, {0x00, 0x00, 0x07, 0x00, 0x00, 0x05, 0x19, 0x07})},
                      0x8007, 2);
};

// The trees, two of them stored compressed, with their labels, a name, a text list, and the
// CLST that names what is compressed.
PackageBuilder Honest(const Trees& trees = {})
{
    const Bytes tprp = decodertest::MakeTprp(2, 1, {"who", "amount", "counter"}, "Main - labels");
    const Bytes texts = decodertest::MakeStr(0xFFFD, {{1, "Hello", ""}, {1, "World", ""}}, "Texts");
    PackageBuilder builder;
    builder.IndexMinorVersion(2)
        .AddCompressed(kBHAV, kGroup, 0x1000, trees.main)
        .Add(kBHAV, kGroup, 0x1001, trees.helper)
        .AddCompressed(kBHAV, kGroup, 0x1003, trees.far)
        .Add(kBHAV, kGroup, 0x1005, trees.last)
        .Add(kTPRP, kGroup, 0x1000, tprp)
        .Add(kNREF, kGroup, 0x1, Bytes{'H', 'o', 'n', 'e', 's', 't', ' ', 'n', 'a', 'm', 'e'})
        .AddCompressed(kSTR, kGroup, 0x80, texts)
        .Add(clst::kType, clst::kGroup, clst::kInstance,
             testsupport::ClstDirectoryBytes({{kBHAV, kGroup, 0x1000, 0, static_cast<std::uint32_t>(trees.main.size())},
                                              {kBHAV, kGroup, 0x1003, 0, static_cast<std::uint32_t>(trees.far.size())},
                                              {kSTR, kGroup, 0x80, 0, static_cast<std::uint32_t>(texts.size())}},
                                             20));
    return builder;
}

// The package that takes the basket's items: a tree of an instance the basket brings too, one
// of them compressed, with its CLST.
PackageBuilder Receiving()
{
    const Bytes tree = Tree("Resident", {Node(0x0002, 0xFFFD, 0xFFFC, {0x03, 0x00, 0x09, 0x00, 0x00, 0x05, 0x19, 0x07})});
    const Bytes texts = decodertest::MakeStr(0xFFFD, {{1, "Resident text", ""}}, "Resident texts");
    PackageBuilder builder;
    builder.IndexMinorVersion(2)
        .Add(kBHAV, kGroup, 0x1000, tree)
        .AddCompressed(kSTR, kGroup, 0x80, texts)
        .Add(clst::kType, clst::kGroup, clst::kInstance,
             testsupport::ClstDirectoryBytes({{kSTR, kGroup, 0x80, 0, static_cast<std::uint32_t>(texts.size())}}, 20));
    return builder;
}

std::string Sha256(const Bytes& bytes)
{
    return QCryptographicHash::hash(QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size())),
                                    QCryptographicHash::Sha256)
        .toHex()
        .toStdString();
}

Bytes BytesOf(const std::string& text)
{
    return Bytes(text.begin(), text.end());
}

class HonestOutputPinTest : public testsupport::FolderToolTest {
protected:
    void SetUp() override
    {
        FolderToolTest::SetUp();
        // The texts describe instructions through the profile's switches and the data folder's
        // tables: an empty profile and data folder of the test's own keep them what they are
        // here, whatever the machine's settings say.
        platform::SetProfileFolder(Path("profile"));
        platform::SetDataFolder(Path("data"));
        PackSys::ResetSharedPackages();
        PackMap::BuildNameMaps();
        CUtil::RegisterWnd(platform::IDW_WIZARD_SORTER, m_sorter);
        CUtil::SetHandle(platform::MODID_MD5, std::make_shared<Md5Module>());
        bhavtext::InstallBhavDescriber();
    }
    void TearDown() override
    {
        CUtil::FreeModule(platform::MODID_MD5);
        CUtil::RegisterWnd(platform::IDW_WIZARD_SORTER, nullptr);
        PackMap::ReleaseMaps();
        platform::SetDataFolder({});
        PackSys::ResetSharedPackages();
        FolderToolTest::TearDown();
    }
    // Texts name the test's folder, which is new in every run: it is written as one fixed word.
    std::string Anchored(std::string text) const
    {
        const std::string folder = m_dir.path().toStdString();
        for (std::size_t at = text.find(folder); at != std::string::npos; at = text.find(folder, at))
            text.replace(at, folder.size(), "FOLDER");
        return text;
    }
    std::string Joined(const std::vector<std::string>& lines) const
    {
        std::string text;
        for (const std::string& line : lines)
            text += Anchored(line) + "\n";
        return text;
    }
    void Open(PackFile& package, const std::string& path)
    {
        package.DisableProgress();
        ASSERT_TRUE(package.OpenPackage(path, false)) << path;
        package.LoadAllItems(0, 0, 0, 0, false);
        ASSERT_TRUE(package.IsLoadComplete()) << path;
    }
    // Every row but the CLST's: the directory is the writers' to keep in step with what they
    // store compressed, and a copy of its row under another key is no item of these packages.
    static testsupport::FakeItemList EveryItemRow(PackFile& package)
    {
        testsupport::FakeItemList list;
        for (int row = 0; row < package.GetRowCount(); ++row)
            if (package.GetItemAt(row)->GetType() != clst::kType)
                list.selected.push_back(row);
        return list;
    }

    std::shared_ptr<testsupport::RecordingTarget> m_sorter = std::make_shared<testsupport::RecordingTarget>();
};

// Each output of a command: what it is, its bytes, and whether they are a package.
struct Output {
    std::string what;
    Bytes bytes;
    bool package = true;
};
using Outputs = std::vector<Output>;

// One case per command, each over packages of its own: the file it writes (a package's
// compressed entries also stay named by its CLST), and the texts it shows or logs, which say
// what it found and changed.
TEST_F(HonestOutputPinTest, EveryWholePackageCommandWritesWhatItAlwaysHasForAnHonestPackage)
{
    struct Case {
        std::string command;
        std::function<Outputs(const std::string& folder)> run;
        std::vector<std::string> sha256; // one per output, in its order
    };
    const std::vector<Case> cases = {
        {"Format BHAV to 0x8008",
         [this](const std::string& folder) {
             const std::string source = Write(folder + "/source.package", Honest());
             const std::string target = Path(folder + "/formatted.package");
             testsupport::ScriptedInteraction port;
             port.AnswerFile(source);
             port.AnswerFile(target);
             PackFileHelper::FormatBhavTool([] { return std::optional<std::uint32_t>(0x8008); });
             std::string boxes;
             for (const auto& box : port.Boxes())
                 boxes += Anchored(box.text) + "\n";
             return Outputs{{"package", testsupport::ReadAll(target)}, {"boxes", BytesOf(boxes), false}};
         },
         {"badf6bc7966007f93414bbb6d81c6a884e82c5594654d6bf1b7ff6a1d80f6f77",
          "cd4a4b987e2547e67093f9ff10a30c18b826b5f0e875ebf08a6b920c9558580e"}},
        {"Sort BHAV",
         [this](const std::string& folder) {
             const std::string source = Write(folder + "/source.package", Honest());
             const std::string target = Path(folder + "/sorted.package");
             testsupport::ScriptedInteraction port;
             port.AnswerFile(source);
             port.AnswerFile(target);
             PackFileHelper::SortBhav(kGroup);
             return Outputs{{"package", testsupport::ReadAll(target)},
                            {"log", BytesOf(Joined(m_sorter->PostedTexts(platform::UWM_LOG_LINE))), false}};
         },
         {"a52ec7b58622566a2f7c2feb7cae0ef7ba0d6008430628113a45bcda5d6a8be3",
          "4b76e8fd2ad7e476aaeddb2a07588dfca7307a11898e22fb5decd65d697ead86"}},
        {"Insert Copy of every item row",
         [this](const std::string& folder) {
             const std::string path = Write(folder + "/copies.package", Honest());
             testsupport::ScriptedInteraction port;
             PackFile package;
             Open(package, path);
             auto list = EveryItemRow(package);
             package.InsertCopies(list);
             return Outputs{{"package", testsupport::ReadAll(path)}};
         },
         {"5d8bedbc8691f30f83bddb71b6abe8b0a7546d676c181b166b65334a109eb6ec"}},
        {"Basket Put of every item row, then Get into another package",
         [this](const std::string& folder) {
             const std::string source = Write(folder + "/source.package", Honest());
             const std::string target = Write(folder + "/receiving.package", Receiving());
             testsupport::ScriptedInteraction port;
             PackFile package;
             Open(package, source);
             PackItemBasket basket;
             basket.Put(EveryItemRow(package), package);
             PackFile into;
             Open(into, target);
             basket.Get(into);
             basket.Flush();
             return Outputs{{"receiving package", testsupport::ReadAll(target)}};
         },
         {"5a5e84ea8e79727ef2123cba8dbcae59247335f3e65307a2159d68ffb871e360"}},
        {"Item Dump of every item row",
         [this](const std::string& folder) {
             const std::string source = Write(folder + "/source.package", Honest());
             const std::string dump = Path(folder + "/dump.package");
             testsupport::ScriptedInteraction port;
             port.AnswerFile(dump);
             PackFile package;
             Open(package, source);
             EXPECT_TRUE(package.DumpSelected(EveryItemRow(package)));
             return Outputs{{"dump", testsupport::ReadAll(dump)}};
         },
         {"7395d21b87036a22d1e0e3d9ae84e28ce7c0af99293f8d2ea848ec5b4dc2082f"}},
        {"Parser text of the trees with their operands and of the names",
         [this](const std::string& folder) {
             const std::string source = Write(folder + "/source.package", Honest());
             const std::string text = Path(folder + "/dump.txt");
             testsupport::ScriptedInteraction port;
             ParserOptions options{source, text};
             options.bhav = options.nref = options.dumpOperands = true;
             EXPECT_TRUE(PackParser(options).Run());
             const Bytes written = testsupport::ReadAll(text);
             return Outputs{{"text", BytesOf(Anchored(std::string(written.begin(), written.end()))), false}};
         },
         {"7c533e200e2491ece4a2e1ada6bc97523a1b43fa92ce4025364d390c9c7d30e1"}},
        {"Scan File Diff of BHAV",
         [this](const std::string& folder) {
             // B changes an operand, a false target, and adds an instruction to a tree.
             Trees changed;
             changed.main[76 + 23 + 7] = 0x08;
             changed.far[76 + 23 + 4] = 0xFC;
             changed.last = Tree("Last", {Node(0x1003, 0x0001, 0xFFFD, {0x05}), Node(0x1005, 0x0002, 0xFFFC, {0x06}),
                                          Node(0x0002, 0xFFFD, 0xFFFC, {0x00, 0x00, 0x07, 0x00, 0x00, 0x05, 0x19, 0x07}),
                                          Node(0x0002, 0xFFFD, 0xFFFC, {0x01, 0x00, 0x03, 0x00, 0x00, 0x05, 0x19, 0x07})},
                                 0x8007, 2);
             const std::string a = Write(folder + "/a.package", Honest());
             const std::string b = Write(folder + "/b.package", Honest(changed));
             // A log of its own: the commands before may have written to the tool log too.
             const auto log = std::make_shared<testsupport::RecordingTarget>();
             log->OnSend([](platform::Message&) { return platform::LRESULT{1}; });
             CUtil::RegisterWnd(platform::IDW_TOOL_STATUS_VIEW, log);
             PackFileHelper::DiffBhav({a, b, "0x00000000", "0x00000000"});
             const std::string text = Joined(log->PostedTexts(platform::UWM_TOOL_LOG_LINE));
             CUtil::RegisterWnd(platform::IDW_TOOL_STATUS_VIEW, m_log);
             return Outputs{{"log", BytesOf(text), false}};
         },
         {"68ac42e5922fce5878abd8caf76d09968c7e216f6fbfe788663313a5a0d439df"}},
    };
    for (const Case& c : cases) {
        const std::string folder = "case" + std::to_string(&c - cases.data());
        const Outputs outputs = c.run(folder);
        ASSERT_EQ(outputs.size(), c.sha256.size()) << c.command;
        for (std::size_t i = 0; i < outputs.size(); ++i) {
            const Output& out = outputs[i];
            EXPECT_FALSE(out.bytes.empty()) << c.command << ": " << out.what;
            EXPECT_EQ(Sha256(out.bytes), c.sha256[i]) << c.command << ": " << out.what;
            if (out.package) {
                EXPECT_TRUE(testsupport::DirectoriesTellTheTruth(testsupport::ClstFileView(out.bytes)))
                    << c.command << ": " << out.what;
            }
        }
    }
}

} // namespace
