// The own texts of primitives 0x00 Sleep, 0x01 Generic Sims Call, 0x02 Expression, 0x03 Find
// Best Interaction, 0x07 Refresh, 0x08 Random Number, 0x0B Get Distance To and 0x0C Get
// Direction To. 0x04, 0x05, 0x06, 0x09 and 0x0A have none: their line is the prefix alone.
#include <string_view>

#include "bhavtext/DataOperand.h"
#include "bhavtext/PrimitiveTables.h"
#include "bhavtext/PrimitiveTexts.h"
#include "core/util/CUtilFormat.h"

namespace bhavtext {
namespace {

// kParam and kTemp are the owner codes for operands whose instruction stores only a value;
// kLiteral is compared with the owner byte that Expression reads.
constexpr std::uint8_t kParam = 0x09, kTemp = 0x08, kLiteral = 0x07;

void Sleep(const Instruction& in, std::string& out)
{
    // Byte 0 selects the operand that holds the tick count and is not the count itself: a byte of
    // 3 names value 3 of owner 0x09.
    out += "for " + in.Operand(kParam, in.Byte(0)) + " ticks";
}

// The hint after a Generic Sims Call's name, for the calls that have one.
std::string_view GenericCallHint(std::uint8_t call)
{
    // The hints start with a space because they are appended straight after the call's label. The
    // views point at string literals, so they outlive this function.
    switch (call) {
    case 0x00: return " Temp 0:neighborhood, Temp 1:evict, Temp 2:save lot, Temp 3:reset tutorial";
    case 0x04: return " Stack Obj:nID, Temp 0:familyID";
    case 0x05: return " Temp 0:familyID";
    case 0x06: return " Stack Obj:nID";
    case 0x0D: return " Stack Obj";
    case 0x11: return " Temp 0:lotID";
    case 0x12: return " Temp 0:speed";
    case 0x15: return " Temp 0:child nID, Temp 1:parent nID";
    case 0x16: return " Temp 0:new spouse nID, Temp 1:initial spouse nID";
    case 0x17: return " Temp 0:remove nID, Temp 1:relative nID";
    case 0x18: return " Temp 0:age";
    case 0x19: case 0x28: case 0x29: case 0x2C: case 0x31: case 0x33: return " Temp 0";
    case 0x1C: return " Temp 0:amount, Temp 2:multiplier";
    case 0x1D: case 0x26: return " Temp 0:nID";
    case 0x1E: return " Temp 0:outfit";
    case 0x1F: return " Temp 0,1:GUID";
    case 0x20: return " Temp 0:outfit, Temp 1:result value";
    case 0x22: return " Temp 0:source, Temp 1:destination, Temp 2:result value";
    case 0x23: case 0x24: return " Temp 0:lotID, Temp 1:result value";
    case 0x2D: return " Temp 0:source, Stack Obj:destination";
    case 0x2E: return " Temp 0:tableID, Temp 1:index, Temp 3:fallback";
    case 0x30: return " Temp 0:nID, Temp 1:result value";
    case 0x32: return " Temp 0:take, Temp 1:target nID, Temp 2:percent, Temp 3,4:amount, Temp 5:from assets";
    case 0x34: return " Temp 0:direction, Temp 1:result wall obj";
    case 0x35: return " Temp 0:tableID, Temp 1:index, Temp 2:state, Temp 3:fallback";
    // An empty view appends nothing, so codes past the 80 label rows get no hint either.
    default: return {};
    }
}

void GenericSimsCall(const Instruction& in, std::string& out)
{
    const std::uint8_t call = in.Byte(0);
    out += LabelOrRangeError(GenericSimsCallNames, call, in.Context());
    out += GenericCallHint(call);
}

// The flag names of the field a flag operation works on; null for a field without them.
const LabelTable* FlagTable(std::uint8_t owner, std::uint16_t field)
{
    // The owner has to be chosen before the field, because field numbers repeat between owners:
    // 0x28 gives the Flags 2 names under owner 0x03 but the function sort flags under owner 0x15.
    switch (owner) {
    case 0x03: case 0x04:
        switch (field) {
        case 0x05: return &WallAdjacencyFlagNames;
        case 0x08: return &Flags1Names;
        case 0x0D: return &WallPlacementFlagNames;
        case 0x22: return &HiddenFlagNames;
        case 0x28: return &Flags2Names;
        case 0x2A: return &PlacementFlagNames;
        case 0x2B: return &MovementFlagNames;
        case 0x3F: return &ExclusivePlacementFlagNames;
        case 0x45: return &WallCutoutFlagNames;
        default: return nullptr;
        }
    case 0x12: case 0x13: case 0x20:
        switch (field) {
        case 0x1E: return &CensorshipFlagNames;
        case 0x44: return &GhostFlagNames;
        case 0x51: return &BodyFlagNames;
        case 0x9E: return &SelectionFlagNames;
        case 0x9F: return &PersonFlagNames;
        default: return nullptr;
        }
    case 0x15: case 0x26: case 0x33:
        switch (field) {
        case 0x27: return &RoomSortFlagNames;
        case 0x28: return &FunctionSortFlagNames;
        default: return nullptr;
        }
    default:
        return nullptr;
    }
}

// Writes the left operand, the operator and the right operand in that order. Operators 0x14 and
// 0x15 read as an assignment from a function call, so they open a parenthesis that the last step
// closes.
void Expression(const Instruction& in, std::string& out)
{
    const std::uint16_t left = in.Word(0), right = in.Word(2);
    const std::uint8_t op = in.Byte(5), leftOwner = in.Byte(6), rightOwner = in.Byte(7);
    out += in.Operand(leftOwner, left);
    // The first three tests take out 0x14, 0x15 and everything from 0x16 up, so only 0x00 to 0x13
    // reach the row lookup, which does no bounds check of its own.
    if (op == 0x14)
        out += " := abs(";
    else if (op == 0x15)
        out += " := int32(";
    else if (op >= 0x16)
        out += RangeErrorText(ExpressionOperatorNames.title, op, in.Context());
    else
        out += CUtil::FormatText(" %s ", ExpressionOperatorNames.rows[op]);

    const bool flagOperation = op == 0x08 || op == 0x09 || op == 0x0A;
    // A right value of 0 is kept out because right - 1u would wrap to 0xFFFFFFFF. Owner 0x03,
    // field 0x08, operator 0x08 and literal 3 give row 2 of the Flags 1 names. A field without a
    // table shows the literal as an ordinary operand.
    if (rightOwner == kLiteral && flagOperation && right != 0) {
        // Flag f is row f - 1 of the field's flag names.
        if (const LabelTable* flags = FlagTable(leftOwner, left))
            out += LabelOrRangeError(*flags, right - 1u, in.Context());
        else
            out += in.Operand(rightOwner, right);
        // Leaving here skips the closing parenthesis, which fits because the three flag operators
        // open none.
        return;
    }
    out += in.Operand(rightOwner, right);
    if (op == 0x14 || op == 0x15)
        out += ")";
}

void FindBestInteraction(const Instruction& in, std::string& out)
{
    const std::uint16_t mask = in.Word(0), flags = in.Word(2);
    // A zero flags word makes the motive mask irrelevant. It also rules out the later clauses,
    // since each of them tests a bit of flags.
    if (flags == 0) {
        out += "for the N current worst motives.";
    } else {
        // Bit n of mask names row n of the motive labels, whose 16 rows match the 16 bits. Mask
        // 0x0005 lists rows 0 and 2, and mask 0 leaves just the full stop.
        for (unsigned bit = 0; bit < 16; ++bit)
            if (mask & (1u << bit))
                out += CUtil::FormatText(" for %s", MotiveNames.rows[bit]);
        out += ".";
        if (flags & 0x0001)
            out += " Choose remaining motives from the worst.";
    }
    // Bit 0x0400 qualifies this clause and bit 0x1000 the next one, so either of them without its
    // parent bit, 0x0200 or 0x0800, adds no text.
    if (flags & 0x0200) {
        out += ", Only test objects in room held in temp 0";
        if (flags & 0x0400)
            out += " including Out Of World Objects";
        out += ".";
    }
    if (flags & 0x0800) {
        out += ", Find Nested Interactions Only";
        if (flags & 0x1000)
            out += " and only on current Interaction object";
        out += ".";
    }
}

void Refresh(const Instruction& in, std::string& out)
{
    out += in.Byte(0) == 0 ? "My " : "Stack Object's ";
    const std::uint8_t what = in.Byte(2);
    // Values from 2 up all read as the room score contribution, so this choice has no range-error
    // text.
    out += what == 0 ? "graphic" : what == 1 ? "lighting contribution" : "room score contribution";
}

void RandomNumber(const Instruction& in, std::string& out)
{
    out += in.OperandAt(2, 0) + " := random from 0 to < " + in.OperandAt(6, 4);
}

void GetDistanceTo(const Instruction& in, std::string& out)
{
    out += in.Operand(kTemp, in.Word(0)) + " := distance from ";
    // The operand at 3 and 4 is looked up only when bit 0 is set; otherwise the distance is
    // measured from Me and those offsets play no part.
    out += (in.Byte(2) & 1) ? in.OperandAt(3, 4) : std::string("Me");
    out += " to Stack Object";
    if (in.Byte(6) & 0x02)
        out += " in 1/100ths of a tile";
}

void GetDirectionTo(const Instruction& in, std::string& out)
{
    out += in.OperandAt(2, 0) + " := direction from ";
    out += (in.Byte(4) & 1) ? in.OperandAt(5, 6) : std::string("Me");
    out += " to Stack Object";
    // The sense is the reverse of GetDistanceTo: here a clear bit 0x02 adds the unit, there a set
    // bit does.
    if (!(in.Byte(8) & 0x02))
        out += " in degrees";
}

} // namespace

// A describer above takes effect only once it is entered here under its opcode, and it must keep
// the same signature as the others.
void AddPrimitives00To0C(PrimitiveTable& rows)
{
    rows[0x00] = Sleep;
    rows[0x01] = GenericSimsCall;
    rows[0x02] = Expression;
    rows[0x03] = FindBestInteraction;
    rows[0x07] = Refresh;
    rows[0x08] = RandomNumber;
    rows[0x0B] = GetDistanceTo;
    rows[0x0C] = GetDirectionTo;
}

} // namespace bhavtext
