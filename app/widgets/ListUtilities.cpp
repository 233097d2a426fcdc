/*
 * Reorders a tree widget's top-level rows by a column's text, turns a list's rows into a text
 * file, and fills two combos from the name tables. For the file, SaveListToText finds the list
 * through the window registry, asks for a path, lets ListTextWriter build the whole text in
 * memory, and only then enters the guarded block that writes it. The list's id decides which
 * heading and row layout the text gets.
 */
#include "app/widgets/ListUtilities.h"

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <vector>

#include <QAbstractItemModel>
#include <QComboBox>
#include <QTreeWidget>

#include "app/widgets/WindowTextSource.h"
#include "core/util/CUtilFile.h"
#include "core/util/GuardedBlock.h"
#include "core/files/PackageRewriter.h"
#include "platform/UserInteraction.h"
#include "platform/WindowIds.h"
#include "platform/WindowRegistry.h"
#include "resources/NameTables.h"

namespace CUtil {

namespace {

constexpr std::string_view kNewLine = "\r\n";
constexpr std::string_view kRowIndent = "     ";
constexpr const char* kTextFileFilter = "Text File(*.txt)|*.txt|All Files(*.*)|*.*||";
constexpr const char* kTextFileExtension = "txt";
// Hide the read-only option, ask before replacing a file.
constexpr unsigned kSaveDialogFlags = 4 | 2;

QString FromView(std::string_view text)
{
    // A view need not end in a null, so its length is passed along.
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QString CellText(const QAbstractItemModel& model, int row, int column)
{
    // A row or column the model does not have gives an invalid index, which reads as an empty
    // string.
    return model.index(row, column).data(Qt::DisplayRole).toString();
}

// The rows are added first and the empty row goes in front afterwards, as the combos always
// were filled; the empty row is the "no choice" of a search.
template <typename Rows, typename Text, typename Id>
void FillIdCombo(QComboBox* combo, const Rows& rows, Text text, Id id)
{
    if (!combo)
        return;
    combo->clear();
    for (const auto& row : rows)
        combo->addItem(FromView(text(row)), QVariant::fromValue<quint32>(id(row)));
    combo->insertItem(0, QString(), QVariant::fromValue<quint32>(0));
    // Adding to an empty combo makes the first table row current, and the insert at 0 pushes it to
    // index 1, so the empty row has to be selected explicitly.
    combo->setCurrentIndex(0);
}

} // namespace

int CompareListTexts(const QString& text1, const QString& text2)
{
    // Compares by character code, not by the user's locale: "Zebra" comes before "Äpfel".
    return QString::compare(text1, text2, Qt::CaseInsensitive);
}

int CompareListItems(const QAbstractItemModel& model, int row1, int row2, int column)
{
    return CompareListTexts(CellText(model, row1, column), CellText(model, row2, column));
}

void SortListByColumn(QTreeWidget* list, int column)
{
    if (!list || column < 0 || column >= list->columnCount())
        return;
    const int count = list->topLevelItemCount();
    const QAbstractItemModel& model = *list->model();
    // Each text is read once, not once per comparison.
    std::vector<QString> keys;
    keys.reserve(static_cast<std::size_t>(count));
    for (int row = 0; row < count; ++row)
        keys.push_back(CellText(model, row, column));
    // order[i] is the old row that ends up at position i. Keys "b", "A", "a" give 1, 2, 0: "A" and
    // "a" compare equal, so the stable sort leaves them as they were.
    std::vector<int> order(static_cast<std::size_t>(count));
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        return CompareListTexts(keys[static_cast<std::size_t>(a)], keys[static_cast<std::size_t>(b)]) < 0;
    });
    // An ascending order means no row moves, so the widget is left alone and keeps its selection
    // and current item.
    if (std::is_sorted(order.begin(), order.end()))
        return;

    // Taking the rows out clears their selection; it belongs to the rows, so it is given back.
    const QList<QTreeWidgetItem*> selected = list->selectedItems();
    QTreeWidgetItem* current = list->currentItem();
    // The pointers are collected before any row is taken out, because order refers to the old row
    // numbers.
    std::vector<QTreeWidgetItem*> byRow;
    byRow.reserve(static_cast<std::size_t>(count));
    for (int row = 0; row < count; ++row)
        byRow.push_back(list->topLevelItem(row));
    // Taking a row does not delete its item, so the pointers stay valid until the items are
    // inserted again. Going from the last row down keeps the remaining row numbers unchanged.
    for (int row = count - 1; row >= 0; --row)
        list->takeTopLevelItem(row);
    QList<QTreeWidgetItem*> sorted;
    sorted.reserve(count);
    for (const int row : order)
        sorted.append(byRow[static_cast<std::size_t>(row)]);
    list->insertTopLevelItems(0, sorted);
    // NoUpdate moves the current item without touching the selection, which the loop below
    // restores.
    if (current)
        list->setCurrentItem(current, column, QItemSelectionModel::NoUpdate);
    for (QTreeWidgetItem* item : selected)
        item->setSelected(true);
}

// The list is held by reference and must outlive the writer; the name is the writer's own copy.
ListTextWriter::ListTextWriter(const ListSource& list, std::string itemName)
    : m_list(list), m_itemName(std::move(itemName))
{
}

std::string ListTextWriter::Text() const
{
    std::string out;
    const int id = m_list.ListId();
    // The id is tested twice: the first test picks the heading, the second the row layout. The
    // default list therefore has the item name as its heading but its own kind of rows.
    if (id == platform::IDW_ITEM_LIST_CTRL) {
        AppendHeading(out, "Item List");
        AppendItemRows(out);
    } else {
        AppendHeading(out, m_itemName);
    }
    // The item list's rows follow a second time in the plain form.
    if (id == platform::IDW_DEFAULT_LIST_CTRL)
        AppendDefaultRows(out);
    else
        AppendPlainRows(out);
    return out;
}

void ListTextWriter::AppendHeading(std::string& out, const std::string& title) const
{
    const std::string rule = "//" + std::string(90, '-');
    out.append(kNewLine);
    out.append(rule).append(kNewLine);
    out.append("// ").append(title).append(kNewLine);
    out.append(rule).append(kNewLine);
    out.append(kNewLine);
}

void ListTextWriter::AppendItemRows(std::string& out) const
{
    for (int row = 0; row < m_list.RowCount(); ++row) {
        out.append(kRowIndent).append(m_list.CellText(row, 0)).append(" (");
        // Columns 1 to 5 are read whatever ColumnCount says. A missing one comes back empty and
        // its separator stays, so a list of four columns gives "name (a, b, c, , )".
        for (int column = 1; column <= 5; ++column) {
            if (column > 1)
                out.append(", ");
            out.append(m_list.CellText(row, column));
        }
        out.append(")").append(kNewLine);
    }
}

void ListTextWriter::AppendPlainRows(std::string& out) const
{
    const int columns = m_list.ColumnCount();
    for (int row = 0; row < m_list.RowCount(); ++row) {
        out.append(kRowIndent);
        // The separator follows the last cell too: "a" and "b" give "a, b, " after the indent.
        for (int column = 0; column < columns; ++column)
            out.append(m_list.CellText(row, column)).append(", ");
        out.append(kNewLine);
    }
}

void ListTextWriter::AppendDefaultRows(std::string& out) const
{
    for (int row = 0; row < m_list.RowCount(); ++row) {
        // Cells "3", "Foo", "4", "5" give "3: Foo;, True: 4, False: 5" after the indent.
        out.append(kRowIndent).append(m_list.CellText(row, 0)).append(": ").append(m_list.CellText(row, 1));
        out.append(";, True: ").append(m_list.CellText(row, 2));
        out.append(", False: ").append(m_list.CellText(row, 3)).append(kNewLine);
    }
}

void SaveListToText()
{
    const WindowPtr window = GetWnd(platform::IDW_PRINTING_LIST);
    // The cast goes sideways from the message target to the list interface, and gives null for no
    // window or for one that is no list. The result points into window, which must stay in scope
    // until the text is built.
    const auto* list = dynamic_cast<const ListSource*>(window.get());
    if (!list || list->RowCount() <= 0)
        return;
    const auto chosen =
        platform::ChooseFile(platform::FileChoice{false, kTextFileFilter, kTextFileExtension, {}, kSaveDialogFlags});
    if (!chosen || chosen->empty())
        return;

    // Stays empty when the name field is not registered; the heading then has a blank title.
    std::string itemName;
    const WindowPtr nameField = GetWnd(platform::IDW_ITEM_NAME_EDIT);
    if (const auto* field = dynamic_cast<const WindowTextSource*>(nameField.get()))
        itemName = field->WindowText();
    const std::string text = ListTextWriter(*list, std::move(itemName)).Text();

    const std::string path = SanitizeFileNameInPath(*chosen, false);
    RunFileGuarded([&] {
        PackageRewriter writer(path);
        writer.SetOutcomeText("The list was not written.");
        writer.AddBytes(std::vector<std::uint8_t>(text.begin(), text.end()));
        writer.Commit();
    });
}

void FillGroupCombo(QComboBox* combo)
{
    // Table row i lands at combo index i + 1, behind the empty row.
    FillIdCombo(
        combo, GroupNameTable, [](const tagGroupNameRec& row) { return row.name; },
        [](const tagGroupNameRec& row) { return row.groupId; });
}

void FillTypeCombo(QComboBox* combo)
{
    // The table's first row is already "--- All Types ---" with type 0.
    FillIdCombo(
        combo, ResourceTypeTable, [](const tagResourceTypeRec& row) { return row.longName; },
        [](const tagResourceTypeRec& row) { return row.typeId; });
}

} // namespace CUtil
