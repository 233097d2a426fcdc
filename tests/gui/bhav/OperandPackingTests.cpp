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

struct PackCase {
    const char* name;
    OperandBytes state; // the packed bytes
    OperandBytes expected;
    std::string line;
};

void Check(std::uint16_t opcode, const std::vector<PackCase>& cases)
{
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.state, c.expected);
        EXPECT_EQ(OperandLine(opcode, c.state), c.line);
    }
}

app::PickerState Picker(std::uint8_t owner, std::string text, bool constForm = false)
{
    return {owner, std::move(text), constForm};
}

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

TEST(OperandPacking, ExpressionAndRandomNumberPlaceOwnersValuesAndOperator)
{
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
    Check(0x08, {
                    {"a temp from zero to a literal",
                     app::PackWizard08({Picker(0x08, "0x2"), Picker(0x07, "0x64")}),
                     {0x02, 0, 0x08, 0, 0x64, 0, 0x07},
                     "Temp 2 := random from 0 to < Literal 100"},
                });
}

TEST(OperandPacking, RefreshWritesTheObjectAndWhatIsRefreshed)
{
    Check(0x07, {
                    {"the default", app::PackWizard07({}), {}, "[Primitive 0x7] Refresh: My graphic"},
                    {"the last rows", app::PackWizard07({1, 2}), {1, 0, 2},
                     "[Primitive 0x7] Refresh: Stack Object's room score contribution"},
                });
}

TEST(OperandPacking, OwnerChoicesNameEveryOwnerOnceAndDifferOnlyInSevenLabels)
{
    std::set<std::uint8_t> owners;
    std::vector<std::size_t> differing;
    for (std::size_t row = 0; row < app::DataOwnerChoices.size(); ++row) {
        const auto& choice = app::DataOwnerChoices[row];
        owners.insert(choice.owner);
        if (bhavtext::DataOwnerNames[choice.owner] != choice.label)
            differing.push_back(row);
    }
    EXPECT_EQ(owners.size(), 52u);
    EXPECT_EQ(*owners.rbegin(), 0x33);
    EXPECT_EQ(differing, (std::vector<std::size_t>{12, 13, 14, 37, 38, 39, 50}));
    EXPECT_EQ(app::DataOwnerChoices[0].label, "Check tree advert: Minimum");
    EXPECT_EQ(app::DataOwnerChoices[0].owner, 0x1D);
}

} // namespace
