/*
 * Keeps a 16-bit value and its text in step: Exchange writes the text from the value or, when
 * saving, reads the value back, in the form given.
 */
#include "app/bhav/wizards/CPackEdit.h"

#include "app/bhav/wizards/OperandPacking.h"

namespace app {

void CPackEdit::SetValue(std::uint16_t value, bool constForm)
{
    m_wValue = value;
    Exchange(constForm, false);
}

std::uint16_t CPackEdit::GetValue()
{
    Exchange(m_bConst, true);
    return m_wValue;
}

void CPackEdit::Exchange(bool constForm, bool save)
{
    m_bConst = constForm;
    if (save)
        m_wValue = ReadPickerValue(text().toStdString(), m_bConst);
    else
        setText(QString::fromStdString(FormatPickerValue(m_wValue, m_bConst)));
}

} // namespace app
