#pragma once
// Handle-registry ids of the built-in modules. The tabbed frames keep their menus under
// their own resource ids (101 "Editor", 104 "Tool").

#include <cstdint>

namespace platform {

inline constexpr std::uint32_t MODID_EXE = 1;
inline constexpr std::uint32_t MODID_LANGUAGE = 2;
inline constexpr std::uint32_t MODID_DBPF = 3;
inline constexpr std::uint32_t MODID_MD5 = 4;
inline constexpr std::uint32_t MODID_ZIP = 10000;

inline constexpr std::uint32_t MENUID_EDITOR_FRAME = 101;
inline constexpr std::uint32_t MENUID_TOOL_FRAME = 104;

static_assert(MODID_EXE == 1 && MODID_LANGUAGE == 2 && MODID_DBPF == 3 && MODID_MD5 == 4 && MODID_ZIP == 10000);

} // namespace platform
