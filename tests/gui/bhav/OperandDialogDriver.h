#pragma once
// Runs an operand dialog the way the instruction editor does (the installed runner over a
// buffer) and hands the dialog, once it is open, to the test's action. An action that leaves the
// dialog open fails the test and the dialog is cancelled, so a wrong action never hangs the run.

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "app/bhav/wizards/CPackCombo.h"
#include "app/bhav/wizards/CPackEdit.h"
#include "app/bhav/wizards/InstallOperandWizards.h"
#include "app/bhav/wizards/OperandDialog.h"
#include "app/bhav/wizards/OperandWizards.h"
#include "bhavtext/BhavDescriber.h"
#include "tests/gui/TestApplication.h"

namespace testsupport {

// A test of the operand dialogs as the program installs them: every dialog is there while it
// runs, and none is left for the test after it.
class InstalledOperandDialogsTest : public GuiProfileTest {
protected:
    void SetUp() override
    {
        GuiProfileTest::SetUp();
        app::InstallOperandWizards();
    }
    void TearDown() override
    {
        app::UninstallOperandWizards();
        GuiProfileTest::TearDown();
    }
};

// Hands the next modal dialog of that class, once it is open, to the action, for as long as
// the object lives: make one, then do what opens the dialog.
template <typename Dialog>
class NextOperandDialog {
public:
    explicit NextOperandDialog(std::function<void(Dialog&)> action) : m_action(std::move(action)) { Poll(); }
    bool Acted() const { return m_acted; }

private:
    void Poll()
    {
        QTimer::singleShot(5, &m_context, [this] {
            auto* dialog = dynamic_cast<Dialog*>(QApplication::activeModalWidget());
            if (!dialog) {
                Poll();
                return;
            }
            m_acted = true;
            m_action(*dialog);
            if (dialog->isVisible()) {
                ADD_FAILURE() << "the action left " << dialog->windowTitle().toStdString() << " open";
                dialog->reject();
            }
        });
    }

    std::function<void(Dialog&)> m_action;
    bool m_acted = false;
    QObject m_context; // a poll still pending when the object goes goes with it
};

// The user types into the field as it is, one key at a time.
inline void Type(QLineEdit* edit, const QString& keys)
{
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, keys);
}

// The user chooses the row of that text: the choice is told as the user's (activated).
inline void Choose(QComboBox* combo, const QString& text)
{
    const int row = combo->findText(text);
    ASSERT_GE(row, 0) << text.toStdString();
    combo->setCurrentIndex(row);
    emit combo->activated(row);
}
inline void Choose(QComboBox* combo, std::string_view text)
{
    Choose(combo, QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
}

// The owner, then the value as typed.
inline void Set(const app::OperandDialog::OwnerValuePicker& picker, const char* owner, const char* value)
{
    Choose(picker.owner, QString::fromUtf8(owner));
    if (value)
        Type(picker.edit, QString::fromUtf8(value));
}

template <typename Dialog>
bool RunOperandWizard(app::OperandWizardId id, const std::string& title, app::OperandBytes& operands,
                      const std::function<void(Dialog&)>& action)
{
    const app::OperandWizardRunner run = app::GetOperandWizard(id);
    if (!run) {
        ADD_FAILURE() << "no dialog installed for " << title;
        return false;
    }
    NextOperandDialog<Dialog> next(action);
    const bool accepted = run(title, operands);
    EXPECT_TRUE(next.Acted()) << title;
    return accepted;
}

// The describer's line of an instruction of the opcode with these operands.
inline std::string OperandLine(std::uint16_t opcode, const app::OperandBytes& operands)
{
    static std::vector<std::uint8_t> record; // the context borrows it
    record.assign(operands.begin(), operands.end());
    BhavInstructionContext context;
    context.record = record;
    context.opcode = opcode;
    return bhavtext::DescribeInstructionLine(context);
}

// Saves a picture of the dialog under the build's artifacts.
inline void SaveDialogPng(QWidget& dialog, const char* name)
{
    const QString artifacts = QStringLiteral(MORVEK_ARTIFACTS);
    QDir().mkpath(artifacts);
    EXPECT_TRUE(dialog.grab().save(artifacts + "/" + name));
}

} // namespace testsupport
