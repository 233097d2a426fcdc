// The one way every file is written: what the target may be (a link, a FIFO, a name that is
// not UTF-8, a name near the system's limit), and that nothing but the target changes.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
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
    // The message of the writer's commit; empty when it was written.
    static std::string Refusal(PackageRewriter& writer)
    {
        try {
            writer.Commit();
        } catch (const platform::FileError& error) {
            return error.what();
        }
        return {};
    }
    // The message of the write of bytes to path; empty when it was written.
    static std::string Refusal(const std::string& path, const Bytes& bytes)
    {
        PackageRewriter writer(path);
        writer.AddBytes(bytes);
        return Refusal(writer);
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
    ASSERT_TRUE(ownwrites::Explain(*read, *ours));
    EXPECT_EQ(ownwrites::DigestOfFile(path), ownwrites::Explain(*read, *ours)) << "the file is what the write wrote";
    // Another program's change in place with the size and time kept leaves the stamp the write
    // left: the chain still leads there, and the bytes tell the change.
    const auto putKeepingTime = [&](char byte) {
        struct stat before {};
        ASSERT_EQ(::stat(path.c_str(), &before), 0);
        const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::pwrite(fd, &byte, 1, 7), 1);
        const timespec times[2] = {before.st_atim, before.st_mtim};
        ASSERT_EQ(::futimens(fd, times), 0);
        ::close(fd);
    };
    putKeepingTime('x');
    ASSERT_EQ(StampOf(path), ours);
    EXPECT_NE(ownwrites::DigestOfFile(path), ownwrites::Explain(*read, *ours));
    putKeepingTime(3);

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
        const std::string refusal = Refusal(writer);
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

// At the end of a write another program may act on the folder at any instant: save its own
// version over the package, write into the file standing at the package's name (by then the new
// one), put a link in the package's place, make a file at a new output's name, truncate the
// package. Whatever it leaves is found whole at its path, or where the message says; nothing is
// told as "Success" or by the temporary file's name; and the write is done or refused aloud.
TEST_F(PackageRewriterTest, AtTheEndOfAWriteNothingAnotherProgramWroteIsRemovedReplacedOrUndone)
{
    using Point = PackageRewriter::EndPoint;
    enum class At { BeforeTheExchange, AfterTheExchange, AtTheUndo };
    struct Scene {
        std::string path;      // the target as the user chose it
        std::string real;      // the same file by the folder's own name
        int heldOpen = -1;     // another program's handle on the package as it was
        std::vector<Bytes> theirs; // every version another program left, each to be found whole
    };
    const Bytes original(100, 'a');
    auto writeInto = [](const std::string& path, std::uint64_t at, const Bytes& bytes) {
        const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::pwrite(fd, bytes.data(), bytes.size(), static_cast<off_t>(at)), static_cast<ssize_t>(bytes.size()));
        ::close(fd);
    };
    // Their whole own version, saved as editors save: a new file renamed over the package.
    auto saveTheirs = [](Scene& s) {
        const Bytes theirs(80, 't');
        {
            std::ofstream out(s.real + ".theirs", std::ios::binary);
            out.write(reinterpret_cast<const char*>(theirs.data()), static_cast<std::streamsize>(theirs.size()));
        }
        fs::rename(s.real + ".theirs", s.real);
        s.theirs.push_back(theirs);
    };
    // A change through the handle they held on the package: once the new file is exchanged in,
    // that handle writes into the package as it was.
    auto changeThroughHandle = [](Scene& s) {
        const char z = 'Z';
        ASSERT_EQ(::pwrite(s.heldOpen, &z, 1, 50), 1);
        Bytes changed(100, 'a');
        changed[50] = 'Z';
        s.theirs.push_back(changed);
    };
    struct Case {
        const char* what;
        At at;
        std::function<void(Scene&)> theyDo;
        bool written; // the user's write went through (their later act may stand over it)
        std::string message; // %1: the target; %2: the file kept
    };
    const std::string copiedChanged =
        "Cannot write %1: another program changed %1 while its bytes were copied. The package was left as it was.";
    const std::vector<Case> cases = {
        {"their own version saved over the package just after the exchange", At::AfterTheExchange, saveTheirs,
         true, ""},
        {"their write into the file at the package's name just after the exchange", At::AfterTheExchange,
         [&](Scene& s) {
             writeInto(s.real, 90, Bytes{'T'});
             Bytes now = testsupport::ReadAll(s.real);
             s.theirs.push_back(now);
         },
         true, ""},
        {"the package truncated just after the exchange", At::AfterTheExchange,
         [&](Scene& s) {
             ASSERT_EQ(::truncate(s.real.c_str(), 30), 0);
             s.theirs.push_back(testsupport::ReadAll(s.real));
         },
         true, ""},
        {"the package as it was changed through their handle just after the exchange", At::AfterTheExchange,
         changeThroughHandle, false, copiedChanged},
        {"their own version saved over the package as the refused exchange is undone", At::AtTheUndo, saveTheirs,
         false,
         "Cannot write %1: another program wrote a file there while this write was ending; that file is left as it "
         "is, and the package as this program found it is kept as %2."},
        {"their write into the new file as the refused exchange is undone", At::AtTheUndo,
         [&](Scene& s) {
             writeInto(s.real, 2, Bytes{'T'});
             s.theirs.push_back(testsupport::ReadAll(s.real));
         },
         false,
         "Cannot write %1: another program wrote a file there while this write was ending; that file is left as it "
         "is, and the package as this program found it is kept as %2."},
        {"the package moved aside and a link to it put in its place just before the exchange", At::BeforeTheExchange,
         [](Scene& s) {
             fs::rename(s.real, s.real + ".moved");
             fs::create_symlink(s.real + ".moved", s.real);
         },
         false,
         "Cannot write %1: another program put a link or another file in its place while it was written; that is "
         "left as it is. The package was left as it was."},
    };
    fs::create_directory(PathOf("folder"));
    fs::create_directory_symlink(PathOf("folder"), PathOf("linked"));
    for (const Case& c : cases) {
        for (const bool throughLink : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (throughLink ? ", through a linked folder" : ""));
            for (const auto& entry : fs::directory_iterator(PathOf("folder")))
                fs::remove(entry.path());
            Scene s;
            s.real = PathOf("folder/late.package");
            s.path = throughLink ? PathOf("linked/late.package") : s.real;
            Put(s.real, original);
            s.heldOpen = ::open(s.real.c_str(), O_RDWR | O_CLOEXEC);
            ASSERT_GE(s.heldOpen, 0);
            const int source = ::open(s.real.c_str(), O_RDONLY | O_CLOEXEC);
            ASSERT_GE(source, 0);
            PackageRewriter writer(s.path);
            writer.AddBytes(Bytes(4, 'n'));
            writer.AddFileRange(source, 4, 96);
            bool acted = false;
            auto act = [&] {
                if (!acted) {
                    acted = true;
                    c.theyDo(s);
                }
            };
            PackageRewriter::SetReplaceHookForTests([&](const std::string&) {
                if (c.at == At::BeforeTheExchange)
                    act();
                return true;
            });
            PackageRewriter::SetEndHookForTests([&](Point point, const std::string&) {
                if (point == Point::AfterExchange && c.at == At::AfterTheExchange)
                    act();
                // An undo needs a refusal first: their handle changes the package as it was.
                if (point == Point::AfterExchange && c.at == At::AtTheUndo)
                    changeThroughHandle(s);
                if (point == Point::AtUndo && c.at == At::AtTheUndo)
                    act();
            });
            const std::string refusal = Refusal(writer);
            PackageRewriter::SetReplaceHookForTests({});
            PackageRewriter::SetEndHookForTests({});
            ::close(source);
            ::close(s.heldOpen);
            ASSERT_TRUE(acted);

            const auto entries = Entries(PathOf("folder"));
            std::string kept;
            for (const auto& [name, bytes] : entries)
                if (name.find(".kept-") != std::string::npos)
                    kept = (throughLink ? PathOf("linked/") : PathOf("folder/")) + name;
            std::string expected = c.message;
            for (std::size_t at; (at = expected.find("%1")) != std::string::npos;)
                expected.replace(at, 2, s.path);
            if (const std::size_t at = expected.find("%2"); at != std::string::npos)
                expected.replace(at, 2, kept);
            EXPECT_EQ(refusal, expected);
            EXPECT_EQ(refusal.find("Success"), std::string::npos);
            EXPECT_EQ(refusal.find(".morvek-"), std::string::npos);
            // Every version another program left is whole in the folder, and the user's bytes
            // stand where nothing of theirs came after them.
            for (const Bytes& theirs : s.theirs) {
                const std::string text(theirs.begin(), theirs.end());
                EXPECT_TRUE(std::any_of(entries.begin(), entries.end(),
                                        [&](const auto& entry) { return entry.second == text; }))
                    << "their " << text.substr(0, 8) << "... is in no file of the folder";
            }
            for (const auto& [name, bytes] : entries)
                EXPECT_EQ(name.find(".morvek-"), std::string::npos) << "a temporary file stayed";
            if (c.at == At::BeforeTheExchange) {
                EXPECT_TRUE(fs::is_symlink(s.real)) << "their link is gone";
                EXPECT_EQ(ReadAll(s.real + ".moved"), original);
            }
        }
    }
}

// A new output takes its name only while nothing stands there: a file another program made at
// that name while the output was written stays as they made it, and the output is refused aloud.
// Files written together step back the same way, each old file returning only to a free name.
TEST_F(PackageRewriterTest, ANewOutputNeverReplacesAFileMadeAtItsNameMeanwhile)
{
    const std::string path = PathOf("out.txt");
    const std::string theirs = "theirs";
    auto makeTheirs = [&](const std::string& at) {
        std::ofstream out(at, std::ios::binary);
        out << theirs;
    };
    PackageRewriter::SetReplaceHookForTests([&](const std::string& target) {
        if (target == path)
            makeTheirs(path);
        return true;
    });
    EXPECT_EQ(Refusal(path, {'n', 'e', 'w'}),
              "Cannot write " + path +
                  ": another program made a file of that name while it was written; that file is left as it is. "
                  "The package was left as it was.");
    EXPECT_EQ(Entries(Folder()), (std::map<std::string, std::string>{{"out.txt", theirs}}));

    // Two files together: the first is replaced, then another program makes the second's name.
    const std::string first = PathOf("item.simpe"), second = PathOf("item.simpe.xml");
    Put(first, {'o', 'l', 'd'});
    PackageRewriter::SetReplaceHookForTests([&](const std::string& target) {
        if (target == second)
            makeTheirs(second);
        return true;
    });
    std::vector<PackageRewriter> files;
    for (const std::string& target : {first, second}) {
        files.emplace_back(target);
        files.back().AddBytes({'n', 'e', 'w'});
    }
    std::string refusal;
    try {
        PackageRewriter::CommitAll(files);
    } catch (const platform::FileError& error) {
        refusal = error.what();
    }
    PackageRewriter::SetReplaceHookForTests({});
    EXPECT_EQ(refusal, "Cannot write " + second +
                           ": another program made a file of that name while it was written; that file is left as it "
                           "is. The package was left as it was.");
    EXPECT_EQ(Entries(Folder()), (std::map<std::string, std::string>{
                                     {"out.txt", theirs}, {"item.simpe", "old"}, {"item.simpe.xml", theirs}}));
}

namespace {

// Files written as a batch, as an export of many rows writes them: groups of three files, some
// replacing files of an earlier export, over more files than a batch holds at once. Each group
// is all or none, and told once, in order: one refused as it is written (a full disk at its
// second file), one refused at its replace, one whose target is a folder. Every other group's
// files hold their bytes; the refused groups' targets are as they were; no temporary file
// stays. A batch dropped before Finish leaves every target as it was.
TEST_F(PackageRewriterTest, FilesWrittenAsABatchAreEachWholeAndAGroupRefusedLeavesItsTargetsAsTheyWere)
{
    // A process allowed 512 open files holds 128 files a batch: 210 files are two batches.
    rlimit limit{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &limit), 0);
    const rlimit kept = limit;
    limit.rlim_cur = std::min<rlim_t>(512, limit.rlim_max);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &limit), 0);
    struct Restore {
        rlimit limit;
        ~Restore() { ::setrlimit(RLIMIT_NOFILE, &limit); }
    } restore{kept};
    constexpr int kGroups = 70;
    const int fullAt = 5, refusedAt = 40, folderAt = 67;
    const char* const extensions[] = {".simpe", ".simpe.xml", ".index"};
    const auto base = [&](int group) { return PathOf("item" + std::to_string(group)); };
    const auto bytesOf = [](int group, int file, std::uint8_t round) {
        return Bytes{round, static_cast<std::uint8_t>(group), static_cast<std::uint8_t>(file)};
    };
    // An earlier export of every even group.
    for (int g = 0; g < kGroups; g += 2)
        for (int f = 0; f < 3; ++f)
            Put(base(g) + extensions[f], bytesOf(g, f, 1));
    fs::create_directory(base(folderAt) + ".simpe.xml");
    const auto before = Entries(Folder());

    const auto groupOf = [&](int g) {
        std::vector<PackageRewriter> files;
        for (int f = 0; f < 3; ++f) {
            files.emplace_back(base(g) + extensions[f]);
            files.back().AddBytes(bytesOf(g, f, 2));
            files.back().SetOutcomeText("None of the item's three files was written.");
        }
        return files;
    };
    // Dropped unfinished: nothing changes.
    {
        PackageRewriter::Batch dropped;
        for (int g = 0; g < 10; ++g)
            dropped.Add(groupOf(g), [](std::exception_ptr) {});
    }
    EXPECT_EQ(Entries(Folder()), before);

    std::vector<std::pair<int, std::string>> told;
    int writing = -1, writes = 0;
    PackageRewriter::SetFaultHookForTests([&](std::uint64_t) { return writing != fullAt || ++writes != 2; });
    PackageRewriter::SetReplaceHookForTests(
        [&](const std::string& target) { return target != base(refusedAt) + ".simpe.xml"; });
    const auto openFiles = [] { return std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator()); };
    const auto openBefore = openFiles();
    {
        PackageRewriter::Batch batch;
        for (int g = 0; g < kGroups; ++g) {
            // A full batch takes its names before the next group is written: the first groups
            // are in place long before Finish, and the files held never pass the limit.
            if (g == 45) {
                const Bytes first = bytesOf(0, 0, 2);
                EXPECT_EQ(ReadAll(base(0) + ".simpe"), first) << "the first batch was not placed when full";
            }
            EXPECT_LT(openFiles(), 512);
            writing = g;
            batch.Add(groupOf(g), [&told, g](std::exception_ptr failure) {
                std::string why;
                try {
                    if (failure)
                        std::rethrow_exception(failure);
                } catch (const platform::FileError& error) {
                    why = error.what();
                }
                told.emplace_back(g, why);
            });
        }
        batch.Finish();
    }
    PackageRewriter::SetFaultHookForTests({});
    PackageRewriter::SetReplaceHookForTests({});
    EXPECT_EQ(openFiles(), openBefore) << "a descriptor stayed open";

    // Each group told once; the refused ones say why, the rest were written.
    std::map<int, std::string> refused;
    std::vector<int> order;
    for (const auto& [g, why] : told) {
        order.push_back(g);
        if (!why.empty())
            refused[g] = why;
    }
    std::vector<int> sorted = order;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(order, sorted) << "told out of order";
    ASSERT_EQ(order.size(), static_cast<std::size_t>(kGroups));
    EXPECT_EQ(refused.size(), 3u);
    EXPECT_EQ(refused[fullAt],
              "Cannot write " + base(fullAt) + ".simpe.xml: No space left on device. None of the item's three files was written.");
    EXPECT_NE(refused[refusedAt].find(base(refusedAt) + ".simpe.xml"), std::string::npos) << refused[refusedAt];
    EXPECT_NE(refused[folderAt].find(base(folderAt) + ".simpe.xml"), std::string::npos) << refused[folderAt];

    const auto after = Entries(Folder());
    for (int g = 0; g < kGroups; ++g)
        for (int f = 0; f < 3; ++f) {
            SCOPED_TRACE("group " + std::to_string(g) + extensions[f]);
            const std::string name = "item" + std::to_string(g) + extensions[f];
            if (refused.count(g)) {
                EXPECT_EQ(after.count(name), before.count(name));
                if (before.count(name)) {
                    EXPECT_EQ(after.at(name), before.at(name));
                }
            } else {
                const Bytes expected = bytesOf(g, f, 2);
                ASSERT_TRUE(after.count(name));
                EXPECT_EQ(after.at(name), std::string(expected.begin(), expected.end()));
            }
        }
    std::size_t files = 0;
    for (const auto& [name, content] : after)
        files += name.starts_with("item") ? 1 : 0;
    EXPECT_EQ(files, after.size()) << "a temporary file stayed";
}

} // namespace
