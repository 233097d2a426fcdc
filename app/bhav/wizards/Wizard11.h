#pragma once
// Idle for Input: the parameter that holds the tick count and " allow push", or the sub-queue
// form, which carries neither.

#include <string>

#include "app/bhav/wizards/OperandDialog.h"

namespace app {

class Wizard11 : public OperandDialog {
    Q_OBJECT
public:
    Wizard11();

    int m_bSubQueue = 0;
    std::string m_strParam = "0000";
    int m_bAllowPush = 0;

    // The tick parameter and " allow push" apply only while the sub-queue form is clear.
    void OnSubQueueCheck();

protected:
    void DoDataExchange(CUtil::DataExchange& dx) override;
    bool OnInitDialog() override;
    OperandBytes PackOperands() override;

private:
    QCheckBox* m_subQueue;
    QLineEdit* m_param;
    QCheckBox* m_allowPush;
};

} // namespace app
