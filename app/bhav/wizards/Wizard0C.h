#pragma once
// Get Direction To: the owner/value that takes the direction, from Me or from the object in an
// owner/value pair, to the Stack Object, optionally in degrees.

#include <string>

#include "app/bhav/wizards/OperandDialog.h"

namespace app {

class Wizard0C : public OperandDialog {
    Q_OBJECT
public:
    Wizard0C();

    std::string m_strResult = "0000";
    int m_bMe = 0;
    std::string m_strOther = "0000";
    int m_bDegrees = 0;

    QComboBox* ResultOwnerList() const { return m_resultOwner; }
    QLineEdit* ResultEdit() const { return m_result; }
    QCheckBox* MeBox() const { return m_me; }
    QComboBox* OtherOwnerList() const { return m_otherOwner; }
    QLineEdit* OtherEdit() const { return m_other; }
    QCheckBox* DegreesBox() const { return m_degrees; }

protected:
    void DoDataExchange(CUtil::DataExchange& dx) override;
    bool OnInitDialog() override;
    OperandBytes PackOperands() override;

private:
    void OnMeClicked();

    QComboBox* m_resultOwner;
    QLineEdit* m_result;
    QCheckBox* m_me;
    QComboBox* m_otherOwner;
    QLineEdit* m_other;
    QCheckBox* m_degrees;
};

} // namespace app
