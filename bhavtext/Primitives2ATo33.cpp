// The own texts of primitives 0x2A Create New Object Instance, 0x2D Go To Routing Slot, 0x2E
// Snap, 0x30 Stop ALL Sounds, 0x32 Add/Change the Action String and 0x33 Manage Inventory.
// 0x2B, 0x2C, 0x2F and 0x31 have none.
#include "bhavtext/DataOperand.h"
#include "bhavtext/PrimitiveStrings.h"
#include "bhavtext/PrimitiveTables.h"
#include "bhavtext/PrimitiveTexts.h"
#include "bhavtext/ResourceLookups.h"
#include "core/util/CUtilFormat.h"

namespace bhavtext {
namespace {

// Describes instructions that create, move and snap objects, stop sounds, change action strings
// and handle inventories, by appending text decoded from their bytes. Most functions first settle
// where a value comes from (a temp, an operand or a stored number) and then append the optional
// flag notes. Inventory text takes the longest path: the flag byte is first brought to one layout
// for all node versions, and one of its bits then selects between two separate sets of operation
// numbers. The two constants here are owner codes handed to the operand formatter.
constexpr std::uint8_t kParam = 0x09, kLocal = 0x19;

// "GUID 0x%08X" (in the given form) and the object's name when the dictionary knows it.
std::string GuidText(const char* format, std::uint32_t guid)
{
    // The format must consume exactly one 32-bit value, since the GUID is the only argument
    // passed.
    return CUtil::FormatText(format, guid) + FormatObjectGuidName(guid);
}

// Names the source of the new object, then its place, then what is passed to its main tree and the
// remaining flags. The stored GUID matters only when no flag names another source.
void CreateNewObjectInstance(const Instruction& in, std::string& out)
{
    const std::uint32_t guid = in.Dword(0);
    const std::uint8_t place = in.Byte(4), flags = in.Byte(5), more = in.Byte(10);
    // The order is a precedence: bit 2, then 6, then 7, and only then the stored GUID. Flags 0x44
    // therefore print the neighbor text and not the token text.
    if (Bit(flags, 2))
        out += "neighbor in stack obj";
    else if (Bit(flags, 6))
        out += "from GUID in temp Inventory Token";
    else if (Bit(flags, 7))
        out += "from GUID in temp0/1";
    else if (guid == 0)
        out += "GUID 0";
    else
        out += GuidText("GUID 0x%08X", guid);
    out += ", place ";
    // Places 4 and 10 are worded here because they include the slot number from byte 9; the other
    // places take their wording from the table.
    if (place == 4)
        out += CUtil::FormatText("in stack objs slot %d", in.Byte(9));
    else if (place == 10)
        out += CUtil::FormatText("in obj in temp 0's slot %d", in.Byte(9));
    else
        out += LabelOrRangeError(ObjectPlaceNames, place, in.Context());
    // Appended piece by piece: a literal joined by operator+ makes GCC 12 warn falsely of an
    // unbounded copy when it optimises.
    if (place == 8 || place == 9) {
        out += ' ';
        out += in.Operand(kLocal, in.Byte(6));
    }
    // The two ways of passing data exclude each other in the text, and bit 1 wins when both are
    // set.
    if (Bit(flags, 1))
        out += ", pass object ids to main";
    else if (Bit(flags, 4))
        out += ", pass temp 0 to main";
    AppendSetFlags(out, flags, {{0, ", do not duplicate"}, {3, ", fail if tile is non-empty"}});
    AppendSetFlags(out, more, {{0, ", Moving in a new Sim"}, {1, ", copying design mode materials from object in temp5"}});
}

void GoToRoutingSlot(const Instruction& in, std::string& out)
{
    const std::uint16_t slot = in.Word(0), kind = in.Word(2);
    const std::uint8_t flags = in.Byte(4);
    switch (kind) {
    case 0: out += "in " + in.Operand(kParam, slot); break;
    // Bit 1 matters only for this kind, where it replaces the stored slot with the one in Temp 0.
    case 1: out += Bit(flags, 1) ? std::string("From Slot index in Temp 0") : CUtil::FormatText("0x%X", slot); break;
    case 2: out += CUtil::FormatText("global 0x%X", slot); break;
    case 3: out += "in " + in.Operand(kLocal, slot); break;
    default: out += CUtil::FormatText("??? 0x%X", slot); break;
    }
    AppendSetFlags(out, flags, {{0, ", no failure trees"}, {2, ", ignoring dest obj footprint"},
                                {3, ", allow different altitudes"}});
}

void Snap(const Instruction& in, std::string& out)
{
    const std::uint16_t mode = in.Word(2);
    const std::uint8_t flags = in.Byte(4);
    out += LabelOrRangeError(SnapModeNames, mode, in.Context());
    // Only these three modes take a slot, so word 0 is ignored for the others.
    if (mode == 0 || mode == 3 || mode == 4)
        out += Bit(flags, 3) ? std::string(" to slot in temp 0") : CUtil::FormatText(" 0x%X", in.Word(0));
    // The whole word must equal 1; any other nonzero value adds nothing.
    if (in.Word(8) == 1)
        out += ", from slot in temp 1";
    AppendSetFlags(out, flags, {{1, ", ask person to move"}, {4, ", TEST ONLY"}});
}

void StopAllSounds(const Instruction& in, std::string& out)
{
    out += in.Word(0) == 0 ? "of Me" : "of Stack Object";
}

// Byte 9 splits the primitive into two modes: 0 describes a string change and returns, and any
// other value describes an icon change. The same flag byte serves both, with bits 2 to 4 read in
// the first mode and bits 5 to 7 in the second.
void ActionString(const Instruction& in, std::string& out)
{
    const BhavInstructionContext& c = in.Context();
    const std::uint8_t flags = in.Byte(2);
    if (in.Byte(9) == 0) {
        out += "Interaction String Mode, ";
        if (Bit(in.Byte(3), 0) && c.nodeVersion != 0)
            out += "Disabled, ";
        // When the index sits in a temp there is no stored number to look up, so only the string
        // source is named.
        if (Bit(flags, 4)) {
            out += "Getting index from temp 0";
            out += Bit(flags, 2)   ? ", getting string from globals"
                   : Bit(flags, 3) ? ", getting string from semiglobals"
                                   : ", getting string from privates";
            return;
        }
        // The stored number counts from 1: 1 gives index 0, and 0 wraps to 0xFF.
        const auto index = static_cast<std::uint8_t>(in.Byte(4) - 1);
        // Global strings come from a name table, which reports an index out of range, while the
        // other two scopes read string set 0x12E. Bit 2 wins over bit 3.
        if (Bit(flags, 2))
            out += LabelOrRangeError(ActionStringNames, index, c);
        else
            AppendScopedString(out, c, Bit(flags, 3) ? StringScope::SemiGlobal : StringScope::Private, 0x12E, index);
        return;
    }
    out += "Interaction Icon Change Mode";
    const std::uint32_t guid = in.Dword(5);
    if (Bit(flags, 5)) {
        out += ", Using external guid for Thumbnail Outfit from ";
        // Bit 6 takes the GUID from temps, so the stored one is looked at only when that bit is
        // clear. A stored 0 is written plainly, without a name look-up.
        out += Bit(flags, 6) ? std::string("GUID in temp2/3") : guid == 0 ? std::string("GUID 0") : GuidText("GUID 0x%08X", guid);
    } else {
        out += ", Using object ID in " + in.OperandAt(11, 12);
    }
    if (Bit(flags, 7))
        out += ", Getting icon index into model table from temp 1";
    else
        out += CUtil::FormatText(", Using index of %d", in.Byte(10));
}

// The inventory flags: as stored from node version 1 on; version 0 stored bits 3-6 one place
// lower, and had no bit 6.
std::uint8_t InventoryFlags(std::uint8_t stored, std::uint8_t nodeVersion)
{
    // From here on callers can treat all versions alike, so any new test of an inventory flag
    // should use the converted byte and not byte 0 itself.
    if (nodeVersion != 0)
        return stored;
    // Bits 2 to 5 move up one place while bits 0, 1 and 7 stay. For example, 0x95 splits into
    // 0x14, shifted to 0x28, and 0x81, giving 0xA9. Bit 2 of the result is always 0, so version 0
    // can only yield inventory kinds 0 to 3.
    return static_cast<std::uint8_t>(((stored & 0x3Cu) << 1) | (stored & 0x83u));
}

// Words the operations of a counted inventory. Both operand texts are built up front, whether or
// not the operation uses them, and a number above 10 adds nothing.
void CountedOperation(const Instruction& in, std::uint8_t op, std::string& out)
{
    const std::string index = in.OperandAt(10, 11);
    const std::string count = in.OperandAt(13, 14);
    switch (op) {
    case 0: out += "Add token. Pull count from " + count; break;
    case 1: out += "Add to token at index from " + index + ". Pull count from " + count; break;
    case 2: out += "Remove token. Pull count from " + count; break;
    case 3: out += "Remove to token at index from" + index + ". Pull count from " + count; break;
    case 4: out += "Remove all tokens."; break;
    case 5: out += "Remove all tokens from token at index from" + index + "."; break;
    case 6: out += "Find the token. Put count into " + count + "."; break;
    case 7: out += "Read token into My Temp Token."; break;
    case 8: out += "Read token at index from " + index + " into My Temp Token."; break;
    case 9: out += "Set To Next token. Starting at index from " + index; break;
    case 10: out += "Store the count of the tokens in this inventory into " + count + "."; break;
    default: break;
    }
}

// Words the operations of a singular inventory, whose numbers differ in meaning from the counted
// ones: 4 pushes a property here but removes all tokens there. Numbers 8, 11 and those above 17
// add nothing.
void SingularOperation(const Instruction& in, std::uint8_t op, std::uint8_t flags, std::string& out)
{
    const std::string index = in.OperandAt(10, 11);
    const std::string value = in.OperandAt(13, 14);
    const char* reversed = Bit(flags, 7) ? ", Reversed." : ".";
    // Only operations 12 and 13 use this phrase; both bits are always spelled out, so clear bits
    // read "hidden non-memory ".
    const std::string kinds = std::string(Bit(flags, 4) ? "visible " : "hidden ") + (Bit(flags, 5) ? "memory " : "non-memory ");
    switch (op) {
    case 0: out += "Add token."; break;
    case 1: out += "Remove token at index from " + index + "."; break;
    case 2: out += "Remove at tokens."; break;
    case 3: out += "Set To Next token. Starting at index from " + index + reversed; break;
    case 4: out += "Push property on token at index from " + index + ". Get property value from " + value; break;
    case 5: out += "Pop property off token at index from " + index + ". Put property value into " + value + "."; break;
    case 6: out += "Read token into My Temp Token at index from " + index + "."; break;
    case 7:
        out += "Get property from token in My Temp Token at index from " + index + ". Put property value into " + value + ".";
        break;
    case 9: out += "Save My Temp Token back to the location it was loaded from."; break;
    case 10: out += "Store the count of the tokens in this inventory into " + value + "."; break;
    case 12: out += "Set To Next " + kinds + "token. Starting at index from " + index + reversed; break;
    case 13: out += "Store the count of the " + kinds + "tokens in this inventory into " + value + "."; break;
    case 14:
        out += "Token Index " + in.OperandAt(6, 7) + ", Property " + index + " Assign to: " + value;
        break;
    case 15:
        out += value + " Assign to: Token Index " + in.OperandAt(6, 7) + ", Property " + index;
        break;
    case 16: out += "Add Token And Instance Info of Stack Object."; break;
    case 17: out += "Create Object from Token at Index."; break;
    default: break;
    }
}

// Writes the inventory, its owner, the category and the GUID, then leaves the operation to one of
// the two functions above. In version 1, a flag byte of 0x0A is kind 2 with bit 3 set and starts
// "Access the Family Counted Inventory".
void ManageInventory(const Instruction& in, std::string& out)
{
    const std::uint8_t flags = InventoryFlags(in.Byte(0), in.Context().nodeVersion);
    const std::uint8_t op = in.Byte(4), kind = flags & 7;
    const bool counted = Bit(flags, 3);
    static constexpr const char* kKinds[5] = {"Global ", "Lot ", "Family ", "Neighbor ", "Game-Wide "};
    out += "Access the ";
    // Three bits allow kinds up to 7, but only five have a name; 5 to 7 print none and still show
    // the ID.
    if (kind < 5)
        out += kKinds[kind];
    out += counted ? "Counted Inventory" : "Singular Inventory";
    // Kind 0 is the global inventory, which is shown without an owner ID.
    if (kind != 0)
        out += " from ID " + in.OperandAt(1, 2);
    out += CUtil::FormatText(". with category %d", in.Byte(9));
    const std::uint32_t guid = in.Dword(5);
    // Operations 14 and 15 keep their token index operand at bytes 6 and 7, inside the four bytes
    // read as the GUID. Printing a GUID for them would show operand data as an object.
    if (op == 14 || op == 15)
        out += ". ";
    else if (guid == 0)
        out += " of GUID from Stack Object. ";
    else
        out += GuidText(" GUID 0x%08X", guid) + ". ";
    if (counted)
        CountedOperation(in, op, out);
    else
        SingularOperation(in, op, flags, out);
}

} // namespace

// Fills only the rows of primitives described here and leaves the other rows of the table as they
// were.
void AddPrimitives2ATo33(PrimitiveTable& rows)
{
    rows[0x2A] = CreateNewObjectInstance;
    rows[0x2D] = GoToRoutingSlot;
    rows[0x2E] = Snap;
    rows[0x30] = StopAllSounds;
    rows[0x32] = ActionString;
    rows[0x33] = ManageInventory;
}

} // namespace bhavtext
