/*
 * Shows a function list above three check boxes and packs the selected function's code with the
 * three flags.
 */
#include "app/bhav/wizards/Wizard14.h"

#include <QCheckBox>
#include <QComboBox>

#include "app/bhav/wizards/PrimitivePacking.h"
#include "bhavtext/OperandTables.h"

namespace app {

Wizard14::Wizard14()
    : OperandDialog(421, "Wizard14", {250, 121}), m_function(AddOwnList(381)),
      m_changeIcon(AddCheck(378, " change icon")),
      m_passParameters(AddCheck(379, " passing parameters from calling tree")),
      m_checkTreeOnly(AddCheck(380, " running check tree only"))
{
    AddRow({m_function});
    AddRow({m_changeIcon});
    AddRow({m_passParameters});
    AddRow({m_checkTreeOnly});
}

void Wizard14::DoDataExchange(CUtil::DataExchange& dx)
{
    // The exchange covers the check boxes only; the function list has no member and is read when
    // packing.
    DDX_Check(dx, m_changeIcon, m_bChangeIcon);
    DDX_Check(dx, m_passParameters, m_bPassParameters);
    DDX_Check(dx, m_checkTreeOnly, m_bCheckTreeOnly);
}

bool Wizard14::OnInitDialog()
{
    OperandDialog::OnInitDialog();
    // The table holds bare names without codes, so it goes in as a span of string_view.
    FillList(m_function, std::span<const std::string_view>(bhavtext::FunctionTableNames));
    return true;
}

OperandBytes Wizard14::PackOperands()
{
    return PackWizard14({SelectedCode(m_function), m_bChangeIcon != 0, m_bPassParameters != 0,
                         m_bCheckTreeOnly != 0});
}

} // namespace app
