#pragma once
// printf-style formatting into a text of any length, and the numbered texts of the string
// table formatted the same way (CUtil::LoadFormat).
//
// Arguments are carried with their type, so a format whose conversions do not match its
// arguments (a translated text, a typo) still gives a text and never reads a wrong value off
// the stack: a missing argument prints nothing, a surplus one is ignored. Integer conversions
// keep the widths the texts were written for: no length modifier and "l" take 32 bits, "h"
// 16, "hh" 8, "ll", "I64", "j", "z" and "t" 64, so "%X" of a 32-bit value prints its 32 bits
// and "%d" of 0xFFFFFFFF prints -1.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace CUtil {

class FormatArg {
public:
    enum class Kind { Signed, Unsigned, Real, Text };

    template <typename T>
        requires(std::is_integral_v<T> && !std::is_same_v<T, bool>)
    FormatArg(T value) noexcept // NOLINT(google-explicit-constructor): arguments convert implicitly
    {
        if constexpr (std::is_signed_v<T>) {
            m_kind = Kind::Signed;
            m_signed = value;
        } else {
            m_kind = Kind::Unsigned;
            m_unsigned = value;
        }
    }
    FormatArg(bool value) noexcept : m_kind(Kind::Signed), m_signed(value ? 1 : 0) {}
    FormatArg(double value) noexcept : m_kind(Kind::Real), m_real(value) {}
    FormatArg(const char* text) noexcept : m_kind(Kind::Text), m_text(text ? text : "") {}
    FormatArg(std::string_view text) noexcept : m_kind(Kind::Text), m_text(text) {}
    FormatArg(const std::string& text) noexcept : m_kind(Kind::Text), m_text(text) {}

    Kind kind() const noexcept { return m_kind; }
    std::int64_t AsSigned() const noexcept;
    std::uint64_t AsUnsigned() const noexcept;
    double AsReal() const noexcept;
    std::string AsText() const;
    // The text of a Text argument, without a copy; empty for the other kinds.
    std::string_view TextView() const noexcept { return m_kind == Kind::Text ? m_text : std::string_view(); }

private:
    Kind m_kind;
    std::int64_t m_signed = 0;
    std::uint64_t m_unsigned = 0;
    double m_real = 0.0;
    std::string_view m_text;
};

// Formats in the printf manner; see the header comment for how arguments are taken.
std::string FormatTextV(std::string_view format, std::span<const FormatArg> args);

template <typename... Args>
std::string FormatText(std::string_view format, const Args&... args)
{
    const FormatArg packed[] = {FormatArg(args)..., FormatArg(0)};
    return FormatTextV(format, std::span<const FormatArg>(packed, sizeof...(Args)));
}

// The string-table text of the id; empty when the table holds no such text.
std::string LoadString(int id);

// The string-table text of the id, formatted with the arguments.
template <typename... Args>
std::string LoadFormat(int id, const Args&... args)
{
    return FormatText(LoadString(id), args...);
}

// The texts as the paragraphs of one message box, a blank line between two.
std::string JoinParagraphs(const std::vector<std::string>& paragraphs);

} // namespace CUtil
