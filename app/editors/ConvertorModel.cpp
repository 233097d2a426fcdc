/*
 * Holds the arithmetic behind the number converter and the four-operation calculator, free of any
 * widget. Each converter handler starts from the text that changed, reads it as a number or as
 * bytes, and rewrites the texts that depend on it in the same struct. The calculator is a small
 * state machine: Press collects digits in m_entry, an operator or "=" folds them into m_value
 * through Apply, and SetValue renders the display. A pending key of Key::Equals means that no
 * operation is waiting.
 */
#include "app/editors/ConvertorModel.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

#include "core/util/CUtilConst.h"
#include "core/util/CUtilName.h"
#include "core/util/CUtilNumber.h"

// A one-character text is assigned as a character, not as a literal: GCC 12 takes a literal's
// assignment to a string for a copy of unbounded size and warns falsely when it optimises.

namespace app {
namespace {

template <typename T>
std::string Digits(T value, int base, bool upper = true)
{
    // The longest text of a 64-bit value is 64 binary digits and a sign, so 72 characters suffice
    // and the error code of to_chars is not read.
    char buffer[72];
    const auto result = std::to_chars(std::begin(buffer), std::end(buffer), value, base);
    // to_chars writes no terminating zero, so the end of the text comes from result.ptr.
    std::string text(buffer, result.ptr);
    if (upper)
        for (char& c : text)
            if (c >= 'a' && c <= 'f')
                c = static_cast<char>(c - 'a' + 'A');
    return text;
}

// The text cut into pairs (the last of an odd length is one character), each read as a number
// in base and appended as the character of its low eight bits; a pair that gives 0 adds none.
std::string PairsToCharacters(const std::string& text, int base)
{
    std::string characters;
    for (std::size_t at = 0; at < text.size(); at += 2) {
        const std::string_view pair = std::string_view(text).substr(at, 2);
        // Any base but 10 is read as hexadecimal. Decimal "6566" gives 65 and 66, so "AB";
        // hexadecimal "4142" gives the same; decimal "656" gives 'A' and then the character 6.
        const auto code = static_cast<std::uint8_t>(base == 10 ? static_cast<std::uint64_t>(ReadSigned64(pair))
                                                               : ReadHex64(pair));
        if (code != 0)
            characters.push_back(static_cast<char>(code));
    }
    return characters;
}

} // namespace

std::int64_t ReadSigned64(std::string_view text)
{
    return CUtil::ReadInt64(text);
}

std::uint64_t ReadHex64(std::string_view text)
{
    const CUtil::NumberReading r = CUtil::ReadNumber(text, 16);
    if (r.overflow64)
        return std::numeric_limits<std::uint64_t>::max();
    // The subtraction is unsigned and wraps, so "-1" becomes 0xFFFFFFFFFFFFFFFF, its two's
    // complement bits.
    return r.negative ? 0 - r.magnitude : r.magnitude;
}

void ConvertorFields::OnSignedChange()
{
    // An emptied field resets the hexadecimal text alone; the other outputs keep what they last
    // held.
    if (signedText.empty()) {
        hexText.assign(1, '0');
        return;
    }
    const std::int64_t value = ReadSigned64(signedText);
    // The cast keeps the bit pattern: -1 shows as FFFFFFFFFFFFFFFF and as 18446744073709551615
    // unsigned.
    const auto bits = static_cast<std::uint64_t>(value);
    hexText = Digits(bits, 16);
    unsignedText = Digits(bits, 10);
    octalText = Digits(bits, 8);
    // The characters come from the digits as typed, two at a time, and not from the value.
    asciiText = PairsToCharacters(signedText, 10);
    binText = CUtil::DecimalToBinaryText(signedText);
}

void ConvertorFields::OnHexChange()
{
    if (hexText.empty()) {
        signedText.assign(1, '0');
        return;
    }
    const std::uint64_t value = ReadHex64(hexText);
    // The same 64 bits reread as signed, so FFFFFFFFFFFFFFFF gives "-1". The binary text is made
    // from this decimal form.
    const std::string asSigned = Digits(static_cast<std::int64_t>(value), 10);
    signedText = asSigned;
    unsignedText = Digits(value, 10);
    octalText = Digits(value, 8);
    asciiText = PairsToCharacters(hexText, 16);
    binText = CUtil::DecimalToBinaryText(asSigned);
}

void ConvertorFields::OnConstChange()
{
    if (constInstance.empty() || constIndex.empty()) {
        constWord.assign(1, '0');
        return;
    }
    const std::string word = Digits(CUtil::PackConstHex(constInstance, constIndex, false), 16);
    // Pads to four digits, "1A2" to "01A2". The size test keeps the unsigned subtraction from
    // wrapping when the word is longer.
    constWord = std::string(word.size() < 4 ? 4 - word.size() : 0, '0') + word;
}

void ConvertorFields::OnWordChange()
{
    if (constWord.empty()) {
        constInstance.assign(1, '0');
        constIndex.assign(1, '0');
        return;
    }
    std::uint32_t instance = 0;
    std::uint32_t index = 0;
    CUtil::UnpackConstWord(static_cast<std::uint16_t>(CUtil::HexToUInt(constWord)), instance, index);
    constInstance = Digits(instance, 16);
    constIndex = Digits(index, 16);
}

void ConvertorFields::OnGroupNameChange()
{
    groupId = groupName.empty() ? "0" : Digits(CUtil::GroupIdFromName(groupName), 16);
}

// Each byte of the name as its unsigned value: a character of 128 or more is two digits.
void ConvertorFields::OnTypeNameChange()
{
    if (typeName.empty()) {
        typeId.assign(1, '0');
        return;
    }
    std::string id;
    for (const char c : typeName)
        id += Digits(static_cast<unsigned>(static_cast<unsigned char>(c)), 16);
    typeId = id;
}

void ConvertorFields::OnTypeIdChange()
{
    if (typeId.empty()) {
        typeName.clear();
        return;
    }
    const std::uint32_t value = CUtil::ReadUInt32(typeId, 16);
    std::string name;
    // Goes from the highest byte to the lowest and skips zero bytes: 474C4F42 gives "GLOB", and
    // 4142 gives "AB".
    for (int shift = 24; shift >= 0; shift -= 8) {
        const auto byte = static_cast<char>((value >> shift) & 0xFF);
        if (byte != 0)
            name.push_back(byte);
    }
    typeName = name;
}

// ---- The calculator ----

double CalculatorEngine::Entry() const
{
    // With nothing typed, the shown value serves as the operand, so 5 + = gives 10.
    return m_entry.empty() ? m_value : static_cast<double>(ReadSigned64(m_entry));
}

void CalculatorEngine::SetValue(double value)
{
    m_value = value;
    m_entry.clear();
    m_error = false;
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, m_format.c_str(), m_value);
    m_display = buffer;
}

void CalculatorEngine::ClearDisplay()
{
    m_display.clear();
}

// The pending operation on its first operand and what was typed since (or the value shown).
void CalculatorEngine::Apply()
{
    const double right = Entry();
    double result = right;
    switch (m_pending) {
    case Key::Add: result = m_left + right; break;
    case Key::Subtract: result = m_left - right; break;
    case Key::Multiply: result = m_left * right; break;
    case Key::Divide:
        if (right == 0) {
            m_error = true;
            result = 0;
        } else {
            result = m_left / right;
        }
        break;
    default: break;
    }
    // SetValue clears m_error, so a division by zero has to be remembered before the call and set
    // again after it. 8 / 0 leaves the value 0 and the display "E".
    const bool error = m_error;
    SetValue(std::isfinite(result) ? result : 0);
    if (error || !std::isfinite(result)) {
        m_error = true;
        m_display.assign(1, 'E');
    }
}

bool CalculatorEngine::Press(Key key, int digit)
{
    // Saved before m_last is overwritten, because the "=" case compares against the key before
    // this one.
    const Key last = m_last;
    m_last = key;
    switch (key) {
    case Key::Digit:
        if (digit < 0 || digit > 9)
            return false;
        // At most 15 digits, which a double holds exactly. A lone "0" is replaced by the next
        // digit, so 0 then 5 is "5".
        if (m_entry.size() < 15 && !(m_entry == "0" && digit == 0))
            m_entry = (m_entry == "0" ? std::string() : m_entry) + static_cast<char>('0' + digit);
        m_display = m_entry.empty() ? "0" : m_entry;
        return false;
    case Key::Add:
    case Key::Subtract:
    case Key::Multiply:
    case Key::Divide:
        // Works strictly left to right: in 2 + 3 * 4 = the "*" first makes 5, and the result is
        // 20. A second operator with nothing typed between only replaces the pending one.
        if (m_pending != Key::Equals && !m_entry.empty())
            Apply();
        else if (!m_entry.empty())
            SetValue(Entry());
        m_left = m_value;
        m_pending = key;
        m_entry.clear();
        return false;
    case Key::Equals:
        if (m_pending != Key::Equals)
            Apply();
        else if (!m_entry.empty())
            SetValue(Entry());
        // With the operation dropped, a further "=" computes nothing and only returns true.
        m_pending = Key::Equals;
        m_entry.clear();
        return last == Key::Equals;
    case Key::Clear:
        m_left = 0;
        m_pending = Key::Equals;
        SetValue(0);
        return false;
    }
    return false;
}

} // namespace app
