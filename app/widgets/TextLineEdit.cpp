/*
 * Lifts Qt's length limit from line edits, whether made here or by the cell delegate, and marks
 * exempt ones with a dynamic property.
 */
#include "app/widgets/TextLineEdit.h"

#include <QLineEdit>

#include <limits>

namespace app {

void HoldWholeText(QLineEdit* edit)
{
    if (edit)
        edit->setMaxLength(std::numeric_limits<int>::max());
}

QLineEdit* NewTextLineEdit(QWidget* parent)
{
    auto* edit = new QLineEdit(parent);
    HoldWholeText(edit);
    return edit;
}

namespace {

constexpr char kNotAStoredText[] = "notAStoredText";

} // namespace

void MarkNotAStoredText(QLineEdit* edit)
{
    if (edit)
        edit->setProperty(kNotAStoredText, true);
}

bool IsMarkedNotAStoredText(const QLineEdit* edit)
{
    // An editor never marked has no such property, which reads as false.
    return edit && edit->property(kNotAStoredText).toBool();
}

QWidget* TextCellDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                        const QModelIndex& index) const
{
    QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
    // The cast gives null for an editor of another kind, which HoldWholeText ignores.
    HoldWholeText(qobject_cast<QLineEdit*>(editor));
    return editor;
}

} // namespace app
