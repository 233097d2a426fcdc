#pragma once
// Sleep: the number of ticks, two hexadecimal digits, into byte 0.

#include <string>

#include "app/bhav/wizards/OperandDialog.h"

class QLineEdit;

namespace app {

class Wizard00 : public OperandDialog {
    Q_OBJECT
public:
    Wizard00();

    std::string m_strTicks = "00";

    QLineEdit* TicksEdit() const { return m_ticks; }

protected:
    void DoDataExchange(CUtil::DataExchange& dx) override;
    OperandBytes PackOperands() override;

private:
    QLineEdit* m_ticks;
};

} // namespace app
