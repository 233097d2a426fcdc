// The tree-call dialog's packing of its four argument rows, without a dialog: exact bytes for
// each state of the controls, and the describer's line of a call with those bytes, which must
// read back the arguments the dialog showed, for global, private and semi-global trees.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <cstdint>
#include <string>
#include <vector>

#include "app/bhav/wizards/CallOperandPacking.h"
#include "bhavtext/BhavDescriber.h"
#include "platform/DataFolder.h"
#include "platform/Profile.h"
#include "resources/PackMap.h"
#include "resources/PackSys.h"
#include "tables/SemiBHavLabelTables.h"
#include "tests/resources/DecoderTestSupport.h"
#include "tests/support/PackageBuilder.h"

namespace {

using app::OperandBytes;
using app::Wizard100State;

// Builds a state from four owner and value pairs, first row to last. The values stay as text, as
// in the dialog's edit boxes, so reading the digits is left to PackWizard100. The no-parameters
// flag keeps its default.
Wizard100State Arguments(std::uint8_t o1, const char* v1, std::uint8_t o2, const char* v2, std::uint8_t o3,
                         const char* v3, std::uint8_t o4, const char* v4)
{
    Wizard100State state;
    state.arguments = {{{o1, v1}, {o2, v2}, {o3, v3}, {o4, v4}}};
    return state;
}

// A list in expected may stop early: the operand bytes it leaves off are 0.
struct CallCase {
    const char* name;
    Wizard100State state;
    OperandBytes expected;
};

TEST(CallOperandPacking, ArgumentRowsAndNoParamGiveExactBytes)
{
    // The rows hold values unlike the defaults, so a row that leaked into the packed bytes would
    // show up among the FFs.
    Wizard100State noParam = Arguments(0x07, "1234", 0x08, "1", 0x09, "2", 0x19, "3");
    noParam.noParam = true;
    // Each row takes three bytes, the owner and then the value as a low and a high byte, so the
    // rows start at bytes 0, 3, 6 and 9, and byte 12 is 1. Owner 07 with "1234" gives 07 34 12.
    // The text is read as hexadecimal: "12" gives 12, not 0C. With no parameters the first eight
    // bytes are FF and byte 12 stays 0.
    const CallCase cases[] = {
        {"the defaults", {}, {0x0A, 0, 0, 0x0A, 0, 0, 0x0A, 0, 0, 0x0A, 0, 0, 0x01}},
        {"no parameters, whatever the rows hold", noParam, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
        {"the first value as decimal-looking hexadecimal", Arguments(0x0A, "12", 0x0A, "0000", 0x0A, "0000", 0x0A,
         "0000"),
         {0x0A, 0x12, 0, 0x0A, 0, 0, 0x0A, 0, 0, 0x0A, 0, 0, 0x01}},
        {"a 0X prefix", Arguments(0x0A, "0X1F", 0x0A, "0000", 0x0A, "0000", 0x0A, "0000"),
         {0x0A, 0x1F, 0, 0x0A, 0, 0, 0x0A, 0, 0, 0x0A, 0, 0, 0x01}},
        {"no digits read 0", Arguments(0x0A, "G1", 0x0A, "0000", 0x0A, "0000", 0x0A, "0000"),
         {0x0A, 0, 0, 0x0A, 0, 0, 0x0A, 0, 0, 0x0A, 0, 0, 0x01}},
        {"four owners and words low byte first", Arguments(0x07, "1234", 0x08, "1", 0x09, "FFFF", 0x1A, "0083"),
         {0x07, 0x34, 0x12, 0x08, 0x01, 0, 0x09, 0xFF, 0xFF, 0x1A, 0x83, 0, 0x01}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(app::PackWizard100(c.state), c.expected) << c.name;
}

// The private tree is stored under this group and Line names it as the caller's group; the two
// must agree for the tree's name to be found. kSemiGroup ties the semi-global tree to its lookup
// in the same way.
constexpr std::uint32_t kGroup = 0x7F000001;
constexpr std::uint32_t kSemiGroup = 0x7F0000AA;
constexpr std::uint32_t kBHAV = 0x42484156;

// The shipped global tree names, and a package of its own holding a private and a semi-global
// tree of four arguments each, so that the describer lists every argument the dialog wrote.
class CallOperandLines : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The folders are set before the labels and name maps are loaded, so that whatever these
        // look up there comes from the temporary directory.
        platform::SetProfileFolder(m_dir.filePath("profile").toStdString());
        platform::SetDataFolder(m_dir.filePath("data").toStdString());
        PackSys::ResetSharedPackages();
        tables::LoadSemiGlobalLabels();
        PackMap::BuildNameMaps();
        m_path = m_dir.filePath("calls.package").toStdString();
        // The instances 0x1000 and 0x2FFF are the opcodes the cases call.
        testsupport::PackageBuilder package;
        package.Add(kBHAV, kGroup, 0x1000, decodertest::EmptyBhav("Helper - Four Things", 4))
            .Add(kBHAV, kSemiGroup, 0x2FFF, decodertest::EmptyBhav("Semi - Four Things", 4));
        // A failed assertion here makes GoogleTest skip the test's body, though TearDown still
        // runs.
        ASSERT_TRUE(package.WriteTo(m_path));
    }
    void TearDown() override
    {
        // The maps and shared packages outlive a single test, so they are dropped here, while the
        // temporary directory still exists.
        PackMap::ReleaseMaps();
        PackSys::ResetSharedPackages();
        platform::SetDataFolder({});
    }

    std::string Line(std::uint16_t opcode, std::uint8_t nodeVersion, const OperandBytes& operands)
    {
        // The bytes go into a member, so they stay alive through the describer's call even if the
        // context only refers to them.
        m_record.assign(operands.begin(), operands.end());
        BhavInstructionContext context;
        context.packagePath = m_path;
        context.record = m_record;
        context.opcode = opcode;
        context.nodeVersion = nodeVersion;
        context.group = kGroup;
        context.semiGlobalGroup = kSemiGroup;
        context.instance = 0x1001;
        return bhavtext::DescribeInstructionLine(context);
    }

    QTemporaryDir m_dir;
    std::string m_path;
    std::vector<std::uint8_t> m_record;
};

struct LineCase {
    const char* name;
    std::uint16_t opcode;
    std::uint8_t nodeVersion;
    Wizard100State state;
    std::string line;
};

// The bytes come from PackWizard100 and go straight to the describer, so the two must agree on the
// layout for a line to match.
TEST_F(CallOperandLines, TheDescriberReadsBackTheArgumentsOfEveryKindOfTree)
{
    Wizard100State noParam;
    noParam.noParam = true;
    // The first value is typed in hexadecimal but described in decimal: 0x1234 is 4660.
    const Wizard100State four = Arguments(0x07, "1234", 0x08, "1", 0x09, "2", 0x1A, "0083");
    const std::string balloon = "[Global 0x100] Balloon - Display Speech Balloon (w/X) of GUID";
    const std::string arguments = " (Literal 4660, Temp 1, Param 2, Const 0x1001 (UNK) :0x3 (UNK))";
    const LineCase cases[] = {
        {"a global tree, owner and value", 0x100, 0, four, balloon + arguments},
        {"a global tree, owner and value, node version 1", 0x100, 1, four, balloon + arguments},
        {"a global tree, no parameters", 0x100, 1, noParam, balloon},
        {"a private tree, owner and value", 0x1000, 0, four, "[Private 0x1000] Helper - Four Things" + arguments},
        {"a private tree, no parameters", 0x1000, 0, noParam, "[Private 0x1000] Helper - Four Things"},
        {"a semi-global tree, owner and value", 0x2FFF, 1, four, "[Semi 0x2FFF] Semi - Four Things" + arguments},
        {"a semi-global tree, no parameters", 0x2FFF, 1, noParam, "[Semi 0x2FFF] Semi - Four Things"},
        {"the defaults", 0x100, 1, {},
         balloon + " (Stack Object ID, Stack Object ID, Stack Object ID, Stack Object ID)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Line(c.opcode, c.nodeVersion, app::PackWizard100(c.state)), c.line) << c.name;
}

} // namespace
