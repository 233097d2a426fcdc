/*
 * Holds one name source for the whole process and resolves groups and names through it, falling
 * back to the given group or an empty name when there is none. Each look-up holds its own shared
 * pointer, so a source replaced meanwhile lives until the look-up ends.
 */
#include "core/format/PackNames.h"

#include <algorithm>
#include <cstring>
#include <mutex>

#include "core/util/CUtilName.h"
#include "core/format/DbpfFormat.h"
#include "platform/SharedValue.h"

namespace {
// Built on first call, so a source can be set even while other statics are being initialised.
platform::SharedValue<std::shared_ptr<const PackNameSource>>& Source()
{
    static platform::SharedValue<std::shared_ptr<const PackNameSource>> source;
    return source;
}
} // namespace

void SetPackNameSource(std::shared_ptr<const PackNameSource> source)
{
    Source().Set(std::move(source));
}

std::shared_ptr<const PackNameSource> GetPackNameSource()
{
    return Source().Get();
}

std::uint32_t ResolveSemiGlobalGroup(std::uint32_t itemGroup, std::uint32_t packageSemiGlobalGroup)
{
    // The package's own group wins for local items; 0 means it has none, and the item then goes
    // through the look-ups below.
    if (itemGroup == dbpf::kGroupLocal && packageSemiGlobalGroup != 0)
        return packageSemiGlobalGroup;
    if (itemGroup == dbpf::kGroupGlobal)
        return itemGroup;
    if (const auto names = GetPackNameSource()) {
        // A group with a name of its own is kept, even if the source also gives a semi-global
        // group for it.
        if (names->GetGroupName(itemGroup))
            return itemGroup;
        if (const auto semiGlobal = names->GetSemiGlobalGroup(itemGroup))
            return *semiGlobal;
    }
    return itemGroup;
}

std::string ReadResourceFileName(std::uint32_t type, std::span<const std::uint8_t> data)
{
    if (CUtil::HasResourceFileName(type)) {
        // The name may fill all 64 bytes with no terminator, so the scan is bounded; empty data
        // may have a null pointer, which strnlen must not get.
        const std::size_t field = std::min<std::size_t>(data.size(), 64);
        const auto* bytes = reinterpret_cast<const char*>(data.data());
        std::string name = CUtil::Utf8ToAnsi(std::string_view(bytes, field ? strnlen(bytes, field) : 0));
        if (!name.empty())
            return name;
    }
    if (const auto names = GetPackNameSource())
        return names->GetTypeName(type).value_or(std::string());
    return {};
}

std::optional<StoredBlockName> ReadBlockName(std::span<const std::uint8_t> data)
{
    const auto found = CUtil::GroupIdFromBlockName(data);
    if (!found)
        return std::nullopt;
    const auto bytes = data.subspan(found->start, std::min<std::size_t>(found->length, 4095));
    return StoredBlockName{found->groupId,
                           CUtil::Utf8ToAnsi(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()))};
}
