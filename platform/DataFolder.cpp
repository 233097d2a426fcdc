#include "platform/DataFolder.h"

#include <QStandardPaths>

#include "platform/SharedValue.h"

namespace platform {
namespace {
SharedValue<std::string>& Override()
{
    static SharedValue<std::string> folder;
    return folder;
}
} // namespace

std::string DataFolder()
{
    if (std::string folder = Override().Get(); !folder.empty())
        return folder;
    // The generic location plus our own names, so it is the same with or without an
    // application object.
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation).toStdString() + "/Hollimere/Morvek";
}

void SetDataFolder(const std::string& folder)
{
    Override().Set(folder);
}

} // namespace platform
