// The raw operand editor: the line of hexadecimal pairs read into operand bytes (a table of
// lines with the exact bytes they give), the dialog's OK, Cancel and refusal of a line longer
// than the 16 operand bytes, and the editor run from the instruction editor's "...", where
// OK rewrites the instruction's operands in the item and Cancel leaves it alone; beside it the
// operand dialogs that "Wiz" opens by the instruction's opcode, on the same real tree.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <cstdint>
#include <string>
#include <vector>

#include "app/bhav/ItemEdit.h"
#include "app/bhav/wizards/InstallOperandWizards.h"
#include "app/bhav/wizards/OperandWizards.h"
#include "app/bhav/wizards/Wizard1C.h"
#include "app/bhav/wizards/Wizard79.h"
#include "app/bhav/wizards/WizardEditLine.h"
#include "core/util/CUtilFormat.h"
#include "platform/MessageBox.h"
#include "platform/WindowIds.h"
#include "platform/WindowMessages.h"
#include "platform/WindowRegistry.h"
#include "tests/gui/MainWindowFixture.h"
#include "tests/gui/bhav/ModalScript.h"
#include "tests/support/RecordingTarget.h"
#include "tests/support/SampleTrees.h"
#include "tests/support/ScriptedInteraction.h"

namespace {

using app::OperandBytes;
using Bytes = std::vector<std::uint8_t>;

// Byte i holds 0xA0 + i, so no two bytes are alike and none is 0. A byte that was moved, cleared
// or wrongly overwritten shows at once, and its value tells its position.
constexpr OperandBytes kStart = {0xA0, 0xA1, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6, 0xA7,
                                 0xA8, 0xA9, 0xAA, 0xAB, 0xAC, 0xAD, 0xAE, 0xAF};

// Reads each line twice, once by ReadOperandLine into a list of any length and once by
// WriteOperandLine over a full set of operands, and checks that both agree on the bytes.
TEST(OperandLine, PairsAreReadFromTheStartAndOnlyTheBytesTheLineHoldsAreWritten)
{
    struct Case {
        const char* line;
        Bytes read;
    };
    // An empty line still gives one byte, 0, so writing it clears byte 0. An odd last digit is a
    // byte of its own: "123" gives 12 03. A pair is read up to its first character that is no
    // digit, so "1g" gives 01, and a pair with none gives 0 but keeps its place, as in "zz11". A
    // sign counts as well: "-1" is cut to the byte 0xFF. The last row has 33 digits, hence 17
    // bytes, one more than fits.
    const std::vector<Case> cases = {
        {"", {0x00}},
        {"7", {0x07}},
        {"123", {0x12, 0x03}},
        {"0x120x34", {0x12, 0x34}},
        {"0X120X34", {0x12, 0x34}},
        {"12 34", {0x12, 0x03, 0x04}}, // the pieces "12", " 3", "4": blanks shift the pairing
        {"zz11", {0x00, 0x11}},
        {"1g", {0x01}},
        {"g1", {0x00}},
        {"-1", {0xFF}},
        {"abCD", {0xAB, 0xCD}},
        {"x7x", {0x07}},
        {"0A00000A000000000000000000000000", {0x0A, 0, 0, 0x0A, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"000102030405060708090A0B0C0D", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}},
        {"00112233445566778899AABBCCDDEEFF0", {0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x99, 0xAA,
                                               0xBB, 0xCC, 0xDD, 0xEE, 0xFF, 0x00}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(app::ReadOperandLine(c.line), c.read);
        // Started afresh for each line, so that the bytes behind a short line can be compared with
        // their known start values.
        OperandBytes operands = kStart;
        // The limit is on the bytes read, not on the characters: "0x120x34" has eight characters
        // but fills two bytes.
        const bool fits = c.read.size() <= 16;
        EXPECT_EQ(app::WriteOperandLine(c.line, operands), fits);
        OperandBytes expected = kStart;
        // A refused line leaves expected at kStart. Copying its 17 bytes would also run past the
        // end of the 16.
        if (fits)
            std::copy(c.read.begin(), c.read.end(), expected.begin());
        EXPECT_EQ(operands, expected) << "the bytes after the line's are kept; a refused line writes none";
    }
}

// Fixture for the editor run by itself, without a main window. Each test gets a fresh port, which
// records the message boxes shown, and a fresh script, which acts on the dialogs while they are
// open.
class RawOperandEditorTest : public testsupport::GuiProfileTest {
protected:
    testsupport::ScriptedInteraction port;
    testsupport::ModalScript script;
};

// Casts to a reference, so a dialog of another class throws std::bad_cast here instead of yielding
// a null pointer that is used later.
app::WizardEditLine& Editor(QDialog& dialog)
{
    return dynamic_cast<app::WizardEditLine&>(dialog);
}

// Three runs of the dialog share one buffer, so each starts from what the run before left in it:
// OK, then Cancel, then a refusal followed by a corrected line.
TEST_F(RawOperandEditorTest, OkWritesTheLineCancelNothingAndALineTooLongStaysOpen)
{
    // The request carries the title and the text to show; the buffer that OK writes to is passed
    // separately.
    const app::RawOperandRequest request{"Wizard: Edit Operands", "A0A1A2A3A4A5A6A7A8A9AAABACADAEAF"};
    OperandBytes operands = kStart;

    // Shown as given; the edit takes capitals; OK writes the four bytes and keeps the rest.
    script.Answer({[](QDialog& dialog) {
        auto& editor = Editor(dialog);
        EXPECT_EQ(editor.windowTitle(), "Wizard: Edit Operands");
        EXPECT_EQ(editor.Edit()->text(), "A0A1A2A3A4A5A6A7A8A9AAABACADAEAF");
        // insert replaces the selection, much as typing over it would. The text goes in with small
        // letters so that the next check can see the edit turn them into capitals.
        editor.Edit()->selectAll();
        editor.Edit()->insert(QStringLiteral("0a00000a"));
        EXPECT_EQ(editor.Edit()->text(), "0A00000A");
        testsupport::ModalScript::Save(editor, "wizard-edit-line.png");
        editor.accept();
    }});
    // The script has to be set before this call, because the call returns when the dialog has
    // closed.
    EXPECT_TRUE(app::RunWizardEditLine(request, operands));
    // Four pairs were entered, so bytes 0 to 3 become 0A 00 00 0A and bytes 4 to 15 keep A4 to AF.
    OperandBytes expected = kStart;
    expected[0] = 0x0A;
    expected[1] = expected[2] = 0x00;
    expected[3] = 0x0A;
    EXPECT_EQ(operands, expected);

    // Cancel after a change of the text: nothing written.
    script.Answer({[](QDialog& dialog) {
        Editor(dialog).Edit()->setText(QStringLiteral("FFFF"));
        dialog.reject();
    }});
    EXPECT_FALSE(app::RunWizardEditLine(request, operands));
    // Compared with the result of the first run, not with kStart, since that is what the buffer
    // held when the dialog opened.
    EXPECT_EQ(operands, expected);

    // 17 bytes: told, nothing written, the dialog stays open for the user to shorten the line.
    script.Answer({[](QDialog& dialog) {
                       // 34 digits make 17 pairs, one byte too many. After the refusal the text is
                       // selected, so the user can type over it at once.
                       Editor(dialog).Edit()->setText(QString(34, QLatin1Char('1')));
                       Editor(dialog).accept();
                       EXPECT_TRUE(dialog.isVisible());
                       EXPECT_TRUE(Editor(dialog).Edit()->hasSelectedText());
                   },
                   [](QDialog& dialog) {
                       // 32 digits make exactly 16 bytes, the longest line that is accepted. This
                       // step works on the dialog the first step left open, so a single run uses
                       // up both.
                       Editor(dialog).Edit()->setText(QString(32, QLatin1Char('2')));
                       Editor(dialog).accept();
                   }},
                  true);
    EXPECT_TRUE(app::RunWizardEditLine(request, operands));
    EXPECT_TRUE(script.Done());
    const std::vector<testsupport::ShownBox> told = {
        {"Entered value is out of range", platform::MB_OK | platform::MB_ICONERROR}};
    // The whole list is compared, so the refusal must have shown exactly one box, and the OK and
    // Cancel runs before it none.
    EXPECT_EQ(port.Boxes(), told);
    OperandBytes twos;
    twos.fill(0x22);
    EXPECT_EQ(operands, twos);
}

// The editor as the instruction editor's "..." runs it, on a tree of a package built here.
class OperandEditorsInTheItemEditorTest : public testsupport::MainWindowTest {
protected:
    // The four ASCII letters B, H, A, V, high byte first.
    static constexpr std::uint32_t kBHAV = 0x42484156;
    // Comes to 106. Instruction 1 starts at 76 + 23 = 99 with its opcode, and its operands start 7
    // bytes later. With 16 operand bytes that fills the 23 bytes of an instruction, and the last
    // operand byte is at 121.
    static constexpr std::size_t kOperands = 76 + 23 + 7; // instruction 1's operands in the item

    // Brings the window to the state the tests start from: the package loaded, tree 0x1000 current
    // and its instruction 1 selected. A failed ASSERT in here skips the test's body, but TearDown
    // still runs.
    void SetUp() override
    {
        MainWindowTest::SetUp();
        editor = window->findChild<app::ItemEdit*>();
        ASSERT_NE(editor, nullptr);
        // Registered before the node is selected, so that messages sent to the plugin form's id
        // have a receiver.
        CUtil::RegisterWnd(platform::IDW_PLUGIN_BHAV_FORM, grid);
        app::InstallOperandWizards();
        window->resize(1400, 900);
        window->show();
        LoadBuilt("objects.package", testsupport::ObjectTreesPackage());
        ListType(0xFFFFFFFF, kBHAV);
        // Finds the tree by its instance, so the test does not depend on the order of the rows in
        // the list.
        for (int row = 0; row < window->Package().GetRowCount(); ++row)
            if (window->Package().GetItemAt(row)->GetInstance() == 0x1000)
                SelectRow(row);
        Settle();
        // The offsets above are meant for this tree. Going on with another item would compare the
        // wrong bytes.
        ASSERT_EQ(window->CurrentItem().GetInstance(), 0x1000u);
        // Selects instruction 1 by the message for choosing a node; the index travels in lParam,
        // packed by PackIndex.
        CUtil::SendMessageToWnd(CUtil::GetWnd(platform::IDW_ITEM_EDIT), platform::UWM_BHAV_SELECT_NODE, 0,
                                platform::PackIndex(1).lParam);
        Settle();
    }
    // The wizards and the raw editor are set through free functions, not on the window, so they
    // would outlast this test unless cleared here.
    void TearDown() override
    {
        for (std::size_t id = 0; id < app::kOperandWizardCount; ++id)
            app::SetOperandWizard(static_cast<app::OperandWizardId>(id), {});
        app::SetRawOperandEditor({});
        // The window can be missing when SetUp stopped early. It is hidden before the base class
        // takes it down.
        if (window)
            window->hide();
        MainWindowTest::TearDown();
    }
    // Handling an event can post further ones, so the queue is worked through several times. The
    // fixed count keeps the wait bounded.
    static void Settle()
    {
        for (int i = 0; i < 4; ++i)
            QCoreApplication::processEvents();
    }
    // Returns a copy, so a result kept before an edit can be compared with the item after it.
    Bytes Item() { return {window->CurrentItem().GetData().begin(), window->CurrentItem().GetData().end()}; }
    void ClickEditOperands() { Click(app::ItemEdit::IDC_EDIT_OPERANDS); }
    // When the button opens a modal dialog, click returns after that dialog has closed, so the
    // script's answers must be set beforehand.
    void Click(int button)
    {
        editor->Button(button)->click();
        Settle();
    }
    // Sends real keystrokes, because Qt emits textEdited for the user's typing but not for
    // setText. Selecting everything first makes the new opcode replace the old one.
    void TypeOpcode(const char* opcode)
    {
        QLineEdit* edit = editor->Edit(app::ItemEdit::IDC_OPCODE);
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, QString::fromLatin1(opcode));
        Settle();
    }

    testsupport::ScriptedInteraction port;
    testsupport::ModalScript script;
    std::shared_ptr<testsupport::RecordingTarget> grid = std::make_shared<testsupport::RecordingTarget>();
    // Found among the window's children in SetUp and not owned here.
    app::ItemEdit* editor = nullptr;
};

TEST_F(OperandEditorsInTheItemEditorTest, OkReplacesTheOperandsInTheItemAndCancelOrARefusalChangesNothing)
{
    const Bytes original = Item();
    // Guards the reads and writes below, which reach up to kOperands + 15.
    ASSERT_GE(original.size(), kOperands + 16);
    std::string shown;
    // Builds the text the dialog should open with: two capital hexadecimal digits per byte without
    // separators. The byte is widened to unsigned to match %X.
    for (std::size_t i = 0; i < 16; ++i)
        shown += CUtil::FormatText("%02X", unsigned{original[kOperands + i]});

    // Cancel, and a line of 17 bytes refused and then cancelled: the item as it was.
    script.Answer({[&](QDialog& dialog) {
                       EXPECT_EQ(dialog.windowTitle(), "Wizard: Edit Operands");
                       EXPECT_EQ(Editor(dialog).Edit()->text().toStdString(), shown);
                       Editor(dialog).Edit()->setText(QStringLiteral("FFFF"));
                       dialog.reject();
                   },
                   [](QDialog& dialog) {
                       Editor(dialog).Edit()->setText(QString(34, QLatin1Char('7')));
                       Editor(dialog).accept();
                       EXPECT_TRUE(dialog.isVisible()) << "refused, and still open";
                       dialog.reject();
                   }});
    // Two clicks open the dialog twice, and each run takes one of the two answers above.
    ClickEditOperands();
    ClickEditOperands();
    EXPECT_TRUE(script.Done());
    EXPECT_EQ(Item(), original);
    // Equal bytes alone would not show a needless write; the item must not count as changed
    // either.
    EXPECT_FALSE(window->CurrentItem().IsDirty());
    // An ASSERT, because the next line reads the first box.
    ASSERT_EQ(port.Boxes().size(), 1u);
    EXPECT_EQ(port.Boxes()[0].text, "Entered value is out of range");

    // OK: all 16 operand bytes of the instruction replaced, in the item and in the fields.
    script.Answer({[](QDialog& dialog) {
        Editor(dialog).Edit()->setText(QStringLiteral("0102030405060708090A0B0C0D0E0F10"));
        Editor(dialog).accept();
    }});
    ClickEditOperands();
    EXPECT_TRUE(script.Done());
    Bytes expected = original;
    // The line typed above holds the values 1 to 16, so operand i becomes i + 1.
    for (std::size_t i = 0; i < 16; ++i)
        expected[kOperands + i] = static_cast<std::uint8_t>(i + 1);
    EXPECT_EQ(Item(), expected);
    EXPECT_TRUE(window->CurrentItem().IsDirty());
    // The last operand is 16, shown as "10" in hexadecimal, so the fields follow the item after
    // OK.
    EXPECT_EQ(editor->Edit(app::ItemEdit::OperandControls()[15])->text(), "10");

    // A short line: only its bytes change.
    script.Answer({[](QDialog& dialog) {
        Editor(dialog).Edit()->setText(QStringLiteral("0xAA0xBB"));
        Editor(dialog).accept();
    }});
    ClickEditOperands();
    // Builds on the result of the full line: bytes 0 and 1 change to AA BB, and bytes 2 to 15 keep
    // 03 to 10.
    expected[kOperands] = 0xAA;
    expected[kOperands + 1] = 0xBB;
    EXPECT_EQ(Item(), expected);
}

// The operand dialogs from "Wiz", by the instruction's opcode: OK replaces all 16 operand bytes
// of the instruction in the item with the dialog's, whatever they were.
TEST_F(OperandEditorsInTheItemEditorTest, WizOpensTheDialogOfTheOpcodeAndOkReplacesTheOperandsInTheItem)
{
    // The opcode is the first thing in instruction 1 and takes two bytes, low byte first: 001C is
    // stored as 1C 00.
    constexpr std::size_t kOpcode = 76 + 23;
    // Carried through the whole test and changed step by step, so each comparison also covers the
    // rest of the item.
    Bytes expected = Item();

    TypeOpcode("001C");
    expected[kOpcode] = 0x1C;
    expected[kOpcode + 1] = 0x00;
    // Typing the opcode must already have changed the item, and nothing but the opcode, before the
    // wizard is opened by it.
    ASSERT_EQ(Item(), expected);
    script.Answer({[](QDialog& dialog) {
        auto& runTree = dynamic_cast<app::Wizard1C&>(dialog);
        EXPECT_EQ(runTree.windowTitle(), "Wizard: 0x1C (Run Tree by Name)");
        // Private scope, the push choice for the stack, and string index 4. The parameter choice
        // stays at its default.
        runTree.ScopeRadios().Button(2)->click();
        runTree.StackRadios().Button(2)->click();
        runTree.StringIndexEdit()->setText(QStringLiteral("4"));
        runTree.OkButton()->click();
    }});
    Click(app::ItemEdit::IDC_OPERAND_WIZARD);
    EXPECT_TRUE(script.Done());
    // Byte 2 is 0x20 for parameters from the current tree, with no bit for private scope. Byte 4
    // is the index plus one, 4 + 1 = 5, and byte 5 is the stack choice, 2.
    const app::OperandBytes runTree = {0, 0, 0x20, 0, 0x05, 0x02};
    std::copy(runTree.begin(), runTree.end(), expected.begin() + kOperands);
    EXPECT_EQ(Item(), expected);

    TypeOpcode("0079");
    // The high byte of the opcode is still 0 from the step before, so just the low one changes.
    expected[kOpcode] = 0x79;
    script.Answer({[](QDialog& dialog) {
        auto& outfit = dynamic_cast<app::Wizard79&>(dialog);
        EXPECT_EQ(outfit.windowTitle(), "Wizard: 0x79 (Change Outfit)");
        outfit.OkButton()->click();
    }});
    Click(app::ItemEdit::IDC_OPERAND_WIZARD);
    EXPECT_TRUE(script.Done());
    // The dialog's defaults: 0x10 for rebuild and 0x0A for the sim's owner. The 0x20, 0x05 and
    // 0x02 left by the previous dialog must turn to 0, which shows that all 16 bytes are replaced
    // and not merged.
    const app::OperandBytes rebuild = {0x10, 0, 0, 0, 0, 0, 0, 0, 0, 0x0A};
    std::copy(rebuild.begin(), rebuild.end(), expected.begin() + kOperands);
    EXPECT_EQ(Item(), expected);
    EXPECT_EQ(editor->Edit(app::ItemEdit::OperandControls()[9])->text(), "0A");

    // Cancel: the instruction as it was.
    script.Answer({[](QDialog& dialog) {
        // Changes the form first, so that Cancel has a choice to discard.
        dynamic_cast<app::Wizard79&>(dialog).FormRadios().Button(1)->click();
        dialog.reject();
    }});
    Click(app::ItemEdit::IDC_OPERAND_WIZARD);
    EXPECT_TRUE(script.Done());
    EXPECT_EQ(Item(), expected);
    // Covers the whole test: neither dialog had anything to refuse.
    EXPECT_TRUE(port.Boxes().empty());
}

} // namespace
