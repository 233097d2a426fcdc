#pragma once
// The program's user-interaction port: the question that a batch tool asks and the result text
// that a tool or the package fixer shows are the program's own dialogs, WizardQuestion and
// WizardAnswer; message boxes and file and folder choosers are those of the port it stands on.
// A worker calls it as it calls any port; the dialogs run on the GUI thread while it waits.

#include <memory>

#include "platform/UserInteraction.h"

namespace app {

class WizardInteraction final : public platform::UserInteraction {
public:
    explicit WizardInteraction(std::shared_ptr<platform::UserInteraction> base);

    int MessageBox(const std::string& text, unsigned type) override;
    // WizardQuestion with the question's caption, prompt, answer, option label and option (its
    // box shown even with an empty label); the answered question after OK.
    std::optional<platform::TextQuestion> AskText(const platform::TextQuestion& question) override;
    std::optional<std::string> ChooseFile(const platform::FileChoice& choice) override;
    std::optional<std::string> ChooseFolder() override;
    // WizardAnswer: the text, editable so that it can be copied, with OK and Cancel.
    void ShowResultText(const std::string& caption, const std::string& text) override;

private:
    std::shared_ptr<platform::UserInteraction> m_base;
};

} // namespace app
