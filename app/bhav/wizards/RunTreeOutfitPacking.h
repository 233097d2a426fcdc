#pragma once
// What the dialogs of Run Tree by Name and Change Outfit write, as plain functions from the
// state of their controls to the 16 operand bytes. Each dialog offers several forms of its
// primitive through radio groups, and only the bytes of the chosen form are written: every
// other byte is 0, as OK replaces the whole operand block.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "app/bhav/wizards/OperandPacking.h"
#include "app/bhav/wizards/OperandWizards.h"

namespace app {

// Run Tree by Name: the tree named by a string of the STR# 0x12F list of the scope, with its
// parameters and the stack it runs in. The texts are already read as numbers.
struct Wizard1CState {
    enum Scope { Global = 0, SemiGlobal = 1, Private = 2 };
    enum Params { FromCurrentTree = 0, AsFollowing = 1, NoParams = 2 };
    enum Stack { MyStack = 0, StackObjectsStack = 1, PushOntoMyStack = 2 };
    struct ParamRow {
        std::uint8_t owner = 0x1D; // the owner lists open at their row 0
        std::uint16_t value = 0;   // for the Const owner the BCON instance
        std::uint8_t index = 0;    // for the Const owner the constant's index
    };

    int scope = Global;
    std::uint8_t stringIndex = 0; // counted from 0; the operand counts from 1
    bool ignoreGlobalTrees = false;
    bool ignoreSemiGlobalTrees = false;
    int params = FromCurrentTree;
    std::array<ParamRow, 3> rows{};
    int stack = MyStack;
};

// Change Outfit: rebuild the sim's current outfit, or change it from a source and an index.
struct Wizard79State {
    enum Source { StackObject = 0, GuidOf = 1, GuidInTemp = 2, ThatSimsOutfits = 3 };
    enum Index { IndexFrom = 0, PersonOutfit = 1 };

    bool change = false; // "Change outfit on sim in" rather than "Rebuild current outfit on sim in"
    PickerState sim;
    int source = StackObject;
    std::string guidText = "0x00000000";
    bool clearGuidPointers = false;
    bool writeToIff = false;
    int index = IndexFrom;
    PickerState indexField;
    std::uint8_t outfit = 0; // the row of the outfit in the person outfit names
};

OperandBytes PackWizard1C(const Wizard1CState& state);
OperandBytes PackWizard79(const Wizard79State& state);

// The object GUID text of Change Outfit: hexadecimal with an optional "0x", read up to its first
// other character; no digits give 0 and a number past 32 bits 0xFFFFFFFF. Never refused.
std::uint32_t ReadGuidText(std::string_view text);

} // namespace app
