#pragma once
// The package tree's model, as plain functions: under which category each group of a package
// is shown, the category rows in index order, and the texts of the tree's nodes. The tree view
// and its workers build the widget from these.

#include <cstdint>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace app {

// The category of the groups that belong nowhere else.
inline constexpr std::uint32_t kUnknownCategory = 0xCCCCCCCC;
inline constexpr std::uint32_t kLocalGroup = 0xFFFFFFFF;
inline constexpr std::uint32_t kGlobalGroup = 0x7FD46CD0;

// The package's own group under its semi-global group, the global group and named groups under
// themselves, a group with a semi-global group under that one; the rest unknown (the package's
// own group under itself).
std::uint32_t ResolveCategory(std::uint32_t group, std::uint32_t packageSemiGlobalGroup);

// The groups of one category, in the order they first appear in the index.
struct CategoryRow {
    std::uint32_t category = 0;
    std::vector<std::uint32_t> groups;
};

// Collects the categories of an index walk: each group once, under its category, categories in
// the order their first group appears.
class CategoryCollector {
public:
    explicit CategoryCollector(std::uint32_t packageSemiGlobalGroup) : m_semiGlobal(packageSemiGlobalGroup) {}
    void Add(std::uint32_t group);
    const std::vector<CategoryRow>& Rows() const { return m_rows; }

private:
    std::uint32_t m_semiGlobal;
    std::unordered_map<std::uint32_t, std::uint32_t> m_categoryOfGroup;
    std::unordered_map<std::uint32_t, std::size_t> m_rowOfCategory;
    std::vector<CategoryRow> m_rows;
};

// "name (0x%08X) (count)", or "Unknown Group (count)" for the unknown category.
std::string CategoryNodeText(const CategoryRow& row);
// The object the group holds as "name (0x%08X)"; for the package's own group its own name;
// a named group as "*name (0x%08X)"; else "Unknown Group (0x%08X)".
std::string GroupNodeText(std::uint32_t group, const std::string& packageObjectName);
// "*All Groups (count)" of the entries of the whole index.
std::string AllEntriesNodeText(std::uint32_t entryCount);
// "type name (count)".
std::string TypeNodeText(std::uint32_t type, int count);

// The type children of a group node after a new count: each type reuses the child that has
// it, or is added at the end. existing: the children's types in order; the result gives, per
// counted type, the child index (existing.size() and on for new children) and its text.
struct TypeNodeUpdate {
    std::size_t child;
    std::uint32_t type;
    std::string text;
};
std::vector<TypeNodeUpdate> MergeTypeNodes(const std::vector<std::uint32_t>& existing,
                                           const std::vector<std::pair<std::uint32_t, int>>& counts);

} // namespace app
