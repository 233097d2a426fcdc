#include "platform/UserInteraction.h"

#include <mutex>

#include "platform/ConsoleInteraction.h"
#include "platform/ThreadLauncher.h"

namespace platform {
namespace {

std::mutex& PortMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::shared_ptr<UserInteraction>& InstalledPort()
{
    static std::shared_ptr<UserInteraction> port;
    return port;
}

// A copy of the current port, so that a dialog waiting for the user holds no lock.
std::shared_ptr<UserInteraction> CurrentPort()
{
    std::lock_guard lock(PortMutex());
    if (!InstalledPort())
        InstalledPort() = std::make_shared<ConsoleInteraction>();
    return InstalledPort();
}

} // namespace

std::shared_ptr<UserInteraction> SetUserInteraction(std::shared_ptr<UserInteraction> port)
{
    std::lock_guard lock(PortMutex());
    auto previous = std::move(InstalledPort());
    InstalledPort() = std::move(port);
    return previous;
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
