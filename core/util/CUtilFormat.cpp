/*
 * Expands printf-style formats over typed arguments. FormatTextV copies plain text and gives each
 * other "%" to ParseSpec, whose Spec then goes with the next argument to AppendConversion; common
 * integer forms are written directly, other integers and reals through snprintf, text by hand. One
 * ArgCursor serves the whole format, so widths and precisions given as "*" take their arguments
 * before the value does. An argument knows its own kind and is converted to what the format asks
 * for, so a number under "%s" prints its digits and a text under "%d" prints 0.
 */
#include "core/util/CUtilFormat.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>
#include <optional>

namespace CUtil {

// Text counts as 0 and a real loses its fraction (-2.7 gives -2). A large unsigned value keeps its
// bits and turns negative, which AsUnsigned undoes.
std::int64_t FormatArg::AsSigned() const noexcept
{
    switch (m_kind) {
    case Kind::Signed: return m_signed;
    case Kind::Unsigned: return static_cast<std::int64_t>(m_unsigned);
    case Kind::Real: return static_cast<std::int64_t>(m_real);
    case Kind::Text: break;
    }
    return 0;
}

std::uint64_t FormatArg::AsUnsigned() const noexcept
{
    return static_cast<std::uint64_t>(AsSigned());
}

double FormatArg::AsReal() const noexcept
{
    switch (m_kind) {
    case Kind::Signed: return static_cast<double>(m_signed);
    case Kind::Unsigned: return static_cast<double>(m_unsigned);
    case Kind::Real: return m_real;
    case Kind::Text: break;
    }
    return 0.0;
}

std::string FormatArg::AsText() const
{
    switch (m_kind) {
    case Kind::Signed: return std::to_string(m_signed);
    case Kind::Unsigned: return std::to_string(m_unsigned);
    case Kind::Real: return std::to_string(m_real);
    case Kind::Text: break;
    }
    return std::string(m_text);
}

namespace {

// An absent precision differs from 0: "%s" prints the whole text, "%.0s" none of it. The size
// starts at 32 bits, as for a plain "%d".
struct Spec {
    std::string flags;
    std::optional<int> width;
    std::optional<int> precision;
    int integerBits = 32;
    char conversion = 0;
};

// Hands out the arguments in order; a missing one is reported as absent.
class ArgCursor {
public:
    explicit ArgCursor(std::span<const FormatArg> args) : m_args(args) {}
    // Null once the arguments run out, so callers must test it.
    const FormatArg* Next() { return m_next < m_args.size() ? &m_args[m_next++] : nullptr; }

private:
    std::span<const FormatArg> m_args;
    std::size_t m_next = 0;
};

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

int ReadNumber(std::string_view format, std::size_t& pos)
{
    long long value = 0;
    while (pos < format.size() && IsDigit(format[pos])) {
        // Capped at 1048576 after each digit, so a long run of digits cannot overflow. No digits
        // give 0, as in "%.f".
        value = std::min<long long>(value * 10 + (format[pos] - '0'), 1 << 20);
        ++pos;
    }
    return static_cast<int>(value);
}

int ReadStarOrNumber(std::string_view format, std::size_t& pos, ArgCursor& args)
{
    if (pos < format.size() && format[pos] == '*') {
        ++pos;
        const FormatArg* arg = args.Next();
        return arg ? static_cast<int>(arg->AsSigned()) : 0;
    }
    return ReadNumber(format, pos);
}

// Parses one conversion after its '%'; returns false when the text there is no conversion.
bool ParseSpec(std::string_view format, std::size_t& pos, ArgCursor& args, Spec& spec)
{
    while (pos < format.size() && std::string_view("-+ #0").find(format[pos]) != std::string_view::npos)
        spec.flags += format[pos++];
    if (pos < format.size() && (format[pos] == '*' || IsDigit(format[pos]))) {
        int width = ReadStarOrNumber(format, pos, args);
        if (width < 0) { // a negative width from '*' means left-justified
            spec.flags += '-';
            width = -width;
        }
        spec.width = width;
    }
    if (pos < format.size() && format[pos] == '.') {
        ++pos;
        const int precision = ReadStarOrNumber(format, pos, args);
        // A negative precision from '*' counts as none given.
        if (precision >= 0)
            spec.precision = precision;
    }
    auto startsWith = [&](std::string_view s) { return format.substr(pos, s.size()) == s; };
    // Longer prefixes come first: with "h" tested before "hh", "%hhd" would leave an 'h' as the
    // conversion. "l" means 32 bits here even where long has 64.
    if (startsWith("hh")) { spec.integerBits = 8; pos += 2; }
    else if (startsWith("h")) { spec.integerBits = 16; pos += 1; }
    else if (startsWith("ll")) { spec.integerBits = 64; pos += 2; }
    else if (startsWith("l")) { spec.integerBits = 32; pos += 1; }
    else if (startsWith("I64")) { spec.integerBits = 64; pos += 3; }
    else if (startsWith("I32")) { spec.integerBits = 32; pos += 3; }
    else if (startsWith("j") || startsWith("z") || startsWith("t")) { spec.integerBits = 64; pos += 1; }
    else if (startsWith("L")) { pos += 1; }
    if (pos >= format.size())
        return false;
    // Consumed even when unknown, so FormatTextV copies it out with the rest and moves on: "%q"
    // stays "%q". Only letters in the list below reach a conversion; "%n" and "%p" are kept as
    // text.
    spec.conversion = format[pos++];
    return std::string_view("diuxXocsfFeEgGaA").find(spec.conversion) != std::string_view::npos;
}

// Cuts to the size and extends the sign: 0xFFFF at 16 bits gives -1, at 32 bits 65535.
std::int64_t TruncateSigned(std::uint64_t value, int bits)
{
    switch (bits) {
    case 8: return static_cast<std::int8_t>(value);
    case 16: return static_cast<std::int16_t>(value);
    case 32: return static_cast<std::int32_t>(value);
    default: return static_cast<std::int64_t>(value);
    }
}

std::uint64_t TruncateUnsigned(std::uint64_t value, int bits)
{
    // Shifting a 64-bit value by 64 is undefined, so that size skips the mask.
    return bits >= 64 ? value : value & ((std::uint64_t{1} << bits) - 1);
}

template <typename T>
void AppendPrintf(std::string& out, const std::string& printfFormat, T value)
{
    // The first call only measures. The format must fit T, so callers pass "ll" with 64-bit
    // integers and a plain letter with double.
    const int needed = std::snprintf(nullptr, 0, printfFormat.c_str(), value);
    if (needed <= 0)
        return;
    const std::size_t start = out.size();
    // One byte more for the terminator snprintf writes, cut off again below.
    out.resize(start + static_cast<std::size_t>(needed) + 1);
    std::snprintf(out.data() + start, static_cast<std::size_t>(needed) + 1, printfFormat.c_str(), value);
    out.resize(start + static_cast<std::size_t>(needed));
}

std::string PrintfPrefix(const Spec& spec)
{
    // Appended piece by piece: GCC 12 takes a literal joined with a string by operator+ for a
    // copy of unbounded size, and warns falsely when it optimises.
    std::string f(1, '%');
    // Widths from '*' are already resolved, so snprintf gets digits and takes no further argument.
    f += spec.flags;
    if (spec.width)
        f += std::to_string(*spec.width);
    if (spec.precision) {
        f += '.';
        f += std::to_string(*spec.precision);
    }
    return f;
}

void AppendPadded(std::string& out, std::string_view text, const Spec& spec)
{
    // Width counts bytes, so a UTF-8 letter of two bytes uses two places. The padding is blanks
    // even with the '0' flag.
    const std::size_t width = spec.width ? static_cast<std::size_t>(*spec.width) : 0;
    const std::size_t pad = width > text.size() ? width - text.size() : 0;
    const bool left = spec.flags.find('-') != std::string::npos;
    if (!left)
        out.append(pad, ' ');
    out.append(text);
    if (left)
        out.append(pad, ' ');
}

// The integer conversions that most texts use ("%d", "%X", "%08X", "%-4u"), written without
// going through the C library: no precision and no flag but '0' or '-'. False for the rest.
bool AppendPlainInteger(std::string& out, const Spec& spec, const FormatArg& arg)
{
    // Every false return must come before out is touched, as AppendConversion then formats the
    // same argument again.
    if (spec.precision || (spec.flags != "" && spec.flags != "0" && spec.flags != "-"))
        return false;
    // The longest result is a 64-bit value in octal, 22 digits.
    char digits[24];
    std::to_chars_result written{};
    bool negative = false;
    switch (spec.conversion) {
    case 'd':
    case 'i': {
        const std::int64_t value = TruncateSigned(arg.AsUnsigned(), spec.integerBits);
        negative = value < 0;
        // The magnitude as unsigned: the most negative value has no positive counterpart.
        const std::uint64_t magnitude = negative ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
        written = std::to_chars(digits, digits + sizeof digits, magnitude);
        break;
    }
    case 'u':
    case 'x':
    case 'X':
    case 'o': {
        const int base = spec.conversion == 'u' ? 10 : spec.conversion == 'o' ? 8 : 16;
        written = std::to_chars(digits, digits + sizeof digits, TruncateUnsigned(arg.AsUnsigned(), spec.integerBits), base);
        if (spec.conversion == 'X')
            for (char* c = digits; c != written.ptr; ++c)
                if (*c >= 'a' && *c <= 'f')
                    *c = static_cast<char>(*c - 'a' + 'A');
        break;
    }
    default:
        return false;
    }
    const std::size_t length = static_cast<std::size_t>(written.ptr - digits) + (negative ? 1 : 0);
    const std::size_t width = spec.width ? static_cast<std::size_t>(*spec.width) : 0;
    const std::size_t pad = width > length ? width - length : 0;
    // Blanks go before the sign, zeros after it: -42 gives "  -42" for "%5d", "-0042" for "%05d"
    // and "-42  " for "%-5d".
    if (spec.flags.empty())
        out.append(pad, ' ');
    if (negative)
        out += '-';
    if (spec.flags == "0")
        out.append(pad, '0');
    out.append(digits, written.ptr);
    if (spec.flags == "-")
        out.append(pad, ' ');
    return true;
}

void AppendConversion(std::string& out, const Spec& spec, const FormatArg& arg)
{
    if (AppendPlainInteger(out, spec, arg))
        return;
    switch (spec.conversion) {
    case 'd':
    case 'i':
        // The value is already cut to its size, so the format's own prefix is replaced by "ll":
        // "%+hd" of 70000 prints "+4464".
        AppendPrintf(out, PrintfPrefix(spec) + "lld",
                     static_cast<long long>(TruncateSigned(arg.AsUnsigned(), spec.integerBits)));
        return;
    case 'u':
    case 'x':
    case 'X':
    case 'o':
        AppendPrintf(out, PrintfPrefix(spec) + "ll" + spec.conversion,
                     static_cast<unsigned long long>(TruncateUnsigned(arg.AsUnsigned(), spec.integerBits)));
        return;
    case 'c': {
        const char c = arg.kind() == FormatArg::Kind::Text
                           ? (arg.AsText().empty() ? '\0' : arg.AsText().front())
                           : static_cast<char>(arg.AsUnsigned());
        // A zero character adds no byte of its own, only the padding.
        AppendPadded(out, c ? std::string_view(&c, 1) : std::string_view(), spec);
        return;
    }
    case 's': {
        // Keeps a number's text alive while the view below points into it; a text argument is
        // viewed without a copy.
        const std::string converted = arg.kind() == FormatArg::Kind::Text ? std::string() : arg.AsText();
        std::string_view text = arg.kind() == FormatArg::Kind::Text ? arg.TextView() : std::string_view(converted);
        if (spec.precision && static_cast<std::size_t>(*spec.precision) < text.size())
            text = text.substr(0, static_cast<std::size_t>(*spec.precision));
        AppendPadded(out, text, spec);
        return;
    }
    default: // the floating-point conversions
        // AsReal turns an integer into the double snprintf expects: "%.2f" of 3 gives "3.00".
        AppendPrintf(out, PrintfPrefix(spec) + spec.conversion, arg.AsReal());
        return;
    }
}

} // namespace

std::string FormatTextV(std::string_view format, std::span<const FormatArg> args)
{
    std::string out;
    out.reserve(format.size() + 16 * args.size());
    ArgCursor cursor(args);
    std::size_t pos = 0;
    while (pos < format.size()) {
        const std::size_t percent = format.find('%', pos);
        if (percent == std::string_view::npos) {
            out.append(format.substr(pos));
            break;
        }
        out.append(format.substr(pos, percent - pos));
        pos = percent + 1;
        // Settled before ParseSpec, so "%%" uses up no argument.
        if (pos < format.size() && format[pos] == '%') {
            out += '%';
            ++pos;
            continue;
        }
        Spec spec;
        if (!ParseSpec(format, pos, cursor, spec)) {
            // Not a conversion this formatter knows: keep the text as it was written.
            out.append(format.substr(percent, pos - percent));
            continue;
        }
        // With too few arguments the conversion prints nothing: "a%db" alone gives "ab". Spare
        // arguments are ignored.
        if (const FormatArg* arg = cursor.Next())
            AppendConversion(out, spec, *arg);
    }
    return out;
}

std::string JoinParagraphs(const std::vector<std::string>& paragraphs)
{
    std::string text;
    // The separator is added only once there is text, so leading empty paragraphs vanish, while a
    // later empty one still adds its separator.
    for (const std::string& paragraph : paragraphs)
        text += (text.empty() ? "" : "\r\n\r\n") + paragraph;
    return text;
}

} // namespace CUtil
