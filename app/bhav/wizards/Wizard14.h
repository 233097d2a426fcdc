/*
 * Declares a dialog whose three flag members are filled by the exchange and read by PackOperands,
 * while the function choice lives only in its list widget.
 */
#pragma once
// Run Functional Tree: the function and three flags.

#include "app/bhav/wizards/OperandDialog.h"

namespace app {

class Wizard14 : public OperandDialog {
    Q_OBJECT
public:
    Wizard14();

    int m_bChangeIcon = 0;
    int m_bPassParameters = 0;
    int m_bCheckTreeOnly = 0;

protected:
    void DoDataExchange(CUtil::DataExchange& dx) override;
    bool OnInitDialog() override;
    OperandBytes PackOperands() override;

private:
    QComboBox* m_function;
    QCheckBox* m_changeIcon;
    QCheckBox* m_passParameters;
    QCheckBox* m_checkTreeOnly;
};

} // namespace app
