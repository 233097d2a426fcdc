/*
 * Reads and writes little-endian values in byte blocks through a moving 32-bit position, and turns
 * such values into hex text and back into bytes. A reader is attached to a block first. Most reads
 * then pass one bounds check that records the first failure, after which those reads yield zero or
 * empty results, so a caller can make a run of reads and ask once at the end whether it failed.
 * The formatting functions are built on the same reads and inherit that state. The writing side
 * keeps its own block, which grows as values are appended at its position.
 */
#include "core/util/BufferStruct.h"

#include <algorithm>
#include <cstring>

#include "core/util/CUtilFormat.h"
#include "core/util/CUtilName.h"
#include "core/util/CUtilNumber.h"
#include "core/util/LittleEndian.h"
#include "res/OwnStringIds.h"

void ClearBuffer(tagBUFFERSTRUCT& buffer)
{
    // This also drops a recorded error, which nothing else here does: moving the position back
    // does not make a failed buffer readable again.
    buffer = tagBUFFERSTRUCT{};
}

bool AttachBuffer(tagBUFFERSTRUCT& buffer, std::span<const std::uint8_t> data)
{
    // Clearing comes before the size test, so a refused block leaves an empty buffer and not the
    // previous one.
    ClearBuffer(buffer);
    // A block of more than 4 GiB cannot be addressed by the 32-bit position.
    if (data.empty() || data.size() > 0xFFFFFFFFu)
        return false;
    buffer.data = data;
    return true;
}

tagBUFFERSTRUCT& InitBuffer(tagBUFFERSTRUCT& buffer, std::span<const std::uint8_t> data)
{
    // The result is dropped: after an empty or oversized block the buffer is merely empty, and the
    // first value read from it records the error.
    AttachBuffer(buffer, data);
    return buffer;
}

std::uint32_t GetBufferPos(const tagBUFFERSTRUCT& buffer)
{
    return buffer.position;
}

void SetBufferPos(tagBUFFERSTRUCT& buffer, std::uint32_t position)
{
    // The position is not checked here; one past the end shows up at the next read.
    buffer.position = position;
}

bool BufferFailed(const tagBUFFERSTRUCT& buffer)
{
    return buffer.error.has_value();
}

std::string BufferErrorText(const tagBUFFERSTRUCT& buffer)
{
    if (!buffer.error)
        return {};
    return CUtil::LoadFormat(IDS_BLOCK_TOO_SHORT, buffer.error->count, buffer.error->offset, buffer.size());
}

namespace {

// Whether count bytes are there at the position; records the error when not.
bool Take(tagBUFFERSTRUCT& buffer, std::uint64_t count)
{
    // The first failure stays on record. In a 6-byte block, a second dword read fails at offset 4
    // wanting 4 bytes; a byte read after it fails too, although byte 4 exists, and the error text
    // still names the dword.
    if (buffer.error)
        return false;
    if (!le::Fits(buffer.size(), buffer.position, count)) {
        buffer.error = BufferError{buffer.position, count};
        return false;
    }
    return true;
}

// A failed read returns 0 and leaves the position where it was. As 0 can also be a stored value,
// only BufferFailed tells the two apart.
template <typename T>
T ReadLittleEndian(tagBUFFERSTRUCT& buffer)
{
    if (!Take(buffer, sizeof(T)))
        return 0;
    const T value = le::Load<T>(buffer.data.data() + buffer.position);
    buffer.position += static_cast<std::uint32_t>(sizeof(T));
    return value;
}

} // namespace

std::uint8_t ReadBufferByte(tagBUFFERSTRUCT& buffer) { return ReadLittleEndian<std::uint8_t>(buffer); }
std::uint16_t ReadBufferWord(tagBUFFERSTRUCT& buffer) { return ReadLittleEndian<std::uint16_t>(buffer); }
std::uint32_t ReadBufferDword(tagBUFFERSTRUCT& buffer) { return ReadLittleEndian<std::uint32_t>(buffer); }
std::uint64_t ReadBufferQword(tagBUFFERSTRUCT& buffer) { return ReadLittleEndian<std::uint64_t>(buffer); }

// All or nothing: on failure neither destination nor position changes. Unlike the reads through
// Take, it records no error, so later reads can still succeed.
bool ReadBufferBytes(tagBUFFERSTRUCT& buffer, std::span<std::uint8_t> destination)
{
    // The position is compared with the size first, because the unsigned subtraction after it
    // would wrap for a position past the end.
    if (buffer.error || buffer.position > buffer.size() || destination.size() > buffer.size() - buffer.position)
        return false;
    // An empty span may hold a null pointer, which memcpy must not be given even for zero bytes.
    if (!destination.empty())
        std::memcpy(destination.data(), buffer.data.data() + buffer.position, destination.size());
    buffer.position += static_cast<std::uint32_t>(destination.size());
    return true;
}

// An empty result means either a count of 0 or a failure; BufferFailed distinguishes them.
std::vector<std::uint8_t> CopyBufferBytes(tagBUFFERSTRUCT& buffer, std::uint32_t count)
{
    if (!Take(buffer, count))
        return {};
    const auto first = buffer.data.begin() + buffer.position;
    std::vector<std::uint8_t> copy(first, first + count);
    buffer.position += count;
    return copy;
}

namespace {
// A stored text ends at its first zero byte, if it has one.
std::string StoredText(const std::uint8_t* first, std::size_t count)
{
    const std::uint8_t* end = std::find(first, first + count, std::uint8_t{0});
    return CUtil::Utf8ToAnsi(std::string_view(reinterpret_cast<const char*>(first), static_cast<std::size_t>(end - first)));
}
} // namespace

std::string ReadBufferString(tagBUFFERSTRUCT& buffer)
{
    const std::uint32_t start = buffer.position;
    const std::uint32_t length = ReadBufferDword(buffer);
    std::string text;
    if (Take(buffer, length))
        text = StoredText(buffer.data.data() + buffer.position, length);
    // The text is only peeked at: the position returns to the length prefix, on failure too, and
    // the caller steps over it. A 3-byte text at position 10 leaves 10, and the next field starts
    // at 10 + 4 + 3 = 17.
    buffer.position = start;
    return text;
}

std::optional<std::string> ReadLengthPrefixedString(std::span<const std::uint8_t> bytes, std::size_t position,
                                                    std::uint32_t& length)
{
    length = 0;
    const auto count = le::Read<std::uint32_t>(bytes, position);
    if (!count)
        return std::nullopt;
    // Set before the bounds check, so when the text is cut short the caller still learns the
    // length the prefix claimed; a missing prefix leaves 0.
    length = *count;
    if (!le::Fits(bytes.size(), std::uint64_t{position} + 4, length))
        return std::nullopt;
    return StoredText(bytes.data() + position + 4, length);
}

namespace {

template <typename T>
std::string FormatNext(tagBUFFERSTRUCT& buffer, const char* format)
{
    const T value = ReadLittleEndian<T>(buffer);
    // A failure gives empty text, so that the 0 of a failed read is not shown as a value.
    return BufferFailed(buffer) ? std::string() : CUtil::FormatText(format, value);
}

// The width of a listing's element type, 0 for an unknown name.
std::size_t ElementWidth(std::string_view typeName, const std::string_view (&names)[4])
{
    auto equalNoCase = [](std::string_view a, std::string_view b) {
        return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
                   auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
                   return lower(x) == lower(y);
               });
    };
    // In step with the order of both name lists below: the third name, "DWORD" or "dword", gives
    // 4.
    static constexpr std::size_t kWidths[] = {1, 2, 4, 8};
    for (std::size_t i = 0; i < 4; ++i)
        if (equalNoCase(typeName, names[i]))
            return kWidths[i];
    return 0;
}

// Elements of the range [start, end] as value texts joined by separator; nullopt when the
// range or the type is unusable. Moves the position to end + 1.
std::optional<std::string> FormatElements(tagBUFFERSTRUCT& buffer, std::uint32_t start, std::uint32_t end,
                                          std::size_t width, std::string_view separator)
{
    // The end is inclusive and must lie inside the block, so an empty block is refused here and
    // the count below cannot wrap to 0.
    if (width == 0 || end >= buffer.size() || start > end)
        return std::nullopt;
    SetBufferPos(buffer, start);
    const std::vector<std::uint8_t> range = CopyBufferBytes(buffer, end - start + 1);
    // A last element that the range cuts short is padded with zero bytes inside the element:
    // nothing past the range is read.
    std::vector<std::uint8_t> padded = range;
    // Rounds up to whole elements: 7 bytes of width 4 become (7 + 3) / 4 * 4 = 8, so 01 to 07 read
    // as 0x04030201 and 0x00070605.
    padded.resize((range.size() + width - 1) / width * width, 0);
    tagBUFFERSTRUCT elements;
    // The elements are read through a second buffer, which leaves the caller's position just
    // behind the range. It views padded, which must stay unchanged while it is read.
    InitBuffer(elements, padded);
    std::string text;
    for (std::size_t at = 0; at + width <= padded.size(); at += width) {
        if (!text.empty())
            text += separator;
        switch (width) {
        case 1: text += FormatNext<std::uint8_t>(elements, "0x%02X"); break;
        case 2: text += FormatNext<std::uint16_t>(elements, "0x%04X"); break;
        case 4: text += FormatNext<std::uint32_t>(elements, "0x%08X"); break;
        default: text += FormatNext<std::uint64_t>(elements, "0x%016llX"); break;
        }
    }
    return text;
}

constexpr std::string_view kValueTypeNames[4] = {"BYTE", "WORD", "DWORD", "UINT64"};
constexpr std::string_view kArrayTypeNames[4] = {"byte", "word", "dword", "uint64"};

} // namespace

std::string FormatBufferByte(tagBUFFERSTRUCT& buffer) { return FormatNext<std::uint8_t>(buffer, "0x%02X"); }
std::string FormatBufferWord(tagBUFFERSTRUCT& buffer) { return FormatNext<std::uint16_t>(buffer, "0x%04X"); }
std::string FormatBufferDword(tagBUFFERSTRUCT& buffer) { return FormatNext<std::uint32_t>(buffer, "0x%08X"); }
std::string FormatBufferQword(tagBUFFERSTRUCT& buffer) { return FormatNext<std::uint64_t>(buffer, "0x%016llX"); }

// With reversed, a little-endian number appears in reading order: the bytes 78 56 34 12 give
// "12345678". A block that is too short gives empty text and records the error.
std::string FormatBufferHex(tagBUFFERSTRUCT& buffer, std::uint32_t count, bool reversed)
{
    std::vector<std::uint8_t> bytes = CopyBufferBytes(buffer, count);
    if (reversed)
        std::reverse(bytes.begin(), bytes.end());
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(bytes.size() * 2);
    for (const std::uint8_t b : bytes) {
        text += kDigits[b >> 4];
        text += kDigits[b & 0xF];
    }
    return text;
}

std::string FormatBufferValues(tagBUFFERSTRUCT& buffer, std::uint32_t start, std::uint32_t end,
                               std::string_view typeName)
{
    // A zero at either end selects the whole block: in a 16-byte block, start 0 with end 7 formats
    // bytes 0 to 15. The empty block leaves first, since its size minus 1 would wrap.
    if (start == 0 || end == 0) {
        if (buffer.size() == 0)
            return {};
        start = 0;
        end = buffer.size() - 1;
    }
    return FormatElements(buffer, start, end, ElementWidth(typeName, kValueTypeNames), " ").value_or(std::string());
}

std::string FormatBufferArray(tagBUFFERSTRUCT& buffer, std::uint32_t start, std::uint32_t end, bool isStatic,
                              std::string_view typeName, std::string_view arrayName)
{
    // Here a zero start or end is taken literally, unlike in FormatBufferValues.
    const auto elements = FormatElements(buffer, start, end, ElementWidth(typeName, kArrayTypeNames), ", ");
    if (!elements)
        return {};
    return CUtil::FormatText("%s%s %s[] = { %s };", isStatic ? "static " : "", typeName, arrayName, *elements);
}

// Makes the block itself long enough for count bytes at the position, which does not move. The
// block never shrinks, and the sum is taken in 64 bits so that it cannot wrap.
void ReserveBuffer(BufferWriter& buffer, std::uint32_t count)
{
    const std::uint64_t needed = std::uint64_t{buffer.position} + count;
    if (needed > buffer.block.size())
        buffer.block.resize(static_cast<std::size_t>(needed));
}

namespace {
void AppendLittleEndian(BufferWriter& buffer, std::uint64_t value, std::uint32_t width)
{
    ReserveBuffer(buffer, width);
    // Lowest byte first: 0x1234 with width 2 is stored as 34 12. A position before the block's end
    // overwrites what is there.
    for (std::uint32_t i = 0; i < width; ++i)
        buffer.block[buffer.position + i] = static_cast<std::uint8_t>(value >> (8 * i));
    buffer.position += width;
}
} // namespace

void AppendBufferByte(BufferWriter& buffer, std::uint8_t value) { AppendLittleEndian(buffer, value, 1); }
void AppendBufferWord(BufferWriter& buffer, std::uint16_t value) { AppendLittleEndian(buffer, value, 2); }
void AppendBufferDword(BufferWriter& buffer, std::uint32_t value) { AppendLittleEndian(buffer, value, 4); }

void AppendHexText(BufferWriter& buffer, std::string_view text, bool reversed)
{
    std::string digits(text);
    // Lower case first, so that "0X" prefixes are found as well.
    std::transform(digits.begin(), digits.end(), digits.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
    // One pass, as a text replace does: a "0x" that the removal itself forms stays.
    for (std::size_t pos = digits.find("0x"); pos != std::string::npos; pos = digits.find("0x", pos))
        digits.erase(pos, 2);
    // Removes the x characters the pass left: "00xx12" became "0x12" and is now "012", its leading
    // 0 kept.
    std::erase(digits, 'x');

    auto appendPair = [&](std::string_view pair) {
        AppendBufferByte(buffer, static_cast<std::uint8_t>(CUtil::HexToUInt(pair) & 0xFFu));
    };
    // A text of no or one digit still writes exactly one byte, in either order.
    if (digits.size() <= 1) {
        appendPair(digits);
        return;
    }
    const std::string_view all(digits);
    if (!reversed) {
        for (std::size_t at = 0; at < all.size(); at += 2)
            appendPair(all.substr(at, 2));
    } else {
        // Pairs are taken from the end, so "12345678" writes 78 56 34 12. The test for 2 keeps end
        // - 2 from wrapping.
        for (std::size_t end = all.size(); end >= 2; end -= 2)
            appendPair(all.substr(end - 2, 2));
    }
}
