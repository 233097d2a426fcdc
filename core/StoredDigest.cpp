#include "core/StoredDigest.h"

#include <QByteArrayView>
#include <QCryptographicHash>

#include <algorithm>

StoredDigest StoredDigest::Of(std::span<const std::uint8_t> stored)
{
    const QByteArray hash = QCryptographicHash::hash(
        QByteArrayView(reinterpret_cast<const char*>(stored.data()), static_cast<qsizetype>(stored.size())),
        QCryptographicHash::Blake2b_256);
    StoredDigest digest;
    std::copy_n(reinterpret_cast<const std::uint8_t*>(hash.constData()),
                std::min<std::size_t>(digest.m_bytes.size(), static_cast<std::size_t>(hash.size())),
                digest.m_bytes.begin());
    digest.m_known = true;
    return digest;
}
