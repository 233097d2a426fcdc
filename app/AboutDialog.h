#pragma once
// The About box: the program's version as its caption, what the program is, and the
// libraries it is built on.

#include <QDialog>

class QPlainTextEdit;

namespace app {

class AboutDialog : public QDialog {
    Q_OBJECT
public:
    explicit AboutDialog(QWidget* parent = nullptr);

    // The version of this build, "" when the build carries none.
    static QString FileVersion();
    QPlainTextEdit* DescriptionEdit() const { return m_description; }
    QPlainTextEdit* AcknowledgementsEdit() const { return m_acknowledgements; }

private:
    QPlainTextEdit* m_description;
    QPlainTextEdit* m_acknowledgements;
};

} // namespace app
