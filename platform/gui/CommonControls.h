#pragma once
// What the image lists of this platform can hold, told the way the Windows common controls
// tell it: by their major version. From version 6 on, images keep an alpha channel; before it
// they are 24-bit with a mask colour. Qt draws every image with its alpha, so this says 6.

namespace platform {

inline int CommonControlsMajorVersion()
{
    return 6;
}

} // namespace platform
