#pragma once
// The file and folder choosers of the program, on the user-interaction port.

#include <optional>
#include <string>

namespace CUtil {

// The open dialog for "description(*.extension)" files; true and the chosen path after OK.
bool PromptOpenFile(const std::string& description, const std::string& extension, std::string& path);

// The package and file chooser: the open dialog (a file must exist) or the save dialog (path
// is the initial name; the extension is the default one). After OK, path is the chosen path;
// false, with path emptied, after Cancel, for an empty path, a path longer than the system
// allows, or (opening) a path where no file exists.
bool PromptFilePath(const std::string& extension, std::string& path, const std::string& description, bool open);

// The open dialog for one existing file: none after Cancel, an empty path when what was chosen
// is no existing file (or no usable path), else the chosen path.
std::optional<std::string> PromptExistingFile(const std::string& extension, const std::string& description);

// The folder chooser; true and the chosen folder after OK, path unchanged after Cancel.
bool PromptFolder(std::string& path);

// "description(*.extension)|*.extension|All Files(*.*)|*.*||"
std::string MakeFileFilter(const std::string& description, const std::string& extension);

} // namespace CUtil
