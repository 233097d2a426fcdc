#pragma once
// The user-interaction port of the program with windows: boxes, prompts and choosers are Qt
// dialogs, modal over the active window. Qt allows widgets on the GUI thread only, so a call from
// a worker runs there and waits for the user's answer. While the program shuts down every call
// answers at once with the declining answer and shows nothing.

#include <string>
#include <string_view>

#include "platform/UserInteraction.h"

namespace platform {

// The flags of FileChoice that the dialogs honour; the others have no meaning here.
inline constexpr unsigned OFN_OVERWRITEPROMPT = 0x00000002u;
inline constexpr unsigned OFN_FILEMUSTEXIST = 0x00001000u;

// "Desc(*.ext)|*.ext|All Files(*.*)|*.*||" in Qt's form "Desc (*.ext);;All Files (*)". The
// patterns are the ones of the second field, as the Windows dialog uses them; "*.*" becomes "*",
// since on Linux it would miss the names without a dot.
std::string QtNameFilters(std::string_view windowsFilter);

class QtUserInteraction final : public UserInteraction {
public:
    int MessageBox(const std::string& text, unsigned type) override;
    std::optional<TextQuestion> AskText(const TextQuestion& question) override;
    std::optional<std::string> ChooseFile(const FileChoice& choice) override;
    std::optional<std::string> ChooseFolder() override;
    void ShowResultText(const std::string& caption, const std::string& text) override;
};

} // namespace platform
