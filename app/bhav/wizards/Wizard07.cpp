/*
 * Packs two choices, whose object and which aspect of it, from lists filled on opening.
 */
#include "app/bhav/wizards/Wizard07.h"

#include <QComboBox>

namespace app {

Wizard07::Wizard07() : OperandDialog(412, "Wizard07", {250, 121}), m_object(AddOwnList(330)), m_what(AddOwnList(329))
{
    AddRow({m_object});
    AddRow({m_what});
}

bool Wizard07::OnInitDialog()
{
    OperandDialog::OnInitDialog();
    FillList(m_object, {{"My", 0}, {"Stack Object's", 1}});
    FillList(m_what, {{"graphic", 0}, {"lighting contribution", 1}, {"room score contribution", 2}});
    return true;
}

OperandBytes Wizard07::PackOperands()
{
    // The order matters: both arguments are codes of the same type, so a swap would still compile.
    return PackWizard07({SelectedCode(m_object), SelectedCode(m_what)});
}

} // namespace app
