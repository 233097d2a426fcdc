/*
 * Checks how PackNodeBHAV reads, edits and writes back behaviour trees, against bytes put together
 * here by hand. MakeBhav lays out a tree, ItemWith wraps it in a PackItem and LoadNode parses it;
 * edits then change the node alone, and StoreNode puts the result into the item, where Stored
 * reads it. The format decides nearly everything: up to 0x8006 a jump target is one byte, from
 * 0x8007 on it is a 16-bit word, and the highest values are exits and not instruction numbers.
 * LongTree and ExitTree build trees so long that instruction numbers run into those exits. Tests
 * that expect a message box keep a ScriptedInteraction alive to collect it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "core/writing/PackFile.h"
#include "core/package/PackItem.h"
#include "resources/BhavDescription.h"
#include "resources/PackNodeBHAV.h"
#include "tests/support/Corpus.h"
#include "tests/support/ScriptedInteraction.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using testsupport::ScriptedInteraction;

// The targets t (true) and f (false) are given as words whatever the format: an instruction
// number, or 0xFFFC for Error, 0xFFFD for True and 0xFFFE for False. MakeBhav narrows them for the
// byte formats.
struct Instr {
    std::uint16_t opcode;
    std::uint16_t t;
    std::uint16_t f;
    std::uint8_t version = 0;
    // The operands count up from this value and wrap at a byte: 0xFE gives FE, FF, 00 and so on. A
    // record read from a shifted position therefore shows.
    std::uint8_t firstOperand = 0;
};

// The sizes add up from opcode, targets, version and operands: 2 + 2 + 8 = 12, then 2 + 2 + 16 =
// 20 with all sixteen operands, 2 + 2 + 1 + 16 = 21 with a version byte, and 2 + 4 + 1 + 16 = 23
// once targets are words.
std::uint32_t RecordSize(std::uint16_t format)
{
    if (format <= 0x8002) return 12;
    if (format <= 0x8004) return 20;
    if (format <= 0x8006) return 21;
    return 23;
}

// A BHAV written byte by byte from the format's layout, independently of the decoder.
Bytes MakeBhav(std::uint16_t format, const std::vector<Instr>& instructions, std::uint8_t argCount = 2)
{
    // The header has 76 bytes, and a 77th in format 0x8009 only; the records start right behind
    // it.
    Bytes b(format == 0x8009 ? 77 : 76, 0);
    const std::string name = "Test tree";
    std::copy(name.begin(), name.end(), b.begin());
    b[64] = static_cast<std::uint8_t>(format);
    b[65] = static_cast<std::uint8_t>(format >> 8);
    // Byte 67, the high half of the count, stays 0. A tree of 300 instructions would be counted as
    // 0x2C, or 44, so callers with more than 255 write both bytes themselves.
    b[66] = static_cast<std::uint8_t>(instructions.size());
    b[68] = 1;        // tree type
    b[69] = argCount; // arguments
    b[70] = 3;        // locals
    b[71] = 0x40;     // flag
    b[72] = 0x2A;     // tree version
    // Not zero, so that a conversion that drops this byte and puts back a 0 can be told from one
    // that keeps it.
    if (format == 0x8009)
        b[76] = 0x5C;
    for (const auto& in : instructions) {
        Bytes r(RecordSize(format), 0);
        r[0] = static_cast<std::uint8_t>(in.opcode);
        r[1] = static_cast<std::uint8_t>(in.opcode >> 8);
        std::size_t operands;
        if (format <= 0x8006) {
            // The exits FFFC, FFFD and FFFE become FD, FE and FF. Any other target keeps its low
            // byte, so 0x12B would be written as 2B.
            auto byteOf = [](std::uint16_t t) -> std::uint8_t {
                return t == 0xFFFC ? 0xFD : t == 0xFFFD ? 0xFE : t == 0xFFFE ? 0xFF : static_cast<std::uint8_t>(t);
            };
            r[2] = byteOf(in.t);
            r[3] = byteOf(in.f);
            operands = 4;
            // The version byte pushes the operands from offset 4 to 5. Earlier formats have no
            // place for it, and the value in Instr is lost.
            if (format >= 0x8005) {
                r[4] = in.version;
                operands = 5;
            }
        } else {
            r[2] = static_cast<std::uint8_t>(in.t);
            r[3] = static_cast<std::uint8_t>(in.t >> 8);
            r[4] = static_cast<std::uint8_t>(in.f);
            r[5] = static_cast<std::uint8_t>(in.f >> 8);
            r[6] = in.version;
            operands = 7;
        }
        // Fills the record to its end, which gives 8 operands in the 12-byte formats and 16 in the
        // others.
        for (std::size_t i = operands; i < r.size(); ++i)
            r[i] = static_cast<std::uint8_t>(in.firstOperand + (i - operands));
        b.insert(b.end(), r.begin(), r.end());
    }
    return b;
}

// The caller must keep the item as long as the node is used: LoadNode gets a plain pointer to it,
// and StoreNode writes to it. The type is that of a behaviour tree, and the path and groups are
// those the describer test expects to see again.
std::unique_ptr<PackItem> ItemWith(const Bytes& bytes)
{
    auto item = std::make_unique<PackItem>();
    tagBASICITEMSTRUCT entry;
    entry.type = 0x42484156;
    entry.group = 0x7F000001;
    entry.instance = 0x1001;
    item->SetFromEntry(entry);
    item->SetFileName("/home/me/a.package");
    item->SetSemiGlobalGroup(0x7FD46CD0);
    item->SetData(bytes, static_cast<std::uint32_t>(bytes.size()));
    return item;
}

// A copy, so it stays as it was when the item is stored to again.
Bytes Stored(const PackItem& item)
{
    return Bytes(item.GetData().begin(), item.GetData().end());
}

TEST(PackNodeBHAV, EveryFormatRoundTripsByteForByte)
{
    // A fixed seed, so that each run tries the same trees and a failure can be repeated.
    std::mt19937 random(99);
    for (std::uint16_t format = 0x8000; format <= 0x8009; ++format) {
        std::vector<Instr> tree;
        // Each instruction jumps to the next on true, and the last one back to 0, which is the
        // target checked for instruction 5 below.
        for (int i = 0; i < 6; ++i)
            tree.push_back({static_cast<std::uint16_t>(random() % 0x3000), static_cast<std::uint16_t>((i + 1) % 6),
                            0xFFFE, static_cast<std::uint8_t>(random()), static_cast<std::uint8_t>(random())});
        const Bytes data = MakeBhav(format, tree);
        PackNodeBHAV node;
        auto item = ItemWith(data);
        node.LoadNode(item.get());
        EXPECT_EQ(node.GetFormat(), format);
        EXPECT_EQ(node.GetRecordCount(0), 6) << std::hex << format;
        EXPECT_EQ(node.GetInstructionSize(), RecordSize(format));
        EXPECT_EQ(node.RebuildNodeBytes(), data) << std::hex << format;
        EXPECT_EQ(node.GetArgCount(), 2);
        EXPECT_EQ(node.GetLocalCount(), 3);
        EXPECT_EQ(node.GetTreeVersion(), 0x2Au);
        EXPECT_EQ(node.GetOpcode(3), tree[3].opcode);
        EXPECT_EQ(node.GetTrueTarget(5), 0);
        // The getters return a target as it is stored: the False exit reads as FF from a byte
        // format and as FFFE from a word format.
        EXPECT_EQ(node.GetFalseTarget(0), format <= 0x8006 ? 0xFF : 0xFFFE);
        EXPECT_EQ(node.GetNodeVersion(2), format >= 0x8005 ? tree[2].version : 0);
    }
}

TEST(PackNodeBHAV, TheLayoutByFormatFindsAndWritesEveryInstructionAsATreeWrittenByHandHoldsIt)
{
    for (std::uint16_t format = 0x8000; format <= 0x8009; ++format) {
        // The two bytes of each opcode differ and no version or operand repeats, so a field taken
        // from the wrong place or in the wrong byte order does not match by chance. Each of the
        // three exits occurs once.
        const std::vector<Instr> tree = {{0x0102, 1, 0xFFFC, 0x11, 0x20}, {0x0304, 0xFFFD, 2, 0x22, 0x40},
                                         {0x0506, 0xFFFE, 0, 0x33, 0x60}};
        const Bytes data = MakeBhav(format, tree);
        // The offset of the instruction after the last is the length of the tree: 76 + 3 * 12 =
        // 112 bytes in format 0x8002, and 77 + 3 * 23 = 146 in 0x8009.
        EXPECT_EQ(bhav::InstructionOffset(format, tree.size()), data.size()) << std::hex << format;
        for (std::size_t i = 0; i < tree.size(); ++i) {
            const std::size_t at = bhav::InstructionOffset(format, i);
            const Bytes record(data.begin() + static_cast<std::ptrdiff_t>(at),
                               data.begin() + static_cast<std::ptrdiff_t>(at + bhav::InstructionSize(format)));
            // The shift binds tighter than the or, so this is the low byte joined with the high
            // byte moved up by 8.
            EXPECT_EQ(record[bhav::kOpcodeOffset] | record[bhav::kOpcodeOffset + 1] << 8, tree[i].opcode);
            const std::size_t onFalse = bhav::TargetOffset(format, false);
            // Only the first byte of the target is compared. For the Error exit that is FD in a
            // byte format (0xFFFC - 0xFFFC + 0xFD) and FC, the low half of the word, in the
            // others.
            EXPECT_EQ(record[onFalse], static_cast<std::uint8_t>(format <= 0x8006 && tree[i].f >= 0xFFFC
                                                                      ? tree[i].f - 0xFFFC + 0xFD
                                                                      : tree[i].f))
                << std::hex << format;
            // The offset is absent in formats before 0x8005, and the version then counts as 0.
            const auto version = bhav::NodeVersionOffset(format);
            EXPECT_EQ(version ? record[*version] : 0, format >= 0x8005 ? tree[i].version : 0) << std::hex << format;
            EXPECT_EQ(record[bhav::OperandOffset(format)], tree[i].firstOperand) << std::hex << format;

            BhavInstruction instruction{tree[i].opcode, tree[i].t, tree[i].f, tree[i].version, {}};
            // All sixteen operands are set even for formats whose records hold eight; the encoder
            // has to leave out the rest to match the record.
            for (std::size_t k = 0; k < instruction.operands.size(); ++k)
                instruction.operands[k] = static_cast<std::uint8_t>(tree[i].firstOperand + k);
            EXPECT_EQ(bhav::EncodeInstruction(format, instruction), record) << std::hex << format << " " << i;
            // A target moved onto the next instruction lands where the hand put the old one.
            Bytes moved = record;
            ASSERT_TRUE(bhav::PutTarget(moved, format, true, static_cast<std::uint16_t>(i + 1)));
            instruction.trueTarget = static_cast<std::uint16_t>(i + 1);
            EXPECT_EQ(moved, bhav::EncodeInstruction(format, instruction)) << std::hex << format << " " << i;
        }
    }
}

TEST(PackNodeBHAV, TheCorpusBhavsRoundTrip)
{
    // CorpusPath yields nothing when the corpus is not set up, and the loop below dereferences its
    // result, so the test has to be skipped before that.
    if (!testsupport::CorpusPath("raw/BHAV-8002.res"))
        GTEST_SKIP() << "MORVEK_CORPUS is not set";
    for (const char* name : {"raw/BHAV-8002.res", "raw/BHAV-8003.res", "raw/BHAV-8006.res", "raw/BHAV-8007.res",
                             "raw/BHAV-8009.res"}) {
        const Bytes data = testsupport::ReadWholeFile(*testsupport::CorpusPath(name));
        PackNodeBHAV node;
        auto item = ItemWith(data);
        node.LoadNode(item.get());
        EXPECT_EQ(node.GetRecordCount(0), node.GetInstructionCount()) << name;
        EXPECT_TRUE(node.GetUnparsedTail().empty()) << name << ": the records cover the body exactly";
        EXPECT_EQ(node.RebuildNodeBytes(), data) << name;
    }
}

// Every tree of the corpus packages reads as many instructions as its header counts, is not
// cut (so instructions can be added) and stores byte for byte.
TEST(PackNodeBHAV, TheCorpusPackagesTreesReadWholeAndRoundTrip)
{
    if (!testsupport::CorpusPath(""))
        GTEST_SKIP() << "MORVEK_CORPUS is not set";
    int trees = 0;
    for (const char* name : {"mixed-objects.package", "bhav-8009.package", "bhav-str.package"}) {
        ScriptedInteraction port;
        PackFile package;
        ASSERT_TRUE(package.OpenPackage(*testsupport::CorpusPath(name), false)) << name;
        const int rows = package.LoadAllItems(0, 0x42484156, 0, 0, false);
        for (int row = 0; row < rows; ++row) {
            PackItem& item = *package.GetItemAt(row);
            const Bytes data = Stored(item);
            PackNodeBHAV node;
            node.LoadNode(&item);
            const std::string where = std::string(name) + " row " + std::to_string(row);
            EXPECT_EQ(node.GetRecordCount(0), node.GetInstructionCount()) << where;
            EXPECT_FALSE(node.IsCut()) << where;
            EXPECT_EQ(node.RebuildNodeBytes(), data) << where;
            // Storing is forced through the node although nothing was edited, so the bytes
            // compared next are the ones it wrote and not just those that were loaded.
            ASSERT_TRUE(node.StoreNode(true, false)) << where;
            EXPECT_EQ(Stored(item), data) << where;
            ++trees;
        }
    }
    // Without the total, a package that yielded no rows would pass with nothing checked.
    EXPECT_EQ(trees, 7);
}

// The header counts the instructions: none past its count is read, whatever the body holds.
// They stay the bytes they are, written back unchanged, and no instruction is appended before
// them. A tail shorter than an instruction cuts nothing.
TEST(PackNodeBHAV, NoInstructionPastTheHeadersCountIsRead)
{
    struct Case {
        const char* what;
        std::uint16_t counted;
        int held;
        std::size_t extraBytes;
        bool cut;
    };
    // The third case has a tail of 5 bytes, less than the 12 or 23 bytes of an instruction, so it
    // cuts nothing and adding stays allowed. In the fourth the header promises more than there is,
    // and only the three present are read. 100,000 is more than the 16-bit count can express.
    const Case cases[] = {
        {"one counted, 100,000 held", 1, 100000, 0, true},
        {"none counted, three held", 0, 3, 0, true},
        {"three counted, three held and a short tail", 3, 3, 5, false},
        {"five counted, three held", 5, 3, 0, false},
    };
    for (const int formatCode : {0x8002, 0x8009}) {
        const auto format = static_cast<std::uint16_t>(formatCode);
        for (const Case& c : cases) {
            const std::string what = std::string(c.what) + " in format " + std::to_string(format);
            Bytes data = MakeBhav(format, std::vector<Instr>(static_cast<std::size_t>(c.held), Instr{2, 0xFFFD, 0xFFFE}));
            // Replaces the count that MakeBhav derived from the instructions, so that header and
            // body disagree.
            data[66] = static_cast<std::uint8_t>(c.counted);
            data[67] = static_cast<std::uint8_t>(c.counted >> 8);
            data.insert(data.end(), c.extraBytes, 0xAB);
            PackNodeBHAV node;
            auto item = ItemWith(data);
            node.LoadNode(item.get());
            // Clears the flag after loading, so that a dirty item further down could only come
            // from the refused AddRecord.
            item->SetDirty(false);
            EXPECT_EQ(node.GetRecordCount(0), std::min<int>(c.counted, c.held)) << what;
            EXPECT_EQ(node.IsCut(), c.cut) << what;
            EXPECT_EQ(node.RebuildNodeBytes(), data) << what;
            const int before = node.GetRecordCount(0);
            // AddRecord returns the index of the new record, or a negative number when it refuses.
            // A cut tree refuses because the new record would land before the uncounted bytes and
            // move them.
            const bool added = node.AddRecord(0, PackNode::MakeRecord(Bytes(RecordSize(format), 0))) >= 0;
            EXPECT_EQ(added, !c.cut) << what;
            EXPECT_EQ(node.GetRecordCount(0), before + (added ? 1 : 0)) << what;
            if (c.cut) {
                EXPECT_FALSE(item->IsDirty()) << what;
                ASSERT_TRUE(node.StoreNode(true, false)) << what;
                EXPECT_EQ(Stored(*item), data) << what;
            }
        }
    }
}

TEST(PackNodeBHAV, ATailShorterThanAnInstructionIsKept)
{
    Bytes data = MakeBhav(0x8007, {{1, 0xFFFD, 0xFFFE}});
    // Three bytes where an instruction of this format takes 23: no second record comes of them,
    // but they must be written back.
    data.insert(data.end(), {0xAB, 0xCD, 0xEF});
    PackNodeBHAV node;
    auto item = ItemWith(data);
    node.LoadNode(item.get());
    EXPECT_EQ(node.GetRecordCount(0), 1);
    EXPECT_EQ(node.RebuildNodeBytes(), data);
}

TEST(PackNodeBHAV, ConvertFormatBetweenTheWordFormats)
{
    // The 77th byte is 0x5C here. The way down to 0x8007 drops it, so it cannot come back on the
    // way up.
    const Bytes data = MakeBhav(0x8009, {{1, 0xFFFD, 0xFFFE}, {2, 0, 0xFFFC}});
    PackNodeBHAV node;
    auto item = ItemWith(data);
    node.LoadNode(item.get());
    EXPECT_EQ(node.GetPieceSize(PackNode::PIECE_HEADER), 77u);

    ASSERT_TRUE(node.ConvertFormat(0x8007));
    ASSERT_TRUE(node.StoreNode(true, false));
    // What 0x8007 should look like: the first 76 bytes with the new format number, then the
    // records unchanged, as the word formats share the 23-byte record.
    Bytes expected(data.begin(), data.begin() + 76);
    expected[64] = 0x07;
    expected.insert(expected.end(), data.begin() + 77, data.end());
    EXPECT_EQ(Stored(*item), expected);

    // Loaded again from what was just stored, so the second conversion starts from real 0x8007
    // bytes.
    node.LoadNode(item.get());
    ASSERT_TRUE(node.ConvertFormat(0x8009));
    node.StoreNode(true, false);
    EXPECT_EQ(item->GetSize(), data.size());
    EXPECT_EQ(item->GetData()[76], 0) << "the 77th byte comes back as 0";
    EXPECT_EQ(item->GetData()[64], 0x09);

    // Three refusals: to the format the tree already has, from words to bytes, and from bytes to
    // words. Only a change among 0x8007, 0x8008 and 0x8009 is a conversion.
    EXPECT_FALSE(node.ConvertFormat(0x8009)) << "the same format";
    EXPECT_FALSE(node.ConvertFormat(0x8006)) << "a byte format";
    PackNodeBHAV old;
    auto oldItem = ItemWith(MakeBhav(0x8002, {{1, 0xFFFD, 0xFFFE}}));
    old.LoadNode(oldItem.get());
    EXPECT_FALSE(old.ConvertFormat(0x8007)) << "from a byte format";
}

// The header as SetHeader should leave it: the name in its zero-filled field, the format word
// and header length of the format that results, and the five values at 68 to 75.
Bytes WithHeader(Bytes data, const std::string& name, std::uint16_t oldFormat, std::uint16_t newFormat)
{
    std::fill(data.begin(), data.begin() + 64, 0);
    std::copy(name.begin(), name.end(), data.begin());
    data[64] = static_cast<std::uint8_t>(newFormat);
    data[65] = static_cast<std::uint8_t>(newFormat >> 8);
    // Tree type, argument count, local count and flag take a byte each, and the tree version
    // 0x44332211 follows with its lowest byte first. The instruction count at 66 and 67 is left as
    // it was.
    const Bytes values = {0x02, 0x05, 0x06, 0x07, 0x11, 0x22, 0x33, 0x44};
    std::copy(values.begin(), values.end(), data.begin() + 68);
    // The extra byte is added or removed last, behind the 76 bytes edited above; the records shift
    // by one with it.
    if (oldFormat != 0x8009 && newFormat == 0x8009)
        data.insert(data.begin() + 76, 0);
    if (oldFormat == 0x8009 && newFormat != 0x8009)
        data.erase(data.begin() + 76);
    return data;
}

TEST(PackNodeBHAV, SetHeaderRenamesAndWritesEveryValueWhateverBecomesOfTheFormat)
{
    struct Case {
        const char* what;
        std::uint16_t format;
        std::uint16_t requested;
        // What SetHeader returns: whether the requested format could be had. The name and the
        // values are written in either case.
        bool written;
        std::uint16_t result;
    };
    const Case cases[] = {
        {"a byte format cannot become a word format", 0x8002, 0x8007, false, 0x8002},
        {"a word format cannot become a byte format", 0x8007, 0x8005, false, 0x8007},
        {"no format past the known ones", 0x8008, 0x800A, false, 0x8008},
        {"the same format needs no change", 0x8002, 0x8002, true, 0x8002},
        {"to 0x8009 the header grows by a 0 byte", 0x8007, 0x8009, true, 0x8009},
        {"from 0x8009 the header loses its 77th byte", 0x8009, 0x8008, true, 0x8008},
    };
    for (const Case& c : cases) {
        const Bytes data = MakeBhav(c.format, {{1, 0xFFFD, 0xFFFE}, {2, 0, 0xFFFC}});
        PackNodeBHAV node;
        auto item = ItemWith(data);
        node.LoadNode(item.get());
        // A refused format makes the call return false, but the rest of the header still changes:
        // asking 0x8002 to become 0x8007 leaves the format at 0x8002 with the new name and all
        // five values in place.
        EXPECT_EQ(node.SetHeader("New name", c.requested, 0x02, 0x05, 0x06, 0x07, 0x44332211), c.written) << c.what;
        EXPECT_EQ(node.GetFormat(), c.result) << c.what;
        ASSERT_TRUE(node.StoreNode(true, false)) << c.what;
        EXPECT_EQ(Stored(*item), WithHeader(data, "New name", c.format, c.result)) << c.what;
        EXPECT_EQ(item->GetName(), "New name") << c.what;
        EXPECT_TRUE(item->IsDirty()) << c.what;
    }
}

// Format 0x8002 has one byte for each target and room for eight operands, so the instruction below
// is narrowed on its way in.
TEST(PackNodeBHAV, ByteFormatsStoreExitsAsBytesAndRefuseWideTargets)
{
    PackNodeBHAV node;
    auto item = ItemWith(MakeBhav(0x8002, {}));
    node.LoadNode(item.get());
    BhavInstruction in;
    in.opcode = 0x0002;
    in.trueTarget = 0xFFFD;
    in.falseTarget = 5;
    for (int i = 0; i < 16; ++i)
        in.operands[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i + 1);
    // Building only produces the record and adds nothing to the tree, which is still empty when
    // SetInstruction is called below.
    auto record = node.BuildInstruction(in);
    ASSERT_TRUE(record.has_value());
    ASSERT_EQ(record->data.size(), 12u);
    // The True exit, given as the word 0xFFFD, is stored as the byte FE.
    EXPECT_EQ(record->data[2], 0xFE);
    EXPECT_EQ(record->data[3], 0x05);

    // Index 0 is past the end of an empty tree, so this appends the first instruction.
    ASSERT_TRUE(node.SetInstruction(0, in));
    EXPECT_EQ(node.GetTrueTarget(0), 0xFE);
    EXPECT_EQ(node.GetFalseTarget(0), 5);
    std::array<std::uint8_t, 16> operands{};
    ASSERT_TRUE(node.GetOperands(0, operands));
    // The record kept operands 1 to 8; the others were not stored and read back as 0.
    EXPECT_EQ(operands, (std::array<std::uint8_t, 16>{1, 2, 3, 4, 5, 6, 7, 8, 0, 0, 0, 0, 0, 0, 0, 0}));

    in.falseTarget = 0x120; // no byte holds it
    EXPECT_FALSE(node.BuildInstruction(in).has_value());
    EXPECT_FALSE(node.SetInstruction(0, in));
    EXPECT_FALSE(node.SetGotoTarget(0, 0x120, true));
    EXPECT_EQ(node.GetFalseTarget(0), 5) << "a refused target changes nothing";
    EXPECT_EQ(node.FormatTrueTarget(0), "FE");
}

TEST(PackNodeBHAV, TheTreesOwnNameIsNotWrittenAgainSoItsFieldKeepsEveryByte)
{
    Bytes data = MakeBhav(0x8007, {{1, 0xFFFD, 0xFFFE}});
    // "Test tree" takes bytes 0 to 8 and its closing zero byte 9, so the leftovers start at 10,
    // with 0xAA, and run to 0xDF at byte 63.
    for (std::size_t i = 10; i < 64; ++i)
        data[i] = static_cast<std::uint8_t>(0xA0 + i); // what a writer left after the name's end
    PackNodeBHAV node;
    auto item = ItemWith(data);
    node.LoadNode(item.get());
    // The name and all the other values are the ones the tree already has, so the item must come
    // out unchanged, leftovers included.
    EXPECT_TRUE(node.SetHeader("Test tree", 0x8007, 1, 2, 3, 0x40, 0x2A));
    ASSERT_TRUE(node.StoreNode(true, false));
    EXPECT_EQ(Stored(*item), data);

    EXPECT_TRUE(node.SetHeader("Test", 0x8007, 1, 2, 3, 0x40, 0x2A));
    ASSERT_TRUE(node.StoreNode(true, false));
    Bytes renamed = data;
    // Ten bytes cover the old name and its closing zero. The field then holds "Test", six zeros
    // and the leftovers from byte 10 on.
    std::fill(renamed.begin(), renamed.begin() + 10, 0);
    std::copy_n("Test", 4, renamed.begin());
    EXPECT_EQ(Stored(*item), renamed) << "another name zeroes what is left of the old one, and keeps the bytes after it";
    EXPECT_EQ(item->GetName(), "Test");
}

TEST(PackNodeBHAV, AByteFormatHoldsIndexesUpTo0xFFAndTheThreeExitsOnly)
{
    // The second list gives, for each target, whether a byte format can hold it. A byte reaches
    // 0x00FF, and of the high words only FFFC to FFFE have a byte of their own; FFFB and FFFF, on
    // either side of them, have none.
    const std::uint16_t targets[] = {0x0000, 0x00FF, 0x0100, 0x1234, 0xFFFB, 0xFFFC, 0xFFFD, 0xFFFE, 0xFFFF};
    const bool inBytes[] = {true, true, false, false, false, true, true, true, false};
    for (const int formatCode : {0x8000, 0x8002, 0x8003, 0x8006, 0x8007, 0x8009}) {
        const auto format = static_cast<std::uint16_t>(formatCode);
        PackNodeBHAV node;
        auto item = ItemWith(MakeBhav(format, {{1, 0xFFFD, 0xFFFE}}));
        node.LoadNode(item.get());
        // The word formats hold every target in the list, so the second list only counts below
        // 0x8007.
        for (std::size_t i = 0; i < std::size(targets); ++i)
            EXPECT_EQ(node.HoldsTarget(targets[i]), format >= 0x8007 || inBytes[i])
                << std::hex << "format 0x" << format << ", target 0x" << targets[i];
    }
}

TEST(PackNodeBHAV, SetInstructionPastTheEndAppends)
{
    PackNodeBHAV node;
    auto item = ItemWith(MakeBhav(0x8007, {{1, 1, 0xFFFE}, {2, 2, 0xFFFE}, {3, 0xFFFD, 0xFFFE}}));
    node.LoadNode(item.get());
    BhavInstruction in;
    in.opcode = 0x7;
    in.trueTarget = 0xFFFD;
    in.falseTarget = 0xFFFE;
    // Index 10 is far past the three instructions, but no gap is made: the new one becomes number
    // 3, and the count in the header rises to 4.
    ASSERT_TRUE(node.SetInstruction(10, in));
    EXPECT_EQ(node.GetRecordCount(0), 4);
    EXPECT_EQ(node.GetInstructionCount(), 4);
    EXPECT_EQ(node.GetOpcode(3), 7);
    EXPECT_TRUE(item->IsDirty());
}

// The targets as stored, in instruction order, exits included.
std::vector<std::uint16_t> TrueTargets(const PackNodeBHAV& node)
{
    std::vector<std::uint16_t> targets;
    for (int i = 0; i < node.GetRecordCount(0); ++i)
        targets.push_back(node.GetTrueTarget(i));
    return targets;
}

// The tests give each instruction its own opcode, so this list shows which instruction ended up
// where after a move, a deletion or a sort.
std::vector<std::uint16_t> Opcodes(const PackNodeBHAV& node)
{
    std::vector<std::uint16_t> opcodes;
    for (int i = 0; i < node.GetRecordCount(0); ++i)
        opcodes.push_back(node.GetOpcode(i));
    return opcodes;
}

TEST(PackNodeBHAV, MovingDeletingAndSortingKeepEveryGotoOnItsInstruction)
{
    for (std::uint16_t format : {std::uint16_t{0x8007}, std::uint16_t{0x8002}}) {
        PackNodeBHAV node;
        auto item = ItemWith(MakeBhav(format, {{10, 1, 0xFFFE}, {11, 2, 0xFFFE}, {12, 0xFFFD, 0xFFFE}}));
        node.LoadNode(item.get());
        // Instruction 0 goes to the end and the others move up, so old numbers 0, 1, 2 become 2,
        // 0, 1. Opcode 11 jumped to 2 and now jumps to 1, opcode 10 jumped to 1 and now jumps to
        // 0, and the exit of opcode 12 stays.
        ASSERT_TRUE(node.MoveInstruction(0, 2));
        EXPECT_EQ(Opcodes(node), (std::vector<std::uint16_t>{11, 12, 10}));
        const std::uint16_t exit = format == 0x8002 ? 0xFE : 0xFFFD;
        EXPECT_EQ(TrueTargets(node), (std::vector<std::uint16_t>{1, exit, 0}));
    }

    PackNodeBHAV node;
    auto item = ItemWith(MakeBhav(0x8007, {{10, 1, 0xFFFE}, {11, 2, 0xFFFE}, {12, 0xFFFD, 0xFFFE}}));
    node.LoadNode(item.get());
    // Nothing moves up when the last one goes, so the jump of opcode 11 keeps the number 2, in a
    // tree that now ends at 1.
    ASSERT_TRUE(node.DeleteInstruction(2));
    EXPECT_EQ(Opcodes(node), (std::vector<std::uint16_t>{10, 11}));
    EXPECT_EQ(node.GetInstructionCount(), 2);
    EXPECT_EQ(TrueTargets(node), (std::vector<std::uint16_t>{1, 2})) << "the goto to the deleted one points past the end";

    node.LoadNode(item.get()); // the item still holds the three
    // Each instruction after the deleted one moves down by one, and the jump to 2 becomes a jump
    // to 1. The exit is not a number and stays.
    ASSERT_TRUE(node.DeleteInstruction(0));
    EXPECT_EQ(Opcodes(node), (std::vector<std::uint16_t>{11, 12}));
    EXPECT_EQ(TrueTargets(node), (std::vector<std::uint16_t>{1, 0xFFFD}));

    // 0 jumps to 3, 3 to 1, 1 to 2: sorting pulls each first forward jump behind its instruction.
    PackNodeBHAV sorter;
    auto tree = ItemWith(MakeBhav(0x8007, {{20, 3, 0xFFFE}, {21, 2, 0xFFFE}, {22, 0xFFFD, 0xFFFE}, {23, 1, 0xFFFE}}));
    sorter.LoadNode(tree.get());
    sorter.SortInstructions();
    // The old order was 0, 3, 1, 2. Each jump follows its instruction to the new place, so the
    // tree now runs straight from 0 to 3 and leaves by True.
    EXPECT_EQ(Opcodes(sorter), (std::vector<std::uint16_t>{20, 23, 21, 22}));
    EXPECT_EQ(TrueTargets(sorter), (std::vector<std::uint16_t>{1, 2, 3, 0xFFFD}));

    PackNodeBHAV small;
    auto two = ItemWith(MakeBhav(0x8007, {{1, 0xFFFD, 1}, {2, 0, 0xFFFE}}));
    small.LoadNode(two.get());
    // Both instructions already stand in order. A sort that moves nothing must not mark the item
    // as changed.
    small.SortInstructions();
    EXPECT_EQ(Opcodes(small), (std::vector<std::uint16_t>{1, 2}));
    EXPECT_FALSE(two->IsDirty());
}

TEST(PackNodeBHAV, AMoveFromOutOfRangeIsRefusedWithAMessage)
{
    // Has to exist before the refused move, since it collects the message box that the move brings
    // up.
    ScriptedInteraction port;
    PackNodeBHAV node;
    auto item = ItemWith(MakeBhav(0x8007, {{1, 0xFFFD, 0xFFFE}}));
    node.LoadNode(item.get());
    // The tree has one instruction, so 1 is the first index out of range.
    EXPECT_FALSE(node.MoveInstruction(1, 0));
    ASSERT_EQ(port.Boxes().size(), 1u);
    EXPECT_EQ(port.Boxes()[0].text, "Entered value is out of range");
}

// A tree of n instructions, each falling through to the next on true, with the given exit on
// false; the count is written whole (MakeBhav writes its low byte only).
Bytes LongTree(std::uint16_t format, int n, std::uint16_t falseExit)
{
    std::vector<Instr> tree;
    for (int i = 0; i < n; ++i)
        tree.push_back({1, static_cast<std::uint16_t>(i + 1 < n ? i + 1 : 0xFFFD), falseExit});
    Bytes bytes = MakeBhav(format, tree);
    bytes[66] = static_cast<std::uint8_t>(n);
    bytes[67] = static_cast<std::uint8_t>(n >> 8);
    return bytes;
}

TEST(PackNodeBHAV, TheExitsAreNeverRenumberedEvenWhenTheCountReachesThem)
{
    // 65,535 instructions: the count passes FFFC to FFFE, which still mean Error, True, False.
    for (const std::uint16_t exit : {std::uint16_t{0xFFFC}, std::uint16_t{0xFFFE}}) {
        SCOPED_TRACE(exit);
        PackNodeBHAV node;
        auto item = ItemWith(LongTree(0x8007, 0xFFFF, exit));
        node.LoadNode(item.get());
        ASSERT_EQ(node.GetInstructionCount(), 0xFFFF);
        // Deleting the first instruction renumbers each jump in the tree, which is the moment an
        // exit could be mistaken for a number and lowered by one.
        ASSERT_TRUE(node.DeleteInstruction(0));
        ASSERT_EQ(node.GetInstructionCount(), 0xFFFE);
        for (int i = 0; i < node.GetInstructionCount(); ++i) {
            // An ASSERT, so that a mistake stops at the first instruction and does not report tens
            // of thousands.
            ASSERT_EQ(node.GetFalseTarget(i), exit) << i;
            // Instruction i was i + 1, which jumped to i + 2: one lower now, unless that number
            // is an exit (the jumps of 65,530 to 65,533 were written as FFFC to FFFE).
            const int was = i + 2 < 0xFFFF ? i + 2 : 0xFFFD;
            // For instruction 0 the old target 2 becomes 1. For 65,529 it was FFFB and becomes
            // FFFA; for 65,530 it was FFFC, an exit, and stays.
            const int now = was >= 0xFFFC ? was : was - 1;
            ASSERT_EQ(node.GetTrueTarget(i), now) << i;
        }
    }
}

TEST(PackNodeBHAV, AMoveThatWouldRenumberAJumpOntoAnExitIsRefusedAndChangesNothing)
{
    // A byte-format tree longer than its targets can count (malformed, but read): moving
    // instruction 0 to the end would make the jump to it a jump to 12B, which no byte holds.
    ScriptedInteraction port;
    PackNodeBHAV node;
    Bytes bytes = LongTree(0x8006, 300, 0xFFFE);
    // The header and 299 records of 21 bytes come before the last instruction, so it starts at 76
    // + 6,279 = 6,355; its true target is two bytes further on.
    const std::size_t last = 76 + 299 * RecordSize(0x8006);
    bytes[last + 2] = 0; // the last instruction jumps back to the first
    auto item = ItemWith(bytes);
    node.LoadNode(item.get());
    ASSERT_EQ(node.GetInstructionCount(), 300);
    EXPECT_FALSE(node.MoveInstruction(0, 299));
    // The refusal must come before any byte is changed, so the data, the dirty flag and the
    // message are all checked.
    EXPECT_EQ(Bytes(item->GetData().begin(), item->GetData().end()), bytes);
    EXPECT_FALSE(item->IsDirty());
    ASSERT_EQ(port.Boxes().size(), 1u);
    EXPECT_EQ(port.Boxes()[0].text, "The instructions were not moved: a tree of format 8006 cannot jump to instruction "
                                    "12B, as its targets from FD on are exits. The tree was left unchanged.");

    // A move that keeps every jump below the exits still goes through.
    EXPECT_TRUE(node.MoveInstruction(0, 1));
}

// A tree of n instructions that all leave by exits, but for the jumps given: (instruction,
// true target?, the instruction it names).
struct Jump {
    int from;
    bool onTrue;
    std::uint16_t to;
};
Bytes ExitTree(std::uint16_t format, int n, const std::vector<Jump>& jumps)
{
    Bytes bytes = MakeBhav(format, std::vector<Instr>(static_cast<std::size_t>(n), Instr{1, 0xFFFD, 0xFFFE}));
    bytes[66] = static_cast<std::uint8_t>(n);
    bytes[67] = static_cast<std::uint8_t>(n >> 8);
    for (const Jump& jump : jumps) {
        const std::size_t record = 76 + RecordSize(format) * static_cast<std::size_t>(jump.from);
        // The true target is at offset 2 in all formats. The false target is at 3 when targets are
        // bytes and at 4 when they are words. The number is written as it is, without turning
        // exits into bytes.
        if (format <= 0x8006) {
            bytes[record + (jump.onTrue ? 2 : 3)] = static_cast<std::uint8_t>(jump.to);
        } else {
            const std::size_t at = record + (jump.onTrue ? 2 : 4);
            bytes[at] = static_cast<std::uint8_t>(jump.to);
            bytes[at + 1] = static_cast<std::uint8_t>(jump.to >> 8);
        }
    }
    return bytes;
}

TEST(PackNodeBHAV, ADelThatWouldTurnAJumpIntoAnExitNamesTheJumpAndChangesNothing)
{
    // Trees longer than their targets can count (malformed, but read): an instruction deleted
    // leaves the jumps to it one past the new end, which is an exit's number or past them.
    struct Case {
        const char* what;
        std::uint16_t format;
        int count;
        std::vector<Jump> jumps;
        // Numbered as the instructions stand before any of them is deleted.
        std::vector<int> deleted;
        const char* text; // null: the deletion goes through
    };
    // Deleting one of 300 leaves 299, or 12B, and a jump to the deleted one would take that
    // number. In the third case instruction 3 goes first, which turns 8 into 7; the message still
    // says 8. In the word format, one of 65,534 deleted leaves FFFD, which is the True exit. In
    // the last case instruction 3 takes its jump along before 7 is deleted, so nothing is left to
    // renumber.
    const Case cases[] = {
        {"a false target", 0x8006, 300, {{9, false, 5}}, {5},
         "The instructions were not deleted: the false target of instruction 9 would become 12B, and a tree of "
         "format 8006 cannot jump there, as its targets from FD on are exits. The tree was left unchanged."},
        {"the first jump met: the lower instruction, true before false", 0x8003, 300,
         {{9, true, 5}, {2, false, 5}, {2, true, 5}}, {5},
         "The instructions were not deleted: the true target of instruction 2 would become 12B, and a tree of "
         "format 8003 cannot jump there, as its targets from FD on are exits. The tree was left unchanged."},
        {"the jump to the instruction deleted first, named as numbered before the Del", 0x8006, 300,
         {{1, true, 7}, {8, false, 3}}, {3, 7},
         "The instructions were not deleted: the false target of instruction 8 would become 12B, and a tree of "
         "format 8006 cannot jump there, as its targets from FD on are exits. The tree was left unchanged."},
        {"a jump to itself", 0x8006, 300, {{3, true, 3}}, {3},
         "The instructions were not deleted: the true target of instruction 3 would become 12B, and a tree of "
         "format 8006 cannot jump there, as its targets from FD on are exits. The tree was left unchanged."},
        {"a word target left on True", 0x8007, 0xFFFE, {{10, false, 0}}, {0},
         "The instructions were not deleted: the false target of instruction A would become FFFD, and a tree of "
         "format 8007 cannot jump there, as its targets from FFFC on are exits. The tree was left unchanged."},
        // A jump of an instruction deleted before the one it names goes with it.
        {"a jump that goes first", 0x8006, 300, {{3, true, 7}}, {3, 7}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new one for each case, so that exactly one box is expected and boxes of earlier cases
        // are not counted.
        ScriptedInteraction port;
        const Bytes bytes = ExitTree(c.format, c.count, c.jumps);
        auto item = ItemWith(bytes);
        PackNodeBHAV node;
        node.LoadNode(item.get());
        ASSERT_EQ(node.GetInstructionCount(), c.count);
        // Returns how many were deleted. It is all or nothing: a list with one deletion that
        // cannot be done gives 0.
        const int deleted = node.DeleteInstructions(c.deleted);
        if (!c.text) {
            EXPECT_EQ(deleted, static_cast<int>(c.deleted.size()));
            EXPECT_TRUE(port.Boxes().empty());
            continue;
        }
        EXPECT_EQ(deleted, 0);
        // The node and the item are checked apart, since an edit reaches the item only when the
        // node is stored; a tree left half changed would show in the first check and not in the
        // second.
        EXPECT_EQ(node.RebuildNodeBytes(), bytes);
        EXPECT_EQ(Stored(*item), bytes);
        EXPECT_FALSE(item->IsDirty());
        ASSERT_EQ(port.Boxes().size(), 1u);
        EXPECT_EQ(port.Boxes()[0].text, c.text);
    }
}

TEST(PackNodeBHAV, DataShorterThanTheHeaderLoadsNothing)
{
    PackNodeBHAV node;
    // 70 bytes are fewer than the 76 of the shortest header, so nothing can be read and the
    // setters have nothing to write to.
    auto item = ItemWith(Bytes(70, 0x11));
    node.LoadNode(item.get());
    EXPECT_FALSE(node.HasContent());
    EXPECT_EQ(node.GetInstructionCount(), 0);
    EXPECT_FALSE(node.SetArgCount(1));

    // The same node is loaded again: a load that failed must not stand in the way of the next one.
    // A bare header of 76 bytes is enough to count as content.
    auto empty = ItemWith(MakeBhav(0x8007, {}));
    node.LoadNode(empty.get());
    EXPECT_TRUE(node.HasContent()) << "a header without instructions";
    EXPECT_EQ(node.GetRecordCount(0), 0);
}

TEST(PackNodeBHAV, TheDescriberGetsTheInstructionWithSixteenOperands)
{
    BhavInstructionContext seen;
    // Installed for all nodes until it is replaced, and it holds a reference to the local variable
    // above.
    SetBhavDescriber([&](const BhavInstructionContext& context) {
        seen = context;
        // The copy outlives the call, so the record is dropped from it, and its size is checked
        // here while the describer is running.
        seen.record = {};
        // Format 0x8002 stores eight operands, but the describer is given sixteen behind the four
        // bytes of opcode and targets, so it need not tell short records from long ones.
        EXPECT_EQ(context.record.size() - context.operandOffset, 16u);
        return std::string("Expression (Temp 0x0000 := Literal 0x0001)");
    });
    PackNodeBHAV node;
    auto item = ItemWith(MakeBhav(0x8002, {{2, 0xFFFD, 0xFFFE, 0, 0x30}}));
    node.LoadNode(item.get());
    BhavInstruction in;
    std::string text;
    ASSERT_TRUE(node.GetInstruction(0, in, text));
    // Removed before the variable it refers to goes out of scope, and so that DescribeInstruction
    // below runs without a describer.
    SetBhavDescriber({});
    EXPECT_EQ(text, "Expression (Temp 0x0000 := Literal 0x0001)");
    EXPECT_EQ(seen.opcode, 2);
    EXPECT_EQ(seen.operandOffset, 4u);
    // The path, group, instance and semi-global group are those ItemWith gave the item, so the
    // context tells where the instruction comes from.
    EXPECT_EQ(seen.packagePath, "/home/me/a.package");
    EXPECT_EQ(seen.group, 0x7F000001u);
    EXPECT_EQ(seen.instance, 0x1001u);
    EXPECT_EQ(seen.semiGlobalGroup, 0x7FD46CD0u);
    EXPECT_EQ(node.DescribeInstruction(0), "") << "without a describer the line is empty";
    EXPECT_EQ(node.DescribeInstruction(5), "");
}

} // namespace
