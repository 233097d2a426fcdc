/*
 * Maps an opcode to its operand dialog and keeps the functions that run the dialogs. A lookup in
 * the constant table yields a row whose id then picks the slot in the runner array, so table,
 * enumeration and array share one order. The raw operand editor has a single slot of its own,
 * independent of the opcode.
 */
#include "app/bhav/wizards/OperandWizards.h"

#include <algorithm>

#include "core/util/CUtilFormat.h"
#include "platform/SharedValue.h"
#include "res/StringIds.h"
#include "resources/NameTables.h"

namespace app {
namespace {

using enum OperandWizardId;

// Both opcode bounds are inclusive; the last row alone spans a range. The id is a row position,
// not an opcode: Wizard07 is row 3.
constexpr std::array<OperandWizardInfo, kOperandWizardCount> kTable = {{
    {Wizard00, 0x00, 0x00, "Wizard00", 409},
    {Wizard01, 0x01, 0x01, "Wizard01", 410},
    {Wizard02, 0x02, 0x02, "Wizard02", 411},
    {Wizard07, 0x07, 0x07, "Wizard07", 412},
    {Wizard08, 0x08, 0x08, "Wizard08", 413},
    {Wizard0B, 0x0B, 0x0B, "Wizard0B", 414},
    {Wizard0C, 0x0C, 0x0C, "Wizard0C", 415},
    {Wizard0E, 0x0E, 0x0E, "Wizard0E", 416},
    {Wizard0F, 0x0F, 0x0F, "Wizard0F", 417},
    {Wizard11, 0x11, 0x11, "Wizard11", 419},
    {Wizard12, 0x12, 0x12, "Wizard12", 420},
    {Wizard14, 0x14, 0x14, "Wizard14", 421},
    {Wizard16, 0x16, 0x16, "Wizard16", 422},
    {Wizard1B, 0x1B, 0x1B, "Wizard1B", 423},
    {Wizard1C, 0x1C, 0x1C, "Wizard1C", 820},
    {Wizard1E, 0x1E, 0x1E, "Wizard1E", 424},
    {Wizard21, 0x21, 0x21, "Wizard21", 870},
    {Wizard25, 0x25, 0x25, "Wizard25", 425},
    {Wizard30, 0x30, 0x30, "Wizard30", 426},
    {Wizard79, 0x79, 0x79, "Wizard79", 2021},
    {Wizard100, 0x100, 0x2FFF, "Wizard100", 418},
}};

// The table's rows are in id order, so a row is found by its id.
static_assert([] {
    // A forgotten row fails here too: it would be zero-filled and carry the id of row 0. A new
    // dialog therefore needs its enumerator, its row and the count changed together.
    for (std::size_t i = 0; i < kTable.size(); ++i)
        if (static_cast<std::size_t>(kTable[i].id) != i)
            return false;
    return true;
}());

// Created on the first call, so a runner can be installed even during static initialisation.
std::array<platform::SharedValue<OperandWizardRunner>, kOperandWizardCount>& Runners()
{
    static std::array<platform::SharedValue<OperandWizardRunner>, kOperandWizardCount> runners;
    return runners;
}

platform::SharedValue<RawOperandEditor>& RawEditor()
{
    static platform::SharedValue<RawOperandEditor> editor;
    return editor;
}

} // namespace

std::span<const OperandWizardInfo> OperandWizardTable()
{
    return kTable;
}

// The ranges do not overlap, so the first match is the only one: 0x2A0 finds the last row, 0x03
// and 0x3000 find none.
std::optional<OperandWizardInfo> FindOperandWizard(std::uint16_t opcode)
{
    const auto found = std::find_if(kTable.begin(), kTable.end(), [opcode](const OperandWizardInfo& row) {
        return row.firstOpcode <= opcode && opcode <= row.lastOpcode;
    });
    if (found == kTable.end())
        return std::nullopt;
    return *found;
}

// Goes by the list of primitive names, not by the dialog table, so a named primitive without a
// dialog also gets a caption with its name.
std::string OperandWizardTitle(std::uint16_t opcode)
{
    if (opcode < PrimitiveNames.size())
        return CUtil::LoadString(IDS_WIZARD_PREFIX) +
               CUtil::FormatText("0x%X (%s)", unsigned{opcode}, std::string(PrimitiveNames[opcode]));
    return "Wizard: Parameters";
}

void SetOperandWizard(OperandWizardId id, OperandWizardRunner runner)
{
    Runners()[static_cast<std::size_t>(id)].Set(std::move(runner));
}

OperandWizardRunner GetOperandWizard(OperandWizardId id)
{
    return Runners()[static_cast<std::size_t>(id)].Get();
}

void SetRawOperandEditor(RawOperandEditor editor)
{
    RawEditor().Set(std::move(editor));
}

RawOperandEditor GetRawOperandEditor()
{
    return RawEditor().Get();
}

} // namespace app
