// morvek-gamedata: builds the game-data files from the user's own game packages.
#include <iostream>
#include <string>
#include <vector>

#include "tools/GameDataBuilder.h"

int main(int argc, char** argv)
{
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    return gamedatabuild::RunGameDataCommand(arguments, std::cout, std::cerr);
}
