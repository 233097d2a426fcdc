// The tools' cases of the write-over table (WriteOverChange.h): each tool run on a package of
// its own kind, through the entry point its menu or pane calls, with the other program's
// change made once the tool has read the package and before its write lands.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "core/util/Md5Module.h"
#include "core/exchange/PackDumper.h"
#include "core/files/PackageRewriter.h"
#include "core/format/RefPackEncoder.h"
#include "platform/HandleRegistry.h"
#include "platform/MessageBox.h"
#include "platform/ModuleIds.h"
#include "platform/WindowIds.h"
#include "platform/WindowRegistry.h"
#include "resources/PackNodeCLST.h"
#include "tests/gui/WriteOverChange.h"
#include "tests/resources/DecoderTestSupport.h"
#include "tests/support/BhavBytes.h"
#include "tests/support/ClstBytes.h"
#include "tests/support/PackageBuilder.h"
#include "tests/support/RecordingTarget.h"
#include "tests/support/TestBytes.h"
#include "tools/PackFileHelper.h"
#include "tools/ToolCustomSkintone.h"
#include "tools/ToolDNAFixer.h"

namespace writeover {

namespace {

namespace fs = std::filesystem;
using decodertest::MakeStr;
using testsupport::Count;
using testsupport::PackageBuilder;

constexpr std::uint32_t kBHAV = 0x42484156, kSTR = 0x53545223, kOBJD = 0x4F424A44, kOther = 0x0A5B0C1D,
                        kGroup = 0x7F000001;
constexpr std::uint32_t kAgeData = 0xAC598EAC, kFacial = 0xCCCEF852, kCatalogDescription = 0x43545353,
                        kSimGroup = 0x7FB6B7C1;
constexpr std::uint32_t kXSTN = 0x4C158081, kSelector = 0xFFFFFFFF, kCloneGroup = 0x1C050000;

// A once-only call that any thread may reach first.
class Once {
public:
    explicit Once(std::function<void()> call) : m_call(std::move(call)) {}
    void operator()()
    {
        std::call_once(m_done, [this] { m_call(); });
    }

private:
    std::function<void()> m_call;
    std::once_flag m_done;
};

// Whether the dated copy of the package stands beside it: the writers that keep one copy the
// package through the same rewriter before they write it.
bool BackupStands(const std::string& path)
{
    const fs::path package(path);
    const std::string stem = package.filename().string() + "_";
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(package.parent_path(), error)) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with(stem) && name.ends_with(".bak"))
            return true;
    }
    return false;
}

// For a writer that backs the package up between its reading and its write: the change is
// made as the package's own write begins, once the copy stands. Made as the copy begins, it
// would meet a writer that reads the package again after its copy (the DNA fixer opens it
// anew, Fix CLST reopens a file that changed meanwhile) before it had read anything it relies
// on, and the check at the commit would never be reached.
class ChangeOnceBackedUp {
public:
    ChangeOnceBackedUp(std::string path, std::function<void()> change)
    {
        auto once = std::make_shared<Once>(std::move(change));
        PackageRewriter::SetFaultHookForTests([once, path = std::move(path)](std::uint64_t) {
            if (BackupStands(path))
                (*once)();
            return true;
        });
    }
    ~ChangeOnceBackedUp() { PackageRewriter::SetFaultHookForTests({}); }
    ChangeOnceBackedUp(const ChangeOnceBackedUp&) = delete;
    ChangeOnceBackedUp& operator=(const ChangeOnceBackedUp&) = delete;
};

// A module the program installs at its start, held for one run of a tool; what the id held
// before (the application of an earlier test may have installed its own) is given back.
class Installed {
public:
    Installed(std::uint32_t id, CUtil::ModulePtr module) : m_id(id), m_before(CUtil::GetHandle(id))
    {
        CUtil::SetHandle(id, std::move(module));
    }
    ~Installed()
    {
        if (m_before)
            CUtil::SetHandle(m_id, m_before);
        else
            CUtil::FreeModule(m_id);
    }
    Installed(const Installed&) = delete;
    Installed& operator=(const Installed&) = delete;

private:
    std::uint32_t m_id;
    CUtil::ModulePtr m_before;
};

// A window the tool looks for, registered for one run (the registry holds it weakly).
class Registered {
public:
    explicit Registered(std::uint16_t id) : m_id(id) { CUtil::RegisterWnd(id, m_window); }
    ~Registered() { CUtil::RegisterWnd(m_id, nullptr); }
    Registered(const Registered&) = delete;
    Registered& operator=(const Registered&) = delete;

private:
    std::uint16_t m_id;
    std::shared_ptr<testsupport::RecordingTarget> m_window = std::make_shared<testsupport::RecordingTarget>();
};

PackageBuilder Package()
{
    PackageBuilder builder;
    builder.IndexMinorVersion(2);
    return builder;
}

// ---- the packages ----

// Two trees of a group with a gap between their numbers: the sort moves 0x1002 to 0x1001.
PackageBuilder TwoTreesWithAGap()
{
    return Package()
        .Add(kBHAV, kGroup, 0x1000, testsupport::BhavTree("First", {0x0002, 0x1002}))
        .Add(kBHAV, kGroup, 0x1002, testsupport::BhavTree("Called", {0x0002, 0x0003}))
        .Add(kSTR, kGroup, 0x80, MakeStr(0xFFFD, {{1, "Plain", ""}}));
}

// A package with a tree of format 0x8007 (to become 0x8008) and an item beside it.
PackageBuilder TreeToFormat()
{
    return Package()
        .Add(kBHAV, kGroup, 0x1000, testsupport::BhavTree("To format", {0x0002, 0x0003}))
        .Add(kOBJD, kGroup, 0x41A7, Count(60, 3));
}

// Pack compresses what is stored plain: the target packs well, an item beside it is stored
// compressed already.
PackageBuilder Packable()
{
    return Package()
        .Add(kOther, kGroup, 0x2, std::vector<std::uint8_t>(400, 0x41))
        .AddCompressed(kOBJD, kGroup, 0x41A7, Count(60, 3));
}

// An old directory, stored plain, that names items stored plain, and a compressed item no
// directory names: the rebuild drops the one and writes a new one.
PackageBuilder StaleDirectory()
{
    return Package()
        .Add(kOBJD, kGroup, 0x41A7, Count(60, 3))
        .AddCompressed(kBHAV, kGroup, 0x1000, testsupport::BhavTree("Packed", {0x0002}))
        .Add(kSTR, kGroup, 0x80, MakeStr(0xFFFD, {{1, "Plain", ""}}))
        .Add(clst::kType, clst::kGroup, clst::kInstance,
             testsupport::ClstDirectoryBytes({{kOBJD, kGroup, 0x41A7, 0, 60}, {kSTR, kGroup, 0x80, 0, 80}}, 20));
}

// Bytes after the index: the check-and-fix writes the package again with the index last.
PackageBuilder IndexNotLast()
{
    return Package()
        .Add(kOBJD, kGroup, 0x41A7, Count(60, 3))
        .Add(kSTR, kGroup, 0x80, MakeStr(0xFFFD, {{1, "Plain", ""}}))
        .AppendTrailing(Count(16, 9));
}

// A Sim's file with Age Data and two Facial Structures: the fixer keeps 0x7, as instance 1.
PackageBuilder CharacterWithTwoStructures()
{
    return Package()
        .Add(kOBJD, kSimGroup, 0x41A7, Count(150, 1))
        .Add(kAgeData, kSimGroup, 0x1, Count(60, 2))
        .Add(kFacial, kSimGroup, 0x3, Count(200, 30))
        .Add(kFacial, kSimGroup, 0x7, Count(200, 70))
        .Add(kCatalogDescription, kSimGroup, 0x2001,
             MakeStr(0xFFFD, {{1, "Goofy"}, {1, "a Sim"}, {1, "Pete"}}, "Name"));
}

// A clone: an item of the custom group, and a text list whose value carries the clone marker.
PackageBuilder Clone()
{
    return Package()
        .Add(kSTR, kGroup, 0x85, MakeStr(0xFFFD, {{1, "Chair##0x1C050000!", ""}}, "Chair texts"))
        .Add(kOBJD, kCloneGroup, 0x1, Count(40, 2))
        .Add(kOBJD, kGroup, 0x2, Count(30, 3));
}

// The skintone selector template: action strings 0x12E, the tree 0x1008 that the new tree is
// chained onto, and the items the next numbers are taken after.
PackageBuilder SelectorTemplate()
{
    std::vector<decodertest::StrEntry> actions = {{1, "Skin 0", "digest 0"}, {1, "Skin 1", "digest 1"}};
    return Package()
        .Add(kSTR, kSelector, 0x12E, MakeStr(0xFFFD, actions, "Action Strings"))
        .Add(kSTR, kSelector, 0x12D, MakeStr(0xFFFD, {{1, "x", ""}}))
        .Add(kBHAV, kSelector, 0x1000, testsupport::BhavTree("Init", {0x0002}))
        .Add(kBHAV, kSelector, 0x1008, testsupport::BhavTree("Make Action Strings", {0x0002, 0x0002}));
}

// One skintone package, of a family the template does not know.
PackageBuilder Skintone()
{
    const std::string family = "0a1b2c3d-0000-4000-8000-00000000000a";
    std::vector<std::uint8_t> xstn;
    decodertest::PutText(xstn, "CPF props: name=skin; family");
    decodertest::Put32(xstn, static_cast<std::uint32_t>(family.size()));
    decodertest::PutText(xstn, family);
    xstn.push_back(0);
    decodertest::PutText(xstn, "age");
    return Package()
        .Add(kXSTN, kCloneGroup, 0x1, xstn)
        .Add(kSTR, kCloneGroup, 0x1, MakeStr(0xFFFD, {{1, "Olive", "Warm olive"}}, "Description"));
}

// A dump drops the bytes no entry names, so that the dump of every item onto the package
// itself is no copy of the file.
PackageBuilder WithUnnamedBytes()
{
    return Package()
        .Add(kOBJD, kGroup, 0x41A7, Count(60, 3))
        .AddGap(24, 0xEE)
        .Add(kSTR, kGroup, 0x80, MakeStr(0xFFFD, {{1, "Plain", ""}}));
}

} // namespace

ChangeWhileWriting::ChangeWhileWriting(std::function<void()> change)
{
    auto once = std::make_shared<Once>(std::move(change));
    PackageRewriter::SetFaultHookForTests([once](std::uint64_t) {
        (*once)();
        return true;
    });
}

ChangeWhileWriting::~ChangeWhileWriting()
{
    PackageRewriter::SetFaultHookForTests({});
}

std::map<PackageWriter, WriterCase> ToolCases()
{
    std::map<PackageWriter, WriterCase> cases;

    // As opening a damaged package from the tree and the Tool frame's fixer run it: with a
    // backup, unasked.
    cases.emplace(PackageWriter::CheckAndFix,
                  WriterCase{IndexNotLast(), {kOBJD, kGroup, 0x41A7}, [](Run& run) {
                                 ChangeOnceBackedUp change(run.path, run.theyChange);
                                 PackDumper().CheckAndFixPackage(run.path, true, false);
                                 return run.path;
                             }});

    // The old directory is what the rebuild writes over: its bytes leave the file and the new
    // one is made from what the rebuild surveyed, so a change made after the survey (to it, or
    // to an item's bytes it names compressed or not) is one the new directory would not tell.
    cases.emplace(PackageWriter::FixClst,
                  WriterCase{StaleDirectory(), {clst::kType, clst::kGroup, clst::kInstance}, [](Run& run) {
                                 ChangeOnceBackedUp change(run.path, run.theyChange);
                                 PackFileHelper::FixClst(run.path, false);
                                 return run.path;
                             }});

    // One file of the fixer's run, by the step the run takes for each: the run itself takes
    // only files named as a Sim's.
    cases.emplace(PackageWriter::DnaFixer,
                  WriterCase{CharacterWithTwoStructures(), {kFacial, kSimGroup, 0x7}, [](Run& run) {
                                 ChangeOnceBackedUp change(run.path, run.theyChange);
                                 std::string line;
                                 ToolDNAFixer::FixFile(run.path, 1, line);
                                 return run.path;
                             }});

    // The template's items are read again after the scan, just before the rewrite: a change
    // made while the scan runs (in the menu-name dialog) is one the rewrite builds on. The
    // change is made as the rewrite begins, after the last reading.
    cases.emplace(PackageWriter::SkintoneRewrite,
                  WriterCase{SelectorTemplate(), {kSTR, kSelector, 0x12E}, [](Run& run) {
                                 const fs::path skins = fs::path(run.folder) / "skins";
                                 fs::create_directories(skins);
                                 EXPECT_TRUE(Skintone().WriteTo(skins / "olive.package"));
                                 const Installed md5(platform::MODID_MD5, std::make_shared<Md5Module>());
                                 ChangeWhileWriting change(run.theyChange);
                                 CToolCustomSkintone({skins.string(), run.path, false}, {}).ThreadProc();
                                 return run.path;
                             }});

    cases.emplace(PackageWriter::Declone,
                  WriterCase{Clone(), {kSTR, kGroup, 0x85}, [](Run& run) {
                                 ChangeWhileWriting change(run.theyChange);
                                 PackFileHelper::DecloneFolder(run.folder);
                                 return run.path;
                             }});

    cases.emplace(PackageWriter::FormatBhav,
                  WriterCase{TreeToFormat(), {kBHAV, kGroup, 0x1000}, [](Run& run) {
                                 run.port.AnswerFile(run.path);
                                 run.port.AnswerFileThen(run.path, run.theyChange);
                                 PackFileHelper::FormatBhavTool([] { return std::optional<std::uint32_t>(0x8008); });
                                 return run.path;
                             }});

    cases.emplace(PackageWriter::SortBhav,
                  WriterCase{TwoTreesWithAGap(), {kBHAV, kGroup, 0x1002}, [](Run& run) {
                                 const Registered dialog(platform::IDW_WIZARD_SORTER);
                                 run.port.AnswerFile(run.path);
                                 run.port.AnswerFileThen(run.path, run.theyChange);
                                 PackFileHelper::SortBhav(kGroup);
                                 return run.path;
                             }});

    // Pack tells the sizes and asks whether to write before it asks where.
    cases.emplace(PackageWriter::PackItems,
                  WriterCase{Packable(), {kOther, kGroup, 0x2}, [](Run& run) {
                                 const Installed compression(platform::MODID_DBPF,
                                                             std::make_shared<RefPackCompression>());
                                 run.port.AnswerFile(run.path);
                                 run.port.AnswerBox(platform::IDYES);
                                 run.port.AnswerFileThen(run.path, run.theyChange);
                                 PackFileHelper::PackItems();
                                 return run.path;
                             }});

    // Every item, as the Tool frame's dump with no filter, asked where to.
    cases.emplace(PackageWriter::DumpPackage,
                  WriterCase{WithUnnamedBytes(), {kOBJD, kGroup, 0x41A7}, [](Run& run) {
                                 run.port.AnswerFileThen(run.path, run.theyChange);
                                 PackDumper().DumpPackage(run.path, 0, 0, 0, std::string());
                                 return run.path;
                             }});

    return cases;
}

} // namespace writeover
