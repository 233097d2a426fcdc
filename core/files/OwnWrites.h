#pragma once
// The packages this process has replaced, each as the file stood just before (none for a file
// it made), as the new file stands once in place, and the digest of every byte it wrote. A
// package open in the window that finds its file changed asks whether this process's own writes
// lead there from the file it read: a tool's write onto the open package (on a worker, through a
// reading of its own) is then followed as the window's own save is, and never told as another
// program's change.
//
// The identity and state of the files (device, inode, size, time) only find the chain of
// replaces; whether the file is what the last of them wrote is told by its bytes: a change
// another program made in place after that write, keeping all four, is theirs.

#include <optional>
#include <string>

#include "core/files/FileStamp.h"
#include "core/util/StoredDigest.h"

namespace ownwrites {

void Record(const std::optional<FileStamp>& before, const FileStamp& after, const StoredDigest& written);
// When a chain of this process's replaces leads from the file as read to the file as it now
// stands (each replace starting where the one before it left the file), the digest of what the
// last of them wrote, which the file must still hold to be this process's own; none otherwise,
// and none for a file that stands as read.
std::optional<StoredDigest> Explain(const FileStamp& read, const FileStamp& now);
// The digest of every byte of the file at path; none when it cannot be read whole.
std::optional<StoredDigest> DigestOfFile(const std::string& path);

} // namespace ownwrites
