/*
 * Checks the reader of tab-separated game data tables and the strict number parsers for their
 * fields. The fixture writes small files into the data folder, and ReadTable then opens them by
 * name, given the table's name and the number of fields a row must have. The result is an optional
 * table plus an error text: a refused file gives no table and a reason, while an absent file gives
 * no table and an empty text. The number parsers take a bare string and need no file.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include "tests/support/DataFolderTest.h"

#include <QTemporaryDir>

#include <fstream>
#include <string>

#include "core/files/GameData.h"
#include "platform/DataFolder.h"

namespace {

class GameDataTest : public testsupport::DataFolderTest {
protected:
    void Write(const std::string& name, const std::string& text) { WriteFile(name, text); }
};

TEST_F(GameDataTest, ReadsRowsKeepingEveryBlank)
{
    Write("labels.tsv", "MORVEK-GAMEDATA\t1\tlabels\r\n# group, tree, arguments, label\n\n"
                        "0x7F01EC29\t0x2000\t0\tFunction - Init Person\r\n"
                        "0x7f01ec29\t0x2001\t10\t Leading and trailing blanks \n");
    std::string error;
    const auto table = gamedata::ReadTable(platform::DataFolder(), "labels.tsv", "labels", 4, &error);
    ASSERT_TRUE(table.has_value()) << error;
    ASSERT_EQ(table->rows.size(), 2u);
    EXPECT_EQ(table->rows[0][3], "Function - Init Person");
    EXPECT_EQ(table->rows[1][3], " Leading and trailing blanks ");
    EXPECT_EQ(table->lines, (std::vector<std::size_t>{4, 5}));
    // Writing the rows back gives plain line feeds and no comment or empty line. Fields keep their
    // spelling, so the two ways of writing the same hexadecimal group stay different.
    EXPECT_EQ(gamedata::FormatTable("labels", table->rows),
              "MORVEK-GAMEDATA\t1\tlabels\n0x7F01EC29\t0x2000\t0\tFunction - Init Person\n"
              "0x7f01ec29\t0x2001\t10\t Leading and trailing blanks \n");
}

TEST_F(GameDataTest, RefusesAWholeFileForOneBadLine)
{
    struct Case {
        const char* name;
        std::string text;
        std::string errorPart;
    };
    const Case cases[] = {
        {"another table", "MORVEK-GAMEDATA\t1\twants\n", "the first line must be"},
        {"another version", "MORVEK-GAMEDATA\t2\tlabels\n", "the first line must be"},
        {"no header", "0x1\t0x2\t0\tx\n", "line 1"},
        {"a field too few", "MORVEK-GAMEDATA\t1\tlabels\n0x1\t0x2\t0\n", "line 2: 4 fields"},
        {"a field too many", "MORVEK-GAMEDATA\t1\tlabels\n0x1\t0x2\t0\tx\ty\n", "5 found"},
        {"empty", "", "empty"},
    };
    for (const auto& c : cases) {
        Write("labels.tsv", c.text);
        std::string error;
        EXPECT_FALSE(gamedata::ReadTable(platform::DataFolder(), "labels.tsv", "labels", 4, &error).has_value()) << c.name;
        EXPECT_NE(error.find(c.errorPart), std::string::npos) << c.name << ": " << error;
    }
    // The text starts non-empty to show that the call clears it, which is how a caller tells an
    // absent file from a refused one.
    std::string error = "old";
    EXPECT_FALSE(gamedata::ReadTable(platform::DataFolder(), "missing.tsv", "labels", 4, &error).has_value());
    EXPECT_EQ(error, "") << "a missing file is no error";
}

// Each of these once hung the start or took memory without bound before any rule was applied.
TEST_F(GameDataTest, RefusesUnreadWhatIsNoRegularFileOrLargerThanTheCap)
{
    // Opening a FIFO for reading normally waits for a writer, and /dev/zero has no end, so both
    // must be refused before any read.
    ASSERT_EQ(::mkfifo(FilePath("fifo.tsv").c_str(), 0600), 0);
    ASSERT_EQ(::symlink("/dev/zero", FilePath("zero.tsv").c_str()), 0);
    const std::string header = "MORVEK-GAMEDATA\t1\tlabels\n";
    // Comment lines up to the size taken, and one byte more.
    std::string largest = header;
    // The header ends in a line feed, so the filling is one long comment line that brings the file
    // to exactly 4194304 bytes.
    largest.resize(gamedata::kMaxFileBytes, '#');
    largest.back() = '\n';
    Write("largest.tsv", largest);
    Write("larger.tsv", largest + "#");
    // 100000 tabs separate 100001 fields, and the error has to give that full count.
    Write("tabs.tsv", header + "# many fields\n" + std::string(100000, '\t') + "\n");

    struct Case {
        const char* file;
        std::string error;
    };
    const Case cases[] = {
        {"fifo.tsv", FilePath("fifo.tsv") + ": cannot be read: not a regular file"},
        {"zero.tsv", FilePath("zero.tsv") + ": cannot be read: not a regular file"},
        {"larger.tsv", FilePath("larger.tsv") + ": cannot be read: larger than 4194304 bytes"},
        {"tabs.tsv", FilePath("tabs.tsv") + ", line 3: 4 fields separated by tabs are expected, 100001 found"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(gamedata::ReadTable(platform::DataFolder(), c.file, "labels", 4, &error).has_value()) << c.file;
        EXPECT_EQ(error, c.error);
    }
    std::string error;
    const auto table = gamedata::ReadTable(platform::DataFolder(), "largest.tsv", "labels", 4, &error);
    ASSERT_TRUE(table.has_value()) << error;
    EXPECT_TRUE(table->rows.empty());
}

TEST(GameDataFields, NumbersAreReadStrictly)
{
    EXPECT_EQ(gamedata::Hex32("0x7F01EC29"), 0x7F01EC29u);
    EXPECT_EQ(gamedata::Hex32("0X2000"), 0x2000u);
    EXPECT_EQ(gamedata::Hex32("0xffffffff"), 0xFFFFFFFFu);
    for (const char* bad : {"", "0x", "7F01EC29", "0x123456789", "0x12 ", " 0x12", "0x1G", "-0x1"})
        EXPECT_EQ(gamedata::Hex32(bad), std::nullopt) << '"' << bad << '"';
    // The second argument is the largest value accepted: 10 passes and 11 does not.
    EXPECT_EQ(gamedata::Decimal("10", 10), 10u);
    EXPECT_EQ(gamedata::Decimal("0", 10), 0u);
    for (const char* bad : {"", "11", "-1", "+1", "1 ", "0x1", "99999999999"})
        EXPECT_EQ(gamedata::Decimal(bad, 10), std::nullopt) << '"' << bad << '"';
}

} // namespace
