#include "app/bhav/wizards/OperandPacking.h"

#include "core/CUtilConst.h"
#include "core/CUtilFormat.h"
#include "core/CUtilNumber.h"

namespace app {
namespace {

void PutWord(OperandBytes& bytes, std::size_t at, std::uint16_t value)
{
    bytes[at] = static_cast<std::uint8_t>(value & 0xFF);
    bytes[at + 1] = static_cast<std::uint8_t>(value >> 8);
}

} // namespace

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

OperandBytes PackWizard02(const Wizard02State& state)
{
    OperandBytes bytes{};
    PutWord(bytes, 0, ReadPickerValue(state.left.valueText, state.left.constForm));
    PutWord(bytes, 2, ReadPickerValue(state.right.valueText, state.right.constForm));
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
    PutWord(bytes, 0, ReadPickerValue(state.destination.valueText, state.destination.constForm));
    bytes[2] = state.destination.owner;
    PutWord(bytes, 4, ReadPickerValue(state.range.valueText, state.range.constForm));
    bytes[6] = state.range.owner;
    return bytes;
}

} // namespace app
