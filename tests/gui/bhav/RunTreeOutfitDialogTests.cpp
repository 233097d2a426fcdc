// Run Tree by Name and Change Outfit offscreen, run as the instruction editor runs them: each
// opens at its defaults whatever the buffer holds; OK writes the bytes of the forms chosen in
// its radio groups and 0 in every other byte; Cancel and a refused text leave the buffer as it
// was; Change Outfit's change controls follow the rebuild/change radios.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "app/bhav/wizards/CPackCombo.h"
#include "app/bhav/wizards/CPackEdit.h"
#include "app/bhav/wizards/InstallOperandWizards.h"
#include "app/bhav/wizards/Wizard1C.h"
#include "app/bhav/wizards/Wizard79.h"
#include "tests/gui/TestApplication.h"
#include "tests/gui/bhav/OperandDialogDriver.h"
#include "tests/support/ScriptedInteraction.h"

namespace {

using app::OperandBytes;
using app::OperandWizardId;
using app::Wizard1C;
using app::Wizard79;

// Every byte differs from 0, so a byte that OK failed to write stands out against the expected 0.
// The values also let the tests show that the dialogs do not open from the buffer.
constexpr OperandBytes kStale = {0x30, 0x31, 0x32, 0x33, 0x34, 0x35, 0x36, 0x37,
                                 0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F};
const std::string kRunTreeTitle = "Wizard: 0x1C (Run Tree by Name)";
const std::string kOutfitTitle = "Wizard: 0x79 (Change Outfit)";

// Shared helpers for both dialogs. RunTree and Outfit open a dialog through the installed wizard
// for its id, run the given action on it while it is open, and return true after OK and false
// after Cancel. The action has to end the dialog itself, by Ok or by a form of Cancel.
class RunTreeOutfitDialogs : public testsupport::InstalledOperandDialogsTest {
protected:
    static bool RunTree(OperandBytes& operands, const std::function<void(Wizard1C&)>& action)
    {
        return testsupport::RunOperandWizard<Wizard1C>(OperandWizardId::Wizard1C, kRunTreeTitle, operands, action);
    }
    static bool Outfit(OperandBytes& operands, const std::function<void(Wizard79&)>& action)
    {
        return testsupport::RunOperandWizard<Wizard79>(OperandWizardId::Wizard79, kOutfitTitle, operands, action);
    }
    // Clicks the real button instead of calling accept, so the button's connection is tested as
    // well.
    static void Ok(app::OperandDialog& dialog) { QTest::mouseClick(dialog.OkButton(), Qt::LeftButton); }
    static void Set(QLineEdit* edit, const char* text) { edit->setText(QString::fromLatin1(text)); }
    // The user's choice of the row that carries the code, as a click in the list makes it.
    static void Choose(QComboBox* combo, std::uint32_t code)
    {
        // Rows are found by the code they carry, not by their position; findData gives -1 if there
        // is none.
        const int row = combo->findData(QVariant::fromValue(code));
        // A failed ASSERT leaves this helper but not the action that called it, which goes on with
        // the row unchanged.
        ASSERT_GE(row, 0) << "no row of code " << code;
        combo->setCurrentIndex(row);
        // Qt emits activated for a choice made by the user, not for setCurrentIndex, so it is
        // emitted by hand for the handlers connected to it.
        emit combo->activated(row);
    }

    // Records the message boxes, so that tests can check that none was shown.
    testsupport::ScriptedInteraction port;
};

// Checks the opening state in full and then presses OK at once, so the bytes expected at the end
// are those of the defaults alone.
TEST_F(RunTreeOutfitDialogs, RunTreeByNameOpensAtItsDefaultsAndOkAtOnceWritesGlobalFromTheCurrentTree)
{
    OperandBytes operands = kStale;
    EXPECT_TRUE(RunTree(operands, [](Wizard1C& dialog) {
        EXPECT_EQ(dialog.windowTitle(), QString::fromStdString(kRunTreeTitle));
        EXPECT_EQ(dialog.TemplateId(), 820);
        EXPECT_TRUE(dialog.ScopeRadios().Button(0)->isChecked());
        EXPECT_EQ(dialog.ScopeRadios().Box()->title(), "By name in string");
        EXPECT_EQ(dialog.ScopeRadios().Button(2)->text(), " private");
        EXPECT_TRUE(dialog.ParamsRadios().Button(0)->isChecked());
        EXPECT_EQ(dialog.ParamsRadios().Button(1)->text(), " in parameters as following");
        EXPECT_TRUE(dialog.StackRadios().Button(0)->isChecked());
        EXPECT_EQ(dialog.StackRadios().Button(1)->text(), " run in stack object's stack");
        EXPECT_FALSE(dialog.IgnoreGlobalCheck()->isChecked());
        EXPECT_FALSE(dialog.IgnoreSemiGlobalCheck()->isChecked());
        EXPECT_EQ(dialog.IgnoreSemiGlobalCheck()->text(), " semiglobal trees");
        EXPECT_EQ(dialog.StringIndexEdit()->text(), "00");
        EXPECT_TRUE(dialog.PickButton()->isEnabled());
        EXPECT_TRUE(dialog.StringText()->isReadOnly());
        EXPECT_TRUE(dialog.StringText()->toPlainText().isEmpty());
        // The three parameter rows start alike, each with an owner, a value and an index.
        for (std::size_t row = 0; row < 3; ++row) {
            EXPECT_EQ(dialog.OwnerList(row)->count(), 52);
            EXPECT_EQ(dialog.OwnerList(row)->currentText(), "Check tree advert: Minimum");
            EXPECT_EQ(dialog.ValueEdit(row)->text(), "0000");
            EXPECT_EQ(dialog.IndexEdit(row)->text(), "00");
        }
        // No control is disabled, whatever the form of the parameters.
        for (QWidget* child : dialog.findChildren<QWidget*>())
            EXPECT_TRUE(child->isEnabled()) << child->objectName().toStdString();
        testsupport::SaveDialogPng(dialog, "operand-wizard1c.png");
        // "Pick" does nothing: the dialogs never read the package.
        QTest::mouseClick(dialog.PickButton(), Qt::LeftButton);
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_TRUE(dialog.StringText()->toPlainText().isEmpty());
        Ok(dialog);
    }));
    // 0x21 is 0x20 for parameters from the current tree plus 0x01 for global scope. Byte 4 is the
    // string index plus one, 0 + 1. The other bytes are 0 although the buffer held stale values.
    EXPECT_EQ(operands, (OperandBytes{0, 0, 0x21, 0, 0x01}));
}

// Each case works the controls and gives the bytes for them. Byte 2 joins scope, ignore flags and
// parameter form, byte 4 is the string index plus one, and byte 5 the stack choice. From byte 6 on
// come three parameter rows of three bytes, an owner and a word, written in the "as following"
// form.
TEST_F(RunTreeOutfitDialogs, RunTreeByNameWritesTheFormsChosenAndTheParameterRowsOnlyAsFollowing)
{
    struct Case {
        const char* name;
        std::function<void(Wizard1C&)> act;
        OperandBytes expected;
    };
    // Fills the first two rows with values other than the defaults. The cases that use it expect
    // zeros from byte 6 on, which shows that the rows are left out in their forms.
    const auto fillRows = [](Wizard1C& dialog) {
        Choose(dialog.OwnerList(0), 0x07);
        Set(dialog.ValueEdit(0), "1234");
        Choose(dialog.OwnerList(1), 0x1A);
        Set(dialog.ValueEdit(1), "1001");
        Set(dialog.IndexEdit(1), "5");
    };
    const std::vector<Case> cases = {
        {"index FF wraps to 0; private, no params, push",
         [&](Wizard1C& d) {
             // The index is stored plus one in a single byte, so 0xFF + 1 = 0x100 leaves 0x00.
             // Private scope and no parameters add no bits to byte 2, and the push choice puts 2
             // in byte 5.
             Set(d.StringIndexEdit(), "ff");
             d.ScopeRadios().Button(2)->click();
             d.ParamsRadios().Button(2)->click();
             d.StackRadios().Button(2)->click();
             fillRows(d);
         },
         {0, 0, 0x00, 0, 0x00, 0x02}},
        {"semiglobal, both ignored, as following with the rows at their defaults",
         [](Wizard1C& d) {
             // Byte 2 becomes 0x1E: 0x10 for the parameters as following, and 0x0E for semiglobal
             // scope with both ignore boxes together. The index 0x1F is stored as 0x20. The rows,
             // left alone, write their default owner 0x1D at bytes 6, 9 and 12, each followed by a
             // zero word.
             d.ScopeRadios().Button(1)->click();
             d.IgnoreGlobalCheck()->click();
             d.IgnoreSemiGlobalCheck()->click();
             d.ParamsRadios().Button(1)->click();
             Set(d.StringIndexEdit(), "0x1F");
         },
         {0, 0, 0x1E, 0, 0x20, 0, 0x1D, 0, 0, 0x1D, 0, 0, 0x1D}},
        {"a Const row packs instance and index; Const [temp] and Literal take the value as typed",
         [](Wizard1C& d) {
             d.ParamsRadios().Button(1)->click();
             d.StackRadios().Button(1)->click();
             // The same texts under three owners. For 0x1A, the value 1001 and the index 05 are
             // packed into one word, 0x0085, stored as 85 00. For 0x2F and 0x07 the word is
             // 0x1001, stored as 01 10, and the index has no part in it.
             const std::uint8_t owners[] = {0x1A, 0x2F, 0x07};
             for (std::size_t row = 0; row < 3; ++row) {
                 Choose(d.OwnerList(row), owners[row]);
                 Set(d.ValueEdit(row), "1001");
                 Set(d.IndexEdit(row), "05");
             }
         },
         {0, 0, 0x11, 0, 0x01, 0x01, 0x1A, 0x85, 0x00, 0x2F, 0x01, 0x10, 0x07, 0x01, 0x10}},
        {"from the current tree the rows are not read", [&](Wizard1C& d) { fillRows(d); },
         {0, 0, 0x21, 0, 0x01}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh stale buffer per case, so no case can pass on bytes left by the one before.
        OperandBytes operands = kStale;
        EXPECT_TRUE(RunTree(operands, [&](Wizard1C& dialog) {
            c.act(dialog);
            Ok(dialog);
        }));
        EXPECT_EQ(operands, c.expected);
    }
    // Holds for all cases together: the wrapping index FF is accepted without a message.
    EXPECT_TRUE(port.Boxes().empty());
}

// The value texts are checked on OK in every parameter form, including the two that do not write
// the rows.
TEST_F(RunTreeOutfitDialogs, RunTreeByNameRefusesATextThatIsNoNumberInAnyFormUntilCorrectedOrCancelled)
{
    for (const int form : {0, 1, 2}) {
        SCOPED_TRACE(form);
        OperandBytes operands = kStale;
        EXPECT_TRUE(RunTree(operands, [&](Wizard1C& dialog) {
            dialog.ParamsRadios().Button(static_cast<std::size_t>(form))->click();
            // The third row is used because it is the last; the G in the middle makes the text no
            // number.
            Set(dialog.ValueEdit(2), "12G4");
            Ok(dialog);
            EXPECT_TRUE(dialog.isVisible()) << "refused, still open";
            // operands is captured by reference, so the buffer can be looked at while the dialog
            // is still open.
            EXPECT_EQ(operands, kStale) << "nothing reaches the instruction";
            EXPECT_EQ(dialog.ValueEdit(2)->selectedText(), "12G4") << "the faulty text selected for correction";
            Set(dialog.ValueEdit(2), "1234");
            Ok(dialog);
        }));
        // Global scope gives 0x01 in each form. To this the current tree adds 0x20, the following
        // parameters 0x10, and no parameters nothing.
        OperandBytes expected{0, 0, form == 0 ? std::uint8_t{0x21} : form == 1 ? std::uint8_t{0x11} : std::uint8_t{0x01},
                              0, 0x01};
        // Just the middle form writes the rows: the default owner 0x1D three times, and the
        // corrected 1234 as the third row's word, low byte first, in bytes 13 and 14.
        if (form == 1) {
            expected[6] = expected[9] = expected[12] = 0x1D;
            expected[13] = 0x34;
            expected[14] = 0x12;
        }
        EXPECT_EQ(operands, expected);
    }
    OperandBytes operands = kStale;
    EXPECT_FALSE(RunTree(operands, [](Wizard1C& dialog) {
        // The string index is checked in the same way. Cancelling after the refusal must still
        // leave the buffer unchanged.
        Set(dialog.StringIndexEdit(), "G");
        Ok(dialog);
        EXPECT_TRUE(dialog.isVisible());
        dialog.reject();
    }));
    EXPECT_EQ(operands, kStale);
}

// Rebuild needs nothing but the sim, so the test checks both sides: the change controls are
// disabled, and the form radios and the sim's controls stay enabled.
TEST_F(RunTreeOutfitDialogs, ChangeOutfitOpensAtRebuildWithTheChangeControlsDisabledAndOkWritesTheSim)
{
    OperandBytes operands = kStale;
    EXPECT_TRUE(Outfit(operands, [](Wizard79& dialog) {
        EXPECT_EQ(dialog.windowTitle(), QString::fromStdString(kOutfitTitle));
        EXPECT_EQ(dialog.TemplateId(), 2021);
        EXPECT_TRUE(dialog.FormRadios().Button(0)->isChecked());
        EXPECT_EQ(dialog.FormRadios().Button(0)->text(), "Rebuild current outfit on sim in");
        EXPECT_TRUE(dialog.SourceRadios().Button(0)->isChecked());
        EXPECT_TRUE(dialog.IndexRadios().Button(0)->isChecked());
        EXPECT_EQ(dialog.GuidEdit()->text(), "0x00000000");
        EXPECT_EQ(dialog.SimOwner()->currentText(), "Stack Object ID");
        EXPECT_EQ(dialog.SimValues()->count(), 0);
        EXPECT_EQ(dialog.SimEdit()->text(), "0x0");
        EXPECT_EQ(dialog.IndexEdit()->text(), "0x0");
        EXPECT_EQ(dialog.OutfitList()->count(), 14);
        EXPECT_EQ(dialog.OutfitList()->currentText(), "Casual 1");
        for (QWidget* control : dialog.ChangeControls())
            EXPECT_FALSE(control->isEnabled()) << control->objectName().toStdString();
        // The casts give the list a single element type, without which the loop's braces could not
        // be deduced.
        for (QWidget* control : {static_cast<QWidget*>(dialog.FormRadios().Button(0)),
                                 static_cast<QWidget*>(dialog.FormRadios().Button(1)),
                                 static_cast<QWidget*>(dialog.SimOwner()), static_cast<QWidget*>(dialog.SimValues()),
                                 static_cast<QWidget*>(dialog.SimEdit())})
            EXPECT_TRUE(control->isEnabled()) << control->objectName().toStdString();
        testsupport::SaveDialogPng(dialog, "operand-wizard79-rebuild.png");
        Ok(dialog);
    }));
    // 0x10 in byte 0 marks the rebuild. Byte 9 is the code of the sim's default owner, "Stack
    // Object ID", and the sim's value after it is 0.
    EXPECT_EQ(operands, (OperandBytes{0x10, 0, 0, 0, 0, 0, 0, 0, 0, 0x0A}));
}

// Byte 0 holds the form and its flags, bytes 1 to 3 the index's owner and word, bytes 4 to 7 the
// GUID, byte 8 the named outfit, and bytes 9 to 11 the sim's owner and word. Each case checks that
// the parts its form does not use stay 0.
TEST_F(RunTreeOutfitDialogs, ChangeOutfitWritesOnlyTheBytesOfTheChosenForm)
{
    struct Case {
        const char* name;
        std::function<void(Wizard79&)> act;
        OperandBytes expected;
    };
    // The sim in Temp 1, chosen as a user does: the owner, then the value typed.
    const auto sim = [](Wizard79& d) {
        // The owner comes first because choosing it can rewrite the value's text, as the constant
        // case below shows. The result is 08 01 00 in bytes 9 to 11.
        Choose(d.SimOwner(), 0x08);
        Set(d.SimEdit(), "0x1");
    };
    const std::vector<Case> cases = {
        {"a GUID and a named outfit",
         [&](Wizard79& d) {
             sim(d);
             d.FormRadios().Button(1)->click();
             d.SourceRadios().Button(1)->click();
             // Read as hexadecimal without a prefix and stored low byte first: AB 12 00 00 in
             // bytes 4 to 7. The GUID source gives 0x02 in byte 0, and the named outfit, code 4,
             // goes to byte 8.
             Set(d.GuidEdit(), "12AB");
             d.IndexRadios().Button(1)->click();
             Choose(d.OutfitList(), 4); // "Formal"
             EXPECT_EQ(d.OutfitList()->currentText(), "Formal");
             testsupport::SaveDialogPng(d, "operand-wizard79-change.png");
         },
         {0x02, 0, 0, 0, 0xAB, 0x12, 0, 0, 0x04, 0x08, 0x01}},
        {"that sim's outfits, the index from a named global, both flags",
         [&](Wizard79& d) {
             sim(d);
             d.FormRadios().Button(1)->click();
             d.SourceRadios().Button(3)->click();
             // The index radios stay at their first choice, so the owner 0x06 goes to byte 1 and
             // the value 5 to bytes 2 and 3, while byte 8 stays 0.
             Choose(d.IndexOwner(), 0x06);
             Choose(d.IndexValues(), 5); // the global of row 5
             // Choosing a named value also fills in the edit, so the list and the text agree.
             EXPECT_EQ(d.IndexEdit()->text(), "0x5");
             d.ClearGuidCheck()->click();
             d.WriteIffCheck()->click();
         },
         {0x2C, 0x06, 0x05, 0, 0, 0, 0, 0, 0, 0x08, 0x01}},
        {"the GUID in the temps and a constant for the sim",
         [](Wizard79& d) {
             Choose(d.SimOwner(), 0x1A);
             // Choosing this owner changes the text to the form instance:index. The 0x1001:0x5
             // entered next is packed into the word 0x0085, so bytes 9 to 11 are 1A 85 00.
             EXPECT_EQ(d.SimEdit()->text(), "0x1000:0x0");
             Set(d.SimEdit(), "0x1001:0x5");
             d.FormRadios().Button(1)->click();
             d.SourceRadios().Button(2)->click();
             Set(d.GuidEdit(), "FFFF"); // not read in this form
             d.IndexRadios().Button(1)->click();
         },
         {0x40, 0, 0, 0, 0, 0, 0, 0, 0x00, 0x1A, 0x85, 0x00}},
        {"back to rebuild: the change controls disabled again, their bytes not written",
         [&](Wizard79& d) {
             // Makes choices in the change form and then returns to rebuild. The sim's bytes
             // remain, since both forms use them, while the GUID and the checked flag must not
             // reach the buffer.
             sim(d);
             d.FormRadios().Button(1)->click();
             for (QWidget* control : d.ChangeControls())
                 EXPECT_TRUE(control->isEnabled()) << control->objectName().toStdString();
             d.SourceRadios().Button(1)->click();
             Set(d.GuidEdit(), "12AB");
             d.ClearGuidCheck()->click();
             d.FormRadios().Button(0)->click();
             for (QWidget* control : d.ChangeControls())
                 EXPECT_FALSE(control->isEnabled()) << control->objectName().toStdString();
             EXPECT_EQ(d.GuidEdit()->text(), "12AB") << "a disabled control keeps its content";
             EXPECT_TRUE(d.ClearGuidCheck()->isChecked());
         },
         {0x10, 0, 0, 0, 0, 0, 0, 0, 0, 0x08, 0x01}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Stale again for each case, so an unused byte is 0 because the dialog wrote it.
        OperandBytes operands = kStale;
        EXPECT_TRUE(Outfit(operands, [&](Wizard79& dialog) {
            c.act(dialog);
            Ok(dialog);
        }));
        EXPECT_EQ(operands, c.expected);
    }
}

// Leaves one dialog by the Escape key and the other by its Cancel button, each after a change.
// Both get the same buffer, so the single comparison at the end covers the two.
TEST_F(RunTreeOutfitDialogs, CancelLeavesTheBufferAsItWasInBothDialogs)
{
    OperandBytes operands = kStale;
    EXPECT_FALSE(RunTree(operands, [](Wizard1C& dialog) {
        dialog.ScopeRadios().Button(1)->click();
        QTest::keyClick(&dialog, Qt::Key_Escape);
    }));
    EXPECT_FALSE(Outfit(operands, [](Wizard79& dialog) {
        dialog.FormRadios().Button(1)->click();
        QTest::mouseClick(dialog.CancelButton(), Qt::LeftButton);
    }));
    EXPECT_EQ(operands, kStale);
}

} // namespace
