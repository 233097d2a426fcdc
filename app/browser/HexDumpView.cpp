/*
 * Paints a block of bytes as rows of hex and turns mouse, key and tooltip events into byte
 * offsets. Positions come from a HexLayout built afresh from the font and the byte count, so
 * painting and hit testing agree. Mouse and keys both end in MoveCaret, which changes the
 * selection, scrolls, repaints and then notifies the host. The vertical scroll bar counts rows and
 * the horizontal one pixels, so a point gets the horizontal value added while the vertical one is
 * passed as the first row.
 */
#include "app/browser/HexDumpView.h"

#include <QFontDatabase>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QToolTip>

#include <algorithm>

#include "app/layout/PaneView.h"
#include "core/util/CUtilFormat.h"
#include "platform/Message.h"
#include "platform/WindowMessages.h"

namespace app {
namespace {

// Red sits in the lowest byte, so 0xC07000 becomes red 0, green 0x70, blue 0xC0.
QColor Windows(std::uint32_t colorref)
{
    // 0x00BBGGRR
    return QColor(static_cast<int>(colorref & 0xFF), static_cast<int>((colorref >> 8) & 0xFF),
                  static_cast<int>((colorref >> 16) & 0xFF));
}

} // namespace

HexDumpView::HexDumpView(QWidget* parent) : QAbstractScrollArea(parent)
{
    setObjectName(QStringLiteral("HexDumpView"));
    setFocusPolicy(Qt::StrongFocus);
    // The layout multiplies the width of '0' by a character position, so a font of unequal widths
    // would drift out of its columns.
    setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    viewport()->setMouseTracking(true);
    m_colours = {Windows(0x800000), Windows(0xF4F4F4), Windows(0x000000), Windows(0xFFFFFF),
                 Windows(0xC07000), Windows(0xC0C0C0), Windows(0x808080), Windows(0xFFFFFF)};
}

void HexDumpView::SetData(const std::uint8_t* bytes, std::size_t size)
{
    // A null pointer gives an empty view whatever the size. The source must not lie inside
    // m_bytes, which assign overwrites.
    m_bytes.assign(bytes, bytes + (bytes ? size : 0));
    // Old offsets could lie past the new bytes. The host gets no notice of this clearing.
    m_selection.Clear();
    verticalScrollBar()->setValue(0);
    UpdateScrollRange();
    viewport()->update();
}

void HexDumpView::SetColour(int slot, QColor colour)
{
    if (slot >= 0 && slot < kColourCount) {
        m_colours[static_cast<std::size_t>(slot)] = colour;
        viewport()->update();
    }
}

QColor HexDumpView::Colour(int slot) const
{
    return slot >= 0 && slot < kColourCount ? m_colours[static_cast<std::size_t>(slot)] : QColor();
}

HexLayout HexDumpView::Layout() const
{
    const QFontMetrics metrics(font());
    return HexLayout(HexMetrics{metrics.horizontalAdvance(QLatin1Char('0')), metrics.height(), 4}, m_bytes.size());
}

int HexDumpView::FirstRow() const
{
    return verticalScrollBar()->value();
}

// Both ends are checked before anything changes, so a refused call leaves the old selection. The
// caret lands on last, even when it is the smaller offset, and the view scrolls there.
bool HexDumpView::Select(std::size_t first, std::size_t last)
{
    if (first >= m_bytes.size() || last >= m_bytes.size())
        return false;
    m_selection.Start(first);
    m_selection.ExtendTo(last);
    EnsureVisible(last);
    viewport()->update();
    Notify();
    return true;
}

// Depends on the byte count and the viewport's size, so it runs after either changes. With 1000
// bytes there are 63 rows; if 10 fit, the top row may go from 0 to 53.
void HexDumpView::UpdateScrollRange()
{
    const HexLayout layout = Layout();
    verticalScrollBar()->setRange(0, layout.LastFirstRow(viewport()->height()));
    verticalScrollBar()->setPageStep(layout.RowsShown(viewport()->height()));
    horizontalScrollBar()->setRange(0, std::max(0, layout.Width() - viewport()->width()));
    horizontalScrollBar()->setPageStep(viewport()->width());
}

void HexDumpView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    UpdateScrollRange();
}

void HexDumpView::paintEvent(QPaintEvent*)
{
    QPainter paint(viewport());
    const HexLayout layout = Layout();
    const HexMetrics& m = layout.Metrics();
    paint.fillRect(viewport()->rect(), Colour(7));
    paint.translate(-horizontalScrollBar()->value(), 0);
    paint.fillRect(QRect(0, 0, layout.HexX(0) - m.charWidth, viewport()->height()), Colour(1));
    paint.setPen(Colour(5));
    const int splitX = layout.AsciiX(0) - m.charWidth / 2;
    paint.drawLine(splitX, 0, splitX, viewport()->height());
    const int first = FirstRow();
    // RowsShown counts whole rows only, so one more is painted for the row cut off at the bottom.
    const int last = std::min(layout.RowCount(), first + layout.RowsShown(viewport()->height()) + 1);
    const int ascent = QFontMetrics(font()).ascent();
    for (int row = first; row < last; ++row) {
        const int y = layout.RowY(row, first);
        paint.setPen(Colour(0));
        paint.drawText(layout.AddressX(), y + ascent,
                       QString::fromStdString(CUtil::FormatText("%08X", row * HexLayout::kBytesPerRow)));
        for (int column = 0; column < HexLayout::kBytesPerRow; ++column) {
            const std::size_t offset = static_cast<std::size_t>(row) * HexLayout::kBytesPerRow + column;
            if (offset >= m_bytes.size())
                break;
            const std::uint8_t value = m_bytes[offset];
            const bool selected = m_selection.Contains(offset);
            const bool prints = value >= 0x20 && value < 0x7F;
            if (selected) {
                // The bar runs on over the blanks to a selected neighbour: with bytes 6 to 8
                // selected, column 6 fills three characters, column 7 four because of the extra
                // blank, and column 8 two.
                const bool joins = column + 1 < HexLayout::kBytesPerRow && m_selection.Contains(offset + 1);
                const int hexWidth = (joins ? 3 : 2) * m.charWidth + (joins && column == 7 ? m.charWidth : 0);
                paint.fillRect(QRect(layout.HexX(column), y, hexWidth, m.lineHeight), Colour(4));
                paint.fillRect(QRect(layout.AsciiX(column), y, m.charWidth, m.lineHeight), Colour(4));
            }
            paint.setPen(selected ? Colour(3) : Colour(2));
            paint.drawText(layout.HexX(column), y + ascent, QString::fromStdString(CUtil::FormatText("%02X", value)));
            paint.setPen(selected ? Colour(3) : prints ? Colour(2) : Colour(6));
            paint.drawText(layout.AsciiX(column), y + ascent, QString(QLatin1Char(prints ? static_cast<char>(value) : '.')));
        }
    }
}

void HexDumpView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return QAbstractScrollArea::mousePressEvent(event);
    const QPoint at = event->position().toPoint() + QPoint(horizontalScrollBar()->value(), 0);
    const auto offset = Layout().ByteAt(at.x(), at.y(), FirstRow());
    if (!offset)
        return;
    MoveCaret(*offset, event->modifiers() & Qt::ShiftModifier);
}

// A drag uses NearestByte, so it goes on outside the bytes, and a row beyond the view makes
// MoveCaret scroll. Moves within the caret's own byte are dropped, which spares the host repeated
// notices.
void HexDumpView::mouseMoveEvent(QMouseEvent* event)
{
    if (!(event->buttons() & Qt::LeftButton) || m_selection.IsEmpty())
        return QAbstractScrollArea::mouseMoveEvent(event);
    const QPoint at = event->position().toPoint() + QPoint(horizontalScrollBar()->value(), 0);
    if (const auto offset = Layout().NearestByte(at.x(), at.y(), FirstRow()); offset && offset != m_selection.Caret())
        MoveCaret(*offset, true);
}

void HexDumpView::keyPressEvent(QKeyEvent* event)
{
    if (m_bytes.empty())
        return QAbstractScrollArea::keyPressEvent(event);
    // Signed, so that a step back from offset 0 goes negative instead of wrapping. Without a
    // selection the caret counts as 0.
    const auto caret = static_cast<std::int64_t>(m_selection.Caret().value_or(0));
    const std::int64_t rows = Layout().RowsShown(viewport()->height());
    std::int64_t target = caret;
    switch (event->key()) {
    case Qt::Key_Left: target = caret - 1; break;
    case Qt::Key_Right: target = caret + 1; break;
    case Qt::Key_Up: target = caret - HexLayout::kBytesPerRow; break;
    case Qt::Key_Down: target = caret + HexLayout::kBytesPerRow; break;
    case Qt::Key_PageUp: target = caret - rows * HexLayout::kBytesPerRow; break;
    case Qt::Key_PageDown: target = caret + rows * HexLayout::kBytesPerRow; break;
    case Qt::Key_Home: target = 0; break;
    case Qt::Key_End: target = static_cast<std::int64_t>(m_bytes.size()) - 1; break;
    default: return QAbstractScrollArea::keyPressEvent(event);
    }
    // With 20 bytes, Down from 10 gives 26 and lands on 19; Up from 5 gives -11 and lands on 0.
    // The empty check above keeps the upper bound from falling below the lower.
    target = std::clamp<std::int64_t>(target, 0, static_cast<std::int64_t>(m_bytes.size()) - 1);
    MoveCaret(static_cast<std::size_t>(target), event->modifiers() & Qt::ShiftModifier);
}

bool HexDumpView::viewportEvent(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const QPoint at = help->pos() + QPoint(horizontalScrollBar()->value(), 0);
        const auto offset = Layout().ByteAt(at.x(), at.y(), FirstRow());
        if (m_tips && offset && !m_tipPattern.empty())
            QToolTip::showText(help->globalPos(),
                               QString::fromStdString(FormatDumpTip(m_tipPattern, static_cast<std::uint32_t>(*offset),
                                                                    m_bytes[*offset])),
                               viewport());
        else
            QToolTip::hideText();
        return true;
    }
    return QAbstractScrollArea::viewportEvent(event);
}

// Extending without a selection starts one at offset. Notify comes last because it reads the
// selection just set.
void HexDumpView::MoveCaret(std::size_t offset, bool extend)
{
    if (extend && !m_selection.IsEmpty())
        m_selection.ExtendTo(offset);
    else
        m_selection.Start(offset);
    EnsureVisible(offset);
    viewport()->update();
    Notify();
}

// Scrolls no further than needed: a row above becomes the top one, a row below the last whole one.
// With 10 rows shown from row 0, row 12 moves the top to 3.
void HexDumpView::EnsureVisible(std::size_t offset)
{
    const HexLayout layout = Layout();
    const int row = static_cast<int>(offset / HexLayout::kBytesPerRow);
    const int shown = layout.RowsShown(viewport()->height());
    if (row < FirstRow())
        verticalScrollBar()->setValue(row);
    else if (row >= FirstRow() + shown)
        verticalScrollBar()->setValue(row - shown + 1);
}

void HexDumpView::Notify()
{
    // Null when the host has been destroyed or is not a PaneView; then no notice goes out.
    auto* host = dynamic_cast<PaneView*>(m_notify.data());
    if (!host || m_selection.IsEmpty())
        return;
    DumpSelectionNotice notice{kControlId, static_cast<std::uint32_t>(m_selection.First()),
                               static_cast<std::uint32_t>(m_selection.Last())};
    // The notice is a local whose address travels in the message, so it holds only during this
    // direct call and the host must not keep the pointer.
    platform::Message message(platform::UWM_DUMP_SELECTION, reinterpret_cast<platform::WPARAM>(&notice));
    host->HandleMessage(message);
}

} // namespace app
