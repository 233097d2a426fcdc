// The own texts of primitives 0x78 RayTrace, 0x79 Change Outfit, 0x7A On Timer, 0x7B Cinematic,
// 0x7C Want Satisfy, 0x7D Influence and 0x7E Lua, the last primitive opcode.
#include "bhavtext/DataOperand.h"
#include "bhavtext/PrimitiveStrings.h"
#include "bhavtext/PrimitiveTables.h"
#include "bhavtext/PrimitiveTexts.h"
#include "bhavtext/ResourceLookups.h"
#include "core/util/CUtilFormat.h"
#include "tables/WantTable.h"

namespace bhavtext {
namespace {

// The numbering is one higher than the slot types of EffectStopStart, because 0 here means a point
// on the object and needs no slot. Values from 3 up read as containment.
const char* PointText(std::uint8_t point)
{
    switch (point) {
    case 0: return "point at 3/4 height of object.";
    case 1: return "targeting slot";
    case 2: return "routing slot";
    default: return "containment slot";
    }
}

void RayTrace(const Instruction& in, std::string& out)
{
    const std::uint8_t sourcePoint = in.Byte(4), targetPoint = in.Byte(11);
    out += "From Object in " + in.OperandAt(1, 2) + " using " + PointText(sourcePoint);
    // A source slot sends the ray into the world, so the target operand and target point are left
    // out. Source point 2 with slot 3 reads "using routing slot, slot number 3 into the world.";
    // source point 0 describes a target instead, with a slot number only if its point is not 0.
    if (sourcePoint != 0) {
        out += CUtil::FormatText(", slot number %d into the world. Object hit stored in Temp 0.", in.Byte(5));
    } else {
        out += " To Object in " + in.OperandAt(8, 9) + " using " + PointText(targetPoint);
        if (targetPoint != 0)
            out += CUtil::FormatText(", slot number %d.", in.Byte(12));
    }
    AppendSetFlags(out, in.Byte(15), {{0, " Windows Ignored."}});
}

void ChangeOutfit(const Instruction& in, std::string& out)
{
    const std::uint8_t flags = in.Byte(0);
    // A rebuild has no source and no outfit index, so it returns before the other flags are looked
    // at.
    if (Bit(flags, 4)) {
        out += "Rebuild current outfit on sim in " + in.OperandAt(9, 10);
        return;
    }
    out += "Change Outfit on sim in " + in.OperandAt(9, 10);
    const std::uint32_t guid = in.Dword(4);
    // The first set bit among 0, 1 and 6 names the source, and the sim's own outfits are the
    // fallback. The GUID read above is shown only for bit 1; an unknown one stays as bare hex,
    // since FormatObjectGuidName then gives an empty string.
    if (Bit(flags, 0))
        out += " using Stack Object";
    else if (Bit(flags, 1))
        out += CUtil::FormatText(" using GUID of 0x%08X", guid) + FormatObjectGuidName(guid);
    else if (Bit(flags, 6))
        out += ", using GUID in Temp 0/1";
    else
        out += " using that sims outfits";
    out += " as source, using outfit ";
    // With bit 2 the index is in a variable and only its operand can be shown; otherwise byte 8 is
    // turned into a name.
    if (Bit(flags, 2))
        out += "index from " + in.OperandAt(1, 2);
    else
        out += LabelOrRangeError(PersonOutfitNames, in.Byte(8), in.Context());
    AppendSetFlags(out, flags, {{5, ", clearing GUID pointers in person data fields"}, {3, ", writing changes to the .iff"}});
}

void OnTimer(const Instruction& in, std::string& out)
{
    const BhavInstructionContext& c = in.Context();
    const std::uint8_t action = in.Byte(15), flags = in.Byte(5);
    switch (action) {
    case 0: out += "Start Timer"; break;
    case 1: out += "Modify Timer"; break;
    // Deleting needs no ticks, tree or parameters, hence the return. An unknown action carries on
    // without a verb.
    case 2: out += "Delete Timer"; return;
    default: break;
    }
    out += Bit(flags, 3) ? std::string(", Getting ticks till fire from temp 1")
                         : CUtil::FormatText(", Ticks till fire %d", in.Word(0));
    const std::uint16_t tree = in.Word(3);
    // Tree 0 means none and must not reach the look-up, which would print "0x0 ()".
    if (tree == 0) {
        out += " No Event Tree";
    } else {
        // The kind byte only chooses the wording. DescribeTreeCallTarget goes by the range of the
        // tree id and ignores this byte.
        const std::uint8_t kind = in.Byte(2);
        out += kind == 0 ? " Using Private Event Tree: " : kind == 1 ? " Using SemiGlobal Event Tree: " : " Using Global Event Tree: ";
        std::string label;
        // This look-up takes the group before the semi-global group, the reverse of its
        // neighbours; both are integers, so a swap would still compile. It clears its output,
        // which is why a separate label is passed instead of out. The returned argument count is
        // not needed here.
        DescribeTreeCallTarget(c.packagePath, tree, c.group, c.semiGlobalGroup, label);
        out += CUtil::FormatText("0x%X (", tree) + label + ")";
    }
    AppendSetFlags(out, flags, {{1, ", Looping"}});
    if (Bit(flags, 0))
        out += ", using current params as event tree params";
    else
        out += ", passing in params found in  " + in.OperandAt(6, 7) + ", " + in.OperandAt(9, 10) + ", " +
               in.OperandAt(12, 13);
    // Bit 2 is reported only for Modify, so a start with the bit set says nothing of a reset.
    if (action == 1 && Bit(flags, 2))
        out += ", Reset Timer Ticks";
}

void Cinematic(const Instruction& in, std::string& out)
{
    const std::uint8_t flags = in.Byte(5);
    // With bit 4 the index is known only at run time, so no scene name can be looked up and the
    // operand is shown instead.
    if (Bit(flags, 4)) {
        out += "Using scene name index found in " + in.OperandAt(6, 7);
    } else {
        out += "Using Scene ";
        // The scope bits are 5 for global and 6 for semi-global. As in the effect texts, the
        // global look-up is given an empty not-found text.
        const StringScope scope = ScopeOf(flags, 5, 6);
        if (scope == StringScope::Global)
            AppendString(out, in.Context(), scope, 0x97, in.Word(0), {});
        else
            AppendScopedString(out, in.Context(), scope, 0x97, in.Word(0));
    }
    out += ", Using array found in objID in " + in.OperandAt(9, 10);
    AppendSetFlags(out, flags, {{0, ", Flip Cinematic Anims Horizontally"},
                                {1, ", Pass in Flip Cinematic Anims Horizontally value in temp 0"},
                                {2, ", Start Animations Now"}, {3, ", Show Entire House"}});
}

void WantSatisfy(const Instruction& in, std::string& out)
{
    const std::uint32_t guid = in.Dword(3);
    out += CUtil::FormatText("GUID 0x%08X ", guid);
    const auto want = tables::FindWantByGuid(guid); // the last record of the GUID wins
    // The GUID is already in the line, so an unknown want still leaves something to identify it
    // by. Without the record the kind of argument is unknown, and the operand is left out.
    if (!want)
        return;
    out += CUtil::FormatText("(%s) ", want->name);
    // The kind decides only the words before the operand; a kind without a case still prints the
    // operand, straight after the name.
    switch (want->argumentKind) {
    case 0: out += "with value "; break;
    case 1: out += "with person in "; break;
    case 2: case 3: out += "with object in "; break;
    case 4: out += "with skill "; break;
    case 5: out += "with career "; break;
    default: break;
    }
    out += in.OperandAt(7, 8);
    // Skill and career wants carry a second operand, the level; for other kinds those bytes are
    // not described.
    if (want->argumentKind == 4 || want->argumentKind == 5)
        out += " and level " + in.OperandAt(10, 11);
}

void Influence(const Instruction& in, std::string& out)
{
    out += "Follow Sim in " + in.OperandAt(0, 1) + ", output result to";
    out += in.Byte(5) != 0 ? " stack object's object array: " : " my object array: ";
    // Array names come from private set 0x118, the same set ArrayOperation uses, but the array
    // number is at byte 6 here and at byte 3 there.
    const std::uint16_t array = in.Word(6);
    AppendString(out, in.Context(), StringScope::Private, 0x118, array, CUtil::FormatText("[STR# 0x118:0x%X]", array));
}

void Lua(const Instruction& in, std::string& out)
{
    const std::uint16_t set = in.Word(0), number = in.Word(2);
    const std::uint8_t flags = in.Byte(4);
    // Script numbers count from 1, and 0 leaves out untouched. The return must come before the
    // subtraction, which would turn 0 into index 0xFFFF; number 5 gives index 4.
    if (number == 0)
        return;
    out += Bit(flags, 0) ? "Run simulator script definition: \"" : "Run dynamic simulator script: \"";
    const auto index = static_cast<std::uint16_t>(number - 1);
    // Private wins over semi-global, and global is the fallback. The set is taken from the
    // instruction itself, not fixed as in the other primitives here.
    const StringScope scope = Bit(flags, 1) ? StringScope::Private : Bit(flags, 2) ? StringScope::SemiGlobal : StringScope::Global;
    AppendString(out, in.Context(), scope, set, index, CUtil::FormatText("[STR# 0x%X:0x%X]", set, index));
    // Each ending starts with the quote that closes the one opened before the script text.
    out += scope == StringScope::Private      ? "\" - stringset from tree owner"
           : scope == StringScope::SemiGlobal ? "\" - stringset from semi-global"
                                              : "\" - stringset from global";
}

} // namespace

void AddPrimitives78To7E(PrimitiveTable& rows)
{
    rows[0x78] = RayTrace;
    rows[0x79] = ChangeOutfit;
    rows[0x7A] = OnTimer;
    rows[0x7B] = Cinematic;
    rows[0x7C] = WantSatisfy;
    rows[0x7D] = Influence;
    rows[0x7E] = Lua;
}

} // namespace bhavtext
