#include "core/PackageRewriter.h"

#include <QFile>
#include <QSaveFile>

#include <mutex>

#include "platform/FileError.h"
#include "platform/SharedValue.h"

namespace {

platform::SharedValue<PackageRewriter::FaultHook>& Hook()
{
    static platform::SharedValue<PackageRewriter::FaultHook> hook;
    return hook;
}

constexpr std::size_t kChunk = 1 << 20;

} // namespace

void PackageRewriter::SetFaultHookForTests(FaultHook hook)
{
    Hook().Set(std::move(hook));
}

void PackageRewriter::AddBytes(std::vector<std::uint8_t> bytes)
{
    m_size += bytes.size();
    m_pieces.push_back(Piece{std::move(bytes), {}, 0, 0});
}

void PackageRewriter::AddFileRange(RangeReader reader, std::uint64_t offset, std::uint64_t length)
{
    if (length == 0)
        return;
    m_size += length;
    m_pieces.push_back(Piece{{}, std::move(reader), offset, length});
}

void PackageRewriter::Commit()
{
    const FaultHook hook = Hook().Get();
    // A package the user made read-only is made writable, as writers always did: replacing
    // it is what the user asked for.
    QFile existing(QString::fromStdString(m_target));
    if (existing.exists() && !(existing.permissions() & QFileDevice::WriteOwner))
        existing.setPermissions(existing.permissions() | QFileDevice::WriteOwner);
    QSaveFile file(QString::fromStdString(m_target));
    // Never fall back to writing the target itself: that is what could leave it half-written.
    file.setDirectWriteFallback(false);
    auto fail = [&](const std::string& why) {
        file.cancelWriting();
        throw platform::FileError("Cannot write " + m_target + ": " + why + ". The package was left as it was.",
                                  m_target);
    };
    if (!file.open(QIODevice::WriteOnly))
        fail(file.errorString().toStdString());

    std::uint64_t written = 0;
    auto write = [&](const std::uint8_t* data, std::size_t size) {
        if (hook && !hook(written))
            fail("No space left on device");
        if (file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size)) != static_cast<qint64>(size))
            fail(file.errorString().toStdString());
        written += size;
    };

    std::vector<std::uint8_t> buffer;
    for (const Piece& piece : m_pieces) {
        if (!piece.reader) {
            if (!piece.bytes.empty())
                write(piece.bytes.data(), piece.bytes.size());
            continue;
        }
        buffer.resize(static_cast<std::size_t>(std::min<std::uint64_t>(kChunk, piece.length)));
        for (std::uint64_t done = 0; done < piece.length;) {
            const auto size = static_cast<std::size_t>(std::min<std::uint64_t>(buffer.size(), piece.length - done));
            if (!piece.reader(piece.offset + done, std::span<std::uint8_t>(buffer.data(), size)))
                fail("the package could not be read");
            write(buffer.data(), size);
            done += size;
        }
    }
    if (!file.commit())
        throw platform::FileError("Cannot replace " + m_target + ": " + file.errorString().toStdString() +
                                      ". The package was left as it was.",
                                  m_target);
}
