#pragma once
// Random Number: a destination := random from 0 to < a range, both owner/value operands.

#include "app/bhav/wizards/OperandDialog.h"

namespace app {

class Wizard08 : public OperandDialog {
    Q_OBJECT
public:
    Wizard08();

    const OwnerValuePicker& Destination() const { return m_destination; }
    const OwnerValuePicker& Range() const { return m_range; }

protected:
    void DoDataExchange(CUtil::DataExchange& dx) override;
    bool OnInitDialog() override;
    OperandBytes PackOperands() override;

private:
    OwnerValuePicker m_destination;
    OwnerValuePicker m_range;
};

} // namespace app
