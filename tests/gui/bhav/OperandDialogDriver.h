#pragma once
// Runs an operand dialog the way the instruction editor does (the installed runner over a
// buffer) and hands the dialog, once it is open, to the test's action. An action that leaves the
// dialog open fails the test and the dialog is cancelled, so a wrong action never hangs the run.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QTimer>

#include <functional>
#include <string>

#include "app/bhav/wizards/OperandWizards.h"

namespace testsupport {

template <typename Dialog>
bool RunOperandWizard(app::OperandWizardId id, const std::string& title, app::OperandBytes& operands,
                      const std::function<void(Dialog&)>& action)
{
    const app::OperandWizardRunner run = app::GetOperandWizard(id);
    if (!run) {
        ADD_FAILURE() << "no dialog installed for " << title;
        return false;
    }
    QObject context; // a poll still pending when the run ends goes with it
    bool acted = false;
    std::function<void()> poll = [&] {
        QTimer::singleShot(5, &context, [&] {
            auto* dialog = dynamic_cast<Dialog*>(QApplication::activeModalWidget());
            if (!dialog) {
                poll();
                return;
            }
            acted = true;
            action(*dialog);
            if (dialog->isVisible()) {
                ADD_FAILURE() << "the action left " << title << " open";
                dialog->reject();
            }
        });
    };
    poll();
    const bool accepted = run(title, operands);
    EXPECT_TRUE(acted) << title;
    return accepted;
}

// Saves a picture of the dialog under the build's artifacts.
inline void SaveDialogPng(QWidget& dialog, const char* name)
{
    const QString artifacts = QStringLiteral(MORVEK_ARTIFACTS);
    QDir().mkpath(artifacts);
    EXPECT_TRUE(dialog.grab().save(artifacts + "/" + name));
}

} // namespace testsupport
