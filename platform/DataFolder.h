#pragma once
// The folder of the game data the user supplies (files the program reads at start):
// ~/.local/share/Hollimere/Morvek on Linux. Tests point it elsewhere.

#include <string>

namespace platform {

std::string DataFolder();
void SetDataFolder(const std::string& folder);

} // namespace platform
