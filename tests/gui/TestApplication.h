#pragma once
// The widgets of the GUI suite need one application for the whole run: the program's own, which
// reports what a handler throws. Whichever test needs it first makes it.

#include <QApplication>

#include "platform/gui/GuardedHandler.h"

namespace testsupport {

inline void EnsureApplication()
{
    if (QApplication::instance())
        return;
    static int argc = 1;
    static char name[] = "morvek_gui_tests";
    static char* argv[] = {name, nullptr};
    // Never destroyed: as a static it would be torn down after Qt's own globals at exit.
    new platform::GuardedApplication(argc, argv); // NOLINT(cppcoreguidelines-owning-memory)
}

} // namespace testsupport
