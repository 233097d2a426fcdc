/*
 * Shows the records of the selected package item in a table and lets the user edit them, either in
 * the table or in a text box beside it. The table model holds no text and asks RecordListModel
 * whenever a cell is drawn, so a change shows only after a redraw or a new row count. In-place
 * edits and text sent by the partner both end in CommitCellText, which works on the remembered row
 * and column. A list needs UWM_SET_PARTNER before it can reach its partner, and UWM_SHOW_ITEM
 * before it has columns and rows.
 */
#include "app/editors/RecordListPanes.h"

#include <QComboBox>
#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <set>

#include "app/widgets/FlowLayout.h"
#include "app/widgets/NameText.h"
#include "app/widgets/ReportList.h"
#include "app/widgets/TextLineEdit.h"
#include "app/widgets/WidgetHelpers.h"
#include "core/util/CUtilFormat.h"
#include "core/package/ItemListView.h"
#include "core/writing/PackItemTemp.h"
#include "platform/WindowIds.h"
#include "platform/WindowMessages.h"
#include "platform/WindowRegistry.h"
#include "platform/gui/QtWindowTarget.h"
#include "res/StringIds.h"

namespace app {
namespace {

using namespace restypes;

// The tab each list brings to the front: passed to the constructor as the page, kept in m_page and
// posted with UWM_TAB_SELECT at the end of OnShowItem.
constexpr int kStrPage = 1;
constexpr int kObjdPage = 7;

} // namespace

// ---- The rows ----

RecordTableModel::RecordTableModel(RecordListModel& records, CommitCell commit, QObject* parent)
    : QAbstractTableModel(parent), m_records(records), m_commit(std::move(commit))
{
}

// Leaves the table with no rows, so that rows counted for the old type are never asked for with
// the new columns. SetRowCount has to follow once the new item is bound.
void RecordTableModel::SetColumns(std::vector<RecordColumn> columns)
{
    beginResetModel();
    m_columns = std::move(columns);
    m_rows = 0;
    m_checked.clear();
    endResetModel();
}

// Runs as a full model reset even when the count stays the same, which also makes the view forget
// its current cell and selection. A negative count becomes 0.
void RecordTableModel::SetRowCount(int count)
{
    beginResetModel();
    m_rows = std::max(count, 0);
    // The records are numbered afresh: no tick stays on a row that now shows another record.
    m_checked.assign(static_cast<std::size_t>(m_rows), false);
    endResetModel();
}

bool RecordTableModel::IsChecked(int row) const
{
    return row >= 0 && row < m_rows && m_checked[static_cast<std::size_t>(row)];
}

void RecordTableModel::RedrawRow(int row)
{
    // The last column is size - 1, so with no columns there would be no valid index to name. With
    // 4 columns the signal covers columns 0 to 3 of the row.
    if (row >= 0 && row < m_rows && !m_columns.empty())
        emit dataChanged(index(row, 0), index(row, static_cast<int>(m_columns.size()) - 1));
}

void RecordTableModel::RedrawAll()
{
    if (m_rows > 0 && !m_columns.empty())
        emit dataChanged(index(0, 0), index(m_rows - 1, static_cast<int>(m_columns.size()) - 1));
}

int RecordTableModel::rowCount(const QModelIndex& parent) const
{
    // The table is flat: a valid parent is a cell, and cells have no children.
    return parent.isValid() ? 0 : m_rows;
}

int RecordTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_columns.size());
}

QVariant RecordTableModel::data(const QModelIndex& index, int role) const
{
    // Ticks are answered first, because the next test turns away every role but the three text
    // roles. Columns other than 0 get an empty value, which keeps the view from drawing a check
    // box there.
    if (index.isValid() && role == Qt::CheckStateRole)
        return index.column() == 0 && index.row() < m_rows ? QVariant(IsChecked(index.row()) ? Qt::Checked : Qt::Unchecked)
                                                           : QVariant();
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole && role != Qt::ToolTipRole))
        return {};
    // The whole row is fetched for a single cell, and nothing is kept between calls. The edit role
    // gets the same text as the display role, so an in-place editor opens with what the cell
    // shows.
    const auto row = m_records.Row(index.row(), columnCount());
    if (!row)
        return {};
    if (role == Qt::ToolTipRole)
        return row->toolTip.empty() ? QVariant() : QVariant(NameText(row->toolTip));
    return NameText(row->cells[static_cast<std::size_t>(index.column())]);
}

QVariant RecordTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Row headers, other roles and sections out of range go to the base class, which numbers the
    // rows from 1.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
        section >= static_cast<int>(m_columns.size()))
        return QAbstractTableModel::headerData(section, orientation, role);
    return QString::fromStdString(m_columns[static_cast<std::size_t>(section)].title);
}

Qt::ItemFlags RecordTableModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    if (index.isValid() && index.column() == 0)
        flags |= Qt::ItemIsUserCheckable;
    // Asked cell by cell, so one row can mix cells that open an editor with cells that are only
    // shown.
    if (index.isValid() && m_records.IsEditable(index.row(), index.column()))
        flags |= Qt::ItemIsEditable;
    return flags;
}

// Two separate paths: a tick changes only m_checked and never reaches the records, while an edited
// text goes through the commit callback to the item.
bool RecordTableModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role == Qt::CheckStateRole && index.isValid() && index.column() == 0 && index.row() < m_rows) {
        m_checked[static_cast<std::size_t>(index.row())] = value.toInt() == Qt::Checked;
        emit dataChanged(index, index, {Qt::CheckStateRole});
        return true;
    }
    if (role != Qt::EditRole || !index.isValid() || !m_commit)
        return false;
    // The list keeps no text: the row shows what the decoder holds after the commit.
    const auto row = m_records.Row(index.row(), columnCount());
    if (!row)
        return false;
    // The old cell text goes along with the typed one into EditedNameBytes. No dataChanged is
    // emitted here, because CommitCellText behind the callback redraws the row itself.
    return m_commit(index.row(), index.column(),
                    EditedNameBytes(row->cells[static_cast<std::size_t>(index.column())], value.toString()));
}

// ---- The lists ----

CPluginView::CPluginView(const RecordPaneContext& context, int listId, std::uint32_t type, int page, QWidget* parent)
    : QWidget(parent), m_context(context), m_records(context.decoders, *context.current),
      m_table(m_records,
              [this](int row, int column, const std::string& text) {
                  // CommitCellText takes its target from the remembered cell, so the cell edited
                  // in place has to become that cell first.
                  m_selectedRow = row;
                  m_selectedColumn = column;
                  return CommitCellText(text);
              }),
      m_listId(listId), m_page(page), m_list(new QTableView)
{
    // Only the type is set here. InsertColumns is pure virtual in this class and cannot be called
    // from its constructor, so the columns wait for the first OnShowItem.
    m_records.SetType(type);
    m_list->setModel(&m_table);
    m_list->setItemDelegate(new TextCellDelegate(m_list));
    SetReportStyle(m_list);
    // These triggers open an editor only on cells that RecordTableModel::flags marks as editable.
    m_list->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                            QAbstractItemView::SelectedClicked);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_list);
    KeepColumnsFilling(m_list);
    connect(m_list, &QAbstractItemView::clicked, this, &CPluginView::OnCellClicked);
    connect(m_list->selectionModel(), &QItemSelectionModel::currentChanged, this, &CPluginView::OnCurrentChanged);
    connect(m_list->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this](const QItemSelection& selected, const QItemSelection&) { OnRowsSelected(selected); });
    m_ownTarget = std::make_shared<platform::QtWindowTarget>(m_list,
                                                             [](platform::Message&) { return platform::LRESULT{0}; });
    // Kept as a member as well as registered, because contextMenuEvent hands the same target to
    // the popup.
    m_registered = std::make_shared<ListWindowTarget>(m_ownTarget, *this);
    CUtil::RegisterWnd(static_cast<std::uint32_t>(listId), m_registered);
}

CPluginView::~CPluginView() = default;

std::shared_ptr<platform::MessageTarget> CPluginView::PartnerWindow() const
{
    // Looked up by id on each call, so no pointer to the partner is kept here. An id of 0 means
    // that no partner has been told yet.
    return m_partnerId != 0 ? CUtil::GetWnd(static_cast<std::uint32_t>(m_partnerId)) : nullptr;
}

int CPluginView::ShownLanguage() const
{
    // A combo without a current entry reports -1, which becomes 0, the same answer as with no
    // combo at all.
    return m_languageCombo ? std::max(m_languageCombo->currentIndex(), 0) : 0;
}

void CPluginView::ResetColumns()
{
    // InsertColumns reads the current type in PluginStrView, so the type must be set before this
    // runs. The widths come after SetColumns, since until then the view has no such columns to
    // size.
    const std::vector<RecordColumn> columns = InsertColumns();
    m_table.SetColumns(columns);
    for (std::size_t column = 0; column < columns.size(); ++column)
        m_list->setColumnWidth(static_cast<int>(column), columns[column].width);
}

// Loads the item selected in the package's list into the shared current item. It gives false
// without a list or when the load fails; both callers bind the records only after it has
// succeeded.
bool CPluginView::LoadSelection()
{
    ItemListView* items = m_context.itemList ? m_context.itemList() : nullptr;
    return items && m_context.current->LoadSelection(*items);
}

void CPluginView::EnablePartnerControl(int control, bool enable)
{
    CUtil::PostMessageToWnd(PartnerWindow(), platform::UWM_EDIT_ENABLE_CONTROL,
                            platform::PackControlEnable({control, enable}));
}

// Switches the list to the selected item: type and columns first, then the partner is emptied, the
// item loaded and bound, and last the row count set, which makes the view ask for the rows.
void CPluginView::OnShowItem(std::uint32_t type)
{
    m_records.SetType(type);
    m_selectedRow = m_selectedColumn = -1;
    ResetColumns();
    if (const auto partner = PartnerWindow()) {
        // The combo is emptied here, before FillLanguageCombo fills it further down; the other
        // order would lose the new entries. The three language and comment controls start disabled
        // and only the kSTR branch enables them again.
        CUtil::SendMessageToWnd(partner, platform::UWM_EDIT_CLEAR);
        CUtil::SendMessageToWnd(partner, platform::UWM_EDIT_RESET_COMBO);
        EnablePartnerControl(kLanguageCombo, false);
        EnablePartnerControl(kClearCommentsButton, false);
        EnablePartnerControl(kDefaultOnlyButton, false);
        const PartnerControls controls = m_records.ControlsForShown();
        EnablePartnerControl(kAddButton, controls.add);
        EnablePartnerControl(kDeleteButton, controls.remove);
    }
    // Without a selected row in the item list there is nothing to show, nor a page to bring up.
    if (!LoadSelection()) {
        // ResetColumns has already set the row count to 0, so returning here leaves an empty list,
        // and the tab in front stays as it is.
        m_claim.Show({});
        return;
    }
    m_records.Bind();
    m_claim.Show(m_records.CountClaim());
    if (type == kSTR) {
        FillLanguageCombo();
        // Matches the entry FillLanguageCombo has just selected: language 1 with a combo, language
        // 0 without one.
        m_records.SetLanguage(m_languageCombo ? 1 : ShownLanguage());
        const PartnerControls controls = m_records.ControlsForShown();
        EnablePartnerControl(kClearCommentsButton, true);
        EnablePartnerControl(kLanguageCombo, true);
        EnablePartnerControl(kDefaultOnlyButton, controls.defaultOnly);
    }
    // Comes after Bind and SetLanguage, because the number of rows is read from the bound item.
    m_table.SetRowCount(m_records.RowCount());
    const auto page = platform::PackIndex(m_page);
    CUtil::PostMessageToWnd(CUtil::GetWnd(platform::IDW_PLUGIN_TABS), platform::UWM_TAB_SELECT, page.wParam,
                            page.lParam);
}

void CPluginView::FillLanguageCombo()
{
    if (!m_languageCombo)
        return;
    m_languageCombo->clear();
    const std::vector<std::string> entries = m_records.LanguageEntries();
    // Entries are added in language order, so an entry's position is its language number. The
    // index that EditBoxView sends with UWM_LIST_SET_LANGUAGE can therefore be used as the
    // language without a lookup.
    for (std::size_t language = 0; language < entries.size(); ++language)
        m_languageCombo->addItem(QString::fromStdString(entries[language]), static_cast<int>(language));
    m_languageCombo->setCurrentIndex(1);
}

// Rebuilds one label from the records after rows were added or deleted, and makes that language
// the current entry. A number outside the combo is ignored, which also covers a combo not filled
// yet.
void CPluginView::RefreshLanguageEntry(int language)
{
    if (!m_languageCombo || language < 0 || language >= m_languageCombo->count())
        return;
    m_languageCombo->setItemText(language, QString::fromStdString(m_records.LanguageEntry(language)));
    m_languageCombo->setItemData(language, language);
    m_languageCombo->setCurrentIndex(language);
}

void CPluginView::OnSetLanguage(int language)
{
    // The rows go first, so that the view asks for none while the item is loaded again. If the
    // load fails or the item is not of type kSTR, the list simply stays empty.
    m_table.SetRowCount(0);
    m_selectedRow = -1;
    CUtil::SendMessageToWnd(PartnerWindow(), platform::UWM_EDIT_CLEAR);
    if (!LoadSelection() || m_records.Type() != kSTR)
        return;
    m_records.SetLanguage(language);
    m_records.Bind();
    m_table.SetRowCount(m_records.RowCount());
}

// Posts text for two outcomes only, NotStored and Refused; the other outcomes leave the status
// line alone.
void CPluginView::TellRefusal(RecordListModel::Outcome outcome)
{
    if (outcome == RecordListModel::Outcome::NotStored)
        CUtil::PostStatusText(kNotStoredText);
    else if (outcome == RecordListModel::Outcome::Refused)
        CUtil::PostStatusText(m_records.Refusal());
}

// The one way a text gets into a cell, whether typed in the table or sent by the partner. Only
// Stored gives true. NotStored still redraws the row and shows the cell again, but gives false.
bool CPluginView::CommitCellText(const std::string& text)
{
    const RecordListModel::Outcome outcome =
        m_records.Commit(m_selectedRow, m_selectedColumn, text, m_table.RowCount());
    if (outcome == RecordListModel::Outcome::NotApplied)
        return false;
    TellRefusal(outcome);
    // A refused text stays in the partner, to be mended.
    if (outcome == RecordListModel::Outcome::Refused)
        return false;
    m_table.RedrawRow(m_selectedRow);
    ShowCellInPartner();
    return outcome == RecordListModel::Outcome::Stored;
}

void CPluginView::OnAddRow()
{
    const int before = m_table.RowCount();
    // The new rows take the place of the old: the column the user was in stays the current one.
    const int column = m_list->currentIndex().column();
    int after = before;
    const RecordListModel::Outcome outcome = m_records.AddRecord(before, after);
    if (outcome == RecordListModel::Outcome::NotApplied)
        return;
    TellRefusal(outcome);
    if (outcome == RecordListModel::Outcome::Refused)
        return;
    m_table.SetRowCount(after);
    // The reset clears the view's selection without sending selectionChanged, so the remembered
    // row has to be dropped by hand.
    m_selectedRow = -1;
    if (m_records.Type() == kSTR)
        RefreshLanguageEntry(m_records.Language());
    // Selects the new row only when exactly one was added at the end. With 4 rows before and 5
    // after, the new one has index 4, which is the old count. The selection then runs
    // OnRowsSelected, which sets m_selectedRow to 4 and shows the row in the partner.
    if (outcome == RecordListModel::Outcome::Stored && m_table.RowCount() == before + 1) {
        // The current cell first, so that the row's selection tells its column.
        if (column >= 0)
            m_list->selectionModel()->setCurrentIndex(m_table.index(before, column), QItemSelectionModel::NoUpdate);
        m_list->selectionModel()->select(m_table.index(before, 0),
                                         QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
}

void CPluginView::OnDeleteRows()
{
    std::vector<int> rows;
    // selectedRows names a row only when all its columns are selected, and names it once, so the
    // list holds no duplicates.
    for (const QModelIndex& index : m_list->selectionModel()->selectedRows())
        rows.push_back(index.row());
    // Starts as the present count, so if DeleteRecords leaves it alone the table is rebuilt with
    // as many rows as before.
    int after = m_table.RowCount();
    const RecordListModel::Outcome outcome = m_records.DeleteRecords(rows, after);
    if (outcome == RecordListModel::Outcome::NotApplied)
        return;
    TellRefusal(outcome);
    // The rows are numbered afresh: no cell stays selected for a later edit to land in.
    m_selectedRow = -1;
    m_table.SetRowCount(after);
    if (m_records.Type() == kSTR)
        RefreshLanguageEntry(m_records.Language());
}

void CPluginView::OnClearComments()
{
    const RecordListModel::Outcome outcome = m_records.ClearComments();
    if (outcome == RecordListModel::Outcome::NotApplied)
        return;
    TellRefusal(outcome);
    m_table.RedrawAll();
}

void CPluginView::OnDefaultOnly()
{
    const RecordListModel::Outcome outcome = m_records.DefaultOnly();
    if (outcome == RecordListModel::Outcome::NotApplied)
        return;
    TellRefusal(outcome);
    if (m_languageCombo) {
        // Entry 1 keeps its label and becomes the current one; the labels of the other languages
        // are read again from the records.
        for (int language = 0; language < m_languageCombo->count(); ++language)
            if (language != 1)
                m_languageCombo->setItemText(language, QString::fromStdString(m_records.LanguageEntry(language)));
        m_languageCombo->setCurrentIndex(1);
    }
    m_table.RedrawAll();
    m_table.SetRowCount(m_records.RowCount());
}

void CPluginView::OnSetPartner(int partnerId)
{
    // The id is stored first because PartnerWindow looks it up by this member. The combo is asked
    // for only here, so the partner must already be registered under its id.
    m_partnerId = partnerId;
    const platform::LRESULT combo = CUtil::SendMessageToWnd(PartnerWindow(), platform::UWM_GET_LANGUAGE_COMBO);
    // Only EditBoxView answers with a combo. PluginOBJDEdit answers 0, and the code that uses the
    // combo tests for null. The QPointer also turns null if the partner's combo is destroyed.
    m_languageCombo = platform::UnpackPointerResult<QComboBox>(combo);
}

// Sends the partner the summary of the remembered row and then the text of the remembered cell.
// The summary goes out even when no row is selected, built from blank cells.
void CPluginView::ShowCellInPartner()
{
    const auto partner = PartnerWindow();
    if (!partner)
        return;
    const int columns = m_table.columnCount();
    RecordRow row = m_records.Row(m_selectedRow, columns).value_or(RecordRow{});
    // Pads a missing or short row to the column count, so that the cell index used below stays
    // within the vector.
    row.cells.resize(static_cast<std::size_t>(columns));
    CUtil::PostMessageText(partner, platform::UWM_EDIT_SET_DESCRIPTION, 0, RecordListModel::RowSummary(row));
    // Column 0 is left out: with it selected only the summary is sent, and the partner's box keeps
    // what it had. The flag after the message is 1 for a cell shown only, which the partner reads
    // as shownOnly.
    if (m_selectedColumn > 0 && m_selectedColumn < columns && m_selectedRow >= 0 &&
        m_selectedRow < m_table.RowCount())
        // A cell the list cannot store (a row chosen by its type, say) is shown, never typed into.
        CUtil::PostMessageText(partner, platform::UWM_EDIT_SET_CELL_TEXT,
                               m_records.IsEditable(m_selectedRow, m_selectedColumn) ? 0 : 1,
                               row.cells[static_cast<std::size_t>(m_selectedColumn)]);
}

void CPluginView::OnCellClicked(const QModelIndex& index)
{
    PostCellPosition(index.row(), index.column());
    m_selectedRow = index.row();
    m_selectedColumn = index.column();
    ShowCellInPartner();
}

// A move to another column from the keyboard.
void CPluginView::OnCurrentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    // Handles only a move within one row. A change of row is left to OnRowsSelected, so the same
    // cell is not sent twice.
    if (!current.isValid() || current.column() == previous.column() || current.row() != previous.row())
        return;
    m_selectedColumn = current.column();
    CUtil::PostStatusText(3, CUtil::LoadFormat(IDS_STATUS_COLUMN, current.column()));
    ShowCellInPartner();
}

void CPluginView::OnRowsSelected(const QItemSelection& selected)
{
    // The selection lists every cell, so the set brings it down to one entry a row, in rising
    // order. If rows 2 and 5 of a three-column table are newly selected, six indexes become two
    // passes, and row 5 ends up as m_selectedRow.
    std::set<int> rows;
    for (const QModelIndex& index : selected.indexes())
        rows.insert(index.row());
    for (const int row : rows) {
        m_selectedRow = row;
        PostCellPosition(row, m_list->currentIndex().column());
        ShowCellInPartner();
    }
}

// Gives the text from the records, not from the view. A row the records do not have or a column
// out of range gives an empty string.
std::string CPluginView::CellText(int row, int column) const
{
    const auto texts = m_records.Row(row, m_table.columnCount());
    if (!texts || column < 0 || column >= static_cast<int>(texts->cells.size()))
        return {};
    return texts->cells[static_cast<std::size_t>(column)];
}

void CPluginView::contextMenuEvent(QContextMenuEvent* event)
{
    OpenListPopup(m_registered, m_contextMenu, event->globalPos());
    // Accepted, so that the event does not go on to the parent widget.
    event->accept();
}

// The answer 1 means that the message was handled, not that the command succeeded. Only
// UWM_LIST_APPLY_TEXT reports its result, which SavePendingChange relies on.
platform::LRESULT CPluginView::HandleMessage(platform::Message& message)
{
    using namespace platform;
    switch (message.Id()) {
    case UWM_SHOW_ITEM: OnShowItem(UnpackShowItem(message.WParam(), message.LParam()).type); return 1;
    case UWM_LIST_SET_LANGUAGE: OnSetLanguage(static_cast<int>(message.WParam())); return 1;
    case UWM_LIST_ADD_ROW: OnAddRow(); return 1;
    case UWM_LIST_DELETE_ROWS: OnDeleteRows(); return 1;
    case UWM_LIST_APPLY_TEXT: return CommitCellText(CUtil::TakeMessageText(message)) ? 1 : 0;
    case UWM_LIST_CLEAR_COMMENTS: OnClearComments(); return 1;
    case UWM_LIST_DEFAULT_ONLY: OnDefaultOnly(); return 1;
    case UWM_SET_PARTNER: OnSetPartner(static_cast<int>(message.LParam())); return 1;
    default: return 0;
    }
}

PluginStrView::PluginStrView(const RecordPaneContext& context, QWidget* parent)
    : CPluginView(context, platform::IDW_STR_LIST_CTRL, kSTR, kStrPage, parent)
{
    setObjectName(QStringLiteral("PluginStrView"));
    List()->setObjectName(QStringLiteral("StrList"));
}

std::vector<RecordColumn> PluginStrView::InsertColumns() const
{
    switch (CurrentType()) {
    case kSTR:
    case kBCON:
    case kCATS:
    case kNREF:
    case kTPRP:
    case kTRCN: return RecordListModel::ColumnsFor(CurrentType());
    // Any other type gets no columns, so the list shows nothing for it.
    default: return {};
    }
}

PluginOBJDList::PluginOBJDList(const RecordPaneContext& context, QWidget* parent)
    : CPluginView(context, platform::IDW_OBJD_LIST_CTRL, kOBJD, kObjdPage, parent)
{
    setObjectName(QStringLiteral("PluginOBJDList"));
    List()->setObjectName(QStringLiteral("ObjdList"));
}

std::vector<RecordColumn> PluginOBJDList::InsertColumns() const
{
    // Always the kOBJD columns, whatever type the message named.
    return RecordListModel::ColumnsFor(kOBJD);
}

// ---- The partners ----

RecordPartnerPane::RecordPartnerPane(bool multiLine, unsigned applyMessage, QWidget* parent)
    : QWidget(parent), m_buttons(new FlowLayout), m_applyMessage(applyMessage), m_description(new QPlainTextEdit),
      m_apply(new QPushButton(QStringLiteral("Apply")))
{
    m_description->setReadOnly(true);
    m_description->setObjectName(QStringLiteral("Description"));
    m_apply->setObjectName(QStringLiteral("Apply"));
    QWidget* cell = nullptr;
    // Exactly one of the two edits is created and the other pointer stays null. The methods below
    // test m_cellLines to tell which one they have.
    if (multiLine) {
        m_cellLines = new QPlainTextEdit;
        cell = m_cellLines;
    } else {
        m_cellLine = NewTextLineEdit();
        cell = m_cellLine;
    }
    cell->setObjectName(QStringLiteral("CellText"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    m_buttons->addWidget(m_apply);
    layout->addLayout(m_buttons);
    // A multi-line box shares the spare height with the description 1 to 2; a single line takes
    // none of it.
    layout->addWidget(cell, multiLine ? 1 : 0);
    layout->addWidget(m_description, 2);
    // Starts closed to typing, since no cell has been sent yet.
    TakeTyping(false);
    connect(m_apply, &QPushButton::clicked, this, &RecordPartnerPane::Apply);
}

QWidget* RecordPartnerPane::CellEdit() const
{
    return m_cellLines ? static_cast<QWidget*>(m_cellLines) : m_cellLine;
}

// An untouched box gives back the very text the list sent, so showing a text and applying it
// unchanged cannot alter it. Only typed text is converted back from the widget.
std::string RecordPartnerPane::CellText() const
{
    if (m_cellLines) {
        if (!m_cellLines->document()->isModified())
            return m_shownText;
        return EditedNameLinesBytes(m_shownText, m_cellLines->toPlainText());
    }
    if (!m_cellLine->isModified())
        return m_shownText;
    return EditedNameBytes(m_shownText, m_cellLine->text());
}

std::string RecordPartnerPane::DescriptionText() const
{
    return m_description->toPlainText().toStdString();
}

bool RecordPartnerPane::HasPendingChange() const
{
    // All three are needed: a cell that takes typing, a partner to send to, and a text that
    // differs from the one shown.
    return m_showsCell && m_partnerId != 0 && CellText() != m_shownText;
}

// Sends the message and waits for the answer, unlike Apply, which posts it: the caller has to know
// whether the text was stored before the item is left.
bool RecordPartnerPane::SavePendingChange()
{
    // The partner tells why a text it refuses is not taken; the text stays to be mended.
    return CUtil::SendMessageText(CUtil::GetWnd(static_cast<std::uint32_t>(m_partnerId)), m_applyMessage, 0,
                                  CellText()) != 0;
}

void RecordPartnerPane::DropPendingChange()
{
    SetCellText(m_shownText);
}

void RecordPartnerPane::SetCellText(const std::string& text)
{
    // DropPendingChange passes m_shownText itself as the argument, so it must not be cleared
    // before this assignment.
    m_shownText = text;
    if (m_cellLines) {
        m_cellLines->setPlainText(NameLinesText(text));
        // The modified flag is what CellText goes by, so it has to be off after the box is filled
        // by code and on only after typing.
        m_cellLines->document()->setModified(false);
    } else {
        m_cellLine->setText(NameText(text));
        m_cellLine->setModified(false);
    }
}

void RecordPartnerPane::Clear()
{
    // Empties m_shownText along with the box, so the old cell's text cannot count as a pending
    // change.
    SetCellText({});
    TakeTyping(false);
    m_description->clear();
}

// Typing goes only where Apply can store it: with no cell, or a cell shown only, the box takes
// none, and so no change is left that a Yes could not write.
void RecordPartnerPane::TakeTyping(bool take)
{
    // Also read by HasPendingChange, so a box closed to typing never reports a change.
    m_showsCell = take;
    if (m_cellLines)
        m_cellLines->setReadOnly(!take);
    else
        m_cellLine->setReadOnly(!take);
    m_apply->setEnabled(take);
}

void RecordPartnerPane::SendToPartner(unsigned message, platform::WPARAM wParam)
{
    if (m_partnerId != 0)
        CUtil::SendMessageToWnd(CUtil::GetWnd(static_cast<std::uint32_t>(m_partnerId)), message, wParam);
}

// Posts the text without waiting for an answer; the list reports a refusal in the status line.
void RecordPartnerPane::Apply()
{
    if (m_partnerId != 0)
        CUtil::PostMessageText(CUtil::GetWnd(static_cast<std::uint32_t>(m_partnerId)), m_applyMessage, 0, CellText());
}

platform::LRESULT RecordPartnerPane::HandleMessage(platform::Message& message)
{
    using namespace platform;
    switch (message.Id()) {
    case UWM_SET_PARTNER: m_partnerId = static_cast<int>(message.LParam()); return 1;
    case UWM_EDIT_SET_CELL_TEXT: {
        // 1 marks a cell the list cannot store: its text is shown, but typing and Apply stay off.
        const bool shownOnly = message.WParam() == 1;
        SetCellText(CUtil::TakeMessageText(message));
        TakeTyping(!shownOnly);
        return 1;
    }
    case UWM_EDIT_SET_DESCRIPTION:
        m_description->setPlainText(NameLinesText(CUtil::TakeMessageText(message)));
        return 1;
    case UWM_EDIT_CLEAR: Clear(); return 1;
    // The combo and button messages are left to the subclass; without an override the answer is 0.
    default: return HandleOwnMessage(message);
    }
}

EditBoxView::EditBoxView(QWidget* parent)
    : RecordPartnerPane(true, platform::UWM_LIST_APPLY_TEXT, parent), m_combo(new QComboBox), m_add(new QPushButton(QStringLiteral("Add"))),
      m_delete(new QPushButton(QStringLiteral("Del"))), m_defaultOnly(new QPushButton(QStringLiteral("Default Only"))),
      m_clearComments(new QPushButton(QStringLiteral("Clr Comments")))
{
    setObjectName(QStringLiteral("EditBoxView"));
    m_combo->setObjectName(QStringLiteral("Language"));
    m_combo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    // The controls take places 1 to 5 in the order listed: Add, Del, Default Only, Clr Comments
    // and the combo. The casts give the braced list a single element type.
    int at = 1; // after "Apply"
    for (QWidget* control : {static_cast<QWidget*>(m_add), static_cast<QWidget*>(m_delete),
                             static_cast<QWidget*>(m_defaultOnly), static_cast<QWidget*>(m_clearComments),
                             static_cast<QWidget*>(m_combo)})
        ButtonRow()->insertWidget(at++, control);
    connect(m_add, &QPushButton::clicked, this, [this] { SendToPartner(platform::UWM_LIST_ADD_ROW); });
    connect(m_delete, &QPushButton::clicked, this, [this] { SendToPartner(platform::UWM_LIST_DELETE_ROWS); });
    connect(m_defaultOnly, &QPushButton::clicked, this, [this] { SendToPartner(platform::UWM_LIST_DEFAULT_ONLY); });
    connect(m_clearComments, &QPushButton::clicked, this,
            [this] { SendToPartner(platform::UWM_LIST_CLEAR_COMMENTS); });
    // Only the user's choice: the list fills and selects the entries itself without a message.
    connect(m_combo, &QComboBox::activated, this,
            [this](int index) { SendToPartner(platform::UWM_LIST_SET_LANGUAGE, static_cast<platform::WPARAM>(index)); });
}

QPushButton* EditBoxView::Button(int control) const
{
    switch (control) {
    case kAddButton: return m_add;
    case kDeleteButton: return m_delete;
    case kClearCommentsButton: return m_clearComments;
    case kDefaultOnlyButton: return m_defaultOnly;
    // The combo is not a button, so its id ends here too; HandleOwnMessage deals with it before
    // asking for a button.
    default: return nullptr;
    }
}

platform::LRESULT EditBoxView::HandleOwnMessage(platform::Message& message)
{
    using namespace platform;
    switch (message.Id()) {
    // The list keeps this pointer and from then on fills the combo directly, without messages.
    case UWM_GET_LANGUAGE_COMBO: return PackPointerResult(m_combo);
    case UWM_EDIT_RESET_COMBO: m_combo->clear(); return 1;
    case UWM_EDIT_ENABLE_CONTROL: {
        const ControlEnableParams params = UnpackControlEnable(message.WParam(), message.LParam());
        if (params.control == kLanguageCombo)
            m_combo->setEnabled(params.enable);
        else if (QPushButton* button = Button(params.control))
            button->setEnabled(params.enable);
        return 1;
    }
    default: return 0;
    }
}

// Uses the single-line box and handles no messages of its own, so the control and combo messages
// that every list sends its partner have no effect here.
PluginOBJDEdit::PluginOBJDEdit(QWidget* parent) : RecordPartnerPane(false, platform::UWM_LIST_APPLY_TEXT, parent)
{
    setObjectName(QStringLiteral("PluginOBJDEdit"));
}

EmptyFormPane::EmptyFormPane(const QString& name, QWidget* parent) : QWidget(parent)
{
    setObjectName(name);
}

} // namespace app
