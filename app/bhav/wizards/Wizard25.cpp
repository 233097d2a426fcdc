/*
 * Shows one line of static text and packs an operand that takes no input.
 */
#include "app/bhav/wizards/Wizard25.h"

#include "app/bhav/wizards/PrimitivePacking.h"

namespace app {

Wizard25::Wizard25() : OperandDialog(425, "Wizard25", {250, 121})
{
    AddRow({Static("Me With Stack Object")});
}

OperandBytes Wizard25::PackOperands()
{
    return PackWizard25();
}

} // namespace app
