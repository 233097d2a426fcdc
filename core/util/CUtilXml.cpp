#include "core/util/CUtilXml.h"

#include <cstdint>
#include <optional>

#include "core/util/CUtilNumber.h"

namespace CUtil {

namespace {

// "&" and ";" with at most nine characters between them ("&#x10FFFF;" with a leading zero).
constexpr std::size_t kLongestEntity = 11;

void AppendUtf8(std::string& text, std::uint32_t code)
{
    if (code < 0x80) {
        text += static_cast<char>(code);
    } else if (code < 0x800) {
        text += static_cast<char>(0xC0 | (code >> 6));
        text += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        text += static_cast<char>(0xE0 | (code >> 12));
        text += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        text += static_cast<char>(0xF0 | (code >> 18));
        text += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        text += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (code & 0x3F));
    }
}

} // namespace

std::string UnescapeXml(std::string_view text)
{
    std::string plain;
    plain.reserve(text.size()); // every entity is longer than its character
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Only as far as the longest entity taken: a search to the end from every "&" makes a
        // long run of them without a ";" quadratic.
        const std::size_t end =
            text[i] == '&' ? text.substr(0, i + kLongestEntity).find(';', i) : std::string_view::npos;
        if (end == std::string_view::npos) {
            plain += text[i];
            continue;
        }
        const std::string_view entity = text.substr(i + 1, end - i - 1);
        std::optional<std::uint32_t> code;
        if (entity == "amp")
            code = '&';
        else if (entity == "lt")
            code = '<';
        else if (entity == "gt")
            code = '>';
        else if (entity == "quot")
            code = '"';
        else if (entity == "apos")
            code = '\'';
        else if (entity.size() > 1 && entity[0] == '#') {
            const bool hex = entity[1] == 'x' || entity[1] == 'X';
            const auto value = ReadDigitsUInt32(entity.substr(hex ? 2 : 1), hex ? 16 : 10);
            if (value && *value > 0 && *value <= 0x10FFFF)
                code = *value;
        }
        if (!code) {
            plain += text[i];
            continue;
        }
        AppendUtf8(plain, *code);
        i = end;
    }
    return plain;
}

} // namespace CUtil
