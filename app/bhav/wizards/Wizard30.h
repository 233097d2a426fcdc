#pragma once
// Stop ALL Sounds: of Me or of the stack object, one radio group.

#include "app/bhav/wizards/OperandDialog.h"

class QRadioButton;

namespace app {

class Wizard30 : public OperandDialog {
    Q_OBJECT
public:
    Wizard30();

    int m_nWhose = 0; // the checked radio button from " of Me": 0 Me, 1 Stack Object

protected:
    void DoDataExchange(CUtil::DataExchange& dx) override;
    OperandBytes PackOperands() override;

private:
    QRadioButton* m_ofMe;
    QRadioButton* m_ofStackObject;
};

} // namespace app
