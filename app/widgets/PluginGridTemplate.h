#pragma once
// The grid editors' base: a pane that owns one grid, fills it from the current item through its
// subclass, reports the selected cell to a partner editor and takes edits back. The grid keeps
// the fixed title row and first column as rows and columns of its own (row 0, column 0), and
// tells its pane before and after each repaint, so that a pane can draw over the painted grid.

#include <QAbstractTableModel>
#include <QTableView>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "app/layout/PaneView.h"
#include "app/widgets/GridCells.h"

class PackItemTemp;

namespace platform {
class MessageTarget;
}

namespace app {

// The two paint notices.
inline constexpr int kGridPrePaint = 0x9000;
inline constexpr int kGridPostPaint = 0x9001;
// The model's role that gives a cell's draw format (the kFormat bits).
inline constexpr int kGridFormatRole = Qt::UserRole + 1;

class GridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit GridModel(GridCells& cells, QObject* parent = nullptr);

    // After rows or columns came or went.
    void Reset();
    void RedrawCell(int row, int column);
    void RedrawRow(int row);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    // The title row's texts, for a grid that shows that row as its header.
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // An edit in place: the typed text goes into the cell, then the edit's end is told.
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

signals:
    void EditEnded(int row, int column);

private:
    GridCells& m_cells;
};

class GridView : public QTableView {
    Q_OBJECT
public:
    using PaintNotice = std::function<void(int code)>;

    explicit GridView(GridCells& cells, QWidget* parent = nullptr);

    GridCells& Cells() { return m_cells; }
    GridModel& Model() { return m_model; }
    // Called before the grid paints itself and after, while its paint is still under way.
    void SetPaintNotice(PaintNotice notice) { m_notice = std::move(notice); }
    // The cells' rows, columns, widths and heights, shown afresh.
    void Rebuild();
    // Shows the cell as the grid's current one, scrolled into view, without telling anyone.
    void EnsureVisible(int row, int column);
    // The title row shown as the header: it stays in view while the rows scroll under it, as
    // the fixed row of a Windows grid does, and a click on it is a click on row 0.
    void SetTitleRowAsHeader(bool header);
    bool IsTitleRowHeader() const { return m_titleHeader; }

signals:
    // The user moved the grid's current cell.
    void CellChosen(int row, int column);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    GridCells& m_cells;
    GridModel m_model;
    void OnHeaderClicked(int column);

    PaintNotice m_notice;
    bool m_quiet = false;
    bool m_titleHeader = false;
    int m_qtRowHeight = 0; // the view's own row height, for rows given none
};

class PluginGridTemplate : public QWidget, public PaneView {
    Q_OBJECT
public:
    ~PluginGridTemplate() override;

    GridView* Grid() const { return m_grid.get(); }
    GridCells& Cells() { return m_cells; }
    const GridCells& Cells() const { return m_cells; }
    int PartnerId() const { return m_partnerId; }
    int GetSelectedRow() const { return m_selection.Row(); }
    int GetSelectedColumn() const { return m_selection.Column(); }
    int GetSelectedRecord() const { return m_selection.GetSelectedRecord(); }
    bool GetSelectedCell(int& row, int& column) const { return m_selection.GetSelectedCell(row, column); }
    bool IsValidRecord(int index) const { return m_selection.IsValidRecord(index); }
    // The item row and the package path of the last item shown (-1 and empty before any).
    int ShownRow() const { return m_shownRow; }
    const std::string& ShownPath() const { return m_shownPath; }
    bool SelectCell(int row, int column);
    bool SelectRecordRow(int index);
    void SetCellText(int row, int column, const std::string& text, bool readOnly, unsigned format);
    void ResetGrid();
    void ShowCellInPartner();

    platform::LRESULT HandleMessage(platform::Message& message) override;

protected:
    PluginGridTemplate(PackItemTemp& current, int gridId, std::uint32_t type, int page, QWidget* parent);

    virtual void InsertColumns() {}
    virtual void FillRows() {}
    virtual bool OnCellEdited(int /*row*/, int /*column*/) { return false; }
    virtual bool ApplyPartnerText(const std::string& /*text*/) { return false; }
    virtual void SaveItem() {}
    // Draws over the painted grid (on its viewport); called by panes that want an overlay.
    virtual void DrawOverlay() {}
    virtual void OnSelectionChanged() {}
    // The paint notices of the grid; none is handled by the base.
    virtual void OnGridPaint(int /*code*/) {}

    // The grid filled anew by fill (its rows, as FillRows writes them) with the cell at row
    // and column selected again and shown to the partner when it is still there.
    void ReloadKeepingCell(const std::function<void()>& fill, int row, int column);

    PackItemTemp& Current() { return m_current; }
    const PackItemTemp& Current() const { return m_current; }
    void PostToPartner(unsigned message);

private:
    void OnShowItem(std::uint32_t type, int row);
    bool ChooseCell(int row, int column);
    void OnEditEnded(int row, int column);
    void OnCellChosen(int row, int column);

    PackItemTemp& m_current;
    GridCells m_cells;
    GridSelection m_selection;
    // The grid reads the cells to its last moment (a header asks for its texts while the pane
    // is torn down): it goes before them.
    std::unique_ptr<GridView> m_grid;
    int m_gridId;
    std::uint32_t m_type;
    int m_page;
    int m_partnerId = 0;
    int m_shownRow = -1;
    std::string m_shownPath;
    std::shared_ptr<platform::MessageTarget> m_gridTarget;
};

} // namespace app
