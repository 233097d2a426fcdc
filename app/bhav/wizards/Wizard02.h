/*
 * Declares a dialog that holds two owner/value pickers and an operator list, and exposes them
 * read-only while its overrides check, fill and pack them.
 */
#pragma once
// Expression: two owner/value operands around an operator.

#include "app/bhav/wizards/OperandDialog.h"

namespace app {

class Wizard02 : public OperandDialog {
    Q_OBJECT
public:
    Wizard02();

    const OwnerValuePicker& Left() const { return m_left; }
    CPackCombo* OperatorList() const { return m_operator; }
    const OwnerValuePicker& Right() const { return m_right; }

protected:
    void DoDataExchange(CUtil::DataExchange& dx) override;
    bool OnInitDialog() override;
    OperandBytes PackOperands() override;

private:
    // Declared before m_operator, so the left picker is created first, whatever the order of the
    // initializer list.
    OwnerValuePicker m_left;
    CPackCombo* m_operator;
    OwnerValuePicker m_right;
};

} // namespace app
