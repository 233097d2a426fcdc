#pragma once
// The settings every part of the program reads, made whole at start: a value that is missing
// (or a number stored as -1) gets its default, and a label package whose file is gone is
// forgotten before anything opens it.

#include <string>
#include <vector>

namespace app {

struct IntegerSetting {
    const char* key;
    int defaultValue;
};

// Section "Settings": the sixteen values and their defaults.
const std::vector<IntegerSetting>& IntegerSettings();
const std::vector<std::string>& PackagePathSettings();

// Writes only what changes, all of it in one write: a second start with nothing changed
// writes nothing.
void RepairSettings();

} // namespace app
