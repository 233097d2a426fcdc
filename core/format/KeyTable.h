#pragma once
// A table from an item's key (type, group, instance) to a value below 0xFFFFFFFF, for look-ups over a
// whole index: open addressing in one flat block, so that building it for 100,000 entries is
// a few allocations instead of one per entry, and a look-up touches one or two cache lines.

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

class KeyTable {
public:
    struct Key {
        std::uint32_t type, group, instance;
        bool operator==(const Key&) const = default;
    };

    // Room for count keys without growing.
    void Reserve(std::size_t count)
    {
        if (count * 5 > m_slots.size() * 4)
            Rehash(Capacity(count));
    }
    // The value under key; an existing key gets the new value, or keeps its own with keepFirst.
    void Put(const Key& key, std::uint32_t value, bool keepFirst = false)
    {
        Reserve(m_size + 1);
        Slot& slot = Probe(key);
        if (slot.stored != 0) {
            if (!keepFirst)
                slot.stored = Stored(value);
            return;
        }
        slot = Slot{key, Stored(value)};
        ++m_size;
    }
    std::optional<std::uint32_t> Find(const Key& key) const
    {
        if (m_slots.empty())
            return std::nullopt;
        const Slot& slot = const_cast<KeyTable*>(this)->Probe(key);
        return slot.stored != 0 ? std::optional(static_cast<std::uint32_t>(slot.stored - 1)) : std::nullopt;
    }
    bool Contains(const Key& key) const { return Find(key).has_value(); }
    // Starts loading the slot where key's probe begins: a walk that puts or finds many keys
    // names one some steps ahead, so that the table's cache misses overlap.
    void Prefetch(const Key& key) const
    {
        // GCC 12 drops __builtin_prefetch here as dead code, so on x86 the instruction is
        // written out.
        if (m_mask == 0)
            return;
        const Slot* slot = m_slots.data() + (Hash(key) & m_mask);
#if defined(__x86_64__) || defined(__i386__)
        asm volatile("prefetcht0 %0" : : "m"(*reinterpret_cast<const char*>(slot)));
#else
        __builtin_prefetch(slot);
#endif
    }
    // How far ahead a walk names its keys to Prefetch.
    static constexpr std::size_t kPrefetchDistance = 16;
    std::size_t Size() const { return m_size; }
    bool Empty() const { return m_size == 0; }
    void Clear()
    {
        m_slots = {};
        m_mask = 0;
        m_size = 0;
    }

private:
    // 16 bytes: the value is stored plus one, so that 0 marks an empty slot.
    struct Slot {
        Key key{};
        std::uint32_t stored = 0;
    };
    static std::uint32_t Stored(std::uint32_t value) { return value + 1; }

    // At most four slots in five full: the table stays small enough to stay in the caches,
    // and a probe still ends within a cache line or two.
    static std::size_t Capacity(std::size_t count) { return std::bit_ceil(std::max<std::size_t>(16, count * 5 / 4 + 1)); }
    static std::size_t Hash(const Key& k)
    {
        std::uint64_t h = (std::uint64_t{k.type} << 32 | k.instance) ^ (std::uint64_t{k.group} * 0x9E3779B97F4A7C15ull);
        h ^= h >> 31;
        h *= 0xBF58476D1CE4E5B9ull;
        return static_cast<std::size_t>(h ^ (h >> 29));
    }
    // The slot that holds key, or the empty slot where it would go.
    Slot& Probe(const Key& key)
    {
        for (std::size_t i = Hash(key) & m_mask;; i = (i + 1) & m_mask) {
            Slot& slot = m_slots[i];
            if (slot.stored == 0 || slot.key == key)
                return slot;
        }
    }
    void Rehash(std::size_t capacity)
    {
        std::vector<Slot> old = std::move(m_slots);
        m_slots.assign(capacity, Slot{});
        m_mask = capacity - 1;
        for (const Slot& slot : old)
            if (slot.stored != 0)
                Probe(slot.key) = slot;
    }

    std::vector<Slot> m_slots;
    std::size_t m_mask = 0; // the slot count less one, a power of two less one
    std::size_t m_size = 0;
};
