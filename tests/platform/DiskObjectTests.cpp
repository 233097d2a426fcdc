// The file enumerator of the batch tools: which files of a folder tree it lists, and how.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/DiskObject.h"
#include "tests/support/NonUtf8Path.h"

namespace {

namespace fs = std::filesystem;

class DiskObjectTest : public ::testing::Test {
protected:
    std::string Path(const std::string& name) const { return m_dir.filePath(QString::fromStdString(name)).toStdString(); }
    std::string Touch(const std::string& name) const
    {
        const std::string path = Path(name);
        fs::create_directories(fs::path(path).parent_path());
        std::ofstream(path) << "x";
        return path;
    }
    std::vector<std::string> List(const std::string& filter, const std::string& folder, int mode) const
    {
        std::vector<std::string> list{"left over"};
        EXPECT_TRUE(CDiskObject().EnumAllFilesWithFilter(filter, folder, list, mode));
        return list;
    }

    QTemporaryDir m_dir;
};

TEST_F(DiskObjectTest, EveryMatchingFileBelowTheFolderIsListedByFullPathInPathOrder)
{
    const std::string top = Touch("root/b.package");
    const std::string upper = Touch("root/A.PACKAGE");
    const std::string deep = Touch("root/sub/deeper/c.Package");
    const std::string hidden = Touch("root/.hidden/d.package");
    Touch("root/notes.txt");
    Touch("root/sub/e.package.bak");
    fs::create_directories(Path("root/folder.package"));

    EXPECT_EQ(List("*.package", Path("root"), CDiskObject::kWithSubfolders),
              (std::vector<std::string>{hidden, upper, top, deep}));
    EXPECT_EQ(List("*.package", Path("root"), 0), (std::vector<std::string>{upper, top})) << "the folder's own files";
    // A folder named with a trailing separator or a "." gives the same paths.
    EXPECT_EQ(List("*.package", Path("root") + "/./", CDiskObject::kWithSubfolders),
              (std::vector<std::string>{hidden, upper, top, deep}));
}

TEST_F(DiskObjectTest, TheFilterMatchesWholeNamesWithWildcards)
{
    const std::string user = Touch("n/N001_User00042.package");
    const std::string lower = Touch("n/characters/n002_user00001.PACKAGE");
    Touch("n/N001_Neighbor.package");
    Touch("n/User.package");
    Touch("n/N003_User00001.package.old");
    EXPECT_EQ(List("*_User*.package", Path("n"), CDiskObject::kWithSubfolders),
              (std::vector<std::string>{user, lower}));
}

// The tools change the files listed: a link to a file outside the folder once had that file
// changed. Links are skipped, and the tools say how many.
TEST_F(DiskObjectTest, LinksAreNeitherListedNorFollowedAndTheMatchingOnesAreCounted)
{
    const std::string inside = Touch("walk/own.package");
    Touch("elsewhere/far.package");
    fs::create_directory_symlink(Path("elsewhere"), Path("walk/link"));
    fs::create_directory_symlink(Path("walk"), Path("walk/loop"));
    fs::create_symlink(Path("elsewhere/far.package"), Path("walk/linked.package"));
    fs::create_symlink(Path("gone.package"), Path("walk/dangling.package"));
    fs::create_symlink(Path("elsewhere/far.package"), Path("walk/linked.txt"));

    std::vector<std::string> list;
    std::size_t links = 99;
    ASSERT_TRUE(CDiskObject().EnumAllFilesWithFilter("*.package", Path("walk"), list, CDiskObject::kWithSubfolders,
                                                     &links));
    EXPECT_EQ(list, (std::vector<std::string>{inside}));
    EXPECT_EQ(links, 2u) << "the two links named like packages";
}

// A name made on Windows is often not UTF-8; it once came back changed, named no file, and
// the tools skipped it without a word.
TEST_F(DiskObjectTest, ANameThatIsNotUtf8IsListedWithItsOwnBytes)
{
    Touch("n/plain.txt");
    const testsupport::NonUtf8Path named(Path("n"), "Caf\xe9.package");
    const std::string& odd = named.Path();
    std::ofstream(odd) << "x";
    EXPECT_EQ(List("*.package", Path("n"), 0), (std::vector<std::string>{odd}));
    EXPECT_TRUE(fs::is_regular_file(odd));
}

TEST_F(DiskObjectTest, AFolderThatCannotBeListedFailsWithAnEmptyList)
{
    const std::string file = Touch("plain.package");
    for (const std::string& folder : {Path("missing"), file, std::string()}) {
        std::vector<std::string> list{"left over"};
        std::size_t links = 99;
        EXPECT_FALSE(
            CDiskObject().EnumAllFilesWithFilter("*.package", folder, list, CDiskObject::kWithSubfolders, &links))
            << folder;
        EXPECT_TRUE(list.empty()) << folder;
        EXPECT_EQ(links, 0u) << folder;
    }
    fs::create_directories(Path("empty"));
    EXPECT_TRUE(List("*.package", Path("empty"), CDiskObject::kWithSubfolders).empty());
}

} // namespace
