#pragma once
// The linked lists of an owner/value pair: the owner list, the names of the values that the
// chosen owner knows, a fixed operator list and a caller's list. The dialog links them once
// and forwards each user choice (activated) to OnOwnerChanged of the list that changed.

#include <QComboBox>

#include <cstdint>
#include <span>
#include <string_view>

namespace app {

class CPackEdit;

class CPackCombo : public QComboBox {
    Q_OBJECT
public:
    enum Kind { None = 0, Owner = 1, ValueNames = 2, Operators = 3, CallerList = 4 };

    // A sorted list keeps its rows in case-insensitive alphabetical order as they are added.
    explicit CPackCombo(bool sorted = true, QWidget* parent = nullptr) : QComboBox(parent), m_sorted(sorted) {}

    void Link(int kind, CPackEdit* edit, CPackCombo* partner, std::span<const std::string_view> names = {});
    virtual void OnOwnerChanged();

    void FillOwners();
    void FillFixedList();
    void FillList(std::span<const std::string_view> names);
    void FillValues();

    // The open list is as wide as its longest row, so that long names read whole however
    // narrow the closed list stands in its dialog.
    void showPopup() override;

private:
    // The row where the label went; its item data is set on that row.
    int AddRow(std::string_view label, std::uint32_t rowData);

    bool m_sorted;
    int m_kind = None;
    CPackCombo* m_owner = nullptr;
    CPackCombo* m_values = nullptr;
    CPackEdit* m_edit = nullptr;
};

} // namespace app
