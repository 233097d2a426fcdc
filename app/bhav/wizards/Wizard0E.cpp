/*
 * Collects the settings of an object search: a function, a place, two independent flags and an
 * optional reference object. The check boxes and the value text pass through members, the three
 * lists are read at packing. The reference object's owner and value are enabled just while the
 * Relative box is checked, a rule applied both on opening and after a click on the box.
 */
#include "app/bhav/wizards/Wizard0E.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

#include "app/bhav/wizards/DataOwnerChoices.h"
#include "bhavtext/OperandTables.h"

namespace app {
namespace {

constexpr int kValueLimit = 4;

} // namespace

Wizard0E::Wizard0E()
    : OperandDialog(416, "Wizard0E", {250, 121}), m_function(AddOwnList(358)), m_location(AddOwnList(357)),
      m_lineOfSight(AddCheck(355, " In Line Of Site")), m_ignoringLockout(AddCheck(354, " Ignoring Lockout")),
      m_relative(AddCheck(356, " Relative to object in")), m_owner(AddOwnList(359)),
      m_value(AddHexText(360, kValueLimit))
{
    AddRow({m_function});
    AddRow({m_location});
    AddRow({m_lineOfSight, m_ignoringLockout});
    AddRow({m_relative});
    AddRow({m_owner, m_value});
    // These two boxes enable or disable nothing, so a click just refreshes the members.
    connect(m_lineOfSight, &QCheckBox::clicked, this, &Wizard0E::UpdateDataOnly);
    connect(m_ignoringLockout, &QCheckBox::clicked, this, &Wizard0E::UpdateDataOnly);
    connect(m_relative, &QCheckBox::clicked, this, &Wizard0E::OnRelativeClicked);
}

void Wizard0E::DoDataExchange(CUtil::DataExchange& dx)
{
    DDX_Check(dx, m_lineOfSight, m_bLineOfSight);
    DDX_Check(dx, m_ignoringLockout, m_bIgnoringLockout);
    DDX_Check(dx, m_relative, m_bRelative);
    DDX_HexText(dx, m_value, m_strValue, kValueLimit);
}

bool Wizard0E::OnInitDialog()
{
    OperandDialog::OnInitDialog();
    FillList(m_function, bhavtext::FunctionTableNames);
    // The codes are not row numbers: the third row is row 2 but has code 4.
    FillList(m_location, {{"Outside Only", 1}, {"Inside Only", 2}, {"In Room Only", 4}});
    FillList(m_owner, DataOwnerChoices);
    // With the default m_bRelative of 0 the pair starts disabled; a value set before the dialog
    // opens is respected.
    EnableWhile(m_bRelative != 0, {m_owner, m_value});
    return true;
}

void Wizard0E::OnRelativeClicked()
{
    // The member must take in the click before it decides whether the pair is enabled.
    UpdateData(true);
    EnableWhile(m_bRelative != 0, {m_owner, m_value});
}

OperandBytes Wizard0E::PackOperands()
{
    Wizard0EState state;
    state.function = SelectedCode(m_function);
    state.location = SelectedCode(m_location);
    state.lineOfSight = m_bLineOfSight != 0;
    state.ignoringLockout = m_bIgnoringLockout != 0;
    state.relative = m_bRelative != 0;
    // Passed on even while the pair is disabled, together with the flag that tells whether it
    // applies.
    state.owner = SelectedCode(m_owner);
    state.value = m_strValue;
    return PackWizard0E(state);
}

} // namespace app
