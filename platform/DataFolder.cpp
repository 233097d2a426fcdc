#include "platform/DataFolder.h"

#include <QStandardPaths>

#include <mutex>

namespace platform {
namespace {
std::mutex& FolderMutex()
{
    static std::mutex mutex;
    return mutex;
}
std::string& Override()
{
    static std::string folder;
    return folder;
}
} // namespace

std::string DataFolder()
{
    {
        std::lock_guard lock(FolderMutex());
        if (!Override().empty())
            return Override();
    }
    // The generic location plus our own names, so it is the same with or without an
    // application object.
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation).toStdString() + "/Hollimere/Morvek";
}

void SetDataFolder(const std::string& folder)
{
    std::lock_guard lock(FolderMutex());
    Override() = folder;
}

} // namespace platform
