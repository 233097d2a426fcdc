#include "core/BackupBeforeWrite.h"

#include "core/CFilePack.h"
#include "core/CUtilFile.h"
#include "core/GuardedBlock.h"
#include "core/PackageRewriter.h"

BackupOutcome BackUpBeforeWrite(const std::string& path, PackageWriter writer)
{
    // A writer the list does not mark is refused as an unwritable target is, inside the guarded
    // block: told in a box, nothing copied, and never thrown into a caller's event loop.
    if (!RunGuarded([&path, writer] {
            RequireWriter(writer, &PackageWriterKind::keepsBackup, "keeps a backup");
            PackageRewriter::RefuseUnwritableTarget(path);
        }))
        return BackupOutcome::Refused;
    CFilePack original;
    // Read-only: a read-write open would make a read-only package writable before anything
    // was written.
    const bool copied = original.OpenFile(path, CFilePack::Mode::ReadOnly) &&
                        original.CopyTo(CUtil::MakeBackupFileName(path));
    return copied ? BackupOutcome::Copied : BackupOutcome::NotCopied;
}
