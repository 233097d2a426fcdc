#include "app/widgets/WizardDialogs.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QVBoxLayout>

#include "app/widgets/WidgetHelpers.h"
#include "core/util/BufferStruct.h"
#include "core/util/CUtilFormat.h"
#include "core/util/CUtilNumber.h"
#include "platform/MessageBox.h"
#include "platform/UserInteraction.h"
#include "res/StringIds.h"

namespace app {
namespace {

QString Q(const std::string& text)
{
    return QString::fromStdString(text);
}

// OK and Cancel under the dialog's controls.
void AddButtons(QDialog* dialog, QVBoxLayout* layout)
{
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    layout->addWidget(buttons);
}

// Runs a dialog of type D with the members where windows live; after IDOK its members come
// back to the caller.
template <typename D>
int RunWithMembers(typename D::Members& members)
{
    return platform::RunDialog([&members] {
        D dialog;
        dialog.members = members;
        dialog.Load();
        const int result = dialog.exec() == QDialog::Accepted ? platform::IDOK : platform::IDCANCEL;
        if (result == platform::IDOK)
            members = dialog.members;
        return result;
    });
}

constexpr const char* kTypeNames[4] = {"BYTE", "WORD", "DWORD", "UINT64"};

} // namespace

// ---- Question ----

WizardQuestion::WizardQuestion(QWidget* parent)
    : QDialog(parent), m_prompt(new QLabel), m_answer(new QLineEdit), m_option(new QCheckBox)
{
    setObjectName(QStringLiteral("WizardQuestion"));
    setWindowTitle(QStringLiteral("Wizard: Question"));
    m_prompt->setWordWrap(true);
    m_prompt->setMinimumSize(380, 110);
    m_prompt->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_prompt);
    layout->addWidget(m_answer);
    layout->addWidget(m_option);
    AddButtons(this, layout);
}

void WizardQuestion::Load()
{
    m_prompt->setText(CUtil::EditText(members.m_strPrompt));
    m_answer->setText(Q(members.m_strAnswer));
    m_option->setChecked(members.m_bCheck != 0);
    setWindowTitle(Q(members.m_strCaption));
    m_option->setText(Q(members.m_strCheckLabel));
}

void WizardQuestion::accept()
{
    members.m_strAnswer = m_answer->text().toStdString();
    members.m_bCheck = m_option->isChecked() ? 1 : 0;
    QDialog::accept();
}

int WizardQuestion::Ask(Members& members)
{
    return RunWithMembers<WizardQuestion>(members);
}

// ---- Answer ----

WizardAnswer::WizardAnswer(QWidget* parent) : QDialog(parent), m_text(new QPlainTextEdit)
{
    setObjectName(QStringLiteral("WizardAnswer"));
    setWindowTitle(QStringLiteral("Wizard: Answer"));
    // Editable, so that the user can select and copy it; nothing reads it back.
    m_text->setMinimumSize(480, 260);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_text);
    AddButtons(this, layout);
}

void WizardAnswer::Load()
{
    m_text->setPlainText(CUtil::EditText(members.m_strText));
    setWindowTitle(Q(members.m_strCaption));
}

int WizardAnswer::Show(const Members& members)
{
    Members copy = members;
    return RunWithMembers<WizardAnswer>(copy);
}

// ---- Formatter ----

WizardFormatter::WizardFormatter(QWidget* parent) : QDialog(parent), m_format(new QLineEdit)
{
    setObjectName(QStringLiteral("WizardFormatter"));
    setWindowTitle(QStringLiteral("Wizard: BHAV Formatter"));
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("0x8007, 0x8008, 0x8009 ->")));
    row->addWidget(m_format);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(row);
    AddButtons(this, layout);
}

void WizardFormatter::Load()
{
    m_format->setText(Q(members.m_strFormat));
}

void WizardFormatter::accept()
{
    members.m_strFormat = m_format->text().toStdString();
    members.m_wFormat = static_cast<std::uint16_t>(CUtil::HexToUInt(members.m_strFormat));
    QDialog::accept();
}

int WizardFormatter::Ask(Members& members)
{
    return RunWithMembers<WizardFormatter>(members);
}

// ---- Hex strings ----

std::string ArrayRangeText(std::uint32_t size)
{
    // An empty block has no bytes to name: it is not labelled as if it ran to 0xFFFFFFFF.
    if (size == 0)
        return "no bytes : 0(0) B";
    return CUtil::FormatText("0x%X ~ 0x%X = %u ~ %u : %X(%u) B", 0u, size - 1, 0u, size - 1, size, size);
}

WizardArrayWriter::WizardArrayWriter(QWidget* parent)
    : QDialog(parent), m_static(new QCheckBox(QStringLiteral("Static array"))), m_name(new QLineEdit),
      m_range(new QLabel), m_offset(new QLineEdit), m_end(new QLineEdit),
      m_hexOffset(new QCheckBox(QStringLiteral("Hexadecimal offset"))), m_types(new QButtonGroup(this))
{
    setObjectName(QStringLiteral("WizardArrayWriter"));
    setWindowTitle(QStringLiteral("WIzard: Array Writer"));
    auto* form = new QGridLayout;
    form->addWidget(new QLabel(QStringLiteral("Name:")), 0, 0);
    form->addWidget(m_name, 0, 1);
    form->addWidget(m_range, 1, 0, 1, 2);
    form->addWidget(new QLabel(QStringLiteral("Offset:")), 2, 0);
    form->addWidget(m_offset, 2, 1);
    form->addWidget(new QLabel(QStringLiteral("End:")), 3, 0);
    form->addWidget(m_end, 3, 1);
    form->addWidget(m_hexOffset, 4, 0, 1, 2);
    auto* box = new QGroupBox(QStringLiteral("Static"));
    auto* boxLayout = new QVBoxLayout(box);
    boxLayout->addWidget(m_static);
    auto* typeRow = new QHBoxLayout;
    for (int type = 0; type < 4; ++type) {
        auto* button = new QRadioButton(QString::fromLatin1(kTypeNames[type]));
        m_types->addButton(button, type);
        typeRow->addWidget(button);
    }
    boxLayout->addLayout(typeRow);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(box);
    AddButtons(this, layout);
}

void WizardArrayWriter::SetType(int type)
{
    if (auto* button = m_types->button(type))
        button->setChecked(true);
}

void WizardArrayWriter::Load()
{
    members.m_strRange = ArrayRangeText(members.m_dwSize);
    members.m_strOffset = "0x0";
    members.m_strEnd = CUtil::FormatText("0x%X", members.m_dwSize == 0 ? 0u : members.m_dwSize - 1);
    m_static->setChecked(members.m_bStatic != 0);
    m_name->setText(Q(members.m_strName));
    m_range->setText(Q(members.m_strRange));
    m_offset->setText(Q(members.m_strOffset));
    m_end->setText(Q(members.m_strEnd));
    m_hexOffset->setChecked(members.m_bHexOffset != 0);
    SetType(members.m_nType);
    if (members.m_bArrayMode == 0) {
        m_name->setEnabled(false);
        m_static->setEnabled(false);
        setWindowTitle(Q(CUtil::LoadString(IDS_WIZARD_HEX_STRINGS)));
    }
}

void WizardArrayWriter::ReadControls()
{
    members.m_bStatic = m_static->isChecked() ? 1 : 0;
    members.m_strName = m_name->text().toStdString();
    members.m_strOffset = m_offset->text().toStdString();
    members.m_strEnd = m_end->text().toStdString();
    members.m_bHexOffset = m_hexOffset->isChecked() ? 1 : 0;
    members.m_nType = std::max(m_types->checkedId(), 0);
}

std::string WizardArrayWriter::BuildResult(const Members& m, bool& refused)
{
    refused = false;
    if (!m.m_pData || m.m_dwSize == 0)
        return {};
    std::uint32_t start = 0;
    std::uint32_t end = 0;
    if (m.m_bHexOffset) {
        start = CUtil::HexToUInt(m.m_strOffset);
        end = CUtil::HexToUInt(m.m_strEnd);
    } else {
        const std::int64_t first = CUtil::ReadInt64(m.m_strOffset);
        const std::int64_t last = CUtil::ReadInt64(m.m_strEnd);
        if (first < 0 || last < 0) {
            refused = true;
            return {};
        }
        start = static_cast<std::uint32_t>(first);
        end = static_cast<std::uint32_t>(last);
    }
    // Also catches an end before the start.
    if (end - start >= m.m_dwSize) {
        refused = true;
        return {};
    }
    std::string result = m.m_bHexOffset ? CUtil::FormatText("0x%X ~ 0x%X (0x%X B)", start, end, end - start + 1)
                                        : CUtil::FormatText("%u ~ %u (%u B)", start, end, end - start + 1);
    result += "\r\n\r\n";
    const char* type = m.m_nType >= 0 && m.m_nType < 4 ? kTypeNames[m.m_nType] : kTypeNames[0];
    tagBUFFERSTRUCT buffer;
    InitBuffer(buffer, std::span<const std::uint8_t>(m.m_pData, m.m_dwSize));
    result += m.m_bArrayMode ? FormatBufferArray(buffer, start, end, m.m_bStatic != 0, type, m.m_strName)
                             : FormatBufferValues(buffer, start, end, type);
    result += "\r\n\r\n";
    return result;
}

void WizardArrayWriter::accept()
{
    if (!members.m_pData || members.m_dwSize == 0) {
        QDialog::accept();
        return;
    }
    ReadControls();
    members.m_strResult.clear();
    bool refused = false;
    const std::string result = BuildResult(members, refused);
    if (refused) {
        platform::ShowMessageBox(CUtil::LoadString(IDS_ENTERED_OUT_OF_RANGE), platform::MB_ICONERROR);
        QDialog::accept();
        return;
    }
    members.m_strResult = result;
    WizardAnswer::Show({members.m_strResult, CUtil::LoadString(IDS_WIZARD_RESULT)});
    QDialog::accept();
}

} // namespace app
