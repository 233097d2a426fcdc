/*
 * Edits four argument rows of an owner and a value, or none at all. The rows live in parallel
 * arrays, so index k means the same argument in the controls, the texts and the packed state. The
 * No Param box disables all four rows together, on opening as well as after a click.
 */
#include "app/bhav/wizards/Wizard100.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

#include "app/bhav/wizards/CallOperandPacking.h"
#include "app/bhav/wizards/DataOwnerChoices.h"

namespace app {
namespace {

constexpr int kValueLimit = 4;
// Unlike the other owner lists of these dialogs, the argument rows open at "Stack Object ID".
constexpr int kFirstOwnerRow = 28;

} // namespace

Wizard100::Wizard100() : OperandDialog(418, "Wizard100", {250, 121}), m_noParam(AddCheck(363, " No Param"))
{
    AddRow({m_noParam});
    for (std::size_t k = 0; k < m_owners.size(); ++k) {
        // Ids run in pairs from 364: row 0 has 364 and 365, row 3 has 370 and 371.
        const int id = 364 + 2 * static_cast<int>(k);
        m_owners[k] = AddOwnList(id);
        m_values[k] = AddHexText(id + 1, kValueLimit);
        AddRow({m_owners[k], m_values[k]});
    }
    connect(m_noParam, &QCheckBox::clicked, this, &Wizard100::OnNoParamCheck);
}

void Wizard100::DoDataExchange(CUtil::DataExchange& dx)
{
    DDX_Check(dx, m_noParam, m_bNoParam);
    for (std::size_t k = 0; k < m_values.size(); ++k)
        DDX_HexText(dx, m_values[k], m_strValues[k], kValueLimit);
}

bool Wizard100::OnInitDialog()
{
    OperandDialog::OnInitDialog();
    for (QComboBox* owners : m_owners) {
        FillList(owners, std::span<const DataOwnerChoice>(DataOwnerChoices));
        // Must follow the filling, as a row can be selected only once it exists.
        owners->setCurrentIndex(kFirstOwnerRow);
    }
    // Called directly so that the rows match the box before the first click.
    OnNoParamCheck();
    return true;
}

void Wizard100::OnNoParamCheck()
{
    UpdateData(true);
    const bool apply = m_bNoParam == 0;
    for (std::size_t k = 0; k < m_owners.size(); ++k)
        EnableWhile(apply, {m_owners[k], m_values[k]});
}

OperandBytes Wizard100::PackOperands()
{
    Wizard100State state;
    state.noParam = m_bNoParam != 0;
    // All four rows are copied whatever the box says; noParam goes along with them.
    for (std::size_t k = 0; k < m_owners.size(); ++k)
        state.arguments[k] = {SelectedCode(m_owners[k]), m_strValues[k]};
    return PackWizard100(state);
}

} // namespace app
