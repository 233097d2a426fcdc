#pragma once
// Little-endian fields inside a decoder's pieces and records, and the texts stored in them.
// A field the bytes do not hold reads as none and is not written.

#include <algorithm>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/util/LittleEndian.h"

namespace nodefields {

template <typename T>
std::optional<T> Read(std::span<const std::uint8_t> bytes, std::uint64_t offset)
{
    return le::Read<T>(bytes, offset);
}

template <typename T>
bool Write(std::span<std::uint8_t> bytes, std::size_t offset, T value)
{
    return le::Write<T>(bytes, offset, value);
}

template <typename T>
void Append(std::vector<std::uint8_t>& bytes, T value)
{
    for (std::size_t i = 0; i < sizeof(T); ++i)
        bytes.push_back(static_cast<std::uint8_t>(static_cast<std::uint64_t>(value) >> (8 * i)));
}

inline std::string_view AsText(std::span<const std::uint8_t> bytes)
{
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// The bytes up to their first zero, or all of them when there is none.
inline std::string_view TextUpToZero(std::span<const std::uint8_t> bytes)
{
    const std::string_view text = AsText(bytes);
    return text.substr(0, text.find('\0'));
}

// The bytes from their first zero on, none when there is no zero: what a text read up to its
// first zero leaves unread, and a new text is written in front of.
inline std::string_view FromFirstZero(std::span<const std::uint8_t> bytes)
{
    const std::string_view text = AsText(bytes);
    const std::size_t zero = text.find('\0');
    return zero == std::string_view::npos ? std::string_view() : text.substr(zero);
}

inline void AppendText(std::vector<std::uint8_t>& bytes, std::string_view text)
{
    bytes.insert(bytes.end(), text.begin(), text.end());
}

// A length byte and the text (at most 255 bytes, which the caller has cut).
inline std::vector<std::uint8_t> LengthPrefixed(std::string_view text)
{
    std::vector<std::uint8_t> bytes(text.size() + 1);
    bytes[0] = static_cast<std::uint8_t>(text.size());
    std::copy(text.begin(), text.end(), bytes.begin() + 1);
    return bytes;
}

} // namespace nodefields
