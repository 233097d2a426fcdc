#include "core/BackupBeforeWrite.h"

#include "core/CFilePack.h"
#include "core/CUtilFile.h"
#include "core/GuardedBlock.h"
#include "core/PackageRewriter.h"

BackupOutcome BackUpBeforeWrite(const std::string& path, PackageWriter writer)
{
    RequireWriter(writer, &PackageWriterKind::keepsBackup, "keeps a backup");
    if (!RunGuarded([&path] { PackageRewriter::RefuseUnwritableTarget(path); }))
        return BackupOutcome::Refused;
    CFilePack original;
    // Read-only: a read-write open would make a read-only package writable before anything
    // was written.
    const bool copied = original.OpenFile(path, CFilePack::Mode::ReadOnly) &&
                        original.CopyTo(CUtil::MakeBackupFileName(path));
    return copied ? BackupOutcome::Copied : BackupOutcome::NotCopied;
}
