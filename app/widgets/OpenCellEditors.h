#pragma once
// The cell editors left open in a window's views: a way out of the shown item ends each as
// Enter ends it, before anything is asked, so that what was typed in a cell (an item's name in
// the item list, a record, a label, a value of the XML grid) is asked about with the rest
// rather than arriving after the item went.

#include <QPointer>
#include <QWidget>

#include "core/writing/PendingChange.h"

namespace app {

class OpenCellEditors : public PendingChange {
public:
    explicit OpenCellEditors(QWidget& window) : m_window(&window) {}
    void TakeOpenEdit() override;

private:
    QPointer<QWidget> m_window;
};

// Ends the editor the view has open on its current cell, as Enter ends it; false when none was
// open.
bool EndOpenCellEditor(class QAbstractItemView& view);

} // namespace app
