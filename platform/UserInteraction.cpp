#include "platform/UserInteraction.h"

#include "platform/SharedValue.h"

#include "platform/ConsoleInteraction.h"
#include "platform/ThreadLauncher.h"

namespace platform {
namespace {

SharedValue<std::shared_ptr<UserInteraction>>& InstalledPort()
{
    static SharedValue<std::shared_ptr<UserInteraction>> port;
    return port;
}

// A copy of the current port, so that a dialog waiting for the user holds no lock.
std::shared_ptr<UserInteraction> CurrentPort()
{
    if (auto port = InstalledPort().Get())
        return port;
    static const auto console = std::make_shared<ConsoleInteraction>();
    return console;
}

} // namespace

std::shared_ptr<UserInteraction> SetUserInteraction(std::shared_ptr<UserInteraction> port)
{
    return InstalledPort().Exchange(std::move(port));
}

int ShowMessageBox(const std::string& text, unsigned type)
{
    if (IsShuttingDown())
        return DecliningAnswer(type);
    return CurrentPort()->MessageBox(text, type);
}

std::optional<TextQuestion> AskText(const TextQuestion& question)
{
    if (IsShuttingDown())
        return std::nullopt;
    return CurrentPort()->AskText(question);
}

std::optional<std::string> ChooseFile(const FileChoice& choice)
{
    if (IsShuttingDown())
        return std::nullopt;
    return CurrentPort()->ChooseFile(choice);
}

std::optional<std::string> ChooseFolder()
{
    if (IsShuttingDown())
        return std::nullopt;
    return CurrentPort()->ChooseFolder();
}

void ShowResultText(const std::string& caption, const std::string& text)
{
    if (IsShuttingDown())
        return;
    CurrentPort()->ShowResultText(caption, text);
}

} // namespace platform
