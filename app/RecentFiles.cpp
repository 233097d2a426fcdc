/*
 * Keeps recent paths in a fixed array and copies them to and from numbered profile keys. Add,
 * Remove and Clear change memory only, so their effect lasts only if Save follows; Open is the
 * exception and saves after its own removal.
 */
#include "app/RecentFiles.h"

#include <algorithm>

#include "core/util/CUtilFile.h"
#include "core/util/CUtilFormat.h"
#include "platform/MessageBox.h"
#include "platform/Profile.h"
#include "platform/WindowIds.h"
#include "platform/WindowMessages.h"
#include "platform/WindowRegistry.h"
#include "res/StringIds.h"

namespace app {
namespace {

const char* const kSection = "Recent File List";

std::string Key(int index)
{
    return "File" + std::to_string(index + 1);
}

} // namespace

void RecentFileList::Load()
{
    for (int i = 0; i < kSize; ++i)
        m_entries[static_cast<std::size_t>(i)] = platform::GetProfileString(kSection, Key(i));
}

void RecentFileList::Save() const
{
    // Entries equal to the stored text are skipped, so an unchanged list causes no writes.
    for (int i = 0; i < kSize; ++i)
        if (platform::GetProfileString(kSection, Key(i)) != m_entries[static_cast<std::size_t>(i)])
            platform::WriteProfileString(kSection, Key(i), m_entries[static_cast<std::size_t>(i)]);
}

void RecentFileList::Add(const std::string& path)
{
    if (path.empty())
        return;
    auto found = std::find(m_entries.begin(), m_entries.end(), path);
    // A new path takes over the last slot, which the rotation brings to the front.
    if (found == m_entries.end())
        found = m_entries.end() - 1;
    // With A, B, C at the front, adding C turns them into C, A, B; entries behind the found one
    // stay put.
    std::rotate(m_entries.begin(), found, found + 1);
    m_entries.front() = path;
}

bool RecentFileList::Remove(int index)
{
    if (index < 0 || index >= kSize)
        return false;
    // Closes the gap; the last slot is then a moved-from string and has to be cleared.
    std::move(m_entries.begin() + index + 1, m_entries.end(), m_entries.begin() + index);
    m_entries.back().clear();
    return true;
}

void RecentFileList::Clear()
{
    m_entries.fill(std::string());
}

std::string RecentFileList::Entry(int index) const
{
    return index >= 0 && index < kSize ? m_entries[static_cast<std::size_t>(index)] : std::string();
}

int RecentFileList::Count() const
{
    return static_cast<int>(std::count_if(m_entries.begin(), m_entries.end(), [](const auto& e) { return !e.empty(); }));
}

bool RecentFileList::Open(int index)
{
    if (index < 0 || index >= kSize)
        return false;
    const std::string path = Entry(index);
    if (!path.empty() && CUtil::FileExists(path)) {
        CUtil::PostMessageText(CUtil::GetWnd(platform::IDW_MAIN_FRAME), platform::UWM_OPEN_PACKAGE, 0, path);
        return true;
    }
    if (platform::ShowMessageBox(CUtil::LoadString(IDS_RECENT_FILE_MISSING),
                                 platform::MB_YESNO | platform::MB_ICONQUESTION) == platform::IDYES) {
        Remove(index);
        Save();
    }
    // True means the index was valid, even if the user kept the missing entry.
    return true;
}

} // namespace app
