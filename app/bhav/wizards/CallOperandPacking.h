#pragma once
// What the tree-call dialog writes: the four arguments of a call of another tree as (owner,
// value) triples, or the form that passes no arguments. A plain function of the controls' state
// so that the packing is checked without a dialog.

#include <array>
#include <cstdint>
#include <string>

#include "app/bhav/wizards/OperandWizards.h"

namespace app {

// One argument row: the owner code of its owner list and the text of its hexadecimal edit.
struct CallArgumentState {
    std::uint8_t owner = 0x0A; // the rows open at "Stack Object ID"
    std::string value = "0000";
};

struct Wizard100State {
    bool noParam = false;
    std::array<CallArgumentState, 4> arguments;
};

// With no parameters: bytes 0 to 7 all 0xFF and the rest 0, whatever the rows hold. Otherwise
// argument k's owner in byte 3k and its value in word 3k+1, and byte 12 = 1 for this form.
OperandBytes PackWizard100(const Wizard100State& state);

} // namespace app
