#pragma once
// Numbers read from and written as texts. Every place of the program that reads a number
// typed or stored as text uses the one reader here: leading blanks are skipped, a sign is
// taken, for hexadecimal an optional "0x" or "0X", reading stops at the first character that
// is not a digit of the base, a text without digits gives 0, and an unsigned reading whose
// value does not fit 32 bits gives 0xFFFFFFFF. Widths never depend on the platform's long.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace CUtil {

// The result of reading a number: its magnitude, its sign, whether any digit was read and
// whether the magnitude ran past 64 bits.
struct NumberReading {
    std::uint64_t magnitude = 0;
    bool negative = false;
    bool anyDigit = false;
    bool overflow64 = false;
};
NumberReading ReadNumber(std::string_view text, int base);

// Unsigned 32-bit reading: a negative text gives the two's complement ("-1" is 0xFFFFFFFF);
// a magnitude past 32 bits gives 0xFFFFFFFF.
std::uint32_t ReadUInt32(std::string_view text, int base);
// The whole text as the digits of an unsigned 32-bit number of the base and nothing else: no
// blank, sign or "0x". None for any other text and for a value past 32 bits, for stored texts
// where a number read from the start of a text would be a number nobody wrote.
std::optional<std::uint32_t> ReadDigitsUInt32(std::string_view text, int base);
// Signed 64-bit reading; a value past the range gives the nearest end of the range.
std::int64_t ReadInt64(std::string_view text);

// The text read as hexadecimal.
std::uint32_t HexToUInt(std::string_view text);

// The value in binary digits, from a decimal text: "10" gives "1010", "0" eight "0"s,
// "-1" sixteen "1"s, "" nothing.
std::string DecimalToBinaryText(std::string_view text);

// "%dKB" of size / 1024 when that is at least 1, else "%dB" of the size.
std::string FormatSize(std::uint64_t size);

struct FlagTexts {
    std::string binary;
    std::string decimal;
    std::string hexadecimal;
};
// Eight flags, the first being bit 7; returns the byte and its three texts.
std::uint8_t FlagsToText(const std::array<bool, 8>& flags, FlagTexts& texts);

// The match mask of an index search: 1 type, 4 group, 8 instance, 0x20 offset, 0x10 size,
// each when its value is not 0.
std::uint32_t MakeFilterMask(std::uint32_t type, std::uint32_t group, std::uint32_t instance, std::uint32_t offset,
                             std::uint32_t size);

// The rules of the hexadecimal edit fields. A field's width follows from its format id:
// 449 and 450 a byte, 459 and 460 a word, 451 and 452 a double word.
int HexFieldWidth(int formatId);
// The field's text for a value, formatted with the format id's string.
std::string FormatHexField(int formatId, std::uint32_t value);

struct HexFieldResult {
    std::optional<std::uint32_t> value; // none when the text is refused
    std::string statusText;             // why, for the status bar
};
// Reads a field's text as the dialog closes: at most 255 characters, an optional "0x", then
// hexadecimal digits only; an empty text is 0; a value wider than the field (or than 32
// bits) is refused with the text of tooLargeMessageId.
HexFieldResult ParseHexField(std::string_view text, int formatId, int tooLargeMessageId);

// The warning when a text has more than limit characters, none when it fits.
std::optional<std::string> CheckMaxChars(std::string_view text, int limit);

// The text that a combo's edit field shows for the chosen id.
std::string FormatComboSelDword(std::uint32_t value);
std::string FormatComboSelWord(std::uint32_t value);

} // namespace CUtil
