#include "resources/LabelCache.h"

#include <mutex>
#include <unordered_map>

#include "core/PackFile.h"
#include "platform/Profile.h"
#include "resources/PackNodeTPRP.h"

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

// What is cached for one package object: valid while its path and time are the same.
struct PackageEntry {
    std::string path;
    std::optional<std::int64_t> stamp;
    std::unordered_map<Key, std::shared_ptr<const DecodedLabels>, KeyHash> labels;
};

struct Cache {
    std::mutex mutex;
    std::uint64_t generation = 0;
    std::unordered_map<const PackFile*, PackageEntry> packages;
};

Cache& TheCache()
{
    static Cache cache;
    return cache;
}

std::shared_ptr<const DecodedLabels> DecodeTprp(PackFile& package, std::uint32_t group, std::uint32_t instance)
{
    auto item = package.FindItem(0, tprp::kMagic, group, instance);
    if (!item)
        return nullptr;
    PackNodeTPRP node;
    node.LoadNode(item.get());
    if (!node.HasContent())
        return nullptr;
    auto labels = std::make_shared<DecodedLabels>();
    for (int i = 0; i < node.GetRecordCount(0); ++i)
        labels->params.push_back(node.GetLabel(true, i));
    for (int i = 0; i < node.GetRecordCount(1); ++i)
        labels->locals.push_back(node.GetLabel(false, i));
    return labels;
}

} // namespace

std::shared_ptr<const DecodedLabels> LabelCache::GetTprp(PackFile& package, std::uint32_t group, std::uint32_t instance)
{
    Cache& cache = TheCache();
    const Key key{tprp::kMagic, group, instance};
    {
        std::lock_guard lock(cache.mutex);
        if (cache.generation != platform::ProfileGeneration()) {
            cache.packages.clear();
            cache.generation = platform::ProfileGeneration();
        }
        PackageEntry& entry = cache.packages[&package];
        if (entry.path != package.GetPath() || entry.stamp != package.GetStoredWriteTime()) {
            entry = PackageEntry{package.GetPath(), package.GetStoredWriteTime(), {}};
        }
        if (const auto found = entry.labels.find(key); found != entry.labels.end())
            return found->second;
    }
    // Decoded outside the cache's lock; the caller holds the package itself.
    auto labels = DecodeTprp(package, group, instance);
    std::lock_guard lock(cache.mutex);
    PackageEntry& entry = cache.packages[&package];
    if (entry.path == package.GetPath() && entry.stamp == package.GetStoredWriteTime())
        entry.labels[key] = labels; // a miss is kept too: it is asked for as often
    return labels;
}

void LabelCache::Clear()
{
    Cache& cache = TheCache();
    std::lock_guard lock(cache.mutex);
    cache.packages.clear();
}

std::optional<std::string> LookupTprpLabel(PackFile& package, std::uint32_t group, std::uint32_t treeId, bool isParam,
                                           std::uint32_t index)
{
    const auto labels = LabelCache::GetTprp(package, group, treeId);
    if (!labels)
        return std::nullopt;
    const auto& list = isParam ? labels->params : labels->locals;
    if (index >= list.size())
        return std::nullopt;
    return list[index];
}
