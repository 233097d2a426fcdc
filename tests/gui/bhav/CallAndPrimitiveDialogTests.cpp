// The operand dialogs of tree calls and of the primitives 0x11 to 0x30, offscreen and run as the
// instruction editor runs them: each opens at its defaults whatever the buffer holds, OK writes
// exactly the bytes its controls stand for over all 16, Cancel leaves the buffer as it was, and
// the governing check boxes enable and disable the controls they govern.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <functional>
#include <string>
#include <vector>

#include "app/bhav/wizards/InstallOperandWizards.h"
#include "app/bhav/wizards/OperandDialog.h"
#include "platform/MessageBox.h"
#include "tests/gui/TestApplication.h"
#include "tests/gui/bhav/OperandDialogDriver.h"
#include "tests/support/ScriptedInteraction.h"

namespace {

using app::OperandBytes;
using app::OperandDialog;
using app::OperandWizardId;

// A buffer that no dialog would write, to show what OK replaced and what Cancel kept.
constexpr OperandBytes kStale = {0x30, 0x31, 0x32, 0x33, 0x34, 0x35, 0x36, 0x37,
                                 0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F};

// Controls carry their number in the object name, so 364 is looked up as "IDC_364". The lookup
// also matches the widget type: a list asked for as a QLineEdit counts as missing, and the failure
// message gives the number.
template <typename Widget>
Widget* Find(const QWidget& dialog, int id)
{
    auto* widget = dialog.findChild<Widget*>(QStringLiteral("IDC_%1").arg(id));
    EXPECT_NE(widget, nullptr) << "control " << id;
    return widget;
}

// The user's click on a check box or radio button, on its mark, which runs its handler.
void Click(const QWidget& dialog, int id)
{
    // QAbstractButton covers check boxes and radio buttons alike, so one helper serves both.
    auto* button = Find<QAbstractButton>(dialog, id);
    // Qt takes a click on a check box only over its mark and text. The default target, the middle
    // of the widget, can miss both when the control is much wider than its label, hence the fixed
    // point near the left edge.
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(6, button->height() / 2));
}

// The user's choice of a row of a list.
void Choose(const QWidget& dialog, int id, int row)
{
    auto* combo = Find<QComboBox>(dialog, id);
    // Setting the index from code does not emit activated, which Qt keeps for a choice made by the
    // user. It is emitted by hand, after the index is set, so that a handler reading the current
    // row sees the new one.
    combo->setCurrentIndex(row);
    emit combo->activated(row);
}

// The user types into the field as it is, one key at a time.
void Type(const QWidget& dialog, int id, const QString& keys)
{
    auto* edit = Find<QLineEdit>(dialog, id);
    edit->setFocus();
    // With the old content selected, the first key replaces it, so "12" typed over "0000" gives
    // "12". Real key events also pass through the field's own limits on length and case, some of
    // which setText would bypass.
    edit->selectAll();
    QTest::keyClicks(edit, keys);
}

// Presses the real button instead of calling accept(), so that whatever the dialog hangs on its OK
// button runs as it does for a user.
void Ok(OperandDialog& dialog)
{
    QTest::mouseClick(dialog.OkButton(), Qt::LeftButton);
}

// One run of a dialog: what is done to it before OK and the whole buffer it must leave. The name
// is printed when the comparison fails, as several cases share one dialog.
struct DialogCase {
    const char* name;
    OperandWizardId id;
    const char* title;
    std::function<void(OperandDialog&)> action; // before OK
    // A list shorter than sixteen values leaves the remaining bytes zero, and the comparison
    // covers them too: {0x03} demands 3 followed by fifteen zeros, and {} demands sixteen zeros.
    OperandBytes expected;
};

// Each test gets its own fixture object, and each dialog run its own pass through
// testsupport::RunOperandWizard, whose callback plays the user and ends by pressing OK or Cancel.
class CallAndPrimitiveDialogs : public testsupport::InstalledOperandDialogsTest {
protected:
    // Runs the dialog over a stale buffer: the action, then OK; the buffer it leaves.
    static OperandBytes RunOk(OperandWizardId id, const char* title, const std::function<void(OperandDialog&)>& action)
    {
        // The values 0x30 to 0x3F appear in none of the expected results, so a byte that OK failed
        // to write, or a control filled from the buffer, shows up as a mismatch.
        OperandBytes operands = kStale;
        const bool accepted = testsupport::RunOperandWizard<OperandDialog>(id, title, operands, [&](OperandDialog& d) {
            EXPECT_EQ(d.windowTitle(), QString::fromUtf8(title));
            action(d);
            Ok(d);
        });
        EXPECT_TRUE(accepted);
        return operands;
    }

    testsupport::ScriptedInteraction port;
};

// These captions are compared exactly with the window titles in RunOk, so a changed dialog caption
// has to be changed here as well.
constexpr const char* kCall = "Wizard: Parameters";
constexpr const char* kIdle = "Wizard: 0x11 (Idle for Input)";
constexpr const char* kRemove = "Wizard: 0x12 (Remove Object Instance)";
constexpr const char* kFunctional = "Wizard: 0x14 (Run Functional Tree)";
constexpr const char* kTurn = "Wizard: 0x16 (Turn Body Towards)";
constexpr const char* kRelative = "Wizard: 0x1B (Go To Relative Position)";
constexpr const char* kGosub = "Wizard: 0x1E (Gosub Found Action)";
constexpr const char* kWorst = "Wizard: 0x21 (Find 5 Worst Motives)";
constexpr const char* kInteracting = "Wizard: 0x25 (Test Sim Interacting With)";
constexpr const char* kSounds = "Wizard: 0x30 (Stop ALL Sounds)";

// For the cases that press OK at once, which pins down the bytes the untouched controls stand for.
const auto kNothing = [](OperandDialog&) {};

// The table holds the byte layout of each dialog. The checks inside do not abort the test, so one
// wrong case is reported by name and the rest still run.
TEST_F(CallAndPrimitiveDialogs, OkWritesExactlyWhatTheControlsShowOverAllSixteenBytes)
{
    using enum OperandWizardId;
    // A call is stored as four groups of three bytes, the owner and then the value with its low
    // byte first, followed by 0x01 in byte 12. Untouched, each group is 0x0A, 0, 0.
    const DialogCase cases[] = {
        {"call, the defaults", Wizard100, kCall, kNothing,
         {0x0A, 0, 0, 0x0A, 0, 0, 0x0A, 0, 0, 0x0A, 0, 0, 0x01}},
        {"call, owners and values", Wizard100, kCall,
         [](OperandDialog& d) {
             // The row is not the owner byte: row 49 is stored as 0x08, row 25 as 0x09 and row 4
             // as 0x1A. Only for "Literal" do the two happen to agree, at 7.
             Choose(d, 364, 7); // "Literal"
             // Values are read as hexadecimal without needing a prefix, so "12" becomes 0x12, 0
             // and not 0x0C, 0.
             Type(d, 365, "12");
             Choose(d, 366, 49); // "Temp"
             // A typed prefix is accepted and leaves the number as it is: the result is 0x1F, 0.
             Type(d, 367, "0x1f");
             Choose(d, 368, 25); // "Param"
             // G is no hexadecimal digit, and the whole entry then counts as 0; the digit after it
             // is not kept.
             Type(d, 369, "G1");
             Choose(d, 370, 4); // "Const"
             // Shows the byte order: 0xABCD is stored as 0xCD, 0xAB.
             Type(d, 371, "abcd");
         },
         {0x07, 0x12, 0, 0x08, 0x1F, 0, 0x09, 0, 0, 0x1A, 0xCD, 0xAB, 0x01}},
        {"call, no parameters whatever the rows hold", Wizard100, kCall,
         [](OperandDialog& d) {
             // The row is filled before the box is checked, because checking it disables the rows.
             // The result has eight 0xFF bytes and then zeros, so byte 12 is 0 here and not the
             // 0x01 of a call with parameters.
             Choose(d, 364, 7);
             Type(d, 365, "1234");
             Click(d, 363);
         },
         {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
        {"call, no parameters checked and cleared again", Wizard100, kCall,
         [](OperandDialog& d) {
             // The 7 typed into the last row must outlive the time that row is disabled; it comes
             // back as byte 10, behind the owner 0x0A.
             Type(d, 371, "7");
             Click(d, 363);
             Click(d, 363);
         },
         {0x0A, 0, 0, 0x0A, 0, 0, 0x0A, 0, 0, 0x0A, 0x07, 0, 0x01}},
        {"idle, the defaults", Wizard11, kIdle, kNothing, {}},
        {"idle, param 3 with push", Wizard11, kIdle,
         [](OperandDialog& d) {
             // The parameter number fills bytes 0 and 1, and push is the 0x01 in byte 2.
             Type(d, 374, "3");
             Click(d, 372);
         },
         {0x03, 0, 0x01}},
        {"idle, the sub-queue form ignores the filled controls", Wizard11, kIdle,
         [](OperandDialog& d) {
             // Both controls are set first, since 373 disables them. Their contents must then be
             // left out: bytes 0 and 2 are 0 and only byte 4 holds 0x01.
             Type(d, 374, "3");
             Click(d, 372);
             Click(d, 373);
         },
         {0, 0, 0, 0, 0x01}},
        {"remove, the defaults", Wizard12, kRemove, kNothing, {0, 0, 0x02}},
        {"remove, both checked", Wizard12, kRemove,
         [](OperandDialog& d) {
             // The two clicks together turn byte 2 from its default 0x02 into 0x01: one bit comes
             // on while the other goes off.
             Click(d, 375);
             Click(d, 376);
         },
         {0, 0, 0x01}},
        {"remove, stack object", Wizard12, kRemove, [](OperandDialog& d) { Choose(d, 377, 1); }, {0x01, 0, 0x02}},
        {"functional, the defaults", Wizard14, kFunctional, kNothing, {}},
        {"functional, the last function and all three flags", Wizard14, kFunctional,
         [](OperandDialog& d) {
             // The row number is stored unchanged in byte 0, and the three boxes share byte 2 as
             // bits: 0x01, 0x02 and 0x04 add up to 0x07. The next case shows that 379 is the 0x02.
             Choose(d, 381, 27);
             Click(d, 378);
             Click(d, 379);
             Click(d, 380);
         },
         {27, 0, 0x07}},
        {"functional, passing parameters", Wizard14, kFunctional, [](OperandDialog& d) { Click(d, 379); },
         {0, 0, 0x02}},
        {"turn, the defaults", Wizard16, kTurn, kNothing, {}},
        {"turn, the last mode", Wizard16, kTurn, [](OperandDialog& d) { Choose(d, 382, 26); }, {26}},
        {"relative, the first rows", Wizard1B, kRelative, kNothing, {0, 0, 0xFE, 0xFE}},
        {"relative, the third rows", Wizard1B, kRelative,
         [](OperandDialog& d) {
             // Each list is stored as its row minus 2 in a signed byte: row 0 gives -2, which is
             // 0xFE, row 2 gives 0 and row 9 gives 7. The third rows therefore leave an all-zero
             // buffer, unlike the defaults.
             Choose(d, 385, 2);
             Choose(d, 386, 2);
         },
         {}},
        {"relative, the last rows and both flags", Wizard1B, kRelative,
         [](OperandDialog& d) {
             // The two boxes together give 0x06 in byte 6, the bits 0x02 and 0x04.
             Choose(d, 385, 9);
             Choose(d, 386, 9);
             Click(d, 383);
             Click(d, 384);
         },
         {0, 0, 0x07, 0x07, 0, 0, 0x06}},
        {"gosub, the defaults", Wizard1E, kGosub, kNothing, {}},
        {"gosub, the last action", Wizard1E, kGosub, [](OperandDialog& d) { Choose(d, 387, 3); }, {0x03}},
        {"worst motives, the defaults", Wizard21, kWorst, kNothing, {}},
        {"worst motives, target object's physical", Wizard21, kWorst,
         [](OperandDialog& d) {
             // The chosen rows are stored as they are, in bytes 4 and 6, with byte 5 left at 0.
             Choose(d, 868, 2);
             Choose(d, 869, 2);
         },
         {0, 0, 0, 0, 0x02, 0, 0x02}},
        {"interacting", Wizard25, kInteracting, kNothing, {}},
        {"sounds, of Me", Wizard30, kSounds, kNothing, {}},
        {"sounds, of Stack Object", Wizard30, kSounds, [](OperandDialog& d) { Click(d, 326); }, {0x01}},
        {"sounds, back to Me", Wizard30, kSounds,
         [](OperandDialog& d) {
             // Radio buttons exclude each other, so the second click must also clear the first
             // choice and bring byte 0 back from 1 to 0.
             Click(d, 326);
             Click(d, 325);
         },
         {}},
    };
    for (const DialogCase& c : cases)
        EXPECT_EQ(RunOk(c.id, c.title, c.action), c.expected) << c.name;
    // Odd input such as "G1" has to pass without a message box as well.
    EXPECT_TRUE(port.Boxes().empty());
}

TEST_F(CallAndPrimitiveDialogs, CancelLeavesTheBufferAsItWasInEveryDialog)
{
    using enum OperandWizardId;
    const std::pair<OperandWizardId, const char*> dialogs[] = {
        {Wizard100, kCall}, {Wizard11, kIdle},  {Wizard12, kRemove}, {Wizard14, kFunctional},
        {Wizard16, kTurn},  {Wizard1B, kRelative}, {Wizard1E, kGosub}, {Wizard21, kWorst},
        {Wizard25, kInteracting}, {Wizard30, kSounds},
    };
    for (const auto& [id, title] : dialogs) {
        // A fresh buffer for each dialog, so that one that wrongly writes on Cancel cannot make
        // the following ones fail.
        OperandBytes operands = kStale;
        const bool accepted = testsupport::RunOperandWizard<OperandDialog>(id, title, operands, [](OperandDialog& d) {
            // Change whatever the dialog offers first, then cancel.
            if (auto* box = d.findChild<QCheckBox*>())
                QTest::mouseClick(box, Qt::LeftButton);
            // Not all of these dialogs have a list, and findChild returns null where there is
            // none; the check box above is guarded in the same way.
            if (auto* combo = d.findChild<QComboBox*>())
                combo->setCurrentIndex(1);
            QTest::mouseClick(d.CancelButton(), Qt::LeftButton);
        });
        EXPECT_FALSE(accepted) << title;
        EXPECT_EQ(operands, kStale) << title;
    }
}

TEST_F(CallAndPrimitiveDialogs, TheCallRowsOpenAtStackObjectIdAndFollowNoParam)
{
    OperandBytes operands = kStale;
    testsupport::RunOperandWizard<OperandDialog>(OperandWizardId::Wizard100, kCall, operands, [](OperandDialog& d) {
        EXPECT_EQ(d.objectName(), "Wizard100");
        EXPECT_EQ(d.TemplateId(), 418);
        EXPECT_EQ(Find<QCheckBox>(d, 363)->text(), " No Param");
        EXPECT_FALSE(Find<QCheckBox>(d, 363)->isChecked());
        std::vector<QWidget*> rows;
        // The owner lists have the even numbers 364 to 370, and the value field of each row is the
        // next number up, which makes eight widgets in four rows.
        for (int id = 364; id <= 370; id += 2) {
            auto* owners = Find<QComboBox>(d, id);
            auto* value = Find<QLineEdit>(d, id + 1);
            EXPECT_EQ(owners->count(), 52);
            // Row 28 is the one stored as 0x0A in the default bytes of a call.
            EXPECT_EQ(owners->currentIndex(), 28);
            EXPECT_EQ(owners->currentText(), "Stack Object ID");
            EXPECT_EQ(owners->itemText(0), "Check tree advert: Minimum");
            EXPECT_EQ(value->text(), "0000");
            rows.push_back(owners);
            rows.push_back(value);
        }
        for (QWidget* row : rows)
            EXPECT_TRUE(row->isEnabled());
        testsupport::SaveDialogPng(d, "operand-wizard100.png");
        // Five keys are sent on purpose: the fifth must be dropped and the others turned to upper
        // case.
        Type(d, 365, "abcde");
        EXPECT_EQ(Find<QLineEdit>(d, 365)->text(), "ABCD") << "four upper-case characters at most";
        Click(d, 363);
        for (QWidget* row : rows)
            EXPECT_FALSE(row->isEnabled());
        EXPECT_EQ(Find<QLineEdit>(d, 365)->text(), "ABCD") << "a disabled row keeps its content";
        testsupport::SaveDialogPng(d, "operand-wizard100-no-param.png");
        Click(d, 363);
        for (QWidget* row : rows)
            EXPECT_TRUE(row->isEnabled());
        QTest::mouseClick(d.CancelButton(), Qt::LeftButton);
    });
}

// The visible side of the idle case in the table above, where a filled parameter and push are left
// out of the bytes once 373 is checked.
TEST_F(CallAndPrimitiveDialogs, TheSubQueueFormDisablesTheTickParameterAndPush)
{
    OperandBytes operands = kStale;
    testsupport::RunOperandWizard<OperandDialog>(OperandWizardId::Wizard11, kIdle, operands, [](OperandDialog& d) {
        auto* param = Find<QLineEdit>(d, 374);
        auto* push = Find<QCheckBox>(d, 372);
        EXPECT_EQ(param->text(), "0000");
        EXPECT_TRUE(param->isEnabled());
        EXPECT_TRUE(push->isEnabled());
        testsupport::SaveDialogPng(d, "operand-wizard11.png");
        // The state is checked after both clicks, because the controls must come back when the box
        // is cleared and not merely go grey.
        Click(d, 373);
        EXPECT_FALSE(param->isEnabled());
        EXPECT_FALSE(push->isEnabled());
        Click(d, 373);
        EXPECT_TRUE(param->isEnabled());
        EXPECT_TRUE(push->isEnabled());
        QTest::mouseClick(d.CancelButton(), Qt::LeftButton);
    });
}

TEST_F(CallAndPrimitiveDialogs, ListsShowTheirTablesInTableOrderFromTheFirstRow)
{
    // One list of one dialog. A dialog with two lists, such as Wizard1B, has two entries and is
    // opened once for each.
    struct ListCase {
        OperandWizardId id;
        const char* title;
        int list;
        int rows;
        const char* first;
        const char* last;
        // Null for the second list of a dialog whose picture the first entry already saves.
        const char* png;
    };
    using enum OperandWizardId;
    const ListCase cases[] = {
        {Wizard12, kRemove, 377, 2, "Me", "Stack Object", "operand-wizard12.png"},
        {Wizard14, kFunctional, 381, 28, "prepare food", "Global Awareness", "operand-wizard14.png"},
        {Wizard16, kTurn, 382, 27, "unused 0", "turn body to relative dir in temp 0", "operand-wizard16.png"},
        {Wizard1B, kRelative, 385, 10, "On top of", "In front and to the left of", "operand-wizard1b.png"},
        {Wizard1B, kRelative, 386, 10, "Facing", "45o left of same direction", nullptr},
        {Wizard1E, kGosub, 387, 4, "Gosub Found Action", "Gosub Top User Action", "operand-wizard1e.png"},
        {Wizard21, kWorst, 868, 3, "my", "target object's", "operand-wizard21.png"},
        {Wizard21, kWorst, 869, 3, "Motive", "Physical Motive", nullptr},
    };
    for (const ListCase& c : cases) {
        OperandBytes operands = kStale;
        testsupport::RunOperandWizard<OperandDialog>(c.id, c.title, operands, [&](OperandDialog& d) {
            auto* combo = Find<QComboBox>(d, c.list);
            EXPECT_EQ(combo->count(), c.rows) << c.list;
            EXPECT_EQ(combo->currentIndex(), 0) << c.list;
            EXPECT_EQ(combo->itemText(0), c.first) << c.list;
            // The last row is found through the expected count, so a row missing from or added to
            // the table shows here too. These counts match the last rows chosen in the OK test,
            // such as 27 of 28 for Wizard14.
            EXPECT_EQ(combo->itemText(c.rows - 1), c.last) << c.list;
            if (c.png)
                testsupport::SaveDialogPng(d, c.png);
            QTest::mouseClick(d.CancelButton(), Qt::LeftButton);
        });
    }
}

TEST_F(CallAndPrimitiveDialogs, TheDialogsWithoutListsShowTheirTexts)
{
    // Both dialogs run over this same buffer and both are cancelled, so the one comparison at the
    // end covers the two of them.
    OperandBytes operands = kStale;
    testsupport::RunOperandWizard<OperandDialog>(OperandWizardId::Wizard25, kInteracting, operands,
                                                 [](OperandDialog& d) {
                                                     EXPECT_NE(d.findChild<QLabel*>(), nullptr);
                                                     EXPECT_EQ(d.findChild<QLabel*>()->text(), "Me With Stack Object");
                                                     testsupport::SaveDialogPng(d, "operand-wizard25.png");
                                                     QTest::mouseClick(d.CancelButton(), Qt::LeftButton);
                                                 });
    testsupport::RunOperandWizard<OperandDialog>(OperandWizardId::Wizard30, kSounds, operands, [](OperandDialog& d) {
        EXPECT_EQ(d.findChild<QGroupBox*>()->title(), "Stop ALL Sounds");
        EXPECT_EQ(Find<QRadioButton>(d, 325)->text(), " of Me");
        // "Me" is selected although byte 0 of the buffer is 0x30, which shows that the dialog
        // opens at its default and not at what the buffer holds.
        EXPECT_TRUE(Find<QRadioButton>(d, 325)->isChecked());
        EXPECT_EQ(Find<QRadioButton>(d, 326)->text(), " of Stack Object");
        EXPECT_FALSE(Find<QRadioButton>(d, 326)->isChecked());
        testsupport::SaveDialogPng(d, "operand-wizard30.png");
        QTest::mouseClick(d.CancelButton(), Qt::LeftButton);
    });
    EXPECT_EQ(operands, kStale);
}

} // namespace
