#pragma once
// The instruction and header editor without its widgets: the header of the current BHAV and
// the one instruction that the grid has selected, as the editor's fields hold them, and the
// write-back that stores every change into the shared decoder and the current item at once.
// The item's bytes are the reference: each write starts from a fresh parse of them.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class PackItemTemp;
class PackNodeBHAV;

namespace app {

struct ItemEditFields {
    // The header ("Tree").
    std::uint16_t format = 0;
    std::uint8_t argCount = 0;
    std::uint8_t localCount = 0;
    std::uint8_t headerFlag = 0;
    std::uint8_t treeType = 0;
    std::uint32_t treeVersion = 0;
    std::uint16_t instructionCount = 0;
    // The instruction ("Node"). Each target is also the text of its box, which may say
    // something else while the user types; only the box's handlers set the word from it.
    std::uint16_t opcode = 0;
    std::uint8_t nodeVersion = 0;
    std::uint16_t trueTarget = 0;
    std::uint16_t falseTarget = 0;
    std::string trueTargetText;
    std::string falseTargetText;
    std::array<std::uint8_t, 16> operands{};
    std::string description;
    std::uint16_t moveTarget = 0;
};

class ItemEditModel {
public:
    ItemEditModel(PackItemTemp& current, PackNodeBHAV& decoder);

    ItemEditFields& Fields() { return m_fields; }
    const ItemEditFields& Fields() const { return m_fields; }

    // Every field 0 and the description empty; the move target keeps its value.
    void ClearFields();
    // A BHAV is shown: the fields cleared and the header read (nothing when the item holds no
    // BHAV data); no instruction is selected.
    void ShowItem();
    // The grid selected an instruction: its fields are read. An index that names no
    // instruction (negative: no data cell) keeps the fields, selects none and gives false.
    bool SelectNode(int index);
    // The instruction that the grid has selected, as it last told; -1 for none.
    int SelectedRecord() const { return m_selected; }

    struct WriteResult {
        bool stored = false;            // the item took the rebuilt bytes
        std::optional<int> instruction; // the instruction written, if one was
        std::vector<std::string> refusals; // each value that was not written, and why
        bool nothingTaken = false;         // the tree took none of the fields: they show it again
    };
    // Stores the fields: the header always, the selected instruction too unless headerOnly.
    // The tree is renamed only when a rename is given; without one its name field keeps every
    // byte. A format the tree cannot take and a target its format cannot hold are left as
    // stored, and said so; everything else is written.
    WriteResult WriteBack(bool headerOnly, const std::optional<std::string>& rename = std::nullopt);

    // "View": the instruction calls a tree.
    static bool IsTreeCall(std::uint16_t opcode);
    // "Wiz" beside the operands: the opcode has an operand dialog.
    static bool HasOperandWizard(std::uint16_t opcode);

    // The current item holds BHAV data and is still the item shown.
    bool HoldsShownBhav() const;

private:
    // After the instruction was written: operand bytes its format does not store are said,
    // and the fields take the stored ones.
    void KeepStoredOperands(int index, std::vector<std::string>& refusals);
    std::uint16_t KeepTargetIfRefused(int index, bool trueTarget, std::uint16_t target,
                                      std::vector<std::string>& refusals) const;

    PackItemTemp& m_current;
    PackNodeBHAV& m_decoder;
    ItemEditFields m_fields;
    int m_selected = -1;
    // The item shown: its package and row. The fields of one tree are never written into
    // another that became the current item before the editor heard of it.
    std::string m_shownPath;
    int m_shownRow = -1;
};

} // namespace app
