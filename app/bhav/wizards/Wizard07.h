#pragma once
// Refresh: whose and what is refreshed, into bytes 0 and 2.

#include "app/bhav/wizards/OperandDialog.h"

namespace app {

class Wizard07 : public OperandDialog {
    Q_OBJECT
public:
    Wizard07();

    QComboBox* ObjectList() const { return m_object; }
    QComboBox* WhatList() const { return m_what; }

protected:
    bool OnInitDialog() override;
    OperandBytes PackOperands() override;

private:
    QComboBox* m_object;
    QComboBox* m_what;
};

} // namespace app
