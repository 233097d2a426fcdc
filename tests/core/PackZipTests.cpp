// File "Zip": the package file into an archive under its file name only, written whole or not
// at all, and its worker's dialog and messages.
#include <gtest/gtest.h>

#include <zip.h>

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/exchange/BuiltInModules.h"
#include "core/exchange/PackZip.h"
#include "platform/HandleRegistry.h"
#include "platform/MessageBox.h"
#include "res/OwnStringIds.h"
#include "tests/support/PackageBuilder.h"
#include "tests/support/PackageFolder.h"
#include "tests/support/ScriptedInteraction.h"
#include "tests/support/TestBytes.h"
#include "tests/support/NonUtf8Path.h"

namespace {

using testsupport::Count;
using testsupport::PackageBuilder;
using Bytes = std::vector<std::uint8_t>;
namespace fs = std::filesystem;

// Every file of the archive with its bytes; empty when it does not open.
std::map<std::string, Bytes> Unzip(const std::string& path)
{
    std::map<std::string, Bytes> files;
    int code = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_RDONLY, &code);
    if (!archive)
        return files;
    for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i) {
        zip_stat_t stat;
        if (zip_stat_index(archive, static_cast<zip_uint64_t>(i), 0, &stat) != 0)
            continue;
        Bytes bytes(stat.size);
        zip_file_t* file = zip_fopen_index(archive, static_cast<zip_uint64_t>(i), 0);
        if (file && zip_fread(file, bytes.data(), stat.size) == static_cast<zip_int64_t>(stat.size))
            files[stat.name] = bytes;
        if (file)
            zip_fclose(file);
    }
    zip_close(archive);
    return files;
}

class PackZipTest : public testsupport::PackageFolderTest {
protected:
    void SetUp() override
    {
        RegisterBuiltInModules();
        package = Write(PackageBuilder().Add(0x1, 0x1, 0x1, Count(3000)).Add(0x2, 0x2, 0x2, Count(70)), "x.package");
    }
    testsupport::ScriptedInteraction port;
    std::string package;
};

TEST_F(PackZipTest, ThePackageIsZippedUnderItsFileNameOnlyAndUnzipsToTheSameBytes)
{
    const std::string archive = PathOf("out/a.zip");
    fs::create_directories(PathOf("out"));
    port.AnswerFile(archive);
    EXPECT_EQ(PackZip::ZipThreadProc(package), 1);
    const auto files = Unzip(archive);
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files.begin()->first, "x.package");
    EXPECT_EQ(files.begin()->second, testsupport::ReadAll(package));
    ASSERT_EQ(port.Boxes().size(), 1u);
    EXPECT_EQ(port.Boxes()[0].text, archive + "\r\n\r\nCompleted zipping file.");
    ASSERT_EQ(port.FileChoices().size(), 1u);
    EXPECT_FALSE(port.FileChoices()[0].open);
    EXPECT_EQ(port.FileChoices()[0].filter, "Zip File(*.zip)|*.zip|All Files(*.*)|*.*||");
    EXPECT_EQ(port.FileChoices()[0].defaultExtension, "zip");

    // Zipped again over the archive: replaced whole, one file inside.
    port.AnswerFile(archive);
    PackZip::ZipThreadProc(package);
    EXPECT_EQ(Unzip(archive).size(), 1u);
    EXPECT_EQ(std::distance(fs::directory_iterator(PathOf("out")), fs::directory_iterator()), 1) << "nothing beside it";
}

// An extractor on Windows makes a path of the entry's name: "\\" and ":" in it once led out of
// the folder extracted to. Control characters and bytes that are no UTF-8 are no name either.
TEST_F(PackZipTest, TheEntryNameHasNoSeparatorDriveControlCharacterOrByteThatIsNoUtf8)
{
    const testsupport::NonUtf8Path named(m_dir.path().toStdString(), "..\\C:a\x01\x7F\xE9\xC3\xA9.package");
    const std::string& odd = named.Path();
    ASSERT_TRUE(PackageBuilder().Add(0x1, 0x1, 0x1, Count(10)).WriteTo(odd));
    const std::string archive = PathOf("a.zip");
    port.AnswerFile(archive);
    EXPECT_EQ(PackZip::ZipThreadProc(odd), 1);
    const auto files = Unzip(archive);
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files.begin()->first, ".._C_a___\xC3\xA9.package");
    EXPECT_EQ(files.begin()->second, testsupport::ReadAll(odd));
}

TEST_F(PackZipTest, AnArchiveThatCannotBeWrittenIsToldAndLeavesNothingBehind)
{
    // Its folder is a file: no one can write there, not even root.
    const std::string archive = package + "/a.zip";
    port.AnswerFile(archive);
    EXPECT_EQ(PackZip::ZipThreadProc(package), 1);
    ASSERT_EQ(port.Boxes().size(), 1u);
    EXPECT_EQ(port.Boxes()[0].type, platform::MB_ICONERROR);
    EXPECT_EQ(port.Boxes()[0].text.rfind("Cannot write " + archive, 0), 0u) << port.Boxes()[0].text;
    EXPECT_EQ(FileNames(), (std::set<std::string>{"x.package"}));

    port.CancelFile();
    PackZip::ZipThreadProc(package);
    EXPECT_EQ(port.Boxes().size(), 1u) << "Cancel says nothing";
    PackZip::ZipThreadProc(PathOf("gone.package"));
    EXPECT_TRUE(port.FileChoices().size() == 2u) << "no package, no dialog";
}

// A language module that has the program's own texts but leaves them empty: a failed zip is
// still a failure, told in an error box with the program's text, never taken for the zip
// having been written.
class EmptyOwnTexts : public platform::Module {
public:
    std::optional<std::string> FindString(int id) const override
    {
        if (id >= kFirstOwnStringId && id < kOwnStringIdsEnd)
            return std::string();
        return std::nullopt;
    }
};

TEST_F(PackZipTest, AFailureWhoseTextALanguageModuleLeftEmptyIsStillToldAsAFailure)
{
    auto& registry = platform::HandleRegistry::Instance();
    const auto current = registry.ResourceModule();
    registry.SetResourceModule(std::make_shared<EmptyOwnTexts>());
    struct Restore {
        std::shared_ptr<platform::Module> module;
        ~Restore() { platform::HandleRegistry::Instance().SetResourceModule(module); }
    } restore{current};

    port.AnswerFile(package + "/a.zip"); // its folder is a file
    EXPECT_EQ(PackZip::ZipThreadProc(package), 1);
    ASSERT_EQ(port.Boxes().size(), 1u);
    EXPECT_EQ(port.Boxes()[0].type, platform::MB_ICONERROR) << "not the box of a zip written";
    EXPECT_EQ(port.Boxes()[0].text.rfind("Cannot write " + package + "/a.zip: ", 0), 0u) << port.Boxes()[0].text;
    EXPECT_EQ(FileNames(), (std::set<std::string>{"x.package"}));
}

} // namespace
