#pragma once
// The "Label" page of the BHAV editor: the label grid (813), one row per parameter or local
// number of the current tree with its labels, and its partner editor (815). The grid works on
// the tree's TPRP as the package file holds it, in an item of its own: edits change only that
// item until "Save" writes it into the file. Labels changed and not written are the shown
// tree's pending change: a way out of the tree asks about them, and Yes writes them.

#include <QWidget>

#include <cstdint>
#include <string>

#include "app/bhav/LabelFile.h"
#include "app/layout/PaneView.h"
#include "app/widgets/PluginGridTemplate.h"
#include "app/widgets/StatusNotice.h"
#include "core/package/PackItem.h"
#include "core/writing/PendingChange.h"
#include "resources/PackNodeTPRP.h"

class QPlainTextEdit;
class QPushButton;

namespace app {

class PluginBHAVTPRPList : public PluginGridTemplate, public PendingChange {
    Q_OBJECT
public:
    explicit PluginBHAVTPRPList(LabelContext context, QWidget* parent = nullptr);

    const PackNodeTPRP& Decoder() const { return m_decoder; }
    const PackItem& LabelItem() const { return m_item; }

    bool HasPendingChange() const override { return m_changed; }
    bool SavePendingChange() override { return WriteLabels(); }
    void DropPendingChange() override;
    Stage SavedBy() const override { return Stage::OwnWrite; }

protected:
    void InsertColumns() override;
    void FillRows() override;
    bool OnCellEdited(int row, int column) override;
    bool ApplyPartnerText(const std::string& text) override;
    void SaveItem() override;

private:
    void LoadLabels(const std::string& path, std::uint32_t group, std::uint32_t instance);
    // The labels as the file holds them again, on the cell the grid was on.
    void ReloadLabels();
    // "Save": false when nothing was written (the user was told why).
    bool WriteLabels();
    // The selected cell is a label cell of a row the labels reach.
    bool IsSelectedLabelCell() const;
    bool CanStoreLabel(int row, int column) const;
    bool StoreLabel(int row, int column, const std::string& text);
    // The cell as the decoder holds its label.
    void ShowStoredLabel(int row, int column);
    // The selection moves from the row a label was typed in to the row it was stored in.
    void FollowLabel(int row, int landed, int column);

    LabelContext m_context;
    PackNodeTPRP m_decoder;
    PackItem m_item;
    // An edit in place is being stored.
    bool m_editing = false;
    // A label was changed since the labels were read or written.
    bool m_changed = false;
    CountClaimNotice m_claim;
};

// Text typed into the editor and not applied is the shown tree's pending change, as the labels
// are: Yes applies it, then the labels are written.
class PluginBHAVTPRPEdit : public QWidget, public PaneView, public PendingChange {
    Q_OBJECT
public:
    enum Control : int { IDC_CELL_TEXT = 816, IDC_ROW_TEXT = 817, IDC_APPLY = 818, IDC_SAVE = 819 };

    explicit PluginBHAVTPRPEdit(QWidget* parent = nullptr);

    QPlainTextEdit* CellEdit() const { return m_cell; }
    QPlainTextEdit* RowEdit() const { return m_row; }
    QPushButton* Button(int control) const;
    int PartnerId() const { return m_partnerId; }
    std::string CellText() const;

    // "Apply": the cell text to the grid. "Save": the same, then the grid writes its label.
    void OnApply();
    void OnSave();

    platform::LRESULT HandleMessage(platform::Message& message) override;

    bool HasPendingChange() const override;
    bool SavePendingChange() override;
    void DropPendingChange() override { ShowCellText(m_shownText); }

private:
    void Clear();
    void TakeTyping(bool take);
    void ShowCellText(const std::string& text);

    QPlainTextEdit* m_cell;
    QPlainTextEdit* m_row;
    QPushButton* m_apply;
    QPushButton* m_save;
    int m_partnerId = 0;
    // The text as the grid sent it: an unchanged edit sends it back as it came.
    std::string m_shownText;
    // The editor shows a cell of the grid: what is typed without one has nowhere to go.
    bool m_showsCell = false;
};

} // namespace app
