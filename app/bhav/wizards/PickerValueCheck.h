#pragma once
// The check a dialog's exchange runs on a picker value edit before OK packs it: in the Const
// form the text must name a constant that the operand word holds whole. Packing a larger
// instance or index would silently drop its high bits and point the instruction at another
// constant, so such a text is refused instead.

#include "app/widgets/WidgetHelpers.h"

namespace app {

class CPackEdit;

// Saving: a Const-form text whose instance or index the word cannot hold shows a warning and
// fails the exchange, so OK leaves the dialog open and the operands as they were. Loading and
// the plain form check nothing.
void DDV_PickerValue(CUtil::DataExchange& dx, CPackEdit* edit);

} // namespace app
