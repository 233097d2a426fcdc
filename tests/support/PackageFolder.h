#pragma once
// A test's own folder for the packages it writes, removed with the test.

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "tests/support/PackageBuilder.h"

namespace testsupport {

class PackageFolderTest : public ::testing::Test {
protected:
    std::string PathOf(const std::string& name) const
    {
        return m_dir.filePath(QString::fromStdString(name)).toStdString();
    }
    // The built package at name in the folder, with any folders the name leads through.
    std::string Write(const PackageBuilder& builder, const std::string& name = "test.package") const
    {
        const std::string path = PathOf(name);
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        EXPECT_TRUE(builder.WriteTo(path));
        return path;
    }
    // Another program's new version of the file, with a later last-write time.
    static void Rewrite(const std::string& path, const PackageBuilder& builder)
    {
        const auto before = std::filesystem::last_write_time(path);
        ASSERT_TRUE(builder.WriteTo(path));
        std::filesystem::last_write_time(path, before + std::chrono::seconds(5));
    }
    // Another program leaves these bytes in the file, whatever they are.
    static void Rewrite(const std::string& path, const std::vector<std::uint8_t>& bytes)
    {
        const auto before = std::filesystem::last_write_time(path);
        {
            std::ofstream out(path, std::ios::binary | std::ios::trunc);
            out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
            ASSERT_TRUE(out.good()) << path;
        }
        std::filesystem::last_write_time(path, before + std::chrono::seconds(5));
    }

    // The names of the files in the folder (not below it).
    std::set<std::string> FileNames() const
    {
        std::set<std::string> names;
        for (const auto& file : std::filesystem::directory_iterator(m_dir.path().toStdString()))
            names.insert(file.path().filename().string());
        return names;
    }

    QTemporaryDir m_dir;
};

} // namespace testsupport
