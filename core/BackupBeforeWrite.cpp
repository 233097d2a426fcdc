#include "core/BackupBeforeWrite.h"

#include <unistd.h>

#include <utility>

#include "core/CFilePack.h"
#include "core/CUtilFile.h"
#include "core/GuardedBlock.h"
#include "core/PackageRewriter.h"

KeptBackup::KeptBackup(BackupOutcome outcome, std::string copy) : m_outcome(outcome), m_copy(std::move(copy)) {}

KeptBackup::KeptBackup(KeptBackup&& other) noexcept
    : m_outcome(other.m_outcome), m_copy(std::exchange(other.m_copy, std::string()))
{
}

KeptBackup::~KeptBackup()
{
    if (!m_copy.empty())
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
    CFilePack original;
    const std::string copy = CUtil::MakeBackupFileName(path);
    // Read-only: a read-write open would make a read-only package writable before anything
    // was written.
    const bool copied = original.OpenFile(path, CFilePack::Mode::ReadOnly) && original.CopyTo(copy);
    if (!copied)
        return {BackupOutcome::NotCopied, {}};
    return {BackupOutcome::Copied, copy};
}
