// Each tool of the program's list run onto the package the window has open, an item of it
// shown: once the window falls idle it shows the file as the tool wrote it, and an edit of the
// shown item saved afterwards is written without a question about another program and keeps
// what the tool wrote (a converted tree, a packed block, a sorted order, every other entry).
#include <gtest/gtest.h>

#include <QApplication>
#include <QEventLoop>
#include <QTimer>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "core/format/RefPack.h"
#include "core/writing/PackFile.h"
#include "platform/MessageBox.h"
#include "tests/gui/MainWindowFixture.h"
#include "tests/gui/WriteOverChange.h"
#include "tests/support/PackageView.h"
#include "tests/support/ScriptedInteraction.h"
#include "tests/support/TestBytes.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;
using writeover::Key;

constexpr std::uint32_t kBHAV = 0x42484156, kSTR = 0x53545223, kOBJD = 0x4F424A44, kGroup = 0x7F000001;
constexpr std::uint32_t kCLST = 0xE86B1EEF;
constexpr std::uint32_t kCatalogDescription = 0x43545353, kSimGroup = 0x7FB6B7C1, kSelector = 0xFFFFFFFF;

// The item each tool's package shows while the tool runs, and whose name is edited after it:
// where the tool changes an item, the one it changes.
const std::map<PackageWriter, Key>& EditedAfterTheTool()
{
    static const std::map<PackageWriter, Key> edited = {
        {PackageWriter::CheckAndFix, {kSTR, kGroup, 0x80}},
        {PackageWriter::FixClst, {kSTR, kGroup, 0x80}},
        {PackageWriter::DnaFixer, {kCatalogDescription, kSimGroup, 0x2001}},
        {PackageWriter::SkintoneRewrite, {kBHAV, kSelector, 0x1008}},
        {PackageWriter::Declone, {kSTR, kGroup, 0x85}},
        {PackageWriter::FormatBhav, {kBHAV, kGroup, 0x1000}},
        {PackageWriter::SortBhav, {kBHAV, kGroup, 0x1000}},
        {PackageWriter::PackItems, {kOBJD, kGroup, 0x41A7}},
        {PackageWriter::DumpPackage, {kSTR, kGroup, 0x80}},
    };
    return edited;
}

Key KeyOfEntry(const testsupport::CorpusEntry& e)
{
    return {e.type, e.group, e.instance};
}

// The item's bytes as stored, unpacked when the block is packed.
Bytes Plain(const Bytes& stored)
{
    if (!IsRefPackCompressed(stored))
        return stored;
    return DecompressRefPack(stored, RefPackUnpackedSize(stored)).value_or(Bytes{});
}

// The bytes with "X" typed at the end of the name in the 64-byte field they begin with, and its
// zero after it: bytes that end inside the field grow to hold both.
Bytes NamedWithX(Bytes bytes)
{
    const auto name = static_cast<std::size_t>(
        std::find(bytes.begin(), bytes.begin() + std::min<std::ptrdiff_t>(64, std::ssize(bytes)), 0) - bytes.begin());
    if (bytes.size() < name + 2)
        bytes.resize(name + 2, 0);
    bytes[name] = 'X';
    bytes[name + 1] = 0;
    return bytes;
}

class OwnToolWritesTest : public testsupport::MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        // The packages open as they are: the check-and-fix the program offers on opening a
        // damaged one (installed by whatever started the application before) is the tool under
        // test in its own case.
        PackFile::SetPackageFixer({});
        ShowWindow();
    }
    // The case's package opened in the window with the item shown, and the tool run onto it,
    // its questions answered by port: the package's path.
    std::string RunToolOnTheOpenPackage(const writeover::WriterCase& c, const Key& shown, const std::string& name,
                                        testsupport::ScriptedInteraction& port)
    {
        const auto [type, group, instance] = shown;
        const fs::path folder = Path(name);
        fs::create_directories(folder);
        const std::string path = (folder / "package.package").string();
        EXPECT_TRUE(c.original.WriteTo(path));
        Load(path);
        ShowListedItem(group, type, instance);
        writeover::Run run{folder.string(), path, port, [] {}, {}};
        EXPECT_EQ(c.run(run), path);
        return path;
    }
    void Save()
    {
        QApplication::setActiveWindow(window.get());
        QTest::keySequence(window.get(), QKeySequence(QStringLiteral("Ctrl+S")));
        testsupport::Settle();
        WaitForTask();
    }
};

TEST_F(OwnToolWritesTest, AnEditSavedAfterAToolWroteTheOpenPackageAsksNothingAndKeepsWhatTheToolWrote)
{
    const std::map<PackageWriter, writeover::WriterCase> cases = writeover::ToolCases();
    ASSERT_FALSE(cases.empty());
    int runs = 0;
    for (const PackageWriterKind& kind : PackageWriterKinds()) {
        const auto found = cases.find(kind.writer);
        if (found == cases.end())
            continue; // a command of the editor's, not a tool
        SCOPED_TRACE(kind.name);
        const auto edited = EditedAfterTheTool().find(kind.writer);
        if (edited == EditedAfterTheTool().end()) {
            ADD_FAILURE() << "no item to edit after " << kind.name;
            continue;
        }
        const std::uint32_t instance = std::get<2>(edited->second);
        testsupport::ScriptedInteraction port;
        port.AnswerEveryOtherQuestion(platform::IDYES);
        const std::string path =
            RunToolOnTheOpenPackage(found->second, edited->second, "tool" + std::to_string(runs++), port);
        const testsupport::PackageView tool(path);
        const auto toolEntry = std::find_if(tool.entries.begin(), tool.entries.end(),
                                            [&](const auto& e) { return KeyOfEntry(e) == edited->second; });
        ASSERT_NE(toolEntry, tool.entries.end()) << "the tool left the item out";
        const std::size_t boxesByTheTool = port.Boxes().size();

        // The window falls idle, as it does once a tool's worker has ended: its event loop waits.
        {
            QEventLoop idle;
            QTimer::singleShot(50, &idle, &QEventLoop::quit);
            idle.exec();
        }
        testsupport::Settle();
        EXPECT_EQ(window->CurrentItem().GetInstance(), instance);
        EXPECT_EQ(Bytes(window->CurrentItem().GetData().begin(), window->CurrentItem().GetData().end()),
                  Plain(tool.Stored(*toolEntry)))
            << "the shown item is not the one the tool wrote";

        TypeIntoName(QStringLiteral("X"));
        Save();
        for (std::size_t b = boxesByTheTool; b < port.Boxes().size(); ++b)
            ADD_FAILURE() << "asked: " << port.Boxes()[b].text;
        EXPECT_FALSE(window->CurrentItem().IsDirty());

        // The save wrote the name, and nothing else changed: every other entry stands with the
        // bytes the tool wrote, in the tool's order.
        const testsupport::PackageView saved(path);
        std::vector<Key> toolKeys, savedKeys;
        for (const auto& e : tool.entries)
            toolKeys.push_back(KeyOfEntry(e));
        for (const auto& e : saved.entries)
            savedKeys.push_back(KeyOfEntry(e));
        std::vector<Key> savedOthers = savedKeys, toolOthers = toolKeys;
        std::erase(savedOthers, edited->second);
        std::erase(toolOthers, edited->second);
        EXPECT_EQ(savedOthers, toolOthers);
        for (const auto& e : saved.entries) {
            if (KeyOfEntry(e) == edited->second) {
                const Bytes written = Plain(saved.Stored(e)), toolWrote = Plain(tool.Stored(*toolEntry));
                EXPECT_NE(written, toolWrote) << "the edit was not written";
                EXPECT_EQ(written, NamedWithX(toolWrote));
                continue;
            }
            // The directory of compressed items follows how the save stores the edited item.
            if (e.type == kCLST)
                continue;
            const auto before = std::find_if(tool.entries.begin(), tool.entries.end(),
                                             [&](const auto& t) { return KeyOfEntry(t) == KeyOfEntry(e); });
            if (before != tool.entries.end()) {
                EXPECT_EQ(saved.Stored(e), tool.Stored(*before))
                    << std::hex << std::get<0>(KeyOfEntry(e)) << " " << std::get<2>(KeyOfEntry(e));
            }
        }
    }
    EXPECT_GT(runs, 0);
}

// The same tools, with another program changing the shown item in place right after the tool
// wrote, keeping the file's size and time: the file's stamp is then the one the tool's write
// left, but its bytes are not what the tool wrote. The window does not take their bytes for its
// own: a save of the shown item asks about them (or is refused), and No leaves the file as they
// left it.
TEST_F(OwnToolWritesTest, AChangeAnotherProgramMakesAfterAToolsWriteKeepingItsStampIsAskedAboutAsTheirs)
{
    const std::map<PackageWriter, writeover::WriterCase> cases = writeover::ToolCases();
    int runs = 0;
    for (const PackageWriterKind& kind : PackageWriterKinds()) {
        const auto found = cases.find(kind.writer);
        const auto edited = EditedAfterTheTool().find(kind.writer);
        if (found == cases.end() || edited == EditedAfterTheTool().end())
            continue;
        SCOPED_TRACE(kind.name);
        testsupport::ScriptedInteraction port;
        port.AnswerEveryOtherQuestion(platform::IDNO);
        const std::string path =
            RunToolOnTheOpenPackage(found->second, edited->second, "theirs" + std::to_string(runs++), port);
        const std::size_t boxesByTheTool = port.Boxes().size();

        // Their change: the item's last stored byte, written in place with the times put back.
        Bytes theirs = testsupport::ReadWholeFile(path);
        for (const auto& e : testsupport::PackageView(theirs).entries)
            if (KeyOfEntry(e) == edited->second)
                theirs[e.offset + e.size - 1] ^= 0x5A;
        struct stat before {};
        ASSERT_EQ(::stat(path.c_str(), &before), 0);
        {
            const int fd = ::open(path.c_str(), O_WRONLY);
            ASSERT_GE(fd, 0);
            ASSERT_EQ(::pwrite(fd, theirs.data(), theirs.size(), 0), static_cast<ssize_t>(theirs.size()));
            const timespec times[2] = {before.st_atim, before.st_mtim};
            ASSERT_EQ(::futimens(fd, times), 0);
            ::close(fd);
        }
        {
            QEventLoop idle;
            QTimer::singleShot(50, &idle, &QEventLoop::quit);
            idle.exec();
        }
        testsupport::Settle();

        TypeIntoName(QStringLiteral("X"));
        Save();
        EXPECT_GT(port.Boxes().size(), boxesByTheTool) << "their change was taken for the tool's, unasked";
        EXPECT_EQ(testsupport::ReadWholeFile(path), theirs) << "their change was written over";
        Load(path); // the typing dropped (No), so that the next package opens unasked
    }
    EXPECT_GT(runs, 0);
}

} // namespace
