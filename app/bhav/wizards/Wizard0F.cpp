/*
 * Edits the owner and value that a break condition tests against 0. The value text goes through
 * m_strValue in the exchange, while the owner is read from its list when the operand is packed.
 */
#include "app/bhav/wizards/Wizard0F.h"

#include <QComboBox>
#include <QLineEdit>

#include "app/bhav/wizards/DataOwnerChoices.h"

namespace app {
namespace {

constexpr int kValueLimit = 4;

} // namespace

Wizard0F::Wizard0F()
    : OperandDialog(417, "Wizard0F", {250, 121}), m_owner(AddOwnList(361)), m_value(AddHexText(362, kValueLimit))
{
    AddRow({Static("If")});
    AddRow({m_owner, m_value});
    AddRow({Static("!= 0, break")});
}

void Wizard0F::DoDataExchange(CUtil::DataExchange& dx)
{
    DDX_HexText(dx, m_value, m_strValue, kValueLimit);
}

bool Wizard0F::OnInitDialog()
{
    OperandDialog::OnInitDialog();
    // The list must be filled before PackOperands can take a code from it.
    FillList(m_owner, DataOwnerChoices);
    return true;
}

OperandBytes Wizard0F::PackOperands()
{
    return PackWizard0F({SelectedCode(m_owner), m_strValue});
}

} // namespace app
