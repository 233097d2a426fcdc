/*
 * Holds the label rows of the primitives' texts, and two lookups for strings that the game data
 * can override. Each row array stays private to this file and is published through a LabelTable,
 * which pairs a span over the array with a title. The describing code reads rows by code or flag
 * number, so the order of the rows is part of their meaning. GlobalRunTreeName and
 * GlobalDialogString ask the game data first and fall back on built-in text.
 */
#include "bhavtext/PrimitiveTables.h"

#include "tables/GlobalStringTables.h"

namespace bhavtext {
namespace {

// The included text supplies the initializers of the array. The size is written out, so a surplus
// row fails to compile, but a shortfall compiles and leaves empty labels at the end. Change the
// count together with the rows.
constexpr std::array<std::string_view, 80> kGenericSimsCallNames{{
#include "bhavtext/GenericSimsCallNames.inc"
}};
// Expression compares its operator byte with 0x16, which is this count of 22, before it reads a
// row. A change in the number of rows needs the same change there.
constexpr std::array<std::string_view, 22> kExpressionOperatorNames{{
#include "bhavtext/ExpressionOperatorNames.inc"
}};
// A flag operation in Expression names flag f by row f - 1, so these 8 rows serve flags 1 to 8,
// and flag 9 asks for row 8, past the end.
constexpr std::array<std::string_view, 8> kWallAdjacencyFlagNames{{
#include "bhavtext/WallAdjacencyFlagNames.inc"
}};
constexpr std::array<std::string_view, 16> kFlags1Names{{
#include "bhavtext/Flags1Names.inc"
}};
constexpr std::array<std::string_view, 14> kWallPlacementFlagNames{{
#include "bhavtext/WallPlacementFlagNames.inc"
}};
constexpr std::array<std::string_view, 6> kHiddenFlagNames{{
#include "bhavtext/HiddenFlagNames.inc"
}};
constexpr std::array<std::string_view, 16> kFlags2Names{{
#include "bhavtext/Flags2Names.inc"
}};
constexpr std::array<std::string_view, 16> kPlacementFlagNames{{
#include "bhavtext/PlacementFlagNames.inc"
}};
constexpr std::array<std::string_view, 8> kMovementFlagNames{{
#include "bhavtext/MovementFlagNames.inc"
}};
constexpr std::array<std::string_view, 4> kExclusivePlacementFlagNames{{
#include "bhavtext/ExclusivePlacementFlagNames.inc"
}};
constexpr std::array<std::string_view, 8> kWallCutoutFlagNames{{
#include "bhavtext/WallCutoutFlagNames.inc"
}};
constexpr std::array<std::string_view, 8> kCensorshipFlagNames{{
#include "bhavtext/CensorshipFlagNames.inc"
}};
constexpr std::array<std::string_view, 7> kGhostFlagNames{{
#include "bhavtext/GhostFlagNames.inc"
}};
constexpr std::array<std::string_view, 16> kBodyFlagNames{{
#include "bhavtext/BodyFlagNames.inc"
}};
constexpr std::array<std::string_view, 4> kSelectionFlagNames{{
#include "bhavtext/SelectionFlagNames.inc"
}};
constexpr std::array<std::string_view, 2> kPersonFlagNames{{
#include "bhavtext/PersonFlagNames.inc"
}};
constexpr std::array<std::string_view, 8> kRoomSortFlagNames{{
#include "bhavtext/RoomSortFlagNames.inc"
}};
constexpr std::array<std::string_view, 11> kFunctionSortFlagNames{{
#include "bhavtext/FunctionSortFlagNames.inc"
}};
// PushInteraction uses a whole byte as the row number, so values from 4 up have no label.
constexpr std::array<std::string_view, 4> kPushPriorityNames{{
#include "bhavtext/PushPriorityNames.inc"
}};
// FindLocationFor writes no name for mode 0, but row 0 must stay so that modes 1 to 8 keep their
// row numbers.
constexpr std::array<std::string_view, 9> kFindLocationModeNames{{
#include "bhavtext/FindLocationModeNames.inc"
}};
constexpr std::array<std::string_view, 27> kTurnBodyModeNames{{
#include "bhavtext/TurnBodyModeNames.inc"
}};
constexpr std::array<std::string_view, 10> kExpenseTypeNames{{
#include "bhavtext/ExpenseTypeNames.inc"
}};
// The row number is the variable number that Relationship shows, so variable 8 is the last one
// with a label.
constexpr std::array<std::string_view, 9> kRelationLabelNames{{
#include "bhavtext/RelationLabelNames.inc"
}};

constexpr std::array<std::string_view, 10> kRelativeLocationNames{{
#include "bhavtext/RelativeLocationNames.inc"
}};
constexpr std::array<std::string_view, 10> kRelativeDirectionNames{{
#include "bhavtext/RelativeDirectionNames.inc"
}};
constexpr std::array<std::string_view, 4> kGosubActionNames{{
#include "bhavtext/GosubActionNames.inc"
}};
constexpr std::array<std::string_view, 52> kNextObjectNames{{
#include "bhavtext/NextObjectNames.inc"
}};
constexpr std::array<std::string_view, 3> kShortOwnerNames{{
#include "bhavtext/ShortOwnerNames.inc"
}};
constexpr std::array<std::string_view, 3> kMotiveTypeNames{{
#include "bhavtext/MotiveTypeNames.inc"
}};
constexpr std::array<std::string_view, 67> kDialogPrimitiveNames{{
#include "bhavtext/DialogPrimitiveNames.inc"
}};
constexpr std::array<std::string_view, 8> kDialogIconTypeNames{{
#include "bhavtext/DialogIconTypeNames.inc"
}};
constexpr std::array<std::string_view, 11> kObjectPlaceNames{{
#include "bhavtext/ObjectPlaceNames.inc"
}};
constexpr std::array<std::string_view, 5> kSnapModeNames{{
#include "bhavtext/SnapModeNames.inc"
}};
constexpr std::array<std::string_view, 11> kActionStringNames{{
#include "bhavtext/ActionStringNames.inc"
}};

constexpr std::array<std::string_view, 14> kPersonOutfitNames{{
#include "bhavtext/PersonOutfitNames.inc"
}};

} // namespace

// The extern declarations in the header give these const objects external linkage; without them a
// const at namespace scope would be local to this file. The spans do not own their rows, and stay
// valid because the arrays have static storage.
const LabelTable GenericSimsCallNames{"Generic Sims Call", kGenericSimsCallNames};
const LabelTable ExpressionOperatorNames{"Operator", kExpressionOperatorNames};
const LabelTable WallAdjacencyFlagNames{"Wall adj. flags", kWallAdjacencyFlagNames};
const LabelTable Flags1Names{"Flags 1", kFlags1Names};
const LabelTable WallPlacementFlagNames{"Wall placement flags", kWallPlacementFlagNames};
const LabelTable HiddenFlagNames{"Hidden Flags", kHiddenFlagNames};
const LabelTable Flags2Names{"Flags 2", kFlags2Names};
const LabelTable PlacementFlagNames{"Placement flags", kPlacementFlagNames};
const LabelTable MovementFlagNames{"Movement flags", kMovementFlagNames};
const LabelTable ExclusivePlacementFlagNames{"Exclusive placement flags", kExclusivePlacementFlagNames};
const LabelTable WallCutoutFlagNames{"Wall cutout flags", kWallCutoutFlagNames};
const LabelTable CensorshipFlagNames{"Censorship flags", kCensorshipFlagNames};
const LabelTable GhostFlagNames{"Ghost flags", kGhostFlagNames};
const LabelTable BodyFlagNames{"Body flags", kBodyFlagNames};
const LabelTable SelectionFlagNames{"Selection flags", kSelectionFlagNames};
const LabelTable PersonFlagNames{"Person flags", kPersonFlagNames};
const LabelTable RoomSortFlagNames{"Room sort flags", kRoomSortFlagNames};
const LabelTable FunctionSortFlagNames{"Function sort flags", kFunctionSortFlagNames};
const LabelTable PushPriorityNames{"Priorities", kPushPriorityNames};
const LabelTable FindLocationModeNames{"Find GLB", kFindLocationModeNames};
const LabelTable TurnBodyModeNames{"Turn body", kTurnBodyModeNames};
const LabelTable ExpenseTypeNames{"Expenses", kExpenseTypeNames};
const LabelTable RelationLabelNames{"Relation Labels", kRelationLabelNames};

const LabelTable RelativeLocationNames{"Relative locations", kRelativeLocationNames};
const LabelTable RelativeDirectionNames{"Relative directions", kRelativeDirectionNames};
const LabelTable GosubActionNames{"Gosub Found Action", kGosubActionNames};
const LabelTable NextObjectNames{"Next object", kNextObjectNames};
const LabelTable ShortOwnerNames{"Short owner", kShortOwnerNames};
const LabelTable MotiveTypeNames{"Motive type", kMotiveTypeNames};
const LabelTable DialogPrimitiveNames{"Dialog primitives", kDialogPrimitiveNames};
const LabelTable DialogIconTypeNames{"Icon types", kDialogIconTypeNames};
const LabelTable ObjectPlaceNames{"Object place", kObjectPlaceNames};
const LabelTable SnapModeNames{"Snap mode", kSnapModeNames};
const LabelTable ActionStringNames{"Action string", kActionStringNames};
const LabelTable PersonOutfitNames{"Person outfits", kPersonOutfitNames};

std::string GlobalRunTreeName(std::uint32_t index)
{
    // A row found here ends the search, so the built-in names below cannot override it.
    if (auto name = tables::FindGlobalRunTreeName(index))
        return *name;
    // Without a data row, index 2 gives "Carry Bag - Start" and index 3 gives an empty string,
    // which callers must be ready to receive.
    switch (index) {
    case 0: return "leave neighbor";
    case 1: return "CT - Update Dirty State";
    case 2: return "Carry Bag - Start";
    case 255: return "255 is the current limit, don't use this one until Run Tree By Name is updated";
    default: return {};
    }
}

std::string GlobalDialogString(std::uint32_t row)
{
    // The argument is the row and not the string number, so a caller that holds string 5 passes 4.
    if (auto text = tables::FindGlobalDialogString(row))
        return *text;
    // Row 0 is the one row with built-in text. The empty std::string makes the whole conditional a
    // std::string, so the literal is returned as an owned copy.
    return row == 0 ? "Can't you see that I'm in a bad mood? I don't feel like it." : std::string();
}

} // namespace bhavtext
