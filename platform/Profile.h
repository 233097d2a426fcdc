#pragma once
// The program's settings: section "Settings" of the profile of "Hollimere" / "Morvek"
// (an INI file in the user's configuration folder). Every call may come from any thread.

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace platform {

inline constexpr const char* kProfileOrganization = "Hollimere";
inline constexpr const char* kProfileApplication = "Morvek";
inline constexpr const char* kSettingsSection = "Settings";

// The stored integer, or defaultValue when the entry is missing or not a number.
int GetProfileInt(const std::string& section, const std::string& entry, int defaultValue);
bool WriteProfileInt(const std::string& section, const std::string& entry, int value);

// The stored text, or defaultValue when the entry is missing.
std::string GetProfileString(const std::string& section, const std::string& entry,
                             const std::string& defaultValue = {});
bool WriteProfileString(const std::string& section, const std::string& entry, const std::string& value);

// Entries of one section written together, in one write of the profile file: each single
// write above rewrites the whole file, which takes long when the file is large.
struct ProfileValue {
    std::string entry;
    std::variant<int, std::string> value;
};
bool WriteProfileValues(const std::string& section, const std::vector<ProfileValue>& values);

// Counts the writes this program made to the profile, so that readers can keep what they
// read until it changes.
std::uint64_t ProfileGeneration();

// Keeps the profile in another folder from now on (tests use a temporary one).
void SetProfileFolder(const std::string& folder);

} // namespace platform
