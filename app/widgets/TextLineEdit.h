#pragma once
// The one rule of how much text a line editor of a stored text holds: all of it. Qt's line
// editors stop at 32,767 characters, and a cell's commit reads the tail they never took in as
// deleted; every line editor of an item's text is made, or its cells' editors are made, here.

#include <QStyledItemDelegate>

class QLineEdit;

namespace app {

// Lets the editor hold a text of any length, the one it is given and whatever is typed into
// it. A field with a byte limit of its own keeps it in its validator or its setter.
void HoldWholeText(QLineEdit* edit);

// A line editor of a stored text.
QLineEdit* NewTextLineEdit(QWidget* parent = nullptr);

// A line editor of a text that no item stores (a path to open, a name to look up): the rule
// does not bind it. Said where it is made, so that it is told apart from an editor of a stored
// text made without the rule.
void MarkNotAStoredText(QLineEdit* edit);
bool IsMarkedNotAStoredText(const QLineEdit* edit);

// The cell editors of a view of stored texts: Qt's own, holding the whole text.
class TextCellDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
};

} // namespace app
