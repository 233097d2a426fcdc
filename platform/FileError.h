#pragma once
// The error that file operations throw when the operating system refuses them (open, read,
// write, rename). It stands for the Windows framework's file exception: the
// guarded blocks catch it by this type, and its text is what the user is shown.

#include <stdexcept>
#include <string>

namespace platform {

class FileError : public std::runtime_error {
public:
    FileError(std::string text, std::string path)
        : std::runtime_error(std::move(text)), m_path(std::move(path)) {}

    const std::string& Path() const noexcept { return m_path; }

private:
    std::string m_path;
};

} // namespace platform
