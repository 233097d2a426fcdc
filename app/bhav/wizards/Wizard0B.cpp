/*
 * Collects a Temp number, the starting object of a distance and its unit. The starting object is
 * either Me or an owner/value picker, and the check box for Me decides whether that picker is
 * enabled and its value checked. The check boxes reach PackOperands through members, the Temp and
 * the picker straight from their controls.
 */
#include "app/bhav/wizards/Wizard0B.h"

#include <QCheckBox>

#include "app/bhav/wizards/CPackCombo.h"
#include "app/bhav/wizards/CPackEdit.h"
#include "app/bhav/wizards/PickerValueCheck.h"

namespace app {

Wizard0B::Wizard0B()
    : OperandDialog(414, "Wizard0B", {250, 170}), m_temp(AddPickerEdit(344)), m_me(AddCheck(342, " Me"))
{
    AddRow({Static("Temp"), m_temp});
    AddRow({Static(":= distance from"), m_me});
    m_other = AddOwnerValuePicker(345, 348, 346);
    AddRow({Static("to Stack Object")});
    m_hundredths = AddCheck(340, " in 1/100ths of a tile");
    AddRow({m_hundredths});
    connect(m_me, &QCheckBox::clicked, this, &Wizard0B::OnMeClicked);
    connect(m_hundredths, &QCheckBox::clicked, this, &Wizard0B::UpdateDataOnly);
}

void Wizard0B::DoDataExchange(CUtil::DataExchange& dx)
{
    // Must come before the test below, which on saving needs the new state of the box and not the
    // previous one.
    DDX_Check(dx, m_me, m_bMe);
    DDX_Check(dx, m_hundredths, m_bHundredths);
    // The other object's value counts only while " Me" is clear.
    if (m_bMe == 0)
        DDV_PickerValue(dx, m_other.edit);
}

bool Wizard0B::OnInitDialog()
{
    OperandDialog::OnInitDialog();
    LinkOwnerValuePicker(m_other);
    m_temp->SetValue(0, false);
    return true;
}

void Wizard0B::OnMeClicked()
{
    // Saves the boxes first, as m_bMe still holds the state from before the click.
    UpdateData(true);
    EnableWhile(m_bMe == 0, {m_other.owner, m_other.values, m_other.edit});
}

OperandBytes Wizard0B::PackOperands()
{
    Wizard0BState state;
    state.tempText = m_temp->text().toStdString();
    state.me = m_bMe != 0;
    state.other = StateOf(m_other);
    state.hundredths = m_bHundredths != 0;
    return PackWizard0B(state);
}

} // namespace app
