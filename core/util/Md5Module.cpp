/*
 * Hashes the whole span in one pass with a hash object local to the call, so calls share no state,
 * and copies at most 16 digest bytes into a zero-filled array.
 */
#include "core/util/Md5Module.h"

#include <QCryptographicHash>

#include <algorithm>

std::array<std::uint8_t, 16> Md5Module::GetMD5(std::span<const std::uint8_t> data) const
{
    QCryptographicHash hash(QCryptographicHash::Md5);
    hash.addData(QByteArrayView(reinterpret_cast<const char*>(data.data()), static_cast<qsizetype>(data.size())));
    const QByteArray digest = hash.result();
    std::array<std::uint8_t, 16> bytes{};
    std::copy_n(reinterpret_cast<const std::uint8_t*>(digest.constData()), std::min<qsizetype>(digest.size(), 16),
                bytes.begin());
    return bytes;
}
