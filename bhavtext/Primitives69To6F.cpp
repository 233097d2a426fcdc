// The own texts of primitives 0x69 Animate Object, 0x6A Animate Sim, 0x6B Animate Overlay, 0x6C
// Animate Stop, 0x6D Change Material, 0x6E Look At and 0x6F Change Light. The animation
// primitives share the animation-list names, the animation-name look-up and the event-tree text.
#include "bhavtext/DataOperand.h"
#include "bhavtext/PrimitiveStrings.h"
#include "bhavtext/PrimitiveTexts.h"
#include "bhavtext/ResourceLookups.h"
#include "core/util/CUtilFormat.h"

namespace bhavtext {
namespace {

// Describes animation, material, look-at and light instructions by decoding their bytes into
// appended text. The animation functions mostly run the same path: name the animation and its
// list, the affected object, the event tree, and then the flags. The shared helpers take already
// extracted values, because each primitive keeps its list, tree scope and second flag byte at
// different positions. A value that comes from a temp or parameter is described by its source,
// since no name can be looked up for it. Overlay and look-at text also depends on the node
// version.
const char* AnimationListName(std::uint8_t list)
{
    switch (list) {
    case 0x80: return "Global list";
    case 0x81: return "Adult list";
    case 0x82: return "Child list";
    case 0x83: return "Social Interaction list";
    case 0x89: return "Toddler list";
    case 0x8A: return "Teen list";
    case 0x8B: return "Elder list";
    case 0x8C: return "Cat list";
    case 0x8D: return "Dog list";
    case 0x91: return "Baby list";
    case 0x99: return "Puppy list";
    case 0x9A: return "Kitten list";
    default: return "Object list";
    }
}

// The name of animation index in a list. The lists that have a STR# of their own are not
// those that have a name: 0x91, 0x99 and 0x9A read 0x86, and 0x5B reads its own.
void AppendAnimationName(const Instruction& in, std::string& out, std::uint8_t list, std::uint16_t index)
{
    const BhavInstructionContext& c = in.Context();
    // The global list is handled first because it uses string set 0x81 in global scope, while the
    // Adult list uses the same set number in private scope.
    if (list == 0x80) {
        AppendString(out, c, StringScope::Global, 0x81, index, CUtil::FormatText("Global STR# 0x81:0x%X", index));
        return;
    }
    // For these lists the list byte is also the number of the string set, so 0x8B reads set 0x8B.
    // Any other value, including those shown as "Object list" except 0x5B, falls back to set 0x86.
    const bool ownSet = (list >= 0x81 && list <= 0x83) || (list >= 0x89 && list <= 0x8D) || list == 0x5B;
    if (ownSet)
        AppendString(out, c, StringScope::Private, list, index, CUtil::FormatText("STR# 0x%X:0x%X", list, index));
    else
        AppendString(out, c, StringScope::Private, 0x86, index, CUtil::FormatText("STR# 0x86:0x%X", index));
}

// ", No Event Tree" or ", Private Event Tree: 0x%X (label)" and so on; without the leading
// comma for Look At.
void AppendEventTree(const Instruction& in, std::string& out, std::uint16_t tree, std::uint8_t kind, bool comma)
{
    const char* lead = comma ? ", " : "";
    // Tree 0 means that no tree is attached, so the scope is ignored and nothing is looked up.
    if (tree == 0) {
        out += std::string(lead) + "No Event Tree";
        return;
    }
    out += std::string(lead) + (kind == 0 ? "Private Event Tree: " : kind == 1 ? "SemiGlobal Event Tree: " : "Global Event Tree: ");
    std::string label;
    const BhavInstructionContext& c = in.Context();
    // The look-up works from the tree number and both groups; the kind byte influences only the
    // words before it.
    DescribeTreeCallTarget(c.packagePath, tree, c.group, c.semiGlobalGroup, label);
    out += CUtil::FormatText("0x%X (", tree) + label + ")";
}

// A value above 2 adds no text. The scale starts with low at 0, unlike the one in AnimateStop.
void AppendPriority(std::string& out, std::uint8_t priority)
{
    switch (priority) {
    case 0: out += ", low priority"; break;
    case 1: out += ", medium priority"; break;
    case 2: out += ", high priority"; break;
    default: break;
    }
}

// The animation always comes from set 0x86, so this primitive has no list byte and does not go
// through AppendAnimation.
void AnimateObject(const Instruction& in, std::string& out)
{
    const std::uint16_t index = in.Word(0);
    const std::uint8_t flags = in.Byte(2);
    // With bit 2 set, word 0 is a parameter number and not a string index, so no animation name
    // can be shown.
    if (Bit(flags, 2))
        out += CUtil::FormatText("anim id in STR# 0x86:[Param %d]", index);
    else
        AppendString(out, in.Context(), StringScope::Private, 0x86, index,
                     CUtil::FormatText("anim id in STR# 0x86:0x%X", index));
    out += " affecting " + in.OperandAt(6, 7);
    AppendEventTree(in, out, in.Word(4), in.Byte(9), true);
    AppendSetFlags(out, flags, {{3, ", Interruptible"}, {0, ", Flipped"}, {4, ", Start at tag in Temp 0"},
                                {5, ", Loop Count in Temp 1"}, {7, ", No Blend in"}, {6, ", No Blend out"},
                                {1, ", Anim Speed in Temp2"}});
    // This second flag byte has its own bit layout, which differs from that of the sim and overlay
    // primitives; the lists cannot be merged.
    AppendSetFlags(out, in.Byte(10), {{0, ", Flip Flag in Temp 3"}, {2, ", Sync to calling objects Anim"},
                                      {3, ", Align blend out with to calling objects Anim"}, {7, ", Not Hurryable"}});
}

// "anim id ... from list (name)" of the three primitives that name a list.
void AppendAnimation(const Instruction& in, std::string& out, const char* idFormat, std::uint8_t list)
{
    // The format passed in must take exactly one integer, as the callers print the same index in
    // different styles. It is unused when the index is a parameter.
    const std::uint16_t index = in.Word(0);
    const bool inParam = Bit(in.Byte(2), 2);
    out += inParam ? CUtil::FormatText("anim id in Param %d", index) : CUtil::FormatText(idFormat, index);
    out += std::string(" from ") + AnimationListName(list);
    // A parameter's value is not in the instruction, so the list is named but the bracketed
    // animation name is left out.
    if (!inParam) {
        out += " (";
        AppendAnimationName(in, out, list, index);
        out += ")";
    }
}

void AnimateSim(const Instruction& in, std::string& out)
{
    AppendAnimation(in, out, "anim id 0x%X", in.Byte(6));
    AppendEventTree(in, out, in.Word(4), in.Byte(7), true);
    // Bit 5 means "Trans to Idle" here, while the object and overlay primitives use it for the
    // loop count.
    AppendSetFlags(out, in.Byte(2), {{3, ", Interruptible"}, {0, ", Flipped"}, {5, ", Trans to Idle"}, {7, ", No Blend in"},
                                     {6, ", No Blend out"}, {4, ", Start at tag in Temp 0"}, {1, ", Anim Speed in Temp2"}});
    AppendSetFlags(out, in.Byte(8), {{0, ", Flip Flag in Temp 3"}, {1, ", Synching Anim to last Anim Run"},
                                     {4, ", Using Controlling Object as Anim Source"}, {5, ", Not Hurryable"}});
    out += ", IK Object " + in.OperandAt(9, 10);
    AppendPriority(out, in.Byte(12));
}

// Follows the same path as AnimateSim, but the list sits in byte 9, the tree scope in byte 14 and
// the second flag byte in 15. The priority has moved between node versions.
void AnimateOverlay(const Instruction& in, std::string& out)
{
    const bool versioned = in.Context().nodeVersion != 0;
    AppendAnimation(in, out, "anim id %X", in.Byte(9));
    out += " affecting " + in.OperandAt(6, 7);
    AppendEventTree(in, out, in.Word(4), in.Byte(14), true);
    AppendSetFlags(out, in.Byte(2), {{3, ", Interruptible"}, {0, ", Flipped"}, {7, ", No Blend in"}, {6, ", No Blend out"},
                                     {4, ", Start at tag in Temp 0"}, {5, ", Loop Count in Temp 1"},
                                     {1, ", Anim Speed in Temp2"}});
    AppendSetFlags(out, in.Byte(15), {{0, ", Flip Flag in Temp 3"}, {4, ", Sync to calling objects Anim"},
                                      {5, ", Align blend out with to calling objects Anim"},
                                      {6, ", Using tree owners anim list"}});
    // Byte 12 has two meanings: the priority in version 0, and a flag byte later, when the
    // priority is in byte 11. With byte 11 = 2 and byte 12 = 1, version 0 prints medium priority,
    // while later versions print ", Not Hurryable" and high priority.
    if (Bit(in.Byte(12), 0) && versioned)
        out += ", Not Hurryable";
    AppendPriority(out, versioned ? in.Byte(11) : in.Byte(12));
}

void AnimateStop(const Instruction& in, std::string& out)
{
    // Only mode 0 stops one named animation, so the index, list and parameter flag are read in
    // that case alone.
    switch (in.Byte(7)) {
    case 0: AppendAnimation(in, out, "anim id %d", in.Byte(6)); break;
    case 1: out += "All Overlay animations running"; break;
    case 2: out += "All Full Body Animations running"; break;
    case 3: out += "All Animations running"; break;
    default: out += "Carry Pose"; break;
    }
    out += " affecting " + in.OperandAt(3, 4);
    AppendSetFlags(out, in.Byte(2), {{0, ", Flipped"}, {1, ", blended Out"}, {5, ", short blended Out"},
                                     {3, ", Flip Flag in Temp 3"}, {6, ", Stopping normal AND flipped anims"}});
    out += ", Priority ";
    // Here 0 means any priority, which shifts the scale by one: 1 is low, where AppendPriority
    // would print medium. Values from 3 up all read as high.
    switch (in.Byte(8)) {
    case 0: out += "Any"; break;
    case 1: out += "Low"; break;
    case 2: out += "Medium"; break;
    default: out += "High"; break;
    }
}

// Describes the material first and the mesh second. Each may come from the object itself or from
// the one named by the operand at bytes 8 and 9, and separate flags decide, so the two can differ.
void ChangeMaterial(const Instruction& in, std::string& out)
{
    const BhavInstructionContext& c = in.Context();
    const std::uint16_t material = in.Word(0), mesh = in.Word(3);
    const std::uint8_t flags = in.Byte(2), more = in.Byte(13);
    // Prepared once because both material branches use it when bit 4 of the flags says the index
    // is in a temp.
    const char* fromTemp = Bit(more, 0) ? ", using Moving Texture Name index from temp 0" : ", using material index from temp 0";
    // A snapshot material overrides the other sources, so the material index is ignored; the mesh
    // part is still described.
    if (Bit(more, 1)) {
        out += "using snap shot generated material";
    } else if (Bit(flags, 3)) {
        // For another object only the index is printed, whereas the object's own material is
        // looked up by name in set 0x88.
        out += "found in obj in " + in.OperandAt(8, 9);
        if (Bit(flags, 4))
            out += fromTemp;
        else
            out += CUtil::FormatText(Bit(more, 0) ? ", using Moving Texture Name index %d" : ", using material index %d",
                                     material);
    } else {
        out += "found in me, to: ";
        if (Bit(flags, 4))
            out += fromTemp;
        else
            AppendScopedString(out, c, ScopeOf(flags, 1, 2), 0x88, material);
    }
    // The order matters: another object's mesh comes first, then an index from a temp, then the
    // whole model, and only the last case looks up a name in set 0x87.
    if (Bit(flags, 0)) {
        out += ", mesh found in obj in" + in.OperandAt(8, 9);
        out += Bit(flags, 5) ? std::string(", using mesh group index from temp 1")
                             : CUtil::FormatText(", using mesh group index %d", mesh);
    } else if (Bit(flags, 5)) {
        out += ", using mesh group index from temp 1";
    } else if (Bit(in.Byte(4), 7)) {
        // Byte 4 is part of the mesh word read from byte 3, so this bit must be tested before that
        // word is used as a string index.
        out += ", over all model";
    } else {
        out += ", On Mesh Group: ";
        AppendScopedString(out, c, ScopeOf(flags, 6, 7), 0x87, mesh);
    }
    out += ", affecting ID in " + in.OperandAt(5, 6);
}

// Describes the target and how it is reached, then the two turn speeds and the remaining flags.
// The speed bytes and the flag that governs turning away depend on the node version.
void LookAt(const Instruction& in, std::string& out)
{
    const bool versioned = in.Context().nodeVersion != 0;
    const std::uint8_t flags = in.Byte(0), more = in.Byte(15), slot = in.Byte(8);
    // Stopping skips only the event tree, target and related flags; the turn speeds and the last
    // notes are appended in either case.
    if (Bit(flags, 0)) {
        out += "STOP";
    } else {
        AppendEventTree(in, out, in.Word(9), in.Byte(11), false);
        out += Bit(flags, 7) ? std::string(", Targeting Camera ") : ", Targeting ID in " + in.OperandAt(1, 2);
        out += " using ";
        switch (in.Byte(14)) {
        case 0: out += "default 3/4 height"; break;
        case 1: out += CUtil::FormatText("targeting slot number %d", slot); break;
        case 2: out += CUtil::FormatText("routing slot number %d", slot); break;
        // Every value other than 0 to 2 is taken as a containment slot.
        default: out += CUtil::FormatText(" containment slot number %d", slot); break;
        }
        AppendSetFlags(out, flags, {{2, ", including Spine"}, {4, ", using duration in temp 0"}, {1, ", no early exit"}});
    }
    const std::uint8_t towards = in.Byte(4);
    if (Bit(flags, 3))
        out += ", using turnTowardsSpeed in temp 1";
    else
        out += CUtil::FormatText(", turn towards speed of %d degrees per second", versioned ? towards * 2 : towards);
    // Version 0 has one flag for both directions, so bit 3 also puts the turn-away speed in temp
    // 1. Later versions use bit 1 of byte 15 for it, and bit 3 then affects turning towards only.
    if ((Bit(more, 1) && versioned) || (Bit(flags, 3) && !versioned))
        out += ", using turnAwaySpeed in temp 1";
    else if (Bit(more, 0))
        out += ", using turnAwaySpeed in temp 2";
    else
        out += CUtil::FormatText(", turn away speed of %d degrees per second", versioned ? in.Byte(5) * 2 : towards);
    AppendSetFlags(out, flags, {{5, ", ignoring Room"}, {6, ", ignoring Frustrum"}});
    AppendSetFlags(out, more, {{2, ", Not Hurryable"}});
}

void ChangeLight(const Instruction& in, std::string& out)
{
    const std::uint8_t flags = in.Byte(1), light = in.Byte(8);
    out += "on object in " + in.OperandAt(2, 3);
    // 0xFF stands for all lights and must be caught before the look-up; any other value is an
    // index into string set 0x8E.
    if (light == 0xFF) {
        out += ", Targeting all lights on Object";
    } else {
        out += ", Targeting light ";
        AppendString(out, in.Context(), StringScope::Private, 0x8E, light, CUtil::FormatText("[STR# 0x8E:0x%X]", light));
    }
    // Bits 0 and 1 independently replace the stored duration and intensity with temps, so one can
    // be fixed while the other is supplied at run time.
    out += Bit(flags, 0) ? std::string(", Fade duration in Temp 1,")
                         : CUtil::FormatText(", Fading over a duration of %d ticks,", in.Word(5));
    out += Bit(flags, 1) ? std::string(" Intensity in Temp 0") : CUtil::FormatText(" Intensity of %d percent", in.Byte(7));
}

} // namespace

// A function added above is not used for a primitive until it is assigned to that primitive's row
// here.
void AddPrimitives69To6F(PrimitiveTable& rows)
{
    rows[0x69] = AnimateObject;
    rows[0x6A] = AnimateSim;
    rows[0x6B] = AnimateOverlay;
    rows[0x6C] = AnimateStop;
    rows[0x6D] = ChangeMaterial;
    rows[0x6E] = LookAt;
    rows[0x6F] = ChangeLight;
}

} // namespace bhavtext
