/*
 * Collects where a direction is stored, the object it is measured from and its unit. The two
 * hexadecimal texts and the check boxes pass through members in the exchange, while the owners are
 * read from their lists at packing. Checking Me disables the second owner and value.
 */
#include "app/bhav/wizards/Wizard0C.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

#include "app/bhav/wizards/DataOwnerChoices.h"

namespace app {
namespace {

constexpr int kValueLimit = 4;

} // namespace

Wizard0C::Wizard0C()
    : OperandDialog(415, "Wizard0C", {250, 121}), m_resultOwner(AddOwnList(350)), m_result(AddHexText(351, kValueLimit)),
      m_me(AddCheck(349, " Me")), m_otherOwner(AddOwnList(352)), m_other(AddHexText(353, kValueLimit)),
      m_degrees(AddCheck(347, " in degress"))
{
    AddRow({m_resultOwner, m_result});
    AddRow({Static(":= direction from"), m_me});
    AddRow({m_otherOwner, m_other});
    AddRow({Static("to Stack Object")});
    AddRow({m_degrees});
    connect(m_me, &QCheckBox::clicked, this, &Wizard0C::OnMeClicked);
    connect(m_degrees, &QCheckBox::clicked, this, &Wizard0C::UpdateDataOnly);
}

void Wizard0C::DoDataExchange(CUtil::DataExchange& dx)
{
    DDX_HexText(dx, m_result, m_strResult, kValueLimit);
    DDX_Check(dx, m_me, m_bMe);
    DDX_HexText(dx, m_other, m_strOther, kValueLimit);
    DDX_Check(dx, m_degrees, m_bDegrees);
}

bool Wizard0C::OnInitDialog()
{
    OperandDialog::OnInitDialog();
    // Both lists get the same choices, so a row means the same owner in either.
    FillList(m_resultOwner, DataOwnerChoices);
    FillList(m_otherOwner, DataOwnerChoices);
    return true;
}

void Wizard0C::OnMeClicked()
{
    // Brings m_bMe up to date with the click; without it the pair would be enabled by the previous
    // state.
    UpdateData(true);
    EnableWhile(m_bMe == 0, {m_otherOwner, m_other});
}

OperandBytes Wizard0C::PackOperands()
{
    Wizard0CState state;
    state.resultOwner = SelectedCode(m_resultOwner);
    state.resultValue = m_strResult;
    // The second owner and value are handed over even when Me is checked, so PackWizard0C receives
    // the flag along with them.
    state.me = m_bMe != 0;
    state.otherOwner = SelectedCode(m_otherOwner);
    state.otherValue = m_strOther;
    state.degrees = m_bDegrees != 0;
    return PackWizard0C(state);
}

} // namespace app
