#pragma once
// The called-tree viewer that the instruction editor's "View" opens: the tree that a tree-call
// instruction calls, shown in a dialog of its own. The viewer's code installs its modal run
// here; until it does, the editor says that the viewer is not available.

#include <cstdint>
#include <functional>

namespace app {

struct CalledTreeRequest {
    std::uint16_t opcode = 0; // the call: 0x100 to 0x2FFF
    int itemIndex = -1;       // the calling tree: the current item's row in the package
};
using CalledTreeViewer = std::function<void(const CalledTreeRequest& request)>;
void SetCalledTreeViewer(CalledTreeViewer viewer);
// The installed viewer; empty when none is.
CalledTreeViewer GetCalledTreeViewer();

} // namespace app
