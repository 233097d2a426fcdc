#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "platform/Profile.h"

namespace {

using namespace platform;

class ProfileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_folder.isValid());
        SetProfileFolder(m_folder.path().toStdString());
    }
    QTemporaryDir m_folder;
};

TEST_F(ProfileTest, ValuesRoundTripAndMissingOnesGiveTheirDefaults)
{
    EXPECT_EQ(GetProfileInt(kSettingsSection, "Game Language", 1), 1);
    EXPECT_EQ(GetProfileString(kSettingsSection, "Objects", ""), "");

    EXPECT_TRUE(WriteProfileInt(kSettingsSection, "Game Language", 7));
    EXPECT_TRUE(WriteProfileInt(kSettingsSection, "NoTPRP", -3));
    EXPECT_TRUE(WriteProfileString(kSettingsSection, "Objects", "/home/me/Sims 2/Objects/objects.package"));
    EXPECT_TRUE(WriteProfileString(kSettingsSection, "Private Label", "/home/mé/Étiquettes/Private.package"));

    EXPECT_EQ(GetProfileInt(kSettingsSection, "Game Language", 1), 7);
    EXPECT_EQ(GetProfileInt(kSettingsSection, "NoTPRP", 0), -3);
    EXPECT_EQ(GetProfileString(kSettingsSection, "Objects"), "/home/me/Sims 2/Objects/objects.package");
    EXPECT_EQ(GetProfileString(kSettingsSection, "Private Label"), "/home/mé/Étiquettes/Private.package");
}

// Each single write rewrites the whole file: a start that repaired sixteen keys of a 10 MB
// settings file one by one waited about 50 s.
TEST_F(ProfileTest, ValuesWrittenTogetherAreOneWriteOfTheFile)
{
    const auto before = ProfileGeneration();
    EXPECT_TRUE(WriteProfileValues(kSettingsSection, {{"Game Language", 7}, {"Objects", std::string("/a b/é.package")}}));
    EXPECT_EQ(ProfileGeneration() - before, 1u);
    EXPECT_EQ(GetProfileInt(kSettingsSection, "Game Language", 1), 7);
    EXPECT_EQ(GetProfileString(kSettingsSection, "Objects"), "/a b/é.package");
    EXPECT_TRUE(WriteProfileValues(kSettingsSection, {}));
    EXPECT_EQ(ProfileGeneration() - before, 1u) << "nothing to write, nothing written";
}

TEST_F(ProfileTest, LivesInTheSettingsSectionOfHollimereMorvek)
{
    WriteProfileInt(kSettingsSection, "No Line Drawing", 1);
    QFile file(QDir(m_folder.path()).filePath("Hollimere/Morvek.ini"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
    const QByteArray text = file.readAll();
    EXPECT_TRUE(text.contains("[Settings]")) << text.toStdString();
    EXPECT_TRUE(text.contains("No%20Line%20Drawing=1") || text.contains("No Line Drawing=1")) << text.toStdString();
}

TEST_F(ProfileTest, ATextWhereANumberBelongsGivesTheDefault)
{
    WriteProfileString(kSettingsSection, "Language", "Korean");
    EXPECT_EQ(GetProfileInt(kSettingsSection, "Language", 0), 0);
}

} // namespace
