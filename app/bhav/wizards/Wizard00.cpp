/*
 * Asks for a tick count and packs it. PackOperands reads m_strTicks, not the edit, so
 * DoDataExchange must have saved the text before the packing.
 */
#include "app/bhav/wizards/Wizard00.h"

#include <QLineEdit>

#include "app/bhav/wizards/OperandPacking.h"

namespace app {
namespace {

constexpr int kTicksLimit = 2;

} // namespace

Wizard00::Wizard00() : OperandDialog(409, "Wizard00", {250, 119}), m_ticks(AddHexText(327, kTicksLimit))
{
    AddRow({Static("Sleep for"), m_ticks, Static("ticks")});
}

void Wizard00::DoDataExchange(CUtil::DataExchange& dx)
{
    DDX_HexText(dx, m_ticks, m_strTicks, kTicksLimit);
}

OperandBytes Wizard00::PackOperands()
{
    return PackWizard00({m_strTicks});
}

} // namespace app
