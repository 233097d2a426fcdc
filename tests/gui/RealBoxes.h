#pragma once
// The program's boxes as the window shows them, for tests that drive the main window.

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QMessageBox>
#include <QString>
#include <QTest>
#include <QTimer>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/UserInteraction.h"
#include "platform/gui/QtUserInteraction.h"

namespace testsupport {

// The program's boxes as the window shows them: real modal message boxes, each running its own
// event loop (which delivers whatever is posted meanwhile), answered by clicking a button once
// the box is the active modal window. The file choosers answer from a list.
class RealBoxes final : public platform::UserInteraction {
public:
    explicit RealBoxes(QString artifactName = QStringLiteral("EditorFollowsTheFile"))
        : m_artifactName(std::move(artifactName)), m_previous(platform::SetUserInteraction(std::shared_ptr<platform::UserInteraction>(this, [](auto*) {})))
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] { Look(); });
        m_timer.start(10);
    }
    ~RealBoxes() override { platform::SetUserInteraction(m_previous); }
    void Click(QMessageBox::StandardButton button) { m_clicks.push_back(button); }
    // Every box whose text starts so is answered with the button, wherever it comes.
    void Answer(std::string textStart, QMessageBox::StandardButton button)
    {
        m_byText.emplace_back(std::move(textStart), button);
    }
    // The program's other dialogs (options, sorters, About) are closed as the user closes them.
    void CloseOtherDialogs() { m_closeDialogs = true; }
    void ChooseFile(std::string path) { m_files.push_back(std::move(path)); }
    const std::vector<std::string>& Texts() const { return m_texts; }
    bool AllAnswered() const { return m_clicks.empty() && m_files.empty(); }

    int MessageBox(const std::string& text, unsigned type) override { return m_real.MessageBox(text, type); }
    std::optional<platform::TextQuestion> AskText(const platform::TextQuestion&) override { return std::nullopt; }
    std::optional<std::string> ChooseFile(const platform::FileChoice&) override
    {
        if (m_files.empty())
            return std::nullopt;
        std::string file = m_files.front();
        m_files.erase(m_files.begin());
        return file;
    }
    std::optional<std::string> ChooseFolder() override { return std::nullopt; }
    void ShowResultText(const std::string&, const std::string&) override {}

private:
    void Look()
    {
        QWidget* modal = QApplication::activeModalWidget();
        auto* box = qobject_cast<QMessageBox*>(modal);
        if (!box && m_closeDialogs)
            if (auto* dialog = qobject_cast<QDialog*>(modal); dialog && dialog->isVisible())
                dialog->reject();
        if (!box || !box->isVisible())
            return;
        m_texts.push_back(box->text().toStdString());
        const QString artifacts = QStringLiteral(MORVEK_ARTIFACTS);
        QDir().mkpath(artifacts);
        box->grab().save(artifacts + QStringLiteral("/%1-box-%2.png").arg(m_artifactName).arg(m_texts.size()));
        std::optional<QMessageBox::StandardButton> byText;
        for (const auto& [start, answer] : m_byText)
            if (m_texts.back().starts_with(start))
                byText = answer;
        if (!byText && m_clicks.empty()) {
            box->reject();
            return;
        }
        QMessageBox::StandardButton button = byText ? *byText : m_clicks.front();
        if (!byText)
            m_clicks.erase(m_clicks.begin());
        if (QAbstractButton* clicked = box->button(button))
            QTest::mouseClick(clicked, Qt::LeftButton);
        else
            box->reject();
    }

    QString m_artifactName;
    platform::QtUserInteraction m_real;
    std::shared_ptr<platform::UserInteraction> m_previous;
    QTimer m_timer;
    std::vector<QMessageBox::StandardButton> m_clicks;
    std::vector<std::pair<std::string, QMessageBox::StandardButton>> m_byText;
    bool m_closeDialogs = false;
    std::vector<std::string> m_files;
    std::vector<std::string> m_texts;
};

} // namespace testsupport
