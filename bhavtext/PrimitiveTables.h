#pragma once
// The label tables of the primitives' own texts, each with the title its range-error text
// names: the Generic Sims Call names, the Expression operators and flag names, and the tables
// of the primitives from 0x0D on. Constant texts, one definition each.

#include <cstdint>
#include <string>

#include "bhavtext/OperandTables.h"

namespace bhavtext {

extern const LabelTable GenericSimsCallNames; // 80 rows, "Generic Sims Call"
extern const LabelTable ExpressionOperatorNames; // 22 rows, "Operator"
extern const LabelTable WallAdjacencyFlagNames; // 8 rows, "Wall adj. flags"
extern const LabelTable Flags1Names; // 16 rows, "Flags 1"
extern const LabelTable WallPlacementFlagNames; // 14 rows, "Wall placement flags"
extern const LabelTable HiddenFlagNames; // 6 rows, "Hidden Flags"
extern const LabelTable Flags2Names; // 16 rows, "Flags 2"
extern const LabelTable PlacementFlagNames; // 16 rows, "Placement flags"
extern const LabelTable MovementFlagNames; // 8 rows, "Movement flags"
extern const LabelTable ExclusivePlacementFlagNames; // 4 rows, "Exclusive placement flags"
extern const LabelTable WallCutoutFlagNames; // 8 rows, "Wall cutout flags"
extern const LabelTable CensorshipFlagNames; // 8 rows, "Censorship flags"
extern const LabelTable GhostFlagNames; // 7 rows, "Ghost flags"
extern const LabelTable BodyFlagNames; // 16 rows, "Body flags"
extern const LabelTable SelectionFlagNames; // 4 rows, "Selection flags"
extern const LabelTable PersonFlagNames; // 2 rows, "Person flags"
extern const LabelTable RoomSortFlagNames; // 8 rows, "Room sort flags"
extern const LabelTable FunctionSortFlagNames; // 11 rows, "Function sort flags"
extern const LabelTable PushPriorityNames; // 4 rows, "Priorities"
extern const LabelTable FindLocationModeNames; // 9 rows, "Find GLB"
extern const LabelTable TurnBodyModeNames; // 27 rows, "Turn body"
extern const LabelTable ExpenseTypeNames; // 10 rows, "Expenses"
extern const LabelTable RelationLabelNames; // 9 rows, "Relation Labels"

extern const LabelTable RelativeLocationNames; // 10 rows, "Relative locations"
extern const LabelTable RelativeDirectionNames; // 10 rows, "Relative directions"
extern const LabelTable GosubActionNames; // 4 rows, "Gosub Found Action"
extern const LabelTable NextObjectNames; // 52 rows, "Next object"
extern const LabelTable ShortOwnerNames; // 3 rows, "Short owner"
extern const LabelTable MotiveTypeNames; // 3 rows, "Motive type"
extern const LabelTable DialogPrimitiveNames; // 67 rows, "Dialog primitives"
extern const LabelTable DialogIconTypeNames; // 8 rows, "Icon types"
extern const LabelTable ObjectPlaceNames; // 11 rows, "Object place"
extern const LabelTable SnapModeNames; // 5 rows, "Snap mode"
extern const LabelTable ActionStringNames; // 11 rows, "Action string"
extern const LabelTable PersonOutfitNames; // 14 rows, "Person outfits"

// Run Tree by Name's names of the global STR# 0x12F, by string index, and the global dialog
// strings (string n in row n - 1): the game data's row where it holds one, else the row the
// program knows, else empty.
std::string GlobalRunTreeName(std::uint32_t index);
std::string GlobalDialogString(std::uint32_t row);
inline constexpr std::uint32_t kGlobalDialogStringRows = 52;

} // namespace bhavtext
