// The instruction describer's frame, tree calls, resource look-ups and data operands, in a
// fixed look-up environment: settings and data folder of the test's own, no label package but
// the ones a test names, and a package of its own at the instruction's path.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "bhavtext/BhavDescriber.h"
#include "bhavtext/DataOperand.h"
#include "bhavtext/OperandTables.h"
#include "bhavtext/ResourceLookups.h"
#include "core/RefPack.h"
#include "platform/DataFolder.h"
#include "platform/Profile.h"
#include "resources/PackMap.h"
#include "resources/PackSys.h"
#include "tables/SemiBHavLabelTables.h"
#include "tests/support/Corpus.h"
#include "tests/support/PackageBuilder.h"
#include "tests/support/PackageView.h"
#include "tests/support/ScriptedInteraction.h"

namespace {

using testsupport::PackageBuilder;
using Bytes = std::vector<std::uint8_t>;

constexpr std::uint32_t kGroup = 0x7F000001;
constexpr std::uint32_t kSemiGroup = 0x7F0000AA;
constexpr std::uint32_t kBHAV = 0x42484156, kBCON = 0x42434F4E, kTPRP = 0x54505250, kTRCN = 0x5452434E,
                        kSTR = 0x53545223;

void Put16(Bytes& b, std::uint16_t v)
{
    b.push_back(static_cast<std::uint8_t>(v));
    b.push_back(static_cast<std::uint8_t>(v >> 8));
}

void Put32(Bytes& b, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

Bytes NameField(const std::string& name)
{
    Bytes b(64, 0);
    std::copy(name.begin(), name.end(), b.begin());
    return b;
}

void PutLabel(Bytes& b, const std::string& text)
{
    b.push_back(static_cast<std::uint8_t>(text.size()));
    b.insert(b.end(), text.begin(), text.end());
}

// A format 0x8007 tree with its argument count and no instructions.
Bytes Bhav(const std::string& name, std::uint8_t argumentCount)
{
    Bytes b = NameField(name);
    Put16(b, 0x8007);
    Put16(b, 0);          // instruction count
    b.push_back(0);       // tree type
    b.push_back(argumentCount);
    b.push_back(0);       // locals
    b.push_back(0);       // flag
    Put32(b, 0);          // tree version
    return b;
}

Bytes Bcon(const std::string& name, const std::vector<std::uint16_t>& constants)
{
    Bytes b = NameField(name);
    Put16(b, static_cast<std::uint16_t>(constants.size()));
    for (const auto c : constants)
        Put16(b, c);
    return b;
}

Bytes Tprp(const std::vector<std::string>& params, const std::vector<std::string>& locals)
{
    Bytes b = NameField("labels");
    b.insert(b.end(), {'P', 'R', 'P', 'T'});
    Put32(b, 0x4E);
    Put32(b, 0);
    Put32(b, static_cast<std::uint32_t>(params.size()));
    Put32(b, static_cast<std::uint32_t>(locals.size()));
    for (const auto& p : params)
        PutLabel(b, p);
    for (const auto& l : locals)
        PutLabel(b, l);
    Put32(b, 0);
    b.insert(b.end(), params.size(), 1);
    Put32(b, 5);
    Put32(b, 0);
    return b;
}

Bytes Trcn(const std::vector<std::string>& labels)
{
    Bytes b = NameField("constants");
    b.insert(b.end(), {'N', 'C', 'R', 'T'});
    Put32(b, 0x55);
    Put32(b, 0);
    Put32(b, static_cast<std::uint32_t>(labels.size()));
    for (std::size_t i = 0; i < labels.size(); ++i) {
        Put32(b, 1);
        Put32(b, static_cast<std::uint32_t>(i));
        PutLabel(b, labels[i]);
        Put16(b, 0);
        Put16(b, 0);
        Put16(b, 100);
    }
    return b;
}

// A text list of format 0xFFFD with the strings in language 1.
Bytes StrList(const std::vector<std::string>& strings)
{
    Bytes b = NameField("texts");
    Put16(b, 0xFFFD);
    Put16(b, static_cast<std::uint16_t>(strings.size()));
    for (const auto& s : strings) {
        b.push_back(1);
        b.insert(b.end(), s.begin(), s.end());
        b.push_back(0);
        b.push_back(0);
    }
    return b;
}

class Describer : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::SetProfileFolder(m_dir.filePath("profile").toStdString());
        platform::SetDataFolder(m_dir.filePath("data").toStdString());
        PackSys::ResetSharedPackages();
        tables::LoadSemiGlobalLabels();
        PackMap::BuildNameMaps();
        bhavtext::InstallBhavDescriber();
        m_path = m_dir.filePath("edited.package").toStdString();
        PackageBuilder package;
        package.Add(kBHAV, kGroup, 0x1002, Bhav("Helper - Count Things", 2))
            .Add(kTPRP, kGroup, 0x1002, Tprp({"who", "what"}, {}))
            .Add(kTPRP, kGroup, 0x1001, Tprp({"amount"}, {"counter"}))
            .Add(kBCON, kGroup, 0x1001, Bcon("Tuning - Prices", {10, 0xFFFE}))
            .Add(kTRCN, kGroup, 0x1001, Trcn({"Base", "Discount"}))
            .Add(kSTR, kGroup, 0x12C, StrList({"first", "second"}))
            .Add(kSTR, kGroup, 0x12D, StrList({"Hello", "Yes please", "No thanks", "A title"}))
            .Add(kSTR, kGroup, 0x12E, StrList({"Chat", "Dance"}))
            .Add(kSTR, kGroup, 0x12F, StrList({"Private tree A"}))
            .Add(kSTR, kGroup, 0x96, StrList({"Main window", "OK button"}));
        ASSERT_TRUE(package.WriteTo(m_path));
    }
    void TearDown() override
    {
        SetBhavDescriber({});
        PackMap::ReleaseMaps();
        PackSys::ResetSharedPackages();
        platform::SetDataFolder({});
    }

    BhavInstructionContext Context(std::uint16_t opcode, std::uint8_t nodeVersion, const Bytes& operands) const
    {
        m_record.assign(4, 0);
        m_record.insert(m_record.end(), operands.begin(), operands.end());
        m_record.resize(4 + 16, 0);
        BhavInstructionContext context;
        context.packagePath = m_path;
        context.record = m_record;
        context.opcode = opcode;
        context.nodeVersion = nodeVersion;
        context.operandOffset = 4;
        context.semiGlobalGroup = kSemiGroup;
        context.group = kGroup;
        context.instance = 0x1001;
        return context;
    }
    std::string Line(std::uint16_t opcode, std::uint8_t nodeVersion, const Bytes& operands) const
    {
        return DescribeBhavInstruction(Context(opcode, nodeVersion, operands));
    }
    std::string Operand(std::uint8_t owner, std::uint16_t value) const
    {
        return bhavtext::DescribeDataOperand(Context(0, 0, {}), owner, value);
    }

    QTemporaryDir m_dir;
    std::string m_path;
    mutable Bytes m_record;
    testsupport::ScriptedInteraction m_port;
};

struct LineCase {
    const char* name;
    std::uint16_t opcode;
    std::uint8_t nodeVersion;
    Bytes operands;
    std::string expected;
};

TEST_F(Describer, FramesPrefixesAndTreeCalls)
{
    const Bytes none(16, 0);
    const Bytes noArguments = {0xFF, 0xFF, 0xFF, 0xFF};
    const LineCase cases[] = {
        {"a primitive without a text of its own is its prefix", 0x05, 0, none, "[Primitive 0x5] ~(old)Drop: "},
        {"a primitive listed without a prefix", 0x02, 0, none, "My attribute 0x0 > My attribute 0x0"},
        {"0x1A is the relationship primitive", 0x1A, 0, none,
         "[Primitive 0x1A] Relationship: My attribute 0x0 := var 0 of Me to Stack Object"},
        {"an unused primitive", 0x40, 0, none, "[Primitive 0x40] ~unused: "},
        {"the last primitive", 0x7E, 0, none, "[Primitive 0x7E] Lua: "},
        {"a tree id below 0x100 calls nothing", 0x7F, 0, none, ""},
        {"0xFF is no tree either", 0xFF, 0, none, ""},
        {"a tree id from 0x3000 calls nothing", 0x3000, 0, none, ""},
        {"a global call whose first double word is all ones lists no argument", 0x100, 0, noArguments,
         "[Global 0x100] Balloon - Display Speech Balloon (w/X) of GUID"},
        {"literal words", 0x100, 1, {1, 0, 2, 0, 3, 0, 0xFF, 0xFF},
         "[Global 0x100] Balloon - Display Speech Balloon (w/X) of GUID (1, 2, 3, 65535)"},
        {"data owner and value triples", 0x100, 1,
         {0x07, 5, 0, 0x08, 2, 0, 0x09, 0, 0, 0x0A, 0, 0, 0x01},
         "[Global 0x100] Balloon - Display Speech Balloon (w/X) of GUID (Literal 5, Temp 2, Param 0 (amount), "
         "Stack Object ID)"},
        {"the caller's own parameters", 0x100, 1, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x02},
         "[Global 0x100] Balloon - Display Speech Balloon (w/X) of GUID (original param 0, original param 1, "
         "original param 2, original param 3)"},
        {"passing through needs a node version", 0x100, 0, {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x02},
         "[Global 0x100] Balloon - Display Speech Balloon (w/X) of GUID (1, 0, 0, 0)"},
        {"mode byte 0xFF lists literal words whatever its bits", 0x100, 1,
         {7, 0, 8, 0, 9, 0, 10, 0, 0, 0, 0, 0, 0xFF},
         "[Global 0x100] Balloon - Display Speech Balloon (w/X) of GUID (7, 8, 9, 10)"},
        {"a global tree without arguments", 0x101, 0, {1}, "[Global 0x101] Object in Hand - Remove Objects"},
        {"a global tree past the shipped names, not found", 0x622, 0, {1},
         "[Global 0x622]  (UNK) (1, 0, 0, 0)"},
        {"a private tree found in the package, with its parameter labels", 0x1002, 0, {5, 0, 6, 0},
         "[Private 0x1002] Helper - Count Things (who = 5, what = 6)"},
        {"a semi-global tree without a label row is looked for like a private one", 0x2000, 0, {1},
         "[Semi 0x2000]  (UNK) (1, 0, 0, 0)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Line(c.opcode, c.nodeVersion, c.operands), c.expected) << c.name;
}

TEST_F(Describer, ArgumentsEndAtTheLastOperandByte)
{
    // A called tree of ten arguments: triples stop after the fifth (bytes 12 to 14), literal
    // words after the eighth (bytes 14 and 15); passing through lists all ten.
    PackageBuilder package;
    package.Add(kBHAV, kGroup, 0x1003, Bhav("Many", 10));
    ASSERT_TRUE(package.WriteTo(m_path));
    PackSys::ResetSharedPackages();
    Bytes triples(16, 0);
    triples[12] = 0x07; // the mode byte is also the fifth argument's owner: Literal
    for (int i = 0; i < 4; ++i)
        triples[static_cast<std::size_t>(3 * i)] = 0x07;
    EXPECT_EQ(Line(0x1003, 1, triples),
              "[Private 0x1003] Many (Literal 0, Literal 0, Literal 0, Literal 0, Literal 0)");
    EXPECT_EQ(Line(0x1003, 1, {1, 0, 2, 0, 3, 0, 4, 0, 5, 0, 6, 0, 0, 0, 8, 0}),
              "[Private 0x1003] Many (1, 2, 3, 4, 5, 6, 0, 8)");
    Bytes passing(16, 0);
    passing[12] = 0x02;
    std::string all;
    for (int i = 0; i < 10; ++i)
        all += (i ? ", " : "") + std::string("original param ") + std::to_string(i);
    EXPECT_EQ(Line(0x1003, 1, passing), "[Private 0x1003] Many (" + all + ")");
}

TEST_F(Describer, SwitchedOffLookUpsGiveTheirNotFoundTexts)
{
    platform::WriteProfileInt("Settings", "NoFunc", 1);
    platform::WriteProfileInt("Settings", "NoConst", 1);
    platform::WriteProfileInt("Settings", "NoTPRP", 1);
    EXPECT_EQ(Line(0x1002, 0, {5, 0, 6, 0}), "[Private 0x1002]  (UNK) (5, 6, 0, 0)");
    EXPECT_EQ(Operand(0x1A, 0x0081), "Const 0x1001 (UNK) :0x1 (UNK = Discount)") << "TRCN labels stay on";
    EXPECT_EQ(Operand(0x09, 0), "Param 0");
}

struct OperandCase {
    std::uint8_t owner;
    std::uint16_t value;
    std::string expected;
};

TEST_F(Describer, DataOperandsNameTheirOwnersAndFields)
{
    auto rangeError = [&](const std::string& what) { return " Range Error: " + what + " Group = 7F000001, Instance = 1001 "; };
    const OperandCase cases[] = {
        {0x00, 0x1F, "My attribute 0x1F"},
        {0x05, 0x2, "Stack Object's [semi] attribute 0x2"},
        {0x03, 0x0B, "Me"},
        {0x04, 0x0B, "Stack Object"},
        {0x03, 0x00, "My graphic (0x0)"},
        {0x04, 0x70, "Stack Object's Pet Awareness Value (0x70)"},
        {0x03, 0x71, rangeError("Own data (113(0x71))")},
        {0x06, 0x23, "Global(Parental Control (non zero =  on))"},
        {0x06, 58, rangeError("Global (58(0x3a))")},
        {0x07, 0xFFFF, "Literal 65535"},
        {0x08, 7, "Temp 7"},
        {0x09, 0, "Param 0 (amount)"},
        {0x09, 1, "Param 1"},
        {0x19, 0, "Local 0 (counter)"},
        {0x0A, 0, "Stack Object ID"},
        {0x0A, 1, "invalid"},
        {0x0B, 4, "Temp [temp] [Temp 4]"},
        {0x31, 2, "Stack Objects slot [temp] [Temp 2]"},
        {0x0D, 0xFFFF, "Stack Object's Temp -1 0xFFFF"},
        {0x32, 0x8000, "Stack Object's [semi] attribute [param] -32768 0x8000"},
        {0x0E, 5, "My motive Energy (0x5)"},
        {0x1D, 16, rangeError("Motives (16(0x10))")},
        {0x12, 0x41, "My person data Gender(0=male/1=female) (0x41)"},
        {0x20, 0xCB, "Neighbor's person data Attraction Traits 3 (0xCB)"},
        {0x13, 204, rangeError("Person data (204(0xcc))")},
        {0x33, 0x36, "Stack Object's master definition cGeneric Sims Callsatalog popup id (0x36)"},
        {0x17, 7, "room [Temp 0] unknown 7 (0x7)"},
        {0x18, 11, rangeError("Neighbor data (11(0x0b))")},
        {0x21, 0x16, "Job data [Temp 0,1] has suit (0x16)"},
        {0x22, 3, "Neighborhood data hide arrow (0x3)"},
        {0x23, 0x36, "Stack Object's function Object Updated by Design Mode (0x36)"},
        {0x23, 55, rangeError("Entry Points (55(0x37))")},
        {0x28, 9, "Stack Object's temporary token Token Property Value (Not Implemented) (0x9)"},
        {0x1A, 0x2083, "Const 0x2001 (UNK) :0x3 (UNK)"},
        {0x1A, 0x6083, "Const 0xF5BA (UNK) :0x3 (UNK)"},
        {0x1A, 0x8003, "Const 0x1040 (UNK) :0x3 (UNK)"},
        {0x1A, 0x0080, "Const 0x1001 (Tuning - Prices) :0x0 (10 = Base)"},
        {0x1A, 0x0081, "Const 0x1001 (Tuning - Prices) :0x1 (-2 = Discount)"},
        {0x1A, 0x0082, "Const 0x1001 (Tuning - Prices) :0x2 (UNK)"},
        {0x2F, 0x800B, "Const [temp] 0x1401:[Temp 3]"},
        {0x2F, 0x000B, "Const [temp] 0x1001:[Temp 3]"},
        {0x34, 1, ""},
        {0xFF, 1, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Operand(c.owner, c.value), c.expected) << std::hex << int(c.owner) << " " << c.value;
}

TEST_F(Describer, ResourceLookUps)
{
    using namespace bhavtext;
    EXPECT_EQ(DescribeBconConstant(0xFFFF, m_path, kSemiGroup, kGroup, 0x1001), "");
    std::string text = "x";
    EXPECT_TRUE(LookupStringSetText(text, m_path, kGroup, 0x12C, 1));
    EXPECT_EQ(text, "xsecond");
    EXPECT_TRUE(LookupStringSetText(text, m_path, kGroup, 0x12C, 5));
    EXPECT_EQ(text, "xsecond (UNK)") << "a string past the end of the set";
    EXPECT_FALSE(LookupStringSetText(text, m_path, kGroup, 0x12A, 0)) << "no such set";
    EXPECT_EQ(text, "xsecond (UNK)");
    platform::WriteProfileInt("Settings", "NoSTR", 1);
    EXPECT_FALSE(LookupStringSetText(text, m_path, kGroup, 0x12C, 0));
    EXPECT_EQ(LookupTreeParamLabel(m_path, kSemiGroup, kGroup, 1, 0x1002, 1), "what");
    EXPECT_EQ(LookupTreeParamLabel(m_path, kSemiGroup, kGroup, 2, 0x1002, 1), "");
    EXPECT_EQ(LookupTreeConstantLabel(m_path, kSemiGroup, kGroup, 1, 0x1001), "Discount");
    EXPECT_EQ(FormatObjectGuidName(0x12345678), "") << "a GUID the dictionary does not know";
    std::string call;
    EXPECT_EQ(DescribeTreeCallTarget(m_path, 0xFF, kGroup, kSemiGroup, call), 0);
    EXPECT_EQ(call, "");
}

// The labels of real label packages, named in the settings: a call of a global tree lists its
// arguments by the names its TPRP in the "Global Label" package gives them.
TEST_F(Describer, CorpusGlobalLabelsNameTheArgumentsOfACall)
{
    const auto corpus = testsupport::CorpusPath("labels-globals.package");
    if (!corpus)
        GTEST_SKIP() << "MORVEK_CORPUS is not set";
    // The labels of tree 0x100 read from the file without the program's decoders: the
    // header's parameter count at 76, then length-prefixed labels from byte 84.
    const Bytes file = testsupport::ReadWholeFile(*corpus);
    std::vector<std::string> labels;
    for (const auto& e : testsupport::ReadCorpusIndex(file)) {
        if (e.type != kTPRP || e.group != 0x7FD46CD0 || e.instance != 0x100)
            continue;
        Bytes stored(file.begin() + e.offset, file.begin() + e.offset + e.size);
        const Bytes data = IsRefPackCompressed(stored)
                               ? DecompressRefPack(stored, RefPackUnpackedSize(stored)).value_or(Bytes())
                               : stored;
        ASSERT_GE(data.size(), 84u);
        const std::uint32_t params = testsupport::Dword(data, 76);
        std::size_t at = 84;
        for (std::uint32_t i = 0; i < params && at < data.size(); ++i) {
            const std::size_t length = data[at];
            labels.emplace_back(data.begin() + static_cast<std::ptrdiff_t>(at + 1),
                                data.begin() + static_cast<std::ptrdiff_t>(at + 1 + length));
            at += 1 + length;
        }
    }
    if (labels.size() < 4)
        GTEST_SKIP() << "the corpus holds no labels of global tree 0x100";
    platform::WriteProfileString("Settings", "Global Label", *corpus);
    const std::string expected = "[Global 0x100] Balloon - Display Speech Balloon (w/X) of GUID (" + labels[0] +
                                 " = 1, " + labels[1] + " = 2, " + labels[2] + " = 3, " + labels[3] + " = 4)";
    EXPECT_EQ(Line(0x100, 1, {1, 0, 2, 0, 3, 0, 4, 0}), expected);
}

const std::string kRange = " Range Error: ";
const std::string kWhere = " Group = 7F000001, Instance = 1001 ";

TEST_F(Describer, PrimitivesSleepToGetDirectionTo)
{
    const LineCase cases[] = {
        {"sleep", 0x00, 0, {0}, "[Primitive 0x0] Sleep: for Param 0 (amount) ticks"},
        {"a call with a hint", 0x01, 0, {0x00},
         "[Primitive 0x1] Generic Sims Call: Exit Lot Temp 0:neighborhood, Temp 1:evict, Temp 2:save lot, Temp 3:reset tutorial"},
        {"the last call with a hint", 0x01, 0, {0x35},
         "[Primitive 0x1] Generic Sims Call: Set Facial Overlay State Temp 0:tableID, Temp 1:index, Temp 2:state, Temp 3:fallback"},
        {"a call without a hint", 0x01, 0, {0x36}, "[Primitive 0x1] Generic Sims Call: add want slot"},
        {"the last call", 0x01, 0, {0x4F}, "[Primitive 0x1] Generic Sims Call: unknown 4F"},
        {"a call past the names", 0x01, 0, {0x50},
         "[Primitive 0x1] Generic Sims Call: " + kRange + "Generic Sims Call (80(0x50))" + kWhere},
        {"a flag set by its name", 0x02, 0, {0x08, 0, 3, 0, 0, 0x09, 0x04, 0x07},
         "Stack Object's flags (0x8) Set Flag allow object and person intersection"},
        {"the last flag of a table", 0x02, 0, {0x08, 0, 16, 0, 0, 0x09, 0x04, 0x07},
         "Stack Object's flags (0x8) Set Flag Lightning Strikeable"},
        {"a flag past its table", 0x02, 0, {0x08, 0, 17, 0, 0, 0x09, 0x04, 0x07},
         "Stack Object's flags (0x8) Set Flag " + kRange + "Flags 1 (16(0x10))" + kWhere},
        {"flag 0 is a literal", 0x02, 0, {0x08, 0, 0, 0, 0, 0x09, 0x04, 0x07},
         "Stack Object's flags (0x8) Set Flag Literal 0"},
        {"a flag of a field without names", 0x02, 0, {5, 0, 4, 0, 0, 0x08, 0x00, 0x07},
         "My attribute 0x5 Flag Set? Literal 4"},
        {"a body flag", 0x02, 0, {0x51, 0, 16, 0, 0, 0x0A, 0x12, 0x07},
         "My person data Body Flags (0x51) Clear Flag 16 unused"},
        {"a function sort flag", 0x02, 0, {0x28, 0, 11, 0, 0, 0x08, 0x33, 0x07},
         "Stack Object's master definition function sort flags (0x28) Flag Set? Career Rewards"},
        {"abs closes its parenthesis", 0x02, 0, {1, 0, 0, 0, 0, 0x14, 0x08, 0x09}, "Temp 1 := abs(Param 0 (amount))"},
        {"int32", 0x02, 0, {1, 0, 7, 0, 0, 0x15, 0x08, 0x07}, "Temp 1 := int32(Literal 7)"},
        {"the last operator printed", 0x02, 0, {1, 0, 2, 0, 0, 0x13, 0x08, 0x07}, "Temp 1 xor= Literal 2"},
        {"an operator past the table", 0x02, 0, {1, 0, 2, 0, 0, 0x16, 0x08, 0x07},
         "Temp 1" + kRange + "Operator (22(0x16))" + kWhere + "Literal 2"},
        {"the worst motives ignore the mask", 0x03, 0, {0xFF, 0xFF, 0, 0},
         "[Primitive 0x3] Find Best Interaction: for the N current worst motives."},
        {"named motives", 0x03, 0, {0xA0, 0, 0x01, 0},
         "[Primitive 0x3] Find Best Interaction:  for Energy for Hunger. Choose remaining motives from the worst."},
        {"room and nested interactions", 0x03, 0, {0, 0, 0, 0x1E},
         "[Primitive 0x3] Find Best Interaction: ., Only test objects in room held in temp 0 including Out Of World "
         "Objects., Find Nested Interactions Only and only on current Interaction object."},
        {"refresh my graphic", 0x07, 0, {0, 0, 0}, "[Primitive 0x7] Refresh: My graphic"},
        {"refresh lighting", 0x07, 0, {1, 0, 1}, "[Primitive 0x7] Refresh: Stack Object's lighting contribution"},
        {"refresh room score", 0x07, 0, {0, 0, 5}, "[Primitive 0x7] Refresh: My room score contribution"},
        {"random number", 0x08, 0, {1, 0, 0x08, 0, 10, 0, 0x07}, "Temp 1 := random from 0 to < Literal 10"},
        {"distance from me", 0x0B, 0, {2, 0}, "Temp 2 := distance from Me to Stack Object"},
        {"distance from a local in hundredths", 0x0B, 0, {2, 0, 1, 0x19, 0, 0, 2},
         "Temp 2 := distance from Local 0 (counter) to Stack Object in 1/100ths of a tile"},
        {"direction in degrees", 0x0C, 0, {3, 0, 0x08}, "Temp 3 := direction from Me to Stack Object in degrees"},
        {"direction without degrees", 0x0C, 0, {3, 0, 0x08, 0, 0, 0, 0, 0, 2},
         "Temp 3 := direction from Me to Stack Object"},
        {"no text of its own", 0x09, 0, {1, 2, 3}, "[Primitive 0x9] ~(old)Burn: "},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Line(c.opcode, c.nodeVersion, c.operands), c.expected) << c.name;
}

TEST_F(Describer, PrimitivesPushInteractionToRelationship)
{
    const LineCase cases[] = {
        {"push with no flags", 0x0D, 0, {0x12, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x0A},
         "[Primitive 0xD] Push Interaction: #0x12 of Param 0 (amount) onto the stack object's queue, user driven "
         "priority, Icon Index is 0xA"},
        {"push with every flag", 0x0D, 0, {0, 0, 0, 0xFB, 0, 0x08, 3, 0, 0x08, 1, 0, 0x08, 2, 0, 0x0D, 0},
         "[Primitive 0xD] Push Interaction: getting interaction # from Temp 3 of Local 0 (counter) onto the stack "
         "object's queue, inherited priority, use icon from Local 0 (counter), Getting Icon Index from Temp 6, use "
         "name, Force run check tree, Passing first 4 params in, Linking to interaction with ID in Temp 1, Returing "
         "ID in Temp 2"},
        {"push from the last FBA", 0x0D, 0, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x06, 0},
         "[Primitive 0xD] Push Interaction: getting interaction # from results of last FBA call Param 0 (amount) "
         "onto the stack object's queue, inherited priority use Icon from selector GUID in temp 4/5, Icon Index is 0x0"},
        {"push priority past the table", 0x0D, 0, {0, 0, 4},
         "[Primitive 0xD] Push Interaction: #0x0 of Param 0 (amount) onto the stack object's queue, " + kRange +
             "Priorities (4(0x04))" + kWhere + ", Icon Index is 0x0"},
        {"find the best object", 0x0E, 0, {0x12, 0, 0x59, 0x08, 5, 0},
         "[Primitive 0xE] Find Best Object for Function: pre route , Outside Only, In Line Of Site, Ignoring "
         "Lockout, Relative to object in Temp 5"},
        {"the last function", 0x0E, 0, {0x1B, 0, 0x06},
         "[Primitive 0xE] Find Best Object for Function: Global Awareness, Inside Only"},
        {"a function past the table", 0x0E, 0, {0x1C},
         "[Primitive 0xE] Find Best Object for Function: " + kRange + "Function table (28(0x1c))" + kWhere},
        {"break point", 0x0F, 0, {4, 0, 0x08}, "[Primitive 0xF] Break Point: if (Temp 4 != 0)"},
        {"relative placement facing nowhere", 0x10, 0, {7, 0, 0x08, 0xFF, 0x08, 1, 0, 0x09, 0, 0, 3},
         "[Primitive 0x10] Find Location For: Temp 1 relative to Param 0 (amount), literal routing slot 3, facing,  "
         "in literal routing slot, prefer empty"},
        {"relative placement facing everywhere", 0x10, 0, {0, 0, 0x0A, 0, 0x08, 1, 0, 0x09, 0, 0, 3},
         "[Primitive 0x10] Find Location For: Temp 1 relative to Param 0 (amount), facing N NE E SE S SW W NW"},
        {"placement from a start object", 0x10, 0, {0, 0, 0x01},
         "[Primitive 0x10] Find Location For: Stack Object, start at Local 0 (counter), prefer empty"},
        {"placement flags", 0x10, 0, {1, 0, 0xF6},
         "[Primitive 0x10] Find Location For:  out of world, user editable, on level ground, with empty border, "
         "begin in front of refobj, with line of site to center"},
        {"the last placement mode", 0x10, 0, {8, 0, 0x02}, "[Primitive 0x10] Find Location For:  in global routing slot"},
        {"a placement mode past the table", 0x10, 0, {9, 0, 0x02},
         "[Primitive 0x10] Find Location For: " + kRange + "Find GLB (9(0x09))" + kWhere},
        {"idle handling the sub queue", 0x11, 0, {1, 0, 1, 0, 1}, "[Primitive 0x11] Idle for Input: Handle Sub Queue Interactions"},
        {"idle without push", 0x11, 0, {1, 0, 0, 0, 0}, "[Primitive 0x11] Idle for Input: for Param 1 ticks, do not allow push"},
        {"idle with push", 0x11, 0, {1, 0, 1, 0, 0}, "[Primitive 0x11] Idle for Input: for Param 1 ticks, allow push"},
        {"remove me", 0x12, 0, {0, 0, 0}, "[Primitive 0x12] Remove Object Instance: Me, cleanup all"},
        {"remove the stack object", 0x12, 0, {1, 0, 3}, "[Primitive 0x12] Remove Object Instance: Stack Object, return immediately"},
        {"a character from a GUID", 0x13, 0, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0x08},
         "[Primitive 0x13] Make New Character: getting data from object with GUID in temp 0/1 "},
        {"a character from a token", 0x13, 0, {0xFF, 0, 0, 0, 0, 0, 0, 0, 0, 0x10},
         "[Primitive 0x13] Make New Character: getting data from object with GUID in temp Token "},
        {"a character from parents", 0x13, 0, {3, 1, 2, 0x08, 2, 0, 0x08, 1, 0, 0x07},
         "[Primitive 0x13] Make New Character: using Neighbor ID in Temp 1 as parent 1 and Neighbor ID in Temp 2 as "
         "parent 2 age in Local 1, gender in Local 2, skin color in Local 3"},
        {"a character from IDs", 0x13, 0, {0, 0, 0, 0x08, 2, 0, 0x08, 1, 0, 0x01},
         "[Primitive 0x13] Make New Character: using ID in Temp 1 as parent 1 and ID in Temp 2 as parent 2 "},
        {"a character from the bin", 0x13, 0, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0xE0},
         "[Primitive 0x13] Make New Character: , Getting character from Bin, Using external guid for Thumbnail "
         "Outfit from GUID in temp 2/3"},
        {"an outfit from an operand", 0x13, 0, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0x40, 0x08, 4, 0},
         "[Primitive 0x13] Make New Character: , Using external guid for Thumbnail Outfit from Temp 4"},
        {"run a functional tree", 0x14, 0, {0x1B, 0, 7},
         "[Primitive 0x14] Run Functional Tree: Global Awareness, change icon, passing parameters from calling tree, "
         "running check tree only"},
        {"a functional tree past the table", 0x14, 0, {0x1C},
         "[Primitive 0x14] Run Functional Tree: " + kRange + "Functional table (28(0x1c))" + kWhere},
        {"turn with two blanks", 0x16, 0, {0x04}, "turnbody  towards north"},
        {"the last turn", 0x16, 0, {0x1A}, "turn body to relative dir in temp 0"},
        {"a turn past the table", 0x16, 0, {27}, kRange + "Turn body (27(0x1b))" + kWhere},
        {"a global sound from the stack object", 0x17, 0, {0x10, 0x27, 0, 0, 0x02, 5},
         "[Primitive 0x17] Play / Stop Sound Event: Play Sound Global id = 0x0, with stack obj as source"},
        {"a private sound stopped", 0x17, 0, {5, 0, 0x22, 0x56, 0x50, 7},
         "[Primitive 0x17] Play / Stop Sound Event: Stop Sound Private id = 0x5, auto vary, sampled at 22050, w2, volume 7"},
        {"a semi-global sound", 0x17, 0, {0x21, 0x4E}, "[Primitive 0x17] Play / Stop Sound Event: Play Sound SemiGlobal id = 0x1"},
        {"subtract a literal", 0x19, 0, {0, 0, 100, 0, 0, 0, 3}, "[Primitive 0x19] Alter Budget: subtract Literal 100 as food expense"},
        {"an amount from byte 1's owner", 0x19, 0, {3, 0x08, 2, 0, 0x05, 0, 9},
         "[Primitive 0x19] Alter Budget: test if Temp 2 Multiplied by value in Temp2 may be subtracted as business"},
        {"the amount in temps needs a node version", 0x19, 1, {0, 0, 0, 0, 0x0B, 0, 10, 3, 0},
         "[Primitive 0x19] Alter Budget: test if amount in temp 2 and 3 Multiplied by 3 may be added" + kRange +
             "Expenses (10(0x0a))" + kWhere},
        {"without a node version the amount is the operand", 0x19, 0, {1, 0, 0, 0, 0x0B, 0, 1, 3, 0},
         "[Primitive 0x19] Alter Budget: test if Param 0 (amount) Multiplied by 3 may be added as job income"},
        {"an old relationship assigned to", 0x1A, 0, {2, 0, 0, 0, 0x08, 0, 1, 0},
         "[Primitive 0x1A] Relationship: Temp 1 := var 2 of Me to Stack Object"},
        {"an old relationship assigned from", 0x1A, 0, {2, 0x06, 3, 0, 0x08, 0, 1, 0},
         "[Primitive 0x1A] Relationship: var 2 of Stack Object to Local 0 (counter) := Temp 1, fail if too small, use neighbor IDs"},
        {"an old relationship from a local", 0x1A, 0, {2, 0x03, 0, 0, 0x08, 0, 1, 0},
         "[Primitive 0x1A] Relationship: Temp 1 := var 2 of Local 0 (counter) to Stack Object"},
        {"a new relationship by label", 0x1A, 1, {2, 0x0A, 0x08, 0, 0, 0x08, 1, 0, 0x08, 2, 0},
         "[Primitive 0x1A] Relationship: Access var 2 (LTR) of Temp 0 to Temp 1. Put value into Temp 2, use neighbor IDs"},
        {"the last relation label", 0x1A, 1, {8, 0x02, 0x08, 0, 0, 0x08, 1, 0, 0x08, 2, 0},
         "[Primitive 0x1A] Relationship: Access var 8 (Attraction) of Temp 0 to Temp 1. Put value into Temp 2, use neighbor IDs"},
        {"a new relationship read", 0x1A, 1, {9, 0x0D, 0x08, 0, 0, 0x08, 1, 0, 0x08, 2, 0},
         "[Primitive 0x1A] Relationship: Access var 9 of Temp 0 to Temp 1. Get value from Temp 2, fail if too "
         "small, don't check presence of second object"},
        {"a relation label past the table", 0x1A, 1, {9, 0x02, 0x08, 0, 0, 0x08, 1, 0, 0x08, 2, 0},
         "[Primitive 0x1A] Relationship: Access var 9 " + kRange + "Relation Labels (9(0x09))" + kWhere +
             "of Temp 0 to Temp 1. Put value into Temp 2, use neighbor IDs"},
        {"no text of its own", 0x15, 0, {1}, "[Primitive 0x15] ~Show String ( UNUSED ): "},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Line(c.opcode, c.nodeVersion, c.operands), c.expected) << c.name;
}

TEST_F(Describer, PrimitivesGoToRelativePositionToTestSimInteractingWith)
{
    const std::string dialog = "[Primitive 0x24] Dialog: ";
    const std::string waits = ", icon: automatic, wait for user: True , block simulation: True ";
    const LineCase cases[] = {
        {"relative position row 0", 0x1B, 0, {0, 0, 0xFE, 0xFE},
         "[Primitive 0x1B] Go To Relative Position: Location = On top of, Direction = Facing"},
        {"relative position last rows and flags", 0x1B, 0, {0, 0, 7, 7, 0, 0, 6},
         "[Primitive 0x1B] Go To Relative Position: Location = In front and to the left of, Direction = 45o left of "
         "same direction, no failure trees , allow different altitudes "},
        {"a location past the table", 0x1B, 0, {0, 0, 8, 0xFE},
         "[Primitive 0x1B] Go To Relative Position: " + kRange + "Relative locations (10(0x0a))" + kWhere +
             ", Direction = Facing"},
        {"a global tree by name", 0x1C, 0, {0, 0, 0x01, 0, 1},
         "[Primitive 0x1C] Run Tree by Name: [Global STR# 0x12F:0x0] leave neighbor, run in my stack"},
        {"byte 4 of 0 is index 255", 0x1C, 0, {0, 0, 0x01, 0, 0, 3},
         "[Primitive 0x1C] Run Tree by Name: [Global STR# 0x12F:0xFF] 255 is the current limit, don't use this one "
         "until Run Tree By Name is updated"},
        {"a global name the data does not hold", 0x1C, 0, {0, 0, 0x21, 0, 6, 3},
         "[Primitive 0x1C] Run Tree by Name: [Global STR# 0x12F:0x5] , Passing in params from the current tree"},
        {"a private tree by name", 0x1C, 0, {0, 0, 0, 0, 1, 1},
         "[Primitive 0x1C] Run Tree by Name: [Private STR# 0x12F:0x0] Private tree A, run in Stack Object's stack"},
        {"a semi-global set that is not there", 0x1C, 0, {0, 0, 0x02, 0, 1, 2},
         "[Primitive 0x1C] Run Tree by Name: [SemiGlobal STR# 0x12F:0x0] , push onto my stack"},
        {"passing parameters", 0x1C, 0, {0, 0, 0x1C, 0, 1, 3, 0x07, 1, 0, 0x08, 2, 0, 0x09, 0, 0},
         "[Primitive 0x1C] Run Tree by Name: [Private STR# 0x12F:0x0] Private tree A, ignore semiglobal trees, "
         "ignore global trees, Passing in params where param 0 = Literal 1, param 1 = Temp 2, param 2 = Param 0 (amount)"},
        {"motive change", 0x1D, 0, {0x07, 0x07, 5, 0, 10, 0, 100, 0},
         "[Primitive 0x1D] Set Motive Change: My motive Energy (0x5) += Literal 10 per hour, stop at Literal 100"},
        {"motive change cleared", 0x1D, 0, {0, 0, 0, 3},
         "[Primitive 0x1D] Set Motive Change: clear all, Auto Clearing the Person Data Motive Decay value"},
        {"the last gosub", 0x1E, 0, {3}, "Gosub Top User Action"},
        {"a gosub past the table", 0x1E, 0, {4}, kRange + "Gosub Found Action (4(0x04))" + kWhere},
        {"next object into nowhere", 0x1F, 0, {0, 0, 0, 0, 0x80, 0x0A}, "[Primitive 0x1F] Set to Next: object"},
        {"next object of a type into a local", 0x1F, 0, {0x78, 0x56, 0x34, 0x12, 4, 0x19, 0, 0},
         "[Primitive 0x1F] Set to Next: Local 0 (counter) := next object of type GUID 0x12345678"},
        {"next adjacent object", 0x1F, 0, {0, 0, 0, 0, 0x89, 0x0A, 3, 2},
         "[Primitive 0x1F] Set to Next: invalid := next obj adjacent to object in local 0x3"},
        {"the last kind", 0x1F, 0, {0, 0, 0, 0, 0x33, 0x0A}, "[Primitive 0x1F] Set to Next: neighbor cat"},
        {"a kind past the table", 0x1F, 0, {0, 0, 0, 0, 52, 0x0A},
         "[Primitive 0x1F] Set to Next: " + kRange + "Next object (52(0x34))" + kWhere},
        {"a field condition", 0x1F, 1, {0, 0, 0, 0, 0, 0x0A, 0, 0, 3, 0x0B, 0, 5, 0},
         "[Primitive 0x1F] Set to Next: object, where object id := 5, [including disabled objects]"},
        {"a field past the table", 0x1F, 1, {0, 0, 0, 0, 0, 0x0A, 0, 0, 2, 113, 0, 5, 0},
         "[Primitive 0x1F] Set to Next: object, where " + kRange + "Own data (113(0x71))" + kWhere + " := 5"},
        {"no conditions before node version 1", 0x1F, 0, {0, 0, 0, 0, 0, 0x0A, 0, 0, 3, 0x0B, 0, 5, 0},
         "[Primitive 0x1F] Set to Next: object"},
        {"the temporary token", 0x20, 0, {0x2B, 0xAB, 0x7C, 0x4C, 0, 0, 0x19, 0},
         "[Primitive 0x20] Test Object Type: type of Local 0 (counter)the GUID of the temporary inventory token"},
        {"a known object", 0x20, 0, {0xB9, 0x4B, 0x6B, 0x0D, 0, 0, 0x19, 0},
         "[Primitive 0x20] Test Object Type: type of Local 0 (counter) == GUID 0x0D6B4BB9 (0x7F8FC264: Zits Controller)"},
        {"an object by its original GUID", 0x20, 0, {0x11, 0x11, 0x11, 0x11, 0, 0, 0x19, 3},
         "[Primitive 0x20] Test Object Type: type of Local 0 (counter) == GUID 0x11111111 Checking against original, "
         "not current GUID, incoming ID is a neighbor ID"},
        {"the selected GUID", 0x20, 0, {0x11, 0x11, 0x11, 0x11, 0, 0, 0x19, 7},
         "[Primitive 0x20] Test Object Type: Return GUID selected in Temp0/1  == GUID 0x11111111"},
        {"the worst motives", 0x21, 0, {0, 0, 0, 0, 1, 0, 2, 0},
         "[Primitive 0x21] Find 5 Worst Motives: stack object's lowest Physical Motive into temps 0-4"},
        {"owner and type past their tables", 0x21, 0, {0, 0, 0, 0, 3, 0, 3, 0},
         "[Primitive 0x21] Find 5 Worst Motives: " + kRange + "Short owner (3(0x03))" + kWhere + kRange +
             "Motive type (3(0x03))" + kWhere},
        {"press a control", 0x22, 0, {0, 0, 0, 1, 0, 0},
         "[Primitive 0x22] UI Effect: Press Control OK button in window Main window"},
        {"start an effect", 0x22, 0, {3, 0, 0, 1, 0, 0, 1, 0},
         "[Primitive 0x22] UI Effect: Play Effect on Control OK button in window Main window Starting Effect "},
        {"reset all: the window alone", 0x22, 0, {5}, "[Primitive 0x22] UI Effect: Reset State on All Controls  in window Main window"},
        {"a TNS node: neither control nor window", 0x22, 0, {8, 0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 1, 0, 0x08},
         "[Primitive 0x22] UI Effect: Set Event Tree on TNS node  Using Global Event Tree: 0x100 ([Global 0x100] "
         "Balloon - Display Speech Balloon (w/X) of GUID), Getting TNS ID from Temp 1"},
        {"no event tree", 0x22, 0, {4, 0, 0, 1, 0, 0}, "[Primitive 0x22] UI Effect: Set Event tree on Control OK button in window Main window No Event Tree"},
        {"global names not found", 0x22, 0, {0, 0, 0, 1, 0, 5},
         "[Primitive 0x22] UI Effect: Press Control [Global STR# 0x96:0x1] in window [Global STR# 0x96:0x0]"},
        {"an action without a text", 0x22, 0, {11, 0, 0, 1, 0, 0x0A},
         "[Primitive 0x22] UI Effect: [SemiGlobal STR# 0x96:0x1] in window [SemiGlobal STR# 0x96:0x0]"},
        {"camera off", 0x23, 0, {0, 0, 0, 0, 0}, "[Primitive 0x23] Camera Control: un-show stack obj"},
        {"camera centred", 0x23, 0, {30, 0, 0, 2, 0x49},
         "[Primitive 0x23] Camera Control: show stack obj, mid zoom, center, using timeout of 30"},
        {"camera slowed", 0x23, 0, {0, 0, 0, 0, 0x21},
         "[Primitive 0x23] Camera Control: show stack obj zoom, slow down, using timeout in temp 0"},
        {"a message with buttons and title", 0x24, 0, {0, 0, 1, 2, 3, 0, 4, 0, 0},
         dialog + "message: , Message: Hello, Yes: Yes please, No: No thanks, Title: A title" + waits},
        {"a tri choice", 0x24, 0, {0, 0, 1, 0, 0, 2, 0, 0x31, 0},
         dialog + "Temp 3 := yes-no-cancel tri choice: , Message: Hello, icon: automatic, wait for user: False , "
                  "block simulation: True "},
        {"a text notification", 0x24, 0, {0, 0, 1, 0, 0, 8, 0, 0x20, 0, 1, 5, 0, 4},
         dialog + "Text Notification: , Message: Hello, TNS Sim (about Object ID in Temp 1) Type, priority 2, timeout "
                  "5, putting Text ID in temp 2" + waits},
        {"a modified text notification", 0x24, 0, {0, 0, 1, 0, 0, 0x0A, 0, 0x20, 0, 0, 0, 0, 1},
         dialog + "Text Notification Modify: , Message: Hello, TNS System Type, priority 1, timeout 0, getting Text ID "
                  "in temp 2" + waits},
        {"a stopped text notification", 0x24, 0, {0, 0, 1, 0, 0, 9, 0, 0x10, 0, 0, 0, 0, 1},
         dialog + "Stop Text Notification: , Getting Text Notification ID from temp 1, TNS System Type"},
        {"a rack passes data through", 0x24, 0, {0, 0, 0, 0, 0, 0x0E, 0, 0, 0, 0, 0, 4},
         dialog + "Food Rack: passing through data starting with local var 4"},
        {"a rack says nothing more", 0x24, 0, {0, 0, 1, 0, 0, 0x0B}, dialog + "Magazine Rack: "},
        {"a type past the table goes on", 0x24, 0, {0, 0, 1, 0, 0, 0x43},
         dialog + kRange + "Dialog primitives (67(0x43))" + kWhere + ", Message: Hello" + waits},
        {"the last type", 0x24, 0, {0, 0, 1, 0, 0, 0x42}, dialog + "Fridge unstock (0x42): , Message: Hello" + waits},
        {"an icon from the bitmaps", 0x24, 0, {0, 2, 1, 0, 0, 0, 0, 0x06},
         dialog + "message: , Message: Hello, icon: BMP = 0x138A, wait for user: True , block simulation: True "},
        {"a named icon", 0x24, 0, {0, 4, 1, 0, 0, 0, 0, 0x08},
         dialog + "message: , Message: Hello, icon: A title, wait for user: True , block simulation: True "},
        {"no icon", 0x24, 0, {0, 0, 1, 0, 0, 0, 0, 0x82},
         dialog + "message: , Message: Hello, wait for user: True , block simulation: False "},
        {"message 0 looks up index 0xFFFFFFFF", 0x24, 0, {0, 0, 0, 0, 0, 0}, dialog + "message: , Message:  (UNK)" + waits},
        {"a global dialog string", 0x24, 0, {0, 0, 1, 0, 0, 0, 0, 0, 0x40},
         dialog + "message: , Message: Can't you see that I'm in a bad mood? I don't feel like it." + waits},
        {"a global dialog string past the table", 0x24, 0, {0, 0, 53, 0, 0, 0, 0, 0, 0x40},
         dialog + "message: , Message: " + kRange + "Global Dialog Primitives (52(0x34))" + kWhere + waits},
        {"a semi-global set that is not there", 0x24, 0, {0, 0, 1, 0, 0, 0, 0, 0, 0x01},
         dialog + "message: , Message: [SemiGlobal STR# 0x12D:0x0]" + waits},
        {"the message and cancel of later versions", 0x24, 1, {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0},
         dialog + "message: , Message: Yes please, Cancel: Hello" + waits},
        {"every part from temps", 0x24, 0, {0, 0, 0, 0, 0, 0, 0, 0, 0x3E},
         dialog + "message: , expecting message Index in temp 0, expecting Yes button Index in temp 0, expecting No "
                  "button Index in temp 0, expecting Title Index in temp 0, expecting Cancel Index in temp 0" + waits},
        {"message 0x16 shows no icon", 0x24, 0, {0, 0, 0x16, 0, 0, 0, 0, 0, 0x02},
         dialog + "message: , expecting message Index in temp 0, wait for user: True , block simulation: True "},
        {"interacting", 0x25, 0, {}, "[Primitive 0x25] Test Sim Interacting With: me with stack obj."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Line(c.opcode, c.nodeVersion, c.operands), c.expected) << c.name;
}

TEST_F(Describer, PrimitivesCreateNewObjectInstanceToManageInventory)
{
    const std::string create = "[Primitive 0x2A] Create New Object Instance: ";
    const std::string slot = "[Primitive 0x2D] Go To Routing Slot: ";
    const std::string snap = "[Primitive 0x2E] Snap: ";
    const std::string action = "[Primitive 0x32] Add/Change the Action String: ";
    const std::string inventory = "[Primitive 0x33] Manage Inventory: ";
    const LineCase cases[] = {
        {"the neighbour source wins", 0x2A, 0, {0, 0, 0, 0, 0, 0x44}, create + "neighbor in stack obj, place in front of me"},
        {"object ids, not temp 0", 0x2A, 0, {0, 0, 0, 0, 0, 0x12}, create + "GUID 0, place in front of me, pass object ids to main"},
        {"temp 0 to main", 0x2A, 0, {0, 0, 0, 0, 0, 0x10}, create + "GUID 0, place in front of me, pass temp 0 to main"},
        {"next to me in a direction", 0x2A, 0, {0, 0, 0, 0, 9, 0, 0},
         create + "GUID 0, place next to me in direction of local Local 0 (counter)"},
        {"a stack object's slot", 0x2A, 0, {0, 0, 0, 0, 4, 0, 0, 0, 0, 3}, create + "GUID 0, place in stack objs slot 3"},
        {"the last place", 0x2A, 0, {0, 0, 0, 0, 10, 0, 0, 0, 0, 3}, create + "GUID 0, place in obj in temp 0's slot 3"},
        {"a place past the table, then the flags", 0x2A, 0, {0, 0, 0, 0, 11, 0x09, 0, 0, 0, 0, 3},
         create + "GUID 0, place " + kRange + "Object place (11(0x0b))" + kWhere +
             ", do not duplicate, fail if tile is non-empty, Moving in a new Sim, copying design mode materials from "
             "object in temp5"},
        {"from temps", 0x2A, 0, {0x78, 0x56, 0x34, 0x12, 0, 0x80}, create + "from GUID in temp0/1, place in front of me"},
        {"from the token", 0x2A, 0, {0x78, 0x56, 0x34, 0x12, 0, 0x40}, create + "from GUID in temp Inventory Token, place in front of me"},
        {"a GUID", 0x2A, 0, {0x78, 0x56, 0x34, 0x12, 1}, create + "GUID 0x12345678, place on top of me"},
        {"a slot in a param", 0x2D, 0, {0, 0, 0, 0, 0}, slot + "in Param 0 (amount)"},
        {"a literal slot", 0x2D, 0, {5, 0, 1, 0, 0}, slot + "0x5"},
        {"a slot from temp 0", 0x2D, 0, {5, 0, 1, 0, 2}, slot + "From Slot index in Temp 0"},
        {"a global slot", 0x2D, 0, {5, 0, 2, 0, 0x0D},
         slot + "global 0x5, no failure trees, ignoring dest obj footprint, allow different altitudes"},
        {"a slot in a local", 0x2D, 0, {0, 0, 3, 0, 0}, slot + "in Local 0 (counter)"},
        {"an unknown slot kind", 0x2D, 0, {5, 0, 4, 0, 0}, slot + "??? 0x5"},
        {"snap to a slot", 0x2E, 0, {2, 0, 0, 0, 0}, snap + "slot number in stack param 0x2"},
        {"snap to the slot in temp 0", 0x2E, 0, {2, 0, 3, 0, 8}, snap + "slot number to slot in temp 0"},
        {"contained: no slot text", 0x2E, 0, {2, 0, 1, 0, 0x12, 0, 0, 0, 1, 0},
         snap + "be contained in stack object, from slot in temp 1, ask person to move, TEST ONLY"},
        {"the last snap mode", 0x2E, 0, {2, 0, 4, 0, 0}, snap + "global slot 0x2"},
        {"a snap mode past the table, then the flags", 0x2E, 0, {2, 0, 7, 0, 2},
         snap + kRange + "Snap mode (7(0x07))" + kWhere + ", ask person to move"},
        {"stop my sounds", 0x30, 0, {0, 0}, "[Primitive 0x30] Stop ALL Sounds: of Me"},
        {"stop the stack object's sounds", 0x30, 0, {1, 0}, "[Primitive 0x30] Stop ALL Sounds: of Stack Object"},
        {"action string 0 is index 255", 0x32, 0, {0, 0, 0x04, 0, 0},
         action + "Interaction String Mode, " + kRange + "Action string (255(0xff))" + kWhere},
        {"the first action string", 0x32, 0, {0, 0, 0x04, 0, 1}, action + "Interaction String Mode, Ask For Lessons From .../$Object"},
        {"the last action string", 0x32, 0, {0, 0, 0x04, 0, 11}, action + "Interaction String Mode, Ask $NameLocal:0 To Join"},
        {"a disabled private string", 0x32, 1, {0, 0, 0, 1, 2}, action + "Interaction String Mode, Disabled, Dance"},
        {"disabled needs a node version", 0x32, 0, {0, 0, 0, 1, 2}, action + "Interaction String Mode, Dance"},
        {"a semi-global set that is not there", 0x32, 0, {0, 0, 0x08, 0, 1},
         action + "Interaction String Mode, [SemiGlobal STR# 0x12E:0x0]"},
        {"an index from temp 0", 0x32, 0, {0, 0, 0x14}, action + "Interaction String Mode, Getting index from temp 0, getting string from globals"},
        {"an index from temp 0, semi-global", 0x32, 0, {0, 0, 0x18},
         action + "Interaction String Mode, Getting index from temp 0, getting string from semiglobals"},
        {"an icon from temps", 0x32, 0, {0, 0, 0x60, 0, 0, 0, 0, 0, 0, 1, 3},
         action + "Interaction Icon Change Mode, Using external guid for Thumbnail Outfit from GUID in temp2/3, Using index of 3"},
        {"an icon of GUID 0", 0x32, 0, {0, 0, 0x20, 0, 0, 0, 0, 0, 0, 1, 0},
         action + "Interaction Icon Change Mode, Using external guid for Thumbnail Outfit from GUID 0, Using index of 0"},
        {"an icon of an object", 0x32, 0, {0, 0, 0x80, 0, 0, 0, 0, 0, 0, 1, 0, 0x08, 4, 0},
         action + "Interaction Icon Change Mode, Using object ID in Temp 4, Getting icon index into model table from temp 1"},
        {"the old flags move up a bit", 0x33, 0, {0x04, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x08, 1, 0},
         inventory + "Access the Global Counted Inventory. with category 0 of GUID from Stack Object. Add token. Pull "
                     "count from Temp 1"},
        {"the new flags stay", 0x33, 1, {0x04, 0x08, 0, 0},
         inventory + "Access the Game-Wide Singular Inventory from ID Temp 0. with category 0 of GUID from Stack Object. Add token."},
        {"an inventory kind without a name", 0x33, 1, {0x05, 0x08, 0, 0},
         inventory + "Access the Singular Inventory from ID Temp 0. with category 0 of GUID from Stack Object. Add token."},
        {"operation 15 starts with the value", 0x33, 1, {0, 0, 0, 0, 15, 0, 0x08, 2, 0, 0, 0x08, 3, 0, 0x07, 9, 0},
         inventory + "Access the Global Singular Inventory. with category 0. Literal 9 Assign to: Token Index Temp 2, Property Temp 3"},
        {"operation 14", 0x33, 1, {0, 0, 0, 0, 14, 0, 0x08, 2, 0, 0, 0x08, 3, 0, 0x07, 9, 0},
         inventory + "Access the Global Singular Inventory. with category 0. Token Index Temp 2, Property Temp 3 Assign to: Literal 9"},
        {"singular operation 8 ends after the GUID", 0x33, 1, {0, 0, 0, 0, 8, 0x78, 0x56, 0x34, 0x12, 2},
         inventory + "Access the Global Singular Inventory. with category 2 GUID 0x12345678. "},
        {"counted operations above 10 end after the GUID", 0x33, 1, {0x08, 0, 0, 0, 11},
         inventory + "Access the Global Counted Inventory. with category 0 of GUID from Stack Object. "},
        {"next visible memory token, reversed", 0x33, 1, {0xB0, 0, 0, 0, 12, 0, 0, 0, 0, 0, 0x08, 3, 0},
         inventory + "Access the Global Singular Inventory. with category 0 of GUID from Stack Object. Set To Next "
                     "visible memory token. Starting at index from Temp 3, Reversed."},
        {"count of hidden non-memory tokens", 0x33, 1, {0, 0, 0, 0, 13, 0, 0, 0, 0, 0, 0, 0, 0, 0x07, 9, 0},
         inventory + "Access the Global Singular Inventory. with category 0 of GUID from Stack Object. Store the count "
                     "of the hidden non-memory tokens in this inventory into Literal 9."},
        {"next token", 0x33, 1, {0, 0, 0, 0, 3, 0, 0, 0, 0, 0, 0x08, 3, 0},
         inventory + "Access the Global Singular Inventory. with category 0 of GUID from Stack Object. Set To Next "
                     "token. Starting at index from Temp 3."},
        {"counted: read at an index", 0x33, 1, {0x08, 0, 0, 0, 8, 0, 0, 0, 0, 0, 0x08, 3, 0},
         inventory + "Access the Global Counted Inventory. with category 0 of GUID from Stack Object. Read token at "
                     "index from Temp 3 into My Temp Token."},
        {"no text of its own", 0x2B, 0, {1}, "[Primitive 0x2B] ~(old)Drop Onto: "},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Line(c.opcode, c.nodeVersion, c.operands), c.expected) << c.name;
}

TEST_F(Describer, EveryOpcodeWithAnyOperandsGivesALine)
{
    std::mt19937 random(20261214);
    Bytes operands(16);
    for (std::uint32_t opcode = 0; opcode <= 0xFFFF; ++opcode) {
        for (auto& b : operands)
            b = static_cast<std::uint8_t>(random());
        for (const std::uint8_t version : {std::uint8_t{0}, std::uint8_t{1}}) {
            const std::string line = Line(static_cast<std::uint16_t>(opcode), version, operands);
            if (opcode >= 0x100 && opcode < 0x3000) {
                ASSERT_FALSE(line.empty()) << std::hex << opcode;
            }
        }
    }
}

} // namespace
