#pragma once
// The short names of 19 resource types with their type ids. Nothing in the program reads it:
// type names shown to the user come from the name dictionaries' resource type table.

#include <array>
#include <cstdint>
#include <string_view>

namespace tables {

struct tagTypeNameRec {
    std::string_view name; // three or four characters
    std::uint32_t typeId;
};

// Not in alphabetical order: "TRCN" comes before "TPRP".
extern const std::array<tagTypeNameRec, 19> TypeNameTable;

} // namespace tables
