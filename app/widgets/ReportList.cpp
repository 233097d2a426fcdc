/*
 * Sets up table views as report lists and defines the plain list of label and value texts built on
 * that setup. The free functions take any suitable view, so a pane with its own model can use them
 * without being a ReportList. ReportList applies the shared style first and then its own choices,
 * an order its grid lines depend on.
 */
#include "app/widgets/ReportList.h"

#include <QEvent>
#include <QHeaderView>
#include <QMenu>
#include <QPalette>

#include "core/util/CUtilFormat.h"
#include "platform/WindowIds.h"
#include "platform/WindowRegistry.h"
#include "res/StringIds.h"

namespace app {
namespace {

// Its parent is the list, so it lives exactly as long as the view it points to.
class ColumnFiller final : public QObject {
public:
    explicit ColumnFiller(QTableView* list) : QObject(list), m_list(list) {}

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Resize && watched == m_list->viewport())
            Fill();
        return QObject::eventFilter(watched, event);
    }

private:
    void Fill()
    {
        const QHeaderView* header = m_list->horizontalHeader();
        const int last = header->count() - 1;
        if (last < 0)
            return;
        int sum = 0;
        for (int column = 0; column <= last; ++column)
            sum += header->sectionSize(column);
        const int width = m_list->viewport()->width();
        // Widths of 100, 80 and 60 in a viewport of 300 sum to 240, so the last becomes 60 + 300 -
        // 240 = 120. "Last" is the logical index: after the user drags columns about, the same
        // column still grows.
        if (sum < width)
            m_list->setColumnWidth(last, m_list->columnWidth(last) + width - sum);
    }

    QTableView* m_list;
};

} // namespace

void SetReportStyle(QTableView* list)
{
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list->setWordWrap(false);
    list->setTextElideMode(Qt::ElideRight);
    list->setShowGrid(false);
    list->verticalHeader()->hide();
    // The row follows the font: a font 16 pixels high gives rows of 20.
    list->verticalHeader()->setDefaultSectionSize(list->fontMetrics().height() + 4);
    QHeaderView* header = list->horizontalHeader();
    header->setSectionsMovable(true);
    header->setHighlightSections(false);
    header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    header->setStretchLastSection(false);
    KeepSelectionShown(list);
}

void KeepSelectionShown(QAbstractItemView* list)
{
    QPalette colours = list->palette();
    // Qt paints a view in an inactive window with the Inactive colours; copying the Active pair
    // over them keeps the selection from fading.
    colours.setColor(QPalette::Inactive, QPalette::Highlight, colours.color(QPalette::Active, QPalette::Highlight));
    colours.setColor(QPalette::Inactive, QPalette::HighlightedText,
                     colours.color(QPalette::Active, QPalette::HighlightedText));
    list->setPalette(colours);
}

void PostCellPosition(int row, int column)
{
    CUtil::PostStatusText(2, CUtil::LoadFormat(IDS_STATUS_LINE, row));
    CUtil::PostStatusText(3, column >= 0 ? CUtil::LoadFormat(IDS_STATUS_COLUMN, column) : std::string());
}

void KeepColumnsFilling(QTableView* list)
{
    // The list owns the filter, so nothing needs to be kept. Nothing is filled until the
    // viewport's next resize.
    list->viewport()->installEventFilter(new ColumnFiller(list));
}

void OpenListPopup(const std::shared_ptr<platform::MessageTarget>& list, QMenu* popup, const QPoint& at)
{
    // Registered before the popup opens, so a command chosen from it finds this list; popup()
    // returns without waiting for the choice.
    CUtil::RegisterWnd(platform::IDW_PRINTING_LIST, list);
    if (popup)
        popup->popup(at);
}

ReportList::ReportList(int id, const std::vector<int>& widths, Style style, QWidget* parent)
    : QTableWidget(0, static_cast<int>(widths.size()), parent), m_id(id), m_style(style)
{
    SetReportStyle(this);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Must follow SetReportStyle, which turns the grid lines off.
    setShowGrid(style.gridLines);
    QStringList titles;
    for (std::size_t column = 0; column < widths.size(); ++column) {
        // Empty titles are set on purpose: a QTableWidget column without a header item shows its
        // number.
        titles << QString();
        setColumnWidth(static_cast<int>(column), widths[column]);
    }
    setHorizontalHeaderLabels(titles);
}

void ReportList::SetRows(const std::vector<std::pair<std::string, std::string>>& rows)
{
    DeleteAllItems();
    setRowCount(static_cast<int>(rows.size()));
    for (int row = 0; row < static_cast<int>(rows.size()); ++row) {
        const auto& [label, value] = rows[static_cast<std::size_t>(row)];
        auto* first = new QTableWidgetItem(QString::fromStdString(label));
        if (m_style.checkBoxes) {
            first->setFlags(first->flags() | Qt::ItemIsUserCheckable);
            // Each fill starts with all boxes clear, so ticks do not outlive a refill.
            first->setCheckState(Qt::Unchecked);
        }
        setItem(row, 0, first);
        // A list of one column drops the second text.
        if (columnCount() > 1)
            setItem(row, 1, new QTableWidgetItem(QString::fromStdString(value)));
    }
}

void ReportList::DeleteAllItems()
{
    clearContents();
    setRowCount(0);
}

std::string ReportList::CellText(int row, int column) const
{
    const QTableWidgetItem* cell = item(row, column);
    // A cell never given an item, or one outside the table, reads as empty text.
    return cell ? cell->text().toStdString() : std::string();
}

} // namespace app
