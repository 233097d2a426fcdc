// Typing a record box holds, not applied yet, is a change of the shown item as its own edit is.
// It was made on the bytes the window read: when another program rewrites those bytes and a
// write of the window then reads the file again, the typing keeps the bytes it was made on, and
// its save is asked about as any edit over their change is. Every command that would let it go
// asks first: emptying the trash can it is in, leaving it while its item is in the trash can,
// Save As (before the copy, so that Yes writes it into the file copied).
#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QTest>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "app/CommandIds.h"
#include "platform/MessageBox.h"
#include "tests/gui/editors/RecordListFixture.h"
#include "tests/gui/RealBoxes.h"
#include "tests/resources/DecoderTestSupport.h"
#include "tests/support/PackageBuilder.h"
#include "tests/support/PackageView.h"
#include "tests/support/ScriptedInteraction.h"
#include "tests/support/TestBytes.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using decodertest::MakeStr;
using testsupport::Settle;

constexpr std::uint32_t kSTR = 0x53545223, kGroup = 0x7F00E001;

Bytes Strings(const std::string& first)
{
    return MakeStr(0xFFFD, {{1, first, ""}, {1, "Second", ""}}, "Texts");
}

testsupport::PackageBuilder Package(const std::string& first)
{
    return testsupport::PackageBuilder()
        .IndexMinorVersion(2)
        .Add(kSTR, kGroup, 0x80, Strings(first))
        .Add(kSTR, kGroup, 0x81, MakeStr(0xFFFD, {{1, "Other", ""}}, "Other"));
}

class PaneTypingTest : public testsupport::RecordListTest {
protected:
    // The package opened, the first string set shown, and text typed into its first record's box.
    void TypeIntoTheFirstRecord(const std::string& path)
    {
        ASSERT_TRUE(Package("Mine!").WriteTo(path));
        Load(path);
        ShowListedItem(kGroup, kSTR, 0x80);
        ClickCell(0, 1);
        auto* text = editor->findChild<QPlainTextEdit*>(QStringLiteral("CellText"));
        ASSERT_NE(text, nullptr);
        QTest::mouseClick(text->viewport(), Qt::LeftButton);
        QTest::keyClick(text, Qt::Key_End, Qt::ControlModifier);
        QTest::keyClicks(text, QStringLiteral("QQQ"));
        Settle();
        ASSERT_TRUE(editor->HasPendingChange());
    }
    void Run(int command)
    {
        window->RunCommand(command);
        Settle();
        WaitForTask();
    }
    // The first string set of the file, as stored.
    static Bytes StoredStrings(const std::string& path)
    {
        const testsupport::PackageView view(path);
        for (const auto& e : view.entries)
            if (e.type == kSTR && e.instance == 0x80)
                return view.Stored(e);
        return {};
    }
};

const std::string kTrashedQuestion = "The item is in the trash can, so its change cannot be saved.\r\n\r\nDrop the "
                                     "change? No keeps it: restore the item (Item \"Restore\") to save it.";

TEST_F(PaneTypingTest, TypingNotAppliedIsNotSavedOverAnotherProgramsRewriteUnasked)
{
    const std::string path = Path("strings.package");
    TypeIntoTheFirstRecord(path);
    app::EditBoxView* box = editor;

    // Another program rewrites the string in place: the same size, the same places.
    const Bytes theirs = testsupport::ReadWholeFile(path);
    Bytes rewritten = theirs;
    const Bytes mine = Strings("Mine!"), their = Strings("THEIR");
    const auto at = std::search(rewritten.begin(), rewritten.end(), mine.begin(), mine.end());
    ASSERT_NE(at, rewritten.end());
    std::copy(their.begin(), their.end(), at);
    {
        std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
        file.write(reinterpret_cast<const char*>(rewritten.data()), static_cast<std::streamsize>(rewritten.size()));
    }

    // A write of the window reads the file again: Insert Copy of the shown row. Its own notice
    // is answered OK; a question about the typing, had one come, is closed (Cancel).
    testsupport::RealBoxes boxes(QStringLiteral("PaneTypingKeepsItsBasis"));
    boxes.Click(QMessageBox::Ok);
    window->RunCommand(app::cmd::ITEM_INSERT_COPY);
    Settle();
    WaitForTask();
    EXPECT_TRUE(box->HasPendingChange()) << "the typing was dropped";

    // Save: the typing was made on bytes another program has since rewritten; No keeps theirs.
    const std::size_t before = boxes.Texts().size();
    boxes.Click(QMessageBox::No);
    QApplication::setActiveWindow(window.get());
    QTest::keySequence(window.get(), QKeySequence(QStringLiteral("Ctrl+S")));
    Settle();
    WaitForTask();
    ASSERT_GT(boxes.Texts().size(), before) << "saved over their bytes unasked";
    EXPECT_EQ(boxes.Texts().back(), "Another program has changed this item in " + path +
                                        " since it was read.\r\n\r\nWrite your change over theirs? No keeps your "
                                        "change, not saved.");
    const testsupport::PackageView view(path);
    const auto entry = std::find_if(view.entries.begin(), view.entries.end(),
                                      [](const auto& e) { return e.type == kSTR && e.instance == 0x80; });
    ASSERT_NE(entry, view.entries.end());
    EXPECT_EQ(view.Stored(*entry), their);
}

// Empty Trashcan with the shown item's typing in the trash can: asked as its own edit is; No
// keeps the typing and the trash can, Yes empties it.
TEST_F(PaneTypingTest, TheTrashCanIsEmptiedOverTheShownItemsTypingOnlyWhenTheUserSaysSo)
{
    const std::string path = Path("strings.package");
    TypeIntoTheFirstRecord(path);
    testsupport::ScriptedInteraction port;
    Run(app::cmd::ITEM_DELETE);
    ASSERT_TRUE(window->CurrentItem().IsTrashed());
    ASSERT_TRUE(editor->HasPendingChange());

    port.AnswerBox(platform::IDNO);
    Run(app::cmd::ITEM_EMPTY_TRASH);
    ASSERT_EQ(port.Boxes().size(), 1u) << "emptied unasked";
    EXPECT_EQ(port.Boxes().back().text,
              "The item shown is in the trash can, with a change that was not saved: emptying the trash can drops "
              "that change.\r\n\r\nEmpty the trash can? No keeps both: restore the item (Item \"Restore\") to save "
              "its change.");
    EXPECT_TRUE(editor->HasPendingChange());
    EXPECT_TRUE(window->CurrentItem().IsTrashed());

    port.AnswerBox(platform::IDYES);
    Run(app::cmd::ITEM_EMPTY_TRASH);
    EXPECT_FALSE(window->CurrentItem().HasData());
    EXPECT_FALSE(editor->HasPendingChange());
}

// Another row chosen while the shown item's typing is in the trash can: the question says it
// cannot be saved there, and Yes drops it and goes on to the row chosen.
TEST_F(PaneTypingTest, YesForTypingOfAnItemInTheTrashCanDropsItAndGoesOn)
{
    const std::string path = Path("strings.package");
    TypeIntoTheFirstRecord(path);
    testsupport::ScriptedInteraction port;
    Run(app::cmd::ITEM_DELETE);
    const Bytes stored = testsupport::ReadWholeFile(path);
    port.AnswerBox(platform::IDYES);
    ShowListedItem(kGroup, kSTR, 0x81);
    ASSERT_EQ(port.Boxes().size(), 1u);
    EXPECT_EQ(port.Boxes().back().text, kTrashedQuestion);
    EXPECT_EQ(window->CurrentItem().GetInstance(), 0x81u);
    EXPECT_FALSE(editor->HasPendingChange());
    EXPECT_EQ(testsupport::ReadWholeFile(path), stored);
}

// Save As with typing not written: asked once the path is chosen and before the copy, so that
// Yes writes it into the package and the copy the window then shows holds it too.
TEST_F(PaneTypingTest, SaveAsAsksBeforeTheCopySoThatTheCopyShownHoldsTheChange)
{
    const std::string path = Path("strings.package");
    const std::string copy = Path("copy.package");
    TypeIntoTheFirstRecord(path);
    testsupport::ScriptedInteraction port;
    port.AnswerFile(copy);
    port.AnswerBox(platform::IDYES);
    Run(app::cmd::FILE_SAVE_AS);
    Settle();
    WaitForTask();
    ASSERT_GE(port.Boxes().size(), 1u);
    EXPECT_EQ(port.Boxes().front().text, "Would you like to save the change?");
    const Bytes written = StoredStrings(path);
    EXPECT_NE(std::search(written.begin(), written.end(), std::begin("Mine!QQQ"), std::end("Mine!QQQ") - 1),
              written.end())
        << "the typing is not in the package";
    EXPECT_EQ(StoredStrings(copy), written) << "the copy does not hold the change";
    EXPECT_EQ(window->Package().GetPath(), copy);
}

} // namespace
