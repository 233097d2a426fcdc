// The two global text lists read from the data folder: rows by number, gaps and empty texts
// kept apart, and a file that breaks a rule refused whole.
#include <gtest/gtest.h>

#include "tests/support/DataFolderTest.h"

#include <QTemporaryDir>

#include <cstdio>
#include <fstream>
#include <string>

#include "platform/DataFolder.h"
#include "tables/GlobalStringTables.h"

namespace {

// One text list with its loader and look-up as function pointers, so the same test bodies run over
// both lists.
struct ListUnderTest {
    const char* file;
    const char* table;
    tables::GlobalStringLoadReport (*load)();
    std::optional<std::string> (*find)(std::uint32_t);
    // One past the highest row number: with 265, rows 0 to 264 are valid.
    std::uint32_t rowCount;
};

const ListUnderTest kLists[] = {
    {tables::kRunTreeNamesFile, tables::kRunTreeNamesTable, &tables::LoadGlobalRunTreeNames,
     &tables::FindGlobalRunTreeName, 265},
    {tables::kDialogStringsFile, tables::kDialogStringsTable, &tables::LoadGlobalDialogStrings,
     &tables::FindGlobalDialogString, 52},
};

class GlobalStringTables : public testsupport::DataFolderTest {
protected:
    // The loaded rows live outside the fixture, so deleting the file is not enough: the load that
    // follows finds nothing and empties the list for the next test.
    void Forget() override
    {
        for (const ListUnderTest& list : kLists) {
            std::remove(FilePath(list.file).c_str());
            list.load(); // no file: no rows stay loaded
        }
    }
    // Puts the header line that the loader expects before the rows. A table name is passed only to
    // make that header wrong; null means the list's own.
    void Write(const ListUnderTest& list, const std::string& rows, const char* table = nullptr)
    {
        WriteFile(list.file, std::string("MORVEK-GAMEDATA\t1\t") + (table ? table : list.table) + "\n" + rows);
    }
};

TEST_F(GlobalStringTables, ReadsRowsByNumberAndKeepsGapsApartFromEmptyTexts)
{
    for (const ListUnderTest& list : kLists) {
        SCOPED_TRACE(list.file);
        const std::string last = std::to_string(list.rowCount - 1);
        // Rows come out of order, with a comment and a blank line that must not count, so five
        // lines give three rows. The carriage return after row 0 is dropped, while the blank
        // ending the last row is kept.
        Write(list, last + "\tthe last row \n# a comment\n\n0\tCan't you see?\r\n2\t\n");
        const auto report = list.load();
        ASSERT_TRUE(report.loaded) << report.error;
        EXPECT_EQ(report.rowCount, 3u);
        ASSERT_TRUE(list.find(0));
        EXPECT_EQ(*list.find(0), "Can't you see?");
        ASSERT_TRUE(list.find(2)) << "an empty text is a row";
        EXPECT_EQ(*list.find(2), "");
        EXPECT_FALSE(list.find(1)) << "a row the file leaves out is none";
        ASSERT_TRUE(list.find(list.rowCount - 1));
        EXPECT_EQ(*list.find(list.rowCount - 1), "the last row ") << "blanks are kept";
        // The first number past the end and the largest possible one must both give no value.
        EXPECT_FALSE(list.find(list.rowCount));
        EXPECT_FALSE(list.find(0xFFFFFFFF));
    }
}

TEST_F(GlobalStringTables, RefusesAFileThatBreaksARuleWholeAndDropsTheRowsLoadedBefore)
{
    // A null table keeps the right header; error is a fragment that the message must contain, not
    // its whole text.
    struct Case {
        const char* what;
        std::string rows;
        const char* table;
        const char* error;
    };
    for (const ListUnderTest& list : kLists) {
        const std::string pastEnd = std::to_string(list.rowCount);
        // The first case puts a good row before the bad one, to show that nothing is kept from a
        // refused file. In the UTF-8 case, 0xE9 opens a three-byte sequence that the newline
        // breaks off.
        const Case cases[] = {
            {"a row past the end", "0\tok\n" + pastEnd + "\ttoo far\n", nullptr, "must be a decimal number from 0 to"},
            {"a row twice", "4\tfirst\n4\tsecond\n", nullptr, "4 is listed twice"},
            {"a hexadecimal row", "0x1\ttext\n", nullptr, "must be a decimal number"},
            {"a negative row", "-1\ttext\n", nullptr, "must be a decimal number"},
            {"a text that is not UTF-8", "3\tCaf\xE9\n", nullptr, "not UTF-8"},
            {"a third field", "3\ttext\tmore\n", nullptr, "2 fields separated by tabs are expected, 3 found"},
            {"another table's name", "3\ttext\n", "wants", "the first line must be"},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(list.file) + ": " + c.what);
            // Row 0 has to be loaded first, or its absence at the end would not show that the
            // refused load dropped the earlier rows.
            Write(list, "0\tkept before\n");
            ASSERT_TRUE(list.load().loaded);
            Write(list, c.rows, c.table);
            const auto report = list.load();
            EXPECT_FALSE(report.loaded);
            // Tells a refused file from a missing one, for which fileFound is false.
            EXPECT_TRUE(report.fileFound);
            EXPECT_NE(report.error.find(c.error), std::string::npos) << report.error;
            EXPECT_NE(report.error.find(list.file), std::string::npos) << "the message names the file";
            EXPECT_FALSE(list.find(0)) << "no row of this or the earlier file stays";
        }
    }
}

TEST_F(GlobalStringTables, AMissingFileLeavesNoRowsAndSaysWhere)
{
    for (const ListUnderTest& list : kLists) {
        Write(list, "0\tkept before\n");
        ASSERT_TRUE(list.load().loaded);
        // Only the file goes here; the rows stay loaded until the next load, which must clear
        // them.
        std::remove((m_folder.path().toStdString() + "/" + list.file).c_str());
        const auto report = list.load();
        EXPECT_FALSE(report.fileFound);
        EXPECT_FALSE(report.loaded);
        EXPECT_FALSE(list.find(0));
        // Asserted, since the next line reads the first entry.
        ASSERT_EQ(report.Lines().size(), 1u);
        EXPECT_NE(report.Lines()[0].find(m_folder.path().toStdString()), std::string::npos);
    }
}

} // namespace
