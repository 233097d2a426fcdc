#pragma once
// The packages this process has replaced, each as the file stood just before (none for a file
// it made) and as the new file stands once in place. A package open in the window that finds
// its file changed asks whether this process's own writes lead there from the file it read: a
// tool's write onto the open package (on a worker, through a reading of its own) is then
// followed as the window's own save is, and never told as another program's change.
//
// Only the identity and state of the files are kept (device, inode, size, time), so a change
// another program makes in place while keeping all four is taken for the write's own: the check
// at every commit still compares the bytes a write relies on.

#include <optional>

#include "core/files/FileStamp.h"

namespace ownwrites {

void Record(const std::optional<FileStamp>& before, const FileStamp& after);
// Whether a chain of this process's replaces leads from the file as read to the file as it now
// stands (each replace starting where the one before it left the file).
bool Explain(const FileStamp& read, const FileStamp& now);

} // namespace ownwrites
