/*
 * Fills the linked lists of an owner/value pair and carries a choice from one to the next. A
 * chosen owner refills the names list and sets the edit to 0; a chosen name puts its code in the
 * edit. Sorting moves rows away from their table order, so each row carries its code as item data,
 * and choices are read from that data, not from the row number.
 */
#include "app/bhav/wizards/CPackCombo.h"

#include <QAbstractItemView>
#include <QFontMetrics>
#include <QScrollBar>

#include <algorithm>

#include "app/bhav/wizards/CPackEdit.h"
#include "app/widgets/WidgetHelpers.h"
#include "bhavtext/OperandTables.h"
#include "bhavtext/PrimitiveTables.h"

namespace app {
namespace {

// The owner whose value the edit shows in the constant form.
constexpr std::uint8_t kConstOwner = 0x1A;
// The owner lists open at this row of their sorted order: "Stack Object ID".
constexpr int kDefaultOwnerRow = 29;

// The names a value of the owner can be chosen by. Unlike the describer, the pickers name the
// object data and global fields, and leave job data to be typed.
const bhavtext::LabelTable* ValueNamesOfOwner(std::uint8_t owner)
{
    switch (owner) {
    case 0x03: case 0x04: return &bhavtext::ObjectDataNames;
    case 0x06: return &bhavtext::GlobalDataNames;
    case 0x21: return nullptr;
    default: return bhavtext::LabelTableOfOwner(owner);
    }
}

} // namespace

void CPackCombo::Link(int kind, CPackEdit* edit, CPackCombo* partner, std::span<const std::string_view> names)
{
    m_kind = kind;
    m_edit = edit;
    switch (kind) {
    case Owner: m_owner = this; m_values = partner; FillOwners(); break;
    // Not filled here: the names appear when the owner list calls FillValues. Both lists must be
    // linked, since FillValues returns at once while its own m_owner is null.
    case ValueNames: m_owner = partner; m_values = this; break;
    case Operators: m_owner = this; FillFixedList(); break;
    case CallerList: m_owner = this; m_values = partner; FillList(names); break;
    default: break;
    }
}

int CPackCombo::AddRow(std::string_view label, std::uint32_t rowData)
{
    const QString text = QString::fromUtf8(label.data(), static_cast<qsizetype>(label.size()));
    int row = count();
    if (m_sorted) {
        // Stops at the first row that sorts after the label: "bat" added to "Apple", "Cat" passes
        // row 0 and goes in at row 1. Equal labels pass each other's rows too, so they stay in the
        // order they were added.
        row = 0;
        while (row < count() && QString::compare(itemText(row), text, Qt::CaseInsensitive) <= 0)
            ++row;
    }
    insertItem(row, text, QVariant::fromValue(rowData));
    return row;
}

void CPackCombo::FillOwners()
{
    clear();
    for (std::size_t code = 0; code < bhavtext::DataOwnerNames.size(); ++code)
        AddRow(bhavtext::DataOwnerNames[code], static_cast<std::uint32_t>(code));
    setCurrentIndex(kDefaultOwnerRow); // no activated: nothing follows from it
}

void CPackCombo::FillFixedList()
{
    clear();
    const auto& rows = bhavtext::ExpressionOperatorNames.rows;
    for (std::size_t code = 0; code < rows.size(); ++code)
        AddRow(rows[code], static_cast<std::uint32_t>(code));
    setCurrentIndex(0);
}

void CPackCombo::FillList(std::span<const std::string_view> names)
{
    clear();
    for (std::size_t i = 0; i < names.size(); ++i)
        AddRow(names[i], static_cast<std::uint32_t>(i));
    setCurrentIndex(count() > 0 ? 0 : -1);
}

void CPackCombo::FillValues()
{
    if (!m_owner)
        return;
    const auto owner = static_cast<std::uint8_t>(CUtil::GetComboSelData(m_owner) & 0xFF);
    // Cleared before the table is looked up, so an owner without names leaves an empty list, not
    // the names of the previous owner.
    clear();
    if (const auto* table = ValueNamesOfOwner(owner)) {
        for (std::size_t i = 0; i < table->rows.size(); ++i)
            AddRow(table->rows[i], static_cast<std::uint32_t>(i));
        setCurrentIndex(0);
    }
}

void CPackCombo::OnOwnerChanged()
{
    if (currentIndex() < 0)
        return;
    if (m_kind == Owner && m_values) {
        // FillValues selects a row without emitting activated, so the names list does not write to
        // the edit; the edit is set to 0 here instead.
        m_values->FillValues();
        if (m_edit)
            m_edit->SetValue(0, (CUtil::GetComboSelData(this) & 0xFF) == kConstOwner);
    } else if (m_kind == ValueNames && m_edit) {
        m_edit->SetValue(static_cast<std::uint16_t>(CUtil::GetComboSelData(this)), false);
    }
}

void CPackCombo::showPopup()
{
    // Every row counts, not only those a view has laid out.
    QAbstractItemView* list = view();
    const QFontMetrics metrics = list->fontMetrics();
    int widest = 0;
    for (int row = 0; row < count(); ++row)
        widest = std::max(widest, metrics.horizontalAdvance(itemText(row)));
    // Room for the frame, the scroll bar and two letters M. With a widest row of 300, margins of
    // 40 and a closed width of 120, the list opens at least 340 wide.
    const int margins = 2 * list->frameWidth() + list->verticalScrollBar()->sizeHint().width() +
                        2 * metrics.horizontalAdvance(QLatin1Char('M'));
    list->setMinimumWidth(std::max(width(), widest + margins));
    QComboBox::showPopup();
}

} // namespace app
