/*
 * Refuses a constant that does not fit the operand word, while the exchange is still reading the
 * controls and nothing has been packed.
 */
#include "app/bhav/wizards/PickerValueCheck.h"

#include "app/bhav/wizards/CPackEdit.h"
#include "core/util/CUtilConst.h"
#include "core/util/CUtilFormat.h"
#include "platform/MessageBox.h"

namespace app {

void DDV_PickerValue(CUtil::DataExchange& dx, CPackEdit* edit)
{
    // An exchange that has already failed is left alone, so the user is not warned a second time
    // for the same OK.
    if (dx.failed || !dx.saving || !edit || !edit->ConstForm())
        return;
    const std::string text = edit->text().toStdString();
    if (CUtil::ConstTextFits(text))
        return;
    platform::ShowMessageBox(CUtil::FormatText("The constant \"%s\" cannot be stored in an operand: its instance or "
                                               "index is out of range (the index goes up to 0x7F, or 0x7 in the temp "
                                               "form). The operands were left unchanged.",
                                               text),
                             platform::MB_ICONWARNING);
    dx.Fail(edit);
}

} // namespace app
