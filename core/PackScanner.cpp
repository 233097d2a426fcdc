#include "core/PackScanner.h"

#include "core/CUtilFile.h"
#include "core/DbpfFormat.h"
#include "core/PackFile.h"
#include "core/PackItem.h"
#include "core/TaskProgress.h"

void PackScanner::SetCallbacks(ItemCallback onItem, FinishCallback onFinish, std::uint32_t user)
{
    m_onItem = std::move(onItem);
    m_onFinish = std::move(onFinish);
    m_user = user;
}

void PackScanner::Run(std::uint32_t type, const std::string& path)
{
    m_skipped = 0;
    // Forgotten however the run ends.
    struct Forget {
        PackScanner& scanner;
        ~Forget()
        {
            scanner.m_onItem = nullptr;
            scanner.m_onFinish = nullptr;
            scanner.m_user = 0;
        }
    } forget{*this};

    PackFile package;
    if (!CUtil::FileExists(path) || !package.OpenPackage(path, false) || !package.IsPackageValid())
        return;
    // Posted whatever the package's own progress switch says.
    TaskProgress progress(true, platform::UWM_TASK_PROGRESS, package.GetIndexBuffer().size());
    {
        const PackFile::ReadAheadScope readAhead(package);
        tagINDEXSEARCHSTRUCT cursor;
        InitIndexSearch(cursor, 0, type, 0, 0);
        while (auto item = package.CreateItemFromEntry(cursor)) {
            // One item that does not load (a broken stream, bytes past the end) must not cut
            // the rest of the type short.
            if (!package.LoadAndNameItem(*item) || !item->HasData()) {
                ++m_skipped;
                continue;
            }
            progress.Advance(cursor.position);
            if (m_onItem)
                m_onItem(*item, *this, m_user);
        }
    }
    package.Close();
    progress.End();
    if (m_onFinish)
        m_onFinish(*this, m_user);
}
