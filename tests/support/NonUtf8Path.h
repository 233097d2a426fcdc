#pragma once
// A path whose name is not UTF-8 (as archives made on Windows often have), joined past QString,
// which would change its bytes. What lies there is removed with it: QTemporaryDir cannot remove
// a file whose name it cannot say, and would leave the test's folder behind.

#include <filesystem>
#include <string>
#include <system_error>

namespace testsupport {

class NonUtf8Path {
public:
    NonUtf8Path(const std::string& folder, const std::string& name) : m_path(folder + "/" + name) {}
    ~NonUtf8Path()
    {
        std::error_code ignored;
        std::filesystem::remove(m_path, ignored);
    }
    NonUtf8Path(const NonUtf8Path&) = delete;
    NonUtf8Path& operator=(const NonUtf8Path&) = delete;

    const std::string& Path() const { return m_path; }

private:
    std::string m_path;
};

} // namespace testsupport
