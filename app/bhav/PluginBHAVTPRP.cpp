#include "app/bhav/PluginBHAVTPRP.h"

#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>
#include <memory>

#include "app/widgets/NameText.h"
#include "app/widgets/WidgetHelpers.h"
#include "core/util/CUtilFormat.h"
#include "core/writing/PackItemTemp.h"
#include "core/util/ResourceTypes.h"
#include "platform/MessageBox.h"
#include "platform/WindowIds.h"
#include "platform/WindowMessages.h"
#include "platform/WindowRegistry.h"
#include "res/StringIds.h"

namespace app {
namespace {

constexpr int kBhavPage = 6;
constexpr int kLabelRowHeight = 30;
constexpr int kParamColumn = 1;
constexpr int kLocalColumn = 2;

constexpr const char* kPastTreeLabelsText =
    "The item holds more labels than a tree can name (255 parameters, 255 locals). Only those are shown; "
    "the others are kept as they are, and no label is added to it.";

} // namespace

// ---- The label grid ----

PluginBHAVTPRPList::PluginBHAVTPRPList(LabelContext context, QWidget* parent)
    : PluginGridTemplate(*context.current, platform::IDW_TPRP_GRID, restype::TPRP, kBhavPage, parent),
      m_context(std::move(context))
{
    setObjectName(QStringLiteral("PluginBHAVTPRPList"));
    Grid()->setObjectName(QStringLiteral("TprpGrid"));
    ResetGrid();
}

void PluginBHAVTPRPList::InsertColumns()
{
    GridCells& cells = Cells();
    cells.SetRowCount(1);
    cells.SetColumnCount(3);
    const int widths[] = {50, 300, 300};
    const int titles[] = {IDS_GRID_NODE, IDS_LABEL_PARAM_TITLE, IDS_LABEL_LOCAL_TITLE};
    for (int column = 0; column < 3; ++column) {
        cells.SetColumnWidth(column, widths[column]);
        cells.SetItem(0, column, CUtil::LoadString(titles[column]), kFormatNumberCell);
        cells.SetItemState(0, column, kGridReadOnly);
    }
    cells.SetEditable(true);
}

void PluginBHAVTPRPList::FillRows()
{
    const PackItemTemp& current = Current();
    LoadLabels(current.GetFileName(), current.GetGroup(), current.GetInstance());
}

void PluginBHAVTPRPList::LoadLabels(const std::string& path, std::uint32_t group, std::uint32_t instance)
{
    // Labels edited and not saved were asked about when the tree shown before was left.
    m_changed = false;
    m_decoder.FreeNodeData();
    m_item.Clear();
    std::unique_ptr<PackItem> found = ReadLabelItem(Current(), path, group, instance);
    if (!found) {
        m_claim.Show({});
        return;
    }
    m_item.CopyFrom(*found);
    found.reset();
    m_decoder.LoadNode(&m_item);
    m_claim.Show(m_decoder.HasContent() && m_decoder.IsCut() ? std::string(kPastTreeLabelsText) : std::string());
    if (!m_decoder.HasContent())
        return;
    // The rows are the labels the bytes hold, up to what a tree names: the header's counts may
    // claim far more, and a few kilobytes may decode to millions of labels.
    const int rows = std::max(m_decoder.GetRecordCount(0), m_decoder.GetRecordCount(1));
    Cells().SetRowCount(rows + 1);
    for (int row = 1; row <= rows; ++row) {
        Cells().SetRowHeight(row, kLabelRowHeight);
        SetCellText(row, 0, CUtil::FormatText("%X", row - 1), true, kFormatNumberCell);
        for (const int column : {kParamColumn, kLocalColumn})
            ShowStoredLabel(row, column);
    }
}

bool PluginBHAVTPRPList::IsSelectedLabelCell() const
{
    return CanStoreLabel(GetSelectedRow(), GetSelectedColumn());
}

// A label the bytes hold can always be retyped, whatever the header's counts say (real files
// count fewer labels than they hold); a missing one can be added unless the item is shown cut
// or its count is already at the largest the header holds. Any other cell takes no typing, so
// that nothing is typed that "Save" could not write.
bool PluginBHAVTPRPList::CanStoreLabel(int row, int column) const
{
    if (!m_decoder.HasContent() || m_decoder.GetItem() != &m_item || (column != kParamColumn && column != kLocalColumn) ||
        row < 1 || row >= Cells().RowCount())
        return false;
    const bool isParam = column == kParamColumn;
    if (row - 1 < m_decoder.GetRecordCount(isParam ? 0 : 1))
        return true;
    return !m_decoder.IsCut() &&
           (isParam ? m_decoder.GetParamCount() : m_decoder.GetLocalCount()) < std::numeric_limits<std::uint32_t>::max();
}

// A text that is the label already, or nothing for a label the TPRP lacks, changes nothing: an
// edit ended unchanged, or "Save" applying the text an edit in place has just stored, must not
// add a label. A label the TPRP lacks is appended after the last of its kind, whatever row it
// was typed in; the column is then shown as stored and the selection follows the label to its
// row, so that the grid, the editor and what "Save" writes agree.
bool PluginBHAVTPRPList::StoreLabel(int row, int column, const std::string& text)
{
    const bool isParam = column == kParamColumn;
    const int list = isParam ? 0 : 1;
    const int index = row - 1;
    const bool exists = index < m_decoder.GetRecordCount(list);
    if (exists ? m_decoder.GetLabel(isParam, index) == text : text.empty()) {
        ShowStoredLabel(row, column);
        return true;
    }
    if (!FitsLabel(text)) {
        ShowStoredLabel(row, column);
        platform::ShowMessageBox(kLabelTooLongText, platform::MB_ICONWARNING);
        return false;
    }
    if (!m_decoder.SetLabel(index, isParam, text) || !m_decoder.StoreNode(true, false)) {
        ShowStoredLabel(row, column);
        return false;
    }
    m_changed = true;
    // Only the row typed in and the row the label went to can have changed.
    const int landed = (exists ? index : m_decoder.GetRecordCount(list) - 1) + 1;
    ShowStoredLabel(row, column);
    ShowStoredLabel(landed, column);
    if (landed != row)
        FollowLabel(row, landed, column);
    return true;
}

// An edit in place ends inside the grid's own handling of its editor, which a move of the
// current cell would close a second time: the selection follows once that is over, unless the
// user has chosen another cell meanwhile.
void PluginBHAVTPRPList::FollowLabel(int row, int landed, int column)
{
    if (!m_editing) {
        SelectCell(landed, column);
        return;
    }
    QMetaObject::invokeMethod(
        this,
        [this, row, landed, column] {
            if (GetSelectedRow() == row && GetSelectedColumn() == column && SelectCell(landed, column))
                ShowCellInPartner();
        },
        Qt::QueuedConnection);
}

void PluginBHAVTPRPList::ShowStoredLabel(int row, int column)
{
    if (row < 1 || row >= Cells().RowCount())
        return;
    // A label appended may make the cells after it storable, and a count that reached its
    // largest leaves none to add.
    const std::string label = m_decoder.GetLabel(column == kParamColumn, row - 1);
    const bool storable = CanStoreLabel(row, column);
    if (Cells().GetItemText(row, column) != label || Cells().IsCellEditable(row, column) != storable)
        SetCellText(row, column, label, !storable, kFormatTextCell);
}

bool PluginBHAVTPRPList::OnCellEdited(int row, int column)
{
    if (!IsSelectedLabelCell())
        return false;
    m_editing = true;
    const bool stored = StoreLabel(row, column, Cells().GetItemText(row, column));
    m_editing = false;
    // The editor shows the cell as it now reads, so that its "Apply" does not undo the edit.
    ShowCellInPartner();
    return stored;
}

bool PluginBHAVTPRPList::ApplyPartnerText(const std::string& text)
{
    if (!IsSelectedLabelCell())
        return false;
    const bool stored = StoreLabel(GetSelectedRow(), GetSelectedColumn(), text);
    // The editor's row summary and text as the grid now holds them.
    ShowCellInPartner();
    return stored;
}

void PluginBHAVTPRPList::SaveItem()
{
    WriteLabels();
}

bool PluginBHAVTPRPList::WriteLabels()
{
    if (!m_decoder.HasContent() || m_decoder.GetItem() != &m_item)
        return !m_changed;
    m_decoder.StoreNode(true, false);
    if (!WriteLabelItem(m_context, m_item))
        return false;
    // The grid shows the labels as the file now holds them, on the cell it was on.
    ReloadLabels();
    ShowWrittenLabels(Current(), false);
    return true;
}

void PluginBHAVTPRPList::ReloadLabels()
{
    const std::string path = m_item.GetFileName();
    const std::uint32_t group = m_item.GetGroup();
    const std::uint32_t instance = m_item.GetInstance();
    const int row = GetSelectedRow();
    const int column = GetSelectedColumn();
    ReloadKeepingCell([&] { LoadLabels(path, group, instance); }, row, column);
}

void PluginBHAVTPRPList::DropPendingChange()
{
    ReloadLabels();
    m_changed = false;
}

// ---- The label editor ----

PluginBHAVTPRPEdit::PluginBHAVTPRPEdit(QWidget* parent)
    : QWidget(parent), m_cell(new QPlainTextEdit), m_row(new QPlainTextEdit),
      m_apply(new QPushButton(QStringLiteral("Apply"))), m_save(new QPushButton(QStringLiteral("Save")))
{
    setObjectName(QStringLiteral("PluginBHAVTPRPEdit"));
    m_cell->setObjectName(QStringLiteral("Field%1").arg(IDC_CELL_TEXT));
    m_row->setObjectName(QStringLiteral("Field%1").arg(IDC_ROW_TEXT));
    m_row->setReadOnly(true);
    m_apply->setObjectName(QStringLiteral("Button%1").arg(IDC_APPLY));
    m_save->setObjectName(QStringLiteral("Button%1").arg(IDC_SAVE));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_apply);
    buttons->addWidget(m_save);
    buttons->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addLayout(buttons);
    layout->addWidget(m_cell, 1);
    layout->addWidget(m_row, 2);
    TakeTyping(false);
    connect(m_apply, &QPushButton::clicked, this, &PluginBHAVTPRPEdit::OnApply);
    connect(m_save, &QPushButton::clicked, this, &PluginBHAVTPRPEdit::OnSave);
}

QPushButton* PluginBHAVTPRPEdit::Button(int control) const
{
    switch (control) {
    case IDC_APPLY: return m_apply;
    case IDC_SAVE: return m_save;
    default: return nullptr;
    }
}

std::string PluginBHAVTPRPEdit::CellText() const
{
    if (!m_cell->document()->isModified())
        return m_shownText;
    return EditedNameLinesBytes(m_shownText, m_cell->toPlainText());
}

bool PluginBHAVTPRPEdit::HasPendingChange() const
{
    return m_showsCell && m_partnerId != 0 && CellText() != m_shownText;
}

// The grid tells why a label it refuses is not taken; the text stays to be mended.
bool PluginBHAVTPRPEdit::SavePendingChange()
{
    return CUtil::SendMessageText(CUtil::GetWnd(static_cast<std::uint32_t>(m_partnerId)), platform::UWM_GRID_APPLY_TEXT,
                                  0, CellText()) != 0;
}

void PluginBHAVTPRPEdit::ShowCellText(const std::string& text)
{
    m_shownText = text;
    m_cell->setPlainText(NameLinesText(text));
    m_cell->document()->setModified(false);
}

void PluginBHAVTPRPEdit::Clear()
{
    ShowCellText({});
    TakeTyping(false);
    m_row->clear();
}

// Typing goes only where Apply can store it: with no cell, or a cell the grid cannot store, the
// box takes none, and so no change is left that a Yes could not write.
void PluginBHAVTPRPEdit::TakeTyping(bool take)
{
    m_showsCell = take;
    m_cell->setReadOnly(!take);
    m_apply->setEnabled(take);
}

void PluginBHAVTPRPEdit::OnApply()
{
    if (m_partnerId != 0)
        CUtil::PostMessageText(CUtil::GetWnd(static_cast<std::uint32_t>(m_partnerId)), platform::UWM_GRID_APPLY_TEXT, 0,
                               CellText());
}

// Both go to the same window in this order, so the text is applied before the label is saved.
void PluginBHAVTPRPEdit::OnSave()
{
    OnApply();
    if (m_partnerId != 0)
        CUtil::PostMessageToWnd(CUtil::GetWnd(static_cast<std::uint32_t>(m_partnerId)), platform::UWM_GRID_SAVE);
}

platform::LRESULT PluginBHAVTPRPEdit::HandleMessage(platform::Message& message)
{
    using namespace platform;
    switch (message.Id()) {
    case UWM_SET_PARTNER: m_partnerId = static_cast<int>(message.LParam()); return 1;
    case UWM_EDIT_SET_CELL_TEXT:
        ShowCellText(CUtil::TakeMessageText(message));
        TakeTyping(message.WParam() != 1);
        return 1;
    case UWM_EDIT_SET_DESCRIPTION: m_row->setPlainText(NameLinesText(CUtil::TakeMessageText(message))); return 1;
    case UWM_EDIT_CLEAR: Clear(); return 1;
    default: return 0;
    }
}

} // namespace app
