#pragma once
// What each operand dialog writes, as plain functions from the state of its controls to the
// 16 operand bytes, so that the packing is checked without a dialog. The dialogs read their
// controls into these states at OK and write the result over the caller's buffer: every byte
// a dialog does not name is 0, as OK always replaces the whole operand block.

#include <cstdint>
#include <string>
#include <string_view>

#include "app/bhav/wizards/OperandWizards.h"

namespace app {

// A dialog's own hexadecimal text: read as hexadecimal (an optional "0x", up to the first
// character that is no digit, no digits give 0) and cut to the field's width.
std::uint8_t ReadHexByteText(std::string_view text);
std::uint16_t ReadHexWordText(std::string_view text);

// A picker's value text: the constant form ("1000:3", "temp") while the owner is Const,
// otherwise a hexadecimal number of which the low 16 bits are kept.
std::uint16_t ReadPickerValue(std::string_view text, bool constForm);
// The text that shows the value in that form: "0x%X", or the constant form "0x1000:0x0".
std::string FormatPickerValue(std::uint16_t value, bool constForm);

// An owner and value as a pair of pickers holds them: the owner code of the owner list and
// the text of the value edit in its form.
struct PickerState {
    std::uint8_t owner = 0x0A; // the owner lists open at "Stack Object ID"
    std::string valueText = "0x0";
    bool constForm = false;
};

struct Wizard00State {
    std::string ticks = "00";
};
struct Wizard01State {
    std::uint8_t call = 0; // the row of the call list
};
struct Wizard02State {
    PickerState left;
    std::uint8_t op = 0;
    PickerState right;
};
struct Wizard07State {
    std::uint8_t object = 0; // "My", "Stack Object's"
    std::uint8_t what = 0;   // "graphic", "lighting contribution", "room score contribution"
};
struct Wizard08State {
    PickerState destination;
    PickerState range;
};

OperandBytes PackWizard00(const Wizard00State& state);
OperandBytes PackWizard01(const Wizard01State& state);
OperandBytes PackWizard02(const Wizard02State& state);
OperandBytes PackWizard07(const Wizard07State& state);
OperandBytes PackWizard08(const Wizard08State& state);

} // namespace app
