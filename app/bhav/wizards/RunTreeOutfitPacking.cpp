/*
 * Turns the dialog states of two primitives into 16-byte operand blocks. Both packers start from
 * an all-zero block, collect the options as bits of a flags byte and fill further bytes for the
 * chosen branch, so what is left in the controls of another branch does not reach the operand. An
 * owner/value field takes one byte for the owner and a word right behind it.
 */
#include "app/bhav/wizards/RunTreeOutfitPacking.h"

#include "core/util/CUtilConst.h"
#include "core/util/CUtilNumber.h"

namespace app {
namespace {

constexpr std::uint8_t kConstOwner = 0x1A;

} // namespace

std::uint32_t ReadGuidText(std::string_view text)
{
    return CUtil::ReadUInt32(text, 16);
}

OperandBytes PackWizard1C(const Wizard1CState& state)
{
    OperandBytes bytes{};
    // The operand counts the strings from 1; the last index wraps to 0.
    bytes[4] = static_cast<std::uint8_t>(state.stringIndex + 1);
    std::uint8_t flags = 0;
    // Private sets neither scope bit.
    if (state.scope == Wizard1CState::Global)
        flags |= 0x01;
    else if (state.scope == Wizard1CState::SemiGlobal)
        flags |= 0x02;
    if (state.ignoreGlobalTrees)
        flags |= 0x04;
    if (state.ignoreSemiGlobalTrees)
        flags |= 0x08;
    // NoParams leaves both 0x10 and 0x20 clear, and the rows stay 0.
    if (state.params == Wizard1CState::FromCurrentTree)
        flags |= 0x20;
    else if (state.params == Wizard1CState::AsFollowing)
        flags |= 0x10;
    bytes[2] = flags;
    if (state.params == Wizard1CState::AsFollowing) {
        for (std::size_t r = 0; r < state.rows.size(); ++r) {
            const Wizard1CState::ParamRow& row = state.rows[r];
            // Rows are three bytes apart: row 2 has its owner in byte 12 and its word at 13, so
            // the three rows end at byte 14.
            bytes[6 + 3 * r] = row.owner;
            PutOperandWord(bytes, 7 + 3 * r, row.owner == kConstOwner ? CUtil::PackConstWord(false, row.value, row.index)
                                                               : row.value);
        }
    }
    bytes[5] = static_cast<std::uint8_t>(state.stack);
    return bytes;
}

OperandBytes PackWizard79(const Wizard79State& state)
{
    OperandBytes bytes{};
    std::uint8_t flags = 0;
    // A rebuild sets 0x10 alone and ignores the source, index and option controls; the sim field
    // below is written either way.
    if (!state.change) {
        flags |= 0x10;
    } else {
        switch (state.source) {
        case Wizard79State::StackObject: flags |= 0x01; break;
        case Wizard79State::GuidOf: {
            flags |= 0x02;
            const std::uint32_t guid = ReadGuidText(state.guidText);
            // The low byte goes first: 0x12345678 becomes 78 56 34 12 in bytes 4 to 7.
            for (std::size_t i = 0; i < 4; ++i)
                bytes[4 + i] = static_cast<std::uint8_t>(guid >> (8 * i));
            break;
        }
        case Wizard79State::GuidInTemp: flags |= 0x40; break;
        // ThatSimsOutfits ends here, marked by 0x01, 0x02 and 0x40 all being clear.
        default: break;
        }
        if (state.index == Wizard79State::IndexFrom) {
            flags |= 0x04;
            bytes[1] = state.indexField.owner;
            PutOperandWord(bytes, 2, ReadPickerValue(state.indexField.valueText, state.indexField.constForm));
        } else {
            bytes[8] = state.outfit;
        }
        if (state.clearGuidPointers)
            flags |= 0x20;
        if (state.writeToIff)
            flags |= 0x08;
    }
    bytes[0] = flags;
    bytes[9] = state.sim.owner;
    PutOperandWord(bytes, 10, ReadPickerValue(state.sim.valueText, state.sim.constForm));
    return bytes;
}

} // namespace app
