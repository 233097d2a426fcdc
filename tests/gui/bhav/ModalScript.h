#pragma once
// Drives the modal dialogs that a click opens: each new dialog, as it becomes the active modal
// window, is handed to the next action in turn. An action that leaves its dialog open (a
// refused OK) may be followed by another for the same dialog.

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QObject>
#include <QTimer>

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace testsupport {

class ModalScript {
public:
    using Action = std::function<void(QDialog&)>;

    // The actions for the dialogs about to open; sameDialog lets an action after one that kept
    // its dialog open act on that dialog again.
    void Answer(std::vector<Action> actions, bool sameDialog = false)
    {
        m_actions = std::move(actions);
        m_sameDialog = sameDialog;
        m_last = nullptr;
        Poll();
    }
    bool Done() const { return m_actions.empty(); }

    static void Save(QWidget& widget, const std::string& name)
    {
        const QString artifacts = QStringLiteral(MORVEK_ARTIFACTS);
        QDir().mkpath(artifacts);
        EXPECT_TRUE(widget.grab().save(artifacts + "/" + QString::fromStdString(name)));
    }

private:
    void Poll()
    {
        // Tied to this object: a poll still pending when the test ends goes with it.
        QTimer::singleShot(10, &m_context, [this] {
            if (m_actions.empty())
                return;
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (dialog && (dialog != m_last || m_sameDialog)) {
                m_last = dialog;
                const Action action = m_actions.front();
                m_actions.erase(m_actions.begin());
                action(*dialog);
                if (!dialog->isVisible())
                    m_last = nullptr;
            }
            Poll();
        });
    }

    std::vector<Action> m_actions;
    QDialog* m_last = nullptr;
    bool m_sameDialog = false;
    QObject m_context;
};

} // namespace testsupport
