#pragma once
// The toolbar resources: a bar's image size and its command ids in button order (0 a
// separator), its images a strip of the same id. And the command strings, "prompt\nlabel":
// the prompt goes to the status bar while a command is pointed at, the label is its tooltip
// and the text of a list-style toolbar's button.

#include <string>
#include <vector>

namespace app {

struct ToolbarResource {
    int id = 0;
    int imageWidth = 0;
    int imageHeight = 0;
    std::vector<int> buttons; // command ids; 0 is a separator
};

inline constexpr int kMainToolbar = 101;
inline constexpr int kListToolbar = 108;

// The main toolbar (101), the list toolbar (108) and the tab strips; none for another id.
const ToolbarResource* FindToolbarResource(int id);

struct CommandText {
    std::string prompt; // the whole string when it has no line break
    std::string label;  // empty when it has none
};
CommandText SplitCommandString(const std::string& text);
CommandText LoadCommandText(int command);
// A list-style toolbar's button text: the string after its first line break, or the whole
// string when it has none.
std::string ListToolbarLabel(const std::string& text);

} // namespace app
