#pragma once
// The field tree of a facial-structure resource (type 0xCCCEF852): its version, its keys,
// its keyed locations, its master index lists and its data word, each a group of rows in the
// property grid. Values show as "0x%04X" (WORD) and "0x%08X" (DWORD).

#include <cstdint>
#include <span>

namespace platform {
class SuperGrid;
}

namespace facial {
inline constexpr std::uint32_t kFacialStructureType = 0xCCCEF852;
} // namespace facial

// Fills the grid from the bytes, posting the progress of the reading to the main frame. Counts
// that run past the end of the bytes end the tree where the bytes end: nothing is read past
// them; a key or location whose fields are not all there is left out, and an index list cut
// short keeps the entries that were read.
void FillFacialStructureGrid(std::span<const std::uint8_t> data, platform::SuperGrid& grid);
