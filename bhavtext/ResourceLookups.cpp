/*
 * Turns the numeric ids found in BHAV instructions into names. The range an id falls in usually
 * picks the resource group, PackSys then chooses a package for that group, and LookupCache
 * supplies the decoded record; object GUIDs, shipped global trees and semi-global labels are asked
 * of PackMap instead. Most look-ups can be switched off in the settings, and an off switch has the
 * same result as a miss. A package may be absent, so each one is tested before it is dereferenced.
 */
#include "bhavtext/ResourceLookups.h"

#include "core/util/CUtilFormat.h"
#include "core/format/DbpfFormat.h"
#include "core/writing/PackFile.h"
#include "core/package/PackItem.h"
#include "core/util/ResourceTypes.h"
#include "res/StringIds.h"
#include "resources/LookupCache.h"
#include "resources/PackMap.h"
#include "resources/PackSys.h"

namespace bhavtext {
namespace {

// These bounds split ids into global 0x100 to 0xFFF, private 0x1000 to 0x1FFF and semi-global
// 0x2000 to 0x2FFF.
constexpr std::uint32_t kFirstPrivateTree = 0x1000;
constexpr std::uint32_t kFirstSemiTree = 0x2000;
// Exclusive end: 0x2FFF is the last semi-global id.
constexpr std::uint32_t kPastSemiTrees = 0x3000;
constexpr std::uint32_t kFirstGlobalTree = 0x100;
// Inclusive, unlike the bounds above. Ids up to here are named from the PackMap table, where 0x100
// is row 0 and 0x621 is row 0x521.
constexpr std::uint32_t kLastShippedGlobalTree = 0x621;
// Returned when a tree's argument count cannot be determined; 0 is kept for other outcomes.
constexpr std::uint8_t kUnknownArgCount = 4;

// Where labels and constants of an id live: the global group for global ids, the
// semi-global group for semi-global ones, the instruction's own group for the rest (ids
// below 0x100 included).
std::uint32_t LabelGroup(std::uint32_t id, std::uint32_t semiGlobalGroup, std::uint32_t group)
{
    if (id >= kFirstGlobalTree && id < kFirstPrivateTree)
        return dbpf::kGroupGlobal;
    if (id >= kFirstSemiTree && id < kPastSemiTrees)
        return semiGlobalGroup;
    // Private ids end up here, and so do ids from 0x3000 up.
    return group;
}

} // namespace

std::string FormatObjectGuidName(std::uint32_t guid)
{
    std::string name;
    std::uint32_t group = 0;
    // name and group are read only after a successful look-up.
    if (!PackMap::GetObjectByGuid(guid, name, group))
        return {};
    return CUtil::FormatText(" (0x%X: %s)", group, name);
}

std::string DescribeBconConstant(std::uint16_t index, const std::string& packagePath, std::uint32_t semiGlobalGroup,
                                 std::uint32_t group, std::uint32_t instance)
{
    if (index == 0xFFFF)
        return {};
    // Constants below 0x1000 are the global ones, those of 0x100 included and below it too.
    const std::uint32_t lookupGroup = instance < kFirstPrivateTree ? dbpf::kGroupGlobal
                                      : instance >= kFirstSemiTree && instance < kPastSemiTrees ? semiGlobalGroup
                                                                                                : group;
    // Loaded ahead of the look-up because it serves both for a missing value and for a missing
    // BCON.
    const std::string unknown = CUtil::LoadString(IDS_UNK);
    const PackSys settings;
    if (settings.UseConstantLabels()) {
        const auto package = settings.ChoosePackage(lookupGroup, PackSys::KIND_OBJECTS, 0, packagePath);
        if (const auto bcon = package ? LookupCache::GetBcon(*package, lookupGroup, instance) : nullptr) {
            // A found BCON with too few constants keeps its name and loses only the value: index 5
            // of three constants gives " (name) :0x5 (UNK".
            const std::string value = index < bcon->decimals.size() ? bcon->decimals[index] : std::string();
            return CUtil::FormatText(" (%s)", bcon->name) + CUtil::FormatText(" :0x%X", index) + " " +
                   CUtil::FormatText("(%s", value.empty() ? unknown : value);
        }
    }
    // Has the same shape as the found text, open parenthesis included, so the caller can close
    // both alike. Disabled labels, no package and no BCON all end here.
    return " (" + unknown + CUtil::FormatText(") :0x%X (", index) + unknown;
}

bool LookupStringSetText(std::string& out, const std::string& packagePath, std::uint32_t group,
                         std::uint32_t instance, std::uint32_t index)
{
    const PackSys settings;
    // The language setting counts only for sets 0x12D and 0x12E; all others are read in language
    // 1, as are these two when the setting is 0.
    const int language =
        settings.GetLanguage() != 0 && (instance == 0x12D || instance == 0x12E) ? settings.GetLanguage() : 1;
    if (!settings.UseStringTexts())
        return false;
    const auto package = settings.ChoosePackage(group, PackSys::KIND_OBJECTS, 0, packagePath);
    const auto strings = package ? LookupCache::GetStrings(*package, group, instance) : nullptr;
    if (!strings || !strings->hasData)
        return false;
    // A set with data but no content still returns true with nothing appended, so true means that
    // the set was found, not that text was added.
    if (strings->hasContent)
        out += strings->Find(language, static_cast<int>(index)).value_or(CUtil::LoadString(IDS_UNK_IN_PARENTHESES));
    return true;
}

std::uint8_t DescribeTreeCallTarget(const std::string& packagePath, std::uint16_t treeId, std::uint32_t group,
                                    std::uint32_t semiGlobalGroup, std::string& out)
{
    // Replaces whatever the caller had in out, unlike LookupStringSetText, which appends.
    out.clear();
    if (treeId < kFirstGlobalTree || treeId >= kPastSemiTrees)
        return 0;
    const std::uint32_t lookupGroup = LabelGroup(treeId, semiGlobalGroup, group);
    const int prefix = treeId < kFirstPrivateTree  ? IDS_GLOBAL_TREE_PREFIX
                       : treeId < kFirstSemiTree   ? IDS_PRIVATE_TREE_PREFIX
                                                   : IDS_SEMI_TREE_PREFIX;
    out += CUtil::LoadFormat(prefix, treeId);
    if (treeId <= kLastShippedGlobalTree) {
        const auto maps = PackMap::GetMaps();
        // Cannot wrap, as ids below 0x100 have already returned. Id 0x105 gives row 5; if the
        // table is shorter than that, only the prefix remains and the count is 0.
        const std::size_t row = treeId - kFirstGlobalTree;
        if (row < maps->GlobalBHavNames.size()) {
            out += maps->GlobalBHavNames[row].label;
            return static_cast<std::uint8_t>(maps->GlobalBHavNames[row].argCount);
        }
        return 0;
    }
    // Semi-global ids try the PackMap labels first and fall through to the package on a miss.
    // Private ids and global ones above 0x621 go straight to the package.
    if (treeId >= kFirstSemiTree) {
        std::string label;
        std::uint8_t argumentCount = 0;
        if (PackMap::GetSemiGlobalLabel(treeId, label, semiGlobalGroup, argumentCount)) {
            out += label;
            return argumentCount;
        }
    }
    const PackSys settings;
    if (!settings.UseFunctionNames()) {
        out += CUtil::LoadString(IDS_UNK_IN_PARENTHESES);
        return kUnknownArgCount;
    }
    // The calling BHAV's group decides, not the group looked in.
    const auto package = settings.ChoosePackage(group, PackSys::KIND_OBJECTS, 0, packagePath);
    if (const auto tree = package ? LookupCache::GetTreeName(*package, lookupGroup, treeId) : nullptr) {
        // A tree record without data leaves the prefix alone and counts 0 arguments, while a tree
        // that is not found gets the unknown text and the count 4.
        if (!tree->hasData)
            return 0;
        out += tree->name;
        return tree->argumentCount;
    }
    out += CUtil::LoadString(IDS_UNK_IN_PARENTHESES);
    return kUnknownArgCount;
}

std::string LookupTreeParamLabel(const std::string& packagePath, std::uint32_t semiGlobalGroup, std::uint32_t group,
                                 std::uint32_t index, std::uint32_t treeId, int kind)
{
    const PackSys settings;
    const std::uint32_t lookupGroup = LabelGroup(treeId, semiGlobalGroup, group);
    if (!settings.UseTprpLabels())
        return {};
    // Labels are asked for as their own kind and with the tree id, where the look-ups above pass
    // KIND_OBJECTS and 0.
    const auto package = settings.ChoosePackage(lookupGroup, PackSys::KIND_LABELS, treeId, packagePath);
    if (!package)
        return {};
    // Only kind 1 asks for parameters; any other value asks for locals. A miss becomes an empty
    // string, so callers cannot tell it from an empty label.
    return LookupTprpLabel(*package, lookupGroup, treeId, kind == 1, index).value_or(std::string());
}

std::string LookupTreeConstantLabel(const std::string& packagePath, std::uint32_t semiGlobalGroup,
                                    std::uint32_t group, std::uint32_t index, std::uint32_t bconInstance)
{
    const PackSys settings;
    // The group comes from LabelGroup, whereas DescribeBconConstant has its own rule: for instance
    // 0x50 this looks in the instruction's own group, that one in the global group.
    const std::uint32_t lookupGroup = LabelGroup(bconInstance, semiGlobalGroup, group);
    if (!settings.UseTrcnLabels())
        return {};
    const auto package = settings.ChoosePackage(lookupGroup, PackSys::KIND_LABELS, bconInstance, packagePath);
    const auto labels = package ? LookupCache::GetTrcn(*package, lookupGroup, bconInstance) : nullptr;
    // The null test must come first, and an index past the end counts as no label.
    return labels && index < labels->size() ? (*labels)[index] : std::string();
}

} // namespace bhavtext
