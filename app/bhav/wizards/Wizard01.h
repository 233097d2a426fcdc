#pragma once
// Generic Sims Call: the call, chosen from its list, into byte 0.

#include "app/bhav/wizards/OperandDialog.h"

namespace app {

class Wizard01 : public OperandDialog {
    Q_OBJECT
public:
    Wizard01();

    QComboBox* CallList() const { return m_call; }

protected:
    bool OnInitDialog() override;
    OperandBytes PackOperands() override;

private:
    QComboBox* m_call;
};

} // namespace app
