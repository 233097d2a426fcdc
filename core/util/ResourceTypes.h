#pragma once
// Resource type ids (the four letters of the type as a big-endian 32-bit number).

#include <cstdint>

namespace restype {

inline constexpr std::uint32_t BCON = 0x42434F4E;
inline constexpr std::uint32_t BHAV = 0x42484156;
inline constexpr std::uint32_t CATS = 0x43415453;
// The directory of compressed entries: the writers keep it in step with what a package stores.
inline constexpr std::uint32_t CLST = 0xE86B1EEF;
inline constexpr std::uint32_t CTSS = 0x43545353;
inline constexpr std::uint32_t FWAV = 0x46574156;
inline constexpr std::uint32_t GLOB = 0x474C4F42;
inline constexpr std::uint32_t OBJD = 0x4F424A44;
inline constexpr std::uint32_t OBJf = 0x4F424A66;
inline constexpr std::uint32_t STR = 0x53545223; // "STR#"
inline constexpr std::uint32_t TPRP = 0x54505250;
inline constexpr std::uint32_t TRCN = 0x5452434E;
inline constexpr std::uint32_t TTAs = 0x54544173;

} // namespace restype
