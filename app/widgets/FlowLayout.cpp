/*
 * Flows child items into rows, with one routine, Arrange, both measuring and placing them, so the
 * height promised by heightForWidth is the height setGeometry uses at that width. The layout owns
 * its items until takeAt hands one out, and each change to the list invalidates the layout so that
 * Qt asks for the sizes again.
 */
#include "app/widgets/FlowLayout.h"

#include <QWidget>

#include <algorithm>

namespace app {
namespace {

constexpr int kGap = 6;

} // namespace

FlowLayout::FlowLayout(QWidget* parent) : QLayout(parent)
{
    setSpacing(kGap);
}

FlowLayout::~FlowLayout() = default;

void FlowLayout::insertWidget(int index, QWidget* widget)
{
    // Gives the widget the layout's parent; the QWidgetItem made below does not do so.
    addChildWidget(widget);
    // Negatives are raised to 0 before the cast, which would otherwise make them huge and put them
    // last. With four items, -3 gives 0 and 9 gives 4.
    const auto at = std::clamp<std::size_t>(static_cast<std::size_t>(std::max(index, 0)), 0, m_items.size());
    m_items.insert(m_items.begin() + static_cast<std::ptrdiff_t>(at), std::make_unique<QWidgetItem>(widget));
    invalidate();
}

void FlowLayout::addItem(QLayoutItem* item)
{
    m_items.emplace_back(item);
    invalidate();
}

int FlowLayout::count() const
{
    return static_cast<int>(m_items.size());
}

QLayoutItem* FlowLayout::itemAt(int index) const
{
    return index >= 0 && index < count() ? m_items[static_cast<std::size_t>(index)].get() : nullptr;
}

QLayoutItem* FlowLayout::takeAt(int index)
{
    if (index < 0 || index >= count())
        return nullptr;
    // Released before the erase, which would otherwise delete the item the caller now owns.
    QLayoutItem* item = m_items[static_cast<std::size_t>(index)].release();
    m_items.erase(m_items.begin() + index);
    invalidate();
    return item;
}

Qt::Orientations FlowLayout::expandingDirections() const
{
    // No direction asks for space beyond the size hint.
    return {};
}

bool FlowLayout::hasHeightForWidth() const
{
    return true;
}

int FlowLayout::heightForWidth(int width) const
{
    return Arrange(QRect(0, 0, width, 0), false);
}

QSize FlowLayout::minimumSize() const
{
    QSize size;
    for (const auto& item : m_items)
        if (!item->isEmpty())
            size = size.expandedTo(item->minimumSize());
    const QMargins margins = contentsMargins();
    return size + QSize(margins.left() + margins.right(), margins.top() + margins.bottom());
}

QSize FlowLayout::sizeHint() const
{
    int width = 0, height = 0, shown = 0;
    for (const auto& item : m_items) {
        if (item->isEmpty())
            continue;
        const QSize hint = item->sizeHint();
        width += hint.width();
        height = std::max(height, hint.height());
        ++shown;
    }
    // Gaps stand between shown items only: widths 80, 60 and 40 with spacing 6 give 192. The max
    // keeps an empty row from going negative.
    width += std::max(shown - 1, 0) * spacing();
    const QMargins margins = contentsMargins();
    return {width + margins.left() + margins.right(), height + margins.top() + margins.bottom()};
}

void FlowLayout::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    Arrange(rect, true);
}

int FlowLayout::Arrange(const QRect& rect, bool place) const
{
    const QMargins margins = contentsMargins();
    const QRect area = rect.marginsRemoved(margins);
    int x = area.x(), y = area.y(), lineHeight = 0;
    for (const auto& item : m_items) {
        if (item->isEmpty())
            continue;
        const QSize hint = item->sizeHint();
        // A control wider than the whole row gets the row, down to its own minimum.
        const int width = std::max(std::min(hint.width(), area.width()), item->minimumSize().width());
        // In a width of 100 with spacing 6, controls of 40 and 50 end at 96; a third of 30 would
        // start at 102, so it wraps. The first test keeps an overwide control from leaving an
        // empty row before it.
        if (x > area.x() && x + width > area.x() + area.width()) {
            x = area.x();
            y += lineHeight + spacing();
            lineHeight = 0;
        }
        if (place)
            item->setGeometry(QRect(QPoint(x, y), QSize(width, hint.height())));
        x += width + spacing();
        lineHeight = std::max(lineHeight, hint.height());
    }
    // Measured from the top of rect, so both vertical margins count even when nothing is shown.
    return y + lineHeight - rect.y() + margins.bottom();
}

} // namespace app
