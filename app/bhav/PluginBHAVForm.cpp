#include "app/bhav/PluginBHAVForm.h"

#include <QHeaderView>
#include <QPainter>
#include <QPolygon>
#include <QRegion>
#include <QScrollBar>

#include "app/widgets/BusyCursor.h"
#include "app/widgets/GridCellDelegate.h"
#include "core/util/CUtilFormat.h"
#include "core/writing/PackItemTemp.h"
#include "platform/Profile.h"
#include "platform/WindowIds.h"
#include "platform/WindowMessages.h"
#include "platform/WindowRegistry.h"
#include "resources/PackNodeBHAV.h"

namespace app {
namespace {

constexpr std::uint32_t kBHAV = 0x42484156;
constexpr int kBhavPage = 6;
constexpr int kColumnCount = 5;
constexpr int kInstructionRowHeight = 50;
constexpr int kDiamondRadius = 3;
// The pixels of outline on either side of a line drawn over a selected row.
constexpr int kOutlineWidth = 1;
// The pens' colours, ARGB.
constexpr QRgb kTrueColour = 0xFF004080;
constexpr QRgb kFalseColour = 0xFFFF0000;

bool LinesWanted()
{
    // Read at every paint, as the options may have changed it since the last.
    return platform::GetProfileInt(platform::kSettingsSection, "No Line Drawing", 0) == 0;
}

// A link's plain part: the default caps and joins of a one-pixel pen.
QPen PlainPen(QRgb colour)
{
    QPen pen(QColor::fromRgba(colour), 1.0);
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    return pen;
}

// A link's arrow: a square start; its diamond end is drawn as a polygon, as a pen has one cap.
QPen ArrowPen(QRgb colour)
{
    QPen pen(QColor::fromRgba(colour), 1.0);
    pen.setCapStyle(Qt::SquareCap);
    pen.setJoinStyle(Qt::RoundJoin);
    return pen;
}

QPolygon Diamond(const QPoint& at)
{
    return QPolygon({at + QPoint(0, -kDiamondRadius), at + QPoint(kDiamondRadius, 0), at + QPoint(0, kDiamondRadius),
                     at + QPoint(-kDiamondRadius, 0)});
}

void DrawDiamond(QPainter& painter, const QPoint& at, QRgb colour)
{
    painter.setBrush(QColor::fromRgba(colour));
    painter.drawPolygon(Diamond(at));
    painter.setBrush(Qt::NoBrush);
}

} // namespace

PluginBHAVForm::PluginBHAVForm(PackItemTemp& current, PackNodeBHAV& decoder, QWidget* parent)
    : PluginGridTemplate(current, platform::IDW_BHAV_GRID, kBHAV, kBhavPage, parent), m_decoder(decoder)
{
    setObjectName(QStringLiteral("PluginBHAVForm"));
    Grid()->setObjectName(QStringLiteral("BhavGrid"));
    Grid()->setItemDelegate(new GridCellDelegate(Grid()));
    Grid()->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    Grid()->SetTitleRowAsHeader(true);
    // Whole instructions are chosen, several at once for "Del".
    Grid()->setSelectionMode(QAbstractItemView::ExtendedSelection);
    Grid()->setSelectionBehavior(QAbstractItemView::SelectRows);
    // A scroll moves the painted pixels and paints only the strip it uncovers; the lines cut
    // at the view's edges and the arrows of rows coming into view need the whole view anew.
    for (QScrollBar* bar : {Grid()->verticalScrollBar(), Grid()->horizontalScrollBar()})
        connect(bar, &QScrollBar::valueChanged, Grid()->viewport(), qOverload<>(&QWidget::update));
    ResetGrid();
}

void PluginBHAVForm::InsertColumns()
{
    GridCells& cells = Cells();
    cells.SetRowCount(1);
    cells.SetColumnCount(kColumnCount);
    const int widths[kColumnCount] = {50, 430, 50, 50, 50};
    const char* titles[kColumnCount] = {"Node", "Text", "True", "False", ""};
    for (int column = 0; column < kColumnCount; ++column) {
        cells.SetColumnWidth(column, widths[column]);
        cells.SetCellText(0, column, titles[column], true, kFormatNumberCell);
    }
}

// The cells are written straight into the grid's cells: the template shows them all at once
// when the fill is done, where a redraw per cell would cost a tree of 65,535 rows dearly.
void PluginBHAVForm::FillRows()
{
    m_decoder.LoadNode(&Current());
    const int count = m_decoder.GetInstructionCount();
    const BusyCursor busy(count >= kBusyTreeSize);
    GridCells& cells = Cells();
    cells.SetRowFill(0, nullptr); // the rows of the tree shown before are not made for this one
    cells.SetRowCount(count + 1);
    for (int row = 1; row <= count; ++row)
        cells.SetRowHeight(row, kInstructionRowHeight);
    // An instruction's row is described when the view first reads it: the rows shown, not the
    // 65,535 a tree may hold, are described before the tree is shown. It is described for the
    // tree filled here, as it would have been at once, even where another item is current by
    // then (the grid stays as it was while an item of another type is shown). The decoder's
    // records stay this tree's until the next tree is shown, which fills the grid anew.
    const auto item = m_decoder.ItemDescribed();
    if (!item)
        return;
    cells.SetRowFill(1, [this, &cells, count, item = *item](int row) {
        const int i = row - 1;
        if (i >= count || i >= m_decoder.GetInstructionCount())
            return;
        // Called from the view's paint, where nothing may escape: a description that fails
        // leaves its cell empty rather than end the program.
        std::string text;
        try {
            text = m_decoder.DescribeInstruction(i, item);
        } catch (const std::exception&) {
            text.clear();
        }
        cells.SetCellText(row, 0, CUtil::FormatText("%X", i), true, kFormatNumberCell);
        cells.SetCellText(row, 1, text, true, kFormatTextCell);
        cells.SetCellText(row, 2, m_decoder.FormatTrueTarget(i), true, kFormatTextCell);
        cells.SetCellText(row, 3, m_decoder.FormatFalseTarget(i), true, kFormatTextCell);
        cells.SetCellText(row, kLinkColumn, std::string(), true, kFormatTextCell);
    });
}

bool PluginBHAVForm::IsCellSelected(int row, int column) const
{
    const QModelIndex cell = Grid()->Model().index(row, column);
    return cell.isValid() && Grid()->selectionModel()->isSelected(cell);
}

// The grid changes nothing itself: an edit or a partner's text is taken and let go.
bool PluginBHAVForm::OnCellEdited(int /*row*/, int /*column*/)
{
    return true;
}

bool PluginBHAVForm::ApplyPartnerText(const std::string& /*text*/)
{
    return true;
}

// The instruction of the remembered row, or -2 when no data cell is selected, which names no
// instruction; the index travels signed, so that -2 never turns into an instruction of a tree
// of 65,535.
void PluginBHAVForm::OnSelectionChanged()
{
    const auto index = platform::PackIndex(GetSelectedRow() - 1);
    CUtil::SendMessageToWnd(CUtil::GetWnd(platform::IDW_ITEM_EDIT), platform::UWM_BHAV_SELECT_NODE, 0, index.lParam);
}

// After the editor wrote the instruction into the shared decoder: the row shows it as the
// decoder now holds it, and becomes the selected row.
bool PluginBHAVForm::OnRefreshTargets(int index)
{
    if (!IsValidRecord(index))
        return false;
    const int row = index + 1;
    SetCellText(row, 1, m_decoder.DescribeInstruction(index), true, kFormatTextCell);
    SetCellText(row, 2, m_decoder.FormatTrueTarget(index), true, kFormatTextCell);
    SetCellText(row, 3, m_decoder.FormatFalseTarget(index), true, kFormatTextCell);
    Grid()->Model().RedrawRow(row);
    SelectRecordRow(index);
    return true;
}

// The same tree shown again (its labels saved, an instruction list command) keeps the
// instruction the editor is on selected: the editor's next write goes to the row the grid
// shows. Another tree starts with none, as the editor does.
platform::LRESULT PluginBHAVForm::OnShowTree(platform::Message& message)
{
    const int kept = GetSelectedRecord();
    const int row = ShownRow();
    const std::string path = ShownPath();
    const platform::LRESULT result = PluginGridTemplate::HandleMessage(message);
    if (kept >= 0 && row >= 0 && ShownRow() == row && ShownPath() == path && GetSelectedRecord() < 0)
        SelectRecordRow(kept);
    return result;
}

platform::LRESULT PluginBHAVForm::HandleMessage(platform::Message& message)
{
    using namespace platform;
    switch (message.Id()) {
    case UWM_SHOW_ITEM: return OnShowTree(message);
    case UWM_BHAV_REFRESH_TARGETS: return OnRefreshTargets(UnpackIndex(message.LParam())) ? 1 : 0;
    case UWM_BHAV_REDRAW_LINKS:
        // The lines are drawn by the paint that follows, which reads the setting anew.
        Grid()->viewport()->update();
        return 1;
    default: return PluginGridTemplate::HandleMessage(message);
    }
}

// The lines go over the freshly painted grid after every paint; they are never kept.
void PluginBHAVForm::OnGridPaint(int code)
{
    if (code == kGridPostPaint)
        DrawOverlay();
}

std::optional<LinkView> PluginBHAVForm::ViewOfLinkColumn() const
{
    const GridView& grid = *Grid();
    const QRect area = grid.viewport()->rect();
    if (Cells().ColumnCount() <= kLinkColumn || grid.isColumnHidden(kLinkColumn) ||
        !BhavLinkGeometry::ColumnInView(grid.columnViewportPosition(kLinkColumn), grid.columnWidth(kLinkColumn),
                                        area.width()))
        return std::nullopt;
    LinkView view;
    view.x0 = grid.columnViewportPosition(kLinkColumn) + BhavLinkGeometry::kColumnInset;
    // The title row is the header just above the viewport: its last pixel is the viewport's
    // row -1. The client area's bottom is one past its last pixel.
    const int titleBottom =
        grid.IsTitleRowHeader() ? -1 : grid.rowViewportPosition(0) + grid.rowHeight(0) - 1;
    view.yTop = titleBottom + 2;
    view.yBot = area.height() - 2;
    int first = grid.rowAt(0);
    int last = grid.rowAt(area.height() - 1);
    if (first < 0)
        return view;
    if (last < 0)
        last = Cells().RowCount() - 1;
    first = std::max(first, 1);
    view.firstVisible = first - 1;
    for (int row = first; row <= last; ++row) {
        const int top = grid.rowViewportPosition(row);
        view.cells.emplace_back(top, top + grid.rowHeight(row) - 1);
    }
    return view;
}

std::vector<LinkSegment> PluginBHAVForm::LinksInView() const
{
    if (!LinesWanted())
        return {};
    const auto view = ViewOfLinkColumn();
    if (!view)
        return {};
    return BhavLinkGeometry(*view).TreeLinks(m_decoder.GetInstructionCount(), [this](int i) {
        LinkTargets targets;
        std::uint16_t target = 0;
        if (m_decoder.QueryTrueTarget(i, target))
            targets.trueTarget = target;
        if (m_decoder.QueryFalseTarget(i, target))
            targets.falseTarget = target;
        return targets;
    });
}

void PluginBHAVForm::DrawOverlay()
{
    const std::vector<LinkSegment> links = LinksInView();
    if (links.empty())
        return;
    // Every paint of a long tree would otherwise draw each of its crossing lines again.
    const std::vector<LinkSegment> drawn = BhavLinkGeometry::LastDrawings(links);
    QPainter painter(Grid()->viewport());
    DrawLinks(painter, drawn);
    // The dark true lines all but vanish on a selected row's highlight: there every line is
    // drawn again over an outline in the colour of selected text. Elsewhere the lines stay as
    // they are.
    const QRegion selected = SelectedLinkCells();
    if (selected.isEmpty())
        return;
    painter.setClipRegion(selected);
    const QColor outline = Grid()->palette().color(QPalette::Active, QPalette::HighlightedText);
    QPen wide(outline, 1.0 + 2 * kOutlineWidth);
    wide.setCapStyle(Qt::SquareCap);
    wide.setJoinStyle(Qt::MiterJoin);
    painter.setPen(wide);
    // A translucent outline darkens at each drawing: there every segment is drawn as often as
    // the geometry gives it.
    for (const LinkSegment& link : outline.alpha() == 255 ? drawn : links) {
        painter.drawLine(link.x1, link.y1, link.x2, link.y2);
        if (link.arrow) {
            painter.setBrush(outline);
            painter.drawPolygon(Diamond(QPoint(link.x2, link.y2)));
            painter.setBrush(Qt::NoBrush);
        }
    }
    DrawLinks(painter, drawn);
}

void PluginBHAVForm::DrawLinks(QPainter& painter, const std::vector<LinkSegment>& links)
{
    for (const LinkSegment& link : links) {
        const QRgb colour = link.isTrue ? kTrueColour : kFalseColour;
        painter.setPen(link.arrow ? ArrowPen(colour) : PlainPen(colour));
        painter.drawLine(link.x1, link.y1, link.x2, link.y2);
        if (link.arrow)
            DrawDiamond(painter, QPoint(link.x2, link.y2), colour);
    }
}

QRegion PluginBHAVForm::SelectedLinkCells() const
{
    const GridView& grid = *Grid();
    QRegion selected;
    const int first = std::max(grid.rowAt(0), 1);
    int last = grid.rowAt(grid.viewport()->height() - 1);
    if (grid.rowAt(0) < 0)
        return selected;
    if (last < 0)
        last = Cells().RowCount() - 1;
    for (int row = first; row <= last; ++row)
        if (const QModelIndex cell = grid.model()->index(row, kLinkColumn); grid.selectionModel()->isSelected(cell))
            selected += grid.visualRect(cell);
    return selected;
}

} // namespace app
