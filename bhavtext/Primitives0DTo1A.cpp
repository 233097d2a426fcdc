// The own texts of primitives 0x0D Push Interaction, 0x0E Find Best Object for Function, 0x0F
// Break Point, 0x10 Find Location For, 0x11 Idle for Input, 0x12 Remove Object Instance, 0x13
// Make New Character, 0x14 Run Functional Tree, 0x16 Turn Body Towards, 0x17 Play / Stop Sound
// Event, 0x19 Alter Budget and 0x1A Relationship. 0x15 and 0x18 have none.
#include "bhavtext/DataOperand.h"
#include "bhavtext/PrimitiveTables.h"
#include "bhavtext/PrimitiveTexts.h"
#include "core/util/CUtilFormat.h"

namespace bhavtext {
namespace {

// Owner codes for operands whose owner follows from a flag, a selector or the primitive itself
// instead of a stored owner byte.
constexpr std::uint8_t kLiteral = 0x07, kParam = 0x09, kLocal = 0x19;

void PushInteraction(const Instruction& in, std::string& out)
{
    const std::uint8_t a = in.Byte(3), b = in.Byte(14);
    // The interaction number has three sources and the first match wins, so with both bits set the
    // operand is named. With neither set, a byte 0 of 5 gives "#0x5 of ".
    if (Bit(a, 4))
        out += "getting interaction # from " + in.OperandAt(5, 6) + " of ";
    else if (Bit(b, 1))
        out += "getting interaction # from results of last FBA call ";
    else
        out += CUtil::FormatText("#0x%X of ", in.Byte(0));
    // Byte 1 is just an index; bit 1 of the first flag byte decides whether it counts locals or
    // parameters.
    out += in.Operand(Bit(a, 1) ? kLocal : kParam, in.Byte(1));
    out += " onto the stack object's queue, ";
    out += LabelOrRangeError(PushPriorityNames, in.Byte(2), in.Context());
    if (Bit(a, 0))
        out += ", use icon from " + in.Operand(kLocal, in.Byte(4));
    else if (Bit(b, 2))
        out += " use Icon from selector GUID in temp 4/5";
    // The icon index is chosen independently of the icon's source above, so one of these two texts
    // appears even when no icon source was written.
    if (Bit(b, 3))
        out += ", Getting Icon Index from Temp 6";
    else
        out += CUtil::FormatText(", Icon Index is 0x%X", in.Byte(15));
    AppendSetFlags(out, a, {{3, ", use name"}, {5, ", Force run check tree"}});
    AppendSetFlags(out, b, {{0, ", Passing first 4 params in"}});
    if (Bit(a, 6))
        out += ", Linking to interaction with ID in " + in.OperandAt(8, 9);
    if (Bit(a, 7))
        out += ", Returing ID in " + in.OperandAt(11, 12);
}

void FindBestObjectForFunction(const Instruction& in, std::string& out)
{
    const std::uint8_t flags = in.Byte(2);
    // RunFunctionalTree uses the same names under another title, so each of the two builds its own
    // LabelTable around them. The temporary lives until the end of the statement.
    out += LabelOrRangeError(LabelTable{"Function table", FunctionTableNames}, in.Byte(0), in.Context());
    // At most one place restriction is written, and the lowest set bit wins: flags 0x06 give
    // "Inside Only".
    if (Bit(flags, 0))
        out += ", Outside Only";
    else if (Bit(flags, 1))
        out += ", Inside Only";
    else if (Bit(flags, 2))
        out += ", In Room Only";
    AppendSetFlags(out, flags, {{4, ", In Line Of Site"}, {6, ", Ignoring Lockout"}});
    if (Bit(flags, 3))
        out += ", Relative to object in " + in.OperandAt(3, 4);
}

void BreakPoint(const Instruction& in, std::string& out)
{
    out += "if (" + in.OperandAt(2, 0) + " != 0)";
}

// Writes the place, then the mode, then the options. Bit 3 of flags selects the relative form with
// its slot and directions, and the start object of bit 0 is considered only when bit 3 is clear.
void FindLocationFor(const Instruction& in, std::string& out)
{
    const std::uint8_t mode = in.Byte(0), flags = in.Byte(2), excluded = in.Byte(3);
    if (Bit(flags, 3)) {
        out += in.OperandAt(4, 5) + " relative to " + in.OperandAt(7, 8);
        const std::uint8_t slot = in.Byte(10);
        // Modes 5 to 8 tell how the slot byte is to be read. Other modes write no slot here, but
        // every nonzero mode still gets its name or a range error further down.
        switch (mode) {
        case 5: out += CUtil::FormatText(", routing slot in stack var %d", slot); break;
        case 6: out += CUtil::FormatText(", routing slot in local var %d", slot); break;
        case 7: out += CUtil::FormatText(", literal routing slot %d", slot); break;
        case 8: out += CUtil::FormatText(", global routing slot %d", slot); break;
        default: break;
        }
        out += ", facing";
        static constexpr const char* kDirections[8] = {" N", " NE", " E", " SE", " S", " SW", " W", " NW"};
        // A set bit excludes its direction: 0x00 lists all eight, 0xFE lists N alone, and 0xFF
        // leaves none after "facing".
        for (unsigned d = 0; d < 8; ++d)
            if (!Bit(excluded, d))
                out += kDirections[d];
    } else if (Bit(flags, 0)) {
        out += "Stack Object, start at " + in.Operand(kLocal, in.Byte(1));
    }
    if (mode != 0) {
        if (Bit(flags, 3))
            out += ", ";
        // The row is read without a bounds check of its own, so this test has to come first; modes
        // from 9 up take the range-error text.
        if (mode < FindLocationModeNames.rows.size())
            out += CUtil::FormatText(" %s", FindLocationModeNames.rows[mode]);
        else
            out += RangeErrorText(FindLocationModeNames.title, mode, in.Context());
    }
    AppendSetFlags(out, flags, {{2, ", user editable"}});
    // Unlike the other options, this one is written when its bit is clear, so a flags byte of 0
    // still gives ", prefer empty".
    if (!Bit(flags, 1))
        out += ", prefer empty";
    AppendSetFlags(out, flags, {{4, ", on level ground"}, {5, ", with empty border"},
                                {6, ", begin in front of refobj"}, {7, ", with line of site to center"}});
}

void IdleForInput(const Instruction& in, std::string& out)
{
    // This form replaces the whole text, so the ticks and the push setting are not shown with it.
    if (Bit(in.Byte(4), 0)) {
        out += "Handle Sub Queue Interactions";
        return;
    }
    out += "for " + in.Operand(kParam, in.Byte(0)) + " ticks, ";
    // The ending is shared, so this prefix alone turns "allow push" into "do not allow push".
    if (in.Word(2) == 0)
        out += "do not ";
    out += "allow push";
}

void RemoveObjectInstance(const Instruction& in, std::string& out)
{
    out += in.Byte(0) == 0 ? "Me" : "Stack Object";
    if (Bit(in.Byte(2), 0))
        out += ", return immediately";
    // Bit 1 works in the reverse sense of bit 0: a byte of 0 gives only ", cleanup all", and a
    // byte of 3 gives only ", return immediately".
    if (!Bit(in.Byte(2), 1))
        out += ", cleanup all";
}

void MakeNewCharacter(const Instruction& in, std::string& out)
{
    const std::uint8_t flags = in.Byte(9), skin = in.Byte(0);
    // The sources are tried in order of precedence: bit 3, bit 4, then the two parents of bit 0.
    // Bits 1 and 2 matter only in the parents form, where they say whether parent 1 and parent 2
    // are given by neighbor ID.
    if (Bit(flags, 3)) {
        out += "getting data from object with GUID in temp 0/1 ";
    } else if (Bit(flags, 4)) {
        out += "getting data from object with GUID in temp Token ";
    } else if (Bit(flags, 0)) {
        out += Bit(flags, 1) ? "using Neighbor ID in " : "using ID in ";
        out += in.OperandAt(6, 7);
        out += Bit(flags, 2) ? " as parent 1 and Neighbor ID in " : " as parent 1 and ID in ";
        out += in.OperandAt(3, 4) + " as parent 2 ";
    }
    // The skin byte stands for the whole group: at 0 or 0xFF the age and gender are left out too,
    // whatever bytes 1 and 2 hold.
    if (skin != 0 && skin != 0xFF)
        out += "age in " + in.Operand(kLocal, in.Byte(1)) + ", gender in " + in.Operand(kLocal, in.Byte(2)) +
               ", skin color in " + in.Operand(kLocal, skin);
    if (Bit(flags, 5))
        out += ", Getting character from Bin";
    // Bit 7 counts only together with bit 6, where it names the temps in place of the operand at
    // 10 and 11.
    if (Bit(flags, 6)) {
        out += ", Using external guid for Thumbnail Outfit from ";
        out += Bit(flags, 7) ? std::string("GUID in temp 2/3") : in.OperandAt(10, 11);
    }
}

void RunFunctionalTree(const Instruction& in, std::string& out)
{
    out += LabelOrRangeError(LabelTable{"Functional table", FunctionTableNames}, in.Byte(0), in.Context());
    AppendSetFlags(out, in.Byte(2), {{0, ", change icon"}, {1, ", passing parameters from calling tree"},
                                     {2, ", running check tree only"}});
}

void TurnBodyTowards(const Instruction& in, std::string& out)
{
    out += LabelOrRangeError(TurnBodyModeNames, in.Byte(0), in.Context());
}

void PlayStopSoundEvent(const Instruction& in, std::string& out)
{
    const std::uint16_t sound = in.Word(0), rate = in.Word(2);
    const std::uint8_t flags = in.Byte(4), volume = in.Byte(5);
    out += Bit(flags, 6) ? "Stop Sound " : "Play Sound ";
    // The sound number carries its scope in steps of 10000, which are taken off before printing.
    // 9999 is Private 0x270F, 12345 is Global 0x929, and 20005 is SemiGlobal 0x5.
    if (sound < 10000)
        out += CUtil::FormatText("Private id = 0x%X", sound);
    else if (sound < 20000)
        out += CUtil::FormatText("Global id = 0x%X", sound - 10000);
    else
        out += CUtil::FormatText("SemiGlobal id = 0x%X", sound - 20000);
    // Leaving here drops auto vary, the rate and the volume from the text, even when their values
    // are set.
    if (Bit(flags, 1)) {
        out += ", with stack obj as source";
        return;
    }
    if (Bit(flags, 4))
        out += ", auto vary";
    if (rate != 0)
        out += CUtil::FormatText(", sampled at %d, w2", rate);
    if (volume != 0)
        out += CUtil::FormatText(", volume %d", volume);
}

void AlterBudget(const Instruction& in, std::string& out)
{
    const std::uint8_t source = in.Byte(0), flags = in.Byte(4);
    static constexpr const char* kActions[4] = {"subtract ", "test if ", "add ", "test if "};
    // Masking with 3 keeps the index inside the four actions. The two test actions begin alike and
    // are told apart by the ending added after the amount and multiplier.
    out += kActions[flags & 3];
    // Bit 3 is honoured only for a nonzero node version. In version 0 the amount is described as
    // an ordinary operand even when the bit is set.
    if (Bit(flags, 3) && in.Context().nodeVersion != 0) {
        out += "amount in temp 2 and 3";
    } else {
        // Sources 0, 1 and 2 are shorthand for fixed owners, and any other value takes the owner
        // from byte 1. The value comes from word 2 in each case, so source 0 with a word of 500
        // describes the literal 500.
        const std::uint8_t owner = source == 0 ? kLiteral : source == 1 ? kParam : source == 2 ? kLocal : in.Byte(1);
        out += in.Operand(owner, in.Word(2));
    }
    const std::uint16_t multiplier = in.Word(7);
    // A multiplier in Temp2 takes precedence over the stored one, and a stored 0 means that no
    // multiplier is mentioned. With low bits 1 and a stored 2, the text runs "test if ", the
    // amount, " Multiplied by 2", " may be subtracted".
    if (Bit(flags, 2))
        out += " Multiplied by value in Temp2";
    else if (multiplier != 0)
        out += CUtil::FormatText(" Multiplied by %d", multiplier);
    if ((flags & 3) == 1)
        out += " may be subtracted";
    else if ((flags & 3) == 3)
        out += " may be added";
    const std::uint8_t expense = in.Byte(6);
    if (expense < ExpenseTypeNames.rows.size())
        out += CUtil::FormatText(" as %s", ExpenseTypeNames.rows[expense]);
    else
        out += RangeErrorText(ExpenseTypeNames.title, expense, in.Context());
}

void Relationship(const Instruction& in, std::string& out)
{
    const std::uint8_t variable = in.Byte(0), flags = in.Byte(1);
    // The node version decides how the bytes are read, and the same flags change meaning with it.
    // Bits 0 and 1 pick the pair of objects in version 0, but stand for the too-small failure and
    // neighbor IDs in later versions.
    if (in.Context().nodeVersion == 0) {
        // Built once because it can stand on either side of the assignment. Variable 3 with flags
        // 0x00 puts it before " := var 3 of Me to Stack Object"; flags 0x05 put it last, after
        // "var 3 of Stack Object to Me := ".
        const std::string other = in.OperandAt(4, 6);
        if (!Bit(flags, 2))
            out += other + " := ";
        out += CUtil::FormatText("var %d of ", variable);
        switch (flags & 3) {
        case 0: out += "Me to Stack Object"; break;
        case 1: out += "Stack Object to Me"; break;
        case 2: out += "Stack Object to " + in.Operand(kLocal, in.Byte(3)); break;
        default: out += in.Operand(kLocal, in.Byte(3)) + " to Stack Object"; break;
        }
        if (Bit(flags, 2))
            out += " := " + other;
        if (Bit(in.Byte(2), 0))
            out += ", fail if too small";
        if (Bit(in.Byte(2), 1))
            out += ", use neighbor IDs";
        return;
    }
    out += CUtil::FormatText("Access var %d ", variable);
    // Bit 1 has two effects: it adds the variable's label here and the neighbor ID note at the
    // end. Variable 9 is past the 9 label rows and gets the range-error text.
    if (Bit(flags, 1)) {
        if (variable < RelationLabelNames.rows.size())
            out += CUtil::FormatText("(%s) ", RelationLabelNames.rows[variable]);
        else
            out += RangeErrorText(RelationLabelNames.title, variable, in.Context());
    }
    out += "of " + in.OperandAt(2, 3) + " to " + in.OperandAt(5, 6) + ". ";
    out += Bit(flags, 2) ? "Get value from " : "Put value into ";
    out += in.OperandAt(8, 9);
    if (Bit(flags, 0))
        out += ", fail if too small";
    // Bit 1 suppresses the note about the second object, so flags 0x0A mention only the neighbor
    // IDs.
    if (Bit(flags, 1))
        out += ", use neighbor IDs";
    else if (Bit(flags, 3))
        out += ", don't check presence of second object";
}

} // namespace

// Each describer is entered under its own opcode, which is what ties the byte layout it reads to
// the right instruction.
void AddPrimitives0DTo1A(PrimitiveTable& rows)
{
    rows[0x0D] = PushInteraction;
    rows[0x0E] = FindBestObjectForFunction;
    rows[0x0F] = BreakPoint;
    rows[0x10] = FindLocationFor;
    rows[0x11] = IdleForInput;
    rows[0x12] = RemoveObjectInstance;
    rows[0x13] = MakeNewCharacter;
    rows[0x14] = RunFunctionalTree;
    rows[0x16] = TurnBodyTowards;
    rows[0x17] = PlayStopSoundEvent;
    rows[0x19] = AlterBudget;
    rows[0x1A] = Relationship;
}

} // namespace bhavtext
