#pragma once
// The grid editors: a pane that owns one grid, fills it from the current item through its
// subclass, reports the selected cell to a partner editor and takes edits back. The grid keeps
// the fixed title row and first column as rows and columns of its own (row 0, column 0), and
// tells its pane before and after each repaint, so that a pane can draw over the painted grid.
// The OBJf function table (727) and its partner (728) are built on it here.

#include <QAbstractTableModel>
#include <QTableView>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "app/editors/GridCells.h"
#include "app/layout/PaneView.h"
#include "app/editors/RecordListPanes.h"

class PackItemTemp;
class PackNodeOBJf;
class QLineEdit;
class QPushButton;

namespace platform {
class MessageTarget;
}

namespace app {

// The two paint notices.
inline constexpr int kGridPrePaint = 0x9000;
inline constexpr int kGridPostPaint = 0x9001;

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

signals:
    // The user moved the grid's current cell.
    void CellChosen(int row, int column);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    GridCells& m_cells;
    GridModel m_model;
    PaintNotice m_notice;
    bool m_quiet = false;
};

class PluginGridTemplate : public QWidget, public PaneView {
    Q_OBJECT
public:
    ~PluginGridTemplate() override;

    GridView* Grid() const { return m_grid; }
    GridCells& Cells() { return m_cells; }
    int PartnerId() const { return m_partnerId; }
    int GetSelectedRow() const { return m_selection.Row(); }
    int GetSelectedColumn() const { return m_selection.Column(); }
    int GetSelectedRecord() const { return m_selection.GetSelectedRecord(); }
    bool GetSelectedCell(int& row, int& column) const { return m_selection.GetSelectedCell(row, column); }
    bool IsValidRecord(int index) const { return m_selection.IsValidRecord(index); }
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

    PackItemTemp& Current() { return m_current; }
    const PackItemTemp& Current() const { return m_current; }
    void PostToPartner(unsigned message);

private:
    void OnShowItem(std::uint32_t type);
    void OnEditEnded(int row, int column);
    void OnCellChosen(int row, int column);

    PackItemTemp& m_current;
    GridCells m_cells;
    GridSelection m_selection;
    GridView* m_grid;
    int m_gridId;
    std::uint32_t m_type;
    int m_page;
    int m_partnerId = 0;
    std::shared_ptr<platform::MessageTarget> m_gridTarget;
};

// The OBJf page's function table (727): one row per entry, its function, Guardian and Action
// trees (editable) and its comment.
class PluginOBJfList : public PluginGridTemplate {
    Q_OBJECT
public:
    PluginOBJfList(PackItemTemp& current, PackNodeOBJf& decoder, QWidget* parent = nullptr);

protected:
    void InsertColumns() override;
    void FillRows() override;
    bool OnCellEdited(int row, int column) override;
    bool ApplyPartnerText(const std::string& text) override;

private:
    bool IsEntryCell(int row, int column) const;
    bool FillRow(int entry);
    bool WriteEntry(int row);

    PackNodeOBJf& m_decoder;
    CountClaimNotice m_claim;
};

// What the opcode chooser is asked and what it answers. The chooser belongs to the BHAV editor;
// until one is installed, the tree picker says it is not there.
struct OpcodeRequest {
    std::string caption;
    bool hasItem = false;
    std::uint32_t group = 0;
    std::string packagePath;
    std::uint32_t semiGlobalGroup = 0;
    std::uint16_t treeId = 0; // the tree last picked
};
struct OpcodeChoice {
    bool accepted = false; // OK rather than Cancel
    bool picked = false;   // a tree was chosen
    std::uint16_t treeId = 0;
    std::string name;
};
using OpcodeChooser = std::function<OpcodeChoice(const OpcodeRequest&)>;
void SetOpcodeChooser(OpcodeChooser chooser);

// The OBJf page's editor (728): the cell text, the row's description, "Apply" and the tree
// picker.
class PluginOBJfEdit : public RecordPartnerPane {
    Q_OBJECT
public:
    explicit PluginOBJfEdit(const PackItemTemp& current, QWidget* parent = nullptr);

    QPushButton* PickButton() const { return m_pick; }
    // The tree picker: a tree chosen with OK goes into the cell edit and to the partner.
    void PickBhav();

private:
    const PackItemTemp& m_current;
    QPushButton* m_pick;
    std::uint16_t m_treeId = 0;
};

} // namespace app
