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
#include "app/bhav/wizards/Wizard00.h"
#include "platform/MessageBox.h"
#include "tests/gui/TestApplication.h"
#include "tests/gui/bhav/OperandDialogDriver.h"
#include "tests/support/ScriptedInteraction.h"

namespace {

using app::OperandBytes;
using app::OperandWizardId;

// A buffer that no dialog would write, to show what OK replaced and what Cancel kept.
constexpr OperandBytes kStale = {0x30, 0x31, 0x32, 0x33, 0x34, 0x35, 0x36, 0x37,
                                 0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F};

class OperandDialogs : public testsupport::GuiProfileTest {
protected:
    void SetUp() override
    {
        GuiProfileTest::SetUp();
        app::InstallOperandWizards();
    }
    void TearDown() override
    {
        for (std::size_t id = 0; id < app::kOperandWizardCount; ++id)
            app::SetOperandWizard(static_cast<OperandWizardId>(id), {});
        GuiProfileTest::TearDown();
    }
    // The user types into the field as it is, one key at a time.
    static void Type(QLineEdit* edit, const QString& keys)
    {
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, keys);
    }
    static void Ok(app::OperandDialog& dialog) { QTest::mouseClick(dialog.OkButton(), Qt::LeftButton); }
    static void Cancel(app::OperandDialog& dialog) { QTest::mouseClick(dialog.CancelButton(), Qt::LeftButton); }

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
            EXPECT_EQ(dialog.Control(1), dialog.OkButton());
            EXPECT_EQ(dialog.Control(2), dialog.CancelButton());
            const QRect ok = dialog.OkButton()->geometry();
            const QRect cancel = dialog.CancelButton()->geometry();
            EXPECT_EQ(ok.top(), cancel.top()) << "side by side";
            EXPECT_LT(ok.right(), cancel.left()) << "OK first";
            EXPECT_GT(ok.top(), dialog.TicksEdit()->geometry().bottom()) << "at the bottom";
            testsupport::SaveDialogPng(dialog, "operand-wizard00.png");
            QTest::keyClick(&dialog, Qt::Key_Return); // the default button
        });
    EXPECT_TRUE(accepted);
    EXPECT_EQ(operands, OperandBytes{}) << "OK at once writes the defaults over every byte";
}

TEST_F(OperandDialogs, SleepTakesTwoUpperCaseDigitsIntoByteZero)
{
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
                EXPECT_EQ(dialog.TicksEdit()->text(), "00") << "the default, not the instruction's value";
                Type(dialog.TicksEdit(), QString::fromLatin1(c.keys));
                if (QString::fromLatin1(c.keys).isEmpty())
                    dialog.TicksEdit()->clear();
                EXPECT_EQ(dialog.TicksEdit()->text(), QString::fromLatin1(c.shown));
                Ok(dialog);
            });
        EXPECT_TRUE(accepted);
        EXPECT_EQ(operands, (OperandBytes{c.byte0}));
    }
    EXPECT_TRUE(port.Boxes().empty());
}

TEST_F(OperandDialogs, CancelEscAndTheCloseBoxLeaveTheBufferAsItWas)
{
    const std::function<void(app::Wizard00&)> closes[] = {
        [](app::Wizard00& dialog) { Cancel(dialog); },
        [](app::Wizard00& dialog) { QTest::keyClick(&dialog, Qt::Key_Escape); },
        [](app::Wizard00& dialog) { dialog.close(); },
    };
    for (const auto& close : closes) {
        OperandBytes operands = kStale;
        const bool accepted = testsupport::RunOperandWizard<app::Wizard00>(
            OperandWizardId::Wizard00, "Wizard: 0x0 (Sleep)", operands, [&](app::Wizard00& dialog) {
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
            stayedOpen = dialog.isVisible();
            EXPECT_EQ(operands, kStale) << "nothing is written while the dialog stays open";
            dialog.TicksEdit()->setText(QStringLiteral("23"));
            Ok(dialog);
        });
    EXPECT_TRUE(stayedOpen);
    EXPECT_TRUE(accepted);
    EXPECT_EQ(operands, (OperandBytes{0x23}));
    const std::vector<testsupport::ShownBox> expected = {
        {"Please enter no more than 2 characters", platform::MB_OK | platform::MB_ICONWARNING},
    };
    EXPECT_EQ(port.Boxes(), expected);
}

TEST_F(OperandDialogs, WithNoBufferOkEndsTheDialogWritingNothing)
{
    app::Wizard00 dialog;
    dialog.m_strTitle = "Wizard: 0x0 (Sleep)";
    QTimer::singleShot(5, &dialog, [&dialog] { Ok(dialog); });
    EXPECT_EQ(dialog.DoModal(), platform::IDOK);
    EXPECT_EQ(dialog.m_strTicks, "00");
}

} // namespace
