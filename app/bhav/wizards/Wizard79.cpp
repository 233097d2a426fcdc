/*
 * Edits an outfit operand in one of two forms, rebuild or change. The form radios drive
 * EnableChangeGroups, which turns the controls of the change on or off. DoDataExchange carries the
 * radio indexes, GUID text and flags to and from members and then checks the picker values.
 * PackOperands takes those members, reads the pickers and the outfit list directly from their
 * controls, and passes the whole state to PackWizard79. OnInitDialog links the pickers and sets
 * the first enabled state.
 */
#include "app/bhav/wizards/Wizard79.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

#include "app/bhav/wizards/CPackCombo.h"
#include "app/bhav/wizards/CPackEdit.h"
#include "app/bhav/wizards/PickerValueCheck.h"
#include "app/bhav/wizards/RunTreeOutfitPacking.h"
#include "bhavtext/PrimitiveTables.h"

namespace app {

Wizard79::Wizard79()
    : OperandDialog(2021, "Wizard79", {495, 273}),
      m_form(std::make_unique<RadioGroup>(this, "Rebuild or change",
                                          std::initializer_list<std::pair<int, const char*>>{
                                              {2022, "Rebuild current outfit on sim in"},
                                              {2023, "Change outfit on sim in"}})),
      m_simOwner(AddPicker(2029)), m_simValues(AddPicker(2031)), m_simEdit(AddPickerEdit(2030)),
      m_source(std::make_unique<RadioGroup>(this, "As outfit source",
                                            std::initializer_list<std::pair<int, const char*>>{
                                                {2024, "using stack object"},
                                                {2025, "using GUID of"},
                                                {2026, "using GUID in Temp 0/1"},
                                                {2027, "using that sims outfits"}})),
      m_guid(new QLineEdit(this)),
      m_clearGuid(AddCheck(2038, "clearing GUID pointers in person data fields")),
      m_writeIff(AddCheck(2039, "writing changes to the .iff")),
      m_index(std::make_unique<RadioGroup>(this, "As outfit index",
                                           std::initializer_list<std::pair<int, const char*>>{
                                               {2036, "index from"}, {2037, "index from person outfits"}})),
      m_indexOwner(AddPicker(2032)), m_indexValues(AddPicker(2033)), m_indexEdit(AddPickerEdit(2034)),
      m_outfit(AddPicker(2035))
{
    m_guid->setObjectName(QStringLiteral("IDC_2028"));

    // The sim's pickers under the two forms: they apply to both.
    auto* sim = new QHBoxLayout;
    sim->addWidget(m_simOwner);
    sim->addWidget(m_simValues);
    sim->addWidget(m_simEdit);
    sim->addStretch(1);
    // The two form radios take grid rows 0 and 1, so the pickers go in row 2, spanning three
    // columns.
    m_form->Grid()->addLayout(sim, 2, 0, 1, 3);
    Body()->addWidget(m_form->Box());

    m_source->Beside(1, {m_guid});
    auto* checks = new QVBoxLayout;
    checks->addWidget(m_clearGuid);
    checks->addWidget(m_writeIff);
    checks->addStretch(1);
    auto* middle = new QHBoxLayout;
    middle->addWidget(m_source->Box(), 1);
    middle->addLayout(checks, 1);
    Body()->addLayout(middle);

    // Index 0 takes its value from the owner, value and edit pickers, index 1 from the outfit
    // list.
    m_index->Beside(0, {m_indexOwner, m_indexValues, m_indexEdit});
    m_index->Beside(1, {m_outfit});
    Body()->addWidget(m_index->Box());

    // The clicked signal comes from the user's action and not from setChecked, so a form set by
    // the exchange does not reach these slots; OnInitDialog applies the enabling itself.
    connect(m_form->Button(0), &QRadioButton::clicked, this, &Wizard79::OnRebuildOutfitRadio);
    connect(m_form->Button(1), &QRadioButton::clicked, this, &Wizard79::OnChangeOutfitRadio);
}

Wizard79::~Wizard79() = default;

std::array<QWidget*, 13> Wizard79::ChangeControls() const
{
    return {m_source->Button(0), m_source->Button(1), m_source->Button(2), m_source->Button(3), m_guid,
            m_index->Button(0),  m_index->Button(1),  m_indexOwner,        m_indexValues,       m_indexEdit,
            m_outfit,            m_clearGuid,         m_writeIff};
}

void Wizard79::OnRebuildOutfitRadio()
{
    EnableChangeGroups(false);
}

void Wizard79::OnChangeOutfitRadio()
{
    EnableChangeGroups(true);
}

void Wizard79::EnableChangeGroups(bool enable)
{
    // Disabled controls keep what they hold: switching back to "Change" finds them as left.
    for (QWidget* control : ChangeControls())
        control->setEnabled(enable);
}

void Wizard79::DoDataExchange(CUtil::DataExchange& dx)
{
    // The form and index radios have to be exchanged before the test at the end, which reads
    // m_nForm and m_nIndex to decide whether the index picker is checked.
    m_form->Exchange(dx, m_nForm);
    m_source->Exchange(dx, m_nSource);
    if (!dx.failed) {
        if (dx.saving)
            m_strGuid = m_guid->text().toStdString();
        else
            m_guid->setText(QString::fromStdString(m_strGuid));
    }
    DDX_Check(dx, m_clearGuid, m_bClearGuidPointers);
    DDX_Check(dx, m_writeIff, m_bWriteToIff);
    m_index->Exchange(dx, m_nIndex);
    // Only the pickers whose values OK writes: the index picker is read in the change form
    // with "from" chosen.
    DDV_PickerValue(dx, m_simEdit);
    // Form 1 with index 1 uses the named outfit, so the index value is not checked there, nor is
    // it in the rebuild form.
    if (m_nForm == 1 && m_nIndex == 0)
        DDV_PickerValue(dx, m_indexEdit);
}

bool Wizard79::OnInitDialog()
{
    OperandDialog::OnInitDialog();
    // The owner and value lists of a pair are linked to each other and to the same edit; crossing
    // the sim and index controls here would tie the two pairs together.
    LinkPicker(m_simOwner, CPackCombo::Owner, m_simEdit, m_simValues);
    LinkPicker(m_simValues, CPackCombo::ValueNames, m_simEdit, m_simOwner);
    LinkPicker(m_indexOwner, CPackCombo::Owner, m_indexEdit, m_indexValues);
    LinkPicker(m_indexValues, CPackCombo::ValueNames, m_indexEdit, m_indexOwner);
    // A list of the outfits' names: choosing one moves nothing else.
    m_outfit->Link(CPackCombo::CallerList, nullptr, nullptr, bhavtext::PersonOutfitNames.rows);
    m_simEdit->SetValue(0, false);
    m_indexEdit->SetValue(0, false);
    // Covers the form the dialog starts in: with m_nForm 0 the change controls start disabled.
    EnableChangeGroups(m_nForm == 1);
    return true;
}

OperandBytes Wizard79::PackOperands()
{
    // A picker is packed as three parts, the owner's code, the raw text and the edit's ConstForm,
    // with the value list left out.
    const auto picker = [](CPackCombo* owner, CPackEdit* edit) {
        return PickerState{SelectedCode(owner), edit->text().toStdString(), edit->ConstForm()};
    };
    // The change settings are filled in for a rebuild too; state.change tells PackWizard79 which
    // form applies.
    Wizard79State state;
    state.change = m_nForm == 1;
    state.sim = picker(m_simOwner, m_simEdit);
    state.source = m_nSource;
    state.guidText = m_strGuid;
    state.clearGuidPointers = m_bClearGuidPointers != 0;
    state.writeToIff = m_bWriteToIff != 0;
    state.index = m_nIndex;
    state.indexField = picker(m_indexOwner, m_indexEdit);
    state.outfit = SelectedCode(m_outfit);
    return PackWizard79(state);
}

} // namespace app
