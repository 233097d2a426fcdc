// Every package command of the program's lists, run while another program changes the package
// in place at each late point of a write: while the new file is written, and between the last
// check and the replace; with the file's time moved, and kept as it was (a tool that keeps
// times, or a change within one clock tick). Two changes: a tree the command only copies
// rewritten in place, and two trees of one size exchanged, bytes and places. Each command ends
// asked or refused with their bytes kept, or written with their change kept; no file it leaves
// files a key over another key's bytes. Every file is read back with the tests' own index walk.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "bhavtext/BhavDescriber.h"
#include "core/files/PackageRewriter.h"
#include "core/format/DbpfFormat.h"
#include "core/format/RefPack.h"
#include "core/rewrite/WriteBasis.h"
#include "resources/BhavDescription.h"
#include "tests/gui/TestApplication.h"
#include "tests/gui/WriteEndActs.h"
#include "tests/support/BhavBytes.h"
#include "tests/support/PackageBuilder.h"
#include "tests/support/PackageCommandRuns.h"
#include "tests/support/PackageView.h"
#include "tests/support/TestBytes.h"

namespace {

namespace fs = std::filesystem;
namespace runs = testsupport::commandruns;
using Bytes = std::vector<std::uint8_t>;

constexpr std::uint32_t kAlpha = 0x1000, kBravo = 0x1001, kCharlie = 0x1002;

Bytes Alpha() { return testsupport::BhavTree("Alpha", {0x0002, 0x0003}); }
Bytes Bravo() { return testsupport::BhavTree("Bravo", {0x0003, 0x0002}); }
Bytes Charlie() { return testsupport::BhavTree("Charlie", {0x0002, 0x0002, 0x0002}); }

testsupport::PackageBuilder Original()
{
    return testsupport::PackageBuilder()
        .IndexMinorVersion(2)
        .Add(runs::kBHAV, runs::kGroup, kAlpha, Alpha())
        .Add(runs::kBHAV, runs::kGroup, kBravo, Bravo())
        .Add(runs::kBHAV, runs::kGroup, kCharlie, Charlie());
}

struct Change {
    const char* name;
    std::function<Bytes(const Bytes& file)> make;
};

std::vector<Change> Changes()
{
    return {
        {"a tree the command copies rewritten in place",
         [](const Bytes& file) {
             Bytes theirs = file;
             for (const auto& e : testsupport::ReadCorpusIndex(file))
                 if (e.instance == kCharlie)
                     for (std::uint32_t i = e.size - 4; i < e.size; ++i)
                         theirs[e.offset + i] ^= 0x5A;
             return theirs;
         }},
        {"two trees of one size exchanged, bytes and places",
         [](const Bytes& file) {
             // The same file laid out with Bravo's bytes first: each key still names its own
             // bytes, at the other's place.
             Bytes theirs = testsupport::PackageBuilder()
                                .IndexMinorVersion(2)
                                .Add(runs::kBHAV, runs::kGroup, kBravo, Bravo())
                                .Add(runs::kBHAV, runs::kGroup, kAlpha, Alpha())
                                .Add(runs::kBHAV, runs::kGroup, kCharlie, Charlie())
                                .Build();
             return theirs.size() == file.size() ? theirs : file;
         }},
        {"header bytes changed in place (the user version, the modified date, reserved bytes)",
         [](const Bytes& file) {
             Bytes theirs = file;
             for (const std::size_t at : {dbpf::kOffReserved1, dbpf::kOffDateModified, std::uint32_t{0x44}})
                 theirs[at] ^= 0x5A;
             return theirs;
         }},
    };
}

// Writes the bytes over the file in place (the same file, the same size); keepTime: its times
// are put back as they were.
void WriteInPlace(const std::string& path, const Bytes& bytes, bool keepTime)
{
    struct stat before {};
    ASSERT_EQ(::stat(path.c_str(), &before), 0);
    {
        std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
        file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    if (keepTime) {
        const timespec times[2] = {before.st_atim, before.st_mtim};
        ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    }
}

// The name a tree's bytes begin with, unpacked when they are stored packed.
std::string NameOf(Bytes stored)
{
    if (IsRefPackCompressed(stored))
        stored = DecompressRefPack(stored, RefPackUnpackedSize(stored)).value_or(Bytes{});
    const auto end = std::find(stored.begin(), stored.begin() + std::min<std::ptrdiff_t>(64, std::ssize(stored)), 0);
    return std::string(stored.begin(), end);
}

class WriteAtEachPointTest : public testsupport::GuiProfileTest {
protected:
    void SetUp() override
    {
        GuiProfileTest::SetUp();
        bhavtext::InstallBhavDescriber();
    }
    void TearDown() override
    {
        PackageRewriter::SetFaultHookForTests({});
        PackageRewriter::SetReplaceHookForTests({});
        SetCheckHookForTests({});
        SetBhavDescriber({});
        GuiProfileTest::TearDown();
    }
};

TEST_F(WriteAtEachPointTest, EveryCommandKeepsAnotherProgramsLateChangeOrIsRefusedAndFilesNoKeyOverAnothersBytes)
{
    std::vector<std::string> missing;
    const auto commands = runs::EveryCommand(missing);
    for (const std::string& name : missing)
        ADD_FAILURE() << "no run for " << name << ": add one to tests/support/PackageCommandRuns.h";
    enum class Point { WhileWritten, BeforeTheReplace };
    int changed = 0;
    for (const runs::Listed& command : commands)
        for (const Point point : {Point::WhileWritten, Point::BeforeTheReplace})
            for (const bool keepTime : {false, true})
                for (const Change& change : Changes()) {
                    SCOPED_TRACE(command.name + (point == Point::WhileWritten ? ", while written" : ", before the replace") +
                                 (keepTime ? ", time kept, " : ", time moved, ") + change.name);
                    runs::Files files;
                    ASSERT_TRUE(Original().WriteTo(files.path) && Original().WriteTo(files.other));
                    const Bytes before = testsupport::ReadWholeFile(files.path);
                    const Bytes theirs = change.make(before);
                    ASSERT_NE(theirs, before);
                    bool made = false;
                    auto theyChange = [&] {
                        if (made)
                            return;
                        made = true;
                        WriteInPlace(files.path, theirs, keepTime);
                    };
                    if (point == Point::WhileWritten)
                        PackageRewriter::SetFaultHookForTests([&](std::uint64_t) {
                            theyChange();
                            return true;
                        });
                    else
                        PackageRewriter::SetReplaceHookForTests([&](const std::string&) {
                            theyChange();
                            return true;
                        });
                    const int boxes = runs::RunCommand(command.run, files);
                    PackageRewriter::SetFaultHookForTests({});
                    PackageRewriter::SetReplaceHookForTests({});
                    if (!made)
                        continue; // the command wrote nothing
                    ++changed;

                    // The package: their bytes, or written with their change kept; a command that
                    // wrote over their tree asked first (or told why it did not write).
                    const testsupport::PackageView after(files.path);
                    const testsupport::PackageView theirView(theirs);
                    // Their header bytes, but the index's fields a write lays anew.
                    for (std::size_t b = 0; b < dbpf::kHeaderSize && b < after.file.size(); ++b)
                        if ((b < dbpf::kOffIndexCount || b >= dbpf::kOffReserved2) && before[b] != theirs[b]) {
                            EXPECT_EQ(after.file[b], theirs[b]) << "their header byte " << b << " written over";
                        }
                    if (after.file != theirs) {
                        for (const auto& e : after.entries) {
                            if (e.instance != kCharlie || boxes != 0)
                                continue;
                            for (const auto& t : theirView.entries) {
                                if (t.instance != kCharlie)
                                    continue;
                                EXPECT_EQ(after.Stored(e), theirView.Stored(t)) << "their tree written over unasked";
                            }
                        }
                    }
                    // No file the command left files a key over another key's bytes.
                    for (const auto& entry : fs::directory_iterator(files.dir)) {
                        const testsupport::PackageView view(entry.path().string());
                        for (const auto& e : view.entries) {
                            if (e.type != runs::kBHAV || e.group != runs::kGroup)
                                continue;
                            const std::string name = NameOf(view.Stored(e));
                            if (e.instance == kAlpha) {
                                EXPECT_EQ(name, "Alpha") << entry.path();
                            } else if (e.instance == kBravo) {
                                EXPECT_EQ(name, "Bravo") << entry.path();
                            }
                        }
                    }
                }
    EXPECT_GT(changed, 0);
}

// A write's check reads the target once before a byte is written and once at the replace: a
// writer that checked what its plan relies on before composing is not checked again before
// writing, and the replace meets the target once, whether or not the file system exchanges.
TEST_F(WriteAtEachPointTest, EveryCommandChecksEachWriteOnceBeforeWritingAndOnceAtTheReplace)
{
    std::vector<std::string> missing;
    const auto commands = runs::EveryCommand(missing);
    for (const std::string& name : missing)
        ADD_FAILURE() << "no run for " << name << ": add one to tests/support/PackageCommandRuns.h";
    std::mutex mutex;
    std::map<std::string, std::string> checks; // per target: B before writing, R at the replace
    SetCheckHookForTests([&](const std::string& target, bool beforeWriting) {
        std::lock_guard lock(mutex);
        checks[target] += beforeWriting ? 'B' : 'R';
    });
    int checked = 0;
    for (const runs::Listed& command : commands) {
        SCOPED_TRACE(command.name);
        runs::Files files;
        ASSERT_TRUE(Original().WriteTo(files.path) && Original().WriteTo(files.other));
        {
            std::lock_guard lock(mutex);
            checks.clear();
        }
        runs::RunCommand(command.run, files);
        std::lock_guard lock(mutex);
        // Each write: B, then R unless it was refused after its check (a delete that would
        // leave the package empty).
        for (const auto& [target, seen] : checks) {
            EXPECT_TRUE(std::regex_match(seen, std::regex("(BR?)+"))) << target << ": " << seen;
            checked += static_cast<int>(std::count(seen.begin(), seen.end(), 'R'));
        }
    }
    SetCheckHookForTests({});
    EXPECT_GT(checked, 0);
}

// The end of every write of every command of the program's lists, with another program acting
// on the folder at each late point of it (WriteEndActs.h): every version it left is found whole.
TEST_F(WriteAtEachPointTest, EveryCommandLeavesWholeEveryFileAnotherProgramWroteAtTheEndOfItsWrite)
{
    std::vector<std::string> missing;
    const auto commands = runs::EveryCommand(missing);
    for (const std::string& name : missing)
        ADD_FAILURE() << "no run for " << name << ": add one to tests/support/PackageCommandRuns.h";
    std::map<std::string, int> acted;
    for (const writeend::Act& act : writeend::Acts())
        for (const runs::Listed& command : commands) {
            SCOPED_TRACE(command.name + ", " + act.name);
            runs::Files files;
            ASSERT_TRUE(Original().WriteTo(files.path) && Original().WriteTo(files.other));
            std::vector<std::string> told;
            const writeend::Run run(act, files.path);
            runs::RunCommand(command.run, files, {}, &told);
            if (!run.Acted())
                continue; // the command's writes never met this point
            ++acted[act.name];
            run.ExpectTheirsWhole(files.dir, told);
        }
    for (const writeend::Act& act : writeend::Acts())
        EXPECT_GT(acted[act.name], 0) << act.name << ": no command's write met it";
}

} // namespace
