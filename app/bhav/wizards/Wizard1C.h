#pragma once
// Run Tree by Name: the tree named by a string of the STR# 0x12F list of a scope, the trees to
// ignore, how the called tree gets its parameters (three owner/value rows when they are given
// here) and the stack it runs in. No control is ever disabled: the parameter rows are read
// only when "in parameters as following" is chosen.

#include <array>
#include <cstdint>
#include <memory>

#include "app/bhav/wizards/OperandDialog.h"
#include "app/bhav/wizards/RadioGroup.h"

class QComboBox;
class QLineEdit;
class QPlainTextEdit;

namespace app {

class Wizard1C : public OperandDialog {
    Q_OBJECT
public:
    Wizard1C();
    ~Wizard1C() override;

    // The members the exchange fills: the radio groups by index, the texts as numbers.
    int m_nScope = 0;
    std::uint8_t m_nStringIndex = 0;
    int m_bIgnoreGlobal = 0;
    int m_bIgnoreSemiGlobal = 0;
    int m_nParams = 0;
    std::array<std::uint16_t, 3> m_wParamValue{};
    std::array<std::uint8_t, 3> m_nParamIndex{};
    int m_nStack = 0;

    const RadioGroup& ScopeRadios() const { return *m_scope; }
    const RadioGroup& ParamsRadios() const { return *m_params; }
    const RadioGroup& StackRadios() const { return *m_stack; }
    QLineEdit* StringIndexEdit() const { return m_stringIndex; }
    QPushButton* PickButton() const { return m_pick; }
    QPlainTextEdit* StringText() const { return m_stringText; }
    QCheckBox* IgnoreGlobalCheck() const { return m_ignoreGlobal; }
    QCheckBox* IgnoreSemiGlobalCheck() const { return m_ignoreSemiGlobal; }
    QComboBox* OwnerList(std::size_t row) const { return m_owner[row]; }
    QLineEdit* ValueEdit(std::size_t row) const { return m_value[row]; }
    QLineEdit* IndexEdit(std::size_t row) const { return m_index[row]; }

protected:
    void DoDataExchange(CUtil::DataExchange& dx) override;
    bool OnInitDialog() override;
    OperandBytes PackOperands() override;

private:
    std::unique_ptr<RadioGroup> m_scope;
    QLineEdit* m_stringIndex;
    QPushButton* m_pick;
    QPlainTextEdit* m_stringText;
    QCheckBox* m_ignoreGlobal;
    QCheckBox* m_ignoreSemiGlobal;
    std::unique_ptr<RadioGroup> m_params;
    std::array<QComboBox*, 3> m_owner{};
    std::array<QLineEdit*, 3> m_value{};
    std::array<QLineEdit*, 3> m_index{};
    std::unique_ptr<RadioGroup> m_stack;
};

} // namespace app
