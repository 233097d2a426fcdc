#pragma once
// The 16-bit operand word that names one constant of one BCON resource.
// Plain form: bits 0-6 index, bits 7-12 instance offset n (bit 15 is n's bit 6), bits 13-14
// scope (0: instance 0x1000+n, 1: 0x2000+n, 2: 0x100+n, 3: n). Temp form: bits 0-2 index,
// bits 3-12 n (bit 15 is n's bit 10), same scopes.

#include <cstdint>
#include <string>
#include <string_view>

namespace CUtil {

std::uint16_t PackConstWord(bool temp, std::uint32_t instance, std::uint32_t index);
// Reads the plain form only.
void UnpackConstWord(std::uint16_t word, std::uint32_t& instance, std::uint32_t& index);
// "0x%X:0x%X" of instance and index.
std::string FormatConstText(std::uint32_t instance, std::uint32_t index);
std::string FormatConstWord(std::uint16_t word);
// Both texts read as hexadecimal, then packed.
std::uint16_t PackConstHex(std::string_view instanceText, std::string_view indexText, bool temp);
// "instance:index" in hexadecimal; "temp" anywhere (any case) picks the temp form; "[" and
// "]" are ignored; without ":" the whole text is the index.
std::uint16_t ParseConstText(std::string_view text);
// Whether the instance and index of the text, read as ParseConstText reads them, survive the
// packing whole: false when the word would drop bits of either and so name another constant.
bool ConstTextFits(std::string_view text);

} // namespace CUtil
