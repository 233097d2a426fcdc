#include "app/bhav/wizards/InstallOperandWizards.h"

#include "app/bhav/wizards/OperandDialog.h"
#include "app/bhav/wizards/Wizard00.h"

namespace app {

void InstallOperandWizards()
{
    SetOperandWizard(OperandWizardId::Wizard00, RunOperandDialog<Wizard00>);
}

} // namespace app
