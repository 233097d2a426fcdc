/*
 * Checks the CUtil helpers for numbers, resource words, names, file paths, digests and dates
 * against worked results. Many tests run a table of inputs through one helper and print the input
 * or the row's name when a row fails, so adding a row is the usual way to add a case. Others call
 * helpers in pairs, formatting a value and parsing it back, to show that nothing is lost on the
 * way. Most need no set order; the file tests work in temporary folders of their own, while the
 * digest test loads a module and must free it again before it ends.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "core/exchange/BuiltInModules.h"
#include "core/util/CUtilConst.h"
#include "core/util/CUtilFile.h"
#include "core/util/CUtilName.h"
#include "core/util/CUtilNumber.h"
#include "core/util/CUtilXml.h"
#include "core/util/ResourceTypes.h"
#include "platform/HandleRegistry.h"
#include "platform/ModuleIds.h"
#include "res/StringIds.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// The rule has a fixed order: skip leading white space, take a sign, take an optional 0x in base
// 16, then read digits up to the first character that is none. No digits gives 0, and too large a
// number stops at the top value instead of wrapping.
TEST(NumberReader, FollowsTheOneRuleForTextsOfNumbers)
{
    struct Case {
        const char* text;
        int base;
        std::uint32_t expected;
    };
    // A minus sign wraps the value within 32 bits: "-5" gives 2^32 - 5, which is 0xFFFFFFFB. When
    // the digits alone overflow, the top value wins whatever the sign, so "-4294967296" gives
    // 0xFFFFFFFF and not 0. A colon ends the number like a letter would, so "0x1045:0x3" gives its
    // first half.
    const Case cases[] = {
        {"1F", 16, 0x1F},           {"  0x1F", 16, 0x1F},        {"0X1f", 16, 0x1F},
        {"\t-1", 16, 0xFFFFFFFFu},  {"-5", 10, 0xFFFFFFFBu},     {"+7", 10, 7},
        {"12G", 16, 0x12},          {"42abc", 10, 42},           {"", 16, 0},
        {"zz", 16, 0},              {"0x", 16, 0},               {"0xg", 16, 0},
        {"FFFFFFFF", 16, 0xFFFFFFFFu}, {"100000000", 16, 0xFFFFFFFFu}, {"4294967295", 10, 0xFFFFFFFFu},
        {"4294967296", 10, 0xFFFFFFFFu}, {"99999999999999999999999999", 10, 0xFFFFFFFFu},
        {"-4294967296", 10, 0xFFFFFFFFu}, {"0x1045:0x3", 16, 0x1045},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CUtil::ReadUInt32(c.text, c.base), c.expected) << '"' << c.text << "\" base " << c.base;
    EXPECT_EQ(CUtil::HexToUInt("0x8283"), 0x8283u);
    // The signed reader clamps at both ends of its range. The lowest value has no positive
    // counterpart in 64 bits, so negating a magnitude read as a signed number would not reach it.
    EXPECT_EQ(CUtil::ReadInt64("-9223372036854775808"), INT64_MIN);
    EXPECT_EQ(CUtil::ReadInt64("99999999999999999999"), INT64_MAX);
    EXPECT_EQ(CUtil::ReadInt64(" -12x"), -12);
}

// The strict reader returns an optional, so a text of "0" can be told from a text that is no
// number. It takes no spaces, sign or trailing characters.
TEST(NumberReader, DigitsOnlyReadsAWholeTextOfDigitsOrNothing)
{
    EXPECT_EQ(CUtil::ReadDigitsUInt32("0", 10), 0u);
    EXPECT_EQ(CUtil::ReadDigitsUInt32("4294967295", 10), 0xFFFFFFFFu);
    // The limit is on the value and not on the count of digits: 24 characters are accepted here
    // because the leading zeros add nothing.
    EXPECT_EQ(CUtil::ReadDigitsUInt32("000000000000000000000012", 10), 12u);
    EXPECT_EQ(CUtil::ReadDigitsUInt32("fFfFfFfF", 16), 0xFFFFFFFFu);
    for (const char* text : {"", " 1", "1 ", "+1", "-1", "1a", "4294967296", "99999999999999999999999"})
        EXPECT_EQ(CUtil::ReadDigitsUInt32(text, 10), std::nullopt) << '"' << text << '"';
    // Even in base 16 the strict reader refuses the 0x prefix that ReadUInt32 skips, and nine
    // digits that make 2^32 are refused instead of clamped.
    for (const char* text : {"0x1F", "1G", "100000000"})
        EXPECT_EQ(CUtil::ReadDigitsUInt32(text, 16), std::nullopt) << '"' << text << '"';
}

TEST(NumberTexts, BinarySizeAndFlags)
{
    // Positive numbers are written without leading zeros, but zero becomes eight of them. Negative
    // numbers are written as 16-bit two's complement, so -2 is fifteen ones and a zero. An empty
    // text stays empty and is not taken as 0.
    EXPECT_EQ(CUtil::DecimalToBinaryText("10"), "1010");
    EXPECT_EQ(CUtil::DecimalToBinaryText("5"), "101");
    EXPECT_EQ(CUtil::DecimalToBinaryText("0"), "00000000");
    EXPECT_EQ(CUtil::DecimalToBinaryText("-1"), std::string(16, '1'));
    EXPECT_EQ(CUtil::DecimalToBinaryText("-2"), std::string(15, '1') + "0");
    EXPECT_EQ(CUtil::DecimalToBinaryText(""), "");
    EXPECT_EQ(CUtil::DecimalToBinaryText("255"), "11111111");

    // Sizes below 1024 stay in bytes; larger ones are divided by 1024 and rounded down, so 1536
    // gives 1KB. KB is the largest unit used: 5 * 2^40 bytes is 5 * 2^30 KB, which no longer fits
    // in 32 bits.
    EXPECT_EQ(CUtil::FormatSize(0), "0B");
    EXPECT_EQ(CUtil::FormatSize(1023), "1023B");
    EXPECT_EQ(CUtil::FormatSize(1024), "1KB");
    EXPECT_EQ(CUtil::FormatSize(1536), "1KB");
    EXPECT_EQ(CUtil::FormatSize(5ull << 40), "5368709120KB") << "sizes past 32 bits of kilobytes stay right";

    CUtil::FlagTexts texts;
    // The first flag is the highest bit and the last is bit 0, so the binary text reads in the
    // order of the flags. Flags 0, 6 and 7 set bits 7, 1 and 0: 128 + 2 + 1 = 131, or 0x83.
    EXPECT_EQ(CUtil::FlagsToText({true, false, false, false, false, false, true, true}, texts), 0x83);
    EXPECT_EQ(texts.binary, "10000011");
    EXPECT_EQ(texts.decimal, "131");
    EXPECT_EQ(texts.hexadecimal, "83");
    // The same texts object is used again, so the call must replace the earlier "10000011" and not
    // add to it.
    EXPECT_EQ(CUtil::FlagsToText({}, texts), 0);
    EXPECT_EQ(texts.binary, "00000000");

    EXPECT_EQ(CUtil::MakeFilterMask(0, 0, 0, 0, 0), 0u);
    // The arguments do not map to five neighbouring bits. The first, third and fifth together give
    // 0x19 (bits 0, 3 and 4); the second and fourth add 0x24 (bits 2 and 5), which makes 0x3D. Bit
    // 1 stays clear even with all five set.
    EXPECT_EQ(CUtil::MakeFilterMask(1, 0, 1, 0, 1), 0x19u);
    EXPECT_EQ(CUtil::MakeFilterMask(1, 1, 1, 1, 1), 0x3Du);
}

TEST(HexField, FormatsAndReadsByTheFieldsWidth)
{
    // The format id decides the width, the padding and the 0x prefix. A value too wide for the
    // field loses its high digits without notice: 0x1FF in a byte field shows as 0xFF, and 0xABCDE
    // in a word field as BCDE.
    EXPECT_EQ(CUtil::FormatHexField(IDS_HEX_BYTE, 0x1F), "1F");
    EXPECT_EQ(CUtil::FormatHexField(IDS_HEX_BYTE_0X, 0x1FF), "0xFF");
    EXPECT_EQ(CUtil::FormatHexField(IDS_HEX_WORD, 0xABCDE), "BCDE");
    EXPECT_EQ(CUtil::FormatHexField(IDS_HEX_WORD_0X, 5), "0x0005");
    EXPECT_EQ(CUtil::FormatHexField(IDS_HEX_DWORD_0X, 0x1A), "0x0000001A");

    const std::string byteRange = "Please enter an integer between 0 and 255.";
    const std::string positive = "Please enter a positive integer.";
    // On success the value is set and the status text is empty; on failure the value is nullopt
    // and the status text holds the message.
    struct Case {
        const char* text;
        int formatId;
        int tooLargeId;
        std::optional<std::uint32_t> value;
        std::string status;
    };
    // Two kinds of failure are told apart: text that is not hexadecimal gets the positive integer
    // message even in a byte field, while a number too large for the field gets the message named
    // by tooLargeId. So "12G" and "1FF" differ in the same field. An empty text or a bare 0x
    // counts as 0, but a leading space is refused, unlike in ReadUInt32.
    const Case cases[] = {
        {"0x1f", IDS_HEX_BYTE, IDS_FRAMEWORK_PARSE_BYTE, 0x1F, ""},
        {"1FF", IDS_HEX_BYTE, IDS_FRAMEWORK_PARSE_BYTE, std::nullopt, byteRange},
        {"12G", IDS_HEX_BYTE, IDS_FRAMEWORK_PARSE_BYTE, std::nullopt, positive},
        {" 12", IDS_HEX_BYTE, IDS_FRAMEWORK_PARSE_BYTE, std::nullopt, positive},
        {"", IDS_HEX_BYTE, IDS_FRAMEWORK_PARSE_BYTE, 0, ""},
        {"0x", IDS_HEX_BYTE_0X, IDS_FRAMEWORK_PARSE_BYTE, 0, ""},
        {"0", IDS_HEX_WORD, IDS_FRAMEWORK_PARSE_UINT, 0, ""},
        {"FFFF", IDS_HEX_WORD, IDS_FRAMEWORK_PARSE_UINT, 0xFFFF, ""},
        {"10000", IDS_HEX_WORD_0X, IDS_FRAMEWORK_PARSE_UINT, std::nullopt, positive},
        {"0XFFFFFFFF", IDS_HEX_DWORD_0X, IDS_FRAMEWORK_PARSE_UINT, 0xFFFFFFFFu, ""},
        {"100000000", IDS_HEX_DWORD, IDS_FRAMEWORK_PARSE_UINT, std::nullopt, positive},
    };
    for (const auto& c : cases) {
        const auto result = CUtil::ParseHexField(c.text, c.formatId, c.tooLargeId);
        EXPECT_EQ(result.value, c.value) << '"' << c.text << '"';
        EXPECT_EQ(result.statusText, c.status) << '"' << c.text << '"';
    }

    // The check returns a message when the text is too long and nullopt when it fits.
    EXPECT_EQ(CUtil::CheckMaxChars("abcdef", 5), "Please enter no more than 5 characters");
    EXPECT_EQ(CUtil::CheckMaxChars("h\xC3\xA9llo", 5), std::nullopt) << "five characters in six bytes";
    // Both combo texts are padded with zeros to the full width, 8 digits or 4, and carry no
    // prefix.
    EXPECT_EQ(CUtil::FormatComboSelDword(0x7FD46CD0), "7FD46CD0");
    EXPECT_EQ(CUtil::FormatComboSelWord(0x42), "0042");
}

// A plain word holds the index in bits 0 to 6, the low six bits of the offset in bits 7 to 12, the
// scope in bits 13 and 14, and the offset's high bit in bit 15. Scopes 0 to 3 start at instances
// 0x1000, 0x2000, 0x100 and 0. For example, 0x8283 has index 3, offset 5 + 0x40 = 0x45 and scope
// 0, which gives instance 0x1045.
TEST(ConstWord, PacksUnpacksFormatsAndParses)
{
    struct Case {
        bool temp;
        std::uint32_t instance;
        std::uint32_t index;
        std::uint16_t word;
        std::uint32_t readBackInstance; // through the plain form
    };
    // An instance of 0x3000 keeps only what scope 1 can hold and reads back as 0x2000, and 0x200
    // falls to scope 3 and reads back as 0. The temp form keeps the index in the low three bits
    // and the offset above them: 5 * 8 + 2 = 0x2A, with bit 15 set. Read as a plain word, that
    // same 0x802A gives offset 0x40, hence 0x1040.
    const Case cases[] = {
        {false, 0x1045, 3, 0x8283, 0x1045},  // scope 0 with the offset's high bit
        {false, 0x140, 5, 0xC005, 0x140},    // scope 2
        {false, 0x7F, 0, 0xFF80, 0x7F},      // scope 3
        {false, 0x2001, 0x7F, 0x20FF, 0x2001}, // scope 1
        {false, 0x3000, 1, 0x2001, 0x2000},  // bits that do not fit are dropped
        {false, 0x200, 0, 0x6000, 0x0},
        {true, 0x1405, 2, 0x802A, 0x1040},   // the temp layout, read back as if plain
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CUtil::PackConstWord(c.temp, c.instance, c.index), c.word) << std::hex << c.instance;
        std::uint32_t instance = 0;
        std::uint32_t index = 0;
        CUtil::UnpackConstWord(c.word, instance, index);
        EXPECT_EQ(instance, c.readBackInstance) << std::hex << c.instance;
    }

    EXPECT_EQ(CUtil::FormatConstWord(0x8283), "0x1045:0x3");
    EXPECT_EQ(CUtil::FormatConstText(0x1005, 3), "0x1005:0x3");
    // Brackets around the text are ignored, and the word temp may stand before the instance or
    // before the index; either place selects the temp layout.
    EXPECT_EQ(CUtil::ParseConstText("0x1045:0x3"), 0x8283);
    EXPECT_EQ(CUtil::ParseConstText("[0x1045:0x3]"), 0x8283);
    EXPECT_EQ(CUtil::ParseConstText("TEMP 0x1405:0x2"), 0x802A) << "temp in capitals picks the temp form";
    EXPECT_EQ(CUtil::ParseConstText("0x1405:temp2"), 0x802A);
    // The missing instance counts as 0, which belongs to scope 3. Its two scope bits give 0x6000,
    // and the index 5 is added to that.
    EXPECT_EQ(CUtil::ParseConstText("5"), 0x6005) << "without a colon the whole text is the index";
    EXPECT_EQ(CUtil::PackConstHex("1045", "3", false), 0x8283);
    // Formatting uses the plain layout, so the text of a word must parse back to the same word.
    // The samples cover the four scopes and both states of bit 15.
    for (std::uint32_t word : {0x0000u, 0x8283u, 0xC005u, 0x7FFFu, 0xFFFFu, 0x2ABCu})
        EXPECT_EQ(CUtil::ParseConstText(CUtil::FormatConstWord(static_cast<std::uint16_t>(word))), word)
            << std::hex << word;
}

// Packing drops bits that do not fit, so this check is what tells a caller that a text would be
// stored as something else. The closing loop counts in 32 bits because a 16-bit counter would wrap
// at 0xFFFF and never end.
TEST(ConstWord, TextsWhoseInstanceOrIndexTheWordCannotHoldAreTold)
{
    struct Case {
        const char* text;
        bool fits;
    };
    // The plain form accepts 0x80 instances from the start of each scope, with indexes up to 0x7F.
    // The same instance can fit in one form and not in the other: 0x1405 fits with temp but lies
    // past 0x107F without it. Texts with no number in them have nothing to lose, so they fit.
    const Case cases[] = {
        {"0x1000:0x0", true},
        {"0x1045:0x3", true},
        {"0x107F:0x7F", true},   // the last instance and index of scope 0
        {"0x1000:0x80", false},  // an index past 7 bits
        {"0x1080:0x0", false},   // an offset past 7 bits
        {"0x2000:0x5", true},
        {"0x3000:0x1", false},   // would be read back as 0x2000
        {"0x140:0x5", true},
        {"0x200:0x0", false},    // no scope holds it
        {"0x7F:0x1", true},
        {"0x10000:0x1", false},  // past 16 bits
        {"5", true},             // the index alone, instance 0
        {"FFFFFFFFF:1", false},  // past 32 bits
        {"TEMP 0x1405:0x2", true},
        {"0x1405:temp8", false}, // the temp form holds indexes 0 to 7
        {"temp 0x1800:0x1", false},
        {"0x1405:0x2", false},   // the plain form holds offsets 0 to 0x7F only
        {"temp", true},
        {"", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CUtil::ConstTextFits(c.text), c.fits) << c.text;
    // Every word's own text fits, and reads back as that word.
    for (std::uint32_t word = 0; word <= 0xFFFF; ++word)
        ASSERT_TRUE(CUtil::ConstTextFits(CUtil::FormatConstWord(static_cast<std::uint16_t>(word)))) << std::hex << word;
}

// The id is computed from the name after A to Z are folded, so three spellings of one name share
// an id. The ids expected here have 0x7F as their top byte, and an empty name has an id of its own
// instead of 0.
TEST(GroupId, HashesNamesWithLettersFolded)
{
    EXPECT_EQ(CUtil::GroupIdFromName("abc"), 0x7FBA1C7Bu);
    EXPECT_EQ(CUtil::GroupIdFromName("Global"), 0x7FD46CD0u);
    EXPECT_EQ(CUtil::GroupIdFromName("GLOBAL"), 0x7FD46CD0u);
    EXPECT_EQ(CUtil::GroupIdFromName("global"), 0x7FD46CD0u);
    EXPECT_EQ(CUtil::GroupIdFromName(""), 0x7FB704CEu);
    // The two accented letters differ only in case, but folding works on single bytes and leaves
    // those outside ASCII alone, so their ids differ.
    EXPECT_NE(CUtil::GroupIdFromName("\xC3\x89"), CUtil::GroupIdFromName("\xC3\xA9")) << "only A-Z fold";
}

// A block starts with a 64-byte name field; byte 64 holds a length and the text follows from byte
// 65. The lookup returns where the name was found as well as its id, so the rows can show which
// rule was used.
TEST(GroupId, FindsTheNameAfterTheNameField)
{
    struct Case {
        const char* name;
        Bytes block;
        // With nullopt here the helper must return nothing, and the length and id of the row are
        // not compared.
        std::optional<std::size_t> start;
        std::size_t length;
        std::uint32_t id;
    };
    // Builds a zero-filled block and copies texts to the given offsets. The copy does not check
    // bounds, so each text must end within the size. The texts come from literals that stop at
    // their first zero, so zero bytes in a block come from the fill.
    auto block = [](std::size_t size, std::initializer_list<std::pair<std::size_t, std::string>> writes) {
        Bytes b(size, 0);
        for (const auto& [at, text] : writes)
            std::copy(text.begin(), text.end(), b.begin() + static_cast<std::ptrdiff_t>(at));
        return b;
    };
    const std::uint32_t emptyId = 0x7FB704CE;
    // A stated length of 10 with two bytes left is cut to those two. If byte 64 is itself
    // printable, the text is taken to start there, so "Abc" is found at 64. If nothing printable
    // follows, as with 0xC8 and a zero, the search falls back to the printable run at the start of
    // the name field. A block without a byte 64 gives no result at all.
    const Case cases[] = {
        {"a trusted length", block(70, {{64, "\x03"}, {65, "abc"}}), 65, 3, 0x7FBA1C7B},
        {"a zero length", block(65, {}), 65, 0, emptyId},
        {"a length past the end", block(67, {{64, "\x0A"}, {65, "ab"}}), 65, 2, CUtil::GroupIdFromName("ab")},
        {"a printable length byte", block(67, {{64, "Abc"}}), 64, 3, 0x7FBA1C7B},
        {"nothing printable after 64: the name field's run", block(66, {{0, "Name"}, {64, "\xC8"}}), 0, 4,
         CUtil::GroupIdFromName("name")},
        {"nothing printable at all", block(65, {{64, "\xFF"}}), 0, 0, emptyId},
        {"a block of only the name field", block(64, {{0, "Name"}}), std::nullopt, 0, 0},
        {"an empty block", Bytes{}, std::nullopt, 0, 0},
    };
    for (const auto& c : cases) {
        const auto found = CUtil::GroupIdFromBlockName(c.block);
        // Stops the test when only one side has a value, because the lines below read both
        // optionals.
        ASSERT_EQ(found.has_value(), c.start.has_value()) << c.name;
        if (!found)
            continue;
        EXPECT_EQ(found->start, *c.start) << c.name;
        EXPECT_EQ(found->length, c.length) << c.name;
        EXPECT_EQ(found->groupId, c.id) << c.name;
    }
}

// A modder may keep bytes in the name field past the name's zero: a rename changes the name's
// bytes and its zero, never the bytes it does not reach.
TEST(NameField, ARenameKeepsTheFieldsBytesPastTheStoredNamesZero)
{
    struct Case {
        const char* name;
        std::string field; // the field's first bytes; the rest of its 64 bytes are 0xEE
        std::string renamed;
        std::string expected;
    };
    // The length must be given: built from the literal alone, the string would end at its first
    // zero and hold only "Init". It counts 4 letters, the zero and 14 kept bytes.
    const std::string leftover = std::string("Init\0LEFTOVER-BYTES", 19);
    // The bytes changed reach as far as the longer of the two names with its zero. "Init2" needs
    // six bytes, so its zero replaces the L; "In" is shorter, so the rest of "Init" is cleared up
    // to the old zero and the L stays. "Initialise" takes eleven bytes and leaves "ER-BYTES".
    const Case cases[] = {
        {"one letter typed at the end", leftover, "Init2", std::string("Init2\0EFTOVER-BYTES", 19)},
        {"the same name", leftover, "Init", leftover},
        {"a shorter name: the stored name's bytes go", leftover, "In", std::string("In\0\0\0LEFTOVER-BYTES", 19)},
        {"a name over the kept bytes", leftover, "Initialise", std::string("Initialise\0ER-BYTES", 19)},
        {"a field of zeros", std::string(8, '\0'), "Chair", std::string("Chair\0\0\0", 8)},
    };
    for (const Case& c : cases) {
        // The buffer is longer than the field and filled with 0xEE, so comparing the whole of it
        // also shows a write past the kept bytes or past the field.
        Bytes data(100, 0xEE);
        std::copy(c.field.begin(), c.field.end(), data.begin());
        Bytes expected = data;
        std::copy(c.expected.begin(), c.expected.end(), expected.begin());
        ASSERT_TRUE(CUtil::WriteResourceFileName(c.renamed, data)) << c.name;
        EXPECT_EQ(data, expected) << c.name;
    }
}

TEST(NameField, WritesAZeroFilledNameCutOnACharacterBoundary)
{
    // With no zero among its 64 bytes, the whole field counts as the stored name, so everything
    // after "Chair" is cleared. The 36 bytes behind the field must stay as they were.
    Bytes data(100, 0xEE);
    ASSERT_TRUE(CUtil::WriteResourceFileName("Chair", data));
    EXPECT_EQ(std::string(data.begin(), data.begin() + 5), "Chair");
    EXPECT_TRUE(std::all_of(data.begin() + 5, data.begin() + 64, [](auto b) { return b == 0; }));
    EXPECT_TRUE(std::all_of(data.begin() + 64, data.end(), [](auto b) { return b == 0xEE; }));

    // The field has room for 63 bytes and a zero. A cut at 63 would split the two-byte character,
    // so it is dropped whole and 62 letters remain.
    const std::string accented = std::string(62, 'a') + "\xC3\xA9"; // 64 bytes, the last character 2 bytes
    ASSERT_TRUE(CUtil::WriteResourceFileName(accented, data));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(data.data())), std::string(62, 'a'));

    ASSERT_TRUE(CUtil::WriteResourceFileName(std::string(80, 'n'), data));
    // Reading the field as a C string relies on the closing zero being there, so this also checks
    // that a name that is too long still leaves room for it.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(data.data())), std::string(63, 'n'));

    // When the data is shorter than the field, its own size is the limit: ten bytes hold nine
    // letters and the zero.
    Bytes shortData(10, 0xEE);
    ASSERT_TRUE(CUtil::WriteResourceFileName("LongerThanTen", shortData));
    EXPECT_EQ(std::string(shortData.begin(), shortData.end() - 1), "LongerTha");
    EXPECT_EQ(shortData.back(), 0);

    Bytes empty;
    // With no bytes there is no room even for the closing zero, so the write reports failure and a
    // caller must check the result.
    EXPECT_FALSE(CUtil::WriteResourceFileName("x", empty));

    using namespace restype;
    for (std::uint32_t type : {BCON, BHAV, CATS, CTSS, FWAV, GLOB, OBJD, OBJf, STR, TPRP, TRCN, TTAs})
        EXPECT_TRUE(CUtil::HasResourceFileName(type)) << std::hex << type;
    EXPECT_FALSE(CUtil::HasResourceFileName(0x54544142)); // TTAB
    EXPECT_FALSE(CUtil::HasResourceFileName(0));
    // The limit is in bytes: four bytes hold one three-byte character and part of the next, and
    // the part is left out.
    EXPECT_EQ(CUtil::CutUtf8("\xE2\x82\xAC\xE2\x82\xAC", 4), "\xE2\x82\xAC");
}

// Game texts must be UTF-8 to be kept; anything else is named and left out by the loaders.
TEST(ResourceNames, OnlyWellFormedUtf8IsUtf8)
{
    // The check goes beyond the pattern of lead and continuation bytes: C0 AF spells a slash in
    // two bytes where one is enough, and ED A0 80 spells the surrogate U+D800, and both are
    // refused. The literal before "b" is split because b is a hexadecimal digit and would
    // otherwise become part of the \x80 escape.
    const struct {
        const char* name;
        std::string text;
        bool utf8;
    } cases[] = {
        {"empty", "", true},
        {"plain ASCII", "Balloon", true},
        {"two- to four-byte characters", "Caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80", true},
        {"a Windows-1252 byte", "Caf\xE9", false},
        {"a character cut short at the end", "\xE2\x82", false},
        {"a lone continuation byte", "a\x80" "b", false},
        {"an overlong slash", "\xC0\xAF", false},
        {"an encoded surrogate", "\xED\xA0\x80", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CUtil::IsUtf8(c.text), c.utf8) << c.name;
}

// Text is read once from left to right, and what an entity yields is not read again, so an escaped
// entity loses one level only. Anything not recognised is copied unchanged instead of being
// dropped or reported.
TEST(XmlText, EntitiesBecomeTheirCharactersAndAnythingElseStaysAsWritten)
{
    // At most nine characters may stand between the ampersand and its semicolon, which keeps the
    // search short in a text with many ampersands. "#00001234" has nine and is read as 1234; one
    // more zero leaves it as written. After an ampersand that starts no entity, reading goes on at
    // the next character, so "&amp &lt;" still yields the "<".
    const struct {
        const char* name;
        std::string text;
        std::string plain;
    } cases[] = {
        {"the five named entities", "Tom &amp; Jerry&apos;s &lt;b&gt; &quot;x&quot;", "Tom & Jerry's <b> \"x\""},
        {"decimal", "caf&#233;", "caf\xC3\xA9"},
        {"hexadecimal in either case", "&#xE9;&#XE9;&#xe9;", "\xC3\xA9\xC3\xA9\xC3\xA9"},
        {"one to four bytes of UTF-8", "&#65;&#x20AC;&#x1F600;&#x10FFFF;",
         "A\xE2\x82\xAC\xF0\x9F\x98\x80\xF4\x8F\xBF\xBF"},
        {"past the last character", "&#x110000;", "&#x110000;"},
        {"zero", "&#0;&#x0;", "&#0;&#x0;"},
        {"no digits", "&#;&#x;", "&#;&#x;"},
        {"other characters among the digits", "&#12a;&#-1;&#+1;&# 1;&#xG1;", "&#12a;&#-1;&#+1;&# 1;&#xG1;"},
        {"unknown names, and names in another case", "&nbsp;&AMP;&Lt;", "&nbsp;&AMP;&Lt;"},
        {"an \"&\" with no \";\"", "a & b &amp", "a & b &amp"},
        {"an \"&\" whose \";\" ends another entity", "&amp &lt;", "&amp <"},
        {"\"&\" twice", "&&amp;", "&&"},
        {"read once, not again", "&amp;amp;&amp;lt;", "&amp;&lt;"},
        {"the longest entity taken: nine characters between \"&\" and \";\"", "&#00001234;&#x010FFFF;",
         "\xD3\x92\xF4\x8F\xBF\xBF"},
        {"one character longer", "&#000001234;&#x0010FFFF;", "&#000001234;&#x0010FFFF;"},
        {"a \";\" far behind", "&" + std::string(40, 'x') + ";", "&" + std::string(40, 'x') + ";"},
        {"many \"&\" and no \";\"", std::string(1000, '&') + "amp", std::string(1000, '&') + "amp"},
        {"many \"&\" and one \";\" at the end", std::string(1000, '&') + "amp;", std::string(1000, '&')},
        {"nothing", "", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CUtil::UnescapeXml(c.text), c.plain) << c.name;
}

TEST(FileNames, SanitizeSplitAndExist)
{
    // The flag decides whether the backslash and the colon are replaced too. The forward slash is
    // replaced either way, so a whole path must go through SanitizeFileNameInPath, which changes
    // only the part after the last folder.
    EXPECT_EQ(CUtil::SanitizeFileName("a\\b:c/d<e>f?g|h*i\"j", true), "a_b_c_d_e_f_g_h_i_j");
    EXPECT_EQ(CUtil::SanitizeFileName("a\\b:c/d<e>f?g|h*i\"j", false), "a\\b:c_d_e_f_g_h_i_j");
    EXPECT_EQ(CUtil::SanitizeFileNameInPath("/home/me/what?.txt", false), "/home/me/what_.txt");
    EXPECT_EQ(CUtil::SanitizeFileNameInPath("what*.txt", false), "what_.txt");

    struct SplitCase {
        const char* path;
        CUtil::PathParts parts;
    };
    // The folder keeps its closing slash and the extension its dot. Only the last dot splits a
    // name, and a dot at the very start belongs to the title, so ".profile" has no extension.
    const SplitCase cases[] = {
        {"/home/me/a.package", {"", "/home/me/", "a", ".package"}},
        {"/home/me/a.b.simpe", {"", "/home/me/", "a.b", ".simpe"}},
        {"/home/me/.profile", {"", "/home/me/", ".profile", ""}},
        {"/home/me/noext", {"", "/home/me/", "noext", ""}},
        {"plain.txt", {"", "", "plain", ".txt"}},
    };
    for (const auto& c : cases) {
        const auto parts = CUtil::SplitPath(c.path);
        EXPECT_EQ(parts.folder, c.parts.folder) << c.path;
        EXPECT_EQ(parts.title, c.parts.title) << c.path;
        EXPECT_EQ(parts.extension, c.parts.extension) << c.path;
        // The parts must join up to the exact path again. As folder, title and extension already
        // make up the whole path in these rows, this also shows that the drive is empty.
        EXPECT_EQ(parts.drive + parts.folder + parts.title + parts.extension, c.path);
    }

    QTemporaryDir folder;
    const std::string file = folder.filePath("a.package").toStdString();
    // The stream is a temporary that closes at the end of the statement, so the file is on disk
    // before the next line looks for it.
    std::ofstream(file) << "DBPF";
    EXPECT_TRUE(CUtil::FileExists(file));
    EXPECT_FALSE(CUtil::FileExists(folder.path().toStdString())) << "a folder is no file";
    EXPECT_FALSE(CUtil::FileExists(file + ".missing"));
    EXPECT_FALSE(CUtil::FileExists(""));
}

TEST(BackupName, IsDatedAndNeverNamesAnExistingFile)
{
    // Month, day and time are padded to two digits, which keeps names with four-digit years in
    // order of time when sorted as text. The year itself is not padded, as the next line shows.
    EXPECT_EQ(CUtil::MakeBackupFileName("/x/a.package", {2008, 6, 7, 14, 5, 9}), "/x/a.package_20080607140509.bak");
    EXPECT_EQ(CUtil::MakeBackupFileName("/x/a.package", {987, 1, 2, 3, 4, 5}), "/x/a.package_9870102030405.bak");

    QTemporaryDir folder;
    const std::string package = folder.filePath("a.package").toStdString();
    const CUtil::LocalDateTime when{2026, 12, 14, 17, 30, 1};
    const std::string first = CUtil::MakeBackupFileName(package, when);
    EXPECT_EQ(first, package + "_20261214173001.bak");
    // Creating the file takes the name, so the same moment must now give a name ending in _2, and
    // then _3. The helper only chooses a name; the caller creates the file.
    std::ofstream(first) << "old backup";
    const std::string second = CUtil::MakeBackupFileName(package, when);
    EXPECT_EQ(second, package + "_20261214173001_2.bak");
    std::ofstream(second) << "another";
    EXPECT_EQ(CUtil::MakeBackupFileName(package, when), package + "_20261214173001_3.bak");

    const std::string now = CUtil::MakeBackupFileName("/x/b.package");
    // Without a given time the name depends on the clock, so only its length is compared, against
    // a sample with a four-digit year.
    EXPECT_EQ(now.size(), std::string("/x/b.package_20261214173001.bak").size());
}

// The digest comes from a module that must be registered and loaded first; until then the text is
// empty. The order of steps matters: the first check needs the module not yet loaded, and freeing
// it at the end restores that state for other tests in the process.
TEST(Md5, IsEmptyWithoutTheModuleAndTheDigestWithIt)
{
    const std::string abc = "abc";
    // The span only points into abc, so the string must live as long as the span is used.
    const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(abc.data()), abc.size());
    EXPECT_EQ(CUtil::GetMD5Text(bytes), "");

    RegisterBuiltInModules();
    ASSERT_TRUE(CUtil::LoadModule("W32MD5.dll", platform::MODID_MD5));
    EXPECT_EQ(CUtil::GetMD5Text(bytes), "900150983CD24FB0D6963F7D28E17F72");
    // No bytes at all still have a digest, so an empty result means a missing module and not empty
    // input.
    EXPECT_EQ(CUtil::GetMD5Text({}), "D41D8CD98F00B204E9800998ECF8427E");
    CUtil::FreeModule(platform::MODID_MD5);
    EXPECT_EQ(CUtil::GetMD5Text(bytes), "");
}

TEST(Dates, FormatTheLocalDateAndTime)
{
    // Midday UTC keeps the local date within 2008 in any time zone. The order and style of the
    // date may vary, so the checks look for parts of the text instead of comparing it whole.
    const std::string text = CUtil::FormatDateTime(1215000059); // 2 July 2008, midday UTC and 59 seconds
    EXPECT_NE(text.find("2008"), std::string::npos) << text;
    EXPECT_NE(text.find(' '), std::string::npos) << text;
    EXPECT_NE(text.find("59"), std::string::npos) << text << ": the seconds are shown";
    EXPECT_EQ(text.find("UTC"), std::string::npos) << text << ": no time zone";
    EXPECT_FALSE(CUtil::FormatNow().empty());
}

} // namespace
