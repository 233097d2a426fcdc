/*
 * Presents the found actions in a single list filled from GosubActionNames, and packs the code of
 * the selected row; it keeps no exchanged members.
 */
#include "app/bhav/wizards/Wizard1E.h"

#include <QComboBox>

#include "app/bhav/wizards/PrimitivePacking.h"
#include "bhavtext/PrimitiveTables.h"

namespace app {

Wizard1E::Wizard1E() : OperandDialog(424, "Wizard1E", {250, 121}), m_action(AddOwnList(387))
{
    AddRow({m_action});
}

bool Wizard1E::OnInitDialog()
{
    OperandDialog::OnInitDialog();
    FillList(m_action, bhavtext::GosubActionNames.rows);
    return true;
}

OperandBytes Wizard1E::PackOperands()
{
    return PackWizard1E({SelectedCode(m_action)});
}

} // namespace app
