#include "app/bhav/wizards/InstallOperandWizards.h"

#include "app/bhav/wizards/OperandDialog.h"
#include "app/bhav/wizards/Wizard00.h"
#include "app/bhav/wizards/WizardEditLine.h"

namespace app {

void InstallOperandWizards()
{
    SetOperandWizard(OperandWizardId::Wizard00, RunOperandDialog<Wizard00>);
    InstallRawOperandEditor();
}

} // namespace app
