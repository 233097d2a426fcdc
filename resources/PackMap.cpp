#include "resources/PackMap.h"

#include <atomic>
#include <optional>

#include "core/util/CUtilFile.h"
#include "core/util/CUtilFormat.h"
#include "core/writing/PackFile.h"
#include "core/format/PackNames.h"
#include "core/util/ResourceTypes.h"
#include "platform/DataFolder.h"
#include "res/StringIds.h"
#include "resources/NameData.h"
#include "resources/PackSys.h"
#include "tables/SemiBHavLabelTables.h"

namespace {

std::atomic<std::shared_ptr<const PackMap::Maps>>& Published()
{
    static std::atomic<std::shared_ptr<const PackMap::Maps>> maps{std::make_shared<const PackMap::Maps>()};
    return maps;
}

// The package model's names come from the dictionaries while they are built.
class DictionaryNames final : public PackNameSource {
public:
    std::optional<std::string> GetTypeName(std::uint32_t type) const override
    {
        std::string text;
        return PackMap::GetTypeName(type, text) ? std::optional(std::move(text)) : std::nullopt;
    }
    std::optional<std::string> GetGroupName(std::uint32_t group) const override
    {
        std::string name;
        return PackMap::GetGroupName(group, name) ? std::optional(std::move(name)) : std::nullopt;
    }
    std::optional<std::uint32_t> GetSemiGlobalGroup(std::uint32_t group) const override
    {
        std::uint32_t semiGlobal = 0;
        return PackMap::GetSemiGlobalGroup(group, semiGlobal) ? std::optional(semiGlobal) : std::nullopt;
    }
};

std::string PrivateTreeName(std::uint16_t treeId, std::uint32_t group, const std::string& packagePath)
{
    // Every look-up re-reads the label-package settings, so a changed setting counts at once.
    const PackSys settings;
    const auto package = PackSys::ChooseOwnPackage(packagePath);
    if (!package)
        return {};
    const auto item = package->FindItem(0, restype::BHAV, group, treeId);
    return item ? item->GetName() : std::string();
}

} // namespace

std::vector<std::string> PackMap::BuildNameMaps()
{
    auto maps = std::make_shared<Maps>();
    NameGameData data = LoadNameGameData(platform::DataFolder());

    // Every insertion assigns, so of two rows with one key the later names it.
    for (const tagGroupNameRec& row : GroupNameTable)
        maps->GroupNameMap[row.groupId] = row.name;
    for (const tagGroupSemiRec& row : data.GroupSemiGlobalTable)
        maps->SemiGlobalGroupMap[row.objectGroup] = row.semiGlobalGroup;
    tables::BuildSemiGlobalMaps();
    for (std::size_t r = 0; r < ResourceTypeTable.size(); ++r)
        maps->TypeIndexMap[ResourceTypeTable[r].typeId] = static_cast<int>(r);
    maps->ObjectGuidTable = std::move(data.ObjectGuidTable);
    for (std::size_t r = 0; r < maps->ObjectGuidTable.size(); ++r)
        maps->GuidIndexMap[maps->ObjectGuidTable[r].guid] = static_cast<int>(r);
    for (tagGroupObjectRec& row : data.GroupObjectNameTable)
        maps->GroupObjectNameMap[row.group] = std::move(row.name);
    maps->GlobalBHavNames = std::move(data.GlobalBHavNames);

    Published().store(std::move(maps));
    SetPackNameSource(std::make_shared<const DictionaryNames>());
    return std::move(data.messages);
}

void PackMap::ReleaseMaps()
{
    SetPackNameSource(nullptr);
    tables::ReleaseSemiGlobalMaps();
    Published().store(std::make_shared<const Maps>());
}

std::shared_ptr<const PackMap::Maps> PackMap::GetMaps()
{
    return Published().load();
}

bool PackMap::GetGroupName(std::uint32_t group, std::string& name)
{
    const auto maps = GetMaps();
    const auto found = maps->GroupNameMap.find(group);
    if (found == maps->GroupNameMap.end()) {
        name = CUtil::LoadString(IDS_UNKNOWN_GROUP);
        return false;
    }
    name = found->second;
    return true;
}

bool PackMap::GetSemiGlobalGroup(std::uint32_t group, std::uint32_t& semiGlobalGroup)
{
    const auto maps = GetMaps();
    const auto found = maps->SemiGlobalGroupMap.find(group);
    semiGlobalGroup = found == maps->SemiGlobalGroupMap.end() ? 0 : found->second;
    return found != maps->SemiGlobalGroupMap.end();
}

bool PackMap::GetSemiGlobalLabel(std::uint32_t treeId, std::string& label, std::uint32_t semiGlobalGroup,
                                 std::uint8_t& argumentCount)
{
    return tables::GetSemiGlobalLabel(treeId, label, argumentCount, semiGlobalGroup);
}

bool PackMap::GetSemiGlobalName(std::uint32_t treeId, std::string& label, std::uint32_t semiGlobalGroup)
{
    return tables::GetSemiGlobalName(treeId, label, semiGlobalGroup);
}

bool PackMap::GetObjectByGuid(std::uint32_t guid, std::string& name, std::uint32_t& group)
{
    const auto maps = GetMaps();
    const auto found = maps->GuidIndexMap.find(guid);
    if (found == maps->GuidIndexMap.end() || static_cast<std::size_t>(found->second) >= maps->ObjectGuidTable.size()) {
        name.clear();
        group = 0;
        return false;
    }
    const tagObjectGuidRec& row = maps->ObjectGuidTable[static_cast<std::size_t>(found->second)];
    name = row.name;
    group = row.group;
    return true;
}

bool PackMap::GetObjectName(std::uint32_t guid, std::string& name)
{
    std::uint32_t group = 0;
    return GetObjectByGuid(guid, name, group);
}

bool PackMap::GetGroupObjectName(std::uint32_t group, std::string& name)
{
    const auto maps = GetMaps();
    const auto found = maps->GroupObjectNameMap.find(group);
    if (found == maps->GroupObjectNameMap.end()) {
        name.clear();
        return false;
    }
    name = found->second;
    return true;
}

bool PackMap::GetTypeName(std::uint32_t type, std::string& text)
{
    const auto maps = GetMaps();
    const auto found = maps->TypeIndexMap.find(type);
    if (found == maps->TypeIndexMap.end()) {
        text = CUtil::LoadString(IDS_UNKNOWN_TYPE);
        return false;
    }
    const tagResourceTypeRec& row = ResourceTypeTable[static_cast<std::size_t>(found->second)];
    text = CUtil::FormatText("%s (%s)", row.longName, row.shortName);
    return true;
}

std::string PackMap::FormatTypeName(std::uint32_t type)
{
    std::string text;
    GetTypeName(type, text);
    return text;
}

std::string PackMap::GetBhavName(std::uint16_t treeId, std::uint32_t semiGlobalGroup, std::uint32_t group,
                                 const std::string& packagePath)
{
    if (treeId < PrimitiveNames.size())
        return std::string(PrimitiveNames[treeId]);
    if (treeId >= kFirstGlobalTree && treeId <= kLastGlobalTree) {
        const auto maps = GetMaps();
        const std::size_t row = treeId - kFirstGlobalTree;
        return row < maps->GlobalBHavNames.size() ? maps->GlobalBHavNames[row].label : std::string();
    }
    if (treeId >= 0x1000 && treeId <= 0x1FFF)
        return PrivateTreeName(treeId, group, packagePath);
    if (treeId >= 0x2000 && treeId <= 0x2FFF) {
        std::string label;
        GetSemiGlobalName(treeId, label, semiGlobalGroup);
        return label;
    }
    return {};
}
