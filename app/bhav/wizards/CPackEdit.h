#pragma once
// The value edit of an owner/value pair: a 16-bit value shown in hexadecimal, or in the
// constant form while the owner is Const. No text limit: whatever is typed reads as a value.

#include <QLineEdit>

#include <cstdint>

namespace app {

class CPackEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit CPackEdit(QWidget* parent = nullptr) : QLineEdit(parent) {}

    // Stores the value and its form and shows its text.
    void SetValue(std::uint16_t value, bool constForm);
    // Reads the text in the stored form.
    std::uint16_t GetValue();
    void Exchange(bool constForm, bool save);
    bool ConstForm() const { return m_bConst; }

private:
    std::uint16_t m_wValue = 0;
    bool m_bConst = false;
};

} // namespace app
