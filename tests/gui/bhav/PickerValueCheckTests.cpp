// A picker's Const-form value whose instance or index the operand word cannot hold is refused at
// OK with a warning, the dialog stays open and the operands stay as they were; a value that fits
// is packed as before. Shown on a small dialog of one owner/value pair built here.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>
#include <string>
#include <vector>

#include "app/bhav/wizards/CPackCombo.h"
#include "app/bhav/wizards/CPackEdit.h"
#include "app/bhav/wizards/InstallOperandWizards.h"
#include "app/bhav/wizards/OperandDialog.h"
#include "app/bhav/wizards/PickerValueCheck.h"
#include "platform/MessageBox.h"
#include "tests/gui/TestApplication.h"
#include "tests/gui/bhav/OperandDialogDriver.h"
#include "tests/support/ScriptedInteraction.h"

namespace {

using app::OperandBytes;

// One owner/value pair whose value goes to word 0 and owner to byte 2.
class PairDialog : public app::OperandDialog {
public:
    // The lists and the edit are made in the order the members are declared, which is the order
    // C++ initialises them in. The numbers are control ids.
    PairDialog()
        : OperandDialog(900, "PairDialog", {250, 121}), m_owner(AddPicker(330)), m_names(AddPicker(864)),
          m_value(AddPickerEdit(332))
    {
        AddRow({m_owner, m_names, m_value});
    }
    app::CPackCombo* m_owner;
    app::CPackCombo* m_names;
    app::CPackEdit* m_value;

protected:
    // The check hangs on the dialog's data exchange. When it refuses the value, PackOperands must
    // not reach the caller's operands, which the tests below verify with kStale.
    void DoDataExchange(CUtil::DataExchange& dx) override { app::DDV_PickerValue(dx, m_value); }
    bool OnInitDialog() override
    {
        // The base class sets up first, then the pickers are linked, and the edit starts as a
        // plain zero.
        OperandDialog::OnInitDialog();
        LinkPicker(m_owner, app::CPackCombo::Owner, m_value, m_names);
        LinkPicker(m_names, app::CPackCombo::ValueNames, m_value, m_owner);
        m_value->SetValue(0, false);
        return true;
    }
    OperandBytes PackOperands() override
    {
        const std::uint16_t value = m_value->GetValue();
        // Starts from all zeros, so an accepted dialog replaces all 16 bytes and nothing of the
        // old operands survives past byte 2. The word 0x8283 with owner 0x1A becomes 0x83 0x82
        // 0x1A and thirteen zeros.
        OperandBytes bytes{};
        bytes[0] = static_cast<std::uint8_t>(value & 0xFF);
        bytes[1] = static_cast<std::uint8_t>(value >> 8);
        bytes[2] = static_cast<std::uint8_t>(CUtil::GetComboSelData(m_owner) & 0xFF);
        return bytes;
    }
};

// Sixteen different bytes, none of them zero, so an operand that was overwritten or cleared even
// in part no longer compares equal.
constexpr OperandBytes kStale = {0x30, 0x31, 0x32, 0x33, 0x34, 0x35, 0x36, 0x37,
                                 0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F};

// Changing the index from code does not emit activated, and the linked edit follows that signal,
// so it is emitted by hand. Without it the edit would not switch to the constant form.
void ChooseOwner(PairDialog& dialog, const char* label)
{
    const int row = dialog.m_owner->findText(QString::fromLatin1(label));
    ASSERT_GE(row, 0) << label;
    dialog.m_owner->setCurrentIndex(row);
    emit dialog.m_owner->activated(row);
}

// The one warning of a refused constant.
std::vector<testsupport::ShownBox> Refused(const std::string& text)
{
    // A list of exactly one box: comparing it with the recorded boxes also fails when the warning
    // appears twice or with other buttons or another icon.
    return {{"The constant \"" + text +
                 "\" cannot be stored in an operand: its instance or index is out of range (the index goes up to "
                 "0x7F, or 0x7 in the temp form). The operands were left unchanged.",
             platform::MB_OK | platform::MB_ICONWARNING}};
}

class PickerValueCheck : public testsupport::GuiProfileTest {
protected:
    void TearDown() override
    {
        // The wizard table is shared by the whole process. Emptying every slot keeps the wizards
        // installed by one test from showing up in the next.
        for (std::size_t id = 0; id < app::kOperandWizardCount; ++id)
            app::SetOperandWizard(static_cast<app::OperandWizardId>(id), {});
        GuiProfileTest::TearDown();
    }
};

TEST_F(PickerValueCheck, AConstantTheWordCannotHoldIsRefusedAndTheDialogStaysOpen)
{
    struct Case {
        const char* text;
        bool refused;
        std::uint16_t word; // when it fits
    };
    // In the plain form the low six bits of the instance offset go above a seven-bit index and
    // offset bit 0x40 goes to bit 15: 0x1045:0x3 is 0x8000 | 5 << 7 | 3 = 0x8283. So offset 0x7F
    // still fits and 0x80 does not. The temp form has a three-bit index: 0x1405:0x2 gives 0x8000 |
    // 5 << 3 | 2 = 0x802A, and index 8 is refused.
    const Case cases[] = {
        {"0x1000:0x80", true, 0},
        {"0x1080:0x1", true, 0},
        {"0x3000:0x1", true, 0},
        {"temp 0x1000:0x8", true, 0},
        {"0x1045:0x3", false, 0x8283},
        {"0x107F:0x7F", false, 0x9FFF},
        {"temp 0x1405:0x2", false, 0x802A},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // A new port, dialog and set of operands for each case, so the recorded boxes belong to
        // this case alone.
        testsupport::ScriptedInteraction port;
        OperandBytes operands = kStale;
        PairDialog dialog;
        dialog.m_strTitle = "Pair";
        dialog.m_pOperands = &operands;
        bool stayedOpen = false;
        // DoModal blocks, so the user's steps are queued beforehand and run from its event loop.
        // Results are carried out through captured variables and compared after it returns.
        QTimer::singleShot(0, &dialog, [&] {
            ChooseOwner(dialog, "Const");
            EXPECT_EQ(dialog.m_value->text(), "0x1000:0x0");
            dialog.m_value->setText(QString::fromLatin1(c.text));
            QTest::mouseClick(dialog.OkButton(), Qt::LeftButton);
            stayedOpen = dialog.isVisible();
            // A refused dialog must be cancelled here, or DoModal would not return and the test
            // would hang.
            if (stayedOpen) {
                EXPECT_EQ(operands, kStale) << "nothing is written while the dialog stays open";
                QTest::mouseClick(dialog.CancelButton(), Qt::LeftButton);
            }
        });
        const int result = dialog.DoModal();
        EXPECT_EQ(stayedOpen, c.refused);
        if (c.refused) {
            EXPECT_EQ(result, platform::IDCANCEL);
            EXPECT_EQ(operands, kStale);
            EXPECT_EQ(port.Boxes(), Refused(c.text));
        } else {
            EXPECT_EQ(result, platform::IDOK);
            // Only three bytes are listed; the others are expected to be zero, not the stale ones.
            EXPECT_EQ(operands, (OperandBytes{static_cast<std::uint8_t>(c.word & 0xFF),
                                              static_cast<std::uint8_t>(c.word >> 8), 0x1A}));
            EXPECT_TRUE(port.Boxes().empty());
        }
    }
}

TEST_F(PickerValueCheck, PlainValuesAreNotCheckedAsConstants)
{
    testsupport::ScriptedInteraction port;
    OperandBytes operands = kStale;
    PairDialog dialog;
    dialog.m_pOperands = &operands;
    QTimer::singleShot(0, &dialog, [&] {
        ChooseOwner(dialog, "Literal");
        // The text refused above as a constant. With a Literal owner the edit is not in constant
        // form, so reading stops at the colon, and 0x1000 is stored as 0x00 0x10 before the owner
        // 0x07.
        dialog.m_value->setText(QStringLiteral("0x1000:0x80")); // a plain number: 0x1000
        QTest::mouseClick(dialog.OkButton(), Qt::LeftButton);
    });
    EXPECT_EQ(dialog.DoModal(), platform::IDOK);
    EXPECT_EQ(operands, (OperandBytes{0x00, 0x10, 0x07}));
    EXPECT_TRUE(port.Boxes().empty());
}

TEST_F(PickerValueCheck, TheDialogsWithPickersRefuseAConstantTheirWordCannotHold)
{
    // Registers the real dialogs, which are looked up by id below; TearDown empties the table
    // again.
    app::InstallOperandWizards();
    struct Case {
        const char* name;
        app::OperandWizardId id;
        int owner;
        int edit;
        int click; // a check box or radio clicked first (0: none): Get Distance To's " Me", which
                   // sets the other object aside; Change Outfit's change form, which reads the index
        bool refused;
        OperandBytes written;
    };
    using enum app::OperandWizardId;
    // The same constant goes into each picker in turn. The rows that are not refused show that a
    // value the dialog will not read is not checked either: the other object under Me, and the
    // outfit index while rebuilding.
    const Case cases[] = {
        {"Expression, left", Wizard02, 330, 332, 0, true, {}},
        {"Expression, right", Wizard02, 333, 335, 0, true, {}},
        {"Random Number, destination", Wizard08, 336, 337, 0, true, {}},
        {"Random Number, range", Wizard08, 338, 339, 0, true, {}},
        {"Get Distance To, the other object", Wizard0B, 345, 346, 0, true, {}},
        {"Get Distance To with Me, the other object unread", Wizard0B, 345, 346, 342, false, {}},
        {"Change Outfit, the Sim", Wizard79, 2029, 2030, 0, true, {}},
        {"Change Outfit, the index in the change form", Wizard79, 2032, 2034, 2023, true, {}},
        {"Change Outfit, the index unread when rebuilding", Wizard79, 2032, 2034, 0, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::ScriptedInteraction port;
        OperandBytes operands = kStale;
        bool stayedOpen = false;
        // The wizard table is indexed by id, and the title comes from the first opcode the wizard
        // serves.
        const auto title =
            app::OperandWizardTitle(app::OperandWizardTable()[static_cast<std::size_t>(c.id)].firstOpcode);
        const bool accepted = testsupport::RunOperandWizard<app::OperandDialog>(
            c.id, title, operands, [&](app::OperandDialog& dialog) {
                // Controls are found by object name, IDC_ and the id, so one callback can drive
                // every dialog without knowing its class.
                auto* owner = dialog.findChild<QComboBox*>(QStringLiteral("IDC_%1").arg(c.owner));
                auto* edit = dialog.findChild<QLineEdit*>(QStringLiteral("IDC_%1").arg(c.edit));
                ASSERT_NE(owner, nullptr);
                ASSERT_NE(edit, nullptr);
                const int row = owner->findText(QStringLiteral("Const"));
                owner->setCurrentIndex(row);
                emit owner->activated(row);
                edit->setText(QStringLiteral("0x1000:0x80"));
                // The click comes after the constant is typed and before OK, so the check at OK
                // sees the final state of the dialog.
                if (c.click)
                    dialog.findChild<QAbstractButton*>(QStringLiteral("IDC_%1").arg(c.click))->click();
                dialog.OkButton()->click();
                stayedOpen = dialog.isVisible();
                if (stayedOpen)
                    dialog.CancelButton()->click();
            });
        // A refusal must show in three ways: the dialog was still visible after OK, the run ended
        // without acceptance, and the operands are untouched.
        EXPECT_EQ(stayedOpen, c.refused);
        EXPECT_EQ(accepted, !c.refused);
        if (c.refused) {
            EXPECT_EQ(operands, kStale);
            EXPECT_EQ(port.Boxes(), Refused("0x1000:0x80"));
        } else {
            EXPECT_TRUE(port.Boxes().empty());
            // For accepted rows it is enough here that something was written; the exact bytes are
            // not compared.
            EXPECT_NE(operands, kStale);
        }
    }
}

} // namespace
