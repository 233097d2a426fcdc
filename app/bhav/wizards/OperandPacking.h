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

// Word at bytes at and at+1, low byte first (nothing written past byte 15).
void PutOperandWord(OperandBytes& bytes, std::size_t at, std::uint16_t value);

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

struct Wizard0BState {
    std::string tempText = "0x0"; // the Temp number, a value edit of its own
    bool me = false;              // the distance from Me: the other object is not written
    PickerState other;
    bool hundredths = false; // in 1/100ths of a tile
};
struct Wizard0CState {
    std::uint8_t resultOwner = 0x1D; // the owner lists open at row 0, "Check tree advert: Minimum"
    std::string resultValue = "0000";
    bool me = false; // the direction from Me: the other object is not written
    std::uint8_t otherOwner = 0x1D;
    std::string otherValue = "0000";
    bool degrees = false;
};
struct Wizard0EState {
    std::uint8_t function = 0; // the row of the function list
    std::uint8_t location = 1; // 1 outside only, 2 inside only, 4 in room only
    bool lineOfSight = false;
    bool ignoringLockout = false;
    bool relative = false; // relative to the object in the owner and value: written only then
    std::uint8_t owner = 0x1D;
    std::string value = "0000";
};
struct Wizard0FState {
    std::uint8_t owner = 0x1D;
    std::string value = "0000";
};

OperandBytes PackWizard00(const Wizard00State& state);
OperandBytes PackWizard01(const Wizard01State& state);
OperandBytes PackWizard02(const Wizard02State& state);
OperandBytes PackWizard07(const Wizard07State& state);
OperandBytes PackWizard08(const Wizard08State& state);
OperandBytes PackWizard0B(const Wizard0BState& state);
OperandBytes PackWizard0C(const Wizard0CState& state);
OperandBytes PackWizard0E(const Wizard0EState& state);
OperandBytes PackWizard0F(const Wizard0FState& state);

} // namespace app
