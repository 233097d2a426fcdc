/*
 * Shows one table of cells through a Qt model and view, and ties it to a pane that trades messages
 * with a partner editor. The pane owns the cells; model and view only refer to them, so a change
 * shows once the model redraws it or the view is rebuilt. A user's click or finished edit comes up
 * as a signal, becomes the selection and goes on to the partner or the subclass. A selection made
 * by the program takes a quiet path that raises no such signal.
 */
#include "app/widgets/PluginGridTemplate.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPalette>
#include <QVBoxLayout>

#include "app/widgets/NameText.h"
#include "app/widgets/ReportList.h"
#include "app/widgets/TextLineEdit.h"
#include "core/writing/PackItemTemp.h"
#include "platform/WindowIds.h"
#include "platform/WindowMessages.h"
#include "platform/WindowRegistry.h"
#include "platform/gui/QtWindowTarget.h"

namespace app {
namespace {

constexpr int kTitleRowHeight = 30;

// Only the two centre bits are tested; without them a cell falls back to left and top, so a format
// of 0 gives AlignLeft | AlignTop.
Qt::Alignment AlignmentOf(unsigned format)
{
    Qt::Alignment alignment = (format & kFormatCentre) ? Qt::AlignHCenter : Qt::AlignLeft;
    return alignment | ((format & kFormatVCentre) ? Qt::AlignVCenter : Qt::AlignTop);
}

} // namespace

// ---- The grid ----

GridModel::GridModel(GridCells& cells, QObject* parent) : QAbstractTableModel(parent), m_cells(cells) {}

// A model reset makes the view drop its current cell, its selection and any open editor, so a cell
// to be kept must be selected again afterwards.
void GridModel::Reset()
{
    beginResetModel();
    endResetModel();
}

void GridModel::RedrawCell(int row, int column)
{
    if (m_cells.IsCell(row, column))
        emit dataChanged(index(row, column), index(row, column));
}

// One signal spans column 0 to the last column, because a mark colours the whole row and not just
// the chosen cell.
void GridModel::RedrawRow(int row)
{
    if (m_cells.IsCell(row, 0))
        emit dataChanged(index(row, 0), index(row, m_cells.ColumnCount() - 1));
}

// A table's cells have no children, so a valid parent gets 0. The title row is counted: model rows
// and cell rows are the same numbers.
int GridModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_cells.RowCount();
}

int GridModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_cells.ColumnCount();
}

QVariant GridModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    const int row = index.row();
    const int column = index.column();
    const bool fixed = m_cells.IsFixed(row, column);
    const bool marked = (m_cells.GetItemState(row, column) & kGridSelected) != 0;
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole: return NameText(m_cells.GetItemText(row, column));
    case Qt::TextAlignmentRole: return QVariant::fromValue(AlignmentOf(m_cells.GetItemFormat(row, column)));
    // The mark is tested before the fixed look, so the first column of a selected row is
    // highlighted too. Both take the Active colours, which do not fade when the grid loses the
    // focus.
    case Qt::BackgroundRole:
        // The fixed row and column look like headers; a selected record's cells are marked.
        if (marked)
            return QPalette().brush(QPalette::Active, QPalette::Highlight);
        if (fixed)
            return QPalette().brush(QPalette::Active, QPalette::Button);
        return {};
    case Qt::ForegroundRole:
        if (marked)
            return QPalette().brush(QPalette::Active, QPalette::HighlightedText);
        return {};
    case kGridFormatRole: return m_cells.GetItemFormat(row, column);
    default: return {};
    }
}

// A column's title is read from row 0 of the cells: section 2 shows cell (0, 2). The vertical
// header and sections outside the cells get Qt's own answer.
QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || !m_cells.IsCell(0, section))
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (role) {
    case Qt::DisplayRole: return QString::fromStdString(m_cells.GetItemText(0, section));
    case Qt::TextAlignmentRole: return QVariant::fromValue(AlignmentOf(m_cells.GetItemFormat(0, section)));
    default: return {};
    }
}

Qt::ItemFlags GridModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (m_cells.IsCellEditable(index.row(), index.column()))
        flags |= Qt::ItemIsEditable;
    return flags;
}

bool GridModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::EditRole || !index.isValid() || !m_cells.IsCellEditable(index.row(), index.column()))
        return false;
    // A cell's text is bytes: only what was typed changes them.
    m_cells.SetItemText(index.row(), index.column(),
                        EditedNameBytes(m_cells.GetItemText(index.row(), index.column()), value.toString()));
    // The bytes are stored before the redraw and the signal, so a listener reads the new text. The
    // signal goes out even when the typed text equals the old one.
    RedrawCell(index.row(), index.column());
    emit EditEnded(index.row(), index.column());
    return true;
}

GridView::GridView(GridCells& cells, QWidget* parent) : QTableView(parent), m_cells(cells), m_model(cells)
{
    // The model goes in first: setModel creates the selection model that the connection below
    // listens to.
    setModel(&m_model);
    setItemDelegate(new TextCellDelegate(this));
    horizontalHeader()->hide();
    verticalHeader()->hide();
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::SelectedClicked | QAbstractItemView::AnyKeyPressed);
    setWordWrap(true);
    // Read before any Rebuild changes the default, so that Rebuild can return to it.
    m_qtRowHeight = verticalHeader()->defaultSectionSize();
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current, const QModelIndex&) {
                // A cleared current cell arrives as an invalid index and is no choice; m_quiet
                // mutes the moves the program makes itself.
                if (!m_quiet && current.isValid())
                    emit CellChosen(current.row(), current.column());
            });
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, &GridView::OnHeaderClicked);
}

void GridView::SetTitleRowAsHeader(bool header)
{
    m_titleHeader = header;
    horizontalHeader()->setVisible(header);
    Rebuild();
}

// Qt tells of a click on a cell only when the current cell changes. A header click leaves no
// current cell, so that a click on the cell that was current before is heard again.
void GridView::OnHeaderClicked(int column)
{
    if (!m_titleHeader)
        return;
    m_quiet = true;
    selectionModel()->clearCurrentIndex();
    selectionModel()->clearSelection();
    m_quiet = false;
    // The hidden title row takes no clicks, so its choice is told by hand: a click on the title of
    // column 3 gives CellChosen(0, 3).
    emit CellChosen(0, column);
}

void GridView::Rebuild()
{
    // Rows of one height are the rule (a behaviour tree may have 65,535 of them): the last
    // row's height becomes the view's default, so only rows that differ are sized one by one.
    const int usual = m_cells.RowHeight(m_cells.RowCount() - 1);
    // Without a height of its own the last row brings back Qt's default, so an earlier item's row
    // height does not linger. A grid with nothing but its title row takes that row's 30 as the
    // default.
    verticalHeader()->setDefaultSectionSize(usual > 0 ? usual : m_qtRowHeight);
    m_model.Reset();
    for (int column = 0; column < m_cells.ColumnCount(); ++column)
        if (const int width = m_cells.ColumnWidth(column); width > 0)
            setColumnWidth(column, width);
    for (int row = 0; row < m_cells.RowCount(); ++row)
        if (const int height = m_cells.RowHeight(row); height > 0)
            setRowHeight(row, height);
    // The title row is hidden, not removed, so view rows keep the cells' numbers: the first record
    // is still row 1. The header takes over the height the row was given.
    if (m_titleHeader && m_cells.RowCount() > 0) {
        setRowHidden(0, true);
        if (const int height = m_cells.RowHeight(0); height > 0)
            horizontalHeader()->setFixedHeight(height);
    }
}

void GridView::EnsureVisible(int row, int column)
{
    const QModelIndex cell = m_model.index(row, column);
    if (!cell.isValid())
        return;
    // A grid whose clicks choose whole rows shows a row chosen here the same way.
    QItemSelectionModel::SelectionFlags how = QItemSelectionModel::ClearAndSelect;
    if (selectionBehavior() == QAbstractItemView::SelectRows)
        how |= QItemSelectionModel::Rows;
    // setCurrentIndex reports the move at once; unmuted, it would come back through CellChosen as
    // a user's choice and run OnCellChosen.
    m_quiet = true;
    selectionModel()->setCurrentIndex(cell, how);
    m_quiet = false;
    scrollTo(cell);
}

// The viewport's paint: the notices come before the grid paints and after it, while the
// paint is still under way, so an overlay lands on top of the cells.
void GridView::paintEvent(QPaintEvent* event)
{
    if (m_notice)
        m_notice(kGridPrePaint);
    QTableView::paintEvent(event);
    if (m_notice)
        m_notice(kGridPostPaint);
}

// ---- The grid editors ----

PluginGridTemplate::PluginGridTemplate(PackItemTemp& current, int gridId, std::uint32_t type, int page,
                                       QWidget* parent)
    : QWidget(parent), m_current(current), m_selection(m_cells), m_grid(std::make_unique<GridView>(m_cells)),
      m_gridId(gridId), m_type(type), m_page(page)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The layout makes the pane the grid's Qt parent, yet m_grid owns it: as a member it is
    // deleted before the QWidget base deletes its children, and it leaves the parent's list as it
    // goes.
    layout->addWidget(m_grid.get());
    m_grid->SetPaintNotice([this](int code) { OnGridPaint(code); });
    connect(&m_grid->Model(), &GridModel::EditEnded, this, &PluginGridTemplate::OnEditEnded);
    connect(m_grid.get(), &GridView::CellChosen, this, &PluginGridTemplate::OnCellChosen);
    // Makes the grid findable by its control id; the handler answers 0 to whatever message is sent
    // to it. The target is released before the grid it wraps, being declared after it.
    m_gridTarget = std::make_shared<platform::QtWindowTarget>(m_grid.get(),
                                                              [](platform::Message&) { return platform::LRESULT{0}; });
    CUtil::RegisterWnd(static_cast<std::uint32_t>(gridId), m_gridTarget);
}

PluginGridTemplate::~PluginGridTemplate() = default;

// Leaves the title row and no selection in the view, but m_selection is untouched, so callers
// forget it first. Rows written straight into the cells afterwards need another Rebuild.
void PluginGridTemplate::ResetGrid()
{
    m_cells.DeleteAllItems();
    InsertColumns();
    m_cells.SetFixedRowCount(1);
    m_cells.SetFixedColumnCount(1);
    m_cells.SetRowHeight(0, kTitleRowHeight);
    m_grid->Rebuild();
}

void PluginGridTemplate::SetCellText(int row, int column, const std::string& text, bool readOnly, unsigned format)
{
    const int rows = m_cells.RowCount();
    m_cells.SetCellText(row, column, text, readOnly, format);
    // Writing a cell can add rows, which the view learns of only by a rebuild; otherwise one
    // cell's redraw is enough and the current cell stays.
    if (m_cells.RowCount() != rows)
        m_grid->Rebuild();
    else
        m_grid->Model().RedrawCell(row, column);
}

void PluginGridTemplate::PostToPartner(unsigned message)
{
    // An id of 0 means no partner, as before UWM_SET_PARTNER arrives.
    if (m_partnerId != 0)
        CUtil::PostMessageToWnd(CUtil::GetWnd(static_cast<std::uint32_t>(m_partnerId)), message);
}

void PluginGridTemplate::OnShowItem(std::uint32_t type, int row)
{
    // Another type, or an item without data, leaves the grid as it was.
    if (type != m_type || !m_current.HasData())
        return;
    // Row and path are stored before FillRows runs, so a subclass filling its rows can already
    // read which item is shown.
    m_shownRow = row;
    m_shownPath = m_current.GetFileName();
    // The old selection names a row of the item before; it goes before the new rows arrive.
    m_selection.Forget();
    ResetGrid();
    const auto page = platform::PackIndex(m_page);
    CUtil::PostMessageToWnd(CUtil::GetWnd(platform::IDW_PLUGIN_TABS), platform::UWM_TAB_SELECT, page.wParam,
                            page.lParam);
    PostToPartner(platform::UWM_EDIT_CLEAR);
    FillRows();
    // ResetGrid's own rebuild came before the rows were filled, so the view is rebuilt to show
    // them.
    m_grid->Rebuild();
}

// The user's choice replaces the row the program marked: its cells are drawn unmarked.
bool PluginGridTemplate::ChooseCell(int row, int column)
{
    // Read before Choose changes it. With row 4 marked and row 7 clicked, the mark leaves row 4
    // and that row is redrawn; a negative row means none was marked.
    const int marked = m_selection.MarkedRow();
    const bool chosen = m_selection.Choose(row, column);
    if (marked >= 0 && m_selection.MarkedRow() != marked)
        m_grid->Model().RedrawRow(marked);
    return chosen;
}

// Unlike showing an item, this switches no tab and leaves the shown row and path alone. The cell
// is selected after the rebuild, which would otherwise drop it; if it is gone, the partner is
// cleared.
void PluginGridTemplate::ReloadKeepingCell(const std::function<void()>& fill, int row, int column)
{
    m_selection.Forget();
    ResetGrid();
    fill();
    m_grid->Rebuild();
    if (SelectCell(row, column))
        ShowCellInPartner();
    else
        PostToPartner(platform::UWM_EDIT_CLEAR);
}

void PluginGridTemplate::OnEditEnded(int row, int column)
{
    PostCellPosition(row, column);
    if (ChooseCell(row, column)) {
        // The selection already stands on the edited cell when the subclass is told. Its result is
        // not used, and the partner gets no new text from here.
        OnCellEdited(row, column);
        return;
    }
    PostToPartner(platform::UWM_EDIT_CLEAR);
}

void PluginGridTemplate::OnCellChosen(int row, int column)
{
    PostCellPosition(row, column);
    if (ChooseCell(row, column))
        ShowCellInPartner();
    else
        PostToPartner(platform::UWM_EDIT_CLEAR);
    // Runs for a cell that cannot be chosen as well, so an override must check whether anything is
    // selected.
    OnSelectionChanged();
}

void PluginGridTemplate::ShowCellInPartner()
{
    int row = -1;
    int column = -1;
    // Nothing is sent without a partner, a selected cell or a data cell; the partner then keeps
    // what it shows.
    if (m_partnerId == 0 || !m_selection.GetSelectedCell(row, column) || !m_selection.IsDataCell(row, column))
        return;
    const auto partner = CUtil::GetWnd(static_cast<std::uint32_t>(m_partnerId));
    if (!partner)
        return;
    CUtil::PostMessageText(partner, platform::UWM_EDIT_SET_DESCRIPTION, 0, m_selection.RowSummary());
    // A cell the grid cannot store (a row chosen by its code, say) is shown, never typed into.
    CUtil::PostMessageText(partner, platform::UWM_EDIT_SET_CELL_TEXT, m_cells.IsCellEditable(row, column) ? 0 : 1,
                           m_selection.SelectedText());
}

bool PluginGridTemplate::SelectCell(int row, int column)
{
    // Read before the selection moves, since both the row left and the row entered need a redraw.
    // On failure nothing is redrawn or scrolled, and the partner is not told in either case.
    const int previous = m_selection.Row();
    if (!m_selection.SelectCell(row, column))
        return false;
    m_grid->Model().RedrawRow(previous);
    m_grid->Model().RedrawRow(row);
    m_grid->EnsureVisible(row, column);
    return true;
}

bool PluginGridTemplate::SelectRecordRow(int index)
{
    // Records are counted from 0 below the title row and right of the fixed column, so record 0 is
    // cell (1, 1) and record 5 is cell (6, 1).
    return IsValidRecord(index) && SelectCell(index + 1, 1);
}

platform::LRESULT PluginGridTemplate::HandleMessage(platform::Message& message)
{
    using namespace platform;
    // 1 means the message was taken, even if the row or cell it names could not be selected;
    // UWM_GRID_APPLY_TEXT alone reports whether the subclass accepted the text.
    switch (message.Id()) {
    case UWM_SHOW_ITEM: {
        const ShowItemParams shown = UnpackShowItem(message.WParam(), message.LParam());
        OnShowItem(shown.type, shown.row);
        return 1;
    }
    case UWM_SET_PARTNER: m_partnerId = static_cast<int>(message.LParam()); return 1;
    case UWM_GRID_APPLY_TEXT: return ApplyPartnerText(CUtil::TakeMessageText(message)) ? 1 : 0;
    case UWM_GRID_SAVE: SaveItem(); return 1;
    case UWM_GRID_SELECT_ROW: SelectRecordRow(UnpackIndex(message.LParam())); return 1;
    case UWM_GRID_SELECT_CELL: {
        const CellParams cell = UnpackCell(message.WParam(), message.LParam());
        SelectCell(cell.row, cell.column);
        return 1;
    }
    default: return 0;
    }
}

} // namespace app
