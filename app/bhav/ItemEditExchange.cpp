/*
 * Carries the instruction editor's values between ItemEditFields and the widgets. Load and Save
 * both go through Run, where the saving flag of one DataExchange sets the direction and its failed
 * flag carries a refusal on to the later steps. Load first rebuilds the target texts from the
 * target words; Save reads back the texts alone and leaves those words as they were.
 */
#include "app/bhav/ItemEditExchange.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalBlocker>

#include <vector>

#include "app/bhav/ItemEditModel.h"
#include "app/widgets/WidgetHelpers.h"
#include "core/util/CUtilNumber.h"
#include "res/StringIds.h"

namespace app {
namespace {

// A target box's text: its own string, not the word, which only the box's handlers set. A
// text over the limit is warned about once, when it goes over: every edit of the instruction
// saves the box again, and would bring the same box back and take the focus to the target.
void ExchangeTargetText(CUtil::DataExchange& dx, QComboBox* combo, std::string& text, bool& warned)
{
    if (dx.failed || !combo)
        return;
    if (!dx.saving) {
        combo->setEditText(QString::fromStdString(text));
        warned = false;
        return;
    }
    // Stored before the length check, so a text that is then refused is already in the field.
    text = combo->currentText().toStdString();
    if (!CUtil::CheckMaxChars(text, ItemEditExchange::kTargetTextLimit)) {
        warned = false;
        return;
    }
    // With the limit at 5, a six-character text fails the first save; later saves let it through
    // until a text within the limit or a load lowers the flag.
    if (warned)
        return;
    warned = true;
    CUtil::DDV_MaxChars(dx, ItemEditExchange::kTargetTextLimit, combo->currentText(), combo->lineEdit());
}

} // namespace

// The control pointers are copied, but the fields are held by reference and must outlive this
// object.
ItemEditExchange::ItemEditExchange(const ItemEditControls& controls, ItemEditFields& fields)
    : m_controls(controls), m_fields(fields)
{
}

void ItemEditExchange::Load()
{
    m_fields.trueTargetText = CUtil::FormatHexField(IDS_HEX_WORD, m_fields.trueTarget);
    m_fields.falseTargetText = CUtil::FormatHexField(IDS_HEX_WORD, m_fields.falseTarget);
    const ItemEditControls& c = m_controls;
    std::vector<QObject*> controls(c.operands.begin(), c.operands.end());
    controls.insert(controls.end(), {c.format, c.opcode, c.argCount, c.localCount, c.treeType, c.headerFlag,
                                     c.instructionCount, c.treeVersion, c.nodeVersion, c.moveTarget, c.trueTarget,
                                     c.falseTarget, c.description});
    // The blockers live until Load returns, so they cover all of Run; each then restores its
    // control's earlier signal state. A null control is harmless to QSignalBlocker.
    std::vector<QSignalBlocker> blockers;
    blockers.reserve(controls.size());
    for (QObject* control : controls)
        blockers.emplace_back(control);
    Run(false);
}

bool ItemEditExchange::Save()
{
    return Run(true);
}

bool ItemEditExchange::Run(bool saving)
{
    CUtil::DataExchange dx;
    dx.saving = saving;
    const ItemEditControls& c = m_controls;
    ItemEditFields& f = m_fields;
    for (std::size_t i = 0; i < f.operands.size(); ++i)
        CUtil::DDX_HexByte(dx, c.operands[i], f.operands[i]);
    CUtil::DDX_HexWord(dx, c.format, f.format);
    CUtil::DDX_HexWord(dx, c.opcode, f.opcode);
    CUtil::DDX_HexByte(dx, c.argCount, f.argCount);
    CUtil::DDX_HexByte(dx, c.localCount, f.localCount);
    CUtil::DDX_HexByte(dx, c.treeType, f.treeType);
    CUtil::DDX_HexByte(dx, c.headerFlag, f.headerFlag);
    CUtil::DDX_HexWord(dx, c.instructionCount, f.instructionCount);
    CUtil::DDX_HexDword(dx, c.treeVersion, f.treeVersion);
    CUtil::DDX_HexByte(dx, c.nodeVersion, f.nodeVersion);
    CUtil::DDX_HexWord(dx, c.moveTarget, f.moveTarget);
    ExchangeTargetText(dx, c.trueTarget, f.trueTargetText, m_targetWarned[0]);
    ExchangeTargetText(dx, c.falseTarget, f.falseTargetText, m_targetWarned[1]);
    // Comes last, so a refusal in any earlier field leaves the description unread.
    if (!dx.failed && c.description) {
        if (saving)
            f.description = c.description->toPlainText().toStdString();
        else
            c.description->setPlainText(QString::fromStdString(f.description));
    }
    // Nothing is rolled back on false: fields read before the refusal keep their new values.
    return !dx.failed;
}

} // namespace app
