#include "platform/DiskObject.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string_view>
#include <system_error>

namespace fs = std::filesystem;

namespace {

bool SameLetter(char a, char b)
{
    return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
}

// The whole name against the filter: "*" takes any run of bytes, "?" any one byte, letters
// match without regard to case. A "*" that fails is retried one byte further on, so the
// match is linear in the name for each "*".
bool Matches(std::string_view filter, std::string_view name)
{
    std::size_t f = 0, n = 0;
    std::size_t star = std::string_view::npos, resume = 0;
    while (n < name.size()) {
        if (f < filter.size() && filter[f] == '*') {
            star = f++;
            resume = n;
        } else if (f < filter.size() && (filter[f] == '?' || SameLetter(filter[f], name[n]))) {
            ++f;
            ++n;
        } else if (star != std::string_view::npos) {
            f = star + 1;
            n = ++resume;
        } else {
            return false;
        }
    }
    while (f < filter.size() && filter[f] == '*')
        ++f;
    return f == filter.size();
}

} // namespace

bool CDiskObject::EnumAllFilesWithFilter(const std::string& filter, const std::string& folder,
                                         std::vector<std::string>& list, int mode, std::size_t* skippedLinks)
{
    list.clear();
    if (skippedLinks)
        *skippedLinks = 0;
    std::error_code error;
    if (folder.empty() || !fs::is_directory(folder, error))
        return false;
    // The paths the list gives are absolute and clean: no "." part, no separator at the end.
    fs::path root = fs::absolute(folder, error).lexically_normal();
    if (error)
        return false;
    if (!root.has_filename() && root.has_relative_path())
        root = root.parent_path();

    fs::recursive_directory_iterator walk(root, fs::directory_options::skip_permission_denied, error);
    if (error)
        return false;
    for (; walk != fs::recursive_directory_iterator(); walk.increment(error)) {
        if (error)
            break;
        if (mode != kWithSubfolders)
            walk.disable_recursion_pending();
        const fs::directory_entry& entry = *walk;
        const std::string name = entry.path().filename().string();
        std::error_code statusError;
        // A link is looked at as a link: the walk does not enter a linked folder either.
        if (entry.is_symlink(statusError)) {
            if (skippedLinks && Matches(filter, name))
                ++*skippedLinks;
            continue;
        }
        if (entry.is_regular_file(statusError) && Matches(filter, name))
            list.push_back(entry.path().string());
    }
    std::sort(list.begin(), list.end());
    return true;
}
