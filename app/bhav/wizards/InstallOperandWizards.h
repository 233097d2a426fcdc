#pragma once
// Puts every operand dialog that this version has behind the instruction editor's "Wiz":
// called once at start-up, and by tests that open the dialogs through the editor.

namespace app {

void InstallOperandWizards();

} // namespace app
