#pragma once
// Draws a grid cell's text the way its draw format asks (the DrawText bits of GridCells): one
// centred line, or words broken over the lines that fit with an ellipsis where the text is cut.
// Qt's own delegate wraps, but drops the lines that do not fit without saying so.

#include <QStringList>

#include "app/widgets/TextLineEdit.h"

class QFont;

namespace app {

// The lines of a cell's text in a box of that size: one line for a single-line format, else
// the words broken at the width, as many lines as the height holds (at least one); with the
// end-ellipsis bit the last line shown ends in "…" when text is left over, and every line is
// cut to the width.
QStringList CellTextLines(const QString& text, unsigned format, const QFont& font, int width, int height);

class GridCellDelegate : public TextCellDelegate {
    Q_OBJECT
public:
    using TextCellDelegate::TextCellDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

} // namespace app
