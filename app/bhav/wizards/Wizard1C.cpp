/*
 * Collects the settings for running a tree by name and packs them into operand bytes. The
 * constructor builds the radio groups and the three parameter rows, then OnInitDialog fills the
 * owner lists. DoDataExchange moves radio indexes, hexadecimal texts and flags between controls
 * and members. PackOperands gathers those members, plus the owner codes read directly from the
 * lists, in a Wizard1CState for PackWizard1C, so a saving exchange has to come first.
 */
#include "app/bhav/wizards/Wizard1C.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/bhav/wizards/DataOwnerChoices.h"
#include "app/bhav/wizards/RunTreeOutfitPacking.h"

namespace app {
namespace {

// Any length may be typed ("0x" before the digits included); the exchange refuses what is no
// number of the field's width.
constexpr int kNoLimit = -1;

// Bounds the width of the edit, not the length of its text, and returns the same pointer so that
// it can wrap the call that creates the control.
QLineEdit* Sized(QLineEdit* edit, int characters)
{
    // Room for the digits and a "0x" before them.
    const int digit = edit->fontMetrics().horizontalAdvance(QLatin1Char('W'));
    // With four characters the width runs from 5 to 7 times that of a W; "0x" and four digits make
    // six characters.
    edit->setMinimumWidth(digit * (characters + 1));
    edit->setMaximumWidth(digit * (characters + 3));
    return edit;
}

} // namespace

Wizard1C::Wizard1C()
    : OperandDialog(820, "Wizard1C", {412, 241}),
      m_scope(std::make_unique<RadioGroup>(this, "By name in string",
                                           std::initializer_list<std::pair<int, const char*>>{
                                               {826, " global"}, {827, " semiglobal"}, {828, " private"}})),
      m_stringIndex(Sized(AddHexText(846, kNoLimit), 2)), m_pick(new QPushButton(QStringLiteral("Pick"), this)),
      m_stringText(new QPlainTextEdit(this)), m_ignoreGlobal(AddCheck(829, " global trees")),
      m_ignoreSemiGlobal(AddCheck(831, " semiglobal trees")),
      m_params(std::make_unique<RadioGroup>(
          this, "Passing in params",
          std::initializer_list<std::pair<int, const char*>>{
              {834, " from current tree"}, {835, " in parameters as following"}, {836, " no params"}})),
      m_stack(std::make_unique<RadioGroup>(this, "Run / Push",
                                           std::initializer_list<std::pair<int, const char*>>{
                                               {830, " run in my stack"},
                                               {832, " run in stack object's stack"},
                                               {833, " push onto my stack"}}))
{
    // The string's text is never looked up: the dialogs do not read the package, so the index
    // is typed, and "Pick" does nothing.
    m_pick->setObjectName(QStringLiteral("IDC_847"));
    m_stringText->setObjectName(QStringLiteral("IDC_848"));
    m_stringText->setReadOnly(true);
    m_stringText->setMaximumHeight(m_stringText->fontMetrics().height() * 3);
    m_scope->Beside(0, {Static("0x12F:"), m_stringIndex, m_pick});
    // The text takes rows 1 and 2 and columns 1 and 2 of the grid, below the index and "Pick" that
    // sit beside radio 0.
    m_scope->Grid()->addWidget(m_stringText, 1, 1, 2, 2);

    auto* ignore = new QGroupBox(QStringLiteral("Ignore"), this);
    auto* ignoreLayout = new QVBoxLayout(ignore);
    ignoreLayout->addWidget(m_ignoreGlobal);
    ignoreLayout->addWidget(m_ignoreSemiGlobal);
    ignoreLayout->addStretch(1);

    auto* top = new QHBoxLayout;
    top->addWidget(m_scope->Box(), 1);
    top->addWidget(ignore);
    Body()->addLayout(top);

    // The three parameter rows stand under the radios of their group, each an owner list, a
    // value and a constant's index.
    constexpr std::array<int, 3> kOwnerIds = {837, 838, 839};
    constexpr std::array<int, 3> kValueIds = {840, 841, 842};
    constexpr std::array<int, 3> kIndexIds = {843, 844, 845};
    // The group has three radios, so firstRow is 3 and the parameter lines take grid rows 3, 4 and
    // 5.
    const int firstRow = static_cast<int>(m_params->Buttons().size());
    for (std::size_t row = 0; row < 3; ++row) {
        m_owner[row] = AddOwnList(kOwnerIds[row]);
        // A value is a word, hence four digits, while the index below is a byte with two.
        m_value[row] = Sized(AddHexText(kValueIds[row], kNoLimit), 4);
        m_index[row] = Sized(AddHexText(kIndexIds[row], kNoLimit), 2);
        auto* line = new QHBoxLayout;
        line->addWidget(m_owner[row]);
        line->addWidget(m_value[row]);
        line->addWidget(m_index[row]);
        line->addStretch(1);
        m_params->Grid()->addLayout(line, firstRow + static_cast<int>(row), 0);
    }
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(m_params->Box(), 1);
    bottom->addWidget(m_stack->Box(), 0, Qt::AlignTop);
    Body()->addLayout(bottom);
}

Wizard1C::~Wizard1C() = default;

void Wizard1C::DoDataExchange(CUtil::DataExchange& dx)
{
    m_scope->Exchange(dx, m_nScope);
    // The string index ends in a byte, so its range is 0 to 0xFF.
    CUtil::DDX_HexByte(dx, m_stringIndex, m_nStringIndex);
    DDX_Check(dx, m_ignoreGlobal, m_bIgnoreGlobal);
    DDX_Check(dx, m_ignoreSemiGlobal, m_bIgnoreSemiGlobal);
    m_params->Exchange(dx, m_nParams);
    // Every row is exchanged, whichever form is chosen: a bad text refuses OK in any form.
    for (std::size_t row = 0; row < 3; ++row) {
        CUtil::DDX_HexWord(dx, m_value[row], m_wParamValue[row]);
        CUtil::DDX_HexByte(dx, m_index[row], m_nParamIndex[row]);
    }
    m_stack->Exchange(dx, m_nStack);
}

bool Wizard1C::OnInitDialog()
{
    OperandDialog::OnInitDialog();
    // The three lists share one table of choices, so a code means the same owner in whichever row
    // it is picked.
    for (QComboBox* owner : m_owner)
        FillList(owner, std::span<const DataOwnerChoice>(DataOwnerChoices));
    return true;
}

OperandBytes Wizard1C::PackOperands()
{
    Wizard1CState state;
    state.scope = m_nScope;
    state.stringIndex = m_nStringIndex;
    state.ignoreGlobalTrees = m_bIgnoreGlobal != 0;
    state.ignoreSemiGlobalTrees = m_bIgnoreSemiGlobal != 0;
    state.params = m_nParams;
    // All three rows are copied even when another parameter form is chosen; state.params carries
    // the choice along for the packing to act on.
    for (std::size_t row = 0; row < 3; ++row)
        state.rows[row] = {SelectedCode(m_owner[row]), m_wParamValue[row], m_nParamIndex[row]};
    state.stack = m_nStack;
    return PackWizard1C(state);
}

} // namespace app
