// The Tool frame's DNA fixer pane: the folder it shows, and its start button, which waits for
// the run it started.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QPushButton>

#include <filesystem>
#include <string>

#include "app/toolframe/DNAFixerToolView.h"
#include "platform/ThreadLauncher.h"
#include "platform/WindowIds.h"
#include "platform/WindowRegistry.h"
#include "tests/gui/MainWindowFixture.h"
#include "tests/support/PackageBuilder.h"
#include "tests/support/ScriptedInteraction.h"

namespace {

namespace fs = std::filesystem;

class DNAFixerToolViewTest : public testsupport::MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        // The main window has made the pane already, so the tests work on the one the user would
        // see.
        pane = window->findChild<app::DNAFixerToolView*>();
        ASSERT_NE(pane, nullptr) << "the Tool frame holds the pane itself";
    }
    void TearDown() override
    {
        // A run may still be working for the pane, so it is joined before the base class takes the
        // window down.
        platform::ThreadLauncher::Instance().JoinAll();
        MainWindowTest::TearDown();
    }

    // Not owned: the pane is a child of the main window.
    app::DNAFixerToolView* pane = nullptr;
    testsupport::ScriptedInteraction port;
};

TEST_F(DNAFixerToolViewTest, TheChosenFolderIsShownAndACancelKeepsIt)
{
    EXPECT_EQ(pane->FolderLabel()->text().toStdString(), "Select neighborhood characters folder.");
    EXPECT_EQ(pane->StartButton()->text().toStdString(), "Fix Facial Structure");
    EXPECT_EQ(pane->BrowseButton()->text().toStdString(), "...");
    EXPECT_NE(CUtil::GetWnd(platform::IDW_DNA_FIXER_TOOL_VIEW), nullptr);

    const std::string folder = Path("Neighborhoods/N001/Characters");
    fs::create_directories(folder);
    // The answer is set before the click, since the click asks for the folder at once.
    port.AnswerFolder(folder);
    pane->BrowseButton()->click();
    EXPECT_EQ(pane->Folder(), folder);
    EXPECT_EQ(pane->FolderLabel()->text().toStdString(), folder);

    // A cancel keeps the old folder here, whereas the path fields of the Tool frame's dumper, BHAV
    // comparison and skintone panes are emptied by one.
    port.CancelFolder();
    pane->BrowseButton()->click();
    EXPECT_EQ(pane->Folder(), folder) << "a cancel changes nothing";

    pane->resize(502, 318); // the form's 335 by 195 dialog units at 8-point type
    pane->show();
    const QString artifacts = QStringLiteral(MORVEK_ARTIFACTS);
    QDir().mkpath(artifacts);
    EXPECT_TRUE(pane->grab().save(artifacts + "/dna-fixer-pane.png"));
}

TEST_F(DNAFixerToolViewTest, StartWaitsForItsRunAndIsOfferedAgainWhenTheRunEnds)
{
    const std::string folder = Path("Characters");
    fs::create_directories(folder);
    // One package with three resources: the message at the end counts files, so it says 1.
    ASSERT_TRUE(testsupport::PackageBuilder()
                    .Add(0xAC598EAC, 0x7F000001, 1, std::vector<std::uint8_t>(20, 1))
                    .Add(0xCCCEF852, 0x7F000001, 2, std::vector<std::uint8_t>(30, 2))
                    .Add(0xCCCEF852, 0x7F000001, 5, std::vector<std::uint8_t>(30, 5))
                    .WriteTo(folder + "/N001_User00001.package"));
    port.AnswerFolder(folder);
    pane->BrowseButton()->click();

    pane->StartButton()->click();
    EXPECT_FALSE(pane->StartButton()->isEnabled()) << "no second run over the same files meanwhile";
    // First the join, so that the worker is done, then the event loop, so that what it queued for
    // this thread is carried out. In the other order the events could be served before the worker
    // had queued them, and the button would stay disabled.
    platform::ThreadLauncher::Instance().JoinAll();
    QCoreApplication::processEvents();
    EXPECT_TRUE(pane->StartButton()->isEnabled());
    // Fatal, because back() on an empty list is undefined.
    ASSERT_FALSE(port.Boxes().empty());
    EXPECT_EQ(port.Boxes().back().text, "Fixed 1 character files.\r\nPlease keep the back up files for a while.");
}

} // namespace
