#pragma once
// The dated copy a writer keeps of a package before it rewrites it. Every writer that keeps
// one goes through here, so that the copy is made only when the write can happen: a target
// that is never written (a link, a folder, anything but a regular file, a file in a folder
// nothing can be written in) is refused first, and a refused write leaves nothing behind.

#include <string>

#include "core/PackageWriters.h"

enum class BackupOutcome {
    Refused,   // the target is never written: the user was told why, no copy was made
    Copied,    // the copy stands beside the package
    NotCopied, // the copy failed (it told its own error); the caller says whether it goes on
};

// Checks the target as the write will, then copies the package to
// CUtil::MakeBackupFileName(path) without touching the package itself. The writer names
// itself: one that the list of writers does not mark as keeping a backup throws
// UnlistedWriter before anything is checked or copied.
BackupOutcome BackUpBeforeWrite(const std::string& path, PackageWriter writer);
