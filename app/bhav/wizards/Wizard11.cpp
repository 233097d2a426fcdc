/*
 * Collects a wait in ticks and two options. Handling sub queue interactions excludes the other
 * settings, so checking that box disables the ticks edit and the push box. Check boxes and text
 * pass through members, which PackOperands hands on.
 */
#include "app/bhav/wizards/Wizard11.h"

#include <QCheckBox>
#include <QLineEdit>

#include "app/bhav/wizards/PrimitivePacking.h"

namespace app {
namespace {

constexpr int kParamLimit = 4;

} // namespace

Wizard11::Wizard11()
    : OperandDialog(419, "Wizard11", {250, 121}), m_subQueue(AddCheck(373, " Handle Sub Queue Interactions")),
      m_param(AddHexText(374, kParamLimit)), m_allowPush(AddCheck(372, " allow push"))
{
    AddRow({m_subQueue});
    AddRow({Static("for Param"), m_param, Static("ticks")});
    AddRow({m_allowPush});
    connect(m_subQueue, &QCheckBox::clicked, this, &Wizard11::OnSubQueueCheck);
    connect(m_allowPush, &QCheckBox::clicked, this, &Wizard11::UpdateDataOnly);
}

void Wizard11::DoDataExchange(CUtil::DataExchange& dx)
{
    DDX_Check(dx, m_subQueue, m_bSubQueue);
    DDX_HexText(dx, m_param, m_strParam, kParamLimit);
    DDX_Check(dx, m_allowPush, m_bAllowPush);
}

bool Wizard11::OnInitDialog()
{
    OperandDialog::OnInitDialog();
    // Sets the enabled state on opening by the same path as a click.
    OnSubQueueCheck();
    return true;
}

void Wizard11::OnSubQueueCheck()
{
    UpdateData(true);
    EnableWhile(m_bSubQueue == 0, {m_param, m_allowPush});
}

OperandBytes Wizard11::PackOperands()
{
    // Fills the state by position; the two flags are both bool, so swapping them would compile
    // unnoticed.
    return PackWizard11({m_bSubQueue != 0, m_strParam, m_bAllowPush != 0});
}

} // namespace app
