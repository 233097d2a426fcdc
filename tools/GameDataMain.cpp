// morvek-gamedata: builds the game-data files from the user's own game packages.
#include <unistd.h>

#include <iostream>
#include <string>
#include <vector>

#include "tools/GameDataBuilder.h"

int main(int argc, char** argv)
{
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    // The progress count only where someone watches it.
    return gamedatabuild::RunGameDataCommand(arguments, std::cout, std::cerr, ::isatty(STDERR_FILENO) == 1);
}
