#include "app/SettingsRepair.h"

#include "core/util/CUtilFile.h"
#include "platform/Profile.h"

namespace app {
namespace {

// No stored text looks like this, so it tells a missing entry from an empty one.
const std::string kMissing("\x01missing\x01");

} // namespace

const std::vector<IntegerSetting>& IntegerSettings()
{
    static const std::vector<IntegerSetting> settings = {
        {"Language", 0},
        {"Game Language", 1},
        {"Recent File", 6},
        {"Lang Pack Warning", 0},
        {"No Tree Auto Refresh", 0},
        {"No Label Auto Refresh", 0},
        {"No Line Drawing", 0},
        {"NoTPRP", 0},
        {"NoTRCN", 0},
        {"NoSTR", 0},
        {"NoConst", 0},
        {"NoFunc", 0},
    };
    return settings;
}

const std::vector<std::string>& PackagePathSettings()
{
    static const std::vector<std::string> keys = {"Objects", "Global Label", "Private Label", "Semi Global Label"};
    return keys;
}

void RepairSettings()
{
    // Repaired in memory and written once: each write rewrites the whole profile file, and a
    // large one made the start wait for every repaired key.
    const std::string section = platform::kSettingsSection;
    std::vector<platform::ProfileValue> repaired;
    for (const IntegerSetting& setting : IntegerSettings())
        if (platform::GetProfileInt(section, setting.key, -1) == -1)
            repaired.push_back({setting.key, setting.defaultValue});
    for (const std::string& key : PackagePathSettings()) {
        const std::string path = platform::GetProfileString(section, key, kMissing);
        if (path == kMissing || (!path.empty() && !CUtil::FileExists(path)))
            repaired.push_back({key, std::string()});
    }
    platform::WriteProfileValues(section, repaired);
}

} // namespace app
