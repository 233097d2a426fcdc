#include "app/widgets/OpenCellEditors.h"

#include <QAbstractItemDelegate>
#include <QAbstractItemView>

#include <vector>

namespace app {

bool EndOpenCellEditor(QAbstractItemView& view)
{
    const QModelIndex cell = view.currentIndex();
    // The program's views open no persistent editors (and Qt tells an editor under way from one
    // only by asking the view's private state): the widget on the current cell is its editor.
    QWidget* editor = cell.isValid() ? view.indexWidget(cell) : nullptr;
    QAbstractItemDelegate* delegate = editor ? view.itemDelegateForIndex(cell) : nullptr;
    if (!delegate)
        return false;
    emit delegate->commitData(editor);
    emit delegate->closeEditor(editor, QAbstractItemDelegate::NoHint);
    return true;
}

void OpenCellEditors::TakeOpenEdit()
{
    if (!m_window)
        return;
    // An editor's end may show a box, whose loop may rebuild a view: each is held by a guard.
    std::vector<QPointer<QAbstractItemView>> views;
    for (QAbstractItemView* view : m_window->findChildren<QAbstractItemView*>())
        views.emplace_back(view);
    for (const QPointer<QAbstractItemView>& view : views)
        if (view)
            EndOpenCellEditor(*view);
}

} // namespace app
