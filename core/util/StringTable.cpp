// The compiled-in string table behind CUtil::LoadString and CUtil::LoadFormat.
#include "core/util/CUtilFormat.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "platform/HandleRegistry.h"

namespace CUtil {
namespace {

struct StringRow {
    int id;
    std::string_view text;
};

constexpr StringRow kStringTable[] = {
#define MORVEK_STRING(id, text) {id, text},
#include "res/StringTable.inc"
#undef MORVEK_STRING
};

constexpr bool StrictlyAscending()
{
    for (std::size_t i = 1; i < std::size(kStringTable); ++i)
        if (kStringTable[i - 1].id >= kStringTable[i].id)
            return false;
    return true;
}
static_assert(StrictlyAscending(), "res/StringTable.inc must list each id once, in ascending order");

} // namespace

std::string LoadString(int id)
{
    // A language module made current with CUtil::UseResourceModule speaks first. An empty text
    // of its own is one it lacks: callers take an empty reason for no reason at all (a target
    // refused as a link, a zip that failed), so an empty translation must not silence them.
    if (const auto module = platform::HandleRegistry::Instance().ResourceModule())
        if (auto text = module->FindString(id); text && !text->empty())
            return *std::move(text);
    const auto* end = std::end(kStringTable);
    const auto* row = std::lower_bound(std::begin(kStringTable), end, id,
                                       [](const StringRow& r, int wanted) { return r.id < wanted; });
    return row != end && row->id == id ? std::string(row->text) : std::string();
}

} // namespace CUtil
