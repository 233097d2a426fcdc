/*
 * Builds a dialog of one object list and two check boxes, and hands the selected code with both
 * flags to PackWizard12.
 */
#include "app/bhav/wizards/Wizard12.h"

#include <QCheckBox>
#include <QComboBox>

#include "app/bhav/wizards/PrimitivePacking.h"

namespace app {

Wizard12::Wizard12()
    : OperandDialog(420, "Wizard12", {250, 121}), m_object(AddOwnList(377)),
      m_returnImmediately(AddCheck(376, " return immediately")), m_cleanupAll(AddCheck(375, " cleanup all"))
{
    AddRow({Static("Remove")});
    AddRow({m_object});
    AddRow({m_returnImmediately});
    AddRow({m_cleanupAll});
    connect(m_returnImmediately, &QCheckBox::clicked, this, &Wizard12::UpdateDataOnly);
    connect(m_cleanupAll, &QCheckBox::clicked, this, &Wizard12::UpdateDataOnly);
}

void Wizard12::DoDataExchange(CUtil::DataExchange& dx)
{
    DDX_Check(dx, m_returnImmediately, m_bReturnImmediately);
    DDX_Check(dx, m_cleanupAll, m_bCleanupAll);
}

bool Wizard12::OnInitDialog()
{
    OperandDialog::OnInitDialog();
    FillList(m_object, {{"Me", 0}, {"Stack Object", 1}});
    return true;
}

OperandBytes Wizard12::PackOperands()
{
    // The list is read from its widget, but the flags come from the members, so a saving exchange
    // has to run before packing or a fresh tick is missed.
    return PackWizard12({SelectedCode(m_object), m_bReturnImmediately != 0, m_bCleanupAll != 0});
}

} // namespace app
