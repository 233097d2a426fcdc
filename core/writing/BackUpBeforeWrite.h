#pragma once
// The dated copy a writer keeps of a package before it rewrites it. Every writer that keeps
// one goes through here, so that the copy is made only when the write can happen: a target
// that is never written (a link, a folder, anything but a regular file, a file in a folder
// nothing can be written in) is refused first, and a refused write leaves nothing behind:
// the copy goes again unless the writer says that its write landed.

#include <cstdint>
#include <optional>
#include <string>

#include "core/writing/PackageWriters.h"
#include "core/rewrite/WriteBasis.h"

enum class BackupOutcome {
    Refused,   // the target is never written: the user was told why, no copy was made
    Copied,    // the copy stands beside the package
    NotCopied, // the copy failed (it told its own error); the caller says whether it goes on
};

// The copy made for one write. It is removed when this goes, unless Keep was called: a write
// refused for any reason (no space, another program's change, a refusal of the format) leaves
// no copy of a package that did not change.
class [[nodiscard]] KeptBackup {
public:
    // package: the file copied; the copy is kept all the same when this program has replaced a
    // file since and the package is no longer as copied (a write that replaced it and then
    // failed to make its folder's entry durable reports a failure).
    KeptBackup(BackupOutcome outcome, std::string copy, std::string package = {});
    ~KeptBackup();
    KeptBackup(KeptBackup&& other) noexcept;
    KeptBackup& operator=(KeptBackup&&) = delete;
    KeptBackup(const KeptBackup&) = delete;
    KeptBackup& operator=(const KeptBackup&) = delete;

    BackupOutcome Outcome() const { return m_outcome; }
    // The copy's path; empty when none was made.
    const std::string& Path() const { return m_copy; }
    // The package was written: the copy of what it held before stays.
    void Keep() { m_copy.clear(); }

private:
    BackupOutcome m_outcome;
    std::string m_copy; // removed on destruction while set
    std::string m_package;
    std::optional<FileStamp> m_packageAsCopied;
    std::uint64_t m_commitsAtCopy = 0;
};

// Checks the target as the write will, then copies the package to
// CUtil::MakeBackupFileName(path) without touching the package itself. The writer names
// itself: one that the list of writers does not mark as keeping a backup is refused in a box
// before anything is checked or copied.
KeptBackup BackUpBeforeWrite(const std::string& path, PackageWriter writer);
