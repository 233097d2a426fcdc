/*
 * Builds a group box of radio buttons and moves the choice to or from an int as a position, while
 * the ids serve just for object names. The order given to the constructor fixes a button's
 * position, grid row and group id together, and Beside and Exchange rely on that match.
 */
#include "app/bhav/wizards/RadioGroup.h"

#include <QButtonGroup>
#include <QRadioButton>
#include <QGridLayout>
#include <QHBoxLayout>

namespace app {

RadioGroup::RadioGroup(QWidget* parent, const char* title,
                       std::initializer_list<std::pair<int, const char*>> buttons)
    : m_box(new QGroupBox(QString::fromUtf8(title), parent)), m_group(new QButtonGroup(m_box)),
      m_grid(new QGridLayout(m_box))
{
    for (const auto& [id, text] : buttons) {
        auto* button = new QRadioButton(QString::fromUtf8(text), m_box);
        button->setObjectName(QStringLiteral("IDC_%1").arg(id));
        // The size is read before push_back, so it is the new button's own index: the third button
        // gets group id 2 and row 2.
        m_group->addButton(button, static_cast<int>(m_buttons.size()));
        m_grid->addWidget(button, static_cast<int>(m_buttons.size()), 0);
        m_buttons.push_back(button);
    }
    m_grid->setColumnStretch(2, 1);
}

void RadioGroup::Beside(std::size_t index, std::initializer_list<QWidget*> widgets)
{
    auto* row = new QHBoxLayout;
    for (QWidget* widget : widgets)
        row->addWidget(widget);
    row->addStretch(1);
    m_grid->addLayout(row, static_cast<int>(index), 1);
}

void RadioGroup::Exchange(CUtil::DataExchange& dx, int& index) const
{
    if (dx.failed)
        return;
    if (dx.saving) {
        index = m_group->checkedId();
        return;
    }
    // An index outside the buttons, such as the -1 saved when none is checked, leaves the present
    // choice alone.
    if (index >= 0 && static_cast<std::size_t>(index) < m_buttons.size())
        m_buttons[static_cast<std::size_t>(index)]->setChecked(true);
}

} // namespace app
