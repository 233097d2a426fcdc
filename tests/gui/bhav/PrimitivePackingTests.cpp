// The packing of the dialogs of the primitives 0x11 to 0x30, without a dialog: each row is a
// state of the controls, the exact 16 bytes OK writes, and the describer's line for those
// bytes, which must read back what the dialog showed.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "app/bhav/wizards/PrimitivePacking.h"
#include "bhavtext/BhavDescriber.h"

namespace {

using app::OperandBytes;

// Describes one set of operand bytes. The bytes are copied into a record and put in a context
// together with the opcode, and the describer turns that context into its line of text. Check
// calls this for every row, so the text it compares comes from the packed bytes.
std::string Line(std::uint16_t opcode, const OperandBytes& operands)
{
    // One buffer shared by all calls, whose storage lives on after the function returns. assign
    // replaces the whole contents, so nothing of an earlier row is left in it.
    static std::vector<std::uint8_t> record;
    record.assign(operands.begin(), operands.end());
    BhavInstructionContext context;
    context.record = record;
    context.opcode = opcode;
    return bhavtext::DescribeInstructionLine(context);
}

// One row of a table. packed is already computed when the table is built, because the initializer
// calls the dialog's pack function. expected is written out by hand, and the bytes its braces
// leave out are 0, so {} means sixteen zero bytes.
struct PackCase {
    const char* name;
    OperandBytes packed;
    OperandBytes expected;
    std::string line;
};

// Runs a table against one opcode. Both comparisons are EXPECT, so a row with wrong bytes still
// has its text compared and the rows after it still run.
void Check(std::uint16_t opcode, const std::vector<PackCase>& cases)
{
    for (const auto& c : cases) {
        // A failure inside the loop would otherwise give the same source line for every row; the
        // trace adds the row's name.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.packed, c.expected);
        // The describer gets the bytes that were packed, not the expected ones, so a wrong byte
        // can show up a second time as wrong text.
        EXPECT_EQ(Line(opcode, c.packed), c.line);
    }
}

TEST(PrimitivePacking, IdleForInputWritesTheSubQueueFormAloneOrTheTicksAndPush)
{
    // The controls are the sub-queue choice, the parameter text and push. The parameter goes to
    // bytes 0 and 1, low byte first, push to bit 0 of byte 2, and the sub-queue form to byte 4.
    // For 0x1234 the bytes are 34 12, and the describer's line names Param 52, which is the low
    // byte 0x34 alone.
    Check(0x11, {
                    {"the defaults", app::PackWizard11({}), {},
                     "[Primitive 0x11] Idle for Input: for Param 0 ticks, do not allow push"},
                    {"param 3 with push", app::PackWizard11({false, "3", true}), {0x03, 0, 0x01},
                     "[Primitive 0x11] Idle for Input: for Param 3 ticks, allow push"},
                    {"a word low byte first", app::PackWizard11({false, "0x1234", false}), {0x34, 0x12},
                     "[Primitive 0x11] Idle for Input: for Param 52 ticks, do not allow push"},
                    {"the sub-queue form ignores the edit and push", app::PackWizard11({true, "3", true}),
                     {0, 0, 0, 0, 0x01}, "[Primitive 0x11] Idle for Input: Handle Sub Queue Interactions"},
                });
}

TEST(PrimitivePacking, RemoveObjectInstanceSetsNoCleanupWhileCleanupAllIsClear)
{
    // Byte 0 is the object. In byte 2, bit 0 means return immediately and bit 1 means no cleanup,
    // so the second check box is stored inverted. That is why the defaults give 0x02 rather than
    // 0, both boxes checked give 0x01, and cleanup all alone gives 0.
    Check(0x12, {
                    {"the defaults", app::PackWizard12({}), {0, 0, 0x02},
                     "[Primitive 0x12] Remove Object Instance: Me"},
                    {"both checked", app::PackWizard12({0, true, true}), {0, 0, 0x01},
                     "[Primitive 0x12] Remove Object Instance: Me, return immediately, cleanup all"},
                    {"stack object, neither checked", app::PackWizard12({1, false, false}), {0x01, 0, 0x02},
                     "[Primitive 0x12] Remove Object Instance: Stack Object"},
                    {"cleanup all alone", app::PackWizard12({1, false, true}), {0x01, 0, 0},
                     "[Primitive 0x12] Remove Object Instance: Stack Object, cleanup all"},
                });
}

TEST(PrimitivePacking, RunFunctionalTreeWritesTheFunctionAndThreeFlags)
{
    // Byte 0 is the function's row, tested here up to 27. Byte 2 collects the flags: 1 for change
    // icon, 2 for passing parameters and 4 for check tree only, so all three make 0x07. Each flag
    // also has a row of its own, which would reveal two swapped bits.
    Check(0x14, {
                    {"the defaults", app::PackWizard14({}), {}, "[Primitive 0x14] Run Functional Tree: prepare food"},
                    {"all three flags", app::PackWizard14({0, true, true, true}), {0, 0, 0x07},
                     "[Primitive 0x14] Run Functional Tree: prepare food, change icon, passing parameters from "
                     "calling tree, running check tree only"},
                    {"the last function, passing parameters", app::PackWizard14({27, false, true, false}),
                     {27, 0, 0x02},
                      "[Primitive 0x14] Run Functional Tree: Global Awareness, passing parameters from calling tree"},
                    {"change icon alone", app::PackWizard14({1, true, false, false}), {1, 0, 0x01},
                     "[Primitive 0x14] Run Functional Tree: cook food, change icon"},
                    {"check tree only alone", app::PackWizard14({2, false, false, true}), {2, 0, 0x04},
                     "[Primitive 0x14] Run Functional Tree: flat surface, running check tree only"},
                });
}

TEST(PrimitivePacking, TurnBodyAndGosubWriteByteZeroOnly)
{
    // The row of the list is the value of byte 0, tested at both ends, 0 and 26. The describer's
    // lines for this opcode and for 0x1E have no "[Primitive ...]" prefix.
    Check(0x16, {
                    {"the first mode", app::PackWizard16({}), {}, "unused 0"},
                    {"the last mode", app::PackWizard16({26}), {26}, "turn body to relative dir in temp 0"},
                });
    // The same scheme with a shorter list: rows 0 to 3 are stored unchanged in byte 0.
    Check(0x1E, {
                    {"the first action", app::PackWizard1E({}), {}, "Gosub Found Action"},
                    {"the last action", app::PackWizard1E({3}), {3}, "Gosub Top User Action"},
                });
}

TEST(PrimitivePacking, GoToRelativePositionStoresRowsMinusTwoAsSignedBytes)
{
    // Byte 2 is the location and byte 3 the direction, each the row minus two: row 0 gives -2,
    // stored as 0xFE, row 1 gives 0xFF, row 2 gives 0 and row 9 gives 7. All-zero operands
    // therefore mean the third rows, not the first. Byte 6 holds the flags, 0x02 for no failure
    // trees and 0x04 for different altitudes. The describer puts a blank after each flag's text,
    // and the expected lines must keep it.
    Check(0x1B, {
                    {"the first rows", app::PackWizard1B({}), {0, 0, 0xFE, 0xFE},
                     "[Primitive 0x1B] Go To Relative Position: Location = On top of, Direction = Facing"},
                    {"the second rows", app::PackWizard1B({1, 1}), {0, 0, 0xFF, 0xFF},
                     "[Primitive 0x1B] Go To Relative Position: Location = Anywhere near, Direction = Any direction"},
                    {"the third rows", app::PackWizard1B({2, 2}), {},
                     "[Primitive 0x1B] Go To Relative Position: Location = In front of, Direction = Same direction"},
                    {"the last rows", app::PackWizard1B({9, 9}), {0, 0, 0x07, 0x07},
                     "[Primitive 0x1B] Go To Relative Position: Location = In front and to the left of, Direction "
                     "= 45o left of same direction"},
                    {"no failure trees", app::PackWizard1B({3, 6, true, false}), {0, 0, 0x01, 0x04, 0, 0, 0x02},
                     "[Primitive 0x1B] Go To Relative Position: Location = Front and to the right of, Direction = "
                     "Opposing direction, no failure trees "},
                    {"both flags", app::PackWizard1B({2, 2, true, true}), {0, 0, 0, 0, 0, 0, 0x06},
                     "[Primitive 0x1B] Go To Relative Position: Location = In front of, Direction = Same "
                     "direction, no failure trees , allow different altitudes "},
                });
}

TEST(PrimitivePacking, FindWorstMotivesWritesTwoWords)
{
    // The two choices are stored unchanged as words at bytes 4 and 6, low byte first, so bytes 5
    // and 7 stay 0 for these small rows. Rows 2 and 2, for instance, put 0x02 in bytes 4 and 6.
    Check(0x21, {
                    {"the first rows", app::PackWizard21({}), {},
                     "[Primitive 0x21] Find 5 Worst Motives: my lowest Motive into temps 0-4"},
                    {"target object's physical motives", app::PackWizard21({2, 2}), {0, 0, 0, 0, 0x02, 0, 0x02},
                     "[Primitive 0x21] Find 5 Worst Motives: target object's lowest Physical Motive into temps 0-4"},
                    {"stack object's mental motives", app::PackWizard21({1, 1}), {0, 0, 0, 0, 0x01, 0, 0x01},
                     "[Primitive 0x21] Find 5 Worst Motives: stack object's lowest Mental Motive into temps 0-4"},
                });
}

TEST(PrimitivePacking, TestSimInteractingAndStopAllSounds)
{
    // This pack function takes no arguments, so its one possible result is sixteen zero bytes.
    Check(0x25, {{"no controls", app::PackWizard25(), {},
     "[Primitive 0x25] Test Sim Interacting With: me with stack obj."}});
    // A single choice between two objects: byte 0 is 0 for Me and 1 for the stack object.
    Check(0x30, {
                    {"of Me", app::PackWizard30({}), {}, "[Primitive 0x30] Stop ALL Sounds: of Me"},
                    {"of Stack Object", app::PackWizard30({true}), {0x01},
                     "[Primitive 0x30] Stop ALL Sounds: of Stack Object"},
                });
}

} // namespace
