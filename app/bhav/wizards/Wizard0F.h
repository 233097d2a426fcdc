/*
 * Declares a dialog with one owner list and one hexadecimal value, of which just the value is
 * mirrored in a member.
 */
#pragma once
// Break Point: if an owner/value is not 0, break.

#include <string>

#include "app/bhav/wizards/OperandDialog.h"

namespace app {

class Wizard0F : public OperandDialog {
    Q_OBJECT
public:
    Wizard0F();

    // The text that gets packed; the edit reaches it through DoDataExchange.
    std::string m_strValue = "0000";

    QComboBox* OwnerList() const { return m_owner; }
    QLineEdit* ValueEdit() const { return m_value; }

protected:
    void DoDataExchange(CUtil::DataExchange& dx) override;
    bool OnInitDialog() override;
    OperandBytes PackOperands() override;

private:
    QComboBox* m_owner;
    QLineEdit* m_value;
};

} // namespace app
