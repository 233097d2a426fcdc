#pragma once
// The item list (pane 391): an owner-data list over the package's rows. It keeps no text of its
// own: every cell it draws is asked of the package, and its row count is set only when the
// rows are complete. A selection tells the main frame once; an edit in place goes to the pane
// that owns the field, and only for the current item's row.

#include <QAbstractTableModel>
#include <QMenu>
#include <QPointer>
#include <QTableView>

#include <memory>
#include <vector>

#include "app/widgets/ListSource.h"
#include "app/layout/PaneView.h"
#include "core/package/ItemListView.h"
#include "core/package/ListItemData.h"

class PackFile;
class PackItemTemp;

namespace platform {
class QtWindowTarget;
}

namespace app {

class ItemListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int kColumnCount = 7;

    ItemListModel(PackFile& package, const PackItemTemp& current, QObject* parent = nullptr);

    // Rows are asked for from now on; only on the GUI thread.
    void SetItemCount(int count);
    // Rows added at the end (items another program gave the file): the rows shown, their
    // ticks and the selection stay as they are.
    void GrowTo(int count);
    int ItemCount() const { return m_count; }
    std::string CellText(int row, int column) const;
    // The tick of a row's check box: the list's own, as the user set it; nothing reads it, and
    // a new row count clears them all.
    bool IsChecked(int row) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // An edit goes to the pane that owns the field; the list itself keeps nothing.
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

private:
    CListItemData Cell(int row, int column) const;

    PackFile& m_package;
    const PackItemTemp& m_current;
    int m_count = 0;
    std::vector<bool> m_checked;
};

class ItemListPane : public QTableView, public PaneView, public ItemListView, public ListSource {
    Q_OBJECT
public:
    ItemListPane(PackFile& package, const PackItemTemp& current, QWidget* parent = nullptr);
    ~ItemListPane() override;

    ItemListModel& Model() { return m_model; }
    // The popup of a right click: the Item menu, whose commands go to the main frame.
    void SetContextMenu(QMenu* menu) { m_contextMenu = menu; }
    QMenu* ContextMenu() const { return m_contextMenu; }
    // Makes this list the one that "Save List" and "Print" take.
    void RegisterAsPrintingList();

    // ItemListView
    std::optional<int> FirstSelectedRow() const override;
    std::vector<int> SelectedRows() const override;
    std::string CellText(int row, int column) const override;
    void RedrawRow(int row) override;
    void SetItemCount(int count) override;
    // Makes the row the only one selected (and the current one), as a click on it would.
    void SelectOnlyRow(int row);

    // ListSource
    int RowCount() const override { return m_model.ItemCount(); }
    int ColumnCount() const override { return ItemListModel::kColumnCount; }
    int ListId() const override;

    platform::LRESULT HandleMessage(platform::Message& message) override;
    // Typing looks for the rows whose name (column 0) begins with what was typed, whichever
    // column was clicked last.
    void keyboardSearch(const QString& search) override;

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void SortByColumn(int column);

    PackFile& m_package;
    const PackItemTemp& m_current;
    ItemListModel m_model;
    QPointer<QMenu> m_contextMenu;
    // The list as the registry holds it (as IDW_ITEM_LIST_CTRL and, after a right click, as
    // IDW_PRINTING_LIST).
    std::shared_ptr<platform::QtWindowTarget> m_ownTarget;
    std::shared_ptr<ListWindowTarget> m_registered;
};

} // namespace app
