#pragma once
// The arguments of a call of another tree: four rows of an owner and a hexadecimal value, or
// " No Param" for a call that passes none.

#include <array>
#include <string>

#include "app/bhav/wizards/OperandDialog.h"

namespace app {

class Wizard100 : public OperandDialog {
    Q_OBJECT
public:
    Wizard100();

    int m_bNoParam = 0;
    std::array<std::string, 4> m_strValues = {"0000", "0000", "0000", "0000"};

    // The rows apply only while " No Param" is clear.
    void OnNoParamCheck();

protected:
    void DoDataExchange(CUtil::DataExchange& dx) override;
    bool OnInitDialog() override;
    OperandBytes PackOperands() override;

private:
    QCheckBox* m_noParam;
    std::array<QComboBox*, 4> m_owners{};
    std::array<QLineEdit*, 4> m_values{};
};

} // namespace app
