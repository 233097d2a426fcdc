#pragma once
// Gosub Found Action: which of the found actions.

#include "app/bhav/wizards/OperandDialog.h"

namespace app {

class Wizard1E : public OperandDialog {
    Q_OBJECT
public:
    Wizard1E();

protected:
    bool OnInitDialog() override;
    OperandBytes PackOperands() override;

private:
    QComboBox* m_action;
};

} // namespace app
