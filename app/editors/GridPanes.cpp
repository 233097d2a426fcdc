#include "app/editors/GridPanes.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/editors/RecordListModel.h"
#include "app/widgets/ReportList.h"
#include "app/widgets/WidgetHelpers.h"
#include "core/CUtilFormat.h"
#include "core/PackItemTemp.h"
#include "platform/SharedValue.h"
#include "platform/WindowIds.h"
#include "platform/WindowMessages.h"
#include "platform/WindowRegistry.h"
#include "platform/gui/QtWindowTarget.h"
#include "res/StringIds.h"
#include "resources/PackMap.h"
#include "resources/PackNodeOBJf.h"

namespace app {
namespace {

constexpr int kTitleRowHeight = 30;
constexpr int kEntryRowHeight = 40;
constexpr int kObjfPage = 8;
constexpr std::uint32_t kOBJf = 0x4F424A66;
constexpr int kGuardianColumn = 2;
constexpr int kActionColumn = 3;
constexpr unsigned kNumberFormat = kFormatCentre | kFormatVCentre | kFormatSingleLine | kFormatNoPrefix; // 0x825
constexpr unsigned kTextFormat = kFormatWordBreak | kFormatNoPrefix | kFormatEndEllipsis;                // 0x8810

Qt::Alignment AlignmentOf(unsigned format)
{
    Qt::Alignment alignment = (format & kFormatCentre) ? Qt::AlignHCenter : Qt::AlignLeft;
    return alignment | ((format & kFormatVCentre) ? Qt::AlignVCenter : Qt::AlignTop);
}

platform::SharedValue<OpcodeChooser>& Chooser()
{
    static platform::SharedValue<OpcodeChooser> chooser;
    return chooser;
}

} // namespace

// ---- The grid ----

GridModel::GridModel(GridCells& cells, QObject* parent) : QAbstractTableModel(parent), m_cells(cells) {}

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

void GridModel::RedrawRow(int row)
{
    if (m_cells.IsCell(row, 0))
        emit dataChanged(index(row, 0), index(row, m_cells.ColumnCount() - 1));
}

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
    case Qt::EditRole: return QString::fromStdString(m_cells.GetItemText(row, column));
    case Qt::TextAlignmentRole: return QVariant::fromValue(AlignmentOf(m_cells.GetItemFormat(row, column)));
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
    m_cells.SetItemText(index.row(), index.column(), value.toString().toStdString());
    RedrawCell(index.row(), index.column());
    emit EditEnded(index.row(), index.column());
    return true;
}

GridView::GridView(GridCells& cells, QWidget* parent) : QTableView(parent), m_cells(cells), m_model(cells)
{
    setModel(&m_model);
    horizontalHeader()->hide();
    verticalHeader()->hide();
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::SelectedClicked | QAbstractItemView::AnyKeyPressed);
    setWordWrap(true);
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current, const QModelIndex&) {
                if (!m_quiet && current.isValid())
                    emit CellChosen(current.row(), current.column());
            });
}

void GridView::Rebuild()
{
    m_model.Reset();
    for (int column = 0; column < m_cells.ColumnCount(); ++column)
        if (const int width = m_cells.ColumnWidth(column); width > 0)
            setColumnWidth(column, width);
    for (int row = 0; row < m_cells.RowCount(); ++row)
        if (const int height = m_cells.RowHeight(row); height > 0)
            setRowHeight(row, height);
}

void GridView::EnsureVisible(int row, int column)
{
    const QModelIndex cell = m_model.index(row, column);
    if (!cell.isValid())
        return;
    m_quiet = true;
    selectionModel()->setCurrentIndex(cell, QItemSelectionModel::ClearAndSelect);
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
    : QWidget(parent), m_current(current), m_selection(m_cells), m_grid(new GridView(m_cells)), m_gridId(gridId),
      m_type(type), m_page(page)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_grid);
    m_grid->SetPaintNotice([this](int code) { OnGridPaint(code); });
    connect(&m_grid->Model(), &GridModel::EditEnded, this, &PluginGridTemplate::OnEditEnded);
    connect(m_grid, &GridView::CellChosen, this, &PluginGridTemplate::OnCellChosen);
    m_gridTarget = std::make_shared<platform::QtWindowTarget>(m_grid,
                                                              [](platform::Message&) { return platform::LRESULT{0}; });
    CUtil::RegisterWnd(static_cast<std::uint32_t>(gridId), m_gridTarget);
}

PluginGridTemplate::~PluginGridTemplate() = default;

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
    if (m_cells.RowCount() != rows)
        m_grid->Rebuild();
    else
        m_grid->Model().RedrawCell(row, column);
}

void PluginGridTemplate::PostToPartner(unsigned message)
{
    if (m_partnerId != 0)
        CUtil::PostMessageToWnd(CUtil::GetWnd(static_cast<std::uint32_t>(m_partnerId)), message);
}

void PluginGridTemplate::OnShowItem(std::uint32_t type)
{
    // Another type, or an item without data, leaves the grid as it was.
    if (type != m_type || !m_current.HasData())
        return;
    m_selection.Forget();
    ResetGrid();
    const auto page = platform::PackIndex(m_page);
    CUtil::PostMessageToWnd(CUtil::GetWnd(platform::IDW_PLUGIN_TABS), platform::UWM_TAB_SELECT, page.wParam,
                            page.lParam);
    PostToPartner(platform::UWM_EDIT_CLEAR);
    FillRows();
    m_grid->Rebuild();
}

void PluginGridTemplate::OnEditEnded(int row, int column)
{
    PostCellPosition(row, column);
    if (m_selection.Choose(row, column)) {
        OnCellEdited(row, column);
        return;
    }
    PostToPartner(platform::UWM_EDIT_CLEAR);
}

void PluginGridTemplate::OnCellChosen(int row, int column)
{
    PostCellPosition(row, column);
    if (m_selection.Choose(row, column))
        ShowCellInPartner();
    else
        PostToPartner(platform::UWM_EDIT_CLEAR);
    OnSelectionChanged();
}

void PluginGridTemplate::ShowCellInPartner()
{
    int row = -1;
    int column = -1;
    if (m_partnerId == 0 || !m_selection.GetSelectedCell(row, column) || !m_selection.IsDataCell(row, column))
        return;
    const auto partner = CUtil::GetWnd(static_cast<std::uint32_t>(m_partnerId));
    if (!partner)
        return;
    CUtil::PostMessageText(partner, platform::UWM_EDIT_SET_DESCRIPTION, 0, m_selection.RowSummary());
    CUtil::PostMessageText(partner, platform::UWM_EDIT_SET_CELL_TEXT, 0, m_selection.SelectedText());
}

bool PluginGridTemplate::SelectCell(int row, int column)
{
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
    return IsValidRecord(index) && SelectCell(index + 1, 1);
}

platform::LRESULT PluginGridTemplate::HandleMessage(platform::Message& message)
{
    using namespace platform;
    switch (message.Id()) {
    case UWM_SHOW_ITEM: OnShowItem(UnpackShowItem(message.WParam(), message.LParam()).type); return 1;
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

// ---- The OBJf function table ----

PluginOBJfList::PluginOBJfList(PackItemTemp& current, PackNodeOBJf& decoder, QWidget* parent)
    : PluginGridTemplate(current, platform::IDW_OBJF_GRID, kOBJf, kObjfPage, parent), m_decoder(decoder)
{
    setObjectName(QStringLiteral("PluginOBJfList"));
    Grid()->setObjectName(QStringLiteral("ObjfGrid"));
    ResetGrid();
}

void PluginOBJfList::InsertColumns()
{
    GridCells& cells = Cells();
    cells.SetRowCount(1);
    cells.SetColumnCount(5);
    const int widths[] = {50, 150, 300, 300, 300};
    const char* titles[] = {"Node", "Function Code", "Guardian", "Action", "Comment"};
    for (int column = 0; column < 5; ++column) {
        cells.SetColumnWidth(column, widths[column]);
        cells.SetItem(0, column, titles[column], kNumberFormat);
    }
    cells.SetEditable(true);
}

bool PluginOBJfList::FillRow(int entry)
{
    std::string function;
    std::string guardian;
    std::string action;
    std::string comment;
    const PackItemTemp& item = Current();
    if (!m_decoder.DescribeEntry(entry, item.GetSemiGlobalGroup(), item.GetGroup(), item.GetFileName(), function,
                                 guardian, action, comment))
        return false;
    const int row = entry + 1;
    SetCellText(row, 0, CUtil::FormatText("%X", entry), true, kNumberFormat);
    SetCellText(row, 1, function, true, kTextFormat);
    SetCellText(row, kGuardianColumn, guardian, false, kTextFormat);
    SetCellText(row, kActionColumn, action, false, kTextFormat);
    SetCellText(row, 4, comment, true, kTextFormat);
    return true;
}

void PluginOBJfList::FillRows()
{
    m_decoder.LoadNode(&Current());
    if (!m_decoder.HasContent()) {
        m_claim.Show({});
        return;
    }
    // The rows are the entries the bytes hold: the header's count may claim far more.
    const auto count = static_cast<int>(m_decoder.GetHeldEntryCount());
    Cells().SetRowCount(count + 1);
    for (int entry = 0; entry < count; ++entry) {
        Cells().SetRowHeight(entry + 1, kEntryRowHeight);
        FillRow(entry);
    }
    m_claim.Show(CountClaimText(m_decoder.GetEntryCount(), static_cast<std::uint64_t>(m_decoder.GetRecordCount(0))));
}

// A Guardian or Action cell of an entry the table holds.
bool PluginOBJfList::IsEntryCell(int row, int column) const
{
    return m_decoder.HasContent() && m_decoder.GetItem() == &Current() &&
           (column == kGuardianColumn || column == kActionColumn) && row >= 1 &&
           row <= static_cast<int>(m_decoder.GetEntryCount()) && m_decoder.IsValidRecord(0, row - 1);
}

// The entry of the row from its Guardian and Action cells. A cell that is no tree id is
// refused and the row shows the entry as it is.
bool PluginOBJfList::WriteEntry(int row)
{
    const auto guardian = ReadHexCell(Cells().GetItemText(row, kGuardianColumn), 0xFFFF);
    const auto action = ReadHexCell(Cells().GetItemText(row, kActionColumn), 0xFFFF);
    if (!guardian || !action) {
        CUtil::PostStatusText("Please enter a tree id: a hexadecimal number of at most 0xFFFF.");
        FillRow(row - 1);
        return false;
    }
    const bool wasDirty = Current().IsDirty();
    if (!m_decoder.SetEntry(row - 1, static_cast<std::uint16_t>(*guardian), static_cast<std::uint16_t>(*action)))
        return false;
    const bool stored = StoreIntoItem(m_decoder, Current(), wasDirty);
    if (!stored)
        CUtil::PostStatusText("The change was not stored: the item is in the trash can.");
    // The row shows the entry as the item now holds it, with its trees' names.
    FillRow(row - 1);
    ShowCellInPartner();
    return stored;
}

bool PluginOBJfList::OnCellEdited(int row, int column)
{
    if (!IsEntryCell(GetSelectedRow(), GetSelectedColumn()) || row != GetSelectedRow() || column != GetSelectedColumn())
        return false;
    return WriteEntry(row);
}

bool PluginOBJfList::ApplyPartnerText(const std::string& text)
{
    const int row = GetSelectedRow();
    const int column = GetSelectedColumn();
    if (!IsEntryCell(row, column))
        return false;
    const auto tree = ReadHexCell(text, 0xFFFF);
    if (!tree) {
        CUtil::PostStatusText("Please enter a tree id: a hexadecimal number of at most 0xFFFF.");
        return false;
    }
    const PackItemTemp& item = Current();
    const auto id = static_cast<std::uint16_t>(*tree);
    const std::string name = PackMap::GetBhavName(id, item.GetSemiGlobalGroup(), item.GetGroup(), item.GetFileName());
    SetCellText(row, column, CUtil::FormatText("0x%04X ", id) + name, false, kTextFormat);
    return WriteEntry(row);
}

// ---- The OBJf editor ----

void SetOpcodeChooser(OpcodeChooser chooser)
{
    Chooser().Set(std::move(chooser));
}

PluginOBJfEdit::PluginOBJfEdit(const PackItemTemp& current, QWidget* parent)
    : RecordPartnerPane(false, platform::UWM_GRID_APPLY_TEXT, parent), m_current(current),
      m_pick(new QPushButton(QStringLiteral("BHAV...")))
{
    setObjectName(QStringLiteral("PluginOBJfEdit"));
    m_pick->setObjectName(QStringLiteral("PickBhav"));
    ButtonRow()->insertWidget(1, m_pick);
    connect(m_pick, &QPushButton::clicked, this, &PluginOBJfEdit::PickBhav);
}

void PluginOBJfEdit::PickBhav()
{
    const OpcodeChooser chooser = Chooser().Get();
    if (!chooser) {
        CUtil::ShowNotAvailable("The opcode chooser");
        return;
    }
    OpcodeRequest request;
    request.caption = CUtil::LoadString(IDS_WIZARD_OPCODE);
    request.treeId = m_treeId;
    if (m_current.HasData()) {
        request.hasItem = true;
        request.group = m_current.GetGroup();
        request.packagePath = m_current.GetFileName();
        request.semiGlobalGroup = m_current.GetSemiGlobalGroup();
    }
    const OpcodeChoice choice = chooser(request);
    // OK without a tree picked is no choice: nothing is written.
    if (!choice.accepted || !choice.picked)
        return;
    m_treeId = choice.treeId;
    SetCellText(CUtil::FormatText("0x%04X ", choice.treeId) + choice.name);
    Apply();
}

} // namespace app
