/*
 * Hashes stored bytes with Qt into a fixed 32-byte digest, throwing if the hash comes back in any
 * other length.
 */
#include "core/StoredDigest.h"

#include <QByteArrayView>
#include <QCryptographicHash>

#include <algorithm>
#include <stdexcept>
#include <tuple>

StoredDigest StoredDigest::Of(std::span<const std::uint8_t> stored)
{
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
    // Equality compares this flag too, so a digest made here, even of an empty span, never equals
    // a default-constructed one.
    digest.m_known = true;
    return digest;
}
