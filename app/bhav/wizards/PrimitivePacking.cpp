#include "app/bhav/wizards/PrimitivePacking.h"

#include "app/bhav/wizards/OperandPacking.h"

namespace app {
namespace {

std::uint8_t Flag(bool set, std::uint8_t value)
{
    return set ? value : std::uint8_t{0};
}

} // namespace

OperandBytes PackWizard11(const Wizard11State& state)
{
    OperandBytes bytes{};
    // The sub-queue form carries nothing else: the disabled tick and push controls are not read.
    if (state.subQueue) {
        bytes[4] = 1;
        return bytes;
    }
    PutOperandWord(bytes, 0, ReadHexWordText(state.ticksParam));
    bytes[2] = Flag(state.allowPush, 1);
    return bytes;
}

OperandBytes PackWizard12(const Wizard12State& state)
{
    OperandBytes bytes{};
    bytes[0] = state.object;
    // Bit 1 asks the primitive to skip the clean-up, so it is set while " cleanup all" is clear.
    bytes[2] = static_cast<std::uint8_t>(Flag(state.returnImmediately, 1) + Flag(!state.cleanupAll, 2));
    return bytes;
}

OperandBytes PackWizard14(const Wizard14State& state)
{
    OperandBytes bytes{};
    bytes[0] = state.function;
    bytes[2] = static_cast<std::uint8_t>(Flag(state.changeIcon, 1) + Flag(state.passParameters, 2) +
                                         Flag(state.checkTreeOnly, 4));
    return bytes;
}

OperandBytes PackWizard16(const Wizard16State& state)
{
    OperandBytes bytes{};
    bytes[0] = state.mode;
    return bytes;
}

OperandBytes PackWizard1B(const Wizard1BState& state)
{
    OperandBytes bytes{};
    // The primitive stores location and direction as signed values from -2: row 0 is 0xFE.
    bytes[2] = static_cast<std::uint8_t>(state.location - 2);
    bytes[3] = static_cast<std::uint8_t>(state.direction - 2);
    bytes[6] = static_cast<std::uint8_t>(Flag(state.noFailureTrees, 2) + Flag(state.allowDifferentAltitudes, 4));
    return bytes;
}

OperandBytes PackWizard1E(const Wizard1EState& state)
{
    OperandBytes bytes{};
    bytes[0] = state.action;
    return bytes;
}

OperandBytes PackWizard21(const Wizard21State& state)
{
    OperandBytes bytes{};
    PutOperandWord(bytes, 4, state.owner);
    PutOperandWord(bytes, 6, state.motiveType);
    return bytes;
}

OperandBytes PackWizard25()
{
    return {};
}

OperandBytes PackWizard30(const Wizard30State& state)
{
    OperandBytes bytes{};
    bytes[0] = Flag(state.stackObject, 1);
    return bytes;
}

} // namespace app
