/*
 * Offers one list of calls, filled on opening from a shared table, and packs the code of the
 * selected row straight from the list, with no member in between.
 */
#include "app/bhav/wizards/Wizard01.h"

#include <QComboBox>

#include "bhavtext/OperandTables.h"
#include "bhavtext/PrimitiveTables.h"

namespace app {

Wizard01::Wizard01() : OperandDialog(410, "Wizard01", {250, 121}), m_call(AddOwnList(328))
{
    AddRow({m_call});
}

bool Wizard01::OnInitDialog()
{
    OperandDialog::OnInitDialog();
    FillList(m_call, bhavtext::GenericSimsCallNames.rows);
    return true;
}

OperandBytes Wizard01::PackOperands()
{
    return PackWizard01({SelectedCode(m_call)});
}

} // namespace app
