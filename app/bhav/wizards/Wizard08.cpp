/*
 * Edits an assignment of a random number through two owner/value pickers, one for the target and
 * one for the upper bound. Both values are checked in the exchange, and the pickers are linked on
 * opening.
 */
#include "app/bhav/wizards/Wizard08.h"

#include "app/bhav/wizards/PickerValueCheck.h"

namespace app {

Wizard08::Wizard08() : OperandDialog(413, "Wizard08", {274, 121}), m_destination(AddOwnerValuePicker(336, 341, 337))
{
    AddRow({Static(":= random from 0 to <")});
    // Created after the text row, so that the range comes below it.
    m_range = AddOwnerValuePicker(338, 343, 339);
}

void Wizard08::DoDataExchange(CUtil::DataExchange& dx)
{
    DDV_PickerValue(dx, m_destination.edit);
    DDV_PickerValue(dx, m_range.edit);
}

bool Wizard08::OnInitDialog()
{
    OperandDialog::OnInitDialog();
    LinkOwnerValuePicker(m_destination);
    LinkOwnerValuePicker(m_range);
    return true;
}

OperandBytes Wizard08::PackOperands()
{
    return PackWizard08({StateOf(m_destination), StateOf(m_range)});
}

} // namespace app
