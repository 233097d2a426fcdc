#pragma once
// The record-list editors of the plugin pages: a list of the current item's records (the STR#
// page's list, 631, and the OBJD "Data" list, 723) and beside each a partner editor (546 and
// 724). The two know each other only by window messages: the list tells its partner the
// selected cell's text, a summary of the selected row and which buttons are usable; the partner
// sends back the edited text, add, delete and the STR# commands. Every edit goes through the
// type's decoder straight into the current item. Also the two empty pages (714, 726).

#include <QAbstractTableModel>
#include <QMenu>
#include <QPointer>
#include <QTableView>
#include <QWidget>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/widgets/ListSource.h"
#include "app/layout/PaneView.h"
#include "core/writing/PendingChange.h"
#include "app/editors/RecordListModel.h"

class ItemListView;
class ListWindowTarget;
class PackItemTemp;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace platform {
class MessageTarget;
}

namespace app {

class FlowLayout;

// What the record lists share with the frame.
struct RecordPaneContext {
    PackItemTemp* current = nullptr;
    RecordDecoders decoders;
    // The package's item list, whose selection names the item shown.
    std::function<ItemListView*()> itemList;
};

// The list's rows, asked of the records whenever they are drawn.
class RecordTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using CommitCell = std::function<bool(int row, int column, const std::string& text)>;

    RecordTableModel(RecordListModel& records, CommitCell commit, QObject* parent = nullptr);

    void SetColumns(std::vector<RecordColumn> columns);
    const std::vector<RecordColumn>& Columns() const { return m_columns; }
    void SetRowCount(int count);
    int RowCount() const { return m_rows; }
    void RedrawRow(int row);
    void RedrawAll();
    // The tick of a row's check box (column 0): the list's own, as the user set it; nothing
    // reads it, and a new row count or new columns clear them all.
    bool IsChecked(int row) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

private:
    RecordListModel& m_records;
    CommitCell m_commit;
    std::vector<RecordColumn> m_columns;
    int m_rows = 0;
    std::vector<bool> m_checked;
};

// The base of the record lists.
class CPluginView : public QWidget, public PaneView, public ListSource {
    Q_OBJECT
public:
    ~CPluginView() override;

    QTableView* List() const { return m_list; }
    RecordTableModel& Table() { return m_table; }
    RecordListModel& Records() { return m_records; }
    std::uint32_t CurrentType() const { return m_records.Type(); }
    int SelectedRow() const { return m_selectedRow; }
    int SelectedColumn() const { return m_selectedColumn; }
    // The pane the list is paired with (UWM_SET_PARTNER), 0 until told.
    int PartnerId() const { return m_partnerId; }
    // The popup of a right click ("Save List"), whose commands go to the main frame.
    void SetContextMenu(QMenu* menu) { m_contextMenu = menu; }

    // Writes the text into the selected cell; false, with nothing changed, when the cell takes
    // no text or the item refused it (the status line says why).
    bool CommitCellText(const std::string& text);

    // ListSource
    int RowCount() const override { return m_table.RowCount(); }
    int ColumnCount() const override { return m_table.columnCount(); }
    std::string CellText(int row, int column) const override;
    int ListId() const override { return m_listId; }

    platform::LRESULT HandleMessage(platform::Message& message) override;

protected:
    CPluginView(const RecordPaneContext& context, int listId, std::uint32_t type, int page, QWidget* parent);
    // The columns of the current type.
    virtual std::vector<RecordColumn> InsertColumns() const = 0;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    platform::MessageTarget* Partner() const;
    std::shared_ptr<platform::MessageTarget> PartnerWindow() const;
    int ShownLanguage() const;
    void ResetColumns();
    void OnShowItem(std::uint32_t type);
    void OnSetLanguage(int language);
    void OnAddRow();
    void OnDeleteRows();
    void OnClearComments();
    void OnDefaultOnly();
    void OnSetPartner(int partnerId);
    bool LoadSelection();
    void ShowCellInPartner();
    void RefreshLanguageEntry(int language);
    void FillLanguageCombo();
    void EnablePartnerControl(int control, bool enable);
    void TellRefusal(RecordListModel::Outcome outcome);
    void OnCellClicked(const QModelIndex& index);
    void OnCurrentChanged(const QModelIndex& current, const QModelIndex& previous);
    void OnRowsSelected(const QItemSelection& selected);

    RecordPaneContext m_context;
    RecordListModel m_records;
    RecordTableModel m_table;
    int m_listId;
    int m_page;
    int m_selectedRow = -1;
    int m_selectedColumn = -1;
    QTableView* m_list;
    QPointer<QMenu> m_contextMenu;
    int m_partnerId = 0;
    QPointer<QComboBox> m_languageCombo;
    CountClaimNotice m_claim;
    std::shared_ptr<platform::MessageTarget> m_ownTarget;
    std::shared_ptr<ListWindowTarget> m_registered;
};

// The STR# page's list (631): STR#, BCON, TPRP, TRCN, CATS and NREF items.
class PluginStrView : public CPluginView {
    Q_OBJECT
public:
    explicit PluginStrView(const RecordPaneContext& context, QWidget* parent = nullptr);

protected:
    std::vector<RecordColumn> InsertColumns() const override;
};

// The OBJD page's "Data" list (723): the 95 fields of an OBJD.
class PluginOBJDList : public CPluginView {
    Q_OBJECT
public:
    explicit PluginOBJDList(const RecordPaneContext& context, QWidget* parent = nullptr);

protected:
    std::vector<RecordColumn> InsertColumns() const override;
};

// What both partners do: show the selected cell's text and the row's summary, and send the
// edited text back on "Apply".
// Text typed into the box and not applied is the shown item's pending change: a way out of the
// item asks about it, and Yes applies it as "Apply" does.
class RecordPartnerPane : public QWidget, public PaneView, public PendingChange {
    Q_OBJECT
public:
    QPushButton* ApplyButton() const { return m_apply; }
    int PartnerId() const { return m_partnerId; }
    std::string CellText() const;
    std::string DescriptionText() const;
    // "Apply": the cell text to the partner list.
    void Apply();

    bool HasPendingChange() const override;
    bool SavePendingChange() override;
    void DropPendingChange() override;

    platform::LRESULT HandleMessage(platform::Message& message) override;

protected:
    // applyMessage: what "Apply" posts with the cell text (the lists' or the grids' message).
    RecordPartnerPane(bool multiLine, unsigned applyMessage, QWidget* parent);
    void SendToPartner(unsigned message, platform::WPARAM wParam = 0);
    // The row of buttons above the edits, "Apply" first; it wraps in a narrow pane.
    FlowLayout* ButtonRow() const { return m_buttons; }
    void SetCellText(const std::string& text);
    // Messages of the subclass; 0 when it has none for the message.
    virtual platform::LRESULT HandleOwnMessage(platform::Message&) { return 0; }
    QWidget* CellEdit() const;
    QPlainTextEdit* DescriptionEdit() const { return m_description; }

private:
    void Clear();
    void TakeTyping(bool take);

    FlowLayout* m_buttons;
    unsigned m_applyMessage;
    QPlainTextEdit* m_cellLines = nullptr; // the multi-line cell edit, or
    QLineEdit* m_cellLine = nullptr;       // the single-line one
    QPlainTextEdit* m_description;
    QPushButton* m_apply;
    int m_partnerId = 0;
    // The text as the list sent it, and its line breaks: an unchanged text goes back as it
    // came, an edited one with the breaks it had.
    std::string m_shownText;
    // The box shows a cell of the partner: what is typed without one has nowhere to go.
    bool m_showsCell = false;
};

// The STR# page's editor (546): the cell text, the row's description, the language combo and
// the Add, Del, Default Only and Clr Comments buttons.
class EditBoxView : public RecordPartnerPane {
    Q_OBJECT
public:
    explicit EditBoxView(QWidget* parent = nullptr);

    QComboBox* LanguageCombo() const { return m_combo; }
    QPushButton* Button(int control) const;

protected:
    platform::LRESULT HandleOwnMessage(platform::Message& message) override;

private:
    QComboBox* m_combo;
    QPushButton* m_add;
    QPushButton* m_delete;
    QPushButton* m_defaultOnly;
    QPushButton* m_clearComments;
};

// The OBJD "Data" page's editor (724): the value and the field's description.
class PluginOBJDEdit : public RecordPartnerPane {
    Q_OBJECT
public:
    explicit PluginOBJDEdit(QWidget* parent = nullptr);
};

// The pages without controls: "DEFAULT" (714) and OBJD "Category" (726).
class EmptyFormPane : public QWidget, public PaneView {
    Q_OBJECT
public:
    explicit EmptyFormPane(const QString& name, QWidget* parent = nullptr);
    platform::LRESULT HandleMessage(platform::Message&) override { return 0; }
};

} // namespace app
