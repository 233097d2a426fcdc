#pragma once
// The user-interaction port of tests. It installs itself for its lifetime, records every text
// it is shown, and answers from a script: boxes that only tell (OK alone) need no answer;
// questions, prompts and choosers take the next scripted answer of their kind, and anything
// asked without one fails the test (and is declined). Answers left over fail the test too.

#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/UserInteraction.h"

namespace testsupport {

struct ShownBox {
    std::string text;
    unsigned type = 0;
    bool operator==(const ShownBox&) const = default;
};

class ScriptedInteraction {
public:
    ScriptedInteraction();
    ~ScriptedInteraction();
    ScriptedInteraction(const ScriptedInteraction&) = delete;
    ScriptedInteraction& operator=(const ScriptedInteraction&) = delete;

    // Script, in the order the questions will come.
    void AnswerBox(int answer);
    void AnswerText(std::string answer, bool check = false);
    void CancelText();
    void AnswerFile(std::string path);
    // Answers the file dialog with path once meanwhile has run: what another program does
    // while the dialog is open.
    void AnswerFileThen(std::string path, std::function<void()> meanwhile);
    void CancelFile();
    // Every question that has no scripted answer of its own takes this one, and is no
    // failure: for tables whose cases may or may not ask.
    void AnswerEveryOtherQuestion(int answer);
    void AnswerFolder(std::string path);
    void CancelFolder();

    // What was shown.
    std::vector<ShownBox> Boxes() const;
    std::vector<platform::TextQuestion> Questions() const;
    std::vector<platform::FileChoice> FileChoices() const;
    std::vector<std::pair<std::string, std::string>> ResultTexts() const;

private:
    class Port;
    std::shared_ptr<Port> m_port;
    std::shared_ptr<platform::UserInteraction> m_previous;
};

} // namespace testsupport
