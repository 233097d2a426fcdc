#pragma once
// The plain report lists of the item panes: columns with empty headers that the user may drag,
// full-row selection that stays visible when the list loses the focus, no wrapped texts, and
// optionally a check box on each row or grid lines. The program fills them with rows of texts.

#include <QTableWidget>

#include <string>
#include <utility>
#include <vector>

#include "app/ListSource.h"

namespace app {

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
