#include "app/bhav/wizards/InstallOperandWizards.h"

#include "app/bhav/wizards/OperandDialog.h"
#include "app/bhav/wizards/Wizard00.h"
#include "app/bhav/wizards/Wizard1C.h"
#include "app/bhav/wizards/Wizard79.h"
#include "app/bhav/wizards/WizardEditLine.h"

namespace app {

void InstallOperandWizards()
{
    SetOperandWizard(OperandWizardId::Wizard00, RunOperandDialog<Wizard00>);
    SetOperandWizard(OperandWizardId::Wizard1C, RunOperandDialog<Wizard1C>);
    SetOperandWizard(OperandWizardId::Wizard79, RunOperandDialog<Wizard79>);
    InstallRawOperandEditor();
}

} // namespace app
