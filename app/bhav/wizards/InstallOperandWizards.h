#pragma once
// Puts every operand dialog that this version has behind the instruction editor's "Wiz":
// called once at start-up, and by tests that open the dialogs through the editor.

namespace app {

void InstallOperandWizards();
// Takes every operand dialog and the raw operand editor away again, as at exit: the editor then
// says that they are not available.
void UninstallOperandWizards();

} // namespace app
