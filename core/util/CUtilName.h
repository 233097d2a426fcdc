#pragma once
// Names: the group id hashed from a group's name, the name stored after a resource's 64-byte
// name field, the name field itself, and UTF-8 texts cut to a byte limit.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace CUtil {

// 0x7F000000 plus the CRC-24 of OpenPGP over the name with A-Z folded to lower case.
std::uint32_t GroupIdFromName(std::string_view name);

struct BlockName {
    std::uint32_t groupId = 0;
    std::size_t start = 0;  // offset of the name in the block
    std::size_t length = 0; // bytes hashed
};
// The group id of the name stored after the 64-byte name field (a length byte at offset 64,
// the name from 65). A length byte that is printable or runs past the block is not trusted:
// the printable run from the first printable byte after offset 64 is the name then. A block
// too short to hold the length byte has no name, and so no id.
std::optional<BlockName> GroupIdFromBlockName(std::span<const std::uint8_t> data);

// Bytes 33 to 126 (the blank is not printable).
bool IsPrintable(std::uint8_t byte);
// The first position from start on whose byte is printable; 0 when there is none.
std::size_t FindPrintable(std::size_t start, std::span<const std::uint8_t> data);
// The number of printable bytes from start on.
std::size_t GetPrintableRunLength(std::size_t start, std::span<const std::uint8_t> data);

// Whether resources of the type begin with the 64-byte name field.
bool HasResourceFileName(std::uint32_t type);
// Writes the name into the name field at the start of the data (the first fieldSize bytes,
// or all of them when fewer), cut on a character boundary to leave room for its terminating 0.
// The stored name's bytes the new one does not cover become zeros; the bytes after the stored
// name's zero are kept where the new name and its zero do not reach. False, and nothing
// written, for empty data.
bool WriteResourceFileName(std::string_view name, std::span<std::uint8_t> data, std::size_t fieldSize = 64);

// Texts are UTF-8 on disk and in the program alike: these conversions change nothing.
inline std::string Utf8ToAnsi(std::string_view text) { return std::string(text); }
inline std::string AnsiToUtf8(std::string_view text) { return std::string(text); }

// The longest start of the text that has at most maxBytes bytes and ends on a character
// boundary.
std::string_view CutUtf8(std::string_view text, std::size_t maxBytes);
// The number of characters (code points) of a UTF-8 text.
std::size_t CountCharacters(std::string_view text);
// Whether the bytes are well-formed UTF-8 throughout.
bool IsUtf8(std::string_view text);

// Diagnostics are not kept anywhere.
inline void Trace(std::string_view /*text*/) {}

} // namespace CUtil
