#pragma once
// Test Sim Interacting With: nothing to choose; OK writes 16 zeros.

#include "app/bhav/wizards/OperandDialog.h"

namespace app {

class Wizard25 : public OperandDialog {
    Q_OBJECT
public:
    Wizard25();

protected:
    OperandBytes PackOperands() override;
};

} // namespace app
