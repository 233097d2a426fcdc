#pragma once
// The flow tree of a BHAV as plain data: the rows the "Tree" page shows and, for each
// instruction, the row where it is spelled out. Starting at instruction 0, each instruction
// reached for the first time gets two children, its true branch and then its false branch;
// a child either spells out the instruction it names (and gets children of its own), or reads
// "goto" for one already shown, "same with true", an exit, or the number of a target past the
// last instruction.

#include <cstdint>
#include <string>
#include <vector>

class PackNodeBHAV;

namespace app {

// The images of the tree's rows.
enum FlowTreeImage : int { kFlowImageEntry = 0, kFlowImageTrue = 1, kFlowImageFalse = 2, kFlowImageExit = 3 };

struct FlowTreeRow {
    int parent = -1; // the row this one hangs under; -1 for the top level
    std::string text;
    int image = kFlowImageEntry;
    std::uint16_t data = 0; // the instruction (or exit) the row names
};

struct FlowTree {
    // Every row after its parent, and each parent's children in the order they are shown.
    std::vector<FlowTreeRow> rows;
    // One entry per instruction: the row that spells it out, -1 for an instruction no branch
    // reaches from instruction 0.
    std::vector<int> table;
};

// The tree of the decoder's BHAV; no rows for a BHAV without instructions. The build keeps its
// own stack, so a chain of 65,535 instructions nests without touching the call stack.
FlowTree BuildFlowTree(const PackNodeBHAV& decoder);

// A row as the tree shows it once every node is open: depth-first, true branch first.
struct FlowTreeLine {
    int depth = 0;
    int row = 0;
};
std::vector<FlowTreeLine> ShownOrder(const FlowTree& tree);

} // namespace app
