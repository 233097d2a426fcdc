#pragma once
// A radio group of an operand dialog in its group box: the buttons, each known by its id, and
// the exchange of the chosen button's index (0 for the first) with the dialog's member.

#include <QGroupBox>

#include <initializer_list>
#include <utility>
#include <vector>

#include "app/widgets/WidgetHelpers.h"

class QButtonGroup;
class QGridLayout;
class QRadioButton;

namespace app {

class RadioGroup {
public:
    // The buttons (id, text) in their order; the box has the title and lays them out top down,
    // each in row i, column 0 of its grid.
    RadioGroup(QWidget* parent, const char* title, std::initializer_list<std::pair<int, const char*>> buttons);

    QGroupBox* Box() const { return m_box; }
    QRadioButton* Button(std::size_t index) const { return m_buttons[index]; }
    const std::vector<QRadioButton*>& Buttons() const { return m_buttons; }
    // The controls that belong to a button, in a row beside it.
    void Beside(std::size_t index, std::initializer_list<QWidget*> widgets);
    QGridLayout* Grid() const { return m_grid; }

    // Loading checks the button of the index; saving reads the index of the checked button
    // (-1 when none is).
    void Exchange(CUtil::DataExchange& dx, int& index) const;

private:
    QGroupBox* m_box;
    QButtonGroup* m_group;
    QGridLayout* m_grid;
    std::vector<QRadioButton*> m_buttons;
};

} // namespace app
