/*
 * Turns a line of hexadecimal text into operand bytes and runs the modal dialog that edits it.
 * RunWizardEditLine sets the title, line and operand pointer, calls OnInitDialog to show them, and
 * starts the dialog. On OK, accept parses the line through WriteOperandLine and keeps the dialog
 * open when the bytes do not fit.
 */
#include "app/bhav/wizards/WizardEditLine.h"

#include <QDialogButtonBox>
#include <QLineEdit>
#include <QVBoxLayout>

#include <algorithm>

#include "app/widgets/WidgetHelpers.h"
#include "core/util/BufferStruct.h"
#include "core/util/CUtilFormat.h"
#include "platform/MessageBox.h"
#include "res/StringIds.h"

namespace app {

std::vector<std::uint8_t> ReadOperandLine(std::string_view line)
{
    BufferWriter writer;
    AppendHexText(writer, line, false);
    return std::move(writer.block);
}

bool WriteOperandLine(std::string_view line, OperandBytes& operands)
{
    const std::vector<std::uint8_t> bytes = ReadOperandLine(line);
    // The size is tested before the copy, so a line of 17 bytes leaves the operands as they were,
    // while one of 3 replaces bytes 0 to 2.
    if (bytes.size() > operands.size())
        return false;
    std::copy(bytes.begin(), bytes.end(), operands.begin());
    return true;
}

WizardEditLine::WizardEditLine(QWidget* parent) : QDialog(parent), m_edit(new QLineEdit)
{
    setObjectName(QStringLiteral("WizardEditLine"));
    m_edit->setObjectName(QStringLiteral("IDC_EDIT_671"));
    // Any length may be typed: a line too long is told at OK, where the user can shorten it.
    CUtil::LimitTyping(m_edit, -1, true);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    // QDialog::accept is virtual, so this connection reaches the override below.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_edit);
    layout->addWidget(buttons);
    // Room for the 32 digits of the whole line.
    m_edit->setMinimumWidth(m_edit->fontMetrics().horizontalAdvance(QString(36, QLatin1Char('0'))));
}

void WizardEditLine::OnInitDialog()
{
    setWindowTitle(QString::fromStdString(m_strTitle));
    m_edit->setText(QString::fromStdString(m_strHex));
}

void WizardEditLine::accept()
{
    m_strHex = m_edit->text().toStdString();
    // Without an operand pointer nothing is parsed and OK simply closes the dialog; m_strHex has
    // the typed line either way.
    if (m_pOperands && !WriteOperandLine(m_strHex, *m_pOperands)) {
        // The operand block holds 16 bytes: the line is not cut to fit, and nothing is written.
        platform::ShowMessageBox(CUtil::LoadString(IDS_ENTERED_OUT_OF_RANGE), platform::MB_ICONERROR);
        m_edit->setFocus(Qt::OtherFocusReason);
        m_edit->selectAll();
        return;
    }
    QDialog::accept();
}

bool RunWizardEditLine(const RawOperandRequest& request, OperandBytes& operands)
{
    WizardEditLine dialog;
    dialog.m_strTitle = request.title;
    dialog.m_strHex = request.hex;
    dialog.m_pOperands = &operands;
    // QDialog does not call OnInitDialog itself, and the call has to follow the assignments, whose
    // values it copies into the window.
    dialog.OnInitDialog();
    return dialog.exec() == QDialog::Accepted;
}

void InstallRawOperandEditor()
{
    SetRawOperandEditor(&RunWizardEditLine);
}

} // namespace app
