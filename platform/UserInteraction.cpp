#include "platform/UserInteraction.h"

#include <algorithm>

#include "platform/SharedValue.h"

#include "platform/ConsoleInteraction.h"
#include "platform/HeldBoxes.h"
#include "platform/MessageBox.h"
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

SharedValue<DialogRunner>& InstalledRunner()
{
    static SharedValue<DialogRunner> runner;
    return runner;
}

int RunDialog(const DialogRun& dialog)
{
    const DialogRunner runner = InstalledRunner().Get();
    if (!dialog || !runner || IsShuttingDown())
        return IDCANCEL;
    return runner(dialog);
}

void SetDialogRunner(DialogRunner runner)
{
    InstalledRunner().Set(std::move(runner));
}

std::string OneLine(const std::string& text)
{
    std::string line;
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t end = std::min(text.find_first_of("\r\n", start), text.size());
        std::string part = text.substr(start, end - start);
        const auto first = part.find_first_not_of(" \t");
        const auto last = part.find_last_not_of(" \t");
        part = first == std::string::npos ? std::string() : part.substr(first, last - first + 1);
        if (!part.empty()) {
            if (!line.empty())
                line += std::string(".:?!").find(line.back()) != std::string::npos ? " " : ": ";
            line += part;
        }
        start = end + 1;
    }
    return line;
}

std::shared_ptr<UserInteraction> SetUserInteraction(std::shared_ptr<UserInteraction> port)
{
    return InstalledPort().Exchange(std::move(port));
}

int ShowMessageBox(const std::string& text, unsigned type)
{
    if (IsShuttingDown())
        return DecliningAnswer(type);
    if (HeldBoxes* held = HeldBoxes::Current(); held && !IsQuestion(type)) {
        held->Hold(text, type);
        return IDOK;
    }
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
