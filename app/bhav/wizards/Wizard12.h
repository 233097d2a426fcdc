#pragma once
// Remove Object Instance: which object, " return immediately" and " cleanup all".

#include "app/bhav/wizards/OperandDialog.h"

namespace app {

class Wizard12 : public OperandDialog {
    Q_OBJECT
public:
    Wizard12();

    int m_bReturnImmediately = 0;
    int m_bCleanupAll = 0;

protected:
    void DoDataExchange(CUtil::DataExchange& dx) override;
    bool OnInitDialog() override;
    OperandBytes PackOperands() override;

private:
    QComboBox* m_object;
    QCheckBox* m_returnImmediately;
    QCheckBox* m_cleanupAll;
};

} // namespace app
