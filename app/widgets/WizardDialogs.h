#pragma once
// The small modal dialogs that ask for one value or show a long text — a question with an
// option, a result text, a BHAV format word — and the hex strings dialog of Item > Extract.
// The caller sets the public members, runs the dialog and, after OK, reads them. From a worker
// thread, the Ask functions run the dialog on the GUI thread (platform::RunDialog) and hand the
// members back.

#include <QDialog>

#include <cstdint>
#include <span>
#include <string>

class QButtonGroup;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;

namespace app {

class WizardQuestion : public QDialog {
    Q_OBJECT
public:
    struct Members {
        std::string m_strPrompt;
        std::string m_strAnswer;
        std::string m_strCaption;
        std::string m_strCheckLabel;
        int m_bCheck = 0;
    };

    explicit WizardQuestion(QWidget* parent = nullptr);
    Members members;

    // Writes the members into the controls (the dialog's set-up).
    void Load();
    void accept() override;

    QLabel* PromptLabel() const { return m_prompt; }
    QLineEdit* AnswerEdit() const { return m_answer; }
    QCheckBox* OptionBox() const { return m_option; }

    // Runs the dialog with these members from any thread; after IDOK they hold the answer.
    static int Ask(Members& members);

private:
    QLabel* m_prompt;
    QLineEdit* m_answer;
    QCheckBox* m_option;
};

class WizardAnswer : public QDialog {
    Q_OBJECT
public:
    struct Members {
        std::string m_strText;
        std::string m_strCaption;
    };

    explicit WizardAnswer(QWidget* parent = nullptr);
    Members members;
    void Load();
    QPlainTextEdit* TextEdit() const { return m_text; }

    static int Show(const Members& members);

private:
    QPlainTextEdit* m_text;
};

class WizardFormatter : public QDialog {
    Q_OBJECT
public:
    struct Members {
        std::string m_strFormat = "0x8007";
        std::uint16_t m_wFormat = 0;
    };

    explicit WizardFormatter(QWidget* parent = nullptr);
    Members members;
    void Load();
    void accept() override;
    QLineEdit* FormatEdit() const { return m_format; }

    static int Ask(Members& members);

private:
    QLineEdit* m_format;
};

// The range label of a block of that size: "0x0 ~ 0x%X = 0 ~ %u : %X(%u) B".
std::string ArrayRangeText(std::uint32_t size);

class WizardArrayWriter : public QDialog {
    Q_OBJECT
public:
    struct Members {
        int m_bStatic = 1;
        std::string m_strName;
        std::string m_strRange;
        std::string m_strOffset;
        std::string m_strEnd;
        int m_bHexOffset = 1;
        std::uint32_t m_dwSize = 0;
        const std::uint8_t* m_pData = nullptr;
        int m_nType = 0;
        std::string m_strResult;
        int m_bArrayMode = 1;
    };

    explicit WizardArrayWriter(QWidget* parent = nullptr);
    Members members;
    // The set-up: the range label, the offset and end, and the hex-strings form's changes.
    void Load();
    // Reads the range, builds the result and shows it; closes with IDOK.
    void accept() override;

    QLineEdit* NameEdit() const { return m_name; }
    QLineEdit* OffsetEdit() const { return m_offset; }
    QLineEdit* EndEdit() const { return m_end; }
    QLabel* RangeLabel() const { return m_range; }
    QCheckBox* StaticBox() const { return m_static; }
    QCheckBox* HexOffsetBox() const { return m_hexOffset; }
    void SetType(int type);

    // Builds the result text of the members (empty when the range is refused: refused then
    // holds "Entered value is out of range").
    static std::string BuildResult(const Members& members, bool& refused);

private:
    void ReadControls();

    QCheckBox* m_static;
    QLineEdit* m_name;
    QLabel* m_range;
    QLineEdit* m_offset;
    QLineEdit* m_end;
    QCheckBox* m_hexOffset;
    QButtonGroup* m_types;
};

} // namespace app
