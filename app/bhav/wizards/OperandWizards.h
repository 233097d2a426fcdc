#pragma once
// The dialogs that write an instruction's 16 operand bytes for the instruction editor: one
// operand dialog per supported primitive and one for the parameters of a tree call, chosen by
// the opcode ("Wiz" beside the operands), and the raw operand editor ("..."). Each dialog's own
// code installs its modal run here; until it does, the editor says that the dialog is not
// available.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>

namespace app {

using OperandBytes = std::array<std::uint8_t, 16>;

enum class OperandWizardId {
    Wizard00, Wizard01, Wizard02, Wizard07, Wizard08, Wizard0B, Wizard0C, Wizard0E, Wizard0F, Wizard11, Wizard12,
    Wizard14, Wizard16, Wizard1B, Wizard1C, Wizard1E, Wizard21, Wizard25, Wizard30, Wizard79, Wizard100,
};
inline constexpr std::size_t kOperandWizardCount = 21;

struct OperandWizardInfo {
    OperandWizardId id;
    std::uint16_t firstOpcode;
    std::uint16_t lastOpcode;
    const char* className;
    int formId;
};

// The dispatch table, in opcode order: twenty primitives and the tree calls 0x100 to 0x2FFF.
std::span<const OperandWizardInfo> OperandWizardTable();
// The dialog of the opcode; none for an opcode that has none.
std::optional<OperandWizardInfo> FindOperandWizard(std::uint16_t opcode);
// The dialog's caption: "Wizard: 0x2 (Expression)" for a primitive, "Wizard: Parameters" for
// a tree call.
std::string OperandWizardTitle(std::uint16_t opcode);

// A dialog's modal run: it opens at its own defaults with the caption, never reads the bytes
// it is given (all 0), and on OK has packed its controls into them and answers true.
using OperandWizardRunner = std::function<bool(const std::string& title, OperandBytes& operands)>;
void SetOperandWizard(OperandWizardId id, OperandWizardRunner runner);
// The installed run; empty when the dialog is not there.
OperandWizardRunner GetOperandWizard(OperandWizardId id);

// The raw operand editor: the caption and the 16 bytes as "%02X" pairs, byte 0 first; on OK it
// has rewritten the bytes and answers true.
struct RawOperandRequest {
    std::string title;
    std::string hex;
};
using RawOperandEditor = std::function<bool(const RawOperandRequest& request, OperandBytes& operands)>;
void SetRawOperandEditor(RawOperandEditor editor);
RawOperandEditor GetRawOperandEditor();

} // namespace app
