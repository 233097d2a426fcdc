/*
 * Hashes names into group ids, finds the name stored in a block, writes names into fixed-size
 * fields and cuts, counts or checks UTF-8 text. GroupIdFromBlockName picks a byte range, by the
 * stored length or through the printable-run helpers, and hands it to GroupIdFromName.
 * WriteResourceFileName cuts with CutUtf8, so a shortened name does not end inside a character. No
 * state is kept between calls.
 */
#include "core/util/CUtilName.h"

#include <QStringDecoder>

#include <algorithm>
#include <cstring>

#include "core/util/ResourceTypes.h"

namespace CUtil {

std::uint32_t GroupIdFromName(std::string_view name)
{
    std::uint32_t crc = 0xB704CEu;
    for (const char ch : name) {
        auto byte = static_cast<std::uint8_t>(ch);
        if (byte >= 'A' && byte <= 'Z')
            byte = static_cast<std::uint8_t>(byte - 'A' + 'a');
        // The byte enters at bits 16 to 23, the top of the 24-bit register, so the shifts below
        // push it out high bit first.
        crc ^= static_cast<std::uint32_t>(byte) << 16;
        for (int bit = 0; bit < 8; ++bit) {
            crc <<= 1;
            // The polynomial has bit 24 set too, so the xor clears the bit just shifted out and
            // crc stays within 24 bits.
            if (crc & 0x1000000u)
                crc ^= 0x1864CFBu;
        }
    }
    return (crc & 0xFFFFFFu) + 0x7F000000u;
}

bool IsPrintable(std::uint8_t byte)
{
    return byte >= 33 && byte <= 126;
}

std::size_t FindPrintable(std::size_t start, std::span<const std::uint8_t> data)
{
    for (std::size_t pos = start; pos < data.size(); ++pos)
        if (IsPrintable(data[pos]))
            return pos;
    return 0;
}

std::size_t GetPrintableRunLength(std::size_t start, std::span<const std::uint8_t> data)
{
    std::size_t pos = start;
    while (pos < data.size() && IsPrintable(data[pos]))
        ++pos;
    return pos > start ? pos - start : 0;
}

std::optional<BlockName> GroupIdFromBlockName(std::span<const std::uint8_t> data)
{
    constexpr std::size_t kLengthOffset = 64;
    if (data.size() <= kLengthOffset)
        return std::nullopt;
    const std::size_t stored = data[kLengthOffset];
    BlockName name;
    // In a 70-byte block a length of 5 just fits and 6 does not. The fallback search starts at the
    // length byte itself, so a printable one becomes the name's first character.
    if (kLengthOffset + 1 + stored > data.size() || IsPrintable(static_cast<std::uint8_t>(stored))) {
        name.start = FindPrintable(kLengthOffset, data);
        name.length = GetPrintableRunLength(name.start, data);
    } else {
        name.start = kLengthOffset + 1;
        name.length = stored;
    }
    const auto bytes = data.subspan(name.start, name.length);
    name.groupId = GroupIdFromName(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    return name;
}

bool HasResourceFileName(std::uint32_t type)
{
    using namespace restype;
    switch (type) {
    case BCON: case BHAV: case CATS: case CTSS: case FWAV: case GLOB:
    case OBJD: case OBJf: case STR: case TPRP: case TRCN: case TTAs:
        return true;
    default:
        return false;
    }
}

bool WriteResourceFileName(std::string_view name, std::span<std::uint8_t> data, std::size_t fieldSize)
{
    if (data.empty() || fieldSize == 0)
        return false;
    const auto field = data.first(std::min(fieldSize, data.size()));
    // The field's bytes past the stored name's zero are no part of the name, and a modder may
    // keep something there: they stay as they are wherever the new name and its zero leave them.
    const std::size_t storedEnd = std::find(field.begin(), field.end(), std::uint8_t{0}) - field.begin();
    // The check above rules out an empty field, so the subtraction cannot wrap.
    const std::string_view cut = CutUtf8(name, field.size() - 1);
    std::memcpy(field.data(), cut.data(), cut.size());
    // With "abcdef" stored and "xy" written, bytes 2 to 6 become zero and byte 7 onward is kept.
    const std::size_t zerosEnd = std::min(std::max(storedEnd, cut.size()) + 1, field.size());
    std::fill(field.begin() + static_cast<std::ptrdiff_t>(cut.size()), field.begin() + static_cast<std::ptrdiff_t>(zerosEnd),
              std::uint8_t{0});
    return true;
}

namespace {
bool IsContinuationByte(char c)
{
    return (static_cast<std::uint8_t>(c) & 0xC0u) == 0x80u;
}
} // namespace

std::string_view CutUtf8(std::string_view text, std::size_t maxBytes)
{
    if (text.size() <= maxBytes)
        return text;
    std::size_t end = maxBytes;
    // text[end] is the first byte dropped; while it continues a character, the cut moves back to
    // that character's lead byte.
    while (end > 0 && IsContinuationByte(text[end]))
        --end;
    return text.substr(0, end);
}

std::size_t CountCharacters(std::string_view text)
{
    return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) { return !IsContinuationByte(c); }));
}

bool IsUtf8(std::string_view text)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The conversion runs only when the result becomes a QString, so hasError depends on this
    // variable although its text is not used.
    const QString decoded = decoder(QByteArrayView(text.data(), static_cast<qsizetype>(text.size())));
    return !decoder.hasError();
}

} // namespace CUtil
