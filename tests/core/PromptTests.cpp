/*
 * Checks the file and folder prompts without showing a dialog. Each test queues answers in a
 * scripted port, calls a CUtil prompt, and then looks at the result, the path and, in some tests,
 * the request that reached the port. The port is not passed to the prompts, so it must exist
 * before they are called. The path is both input and output: PromptFilePath empties it when it
 * fails, while the other two prompts keep it on Cancel.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <climits>
#include <fstream>
#include <optional>
#include <string>

#include "core/util/CUtilPrompt.h"
#include "platform/UserInteraction.h"
#include "tests/support/ScriptedInteraction.h"

namespace {

using testsupport::ScriptedInteraction;

// Pairs of a label and a pattern, separated by bars and closed by a double bar. The first pair
// comes from the extension and description passed to the prompt.
const std::string kPackageFilter = "Package File(*.package)|*.package|All Files(*.*)|*.*||";

void ExpectChoice(const platform::FileChoice& actual, const platform::FileChoice& expected, const std::string& name)
{
    EXPECT_EQ(actual.open, expected.open) << name;
    EXPECT_EQ(actual.filter, expected.filter) << name;
    EXPECT_EQ(actual.defaultExtension, expected.defaultExtension) << name;
    EXPECT_EQ(actual.initialName, expected.initialName) << name;
    EXPECT_EQ(actual.flags, expected.flags) << name;
}

// One fixture serves all the tests here; the aliases below only give each prompt a test suite name
// of its own.
class PromptTest : public ::testing::Test {
protected:
    std::string PathOf(const char* name) const { return m_dir.filePath(name).toStdString(); }
    std::string MakeFile(const char* name) const
    {
        const std::string path = PathOf(name);
        // The stream is a temporary, so the file is written and closed by the end of this
        // statement.
        std::ofstream(path) << "x";
        return path;
    }

    // Each test gets a new folder, which is deleted with its contents when the fixture is
    // destroyed.
    QTemporaryDir m_dir;
};

using PromptFilePath = PromptTest;

TEST_F(PromptFilePath, OpenAsksForAnExistingFileAndSaveOffersTheExtensionAndInitialName)
{
    struct Case {
        const char* name;
        bool open;
        platform::FileChoice expected;
    };
    const Case cases[] = {
        {"open: an existing file, nothing preset", true, {true, kPackageFilter, "", "", 0x1004}},
        {"save: default extension, the path as initial name", false,
         {false, kPackageFilter, "package", "initial.package", 6}},
    };
    for (const auto& c : cases) {
        ScriptedInteraction port;
        // Cancel is answer enough, as only the request is examined here.
        port.CancelFile();
        std::string path = "initial.package";
        CUtil::PromptFilePath("package", path, "Package File", c.open);
        const auto choices = port.FileChoices();
        ASSERT_EQ(choices.size(), 1u) << c.name;
        ExpectChoice(choices[0], c.expected, c.name);
    }
}

TEST_F(PromptFilePath, OnlyAUsablePathIsKept)
{
    const std::string existing = MakeFile("there.package");
    // With a PATH_MAX of 4096 this is 4095 bytes. Replacing its first byte with a slash keeps
    // 4095, which is accepted; putting a slash in front makes 4096, which is refused.
    const std::string longest(PATH_MAX - 1, 'a');
    struct Case {
        const char* name;
        bool open;
        std::optional<std::string> answer; // none: Cancel
        bool result;
    };
    const Case cases[] = {
        {"save a new file", false, PathOf("new.package"), true},
        {"open an existing file", true, existing, true},
        {"open a file that does not exist", true, PathOf("missing.package"), false},
        {"open a folder", true, m_dir.path().toStdString(), false},
        {"save, cancelled", false, std::nullopt, false},
        {"open, cancelled", true, std::nullopt, false},
        {"save, OK without a path", false, std::string(), false},
        {"save a path of PATH_MAX - 1 bytes", false, "/" + longest.substr(1), true},
        {"save a path of PATH_MAX bytes", false, "/" + longest, false},
    };
    for (const auto& c : cases) {
        ScriptedInteraction port;
        if (c.answer)
            port.AnswerFile(*c.answer);
        else
            port.CancelFile();
        std::string path = "initial.package";
        EXPECT_EQ(CUtil::PromptFilePath("package", path, "Package File", c.open), c.result) << c.name;
        // Success is expected only in cases that have an answer, so the optional is never read
        // while empty. A new case must keep to that.
        EXPECT_EQ(path, c.result ? *c.answer : std::string()) << c.name;
    }
}

using PromptOpenFile = PromptTest;

TEST_F(PromptOpenFile, AsksForAnExistingFileAndKeepsThePathOnCancel)
{
    ScriptedInteraction port;
    const std::string chosen = MakeFile("a.txt");
    // Answers are used in the order they are queued: the first call gets the file, the second gets
    // Cancel.
    port.AnswerFile(chosen);
    port.CancelFile();

    std::string path = "before";
    EXPECT_TRUE(CUtil::PromptOpenFile("Text File", "txt", path));
    EXPECT_EQ(path, chosen);
    EXPECT_FALSE(CUtil::PromptOpenFile("Text File", "txt", path));
    EXPECT_EQ(path, chosen) << "Cancel leaves the path alone";

    const auto choices = port.FileChoices();
    ASSERT_EQ(choices.size(), 2u);
    ExpectChoice(choices[0], {true, "Text File(*.txt)|*.txt|All Files(*.*)|*.*||", "", "", 0x1004}, "open");
}

using PromptFolder = PromptTest;

TEST_F(PromptFolder, GivesTheFolderOrLeavesThePathOnCancel)
{
    ScriptedInteraction port;
    // Cancel comes first, so that the path still holds its starting value when it is checked.
    port.CancelFolder();
    port.AnswerFolder(m_dir.path().toStdString());

    std::string path = "before";
    EXPECT_FALSE(CUtil::PromptFolder(path));
    EXPECT_EQ(path, "before");
    EXPECT_TRUE(CUtil::PromptFolder(path));
    EXPECT_EQ(path, m_dir.path().toStdString());
}

} // namespace
