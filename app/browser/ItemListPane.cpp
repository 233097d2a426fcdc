#include "app/browser/ItemListPane.h"

#include <QContextMenuEvent>
#include <QFont>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMenu>

#include <algorithm>
#include <set>

#include "app/layout/ImageLists.h"
#include "app/widgets/NameText.h"
#include "app/widgets/TextLineEdit.h"
#include "core/util/CUtilFormat.h"
#include "core/util/CUtilName.h"
#include "core/package/ListItemData.h"
#include "core/writing/PackFile.h"
#include "core/writing/PackItemTemp.h"
#include "platform/WindowIds.h"
#include "platform/WindowMessages.h"
#include "platform/WindowRegistry.h"
#include "platform/gui/QtWindowTarget.h"

namespace app {
namespace {

constexpr int kColumnTitles[ItemListModel::kColumnCount] = {471, 480, 467, 469, 475, 478, 464};
constexpr int kColumnWidths[ItemListModel::kColumnCount] = {300, 90, 90, 90, 90, 90, 90};

// The panes that own the fields an edit in place changes: (column, pane, field).
struct EditTarget {
    int column;
    std::uint16_t pane;
    platform::WPARAM field;
};
constexpr EditTarget kEditTargets[] = {
    {0, platform::IDW_ITEM_VIEW_TITLE, 0}, // the name
    {2, platform::IDW_RESOURCE_EDIT, 0},   // the group
    {3, platform::IDW_RESOURCE_EDIT, 1},   // the instance
};

} // namespace

ItemListModel::ItemListModel(PackFile& package, const PackItemTemp& current, QObject* parent)
    : QAbstractTableModel(parent), m_package(package), m_current(current)
{
    // The list reads the rows whenever it paints: from now on they change on this thread only.
    m_package.ShowRowsOnThisThread();
}

void ItemListModel::SetItemCount(int count)
{
    beginResetModel();
    m_count = std::max(count, 0);
    // The rows are numbered afresh: no tick stays on a row that is now another item.
    m_checked.assign(static_cast<std::size_t>(m_count), false);
    endResetModel();
}

void ItemListModel::GrowTo(int count)
{
    if (count <= m_count)
        return;
    beginInsertRows({}, m_count, count - 1);
    m_count = count;
    m_checked.resize(static_cast<std::size_t>(m_count), false);
    endInsertRows();
}

CListItemData ItemListModel::Cell(int row, int column) const
{
    CListItemData cell;
    cell.item = row;
    cell.subItem = column;
    if (row >= 0 && row < m_count && column >= 0 && column < kColumnCount)
        m_package.GetListItemData(cell);
    return cell;
}

std::string ItemListModel::CellText(int row, int column) const
{
    const CListItemData cell = Cell(row, column);
    return cell.filled ? cell.text : std::string();
}

int ItemListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_count;
}

int ItemListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : kColumnCount;
}

QVariant ItemListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    const CListItemData cell = Cell(index.row(), index.column());
    if (!cell.filled)
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole: return NameText(cell.text);
    case Qt::ForegroundRole:
        if (cell.color != 0) // a Windows colour: 0x00BBGGRR
            return QColor(static_cast<int>(cell.color & 0xFF), static_cast<int>((cell.color >> 8) & 0xFF),
                          static_cast<int>((cell.color >> 16) & 0xFF));
        return {};
    case Qt::DecorationRole:
        if (index.column() == 0) {
            static const QIcon row = ItemRowIcon();
            return row;
        }
        return {};
    case Qt::CheckStateRole:
        if (index.column() == 0)
            return m_checked[static_cast<std::size_t>(index.row())] ? Qt::Checked : Qt::Unchecked;
        return {};
    case Qt::FontRole:
        if (cell.dirty || cell.trashed) {
            QFont font;
            font.setItalic(cell.dirty);
            font.setStrikeOut(cell.trashed);
            return font;
        }
        return {};
    default: return {};
    }
}

QVariant ItemListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= kColumnCount)
        return QAbstractTableModel::headerData(section, orientation, role);
    return QString::fromStdString(CUtil::LoadString(kColumnTitles[section]));
}

Qt::ItemFlags ItemListModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    if (index.isValid() && index.column() == 0)
        flags |= Qt::ItemIsUserCheckable;
    bool editable = std::any_of(std::begin(kEditTargets), std::end(kEditTargets),
                                [&](const EditTarget& target) { return target.column == index.column(); });
    // A name is typed only into a row whose type stores one.
    if (editable && index.column() == 0) {
        const PackItem* item = index.row() < m_count ? m_package.GetItemAt(index.row()) : nullptr;
        editable = item && CUtil::HasResourceFileName(item->GetType());
    }
    return editable ? flags | Qt::ItemIsEditable : flags;
}

bool ItemListModel::IsChecked(int row) const
{
    return row >= 0 && row < m_count && m_checked[static_cast<std::size_t>(row)];
}

bool ItemListModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role == Qt::CheckStateRole && index.isValid() && index.column() == 0 && index.row() < m_count) {
        m_checked[static_cast<std::size_t>(index.row())] = value.toInt() == Qt::Checked;
        emit dataChanged(index, index, {Qt::CheckStateRole});
        return true;
    }
    if (role != Qt::EditRole || !index.isValid())
        return false;
    // The panes write an edit into the current item: an edit of another row would land there.
    if (m_current.GetRow() != index.row() || !m_current.HasData())
        return false;
    const QString edited = value.toString();
    const std::string shown = CellText(index.row(), index.column());
    // An edit that ends on the text the cell shows (a click on the selected row starts one)
    // changes nothing, whatever bytes that text stands for, so the item is not marked changed.
    if (edited.isEmpty() || edited == NameText(shown))
        return false;
    // What the edit left keeps its bytes: a name of Latin-1 bytes keeps them around a word typed.
    const std::string text = EditedNameBytes(shown, edited);
    // Sent, not posted: an edit ended by a click that lets the item go (a folder of the tree)
    // is in the item before the item is asked about.
    for (const EditTarget& target : kEditTargets)
        if (target.column == index.column())
            CUtil::SendMessageText(CUtil::GetWnd(target.pane), platform::UWM_SET_FIELD_TEXT, target.field, text);
    return false; // the list keeps no text: the pane's change redraws the row
}

ItemListPane::ItemListPane(PackFile& package, const PackItemTemp& current, QWidget* parent)
    : QTableView(parent), m_package(package), m_current(current), m_model(package, current)
{
    setObjectName(QStringLiteral("ListView"));
    setModel(&m_model);
    setItemDelegate(new TextCellDelegate(this));
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
    setShowGrid(false);
    setWordWrap(false);
    verticalHeader()->hide();
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    horizontalHeader()->setSectionsMovable(true);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setSectionsClickable(true);
    for (int column = 0; column < ItemListModel::kColumnCount; ++column)
        setColumnWidth(column, kColumnWidths[column]);
    setIconSize(QSize(kImageListWidth, kImageListHeight));
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int logical) { SortByColumn(logical); });
    // One message per change of the selection that selects a row, however many it takes in; a
    // change that only deselects (a Ctrl-click on a selected row) chooses nothing, unless it
    // takes out the current item's row: the choice then leaves that item.
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this](const QItemSelection& selected, const QItemSelection& deselected) {
                const bool leavesCurrent = m_current.GetRow() >= 0 && deselected.contains(m_model.index(m_current.GetRow(), 0));
                if (!selected.isEmpty() || leavesCurrent)
                    CUtil::PostMessageToWnd(CUtil::GetWnd(platform::IDW_MAIN_FRAME), platform::UWM_ITEM_SELECTED);
            });
    m_ownTarget = std::make_shared<platform::QtWindowTarget>(
        this, [this](platform::Message& message) { return HandleMessage(message); });
    m_registered = std::make_shared<ListWindowTarget>(m_ownTarget, *this);
    CUtil::RegisterWnd(platform::IDW_ITEM_LIST_CTRL, m_registered);
}

ItemListPane::~ItemListPane() = default;

void ItemListPane::RegisterAsPrintingList()
{
    CUtil::RegisterWnd(platform::IDW_PRINTING_LIST, m_registered);
}

void ItemListPane::contextMenuEvent(QContextMenuEvent* event)
{
    RegisterAsPrintingList();
    if (m_contextMenu)
        m_contextMenu->popup(event->globalPos());
    event->accept();
}

void ItemListPane::keyboardSearch(const QString& search)
{
    const QModelIndex current = currentIndex();
    if (current.isValid() && current.column() != 0)
        selectionModel()->setCurrentIndex(m_model.index(current.row(), 0), QItemSelectionModel::NoUpdate);
    QTableView::keyboardSearch(search);
}

std::optional<int> ItemListPane::FirstSelectedRow() const
{
    const auto rows = SelectedRows();
    return rows.empty() ? std::nullopt : std::optional<int>(rows.front());
}

std::vector<int> ItemListPane::SelectedRows() const
{
    std::set<int> rows;
    for (const QModelIndex& index : selectionModel()->selectedRows())
        rows.insert(index.row());
    return std::vector<int>(rows.begin(), rows.end());
}

std::string ItemListPane::CellText(int row, int column) const
{
    return m_model.CellText(row, column);
}

void ItemListPane::RedrawRow(int row)
{
    // A row the package added after the list was filled: the list grows to show it.
    if (row >= m_model.ItemCount() && row < m_package.GetRowCount())
        m_model.GrowTo(m_package.GetRowCount());
    if (row >= 0 && row < m_model.ItemCount())
        emit m_model.dataChanged(m_model.index(row, 0), m_model.index(row, ItemListModel::kColumnCount - 1));
}

void ItemListPane::SetItemCount(int count)
{
    m_model.SetItemCount(count);
}

void ItemListPane::SelectOnlyRow(int row)
{
    if (row < 0 || row >= m_model.ItemCount())
        return;
    const QModelIndex index = m_model.index(row, 0);
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

int ItemListPane::ListId() const
{
    return platform::IDW_ITEM_LIST_CTRL;
}

void ItemListPane::SortByColumn(int column)
{
    // The row number ("Array Number") is no sort key.
    if (column < 0 || column > 5)
        return;
    // The rows are renumbered: not while a walk fills them.
    auto permit = m_package.Guard().TryChangeOrTell();
    if (!permit)
        return;
    m_package.SortItems(column);
    SetItemCount(m_package.GetRowCount());
}

platform::LRESULT ItemListPane::HandleMessage(platform::Message& message)
{
    using namespace platform;
    switch (message.Id()) {
    case UWM_SHOW_ITEM: SetItemCount(m_package.GetRowCount()); return 1;
    case UWM_LIST_GET_ITEM_DATA:
        if (auto* cell = reinterpret_cast<CListItemData*>(message.LParam()))
            m_package.GetListItemData(*cell);
        return 1;
    case UWM_LIST_REDRAW_ROW: RedrawRow(UnpackIndex(message.LParam())); return 1;
    case UWM_LIST_REDRAW_SELECTED:
        if (const auto row = FirstSelectedRow())
            RedrawRow(*row);
        return 1;
    case UWM_CLEAR_VIEW: SetItemCount(0); return 1;
    default: return 0;
    }
}

} // namespace app
