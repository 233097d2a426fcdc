/*
 * Holds the label texts that operands are described with, and the choice of table for a data
 * owner. The rows come from .inc files expanded inside fixed-size arrays; each LabelTable joins
 * such an array to the title that a range error prints. LabelTableOfOwner then maps an owner to
 * its table.
 */
#include "bhavtext/OperandTables.h"

namespace bhavtext {
namespace {

// A row's position is the value it names, so inserting one shifts all that follow. The size must
// match the .inc: too many rows do not compile, while too few leave empty labels at the end that
// still pass the range check.
constexpr std::array<std::string_view, 113> kObjectData{{
#include "bhavtext/ObjectDataNames.inc"
}};
constexpr std::array<std::string_view, 58> kGlobalData{{
#include "bhavtext/GlobalDataNames.inc"
}};
constexpr std::array<std::string_view, 16> kMotives{{
#include "bhavtext/MotiveNames.inc"
}};
constexpr std::array<std::string_view, 204> kPersonData{{
#include "bhavtext/PersonDataNames.inc"
}};
constexpr std::array<std::string_view, 108> kObjectDefinition{{
#include "bhavtext/ObjectDefinitionNames.inc"
}};
constexpr std::array<std::string_view, 8> kRoomValues{{
#include "bhavtext/RoomValueNames.inc"
}};
constexpr std::array<std::string_view, 11> kNeighborData{{
#include "bhavtext/NeighborDataNames.inc"
}};
constexpr std::array<std::string_view, 23> kJobData{{
#include "bhavtext/JobDataNames.inc"
}};
constexpr std::array<std::string_view, 4> kNeighborhoodData{{
#include "bhavtext/NeighborhoodDataNames.inc"
}};
constexpr std::array<std::string_view, 55> kEntryPoints{{
#include "bhavtext/EntryPointNames.inc"
}};
constexpr std::array<std::string_view, 10> kTemporaryTokens{{
#include "bhavtext/TemporaryTokenNames.inc"
}};

} // namespace

// One row for each owner from 0 to 0x33.
const std::array<std::string_view, 52> DataOwnerNames{{
#include "bhavtext/DataOwnerNames.inc"
}};

// A bare array with no title, so LabelOrRangeError cannot serve it; an index must be kept below 28
// by its reader.
const std::array<std::string_view, 28> FunctionTableNames{{
#include "bhavtext/FunctionTableNames.inc"
}};

const LabelTable ObjectDataNames{"Own data", kObjectData};
const LabelTable GlobalDataNames{"Global", kGlobalData};
const LabelTable MotiveNames{"Motives", kMotives};
const LabelTable PersonDataNames{"Person data", kPersonData};
const LabelTable ObjectDefinitionNames{"Object definition", kObjectDefinition};
const LabelTable RoomValueNames{"Room values", kRoomValues};
const LabelTable NeighborDataNames{"Neighbor data", kNeighborData};
const LabelTable JobDataNames{"Job data", kJobData};
const LabelTable NeighborhoodDataNames{"Neighborhood data", kNeighborhoodData};
const LabelTable EntryPointNames{"Entry Points", kEntryPoints};
const LabelTable TemporaryTokenNames{"Temporary Token", kTemporaryTokens};

// Null means the owner needs its own case in DescribeDataOperand, not that it has no names. Owners
// 0x03, 0x04 and 0x06 do use tables, but returning them here would bypass the special value 0x0B
// and the "Global(...)" form.
const LabelTable* LabelTableOfOwner(std::uint8_t owner)
{
    switch (owner) {
    case 0x0C: case 0x0E: case 0x0F: case 0x1C: case 0x1D: return &MotiveNames;
    case 0x12: case 0x13: case 0x20: return &PersonDataNames;
    case 0x15: case 0x26: case 0x33: return &ObjectDefinitionNames;
    case 0x17: return &RoomValueNames;
    case 0x18: return &NeighborDataNames;
    case 0x21: return &JobDataNames;
    case 0x22: return &NeighborhoodDataNames;
    case 0x23: return &EntryPointNames;
    case 0x27: case 0x28: return &TemporaryTokenNames;
    default: return nullptr;
    }
}

} // namespace bhavtext
