/*
 * Opens a package of its own for one run, walks its index for the wanted type and hands each item
 * that has data to the item callback. The callbacks set beforehand serve a single run, so they
 * must be set again before the next. A stop ends the walk early, yet the finish callback still
 * runs.
 */
#include "core/package/PackScanner.h"

#include "core/util/CUtilFile.h"
#include "core/format/DbpfFormat.h"
#include "core/package/PackageReading.h"
#include "core/package/PackItem.h"
#include "core/util/TaskProgress.h"

void PackScanner::SetCallbacks(ItemCallback onItem, FinishCallback onFinish, std::uint32_t user)
{
    m_onItem = std::move(onItem);
    m_onFinish = std::move(onFinish);
    m_user = user;
}

void PackScanner::Run(std::uint32_t type, const std::string& path)
{
    m_skipped = 0;
    m_stop = false;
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

    PackageReading package;
    if (!CUtil::FileExists(path) || !package.OpenPackage(path, false) || !package.IsPackageValid())
        return;
    // Posted whatever the package's own progress switch says.
    TaskProgress progress(true, platform::UWM_TASK_PROGRESS, package.GetIndexBuffer().size());
    int empty = 0;
    const int failed =
        package.ForEachItem(0, type, 0, 0, [&](std::unique_ptr<PackItem>& item, std::uint32_t position) {
            if (!item->HasData()) {
                ++empty;
                return true;
            }
            progress.Advance(position);
            if (m_onItem)
                m_onItem(*item, *this, m_user);
            return !m_stop;
        });
    // Set before the finish callback, which can therefore read the total: 2 failed loads and 1
    // item without data give 3.
    m_skipped = failed + empty;
    package.Close();
    progress.End();
    if (m_onFinish)
        m_onFinish(*this, m_user);
}
