#include "platform/ConsoleInteraction.h"

#include <cstdio>

namespace platform {

int ConsoleInteraction::MessageBox(const std::string& text, unsigned type)
{
    std::fprintf(stderr, "%s\n", OneLine(text).c_str());
    return DecliningAnswer(type);
}

std::optional<TextQuestion> ConsoleInteraction::AskText(const TextQuestion& /*question*/)
{
    return std::nullopt;
}

std::optional<std::string> ConsoleInteraction::ChooseFile(const FileChoice& /*choice*/)
{
    return std::nullopt;
}

std::optional<std::string> ConsoleInteraction::ChooseFolder()
{
    return std::nullopt;
}

void ConsoleInteraction::ShowResultText(const std::string& caption, const std::string& text)
{
    std::fprintf(stderr, "%s\n", OneLine(caption + "\n" + text).c_str());
}

} // namespace platform
