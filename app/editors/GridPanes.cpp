/*
 * Shows the entries of an OBJf table as a grid and offers a partner pane with a tree chooser for
 * its Guardian and Action cells. FillRows loads the current item into the decoder and makes one
 * row per held entry. Changes return through OnCellEdited or ApplyPartnerText, and both end in
 * WriteEntry, which updates the decoder, stores into the item and refills the row. Row 0 holds the
 * titles, so row r stands for entry r - 1 throughout.
 */
#include "app/editors/GridPanes.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

#include "app/editors/RecordListModel.h"
#include "app/widgets/FlowLayout.h"
#include "app/widgets/ReportList.h"
#include "app/widgets/WidgetHelpers.h"
#include "core/util/CUtilFormat.h"
#include "core/writing/PackItemTemp.h"
#include "platform/WindowIds.h"
#include "platform/WindowMessages.h"
#include "platform/WindowRegistry.h"
#include "res/StringIds.h"
#include "resources/PackMap.h"
#include "resources/PackNodeOBJf.h"

namespace app {
namespace {

constexpr int kEntryRowHeight = 40;
constexpr int kObjfPage = 8;
constexpr std::uint32_t kOBJf = 0x4F424A66;
// These two indices must agree with the order of the titles in InsertColumns; IsEntryCell lets
// only these columns be written.
constexpr int kGuardianColumn = 2;
constexpr int kActionColumn = 3;
constexpr unsigned kNumberFormat = kFormatNumberCell;
constexpr unsigned kTextFormat = kFormatTextCell;

} // namespace

// ---- The OBJf function table ----

PluginOBJfList::PluginOBJfList(PackItemTemp& current, PackNodeOBJf& decoder, QWidget* parent)
    : PluginGridTemplate(current, platform::IDW_OBJF_GRID, kOBJf, kObjfPage, parent), m_decoder(decoder)
{
    setObjectName(QStringLiteral("PluginOBJfList"));
    Grid()->setObjectName(QStringLiteral("ObjfGrid"));
    ResetGrid();
}

void PluginOBJfList::InsertColumns()
{
    GridCells& cells = Cells();
    // Just the title row for now; FillRows sets the full count once the entries are known.
    cells.SetRowCount(1);
    cells.SetColumnCount(5);
    const int widths[] = {50, 150, 300, 300, 300};
    const char* titles[] = {"Node", "Function Code", "Guardian", "Action", "Comment"};
    for (int column = 0; column < 5; ++column) {
        cells.SetColumnWidth(column, widths[column]);
        cells.SetItem(0, column, titles[column], kNumberFormat);
    }
    cells.SetEditable(true);
}

bool PluginOBJfList::FillRow(int entry)
{
    std::string function;
    std::string guardian;
    std::string action;
    std::string comment;
    const PackItemTemp& item = Current();
    // When the decoder cannot describe the entry, the row is left untouched.
    if (!m_decoder.DescribeEntry(entry, item.GetSemiGlobalGroup(), item.GetGroup(), item.GetFileName(), function,
                                 guardian, action, comment))
        return false;
    const int row = entry + 1;
    // The node is the entry's index from 0 in hexadecimal: entry 10 sits in row 11 and shows "A".
    SetCellText(row, 0, CUtil::FormatText("%X", entry), true, kNumberFormat);
    SetCellText(row, 1, function, true, kTextFormat);
    SetCellText(row, kGuardianColumn, guardian, false, kTextFormat);
    SetCellText(row, kActionColumn, action, false, kTextFormat);
    SetCellText(row, 4, comment, true, kTextFormat);
    return true;
}

void PluginOBJfList::FillRows()
{
    m_decoder.LoadNode(&Current());
    if (!m_decoder.HasContent()) {
        m_claim.Show({});
        return;
    }
    // The rows are the entries the bytes hold: the header's count may claim far more.
    const auto count = static_cast<int>(m_decoder.GetHeldEntryCount());
    // One more than the entries, for the title row.
    Cells().SetRowCount(count + 1);
    for (int entry = 0; entry < count; ++entry) {
        Cells().SetRowHeight(entry + 1, kEntryRowHeight);
        FillRow(entry);
    }
    const auto read = static_cast<std::uint64_t>(m_decoder.GetRecordCount(0));
    // A table that breaks off reports how many entries were read; otherwise the header's count is
    // set against that number.
    m_claim.Show(m_decoder.IsCut() ? RecordsCutText("entries", read) : CountClaimText(m_decoder.GetEntryCount(), read));
}

// A Guardian or Action cell of an entry the table holds.
bool PluginOBJfList::IsEntryCell(int row, int column) const
{
    // The decoder is held by reference and may have been loaded with another item, so it must
    // still hold the current one before an edit goes through it. Testing row >= 1 first keeps the
    // title row from becoming record -1.
    return m_decoder.HasContent() && m_decoder.GetItem() == &Current() &&
           (column == kGuardianColumn || column == kActionColumn) && row >= 1 &&
           row <= static_cast<int>(m_decoder.GetEntryCount()) && m_decoder.IsValidRecord(0, row - 1);
}

// The entry of the row from its Guardian and Action cells. A cell that is no tree id is
// refused and the row shows the entry as it is.
bool PluginOBJfList::WriteEntry(int row)
{
    // Both cells are read although one changed, because SetEntry takes the pair. The limit of
    // 0xFFFF makes the later casts to 16 bits lossless.
    const auto guardian = ReadHexCell(Cells().GetItemText(row, kGuardianColumn), 0xFFFF);
    const auto action = ReadHexCell(Cells().GetItemText(row, kActionColumn), 0xFFFF);
    if (!guardian || !action) {
        CUtil::PostStatusText("Please enter a tree id: a hexadecimal number of at most 0xFFFF.");
        FillRow(row - 1);
        return false;
    }
    // Taken before the entry changes, since StoreIntoItem is given the item's state from before
    // this edit.
    const bool wasDirty = Current().IsDirty();
    if (!m_decoder.SetEntry(row - 1, static_cast<std::uint16_t>(*guardian), static_cast<std::uint16_t>(*action)))
        return false;
    const bool stored = StoreIntoItem(m_decoder, Current(), wasDirty);
    if (!stored)
        CUtil::PostStatusText(kNotStoredText);
    // The row shows the entry as the item now holds it, with its trees' names.
    FillRow(row - 1);
    ShowCellInPartner();
    return stored;
}

bool PluginOBJfList::OnCellEdited(int row, int column)
{
    // Only an edit of the selected cell is written; a report for another cell is turned away.
    if (!IsEntryCell(GetSelectedRow(), GetSelectedColumn()) || row != GetSelectedRow() || column != GetSelectedColumn())
        return false;
    return WriteEntry(row);
}

bool PluginOBJfList::ApplyPartnerText(const std::string& text)
{
    const int row = GetSelectedRow();
    const int column = GetSelectedColumn();
    if (!IsEntryCell(row, column))
        return false;
    // Checked before the cell is touched, so a text that is refused leaves the grid as it was.
    const auto tree = ReadHexCell(text, 0xFFFF);
    if (!tree) {
        CUtil::PostStatusText("Please enter a tree id: a hexadecimal number of at most 0xFFFF.");
        return false;
    }
    const PackItemTemp& item = Current();
    const auto id = static_cast<std::uint16_t>(*tree);
    const std::string name = PackMap::GetBhavName(id, item.GetSemiGlobalGroup(), item.GetGroup(), item.GetFileName());
    // The cell has to be filled first because WriteEntry takes the ids from the cells. Tree 0x2A
    // becomes "0x002A " followed by its name.
    SetCellText(row, column, CUtil::FormatText("0x%04X ", id) + name, false, kTextFormat);
    return WriteEntry(row);
}

// ---- The OBJf editor ----

PluginOBJfEdit::PluginOBJfEdit(const PackItemTemp& current, QWidget* parent)
    : RecordPartnerPane(false, platform::UWM_GRID_APPLY_TEXT, parent), m_current(current),
      m_pick(new QPushButton(QStringLiteral("BHAV...")))
{
    setObjectName(QStringLiteral("PluginOBJfEdit"));
    m_pick->setObjectName(QStringLiteral("PickBhav"));
    ButtonRow()->insertWidget(1, m_pick);
    connect(m_pick, &QPushButton::clicked, this, &PluginOBJfEdit::PickBhav);
}

void PluginOBJfEdit::PickBhav()
{
    // The chooser is given the last tree picked in this pane, which starts the next choice from
    // there. Cancelling changes nothing.
    const std::optional<OpcodeChoice> choice = ChooseOpcode(m_current, m_treeId);
    if (!choice || !choice->accepted)
        return;
    // OK without a tree picked is no choice: the cell keeps its tree rather than taking the
    // last one picked, or tree 0.
    if (!choice->picked) {
        CUtil::PostStatusText("No tree was selected in the chooser, so the cell is left unchanged.");
        return;
    }
    m_treeId = choice->treeId;
    // Has the same form as the text ApplyPartnerText puts in a cell: four hexadecimal digits, a
    // space and the name.
    SetCellText(CUtil::FormatText("0x%04X ", choice->treeId) + choice->name);
    Apply();
}

} // namespace app
