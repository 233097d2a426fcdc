#pragma once
// The images of the package tree (a closed folder for a node, an open one for the selected
// node) and of the item list (a resource page for each row), drawn for this program. Each
// image is 18 by 16 pixels, on a transparent ground. Only on the GUI thread.

#include <QIcon>

namespace app {

inline constexpr int kImageListWidth = 18;
inline constexpr int kImageListHeight = 16;

// Image 0 as the normal and image 1 as the selected look.
QIcon TreeNodeIcon();
QIcon ItemRowIcon();

} // namespace app
