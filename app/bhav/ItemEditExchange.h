#pragma once
// The instruction editor's exchange between its fields and its controls, in one fixed order:
// the 16 operand bytes, format, opcode, argument count, local count, tree type, header flag,
// instruction count, tree version, node version, move target, the true and the false target
// text, the description. Numbers are hexadecimal texts; saving stops at the first field that
// refuses its text, so that field and those after it keep their values.

#include <array>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;

namespace app {

struct ItemEditFields;

struct ItemEditControls {
    std::array<QLineEdit*, 16> operands{};
    QLineEdit* format = nullptr;
    QLineEdit* opcode = nullptr;
    QLineEdit* argCount = nullptr;
    QLineEdit* localCount = nullptr;
    QLineEdit* treeType = nullptr;
    QLineEdit* headerFlag = nullptr;
    QLineEdit* instructionCount = nullptr;
    QLineEdit* treeVersion = nullptr;
    QLineEdit* nodeVersion = nullptr;
    QLineEdit* moveTarget = nullptr;
    QComboBox* trueTarget = nullptr;
    QComboBox* falseTarget = nullptr;
    QPlainTextEdit* description = nullptr;
};

class ItemEditExchange {
public:
    // A target text may have this many characters; a longer one is refused on saving only,
    // once for each time the box's text goes over the limit.
    static constexpr int kTargetTextLimit = 5;

    ItemEditExchange(const ItemEditControls& controls, ItemEditFields& fields);

    // The target words go into their texts as "%04X", then every control shows its field. No
    // control reports the change: a load is never an edit.
    void Load();
    // Reads the controls back; false at the first refused field, told in the status bar (a
    // hexadecimal text) or in a warning box (a target text over the limit).
    bool Save();

private:
    bool Run(bool saving);

    ItemEditControls m_controls;
    ItemEditFields& m_fields;
    // Each target box's text over the limit has been warned about (true, false).
    std::array<bool, 2> m_targetWarned{};
};

} // namespace app
