#include "core/util/CUtilPrompt.h"

#include <climits>
#include <optional>

#include "core/util/CUtilFile.h"
#include "core/util/CUtilFormat.h"
#include "platform/UserInteraction.h"
#include "res/StringIds.h"

namespace CUtil {

namespace {

// The dialog flags of the Windows dialogs these stand for: the open dialog wants an existing file and
// hides the read-only box; the save dialog hides it and asks before replacing a file.
constexpr unsigned kOpenFlags = 0x1004;
constexpr unsigned kSaveFlags = 6;

} // namespace

std::string MakeFileFilter(const std::string& description, const std::string& extension)
{
    return LoadFormat(IDS_FILE_FILTER, description, extension, extension);
}

bool PromptOpenFile(const std::string& description, const std::string& extension, std::string& path)
{
    const auto chosen = platform::ChooseFile(
        platform::FileChoice{true, MakeFileFilter(description, extension), std::string(), std::string(), kOpenFlags});
    // A port that answers OK with no path has chosen nothing.
    if (!chosen || chosen->empty())
        return false;
    path = *chosen;
    return true;
}

std::optional<std::string> PromptExistingFile(const std::string& extension, const std::string& description)
{
    const auto chosen = platform::ChooseFile(
        platform::FileChoice{true, MakeFileFilter(description, extension), std::string(), std::string(), kOpenFlags});
    if (!chosen)
        return std::nullopt;
    const bool usable = !chosen->empty() && chosen->size() < PATH_MAX && FileExists(*chosen);
    return usable ? *chosen : std::string();
}

bool PromptFilePath(const std::string& extension, std::string& path, const std::string& description, bool open)
{
    platform::FileChoice choice{open, MakeFileFilter(description, extension), std::string(), std::string(),
                                open ? kOpenFlags : kSaveFlags};
    if (!open) {
        choice.defaultExtension = extension;
        choice.initialName = path;
    }
    const auto chosen = platform::ChooseFile(choice);
    // PATH_MAX counts the terminating zero: a path of PATH_MAX bytes cannot be opened.
    const bool usable = chosen && !chosen->empty() && chosen->size() < PATH_MAX && (!open || FileExists(*chosen));
    path = usable ? *chosen : std::string();
    return usable;
}

bool PromptFolder(std::string& path)
{
    const auto chosen = platform::ChooseFolder();
    if (!chosen || chosen->empty())
        return false;
    path = *chosen;
    return true;
}

} // namespace CUtil
