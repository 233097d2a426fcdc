// The instruction describer's frame, tree calls, resource look-ups and data operands, in a
// fixed look-up environment: settings and data folder of the test's own, no label package but
// the ones a test names, and a package of its own at the instruction's path.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "bhavtext/BhavDescriber.h"
#include "bhavtext/DataOperand.h"
#include "bhavtext/OperandTables.h"
#include "bhavtext/ResourceLookups.h"
#include "core/format/RefPack.h"
#include "platform/DataFolder.h"
#include "platform/Profile.h"
#include "resources/PackMap.h"
#include "resources/PackSys.h"
#include "tables/SemiBHavLabelTables.h"
#include "tests/resources/DecoderTestSupport.h"
#include "tests/support/Corpus.h"
#include "tests/support/PackageBuilder.h"
#include "tests/support/PackageView.h"
#include "tests/support/ScriptedInteraction.h"
#include "tests/support/WantFixture.h"
#include "core/util/CUtilFormat.h"
#include "core/writing/PackFile.h"
#include "core/files/PackageRewriter.h"
#include "resources/PackNodeBHAV.h"
#include "tables/WantTable.h"

namespace {

using testsupport::PackageBuilder;
using namespace decodertest;

constexpr std::uint32_t kGroup = 0x7F000001;
constexpr std::uint32_t kSemiGroup = 0x7F0000AA;
constexpr std::uint32_t kBHAV = 0x42484156, kBCON = 0x42434F4E, kTPRP = 0x54505250, kTRCN = 0x5452434E,
                        kSTR = 0x53545223;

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
    std::vector<std::string> labels = params;
    labels.insert(labels.end(), locals.begin(), locals.end());
    return MakeTprp(static_cast<std::uint32_t>(params.size()), static_cast<std::uint32_t>(locals.size()), labels,
                    "labels");
}

Bytes Trcn(const std::vector<std::string>& labels)
{
    Bytes b = TrcnHeader(static_cast<std::uint32_t>(labels.size()), "constants");
    for (std::size_t i = 0; i < labels.size(); ++i)
        PutBytes(b, TrcnRecord(1, static_cast<std::uint32_t>(i), labels[i], 0, 0, 100));
    return b;
}

// A text list of format 0xFFFD with the strings in language 1.
Bytes StrList(const std::vector<std::string>& strings)
{
    std::vector<StrEntry> entries;
    for (const auto& s : strings)
        entries.push_back({1, s, ""});
    return MakeStr(0xFFFD, entries, "texts");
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
        package.Add(kBHAV, kGroup, 0x1002, EmptyBhav("Helper - Count Things", 2))
            .Add(kTPRP, kGroup, 0x1002, Tprp({"who", "what"}, {}))
            .Add(kTPRP, kGroup, 0x1001, Tprp({"amount"}, {"counter"}))
            .Add(kBCON, kGroup, 0x1001, Bcon("Tuning - Prices", {10, 0xFFFE}))
            .Add(kTRCN, kGroup, 0x1001, Trcn({"Base", "Discount"}))
            .Add(kSTR, kGroup, 0x12C, StrList({"first", "second"}))
            .Add(kSTR, kGroup, 0x12D, StrList({"Hello", "Yes please", "No thanks", "A title"}))
            .Add(kSTR, kGroup, 0x12E, StrList({"Chat", "Dance"}))
            .Add(kSTR, kGroup, 0x12F, StrList({"Private tree A"}))
            .Add(kSTR, kGroup, 0x96, StrList({"Main window", "OK button"}))
            .Add(kSTR, kGroup, 0x86, StrList({"anim a", "anim b"}))
            .Add(kSTR, 0x7FD46CD0, 0x81, StrList({"global anim"}))
            .Add(kSTR, kGroup, 0x5B, StrList({"list 5B anim"}))
            .Add(kSTR, kGroup, 0x8E, StrList({"Ceiling light"}))
            .Add(kSTR, kGroup, 0x118, StrList({"Followers"}))
            .Add(kSTR, kGroup, 0x132, StrList({"Debug %d"}))
            .Add(kSTR, kGroup, 0x95, StrList({"Sheet A"}))
            .Add(kSTR, kGroup, 0x97, StrList({"Scene A"}))
            .Add(kSTR, kGroup, 0x88, StrList({"Wood"}))
            .Add(kSTR, kGroup, 0x87, StrList({"Body"}))
            .Add(kSTR, kGroup, 0x8F, StrList({"Sparkles"}))
            .Add(kSTR, kGroup, 0x200, StrList({"print(1)"}));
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

    void WriteFileIn(const std::string& name, const std::string& text) const
    {
        const std::string path = m_dir.filePath(QString::fromStdString(name)).toStdString();
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream(path, std::ios::binary) << text;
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
    package.Add(kBHAV, kGroup, 0x1003, EmptyBhav("Many", 10));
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

// The parameter labels of a tree in a real label package, read from the file without the
// program's decoders: the header's parameter count at 76, then length-prefixed labels from
// byte 84.
std::vector<std::string> CorpusParameterLabels(const std::string& path, std::uint32_t group, std::uint32_t instance)
{
    const Bytes file = testsupport::ReadWholeFile(path);
    std::vector<std::string> labels;
    for (const auto& e : testsupport::ReadCorpusIndex(file)) {
        if (e.type != kTPRP || e.group != group || e.instance != instance)
            continue;
        Bytes stored(file.begin() + e.offset, file.begin() + e.offset + e.size);
        const Bytes data = IsRefPackCompressed(stored)
                               ? DecompressRefPack(stored, RefPackUnpackedSize(stored)).value_or(Bytes())
                               : stored;
        EXPECT_GE(data.size(), 84u);
        if (data.size() < 84)
            continue;
        const std::uint32_t params = testsupport::Dword(data, 76);
        std::size_t at = 84;
        for (std::uint32_t i = 0; i < params && at < data.size(); ++i) {
            const std::size_t length = data[at];
            labels.emplace_back(data.begin() + static_cast<std::ptrdiff_t>(at + 1),
                                data.begin() + static_cast<std::ptrdiff_t>(at + 1 + length));
            at += 1 + length;
        }
    }
    return labels;
}

// The labels of the global trees, named in the settings: a call of a global tree lists its
// arguments by the names its TPRP in the "Global Label" package gives them. The package is one
// built here, and the real one of the corpus when it is at hand.
TEST_F(Describer, GlobalLabelsNameTheArgumentsOfACall)
{
    constexpr std::uint32_t kGlobalsGroup = 0x7FD46CD0;
    struct Source {
        std::string path;
        std::vector<std::string> labels;
    };
    std::vector<Source> sources;
    const std::string built = m_dir.filePath("global-labels.package").toStdString();
    ASSERT_TRUE(PackageBuilder()
                    .Add(kTPRP, kGlobalsGroup, 0x0FF, Tprp({"other"}, {}))
                    .Add(kTPRP, kGlobalsGroup, 0x100, Tprp({"speaker", "balloon", "icon", "text"}, {"shown"}))
                    .WriteTo(built));
    sources.push_back({built, {"speaker", "balloon", "icon", "text"}});
    if (const auto corpus = testsupport::CorpusPath("labels-globals.package"))
        sources.push_back({*corpus, CorpusParameterLabels(*corpus, kGlobalsGroup, 0x100)});
    for (const Source& source : sources) {
        SCOPED_TRACE(source.path);
        const std::vector<std::string>& labels = source.labels;
        ASSERT_GE(labels.size(), 4u);
        platform::WriteProfileString("Settings", "Global Label", source.path);
        PackSys::ResetSharedPackages();
        const std::string expected = "[Global 0x100] Balloon - Display Speech Balloon (w/X) of GUID (" + labels[0] +
                                     " = 1, " + labels[1] + " = 2, " + labels[2] + " = 3, " + labels[3] + " = 4)";
        EXPECT_EQ(Line(0x100, 1, {1, 0, 2, 0, 3, 0, 4, 0}), expected);
    }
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

TEST_F(Describer, PrimitivesAnimateObjectToChangeLight)
{
    const std::string object = "[Primitive 0x69] Animate Object: ", sim = "[Primitive 0x6A] Animate Sim: ",
                      overlay = "[Primitive 0x6B] Animate Overlay: ", stop = "[Primitive 0x6C] Animate Stop: ",
                      material = "[Primitive 0x6D] Change Material: ", look = "[Primitive 0x6E] Look At: ",
                      light = "[Primitive 0x6F] Change Light: ";
    const std::string helper = "0x1002 ([Private 0x1002] Helper - Count Things)";
    const std::string balloon = "0x100 ([Global 0x100] Balloon - Display Speech Balloon (w/X) of GUID)";
    const LineCase cases[] = {
        {"an object animation by name", 0x69, 0, {1, 0, 0, 0, 0, 0, 0x08, 2, 0}, object + "anim b affecting Temp 2, No Event Tree"},
        {"an object animation in a param with an event tree", 0x69, 0,
         {3, 0, 0x04, 0, 0x02, 0x10, 0x08, 2, 0, 0, 0x8D},
         object + "anim id in STR# 0x86:[Param 3] affecting Temp 2, Private Event Tree: " + helper +
             ", Flip Flag in Temp 3, Sync to calling objects Anim, Align blend out with to calling objects Anim, Not Hurryable"},
        {"an object animation the set lacks, every flag", 0x69, 0, {5, 0, 0xFB, 0, 0, 0, 0x08, 2, 0},
         object + " (UNK) affecting Temp 2, No Event Tree, Interruptible, Flipped, Start at tag in Temp 0, Loop Count "
                  "in Temp 1, No Blend in, No Blend out, Anim Speed in Temp2"},
        {"a sim animation in a param", 0x6A, 0, {2, 0, 0x04, 0, 0, 0, 0x81, 0, 0, 0x08, 1, 0, 0},
         sim + "anim id in Param 2 from Adult list, No Event Tree, IK Object Temp 1, low priority"},
        {"a baby animation reads the object set", 0x6A, 0, {1, 0, 0, 0, 0, 0, 0x91, 0, 0, 0, 0, 0, 2},
         sim + "anim id 0x1 from Baby list (anim b), No Event Tree, IK Object My attribute 0x0, high priority"},
        {"list 0x5B has a set of its own but no name", 0x6A, 0, {0, 0, 0, 0, 0, 0, 0x5B, 0, 0, 0, 0, 0, 3},
         sim + "anim id 0x0 from Object list (list 5B anim), No Event Tree, IK Object My attribute 0x0"},
        {"the global list", 0x6A, 0, {0, 0, 0, 0, 0, 0, 0x80, 0, 0, 0, 0, 0, 3},
         sim + "anim id 0x0 from Global list (global anim), No Event Tree, IK Object My attribute 0x0"},
        {"a list whose set is missing", 0x6A, 0, {0, 0, 0, 0, 0, 0, 0x82, 0, 0, 0, 0, 0, 3},
         sim + "anim id 0x0 from Child list (STR# 0x82:0x0), No Event Tree, IK Object My attribute 0x0"},
        {"every sim animation flag", 0x6A, 0, {0, 0, 0xFB, 0, 0, 0, 0x9A, 0, 0x33},
         sim + "anim id 0x0 from Kitten list (anim a), No Event Tree, Interruptible, Flipped, Trans to Idle, No Blend "
               "in, No Blend out, Start at tag in Temp 0, Anim Speed in Temp2, Flip Flag in Temp 3, Synching Anim to "
               "last Anim Run, Using Controlling Object as Anim Source, Not Hurryable, IK Object My attribute 0x0, low priority"},
        {"an overlay before node version 1", 0x6B, 0, {1, 0, 0, 0, 0, 0, 0x08, 2, 0, 0, 0, 2, 0x01},
         overlay + "anim id 1 from Object list (anim b) affecting Temp 2, No Event Tree, medium priority"},
        {"an overlay from node version 1", 0x6B, 1, {1, 0, 0, 0, 0, 0, 0x08, 2, 0, 0, 0, 2, 0x01},
         overlay + "anim id 1 from Object list (anim b) affecting Temp 2, No Event Tree, Not Hurryable, high priority"},
        {"overlay flags", 0x6B, 0, {1, 0, 0, 0, 0, 0, 0x08, 2, 0, 0, 0, 0, 3, 0, 0, 0x71},
         overlay + "anim id 1 from Object list (anim b) affecting Temp 2, No Event Tree, Flip Flag in Temp 3, Sync "
                   "to calling objects Anim, Align blend out with to calling objects Anim, Using tree owners anim list"},
        {"stop an animation", 0x6C, 0, {1, 0, 0, 0x08, 2, 0, 0, 0, 0}, stop + "anim id 1 from Object list (anim b) affecting Temp 2, Priority Any"},
        {"stop the carry pose", 0x6C, 0, {0, 0, 0, 0x08, 2, 0, 0, 9, 7}, stop + "Carry Pose affecting Temp 2, Priority High"},
        {"stop overlays", 0x6C, 0, {0, 0, 0x6B, 0x08, 2, 0, 0, 1, 1},
         stop + "All Overlay animations running affecting Temp 2, Flipped, blended Out, short blended Out, Flip Flag "
                "in Temp 3, Stopping normal AND flipped anims, Priority Low"},
        {"stop an animation in a param", 0x6C, 0, {1, 0, 0x04, 0x08, 2, 0, 0, 0, 2},
         stop + "anim id in Param 1 from Object list affecting Temp 2, Priority Medium"},
        {"a material index from temp 0", 0x6D, 0, {0, 0, 0x10, 0, 0, 0x08, 1, 0},
         material + "found in me, to: , using material index from temp 0, On Mesh Group: Body, affecting ID in Temp 1"},
        {"a snapshot material over the whole model", 0x6D, 0, {0, 0, 0, 0, 0x80, 0x08, 1, 0, 0, 0, 0, 0, 0, 2},
         material + "using snap shot generated material, over all model, affecting ID in Temp 1"},
        {"material and mesh from an object", 0x6D, 0, {3, 0, 0x09, 2, 0, 0x08, 1, 0, 0x08, 4, 0, 0, 0, 1},
         material + "found in obj in Temp 4, using Moving Texture Name index 3, mesh found in obj inTemp 4, using "
                    "mesh group index 2, affecting ID in Temp 1"},
        {"named material and mesh", 0x6D, 0, {0, 0, 0, 0, 0, 0x08, 1, 0},
         material + "found in me, to: Wood, On Mesh Group: Body, affecting ID in Temp 1"},
        {"global material, semi-global mesh", 0x6D, 0, {0, 0, 0x82, 0, 0, 0x08, 1, 0},
         material + "found in me, to: [Global STR# 0x88:0x0], On Mesh Group: [SemiGlobal STR# 0x87:0x0], affecting ID in Temp 1"},
        {"a mesh group from temp 1", 0x6D, 0, {0, 0, 0x20, 0, 0, 0x08, 1, 0},
         material + "found in me, to: Wood, using mesh group index from temp 1, affecting ID in Temp 1"},
        {"both speeds in temp 1 before node version 1", 0x6E, 0, {0x08, 0x08, 1, 0, 30},
         look + "No Event Tree, Targeting ID in Temp 1 using default 3/4 height, using turnTowardsSpeed in temp 1, "
                "using turnAwaySpeed in temp 1"},
        {"both speeds from the turn-towards byte", 0x6E, 0, {0, 0x08, 1, 0, 30},
         look + "No Event Tree, Targeting ID in Temp 1 using default 3/4 height, turn towards speed of 30 degrees per "
                "second, turn away speed of 30 degrees per second"},
        {"stop looking", 0x6E, 0, {0x01, 0, 0, 0, 30},
         look + "STOP, turn towards speed of 30 degrees per second, turn away speed of 30 degrees per second"},
        {"looking at the camera", 0x6E, 1, {0xF6, 0, 0, 0, 10, 20, 0, 0, 3, 0x00, 0x01, 2, 0, 0, 1, 0x04},
         look + "Global Event Tree: " + balloon + ", Targeting Camera  using targeting slot number 3, including Spine, "
                "using duration in temp 0, no early exit, turn towards speed of 20 degrees per second, turn away speed "
                "of 40 degrees per second, ignoring Room, ignoring Frustrum, Not Hurryable"},
        {"turning away at temp 1's speed", 0x6E, 1, {0, 0x08, 1, 0, 10, 20, 0, 0, 3, 0, 0, 0, 0, 0, 5, 0x02},
         look + "No Event Tree, Targeting ID in Temp 1 using  containment slot number 3, turn towards speed of 20 "
                "degrees per second, using turnAwaySpeed in temp 1"},
        {"turning away at temp 2's speed", 0x6E, 1, {0, 0x08, 1, 0, 10, 20, 0, 0, 3, 0, 0, 0, 0, 0, 2, 0x01},
         look + "No Event Tree, Targeting ID in Temp 1 using routing slot number 3, turn towards speed of 20 degrees "
                "per second, using turnAwaySpeed in temp 2"},
        {"all lights", 0x6F, 0, {0, 0, 0x08, 1, 0, 30, 0, 50, 0xFF},
         light + "on object in Temp 1, Targeting all lights on Object, Fading over a duration of 30 ticks, Intensity of 50 percent"},
        {"a named light", 0x6F, 0, {0, 3, 0x08, 1, 0, 30, 0, 50, 0},
         light + "on object in Temp 1, Targeting light Ceiling light, Fade duration in Temp 1, Intensity in Temp 0"},
        {"a light the set lacks", 0x6F, 0, {0, 3, 0x08, 1, 0, 0, 0, 0, 1},
         light + "on object in Temp 1, Targeting light  (UNK), Fade duration in Temp 1, Intensity in Temp 0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Line(c.opcode, c.nodeVersion, c.operands), c.expected) << c.name;
}

TEST_F(Describer, PrimitivesEffectStopStartToMessage)
{
    const std::string effect = "[Primitive 0x70] Effect Stop/Start: ";
    const std::string slot0 = ", of Slot Type Target, using slot number 0";
    const LineCase cases[] = {
        {"stop all: no effect and no slot", 0x70, 0, {9, 0x08, 1, 0}, effect + "Hard stop ALL effects on object in Temp 1"},
        {"stop all effects keeps the slot", 0x70, 0, {4, 0x08, 1, 0}, effect + "Soft stop all effects on object in Temp 1" + slot0},
        {"the effect id from temp 1", 0x70, 0, {5, 0x08, 1, 0, 0, 0, 0, 0, 0, 0, 0x40},
         effect + "Hard stop all effects on object in Temp 1, Passing in effect ID in temp 1" + slot0},
        {"the default effect", 0x70, 0, {0, 0x08, 1, 0, 0xFF},
         effect + "Soft Start Effect on object in Temp 1, Affecting default effect" + slot0},
        {"a global set that is missing adds nothing", 0x70, 0, {0, 0x08, 1, 0, 0, 0, 0, 0, 0, 0, 0x01},
         effect + "Soft Start Effect on object in Temp 1, " + slot0},
        {"a private effect in a routing slot", 0x70, 0, {1, 0x08, 1, 0, 0, 0, 2, 0, 0, 1},
         effect + "Hard start effect on object in Temp 1, Sparkles, of Slot Type Routing, using slot number 2"},
        {"a semi-global effect in a containment slot", 0x70, 0, {6, 0x08, 1, 0, 0, 0, 0, 0, 0, 5, 0x02},
         effect + "Fire and Forget Effect on object in Temp 1, [SemiGlobal STR# 0x8F:0x0], of Slot Type Containment, "
                  "using slot number 0"},
        {"an icon with a GUID from temps", 0x70, 0, {7, 0x08, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0x0C},
         effect + "Interrogate Bone for effects on object in Temp 1" + slot0 +
             ", putting in Icon with GUID in temp4/5  getting model name index from Temp6"},
        {"an icon value from temp 6", 0x70, 0, {7, 0x08, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0x10},
         effect + "Interrogate Bone for effects on object in Temp 1" + slot0 + ", getting icon value from Temp6"},
        {"an icon from a neighbour", 0x70, 0, {8, 0x08, 1, 0, 0, 0, 0, 0, 0, 0, 0x10, 0, 0x08, 3, 0},
         effect + "Hard stop all effects and clear Queue on object in Temp 1" + slot0 + ", putting in Icon from neighbor ID in Temp 3"},
        {"a conversation icon", 0x70, 0, {10, 0x08, 1, 0, 0, 0, 0, 0, 0, 0, 0x20, 0, 0x08, 3, 0, 0},
         effect + "Set State 1 for all effects on object in Temp 1" + slot0 +
             ", putting in Conversation Icon index found in Temp 3 using sheet Sheet A"},
        {"an icon from an object, queued", 0x70, 0, {14, 0x08, 1, 0, 0xFF, 0, 0, 0, 0, 0, 0x84, 0, 0x08, 3, 0},
         effect + "Soft stop ALL effects on object in Temp 1, Affecting default effect" + slot0 +
             ", putting in Icon from object in Temp 3 using default object model, putting effect in priority Queue"},
        {"an action past the list", 0x70, 0, {15, 0x08, 1, 0}, effect + "Temp 1" + slot0},
        {"snap into a slot", 0x71, 0, {0x08, 1, 0, 0x08, 2, 0, 3, 0, 0, 0},
         "[Primitive 0x71] Snap Into: Snap Object in Temp 1 into Object in Temp 2, using slot number 3"},
        {"snap into the slot in temp 0", 0x71, 0, {0x08, 1, 0, 0x08, 2, 0, 3, 0, 0, 7},
         "[Primitive 0x71] Snap Into: Snap Object in Temp 1 into Object in Temp 2, using slot # in temp 0, TEST ONLY, Reset root bones"},
        {"pop all", 0x72, 0, {0, 0}, "[Primitive 0x72] Assign Locomotion Animations: Pop all entries from Stack."},
        {"pop last", 0x72, 0, {1, 0}, "[Primitive 0x72] Assign Locomotion Animations: Pop last entry from Stack."},
        {"push group 0", 0x72, 0, {2, 0, 0},
         "[Primitive 0x72] Assign Locomotion Animations: Push group #0 onto Stack, getting group from Private."},
        {"push a global group", 0x72, 0, {5, 0, 4},
         "[Primitive 0x72] Assign Locomotion Animations: Push group #3 onto Stack, getting group from Global."},
        {"push a semi-global group", 0x72, 0, {5, 0, 2},
         "[Primitive 0x72] Assign Locomotion Animations: Push group #3 onto Stack, getting group from SemiGlobal."},
        {"a debug string with its parameters", 0x73, 0, {0x07, 1, 0, 0x08, 2, 0, 0x09, 0, 0, 0x19, 0, 0, 0, 0, 0},
         "[Primitive 0x73] Debug: Debug %d, param 0: Literal 1, param 1: Temp 2, param 2: Param 0 (amount), param 3: Local 0 (counter)"},
        {"a cheat whose global set is missing", 0x73, 0, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 6, 0x04},
         "[Primitive 0x73] Debug: Perform Cheat "},
        {"a semi-global cheat", 0x73, 0, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 6, 0x02},
         "[Primitive 0x73] Debug: Perform Cheat [SemiGlobal STR# 0x132:0x0]"},
        {"show slots", 0x73, 0, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3}, "[Primitive 0x73] Debug: Show Slots"},
        {"an action past the list", 0x73, 0, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 8}, "[Primitive 0x73] Debug: "},
        {"pick up", 0x74, 0, {0, 0, 0, 0x08, 1, 0, 2, 0, 0, 0, 0, 0xFF, 0xFF, 1, 0},
         "[Primitive 0x74] Reach/Put: Pick up Object in Temp 1, using slot number 2, object anim: anim b, grasp anim: none"},
        {"drop onto an object", 0x74, 0, {0, 0, 0, 0x08, 1, 0, 2, 0, 0, 0, 2, 0, 0, 0xFF, 0xFF},
         "[Primitive 0x74] Reach/Put: Drop onto Object in Temp 1, object anim: none, grasp anim: [STR# 0x81:0x0]"},
        {"drop onto the floor", 0x74, 0, {0, 0, 0, 0x08, 1, 0, 2, 0, 0, 7, 1, 0xFF, 0xFF, 0xFF, 0xFF},
         "[Primitive 0x74] Reach/Put: Drop object onto Floor, object anim: none, using Sim age as filter on object "
         "Anim, grasp anim: none, expecting handedness in temp 3"},
        {"any other mode drops onto an object", 0x74, 0, {0, 0, 0, 0x08, 1, 0, 2, 0, 0, 1, 5, 0xFF, 0xFF, 0xFF, 0xFF},
         "[Primitive 0x74] Reach/Put: Drop onto Object in Temp 1, using slot # in temp 0, object anim: none, grasp anim: none"},
        {"an age from temp 0", 0x75, 0, {4, 1}, "[Primitive 0x75] Age: Expect Age in Temp 0"},
        {"age 5 is an adult", 0x75, 0, {5, 0}, "[Primitive 0x75] Age: Set Age to Adult"},
        {"a young adult", 0x75, 0, {9, 0}, "[Primitive 0x75] Age: Set Age to Young Adult"},
        {"a baby", 0x75, 0, {7, 0}, "[Primitive 0x75] Age: Set Age to Baby"},
        {"sort, 12", 0x76, 0, {0, 12, 0, 0, 0},
         "[Primitive 0x76] Array Operation: My Object Array: Followers. Operation: Sort array into highest to lowest order."},
        {"sort, 13", 0x76, 0, {0, 13, 0, 0, 0},
         "[Primitive 0x76] Array Operation: My Object Array: Followers. Operation: Sort array into highest to lowest order."},
        {"swap", 0x76, 0, {0, 11, 1, 1, 0, 0x08, 1, 0, 0x08, 2, 0},
         "[Primitive 0x76] Array Operation: Stack Object's Object Array:  (UNK). Operation: Swap elements of array at "
         "iterator Temp 1 and iterator Temp 2."},
        {"advance an iterator", 0x76, 0, {0, 10, 0, 0, 0, 0x08, 1, 0, 0x08, 2, 0},
         "[Primitive 0x76] Array Operation: My Object Array: Followers. Operation: Advance iterator in Temp 2 to next "
         "occurance of element from Temp 1."},
        {"an unknown operation", 0x76, 0, {0, 14, 0, 0, 0},
         "[Primitive 0x76] Array Operation: My Object Array: Followers. Operation: Warning: this is not a known array operation."},
        {"a message to a specific target", 0x77, 0, {0, 1, 0, 0, 0x04, 0x08, 2, 0, 3, 0, 0, 0, 0, 0, 0, 0x08},
         "[Primitive 0x77] Message: Sending Message ID inside Temp 1, priority 3 Targetting specific target in Temp 2"},
        {"a message to everything in a room", 0x77, 0, {0, 1, 0, 7, 0x01, 0x08, 2, 0, 3, 0x07, 5, 0, 0x07, 6, 0, 0x08},
         "[Primitive 0x77] Message: Sending Message ID inside Temp 1, priority 3 Targetting Everything using filter In "
         "Same Room Only targeting room in Temp 2, getting user data from Literal 5, and Literal 6"},
        {"targets and filters past their lists", 0x77, 0, {5, 1, 0, 8, 0, 0, 0, 0, 0, 0x07, 5, 0, 0x07, 6, 0, 0x08},
         "[Primitive 0x77] Message: Sending Message ID inside Temp 1, priority 0 Targetting  using filter , getting "
         "user data from Literal 5, and Literal 6"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Line(c.opcode, c.nodeVersion, c.operands), c.expected) << c.name;
}

TEST_F(Describer, PrimitivesRayTraceToLua)
{
    const std::string outfit = "[Primitive 0x79] Change Outfit: ", timer = "[Primitive 0x7A] On Timer: ",
                      cinematic = "[Primitive 0x7B] Cinematic: ", want = "[Primitive 0x7C] Want Satisfy: ",
                      lua = "[Primitive 0x7E] Lua: ";
    const LineCase cases[] = {
        {"a ray into the world", 0x78, 0, {0, 0x08, 1, 0, 1, 3, 0, 0, 0x08, 2, 0, 0, 0, 0, 0, 1},
         "[Primitive 0x78] RayTrace: From Object in Temp 1 using targeting slot, slot number 3 into the world. Object "
         "hit stored in Temp 0. Windows Ignored."},
        {"a ray between heights", 0x78, 0, {0, 0x08, 1, 0, 0, 0, 0, 0, 0x08, 2, 0, 0, 0},
         "[Primitive 0x78] RayTrace: From Object in Temp 1 using point at 3/4 height of object. To Object in Temp 2 "
         "using point at 3/4 height of object."},
        {"a ray to a routing slot", 0x78, 0, {0, 0x08, 1, 0, 0, 0, 0, 0, 0x08, 2, 0, 2, 4},
         "[Primitive 0x78] RayTrace: From Object in Temp 1 using point at 3/4 height of object. To Object in Temp 2 "
         "using routing slot, slot number 4."},
        {"rebuild only", 0x79, 0, {0x18, 0, 0, 0, 0, 0, 0, 0, 0, 0x08, 1, 0}, outfit + "Rebuild current outfit on sim in Temp 1"},
        {"an outfit past the table", 0x79, 0, {0, 0, 0, 0, 0, 0, 0, 0, 14, 0x08, 1, 0},
         outfit + "Change Outfit on sim in Temp 1 using that sims outfits as source, using outfit " + kRange +
             "Person outfits (14(0x0e))" + kWhere},
        {"the last outfit of a known object", 0x79, 0, {0x02, 0, 0, 0, 0xB9, 0x4B, 0x6B, 0x0D, 13, 0x08, 1, 0},
         outfit + "Change Outfit on sim in Temp 1 using GUID of 0x0D6B4BB9 (0x7F8FC264: Zits Controller) as source, using outfit Outerwear"},
        {"an outfit index from an operand", 0x79, 0, {0x2D, 0x08, 3, 0, 0, 0, 0, 0, 0, 0x08, 1, 0},
         outfit + "Change Outfit on sim in Temp 1 using Stack Object as source, using outfit index from Temp 3, "
                  "clearing GUID pointers in person data fields, writing changes to the .iff"},
        {"a GUID from temps", 0x79, 0, {0x40, 0, 0, 0, 0, 0, 0, 0, 0, 0x08, 1, 0},
         outfit + "Change Outfit on sim in Temp 1, using GUID in Temp 0/1 as source, using outfit Casual 1"},
        {"delete a timer", 0x7A, 0, {10, 0, 0, 0, 0, 0x0F, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2}, timer + "Delete Timer"},
        {"no action text", 0x7A, 0, {10, 0, 0, 0, 0, 0, 0x07, 1, 0, 0x07, 2, 0, 0x07, 3, 0, 5},
         timer + ", Ticks till fire 10 No Event Tree, passing in params found in  Literal 1, Literal 2, Literal 3"},
        {"modify a looping timer", 0x7A, 0, {0, 0, 0, 0x02, 0x10, 0x0F, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1},
         timer + "Modify Timer, Getting ticks till fire from temp 1 Using Private Event Tree: 0x1002 ([Private "
                 "0x1002] Helper - Count Things), Looping, using current params as event tree params, Reset Timer Ticks"},
        {"reset only when modifying", 0x7A, 0, {0, 0, 0, 0, 0, 0x05},
         timer + "Start Timer, Ticks till fire 0 No Event Tree, using current params as event tree params"},
        {"a private scene", 0x7B, 0, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0x08, 1, 0},
         cinematic + "Using Scene Scene A, Using array found in objID in Temp 1"},
        {"a global scene that is missing, every flag", 0x7B, 0, {0, 0, 0, 0, 0, 0x2F, 0, 0, 0, 0x08, 1, 0},
         cinematic + "Using Scene , Using array found in objID in Temp 1, Flip Cinematic Anims Horizontally, Pass in "
                     "Flip Cinematic Anims Horizontally value in temp 0, Start Animations Now, Show Entire House"},
        {"a semi-global scene that is missing", 0x7B, 0, {0, 0, 0, 0, 0, 0x40, 0, 0, 0, 0x08, 1, 0},
         cinematic + "Using Scene [SemiGlobal STR# 0x97:0x0], Using array found in objID in Temp 1"},
        {"a scene index from an operand", 0x7B, 0, {0, 0, 0, 0, 0, 0x10, 0x08, 2, 0, 0x08, 1, 0},
         cinematic + "Using scene name index found in Temp 2, Using array found in objID in Temp 1"},
        {"a want without the want table", 0x7C, 0, {0, 0, 0, 0xBC, 0xCD, 0x9A, 0x0D, 0x07, 5, 0},
         want + "GUID 0x0D9ACDBC "},
        {"my object array", 0x7D, 0, {0x08, 1, 0, 0, 0, 0, 0, 0},
         "[Primitive 0x7D] Influence: Follow Sim in Temp 1, output result to my object array: Followers"},
        {"the stack object's array", 0x7D, 0, {0x08, 1, 0, 0, 0, 1, 0, 0},
         "[Primitive 0x7D] Influence: Follow Sim in Temp 1, output result to stack object's object array: Followers"},
        {"no script", 0x7E, 0, {0, 2, 0, 0, 3}, lua},
        {"a private script definition", 0x7E, 0, {0, 2, 1, 0, 3},
         lua + "Run simulator script definition: \"print(1)\" - stringset from tree owner"},
        {"a global script that is missing", 0x7E, 0, {0, 2, 1, 0, 0},
         lua + "Run dynamic simulator script: \"[STR# 0x200:0x0]\" - stringset from global"},
        {"a semi-global script that is missing", 0x7E, 0, {0, 2, 1, 0, 4},
         lua + "Run dynamic simulator script: \"[STR# 0x200:0x0]\" - stringset from semi-global"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Line(c.opcode, c.nodeVersion, c.operands), c.expected) << c.name;
}

// The want names and argument kinds come from the game data's want table.
TEST_F(Describer, WantSatisfyNamesTheWantAndItsArgument)
{
    WriteFileIn("data/wants.tsv", testsupport::WantFileText(testsupport::FixtureRows()));
    ASSERT_TRUE(tables::LoadWantTable().loaded);
    struct Want {
        std::uint32_t guid;
        std::string expected;
    };
    const Want wants[] = {
        {0x0D9ACDBC, "(Meet) with person in Literal 5"},
        {0x0D9E5BD8, "(Fire) with value Literal 5"},
        {0x4DBCC44C, "(Eat $object) with object in Literal 5"},
        {0x2DB90E51, "(Buy a $category) with object in Literal 5"},
        {0x2DCA4468, "(Reach $skill Level $int) with skill Literal 5 and level Literal 2"},
        {0x6DCA4435, "(Reach $career Level $int) with career Literal 5 and level Literal 2"},
        {0x0D9ACDBD, ""},
    };
    for (const auto& w : wants) {
        Bytes operands = {0, 0, 0};
        Put32(operands, w.guid);
        operands.insert(operands.end(), {0x07, 5, 0, 0x07, 2, 0});
        EXPECT_EQ(Line(0x7C, 0, operands),
                  CUtil::FormatText("[Primitive 0x7C] Want Satisfy: GUID 0x%08X ", w.guid) + w.expected);
    }
    std::remove((m_dir.filePath("data").toStdString() + "/wants.tsv").c_str());
    tables::LoadWantTable();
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

// Every instruction of every real tree, described with no label package and again with the
// corpus label packages named in the settings. Each primitive's line carries its prefix or is
// one of the unprefixed forms, each call of a tree its kind and id; a few dozen of the lines are
// the ones worked out by hand from the operand bytes.
struct CorpusLine {
    std::uint16_t opcode;
    std::string text;
};
using CorpusLines = std::map<std::string, CorpusLine>;

CorpusLines DescribeCorpusTrees(const std::vector<std::string>& packages)
{
    CorpusLines lines;
    for (const auto& path : packages) {
        PackFile package;
        EXPECT_TRUE(package.OpenPackage(path, false)) << path;
        const int rows = package.LoadAllItems(0, kBHAV, 0, 0, false);
        for (int row = 0; row < rows; ++row) {
            PackItem* item = package.GetItemAt(row);
            if (item->GetType() != kBHAV)
                continue;
            PackNodeBHAV node;
            node.LoadNode(item);
            for (int i = 0; i < node.GetInstructionCount(); ++i) {
                char where[64];
                std::snprintf(where, sizeof where, " %04X:%d", item->GetInstance(), i);
                lines[std::filesystem::path(path).stem().string() + where] = {node.GetOpcode(i),
                                                                              node.DescribeInstruction(i)};
            }
        }
    }
    return lines;
}

std::string ExpectedStart(std::uint16_t opcode)
{
    if (opcode == 0x02 || opcode == 0x08 || opcode == 0x0B || opcode == 0x0C)
        return "";
    if (opcode < bhavtext::kFirstTreeCall)
        return CUtil::FormatText("[Primitive 0x%X] ", opcode);
    return CUtil::FormatText(opcode < 0x1000 ? "[Global 0x%X] " : opcode < 0x2000 ? "[Private 0x%X] " : "[Semi 0x%X] ",
                         opcode);
}

TEST_F(Describer, EveryInstructionOfTheCorpusTreesIsDescribed)
{
    if (!testsupport::CorpusPath(""))
        GTEST_SKIP() << "MORVEK_CORPUS is not set";
    std::vector<std::string> packages;
    for (const char* name : {"mixed-objects.package", "bhav-8009.package", "bhav-str.package"})
        packages.push_back(*testsupport::CorpusPath(name));
    // The loose trees go into a package of their own, one instance each from 0x1000.
    packages.push_back(m_dir.filePath("loose.package").toStdString());
    PackageBuilder loose;
    std::uint32_t instance = 0x1000;
    for (const char* name : {"BHAV-8002.res", "BHAV-8003.res", "BHAV-8006.res", "BHAV-8007.res", "BHAV-8009.res"})
        loose.Add(kBHAV, kGroup, instance++,
                  testsupport::ReadWholeFile(*testsupport::CorpusPath(std::string("raw/") + name)));
    ASSERT_TRUE(loose.WriteTo(packages.back()));

    const CorpusLines unlabelled = DescribeCorpusTrees(packages);
    platform::WriteProfileString("Settings", "Global Label", *testsupport::CorpusPath("labels-globals.package"));
    platform::WriteProfileString("Settings", "Semi Global Label",
                                 *testsupport::CorpusPath("labels-semiglobals.package"));
    platform::WriteProfileString("Settings", "Private Label", *testsupport::CorpusPath("labels-private.package"));
    PackSys::ResetSharedPackages();
    const CorpusLines labelled = DescribeCorpusTrees(packages);

    ASSERT_GE(unlabelled.size(), 30u);
    ASSERT_EQ(labelled.size(), unlabelled.size());
    for (const auto* lines : {&unlabelled, &labelled})
        for (const auto& [where, line] : *lines) {
            EXPECT_EQ(line.text.rfind(ExpectedStart(line.opcode), 0), 0u) << where << ": " << line.text;
            if (line.opcode < bhavtext::kFirstTreeCall && bhavtext::PrimitiveTexts()[line.opcode]) {
                EXPECT_GT(line.text.size(), ExpectedStart(line.opcode).size()) << where << ": " << line.text;
            }
        }

    // The label packages change the constant labels only: the corpus trees call no tree that
    // they name.
    const std::string allowedHeight = "My allowed height flags (0x4) Set Flag Const 0x101 (UNK) :";
    const struct {
        const char* where;
        std::string withoutLabels;
        std::string withLabels;
    } cases[] = {
        {"mixed-objects 1002:0", "[Primitive 0x7C] Want Satisfy: GUID 0x6EB8C463 ", ""},
        {"mixed-objects 1001:0", "Param 0 == Literal 1", ""},
        {"mixed-objects 1001:1", "My person data Job Promotion Level (0x39) == Const 0x1019 (Tuning) :0x5 (6)", ""},
        {"mixed-objects 1001:2",
         "[Primitive 0x33] Manage Inventory: Access the Neighbor Counted Inventory from ID My person data neighbor "
         "id (0x1F). with category 7 GUID 0x0C6E194A. Add token. Pull count from Literal 1",
         ""},
        {"mixed-objects 1001:3", "Temp 0 := random from 0 to < Literal 100", ""},
        {"mixed-objects 1001:4", "Temp 0 < Const 0x1019 (Tuning) :0x6 (100)", ""},
        {"mixed-objects 1000:0", "[Semi 0x2000]  (UNK)", ""},
        {"mixed-objects 1000:1", "My [semi] attribute 0x0 Set Flag Const 0x13E (UNK) :0x6 (UNK)",
         "My [semi] attribute 0x0 Set Flag Const 0x13E (UNK) :0x6 (UNK = Knowledge)"},
        {"bhav-8009 1001:0", "Temp 0 := Param 0", ""},
        {"bhav-8009 1001:1", "Temp 0 *= Literal 2", ""},
        {"bhav-8009 1001:2", "[Private 0x1002] OpenTS2 Sleep (1)", ""},
        {"bhav-8009 1001:3", "Temp 0 := Literal 1200", ""},
        {"bhav-8009 1001:4", "[Private 0x1002] OpenTS2 Sleep (20000)", ""},
        {"bhav-8009 1002:0", "[Primitive 0x0] Sleep: for Param 0 ticks", ""},
        {"bhav-str 1001:0",
         "[Primitive 0x7E] Lua: Run dynamic simulator script: \"Test Lua Script\" - stringset from tree owner", ""},
        {"loose 1000:0", "Stack Object's attribute 0x5 := Param 0", ""},
        {"loose 1001:0", "[Global 0x10F] ", ""},
        {"loose 1001:1", "My flags (0x8) Set Flag allow object intersection", ""},
        {"loose 1001:2", "My surface value (0x21) := Literal 0", ""},
        {"loose 1001:3", allowedHeight + "0x2 (UNK)", allowedHeight + "0x2 (UNK = table)"},
        {"loose 1001:4", allowedHeight + "0x4 (UNK)", allowedHeight + "0x4 (UNK = ground)"},
        {"loose 1001:5", allowedHeight + "0x3 (UNK)", allowedHeight + "0x3 (UNK = On Counter)"},
        {"loose 1001:6", allowedHeight + "0x8 (UNK)", allowedHeight + "0x8 (UNK = end table)"},
        {"loose 1001:7", allowedHeight + "0x5 (UNK)", allowedHeight + "0x5 (UNK = non standard)"},
        {"loose 1001:8", allowedHeight + "0x6 (UNK)", allowedHeight + "0x6 (UNK = in hand)"},
        {"loose 1004:0", "[Private 0x1003] Init", ""},
        {"loose 1004:1",
         "[Semi 0x200D]  (UNK) (Param 0, Param 1, Const 0x2002 (UNK) :0x0 (UNK), Const 0x2005 (UNK) :0x0 (UNK))",
         ""},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(unlabelled.count(c.where)) << c.where;
        EXPECT_EQ(unlabelled.at(c.where).text, c.withoutLabels) << c.where;
        EXPECT_EQ(labelled.at(c.where).text, c.withLabels.empty() ? c.withoutLabels : c.withLabels) << c.where;
    }
}

// The look-ups keep what they decode, per reading of a package: every kind of name the lines
// take from a package (tree, parameter label, BCON and its TRCN label, STR# text) is written
// anew in each version here, and the next line must show the new one.
void WriteNamedPackage(const std::string& path, const std::string& version)
{
    PackageBuilder package;
    package.Add(kBHAV, kGroup, 0x1002, EmptyBhav("Helper " + version, 2))
        .Add(kTPRP, kGroup, 0x1001, Tprp({"amount " + version}, {}))
        .Add(kBCON, kGroup, 0x1001, Bcon("Prices " + version, {10}))
        .Add(kTRCN, kGroup, 0x1001, Trcn({"Base " + version}))
        .Add(kSTR, kGroup, 0x12F, StrList({"Tree " + version}));
    ASSERT_TRUE(package.WriteTo(path));
}

std::vector<std::string> NamedLines(const std::string& version)
{
    return {"Temp 0 := Const 0x1001 (Prices " + version + ") :0x0 (10 = Base " + version + ")",
            "Temp 0 := Param 0 (amount " + version + ")", "[Private 0x1002] Helper " + version,
            "[Primitive 0x1C] Run Tree by Name: [Private STR# 0x12F:0x0] Tree " + version};
}

class DescriberCaches : public Describer {
protected:
    std::vector<std::string> Lines() const
    {
        return {Line(0x02, 0, {0, 0, 0x80, 0, 0, 5, 0x08, 0x1A}), Line(0x02, 0, {0, 0, 0, 0, 0, 5, 0x08, 0x09}),
                Line(0x1002, 0, {0xFF, 0xFF, 0xFF, 0xFF}), Line(0x1C, 0, {0, 0, 0, 0, 1, 3})};
    }
};

TEST_F(DescriberCaches, TheNextLineShowsNamesChangedOnDisk)
{
    WriteNamedPackage(m_path, "A");
    EXPECT_EQ(Lines(), NamedLines("A"));
    EXPECT_EQ(Lines(), NamedLines("A")) << "asked again, from what was kept";

    // This program rewrites the package: the very next line reads the new file.
    PackageBuilder rewritten;
    rewritten.Add(kBHAV, kGroup, 0x1002, EmptyBhav("Helper B", 2))
        .Add(kTPRP, kGroup, 0x1001, Tprp({"amount B"}, {}))
        .Add(kBCON, kGroup, 0x1001, Bcon("Prices B", {10}))
        .Add(kTRCN, kGroup, 0x1001, Trcn({"Base B"}))
        .Add(kSTR, kGroup, 0x12F, StrList({"Tree B"}));
    PackageRewriter writer(m_path);
    writer.AddBytes(rewritten.Build());
    writer.Commit();
    EXPECT_EQ(Lines(), NamedLines("B"));

    // Another program puts a new file in its place, with the same time and size: it is seen
    // once the file is looked at again, a quarter second on at most.
    const auto before = std::filesystem::last_write_time(m_path);
    WriteNamedPackage(m_path + ".new", "C");
    std::filesystem::last_write_time(m_path + ".new", before);
    std::filesystem::rename(m_path + ".new", m_path);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(Lines(), NamedLines("C"));
}

TEST_F(DescriberCaches, TheNextLineShowsTheNamesOfAPackageChosenInTheSettings)
{
    WriteNamedPackage(m_path, "A");
    EXPECT_EQ(Lines(), NamedLines("A"));
    const std::string objects = m_dir.filePath("objects.package").toStdString();
    WriteNamedPackage(objects, "B");
    platform::WriteProfileString("Settings", "Objects", objects);
    const auto lines = Lines();
    EXPECT_EQ(lines[0], "Temp 0 := Const 0x1001 (Prices B) :0x0 (10 = Base A)")
        << "constants come from the objects package, their labels still from the package's own";
    EXPECT_EQ(lines[2], NamedLines("B")[2]) << "so do the names of called trees";
    EXPECT_EQ(lines[3], NamedLines("B")[3]) << "and texts";
    platform::WriteProfileString("Settings", "Objects", "");
    EXPECT_EQ(Lines(), NamedLines("A"));
}

TEST_F(DescriberCaches, FourDescribersOnWorkersReadOnePackageAlike)
{
    WriteNamedPackage(m_path, "A");
    const std::vector<std::string> expected = NamedLines("A");
    std::vector<BhavInstructionContext> contexts;
    std::vector<Bytes> records;
    const std::vector<std::pair<std::uint16_t, Bytes>> instructions = {
        {0x02, {0, 0, 0x80, 0, 0, 5, 0x08, 0x1A}}, {0x02, {0, 0, 0, 0, 0, 5, 0x08, 0x09}},
        {0x1002, {0xFF, 0xFF, 0xFF, 0xFF}}, {0x1C, {0, 0, 0, 0, 1, 3}}};
    for (const auto& [opcode, operands] : instructions) {
        Bytes record(4, 0);
        record.insert(record.end(), operands.begin(), operands.end());
        record.resize(20, 0);
        records.push_back(record);
    }
    for (std::size_t i = 0; i < instructions.size(); ++i) {
        BhavInstructionContext context = Context(instructions[i].first, 0, instructions[i].second);
        context.record = records[i];
        contexts.push_back(context);
    }
    std::atomic<int> wrong{0};
    std::vector<std::thread> workers;
    for (int w = 0; w < 4; ++w)
        workers.emplace_back([&] {
            for (int round = 0; round < 200; ++round)
                for (std::size_t i = 0; i < contexts.size(); ++i)
                    if (DescribeBhavInstruction(contexts[i]) != expected[i])
                        ++wrong;
        });
    for (auto& worker : workers)
        worker.join();
    EXPECT_EQ(wrong.load(), 0);
}

} // namespace
