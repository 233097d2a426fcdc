/*
 * Turns the state of a dialog's controls into its 16 operand bytes, and picker values into text
 * and back. Each Pack function starts from a zeroed block and fills in its own fields, with texts
 * converted by the Read helpers and words stored by PutOperandWord. Nothing is kept between calls,
 * so equal states give equal bytes.
 */
#include "app/bhav/wizards/OperandPacking.h"

#include "core/util/CUtilConst.h"
#include "core/util/CUtilFormat.h"
#include "core/util/CUtilNumber.h"
#include "core/util/LittleEndian.h"

namespace app {
namespace {

std::uint16_t PickerValue(const PickerState& picker)
{
    return ReadPickerValue(picker.valueText, picker.constForm);
}

} // namespace

void PutOperandWord(OperandBytes& bytes, std::size_t at, std::uint16_t value)
{
    le::Write(std::span<std::uint8_t>(bytes), at, value);
}

// Bits above the field are dropped silently: "1FF" reads as 0x1FF and is stored as 0xFF.
std::uint8_t ReadHexByteText(std::string_view text)
{
    return static_cast<std::uint8_t>(CUtil::ReadUInt32(text, 16) & 0xFF);
}

std::uint16_t ReadHexWordText(std::string_view text)
{
    return static_cast<std::uint16_t>(CUtil::ReadUInt32(text, 16) & 0xFFFF);
}

std::uint16_t ReadPickerValue(std::string_view text, bool constForm)
{
    return constForm ? CUtil::ParseConstText(text) : ReadHexWordText(text);
}

std::string FormatPickerValue(std::uint16_t value, bool constForm)
{
    return constForm ? CUtil::FormatConstWord(value) : CUtil::FormatText("0x%X", unsigned{value});
}

OperandBytes PackWizard00(const Wizard00State& state)
{
    OperandBytes bytes{};
    bytes[0] = ReadHexByteText(state.ticks);
    return bytes;
}

OperandBytes PackWizard01(const Wizard01State& state)
{
    OperandBytes bytes{};
    bytes[0] = state.call;
    return bytes;
}

// Values come first and owners last, and byte 4 stays 0: left owner 0x0A with "0x5", op 2 and
// right owner 0x1D with "0x10" give 05 00 10 00 00 02 0A 1D.
OperandBytes PackWizard02(const Wizard02State& state)
{
    OperandBytes bytes{};
    PutOperandWord(bytes, 0, PickerValue(state.left));
    PutOperandWord(bytes, 2, PickerValue(state.right));
    bytes[5] = state.op;
    bytes[6] = state.left.owner;
    bytes[7] = state.right.owner;
    return bytes;
}

OperandBytes PackWizard07(const Wizard07State& state)
{
    OperandBytes bytes{};
    bytes[0] = state.object;
    bytes[2] = state.what;
    return bytes;
}

OperandBytes PackWizard08(const Wizard08State& state)
{
    OperandBytes bytes{};
    PutOperandWord(bytes, 0, PickerValue(state.destination));
    bytes[2] = state.destination.owner;
    PutOperandWord(bytes, 4, PickerValue(state.range));
    bytes[6] = state.range.owner;
    return bytes;
}

OperandBytes PackWizard0B(const Wizard0BState& state)
{
    OperandBytes bytes{};
    PutOperandWord(bytes, 0, ReadPickerValue(state.tempText, false));
    // With me set, bytes 2 to 5 stay 0 even if the other picker still holds a value.
    if (!state.me) {
        bytes[2] = 1;
        bytes[3] = state.other.owner;
        PutOperandWord(bytes, 4, PickerValue(state.other));
    }
    bytes[6] = state.hundredths ? 2 : 0;
    return bytes;
}

OperandBytes PackWizard0C(const Wizard0CState& state)
{
    OperandBytes bytes{};
    PutOperandWord(bytes, 0, ReadHexWordText(state.resultValue));
    bytes[2] = state.resultOwner;
    if (!state.me) {
        bytes[4] = 1;
        bytes[5] = state.otherOwner;
        PutOperandWord(bytes, 6, ReadHexWordText(state.otherValue));
    }
    // The describer speaks of degrees unless bit 1 is set: the set bit is the other unit.
    bytes[8] = state.degrees ? 0 : 2;
    return bytes;
}

// Byte 2 holds the location (1, 2 or 4) together with flag bits, so the location must stay below
// 8: inside only (2) with line of sight and relative gives 0x02 + 0x10 + 0x08 = 0x1A.
OperandBytes PackWizard0E(const Wizard0EState& state)
{
    OperandBytes bytes{};
    bytes[0] = state.function;
    bytes[2] = state.location;
    if (state.lineOfSight)
        bytes[2] |= 0x10;
    if (state.ignoringLockout)
        bytes[2] |= 0x40;
    if (state.relative) {
        bytes[2] |= 0x08;
        bytes[3] = state.owner;
        PutOperandWord(bytes, 4, ReadHexWordText(state.value));
    }
    return bytes;
}

// The word is stored low byte first, so value "1234" with owner 0x1D gives 34 12 1D.
OperandBytes PackWizard0F(const Wizard0FState& state)
{
    OperandBytes bytes{};
    PutOperandWord(bytes, 0, ReadHexWordText(state.value));
    bytes[2] = state.owner;
    return bytes;
}

} // namespace app
