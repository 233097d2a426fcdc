// The main frame's commands that start or wait for workers: Fix CLST from the File menu (on
// this thread, then the package reopened) and from the Tool menu (on a worker), and the
// window's close while a worker rewrites a file; Declone on a worker.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include <chrono>
#include <filesystem>
#include <latch>
#include <string>
#include <thread>

#include "app/CommandIds.h"
#include "core/files/FileWriteClaim.h"
#include "core/writing/PackFile.h"
#include "core/package/PackItem.h"
#include "core/files/PackageRewriter.h"
#include "platform/MessageBox.h"
#include "platform/ThreadLauncher.h"
#include "tests/gui/MainWindowFixture.h"
#include "tests/support/Corpus.h"
#include "tests/support/BhavBytes.h"
#include "tests/support/PackageBuilder.h"
#include "tests/support/ScriptedInteraction.h"
#include "tests/support/TestBytes.h"

namespace {

using testsupport::Count;
using testsupport::PackageBuilder;
namespace cmd = app::cmd;
namespace fs = std::filesystem;

constexpr std::uint32_t kClst = 0xE86B1EEF;

// Of the package file: how many items are stored compressed, and how many 20-byte entries its
// one CLST has (-1 without a CLST).
std::pair<int, int> CompressedAndListed(const std::string& path)
{
    PackFile package;
    package.DisableProgress();
    if (!package.OpenPackage(path, false))
        return {-1, -1};
    const int rows = package.LoadAllItems(0, 0, 0, 0, false);
    int compressed = 0;
    int listed = -1;
    for (int row = 0; row < rows; ++row) {
        const PackItem* item = package.GetItemAt(row);
        if (item->GetType() == kClst)
            listed = static_cast<int>(item->GetData().size() / 20);
        else if (item->IsCompressed())
            ++compressed;
    }
    return {compressed, listed};
}

class WorkerCommandsTest : public testsupport::MainWindowTest {
protected:
    void TearDown() override
    {
        platform::ThreadLauncher::Instance().JoinAll();
        MainWindowTest::TearDown();
    }
    // A copy of a real label package (every item compressed, with its CLST), or without the
    // corpus a package of three compressed items and no CLST.
    std::string Package(const std::string& name)
    {
        const std::string path = Path(name);
        if (const auto corpus = testsupport::CorpusPath("labels-globals.package"); corpus && fs::exists(*corpus)) {
            fs::copy_file(*corpus, path);
            return path;
        }
        EXPECT_TRUE(PackageBuilder()
                        .AddCompressed(0x42484156, 0x7F000001, 0x1001, Count(300, 1))
                        .Add(0x53545223, 0x7F000001, 0x80, Count(20))
                        .AddCompressed(0x54505250, 0x7F000001, 0x1001, Count(90, 7))
                        .AddCompressed(0x4F424A44, 0x7F000001, 0x41A7, Count(60, 3))
                        .WriteTo(path));
        return path;
    }

    testsupport::ScriptedInteraction port;
};

TEST_F(WorkerCommandsTest, FileFixClstRebuildsTheOpenPackageAndShowsItAgain)
{
    const std::string path = Package("open.package");
    Load(path);
    window->RunCommand(cmd::FILE_FIX_CLST);
    WaitForTask();
    const auto [compressed, listed] = CompressedAndListed(path);
    EXPECT_GT(compressed, 0);
    EXPECT_EQ(listed, compressed) << "the directory names exactly the compressed items";
    ASSERT_NE(Root(), nullptr);
    EXPECT_EQ(Root()->text(0).toStdString(), path) << "the package is shown again";
    EXPECT_TRUE(window->Package().IsOpenAndRead());
    for (const auto& box : port.Boxes())
        EXPECT_NE(box.text.rfind("Found ", 0), 0u) << "no count from the File menu";
}

TEST_F(WorkerCommandsTest, ToolFixClstAsksOnAWorkerAndTellsTheCount)
{
    const std::string path = Package("tool.package");
    port.AnswerFile(path);
    window->RunCommand(cmd::TOOL_FIX_CLST);
    platform::ThreadLauncher::Instance().JoinAll();
    const auto [compressed, listed] = CompressedAndListed(path);
    EXPECT_EQ(listed, compressed);
    const auto boxes = port.Boxes();
    ASSERT_FALSE(boxes.empty());
    // A real package whose directory is already right is left alone, and the tool says so.
    const std::string count = std::to_string(compressed);
    EXPECT_TRUE(boxes.back().text == "Found " + count + " packed items and added them to CLST." ||
                boxes.back().text == "The CLST of " + path + " already lists its " + count +
                                         " packed items. Nothing was written.")
        << boxes.back().text;
    EXPECT_EQ(port.FileChoices().size(), 1u);
}

TEST_F(WorkerCommandsTest, ToolDecloneAsksForAFolderOnAWorkerAndReportsTheFilesItChanged)
{
    fs::create_directories(Path("clones/sub"));
    const std::string path = Path("clones/sub/sofa.package");
    ASSERT_TRUE(PackageBuilder()
                    .Add(0x4F424A44, 0x1C050000, 0x41A7, Count(60, 3))
                    .Add(0x4F424A44, 0x7F000001, 0x41A7, Count(60, 4))
                    .WriteTo(path));
    port.AnswerFolder(Path("clones"));
    window->RunCommand(cmd::TOOL_DECLONE);
    platform::ThreadLauncher::Instance().JoinAll();
    ASSERT_EQ(port.ResultTexts().size(), 1u);
    EXPECT_EQ(port.ResultTexts()[0].first, "Wizard: DeCloner");
    EXPECT_EQ(port.ResultTexts()[0].second, "1: " + path + "\r\nDeCloned 1 files");
    PackFile package;
    package.DisableProgress();
    ASSERT_TRUE(package.OpenPackage(path, false));
    EXPECT_EQ(package.GetItemCount(), 1u);
}

TEST_F(WorkerCommandsTest, ToolPackerAndFormatBhavRunOnAWorker)
{
    port.CancelFile();
    window->RunCommand(cmd::TOOL_PACKER);
    platform::ThreadLauncher::Instance().JoinAll();
    EXPECT_EQ(port.Boxes(), (std::vector<testsupport::ShownBox>{{"This file doesn't have any item.", platform::MB_OK}}));

    // Without a window to show it in, the formatter ends as cancelled: no file is asked for.
    window->RunCommand(cmd::TOOL_FORMAT_BHAV);
    platform::ThreadLauncher::Instance().JoinAll();
    EXPECT_EQ(port.FileChoices().size(), 1u);
}

TEST_F(WorkerCommandsTest, TheWindowWaitsForAWritingWorkerAndClosesWhenItEnds)
{
    const std::string target = Path("written.bin");
    const std::vector<std::uint8_t> bytes = Count(200000);
    std::latch go(1);
    std::atomic<bool> claimed{false};
    window->show();
    ASSERT_TRUE(app::MainWindow::RunOnThread([&] {
        const auto claim = FileWriteClaim::Claim(target);
        claimed = true;
        go.wait();
        PackageRewriter writer(target);
        writer.AddBytes(std::vector<std::uint8_t>(bytes));
        writer.Commit();
    }));
    while (!claimed)
        std::this_thread::yield();

    EXPECT_FALSE(window->close()) << "not under a writing worker";
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->PaneText(0), QString::fromUtf8("Waiting for the running task to finish\u2026"));
    EXPECT_FALSE(fs::exists(target)) << "nothing half-written";
    go.count_down();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (window->isVisible() && std::chrono::steady_clock::now() < deadline) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_FALSE(window->isVisible()) << "closed once the worker was done";
    EXPECT_EQ(testsupport::ReadAll(target), bytes);
}

// The instruction editor's "Call" (its button comes with the BHAV editor): the listed trees
// that call the current one, searched on a worker over a copy of the rows.
TEST_F(WorkerCommandsTest, TheCallerSearchRunsOnAWorkerOverTheListedTrees)
{
    auto treeBytes = [](const std::string& name, std::uint16_t opcode) { return testsupport::BhavTree(name, {opcode}); };
    const std::string path = Path("trees.package");
    ASSERT_TRUE(PackageBuilder()
                    .Add(0x42484156, 0x7F000001, 0x1000, treeBytes("Main", 0x1001))
                    .Add(0x42484156, 0x7F000001, 0x1001, treeBytes("Target", 0x0002))
                    .WriteTo(path));
    Load(path);
    ListType(0x7F000001, 0x42484156);
    SelectRow(1);
    ASSERT_EQ(window->CurrentItem().GetInstance(), 0x1001u);
    ASSERT_TRUE(window->FindCallers());
    platform::ThreadLauncher::Instance().JoinAll();
    ASSERT_EQ(port.ResultTexts().size(), 1u);
    EXPECT_EQ(port.ResultTexts()[0].first, "Wizard: Caller BHAV");
    EXPECT_TRUE(port.ResultTexts()[0].second.ends_with("Callers: 1, Calls: 1")) << port.ResultTexts()[0].second;
}

} // namespace
