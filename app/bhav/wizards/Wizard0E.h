#pragma once
// Find Best Object for Function: the function, where to look, two flags, and optionally the
// object in an owner/value pair that the search is relative to.

#include <string>

#include "app/bhav/wizards/OperandDialog.h"

namespace app {

class Wizard0E : public OperandDialog {
    Q_OBJECT
public:
    Wizard0E();

    int m_bLineOfSight = 0;
    int m_bIgnoringLockout = 0;
    int m_bRelative = 0;
    std::string m_strValue = "0000";

    QComboBox* FunctionList() const { return m_function; }
    QComboBox* LocationList() const { return m_location; }
    QCheckBox* LineOfSightBox() const { return m_lineOfSight; }
    QCheckBox* IgnoringLockoutBox() const { return m_ignoringLockout; }
    QCheckBox* RelativeBox() const { return m_relative; }
    QComboBox* OwnerList() const { return m_owner; }
    QLineEdit* ValueEdit() const { return m_value; }

protected:
    void DoDataExchange(CUtil::DataExchange& dx) override;
    bool OnInitDialog() override;
    OperandBytes PackOperands() override;

private:
    void OnRelativeClicked();

    QComboBox* m_function;
    QComboBox* m_location;
    QCheckBox* m_lineOfSight;
    QCheckBox* m_ignoringLockout;
    QCheckBox* m_relative;
    QComboBox* m_owner;
    QLineEdit* m_value;
};

} // namespace app
