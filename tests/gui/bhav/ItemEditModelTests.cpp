// The instruction editor without its widgets: what a shown tree and a selected instruction put
// into the fields, where each field is written, what is refused and kept, and which dialog each
// opcode opens.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "app/bhav/ItemEditModel.h"
#include "app/bhav/wizards/OperandWizards.h"
#include "bhavtext/BhavDescriber.h"
#include "resources/BhavDescription.h"
#include "core/util/CUtilFormat.h"
#include "core/writing/PackItemTemp.h"
#include "resources/PackNodeBHAV.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
constexpr std::uint32_t kBHAV = 0x42484156;

// A tree written byte by byte: format, header values, and per instruction its opcode and
// targets; operands count up from the instruction's first operand.
Bytes Tree(std::uint16_t format, const std::vector<std::array<std::uint16_t, 3>>& instructions)
{
    Bytes b(format == 0x8009 ? 77 : 76, 0);
    const std::string name = "Edited tree";
    std::copy(name.begin(), name.end(), b.begin());
    b[64] = static_cast<std::uint8_t>(format);
    b[65] = static_cast<std::uint8_t>(format >> 8);
    b[66] = static_cast<std::uint8_t>(instructions.size());
    b[68] = 1;    // tree type
    b[69] = 2;    // arguments
    b[70] = 3;    // locals
    b[71] = 0x40; // flag
    b[72] = 0x2A; // tree version
    b[75] = 0x80;
    for (std::size_t k = 0; k < instructions.size(); ++k) {
        const auto& [opcode, t, f] = instructions[k];
        Bytes r;
        r.push_back(static_cast<std::uint8_t>(opcode));
        r.push_back(static_cast<std::uint8_t>(opcode >> 8));
        if (format <= 0x8006) {
            auto byteOf = [](std::uint16_t target) -> std::uint8_t {
                return target >= 0xFFFC ? static_cast<std::uint8_t>(target - 0xFFFC + 0xFD) : static_cast<std::uint8_t>(target);
            };
            r.push_back(byteOf(t));
            r.push_back(byteOf(f));
            if (format >= 0x8005)
                r.push_back(static_cast<std::uint8_t>(k)); // node version
        } else {
            for (const std::uint16_t target : {t, f}) {
                r.push_back(static_cast<std::uint8_t>(target));
                r.push_back(static_cast<std::uint8_t>(target >> 8));
            }
            r.push_back(static_cast<std::uint8_t>(k));
        }
        const std::size_t operands = format <= 0x8002 ? 8 : 16;
        for (std::size_t i = 0; i < operands; ++i)
            r.push_back(static_cast<std::uint8_t>(0x10 * (k + 1) + i));
        b.insert(b.end(), r.begin(), r.end());
    }
    return b;
}

class ItemEditModelTest : public ::testing::Test {
protected:
    void SetUp() override { bhavtext::InstallBhavDescriber(); }
    void TearDown() override { SetBhavDescriber({}); }
    void Show(const Bytes& bytes, std::uint32_t type = kBHAV)
    {
        MakeCurrent(bytes, type, 0);
        model.ShowItem();
    }
    // The current item becomes row `row` of the package, as a list selection makes it.
    void MakeCurrent(const Bytes& bytes, std::uint32_t type, int row)
    {
        tagBASICITEMSTRUCT entry;
        entry.type = type;
        entry.group = 0x7F000001;
        entry.instance = 0x1001;
        current.SetFromEntry(entry);
        current.SetFileName("/home/me/objects.package");
        current.SetName("Edited tree");
        current.SetData(bytes, static_cast<std::uint32_t>(bytes.size()));
        current.SetDirty(false);
        current.SetRow(row);
    }
    Bytes Stored() const { return {current.GetData().begin(), current.GetData().end()}; }

    PackItemTemp current;
    PackNodeBHAV decoder;
    app::ItemEditModel model{current, decoder};
};

TEST_F(ItemEditModelTest, ShowingATreeReadsItsHeaderAndSelectsNoInstruction)
{
    model.Fields().moveTarget = 7;
    model.Fields().opcode = 0x1234;
    Show(Tree(0x8009, {{0x0002, 1, 0xFFFE}, {0x1001, 0xFFFD, 0xFFFC}}));
    const app::ItemEditFields& f = model.Fields();
    EXPECT_EQ(f.format, 0x8009);
    EXPECT_EQ(f.treeType, 1);
    EXPECT_EQ(f.argCount, 2);
    EXPECT_EQ(f.localCount, 3);
    EXPECT_EQ(f.headerFlag, 0x40);
    EXPECT_EQ(f.treeVersion, 0x8000002Au);
    EXPECT_EQ(f.instructionCount, 2);
    EXPECT_EQ(f.opcode, 0) << "the instruction fields are cleared";
    EXPECT_EQ(f.moveTarget, 7) << "the move target is kept";
    EXPECT_EQ(model.SelectedRecord(), -1);

    ASSERT_TRUE(model.SelectNode(1));
    EXPECT_EQ(f.opcode, 0x1001);
    EXPECT_EQ(f.trueTarget, 0xFFFD);
    EXPECT_EQ(f.falseTarget, 0xFFFC);
    EXPECT_EQ(f.nodeVersion, 1);
    EXPECT_EQ(f.operands[0], 0x20);
    EXPECT_EQ(f.operands[15], 0x2F);
    EXPECT_EQ(f.description.rfind("[Private 0x1001] ", 0), 0u) << f.description;
    EXPECT_EQ(model.SelectedRecord(), 1);

    for (const int index : {-2, 2, 0xFFFE}) {
        EXPECT_FALSE(model.SelectNode(index)) << index;
        EXPECT_EQ(f.opcode, 0x1001) << "the fields keep what they showed: " << index;
        EXPECT_EQ(model.SelectedRecord(), -1) << index;
    }
}

// Each field is written at its own place and nowhere else: a tree whose fields are all
// changed one at a time, instruction 1 selected.
TEST_F(ItemEditModelTest, EachFieldIsWrittenAtItsPlaceAndNothingElseChanges)
{
    struct Case {
        const char* what;
        bool headerOnly;
        std::function<void(app::ItemEditFields&)> edit;
        std::size_t at;    // the first byte that changes
        Bytes bytes;       // what it becomes
    };
    constexpr std::size_t kRecord = 76 + 23; // instruction 1 of a 0x8007 tree
    const Case cases[] = {
        {"format", true, [](auto& f) { f.format = 0x8008; }, 64, {0x08, 0x80}},
        {"tree type", true, [](auto& f) { f.treeType = 0x02; }, 68, {0x02}},
        {"arguments", true, [](auto& f) { f.argCount = 0x0A; }, 69, {0x0A}},
        {"locals", true, [](auto& f) { f.localCount = 0x0B; }, 70, {0x0B}},
        {"flag", true, [](auto& f) { f.headerFlag = 0x0C; }, 71, {0x0C}},
        {"tree version", true, [](auto& f) { f.treeVersion = 0x12345678; }, 72, {0x78, 0x56, 0x34, 0x12}},
        {"opcode", false, [](auto& f) { f.opcode = 0x2005; }, kRecord, {0x05, 0x20}},
        {"true target", false, [](auto& f) { f.trueTarget = 0x0102; }, kRecord + 2, {0x02, 0x01}},
        {"false target", false, [](auto& f) { f.falseTarget = 0xFFFC; }, kRecord + 4, {0xFC, 0xFF}},
        {"node version", false, [](auto& f) { f.nodeVersion = 0x09; }, kRecord + 6, {0x09}},
        {"operand 0", false, [](auto& f) { f.operands[0] = 0xA0; }, kRecord + 7, {0xA0}},
        {"operand 15", false, [](auto& f) { f.operands[15] = 0xAF; }, kRecord + 22, {0xAF}},
    };
    const Bytes tree = Tree(0x8007, {{0x0002, 1, 0xFFFE}, {0x0002, 2, 0xFFFE}, {0x0000, 0xFFFD, 0xFFFD}});
    for (const Case& c : cases) {
        Show(tree);
        ASSERT_TRUE(model.SelectNode(1));
        c.edit(model.Fields());
        const auto result = model.WriteBack(c.headerOnly, "Edited tree");
        EXPECT_TRUE(result.stored) << c.what;
        EXPECT_EQ(result.instruction, c.headerOnly ? std::nullopt : std::optional<int>(1)) << c.what;
        EXPECT_TRUE(result.refusals.empty()) << c.what;
        Bytes expected = tree;
        std::copy(c.bytes.begin(), c.bytes.end(), expected.begin() + static_cast<std::ptrdiff_t>(c.at));
        EXPECT_EQ(Stored(), expected) << c.what;
        EXPECT_TRUE(current.IsDirty()) << c.what;
    }

    // An instruction field with the header alone written changes nothing of the instruction.
    Show(tree);
    ASSERT_TRUE(model.SelectNode(1));
    model.Fields().opcode = 0x2005;
    model.WriteBack(true, "Edited tree");
    EXPECT_EQ(Stored(), tree);
}

TEST_F(ItemEditModelTest, WithNoInstructionSelectedTheHeaderAloneIsWritten)
{
    const Bytes tree = Tree(0x8007, {{0x0002, 1, 0xFFFE}, {0x0002, 0xFFFD, 0xFFFE}});
    Show(tree);
    ASSERT_TRUE(model.SelectNode(0));
    ASSERT_FALSE(model.SelectNode(-2)); // the grid's header row was clicked
    model.Fields().opcode = 0x2005;
    model.Fields().argCount = 0x09;
    const auto result = model.WriteBack(false, "Renamed");
    EXPECT_TRUE(result.stored);
    EXPECT_FALSE(result.instruction.has_value());
    Bytes expected = tree;
    std::fill(expected.begin(), expected.begin() + 64, 0);
    std::copy_n("Renamed", 7, expected.begin());
    expected[69] = 0x09;
    EXPECT_EQ(Stored(), expected);
    EXPECT_EQ(current.GetName(), "Renamed");
}

TEST_F(ItemEditModelTest, ARefusedFormatIsKeptAndTheOtherHeaderValuesAreWritten)
{
    const Bytes tree = Tree(0x8007, {{0x0002, 0xFFFD, 0xFFFE}});
    Show(tree);
    ASSERT_TRUE(model.SelectNode(0));
    app::ItemEditFields& f = model.Fields();
    f.format = 0x8005;
    f.argCount = 0x04;
    f.treeVersion = 0x01020304;
    f.operands[3] = 0xEE;
    const auto result = model.WriteBack(false, "Renamed");
    ASSERT_EQ(result.refusals.size(), 1u);
    EXPECT_EQ(result.refusals[0], "The format 8005 was refused: a tree's format changes only between 8007, 8008 and "
                                  "8009. The format stays 8007; the other header values were written.");
    Bytes expected = tree;
    std::fill(expected.begin(), expected.begin() + 64, 0);
    std::copy_n("Renamed", 7, expected.begin());
    expected[69] = 0x04;
    const Bytes version = {0x04, 0x03, 0x02, 0x01};
    std::copy(version.begin(), version.end(), expected.begin() + 72);
    expected[76 + 7 + 3] = 0xEE;
    EXPECT_EQ(Stored(), expected);
    EXPECT_EQ(decoder.GetFormat(), 0x8007);

    f.format = 0x8009; // accepted: the header grows by one byte
    EXPECT_TRUE(model.WriteBack(true, "Renamed").refusals.empty());
    EXPECT_EQ(Stored().size(), expected.size() + 1);
    EXPECT_EQ(Stored()[64], 0x09);
}

TEST_F(ItemEditModelTest, ATargetThatAByteFormatCannotHoldIsRefusedAndTheStoredOneKept)
{
    struct Case {
        std::uint16_t format;
        std::uint16_t target;
        bool held;
        std::uint8_t stored; // the true target's byte after the write
    };
    const Case cases[] = {
        {0x8002, 0x0100, false, 0x01}, {0x8006, 0x01A3, false, 0x01}, {0x8003, 0xFFFB, false, 0x01},
        {0x8006, 0xFFFF, false, 0x01}, {0x8006, 0x00FF, true, 0xFF},  {0x8002, 0xFFFC, true, 0xFD},
    };
    for (const Case& c : cases) {
        const Bytes tree = Tree(c.format, {{0x0002, 1, 0xFFFE}, {0x0002, 0xFFFD, 0xFFFE}});
        Show(tree);
        ASSERT_TRUE(model.SelectNode(0));
        model.Fields().trueTarget = c.target;
        model.Fields().falseTarget = 0x0001;
        model.Fields().opcode = 0x0008;
        const auto result = model.WriteBack(false, "Edited tree");
        Bytes expected = tree;
        expected[76] = 0x08;
        expected[78] = c.stored;
        expected[79] = 0x01;
        EXPECT_EQ(Stored(), expected) << "the other fields are written: " << std::hex << c.target;
        if (c.held) {
            EXPECT_TRUE(result.refusals.empty()) << std::hex << c.target;
            continue;
        }
        ASSERT_EQ(result.refusals.size(), 1u);
        EXPECT_EQ(result.refusals[0],
                  CUtil::FormatText("The true target %04X was refused: a tree of format %04X holds its targets in one "
                                    "byte (instructions up to FF, True, False and Error). The stored target 1 was kept.",
                                    unsigned{c.target}, unsigned{c.format}));
        EXPECT_EQ(model.Fields().trueTarget, 0x0001) << "the field takes the stored target";
    }
}

TEST_F(ItemEditModelTest, AnItemThatIsNoBhavIsNeitherShownNorWritten)
{
    const Bytes tree = Tree(0x8007, {{0x0002, 0xFFFD, 0xFFFE}});
    Show(tree, 0x53545223); // a STR# whose bytes happen to read as a tree
    EXPECT_EQ(model.Fields().format, 0);
    EXPECT_FALSE(model.SelectNode(0));
    model.Fields().argCount = 9;
    const auto result = model.WriteBack(false, "Renamed");
    EXPECT_FALSE(result.stored);
    EXPECT_EQ(Stored(), tree);
    EXPECT_FALSE(current.IsDirty());
}

TEST_F(ItemEditModelTest, AnotherTreeThatBecameCurrentBeforeItWasShownIsNeverWritten)
{
    Show(Tree(0x8007, {{0x0002, 0xFFFD, 0xFFFE}, {0x0002, 0xFFFD, 0xFFFE}}));
    ASSERT_TRUE(model.SelectNode(1));
    model.Fields().opcode = 0x2005;
    const Bytes other = Tree(0x8009, {{0x0008, 1, 0xFFFC}, {0x0004, 0xFFFD, 0xFFFE}});
    MakeCurrent(other, kBHAV, 1); // the next row, before its show reaches the editor
    EXPECT_FALSE(model.WriteBack(false, "Edited tree").stored);
    EXPECT_FALSE(model.SelectNode(0));
    EXPECT_EQ(Stored(), other);
    EXPECT_FALSE(current.IsDirty());
    model.ShowItem();
    EXPECT_EQ(model.Fields().format, 0x8009);
    EXPECT_TRUE(model.SelectNode(0));
}

// ---- The operand dialogs ----

TEST(OperandWizards, EveryOpcodeOpensItsOwnDialogOrNone)
{
    const std::map<std::uint16_t, std::pair<std::string, int>> primitives = {
        {0x00, {"Wizard00", 409}}, {0x01, {"Wizard01", 410}}, {0x02, {"Wizard02", 411}}, {0x07, {"Wizard07", 412}},
        {0x08, {"Wizard08", 413}}, {0x0B, {"Wizard0B", 414}}, {0x0C, {"Wizard0C", 415}}, {0x0E, {"Wizard0E", 416}},
        {0x0F, {"Wizard0F", 417}}, {0x11, {"Wizard11", 419}}, {0x12, {"Wizard12", 420}}, {0x14, {"Wizard14", 421}},
        {0x16, {"Wizard16", 422}}, {0x1B, {"Wizard1B", 423}}, {0x1C, {"Wizard1C", 820}}, {0x1E, {"Wizard1E", 424}},
        {0x21, {"Wizard21", 870}}, {0x25, {"Wizard25", 425}}, {0x30, {"Wizard30", 426}}, {0x79, {"Wizard79", 2021}},
    };
    int opened = 0;
    for (std::uint32_t wide = 0; wide <= 0xFFFF; ++wide) {
        const auto opcode = static_cast<std::uint16_t>(wide);
        const auto wizard = app::FindOperandWizard(opcode);
        const bool call = opcode >= 0x100 && opcode <= 0x2FFF;
        EXPECT_EQ(app::ItemEditModel::IsTreeCall(opcode), call) << std::hex << wide;
        EXPECT_EQ(app::ItemEditModel::HasOperandWizard(opcode), wizard.has_value()) << std::hex << wide;
        const auto primitive = primitives.find(opcode);
        if (call) {
            ASSERT_TRUE(wizard) << std::hex << wide;
            EXPECT_EQ(wizard->id, app::OperandWizardId::Wizard100);
            EXPECT_EQ(std::string(wizard->className), "Wizard100");
            EXPECT_EQ(wizard->formId, 418);
        } else if (primitive != primitives.end()) {
            ASSERT_TRUE(wizard) << std::hex << wide;
            EXPECT_EQ(std::string(wizard->className), primitive->second.first);
            EXPECT_EQ(wizard->formId, primitive->second.second);
            ++opened;
        } else {
            EXPECT_FALSE(wizard) << std::hex << wide;
        }
    }
    EXPECT_EQ(opened, 20);
    EXPECT_EQ(app::OperandWizardTable().size(), app::kOperandWizardCount);
}

TEST(OperandWizards, APrimitivesDialogIsTitledWithItsNameAndATreeCallsWithParameters)
{
    const std::pair<std::uint16_t, const char*> titles[] = {
        {0x02, "Wizard: 0x2 (Expression)"},       {0x00, "Wizard: 0x0 (Sleep)"},
        {0x79, "Wizard: 0x79 (Change Outfit)"},   {0x1C, "Wizard: 0x1C (Run Tree by Name)"},
        {0x100, "Wizard: Parameters"},           {0x2FFF, "Wizard: Parameters"},
    };
    for (const auto& [opcode, title] : titles)
        EXPECT_EQ(app::OperandWizardTitle(opcode), title);
}

} // namespace
