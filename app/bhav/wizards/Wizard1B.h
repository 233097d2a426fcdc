#pragma once
// Go To Relative Position: where and facing which way, and two flags.

#include "app/bhav/wizards/OperandDialog.h"

namespace app {

class Wizard1B : public OperandDialog {
    Q_OBJECT
public:
    Wizard1B();

    int m_bNoFailureTrees = 0;
    int m_bAllowDifferentAltitudes = 0;

protected:
    void DoDataExchange(CUtil::DataExchange& dx) override;
    bool OnInitDialog() override;
    OperandBytes PackOperands() override;

private:
    QComboBox* m_location;
    QComboBox* m_direction;
    QCheckBox* m_noFailureTrees;
    QCheckBox* m_allowDifferentAltitudes;
};

} // namespace app
