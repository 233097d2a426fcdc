/*
 * Sorts a package's groups into categories and words the tree's nodes, with names looked up in
 * PackMap. CategoryCollector takes groups one at a time, asks ResolveCategory where each belongs
 * and builds the rows that CategoryNodeText labels. MergeTypeNodes matches fresh type counts to
 * the children a group node already has.
 */
#include "app/browser/PackTree.h"

#include "core/util/CUtilFormat.h"
#include "res/StringIds.h"
#include "resources/PackMap.h"

namespace app {

std::uint32_t ResolveCategory(std::uint32_t group, std::uint32_t packageSemiGlobalGroup)
{
    // A semi-global group of 0 counts as none: the local group then goes through the lookups below
    // and ends under itself if they fail.
    if (group == kLocalGroup && packageSemiGlobalGroup != 0)
        return packageSemiGlobalGroup;
    if (group == kGlobalGroup)
        return group;
    std::string name;
    if (PackMap::GetGroupName(group, name))
        return group;
    std::uint32_t semiGlobal = 0;
    if (PackMap::GetSemiGlobalGroup(group, semiGlobal))
        return semiGlobal;
    return group == kLocalGroup ? kLocalGroup : kUnknownCategory;
}

void CategoryCollector::Add(std::uint32_t group)
{
    // A repeated group stops here, so the count in a category's text is of distinct groups, not of
    // entries.
    if (m_categoryOfGroup.count(group))
        return;
    const std::uint32_t category = ResolveCategory(group, m_semiGlobal);
    m_categoryOfGroup.emplace(group, category);
    const auto row = m_rowOfCategory.find(category);
    if (row != m_rowOfCategory.end()) {
        m_rows[row->second].groups.push_back(group);
        return;
    }
    // Keeps an index, which stays valid when m_rows reallocates; the size is read before the push,
    // so it is the new row's position.
    m_rowOfCategory.emplace(category, m_rows.size());
    m_rows.push_back({category, {group}});
}

std::string CategoryNodeText(const CategoryRow& row)
{
    const int count = static_cast<int>(row.groups.size());
    if (row.category == kUnknownCategory)
        return CUtil::LoadFormat(IDS_UNKNOWN_CATEGORY, count);
    std::string name;
    PackMap::GetGroupName(row.category, name); // "Unknown Group" when it has none
    return CUtil::FormatText("%s (0x%08X) (%d)", name, row.category, count);
}

std::string GroupNodeText(std::uint32_t group, const std::string& packageObjectName)
{
    std::string name;
    if (PackMap::GetGroupObjectName(group, name))
        return CUtil::FormatText("%s (0x%08X)", name, group);
    if (group == kLocalGroup && !packageObjectName.empty())
        return CUtil::FormatText("%s (0x%08X)", packageObjectName, group);
    if (PackMap::GetGroupName(group, name))
        return CUtil::FormatText("*%s (0x%08X)", name, group);
    return CUtil::LoadFormat(IDS_UNKNOWN_GROUP_ID, group);
}

std::string AllEntriesNodeText(std::uint32_t entryCount)
{
    return CUtil::LoadString(IDS_ALL_GROUPS) + CUtil::FormatText(" (%d)", static_cast<int>(entryCount));
}

std::string TypeNodeText(std::uint32_t type, int count)
{
    std::string name;
    PackMap::GetTypeName(type, name); // "Unknown Type" when it has none
    return name + CUtil::FormatText(" (%d)", count);
}

std::vector<TypeNodeUpdate> MergeTypeNodes(const std::vector<std::uint32_t>& existing,
                                           const std::vector<std::pair<std::uint32_t, int>>& counts)
{
    std::vector<TypeNodeUpdate> updates;
    // New children are numbered after the existing ones. With existing types {5, 9} and counts for
    // 9, 4 and 7, the children are 1, 2 and 3.
    std::size_t next = existing.size();
    for (const auto& [type, count] : counts) {
        std::size_t child = next;
        for (std::size_t i = 0; i < existing.size(); ++i)
            if (existing[i] == type)
                child = i;
        // A match is below existing.size(), so child equals next only for a new type. A new type
        // listed twice in counts would get two children.
        if (child == next)
            ++next;
        updates.push_back({child, type, TypeNodeText(type, count)});
    }
    return updates;
}

} // namespace app
