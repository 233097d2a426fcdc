#pragma once
// The fixture of the batch tools that work on every package below a folder: a folder of the
// test's own to write packages into, the main frame and the tool status log as recording
// windows, and the CLST kept in step by every rewrite, as the program installs it.

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/writing/PackFile.h"
#include "platform/WindowIds.h"
#include "platform/WindowMessages.h"
#include "platform/WindowRegistry.h"
#include "tests/support/PackageBuilder.h"
#include "tests/support/RecordingTarget.h"
#include "tools/PackFileHelper.h"

namespace testsupport {

class FolderToolTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CUtil::RegisterWnd(platform::IDW_MAIN_FRAME, m_frame);
        CUtil::RegisterWnd(platform::IDW_TOOL_STATUS_VIEW, m_log);
        InstallClstRebuilder();
    }
    void TearDown() override
    {
        CUtil::RegisterWnd(platform::IDW_MAIN_FRAME, nullptr);
        CUtil::RegisterWnd(platform::IDW_TOOL_STATUS_VIEW, nullptr);
        PackFile::SetClstUpdater({});
        PackFile::SetClstRebuilder({});
    }
    std::string Path(const std::string& name) const { return m_dir.filePath(QString::fromStdString(name)).toStdString(); }
    // Writes the package at name (folders made as needed); its full path.
    std::string Write(const std::string& name, const PackageBuilder& package) const
    {
        const std::string path = Path(name);
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        EXPECT_TRUE(package.WriteTo(path));
        return path;
    }
    std::vector<platform::WPARAM> Progress() const { return m_frame->PostedParams(platform::UWM_TASK_PROGRESS); }

    QTemporaryDir m_dir;
    std::shared_ptr<RecordingTarget> m_frame = std::make_shared<RecordingTarget>();
    std::shared_ptr<RecordingTarget> m_log = std::make_shared<RecordingTarget>();
};

} // namespace testsupport
