/*
 * Connects each operand wizard id to the function that runs its dialog, and disconnects them
 * again. Installing stores one RunOperandDialog instance per id and sets up the raw operand
 * editor; uninstalling empties every id by number and then the raw editor.
 */
#include "app/bhav/wizards/InstallOperandWizards.h"

#include <cstddef>

#include "app/bhav/wizards/OperandDialog.h"
#include "app/bhav/wizards/Wizard00.h"
#include "app/bhav/wizards/Wizard01.h"
#include "app/bhav/wizards/Wizard02.h"
#include "app/bhav/wizards/Wizard07.h"
#include "app/bhav/wizards/Wizard08.h"
#include "app/bhav/wizards/Wizard0B.h"
#include "app/bhav/wizards/Wizard0C.h"
#include "app/bhav/wizards/Wizard0E.h"
#include "app/bhav/wizards/Wizard0F.h"
#include "app/bhav/wizards/Wizard1C.h"
#include "app/bhav/wizards/Wizard79.h"
#include "app/bhav/wizards/WizardEditLine.h"
#include "app/bhav/wizards/Wizard100.h"
#include "app/bhav/wizards/Wizard11.h"
#include "app/bhav/wizards/Wizard12.h"
#include "app/bhav/wizards/Wizard14.h"
#include "app/bhav/wizards/Wizard16.h"
#include "app/bhav/wizards/Wizard1B.h"
#include "app/bhav/wizards/Wizard1E.h"
#include "app/bhav/wizards/Wizard21.h"
#include "app/bhav/wizards/Wizard25.h"
#include "app/bhav/wizards/Wizard30.h"

namespace app {

void InstallOperandWizards()
{
    // Only these lines tie an id to its dialog class. All the instances have the same signature,
    // so an id paired with the wrong class still compiles and opens the wrong dialog.
    SetOperandWizard(OperandWizardId::Wizard00, RunOperandDialog<Wizard00>);
    SetOperandWizard(OperandWizardId::Wizard01, RunOperandDialog<Wizard01>);
    SetOperandWizard(OperandWizardId::Wizard02, RunOperandDialog<Wizard02>);
    SetOperandWizard(OperandWizardId::Wizard07, RunOperandDialog<Wizard07>);
    SetOperandWizard(OperandWizardId::Wizard08, RunOperandDialog<Wizard08>);
    SetOperandWizard(OperandWizardId::Wizard0B, RunOperandDialog<Wizard0B>);
    SetOperandWizard(OperandWizardId::Wizard0C, RunOperandDialog<Wizard0C>);
    SetOperandWizard(OperandWizardId::Wizard0E, RunOperandDialog<Wizard0E>);
    SetOperandWizard(OperandWizardId::Wizard0F, RunOperandDialog<Wizard0F>);
    SetOperandWizard(OperandWizardId::Wizard1C, RunOperandDialog<Wizard1C>);
    SetOperandWizard(OperandWizardId::Wizard79, RunOperandDialog<Wizard79>);
    // The raw editor has no wizard id and is kept apart from the numbered dialogs.
    InstallRawOperandEditor();
    SetOperandWizard(OperandWizardId::Wizard100, RunOperandDialog<Wizard100>);
    SetOperandWizard(OperandWizardId::Wizard11, RunOperandDialog<Wizard11>);
    SetOperandWizard(OperandWizardId::Wizard12, RunOperandDialog<Wizard12>);
    SetOperandWizard(OperandWizardId::Wizard14, RunOperandDialog<Wizard14>);
    SetOperandWizard(OperandWizardId::Wizard16, RunOperandDialog<Wizard16>);
    SetOperandWizard(OperandWizardId::Wizard1B, RunOperandDialog<Wizard1B>);
    SetOperandWizard(OperandWizardId::Wizard1E, RunOperandDialog<Wizard1E>);
    SetOperandWizard(OperandWizardId::Wizard21, RunOperandDialog<Wizard21>);
    SetOperandWizard(OperandWizardId::Wizard25, RunOperandDialog<Wizard25>);
    SetOperandWizard(OperandWizardId::Wizard30, RunOperandDialog<Wizard30>);
}

void UninstallOperandWizards()
{
    // Runs over the numbers, not over the list above, so it also empties ids that were never set.
    // This relies on the ids running from 0 without gaps: one at or above kOperandWizardCount
    // would keep its dialog.
    for (std::size_t id = 0; id < kOperandWizardCount; ++id)
        SetOperandWizard(static_cast<OperandWizardId>(id), {});
    // The loop does not reach the raw editor, so it needs its own call.
    SetRawOperandEditor({});
}

} // namespace app
