/*
 * Hashes stored bytes with Qt's BLAKE2b-256 and adds each input's length to a process-wide
 * counter. WrittenDigests sits on top and hashes only when an address and length pair is new to
 * its map, so a repeated buffer does not move the counter again.
 */
#include "core/format/StoredDigest.h"

#include <QByteArrayView>
#include <QCryptographicHash>

#include <algorithm>
#include <atomic>
#include <stdexcept>
#include <tuple>

namespace {
std::atomic<std::uint64_t> g_bytesDigested{0};
}

std::uint64_t StoredDigest::BytesDigested()
{
    return g_bytesDigested.load(std::memory_order_relaxed);
}

StoredDigest StoredDigest::Of(std::span<const std::uint8_t> stored)
{
    g_bytesDigested.fetch_add(stored.size(), std::memory_order_relaxed);
    const QByteArray hash = QCryptographicHash::hash(
        QByteArrayView(reinterpret_cast<const char*>(stored.data()), static_cast<qsizetype>(stored.size())),
        QCryptographicHash::Blake2b_256);
    // Without its digest no comparison could be trusted: every one would pass.
    if (hash.size() != static_cast<qsizetype>(std::tuple_size_v<decltype(m_bytes)>))
        throw std::runtime_error("BLAKE2b-256 is not available");
    StoredDigest digest;
    std::copy_n(reinterpret_cast<const std::uint8_t*>(hash.constData()),
                std::min<std::size_t>(digest.m_bytes.size(), static_cast<std::size_t>(hash.size())),
                digest.m_bytes.begin());
    // Set for empty input too, so its digest still differs from a default-constructed one.
    digest.m_known = true;
    return digest;
}

const StoredDigest& WrittenDigests::Of(std::span<const std::uint8_t> bytes, const void* heldAt)
{
    // The length is part of the key: two spans that start at one address but differ in size get
    // separate digests.
    auto [place, first] = m_digests.try_emplace({heldAt ? heldAt : bytes.data(), bytes.size()});
    if (first)
        place->second = StoredDigest::Of(bytes);
    return place->second;
}
