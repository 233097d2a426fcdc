#include "resources/LookupCache.h"

#include <map>
#include <mutex>
#include <unordered_map>

#include "core/writing/PackFile.h"
#include "core/package/PackItem.h"
#include "core/util/ResourceTypes.h"
#include "platform/Profile.h"
#include "resources/PackNodeBCON.h"
#include "resources/PackNodeSTR.h"
#include "resources/PackNodeTPRP.h"
#include "resources/PackNodeTRCN.h"

namespace {

struct Key {
    std::uint32_t type, group, instance;
    bool operator==(const Key&) const = default;
};
struct KeyHash {
    std::size_t operator()(const Key& k) const noexcept
    {
        return (std::size_t{k.group} * 0x9E3779B97F4A7C15ull) ^ (std::size_t{k.instance} << 1) ^ k.type;
    }
};

// What is cached for one reading of a package (PackFile::GetReadSerial): a package opened
// anew, or reloaded after its file changed, is another reading. Each resource type decodes to
// its own form; the key's type tells which one an entry holds.
using Decoded = std::unordered_map<Key, std::shared_ptr<const void>, KeyHash>;

// Readings of packages that are closed or reopened stay until they are the oldest of more
// than this many.
constexpr std::size_t kReadings = 16;

struct Cache {
    std::mutex mutex;
    std::uint64_t generation = 0;
    std::map<std::uint64_t, Decoded> readings; // by serial: the oldest first
};

Cache& TheCache()
{
    static Cache cache;
    return cache;
}

constexpr std::size_t kArgCountByte = 69; // the argument count in a BHAV's header
constexpr std::uint8_t kUnknownArgCount = 4;

std::shared_ptr<const void> DecodeTprp(PackItem& item)
{
    // Only what a tree can name is kept: a TPRP may hold millions of labels.
    PackNodeTPRP node;
    node.LoadNode(&item);
    if (!node.HasContent())
        return nullptr;
    auto labels = std::make_shared<DecodedLabels>();
    for (int i = 0; i < node.GetRecordCount(0); ++i)
        labels->params.push_back(node.GetLabel(true, i));
    for (int i = 0; i < node.GetRecordCount(1); ++i)
        labels->locals.push_back(node.GetLabel(false, i));
    return labels;
}

std::shared_ptr<const void> DecodeTrcn(PackItem& item)
{
    PackNodeTRCN node;
    node.LoadNode(&item);
    auto labels = std::make_shared<std::vector<std::string>>();
    for (int i = 0; i < node.GetRecordCount(0); ++i)
        labels->push_back(node.GetLabelText(i));
    return labels;
}

std::shared_ptr<const void> DecodeBcon(PackItem& item)
{
    PackNodeBCON node;
    node.LoadNode(&item);
    auto constants = std::make_shared<DecodedConstants>();
    constants->name = item.GetName();
    for (int i = 0; i < node.GetRecordCount(0); ++i)
        constants->decimals.push_back(node.FormatConstantDecimal(i));
    return constants;
}

std::shared_ptr<const void> DecodeStrings(PackItem& item)
{
    auto strings = std::make_shared<DecodedStrings>();
    strings->hasData = item.HasData();
    if (!strings->hasData)
        return strings;
    PackNodeSTR node;
    node.LoadNode(&item);
    strings->hasContent = node.HasContent();
    if (!strings->hasContent)
        return strings;
    strings->values.resize(strlist::kLanguageCount);
    for (int language = 0; language < strlist::kLanguageCount; ++language) {
        auto& values = strings->values[static_cast<std::size_t>(language)];
        for (int i = 0; i < node.GetRecordCount(language); ++i) {
            std::string value, description;
            values.push_back(node.GetString(language, i, value, description) ? std::optional(std::move(value))
                                                                             : std::nullopt);
        }
    }
    return strings;
}

std::shared_ptr<const void> DecodeTreeName(PackItem& item)
{
    auto tree = std::make_shared<DecodedTreeName>();
    tree->hasData = item.HasData();
    if (!tree->hasData)
        return tree;
    tree->name = item.GetName();
    const auto data = item.GetData();
    tree->argumentCount = data.size() > kArgCountByte ? data[kArgCountByte] : kUnknownArgCount;
    return tree;
}

using Decoder = std::shared_ptr<const void> (*)(PackItem&);

// The reading's entries, made when it is new; settings changed since the last look-up drop
// every entry. The cache's lock is held.
Decoded& ReadingOf(Cache& cache, std::uint64_t serial)
{
    if (cache.generation != platform::ProfileGeneration()) {
        cache.readings.clear();
        cache.generation = platform::ProfileGeneration();
    }
    auto [reading, added] = cache.readings.try_emplace(serial);
    if (added && cache.readings.size() > kReadings)
        cache.readings.erase(cache.readings.begin());
    return reading->second;
}

std::shared_ptr<const void> Get(PackFile& package, const Key& key, Decoder decode)
{
    Cache& cache = TheCache();
    const std::uint64_t serial = package.GetReadSerial();
    if (serial == 0)
        return nullptr; // never opened: nothing to find
    {
        std::lock_guard lock(cache.mutex);
        const Decoded& decoded = ReadingOf(cache, serial);
        if (const auto found = decoded.find(key); found != decoded.end())
            return found->second;
    }
    auto item = package.FindItem(0, key.type, key.group, key.instance);
    std::shared_ptr<const void> decoded = item ? decode(*item) : nullptr;
    std::lock_guard lock(cache.mutex);
    ReadingOf(cache, serial)[key] = decoded; // a miss is kept too: it is asked for as often
    return decoded;
}

template <typename T>
std::shared_ptr<const T> GetAs(PackFile& package, std::uint32_t type, std::uint32_t group, std::uint32_t instance,
                               Decoder decode)
{
    return std::static_pointer_cast<const T>(Get(package, Key{type, group, instance}, decode));
}

} // namespace

std::optional<std::string> DecodedStrings::Find(int language, int index) const
{
    if (language < 0 || static_cast<std::size_t>(language) >= values.size() || index < 0)
        return std::nullopt;
    const auto& list = values[static_cast<std::size_t>(language)];
    return static_cast<std::size_t>(index) < list.size() ? list[static_cast<std::size_t>(index)] : std::nullopt;
}

std::shared_ptr<const DecodedLabels> LookupCache::GetTprp(PackFile& package, std::uint32_t group, std::uint32_t instance)
{
    return GetAs<DecodedLabels>(package, tprp::kMagic, group, instance, DecodeTprp);
}

std::shared_ptr<const std::vector<std::string>> LookupCache::GetTrcn(PackFile& package, std::uint32_t group,
                                                                     std::uint32_t instance)
{
    return GetAs<std::vector<std::string>>(package, restype::TRCN, group, instance, DecodeTrcn);
}

std::shared_ptr<const DecodedConstants> LookupCache::GetBcon(PackFile& package, std::uint32_t group,
                                                             std::uint32_t instance)
{
    return GetAs<DecodedConstants>(package, restype::BCON, group, instance, DecodeBcon);
}

std::shared_ptr<const DecodedStrings> LookupCache::GetStrings(PackFile& package, std::uint32_t group,
                                                              std::uint32_t instance)
{
    return GetAs<DecodedStrings>(package, restype::STR, group, instance, DecodeStrings);
}

std::shared_ptr<const DecodedTreeName> LookupCache::GetTreeName(PackFile& package, std::uint32_t group,
                                                                std::uint32_t instance)
{
    return GetAs<DecodedTreeName>(package, restype::BHAV, group, instance, DecodeTreeName);
}

void LookupCache::Clear()
{
    Cache& cache = TheCache();
    std::lock_guard lock(cache.mutex);
    cache.readings.clear();
}

std::optional<std::string> LookupTprpLabel(PackFile& package, std::uint32_t group, std::uint32_t treeId, bool isParam,
                                           std::uint32_t index)
{
    const auto labels = LookupCache::GetTprp(package, group, treeId);
    if (!labels)
        return std::nullopt;
    const auto& list = isParam ? labels->params : labels->locals;
    if (index >= list.size())
        return std::nullopt;
    return list[index];
}
