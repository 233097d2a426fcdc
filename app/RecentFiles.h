#pragma once
// The list of the six packages opened last, newest first, kept in the profile's section
// "Recent File List" as "File1" to "File6".

#include <array>
#include <string>

namespace app {

class RecentFileList {
public:
    static constexpr int kSize = 6;

    void Load();
    void Save() const;

    // The path moves to the front (it is in the list once); the oldest falls off.
    void Add(const std::string& path);
    // The entries after it move up; false for an index outside the list.
    bool Remove(int index);
    void Clear();

    // Empty for an index outside the list or an empty entry.
    std::string Entry(int index) const;
    int Count() const;

    // The recent-file command: an existing file is handed to the main frame to open; for one
    // that is gone (or an empty entry) the user may remove it from the list. False for an
    // index outside the list.
    bool Open(int index);

private:
    std::array<std::string, kSize> m_entries;
};

} // namespace app
