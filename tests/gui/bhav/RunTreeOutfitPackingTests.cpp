// The packing of Run Tree by Name and Change Outfit, without a dialog: each row is a state of
// the controls, the exact bytes OK writes and the describer's line for them, which must read
// back what the dialog showed.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "app/bhav/wizards/RunTreeOutfitPacking.h"
#include "tests/gui/bhav/OperandPackingCheck.h"

namespace {

using app::OperandBytes;
using app::Wizard1CState;
using app::Wizard79State;

using testsupport::PackCase;

// The opcode is handed on with the rows because the describer's line depends on it: the same
// operand bytes read differently under 0x1C and 0x79.
void Check(std::uint16_t opcode, const std::vector<PackCase>& cases)
{
    testsupport::CheckPacking(opcode, cases);
}

// Sets the three choices that each case here varies and leaves everything else at the defaults of
// the state: no ignore flags, string index 0 and untouched parameter rows. A case that needs more
// changes the returned copy.
Wizard1CState RunTree(int scope, int params, int stack)
{
    Wizard1CState state;
    state.scope = scope;
    state.params = params;
    state.stack = stack;
    return state;
}

// Chooses "params as following", since the rows are not written under the other two choices. Rows
// 1 and 2 stay at their defaults, which the cases expect as owner 0x1D with value 0.
Wizard1CState WithRow0(std::uint8_t owner, std::uint16_t value, std::uint8_t index)
{
    Wizard1CState state = RunTree(Wizard1CState::Global, Wizard1CState::AsFollowing, Wizard1CState::MyStack);
    state.rows[0] = {owner, value, index};
    return state;
}

// Byte 2 holds the choices as bits: 0x01 global or 0x02 semiglobal (private adds nothing), 0x04
// and 0x08 together for the two ignore flags, 0x10 for params as following and 0x20 for params
// from the current tree. Byte 4 is the string index plus one and byte 5 the stack. The rows start
// at byte 6 with three bytes apiece: the owner, then the value low byte first.
TEST(RunTreeOutfitPacking, RunTreeByNameWritesTheChosenFormsFlagsIndexAndStack)
{
    Wizard1CState wrapped;
    // The stored index is one higher than the one shown, so 0xFF becomes 0x100 and its low byte
    // 0x00 is what gets written. The describer takes the one off again and arrives back at 0xFF.
    wrapped.stringIndex = 0xFF;
    // The flag byte adds up to 0x02 + 0x04 + 0x08 + 0x10 = 0x1E. Row 0 is left alone on purpose,
    // so the expected bytes also show the default row 0x1D, 0, 0 in front of the two filled ones.
    Wizard1CState ignoring = RunTree(Wizard1CState::SemiGlobal, Wizard1CState::AsFollowing, Wizard1CState::MyStack);
    ignoring.ignoreGlobalTrees = ignoring.ignoreSemiGlobalTrees = true;
    ignoring.stringIndex = 2;
    ignoring.rows[1] = {0x08, 0x0003, 0};
    ignoring.rows[2] = {0x09, 0x0001, 0};
    // Rows filled but not read: only "in parameters as following" writes them.
    Wizard1CState unread = RunTree(Wizard1CState::Private, Wizard1CState::NoParams, Wizard1CState::PushOntoMyStack);
    unread.rows = {{{0x07, 0x1234, 5}, {0x1A, 0x1001, 5}, {0x08, 1, 1}}};
    // Copies the filled rows as well, so both choices that skip the rows are checked against rows
    // that do hold something.
    Wizard1CState fromCurrent = unread;
    fromCurrent.params = Wizard1CState::FromCurrentTree;
    fromCurrent.stack = Wizard1CState::StackObjectsStack;
    // The last three cases put the same value 0x1001 and index 5 under three owners. Owner 0x1A
    // packs both into 0x0085 (0x80 + 5), written as 0x85, 0x00. Owners 0x2F and 0x07 write 0x1001
    // itself as 0x01, 0x10 and drop the index. An expected row may stop at its last byte that is
    // not zero: the final 0x1D is the owner of row 2, whose value is 0.
    Check(0x1C, {
                    {"the defaults", app::PackWizard1C({}), {0, 0, 0x21, 0, 0x01},
                     "[Primitive 0x1C] Run Tree by Name: [Global STR# 0x12F:0x0] leave neighbor, Passing in params "
                     "from the current tree, run in my stack"},
                    {"index FF wraps to 0", app::PackWizard1C(wrapped), {0, 0, 0x21, 0, 0x00},
                     "[Primitive 0x1C] Run Tree by Name: [Global STR# 0x12F:0xFF] 255 is the current limit, don't "
                     "use this one until Run Tree By Name is updated, Passing in params from the current tree, run "
                     "in my stack"},
                    {"semiglobal, both ignored, params as following", app::PackWizard1C(ignoring),
                     {0, 0, 0x1E, 0, 0x03, 0, 0x1D, 0, 0, 0x08, 0x03, 0, 0x09, 0x01, 0},
                     "[Primitive 0x1C] Run Tree by Name: [SemiGlobal STR# 0x12F:0x2] , ignore semiglobal trees, "
                     "ignore global trees, Passing in params where param 0 = Check tree advert: Minimum Shopping "
                     "(0x0), param 1 = Temp 3, param 2 = Param 1, run in my stack"},
                    {"private, no params, push", app::PackWizard1C(unread), {0, 0, 0x00, 0, 0x01, 0x02},
                     "[Primitive 0x1C] Run Tree by Name: [Private STR# 0x12F:0x0] , push onto my stack"},
                    {"from the current tree in the stack object's stack", app::PackWizard1C(fromCurrent),
                     {0, 0, 0x20, 0, 0x01, 0x01},
                     "[Primitive 0x1C] Run Tree by Name: [Private STR# 0x12F:0x0] , Passing in params from the "
                     "current tree, run in Stack Object's stack"},
                    {"a Const row packs instance and index", app::PackWizard1C(WithRow0(0x1A, 0x1001, 5)),
                     {0, 0, 0x11, 0, 0x01, 0, 0x1A, 0x85, 0x00, 0x1D, 0, 0, 0x1D},
                     "[Primitive 0x1C] Run Tree by Name: [Global STR# 0x12F:0x0] leave neighbor, Passing in params "
                     "where param 0 = Const 0x1001 (UNK) :0x5 (UNK), param 1 = Check tree advert: Minimum Shopping "
                     "(0x0), param 2 = Check tree advert: Minimum Shopping (0x0), run in my stack"},
                    {"a Const [temp] row takes the value as typed", app::PackWizard1C(WithRow0(0x2F, 0x1001, 5)),
                     {0, 0, 0x11, 0, 0x01, 0, 0x2F, 0x01, 0x10, 0x1D, 0, 0, 0x1D},
                     "[Primitive 0x1C] Run Tree by Name: [Global STR# 0x12F:0x0] leave neighbor, Passing in params "
                     "where param 0 = Const [temp] 0x1200:[Temp 1], param 1 = Check tree advert: Minimum Shopping "
                     "(0x0), param 2 = Check tree advert: Minimum Shopping (0x0), run in my stack"},
                    {"a Literal row ignores the index", app::PackWizard1C(WithRow0(0x07, 0x1001, 5)),
                     {0, 0, 0x11, 0, 0x01, 0, 0x07, 0x01, 0x10, 0x1D, 0, 0, 0x1D},
                     "[Primitive 0x1C] Run Tree by Name: [Global STR# 0x12F:0x0] leave neighbor, Passing in params "
                     "where param 0 = Literal 4097, param 1 = Check tree advert: Minimum Shopping (0x0), param 2 = "
                     "Check tree advert: Minimum Shopping (0x0), run in my stack"},
                });
}

// Every case built from this has the sim in owner 0x08 with value 1, which shows up as 0x08, 0x01
// at bytes 9 and 10 and as "Temp 1" in the line. The source and index choices end up in byte 0.
Wizard79State Change(int source, int index)
{
    Wizard79State state;
    state.change = true;
    state.source = source;
    state.index = index;
    state.sim = {0x08, "0x1"};
    return state;
}

// Byte 0 is 0x10 for a rebuild. For a change it combines the source with the index choice: 0x01
// for the stack object, 0x02 for a GUID, 0x40 for a GUID in temps, and 0x04 when the index comes
// from a field. Bytes 1 to 3 hold that field, 4 to 7 the GUID low byte first, 8 the outfit, and
// the sim starts at byte 9.
TEST(RunTreeOutfitPacking, ChangeOutfitWritesTheSimAlwaysAndTheChangeFieldsOnlyWhenChanging)
{
    Wizard79State guid = Change(Wizard79State::GuidOf, Wizard79State::PersonOutfit);
    guid.guidText = "12AB";
    guid.outfit = 4;
    Wizard79State flags = Change(Wizard79State::ThatSimsOutfits, Wizard79State::IndexFrom);
    // Both flags add 0x28 to the 0x04 of the index choice, giving the 0x2C expected in byte 0.
    flags.clearGuidPointers = flags.writeToIff = true;
    flags.indexField = {0x09, "0x2"};
    // The change controls keep what they hold while "Rebuild" is chosen, and OK writes none.
    Wizard79State rebuilt = guid;
    rebuilt.change = false;
    rebuilt.clearGuidPointers = true;
    Wizard79State stack = Change(Wizard79State::StackObject, Wizard79State::IndexFrom);
    // The text carries instance and index together, and they pack as in the Run Tree rows:
    // 0x1001:0x5 is written as 0x85, 0x00 after the owner 0x1A.
    stack.indexField = {0x1A, "0x1001:0x5", true};
    Wizard79State temp = Change(Wizard79State::GuidInTemp, Wizard79State::PersonOutfit);
    // Filled although the GUID is to come from temps: bytes 4 to 7 must stay zero, which shows
    // that the text is written for the typed GUID source and not for this one.
    temp.guidText = "FFFF";
    temp.outfit = 13;
    Check(0x79, {
                    {"the defaults", app::PackWizard79({}), {0x10, 0, 0, 0, 0, 0, 0, 0, 0, 0x0A},
                     "[Primitive 0x79] Change Outfit: Rebuild current outfit on sim in Stack Object ID"},
                    {"a GUID and an outfit", app::PackWizard79(guid),
                     {0x02, 0, 0, 0, 0xAB, 0x12, 0, 0, 0x04, 0x08, 0x01},
                     "[Primitive 0x79] Change Outfit: Change Outfit on sim in Temp 1 using GUID of 0x000012AB as "
                     "source, using outfit Formal"},
                    {"that sim's outfits, index from a param, both flags", app::PackWizard79(flags),
                     {0x2C, 0x09, 0x02, 0, 0, 0, 0, 0, 0, 0x08, 0x01},
                     "[Primitive 0x79] Change Outfit: Change Outfit on sim in Temp 1 using that sims outfits as "
                     "source, using outfit index from Param 2, clearing GUID pointers in person data fields, writing "
                     "changes to the .iff"},
                    {"switched back to rebuild", app::PackWizard79(rebuilt),
                     {0x10, 0, 0, 0, 0, 0, 0, 0, 0, 0x08, 0x01},
                     "[Primitive 0x79] Change Outfit: Rebuild current outfit on sim in Temp 1"},
                    {"the stack object, index from a constant", app::PackWizard79(stack),
                     {0x05, 0x1A, 0x85, 0, 0, 0, 0, 0, 0, 0x08, 0x01},
                     "[Primitive 0x79] Change Outfit: Change Outfit on sim in Temp 1 using Stack Object as source, "
                     "using outfit index from Const 0x1001 (UNK) :0x5 (UNK)"},
                    {"the GUID in temps, the last outfit", app::PackWizard79(temp),
                     {0x40, 0, 0, 0, 0, 0, 0, 0, 13, 0x08, 0x01},
                     "[Primitive 0x79] Change Outfit: Change Outfit on sim in Temp 1, using GUID in Temp 0/1 as "
                     "source, using outfit Outerwear"},
                });
}

// The text is read as hex with an optional 0x or 0X. Reading stops at the first character that is
// no hex digit, so "12G4" gives 0x12, and text without a leading digit gives 0. A number too large
// for 32 bits, such as 123456789 in hex, ends at 0xFFFFFFFF instead of being cut to its low
// digits.
TEST(RunTreeOutfitPacking, TheGuidTextIsNeverRefused)
{
    struct Case {
        const char* text;
        std::uint32_t guid;
    };
    for (const Case& c : {Case{"12AB", 0x12AB}, Case{"0x8000BEEF", 0x8000BEEF}, Case{"0X1f", 0x1F},
                          Case{"zz", 0}, Case{"", 0}, Case{"12G4", 0x12}, Case{"123456789", 0xFFFFFFFF}}) {
        // Names the text in a failure, since the two numbers alone do not tell which row was being
        // read.
        SCOPED_TRACE(c.text);
        EXPECT_EQ(app::ReadGuidText(c.text), c.guid);
    }
}

} // namespace
