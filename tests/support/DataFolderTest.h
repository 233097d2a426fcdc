#pragma once
// A test whose game-data files live in a temporary data folder. After the test, Forget runs
// with the folder still in place (a test removes its files and reloads, so that nothing it
// loaded stays for the next test), then the data folder is the user's again.

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <fstream>
#include <string>

#include "platform/DataFolder.h"

namespace testsupport {

class DataFolderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_folder.isValid());
        platform::SetDataFolder(m_folder.path().toStdString());
    }
    void TearDown() override
    {
        Forget();
        platform::SetDataFolder({});
    }
    virtual void Forget() {}

    std::string FilePath(const std::string& name) const { return m_folder.path().toStdString() + "/" + name; }
    void WriteFile(const std::string& name, const std::string& text) const
    {
        std::ofstream(FilePath(name), std::ios::binary) << text;
    }

    QTemporaryDir m_folder;
};

} // namespace testsupport
