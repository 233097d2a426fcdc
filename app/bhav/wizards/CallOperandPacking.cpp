/*
 * Packs the four argument rows of a tree call, or the form without arguments, into operand bytes.
 */
#include "app/bhav/wizards/CallOperandPacking.h"

#include "app/bhav/wizards/OperandPacking.h"
#include "app/bhav/wizards/PrimitivePacking.h"

namespace app {

OperandBytes PackWizard100(const Wizard100State& state)
{
    OperandBytes bytes{};
    if (state.noParam) {
        for (std::size_t i = 0; i < 8; ++i)
            bytes[i] = 0xFF;
        return bytes;
    }
    for (std::size_t k = 0; k < state.arguments.size(); ++k) {
        bytes[3 * k] = state.arguments[k].owner;
        PutOperandWord(bytes, 3 * k + 1, ReadHexWordText(state.arguments[k].value));
    }
    // Row 3 ends at byte 11 (owner 9, value 10 and 11), so this byte is free.
    bytes[12] = 0x01;
    return bytes;
}

} // namespace app
