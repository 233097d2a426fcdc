#pragma once
// The BHAV page's "Tree" pane (406): the control flow of the current tree from instruction 0,
// read from the frame's shared decoder, which the instruction grid binds to the current item
// before this pane is told to show it. A double click on a "goto" row selects the row where
// that instruction is spelled out.

#include <QTreeWidget>
#include <QWidget>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "app/layout/PaneView.h"

class PackNodeBHAV;
class QTreeWidgetItem;

namespace platform {
class QtWindowTarget;
}

namespace app {

// The view's layout walks the open rows recursively, one call per level, so a chain thousands
// of instructions long cannot be shown open to its end: rows deeper than this stay closed
// (their rows are all there, to be opened by hand), and "*" opens no deeper than this.
inline constexpr int kFlowTreeOpenDepth = 4096;

class FlowTreeControl : public QTreeWidget {
    Q_OBJECT
public:
    using QTreeWidget::QTreeWidget;
    static int DepthOf(const QTreeWidgetItem* item);

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

class ItemTreeView : public QWidget, public PaneView {
    Q_OBJECT
public:
    explicit ItemTreeView(PackNodeBHAV& decoder, QWidget* parent = nullptr);
    ~ItemTreeView() override;

    platform::LRESULT HandleMessage(platform::Message& message) override;

    void Rebuild();
    void ClearTree();
    // A double click: the selected row's instruction selected where it is spelled out.
    void OnDblClk();

    FlowTreeControl* Tree() const { return m_tree; }
    // The row that spells out each instruction; null for one not shown.
    const std::vector<QTreeWidgetItem*>& InstructionItems() const { return m_items; }
    // The images of the rows, in the order of FlowTreeImage.
    static QIcon Image(int index);

protected:
    // The tree is edited on the other pages: a flow built from bytes the tree no longer has is
    // built anew when the page comes into view, and one whose labels were saved meanwhile gets
    // the texts they now give.
    void showEvent(QShowEvent* event) override;

private:
    // Labels were saved on the "Label" page: they change no byte of the tree, only the texts
    // its instructions read.
    void OnLabelsSaved();
    // The rows keep their places, open or closed, and the selection; only their texts are
    // described again. A tree whose bytes changed meanwhile is built anew.
    void DescribeAgain();
    bool BuiltFromDecoder() const;

    // The bytes of the tree the rows were built from, as the decoder held them; none while no
    // tree is shown.
    std::optional<std::vector<std::uint8_t>> m_builtFrom;
    // Labels were saved since the texts were described.
    bool m_labelsSaved = false;
    PackNodeBHAV& m_decoder;
    FlowTreeControl* m_tree;
    std::vector<QTreeWidgetItem*> m_items;
    // Every row of the tree, each after its parent.
    std::vector<QTreeWidgetItem*> m_rows;
    std::shared_ptr<platform::QtWindowTarget> m_treeTarget;
};

} // namespace app
