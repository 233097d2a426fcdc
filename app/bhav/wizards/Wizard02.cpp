/*
 * Edits an expression as a left operand, an operator and a right operand. The constructor creates
 * the controls, OnInitDialog links them to their choices, and the exchange checks both values
 * before PackOperands reads the controls.
 */
#include "app/bhav/wizards/Wizard02.h"

#include "app/bhav/wizards/CPackCombo.h"
#include "app/bhav/wizards/CPackEdit.h"
#include "app/bhav/wizards/PickerValueCheck.h"

namespace app {

Wizard02::Wizard02()
    : OperandDialog(411, "Wizard02", {288, 139}), m_left(AddOwnerValuePicker(330, 864, 332)), m_operator(AddPicker(329))
{
    AddRow({m_operator});
    // Created after the operator's row and not in the initializer list, so that the right operand
    // follows the operator.
    m_right = AddOwnerValuePicker(333, 866, 335);
}

void Wizard02::DoDataExchange(CUtil::DataExchange& dx)
{
    DDV_PickerValue(dx, m_left.edit);
    DDV_PickerValue(dx, m_right.edit);
}

bool Wizard02::OnInitDialog()
{
    OperandDialog::OnInitDialog();
    LinkOwnerValuePicker(m_left);
    LinkPicker(m_operator, CPackCombo::Operators, nullptr, nullptr);
    LinkOwnerValuePicker(m_right);
    return true;
}

OperandBytes Wizard02::PackOperands()
{
    return PackWizard02({StateOf(m_left), SelectedCode(m_operator), StateOf(m_right)});
}

} // namespace app
