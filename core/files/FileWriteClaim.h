#pragma once
// Tasks that rewrite a package file claim its path first: one writing task per file, so that
// two tools never rewrite one file at the same time. Any thread may claim.

#include <optional>
#include <string>

// A task's claim to rewrite one file; released with the claim.
class FileWriteClaim {
public:
    // The text shown when a second task asks for a file that one is rewriting.
    static std::string BusyText(const std::string& path);

    FileWriteClaim(FileWriteClaim&& other) noexcept;
    FileWriteClaim& operator=(FileWriteClaim&&) = delete;
    ~FileWriteClaim();

    // The claim, or none (and the user is told) while another task holds the same file.
    static std::optional<FileWriteClaim> Claim(const std::string& path);
    // Whether a task is rewriting the file, or any file.
    static bool IsClaimed(const std::string& path);
    static bool AnyClaimed();

private:
    explicit FileWriteClaim(std::string key) : m_key(std::move(key)) {}
    std::string m_key;
};
