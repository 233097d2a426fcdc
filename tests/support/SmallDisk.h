#pragma once
// Small file systems of the tests' own, for writes the disk refuses: a tmpfs of a few
// megabytes mounted on a temporary folder, which a test can fill to leave exactly the free
// space it wants, or turn read-only. Mounting needs root (as the tests have in CI); where it
// is refused, Mounted() says why and the test skips.

#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>

namespace testsupport {

class SmallDisk {
public:
    explicit SmallDisk(std::uint64_t bytes) : SmallDisk(bytes, std::string()) {}
    // Mounted on a folder of the test's own (made when missing), so that it can lie inside a
    // tree the test walks.
    SmallDisk(std::uint64_t bytes, const std::string& mountOn)
    {
        m_path = mountOn.empty() ? m_dir.path().toStdString() : mountOn;
        std::error_code made;
        std::filesystem::create_directories(m_path, made);
        const std::string options = "size=" + std::to_string(bytes) + ",mode=0777";
        if (::geteuid() != 0)
            m_why = "mounting a small file system needs root";
        else if (::mount("tmpfs", m_path.c_str(), "tmpfs", 0, options.c_str()) != 0)
            m_why = std::string("a small file system could not be mounted: ") + std::strerror(errno);
        else
            m_mounted = true;
    }
    ~SmallDisk()
    {
        if (m_mounted)
            ::umount2(m_path.c_str(), MNT_DETACH);
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool Mounted() const { return m_mounted; }
    const std::string& Why() const { return m_why; }
    std::string Path() const { return m_path; }
    std::string PathOf(const std::string& name) const { return m_path + "/" + name; }

    std::uint64_t Free() const
    {
        struct statvfs status {};
        if (::statvfs(m_path.c_str(), &status) != 0)
            return 0;
        return std::uint64_t{status.f_bavail} * status.f_frsize;
    }
    // Takes space with a file of its own until about free bytes are left (to the page).
    bool LeaveFree(std::uint64_t free)
    {
        const std::uint64_t now = Free();
        if (now <= free)
            return true;
        const int fd = ::open(PathOf(".filler").c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0600);
        if (fd < 0)
            return false;
        const bool filled = ::posix_fallocate(fd, 0, static_cast<off_t>(now - free)) == 0;
        ::close(fd);
        return filled;
    }
    // Empties the file system, filler and all.
    void Clear()
    {
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(m_path, error))
            std::filesystem::remove_all(entry.path(), error);
    }
    bool MakeReadOnly() { return ::mount(nullptr, m_path.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0; }

private:
    QTemporaryDir m_dir;
    std::string m_path;
    std::string m_why;
    bool m_mounted = false;
};

} // namespace testsupport
