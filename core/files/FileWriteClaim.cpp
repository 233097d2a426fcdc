/*
 * Keeps one process-wide set of the files being rewritten, guarded by a mutex. Claim inserts the
 * file's key and hands back an object holding it, whose destructor erases the key again. The
 * queries only look at the set, so their answer can be out of date once the lock is released.
 */
#include "core/files/FileWriteClaim.h"

#include <filesystem>
#include <mutex>
#include <set>
#include <utility>

#include "core/util/CUtilFormat.h"
#include "platform/MessageBox.h"
#include "res/OwnStringIds.h"

namespace {

std::mutex g_claimsMutex;
std::set<std::string> g_claims;

// One key per file, however the path names it.
std::string ClaimKey(const std::string& path)
{
    std::error_code error;
    const auto canonical = std::filesystem::weakly_canonical(path, error);
    return error ? path : canonical.string();
}

} // namespace

// The emptied key makes the moved-from object's destructor release nothing.
FileWriteClaim::FileWriteClaim(FileWriteClaim&& other) noexcept : m_key(std::exchange(other.m_key, std::string())) {}

FileWriteClaim::~FileWriteClaim()
{
    if (m_key.empty())
        return;
    std::lock_guard lock(g_claimsMutex);
    g_claims.erase(m_key);
}

std::string FileWriteClaim::BusyText(const std::string& path)
{
    return CUtil::LoadFormat(IDS_ANOTHER_TASK_WRITING, path);
}

std::optional<FileWriteClaim> FileWriteClaim::Claim(const std::string& path)
{
    const std::string key = ClaimKey(path);
    {
        // The lock ends with this scope, so other threads can claim and release while the message
        // is shown.
        std::lock_guard lock(g_claimsMutex);
        if (!key.empty() && g_claims.insert(key).second)
            return FileWriteClaim(key);
    }
    platform::ShowMessageBox(BusyText(path), platform::MB_OK | platform::MB_ICONWARNING);
    return std::nullopt;
}

bool FileWriteClaim::IsClaimed(const std::string& path)
{
    const std::string key = ClaimKey(path);
    std::lock_guard lock(g_claimsMutex);
    return g_claims.count(key) > 0;
}

bool FileWriteClaim::AnyClaimed()
{
    std::lock_guard lock(g_claimsMutex);
    return !g_claims.empty();
}
