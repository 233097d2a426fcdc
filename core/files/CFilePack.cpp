#include "core/files/CFilePack.h"

#include <QFileDevice>
#include <QFileInfo>

#include <sys/stat.h>

#include <filesystem>
#include <system_error>

#include "core/util/CUtilFile.h"
#include "core/files/FileIo.h"
#include "core/util/CUtilFormat.h"
#include "core/util/GuardedBlock.h"
#include "core/util/PackException.h"
#include "core/files/PackMem.h"
#include "core/files/PackageRewriter.h"
#include "core/files/RegularFile.h"
#include "platform/FileError.h"
#include "res/OwnStringIds.h"
#include "res/StringIds.h"

namespace {

[[noreturn]] void ThrowText(const std::string& text)
{
    PackException error;
    error.SetText(text);
    throw error;
}


// Where the open file really is now (it may have been renamed or deleted since it opened).
std::string PathOfOpenFile(const QFile& file)
{
    std::error_code error;
    const auto link = std::filesystem::read_symlink("/proc/self/fd/" + std::to_string(file.handle()), error);
    return error ? std::string() : link.string();
}

std::string Canonical(const std::string& path)
{
    std::error_code error;
    const auto canonical = std::filesystem::canonical(path, error);
    return error ? std::string() : canonical.string();
}

void MakeWritable(const std::string& path)
{
    QFile file(QString::fromStdString(path));
    const auto permissions = file.permissions();
    if (file.exists() && !(permissions & QFileDevice::WriteOwner))
        file.setPermissions(permissions | QFileDevice::WriteOwner);
}

} // namespace

void CFilePack::CloseIfOpen()
{
    if (m_file.isOpen())
        m_file.close();
}

bool CFilePack::IsValid()
{
    const bool valid = !m_path.empty() && CUtil::FileExists(m_path) && m_file.isOpen() &&
                       CUtil::FileExists(PathOfOpenFile(m_file)) && PathOfOpenFile(m_file) == Canonical(m_path);
    if (!valid)
        m_path.clear();
    return valid;
}

std::uint64_t CFilePack::GetSize()
{
    return IsValid() ? static_cast<std::uint64_t>(m_file.size()) : 0;
}

std::uint64_t CFilePack::GetEndPosition()
{
    if (!m_file.isOpen() || !m_file.seek(m_file.size()))
        return 0;
    return static_cast<std::uint64_t>(m_file.pos());
}

bool CFilePack::OpenFile(const std::string& path, Mode mode)
{
    return RunGuarded([&] {
        CloseIfOpen();
        SetPath(path);
        if (mode == Mode::ReadOnly) {
            // A FIFO or a device named like a package would block the open or never end.
            std::string why;
            if (!CUtil::OpenRegularFileForRead(path, m_file, &why))
                ThrowText(CUtil::LoadFormat(IDS_CANNOT_OPEN_FILE, path) + CUtil::ReasonLine(why));
            if (GetSize() != GetEndPosition())
                ThrowText(CUtil::LoadFormat(IDS_CANNOT_OPEN_FILE, path));
            return;
        }
        MakeWritable(path);
        QIODevice::OpenMode openMode =
            mode == Mode::Create ? (QIODevice::ReadWrite | QIODevice::Truncate) : QIODevice::ReadWrite;
        if (mode == Mode::ReadWrite && !CUtil::FileExists(path))
            openMode |= QIODevice::ExistingOnly;
        m_file.setFileName(QString::fromStdString(path));
        if (!m_file.open(openMode) || GetSize() != GetEndPosition())
            ThrowText(CUtil::LoadFormat(IDS_CANNOT_OPEN_FILE, path));
    });
}

std::optional<std::vector<std::uint8_t>> CFilePack::ReadAt(std::uint64_t offset, std::uint32_t size) const
{
    // A size read from the file is checked against the file before anything is allocated.
    struct stat info {};
    if (!m_file.isOpen() || ::fstat(m_file.handle(), &info) != 0)
        return std::nullopt;
    const auto fileSize = static_cast<std::uint64_t>(info.st_size);
    if (size > fileSize || offset > fileSize - size)
        return std::nullopt;
    std::vector<std::uint8_t> bytes(size);
    if (!ReadInto(offset, bytes))
        return std::nullopt;
    return bytes;
}

bool CFilePack::ReadInto(std::uint64_t offset, std::span<std::uint8_t> bytes) const
{
    // Straight to the handle: QFile's own size and position are cached details that workers
    // and the GUI thread, reading one package at the same time, would race on. A file that
    // ends before the bytes gives a short read, and false.
    return m_file.isOpen() && fileio::ReadFully(m_file.handle(), offset, bytes);
}

bool CFilePack::CopyTo(const std::string& target)
{
    return RunGuarded([&] {
        if (!CUtil::FileExists(m_path))
            ThrowText(CUtil::LoadFormat(IDS_FILE_NOT_FOUND, m_path));
        // The copy is written like a package: into a temporary file beside the target that
        // replaces it only once every byte is on the disk, so a failed copy (a full disk
        // above all) never leaves a short target, and is never taken for a good one.
        QFile source;
        std::string why;
        if (!CUtil::OpenRegularFileForRead(m_path, source, &why))
            ThrowText(CUtil::LoadFormat(IDS_CANNOT_COPY_FILE, m_path, target) + CUtil::ReasonLine(why));
        PackageRewriter copy(target);
        copy.SetOutcomeText(CUtil::LoadString(IDS_COPY_NOT_MADE));
        copy.AddFileRange(source.handle(), 0, static_cast<std::uint64_t>(source.size()));
        try {
            copy.Commit();
        } catch (const platform::FileError& error) {
            ThrowText(CUtil::LoadFormat(IDS_CANNOT_COPY_FILE, m_path, target) + "\n" + error.what());
        }
    });
}

bool CFilePack::WriteData(std::span<const std::uint8_t> data)
{
    return RunGuarded([&] {
        if (data.empty()) {
            PackException error;
            error.SetInvalidAddress();
            throw error;
        }
        if (!IsValid())
            return false;
        // Flushed at once: a write the disk refuses must fail here, not in a close nobody checks.
        if (m_file.write(reinterpret_cast<const char*>(data.data()), static_cast<qint64>(data.size())) !=
                static_cast<qint64>(data.size()) ||
            !m_file.flush())
            throw platform::FileError(
                CUtil::LoadFormat(IDS_CANNOT_WRITE_OPEN_FILE, m_path, m_file.errorString().toStdString()), m_path);
        return true;
    });
}

bool CFilePack::WriteMem(PackMem& block)
{
    const bool written = !block.IsValid() || WriteData(block.GetData());
    block.Free();
    return written;
}

bool CFilePack::WriteMemList(std::initializer_list<PackMem*> blocks)
{
    for (PackMem* block : blocks)
        if (block && !WriteMem(*block))
            return false;
    return true;
}
