/*
 * Checks how packages are chosen for look-ups and how long what was read from them is kept.
 * Profile settings name the label packages, a look-up's kind and tree number pick one of them, and
 * the package at the caller's own path is searched when the settings give none. Opened packages
 * are shared between PackSys objects, so a test can make a new object for each look-up and still
 * meet the same package. The later tests follow a look-up on into the cache of decoded labels,
 * which has to notice when a package is read again. Profile, shared packages and window registry
 * are global state, which the tests reset or restore.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <filesystem>
#include <thread>
#include <vector>

#include "core/writing/PackFile.h"
#include "platform/MessageBox.h"
#include "platform/Profile.h"
#include "platform/WindowIds.h"
#include "platform/WindowRegistry.h"
#include "resources/PackSys.h"
#include "tests/support/PackageBuilder.h"
#include "tests/support/RecordingTarget.h"
#include "tests/support/ScriptedInteraction.h"
#include "tests/support/StuckReaderFifo.h"

namespace {

using testsupport::PackageBuilder;
using testsupport::ScriptedInteraction;
constexpr const char* kSettings = "Settings";

class PackSysTest : public ::testing::Test {
protected:
    // Each test starts from a profile inside its own temporary folder, so no setting from another
    // test or from the user is seen. Shared packages outlive the PackSys objects that opened them
    // and must be dropped separately.
    void SetUp() override
    {
        platform::SetProfileFolder(m_folder.filePath("profile").toStdString());
        PackSys::ResetSharedPackages();
    }
    // Runs before m_folder is destroyed, so packages opened from the folder are let go while their
    // files still exist.
    void TearDown() override { PackSys::ResetSharedPackages(); }

    // A package with one BHAV per given instance, in its own file.
    std::string Package(const std::string& name, std::initializer_list<std::uint32_t> instances)
    {
        // Items share the group 0x7F000001 and hold 80 bytes each, a size the two-thread test
        // checks. Calling this again with the same name replaces the file, which other tests use
        // to play another program's rewrite.
        PackageBuilder builder;
        for (const auto instance : instances)
            builder.Add(0x42484156, 0x7F000001, instance, std::vector<std::uint8_t>(80, 0x11));
        const std::string path = m_folder.filePath(QString::fromStdString(name)).toStdString();
        // An ASSERT macro would not compile here, since it returns without a value and this method
        // returns a string.
        EXPECT_TRUE(builder.WriteTo(path));
        return path;
    }

    QTemporaryDir m_folder;
};

TEST_F(PackSysTest, EachTreeRangeHasItsLabelPackage)
{
    const std::string objects = Package("objects.package", {1});
    const std::string global = Package("global.package", {0x100});
    const std::string semi = Package("semi.package", {0x2000});
    const std::string priv = Package("private.package", {0x1000});
    platform::WriteProfileString(kSettings, "Objects", objects);
    platform::WriteProfileString(kSettings, "Global Label", global);
    platform::WriteProfileString(kSettings, "Semi Global Label", semi);
    platform::WriteProfileString(kSettings, "Private Label", priv);

    const PackSys sys;
    struct Case {
        std::uint8_t kind;
        std::uint32_t tree;
        std::string path;
    };
    // Kind 0 takes the objects package whatever the tree number. For kind 1 the ranges are 0x100
    // to 0xFFF global, 0x1000 to 0x1FFF private and 0x2000 to 0x2FFF semi-global. Both ends of
    // each are tried, as are 0xFF and 0x3000 just outside. Kind 2 has no package.
    const Case cases[] = {
        {0, 0, objects},     {0, 0x2000, objects},   {1, 0x100, global},  {1, 0xFFF, global},
        {1, 0x1000, priv},   {1, 0x1FFF, priv},      {1, 0x2000, semi},   {1, 0x2FFF, semi},
        {1, 0xFF, ""},       {1, 0x3000, ""},        {2, 0x100, ""},
    };
    for (const auto& c : cases) {
        const auto package = sys.GetLabelPackage(c.kind, c.tree);
        // A missing package is compared as an empty path, so a wrong null shows up as a failed
        // comparison and not as a crash.
        EXPECT_EQ(package ? package->GetPath() : std::string(), c.path)
            << "kind " << int(c.kind) << " tree " << std::hex << c.tree;
    }
}

// Nothing was written to the fresh profile, so this also pins the defaults: TPRP labels are used
// and the language is 1.
TEST_F(PackSysTest, AllPathsEmptyGiveNoPackages)
{
    const PackSys sys;
    EXPECT_FALSE(sys.GetLabelPackage(0, 0));
    EXPECT_FALSE(sys.GetLabelPackage(1, 0x100));
    EXPECT_TRUE(sys.UseTprpLabels());
    EXPECT_EQ(sys.GetLanguage(), 1);
}

TEST_F(PackSysTest, AMissingFileErasesItsSettingAndAClearedSettingClosesItsPackage)
{
    const std::string objects = Package("objects.package", {1});
    platform::WriteProfileString(kSettings, "Objects", objects);
    // This look-up opens the package through a temporary PackSys, so it is already among the
    // shared ones when its file disappears.
    ASSERT_TRUE(PackSys().GetLabelPackage(0, 0));

    std::filesystem::remove(objects);
    // Removing the file touches no setting. An unrelated write supplies the change after which the
    // settings are looked at again.
    platform::WriteProfileInt(kSettings, "Touch", 1); // the program changed its settings
    const PackSys after;
    EXPECT_EQ(after.GetObjectsPath(), "");
    // The fallback passed is x, so an empty answer cannot be the fallback: the setting itself now
    // holds an empty string.
    EXPECT_EQ(platform::GetProfileString(kSettings, "Objects", "x"), "");
    EXPECT_FALSE(after.GetLabelPackage(0, 0)) << "a package whose setting was cleared is not used on";
}

TEST_F(PackSysTest, ALongLivedLookUpFollowsTheSettingsChosenSince)
{
    const PackSys labels; // made before any label package is chosen, as the frame's is
    EXPECT_FALSE(labels.GetLabelPackage(PackSys::KIND_LABELS, 0x100));
    const std::string first = Package("first.package", {0x100});
    const std::string second = Package("second.package", {0x100});
    // The same PackSys object answers both rounds, so its choice cannot be fixed when it is built:
    // each look-up has to take the setting as it stands at that moment.
    for (const std::string& chosen : {first, second}) {
        platform::WriteProfileString(kSettings, "Global Label", chosen);
        const auto package = labels.GetLabelPackage(PackSys::KIND_LABELS, 0x100);
        ASSERT_TRUE(package) << chosen;
        EXPECT_EQ(package->GetPath(), chosen);
    }
    platform::WriteProfileString(kSettings, "Global Label", "");
    EXPECT_FALSE(labels.GetLabelPackage(PackSys::KIND_LABELS, 0x100)) << "a cleared setting closes it";
}

// The setting is worded as a negative: 1 turns constant labels off, and the switches that were not
// written stay on.
TEST_F(PackSysTest, SwitchesTurnOnlyTheirLookUpsOff)
{
    platform::WriteProfileInt(kSettings, "NoConst", 1);
    const PackSys sys;
    EXPECT_FALSE(sys.UseConstantLabels());
    EXPECT_TRUE(sys.UseTrcnLabels());
    EXPECT_TRUE(sys.UseTprpLabels());
    EXPECT_TRUE(sys.UseStringTexts());
    EXPECT_TRUE(sys.UseFunctionNames());
}

TEST_F(PackSysTest, ABrokenPackageIsReportedOnceNotAtEveryLookUp)
{
    const std::string broken = m_folder.filePath("broken.package").toStdString();
    // Built as a valid package and then spoilt in its first byte, so the file exists and can be
    // read but fails as a package.
    std::vector<std::uint8_t> bytes = PackageBuilder().Add(0x42484156, 1, 1, {1, 2, 3}).Build();
    bytes[0] = 'X';
    std::ofstream(broken, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                  static_cast<std::streamsize>(bytes.size()));
    platform::WriteProfileString(kSettings, "Private Label", broken);
    ScriptedInteraction port;
    // Each round builds a new PackSys, so the memory of the failed open has to live outside the
    // object. Kept in the object, it would let three boxes appear instead of one.
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(PackSys().GetLabelPackage(1, 0x1000));
    EXPECT_EQ(port.Boxes().size(), 1u);
}

// A label package named in the settings that is a FIFO once hung the program at start: the
// first look-up opened it and waited for a writer forever.
TEST_F(PackSysTest, ALabelPackageThatIsAFifoIsRefusedAtOnceAndReportedOnce)
{
    testsupport::StuckReaderFifo fifo(m_folder.filePath("labels.package").toStdString());
    ASSERT_TRUE(fifo.Made());
    platform::WriteProfileString(kSettings, "Global Label", fifo.Path());
    ScriptedInteraction port;
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(PackSys().GetLabelPackage(PackSys::KIND_LABELS, 0x100));
    EXPECT_FALSE(fifo.ReaderWasStuck());
    // Comparing the whole list checks the wording and the count together: three look-ups, one box.
    EXPECT_EQ(port.Boxes(), (std::vector<testsupport::ShownBox>{
                                {"Exception: Cannot open file " + fifo.Path() + ".\nNot a regular file.",
                                 platform::MB_ICONERROR}}));
}

// Plays the main frame. It needs both bases: one lets it be registered as a window, the other lets
// PackSys ask it for its open package.
class FrameWithPackage : public testsupport::RecordingTarget, public OpenPackageOwner {
public:
    // Hands out a plain pointer to a member, so the frame must outlive its use. Any thread but the
    // one that built the frame gets null, which keeps workers off a package the frame's thread may
    // be changing.
    PackFile* OpenPackageForCallingThread() override
    {
        return std::this_thread::get_id() == owner ? &package : nullptr;
    }
    PackFile package;
    std::thread::id owner = std::this_thread::get_id();
};

TEST_F(PackSysTest, FindOpenPackageGivesTheFramesPackageToTheFramesThreadOnly)
{
    const std::string path = Package("edited.package", {0x1000});
    EXPECT_EQ(PackSys::FindOpenPackage(path), nullptr) << "no main frame yet";

    auto frame = std::make_shared<FrameWithPackage>();
    ASSERT_TRUE(frame->package.OpenPackage(path, false));
    CUtil::RegisterWnd(platform::IDW_MAIN_FRAME, frame);
    EXPECT_EQ(PackSys::FindOpenPackage(path), &frame->package);
    // The path ends in .package, so this turns its final e into a capital and leaves the rest
    // alone.
    std::string otherCase = path;
    otherCase.back() = 'E';
    EXPECT_EQ(PackSys::FindOpenPackage(otherCase), nullptr) << "the path must match exactly";

    // Starts out non-null, so the null checked below must come from the worker's look-up and not
    // from the initial value.
    PackFile* fromWorker = &frame->package;
    std::thread([&] { fromWorker = PackSys::FindOpenPackage(path); }).join();
    EXPECT_EQ(fromWorker, nullptr) << "a worker opens its own";
    // The registry is global. Left registered, this frame would be found by the tests that run
    // after it.
    CUtil::RegisterWnd(platform::IDW_MAIN_FRAME, nullptr);
}

TEST_F(PackSysTest, TheChoiceFallsBackToThePackageAtTheLookUpsPath)
{
    const std::string edited = Package("edited.package", {0x1000});
    auto pathOf = [](const PackSys::LabelPackage& package) { return package ? package->GetPath() : std::string(); };

    // All four paths empty: every look-up searches the package at its path.
    {
        const PackSys sys;
        EXPECT_EQ(pathOf(sys.ChoosePackage(0x7F000001, PackSys::KIND_OBJECTS, 0, edited)), edited);
        EXPECT_EQ(pathOf(sys.ChoosePackage(0x7F000001, PackSys::KIND_LABELS, 0x1000, edited)), edited);
        EXPECT_EQ(pathOf(sys.ChoosePackage(0xFFFFFFFF, PackSys::KIND_LABELS, 0x1000, edited)), edited);
    }
    // "Objects" names a file deleted since: the setting is erased and the path's package searched.
    const std::string objects = Package("objects.package", {1});
    platform::WriteProfileString(kSettings, "Objects", objects);
    // While the setting names a file that exists, it wins over the path passed in. The deletion
    // that follows is what moves the choice to that path.
    EXPECT_EQ(pathOf(PackSys().ChoosePackage(0x7F000001, PackSys::KIND_OBJECTS, 0, edited)), objects);
    std::filesystem::remove(objects);
    platform::WriteProfileInt(kSettings, "Touch", 1);
    {
        const PackSys sys;
        EXPECT_EQ(pathOf(sys.ChoosePackage(0x7F000001, PackSys::KIND_OBJECTS, 0, edited)), edited);
        EXPECT_EQ(platform::GetProfileString(kSettings, "Objects", "x"), "");
    }
    // The editor's path in another letter case is another file here: it is opened apart.
    auto frame = std::make_shared<FrameWithPackage>();
    ASSERT_TRUE(frame->package.OpenPackage(edited, false));
    CUtil::RegisterWnd(platform::IDW_MAIN_FRAME, frame);
    // Relies on a file system that tells letter case apart. Elsewhere both names would reach one
    // file, and this would overwrite the package the frame has open.
    const std::string otherCase = Package("EDITED.package", {0x1000});
    {
        const PackSys sys;
        // The handle points at a member of the frame, so it must not delete the package when it
        // goes out of scope. The other path gives a package opened separately.
        EXPECT_EQ(sys.ChoosePackage(0xFFFFFFFF, PackSys::KIND_LABELS, 0x1000, edited).get(), &frame->package);
        const auto apart = sys.ChoosePackage(0xFFFFFFFF, PackSys::KIND_LABELS, 0x1000, otherCase);
        ASSERT_TRUE(apart);
        EXPECT_NE(apart.get(), &frame->package);
        EXPECT_EQ(apart->GetPath(), otherCase);
    }
    CUtil::RegisterWnd(platform::IDW_MAIN_FRAME, nullptr);
    EXPECT_FALSE(PackSys().ChoosePackage(0xFFFFFFFF, PackSys::KIND_LABELS, 0x1000,
                                         m_folder.filePath("missing.package").toStdString()));
}

TEST_F(PackSysTest, AWorkerOpensThePackageAtItsPathOnceWhileItIsUnchanged)
{
    const std::string edited = Package("edited.package", {0x1000, 0x1001});
    std::vector<const PackFile*> seen;
    std::thread([&] {
        for (int i = 0; i < 50; ++i) {
            // The handle is dropped at the end of each round, so seeing one address fifty times
            // means the package is held somewhere between the look-ups and not opened anew.
            const auto package = PackSys::ChooseOwnPackage(edited);
            seen.push_back(package.get());
            EXPECT_TRUE(package && package->FindItem(0, 0x42484156, 0x7F000001, 0x1001)) << i;
        }
    }).join();
    EXPECT_EQ(std::count(seen.begin(), seen.end(), seen.front()), 50) << "one package for every look-up";

    // Rewritten by another program: read again, and the new file is what is searched.
    const auto before = std::filesystem::last_write_time(edited);
    Package("edited.package", {0x1000});
    // Moves the file's time on by five seconds, so the rewrite can be noticed even if it falls
    // within the same tick of the file system's clock.
    std::filesystem::last_write_time(edited, before + std::chrono::seconds(5));
    const auto again = PackSys::ChooseOwnPackage(edited);
    ASSERT_TRUE(again);
    // The rewritten file lacks instance 0x1001. Finding it would mean the earlier reading was
    // still being searched.
    EXPECT_EQ(again->FindItem(0, 0x42484156, 0x7F000001, 0x1001), nullptr);

    // A file that does not open is reported once, not at every look-up.
    const std::string broken = m_folder.filePath("broken.package").toStdString();
    std::ofstream(broken) << "not a package at all, but long enough to have a header of ninety-six bytes........";
    ScriptedInteraction port;
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(PackSys::ChooseOwnPackage(broken));
    EXPECT_EQ(port.Boxes().size(), 1u);
}

TEST_F(PackSysTest, TwoThreadsLookUpThroughTheSameLabelPackage)
{
    std::vector<std::uint32_t> instances;
    const std::string priv = Package("private.package", {0x1000, 0x1001, 0x1002, 0x1003});
    platform::WriteProfileString(kSettings, "Private Label", priv);
    std::atomic<int> found{0};
    auto lookUps = [&] {
        for (int i = 0; i < 300; ++i) {
            // Each round has its own PackSys, so what the two threads share is the package behind
            // it. The remainder of i by 4 walks the instances 0x1000 to 0x1003, all in the private
            // range.
            const PackSys sys;
            const auto package = sys.GetLabelPackage(1, 0x1000 + static_cast<std::uint32_t>(i % 4));
            if (!package)
                continue;
            auto item = package->FindItem(0, 0x42484156, 0x7F000001, 0x1000 + static_cast<std::uint32_t>(i % 4));
            if (item && item->GetSize() == 80)
                ++found;
        }
    };
    std::thread first(lookUps);
    std::thread second(lookUps);
    first.join();
    second.join();
    // Two threads of 300 rounds each. A round that gets no package, no item or a wrong size adds
    // nothing, so a single miss makes the sum fall short.
    EXPECT_EQ(found.load(), 600);
}

} // namespace

#include "resources/LookupCache.h"
#include "resources/PackNodeTPRP.h"

namespace {

// The bytes of a TPRP naming one parameter.
std::vector<std::uint8_t> TprpNaming(const std::string& label)
{
    PackNodeTPRP node;
    PackItem item;
    // Creating the item also ties it to the node, so the label can be set and stored without a
    // LoadNode.
    node.CreateItemFromTemplate(item, 0x7F000001, 0x1000);
    // The index comes first and then the flag, true for a parameter and false for a local.
    // GetLabel takes the same two the other way round, so take care when copying a call from one
    // to the other.
    node.SetLabel(0, true, label);
    node.StoreNode(true, false);
    // The item dies with this function, so its bytes are copied out before returning.
    return std::vector<std::uint8_t>(item.GetData().begin(), item.GetData().end());
}

// A TPRP of more labels than a tree names keeps only those in the look-up cache: a few
// kilobytes may decode to millions of them.
TEST_F(PackSysTest, LabelLookUpsKeepNoMoreLabelsThanATreeNames)
{
    PackNodeTPRP node;
    PackItem item;
    node.CreateItemFromTemplate(item, 0x7F000002, 0x1000);
    for (int i = 0; i < 300; ++i)
        node.SetLabel(i, false, "l" + std::to_string(i));
    node.StoreNode(true, false);
    const std::string path = m_folder.filePath("many.package").toStdString();
    ASSERT_TRUE(PackageBuilder()
                    .AddCompressed(0x54505250, 0x7F000002, 0x1000,
                                   std::vector<std::uint8_t>(item.GetData().begin(), item.GetData().end()))
                    .WriteTo(path));
    PackFile package;
    ASSERT_TRUE(package.OpenPackage(path, false));
    const auto labels = LookupCache::GetTprp(package, 0x7F000002, 0x1000);
    ASSERT_TRUE(labels);
    EXPECT_EQ(labels->locals.size(), std::size_t{tprp::kMostTreeLabels});
    // Of the 300 locals, numbers 0 to 254 are kept, which makes 255. Asking for the next one gives
    // no label, just as for a local that was never named.
    EXPECT_EQ(LookupTprpLabel(package, 0x7F000002, 0x1000, false, 254), "l254");
    EXPECT_EQ(LookupTprpLabel(package, 0x7F000002, 0x1000, false, 255), std::nullopt);
}

TEST_F(PackSysTest, LabelsAreDecodedOnceAndReadAgainWhenTheFileChanges)
{
    const std::string path = m_folder.filePath("labels.package").toStdString();
    ASSERT_TRUE(PackageBuilder().Add(0x54505250, 0x7F000001, 0x1000, TprpNaming("Who")).WriteTo(path));
    platform::WriteProfileString(kSettings, "Private Label", path);
    // Goes the whole way from the setting to the label with a new PackSys each time, so anything
    // kept between two calls lives in shared state.
    auto label = [] {
        const PackSys sys;
        const auto package = sys.GetLabelPackage(PackSys::KIND_LABELS, 0x1000);
        return package ? LookupTprpLabel(*package, 0x7F000001, 0x1000, true, 0) : std::nullopt;
    };
    EXPECT_EQ(label(), "Who");
    EXPECT_EQ(label(), "Who");
    // The tree names parameter 0, so asking for parameter 1 finds the TPRP but no label in it.
    // That must give no value, not an empty string.
    EXPECT_EQ([] {
        const PackSys sys;
        const auto package = sys.GetLabelPackage(PackSys::KIND_LABELS, 0x1000);
        return LookupTprpLabel(*package, 0x7F000001, 0x1000, true, 1);
    }(), std::nullopt) << "a parameter the tree does not label";

    // Another program writes the label package anew; the package is opened again.
    ASSERT_TRUE(PackageBuilder().Add(0x54505250, 0x7F000001, 0x1000, TprpNaming("Whom, at length")).WriteTo(path));
    std::filesystem::last_write_time(path, std::filesystem::last_write_time(path) + std::chrono::seconds(5));
    {
        const PackSys sys;
        const auto package = sys.GetLabelPackage(PackSys::KIND_LABELS, 0x1000);
        ASSERT_TRUE(package);
        // Reopening is what makes the new file count. It returns true when the file was read
        // again, and the next look-up must then drop the label decoded from the earlier reading.
        ASSERT_TRUE(package->ReopenIfFileChanged());
    }
    EXPECT_EQ(label(), "Whom, at length");
}

// A package opened again is another reading, even when its file kept its time, size and
// inode: nothing read before is given for it.
TEST_F(PackSysTest, APackageOpenedAgainIsReadAfresh)
{
    const std::string path = m_folder.filePath("objects.package").toStdString();
    // Both calls pass names of equal length, Prices A and Prices B, Who and Why, so the two files
    // have the same size. The 64 bytes in front are the constant table's name field, padded with
    // zeros.
    auto write = [&](const std::string& bconName, const std::string& label) {
        std::vector<std::uint8_t> bcon(64, 0);
        std::copy(bconName.begin(), bconName.end(), bcon.begin());
        bcon.insert(bcon.end(), {1, 0, 7, 0});
        // In a lambda a failed ASSERT leaves the lambda but not the test, so the lines after a
        // failed write would still run.
        ASSERT_TRUE(PackageBuilder()
                        .Add(0x42434F4E, 0x7F000001, 0x1000, bcon)
                        .Add(0x54505250, 0x7F000001, 0x1000, TprpNaming(label))
                        .WriteTo(path));
    };
    write("Prices A", "Who");
    PackFile package;
    ASSERT_TRUE(package.OpenPackage(path, false));
    // The serial stands for one reading of the file. It is compared after the second open, where
    // time, size and inode could not show a difference.
    const auto first = package.GetReadSerial();
    EXPECT_EQ(LookupCache::GetBcon(package, 0x7F000001, 0x1000)->name, "Prices A");
    EXPECT_EQ(LookupTprpLabel(package, 0x7F000001, 0x1000, true, 0), "Who");

    const auto time = std::filesystem::last_write_time(path);
    write("Prices B", "Why"); // in place: the same inode and size
    // Puts the old time back, so nothing in the file's metadata betrays the rewrite. The cache
    // must therefore go by the reading and not by the file.
    std::filesystem::last_write_time(path, time);
    EXPECT_EQ(LookupCache::GetBcon(package, 0x7F000001, 0x1000)->name, "Prices A") << "still the reading of before";
    ASSERT_TRUE(package.OpenPackage(path, true));
    EXPECT_NE(package.GetReadSerial(), first);
    EXPECT_EQ(LookupCache::GetBcon(package, 0x7F000001, 0x1000)->name, "Prices B");
    EXPECT_EQ(LookupTprpLabel(package, 0x7F000001, 0x1000, true, 0), "Why");
    package.Close();
    EXPECT_EQ(LookupCache::GetBcon(package, 0x7F000001, 0x1000), nullptr) << "a closed package holds nothing";
}

} // namespace

#include "tests/support/Corpus.h"

namespace {

TEST_F(PackSysTest, TheCorpusLabelPackagesAnswerThroughTheirSettings)
{
    const auto priv = testsupport::CorpusPath("labels-private.package");
    if (!priv)
        GTEST_SKIP() << "MORVEK_CORPUS is not set";
    platform::WriteProfileString(kSettings, "Private Label", *priv);
    platform::WriteProfileString(kSettings, "Global Label", *testsupport::CorpusPath("labels-globals.package"));
    platform::WriteProfileString(kSettings, "Semi Global Label", *testsupport::CorpusPath("labels-semiglobals.package"));

    // Every private TPRP's first parameter label, through the settings, equals the label
    // decoded straight from the item.
    PackFile direct;
    // A second opening that bypasses settings and cache gives the expected labels, so the
    // comparison does not test the look-up against itself.
    ASSERT_TRUE(direct.OpenPackage(*priv, false));
    int compared = 0;
    for (const auto& e : testsupport::ReadCorpusIndex(testsupport::ReadWholeFile(*priv))) {
        // Keeps to the TPRP items in the private range, since other tree numbers would be sent to
        // another package, and stops comparing after 200.
        if (e.type != 0x54505250 || e.instance < 0x1000 || e.instance > 0x1FFF || compared >= 200)
            continue;
        auto item = direct.FindItem(0, e.type, e.group, e.instance);
        ASSERT_TRUE(item);
        PackNodeTPRP node;
        node.LoadNode(item.get());
        // A TPRP without parameter records has no first label. The look-up must answer that with
        // no value, so the expectation is empty too.
        const std::optional<std::string> expected =
            node.GetRecordCount(0) > 0 ? std::optional<std::string>(node.GetLabel(true, 0)) : std::nullopt;
        const PackSys sys;
        const auto package = sys.GetLabelPackage(PackSys::KIND_LABELS, e.instance);
        ASSERT_TRUE(package);
        EXPECT_EQ(package->GetPath(), *priv);
        EXPECT_EQ(LookupTprpLabel(*package, e.group, e.instance, true, 0), expected);
        ++compared;
    }
    // Guards against a loop that passes because it compared nothing: the corpus package has to
    // supply 200 matching items.
    EXPECT_EQ(compared, 200);
    const PackSys sys;
    // The global and semi-global packages are checked just by path, each at the lowest tree number
    // of its range.
    EXPECT_EQ(sys.GetLabelPackage(PackSys::KIND_LABELS, 0x100)->GetPath(), *testsupport::CorpusPath("labels-globals.package"));
    EXPECT_EQ(sys.GetLabelPackage(PackSys::KIND_LABELS, 0x2000)->GetPath(),
              *testsupport::CorpusPath("labels-semiglobals.package"));
}

} // namespace
