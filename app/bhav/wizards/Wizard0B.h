#pragma once
// Get Distance To: the Temp that takes the distance, from Me or from the object in an
// owner/value pair, to the Stack Object, optionally in 1/100ths of a tile.

#include "app/bhav/wizards/OperandDialog.h"

namespace app {

class Wizard0B : public OperandDialog {
    Q_OBJECT
public:
    Wizard0B();

    int m_bMe = 0;
    int m_bHundredths = 0;

    CPackEdit* TempEdit() const { return m_temp; }
    QCheckBox* MeBox() const { return m_me; }
    const OwnerValuePicker& Other() const { return m_other; }
    QCheckBox* HundredthsBox() const { return m_hundredths; }

protected:
    void DoDataExchange(CUtil::DataExchange& dx) override;
    bool OnInitDialog() override;
    OperandBytes PackOperands() override;

private:
    void OnMeClicked();

    CPackEdit* m_temp;
    QCheckBox* m_me;
    OwnerValuePicker m_other;
    QCheckBox* m_hundredths;
};

} // namespace app
