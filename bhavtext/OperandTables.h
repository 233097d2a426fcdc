#pragma once
// The describer's vocabulary: the data-owner labels, the label table of each owner that names
// fields, and the function-table names of primitives 0x0E and 0x14. Constant texts, one
// definition each; the operand pickers of the editor list the same tables.

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

namespace bhavtext {

inline constexpr std::uint8_t kLastDataOwner = 0x33;

// The 52 owner labels, by data-owner code 0x00 to 0x33.
extern const std::array<std::string_view, 52> DataOwnerNames;

// A label table and the title its range-error text names.
struct LabelTable {
    std::string_view title;
    std::span<const std::string_view> rows;
};

extern const LabelTable ObjectDataNames;       // 113 rows, "Own data"
extern const LabelTable GlobalDataNames;       // 58, "Global"
extern const LabelTable MotiveNames;           // 16, "Motives"
extern const LabelTable PersonDataNames;       // 204, "Person data"
extern const LabelTable ObjectDefinitionNames; // 108, "Object definition"
extern const LabelTable RoomValueNames;        // 8, "Room values"
extern const LabelTable NeighborDataNames;     // 11, "Neighbor data"
extern const LabelTable JobDataNames;          // 23, "Job data"
extern const LabelTable NeighborhoodDataNames; // 4, "Neighborhood data"
extern const LabelTable EntryPointNames;       // 55, "Entry Points"
extern const LabelTable TemporaryTokenNames;   // 10, "Temporary Token"

// The 28 function-table names of primitives 0x0E and 0x14.
extern const std::array<std::string_view, 28> FunctionTableNames;

// The label table through which an owner names its values; null for an owner without one.
const LabelTable* LabelTableOfOwner(std::uint8_t owner);

} // namespace bhavtext
