#pragma once
// File "Zip": the open package file, as it is on disk, into a zip archive the user names,
// under its file name only. The archive is written beside its place and put there only when
// it is whole; a failure is told and leaves nothing behind.

#include <optional>
#include <string>

#include "platform/HandleRegistry.h"

// The zip module kept under MODID_ZIP while one zip runs.
class ZipModule final : public platform::Module {
public:
    static constexpr const char* kFileName = "W32Zip.dll";
    // The archive at zipPath holds the file at filePath under nameInside; the text of the
    // failure, or none when it was written.
    std::optional<std::string> ZipFile(const std::string& zipPath, const std::string& filePath,
                                       const std::string& nameInside) const;
};

class PackZip {
public:
    // The worker of File "Zip" for the package file at packagePath (the main frame reads the
    // path before the worker starts): asks for the archive, zips, says how it went. 1.
    static int ZipThreadProc(const std::string& packagePath);
};
