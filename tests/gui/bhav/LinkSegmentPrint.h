#pragma once
// Flow-line segments in failure messages as the tests write them: Plain(...) or Arrow(...).

#include <ostream>

#include "app/bhav/BhavLinkGeometry.h"

namespace app {
inline void PrintTo(const LinkSegment& s, std::ostream* out)
{
    *out << (s.arrow ? "Arrow(" : "Plain(") << s.x1 << ", " << s.y1 << ", " << s.x2 << ", " << s.y2
         << (s.isTrue ? "" : ", false") << ")";
}
} // namespace app
