#include "app/bhav/ItemEditModel.h"

#include <algorithm>
#include <vector>

#include "app/bhav/wizards/OperandWizards.h"
#include "core/util/CUtilFormat.h"
#include "core/writing/PackItemTemp.h"
#include "resources/PackNodeBHAV.h"

namespace app {
namespace {

constexpr std::uint32_t kBHAV = 0x42484156;

} // namespace

ItemEditModel::ItemEditModel(PackItemTemp& current, PackNodeBHAV& decoder) : m_current(current), m_decoder(decoder) {}

void ItemEditModel::ClearFields()
{
    const std::uint16_t moveTarget = m_fields.moveTarget;
    m_fields = ItemEditFields{};
    m_fields.moveTarget = moveTarget;
}

bool ItemEditModel::HoldsShownBhav() const
{
    // The page of another type's item is hidden, but its fields must never write a BHAV
    // header into that item.
    return m_current.HasData() && m_current.GetType() == kBHAV && m_current.GetRow() == m_shownRow &&
           m_current.GetFileName() == m_shownPath;
}

void ItemEditModel::ShowItem()
{
    ClearFields();
    m_selected = -1;
    m_shownPath = m_current.GetFileName();
    m_shownRow = m_current.GetRow();
    if (!HoldsShownBhav())
        return;
    // Parsed here, not taken as the grid left it: the fields then show these bytes whatever
    // the order in which the panes heard of the item.
    m_decoder.LoadNode(&m_current);
    PackNodeBHAV::HeaderFields header;
    if (!m_decoder.GetHeaderFields(header))
        return;
    m_fields.format = header.format;
    m_fields.treeVersion = header.treeVersion;
    m_fields.headerFlag = header.headerFlag;
    m_fields.argCount = header.argCount;
    m_fields.localCount = header.localCount;
    m_fields.instructionCount = header.instructionCount;
    m_fields.treeType = m_decoder.GetTreeType();
}

bool ItemEditModel::SelectNode(int index)
{
    if (index >= 0 && HoldsShownBhav()) {
        m_decoder.LoadNode(&m_current);
        BhavInstruction instruction;
        std::string text;
        if (m_decoder.GetInstruction(index, instruction, text)) {
            m_fields.opcode = instruction.opcode;
            m_fields.trueTarget = instruction.trueTarget;
            m_fields.falseTarget = instruction.falseTarget;
            m_fields.nodeVersion = instruction.nodeVersion;
            m_fields.operands = instruction.operands;
            m_fields.description = std::move(text);
            m_selected = index;
            return true;
        }
    }
    // No instruction is selected: a later edit writes the header alone.
    m_selected = -1;
    return false;
}

std::uint16_t ItemEditModel::KeepTargetIfRefused(int index, bool trueTarget, std::uint16_t target,
                                                 std::vector<std::string>& refusals) const
{
    if (m_decoder.HoldsTarget(target))
        return target;
    // Stored, it would read back as another instruction.
    const std::uint16_t stored = trueTarget ? m_decoder.GetTrueTarget(index) : m_decoder.GetFalseTarget(index);
    refusals.push_back(CUtil::FormatText(
        "The %s target %04X was refused: a tree of format %04X holds its targets in one byte (instructions up to FF, "
        "True, False and Error). The stored target %X was kept.",
        trueTarget ? "true" : "false", unsigned{target}, unsigned{m_decoder.GetFormat()}, unsigned{stored}));
    return stored;
}

void ItemEditModel::KeepStoredOperands(int index, std::vector<std::string>& refusals)
{
    // The oldest formats store 8 operand bytes: the others given are dropped, and the fields
    // take what the tree stores, or they would show bytes that a save never writes.
    OperandBytes stored{};
    if (!m_decoder.GetOperands(index, stored) || stored == m_fields.operands)
        return;
    const auto kept = static_cast<unsigned>(m_decoder.GetInstructionSize() - m_decoder.GetOperandOffset());
    refusals.push_back(CUtil::FormatText("Format %04X keeps only %u operand bytes: bytes %X to F were not written.",
                                         unsigned{m_decoder.GetFormat()}, kept, kept));
    m_fields.operands = stored;
}

ItemEditModel::WriteResult ItemEditModel::WriteBack(bool headerOnly, const std::optional<std::string>& rename)
{
    WriteResult result;
    if (!HoldsShownBhav())
        return result;
    m_decoder.LoadNode(&m_current);
    if (!m_decoder.HasContent()) {
        // Its bytes end before the header does: there is no header to take the value, and the
        // field must not show what the tree does not hold.
        result.refusals.push_back(CUtil::FormatText(
            "The change was not stored: the tree ends inside its header (%u bytes), which cannot take it.",
            static_cast<unsigned>(m_current.GetData().size())));
        result.nothingTaken = true;
        return result;
    }
    // The header's setters mark the tree changed whatever they are given: a value refused (and
    // told) or typed as it was leaves the bytes as they were, and must leave no change to ask
    // about that Yes would write as the bytes already are.
    const bool wasDirty = m_current.IsDirty();
    const std::vector<std::uint8_t> before(m_current.GetData().begin(), m_current.GetData().end());
    const int count = m_decoder.GetInstructionCount();
    const std::uint16_t format = m_decoder.GetFormat();
    m_decoder.SetHeader(rename ? *rename : m_decoder.GetStoredName(), m_fields.format, m_fields.treeType,
                        m_fields.argCount, m_fields.localCount, m_fields.headerFlag, m_fields.treeVersion);
    if (m_decoder.GetFormat() != m_fields.format)
        result.refusals.push_back(CUtil::FormatText(
            "The format %04X was refused: a tree's format changes only between 8007, 8008 and 8009. The format stays "
            "%04X; the other header values were written.",
            unsigned{m_fields.format}, unsigned{format}));

    const int index = m_selected;
    if (!headerOnly && index >= 0 && index < count && m_decoder.IsValidRecord(0, index)) {
        m_fields.trueTarget = KeepTargetIfRefused(index, true, m_fields.trueTarget, result.refusals);
        m_fields.falseTarget = KeepTargetIfRefused(index, false, m_fields.falseTarget, result.refusals);
        BhavInstruction instruction;
        instruction.opcode = m_fields.opcode;
        instruction.trueTarget = m_fields.trueTarget;
        instruction.falseTarget = m_fields.falseTarget;
        instruction.nodeVersion = m_fields.nodeVersion;
        instruction.operands = m_fields.operands;
        if (m_decoder.SetInstruction(index, instruction)) {
            result.instruction = index;
            KeepStoredOperands(index, result.refusals);
        }
    }
    result.stored = m_decoder.StoreNode(true, true);
    if (!wasDirty && std::ranges::equal(m_current.GetData(), before))
        m_current.SetDirty(false);
    if (result.instruction)
        m_fields.description = m_decoder.DescribeInstruction(index);
    return result;
}

bool ItemEditModel::IsTreeCall(std::uint16_t opcode)
{
    return opcode >= 0x100 && opcode <= 0x2FFF;
}

bool ItemEditModel::HasOperandWizard(std::uint16_t opcode)
{
    return FindOperandWizard(opcode).has_value();
}

} // namespace app
