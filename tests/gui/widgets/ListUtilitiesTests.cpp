/*
 * Checks four things: the text a list pane is written as, the saving of that text to a chosen
 * file, the comparing and sorting of tree rows, and the filling of two id combos. The writer tests
 * hand a fake pane straight to the writer. The saving tests register the pane under the
 * printing-list id and script the answer to the file question, because SaveListToText takes no
 * arguments and finds its list and item name in the window registry. That registry and the write
 * hook outlive a single test, so the saving tests share a fixture that resets them.
 */
#include "app/widgets/ListUtilities.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include "app/widgets/WidgetHelpers.h"
#include "app/widgets/WindowTextSource.h"
#include "core/files/PackageRewriter.h"
#include "platform/WindowIds.h"
#include "platform/WindowRegistry.h"
#include "resources/NameTables.h"
#include "tests/gui/TestApplication.h"
#include "tests/support/RecordingTarget.h"
#include "tests/support/ScriptedInteraction.h"

namespace {

using Rows = std::vector<std::vector<std::string>>;

// A list pane as the registry holds it: a window that can also give its rows.
class FakeListPane : public testsupport::RecordingTarget, public ListSource {
public:
    // The id matters as much as the rows: the writer picks its heading and row layout by it, so a
    // test chooses a layout through this argument.
    FakeListPane(int id, Rows rows, int columns) : m_id(id), m_rows(std::move(rows)), m_columns(columns) {}
    int RowCount() const override { return static_cast<int>(m_rows.size()); }
    int ColumnCount() const override { return m_columns; }
    // A row may hold fewer cells than ColumnCount() says, and the missing ones read as empty. The
    // row itself must exist, since at() throws otherwise.
    std::string CellText(int row, int column) const override
    {
        const auto& cells = m_rows.at(static_cast<std::size_t>(row));
        return column < static_cast<int>(cells.size()) ? cells[static_cast<std::size_t>(column)] : std::string();
    }
    int ListId() const override { return m_id; }

private:
    int m_id;
    Rows m_rows;
    int m_columns;
};

// Stands for the item name field: a registered window that can also give its text, which the saved
// list then takes as its heading.
class FakeNameField : public testsupport::RecordingTarget, public WindowTextSource {
public:
    explicit FakeNameField(std::string text) : m_text(std::move(text)) {}
    std::string WindowText() const override { return m_text; }

private:
    std::string m_text;
};

const std::string kRule = "//" + std::string(90, '-');

// Gives a blank line, the title between two rules, and another blank line, all with CRLF ends. An
// empty title still leaves its "// " line, so the heading keeps its shape.
std::string Heading(const std::string& title)
{
    return "\r\n" + kRule + "\r\n// " + title + "\r\n" + kRule + "\r\n\r\n";
}

// The two rows differ where the layouts could go wrong: the second has an empty name, and the
// seventh cell, "0" or "1", shows whether a layout includes the last column.
FakeListPane ItemList()
{
    return FakeListPane(platform::IDW_ITEM_LIST_CTRL,
                        {{"BHAV", "7FD46CD0", "00001001", "Init", "120", "1A0", "0"},
                         {"STR#", "FFFFFFFF", "00000080", "", "40", "2C", "1"}},
                        7);
}

TEST(ListTextWriterTest, ItemListHasItsOwnHeadingAndBothRowForms)
{
    // All rows come first in the bracketed form and then all again in the comma form. The brackets
    // hold cells two to six and leave out the seventh, while the comma form gives all seven, each
    // followed by ", " even at the end of the line. The name passed in does not appear.
    const std::string expected = Heading("Item List") +
                                 "     BHAV (7FD46CD0, 00001001, Init, 120, 1A0)\r\n"
                                 "     STR# (FFFFFFFF, 00000080, , 40, 2C)\r\n"
                                 "     BHAV, 7FD46CD0, 00001001, Init, 120, 1A0, 0, \r\n"
                                 "     STR#, FFFFFFFF, 00000080, , 40, 2C, 1, \r\n";
    EXPECT_EQ(CUtil::ListTextWriter(ItemList(), "ignored").Text(), expected);
}

TEST(ListTextWriterTest, OtherListsAreHeadedByTheItemName)
{
    // The empty second cell of row "1" must still give its separator, so that row is written as
    // "1, , " and the columns stay countable.
    const FakeListPane strings(platform::IDW_STR_LIST_CTRL, {{"0", "Hello"}, {"1", ""}}, 2);
    EXPECT_EQ(CUtil::ListTextWriter(strings, "Chair - Dining").Text(),
              Heading("Chair - Dining") + "     0, Hello, \r\n     1, , \r\n");
    EXPECT_EQ(CUtil::ListTextWriter(strings, "").Text(), Heading("") + "     0, Hello, \r\n     1, , \r\n");
}

TEST(ListTextWriterTest, DefaultListRowsNameTheirTrueAndFalseLabels)
{
    // Four cells become one labelled line: id, name, then the texts for true and false. An empty
    // label keeps its place, so the second row reads "True: , False: Full".
    const FakeListPane defaults(platform::IDW_DEFAULT_LIST_CTRL,
                                {{"0x0001", "Is Adult", "Yes", "No"}, {"0x0002", "Hungry", "", "Full"}}, 4);
    EXPECT_EQ(CUtil::ListTextWriter(defaults, "Globals").Text(),
              Heading("Globals") + "     0x0001: Is Adult;, True: Yes, False: No\r\n"
                                   "     0x0002: Hungry;, True: , False: Full\r\n");
}

class SaveListTest : public ::testing::Test {
protected:
    // A fatal failure here makes the framework skip the test body, so no test writes into a
    // directory that was not created.
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }
    // Runs even when an ASSERT ended the body early. Without it a pane or name field from one test
    // would still be registered in the next, and a failing write hook would break later saves.
    void TearDown() override
    {
        CUtil::RegisterWnd(platform::IDW_PRINTING_LIST, nullptr);
        CUtil::RegisterWnd(platform::IDW_ITEM_NAME_EDIT, nullptr);
        PackageRewriter::SetFaultHookForTests({});
    }

    std::string PathOf(const char* name) const { return m_dir.filePath(name).toStdString(); }
    // Opened without the text flag, so the CRLF ends are compared as they stand in the file. The
    // check is an EXPECT because ASSERT cannot be used in a function that returns a value.
    static std::string Contents(const std::string& path)
    {
        QFile file(QString::fromStdString(path));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path;
        return file.readAll().toStdString();
    }

    // Deletes the directory with its files when the fixture is destroyed.
    QTemporaryDir m_dir;
};

TEST_F(SaveListTest, WritesTheListUnderTheSanitizedChosenName)
{
    auto pane = std::make_shared<FakeListPane>(platform::IDW_STR_LIST_CTRL, Rows{{"0", "Hello"}}, 2);
    auto name = std::make_shared<FakeNameField>("Lamp");
    CUtil::RegisterWnd(platform::IDW_PRINTING_LIST, pane);
    CUtil::RegisterWnd(platform::IDW_ITEM_NAME_EDIT, name);
    testsupport::ScriptedInteraction interaction;
    // The "|" in the answer is the character under test: the file must appear as
    // "lamp_strings.txt", and no file may exist under the name as it was given.
    interaction.AnswerFile(PathOf("lamp|strings.txt"));

    CUtil::SaveListToText();

    const std::vector<platform::FileChoice> choices = interaction.FileChoices();
    ASSERT_EQ(choices.size(), 1u);
    const platform::FileChoice& choice = choices.front();
    EXPECT_FALSE(choice.open);
    EXPECT_EQ(choice.filter, "Text File(*.txt)|*.txt|All Files(*.*)|*.*||");
    EXPECT_EQ(choice.defaultExtension, "txt");
    EXPECT_EQ(choice.initialName, "");
    EXPECT_EQ(choice.flags, 6u);
    EXPECT_EQ(Contents(PathOf("lamp_strings.txt")), Heading("Lamp") + "     0, Hello, \r\n");
    EXPECT_FALSE(QFile::exists(m_dir.filePath("lamp|strings.txt")));
}

TEST_F(SaveListTest, ItemNameIsEmptyWithoutTheNameField)
{
    // With just the list registered, the save still goes through and the heading gets an empty
    // title.
    auto pane = std::make_shared<FakeListPane>(platform::IDW_STR_LIST_CTRL, Rows{{"0", "Hello"}}, 2);
    CUtil::RegisterWnd(platform::IDW_PRINTING_LIST, pane);
    testsupport::ScriptedInteraction interaction;
    interaction.AnswerFile(PathOf("list.txt"));

    CUtil::SaveListToText();

    EXPECT_EQ(Contents(PathOf("list.txt")), Heading("") + "     0, Hello, \r\n");
}

TEST_F(SaveListTest, NothingIsAskedWithoutAListWithRows)
{
    testsupport::ScriptedInteraction interaction; // any question would fail the test
    CUtil::SaveListToText();

    // A registered window that is no ListSource, so there are no rows to ask it for.
    auto notAList = std::make_shared<testsupport::RecordingTarget>();
    CUtil::RegisterWnd(platform::IDW_PRINTING_LIST, notAList);
    CUtil::SaveListToText();

    auto empty = std::make_shared<FakeListPane>(platform::IDW_STR_LIST_CTRL, Rows{}, 2);
    CUtil::RegisterWnd(platform::IDW_PRINTING_LIST, empty);
    CUtil::SaveListToText();

    // This pane has a row, unlike the one before, so its window no longer existing is the one
    // thing that can stop the save.
    auto destroyed = std::make_shared<FakeListPane>(platform::IDW_STR_LIST_CTRL, Rows{{"0", "x"}}, 2);
    destroyed->SetExists(false);
    CUtil::RegisterWnd(platform::IDW_PRINTING_LIST, destroyed);
    CUtil::SaveListToText();

    EXPECT_TRUE(interaction.FileChoices().empty());
    EXPECT_TRUE(interaction.Boxes().empty());
}

TEST_F(SaveListTest, CancelWritesNothing)
{
    auto pane = std::make_shared<FakeListPane>(platform::IDW_STR_LIST_CTRL, Rows{{"0", "Hello"}}, 2);
    CUtil::RegisterWnd(platform::IDW_PRINTING_LIST, pane);
    testsupport::ScriptedInteraction interaction;
    interaction.CancelFile();

    CUtil::SaveListToText();

    // The question was asked once, and the directory is still empty, so no file is created ahead
    // of the answer.
    EXPECT_EQ(interaction.FileChoices().size(), 1u);
    EXPECT_TRUE(QDir(m_dir.path()).entryList(QDir::Files).isEmpty());
}

TEST_F(SaveListTest, AFailedWriteIsToldOnceAndLeavesTheOldFile)
{
    const std::string path = PathOf("list.txt");
    {
        // The inner scope closes the file, which flushes "old text" to disk before the save
        // starts.
        QFile old(QString::fromStdString(path));
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old text");
    }
    auto pane = std::make_shared<FakeListPane>(platform::IDW_STR_LIST_CTRL, Rows{{"0", "Hello"}}, 2);
    CUtil::RegisterWnd(platform::IDW_PRINTING_LIST, pane);
    // A hook that returns false makes the write fail, without needing a full or read-only disk.
    PackageRewriter::SetFaultHookForTests([](std::uint64_t) { return false; });
    testsupport::ScriptedInteraction interaction;
    interaction.AnswerFile(path);

    CUtil::SaveListToText();

    EXPECT_EQ(interaction.Boxes().size(), 1u);
    EXPECT_EQ(Contents(path), "old text");
    // The listing must hold the old file alone, so a partly written or temporary file left beside
    // it would fail the test.
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files), QStringList{"list.txt"});
}

TEST(ListSortTest, ComparisonIgnoresCase)
{
    // Qt needs its application object before the first widget is made.
    testsupport::EnsureApplication();
    QTreeWidget list;
    list.setColumnCount(2);
    for (const char* text : {"abc", "ABD", "ABC", "b"})
        list.addTopLevelItem(new QTreeWidgetItem(QStringList{"x", text}));
    const QAbstractItemModel& model = *list.model();
    // A byte comparison would give the opposite order here, since "A" is 0x41 and "a" is 0x61.
    EXPECT_LT(CUtil::CompareListItems(model, 0, 1, 1), 0); // "abc" before "ABD"
    EXPECT_GT(CUtil::CompareListItems(model, 1, 0, 1), 0);
    EXPECT_EQ(CUtil::CompareListItems(model, 0, 2, 1), 0);
    EXPECT_LT(CUtil::CompareListItems(model, 1, 3, 1), 0);
    // Column 0 holds "x" in all rows, so a result of 0 shows that the column asked for is the one
    // compared.
    EXPECT_EQ(CUtil::CompareListItems(model, 0, 1, 0), 0);
}

std::vector<std::string> ColumnTexts(const QTreeWidget& list, int column)
{
    std::vector<std::string> texts;
    for (int row = 0; row < list.topLevelItemCount(); ++row)
        texts.push_back(list.topLevelItem(row)->text(column).toStdString());
    return texts;
}

TEST(ListSortTest, SortIsAscendingStableAndKeepsTheSelection)
{
    testsupport::EnsureApplication();
    QTreeWidget list;
    list.setColumnCount(2);
    list.setSelectionMode(QAbstractItemView::ExtendedSelection);
    // The second column numbers the rows in their first order, so the moves can be read from it
    // after a sort.
    const char* rows[][2] = {{"b", "1"}, {"ABD", "2"}, {"Abc", "3"}, {"abc", "4"}, {"", "5"}};
    for (const auto& row : rows)
        list.addTopLevelItem(new QTreeWidgetItem(QStringList{row[0], row[1]}));
    list.topLevelItem(0)->setSelected(true);
    list.topLevelItem(3)->setSelected(true);

    CUtil::SortListByColumn(&list, 0);

    // "Abc" and "abc" compare equal and keep their order, 3 before 4. The empty text sorts first,
    // which gives 5, 3, 4, 2, 1.
    EXPECT_EQ(ColumnTexts(list, 0), (std::vector<std::string>{"", "Abc", "abc", "ABD", "b"}));
    EXPECT_EQ(ColumnTexts(list, 1), (std::vector<std::string>{"5", "3", "4", "2", "1"}));
    std::vector<std::string> selected;
    for (const QTreeWidgetItem* item : list.selectedItems())
        selected.push_back(item->text(1).toStdString());
    // The order in which selectedItems() gives its items is not relied on. What counts is that the
    // items numbered 1 and 4 are still the selected ones.
    std::sort(selected.begin(), selected.end());
    EXPECT_EQ(selected, (std::vector<std::string>{"1", "4"}));

    CUtil::SortListByColumn(&list, 1);
    EXPECT_EQ(ColumnTexts(list, 1), (std::vector<std::string>{"1", "2", "3", "4", "5"}));
    CUtil::SortListByColumn(&list, 2); // no such column: left as it is
    EXPECT_EQ(ColumnTexts(list, 1), (std::vector<std::string>{"1", "2", "3", "4", "5"}));
}

TEST(IdComboTest, GroupComboHoldsEveryGroupAfterAnEmptyRow)
{
    testsupport::EnsureApplication();
    QComboBox combo;
    CUtil::FillGroupCombo(&combo);
    ASSERT_EQ(combo.count(), 159);
    EXPECT_EQ(combo.currentIndex(), 0);
    EXPECT_EQ(combo.itemText(0), "");
    EXPECT_EQ(CUtil::ComboItemValue(&combo, 0), 0u);
    EXPECT_EQ(combo.itemText(1), "Private");
    EXPECT_EQ(CUtil::ComboItemValue(&combo, 1), 0xFFFFFFFFu);
    EXPECT_EQ(combo.itemText(2), "Global");
    EXPECT_EQ(CUtil::ComboItemValue(&combo, 2), 0x7FD46CD0u);
    for (std::size_t i = 0; i < GroupNameTable.size(); ++i) {
        // Row 0 is the empty one, so table entry i stands in row i + 1; entry 0 is "Private" in
        // row 1.
        const int row = static_cast<int>(i) + 1;
        EXPECT_EQ(combo.itemText(row).toStdString(), GroupNameTable[i].name);
        EXPECT_EQ(CUtil::ComboItemValue(&combo, row), GroupNameTable[i].groupId);
    }
    // Filling leaves row 0 current, so a row must be chosen before the selection's value can be
    // checked.
    combo.setCurrentIndex(2);
    EXPECT_EQ(CUtil::GetComboSelData(&combo), 0x7FD46CD0u);
}

TEST(IdComboTest, TypeComboHoldsAllTypesThenEveryType)
{
    testsupport::EnsureApplication();
    QComboBox combo;
    CUtil::FillTypeCombo(&combo);
    CUtil::FillTypeCombo(&combo); // filled again: not doubled
    ASSERT_EQ(combo.count(), 145);
    EXPECT_EQ(combo.currentIndex(), 0);
    EXPECT_EQ(combo.itemText(0), "");
    EXPECT_EQ(CUtil::ComboItemValue(&combo, 0), 0u);
    EXPECT_EQ(combo.itemText(1), "--- All Types ---");
    // The empty row and the "All Types" row both have the value 0, so the value alone does not
    // tell which of them is chosen.
    EXPECT_EQ(CUtil::ComboItemValue(&combo, 1), 0u);
    EXPECT_EQ(combo.itemText(2), "3D Array");
    EXPECT_EQ(CUtil::ComboItemValue(&combo, 2), 0x2A51171Bu);
    for (std::size_t i = 0; i < ResourceTypeTable.size(); ++i) {
        // The "All Types" row is entry 0 of the table itself, so the shift is one row here too,
        // not two.
        const int row = static_cast<int>(i) + 1;
        EXPECT_EQ(combo.itemText(row).toStdString(), ResourceTypeTable[i].longName);
        EXPECT_EQ(CUtil::ComboItemValue(&combo, row), ResourceTypeTable[i].typeId);
    }
}

} // namespace
