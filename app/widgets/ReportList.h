#pragma once
// The plain report lists of the item panes: columns with empty headers that the user may drag,
// full-row selection that stays visible when the list loses the focus, no wrapped texts, and
// optionally a check box on each row or grid lines. The program fills them with rows of texts.

#include <QTableWidget>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/widgets/ListSource.h"

class QAbstractItemView;
class QMenu;
class QPoint;
class QTableView;

namespace platform {
class MessageTarget;
}

namespace app {

// The look of the program's report lists: whole rows selected (several at once), the
// selection as visible without the focus as with it, texts on one line, no row numbers,
// headers that can be dragged, titles on the left.
void SetReportStyle(QTableView* list);
// The selection stays as visible as when the list has the focus.
void KeepSelectionShown(QAbstractItemView* list);

// "Ln %d" with the row in status pane 2 and "Col %d" with the column in pane 3; a row without
// a current cell (column below 0) leaves pane 3 empty rather than naming a column.
void PostCellPosition(int row, int column);

// Keeps a list's columns filling it: whenever the list's area grows past the sum of the
// column widths, the last column takes the difference; a narrower list keeps its columns.
void KeepColumnsFilling(QTableView* list);

// A list pane's right click: the list becomes the one "Save List" writes (registered as the
// printing list), then the popup, if any, opens at the point.
void OpenListPopup(const std::shared_ptr<platform::MessageTarget>& list, QMenu* popup, const QPoint& at);

class ReportList : public QTableWidget, public ListSource {
    Q_OBJECT
public:
    struct Style {
        bool checkBoxes = false;
        bool gridLines = false;
    };

    // id: the control id the list answers to (ListId); widths: one column per width, in pixels.
    ReportList(int id, const std::vector<int>& widths, Style style, QWidget* parent = nullptr);

    // Empties the list, then one row per pair (column 0 the first text, column 1 the second).
    void SetRows(const std::vector<std::pair<std::string, std::string>>& rows);
    void DeleteAllItems();

    // ListSource
    int RowCount() const override { return rowCount(); }
    int ColumnCount() const override { return columnCount(); }
    std::string CellText(int row, int column) const override;
    int ListId() const override { return m_id; }

private:
    int m_id;
    Style m_style;
};

} // namespace app
