#pragma once
// Letting the shown item go: the one way every part of the window gives up the item it shows,
// whether another item, folder or package is chosen or the item left the package.

class PackItemTemp;

namespace app {

// The current item is emptied, with what the panes held for it (it was asked about, or it is
// gone); the empty page takes the place of the editor pages, and every pane that showed the item
// (the title, the flow tree, the resource view, the resource edit, the hex view) is cleared, so
// that none goes on taking edits that no save could write.
void LetShownItemGo(PackItemTemp& current);

} // namespace app
