#pragma once
// Find 5 Worst Motives: whose motives and which kind, two caller's lists in table order.

#include "app/bhav/wizards/OperandDialog.h"

namespace app {

class Wizard21 : public OperandDialog {
    Q_OBJECT
public:
    Wizard21();

protected:
    bool OnInitDialog() override;
    OperandBytes PackOperands() override;

private:
    // An unsorted picker list: its rows stand in table order, each row's index its code.
    CPackCombo* AddCallerList(int id);

    CPackCombo* m_owner;
    CPackCombo* m_motiveType;
};

} // namespace app
