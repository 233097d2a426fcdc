#pragma once
// Little-endian values in bytes: the one overflow-safe bounds check, reads that give none when
// the bytes are not all there, and the plain loads and stores that a caller uses once a
// single check covers a whole record or loop.

#include <bit>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <type_traits>

namespace le {

// Whether count bytes lie at offset of a block of size bytes, without overflow.
constexpr bool Fits(std::uint64_t size, std::uint64_t offset, std::uint64_t count) noexcept
{
    return offset <= size && count <= size - offset;
}

template <typename T>
constexpr T FromLittleEndian(T value) noexcept
{
    if constexpr (std::endian::native == std::endian::little || sizeof(T) == 1)
        return value;
    else if constexpr (sizeof(T) == 2)
        return __builtin_bswap16(value);
    else if constexpr (sizeof(T) == 4)
        return __builtin_bswap32(value);
    else
        return __builtin_bswap64(value);
}

template <typename T>
T Load(const std::uint8_t* at) noexcept
{
    static_assert(std::is_unsigned_v<T>);
    T value;
    std::memcpy(&value, at, sizeof value);
    return FromLittleEndian(value);
}

template <typename T>
void Store(std::uint8_t* at, T value) noexcept
{
    static_assert(std::is_unsigned_v<T>);
    value = FromLittleEndian(value);
    std::memcpy(at, &value, sizeof value);
}

inline std::uint16_t Load16(const std::uint8_t* at) noexcept { return Load<std::uint16_t>(at); }
inline std::uint32_t Load32(const std::uint8_t* at) noexcept { return Load<std::uint32_t>(at); }
inline void Store16(std::uint8_t* at, std::uint16_t value) noexcept { Store(at, value); }
inline void Store32(std::uint8_t* at, std::uint32_t value) noexcept { Store(at, value); }

// The value at offset; none when its bytes are not all there.
template <typename T>
std::optional<T> Read(std::span<const std::uint8_t> bytes, std::uint64_t offset) noexcept
{
    if (!Fits(bytes.size(), offset, sizeof(T)))
        return std::nullopt;
    return Load<T>(bytes.data() + offset);
}

// Writes the value at offset; false, with nothing written, when its bytes are not all there.
template <typename T>
bool Write(std::span<std::uint8_t> bytes, std::uint64_t offset, T value) noexcept
{
    if (!Fits(bytes.size(), offset, sizeof(T)))
        return false;
    Store(bytes.data() + offset, value);
    return true;
}

} // namespace le
