/*
 * Runs an operand dialog from opening to OK: DoModal calls the virtual OnInitDialog, shows the
 * window and turns its result into IDOK or IDCANCEL. Values travel between controls and members
 * through DoDataExchange, which UpdateData runs in either direction with a fresh exchange object,
 * so an earlier failure does not linger. On OK the members are read first, and then PackOperands
 * builds the bytes that go to m_pOperands. The Add helpers create the controls and record them by
 * id; filling the lists and linking the pickers are separate, later steps.
 */
#include "app/bhav/wizards/OperandDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/bhav/wizards/CPackCombo.h"
#include "app/bhav/wizards/CPackEdit.h"
#include "app/bhav/wizards/DataOwnerChoices.h"

namespace app {
namespace {

QString Q(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace

// Rows that a dialog adds later go into m_body, which sits above the stretch, so OK and Cancel
// stay at the bottom. The buttons and inner layouts start without a parent; adding them to this
// dialog's layout hands them over, and they are deleted with the dialog.
OperandDialog::OperandDialog(int templateId, const char* className, QSize dialogUnits)
    : QDialog(nullptr), m_templateId(templateId), m_dialogUnits(dialogUnits), m_body(new QVBoxLayout),
      m_ok(new QPushButton(QStringLiteral("OK"))), m_cancel(new QPushButton(QStringLiteral("Cancel")))
{
    setObjectName(QString::fromLatin1(className));
    setWindowTitle(QStringLiteral("Dialog"));
    m_ok->setDefault(true);
    m_ok->setAutoDefault(true);
    // Without auto-default, Enter presses OK even while Cancel has the focus.
    m_cancel->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    buttons->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(m_body);
    layout->addStretch(1);
    layout->addLayout(buttons);
    Register(1, m_ok);
    Register(2, m_cancel);
    connect(m_ok, &QPushButton::clicked, this, &OperandDialog::OnBnClickedOk);
    connect(m_cancel, &QPushButton::clicked, this, &OperandDialog::OnCancel);
}

int OperandDialog::DoModal()
{
    // Called here and not from the constructor, where a virtual call would not yet reach the
    // derived dialog's override.
    OnInitDialog();
    // Dialog units as Windows dialog templates measure them: a quarter of the average character's
    // width across, an eighth of the font's height down.
    const QFontMetrics metrics(font());
    // Multiplied before dividing, so that whole-number division loses less: 200 units at an
    // average width of 6 pixels give 200 * 6 / 4 = 300 pixels.
    setMinimumSize(m_dialogUnits.width() * metrics.averageCharWidth() / 4,
                   m_dialogUnits.height() * metrics.height() / 8);
    return exec() == QDialog::Accepted ? platform::IDOK : platform::IDCANCEL;
}

bool OperandDialog::UpdateData(bool save)
{
    CUtil::DataExchange dx;
    dx.saving = save;
    DoDataExchange(dx);
    return !dx.failed;
}

void OperandDialog::UpdateDataOnly()
{
    UpdateData(true);
}

void OperandDialog::OnOwnerComboChange(CPackCombo* combo)
{
    if (combo)
        combo->OnOwnerChanged();
}

QWidget* OperandDialog::Control(int id) const
{
    const auto found = m_controls.find(id);
    return found == m_controls.end() ? nullptr : found->second;
}

void OperandDialog::DoDataExchange(CUtil::DataExchange& /*dx*/) {}

bool OperandDialog::OnInitDialog()
{
    UpdateData(false);
    setWindowTitle(Q(m_strTitle));
    return true;
}

void OperandDialog::OnBnClickedOk()
{
    // The buffer is written only once the controls have been read whole: a refused text leaves
    // the dialog open and the buffer as the caller gave it.
    if (!UpdateData(true))
        return;
    // With no buffer set, nothing is packed and OK goes on to close the dialog.
    if (m_pOperands)
        *m_pOperands = PackOperands();
    OnOK();
}

void OperandDialog::OnOK()
{
    if (UpdateData(true))
        accept();
}

void OperandDialog::OnCancel()
{
    reject();
}

void OperandDialog::AddRow(std::initializer_list<QWidget*> widgets)
{
    auto* row = new QHBoxLayout;
    for (QWidget* widget : widgets)
        row->addWidget(widget);
    row->addStretch(1);
    m_body->addLayout(row);
}

QWidget* OperandDialog::Static(const char* text)
{
    return new QLabel(QString::fromUtf8(text), this);
}

QComboBox* OperandDialog::AddOwnList(int id)
{
    auto* combo = new QComboBox(this); // a drop-down list: nothing can be typed
    combo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    Register(id, combo);
    return combo;
}

QLineEdit* OperandDialog::AddHexText(int id, int limit)
{
    auto* edit = new QLineEdit(this);
    CUtil::LimitTyping(edit, limit, true);
    // Wide enough for its longest text and a little more, not the whole row.
    edit->setMaximumWidth(edit->fontMetrics().horizontalAdvance(QLatin1Char('W')) * (limit + 3));
    Register(id, edit);
    return edit;
}

QCheckBox* OperandDialog::AddCheck(int id, const char* text)
{
    auto* box = new QCheckBox(QString::fromUtf8(text), this);
    Register(id, box);
    return box;
}

CPackCombo* OperandDialog::AddPicker(int id)
{
    auto* combo = new CPackCombo(true, this);
    // Owner labels and value names run long: the lists share their row's width instead.
    combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    combo->setMinimumContentsLength(12);
    Register(id, combo);
    return combo;
}

CPackEdit* OperandDialog::AddPickerEdit(int id)
{
    auto* edit = new CPackEdit(this);
    Register(id, edit);
    return edit;
}

// The item data is the row index, so the third label carries 2; an empty list ends with no
// selection (-1).
void OperandDialog::FillList(QComboBox* combo, std::span<const std::string_view> labels)
{
    combo->clear();
    for (std::size_t row = 0; row < labels.size(); ++row)
        combo->addItem(Q(labels[row]), QVariant::fromValue(static_cast<std::uint32_t>(row)));
    combo->setCurrentIndex(combo->count() > 0 ? 0 : -1);
}

void OperandDialog::FillList(QComboBox* combo, std::span<const DataOwnerChoice> choices)
{
    combo->clear();
    for (const DataOwnerChoice& choice : choices)
        combo->addItem(Q(choice.label), QVariant::fromValue(std::uint32_t{choice.owner}));
    combo->setCurrentIndex(combo->count() > 0 ? 0 : -1);
}

void OperandDialog::FillList(QComboBox* combo, std::initializer_list<CodedLabel> rows)
{
    combo->clear();
    for (const CodedLabel& row : rows)
        combo->addItem(QString::fromUtf8(row.label), QVariant::fromValue(std::uint32_t{row.code}));
    combo->setCurrentIndex(combo->count() > 0 ? 0 : -1);
}

// Keeps the low 8 bits of the item data, so codes must lie within 0 to 0xFF: 0x1D comes back
// unchanged, while row 256 would come back as 0.
std::uint8_t OperandDialog::SelectedCode(const QComboBox* combo)
{
    return static_cast<std::uint8_t>(CUtil::GetComboSelData(combo) & 0xFF);
}

// Call it once per picker: a second call would add a second connection, and the handler would then
// run twice for one choice.
void OperandDialog::LinkPicker(CPackCombo* combo, int kind, CPackEdit* edit, CPackCombo* partner)
{
    combo->Link(kind, edit, partner);
    // Only the user's choice moves the partners: a selection the program sets does not.
    connect(combo, &QComboBox::activated, this, [this, combo] { OnOwnerComboChange(combo); });
}

OperandDialog::OwnerValuePicker OperandDialog::AddOwnerValuePicker(int ownerId, int valuesId, int editId)
{
    OwnerValuePicker picker{AddPicker(ownerId), AddPicker(valuesId), AddPickerEdit(editId)};
    // Room for a constant's text, "0x1000:0xFF".
    picker.edit->setMinimumWidth(picker.edit->fontMetrics().horizontalAdvance(QStringLiteral("0x1000:0xFFFF")));
    auto* row = new QHBoxLayout;
    row->addWidget(picker.owner, 1);
    row->addWidget(picker.values, 1);
    row->addWidget(picker.edit);
    m_body->addLayout(row);
    return picker;
}

// The two lists name each other as partner and share one edit, so a choice in either can reach the
// other two controls.
void OperandDialog::LinkOwnerValuePicker(const OwnerValuePicker& picker)
{
    LinkPicker(picker.owner, CPackCombo::Owner, picker.edit, picker.values);
    LinkPicker(picker.values, CPackCombo::ValueNames, picker.edit, picker.owner);
    picker.edit->SetValue(0, false);
}

PickerState OperandDialog::StateOf(const OwnerValuePicker& picker)
{
    return {SelectedCode(picker.owner), picker.edit->text().toStdString(), picker.edit->ConstForm()};
}

// On saving, the member changes only after the length check has passed, so a refused text leaves
// its old value. An earlier failure in the same exchange skips the binding in both directions.
void OperandDialog::DDX_HexText(CUtil::DataExchange& dx, QLineEdit* edit, std::string& value, int limit)
{
    if (dx.failed)
        return;
    if (dx.saving) {
        CUtil::DDV_MaxChars(dx, limit, edit->text(), edit);
        if (!dx.failed)
            value = edit->text().toStdString();
        return;
    }
    edit->setText(QString::fromStdString(value));
    CUtil::DDV_MaxChars(dx, limit, edit->text(), edit);
}

void OperandDialog::DDX_Check(CUtil::DataExchange& dx, QCheckBox* box, int& value)
{
    if (dx.failed)
        return;
    if (dx.saving)
        value = box->isChecked() ? 1 : 0;
    else
        box->setChecked(value != 0);
}

// Disabling leaves a control's text or selection in place, so the packing has to go by the
// governing check box, not by what the control holds.
void OperandDialog::EnableWhile(bool apply, std::initializer_list<QWidget*> controls)
{
    for (QWidget* control : controls)
        control->setEnabled(apply);
}

// An id must be unique within the dialog: a second control with the same id replaces the first in
// the map, and Control no longer finds the first. The constructor has already taken 1 and 2 for OK
// and Cancel.
void OperandDialog::Register(int id, QWidget* control)
{
    control->setObjectName(QStringLiteral("IDC_%1").arg(id));
    m_controls[id] = control;
}

} // namespace app
