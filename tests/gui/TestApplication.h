#pragma once
// The widgets of the GUI suite need one application for the whole run: the program's own, which
// reports what a handler throws. Whichever test needs it first makes it.

#include <gtest/gtest.h>

#include <QApplication>
#include <QTemporaryDir>

#include <string>

#include "platform/DataFolder.h"
#include "platform/Profile.h"
#include "platform/ThreadLauncher.h"
#include "platform/WindowIds.h"
#include "platform/WindowRegistry.h"
#include "platform/gui/GuardedHandler.h"

namespace testsupport {

inline void EnsureApplication()
{
    if (QApplication::instance())
        return;
    static int argc = 1;
    static char name[] = "morvek_gui_tests";
    static char* argv[] = {name, nullptr};
    // Never destroyed: as a static it would be torn down after Qt's own globals at exit.
    new platform::GuardedApplication(argc, argv); // NOLINT(cppcoreguidelines-owning-memory)
}

// Lets the GUI thread handle what is posted and what that posts in turn.
inline void Settle()
{
    for (int i = 0; i < 4; ++i)
        QCoreApplication::processEvents();
}

// A test of the program's windows: the application, and a profile and data folder of its own.
class GuiProfileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        EnsureApplication();
        platform::SetProfileFolder(m_folder.filePath("profile").toStdString());
        platform::SetDataFolder(m_folder.filePath("data").toStdString());
    }
    void TearDown() override
    {
        platform::SetDataFolder({});
        CUtil::RegisterWnd(platform::IDW_MAIN_FRAME, nullptr);
        // The application's exit begins the shutdown, which later tests must not inherit.
        platform::ThreadLauncher::Instance().SetShuttingDown(false);
    }
    std::string Path(const std::string& name) const
    {
        return m_folder.filePath(QString::fromStdString(name)).toStdString();
    }

    QTemporaryDir m_folder;
};

} // namespace testsupport
