/*
 * Pairs a location list with a direction list, adds two check boxes, and packs both codes and both
 * flags into the operand bytes.
 */
#include "app/bhav/wizards/Wizard1B.h"

#include <QCheckBox>
#include <QComboBox>

#include "app/bhav/wizards/PrimitivePacking.h"
#include "bhavtext/PrimitiveTables.h"

namespace app {

Wizard1B::Wizard1B()
    : OperandDialog(423, "Wizard1B", {250, 121}), m_location(AddOwnList(385)), m_direction(AddOwnList(386)),
      m_noFailureTrees(AddCheck(383, " no failure trees")),
      m_allowDifferentAltitudes(AddCheck(384, " allow different altitudes"))
{
    AddRow({m_location});
    AddRow({m_direction});
    AddRow({m_noFailureTrees});
    AddRow({m_allowDifferentAltitudes});
}

void Wizard1B::DoDataExchange(CUtil::DataExchange& dx)
{
    DDX_Check(dx, m_noFailureTrees, m_bNoFailureTrees);
    DDX_Check(dx, m_allowDifferentAltitudes, m_bAllowDifferentAltitudes);
}

bool Wizard1B::OnInitDialog()
{
    OperandDialog::OnInitDialog();
    FillList(m_location, bhavtext::RelativeLocationNames.rows);
    FillList(m_direction, bhavtext::RelativeDirectionNames.rows);
    return true;
}

OperandBytes Wizard1B::PackOperands()
{
    // Location goes before direction in the packed state; both are plain codes, so swapping them
    // would compile and write the wrong operand. The flags come from the members the exchange last
    // saved.
    return PackWizard1B({SelectedCode(m_location), SelectedCode(m_direction), m_bNoFailureTrees != 0,
                         m_bAllowDifferentAltitudes != 0});
}

} // namespace app
