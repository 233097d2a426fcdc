#include "app/bhav/ItemTreeView.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QPixmap>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <array>

#include "app/bhav/BhavFlowTree.h"
#include "app/widgets/BusyCursor.h"
#include "core/util/ResourceTypes.h"
#include "platform/WindowIds.h"
#include "platform/WindowMessages.h"
#include "platform/WindowRegistry.h"
#include "platform/gui/QtWindowTarget.h"
#include "resources/PackNodeBHAV.h"

namespace app {
namespace {

constexpr int kImageSize = 16;

// One image, drawn smoothly on a transparent ground.
template <typename Draw>
QPixmap Drawn(Draw draw)
{
    QPixmap image(kImageSize, kImageSize);
    image.fill(Qt::transparent);
    QPainter paint(&image);
    paint.setRenderHint(QPainter::Antialiasing, true);
    draw(paint);
    return image;
}

QPen RoundPen(const QColor& colour, qreal width)
{
    QPen pen(colour, width);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    return pen;
}

// The way in: a blue arrow pointing right.
QPixmap EntryArrow()
{
    return Drawn([](QPainter& paint) {
        const std::array<QPointF, 7> arrow = {QPointF(2, 6),  QPointF(8, 6),  QPointF(8, 2), QPointF(14, 8),
                                              QPointF(8, 14), QPointF(8, 10), QPointF(2, 10)};
        paint.setPen(QPen(QColor(0x10, 0x30, 0x80), 1.0));
        paint.setBrush(QColor(0x30, 0x70, 0xD0));
        paint.drawPolygon(arrow.data(), static_cast<int>(arrow.size()));
    });
}

// The true branch: a green tick.
QPixmap GreenTick()
{
    return Drawn([](QPainter& paint) {
        paint.setPen(RoundPen(QColor(0x10, 0x90, 0x20), 2.6));
        const std::array<QPointF, 3> tick = {QPointF(3, 8.5), QPointF(6.5, 12), QPointF(13, 3.5)};
        paint.drawPolyline(tick.data(), static_cast<int>(tick.size()));
    });
}

// The false branch: a red cross.
QPixmap RedCross()
{
    return Drawn([](QPainter& paint) {
        paint.setPen(RoundPen(QColor(0xD0, 0x18, 0x18), 2.6));
        paint.drawLine(QPointF(4, 4), QPointF(12, 12));
        paint.drawLine(QPointF(12, 4), QPointF(4, 12));
    });
}

// A way out of the tree (or past its end): a double arrow.
QPixmap DoubleArrow()
{
    return Drawn([](QPainter& paint) {
        paint.setPen(RoundPen(QColor(0x60, 0x40, 0x90), 2.0));
        for (const qreal x : {3.0, 8.5}) {
            const std::array<QPointF, 3> chevron = {QPointF(x, 3.5), QPointF(x + 4.5, 8), QPointF(x, 12.5)};
            paint.drawPolyline(chevron.data(), static_cast<int>(chevron.size()));
        }
    });
}

} // namespace

// ---- The tree control ----

int FlowTreeControl::DepthOf(const QTreeWidgetItem* item)
{
    int depth = 0;
    for (const QTreeWidgetItem* up = item ? item->parent() : nullptr; up; up = up->parent())
        ++depth;
    return depth;
}

// "*" opens the whole subtree of the current row; here it opens it only as deep as the view
// can lay out.
void FlowTreeControl::keyPressEvent(QKeyEvent* event)
{
    if (event->key() != Qt::Key_Asterisk) {
        QTreeWidget::keyPressEvent(event);
        return;
    }
    event->accept();
    const QModelIndex current = currentIndex();
    if (!current.isValid())
        return;
    const int levels = kFlowTreeOpenDepth - 1 - DepthOf(currentItem());
    if (levels >= 0)
        expandRecursively(current, levels);
}

// ---- The pane ----

ItemTreeView::ItemTreeView(PackNodeBHAV& decoder, QWidget* parent)
    : QWidget(parent), m_decoder(decoder), m_tree(new FlowTreeControl)
{
    setObjectName(QStringLiteral("ItemTreeView"));
    m_tree->setObjectName(QStringLiteral("BhavTree"));
    m_tree->setHeaderHidden(true);
    // Rows keep their whole text and the pane scrolls sideways, as deep rows go far right.
    m_tree->header()->setStretchLastSection(false);
    m_tree->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    m_tree->setColumnCount(1);
    m_tree->setRootIsDecorated(true);
    m_tree->setIconSize(QSize(kImageSize, kImageSize));
    m_tree->setUniformRowHeights(true);
    m_tree->setSelectionMode(QAbstractItemView::SingleSelection);
    m_tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_tree);
    connect(m_tree, &QTreeWidget::itemDoubleClicked, this, [this] { OnDblClk(); });
    m_treeTarget = std::make_shared<platform::QtWindowTarget>(
        m_tree, [](platform::Message&) { return platform::LRESULT{0}; });
    CUtil::RegisterWnd(platform::IDW_BHAV_TREE_CTRL, m_treeTarget);
}

ItemTreeView::~ItemTreeView()
{
    ClearTree();
}

QIcon ItemTreeView::Image(int index)
{
    switch (index) {
    case kFlowImageEntry: return QIcon(EntryArrow());
    case kFlowImageTrue: return QIcon(GreenTick());
    case kFlowImageFalse: return QIcon(RedCross());
    default: return QIcon(DoubleArrow());
    }
}

platform::LRESULT ItemTreeView::HandleMessage(platform::Message& message)
{
    switch (message.Id()) {
    case platform::UWM_SHOW_ITEM:
        // The label page's save asks for the tree's labels to be shown again.
        if (platform::UnpackShowItem(message.WParam(), message.LParam()).type == restype::TPRP)
            OnLabelsSaved();
        else
            Rebuild();
        return 1;
    case platform::UWM_CLEAR_VIEW: ClearTree(); return 1;
    default: return 0;
    }
}

// A row deletes its children, and they theirs, one call deeper per level: a chain of 65,535
// would need megabytes of stack. The rows leave the view first, then go children before
// parents, so that no row has a child left when it is deleted.
void ItemTreeView::ClearTree()
{
    m_builtFrom.reset();
    m_labelsSaved = false;
    m_items.clear();
    while (m_tree->topLevelItemCount() > 0)
        m_tree->takeTopLevelItem(m_tree->topLevelItemCount() - 1);
    for (auto row = m_rows.rbegin(); row != m_rows.rend(); ++row)
        delete *row;
    m_rows.clear();
}

bool ItemTreeView::BuiltFromDecoder() const
{
    return m_builtFrom && *m_builtFrom == m_decoder.RebuildNodeBytes();
}

void ItemTreeView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_builtFrom && !BuiltFromDecoder())
        Rebuild();
    else if (m_labelsSaved)
        DescribeAgain();
}

void ItemTreeView::OnLabelsSaved()
{
    if (!m_builtFrom)
        return;
    m_labelsSaved = true;
    // A page out of view waits until it is shown.
    if (isVisible())
        DescribeAgain();
}

void ItemTreeView::DescribeAgain()
{
    m_labelsSaved = false;
    if (!BuiltFromDecoder()) {
        Rebuild();
        return;
    }
    const BusyCursor busy(m_decoder.GetInstructionCount() >= kBusyTreeSize);
    const FlowTree flow = BuildFlowTree(m_decoder);
    if (flow.rows.size() != m_rows.size()) {
        Rebuild();
        return;
    }
    // The column is sized to its contents: told of each row's new text, the view would
    // measure every row again for each one. It is told nothing until all are set, then lays
    // the column out once.
    bool changed = false;
    {
        const QSignalBlocker quiet(m_tree->model());
        for (std::size_t i = 0; i < m_rows.size(); ++i) {
            const QString text = QString::fromStdString(flow.rows[i].text);
            if (m_rows[i]->text(0) != text) {
                m_rows[i]->setText(0, text);
                changed = true;
            }
        }
    }
    if (!changed)
        return;
    m_tree->header()->resizeSections(QHeaderView::ResizeToContents);
    m_tree->viewport()->update();
}

void ItemTreeView::Rebuild()
{
    const BusyCursor busy(m_decoder.GetInstructionCount() >= kBusyTreeSize);
    ClearTree();
    const FlowTree flow = BuildFlowTree(m_decoder);
    m_builtFrom = m_decoder.RebuildNodeBytes();
    if (flow.rows.empty())
        return;
    const std::array<QIcon, 4> images = {Image(0), Image(1), Image(2), Image(3)};
    // The rows are made and hung together before the tree holds any of them, so the view lays
    // them out once rather than at every insertion.
    std::vector<QTreeWidgetItem*>& made = m_rows;
    made.resize(flow.rows.size());
    std::vector<int> depth(flow.rows.size(), 0);
    QList<QTreeWidgetItem*> tops;
    for (std::size_t i = 0; i < flow.rows.size(); ++i) {
        const FlowTreeRow& row = flow.rows[i];
        auto* item = new QTreeWidgetItem(QStringList(QString::fromStdString(row.text)));
        item->setIcon(0, images[static_cast<std::size_t>(row.image)]);
        item->setData(0, Qt::UserRole, row.data);
        made[i] = item;
        if (row.parent < 0) {
            tops.append(item);
        } else {
            const auto parent = static_cast<std::size_t>(row.parent);
            made[parent]->addChild(item);
            depth[i] = depth[parent] + 1;
        }
    }
    m_tree->addTopLevelItems(tops);
    m_items.assign(flow.table.size(), nullptr);
    for (std::size_t t = 0; t < flow.table.size(); ++t)
        if (flow.table[t] >= 0)
            m_items[t] = made[static_cast<std::size_t>(flow.table[t])];
    // Every row with children is open, down to the depth the view can lay out.
    for (std::size_t i = 0; i < made.size(); ++i)
        if (made[i]->childCount() > 0 && depth[i] < kFlowTreeOpenDepth)
            made[i]->setExpanded(true);
}

void ItemTreeView::OnDblClk()
{
    QTreeWidgetItem* selected = m_tree->currentItem();
    if (!selected)
        return;
    const auto d = static_cast<std::size_t>(selected->data(0, Qt::UserRole).toUInt());
    if (d >= m_items.size() || !m_items[d] || m_items[d] == selected)
        return;
    QTreeWidgetItem* target = m_items[d];
    const int depth = FlowTreeControl::DepthOf(target);
    if (depth <= kFlowTreeOpenDepth) {
        m_tree->setCurrentItem(target);
        m_tree->scrollToItem(target);
        return;
    }
    // Too deep to be shown open: it is selected where it lies, and the view goes to its
    // deepest ancestor that can be shown.
    const bool scrolls = m_tree->hasAutoScroll();
    m_tree->setAutoScroll(false);
    m_tree->setCurrentItem(target);
    m_tree->setAutoScroll(scrolls);
    QTreeWidgetItem* shown = target;
    for (int level = depth; level > kFlowTreeOpenDepth; --level)
        shown = shown->parent();
    m_tree->scrollToItem(shown);
}

} // namespace app
