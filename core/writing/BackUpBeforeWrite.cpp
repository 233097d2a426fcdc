#include "core/writing/BackUpBeforeWrite.h"

#include <unistd.h>

#include <utility>

#include "core/files/CFilePack.h"
#include "core/util/CUtilFile.h"
#include "core/util/CUtilFormat.h"
#include "core/util/GuardedBlock.h"
#include "core/files/PackageRewriter.h"
#include "platform/MessageBox.h"
#include "res/OwnStringIds.h"

KeptBackup::KeptBackup(BackupOutcome outcome, std::string copy, std::string package)
    : m_outcome(outcome), m_copy(std::move(copy)), m_package(std::move(package)), m_packageAsCopied(StampOf(m_package)),
      m_commitsAtCopy(PackageRewriter::CommitCount())
{
}

KeptBackup::KeptBackup(KeptBackup&& other) noexcept
    : m_outcome(other.m_outcome), m_copy(std::exchange(other.m_copy, std::string())),
      m_package(std::move(other.m_package)), m_packageAsCopied(other.m_packageAsCopied),
      m_commitsAtCopy(other.m_commitsAtCopy)
{
}

KeptBackup::~KeptBackup()
{
    // A package this program may have replaced since (it replaced a file, and the package is not
    // as copied) keeps its copy, whatever the write reported; any other write did not land.
    const bool replaced = PackageRewriter::CommitCount() != m_commitsAtCopy && StampOf(m_package) != m_packageAsCopied;
    if (!m_copy.empty() && !replaced)
        ::unlink(m_copy.c_str());
}

KeptBackup BackUpBeforeWrite(const std::string& path, PackageWriter writer)
{
    // A writer the list does not mark is refused as an unwritable target is, inside the guarded
    // block: told in a box, nothing copied, and never thrown into a caller's event loop.
    if (!RunGuarded([&path, writer] {
            RequireWriter(writer, &PackageWriterKind::keepsBackup, "keeps a backup");
            PackageRewriter::RefuseUnwritableTarget(path);
        }))
        return {BackupOutcome::Refused, {}};
    // A package moved or deleted by another program, before or while it is copied, cannot be
    // written back: the user hears so, as every writer tells it, and a copy made of it goes.
    const auto gone = [&path] {
        platform::ShowMessageBox(CUtil::LoadFormat(IDS_CANNOT_WRITE_GONE, path), platform::MB_ICONERROR);
    };
    if (!CUtil::FileExists(path)) {
        gone();
        return {BackupOutcome::Refused, {}};
    }
    CFilePack original;
    const std::string copy = CUtil::MakeBackupFileName(path);
    // Read-only: a read-write open would make a read-only package writable before anything
    // was written.
    const bool copied = original.OpenFile(path, CFilePack::Mode::ReadOnly) && original.CopyTo(copy);
    if (!CUtil::FileExists(path)) {
        gone();
        return {BackupOutcome::Refused, copied ? copy : std::string(), path};
    }
    if (!copied)
        return {BackupOutcome::NotCopied, {}};
    return {BackupOutcome::Copied, copy, path};
}
