#pragma once
// The frame every operand dialog stands on: the caption the caller sets, the caller's 16-byte
// buffer that only OK writes, OK (the default) and Cancel side by side at the bottom, the
// exchange between the controls and the dialog's members, and the building blocks the dialogs
// repeat (their own lists, hexadecimal texts, check boxes and the owner/value pickers).
//
// A dialog derives from OperandDialog, builds its controls in its constructor, fills and links
// them in OnInitDialog, binds its texts and check boxes in DoDataExchange and packs its controls
// into the 16 bytes in PackOperands. It never reads the buffer: each opening starts from the
// dialog's defaults, and OK replaces all 16 bytes.

#include <QDialog>
#include <QSize>

#include <cstdint>
#include <initializer_list>
#include <map>
#include <span>
#include <string>
#include <string_view>

#include "app/bhav/wizards/OperandPacking.h"
#include "app/bhav/wizards/OperandWizards.h"
#include "app/widgets/WidgetHelpers.h"
#include "platform/MessageBox.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace app {

class CPackCombo;
class CPackEdit;
struct DataOwnerChoice;

class OperandDialog : public QDialog {
    Q_OBJECT
public:
    // templateId: the dialog's number; className: "Wizard00" and so on, the widget's object name;
    // size: the dialog's size in dialog units, the smallest it is shown at.
    OperandDialog(int templateId, const char* className, QSize dialogUnits);

    std::string m_strTitle;               // the caption; set by the caller before DoModal
    OperandBytes* m_pOperands = nullptr;  // the caller's zeroed buffer; written only by OK

    int TemplateId() const { return m_templateId; }

    // An owner/value pair as the pickers hold it: the owner list, the names of the owner's
    // values and the value edit, side by side in one row of the body.
    struct OwnerValuePicker {
        CPackCombo* owner = nullptr;
        CPackCombo* values = nullptr;
        CPackEdit* edit = nullptr;
    };

    // Opens the dialog (OnInitDialog) and runs it: IDOK after OK, the buffer filled; IDCANCEL
    // after Cancel, Esc or the close box, the buffer untouched.
    int DoModal();

    // One exchange between the controls and the members: save reads the controls (a text over
    // its limit is refused with a warning and fails it), otherwise the controls are shown the
    // members. False when the exchange failed.
    bool UpdateData(bool save = true);
    // The handler of a check box that only feeds a flag: the members follow the controls.
    void UpdateDataOnly();
    // The handler of a picker's choice by the user: the picker moves its partners.
    void OnOwnerComboChange(CPackCombo* combo);

    // The control of that id; null for none.
    QWidget* Control(int id) const;
    QPushButton* OkButton() const { return m_ok; }
    QPushButton* CancelButton() const { return m_cancel; }

protected:
    // The bindings of the dialog's texts and check boxes; the frame binds nothing.
    virtual void DoDataExchange(CUtil::DataExchange& dx);
    // The opening: the frame shows the members and sets the caption; a dialog then fills its
    // lists and links its pickers. Returns true.
    virtual bool OnInitDialog();
    // OK: the members follow the controls; when that fails the dialog stays open for correction
    // and the buffer is not written. Otherwise the packed controls replace all 16 bytes of the
    // buffer and the dialog ends with IDOK.
    virtual void OnBnClickedOk();
    // The 16 bytes that the controls stand for, read after a successful exchange.
    virtual OperandBytes PackOperands() = 0;
    void OnOK();
    void OnCancel();

    // The rows above OK and Cancel, top down.
    QVBoxLayout* Body() const { return m_body; }
    // A row of controls and static texts side by side, added to the body.
    void AddRow(std::initializer_list<QWidget*> widgets);
    QWidget* Static(const char* text);

    // Controls, each known by its id.
    QComboBox* AddOwnList(int id);
    // An upper-case hexadecimal edit of the dialog's own that takes at most limit characters.
    QLineEdit* AddHexText(int id, int limit);
    QCheckBox* AddCheck(int id, const char* text);
    CPackCombo* AddPicker(int id);
    CPackEdit* AddPickerEdit(int id);

    // Filling an own list, row 0 selected: the labels with their row index as item data, the
    // owner choices with the owner code, or labels with fixed codes.
    static void FillList(QComboBox* combo, std::span<const std::string_view> labels);
    static void FillList(QComboBox* combo, std::span<const DataOwnerChoice> choices);
    struct CodedLabel {
        const char* label;
        std::uint8_t code;
    };
    static void FillList(QComboBox* combo, std::initializer_list<CodedLabel> rows);
    // The item data of the selected row as the byte an operand stores.
    static std::uint8_t SelectedCode(const QComboBox* combo);

    // Links the picker (CPackCombo::Link) and forwards the user's choices in it to
    // OnOwnerComboChange.
    void LinkPicker(CPackCombo* combo, int kind, CPackEdit* edit, CPackCombo* partner);

    OwnerValuePicker AddOwnerValuePicker(int ownerId, int valuesId, int editId);
    // Links the owner list and the value names to each other and to the edit, and sets the edit
    // to 0 in the plain form: the owner list opens at "Stack Object ID", the names empty.
    void LinkOwnerValuePicker(const OwnerValuePicker& picker);
    // The owner code and the value text in its form, as OK reads them.
    static PickerState StateOf(const OwnerValuePicker& picker);

    // A hexadecimal text bound to its member and held to its limit; a check box bound to its
    // member (1 checked, 0 clear).
    static void DDX_HexText(CUtil::DataExchange& dx, QLineEdit* edit, std::string& value, int limit);
    static void DDX_Check(CUtil::DataExchange& dx, QCheckBox* box, int& value);
    // The controls a check box governs: enabled while it is in the state in which they apply.
    static void EnableWhile(bool apply, std::initializer_list<QWidget*> controls);

private:
    void Register(int id, QWidget* control);

    int m_templateId;
    QSize m_dialogUnits;
    QVBoxLayout* m_body;
    QPushButton* m_ok;
    QPushButton* m_cancel;
    std::map<int, QWidget*> m_controls; // owned by the dialog as its children
};

// The modal run of one dialog class, for SetOperandWizard: a fresh dialog with the caption,
// over the caller's buffer; true after OK.
template <typename Dialog>
bool RunOperandDialog(const std::string& title, OperandBytes& operands)
{
    Dialog dialog;
    dialog.m_strTitle = title;
    dialog.m_pOperands = &operands;
    return dialog.DoModal() == platform::IDOK;
}

} // namespace app
