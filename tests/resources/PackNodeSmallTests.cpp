// BCON, OBJD, CATS, GLOB and NREF.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/package/PackItem.h"
#include "core/util/ResourceTypes.h"
#include "resources/PackNodeBCON.h"
#include "resources/PackNodeCATS.h"
#include "resources/PackNodeGLOB.h"
#include "resources/PackNodeNREF.h"
#include "resources/PackNodeOBJD.h"
#include "tests/resources/DecoderTestSupport.h"

namespace {

using namespace decodertest;

// ---- BCON ----

Bytes MakeBcon(const std::vector<std::uint16_t>& constants)
{
    // The constants follow a count word at offset 64, low byte first, which is why the tests below
    // find its top bit in byte 65.
    Bytes b = NameField("Tuning - Daily Wages");
    Put16(b, static_cast<std::uint16_t>(constants.size()));
    for (auto c : constants)
        Put16(b, c);
    return b;
}

// Runs over the records parsed, not over the count word, so it shows what the node really holds
// even if the two differ.
std::vector<std::string> Described(const PackNodeBCON& node)
{
    std::vector<std::string> lines;
    for (int i = 0; i < node.GetRecordCount(0); ++i)
        lines.push_back(node.DescribeConstant(i));
    return lines;
}

TEST(PackNodeBCON, ConstantsShowUnsignedAndSigned)
{
    // 0x1B constants give a last index of 0x1A, which is above 9 and so proves that the index is
    // printed in hexadecimal.
    std::vector<std::uint16_t> constants(0x1B, 7);
    constants[0] = 0x0001;
    constants[1] = 0xFFFF;
    constants[0x1A] = 0x8000;
    const Bytes data = MakeBcon(constants);
    PackNodeBCON node;
    auto item = ItemWith(restype::BCON, data);
    node.LoadNode(item.get());
    EXPECT_EQ(node.RebuildNodeBytes(), data);
    EXPECT_EQ(node.GetConstantCount(), 0x1B);
    const auto lines = Described(node);
    EXPECT_EQ(lines[0], "0: 0x1 (1)");
    EXPECT_EQ(lines[1], "1: 0xFFFF (-1)");
    // The bracketed number reads the 16 bits as signed: 0x8000 is 32768, and 32768 - 65536 =
    // -32768.
    EXPECT_EQ(lines[0x1A], "1A: 0x8000 (-32768)");
    EXPECT_EQ(node.FormatConstantDecimal(1), "-1");
    EXPECT_EQ(node.FormatConstantDecimal(0x1B), "");
    EXPECT_EQ(node.DescribeConstant(0x1B), "");
    // A refused index must leave the caller's text alone, unlike the calls above that return an
    // empty text for an index past the end.
    std::string text = "kept";
    EXPECT_FALSE(node.FormatConstant(-1, text));
    EXPECT_EQ(text, "kept");
}

TEST(PackNodeBCON, DeletingShiftsTheConstantsAndAppendingCountsThem)
{
    PackNodeBCON node;
    auto item = ItemWith(restype::BCON, MakeBcon({10, 11, 12}));
    node.LoadNode(item.get());
    ASSERT_TRUE(node.DeleteConstant(0));
    EXPECT_EQ(node.GetConstantCount(), 2);
    EXPECT_EQ(Described(node), (std::vector<std::string>{"0: 0xB (11)", "1: 0xC (12)"}));
    // Two constants are left, so index 9 lies past the end. The value is appended at index 2
    // instead, with no filler in between, and the count becomes 3.
    ASSERT_TRUE(node.SetConstant(9, 0x1234));
    ASSERT_TRUE(node.SetConstant(0, 0xFFFE));
    node.StoreNode(true, false);
    EXPECT_EQ(Stored(*item), MakeBcon({0xFFFE, 12, 0x1234}));
    EXPECT_FALSE(node.DeleteConstant(3));
    EXPECT_EQ(node.GetConstantCount(), 3);
}

TEST(PackNodeBCON, TheFlagInTheTopBitOfTheCountStaysAsStored)
{
    // Two thirds of real BCONs set the top bit of the count word.
    Bytes data = MakeBcon({10, 11, 12});
    // Byte 65 is the high byte of the count word, so 3 is stored as 0x8003. The node has to report
    // 3 and hand the flag back on storing.
    data[65] |= 0x80;
    PackNodeBCON node;
    auto item = ItemWith(restype::BCON, data);
    node.LoadNode(item.get());
    EXPECT_EQ(node.GetConstantCount(), 3);
    // Index 3 is one past the last, so this appends: 3 constants become 4, and the two deletes of
    // index 0 leave 12 and 13.
    ASSERT_TRUE(node.SetConstant(3, 13));
    ASSERT_TRUE(node.DeleteConstant(0));
    ASSERT_TRUE(node.DeleteConstant(0));
    EXPECT_EQ(node.GetConstantCount(), 2);
    node.StoreNode(true, false);
    Bytes expected = MakeBcon({12, 13});
    expected[65] |= 0x80;
    EXPECT_EQ(Stored(*item), expected);
    // The flag takes the top bit, leaving 15 bits for the count; 0x7FFF is the largest that does
    // not run into it.
    EXPECT_FALSE(node.SetConstantCount(0x8000)) << "a count that reaches the flag";
}

TEST(PackNodeBCON, AnOddLastByteIsNoConstantAndIsKept)
{
    Bytes data = MakeBcon({1, 2});
    // Constants take two bytes each, so after two of them one byte is left over. It must not
    // become a third constant, nor be lost on a rebuild.
    data.push_back(0xAA);
    PackNodeBCON node;
    auto item = ItemWith(restype::BCON, data);
    node.LoadNode(item.get());
    EXPECT_EQ(node.GetRecordCount(0), 2);
    EXPECT_EQ(node.RebuildNodeBytes(), data);
}

// ---- OBJD ----

// An OBJD whose record bytes count up from 1, so that every field is told apart.
Bytes MakeObjd(std::size_t recordSize)
{
    // The record starts at data offset 64, so the byte at data offset d holds d - 63. At offset 92
    // that is 0x1D, and the GUID there reads 0x201F1E1D. The values stay distinct only up to a
    // record of 256 bytes, where the cast wraps.
    Bytes b = NameField("Career - Science");
    for (std::size_t i = 0; i < recordSize; ++i)
        b.push_back(static_cast<std::uint8_t>(i + 1));
    return b;
}

// Offsets count from the start of the data, name field included, and stand in the order of the
// GUIDs in ObjdGuids. They are unevenly spaced, so they cannot be computed from an index.
constexpr std::size_t kGuidOffsets[] = {92, 106, 110, 122, 168, 204, 208};

TEST(PackNodeOBJD, TheGuidsNeedARecordLongerThan148Bytes)
{
    PackNodeOBJD node;
    // The last GUID covers data offsets 208 to 211, which a record of 148 bytes (64 + 148 = 212)
    // just reaches. The node still refuses it: one more byte is required, as the second half
    // shows.
    auto shortItem = ItemWith(restype::OBJD, MakeObjd(148));
    node.LoadNode(shortItem.get());
    ObjdGuids guids{};
    // A recognisable filler shows that a failed GetGuids writes nothing into the caller's array.
    guids.fill(0xEEEEEEEE);
    EXPECT_FALSE(node.GetGuids(guids));
    EXPECT_EQ(guids[6], 0xEEEEEEEEu) << "untouched";
    EXPECT_FALSE(node.SetGuids({1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(node.RebuildNodeBytes(), MakeObjd(148));

    const Bytes data = MakeObjd(149);
    auto item = ItemWith(restype::OBJD, data);
    // The same node is loaded again with another item, so what it held of the short one must be
    // gone.
    node.LoadNode(item.get());
    ASSERT_TRUE(node.GetGuids(guids));
    for (std::size_t i = 0; i < 7; ++i)
        EXPECT_EQ(guids[i], Dword(data, kGuidOffsets[i])) << "GUID " << i;

    ASSERT_TRUE(node.SetGuids({0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77}));
    // SetGuids changes the node's copy only; the item becomes dirty and gets the bytes once
    // StoreNode is called.
    EXPECT_FALSE(item->IsDirty()) << "the caller stores";
    node.StoreNode(true, false);
    Bytes expected = data;
    for (std::size_t i = 0; i < 7; ++i) {
        Bytes guid;
        Put32(guid, static_cast<std::uint32_t>(0x11 * (i + 1)));
        std::copy(guid.begin(), guid.end(), expected.begin() + static_cast<std::ptrdiff_t>(kGuidOffsets[i]));
    }
    EXPECT_EQ(Stored(*item), expected);
}

TEST(PackNodeOBJD, AFieldShowsItsBytesLastFirstAndItsDescription)
{
    // Row 5 is the WORD at data offset 76; row 0 the DWORD at 64; row 94 the Filename at 280.
    Bytes data = MakeObjd(216);
    data[76] = 0x34;
    data[77] = 0x12;
    PutText(Put32(data, 5), "a.iff");
    data.push_back(0x99); // after the Filename
    PackNodeOBJD node;
    auto item = ItemWith(restype::OBJD, data);
    node.LoadNode(item.get());
    EXPECT_EQ(node.RebuildNodeBytes(), data);

    ObjdFieldText field;
    std::string description = "> ";
    ASSERT_TRUE(node.DescribeField(5, field, description));
    // The row text is the row number and the field's data offset, both hexadecimal: 76 is 0x4C,
    // and further down row 94 at 280 gives "5E: 118".
    EXPECT_EQ(field.rowText, "5: 4C");
    EXPECT_EQ(field.label, "Default Allowed Height Flags");
    EXPECT_EQ(field.value, "1234");
    EXPECT_EQ(description, "> null");

    ASSERT_TRUE(node.DescribeField(0, field, description));
    EXPECT_EQ(field.value, "04030201");
    // The description is added to what the caller's string holds, while the field's texts are
    // replaced. A caller that reuses the string without clearing it collects the descriptions of
    // several rows.
    EXPECT_EQ(description, "> null139 TS2, 140 TS2U");

    ASSERT_TRUE(node.DescribeField(94, field, description));
    EXPECT_EQ(field.rowText, "5E: 118");
    EXPECT_EQ(field.value, "a.iff");

    // Rows run from 0 to 94, so 95 and -1 are the nearest misses on either side; neither may touch
    // the texts.
    ObjdFieldText untouched{"r", "l", "v"};
    EXPECT_FALSE(node.DescribeField(95, untouched, description));
    EXPECT_FALSE(node.DescribeField(-1, untouched, description));
    EXPECT_EQ(untouched.value, "v");
}

TEST(PackNodeOBJD, AFieldPastTheRecordOrAFilenameRunningPastItsEnd)
{
    // The record ends inside row 93 (12 bytes at data offset 268).
    PackNodeOBJD node;
    // The data ends at 64 + 210 = 274. Row 92 is the WORD at 266 and still fits, while row 93
    // needs bytes up to 280 and is refused as a whole, for reading and for writing.
    auto item = ItemWith(restype::OBJD, MakeObjd(210));
    node.LoadNode(item.get());
    ObjdFieldText field;
    std::string description;
    EXPECT_TRUE(node.DescribeField(92, field, description));
    EXPECT_FALSE(node.DescribeField(93, field, description));
    EXPECT_FALSE(node.DescribeField(94, field, description));
    EXPECT_FALSE(node.SetField(93, "01"));

    Bytes data = MakeObjd(216);
    // The length claims 200 bytes but three follow; reading stops at the end of the data and gives
    // those three.
    PutText(Put32(data, 200), "cut");
    auto cut = ItemWith(restype::OBJD, data);
    node.LoadNode(cut.get());
    ASSERT_TRUE(node.DescribeField(94, field, description));
    EXPECT_EQ(field.value, "cut");
}

TEST(PackNodeOBJD, AValueNeverLeavesItsField)
{
    struct Case {
        int row;
        const char* text;
        std::size_t at;     // data offset of the field
        Bytes fieldBytes;   // what the field then holds
    };
    // Values are hexadecimal with or without "0x" and are stored low byte first. "12345678" gives
    // the bytes 78 56 34 12, of which a WORD keeps 78 56. For "5" the high byte becomes 0 and does
    // not keep its old 14.
    const Case cases[] = {
        {5, "0x1234", 76, {0x34, 0x12}},
        {5, "12345678", 76, {0x78, 0x56}},     // too wide: cut to the field
        {5, "5", 76, {0x05, 0x00}},            // narrower: the field still holds just the value
        {0, "0xAABBCCDD", 64, {0xDD, 0xCC, 0xBB, 0xAA}},
        {92, "0x0102030405", 266, {0x05, 0x04}}, // the last full field before the 12 reserved bytes
    };
    for (const auto& c : cases) {
        const Bytes data = MakeObjd(220);
        PackNodeOBJD node;
        auto item = ItemWith(restype::OBJD, data);
        node.LoadNode(item.get());
        ASSERT_TRUE(node.SetField(c.row, c.text)) << c.text;
        EXPECT_FALSE(item->IsDirty());
        node.StoreNode(true, false);
        // The whole data is compared, not just the field, so a value that spilled into a
        // neighbouring field would fail the test.
        Bytes expected = data;
        std::copy(c.fieldBytes.begin(), c.fieldBytes.end(), expected.begin() + static_cast<std::ptrdiff_t>(c.at));
        EXPECT_EQ(Stored(*item), expected) << "row " << c.row << " " << c.text;
    }

    Bytes data = MakeObjd(216);
    PutText(Put32(data, 5), "a.iff");
    PackNodeOBJD node;
    auto item = ItemWith(restype::OBJD, data);
    node.LoadNode(item.get());
    EXPECT_FALSE(node.SetField(94, "41424344")) << "the Filename is text, not a value";
    EXPECT_FALSE(node.SetField(95, "01"));
    EXPECT_EQ(node.RebuildNodeBytes(), data);
}

// ---- CATS and NREF ----

TEST(PackNodeCATS, SetTextOnAnEmptyCatalogueAppendsTheTextAndOneZero)
{
    PackNodeCATS node;
    auto item = ItemWith(restype::CATS, NameField("Catalog"));
    node.LoadNode(item.get());
    EXPECT_EQ(node.GetText(), "");
    ASSERT_TRUE(node.SetText("A fine chair"));
    node.StoreNode(true, false);
    Bytes expected = NameField("Catalog");
    PutText(expected, "A fine chair").push_back(0);
    EXPECT_EQ(Stored(*item), expected);

    // Loading the stored item again checks the full way round: the closing zero written by SetText
    // must not come back as part of the text.
    node.LoadNode(item.get());
    EXPECT_EQ(node.GetText(), "A fine chair");
    ASSERT_TRUE(node.SetText("Another"));
    EXPECT_EQ(node.GetRecordCount(0), 1) << "replaced";
}

// A text without its closing zero is shown whole, so that storing it back loses nothing.
TEST(PackNodeCATS, ALongTextWithoutZeroIsNotCutAndATextEndsAtItsFirstZero)
{
    const std::string longText(5000, 'c');
    Bytes data = NameField("Catalog");
    PutText(data, longText);
    PackNodeCATS node;
    // The item carries another type than CATS, and the node reads the text from it in the same
    // way.
    auto item = ItemWith(restype::FWAV, data);
    node.LoadNode(item.get());
    EXPECT_EQ(node.GetText(), longText);
    EXPECT_EQ(node.RebuildNodeBytes(), data);
    ASSERT_TRUE(node.SetText(node.GetText()));
    node.StoreNode(true, false);
    // Setting the same text again adds the closing zero it lacked; that one byte is the sole
    // difference from the data read.
    data.push_back(0);
    EXPECT_EQ(Stored(*item), data);

    Bytes twoTexts = NameField("Catalog");
    // The explicit length of 12 (5 + 1 + 6) is needed because a string made from the bare literal
    // would end at its first zero.
    PutText(twoTexts, std::string("first\0second", 12)).push_back(0);
    auto other = ItemWith(restype::CATS, twoTexts);
    node.LoadNode(other.get());
    EXPECT_EQ(node.GetText(), "first");
    EXPECT_EQ(node.RebuildNodeBytes(), twoTexts);
}

TEST(PackNodeNREF, TheWholeDataIsTheNameWithoutHeaderOrTerminator)
{
    const std::string longName(2000, 'n');
    const Bytes data(longName.begin(), longName.end());
    PackNodeNREF node;
    auto item = ItemWith(0x4E524546, data);
    node.LoadNode(item.get());
    // The resource has no 64-byte name field in front, so the first byte of the data is already
    // the first of the name.
    EXPECT_EQ(node.GetPieceSize(PackNode::PIECE_HEADER), 0u);
    EXPECT_EQ(node.GetName(), longName) << "no cut at 1,023 bytes";
    EXPECT_EQ(node.RebuildNodeBytes(), data);
    ASSERT_TRUE(node.SetName("JobData_Science"));
    node.StoreNode(true, false);
    const std::string name = "JobData_Science";
    EXPECT_EQ(Stored(*item), Bytes(name.begin(), name.end()));

    const Bytes zeroEnded{'a', 'b', 0, 'c'};
    auto other = ItemWith(0x50544250, zeroEnded);
    node.LoadNode(other.get());
    // The name ends at the first zero, but the bytes from there on belong to the record and
    // survive a rebuild.
    EXPECT_EQ(node.GetName(), "ab");
    EXPECT_EQ(node.RebuildNodeBytes(), zeroEnded);
}

// ---- GLOB ----

Bytes MakeGlob(const Bytes& record)
{
    Bytes b = NameField("semi global file");
    return PutBytes(b, record);
}

// The prefix holds the bytes in front of the name, usually its length. An empty prefix makes a
// bare name, and a wrong length can be given on purpose.
Bytes Record(std::initializer_list<std::uint8_t> prefix, std::string_view text)
{
    Bytes b(prefix);
    return PutText(b, text);
}

TEST(PackNodeGLOB, TheNameIsReadAfterItsLengthOrBare)
{
    // The group ids are computed apart from the program: CRC-24 (0xB704CE, 0x1864CFB) over the
    // bytes with A-Z folded, plus 0x7F000000.
    struct Case {
        const char* what;
        Bytes record;
        std::string name;
        std::string id;
    };
    // The first byte is taken as a length if it is not printable and that many bytes follow.
    // Otherwise the name is read bare, past leading bytes such as 0x80 and a blank, up to the next
    // blank or zero. Thus 200 in front of 13 letters is skipped and the name still found.
    const Case cases[] = {
        {"length byte", Record({14}, "JobDataGlobals"), "JobDataGlobals", "0x7F8F4EB6"},
        {"a printable first byte is a bare name", Record({}, "PersonGlobals"), "PersonGlobals", "0x7F01EC29"},
        {"a length longer than the record", Record({200}, "PersonGlobals"), "PersonGlobals", "0x7F01EC29"},
        // The length equals the record size: one byte more than follow it.
        {"a length one past the end", Record({14}, "PersonGlobals"), "PersonGlobals", "0x7F01EC29"},
        {"a zero inside the stored name", Record({6}, std::string("Abc\0de", 6)), "Abc", "0x7FB39C90"},
        {"a bare name ends at a blank", Record({0x80, ' '}, "Abc def"), "Abc", "0x7FBA1C7B"},
    };
    for (const auto& c : cases) {
        const Bytes data = MakeGlob(c.record);
        PackNodeGLOB node;
        auto item = ItemWith(restype::GLOB, data);
        node.LoadNode(item.get());
        std::string name, id;
        ASSERT_TRUE(node.GetGroupName(name, id)) << c.what;
        EXPECT_EQ(name, c.name) << c.what;
        EXPECT_EQ(id, c.id) << c.what;
        EXPECT_EQ(node.RebuildNodeBytes(), data) << c.what;
    }
}

TEST(PackNodeGLOB, SetGroupNameWritesTheLengthAndAtMost255Bytes)
{
    PackNodeGLOB node;
    auto item = ItemWith(restype::GLOB, NameField("semi global file"));
    node.LoadNode(item.get());
    std::string name = "kept", id = "kept";
    // A name field without a record behind it holds no group name, and an empty name is refused
    // instead of making a record.
    EXPECT_FALSE(node.GetGroupName(name, id)) << "no record";
    EXPECT_FALSE(node.SetGroupName(""));

    std::string refusal;
    EXPECT_FALSE(node.SetGroupName(std::string(300, 'g'), &refusal));
    EXPECT_EQ(refusal, "The group name does not fit: a GLOB holds at most 255 bytes of name, 0 of which are the bytes "
                       "kept after its zero. The name was not changed.");
    // The refused name of 300 bytes must not leave an empty record behind.
    EXPECT_EQ(node.GetRecordCount(0), 0);
    // 255 is the largest length that one byte can state, so this is the longest name that fits
    // when no bytes have to be kept.
    ASSERT_TRUE(node.SetGroupName(std::string(255, 'g')));
    node.StoreNode(true, false);
    Bytes expected = MakeGlob(Record({255}, std::string(255, 'g')));
    EXPECT_EQ(Stored(*item), expected);

    ASSERT_TRUE(node.SetGroupName("JobDataGlobals"));
    ASSERT_TRUE(node.GetGroupName(name, id));
    EXPECT_EQ(name, "JobDataGlobals");
    EXPECT_EQ(id, "0x7F8F4EB6");
    EXPECT_EQ(node.GetRecordCount(0), 1);
}

// A GLOB's record may hold bytes after its name, or the name bare: a rename changes the name's
// bytes and its length byte alone, and keeps the form; a name that cannot be stored so that it
// reads back is refused with the reason, and nothing changes.
TEST(PackNodeGLOB, ARenameKeepsTheRecordsOtherBytesAndFormOrIsRefused)
{
    const std::string tooLong = "The group name does not fit: a GLOB holds at most 255 bytes of name, 255 of which are "
                                "the bytes kept after its zero. The name was not changed.";
    const std::string readOtherwise = "The group name cannot be stored in the form this GLOB holds it: it would be "
                                      "read back as another name. The name was not changed.";
    struct Case {
        const char* what;
        Bytes record;
        std::string name;
        // An empty list doubles as the sign of a refusal; the loop then expects the original
        // record back, a clean item and the text in refusal.
        Bytes written; // empty: refused
        std::string refusal;
    };
    const Bytes after{0xDE, 0xAD, 0xBE, 0xEF};
    // Takes the record by value, so the tail is appended to a copy and the same bytes can serve
    // several cases.
    const auto with = [](Bytes b, const Bytes& tail) {
        b.insert(b.end(), tail.begin(), tail.end());
        return b;
    };
    // Growing "Sim" to "Simon" inserts two bytes and keeps all five zeros. A record whose text
    // starts with a zero has an empty name and 255 kept bytes, leaving no room. For 40 letters the
    // length byte would be 40, a printable "(", so the record would be read back as a bare name.
    const Case cases[] = {
        {"bytes after the name", with(Record({3}, "abc"), after), "xyz", with(Record({3}, "xyz"), after), ""},
        {"bytes after a longer name", with(Record({3}, "abc"), after), "abcd", with(Record({4}, "abcd"), after), ""},
        {"a bare name", with(Record({}, "Sim"), Bytes(5, 0)), "Sox", with(Record({}, "Sox"), Bytes(5, 0)), ""},
        {"a bare name made longer", with(Record({}, "Sim"), Bytes(5, 0)), "Simon", with(Record({}, "Simon"), Bytes(5, 0)),
         ""},
        {"a bare name cannot hold a blank", with(Record({}, "Sim"), Bytes(5, 0)), "S m", {}, readOtherwise},
        {"the kept bytes fill all 255", Record({255, 0}, std::string(254, 'k')), "MyGroup", {}, tooLong},
        {"a length byte that would read as a character", Record({3}, "abc"), std::string(40, 'n'), {}, readOtherwise},
    };
    for (const Case& c : cases) {
        auto item = ItemWith(restype::GLOB, MakeGlob(c.record));
        PackNodeGLOB node;
        node.LoadNode(item.get());
        std::string refusal;
        const bool set = node.SetGroupName(c.name, &refusal);
        EXPECT_EQ(set, !c.written.empty()) << c.what;
        EXPECT_EQ(refusal, c.refusal) << c.what;
        EXPECT_EQ(node.RebuildNodeBytes(), MakeGlob(c.written.empty() ? c.record : c.written)) << c.what;
        if (!set) {
            EXPECT_FALSE(item->IsDirty()) << c.what;
        }
    }
}

// The texts of CATS, NREF and GLOB are read up to their first zero: a new text goes in front
// of the bytes from that zero on, which stay as they were.
TEST(PackNodeTexts, ANewTextKeepsTheBytesFromItsFirstZeroOn)
{
    struct Case {
        const char* what;
        std::uint32_t type;
        Bytes data;
        std::string text;
        Bytes written;
    };
    const auto cats = [](std::string_view text) {
        Bytes b = NameField("Catalog");
        return PutText(b, text);
    };
    // The length is given because the tail starts with a zero; built from the literal alone it
    // would be empty.
    const std::string tail("\0cd", 3);
    // A GLOB's length byte counts the kept tail too: "ab" plus three bytes is 5, "abX" makes it 6,
    // and 252 + 3 reaches the limit of 255. CATS gains a closing zero if it had none, while NREF
    // is written without one.
    const Case cases[] = {
        {"CATS", restype::CATS, cats(std::string("ab\0cd\0", 6)), "abX", cats(std::string("abX\0cd\0", 7))},
        {"CATS without a zero", restype::CATS, cats("ab"), "abX", cats(std::string("abX\0", 4))},
        {"NREF", 0x4E524546, Bytes{'a', 'b', 0, 'c', 'd'}, "abX", Bytes{'a', 'b', 'X', 0, 'c', 'd'}},
        {"GLOB", restype::GLOB, MakeGlob(Record({5}, "ab" + tail)), "abX", MakeGlob(Record({6}, "abX" + tail))},
        {"GLOB filled to its 255 bytes", restype::GLOB, MakeGlob(Record({5}, "ab" + tail)), std::string(252, 'g'),
         MakeGlob(Record({255}, std::string(252, 'g') + tail))},
    };
    for (const Case& c : cases) {
        auto item = ItemWith(c.type, c.data);
        Bytes written;
        // The three nodes share the loading and rebuilding calls but name their setters
        // differently, so the type picks the class; whatever is neither CATS nor GLOB is handled
        // as NREF.
        if (c.type == restype::CATS) {
            PackNodeCATS node;
            node.LoadNode(item.get());
            ASSERT_TRUE(node.SetText(c.text)) << c.what;
            written = node.RebuildNodeBytes();
        } else if (c.type == restype::GLOB) {
            PackNodeGLOB node;
            node.LoadNode(item.get());
            ASSERT_TRUE(node.SetGroupName(c.text)) << c.what;
            written = node.RebuildNodeBytes();
        } else {
            PackNodeNREF node;
            node.LoadNode(item.get());
            ASSERT_TRUE(node.SetName(c.text)) << c.what;
            written = node.RebuildNodeBytes();
        }
        EXPECT_EQ(written, c.written) << c.what;
    }
}

} // namespace
