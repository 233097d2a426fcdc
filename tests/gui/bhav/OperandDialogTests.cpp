// The operand dialogs offscreen, run as the instruction editor runs them: each opens at its own
// defaults whatever the buffer holds, OK replaces all 16 bytes with what the controls show, and
// Cancel, Esc or a refused text leave the buffer as it was.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "app/bhav/wizards/InstallOperandWizards.h"
#include "app/bhav/wizards/CPackCombo.h"
#include "app/bhav/wizards/CPackEdit.h"
#include "app/bhav/wizards/Wizard00.h"
#include "app/bhav/wizards/Wizard01.h"
#include "app/bhav/wizards/Wizard02.h"
#include "app/bhav/wizards/Wizard07.h"
#include "app/bhav/wizards/Wizard08.h"
#include "app/bhav/wizards/Wizard0B.h"
#include "app/bhav/wizards/Wizard0C.h"
#include "app/bhav/wizards/Wizard0E.h"
#include "app/bhav/wizards/Wizard0F.h"
#include "app/widgets/WidgetHelpers.h"
#include "platform/MessageBox.h"
#include "tests/gui/TestApplication.h"
#include "tests/gui/bhav/OperandDialogDriver.h"
#include "tests/support/ScriptedInteraction.h"

namespace {

using app::OperandBytes;
using app::OperandWizardId;
using testsupport::Choose;
using testsupport::Set;
using testsupport::Type;

// A buffer that no dialog would write, to show what OK replaced and what Cancel kept.
constexpr OperandBytes kStale = {0x30, 0x31, 0x32, 0x33, 0x34, 0x35, 0x36, 0x37,
                                 0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F};

// The base class installs the dialogs before a test body and removes them after it, so the tests
// here can ask for a runner by id without any setup of their own.
class OperandDialogs : public testsupport::InstalledOperandDialogsTest {
protected:
    // These press the real button, so a refused OK comes back to the caller with the dialog still
    // open. An action must therefore end with a press that closes it, or the driver records a
    // failure and rejects the dialog.
    static void Ok(app::OperandDialog& dialog) { QTest::mouseClick(dialog.OkButton(), Qt::LeftButton); }
    static void Cancel(app::OperandDialog& dialog) { QTest::mouseClick(dialog.CancelButton(), Qt::LeftButton); }

    // One row of a test table. The bytes may be listed short: aggregate initialisation fills the
    // rest with zero, so {0x4F} demands 0x4F followed by fifteen zeros, not merely a matching
    // first byte.
    template <typename Dialog>
    struct OkCase {
        const char* name;
        // Runs inside the open dialog before OK is pressed. It may check opening values as well as
        // change controls, but it must not close the dialog itself, since the picture and the OK
        // press come after it.
        std::function<void(Dialog&)> set;
        OperandBytes bytes;
        std::string line;
    };
    // Each case sets the controls of a freshly opened dialog and presses OK: the buffer then
    // holds exactly the bytes, and the describer's line for them reads what the dialog showed.
    template <typename Dialog>
    void CheckOk(OperandWizardId id, std::uint16_t opcode, const char* png, const std::vector<OkCase<Dialog>>& cases)
    {
        const std::string title = app::OperandWizardTitle(opcode);
        for (std::size_t i = 0; i < cases.size(); ++i) {
            const OkCase<Dialog>& c = cases[i];
            SCOPED_TRACE(c.name);
            OperandBytes operands = kStale;
            // The call blocks in the dialog's modal loop, and the action runs from a timer inside
            // that loop. This is why the lambda may hold references to locals such as the case and
            // the index.
            const bool accepted =
                testsupport::RunOperandWizard<Dialog>(id, title, operands, [&](Dialog& dialog) {
                    EXPECT_EQ(dialog.windowTitle().toStdString(), title);
                    c.set(dialog);
                    // The picture is taken of the last case only, after its controls are set and
                    // while the dialog is still open. Reordering a table therefore changes what
                    // the saved picture shows.
                    if (i + 1 == cases.size())
                        testsupport::SaveDialogPng(dialog, png);
                    Ok(dialog);
                });
            EXPECT_TRUE(accepted);
            EXPECT_EQ(operands, c.bytes);
            // The line is built from the bytes the dialog just wrote, not from the expected ones.
            // A wrong byte thus usually shows twice, once as a number and once as the sentence it
            // turns into.
            EXPECT_EQ(testsupport::OperandLine(opcode, operands), c.line);
        }
    }

    // Stands in for the user at message boxes and keeps those shown, for the tests that look at
    // Boxes(). GoogleTest builds a new fixture for each test, so boxes from one test do not appear
    // in the next.
    testsupport::ScriptedInteraction port;
};

TEST_F(OperandDialogs, TheFrameShowsTheCaptionAndOkAndCancelSideBySideWithOkTheDefault)
{
    OperandBytes operands = kStale;
    const bool accepted = testsupport::RunOperandWizard<app::Wizard00>(
        OperandWizardId::Wizard00, "Wizard: 0x0 (Sleep)", operands, [](app::Wizard00& dialog) {
            EXPECT_EQ(dialog.windowTitle(), "Wizard: 0x0 (Sleep)");
            EXPECT_EQ(dialog.objectName(), "Wizard00");
            EXPECT_EQ(dialog.TemplateId(), 409);
            EXPECT_EQ(dialog.OkButton()->text(), "OK");
            EXPECT_EQ(dialog.CancelButton()->text(), "Cancel");
            EXPECT_TRUE(dialog.OkButton()->isDefault());
            EXPECT_FALSE(dialog.CancelButton()->isDefault());
            // The buttons can also be reached by number: 1 and 2 are the Win32 values of IDOK and
            // IDCANCEL.
            EXPECT_EQ(dialog.Control(1), dialog.OkButton());
            EXPECT_EQ(dialog.Control(2), dialog.CancelButton());
            // Geometry is relative to a widget's parent, so these comparisons mean something only
            // while both buttons and the edit share one parent.
            const QRect ok = dialog.OkButton()->geometry();
            const QRect cancel = dialog.CancelButton()->geometry();
            EXPECT_EQ(ok.top(), cancel.top()) << "side by side";
            EXPECT_LT(ok.right(), cancel.left()) << "OK first";
            EXPECT_GT(ok.top(), dialog.TicksEdit()->geometry().bottom()) << "at the bottom";
            testsupport::SaveDialogPng(dialog, "operand-wizard00.png");
            // The key goes to the dialog, not to the button: QDialog answers Return by clicking
            // its default button. It has to be the last step, because it closes the dialog that
            // the checks and the picture need.
            QTest::keyClick(&dialog, Qt::Key_Return); // the default button
        });
    EXPECT_TRUE(accepted);
    // No byte of the stale buffer is zero, so a single byte that OK failed to overwrite would
    // break this comparison.
    EXPECT_EQ(operands, OperandBytes{}) << "OK at once writes the defaults over every byte";
}

TEST_F(OperandDialogs, SleepTakesTwoUpperCaseDigitsIntoByteZero)
{
    // What is typed, what the field then shows, and what byte 0 becomes. The last two are kept
    // apart because they can differ: "1G" stays visible in full but is read as 1.
    struct Case {
        const char* keys;
        const char* shown;
        std::uint8_t byte0;
    };
    const Case cases[] = {
        {"FF", "FF", 0xFF},
        {"fff", "FF", 0xFF}, // no third character can be typed, letters show in capitals
        {"1G", "1G", 0x01},  // reading stops at the first character that is no digit
        {"G", "G", 0x00},
        {"", "", 0x00},
        {"7", "7", 0x07},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        OperandBytes operands = kStale;
        const bool accepted = testsupport::RunOperandWizard<app::Wizard00>(
            OperandWizardId::Wizard00, "Wizard: 0x0 (Sleep)", operands, [&](app::Wizard00& dialog) {
                // The buffer starts with 0x30, so a dialog that loaded its field from the buffer
                // would not open at "00".
                EXPECT_EQ(dialog.TicksEdit()->text(), "00") << "the default, not the instruction's value";
                Type(dialog.TicksEdit(), QString::fromLatin1(c.keys));
                // Typing replaces the old text only because Type selects it first and the first
                // key overwrites the selection. With no keys the selected "00" would stay, so the
                // empty case has to clear the field explicitly.
                if (QString::fromLatin1(c.keys).isEmpty())
                    dialog.TicksEdit()->clear();
                EXPECT_EQ(dialog.TicksEdit()->text(), QString::fromLatin1(c.shown));
                Ok(dialog);
            });
        EXPECT_TRUE(accepted);
        EXPECT_EQ(operands, (OperandBytes{c.byte0}));
    }
    // Checked once after the whole table: an empty text or one without a leading digit counts as
    // zero and raises no message.
    EXPECT_TRUE(port.Boxes().empty());
}

TEST_F(OperandDialogs, CancelEscAndTheCloseBoxLeaveTheBufferAsItWas)
{
    // Three ways out that must count as a refusal: the button, Escape, and closing the window,
    // which QDialog turns into a rejection as well.
    const std::function<void(app::Wizard00&)> closes[] = {
        [](app::Wizard00& dialog) { Cancel(dialog); },
        [](app::Wizard00& dialog) { QTest::keyClick(&dialog, Qt::Key_Escape); },
        [](app::Wizard00& dialog) { dialog.close(); },
    };
    for (const auto& close : closes) {
        OperandBytes operands = kStale;
        const bool accepted = testsupport::RunOperandWizard<app::Wizard00>(
            OperandWizardId::Wizard00, "Wizard: 0x0 (Sleep)", operands, [&](app::Wizard00& dialog) {
                // Gives the dialog something to lose: had the closing stored the field, byte 0
                // would be 0x12 instead of 0x30.
                Type(dialog.TicksEdit(), QStringLiteral("12"));
                close(dialog);
            });
        EXPECT_FALSE(accepted);
        EXPECT_EQ(operands, kStale);
    }
}

TEST_F(OperandDialogs, ATextOverItsLimitIsRefusedWithAWarningAndTheDialogStaysOpenUntilCorrected)
{
    OperandBytes operands = kStale;
    bool stayedOpen = false;
    const bool accepted = testsupport::RunOperandWizard<app::Wizard00>(
        OperandWizardId::Wizard00, "Wizard: 0x0 (Sleep)", operands, [&](app::Wizard00& dialog) {
            dialog.TicksEdit()->setText(QStringLiteral("123")); // set, not typed: the limit holds typing only
            Ok(dialog);
            // Only noted here and checked after the run. The driver looks at visibility once the
            // action has returned, so a refused OK in the middle of an action is no failure as
            // long as a later press closes the dialog.
            stayedOpen = dialog.isVisible();
            // The capture is by reference, so this reads the very buffer handed to the runner
            // while the dialog is still running.
            EXPECT_EQ(operands, kStale) << "nothing is written while the dialog stays open";
            dialog.TicksEdit()->setText(QStringLiteral("23"));
            Ok(dialog);
        });
    EXPECT_TRUE(stayedOpen);
    EXPECT_TRUE(accepted);
    // The digits are read as hexadecimal: "23" gives 0x23, which is 35, and the other fifteen
    // bytes become zero.
    EXPECT_EQ(operands, (OperandBytes{0x23}));
    // The whole list is compared, so this also shows that the corrected text raised no second box.
    const std::vector<testsupport::ShownBox> expected = {
        {"Please enter no more than 2 characters", platform::MB_OK | platform::MB_ICONWARNING},
    };
    EXPECT_EQ(port.Boxes(), expected);
}

TEST_F(OperandDialogs, WithNoBufferOkEndsTheDialogWritingNothing)
{
    // Built directly instead of through the installed runner, so no buffer is attached and the
    // caption has to be set by hand.
    app::Wizard00 dialog;
    dialog.m_strTitle = "Wizard: 0x0 (Sleep)";
    // The click must be queued before DoModal, which does not return until the dialog ends. The
    // dialog is the timer's context object, so a click still pending is dropped if the dialog is
    // destroyed first.
    QTimer::singleShot(5, &dialog, [&dialog] { Ok(dialog); });
    EXPECT_EQ(dialog.DoModal(), platform::IDOK);
    EXPECT_EQ(dialog.m_strTicks, "00");
}

TEST_F(OperandDialogs, EveryDialogsCancelLeavesTheBufferWhateverTheControlsShow)
{
    int dialogs = 0;
    for (const app::OperandWizardInfo& info : app::OperandWizardTable()) {
        // An entry without a runner is passed over, since RunOperandWizard would report it as a
        // failure. The count after the loop keeps this from hiding a dialog that was not
        // installed.
        if (!app::GetOperandWizard(info.id))
            continue;
        SCOPED_TRACE(info.className);
        ++dialogs;
        OperandBytes operands = kStale;
        // Naming the base class lets the driver's dynamic_cast accept whichever operand dialog
        // opens, so one action can serve the whole table.
        const bool accepted = testsupport::RunOperandWizard<app::OperandDialog>(
            info.id, app::OperandWizardTitle(info.firstOpcode), operands, [&](app::OperandDialog& dialog) {
                EXPECT_EQ(dialog.objectName().toStdString(), info.className);
                EXPECT_EQ(dialog.TemplateId(), info.formId);
                // Boxes go first and edits last because a box can enable or disable other
                // controls, as Me does in Wizard0B. The later loops test isEnabled at the moment
                // they reach a control, so they follow the state the clicks left behind.
                for (QCheckBox* box : dialog.findChildren<QCheckBox*>())
                    QTest::mouseClick(box, Qt::LeftButton);
                // A list with fewer than two rows offers no other choice and is skipped. Choose
                // looks the row up by its text, so if the last text also occurs earlier, the first
                // row bearing it is the one selected.
                for (QComboBox* combo : dialog.findChildren<QComboBox*>())
                    if (combo->isEnabled() && combo->count() > 1)
                        Choose(combo, combo->itemText(combo->count() - 1));
                for (QLineEdit* edit : dialog.findChildren<QLineEdit*>())
                    if (edit->isEnabled())
                        Type(edit, QStringLiteral("7"));
                Cancel(dialog);
            });
        EXPECT_FALSE(accepted);
        EXPECT_EQ(operands, kStale);
    }
    // Pins how many table entries have a runner, so installing or dropping a dialog means changing
    // this number. Without it the loop would pass even if it had skipped everything.
    EXPECT_EQ(dialogs, 21);
}

TEST_F(OperandDialogs, GenericSimsCallWritesTheChosenCall)
{
    // The dialog type has to be spelled out, because a template argument cannot be deduced from a
    // braced list of cases.
    CheckOk<app::Wizard01>(OperandWizardId::Wizard01, 0x01, "operand-wizard01.png",
                           {
                               {"the opening row",
                                [](app::Wizard01& dialog) {
                                    // Numbered from zero, 80 calls end at 79, which is the 0x4F
                                    // written by the last case.
                                    EXPECT_EQ(dialog.CallList()->count(), 80);
                                    EXPECT_EQ(dialog.CallList()->currentText(), "Exit Lot");
                                },
                                {},
                                "[Primitive 0x1] Generic Sims Call: Exit Lot Temp 0:neighborhood, Temp 1:evict, "
                                "Temp 2:save lot, Temp 3:reset tutorial"},
                               {"the last call",
                                [](app::Wizard01& dialog) { Choose(dialog.CallList(), QStringLiteral("unknown 4F")); },
                                {0x4F},
                                "[Primitive 0x1] Generic Sims Call: unknown 4F"},
                           });
}

TEST_F(OperandDialogs, ExpressionWritesBothOperandsAndTheOperator)
{
    using app::Wizard02;
    // As the cases show, bytes 0 and 1 hold the left value and bytes 2 and 3 the right one, low
    // byte first. Byte 5 is the operator, byte 6 the left owner and byte 7 the right owner. The
    // operator list is sorted by text, so a row is not its code: "!=" comes first yet writes 0x10.
    CheckOk<Wizard02>(OperandWizardId::Wizard02, 0x02, "operand-wizard02.png",
                      {
                          {"the defaults: both owners Stack Object ID, the first operator of the sorted list",
                           [](Wizard02& dialog) {
                               EXPECT_EQ(dialog.Left().owner->currentText(), "Stack Object ID");
                               // The list of named values depends on the owner, and Stack Object
                               // ID offers none, which leaves only the edit to enter a value.
                               EXPECT_EQ(dialog.Left().values->count(), 0);
                               EXPECT_EQ(dialog.Left().edit->text(), "0x0");
                               EXPECT_EQ(dialog.OperatorList()->currentText(), "!=");
                               EXPECT_EQ(dialog.Right().owner->currentText(), "Stack Object ID");
                               EXPECT_EQ(dialog.Right().edit->text(), "0x0");
                           },
                           {0, 0, 0, 0, 0, 0x10, 0x0A, 0x0A},
                           "Stack Object ID != Stack Object ID"},
                          {"a temp set from a literal",
                           [](Wizard02& dialog) {
                               // Temp writes 0x08 into byte 6 and its number 1 into byte 0.
                               // Literal writes 0x07 into byte 7 and 0x64 into byte 2, which the
                               // describer prints in decimal as 100.
                               Set(dialog.Left(), "Temp", "1");
                               Choose(dialog.OperatorList(), QStringLiteral(":="));
                               Set(dialog.Right(), "Literal", "0x64");
                           },
                           {0x01, 0, 0x64, 0, 0, 0x05, 0x08, 0x07},
                           "Temp 1 := Literal 100"},
                          {"a value chosen by its name, compared with a constant",
                           [](Wizard02& dialog) {
                               // The owner must be chosen before the name, since the names on
                               // offer belong to the owner. Choosing a name then puts its number
                               // into the edit, and that number ends up in byte 0.
                               Choose(dialog.Left().owner, QStringLiteral("Global"));
                               Choose(dialog.Left().values, QStringLiteral("Minute")); // row 5
                               EXPECT_EQ(dialog.Left().edit->text(), "0x5");
                               Choose(dialog.OperatorList(), QStringLiteral(">="));
                               // A null value leaves the edit untouched, so the next line can see
                               // the text that the Const owner itself puts there before it is
                               // typed over.
                               Set(dialog.Right(), "Const", nullptr);
                               EXPECT_EQ(dialog.Right().edit->text(), "0x1000:0x0");
                               // The two parts are packed into one value: one step above 0x1000
                               // contributes 0x80 and the part after the colon adds 3, which gives
                               // the 0x83 in byte 2.
                               Type(dialog.Right().edit, QStringLiteral("0x1001:0x3"));
                           },
                           {0x05, 0, 0x83, 0, 0, 0x0E, 0x06, 0x1A},
                           "Global(Minute) >= Const 0x1001 (UNK) :0x3 (UNK)"},
                      });
}

TEST_F(OperandDialogs, RefreshWritesWhoseAndWhat)
{
    using app::Wizard07;
    // Byte 0 takes whose and byte 2 takes what; byte 1 stays zero in these cases. The opening rows
    // are both zero, so that case expects a buffer of zeros.
    CheckOk<Wizard07>(OperandWizardId::Wizard07, 0x07, "operand-wizard07.png",
                      {
                          {"the opening rows",
                           [](Wizard07& dialog) {
                               EXPECT_EQ(dialog.ObjectList()->currentText(), "My");
                               EXPECT_EQ(dialog.WhatList()->currentText(), "graphic");
                           },
                           {},
                           "[Primitive 0x7] Refresh: My graphic"},
                          {"the last rows",
                           [](Wizard07& dialog) {
                               // Both lists are moved off their opening rows, so the 1 in byte 0
                               // and the 2 in byte 2 would reveal the two choices being swapped.
                               Choose(dialog.ObjectList(), QStringLiteral("Stack Object's"));
                               Choose(dialog.WhatList(), QStringLiteral("room score contribution"));
                           },
                           {1, 0, 2},
                           "[Primitive 0x7] Refresh: Stack Object's room score contribution"},
                          {"lighting",
                           [](Wizard07& dialog) {
                               Choose(dialog.WhatList(), QStringLiteral("lighting contribution"));
                           },
                           {0, 0, 1},
                           "[Primitive 0x7] Refresh: My lighting contribution"},
                      });
}

TEST_F(OperandDialogs, RandomNumberWritesTheDestinationAndTheRange)
{
    using app::Wizard08;
    // The destination's value lies in bytes 0 and 1 with its owner in byte 2; the range's value
    // lies in bytes 4 and 5 with its owner in byte 6. Even the defaults are not all zero, because
    // Stack Object ID is owner 0x0A.
    CheckOk<Wizard08>(OperandWizardId::Wizard08, 0x08, "operand-wizard08.png",
                      {
                          {"the defaults",
                           [](Wizard08&) {},
                           {0, 0, 0x0A, 0, 0, 0, 0x0A},
                           "Stack Object ID := random from 0 to < Stack Object ID"},
                          {"a temp from zero to a literal",
                           [](Wizard08& dialog) {
                               Set(dialog.Destination(), "Temp", "2");
                               // Hexadecimal even without a prefix, and one digit more than 16
                               // bits can hold. 0x12345 keeps its low 16 bits, 0x2345, stored as
                               // 0x45, 0x23 and described as 9029.
                               Set(dialog.Range(), "Literal", "12345");
                           },
                           {0x02, 0, 0x08, 0, 0x45, 0x23, 0x07},
                           "Temp 2 := random from 0 to < Literal 9029"},
                          {"a person's motive to a local",
                           [](Wizard08& dialog) {
                               Choose(dialog.Destination().owner, QStringLiteral("My motive"));
                               Choose(dialog.Destination().values, QStringLiteral("Mood")); // row 3
                               // "A" is read as hexadecimal 10, which the describer prints in
                               // decimal.
                               Set(dialog.Range(), "Local", "A");
                           },
                           {0x03, 0, 0x0E, 0, 0x0A, 0, 0x19},
                           "My motive Mood (0x3) := random from 0 to < Local 10"},
                      });
}

TEST_F(OperandDialogs, GetDistanceToWritesTheOtherObjectOnlyWhileMeIsClear)
{
    using app::Wizard0B;
    const auto click = [](QCheckBox* box) { QTest::mouseClick(box, Qt::LeftButton); };
    // Bytes 0 and 1 hold the temp, byte 2 is 1 while Me is clear, byte 3 is the other owner and
    // byte 4 starts its value. Byte 6 becomes 2 for hundredths. With Me checked, bytes 2 to 5 stay
    // zero.
    CheckOk<Wizard0B>(
        OperandWizardId::Wizard0B, 0x0B, "operand-wizard0b.png",
        {
            {"the defaults",
             [](Wizard0B& dialog) {
                 EXPECT_EQ(dialog.TempEdit()->text(), "0x0");
                 EXPECT_FALSE(dialog.MeBox()->isChecked());
                 EXPECT_TRUE(dialog.Other().owner->isEnabled());
                 EXPECT_EQ(dialog.Other().owner->currentText(), "Stack Object ID");
                 EXPECT_EQ(dialog.Other().edit->text(), "0x0");
                 EXPECT_FALSE(dialog.HundredthsBox()->isChecked());
             },
             {0, 0, 1, 0x0A},
             "Temp 0 := distance from Stack Object ID to Stack Object"},
            {"from Me: the disabled owner and value are not written",
             [&](Wizard0B& dialog) {
                 Type(dialog.TempEdit(), QStringLiteral("2"));
                 // Filled in before Me is checked, while the controls still accept input.
                 // Otherwise the zeros expected in bytes 3 and 4 would prove nothing, as there
                 // would be no Param 3 to leave out.
                 Set(dialog.Other(), "Param", "3");
                 click(dialog.MeBox());
                 EXPECT_FALSE(dialog.Other().owner->isEnabled());
                 EXPECT_FALSE(dialog.Other().values->isEnabled());
                 EXPECT_FALSE(dialog.Other().edit->isEnabled());
                 EXPECT_EQ(dialog.Other().owner->currentText(), "Param") << "disabled controls keep their content";
             },
             {0x02},
             "Temp 2 := distance from Me to Stack Object"},
            {"Me checked and cleared again, in hundredths of a tile",
             [&](Wizard0B& dialog) {
                 Type(dialog.TempEdit(), QStringLiteral("1"));
                 // The first click disables the other object's controls and the second enables
                 // them again. Only then can the owner and value be set, because a disabled edit
                 // takes no keys.
                 click(dialog.MeBox());
                 click(dialog.MeBox());
                 EXPECT_TRUE(dialog.Other().edit->isEnabled());
                 Set(dialog.Other(), "Temp", "4");
                 click(dialog.HundredthsBox());
                 EXPECT_TRUE(dialog.Other().owner->isEnabled()) << "the flag governs nothing";
             },
             {0x01, 0, 1, 0x08, 0x04, 0, 2},
             "Temp 1 := distance from Temp 4 to Stack Object in 1/100ths of a tile"},
        });
}

TEST_F(OperandDialogs, GetDirectionToWritesTheResultAndTheOtherObjectOnlyWhileMeIsClear)
{
    using app::Wizard0C;
    const auto click = [](QCheckBox* box) { QTest::mouseClick(box, Qt::LeftButton); };
    // Bytes 0 and 1 hold the result's value and byte 2 its owner. Byte 4 is 1 while Me is clear,
    // byte 5 is the other owner, and bytes 6 and 7 hold its value. Byte 8 runs the other way round
    // from the box: it is 2 while degrees is clear and zero once it is checked.
    CheckOk<Wizard0C>(
        OperandWizardId::Wizard0C, 0x0C, "operand-wizard0c.png",
        {
            {"the defaults",
             [](Wizard0C& dialog) {
                 EXPECT_EQ(dialog.ResultOwnerList()->count(), 52);
                 // The first row writes 0x1D, not 0, so a row's position in the owner list must
                 // not be taken for the owner's code.
                 EXPECT_EQ(dialog.ResultOwnerList()->currentText(), "Check tree advert: Minimum");
                 EXPECT_EQ(dialog.ResultEdit()->text(), "0000");
                 EXPECT_EQ(dialog.OtherOwnerList()->currentText(), "Check tree advert: Minimum");
                 EXPECT_EQ(dialog.OtherEdit()->text(), "0000");
                 EXPECT_EQ(dialog.DegreesBox()->text(), " in degress");
             },
             {0, 0, 0x1D, 0, 1, 0x1D, 0, 0, 2},
             "Check tree advert: Minimum Shopping (0x0) := direction from Check tree advert: Minimum Shopping (0x0) "
             "to Stack Object"},
            {"from Me in degrees: the disabled owner and value are not written",
             [&](Wizard0C& dialog) {
                 Choose(dialog.ResultOwnerList(), QStringLiteral("Temp"));
                 // The four characters that fit are read as 0x1234, stored as 0x34, 0x12 and
                 // described as 4660.
                 Type(dialog.ResultEdit(), QStringLiteral("12345"));
                 EXPECT_EQ(dialog.ResultEdit()->text(), "1234") << "no fifth character can be typed";
                 Choose(dialog.OtherOwnerList(), QStringLiteral("Param"));
                 Type(dialog.OtherEdit(), QStringLiteral("ffff"));
                 click(dialog.MeBox());
                 EXPECT_FALSE(dialog.OtherOwnerList()->isEnabled());
                 EXPECT_FALSE(dialog.OtherEdit()->isEnabled());
                 click(dialog.DegreesBox());
             },
             {0x34, 0x12, 0x08},
             "Temp 4660 := direction from Me to Stack Object in degrees"},
            {"to a param's object, texts read up to their first non-digit",
             [&](Wizard0C& dialog) {
                 Choose(dialog.ResultOwnerList(), QStringLiteral("Local"));
                 // The field turns the prefix into capitals too, and the reading still accepts it:
                 // "0X1F" gives 0x1F, or 31.
                 Type(dialog.ResultEdit(), QStringLiteral("0x1f"));
                 EXPECT_EQ(dialog.ResultEdit()->text(), "0X1F");
                 Choose(dialog.OtherOwnerList(), QStringLiteral("Param"));
                 // Reading stops at the "g", so the other value is 1.
                 Type(dialog.OtherEdit(), QStringLiteral("1g"));
             },
             {0x1F, 0, 0x19, 0, 1, 0x09, 1, 0, 2},
             "Local 31 := direction from Param 1 to Stack Object"},
        });
}

TEST_F(OperandDialogs, FindBestObjectOrsItsFlagsIntoTheLocationAndWritesTheObjectOnlyWhenRelative)
{
    using app::Wizard0E;
    const auto click = [](QCheckBox* box) { QTest::mouseClick(box, Qt::LeftButton); };
    // Shared by two cases. Relative has to be clicked before the owner and value are touched,
    // because both are disabled until then. Passed on its own it leaves every choice set; the
    // other case clears Relative again afterwards.
    const auto chooseAll = [&](Wizard0E& dialog) {
        Choose(dialog.FunctionList(), QStringLiteral("Global Awareness"));
        Choose(dialog.LocationList(), QStringLiteral("In Room Only"));
        click(dialog.LineOfSightBox());
        click(dialog.IgnoringLockoutBox());
        click(dialog.RelativeBox());
        EXPECT_TRUE(dialog.OwnerList()->isEnabled());
        EXPECT_TRUE(dialog.ValueEdit()->isEnabled());
        Choose(dialog.OwnerList(), QStringLiteral("Temp"));
        Type(dialog.ValueEdit(), QStringLiteral("3"));
    };
    // Byte 2 combines the location with the flags. Inside Only with lockout ignored is 0x02 | 0x40
    // = 0x42. In Room Only and line of sight together give 0x14, and with 0x40 that makes 0x54;
    // Relative adds 0x08 for 0x5C. Bytes 3 and 4 take the owner and value only while Relative is
    // checked.
    CheckOk<Wizard0E>(
        OperandWizardId::Wizard0E, 0x0E, "operand-wizard0e.png",
        {
            {"the defaults",
             [](Wizard0E& dialog) {
                 // With 28 functions numbered from zero the last is 27, the byte that Global
                 // Awareness writes below.
                 EXPECT_EQ(dialog.FunctionList()->count(), 28);
                 EXPECT_EQ(dialog.FunctionList()->currentText(), "prepare food");
                 EXPECT_EQ(dialog.LocationList()->currentText(), "Outside Only");
                 EXPECT_FALSE(dialog.OwnerList()->isEnabled()) << "Relative is clear at opening";
                 EXPECT_FALSE(dialog.ValueEdit()->isEnabled());
                 EXPECT_EQ(dialog.ValueEdit()->text(), "0000");
             },
             {0, 0, 1},
             "[Primitive 0xE] Find Best Object for Function: prepare food, Outside Only"},
            {"relative cleared again: the disabled owner and value are not written",
             [&](Wizard0E& dialog) {
                 chooseAll(dialog);
                 // Clearing Relative takes away the 0x08 and also the owner and value, although
                 // the controls had been set to Temp and 3. The location and the other two flags
                 // stay, hence 0x54.
                 click(dialog.RelativeBox());
                 EXPECT_FALSE(dialog.OwnerList()->isEnabled());
                 EXPECT_FALSE(dialog.ValueEdit()->isEnabled());
             },
             {27, 0, 0x54},
             "[Primitive 0xE] Find Best Object for Function: Global Awareness, In Room Only, In Line Of Site, "
             "Ignoring Lockout"},
            {"inside, ignoring lockout",
             [&](Wizard0E& dialog) {
                 Choose(dialog.FunctionList(), QStringLiteral("cook food"));
                 Choose(dialog.LocationList(), QStringLiteral("Inside Only"));
                 click(dialog.IgnoringLockoutBox());
             },
             {1, 0, 0x42},
             "[Primitive 0xE] Find Best Object for Function: cook food, Inside Only, Ignoring Lockout"},
            {"every choice: in room, both flags, relative to a temp's object",
             chooseAll,
             {27, 0, 0x5C, 0x08, 0x03},
             "[Primitive 0xE] Find Best Object for Function: Global Awareness, In Room Only, In Line Of Site, "
             "Ignoring Lockout, Relative to object in Temp 3"},
        });
}

TEST_F(OperandDialogs, BreakPointWritesTheOwnerAndItsValueLowByteFirst)
{
    using app::Wizard0F;
    // The value fills bytes 0 and 1 and the owner goes into byte 2. The first row of the owner
    // list writes 0x1D and the last 0x1B, so the rows do not follow the codes.
    CheckOk<Wizard0F>(OperandWizardId::Wizard0F, 0x0F, "operand-wizard0f.png",
                      {
                          {"the defaults",
                           [](Wizard0F& dialog) {
                               EXPECT_EQ(dialog.OwnerList()->currentText(), "Check tree advert: Minimum");
                               EXPECT_EQ(dialog.ValueEdit()->text(), "0000");
                           },
                           {0, 0, 0x1D},
                           "[Primitive 0xF] Break Point: if (Check tree advert: Minimum Shopping (0x0) != 0)"},
                          {"the last owner",
                           [](Wizard0F& dialog) { Choose(dialog.OwnerList(), QStringLiteral("Unused")); },
                           {0, 0, 0x1B},
                           "[Primitive 0xF] Break Point: if (Unused 0 0x0 != 0)"},
                          {"a temp",
                           [](Wizard0F& dialog) {
                               Choose(dialog.OwnerList(), QStringLiteral("Temp"));
                               // Read as 0x1234: the low byte 0x34 goes into byte 0 and 0x12 into
                               // byte 1. The describer prints the same number in decimal, 4660.
                               Type(dialog.ValueEdit(), QStringLiteral("1234"));
                           },
                           {0x34, 0x12, 0x08},
                           "[Primitive 0xF] Break Point: if (Temp 4660 != 0)"},
                      });
}

} // namespace
