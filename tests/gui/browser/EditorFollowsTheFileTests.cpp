// The item the editor shows stays the item in the file: Delete and Restore, Empty Trash, a save
// refused because another program changed the file, Save As answered with Cancel, and the
// question asked when the choice leaves a changed tree, all driven with clicks and keys on a
// package built here. What is written is read back with the test's own index walk.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFont>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <mutex>
#include <string>
#include <vector>

#include "app/CommandIds.h"
#include "app/bhav/ItemEdit.h"
#include "app/browser/ItemInfoPanes.h"
#include "core/util/CUtilFormat.h"
#include "core/files/PackageRewriter.h"
#include "platform/MessageBox.h"
#include "platform/UserInteraction.h"
#include "platform/gui/QtUserInteraction.h"
#include "tests/gui/MainWindowFixture.h"
#include "tests/gui/RealBoxes.h"
#include "tests/gui/bhav/ModalScript.h"
#include "tests/support/BhavBytes.h"
#include "tests/support/PackageBuilder.h"
#include "tests/support/PackageView.h"
#include "tests/support/ScriptedInteraction.h"
#include "tests/support/TestBytes.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using testsupport::PackageBuilder;
using testsupport::PackageView;
using testsupport::RealBoxes;
using testsupport::ShownBox;

constexpr std::uint32_t kBHAV = 0x42484156;
constexpr std::uint32_t kSTR = 0x53545223;
constexpr std::uint32_t kGroup = 0x7F00C001;
constexpr std::uint32_t kAlpha = 0x1001, kBravo = 0x1002, kCharlie = 0x1003;

const std::string kRefused =
    "Exception: File can't be saved because index has been changed by other process and is no longer valid."
    "\r\n\r\nNothing was written.";

Bytes Tree(const std::string& name, std::size_t nodes)
{
    return testsupport::BhavTree(name, std::vector<std::uint16_t>(nodes, 0x0002));
}

// The trees as the package is built: of three lengths, so that no two share a size.
Bytes Alpha(const std::string& name = "Alpha") { return Tree(name, 1); }
Bytes Bravo(const std::string& name = "Bravo") { return Tree(name, 2); }
Bytes Charlie(const std::string& name = "Charlie") { return Tree(name, 3); }
Bytes Labels() { return testsupport::Count(40, 7); }

// The stored bytes of every entry of the file, by its key (type, instance).
std::map<std::pair<std::uint32_t, std::uint32_t>, Bytes> StoredByKey(const PackageView& view)
{
    std::map<std::pair<std::uint32_t, std::uint32_t>, Bytes> stored;
    for (const auto& e : view.entries)
        stored[{e.type, e.instance}] = view.Stored(e);
    return stored;
}

// The file of the view with the bytes of one entry (of the same length) replaced.
Bytes WithStored(const PackageView& view, const testsupport::CorpusEntry& entry, const Bytes& bytes)
{
    Bytes file = view.file;
    std::copy(bytes.begin(), bytes.end(), file.begin() + entry.offset);
    return file;
}

std::string Hex(std::uint32_t value)
{
    return CUtil::FormatText("0x%08X", value);
}

class EditorFollowsTheFileTest : public testsupport::MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        title = window->findChild<app::ItemViewTitle*>();
        ASSERT_NE(title, nullptr);
        ShowWindow();
        path = Path("trees.package");
        OpenOurs();
        Click(0);
        ASSERT_EQ(window->CurrentItem().GetInstance(), kAlpha);
    }
    // The package as built, opened, its trees listed.
    void OpenOurs()
    {
        ASSERT_TRUE(PackageBuilder()
                        .IndexMinorVersion(2)
                        .Add(kBHAV, kGroup, kAlpha, Alpha())
                        .Add(kBHAV, kGroup, kBravo, Bravo())
                        .Add(kBHAV, kGroup, kCharlie, Charlie())
                        .Add(kSTR, kGroup, 0x80, Labels())
                        .WriteTo(path));
        Load(path);
        ListType(kGroup, kBHAV);
        ASSERT_EQ(list->Model().rowCount(), 3);
    }
    void TearDown() override
    {
        PackageRewriter::SetFaultHookForTests({});
        if (window)
            window->hide();
        MainWindowTest::TearDown();
    }
    // A click on the row's Type cell (which opens no editor), as the user makes it.
    void Click(int row, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        const QRect cell = list->visualRect(list->Model().index(row, 1));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, modifiers, cell.center());
        testsupport::Settle();
    }
    void Keys(const char* keys)
    {
        // A box that just closed may have left no window active, and the keys go to the active one.
        QApplication::setActiveWindow(window.get());
        QTest::keySequence(window.get(), QKeySequence(QString::fromLatin1(keys)));
        testsupport::Settle();
        WaitForTask();
    }
    std::string Cell(int row, int column) const { return list->CellText(row, column); }
    // F2 on the first row's name, typed at its end, no Enter: the editor left open; null when
    // none opened.
    QLineEdit* TypeIntoRename(const QString& typed)
    {
        const QModelIndex name = list->Model().index(0, 0);
        list->setCurrentIndex(name);
        list->edit(name);
        testsupport::Settle();
        auto* editor = qobject_cast<QLineEdit*>(list->indexWidget(name));
        if (editor) {
            QTest::keyClick(editor, Qt::Key_End);
            QTest::keyClicks(editor, typed);
        }
        return editor;
    }
    bool DrawnDeleted(int row) const
    {
        return list->Model().data(list->Model().index(row, 0), Qt::FontRole).value<QFont>().strikeOut();
    }
    std::vector<int> Selected() const { return list->SelectedRows(); }
    // Every row of the list is drawn as the file now holds its item: where its key is, at the
    // entry's offset and size, and struck through only when the file no longer has it. The
    // current item's row, which holds an edit, is drawn at its entry's offset.
    void ExpectRowsDrawnAsTheFileHoldsThem(const std::string& when)
    {
        const PackageView view(path);
        for (int row = 0; row < list->Model().rowCount(); ++row) {
            const std::string instance = Cell(row, 3);
            const auto e = std::find_if(view.entries.begin(), view.entries.end(),
                                        [&](const auto& entry) { return entry.type == kBHAV && Hex(entry.instance) == instance; });
            if (e == view.entries.end()) {
                EXPECT_TRUE(DrawnDeleted(row)) << when << ": row " << row;
                continue;
            }
            EXPECT_FALSE(DrawnDeleted(row)) << when << ": row " << row;
            EXPECT_EQ(Cell(row, 4), Hex(e->offset)) << when << ": row " << row;
            if (row != window->CurrentItem().GetRow() || !window->CurrentItem().IsDirty()) {
                EXPECT_EQ(Cell(row, 5), Hex(e->size)) << when << ": row " << row;
            }
        }
    }

    app::ItemViewTitle* title = nullptr;
    std::string path;
    testsupport::ScriptedInteraction port;
};

// Delete and Restore of the tree shown: the file holds it again at its end, the list draws it
// there, and the next edit is written by Ctrl+S into the restored tree and nowhere else.
TEST_F(EditorFollowsTheFileTest, AnEditAfterDeleteAndRestoreIsSavedIntoTheRestoredTree)
{
    Keys("Ctrl+Shift+D");
    EXPECT_EQ(PackageView(path).entries.size(), 3u);
    EXPECT_TRUE(DrawnDeleted(0));
    Keys("Ctrl+Shift+R");
    const PackageView restored(path);
    ASSERT_EQ(restored.entries.size(), 4u);
    ASSERT_EQ(restored.entries.back().instance, kAlpha) << "appended last";
    EXPECT_EQ(restored.Stored(3), Alpha());
    ExpectRowsDrawnAsTheFileHoldsThem("after the restore");
    EXPECT_FALSE(window->CurrentItem().IsDirty());
    EXPECT_FALSE(window->CurrentItem().IsTrashed());

    TypeIntoName(QStringLiteral("X"));
    ASSERT_TRUE(window->CurrentItem().IsDirty());
    Keys("Ctrl+S");
    EXPECT_TRUE(port.Boxes().empty());
    EXPECT_FALSE(window->CurrentItem().IsDirty());
    // Byte for byte the restored file, with the tree's name field as typed.
    EXPECT_EQ(testsupport::ReadWholeFile(path), WithStored(restored, restored.entries.back(), Alpha("AlphaX")));
    ExpectRowsDrawnAsTheFileHoldsThem("after the save");

    // Nothing is pending: another tree is chosen without a question and shown.
    Click(1);
    EXPECT_EQ(window->CurrentItem().GetInstance(), kBravo);
    EXPECT_EQ(title->NameEdit()->text(), "Bravo");
}

// A change of a tree in the trash can cannot be saved, and is never dropped unasked: choosing
// another row asks; No keeps it (shown and chosen), and once the tree is restored Ctrl+S writes
// it into the restored tree; Yes drops it.
TEST_F(EditorFollowsTheFileTest, AChangeOfATreeInTheTrashCanIsDroppedOnlyWhenTheUserSaysSo)
{
    const std::string question = "The item is in the trash can, so its change cannot be saved.\r\n\r\nDrop the "
                                 "change? No keeps it: restore the item (Item \"Restore\") to save it.";
    Keys("Ctrl+Shift+D");
    TypeIntoName(QStringLiteral("Q"));
    port.AnswerBox(platform::IDNO);
    Click(1);
    EXPECT_EQ(port.Boxes(), (std::vector<ShownBox>{{question, platform::MB_YESNO | platform::MB_ICONWARNING}}));
    EXPECT_EQ(Selected(), std::vector<int>{0});
    EXPECT_EQ(title->NameEdit()->text(), "AlphaQ");

    Keys("Ctrl+Shift+R");
    EXPECT_TRUE(window->CurrentItem().IsDirty()) << "the restore wrote the tree as it was, not the change";
    const PackageView restored(path);
    ASSERT_EQ(restored.entries.back().instance, kAlpha);
    EXPECT_EQ(restored.Stored(3), Alpha());
    Keys("Ctrl+S");
    EXPECT_FALSE(window->CurrentItem().IsDirty());
    EXPECT_EQ(testsupport::ReadWholeFile(path), WithStored(restored, restored.entries.back(), Alpha("AlphaQ")));

    Keys("Ctrl+Shift+D");
    TypeIntoName(QStringLiteral("W"));
    port.AnswerBox(platform::IDYES);
    Click(1);
    EXPECT_EQ(port.Boxes().size(), 2u);
    EXPECT_EQ(window->CurrentItem().GetInstance(), kBravo);
    EXPECT_EQ(title->NameEdit()->text(), "Bravo");
}

// Empty Trash with the tree shown in the trash can: the editor no longer shows it (the status
// line says why), and nothing typed afterwards is taken or written. An edit made while it was in
// the trash can is never dropped in silence: Ctrl+S says why it cannot be written, and emptying
// says that it went.
TEST_F(EditorFollowsTheFileTest, EmptyTrashWithTheShownTreeInItClearsTheEditorAndSaysWhy)
{
    for (const bool edited : {false, true}) {
        const std::string how = edited ? "edited in the trash can" : "not edited";
        Click(edited ? 1 : 0);
        Keys("Ctrl+Shift+D");
        const Bytes deleted = testsupport::ReadWholeFile(path);
        std::vector<ShownBox> told;
        if (edited) {
            TypeIntoName(QStringLiteral("X"));
            Keys("Ctrl+S");
            told.push_back({"The item is in the trash can: restore it (Item \"Restore\") to save its change. Nothing "
                            "was written.",
                            platform::MB_ICONERROR});
            EXPECT_EQ(port.Boxes(), told) << how;
            EXPECT_EQ(testsupport::ReadWholeFile(path), deleted) << how;
        }
        const std::string gone = "The trash can was emptied with the item shown in it: it is no longer in the package";
        if (edited) {
            // Asked before the change goes: No empties nothing and keeps the change shown.
            const ShownBox asked{"The item shown is in the trash can, with a change that was not saved: emptying the "
                                 "trash can drops that change.\r\n\r\nEmpty the trash can? No keeps both: restore "
                                 "the item (Item \"Restore\") to save its change.",
                                 platform::MB_YESNO | platform::MB_ICONWARNING};
            port.AnswerBox(platform::IDNO);
            Keys("Ctrl+Shift+E");
            told.push_back(asked);
            EXPECT_EQ(port.Boxes(), told) << how;
            EXPECT_EQ(list->Model().rowCount(), 2) << how;
            EXPECT_EQ(title->NameEdit()->text(), "CharlieX") << how;
            EXPECT_TRUE(window->CurrentItem().IsDirty()) << how;
            port.AnswerBox(platform::IDYES);
            told.push_back(asked);
        }
        Keys("Ctrl+Shift+E");
        EXPECT_EQ(window->PaneText(0).toStdString(),
                  gone + (edited ? ", and its change that was not saved is gone with it." : "."))
            << how;
        EXPECT_EQ(port.Boxes(), told) << how;
        EXPECT_EQ(list->Model().rowCount(), edited ? 1 : 2) << how;
        // The tree counts the trees the file holds now.
        EXPECT_TRUE(tree->currentItem()->text(0).endsWith(edited ? "(1)" : "(2)"))
            << how << ": " << tree->currentItem()->text(0).toStdString();
        for (int c = 0; c < Root()->childCount(); ++c)
            if (app::TreeViewPane::NodeData(Root()->child(c)) == 0) {
                const QString all = Root()->child(c)->child(0)->text(0);
                EXPECT_TRUE(all.endsWith(edited ? "(2)" : "(3)")) << how << ": " << all.toStdString();
            }
        EXPECT_EQ(title->NameEdit()->text(), "") << how;
        EXPECT_FALSE(window->CurrentItem().HasData()) << how;

        TypeIntoName(QStringLiteral("Y"));
        Keys("Ctrl+S");
        EXPECT_EQ(port.Boxes(), told) << how;
        EXPECT_EQ(testsupport::ReadWholeFile(path), deleted) << how;
        EXPECT_EQ(PackageView(path).entries.size(), edited ? 2u : 3u) << how;
        if (!edited) {
            // The rows left are renumbered; the next one chosen is shown as ever, and the line no
            // longer speaks of the tree that went.
            Click(0);
            ASSERT_EQ(window->CurrentItem().GetInstance(), kBravo);
            ExpectRowsDrawnAsTheFileHoldsThem(how);
            EXPECT_EQ(window->PaneText(0).toStdString(), "Ready") << how;
        }
    }
}

// Another program rewrites the edited tree (longer), or exchanges its key with another tree's:
// Ctrl+S is refused and says that nothing was written; the list draws the rows as the file now
// holds them. Then (or at once, when it rewrote the tree in place) the next save, from Ctrl+S or
// from "Yes" at the question of another row, asks before it writes over the other program's
// bytes: No keeps the edit unsaved (and shown), Yes writes it there and changes nothing else.
TEST_F(EditorFollowsTheFileTest, AnEditOverBytesAnotherProgramChangedIsWrittenOnlyWhenTheUserSaysSo)
{
    const std::string question = "Another program has changed this item in " + path +
                                 " since it was read.\r\n\r\nWrite your change over theirs? No keeps your change, "
                                 "not saved.";
    struct Case {
        const char* what;
        std::function<PackageBuilder()> theirs;
        bool fromTheLeaveQuestion;
        bool indexChanged = true; // the first save is refused
    };
    const Case cases[] = {
        {"the tree rewritten 10 bytes longer",
         [] {
             Bytes longer = Charlie("Theirs");
             longer.insert(longer.end(), 10, 0xAB);
             return PackageBuilder()
                 .IndexMinorVersion(2)
                 .Add(kBHAV, kGroup, kAlpha, Alpha())
                 .Add(kBHAV, kGroup, kBravo, Bravo())
                 .Add(kBHAV, kGroup, kCharlie, longer)
                 .Add(kSTR, kGroup, 0x80, Labels());
         },
         false},
        {"its key exchanged with another tree's",
         [] {
             return PackageBuilder()
                 .IndexMinorVersion(2)
                 .Add(kBHAV, kGroup, kAlpha, Alpha())
                 .Add(kBHAV, kGroup, kCharlie, Bravo())
                 .Add(kBHAV, kGroup, kBravo, Charlie())
                 .Add(kSTR, kGroup, 0x80, Labels());
         },
         true},
        {"the tree rewritten in place, as long as it was",
         [] {
             return PackageBuilder()
                 .IndexMinorVersion(2)
                 .Add(kBHAV, kGroup, kAlpha, Alpha())
                 .Add(kBHAV, kGroup, kBravo, Bravo())
                 .Add(kBHAV, kGroup, kCharlie, Charlie("Theirs!"))
                 .Add(kSTR, kGroup, 0x80, Labels());
         },
         false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OpenOurs();
        Click(2);
        ASSERT_EQ(window->CurrentItem().GetInstance(), kCharlie);
        TypeIntoName(QStringLiteral("X"));
        std::filesystem::remove(path);
        ASSERT_TRUE(c.theirs().WriteTo(path));
        const Bytes theirs = testsupport::ReadWholeFile(path);
        const std::size_t boxesBefore = port.Boxes().size();

        if (c.indexChanged) {
            Keys("Ctrl+S");
            ASSERT_EQ(port.Boxes().size(), boxesBefore + 1);
            EXPECT_EQ(port.Boxes().back(), (ShownBox{kRefused, platform::MB_ICONERROR}));
            EXPECT_EQ(testsupport::ReadWholeFile(path), theirs);
            EXPECT_TRUE(window->CurrentItem().IsDirty());
            ExpectRowsDrawnAsTheFileHoldsThem("after the refusal");
        }

        // The second save asks; No keeps the edit, shown and chosen, and writes nothing.
        if (c.fromTheLeaveQuestion) {
            port.AnswerBox(platform::IDYES); // save the change?
            port.AnswerBox(platform::IDNO);  // over theirs?
            Click(0);
            EXPECT_EQ(Selected(), std::vector<int>{2});
            EXPECT_EQ(title->NameEdit()->text(), "CharlieX");
        } else {
            port.AnswerBox(platform::IDNO);
            Keys("Ctrl+S");
        }
        EXPECT_EQ(port.Boxes().back(), (ShownBox{question, platform::MB_YESNO | platform::MB_ICONWARNING}));
        EXPECT_EQ(testsupport::ReadWholeFile(path), theirs);
        EXPECT_TRUE(window->CurrentItem().IsDirty());

        port.AnswerBox(platform::IDYES);
        Keys("Ctrl+S");
        EXPECT_EQ(port.Boxes().back(), (ShownBox{question, platform::MB_YESNO | platform::MB_ICONWARNING}));
        EXPECT_FALSE(window->CurrentItem().IsDirty());
        // Their file, with the key of the tree edited naming the edit, and nothing else changed.
        auto expected = StoredByKey(PackageView(theirs));
        expected[{kBHAV, kCharlie}] = Charlie("CharlieX");
        EXPECT_EQ(StoredByKey(PackageView(path)), expected);
        ExpectRowsDrawnAsTheFileHoldsThem("after the save");
    }
}

// Save As, then Cancel at the question about the changed tree: no copy is made, the package
// open before stays open, the title names it, and Ctrl+S writes the edit into it.
TEST_F(EditorFollowsTheFileTest, SaveAsAnsweredWithCancelKeepsTitleTreeAndSavedPackageTheSame)
{
    TypeIntoName(QStringLiteral("X"));
    const Bytes original = testsupport::ReadWholeFile(path);
    const std::string copy = Path("copy.package");
    port.AnswerFile(copy);
    port.AnswerBox(platform::IDCANCEL);
    window->FindCommand(app::MainWindow::FRAME_EDITOR, app::cmd::FILE_SAVE_AS)->trigger();
    testsupport::Settle();
    WaitForTask();
    EXPECT_FALSE(std::filesystem::exists(copy));
    EXPECT_EQ(window->windowTitle().toStdString(), "Morvek - " + path);
    ASSERT_NE(Root(), nullptr);
    EXPECT_EQ(Root()->text(0).toStdString(), path);
    EXPECT_EQ(title->NameEdit()->text(), "AlphaX");

    Keys("Ctrl+S");
    EXPECT_FALSE(window->CurrentItem().IsDirty());
    auto expected = StoredByKey(PackageView(original));
    expected[{kBHAV, kAlpha}] = Alpha("AlphaX");
    EXPECT_EQ(StoredByKey(PackageView(path)), expected);
}

// Save As declined at the question a pending change asks (once the path is chosen, before the
// copy), answered in a real modal box whose own loop delivers what is posted meanwhile: no copy
// is made, the title keeps naming the package open, whose tree and edit stay shown, and Ctrl+S
// writes into it. Both ways the question can be declined: Cancel at the save question, and No
// at "Drop the change?" of a changed tree in the trash can.
TEST_F(EditorFollowsTheFileTest, SaveAsDeclinedInARealBoxKeepsTitleAndSavedPackageOnTheOriginal)
{
    struct Case {
        const char* name;
        bool trashed;
        QMessageBox::StandardButton decline;
    };
    for (const Case& c : {Case{"Cancel at the save question", false, QMessageBox::Cancel},
                          Case{"No at Drop the change?", true, QMessageBox::No}}) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(OpenOurs());
        Click(0);
        ASSERT_EQ(window->CurrentItem().GetInstance(), kAlpha);
        if (c.trashed)
            Keys("Ctrl+Shift+D");
        TypeIntoName(QStringLiteral("X"));
        ASSERT_TRUE(window->CurrentItem().IsDirty());
        const Bytes original = testsupport::ReadWholeFile(path);
        const std::string copy = Path(std::string("copy-") + (c.trashed ? "trashed" : "kept") + ".package");
        {
            RealBoxes boxes;
            boxes.ChooseFile(copy);
            boxes.Click(c.decline);
            window->FindCommand(app::MainWindow::FRAME_EDITOR, app::cmd::FILE_SAVE_AS)->trigger();
            testsupport::Settle();
            WaitForTask();
            // Whatever is still posted is delivered, as the window's loop would.
            QTest::qWait(50);
            testsupport::Settle();
            EXPECT_TRUE(boxes.AllAnswered());
            ASSERT_EQ(boxes.Texts().size(), 1u);
        }
        // The keys go to the window again, as they do once the box has closed.
        QApplication::setActiveWindow(window.get());
        testsupport::Settle();
        EXPECT_FALSE(std::filesystem::exists(copy)) << "the copy was made though the command stopped";
        EXPECT_EQ(window->windowTitle().toStdString(), "Morvek - " + path);
        ASSERT_NE(Root(), nullptr);
        EXPECT_EQ(Root()->text(0).toStdString(), path);
        EXPECT_EQ(title->NameEdit()->text(), "AlphaX");
        EXPECT_TRUE(window->CurrentItem().IsDirty());
        if (c.trashed)
            Keys("Ctrl+Shift+R");
        Keys("Ctrl+S");
        EXPECT_FALSE(window->CurrentItem().IsDirty());
        auto expected = StoredByKey(PackageView(original));
        expected[{kBHAV, kAlpha}] = Alpha("AlphaX");
        EXPECT_EQ(StoredByKey(PackageView(path)), expected);
        window->grab().save(QStringLiteral(MORVEK_ARTIFACTS "/SaveAsDeclined-%1.png").arg(c.trashed ? "trashed" : "kept"));
    }
}

// File "Append", then Cancel at the question about the changed tree: the merged package is
// written but not opened; the title, the tree and the package Ctrl+S writes stay the one open.
// The merged package opened later gets the title.
TEST_F(EditorFollowsTheFileTest, AppendAnsweredWithCancelKeepsTitleTreeAndSavedPackageTheSame)
{
    const std::string other = Path("other.package");
    ASSERT_TRUE(PackageBuilder().IndexMinorVersion(2).Add(kBHAV, 0x7F00C002, 0x1, Tree("Other", 1)).WriteTo(other));
    TypeIntoName(QStringLiteral("X"));
    const Bytes original = testsupport::ReadWholeFile(path);
    const std::string merged = Path("merged.package");
    port.AnswerFile(other);
    port.AnswerFile(merged);
    port.AnswerBox(platform::IDCANCEL);
    window->FindCommand(app::MainWindow::FRAME_EDITOR, app::cmd::FILE_APPEND)->trigger();
    testsupport::Settle();
    WaitForTask();
    EXPECT_EQ(PackageView(merged).entries.size(), 5u);
    EXPECT_EQ(window->windowTitle().toStdString(), "Morvek - " + path);
    ASSERT_NE(Root(), nullptr);
    EXPECT_EQ(Root()->text(0).toStdString(), path);
    EXPECT_EQ(title->NameEdit()->text(), "AlphaX");

    Keys("Ctrl+S");
    auto expected = StoredByKey(PackageView(original));
    expected[{kBHAV, kAlpha}] = Alpha("AlphaX");
    EXPECT_EQ(StoredByKey(PackageView(path)), expected);

    port.AnswerFile(merged);
    window->FindCommand(app::MainWindow::FRAME_EDITOR, app::cmd::FILE_OPEN)->trigger();
    testsupport::Settle();
    WaitForTask();
    EXPECT_EQ(window->windowTitle().toStdString(), "Morvek - " + merged);
}

// The question asked when the choice leaves a changed tree: an edit it keeps (a refused save,
// Cancel) stays shown and chosen, and what is typed next goes into it; a Ctrl+click that keeps
// it the first row chosen asks nothing; a Ctrl+click that takes it out of the selection asks.
TEST_F(EditorFollowsTheFileTest, TheTreeWhoseEditTheQuestionKeptStaysShownAndChosen)
{
    Click(1);
    TypeIntoName(QStringLiteral("X"));
    const Bytes original = testsupport::ReadWholeFile(path);

    // Yes, and the save is refused: the file cannot be written.
    port.AnswerBox(platform::IDYES);
    PackageRewriter::SetFaultHookForTests([](std::uint64_t) { return false; });
    Click(0);
    PackageRewriter::SetFaultHookForTests({});
    ASSERT_FALSE(port.Boxes().empty());
    EXPECT_EQ(testsupport::ReadWholeFile(path), original);
    EXPECT_EQ(Selected(), std::vector<int>{1});
    EXPECT_EQ(window->CurrentItem().GetInstance(), kBravo);
    EXPECT_EQ(title->NameEdit()->text(), "BravoX");

    // Cancel at the question of a Ctrl+click on a row before it.
    port.AnswerBox(platform::IDCANCEL);
    Click(0, Qt::ControlModifier);
    EXPECT_EQ(Selected(), std::vector<int>{1});
    EXPECT_EQ(title->NameEdit()->text(), "BravoX");
    TypeIntoName(QStringLiteral("Y"));
    EXPECT_EQ(window->CurrentItem().GetName(), "BravoXY");

    // A row added after it leaves it first: no question (the port fails on one unscripted).
    Click(2, Qt::ControlModifier);
    EXPECT_EQ(Selected(), (std::vector<int>{1, 2}));
    EXPECT_EQ(title->NameEdit()->text(), "BravoXY");
    EXPECT_TRUE(window->CurrentItem().IsDirty());

    // Taking it out of the selection leaves it: asked, and No drops the edit for the row left.
    port.AnswerBox(platform::IDNO);
    Click(1, Qt::ControlModifier);
    EXPECT_EQ(Selected(), std::vector<int>{2});
    EXPECT_EQ(window->CurrentItem().GetInstance(), kCharlie);
    EXPECT_EQ(title->NameEdit()->text(), "Charlie");
    EXPECT_EQ(testsupport::ReadWholeFile(path), original);

    // A kept edit, saved, goes into its own tree only.
    Click(1);
    TypeIntoName(QStringLiteral("Z"));
    port.AnswerBox(platform::IDCANCEL);
    Click(0);
    EXPECT_EQ(Selected(), std::vector<int>{1});
    Keys("Ctrl+S");
    auto expected = StoredByKey(PackageView(original));
    expected[{kBHAV, kBravo}] = Bravo("BravoZ");
    EXPECT_EQ(StoredByKey(PackageView(path)), expected);
}

// A Delete of three rows of which the file refuses the second (another program rewrote it
// longer): the first is deleted, the rest are not; one box says so, and every row is drawn as
// the file now holds it, the refused one live at its place with the other program's bytes.
TEST_F(EditorFollowsTheFileTest, AfterADeleteRefusedForOneRowEveryRowIsDrawnAsTheFileHoldsIt)
{
    Click(1, Qt::ControlModifier);
    Click(2, Qt::ControlModifier);
    ASSERT_EQ(Selected(), (std::vector<int>{0, 1, 2}));
    Bytes longer = Bravo("Theirs");
    longer.insert(longer.end(), 10, 0xAB);
    std::filesystem::remove(path);
    ASSERT_TRUE(PackageBuilder()
                    .IndexMinorVersion(2)
                    .Add(kBHAV, kGroup, kAlpha, Alpha())
                    .Add(kBHAV, kGroup, kBravo, longer)
                    .Add(kBHAV, kGroup, kCharlie, Charlie())
                    .Add(kSTR, kGroup, 0x80, Labels())
                    .WriteTo(path));
    Keys("Ctrl+Shift+D");
    ASSERT_EQ(port.Boxes().size(), 1u);
    EXPECT_EQ(port.Boxes()[0].text,
              "Exception: File can't be saved because index has been changed by other process and is no longer "
              "valid.\r\n\r\n2 of the 3 selected rows were not deleted: their items stay in the file as they "
              "were.");
    const PackageView view(path);
    ASSERT_EQ(view.entries.size(), 3u);
    EXPECT_EQ(view.entries[0].instance, kBravo);
    EXPECT_EQ(view.Stored(0), longer);
    EXPECT_TRUE(DrawnDeleted(0));
    ExpectRowsDrawnAsTheFileHoldsThem("after the delete");
    EXPECT_EQ(Cell(1, 0), "Theirs");
}

// A click on a folder of the package tree lets the tree shown go: the panes that showed it are
// cleared and take no typing (the name, and the Resource tab's Group and Instance), so nothing
// typed there looks taken and is then lost; Ctrl+S writes nothing, and the tree chosen again
// shows what the file holds.
// A rename left open in the item list (F2, a letter typed, no Enter) is written by Ctrl+S, as
// the name field's typing is.
TEST_F(EditorFollowsTheFileTest, SaveWritesARenameLeftOpenInTheItemList)
{
    Click(0);
    ASSERT_NE(TypeIntoRename(QStringLiteral("9")), nullptr);
    Keys("Ctrl+S");
    EXPECT_TRUE(port.Boxes().empty());
    const auto stored = StoredByKey(PackageView(path));
    EXPECT_EQ(stored.at({kBHAV, kAlpha}), Alpha("Alpha9"));
}

// A rename left open in the item list (F2, a letter typed, no Enter) is a pending change like
// the name field's typing, whatever command comes next: Item "Delete" keeps it for the restored
// tree's save; Item "Insert Copy", by the menu's shortcut or typed inside the editor, keeps it
// for a later save; and "Empty Trashcan" after a Delete asks before it goes with the tree.
TEST_F(EditorFollowsTheFileTest, ARenameLeftOpenInTheItemListIsKeptOrAskedAboutByEveryCommand)
{
    const auto openRename = [&](const QString& typed) {
        Click(0);
        QLineEdit* editor = TypeIntoRename(typed);
        EXPECT_NE(editor, nullptr);
        return editor;
    };
    // Delete, then Restore and Save: the letter is written into the restored tree.
    openRename(QStringLiteral("7"));
    Keys("Ctrl+Shift+D");
    EXPECT_TRUE(window->CurrentItem().IsTrashed());
    EXPECT_EQ(title->NameEdit()->text(), "Alpha7") << "the typing left the name shown";
    Keys("Ctrl+Shift+R");
    Keys("Ctrl+S");
    EXPECT_TRUE(port.Boxes().empty());
    {
        const PackageView view(path);
        EXPECT_EQ(StoredByKey(view).at({kBHAV, kAlpha}), Alpha("Alpha7"));
    }

    // Insert Copy typed inside the editor: the copy is of the tree as the file holds it, and the
    // letter stays the shown tree's, written by the next save.
    QLineEdit* editor = openRename(QStringLiteral("8"));
    ASSERT_NE(editor, nullptr);
    QApplication::setActiveWindow(window.get());
    QTest::keySequence(editor, QKeySequence(QStringLiteral("Ctrl+Shift+C")));
    testsupport::Settle();
    WaitForTask();
    EXPECT_EQ(title->NameEdit()->text(), "Alpha78") << "the typing left the name shown";
    EXPECT_TRUE(window->CurrentItem().HasChangeNotWritten());
    Keys("Ctrl+S");
    EXPECT_TRUE(port.Boxes().empty());
    {
        const PackageView view(path);
        std::size_t alphas = 0, typed = 0;
        for (const auto& e : view.entries)
            if (e.type == kBHAV) {
                const Bytes stored = view.Stored(e);
                alphas += stored == Alpha("Alpha7") ? 1 : 0;
                typed += stored == Alpha("Alpha78") ? 1 : 0;
            }
        EXPECT_EQ(alphas, 1u) << "the copy";
        EXPECT_EQ(typed, 1u) << "the shown tree, saved with the letter";
    }

    // Delete, then Empty Trashcan: asked, and No keeps the tree and its typing.
    openRename(QStringLiteral("9"));
    Keys("Ctrl+Shift+D");
    port.AnswerBox(platform::IDNO);
    window->RunCommand(app::cmd::ITEM_EMPTY_TRASH);
    testsupport::Settle();
    ASSERT_FALSE(port.Boxes().empty());
    EXPECT_NE(port.Boxes().back().text.find("emptying the trash can drops that change"), std::string::npos)
        << port.Boxes().back().text;
    EXPECT_EQ(title->NameEdit()->text(), "Alpha789");
    QDir().mkpath(QStringLiteral(MORVEK_ARTIFACTS));
    window->grab().save(QStringLiteral(MORVEK_ARTIFACTS "/rename-left-open-meets-every-command.png"));
}

// The answers of the table of every command: every box answered by the given rule, every file,
// folder and text question cancelled. Tools ask from their workers.
class AnswerEveryBox final : public platform::UserInteraction {
public:
    explicit AnswerEveryBox(std::function<int(const std::string& text)> answer) : m_answer(std::move(answer)) {}
    int MessageBox(const std::string& text, unsigned) override
    {
        std::lock_guard lock(m_mutex);
        m_texts.push_back(text);
        return m_answer(text);
    }
    std::optional<platform::TextQuestion> AskText(const platform::TextQuestion&) override { return std::nullopt; }
    std::optional<std::string> ChooseFile(const platform::FileChoice&) override { return std::nullopt; }
    std::optional<std::string> ChooseFolder() override { return std::nullopt; }
    void ShowResultText(const std::string&, const std::string&) override {}
    std::vector<std::string> Texts() const
    {
        std::lock_guard lock(m_mutex);
        return m_texts;
    }

private:
    std::function<int(const std::string& text)> m_answer;
    mutable std::mutex m_mutex;
    std::vector<std::string> m_texts;
};

// Every command of the program's command table (both frames' menus, the popups, the toolbars
// and the keys), run with typing left in a pane: a rename left open in the item list, the name
// box, the tree's Version field. The typing is kept
// (the pane shows it, and it is a change to ask about) or written, never dropped unasked. Every
// question is answered Cancel and every chooser cancelled, as a user who changes their mind does.
TEST_F(EditorFollowsTheFileTest, EveryCommandKeepsOrWritesTheTypingLeftInAPane)
{
    const std::map<int, QAction*> commands = EveryCommand();
    ASSERT_GT(commands.size(), 20u);
    // The program's own dialogs (the array writer, the sorter, the options, About) run their
    // loops as the user has them, and are closed as a user closes them.
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [] {
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
            dialog->reject();
    });
    closer.start(30);
    enum class Typed { Rename, NameBox, TreeField };
    int ran = 0;
    for (const Typed typed : {Typed::Rename, Typed::NameBox, Typed::TreeField})
    for (const auto& [id, action] : commands) {
        const bool inTheList = typed == Typed::Rename;
        SCOPED_TRACE((action ? action->text().toStdString() : std::string("a key")) + " (" + std::to_string(id) + ")" +
                     (inTheList ? ", typed in the list's rename editor"
                                : typed == Typed::NameBox ? ", typed in the name box" : ", typed in the tree's Version field"));
        // A package of its own for each command, opened anew; whatever the command before left
        // pending is dropped (No).
        path = Path("command-" + std::to_string(id) + ".package");
        {
            // Drop: No to "save the change?", Yes to "drop the change?" of an item in the trash can.
            const auto drop = std::make_shared<AnswerEveryBox>([](const std::string& text) {
                return text.starts_with("The item is in the trash can") ? platform::IDYES : platform::IDNO;
            });
            const auto kept = platform::SetUserInteraction(drop);
            window->RunCommand(app::cmd::VIEW_EDITOR);
            ShowWindow();
            OpenOurs();
            Click(0);
            platform::SetUserInteraction(kept);
        }
        ASSERT_EQ(window->CurrentItem().GetInstance(), kAlpha);
        QLineEdit* field = nullptr;
        if (inTheList) {
            ASSERT_NE(TypeIntoRename(QStringLiteral("7")), nullptr);
        } else if (typed == Typed::NameBox) {
            TypeIntoName(QStringLiteral("7"));
        } else {
            // The BHAV editor's tree Version field: its last digit typed over with another.
            for (QLineEdit* edit : window->findChild<app::ItemEdit*>()->findChildren<QLineEdit*>())
                if (edit->text() == QStringLiteral("00000000") && edit->isVisible() && !edit->isReadOnly())
                    field = edit;
            ASSERT_NE(field, nullptr);
            QTest::mouseClick(field, Qt::LeftButton);
            field->setCursorPosition(8);
            QTest::keyClick(field, Qt::Key_Left, Qt::ShiftModifier);
            QTest::keyClicks(field, QStringLiteral("7"));
            testsupport::Settle();
            ASSERT_EQ(field->text(), QStringLiteral("00000007"));
        }
        window->UpdateCommandStates();
        if (action && !action->isEnabled())
            continue;
        ++ran;
        const auto cancel = std::make_shared<AnswerEveryBox>([](const std::string&) { return platform::IDCANCEL; });
        const auto before = platform::SetUserInteraction(cancel);
        if (action)
            action->trigger();
        else
            window->RunCommand(id);
        WaitForCommand();
        platform::SetUserInteraction(before);
        // A command that leaves the list alone leaves the editor open, holding the typing.
        const auto* stillOpen = qobject_cast<QLineEdit*>(list->indexWidget(list->Model().index(0, 0)));
        const bool shown =
            field ? field->text() == QStringLiteral("00000007") && window->CurrentItem().HasChangeNotWritten()
                  : (title->NameEdit()->text() == QStringLiteral("Alpha7") &&
                     window->CurrentItem().HasChangeNotWritten()) ||
                        (stillOpen && stillOpen->text() == QStringLiteral("Alpha7"));
        bool written = false;
        if (std::filesystem::exists(path))
            for (const auto& [key, stored] : StoredByKey(PackageView(path)))
                written = written || (key.second == kAlpha && (field ? stored != Alpha() : stored == Alpha("Alpha7")));
        std::string told;
        for (const std::string& text : cancel->Texts())
            told += text + "\n";
        EXPECT_TRUE(shown || written) << "the rename was dropped unasked; told:\n" << told;
    }
    EXPECT_GT(ran, 45);
    QDir().mkpath(QStringLiteral(MORVEK_ARTIFACTS));
    window->grab().save(QStringLiteral(MORVEK_ARTIFACTS "/every-command-keeps-a-rename.png"));
}

// Cancel in a real box at the question of a folder click: the folder is not entered, and the
// highlight stays on the node that stays chosen, not on the folder the click was on.
TEST_F(EditorFollowsTheFileTest, CancelAtAFolderClickKeepsTheHighlightOnTheNodeStillChosen)
{
    Click(0);
    TypeIntoName(QStringLiteral("X"));
    QTreeWidgetItem* chosen = tree->currentItem();
    QTreeWidgetItem* folder = GroupNode(kGroup);
    ASSERT_TRUE(chosen && folder && chosen != folder);
    {
        RealBoxes boxes;
        boxes.Click(QMessageBox::Cancel);
        tree->scrollToItem(folder);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, tree->visualItemRect(folder).center());
        testsupport::Settle();
        QTest::qWait(30);
        testsupport::Settle();
        EXPECT_TRUE(boxes.AllAnswered());
        EXPECT_EQ(boxes.Texts(), std::vector<std::string>{"Would you like to save the change?"});
    }
    EXPECT_EQ(tree->currentItem(), chosen);
    EXPECT_EQ(tree->selectedItems(), QList<QTreeWidgetItem*>{chosen});
    EXPECT_FALSE(folder->isSelected());
    EXPECT_EQ(title->NameEdit()->text(), "AlphaX");
    QDir().mkpath(QStringLiteral(MORVEK_ARTIFACTS));
    window->grab().save(QStringLiteral(MORVEK_ARTIFACTS "/cancel-at-a-folder-click.png"));
}

TEST_F(EditorFollowsTheFileTest, AfterAClickOnAFolderNoPaneTakesEditsForTheTreeThatWasShown)
{
    auto* resource = window->findChild<app::ResourceEdit*>();
    ASSERT_NE(resource, nullptr);
    enum class Folder { Group, Category, Root };
    const std::pair<Folder, const char*> folders[] = {
        {Folder::Group, "its group"}, {Folder::Category, "its category"}, {Folder::Root, "the root"}};
    for (const auto& [folder, what] : folders) {
        SCOPED_TRACE(what);
        OpenOurs();
        Click(0);
        ASSERT_EQ(title->NameEdit()->text(), "Alpha");
        const Bytes before = testsupport::ReadWholeFile(path);
        QTreeWidgetItem* node = folder == Folder::Root       ? Root()
                                : folder == Folder::Category ? GroupNode(kGroup)->parent()
                                                             : GroupNode(kGroup);
        ASSERT_NE(node, nullptr);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, tree->visualItemRect(node).center());
        testsupport::Settle();
        WaitForTask();
        ASSERT_EQ(tree->currentItem(), node);

        EXPECT_EQ(title->NameEdit()->text(), "");
        EXPECT_NE(resource->InstanceEdit()->text(), "0x00001001");
        for (QLineEdit* field : {title->NameEdit(), resource->GroupEdit(), resource->InstanceEdit()}) {
            EXPECT_TRUE(field->isReadOnly()) << field->objectName().toStdString();
            QTest::mouseClick(field, Qt::LeftButton);
            QTest::keyClick(field, Qt::Key_End);
            QTest::keyClicks(field, QStringLiteral("9"));
            QTest::keyClick(field, Qt::Key_Return);
            testsupport::Settle();
        }
        EXPECT_FALSE(window->CurrentItem().IsDirty());
        Keys("Ctrl+S");
        EXPECT_TRUE(port.Boxes().empty());
        EXPECT_EQ(testsupport::ReadWholeFile(path), before);

        ListType(kGroup, kBHAV);
        Click(0);
        EXPECT_EQ(title->NameEdit()->text(), "Alpha");
        EXPECT_EQ(resource->InstanceEdit()->text(), "0x00001001");
        EXPECT_FALSE(title->NameEdit()->isReadOnly());
    }
    QDir().mkpath(QStringLiteral(MORVEK_ARTIFACTS));
    EXPECT_TRUE(window->grab().save(QStringLiteral(MORVEK_ARTIFACTS "/editor-after-a-folder-click.png")));
}

// The questions about a change of a tree in the trash can, as the window runs them: real boxes,
// each with its own event loop, answered with a click on "No". The leave question keeps the
// change, Empty Trash asked first keeps both, and after Restore Ctrl+S writes the change.
TEST_F(EditorFollowsTheFileTest, TheTrashCanQuestionsAnsweredNoInRealBoxesKeepTheChangeForRestore)
{
    const auto scripted = platform::SetUserInteraction(std::make_shared<platform::QtUserInteraction>());
    struct Back {
        std::shared_ptr<platform::UserInteraction> port;
        ~Back() { platform::SetUserInteraction(port); }
    } back{scripted};
    std::vector<std::string> asked;
    auto no = [&asked](QDialog& dialog) {
        auto* box = qobject_cast<QMessageBox*>(&dialog);
        ASSERT_NE(box, nullptr);
        asked.push_back(box->text().toStdString());
        if (QAbstractButton* button = box->button(QMessageBox::No))
            button->click();
        else
            box->reject();
    };

    Keys("Ctrl+Shift+D");
    TypeIntoName(QStringLiteral("Q"));
    const Bytes deleted = testsupport::ReadWholeFile(path);
    testsupport::ModalScript user;
    user.Answer({no});
    Click(1);
    EXPECT_TRUE(user.Done());
    EXPECT_EQ(window->CurrentItem().GetInstance(), kAlpha);
    EXPECT_EQ(title->NameEdit()->text(), "AlphaQ");

    user.Answer({no});
    Keys("Ctrl+Shift+E");
    EXPECT_TRUE(user.Done());
    EXPECT_EQ(list->Model().rowCount(), 3) << "nothing was emptied";
    EXPECT_EQ(testsupport::ReadWholeFile(path), deleted);
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0], "The item is in the trash can, so its change cannot be saved.\r\n\r\nDrop the change? No keeps "
                        "it: restore the item (Item \"Restore\") to save it.");
    EXPECT_EQ(asked[1], "The item shown is in the trash can, with a change that was not saved: emptying the trash "
                        "can drops that change.\r\n\r\nEmpty the trash can? No keeps both: restore the item (Item "
                        "\"Restore\") to save its change.");

    Keys("Ctrl+Shift+R");
    Keys("Ctrl+S");
    EXPECT_FALSE(window->CurrentItem().IsDirty());
    const PackageView saved(path);
    ASSERT_EQ(saved.entries.size(), 4u);
    EXPECT_EQ(saved.entries.back().instance, kAlpha);
    EXPECT_EQ(saved.Stored(3), Alpha("AlphaQ"));
    EXPECT_EQ(StoredByKey(saved).at({kBHAV, kBravo}), Bravo());
}

// Another program rewrote the package while it was open here: it appended a tree of the group
// shown and gave Charlie a new instance. The user edits Alpha and saves: the save keeps their
// changes, and the list then shows the file as it is: their tree has a row, Charlie's row shows
// its new key, and every row stands where its entry is.
TEST_F(EditorFollowsTheFileTest, AfterASaveTheListShowsTreesAnotherProgramAddedAndReKeyed)
{
    constexpr std::uint32_t kTheirs = 0x1004, kRekeyed = 0x1103;
    std::filesystem::remove(path);
    ASSERT_TRUE(PackageBuilder()
                    .IndexMinorVersion(2)
                    .Add(kBHAV, kGroup, kAlpha, Alpha())
                    .Add(kBHAV, kGroup, kBravo, Bravo())
                    .Add(kBHAV, kGroup, kRekeyed, Charlie())
                    .Add(kSTR, kGroup, 0x80, Labels())
                    .Add(kBHAV, kGroup, kTheirs, Tree("Theirs", 4))
                    .WriteTo(path));
    TypeIntoName(QStringLiteral("X"));
    Keys("Ctrl+S");
    EXPECT_TRUE(port.Boxes().empty());
    auto stored = StoredByKey(PackageView(path));
    EXPECT_EQ(stored[std::make_pair(kBHAV, kAlpha)], Alpha("AlphaX"));
    EXPECT_EQ(stored[std::make_pair(kBHAV, kTheirs)], Tree("Theirs", 4));
    EXPECT_EQ(stored[std::make_pair(kBHAV, kRekeyed)], Charlie());
    ASSERT_EQ(list->Model().rowCount(), 4);
    EXPECT_EQ(Cell(2, 3), Hex(kRekeyed));
    EXPECT_EQ(Cell(3, 0), "Theirs");
    EXPECT_EQ(Cell(3, 3), Hex(kTheirs));
    ExpectRowsDrawnAsTheFileHoldsThem("after the save");
    EXPECT_EQ(Selected(), (std::vector<int>{0})) << "the selection stays on the tree saved";
    window->grab().save(QStringLiteral(MORVEK_ARTIFACTS "/RowsOfTheirTrees.png"));
}

// Delete, then another program writes its own Bravo, then Restore: the restore is refused in a
// real box rather than appending a second Bravo beside theirs; the file stays theirs.
TEST_F(EditorFollowsTheFileTest, ARestoreBesideATreeAnotherProgramPutBackIsRefusedInARealBox)
{
    Click(1);
    Keys("Ctrl+Shift+D");
    ASSERT_TRUE(DrawnDeleted(1));
    const PackageView ours(path);
    PackageBuilder theirs;
    theirs.IndexMinorVersion(2);
    for (const auto& e : ours.entries)
        theirs.Add(e.type, e.group, e.instance, ours.Stored(e));
    theirs.Add(kBHAV, kGroup, kBravo, Bravo("Theirs"));
    ASSERT_TRUE(theirs.WriteTo(path));
    const Bytes their = testsupport::ReadWholeFile(path);
    {
        RealBoxes boxes;
        boxes.Click(QMessageBox::Ok);
        Keys("Ctrl+Shift+R");
        QTest::qWait(50);
        testsupport::Settle();
        EXPECT_TRUE(boxes.AllAnswered());
        EXPECT_EQ(boxes.Texts(), std::vector<std::string>{kRefused});
    }
    EXPECT_EQ(testsupport::ReadWholeFile(path), their);
    EXPECT_TRUE(DrawnDeleted(1)) << "ours stays in the trash can, to be restored once theirs is gone";
}

// Another program made Charlie longer. A Delete of Charlie is refused in a real box, and its row
// is read again: it shows their size, and choosing it says on the status line that the tree is
// shown as the file now holds it. Deleted again and restored, it is theirs that comes back, and
// the restore says so.
TEST_F(EditorFollowsTheFileTest, ATreeAnotherProgramChangedIsShownDeletedAndRestoredAsTheFileHoldsIt)
{
    const Bytes longer = Tree("Longer", 5);
    std::filesystem::remove(path);
    ASSERT_TRUE(PackageBuilder()
                    .IndexMinorVersion(2)
                    .Add(kBHAV, kGroup, kAlpha, Alpha())
                    .Add(kBHAV, kGroup, kBravo, Bravo())
                    .Add(kBHAV, kGroup, kCharlie, longer)
                    .Add(kSTR, kGroup, 0x80, Labels())
                    .WriteTo(path));
    Click(2);
    {
        RealBoxes boxes;
        boxes.Click(QMessageBox::Ok);
        Keys("Ctrl+Shift+D");
        QTest::qWait(50);
        testsupport::Settle();
        EXPECT_EQ(boxes.Texts(), std::vector<std::string>{kRefused});
    }
    ExpectRowsDrawnAsTheFileHoldsThem("after the refused delete");
    EXPECT_EQ(Cell(2, 5), Hex(static_cast<std::uint32_t>(longer.size())));
    Click(0);
    Click(2);
    EXPECT_EQ(window->PaneText(0).toStdString(),
              "Another program has changed this item in " + path +
                  " since it was shown: it is shown as the file holds it now.");
    EXPECT_EQ(title->NameEdit()->text(), "Longer");

    Keys("Ctrl+Shift+D");
    EXPECT_TRUE(DrawnDeleted(2));
    Keys("Ctrl+Shift+R");
    EXPECT_FALSE(DrawnDeleted(2));
    EXPECT_EQ(StoredByKey(PackageView(path))[std::make_pair(kBHAV, kCharlie)], longer);
    ExpectRowsDrawnAsTheFileHoldsThem("after the restore");
    EXPECT_EQ(title->NameEdit()->text(), "Longer");
    EXPECT_TRUE(port.Boxes().empty()) << "chosen once, the change is no news to the restore";
}

// A row another program changed, copied without being chosen first: the copy holds their bytes,
// and the user is told so.
TEST_F(EditorFollowsTheFileTest, ACopyOfATreeAnotherProgramChangedSaysItHoldsTheirBytes)
{
    const PackageView ours(path);
    const auto charlie = std::find_if(ours.entries.begin(), ours.entries.end(),
                                      [](const auto& e) { return e.instance == kCharlie; });
    ASSERT_NE(charlie, ours.entries.end());
    const Bytes theirs = Charlie("Theirs!");
    ASSERT_EQ(theirs.size(), charlie->size);
    const Bytes file = WithStored(ours, *charlie, theirs);
    {
        std::ofstream out(path, std::ios::binary | std::ios::in | std::ios::out);
        out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
    }
    Click(2);
    window->FindCommand(app::MainWindow::FRAME_EDITOR, app::cmd::ITEM_INSERT_COPY)->trigger();
    testsupport::Settle();
    WaitForTask();
    ASSERT_EQ(port.Boxes().size(), 1u);
    EXPECT_EQ(port.Boxes()[0].text, "Another program had changed 1 of the copied items in " + path +
                                         " since they were shown: the copies hold them as the file held them.");
    auto stored = StoredByKey(PackageView(path));
    EXPECT_EQ(stored[std::make_pair(kBHAV, kCharlie + 1)], theirs);
    EXPECT_EQ(stored[std::make_pair(kBHAV, kCharlie)], theirs);
}

} // namespace
