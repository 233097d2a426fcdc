#pragma once
// The port of a program without a window: texts go to the standard error stream, each as one
// line, and every question gets its declining answer, so nothing is ever done that the user
// did not agree to.

#include "platform/UserInteraction.h"

namespace platform {

class ConsoleInteraction final : public UserInteraction {
public:
    int MessageBox(const std::string& text, unsigned type) override;
    std::optional<TextQuestion> AskText(const TextQuestion& question) override;
    std::optional<std::string> ChooseFile(const FileChoice& choice) override;
    std::optional<std::string> ChooseFolder() override;
    void ShowResultText(const std::string& caption, const std::string& text) override;
};

} // namespace platform
