#pragma once
// The user-interaction port: every message box, question, text prompt, file or folder
// chooser and read-only result text of the program goes through it, from any thread. The
// GUI installs a port that shows real dialogs; tests install a scripted one; with none
// installed a console port answers.
//
// While the program shuts down every call returns at once with the declining answer, so a
// worker that asks something then can never hold the exit up.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/MessageBox.h"

namespace platform {

// What the question dialog shows and what it gives back after OK.
struct TextQuestion {
    std::string caption;
    std::string prompt;
    std::string answer;     // preset by the caller, read back after OK
    std::string checkLabel; // the option box's label
    bool check = false;     // preset by the caller, read back after OK
};

// An open or save dialog. filter has the Windows form "Desc(*.ext)|*.ext|All Files(*.*)|*.*||".
struct FileChoice {
    bool open = true;
    std::string filter;
    std::string defaultExtension;
    std::string initialName;
    unsigned flags = 0;
};

class UserInteraction {
public:
    virtual ~UserInteraction() = default;

    virtual int MessageBox(const std::string& text, unsigned type) = 0;
    // The answered question after OK; none after Cancel.
    virtual std::optional<TextQuestion> AskText(const TextQuestion& question) = 0;
    // The chosen full path; none after Cancel.
    virtual std::optional<std::string> ChooseFile(const FileChoice& choice) = 0;
    virtual std::optional<std::string> ChooseFolder() = 0;
    // The read-only result text with its caption.
    virtual void ShowResultText(const std::string& caption, const std::string& text) = 0;
};

// A dialog of the program's own, run modally where windows live whoever asks for it: the
// caller (a worker thread too) waits for its result, and the dialog's members, set and read by
// the function, come back with it. IDCANCEL at once, without running it, in a program without
// windows and while the program shuts down.
using DialogRun = std::function<int()>;
int RunDialog(const DialogRun& dialog);
// The window side installs how dialogs are run; none: they are not run (IDCANCEL).
using DialogRunner = std::function<int(const DialogRun&)>;
void SetDialogRunner(DialogRunner runner);

// A message as one line, for a console: its lines without their breaks, blank ones left out,
// joined by ": " (or a blank after a line that ends a sentence).
std::string OneLine(const std::string& text);

// Installs the port used from now on and returns the one it replaces; none restores the
// console port.
std::shared_ptr<UserInteraction> SetUserInteraction(std::shared_ptr<UserInteraction> port);

std::optional<TextQuestion> AskText(const TextQuestion& question);
std::optional<std::string> ChooseFile(const FileChoice& choice);
std::optional<std::string> ChooseFolder();
void ShowResultText(const std::string& caption, const std::string& text);

} // namespace platform
