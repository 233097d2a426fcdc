// The own texts of primitives 0x70 Effect Stop/Start, 0x71 Snap Into, 0x72 Assign Locomotion
// Animations, 0x73 Debug, 0x74 Reach/Put, 0x75 Age, 0x76 Array Operation and 0x77 Message.
#include "bhavtext/DataOperand.h"
#include "bhavtext/PrimitiveStrings.h"
#include "bhavtext/PrimitiveTexts.h"
#include "core/util/CUtilFormat.h"

namespace bhavtext {
namespace {

// A string of a scope chosen by flags: the global look-up has no not-found text.
void AppendFlaggedString(const Instruction& in, std::string& out, std::uint8_t flags, unsigned globalBit,
                         unsigned semiGlobalBit, std::uint32_t set, std::uint32_t index)
{
    // globalBit and semiGlobalBit are bit numbers within flags, not masks, and they differ by
    // primitive: EffectStopStart passes 0 and 1, Debug passes 2 and 1.
    const StringScope scope = ScopeOf(flags, globalBit, semiGlobalBit);
    if (scope == StringScope::Global)
        AppendString(out, in.Context(), scope, set, index, {});
    else
        AppendScopedString(out, in.Context(), scope, set, index);
}

// Builds the line strictly from left to right: action, object operand, effect, slot, icon, queue.
// Each step appends to out, so moving a step changes the wording, and the leading commas rely on
// the action and operand standing first.
void EffectStopStart(const Instruction& in, std::string& out)
{
    // The action byte is the index, so the order of the texts is part of the instruction format.
    // The size 15 is repeated in the range check below and must change with it.
    static constexpr const char* kActions[15] = {
        "Soft Start Effect on object in ", "Hard start effect on object in ", "Soft stop effect on object in ",
        "Hard stop effect on object in ", "Soft stop all effects on object in ", "Hard stop all effects on object in ",
        "Fire and Forget Effect on object in ", "Interrogate Bone for effects on object in ",
        "Hard stop all effects and clear Queue on object in ", "Hard stop ALL effects on object in ",
        "Set State 1 for all effects on object in ", "Set State 2 for all effects on object in ",
        "Set State 3 for all effects on object in ", "Set State 4 for all effects on object in ",
        "Soft stop ALL effects on object in "};
    const std::uint8_t action = in.Byte(0), effect = in.Byte(4), flags = in.Byte(10), icons = in.Byte(11);
    // An action of 15 or more adds no verb, and the line then starts with the operand text.
    if (action < 15)
        out += kActions[action];
    out += in.OperandAt(1, 2);
    // Actions 4 and 5 stop all effects and so name none; they only tell whether an ID comes from
    // temp 1. Actions 7 to 13, and those from 15 up, match neither branch and say nothing about an
    // effect.
    if (action == 4 || action == 5) {
        AppendSetFlags(out, flags, {{6, ", Passing in effect ID in temp 1"}});
    } else if (action <= 3 || action == 6 || action == 14) {
        // 0xFF stands for the default effect and has to be caught before the look-up, or it would
        // be taken as string 255 of set 0x8F.
        if (effect == 0xFF) {
            out += ", Affecting default effect";
        } else {
            out += ", ";
            AppendFlaggedString(in, out, flags, 0, 1, 0x8F, effect);
        }
    }
    // Action 9 is the one action described without a slot; unknown actions still get the slot
    // text.
    if (action != 9) {
        const std::uint8_t slotType = in.Byte(9);
        out += ", of Slot Type ";
        // Values 0 and 1 have their own names; from 2 up the text is Containment.
        out += slotType == 0 ? "Target" : slotType == 1 ? "Routing" : "Containment";
        out += CUtil::FormatText(", using slot number %d", in.Byte(6));
    }
    // This tail is used by two of the branches below, the GUID icon and the object icon; the
    // others ignore bit 3.
    const char* model = Bit(icons, 3) ? " getting model name index from Temp6" : " using default object model";
    // At most one icon source is named, and the order of the tests is its precedence: both bits of
    // icons come before those of flags. With icons 0 and flags 0x14, bits 2 and 4 are set and the
    // neighbor text wins over the object text.
    if (Bit(icons, 4)) {
        out += ", getting icon value from Temp6";
    } else if (Bit(icons, 2)) {
        // The std::string is needed because model is a plain char pointer, and two char pointers
        // cannot be added.
        out += std::string(", putting in Icon with GUID in temp4/5 ") + model;
    } else if (Bit(flags, 4)) {
        out += ", putting in Icon from neighbor ID in " + in.OperandAt(12, 13);
    } else if (Bit(flags, 5)) {
        out += ", putting in Conversation Icon index found in " + in.OperandAt(12, 13) + " using sheet ";
        // The sheet number has its own byte and names a string of private set 0x95; if sheet 3 is
        // not found, the text handed over for that case is [STR# 0x95:0x3].
        const std::uint8_t sheet = in.Byte(15);
        AppendString(out, in.Context(), StringScope::Private, 0x95, sheet, CUtil::FormatText("[STR# 0x95:0x%X]", sheet));
    } else if (Bit(flags, 2)) {
        out += ", putting in Icon from object in " + in.OperandAt(12, 13) + model;
    }
    // The queue bit is independent of the action and of the icon chosen above.
    AppendSetFlags(out, flags, {{7, ", putting effect in priority Queue"}});
}

void SnapInto(const Instruction& in, std::string& out)
{
    const std::uint8_t flags = in.Byte(9);
    out += "Snap Object in " + in.OperandAt(0, 1) + " into Object in " + in.OperandAt(3, 4);
    // With bit 0 set the slot comes from temp 0 at run time, so the number in byte 6 is not shown.
    out += Bit(flags, 0) ? std::string(", using slot # in temp 0") : CUtil::FormatText(", using slot number %d", in.Byte(6));
    AppendSetFlags(out, flags, {{1, ", TEST ONLY"}, {2, ", Reset root bones"}});
}

void AssignLocomotionAnimations(const Instruction& in, std::string& out)
{
    // One word holds both the operation and the group number: 0 and 1 are the two pops, and
    // anything higher is a push of that value less 2. A word of 5 therefore reads "Push group #3
    // onto Stack".
    const std::uint16_t operation = in.Word(0);
    if (operation == 0) {
        out += "Pop all entries from Stack.";
    } else if (operation == 1) {
        out += "Pop last entry from Stack.";
    } else {
        const std::uint8_t flags = in.Byte(2);
        out += CUtil::FormatText("Push group #%d onto Stack", operation - 2) + ", getting group from ";
        // Bit 2 is tested first, so Global wins if both bits are set; with neither set the group
        // is private.
        out += Bit(flags, 2) ? "Global." : Bit(flags, 1) ? "SemiGlobal." : "Private.";
    }
}

void Debug(const Instruction& in, std::string& out)
{
    // Kept as a lambda because only commands 0 and 6 have a string; the rest must not look one up.
    // Byte 12 is the string index and byte 14 holds the scope bits.
    auto debugString = [&] { AppendFlaggedString(in, out, in.Byte(14), 2, 1, 0x132, in.Byte(12)); };
    switch (in.Byte(13)) {
    case 0:
        // The string goes first and the four parameters follow it. Their operands start at bytes
        // 0, 3, 6 and 9, ahead of the index, command and flag bytes at 12 to 14.
        debugString();
        out += ", param 0: " + in.OperandAt(0, 1) + ", param 1: " + in.OperandAt(3, 4) + ", param 2: " +
               in.OperandAt(6, 7) + ", param 3: " + in.OperandAt(9, 10);
        break;
    case 1: out += "Toggle Window Open/Close"; break;
    case 2: out += "Open Animation Ticker"; break;
    case 3: out += "Show Slots"; break;
    case 4: out += "Show Bones"; break;
    case 5: out += "Toggle Anim Info to Debug Window"; break;
    case 6:
        out += "Perform Cheat ";
        debugString();
        break;
    case 7: out += "Dump Happy Log"; break;
    default: break;
    }
}

// "none" for 0xFFFF, else the animation's name in its private set.
void AppendReachAnimation(const Instruction& in, std::string& out, std::uint32_t set, std::uint16_t index)
{
    // The 0xFFFF test must precede the look-up, since every other value, 0 included, is passed on
    // as a string index. Index 5 of set 0x86 has [STR# 0x86:0x5] as its not-found text.
    if (index == 0xFFFF)
        out += "none";
    else
        AppendString(out, in.Context(), StringScope::Private, set, index, CUtil::FormatText("[STR# 0x%X:0x%X]", set, index));
}

void ReachPut(const Instruction& in, std::string& out)
{
    // Mode 0 picks up, mode 1 drops on the floor, and every other value drops onto an object. The
    // floor text has no operand because there is no target object.
    const std::uint8_t flags = in.Byte(9), mode = in.Byte(10);
    if (mode == 0)
        out += "Pick up Object in " + in.OperandAt(3, 4);
    else if (mode == 1)
        out += "Drop object onto Floor";
    else
        out += "Drop onto Object in " + in.OperandAt(3, 4);
    // Modes 1 and 2 name no slot. Modes from 3 up share the "Drop onto Object" wording with mode 2
    // but do get the slot, so the two conditions on mode cannot be merged.
    if (mode != 1 && mode != 2)
        out += Bit(flags, 0) ? std::string(", using slot # in temp 0") : CUtil::FormatText(", using slot number %d", in.Byte(6));
    out += ", object anim: ";
    // The object animation is printed first although its word lies after the grasp animation's, at
    // 13 against 11. Each has its own string set, 0x86 and 0x81.
    AppendReachAnimation(in, out, 0x86, in.Word(13));
    // The flags are appended in two calls so that each remark directly follows the animation it
    // belongs to.
    AppendSetFlags(out, flags, {{2, ", using Sim age as filter on object Anim"}});
    out += ", grasp anim: ";
    AppendReachAnimation(in, out, 0x81, in.Word(11));
    AppendSetFlags(out, flags, {{1, ", expecting handedness in temp 3"}});
}

void Age(const Instruction& in, std::string& out)
{
    // This bit overrides byte 0: the age is then known only at run time, and no fixed age may be
    // printed.
    if (Bit(in.Byte(1), 0)) {
        out += "Expect Age in Temp 0";
        return;
    }
    out += "Set Age to ";
    switch (in.Byte(0)) {
    case 1: out += "Child"; break;
    case 2: out += "Toddler"; break;
    case 3: out += "Teen"; break;
    case 4: out += "Elder"; break;
    case 7: out += "Baby"; break;
    case 9: out += "Young Adult"; break;
    // Adult is the fallback for every value without a case, such as 0, 5, 6 and 8, not for one
    // code alone.
    default: out += "Adult"; break;
    }
}

void ArrayOperation(const Instruction& in, std::string& out)
{
    const std::uint16_t array = in.Word(3);
    out += in.Byte(2) != 0 ? "Stack Object's Object Array: " : "My Object Array: ";
    AppendString(out, in.Context(), StringScope::Private, 0x118, array, CUtil::FormatText("[STR# 0x118:0x%X]", array));
    out += ". Operation: ";
    // Both operands are formatted before the switch, though operations such as 0 and 7 use
    // neither. Which of them appears is settled by the case alone.
    const std::string value = in.OperandAt(5, 6), iterator = in.OperandAt(8, 9);
    switch (in.Byte(1)) {
    case 0: out += "Clear contents of array."; break;
    case 1: out += "Return size of array into " + value + "."; break;
    case 2: out += "Resize array to size from " + value + "."; break;
    case 3: out += "Init all elements of the array with value from " + value + "."; break;
    case 4: out += "Insert element to array from " + value + " to the front of the array."; break;
    case 5: out += "Insert element to array from " + value + " to the back of the array."; break;
    case 6:
        out += "Insert element to array from " + value + " to the position indicated by iterator in " + iterator + ".";
        break;
    case 7: out += "Remove front element from array."; break;
    case 8: out += "Remove back element from array."; break;
    case 9: out += "Remove element from array at position given by iterator in " + iterator + "."; break;
    case 10: out += "Advance iterator in " + iterator + " to next occurance of element from " + value + "."; break;
    // Here the value operand serves as a second iterator, not as an element value.
    case 11: out += "Swap elements of array at iterator " + value + " and iterator " + iterator + "."; break;
    case 12: case 13: out += "Sort array into highest to lowest order."; break;
    default: out += "Warning: this is not a known array operation."; break;
    }
}

void Message(const Instruction& in, std::string& out)
{
    const std::uint8_t flags = in.Byte(4);
    // The two positions of an operand need not be neighbours: here the first is the last byte of
    // the instruction and the second is 1.
    out += "Sending Message ID inside " + in.OperandAt(15, 1);
    out += CUtil::FormatText(", priority %d", in.Byte(8));
    // A specific target replaces the group, the filter and the user data, so the text ends here
    // and bytes 3 and 0 are not read.
    if (Bit(flags, 2)) {
        out += " Targetting specific target in " + in.OperandAt(5, 6);
        return;
    }
    static constexpr const char* kTargets[8] = {"Selectable Sims", "Selectable Sims + Neighbors", "Selectable Sims + NPCS",
                                                "Neighbors Only",  "NPCS Only",                   "All Sims",
                                                "Objects",         "Everything"};
    out += " Targetting ";
    // The check guards the table of eight; a higher value leaves the group name out and the line
    // goes on with the filter.
    if (in.Byte(3) < 8)
        out += kTargets[in.Byte(3)];
    out += " using filter ";
    switch (in.Byte(0)) {
    case 0:
        out += "In Same Room Only";
        // Bit 0 matters only for filter 0. The room uses the same operand position as the specific
        // target above, which cannot clash because that case has already returned.
        if (Bit(flags, 0))
            out += " targeting room in " + in.OperandAt(5, 6);
        break;
    case 1: out += "On Same Level Only"; break;
    case 2: out += "On Lot"; break;
    case 3: out += "Inside building Only"; break;
    case 4: out += "OutSide Building Only"; break;
    default: break;
    }
    out += ", getting user data from " + in.OperandAt(9, 10) + ", and " + in.OperandAt(12, 13);
}

} // namespace

// The functions above have internal linkage, so this table is how they are reached. The index is
// the opcode, and all of them share one shape: they read the instruction and append to out.
void AddPrimitives70To77(PrimitiveTable& rows)
{
    rows[0x70] = EffectStopStart;
    rows[0x71] = SnapInto;
    rows[0x72] = AssignLocomotionAnimations;
    rows[0x73] = Debug;
    rows[0x74] = ReachPut;
    rows[0x75] = Age;
    rows[0x76] = ArrayOperation;
    rows[0x77] = Message;
}

} // namespace bhavtext
