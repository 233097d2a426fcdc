/*
 * Resolves a string scope to a resource group and appends a string of that group to a text under
 * construction. AppendScopedString builds the bracketed substitute and hands it to AppendString,
 * which asks GroupOf for the group and adds either the string found or the substitute. ScopeOf
 * supplies the scope to callers that hold it as flag bits.
 */
#include "bhavtext/PrimitiveStrings.h"

#include "bhavtext/ResourceLookups.h"
#include "core/util/CUtilFormat.h"
#include "core/format/DbpfFormat.h"

namespace bhavtext {

std::uint32_t GroupOf(StringScope scope, const BhavInstructionContext& c)
{
    return scope == StringScope::Global       ? dbpf::kGroupGlobal
           : scope == StringScope::SemiGlobal ? c.semiGlobalGroup
                                              : c.group;
}

StringScope ScopeOf(std::uint32_t flags, unsigned globalBit, unsigned semiGlobalBit)
{
    // Both bit numbers must stay below 32, the width of flags, or the shift is undefined.
    return ((flags >> globalBit) & 1u)       ? StringScope::Global
           : ((flags >> semiGlobalBit) & 1u) ? StringScope::SemiGlobal
                                             : StringScope::Private;
}

void AppendString(std::string& out, const BhavInstructionContext& c, StringScope scope, std::uint32_t set,
                  std::uint32_t index, std::string_view notFound)
{
    if (!LookupStringSetText(out, c.packagePath, GroupOf(scope, c), set, index))
        out += notFound;
}

void AppendScopedString(std::string& out, const BhavInstructionContext& c, StringScope scope, std::uint32_t set,
                        std::uint32_t index)
{
    const char* name = scope == StringScope::Global       ? "Global"
                       : scope == StringScope::SemiGlobal ? "SemiGlobal"
                                                          : "Private";
    AppendString(out, c, scope, set, index, CUtil::FormatText("[%s STR# 0x%X:0x%X]", name, set, index));
}

} // namespace bhavtext
