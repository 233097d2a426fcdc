/*
 * Reads numbers from text and writes them back as text for edit fields, flags, sizes and combos.
 * ReadNumber does the scanning and leaves range decisions to its callers: ReadUInt32 and ReadInt64
 * clamp to the nearest limit they define, while ReadDigitsUInt32 and ParseHexField refuse the
 * text. FormatHexField and ParseHexField both take their limit from the format id through
 * FieldMaximum, so a field is written and read with the same width.
 */
#include "core/util/CUtilNumber.h"

#include <algorithm>
#include <limits>

#include "core/util/CUtilFormat.h"
#include "core/util/CUtilName.h"
#include "res/StringIds.h"

namespace CUtil {
namespace {

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

int DigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'Z')
        return c - 'A' + 10;
    // Above every real digit value (z is 35), so the character ends a number in any base up to 36.
    return 99;
}

} // namespace

NumberReading ReadNumber(std::string_view text, int base)
{
    NumberReading r;
    std::size_t pos = 0;
    while (pos < text.size() && IsBlank(text[pos]))
        ++pos;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
        r.negative = text[pos] == '-';
        ++pos;
    }
    // "0x" counts only when a hexadecimal digit follows; otherwise the "0" alone is read.
    if (base == 16 && pos + 2 < text.size() && text[pos] == '0' && (text[pos + 1] == 'x' || text[pos + 1] == 'X') &&
        DigitValue(text[pos + 2]) < 16)
        pos += 2;
    for (; pos < text.size(); ++pos) {
        const int digit = DigitValue(text[pos]);
        if (digit >= base)
            break;
        r.anyDigit = true;
        const auto b = static_cast<std::uint64_t>(base);
        // Tested before multiplying, since the product itself could wrap. Once overflow64 is set
        // the magnitude no longer stands for the text, so callers must look at the flag first.
        if (r.magnitude > (std::numeric_limits<std::uint64_t>::max() - static_cast<std::uint64_t>(digit)) / b)
            r.overflow64 = true;
        else
            r.magnitude = r.magnitude * b + static_cast<std::uint64_t>(digit);
    }
    return r;
}

std::uint32_t ReadUInt32(std::string_view text, int base)
{
    const NumberReading r = ReadNumber(text, base);
    // The limit is applied before the sign, so a negative text past 32 bits also gives 0xFFFFFFFF.
    if (r.overflow64 || r.magnitude > 0xFFFFFFFFu)
        return 0xFFFFFFFFu;
    const auto value = static_cast<std::uint32_t>(r.magnitude);
    return r.negative ? static_cast<std::uint32_t>(0u - value) : value;
}

std::optional<std::uint32_t> ReadDigitsUInt32(std::string_view text, int base)
{
    // Filters out what ReadNumber would accept or stop at: blanks, signs, trailing text and "0x",
    // whose x counts as digit 33.
    if (text.empty() || !std::all_of(text.begin(), text.end(), [base](char c) { return DigitValue(c) < base; }))
        return std::nullopt;
    const NumberReading r = ReadNumber(text, base);
    if (r.overflow64 || r.magnitude > 0xFFFFFFFFu)
        return std::nullopt;
    return static_cast<std::uint32_t>(r.magnitude);
}

std::int64_t ReadInt64(std::string_view text)
{
    const NumberReading r = ReadNumber(text, 10);
    constexpr auto kMax = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    if (r.negative) {
        if (r.overflow64 || r.magnitude > kMax + 1)
            return std::numeric_limits<std::int64_t>::min();
        // The magnitude 2^63 has no positive int64 counterpart to negate, so the minimum is
        // returned directly.
        return r.magnitude == kMax + 1 ? std::numeric_limits<std::int64_t>::min()
                                       : -static_cast<std::int64_t>(r.magnitude);
    }
    if (r.overflow64 || r.magnitude > kMax)
        return std::numeric_limits<std::int64_t>::max();
    return static_cast<std::int64_t>(r.magnitude);
}

std::uint32_t HexToUInt(std::string_view text)
{
    return ReadUInt32(text, 16);
}

std::string DecimalToBinaryText(std::string_view text)
{
    std::int64_t value = ReadInt64(text);
    // Eight binary digits per character of text, sign included, are more than its decimal digits
    // can need. "10" fills 16 places, and dropping the leading zeros leaves "1010".
    const std::size_t count = 8 * text.size();
    std::string digits(count, '0');
    for (std::size_t i = 0; i < count; ++i) {
        digits[count - 1 - i] = (value & 1) ? '1' : '0';
        value >>= 1; // arithmetic: a negative value keeps giving 1 digits
    }
    const std::size_t firstOne = digits.find('1');
    // Without any 1 the zeros are all kept, so a zero value shows as many digits as count.
    return firstOne == std::string::npos ? digits : digits.substr(firstOne);
}

std::string FormatSize(std::uint64_t size)
{
    // The division drops the remainder: 2047 gives "1KB", 1023 stays "1023B".
    const std::uint64_t kilobytes = size / 1024;
    return kilobytes >= 1 ? FormatText("%lluKB", kilobytes) : FormatText("%lluB", size);
}

std::uint8_t FlagsToText(const std::array<bool, 8>& flags, FlagTexts& texts)
{
    std::uint8_t value = 0;
    texts.binary.clear();
    for (std::size_t i = 0; i < flags.size(); ++i) {
        texts.binary += flags[i] ? '1' : '0';
        // Flag 0 sets 0x80 and flag 7 sets 0x01, matching the left-to-right order of the binary
        // text. Those two alone give "10000001", "129" and "81".
        if (flags[i])
            value = static_cast<std::uint8_t>(value | (0x80u >> i));
    }
    texts.decimal = FormatText("%d", value);
    texts.hexadecimal = FormatText("%X", value);
    return value;
}

std::uint32_t MakeFilterMask(std::uint32_t type, std::uint32_t group, std::uint32_t instance, std::uint32_t offset,
                             std::uint32_t size)
{
    // The bits do not follow the parameter order: offset sets 0x20 and size 0x10. A search for
    // type and size gives 0x11.
    return (type ? 0x1u : 0u) | (group ? 0x4u : 0u) | (instance ? 0x8u : 0u) | (offset ? 0x20u : 0u) |
           (size ? 0x10u : 0u);
}

int HexFieldWidth(int formatId)
{
    switch (formatId) {
    case IDS_HEX_BYTE:
    case IDS_HEX_BYTE_0X: return 1;
    case IDS_HEX_WORD:
    case IDS_HEX_WORD_0X: return 2;
    // Any id not listed counts as a double word, which also makes FieldMaximum allow the full 32
    // bits.
    default: return 4;
    }
}

namespace {
std::uint32_t FieldMaximum(int formatId)
{
    switch (HexFieldWidth(formatId)) {
    case 1: return 0xFFu;
    case 2: return 0xFFFFu;
    default: return 0xFFFFFFFFu;
    }
}
} // namespace

std::string FormatHexField(int formatId, std::uint32_t value)
{
    // Bits above the field's width are dropped, so 0x1234 in a byte field is shown as 0x34.
    return LoadFormat(formatId, value & FieldMaximum(formatId));
}

HexFieldResult ParseHexField(std::string_view text, int formatId, int tooLargeMessageId)
{
    // The cut comes before the prefix is removed, so "0x" counts towards the 255.
    text = text.substr(0, 255);
    if (text.size() > 1 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
        text.remove_prefix(2);
    // Blanks, signs and a second "0x" are refused here, before ReadNumber could skip them. A lone
    // "0x" is empty by now and passes as 0.
    for (const char c : text)
        if (DigitValue(c) >= 16)
            return {std::nullopt, LoadString(IDS_FRAMEWORK_PARSE_UINT)};
    const NumberReading r = ReadNumber(text, 16);
    // A value past 32 bits is refused too: reading it as 0xFFFFFFFF would store a number the
    // user never typed.
    if (r.overflow64 || r.magnitude > FieldMaximum(formatId))
        return {std::nullopt, LoadString(tooLargeMessageId)};
    return {static_cast<std::uint32_t>(r.magnitude), {}};
}

std::optional<std::string> CheckMaxChars(std::string_view text, int limit)
{
    // A negative limit turns the check off; without that test the cast would make it a huge
    // number.
    if (limit >= 0 && CountCharacters(text) > static_cast<std::size_t>(limit))
        return LoadFormat(IDS_ENTER_NO_MORE_THAN, limit);
    return std::nullopt;
}

std::string FormatComboSelDword(std::uint32_t value)
{
    return FormatText("%08X", value);
}

std::string FormatComboSelWord(std::uint32_t value)
{
    return LoadFormat(IDS_HEX_WORD, value);
}

} // namespace CUtil
