// Every game-data loader checks its table's rules line by line as the file is read: a file is
// refused at its first line that breaks a rule, of the format or of the table, and nothing
// after that line is looked at.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <fstream>
#include <functional>
#include <string>

#include "resources/NameData.h"
#include "tables/GlobalStringTables.h"
#include "tables/SemiBHavLabelTables.h"
#include "tables/WantTable.h"

namespace {

struct Loader {
    const char* file;
    const char* table;
    std::size_t columns;
    // Reads the file from the folder: why it was refused, empty when it was not.
    std::function<std::string(const std::string& folder)> refusal;
    const char* why; // what the table says of a row of empty fields
};

std::string NameDataRefusal(const std::string& folder)
{
    const NameGameData data = LoadNameGameData(folder);
    return data.messages.empty() ? std::string() : data.messages.front();
}

const Loader kLoaders[] = {
    {tables::kSemiGlobalLabelsFile, tables::kSemiGlobalLabelsTable, 4,
     [](const std::string& folder) { return tables::ReadSemiGlobalLabels(folder).report.fileError; },
     "the group id is not a number written as 0x and hexadecimal digits"},
    {tables::kWantsFile, tables::kWantsTable, 3,
     [](const std::string& folder) { return tables::ReadWantTable(folder).report.error; },
     "the GUID is not a number written as 0x and hexadecimal digits"},
    {tables::kRunTreeNamesFile, tables::kRunTreeNamesTable, 2,
     [](const std::string& folder) { return tables::ReadGlobalRunTreeNames(folder).error; },
     "the string index must be a decimal number from 0 to 264"},
    {tables::kDialogStringsFile, tables::kDialogStringsTable, 2,
     [](const std::string& folder) { return tables::ReadGlobalDialogStrings(folder).error; },
     "the row must be a decimal number from 0 to 51"},
    {kGroupSemiGlobalFile, "group-semiglobal", 2, NameDataRefusal,
     "both groups must be written as 0x and 1 to 8 hexadecimal digits"},
    {kGroupObjectNamesFile, "group-object-names", 2, NameDataRefusal,
     "the group must be written as 0x and 1 to 8 hexadecimal digits"},
    {kObjectGuidsFile, "object-guids", 3, NameDataRefusal,
     "the group and the GUID must be written as 0x and 1 to 8 hexadecimal digits"},
    {kGlobalBHavNamesFile, "global-bhav-names", 3, NameDataRefusal,
     "the tree id must be a hexadecimal number from 0x100 to 0x621"},
};

TEST(GameDataLoaders, RefuseAFileAtItsFirstBadLineWithoutReadingOn)
{
    for (const Loader& loader : kLoaders) {
        SCOPED_TRACE(loader.file);
        QTemporaryDir folder;
        ASSERT_TRUE(folder.isValid());
        const std::string path = folder.filePath(loader.file).toStdString();
        // Line 2 has the table's number of fields, all empty; line 3 has too many fields, which
        // only a reader that went past line 2 would see.
        const std::string empty(loader.columns - 1, '\t');
        std::ofstream(path, std::ios::binary) << "MORVEK-GAMEDATA\t1\t" << loader.table << "\n"
                                              << empty << "\n"
                                              << empty << "\t\t\n";
        EXPECT_EQ(loader.refusal(folder.path().toStdString()), path + ", line 2: " + loader.why);
    }
}

} // namespace
