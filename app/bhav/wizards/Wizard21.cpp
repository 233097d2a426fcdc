/*
 * Offers two unsorted lists, one for the owner and one for the motive type, and packs the two
 * selections as 16-bit values.
 */
#include "app/bhav/wizards/Wizard21.h"

#include "app/bhav/wizards/CPackCombo.h"
#include "app/bhav/wizards/PrimitivePacking.h"
#include "bhavtext/PrimitiveTables.h"

namespace app {

Wizard21::Wizard21()
    : OperandDialog(870, "Wizard21", {250, 121}), m_owner(AddCallerList(868)), m_motiveType(AddCallerList(869))
{
    AddRow({m_owner, Static("lowest")});
    AddRow({m_motiveType, Static("into temps 0-4")});
}

CPackCombo* Wizard21::AddCallerList(int id)
{
    auto* combo = new CPackCombo(false, this);
    combo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    combo->setObjectName(QStringLiteral("IDC_%1").arg(id));
    // Both lists share one handler, so the lambda captures its own list to tell it which one
    // changed.
    connect(combo, &QComboBox::activated, this, [this, combo] { OnOwnerComboChange(combo); });
    return combo;
}

bool Wizard21::OnInitDialog()
{
    OperandDialog::OnInitDialog();
    m_owner->Link(CPackCombo::CallerList, nullptr, nullptr, bhavtext::ShortOwnerNames.rows);
    m_motiveType->Link(CPackCombo::CallerList, nullptr, nullptr, bhavtext::MotiveTypeNames.rows);
    return true;
}

OperandBytes Wizard21::PackOperands()
{
    // The mask keeps the low 16 bits of the selection's data, so 0x10002 would be packed as 2.
    return PackWizard21({static_cast<std::uint16_t>(CUtil::GetComboSelData(m_owner) & 0xFFFF),
                         static_cast<std::uint16_t>(CUtil::GetComboSelData(m_motiveType) & 0xFFFF)});
}

} // namespace app
