#pragma once
// The widgets of the GUI suite need one QApplication for the whole run. Whichever test needs
// it first makes it; a suite that made one already is left with its own.

#include <QApplication>

namespace testsupport {

inline void EnsureApplication()
{
    if (QApplication::instance())
        return;
    static int argc = 1;
    static char name[] = "morvek_gui_tests";
    static char* argv[] = {name, nullptr};
    // Never destroyed: as a static it would be torn down after Qt's own globals at exit.
    new QApplication(argc, argv); // NOLINT(cppcoreguidelines-owning-memory)
}

} // namespace testsupport
