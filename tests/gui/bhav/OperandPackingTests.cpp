// The operand dialogs' packing of their controls into the 16 operand bytes, without a dialog:
// each table row is a state of the controls, the exact bytes OK writes, and the describer's line
// for those bytes, which must read back what the dialog showed.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "app/bhav/wizards/DataOwnerChoices.h"
#include "app/bhav/wizards/OperandPacking.h"
#include "bhavtext/BhavDescriber.h"
#include "bhavtext/OperandTables.h"
#include "tests/gui/bhav/OperandDialogDriver.h"

namespace {

using app::OperandBytes;

using testsupport::OperandLine;

// One row of a packing table. The wizard's pack function has already run by the time a row is
// built, so state holds its finished result and the row carries no control values. The expected
// list is written short: bytes left out of the braces are zero, so a short row also demands that
// the rest of the 16 bytes stay zero.
struct PackCase {
    const char* name;
    OperandBytes state; // the packed bytes
    OperandBytes expected;
    std::string line;
};

// Compares each row twice: byte for byte, then through the describer under the given opcode. The
// second comparison catches a wrong layout that was copied into the expected bytes as well. Both
// are EXPECT checks, so a failing row does not hide the later ones, and the trace names the row.
void Check(std::uint16_t opcode, const std::vector<PackCase>& cases)
{
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.state, c.expected);
        EXPECT_EQ(OperandLine(opcode, c.state), c.line);
    }
}

// Builds the state of one owner/value pair. The text is kept as typed and only becomes a number
// when packed; constForm says whether it is to be read as an instance:index pair or as a plain hex
// number.
app::PickerState Picker(std::uint8_t owner, std::string text, bool constForm = false)
{
    return {owner, std::move(text), constForm};
}

// Reading stops at the first character that is not a hex digit, and no digits at all give 0. Too
// many digits keep the low end: 1FF becomes 0xFF in a byte and 12345 becomes 0x2345 in a word. In
// the constant form the instance's offset from 0x1000 is shifted up seven bits above the index, so
// 0x1001:0x3 is 1 << 7 | 3 = 0x83.
TEST(OperandPacking, HexTextsReadTheirLeadingDigitsAndKeepTheFieldsWidth)
{
    EXPECT_EQ(app::ReadHexWordText("0x1F"), 0x1F);
    EXPECT_EQ(app::ReadHexWordText("1G"), 1);
    EXPECT_EQ(app::ReadHexWordText(""), 0);
    EXPECT_EQ(app::ReadHexWordText("G"), 0);
    EXPECT_EQ(app::ReadHexByteText("FF"), 0xFF);
    EXPECT_EQ(app::ReadHexByteText("1FF"), 0xFF);
    EXPECT_EQ(app::ReadPickerValue("12345", false), 0x2345);
    EXPECT_EQ(app::ReadPickerValue("xyz", false), 0);
    EXPECT_EQ(app::ReadPickerValue("0x1001:0x3", true), 0x0083);
    EXPECT_EQ(app::FormatPickerValue(0, false), "0x0");
    EXPECT_EQ(app::FormatPickerValue(0x2A, false), "0x2A");
    EXPECT_EQ(app::FormatPickerValue(0, true), "0x1000:0x0");
}

TEST(OperandPacking, SleepAndGenericSimsCallWriteByteZeroOnly)
{
    // The text is hexadecimal while the describer prints decimal, so FF is stored as 0xFF and read
    // back as 255 ticks.
    Check(0x00, {
                    {"the default", app::PackWizard00({}), {}, "[Primitive 0x0] Sleep: for Param 0 ticks"},
                    {"two digits", app::PackWizard00({"FF"}), {0xFF}, "[Primitive 0x0] Sleep: for Param 255 ticks"},
                });
    Check(0x01, {
                    {"the first call", app::PackWizard01({0}), {},
                     "[Primitive 0x1] Generic Sims Call: Exit Lot Temp 0:neighborhood, Temp 1:evict, Temp 2:save "
                     "lot, Temp 3:reset tutorial"},
                    {"the last call", app::PackWizard01({0x4F}), {0x4F},
                     "[Primitive 0x1] Generic Sims Call: unknown 4F"},
                });
}

// Both primitives store a value as a word, low byte first, with its owner in a separate byte, but
// they place them differently, so the two layouts cannot be swapped.
TEST(OperandPacking, ExpressionAndRandomNumberPlaceOwnersValuesAndOperator)
{
    // Left value in bytes 0-1, right value in 2-3, operator in 5, left owner in 6, right owner in
    // 7; byte 4 stays zero. In the literal row 12345 is cut to 0x2345, stored as 0x45 0x23 and
    // read back as 9029.
    Check(0x02, {
                    {"both at the pickers' default",
                     app::PackWizard02({Picker(0x0A, "0x0"), 0x05, Picker(0x0A, "0x0")}),
                     {0, 0, 0, 0, 0, 0x05, 0x0A, 0x0A},
                     "Stack Object ID := Stack Object ID"},
                    {"a temp set from a literal",
                     app::PackWizard02({Picker(0x08, "0x1"), 0x05, Picker(0x07, "12345")}),
                     {0x01, 0, 0x45, 0x23, 0, 0x05, 0x08, 0x07},
                     "Temp 1 := Literal 9029"},
                    {"a constant on the right",
                     app::PackWizard02({Picker(0x08, "0x0"), 0x02, Picker(0x1A, "0x1000:0x3", true)}),
                     {0, 0, 0x03, 0, 0, 0x02, 0x08, 0x1A},
                     "Temp 0 == Const 0x1000 (UNK) :0x3 (UNK)"},
                });
    // Destination value in bytes 0-1 and its owner in 2, range value in 4-5 and its owner in 6.
    // The range 0x64 comes back as decimal 100.
    Check(0x08, {
                    {"a temp from zero to a literal",
                     app::PackWizard08({Picker(0x08, "0x2"), Picker(0x07, "0x64")}),
                     {0x02, 0, 0x08, 0, 0x64, 0, 0x07},
                     "Temp 2 := random from 0 to < Literal 100"},
                });
}

TEST(OperandPacking, RefreshWritesTheObjectAndWhatIsRefreshed)
{
    // The object goes to byte 0 and what is refreshed to byte 2; byte 1 between them stays zero,
    // which is why {1, 2} packs to 1, 0, 2.
    Check(0x07, {
                    {"the default", app::PackWizard07({}), {}, "[Primitive 0x7] Refresh: My graphic"},
                    {"the last rows", app::PackWizard07({1, 2}), {1, 0, 2},
                     "[Primitive 0x7] Refresh: Stack Object's room score contribution"},
                });
}

TEST(OperandPacking, GetDistanceToWritesTheOtherObjectOnlyWhenNotFromMe)
{
    app::Wizard0BState fromMe;
    fromMe.tempText = "0x2";
    fromMe.me = true;
    // An owner and value that differ from the defaults, so that writing them by mistake would show
    // up in bytes 3 and 4.
    fromMe.other = Picker(0x09, "0x3"); // disabled: not written
    app::Wizard0BState hundredths;
    hundredths.tempText = "1";
    hundredths.other = Picker(0x08, "0x4");
    hundredths.hundredths = true;
    // The temp number is in bytes 0-1. Byte 2 is 1 when another object is named, and only then do
    // byte 3 hold its owner and bytes 4-5 its value. Byte 6 is 2 for hundredths. With Me,
    // everything after the temp number is zero here.
    Check(0x0B, {
                    {"the defaults", app::PackWizard0B({}), {0, 0, 1, 0x0A}, "Temp 0 := distance from Stack Object ID to Stack Object"},
                    {"from Me", app::PackWizard0B(fromMe), {0x02}, "Temp 2 := distance from Me to Stack Object"},
                    {"from a temp's object in hundredths", app::PackWizard0B(hundredths),
                     {0x01, 0, 1, 0x08, 0x04, 0, 2}, "Temp 1 := distance from Temp 4 to Stack Object in 1/100ths of a tile"},
                });
}

TEST(OperandPacking, GetDirectionToWritesTheResultAndTheOtherObjectOnlyWhenNotFromMe)
{
    // Every control is moved off its default, the ones set aside by Me included, so the row shows
    // which of them reach the bytes.
    app::Wizard0CState fromMe;
    fromMe.resultOwner = 0x08;
    fromMe.resultValue = "1234";
    fromMe.me = true;
    fromMe.otherOwner = 0x09; // disabled: not written
    fromMe.otherValue = "FFFF";
    fromMe.degrees = true;
    app::Wizard0CState toParam;
    toParam.resultOwner = 0x19;
    toParam.resultValue = "0x1F";
    toParam.otherOwner = 0x09;
    toParam.otherValue = "1G";
    // Result value in bytes 0-1 and owner in 2; byte 4 is 1 when another object is named, with its
    // owner in 5 and value in 6-7. Byte 8 is 2 when degrees is off and 0 when it is on, so the
    // unit flag is set by the unticked box. 1234 is stored as 0x34 0x12 and read back as 4660.
    Check(0x0C, {
                    {"the defaults", app::PackWizard0C({}), {0, 0, 0x1D, 0, 1, 0x1D, 0, 0, 2}, "Check tree advert: Minimum Shopping (0x0) := direction from Check "
                     "tree advert: Minimum Shopping (0x0) to Stack Object"},
                    {"from Me in degrees", app::PackWizard0C(fromMe), {0x34, 0x12, 0x08}, "Temp 4660 := direction from Me to Stack Object in degrees"},
                    {"to a param's object", app::PackWizard0C(toParam), {0x1F, 0, 0x19, 0, 1, 0x09, 1, 0, 2}, "Local 31 := direction from Param 1 to Stack Object"},
                });
}

TEST(OperandPacking, FindBestObjectOrsTheFlagsIntoTheLocationAndWritesTheObjectOnlyWhenRelative)
{
    app::Wizard0EState all;
    all.function = 27;
    all.location = 4;
    all.lineOfSight = true;
    all.ignoringLockout = true;
    all.relative = true;
    all.owner = 0x08;
    all.value = "3";
    // A copy of the full state with one box cleared, so any difference in the bytes comes from
    // that box alone.
    app::Wizard0EState notRelative = all;
    notRelative.relative = false;
    app::Wizard0EState inside;
    inside.function = 1;
    inside.location = 2;
    inside.ignoringLockout = true;
    // Byte 0 is the function and byte 2 the location with the flags on top: 0x08 relative, 0x10
    // line of sight, 0x40 ignoring lockout. All three over location 4 give 0x5C; without relative
    // it is 0x54, and bytes 3 and 4 (owner and value) are zero.
    Check(0x0E, {
                    {"the defaults", app::PackWizard0E({}), {0, 0, 1}, "[Primitive 0xE] Find Best Object for Function: prepare food, Outside Only"},
                    {"every flag, relative to a temp's object", app::PackWizard0E(all),
                     {27, 0, 0x5C, 0x08, 0x03}, "[Primitive 0xE] Find Best Object for Function: Global Awareness, In "
                     "Room Only, In Line Of Site, Ignoring Lockout, Relative to object in Temp 3"},
                    {"not relative: the disabled owner and value are not written", app::PackWizard0E(notRelative),
                     {27, 0, 0x54}, "[Primitive 0xE] Find Best Object for Function: Global Awareness, In "
                     "Room Only, In Line Of Site, Ignoring Lockout"},
                    {"inside, ignoring lockout", app::PackWizard0E(inside), {1, 0, 0x42}, "[Primitive 0xE] Find Best Object for Function: cook food, Inside "
                     "Only, Ignoring Lockout"},
                });
}

TEST(OperandPacking, BreakPointWritesItsValueLowByteFirst)
{
    // The value fills bytes 0-1 and the owner byte 2. A text without any hex digit, such as G,
    // packs as value 0 and still keeps its owner.
    Check(0x0F, {
                    {"the defaults", app::PackWizard0F({}), {0, 0, 0x1D}, "[Primitive 0xF] Break Point: if (Check tree advert: Minimum Shopping (0x0) != 0)"},
                    {"a temp", app::PackWizard0F({0x08, "1234"}), {0x34, 0x12, 0x08}, "[Primitive 0xF] Break Point: if (Temp 4660 != 0)"},
                    {"a text past its digits", app::PackWizard0F({0x19, "G"}), {0, 0, 0x19}, "[Primitive 0xF] Break Point: if (Local 0 != 0)"},
                });
}

TEST(OperandPacking, OwnerChoicesNameEveryOwnerOnceAndDifferOnlyInSevenLabels)
{
    std::set<std::uint8_t> owners;
    // Collects row positions in the choice table, not owner codes. The loop runs upwards, so the
    // expected list must be in ascending order too.
    std::vector<std::size_t> differing;
    for (std::size_t row = 0; row < app::DataOwnerChoices.size(); ++row) {
        const auto& choice = app::DataOwnerChoices[row];
        owners.insert(choice.owner);
        if (bhavtext::DataOwnerNames[choice.owner] != choice.label)
            differing.push_back(row);
    }
    // 52 distinct codes with 0x33 (51) as the highest leave no gap: every code from 0 to 0x33 is
    // present.
    EXPECT_EQ(owners.size(), 52u);
    EXPECT_EQ(*owners.rbegin(), 0x33);
    EXPECT_EQ(differing, (std::vector<std::size_t>{12, 13, 14, 37, 38, 39, 50}));
    // The first row is owner 0x1D, the same owner byte that the direction and break point dialogs
    // pack by default in the tests above.
    EXPECT_EQ(app::DataOwnerChoices[0].label, "Check tree advert: Minimum");
    EXPECT_EQ(app::DataOwnerChoices[0].owner, 0x1D);
}

} // namespace
