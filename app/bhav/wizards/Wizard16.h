#pragma once
// Turn Body Towards: the mode of turning.

#include "app/bhav/wizards/OperandDialog.h"

namespace app {

class Wizard16 : public OperandDialog {
    Q_OBJECT
public:
    Wizard16();

protected:
    bool OnInitDialog() override;
    OperandBytes PackOperands() override;

private:
    QComboBox* m_mode;
};

} // namespace app
