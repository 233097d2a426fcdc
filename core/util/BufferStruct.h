#pragma once
// The one cursor over borrowed bytes through which the program reads little-endian values,
// and the growing block it writes values into, with the value texts made from both.
//
// Reading never goes past the end: a read that does not fit returns 0, leaves the position
// where it was and records the error (offset and size asked for) in the buffer. The error is
// sticky, so a caller reads a whole record and checks BufferFailed once.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

struct BufferError {
    std::uint32_t offset = 0; // where the read began
    std::uint64_t count = 0;  // how many bytes it wanted
};

struct tagBUFFERSTRUCT {
    std::span<const std::uint8_t> data;
    std::uint32_t position = 0;
    std::optional<BufferError> error;

    std::uint32_t size() const noexcept { return static_cast<std::uint32_t>(data.size()); }
};

void ClearBuffer(tagBUFFERSTRUCT& buffer);
// Clears, then takes the block; false (buffer left cleared) for an empty block.
bool AttachBuffer(tagBUFFERSTRUCT& buffer, std::span<const std::uint8_t> data);
tagBUFFERSTRUCT& InitBuffer(tagBUFFERSTRUCT& buffer, std::span<const std::uint8_t> data);
std::uint32_t GetBufferPos(const tagBUFFERSTRUCT& buffer);
void SetBufferPos(tagBUFFERSTRUCT& buffer, std::uint32_t position);

bool BufferFailed(const tagBUFFERSTRUCT& buffer);
// Names the failed read: its offset, its size and the size of the block.
std::string BufferErrorText(const tagBUFFERSTRUCT& buffer);

std::uint8_t ReadBufferByte(tagBUFFERSTRUCT& buffer);
std::uint16_t ReadBufferWord(tagBUFFERSTRUCT& buffer);
std::uint32_t ReadBufferDword(tagBUFFERSTRUCT& buffer);
std::uint64_t ReadBufferQword(tagBUFFERSTRUCT& buffer);
// Copies destination.size() bytes; false, with nothing copied and the position unchanged,
// when they are not all there. (A probe: it records no error.)
bool ReadBufferBytes(tagBUFFERSTRUCT& buffer, std::span<std::uint8_t> destination);
// The next count bytes; empty (and the error recorded) when they are not all there.
std::vector<std::uint8_t> CopyBufferBytes(tagBUFFERSTRUCT& buffer, std::uint32_t count);
// The text stored as a 32-bit byte count and that many bytes (up to the first zero byte among
// them); the position does not move.
std::string ReadBufferString(tagBUFFERSTRUCT& buffer);
// The same text at position of bytes: length gets the count n when the count is there; none
// when the count or its n bytes run past the end. The caller moves on by 4 + n.
std::optional<std::string> ReadLengthPrefixedString(std::span<const std::uint8_t> bytes, std::size_t position,
                                                    std::uint32_t& length);

// "0x%02X", "0x%04X", "0x%08X" and "0x%016llX" of the next value; empty when it is not there.
std::string FormatBufferByte(tagBUFFERSTRUCT& buffer);
std::string FormatBufferWord(tagBUFFERSTRUCT& buffer);
std::string FormatBufferDword(tagBUFFERSTRUCT& buffer);
std::string FormatBufferQword(tagBUFFERSTRUCT& buffer);
// The next count bytes as "%02X" each, no separator; the last byte first when reversed.
std::string FormatBufferHex(tagBUFFERSTRUCT& buffer, std::uint32_t count, bool reversed);
// Bytes start to end (both included) as values of the type ("BYTE", "WORD", "DWORD",
// "UINT64", any case) separated by blanks; start or end 0 means the whole block. Empty when
// end is not inside the block, start is past end, or the type is unknown. A last element
// that the range cuts short is padded with zero bytes (nothing past the range is read).
std::string FormatBufferValues(tagBUFFERSTRUCT& buffer, std::uint32_t start, std::uint32_t end,
                               std::string_view typeName);
// The same range as an array definition: "[static ]type name[] = { v, v };" with the types
// "byte", "word", "dword", "uint64" (any case). Empty where FormatBufferValues is.
std::string FormatBufferArray(tagBUFFERSTRUCT& buffer, std::uint32_t start, std::uint32_t end, bool isStatic,
                              std::string_view typeName, std::string_view arrayName);

// A block being written: values go at the position, which advances; writing past the end
// grows the block. A writer may start from an existing block and overwrite bytes inside it.
struct BufferWriter {
    std::vector<std::uint8_t> block;
    std::uint32_t position = 0;
};

void ReserveBuffer(BufferWriter& buffer, std::uint32_t count);
void AppendBufferByte(BufferWriter& buffer, std::uint8_t value);
void AppendBufferWord(BufferWriter& buffer, std::uint16_t value);
void AppendBufferDword(BufferWriter& buffer, std::uint32_t value);
// Appends the bytes written in a hexadecimal text: "0x1234" gives 12 34, reversed 34 12.
void AppendHexText(BufferWriter& buffer, std::string_view text, bool reversed);
