#pragma once
// The raw operand editor: all 16 operand bytes of an instruction as one line of hexadecimal
// pairs, byte 0 first. OK writes as many bytes as the line holds, from byte 0 on, and keeps
// the rest; a line of more than 16 bytes is refused and the dialog stays open.

#include <QDialog>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/bhav/wizards/OperandWizards.h"

class QLineEdit;

namespace app {

// The bytes of an operand line: lower case, every "0x" then every "x" taken out, then read in
// pairs of characters from the start, each pair as a hexadecimal number (blanks before it
// skipped, a sign taken, up to its first non-digit) cut to a byte. Blanks are not separators:
// "12 34" is read as the pairs "12", " 3", "4". A line of fewer than two characters is one byte.
std::vector<std::uint8_t> ReadOperandLine(std::string_view line);
// Writes the line's bytes over the first operand bytes and keeps the others; false, with
// nothing written, when the line holds more bytes than the 16 operand bytes.
bool WriteOperandLine(std::string_view line, OperandBytes& operands);

class WizardEditLine : public QDialog {
    Q_OBJECT
public:
    enum { IDC_EDIT = 671 };

    explicit WizardEditLine(QWidget* parent = nullptr);

    // Set by the caller before the run: the caption, the line, and the caller's own operand
    // bytes, which OK rewrites.
    std::string m_strTitle;
    std::string m_strHex;
    OperandBytes* m_pOperands = nullptr;

    QLineEdit* Edit() const { return m_edit; }

    void OnInitDialog();
    void accept() override;

private:
    QLineEdit* m_edit;
};

// The editor's modal run, as the instruction editor's "..." opens it: true after OK, with
// the bytes rewritten.
bool RunWizardEditLine(const RawOperandRequest& request, OperandBytes& operands);
// Puts the raw operand editor behind the instruction editor's "...".
void InstallRawOperandEditor();

} // namespace app
