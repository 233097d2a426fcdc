#pragma once
// What the operand dialogs of the primitives 0x11 to 0x30 write, as plain functions from the
// state of their controls to the 16 operand bytes. A list's state is the selected row, which
// is also the code these dialogs write, as their lists are unsorted and numbered by row.

#include <cstdint>
#include <string>

#include "app/bhav/wizards/OperandWizards.h"

namespace app {

// 0x11 Idle for Input.
struct Wizard11State {
    bool subQueue = false;  // " Handle Sub Queue Interactions"
    std::string ticksParam = "0000";
    bool allowPush = false;
};
// 0x12 Remove Object Instance.
struct Wizard12State {
    std::uint8_t object = 0; // "Me", "Stack Object"
    bool returnImmediately = false;
    bool cleanupAll = false;
};
// 0x14 Run Functional Tree.
struct Wizard14State {
    std::uint8_t function = 0; // the row of the function table
    bool changeIcon = false;
    bool passParameters = false;
    bool checkTreeOnly = false;
};
// 0x16 Turn Body Towards.
struct Wizard16State {
    std::uint8_t mode = 0;
};
// 0x1B Go To Relative Position.
struct Wizard1BState {
    std::uint8_t location = 0;  // the row of the location list
    std::uint8_t direction = 0; // the row of the direction list
    bool noFailureTrees = false;
    bool allowDifferentAltitudes = false;
};
// 0x1E Gosub Found Action.
struct Wizard1EState {
    std::uint8_t action = 0;
};
// 0x21 Find 5 Worst Motives: the item data of the two caller's lists.
struct Wizard21State {
    std::uint16_t owner = 0;
    std::uint16_t motiveType = 0;
};
// 0x30 Stop ALL Sounds.
struct Wizard30State {
    bool stackObject = false; // " of Stack Object" rather than " of Me"
};

OperandBytes PackWizard11(const Wizard11State& state);
OperandBytes PackWizard12(const Wizard12State& state);
OperandBytes PackWizard14(const Wizard14State& state);
OperandBytes PackWizard16(const Wizard16State& state);
OperandBytes PackWizard1B(const Wizard1BState& state);
OperandBytes PackWizard1E(const Wizard1EState& state);
OperandBytes PackWizard21(const Wizard21State& state);
// 0x25 Test Sim Interacting With has no controls: all 16 bytes are 0.
OperandBytes PackWizard25();
OperandBytes PackWizard30(const Wizard30State& state);

} // namespace app
