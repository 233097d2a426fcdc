// The one way every file is written: what the target may be (a link, a FIFO, a name that is
// not UTF-8, a name near the system's limit), and that nothing but the target changes.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "core/files/OwnWrites.h"
#include "core/files/PackageRewriter.h"
#include "platform/FileError.h"
#include "tests/support/StuckReaderFifo.h"
#include "tests/support/TestBytes.h"
#include "tests/support/NonUtf8Path.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;
using testsupport::ReadAll;

class PackageRewriterTest : public ::testing::Test {
protected:
    std::string Folder() const { return m_dir.path().toStdString(); }
    std::string PathOf(const std::string& name) const { return Folder() + "/" + name; }
    void Put(const std::string& path, const Bytes& bytes) const
    {
        PackageRewriter writer(path);
        writer.AddBytes(bytes);
        writer.Commit();
    }
    // Every entry of the folder (links as links) with what it holds or where it leads.
    std::map<std::string, std::string> Entries(const std::string& folder) const
    {
        std::map<std::string, std::string> entries;
        for (const auto& entry : fs::directory_iterator(folder)) {
            const std::string name = entry.path().filename().string();
            if (entry.is_symlink())
                entries[name] = "-> " + fs::read_symlink(entry.path()).string();
            else if (entry.is_regular_file()) {
                const Bytes bytes = ReadAll(entry.path().string());
                entries[name] = std::string(bytes.begin(), bytes.end());
            } else
                entries[name] = "(other)";
        }
        return entries;
    }
    // The message of the write of bytes to path; empty when it was written.
    static std::string Refusal(const std::string& path, const Bytes& bytes)
    {
        try {
            PackageRewriter writer(path);
            writer.AddBytes(bytes);
            writer.Commit();
        } catch (const platform::FileError& error) {
            return error.what();
        }
        return {};
    }

    QTemporaryDir m_dir;
};

// A link in the chosen folder that leads out of it: the rename of the replace used to follow
// it and rewrite the file outside.
TEST_F(PackageRewriterTest, ATargetThatIsALinkOrNoRegularFileIsRefusedAndNothingChanges)
{
    fs::create_directory(PathOf("chosen"));
    fs::create_directory(PathOf("outside"));
    Put(PathOf("outside/own.package"), {'o', 'w', 'n'});
    fs::create_symlink(PathOf("outside/own.package"), PathOf("chosen/link.package"));
    fs::create_symlink(PathOf("outside/none.package"), PathOf("chosen/dangling.package"));
    fs::create_directory(PathOf("chosen/folder.package"));
    testsupport::StuckReaderFifo fifo(PathOf("chosen/pipe.package"));
    ASSERT_TRUE(fifo.Made());
    const auto chosenBefore = Entries(PathOf("chosen"));
    const auto outsideBefore = Entries(PathOf("outside"));

    const struct {
        std::string name, reason;
    } cases[] = {
        {"link.package", "it is a symbolic link, which is never written through"},
        {"dangling.package", "it is a symbolic link, which is never written through"},
        {"pipe.package", "it is not a regular file"},
        {"folder.package", "Is a directory"},
    };
    for (const auto& c : cases) {
        const std::string path = PathOf("chosen/" + c.name);
        EXPECT_EQ(Refusal(path, {'n', 'e', 'w'}),
                  "Cannot write " + path + ": " + c.reason + ". The package was left as it was.")
            << c.name;
    }
    EXPECT_EQ(Entries(PathOf("chosen")), chosenBefore) << "no temporary file stays";
    EXPECT_EQ(Entries(PathOf("outside")), outsideBefore);
    EXPECT_FALSE(fifo.ReaderWasStuck());
}

// Names made on Windows often are not UTF-8; they once went through a conversion that
// changed their bytes, so the file could not be written where it was.
TEST_F(PackageRewriterTest, ANameThatIsNotUtf8IsWrittenUnderItsOwnBytes)
{
    const testsupport::NonUtf8Path odd(Folder(), "Caf\xe9 \xff.package");
    const std::string& path = odd.Path();
    Put(path, {1, 2, 3});
    EXPECT_EQ(ReadAll(path), (Bytes{1, 2, 3}));
    Put(path, {4, 5});
    EXPECT_EQ(ReadAll(path), (Bytes{4, 5}));
    EXPECT_EQ(Entries(Folder()).size(), 1u);
}

TEST_F(PackageRewriterTest, AReplacedFileKeepsItsModesAndIsLeftWritableAndANewOneFollowsTheMask)
{
    const std::string path = PathOf("p.package");
    Put(path, {1});
    ::chmod(path.c_str(), 0440);
    Put(path, {2});
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);

    const mode_t mask = ::umask(027);
    Put(PathOf("new.package"), {3});
    ::umask(mask);
    ASSERT_EQ(::stat(PathOf("new.package").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
}

// Files that belong together step aside under a longer name while they are replaced; for a name
// near the system's limit that name is too long, and the search for a free one never ended.
TEST_F(PackageRewriterTest, FilesReplacedTogetherUnderANameNearTheLimitFailWithTheSystemsReason)
{
    const std::string base = PathOf(std::string(245, 'n'));
    auto writers = [&](std::uint8_t byte) {
        std::vector<PackageRewriter> files;
        for (const char* extension : {".simpe", ".simpe.xml"}) {
            files.emplace_back(base + extension);
            files.back().AddBytes({byte});
            files.back().SetOutcomeText("None of the item's three files was written.");
        }
        return files;
    };
    auto first = writers(1);
    PackageRewriter::CommitAll(first);
    auto second = writers(2);
    try {
        PackageRewriter::CommitAll(second);
        ADD_FAILURE() << "written";
    } catch (const platform::FileError& error) {
        EXPECT_EQ(std::string(error.what()),
                  "Cannot replace " + base + ".simpe: File name too long. None of the item's three files was written.");
    }
    EXPECT_EQ(ReadAll(base + ".simpe"), Bytes{1});
    EXPECT_EQ(ReadAll(base + ".simpe.xml"), Bytes{1});
    EXPECT_EQ(Entries(Folder()).size(), 2u);
}

// Paths come from outside: a name holding printf conversions is told as it is, in every text a
// refused write gives, and never read as a format (a "%n" there would write through a pointer).
TEST_F(PackageRewriterTest, ANameHoldingPercentSignsIsToldAsItIsWhenItsWriteIsRefused)
{
    const std::string odd = "%s%n%d";
    fs::create_symlink(PathOf("elsewhere.package"), PathOf("link" + odd + ".package"));
    Put(PathOf("kept" + odd + ".package"), {'o', 'l', 'd'});
    struct Case {
        const char* name;
        std::string path;
        std::function<void(const std::string&)> write;
        std::string reason;
    };
    auto commit = [](const std::string& path) {
        PackageRewriter writer(path);
        writer.AddBytes({'n', 'e', 'w'});
        writer.Commit();
    };
    const std::vector<Case> cases = {
        {"a folder that is gone", PathOf("gone" + odd + "/new" + odd + ".package"), commit,
         "Cannot write %1: No such file or directory. The package was left as it was."},
        {"a link, checked before anything is made", PathOf("link" + odd + ".package"),
         [](const std::string& path) { PackageRewriter::RefuseUnwritableTarget(path); },
         "Cannot write %1: it is a symbolic link, which is never written through. The package was left as it was."},
        {"a replace the application cancels", PathOf("kept" + odd + ".package"),
         [&commit](const std::string& path) {
             PackageRewriter::SetReplaceHookForTests([](const std::string&) { return false; });
             try {
                 commit(path);
             } catch (...) {
                 PackageRewriter::SetReplaceHookForTests({});
                 throw;
             }
             PackageRewriter::SetReplaceHookForTests({});
         },
         "Cannot replace %1: Writing canceled by the application. The package was left as it was."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string expected = c.reason;
        expected.replace(expected.find("%1"), 2, c.path);
        try {
            c.write(c.path);
            ADD_FAILURE() << "written";
        } catch (const platform::FileError& error) {
            EXPECT_EQ(std::string(error.what()), expected);
            EXPECT_EQ(error.Path(), c.path);
        }
    }
    EXPECT_EQ(ReadAll(PathOf("kept" + odd + ".package")), (Bytes{'o', 'l', 'd'}));
}

} // namespace

// What the window follows as the program's own: every replace of this process, one write or
// several together, leads from the file as it stood to the new one; a change another program
// made between two of them breaks the chain, and so does a file this process never wrote.
TEST_F(PackageRewriterTest, TheProcesssOwnReplacesExplainTheFileAndAnotherProgramsChangeDoesNot)
{
    const std::string path = PathOf("own.package");
    Put(path, Bytes(40, 1));
    const auto read = StampOf(path);
    ASSERT_TRUE(read);

    Put(path, Bytes(50, 2));
    std::vector<PackageRewriter> together;
    together.emplace_back(path);
    together.back().AddBytes(Bytes(60, 3));
    together.emplace_back(PathOf("beside.package"));
    together.back().AddBytes(Bytes(10, 4));
    PackageRewriter::CommitAll(together);
    const auto ours = StampOf(path);
    ASSERT_TRUE(ours);
    EXPECT_TRUE(ownwrites::Explain(*read, *ours));

    // Another program appends a byte; the program writes again after it.
    {
        std::ofstream theirs(path, std::ios::binary | std::ios::app);
        theirs.put('x');
    }
    const auto changed = StampOf(path);
    ASSERT_TRUE(changed);
    EXPECT_FALSE(ownwrites::Explain(*ours, *changed));
    Put(path, Bytes(70, 5));
    const auto after = StampOf(path);
    ASSERT_TRUE(after);
    EXPECT_FALSE(ownwrites::Explain(*read, *after));
    EXPECT_TRUE(ownwrites::Explain(*changed, *after));

    // A file written by another program alone.
    const std::string other = PathOf("theirs.package");
    {
        std::ofstream file(other, std::ios::binary);
        file << "theirs";
    }
    const auto otherRead = StampOf(other);
    {
        std::ofstream file(other, std::ios::binary | std::ios::app);
        file << " again";
    }
    EXPECT_FALSE(ownwrites::Explain(*otherRead, *StampOf(other)));
}

// Between the last check and the replace: the new file is exchanged with the target in one
// step and what then stands under the temporary name is checked once more. A change another
// program made there (its time kept), or a target it deleted, is met: the target stays as they
// left it (or gone), and no temporary file stays.
TEST_F(PackageRewriterTest, AChangeOrADeleteAtTheLastInstantBeforeTheReplaceIsMetThere)
{
    struct Case {
        const char* what;
        std::function<void(const std::string& path)> theyDo;
        bool gone;
    };
    const Case cases[] = {
        {"the bytes copied changed in place, the time kept",
         [](const std::string& path) {
             struct stat before {};
             ASSERT_EQ(::stat(path.c_str(), &before), 0);
             {
                 std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
                 file.seekp(10);
                 file.put('Z');
             }
             const timespec times[2] = {before.st_atim, before.st_mtim};
             ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
         },
         false},
        {"the target deleted", [](const std::string& path) { fs::remove(path); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = PathOf("late.package");
        Put(path, Bytes(100, 'a'));
        const int source = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(source, 0);
        PackageRewriter writer(path);
        writer.AddBytes(Bytes(4, 'n'));
        writer.AddFileRange(source, 4, 96);
        PackageRewriter::SetReplaceHookForTests([&](const std::string& target) {
            c.theyDo(target);
            return true;
        });
        std::string refusal;
        try {
            writer.Commit();
        } catch (const platform::FileError& error) {
            refusal = error.what();
        }
        PackageRewriter::SetReplaceHookForTests({});
        ::close(source);
        if (c.gone) {
            EXPECT_EQ(refusal, "Cannot write " + path +
                                   ": the file is no longer there (it was moved or deleted since it was opened). "
                                   "Nothing was written.");
            EXPECT_FALSE(fs::exists(path));
        } else {
            EXPECT_EQ(refusal, "Cannot write " + path + ": another program changed " + path +
                                   " while its bytes were copied. The package was left as it was.");
            Bytes theirs(100, 'a');
            theirs[10] = 'Z';
            EXPECT_EQ(ReadAll(path), theirs);
        }
        EXPECT_EQ(Entries(Folder()).size(), c.gone ? 0u : 1u) << "a temporary file stayed";
    }
}
