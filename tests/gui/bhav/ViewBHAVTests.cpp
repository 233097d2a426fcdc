// "View Linked BHAV": the listing of the tree that a call names, found by the call's range in the
// "Objects" package (global and semi-global trees) or in the caller's own package as saved
// (private trees, and the others when no "Objects" package is set), and the empty listing for
// whatever is missing, a semi-global group of 0 included.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTimer>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/Application.h"
#include "app/MainWindow.h"
#include "app/bhav/CalledTreeViewer.h"
#include "app/bhav/ViewBHAV.h"
#include "core/util/CUtilFormat.h"
#include "core/util/CUtilName.h"
#include "core/writing/PackFile.h"
#include "core/package/PackItem.h"
#include "platform/Profile.h"
#include "platform/WindowIds.h"
#include "platform/WindowRegistry.h"
#include "resources/BhavDescription.h"
#include "resources/PackSys.h"
#include "tests/gui/TestApplication.h"
#include "tests/support/BhavBytes.h"
#include "tests/support/PackageBuilder.h"
#include "tests/support/RecordingTarget.h"
#include "tests/support/ScriptedInteraction.h"

namespace {

using testsupport::BhavNode;

constexpr std::uint32_t kBHAV = 0x42484156;
constexpr std::uint32_t kGLOB = 0x474C4F42;
// The group that the private trees of the caller's package are stored under, and the one a caller
// of this group has its private calls looked up in.
constexpr std::uint32_t kLocal = 0xFFFFFFFF;
// Global calls are looked up under this group, whichever of the two packages is searched.
constexpr std::uint32_t kGlobal = 0x7FD46CD0;
// Holds trees with the same instances as the wanted ones, so that a look-up by instance alone
// would list the wrong tree and be noticed.
constexpr std::uint32_t kOtherGroup = 0x7F0000AA;
// Used twice: written into the caller's GLOB, and turned into a group id in SetUp for the trees of
// the "Objects" package. The two must agree, or no semi-global call finds its tree.
const char* const kSemiGlobalName = "JobDataGlobals";

// A GLOB whose stored name names the package's semi-global group.
std::vector<std::uint8_t> Glob(const std::string& name)
{
    // The first 64 bytes are the fixed name field, padded with zeros. The title fills 16 of them
    // and plays no part in finding the group.
    std::vector<std::uint8_t> bytes(64, 0);
    const std::string title = "semi global file";
    std::copy(title.begin(), title.end(), bytes.begin());
    // The group's name follows as one length byte and then its characters without a terminator, so
    // it can have at most 255 characters. "JobDataGlobals" is stored as 14 and its 14 letters.
    bytes.push_back(static_cast<std::uint8_t>(name.size()));
    bytes.insert(bytes.end(), name.begin(), name.end());
    return bytes;
}

// A tree in format 0x8006: byte targets, 21-byte instructions.
std::vector<std::uint8_t> ByteTargetTree(const std::vector<std::array<std::uint8_t, 3>>& nodes)
{
    // 64 bytes of name and a 12-byte header. The format is at bytes 64 and 65, low byte first, so
    // 0x06, 0x80 reads as 0x8006, and the instruction count starts at byte 66.
    std::vector<std::uint8_t> b(76, 0);
    b[64] = 0x06;
    b[65] = 0x80;
    b[66] = static_cast<std::uint8_t>(nodes.size());
    for (const auto& [opcode, onTrue, onFalse] : nodes) {
        // The opcode takes two bytes with the high one zero, each target takes one, and one more
        // zero byte precedes the 16 operands: 5 + 16 = 21 bytes. The operands A0 to AF differ from
        // one another, so a listing that began to read them one byte off would show it.
        b.insert(b.end(), {opcode, 0, onTrue, onFalse, 0});
        for (std::uint8_t i = 0; i < 16; ++i)
            b.push_back(static_cast<std::uint8_t>(0xA0 + i));
    }
    return b;
}

// The operands stay zero and print as kZeros, which lets the expected paragraphs differ just in
// the opcode, the tree and the targets.
BhavNode Node(std::uint16_t opcode, std::uint16_t onTrue, std::uint16_t onFalse)
{
    return BhavNode{opcode, onTrue, onFalse, {}};
}

// The main frame as the look-ups reach it: its package, to this thread.
class FrameWithPackage : public testsupport::RecordingTarget, public OpenPackageOwner {
public:
    // Hands out a pointer to the member, so the package belongs to the frame and the pointer is
    // good for as long as the frame lives.
    PackFile* OpenPackageForCallingThread() override { return &package; }
    PackFile package;
};

// Sets up two package files and a frame that has the second one open. The "Objects" setting is
// left unset here, so a test that wants the first file searched calls UseObjects itself.
class ViewBHAVTest : public testsupport::GuiProfileTest {
protected:
    void SetUp() override
    {
        GuiProfileTest::SetUp();
        // Shared packages outlive a single test, so they are dropped both before and after one.
        // Otherwise a package opened by an earlier test could answer in place of the file written
        // here.
        PackSys::ResetSharedPackages();
        SetTestDescriber();
        // Worked out before the packages are built, because the semi-global tree below is stored
        // under this group.
        semiGlobal = CUtil::GroupIdFromName(kSemiGlobalName);
        // The one tree with operands that are not zero: they count from 00 to 0F, so the expected
        // listing also shows their order.
        BhavNode first = Node(0x2, 1, 0xFFFC);
        for (std::uint8_t i = 0; i < 16; ++i)
            first.operands[i] = i;
        testsupport::PackageBuilder objects;
        objects.Add(kBHAV, kGlobal, 0x105, testsupport::BhavTreeOf("global", {first, Node(0x3, 0xFFFD, 0xFFFE)}));
        // This tree and the next are there to be missed. A caller whose semi-global group is 0
        // must find 0x2002 neither under another group nor under group 0 itself.
        objects.Add(kBHAV, kOtherGroup, 0x2002, testsupport::BhavTreeOf("other group", {Node(0x5, 0xFFFD, 0xFFFD)}));
        objects.Add(kBHAV, 0, 0x2002, testsupport::BhavTreeOf("group 0", {Node(0x5, 0xFFFD, 0xFFFD)}));
        objects.Add(kBHAV, semiGlobal, 0x2001, testsupport::BhavTreeOf("semi-global", {Node(0x4, 0, 0xFFFD)}));
        // The same instance as the semi-global tree above but in another group, so the group has
        // to take part in the look-up.
        objects.Add(kBHAV, kOtherGroup, 0x2001, testsupport::BhavTreeOf("other group", {Node(0x5, 0xFFFD, 0xFFFD)}));
        objectsPath = Path("objects.package");
        ASSERT_TRUE(objects.WriteTo(objectsPath));

        testsupport::PackageBuilder caller;
        caller.Add(kGLOB, kLocal, 0, Glob(kSemiGlobalName));
        // The caller that List uses unless told otherwise. Being in the local group, it gets its
        // semi-global group from the GLOB above.
        caller.Add(kBHAV, kLocal, 0x1000, testsupport::BhavTreeOf("caller", {Node(0x105, 0xFFFD, 0xFFFE)}));
        caller.Add(kBHAV, kLocal, 0x1001, testsupport::BhavTreeOf("private", {Node(0x6, 0xFFFD, 0xFFFE)}));
        // A caller in group 0, for which no semi-global group is known although the package does
        // contain a GLOB.
        caller.Add(kBHAV, 0, 0x1002, testsupport::BhavTreeOf("group 0 caller", {Node(0x2002, 0xFFFD, 0xFFFE)}));
        caller.Add(kBHAV, kLocal, 0x1003, ByteTargetTree({{0x2, 0x00, 0xFD}, {0x7, 0xFE, 0xFF}}));
        caller.Add(kBHAV, kLocal, 0x1004, testsupport::BhavTreeOf("empty", {}));
        // Stored under the global group in the caller's own package and absent from the "Objects"
        // one, while 0x105 is the other way round. The pair shows which package a global call was
        // looked up in.
        caller.Add(kBHAV, kGlobal, 0x106, testsupport::BhavTreeOf("own global", {Node(0x8, 0xFFFD, 0xFFFE)}));
        caller.Add(kBHAV, 0, 0x1005, testsupport::BhavTreeOf("group 0 private", {Node(0xA, 0xFFFE, 0xFFFD)}));
        callerPath = Path("caller.package");
        ASSERT_TRUE(caller.WriteTo(callerPath));

        frame = std::make_shared<FrameWithPackage>();
        ASSERT_TRUE(frame->package.OpenPackage(callerPath, false));
        frame->package.LoadAllItems(0, 0, 0, 0, false);
        // Pins the number of entries because the tests use row 8 as the first row past the end.
        // Adding an entry above means changing this count and those rows too.
        ASSERT_EQ(frame->package.GetRowCount(), 8);
        CUtil::RegisterWnd(platform::IDW_MAIN_FRAME, frame);
    }
    void TearDown() override
    {
        // The registration goes before the frame does, so that nothing can look up a frame that is
        // being destroyed.
        CUtil::RegisterWnd(platform::IDW_MAIN_FRAME, nullptr);
        frame.reset();
        // The describer is shared by the whole process, and an empty one takes away what SetUp
        // installed before the next test runs.
        SetBhavDescriber({});
        PackSys::ResetSharedPackages();
        GuiProfileTest::TearDown();
    }
    // A describer that names the tree each line comes from.
    static void SetTestDescriber()
    {
        // Prints where the instruction came from instead of what it does, so a listing shows by
        // itself which group, instance and file the tree was read from. Paragraph repeats this
        // format and has to change together with it.
        SetBhavDescriber([](const BhavInstructionContext& context) {
            return CUtil::FormatText("op %X of %08X/%X in %s", context.opcode, context.group, context.instance,
                                     context.packagePath.c_str());
        });
    }
    void UseObjects(const std::string& path)
    {
        platform::WriteProfileString(platform::kSettingsSection, "Objects", path);
    }
    // Finds an entry by group and instance without looking at its type, which is enough because no
    // two entries of the caller's package share both. A miss fails the test and gives -1, which is
    // no valid row.
    int RowOf(std::uint32_t group, std::uint32_t instance) const
    {
        for (int row = 0; row < frame->package.GetRowCount(); ++row) {
            const PackItem* item = frame->package.GetItemAt(row);
            if (item->GetGroup() == group && item->GetInstance() == instance)
                return row;
        }
        ADD_FAILURE() << "no row of " << std::hex << group << "/" << instance;
        return -1;
    }
    // Passes the frame's package along even in tests that have unregistered the frame: the row
    // refers to that package, and the calling item is found through it.
    std::string List(std::uint16_t opcode, std::uint32_t callerGroup = kLocal, std::uint32_t callerInstance = 0x1000)
    {
        return app::ListCalledTree(&frame->package, opcode, RowOf(callerGroup, callerInstance));
    }
    // The expected text of one instruction, for example "0 (0): op 2 of 7FD46CD0/105 in <path>,
    // True: 1, False: FFFC (0001...0F)" followed by a blank line. The index is printed twice, in
    // hex and in decimal, and a whole listing is these paragraphs joined in the order of the
    // instructions.
    std::string Paragraph(unsigned w, unsigned opcode, std::uint32_t group, unsigned instance,
                          const std::string& path, unsigned onTrue, unsigned onFalse, const std::string& operands) const
    {
        return CUtil::FormatText("%X (%u): op %X of %08X/%X in %s, True: %X, False: %X (%s)\r\n\r\n", w, w, opcode,
                                 group, instance, path.c_str(), onTrue, onFalse, operands.c_str());
    }

    std::uint32_t semiGlobal = 0;
    std::string objectsPath, callerPath;
    std::shared_ptr<FrameWithPackage> frame;
};

// 16 operand bytes of zero, two hex digits for each.
const std::string kZeros(32, '0');

TEST_F(ViewBHAVTest, GlobalAndSemiGlobalCallsAreListedFromTheObjectsPackage)
{
    UseObjects(objectsPath);
    // Checked first, because the semi-global look-up below depends on the group having been
    // resolved from the GLOB. If that went wrong, this line says so instead of an unexplained
    // empty listing.
    ASSERT_EQ(frame->package.GetItemAt(RowOf(kLocal, 0x1000))->GetSemiGlobalGroup(), semiGlobal);
    // Two paragraphs, one for each stored instruction, with the targets given as stored: 1 for the
    // next instruction, and 0xFFFC to 0xFFFE printed as they are and not turned into words.
    EXPECT_EQ(List(0x105), Paragraph(0, 0x2, kGlobal, 0x105, objectsPath, 1, 0xFFFC, "000102030405060708090A0B0C0D0E0F") +
                               Paragraph(1, 0x3, kGlobal, 0x105, objectsPath, 0xFFFD, 0xFFFE, kZeros));
    EXPECT_EQ(List(0x2001), Paragraph(0, 0x4, semiGlobal, 0x2001, objectsPath, 0, 0xFFFD, kZeros))
        << "the tree of the caller's semi-global group, not the other group's of that instance";
    EXPECT_EQ(List(0x106), "") << "a global tree is not looked for in the caller's package while Objects is open";
}

TEST_F(ViewBHAVTest, PrivateCallsAreListedFromTheCallersPackageAsSaved)
{
    UseObjects(objectsPath);
    // The frame holds an unsaved change to the called tree: the viewer reads the file.
    const auto edited = testsupport::BhavTreeOf("private", {Node(0x9, 0xFFFC, 0xFFFC)});
    frame->package.GetItemAt(RowOf(kLocal, 0x1001))->SetData(edited, static_cast<std::uint32_t>(edited.size()));
    // The edited copy has opcode 9 and the saved one opcode 6, so the 6 here can only have come
    // from the file.
    EXPECT_EQ(List(0x1001), Paragraph(0, 0x6, kLocal, 0x1001, callerPath, 0xFFFD, 0xFFFE, kZeros));
    // Byte targets print as the stored bytes.
    const std::string operands = "A0A1A2A3A4A5A6A7A8A9AAABACADAEAF";
    // The targets are 0xFD and 0xFE, not widened to 0xFFFD and 0xFFFE as they would appear in a
    // tree with two-byte targets.
    EXPECT_EQ(List(0x1003), Paragraph(0, 0x2, kLocal, 0x1003, callerPath, 0, 0xFD, operands) +
                                Paragraph(1, 0x7, kLocal, 0x1003, callerPath, 0xFE, 0xFF, operands));

    // A caller of group 0 calls the private tree of group 0, not one of another group.
    EXPECT_EQ(List(0x1005, 0, 0x1002), Paragraph(0, 0xA, 0, 0x1005, callerPath, 0xFFFE, 0xFFFD, kZeros));
    // The tree 0x1001 is in this package, but under the local group, so a caller of group 0 does
    // not get it.
    EXPECT_EQ(List(0x1001, 0, 0x1002), "");

    // With no frame to give its package, the caller's file is opened apart.
    CUtil::RegisterWnd(platform::IDW_MAIN_FRAME, nullptr);
    // The item in memory still has the edit from above, and the listing is still that of the saved
    // tree.
    EXPECT_EQ(List(0x1001), Paragraph(0, 0x6, kLocal, 0x1001, callerPath, 0xFFFD, 0xFFFE, kZeros));
    EXPECT_EQ(List(0x1001, 0, 0x1002), "");
}

TEST_F(ViewBHAVTest, WithoutAnObjectsPackageGlobalCallsAreLookedForInTheCallersPackage)
{
    // UseObjects was not called, so the search falls back to the caller's file. It still asks for
    // the global group, not for the group of the caller.
    EXPECT_EQ(List(0x106), Paragraph(0, 0x8, kGlobal, 0x106, callerPath, 0xFFFD, 0xFFFE, kZeros));
    EXPECT_EQ(List(0x105), "") << "not in the caller's package";
    EXPECT_EQ(List(0x2001), "") << "no semi-global tree in the caller's package";
}

TEST_F(ViewBHAVTest, WhateverIsMissingLeavesTheListingEmpty)
{
    UseObjects(objectsPath);
    // The caller in group 0 has semi-global group 0, which names no group: no tree of that
    // instance is listed, neither of another group nor of group 0.
    ASSERT_EQ(frame->package.GetItemAt(RowOf(0, 0x1002))->GetSemiGlobalGroup(), 0u);
    // Trees of instance 0x2002 exist under group 0 and under another group in the "Objects"
    // package, so an empty result means that the search was not made or matched neither.
    EXPECT_EQ(List(0x2002, 0, 0x1002), "");
    EXPECT_EQ(List(0x2001, 0, 0x1002), "");
    const int caller = RowOf(kLocal, 0x1000);
    // The rows cover both ends of the checks: a missing package, row numbers just outside 0 to 7,
    // opcodes on either side of the tree range (0xFF and 0x3000), an instance that is not stored,
    // and a tree that is stored but has no instructions.
    const struct {
        const char* what;
        PackFile* package;
        std::uint16_t opcode;
        int row;
    } cases[] = {
        {"no frame", nullptr, 0x105, caller},
        {"no item at the row", &frame->package, 0x105, 8},
        {"a negative row", &frame->package, 0x105, -1},
        {"a primitive", &frame->package, 0xFF, caller},
        {"past the tree ids", &frame->package, 0x3000, caller},
        {"no such private tree", &frame->package, 0x1FFF, caller},
        {"a private tree without instructions", &frame->package, 0x1004, caller},
    };
    for (const auto& c : cases)
        EXPECT_EQ(app::ListCalledTree(c.package, c.opcode, c.row), "") << c.what;

    // A caller's package that is gone leaves nothing to search for a private tree.
    CUtil::RegisterWnd(platform::IDW_MAIN_FRAME, nullptr);
    // The items were loaded into memory before, so RowOf still finds the caller and just the
    // reading of the called tree is affected.
    ASSERT_TRUE(QFile::remove(QString::fromStdString(callerPath)));
    EXPECT_EQ(List(0x1001), "");
}

TEST_F(ViewBHAVTest, TheDialogShowsTheListingInItsEditAndAPictureIsSaved)
{
    UseObjects(objectsPath);
    // The listing is made while the dialog is constructed: the checks below read it before show is
    // called.
    app::ViewBHAV view(&frame->package, 0x105, RowOf(kLocal, 0x1000));
    EXPECT_EQ(view.windowTitle().toStdString(), "View Linked BHAV");
    EXPECT_EQ(view.Listing(), List(0x105));
    EXPECT_TRUE(view.Edit()->isReadOnly());
    QString expected = QString::fromStdString(view.Listing());
    // The listing ends its lines with CR LF, while the edit gives its text back with a plain line
    // feed, so the two can be compared only after this.
    expected.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    EXPECT_EQ(view.Edit()->toPlainText(), expected);
    view.show();
    // Lets the pending layout and paint events run, so that the picture shows the finished window.
    QCoreApplication::processEvents();
    const QString folder = QStringLiteral(MORVEK_ARTIFACTS);
    QDir().mkpath(folder);
    EXPECT_TRUE(view.grab().save(folder + "/view-linked-bhav.png"));
    view.close();

    // A missing package must still give a window that can be opened, with nothing in its edit.
    app::ViewBHAV empty(nullptr, 0x105, 0);
    EXPECT_EQ(empty.Edit()->toPlainText(), "");
}

// The window once stayed empty whatever kept it from listing the called tree: it says which.
TEST_F(ViewBHAVTest, AnEmptyListingSaysWhyInTheWindow)
{
    testsupport::ScriptedInteraction port; // an "Objects" package that cannot be read tells it too
    const int caller = RowOf(kLocal, 0x1000);
    const int groupZeroCaller = RowOf(0, 0x1002);
    // Builds the sentence for a tree that was searched for and not found. It names the group in
    // eight digits and the instance in four, so a wrong group or a wrong file shows up in the
    // comparison.
    auto notThere = [](std::uint32_t group, unsigned instance, const std::string& path) {
        return CUtil::FormatText("The called tree (BHAV of group %08X, instance %04X) is not in %s.", group, instance,
                                 path.c_str());
    };
    // The middle part of the message when the search has fallen back to the caller's file. It
    // follows a clause that says why and is followed by the notThere sentence, hence the small
    // letter at its start and the space at its end.
    const std::string searchedOwn = "so the calling tree's own package was searched. ";
    const std::string notAPackage = Path("notes.txt");
    {
        // The inner block closes the file, so its text is on disk before a case names it as the
        // "Objects" package.
        QFile notes(QString::fromStdString(notAPackage));
        ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
        notes.write("not a package");
    }
    // Each row gives its own "Objects" setting, and the reason expected follows from how far the
    // search gets: no caller, no tree id, no group, no such tree, no instructions. The fourth row
    // is used again further down by its index, so new rows belong after it.
    const struct {
        const char* what;
        std::string objects; // the "Objects" setting
        PackFile* package;
        std::uint16_t opcode;
        int row;
        std::string why;
    } cases[] = {
        {"no package in the frame", objectsPath, nullptr, 0x105, caller,
         "The calling tree is not in the open package, so the tree it calls cannot be looked for."},
        {"no item at the row", objectsPath, &frame->package, 0x105, 8,
         "The calling tree is not in the open package, so the tree it calls cannot be looked for."},
        {"a primitive", objectsPath, &frame->package, 0xFF, caller,
         "00FF is no tree: a call names a tree from 0100 to 2FFF."},
        {"semi-global group 0", objectsPath, &frame->package, 0x2002, groupZeroCaller,
         "The semi-global tree 2002 cannot be looked for: the semi-global group of the calling tree is not known "
         "(its package names none, or it is 0)."},
        {"a global tree not in Objects", objectsPath, &frame->package, 0x106, caller,
         notThere(kGlobal, 0x106, objectsPath)},
        {"a semi-global tree not in Objects", objectsPath, &frame->package, 0x2005, caller,
         notThere(semiGlobal, 0x2005, objectsPath)},
        {"no Objects set", "", &frame->package, 0x105, caller,
         "No \"Objects\" package is set, " + searchedOwn + notThere(kGlobal, 0x105, callerPath)},
        {"Objects cannot be read", notAPackage, &frame->package, 0x105, caller,
         "The \"Objects\" package " + notAPackage + " cannot be read, " + searchedOwn +
             notThere(kGlobal, 0x105, callerPath)},
        {"no such private tree", objectsPath, &frame->package, 0x1FFF, caller, notThere(kLocal, 0x1FFF, callerPath)},
        {"a private tree without instructions", objectsPath, &frame->package, 0x1004, caller,
         CUtil::FormatText("The called tree (BHAV of group %08X, instance 1004 in %s) has no instructions.", kLocal,
                           callerPath.c_str())},
    };
    for (const auto& c : cases) {
        // Written for every case, so that a row does not inherit the setting of the one before it.
        UseObjects(c.objects);
        const app::CalledTreeListing listed = app::ListCalledTreeOrWhy(c.package, c.opcode, c.row);
        EXPECT_EQ(listed.listing, "") << c.what;
        EXPECT_EQ(listed.why, c.why) << c.what;
    }
    // Makes the checks from here on independent of which setting the last row of the table happens
    // to use.
    UseObjects(objectsPath);
    EXPECT_EQ(app::ListCalledTreeOrWhy(&frame->package, 0x105, caller).why, "") << "a listing needs no reason";

    // The caller's package gone, with no frame to give it: its file cannot be read.
    CUtil::RegisterWnd(platform::IDW_MAIN_FRAME, nullptr);
    // A copy is kept and put back below, because the file has to be gone for this one check and
    // the rest of the test goes on with the package in place.
    ASSERT_TRUE(QFile::copy(QString::fromStdString(callerPath), QString::fromStdString(Path("kept.package"))));
    ASSERT_TRUE(QFile::remove(QString::fromStdString(callerPath)));
    // Without the frame the file itself has to be opened, so the reason is about the package and
    // not about a tree missing from it.
    EXPECT_EQ(app::ListCalledTreeOrWhy(&frame->package, 0x1001, caller).why,
              "The calling tree's package " + callerPath + " cannot be read.");
    ASSERT_TRUE(QFile::rename(QString::fromStdString(Path("kept.package")), QString::fromStdString(callerPath)));
    // Has to come before the windows are built, since they look up the package through the
    // registered frame.
    CUtil::RegisterWnd(platform::IDW_MAIN_FRAME, frame);

    // The window shows the reason above its empty edit, and no reason beside a listing.
    const QString folder = QStringLiteral(MORVEK_ARTIFACTS);
    QDir().mkpath(folder);
    app::ViewBHAV why(&frame->package, 0x2002, groupZeroCaller);
    why.show();
    QCoreApplication::processEvents();
    // A child widget counts as visible only after its window has been shown, which is why show
    // comes first here. In the second window it also keeps the opposite check from passing just
    // because nothing is on screen.
    EXPECT_TRUE(why.Why()->isVisible());
    // Row 3 of the table is the semi-global group 0 case, the same call this window was opened
    // with.
    EXPECT_EQ(why.Why()->text().toStdString(), cases[3].why);
    EXPECT_EQ(why.Edit()->toPlainText(), "");
    EXPECT_TRUE(why.grab().save(folder + "/view-linked-bhav-why.png"));
    why.close();
    app::ViewBHAV listed(&frame->package, 0x105, caller);
    listed.show();
    QCoreApplication::processEvents();
    EXPECT_FALSE(listed.Why()->isVisible());
    EXPECT_FALSE(listed.Edit()->toPlainText().isEmpty());
    listed.close();
}

// The program installs the viewer at start for the instruction editor's "View", over the main
// frame's package, and takes it away at exit.
TEST_F(ViewBHAVTest, TheProgramInstallsTheViewerOverTheFramesPackageAndRemovesItAtExit)
{
    // Takes away the frame from SetUp, so that the main window found from here on is the one the
    // program creates.
    CUtil::RegisterWnd(platform::IDW_MAIN_FRAME, nullptr);
    testsupport::ScriptedInteraction port;
    app::Application application;
    // Installs the viewer, and the program's describer with it. The test describer therefore has
    // to be set again after this call, or the text would not match Paragraph.
    ASSERT_TRUE(application.InitInstance());
    SetTestDescriber(); // in place of the program's own
    const app::CalledTreeViewer viewer = app::GetCalledTreeViewer();
    ASSERT_TRUE(viewer);
    app::MainWindow* window = application.GetMainWindow();
    ASSERT_NE(window, nullptr);
    // The program's own window has a package of its own, so the file is opened and loaded again
    // here. The one held by the fixture's frame is not involved.
    ASSERT_TRUE(window->Package().OpenPackage(callerPath, false));
    window->Package().LoadAllItems(0, 0, 0, 0, false);
    int caller = -1;
    // RowOf searches the fixture's frame, so the row is looked up by hand in this window. The
    // instance alone will do, as just one entry has 0x1000.
    for (int row = 0; row < window->Package().GetRowCount(); ++row)
        if (window->Package().GetItemAt(row)->GetInstance() == 0x1000)
            caller = row;
    std::string title, shown;
    // Queued before the viewer is called, because that call does not return until the dialog is
    // closed. The timer fires inside the dialog's own event loop, reads what is shown and closes
    // it. If no such dialog is in front, both strings stay empty and the checks below fail.
    QTimer::singleShot(0, [&] {
        if (auto* dialog = qobject_cast<app::ViewBHAV*>(QApplication::activeModalWidget())) {
            title = dialog->windowTitle().toStdString();
            shown = dialog->Listing();
            dialog->accept();
        }
    });
    // A private call, so the result does not depend on an "Objects" package, and none is set here.
    viewer(app::CalledTreeRequest{0x1001, caller});
    EXPECT_EQ(title, "View Linked BHAV");
    EXPECT_EQ(shown, Paragraph(0, 0x6, kLocal, 0x1001, callerPath, 0xFFFD, 0xFFFE, kZeros));
    application.ExitInstance();
    EXPECT_FALSE(app::GetCalledTreeViewer());
}

} // namespace
