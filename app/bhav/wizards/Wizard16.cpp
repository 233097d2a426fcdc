/*
 * Offers one list filled from a name table and packs the selected row's code; with no flags or
 * texts there is no exchange to override.
 */
#include "app/bhav/wizards/Wizard16.h"

#include <QComboBox>

#include "app/bhav/wizards/PrimitivePacking.h"
#include "bhavtext/PrimitiveTables.h"

namespace app {

Wizard16::Wizard16() : OperandDialog(422, "Wizard16", {250, 121}), m_mode(AddOwnList(382))
{
    AddRow({m_mode});
}

bool Wizard16::OnInitDialog()
{
    OperandDialog::OnInitDialog();
    FillList(m_mode, bhavtext::TurnBodyModeNames.rows);
    return true;
}

OperandBytes Wizard16::PackOperands()
{
    return PackWizard16({SelectedCode(m_mode)});
}

} // namespace app
