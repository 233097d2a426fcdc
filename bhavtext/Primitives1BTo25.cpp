// The own texts of primitives 0x1B Go To Relative Position, 0x1C Run Tree by Name, 0x1D Set
// Motive Change, 0x1E Gosub Found Action, 0x1F Set to Next, 0x20 Test Object Type, 0x21 Find 5
// Worst Motives, 0x22 UI Effect, 0x23 Camera Control, 0x24 Dialog and 0x25 Test Sim
// Interacting With. Several name strings of STR# resources of the global, semi-global or own
// group.
#include "bhavtext/DataOperand.h"
#include "bhavtext/PrimitiveStrings.h"
#include "bhavtext/PrimitiveTables.h"
#include "bhavtext/PrimitiveTexts.h"
#include "bhavtext/ResourceLookups.h"
#include "core/util/CUtilFormat.h"

namespace bhavtext {
namespace {

// Turns the raw bytes of one instruction into readable text, with one function per primitive that
// appends to the caller's string. The functions share no mutable state: each one decodes its own
// bytes, then picks words from literals, name tables or string resources, and prints a range error
// in place of a name when a table index is too large. Flag bits often decide which bytes count at
// all, and several fields are read differently when the node version is 0. The function at the end
// enters them in the primitive table, through which they are reached.
constexpr std::uint8_t kTemp = 0x08, kMyMotive = 0x0E;
// TestObjectType words this one GUID as a phrase instead of printing it in hex with a looked-up
// name.
constexpr std::uint32_t kTemporaryTokenGuid = 0x4C7CAB2B;

void GoToRelativePosition(const Instruction& in, std::string& out)
{
    // The bytes hold the table index minus 2: 0xFE is row 0.
    const auto location = static_cast<std::uint8_t>(in.Byte(2) + 2);
    // The cast back to eight bits does the wrapping: 0xFF + 2 becomes 1 and 0 becomes row 2.
    // Without it 0xFE would give 256 and miss row 0.
    const auto direction = static_cast<std::uint8_t>(in.Byte(3) + 2);
    if (location < RelativeLocationNames.rows.size())
        out += CUtil::FormatText("Location = %s", RelativeLocationNames.rows[location]);
    else
        out += RangeErrorText(RelativeLocationNames.title, location, in.Context());
    if (direction < RelativeDirectionNames.rows.size())
        out += CUtil::FormatText(", Direction = %s", RelativeDirectionNames.rows[direction]);
    else
        out += RangeErrorText(RelativeDirectionNames.title, direction, in.Context());
    AppendSetFlags(out, in.Byte(6), {{1, ", no failure trees "}, {2, ", allow different altitudes "}});
}

// Picks the string set that holds the tree's name, then appends the fallback limits, the
// parameters and the stack to run in. Flag bit 0 (global) wins over bit 1 (semi-global), and with
// neither set the instruction's own group is read.
void RunTreeByName(const Instruction& in, std::string& out)
{
    const BhavInstructionContext& c = in.Context();
    const std::uint8_t flags = in.Byte(2);
    // The stored number counts from 1, so 1 reads string 0. A stored 0 wraps to 0xFF and is looked
    // up as that index.
    const auto index = static_cast<std::uint8_t>(in.Byte(4) - 1);
    if (Bit(flags, 0)) {
        out += CUtil::FormatText("[Global STR# 0x12F:0x%X] ", index) + GlobalRunTreeName(index);
    } else if (Bit(flags, 1)) {
        out += CUtil::FormatText("[SemiGlobal STR# 0x12F:0x%X] ", index);
        LookupStringSetText(out, c.packagePath, c.semiGlobalGroup, 0x12F, index);
    } else {
        out += CUtil::FormatText("[Private STR# 0x12F:0x%X] ", index);
        LookupStringSetText(out, c.packagePath, c.group, 0x12F, index);
    }
    AppendSetFlags(out, flags, {{3, ", ignore semiglobal trees"}, {2, ", ignore global trees"}});
    // Bit 5 hides bit 4: when the current tree's parameters are passed on, the three operands in
    // bytes 6 to 13 are not shown.
    if (Bit(flags, 5))
        out += ", Passing in params from the current tree";
    else if (Bit(flags, 4))
        out += ", Passing in params where param 0 = " + in.OperandAt(6, 7) +
               ", param 1 = " + in.OperandAt(9, 10) + ", param 2 = " + in.OperandAt(12, 13);
    // Values above 2 add no text, so the line then ends without naming a stack.
    switch (in.Byte(5)) {
    case 0: out += ", run in my stack"; break;
    case 1: out += ", run in Stack Object's stack"; break;
    case 2: out += ", push onto my stack"; break;
    default: break;
    }
}

void SetMotiveChange(const Instruction& in, std::string& out)
{
    const std::uint8_t flags = in.Byte(3);
    // Clearing leaves no use for the motive, rate and limit operands, so they are left out. The
    // auto-clear note below is independent of this choice: flags 3 gives both texts.
    if (Bit(flags, 0))
        out += "clear all";
    else
        out += in.Operand(kMyMotive, in.Byte(2)) + " += " + in.OperandAt(0, 4) + " per hour, stop at " +
               in.OperandAt(1, 6);
    AppendSetFlags(out, flags, {{1, ", Auto Clearing the Person Data Motive Decay value"}});
}

void GosubFoundAction(const Instruction& in, std::string& out)
{
    out += LabelOrRangeError(GosubActionNames, in.Byte(0), in.Context());
}

void SetToNext(const Instruction& in, std::string& out)
{
    const std::uint32_t guid = in.Dword(0);
    // Byte 4 carries two things: the low seven bits choose the kind of search and bit 7 is a
    // separate flag for the destination. For example, 0x84 is kind 4 with the flag set, so the
    // mask must come before any comparison or table look-up.
    const std::uint8_t kindByte = in.Byte(4), kind = kindByte & 0x7F;
    const std::uint8_t destinationOwner = in.Byte(5), destination = in.Byte(7), options = in.Byte(8);
    // Node version 0 makes no use of the options in byte 8, so the "where" clause and the
    // disabled-objects note below both depend on this.
    const bool versioned = in.Context().nodeVersion != 0;
    // The Stack Object ID destination is shown only when it names a value and bit 7 asks for it.
    if (destinationOwner != 0x0A || (destination != 0 && Bit(kindByte, 7)))
        out += in.Operand(destinationOwner, destination) + " := next ";
    out += LabelOrRangeError(NextObjectNames, kind, in.Context());
    // Only kinds 4 and 7 print the GUID held in the first four bytes; for other kinds it is
    // ignored even if it is not zero.
    if (kind == 4 || kind == 7)
        out += CUtil::FormatText(" GUID 0x%08X", guid) + FormatObjectGuidName(guid);
    // These two kinds take their extra number from byte 6, which the others leave unprinted.
    if (kind == 9 || kind == 0x22)
        out += CUtil::FormatText(" 0x%X", in.Byte(6));
    if (Bit(options, 1) && versioned)
        out += CUtil::FormatText(", where %s := %d", LabelOrRangeError(ObjectDataNames, in.Word(9), in.Context()),
                                 in.Word(11));
    if (Bit(options, 0) && versioned)
        out += ", [including disabled objects]";
}

// Builds a comparison in which the left side is an operand, or Temp 0/1 when bit 2 is set, and the
// right side is the stored GUID. Bits 0 and 1 qualify the operand, so they are reported only when
// bit 2 is clear.
void TestObjectType(const Instruction& in, std::string& out)
{
    const std::uint32_t guid = in.Dword(0);
    const std::uint8_t flags = in.Byte(7);
    if (Bit(flags, 2))
        out += "Return GUID selected in Temp0/1 ";
    else
        out += "type of " + in.OperandAt(6, 4);
    if (guid == kTemporaryTokenGuid)
        out += "the GUID of the temporary inventory token";
    else
        out += CUtil::FormatText(" == GUID 0x%08X", guid) + FormatObjectGuidName(guid);
    if (!Bit(flags, 2))
        AppendSetFlags(out, flags, {{0, " Checking against original, not current GUID"},
                                    {1, ", incoming ID is a neighbor ID"}});
}

// Two separate words select the owner and the motive type. Each is checked against its own table
// before indexing, so one bad value still leaves the other readable.
void FindFiveWorstMotives(const Instruction& in, std::string& out)
{
    const std::uint16_t owner = in.Word(4), type = in.Word(6);
    if (owner < ShortOwnerNames.rows.size())
        out += CUtil::FormatText("%s lowest ", ShortOwnerNames.rows[owner]);
    else
        out += RangeErrorText(ShortOwnerNames.title, owner, in.Context());
    if (type < MotiveTypeNames.rows.size())
        out += CUtil::FormatText("%s into temps 0-4", MotiveTypeNames.rows[type]);
    else
        out += RangeErrorText(MotiveTypeNames.title, type, in.Context());
}

// The action in byte 0 decides which of the later fields are meaningful, so the text is built from
// tests on its number. Control and window names both come from string set 0x96, each with its own
// pair of scope bits in byte 5.
void UiEffect(const Instruction& in, std::string& out)
{
    const BhavInstructionContext& c = in.Context();
    const std::uint8_t action = in.Byte(0), flags = in.Byte(5);
    static constexpr const char* kActions[11] = {
        "Press Control ", "Disable Control ", "Enable Control ", "Play Effect on Control ",
        "Set Event tree on Control ", "Reset State on All Controls ", "Disable All Controls ",
        "Reset event trees on All Controls ", "Set Event Tree on TNS node ", "Set Control Visible ",
        "Set Control Hidden "};
    if (action < 11)
        out += kActions[action];
    // Actions 5 to 7 concern all controls and 8 concerns a TNS node, so none of these four names a
    // single control.
    if (action < 5 || action > 8)
        AppendScopedString(out, c, ScopeOf(flags, 2, 3), 0x96, in.Word(3));
    if (action != 8) {
        out += " in window ";
        AppendScopedString(out, c, ScopeOf(flags, 0, 1), 0x96, in.Word(1));
    }
    // For this action word 6 is a plain on/off switch, and nothing further applies, hence the
    // early return.
    if (action == 3) {
        out += in.Word(6) != 0 ? " Starting Effect " : " Stopping Effect ";
        return;
    }
    // Only these two actions attach an event tree, and a tree number of 0 means none.
    if (action == 4 || action == 8) {
        const std::uint16_t tree = in.Word(8);
        if (tree == 0) {
            out += " No Event Tree";
        } else {
            const std::uint8_t scope = in.Byte(10);
            out += scope == 0 ? " Using Private Event Tree: "
                   : scope == 1 ? " Using SemiGlobal Event Tree: "
                                : " Using Global Event Tree: ";
            std::string target;
            // The scope byte affects only the wording above. The label is found from the tree
            // number and both groups.
            DescribeTreeCallTarget(c.packagePath, tree, c.group, c.semiGlobalGroup, target);
            out += CUtil::FormatText("0x%X (", tree) + target + ")";
        }
    }
    if (action == 8)
        out += ", Getting TNS ID from " + in.OperandAt(13, 11);
}

void CameraControl(const Instruction& in, std::string& out)
{
    const std::uint8_t flags = in.Byte(4);
    // With bit 0 clear the remaining fields have no effect on the text.
    if (!Bit(flags, 0)) {
        out += "un-show stack obj";
        return;
    }
    out += "show stack obj";
    switch (in.Byte(3)) {
    case 1: out += ", far"; break;
    case 2: out += ", mid"; break;
    case 3: out += ", near"; break;
    default: break;
    }
    // This follows the distance word, giving for example "show stack obj, mid zoom"; a distance
    // outside 1 to 3 leaves plain " zoom".
    out += " zoom";
    // The sense is inverted: a set bit 6 suppresses the slow-down note.
    if (!Bit(flags, 6))
        out += ", slow down";
    AppendSetFlags(out, flags, {{3, ", center"}});
    if (Bit(flags, 5))
        out += ", using timeout in temp 0";
    else
        out += ", using timeout of " + CUtil::FormatText("%d", in.Word(0));
}

// Dialog string number n (1-based) of the source the flags name.
void AppendDialogString(const Instruction& in, std::string& out, std::uint32_t number)
{
    const BhavInstructionContext& c = in.Context();
    const std::uint8_t source = in.Byte(8);
    const std::uint32_t index = number - 1; // string n is index n - 1; 0 wraps to 0xFFFFFFFF
    // Bit 0 wins over bit 6, and private strings are the default. The other bits of this byte
    // belong to Dialog, which uses them to mark texts indexed through temp 0.
    if (Bit(source, 0)) {
        AppendScopedString(out, c, StringScope::SemiGlobal, 0x12D, index);
    } else if (Bit(source, 6)) {
        // A number of 0 has wrapped to the largest index and fails this test too, so it yields the
        // range error instead of a table read.
        if (index < kGlobalDialogStringRows)
            out += GlobalDialogString(index);
        else
            out += RangeErrorText("Global Dialog Primitives", index, c);
    } else {
        AppendScopedString(out, c, StringScope::Private, 0x12D, index);
    }
}

// Builds the text in order: dialog type, message, then either the notification settings or the
// buttons and title, then icon and waiting behaviour. Some types return early because the later
// fields are not described for them.
void Dialog(const Instruction& in, std::string& out)
{
    const bool versioned = in.Context().nodeVersion != 0;
    const std::uint8_t icon = in.Byte(1), yes = in.Byte(3), no = in.Byte(4), type = in.Byte(5), title = in.Byte(6);
    const std::uint8_t options = in.Byte(7), source = in.Byte(8), style = in.Byte(12);
    // Later versions hold a 16-bit message number at byte 13, which frees byte 2 to be the high
    // part of the cancel number. With byte 0 = 5 and byte 2 = 1, version 0 reads message 1 and
    // cancel 5, while later versions read cancel 261.
    const std::uint32_t message = versioned ? in.Word(13) : in.Byte(2);
    const std::uint32_t cancel = versioned ? in.Byte(0) + 256u * in.Byte(2) : in.Byte(0);
    // Bits 4 to 6 give the temp and bits 1 to 3 the icon type: options 0x36 means temp 3 and icon
    // type 3. Bits 0 and 7 are left for the two flags at the end.
    const unsigned temp = (options >> 4) & 7, iconType = (options >> 1) & 7;

    // An unknown type prints the range error but does not stop; message, buttons and icon still
    // follow.
    if (type >= DialogPrimitiveNames.rows.size()) {
        out += RangeErrorText(DialogPrimitiveNames.title, type, in.Context());
    } else if (type == 2) {
        out += in.Operand(kTemp, static_cast<std::uint16_t>(temp)) + " := yes-no-cancel tri choice: ";
    } else {
        out += CUtil::FormatText("%s: ", DialogPrimitiveNames.rows[type]);
        switch (type) {
        case 0x09:
            out += CUtil::FormatText(", Getting Text Notification ID from temp %d", temp);
            if (style == 0)
                out += ", TNS Sim Type";
            else if (style == 1)
                out += ", TNS System Type";
            return;
        case 0x0E:
            out += CUtil::FormatText("passing through data starting with local var %d", in.Byte(11));
            return;
        case 0x0B: case 0x0C: case 0x0D: case 0x10: case 0x11: case 0x12: case 0x14:
            return;
        default:
            break;
        }
    }

    if (Bit(source, 1)) {
        out += ", expecting message Index in temp 0";
    } else {
        out += ", Message: ";
        AppendDialogString(in, out, message);
    }

    if (type == 0x08 || type == 0x0A) {
        static constexpr const char* kStyles[5] = {", TNS Sim Type", ", TNS System Type", ", TNS System Dialog Type",
                                                   ", TNS Birthday Type",
                                                   ", TNS Sim (about Object ID in Temp 1) Type"};
        if (style < 5)
            out += kStyles[style];
        // The stored priority counts from 0 and is shown from 1, so a stored 0 reads as priority
        // 1.
        out += CUtil::FormatText(", priority %d", in.Byte(9) + 1);
        out += CUtil::FormatText(", timeout %d", in.Byte(10));
        out += CUtil::FormatText(type == 0x0A ? ", getting Text ID in temp %d" : ", putting Text ID in temp %d", temp);
    } else {
        // Each button and the title, shown when its source is set: a temp, or a string number.
        auto part = [&](unsigned bit, const char* expecting, std::uint32_t number, const char* label) {
            // The temp flag takes precedence over a stored number. With no flag and a number of 0
            // the part is left out, which also keeps 0 away from the 1-based look-up.
            if (Bit(source, bit)) {
                out += expecting;
            } else if (number != 0) {
                out += label;
                AppendDialogString(in, out, number);
            }
        };
        part(2, ", expecting Yes button Index in temp 0", yes, ", Yes: ");
        part(3, ", expecting No button Index in temp 0", no, ", No: ");
        part(4, ", expecting Title Index in temp 0", title, ", Title: ");
        part(5, ", expecting Cancel Index in temp 0", cancel, ", Cancel: ");
    }

    // Two particular message numbers, and icon type 1, leave the icon out altogether.
    if (message != 0x16 && message != 0x19 && iconType != 1) {
        out += ", icon: ";
        // The icon byte changes meaning with the type: type 3 adds it to a base, so 2 prints
        // 0x138A, and type 4 uses it as a 1-based dialog string number. The remaining types print
        // a row name, and as the type can reach 7 the table needs eight rows.
        if (iconType == 3)
            out += CUtil::FormatText("BMP = 0x%X", icon + 0x1388);
        else if (iconType == 4)
            AppendDialogString(in, out, icon);
        else
            out += DialogIconTypeNames.rows[iconType];
    }
    // Both closing flags are inverted: a set bit prints "False".
    out += Bit(options, 0) ? ", wait for user: False " : ", wait for user: True ";
    out += Bit(options, 7) ? ", block simulation: False " : ", block simulation: True ";
}

// The text is fixed, so the instruction parameter is left unnamed.
void TestSimInteractingWith(const Instruction&, std::string& out)
{
    out += "me with stack obj.";
}

} // namespace

// The index is the primitive number, so it must match the function assigned to it; the order of
// the assignments does not matter.
void AddPrimitives1BTo25(PrimitiveTable& rows)
{
    rows[0x1B] = GoToRelativePosition;
    rows[0x1C] = RunTreeByName;
    rows[0x1D] = SetMotiveChange;
    rows[0x1E] = GosubFoundAction;
    rows[0x1F] = SetToNext;
    rows[0x20] = TestObjectType;
    rows[0x21] = FindFiveWorstMotives;
    rows[0x22] = UiEffect;
    rows[0x23] = CameraControl;
    rows[0x24] = Dialog;
    rows[0x25] = TestSimInteractingWith;
}

} // namespace bhavtext
