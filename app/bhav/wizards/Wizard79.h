#pragma once
// Change Outfit: the sim in an owner/value pair, then either the rebuild of its current outfit
// or a change of outfit from a source (the stack object, a GUID, the GUID in Temp 0/1, the
// sim's own outfits) with an outfit index (from a data field, or a named outfit). The controls
// of the change are enabled only while "Change" is chosen, and OK writes only their bytes then.

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "app/bhav/wizards/OperandDialog.h"
#include "app/bhav/wizards/RadioGroup.h"

class QLineEdit;

namespace app {

class Wizard79 : public OperandDialog {
    Q_OBJECT
public:
    Wizard79();
    ~Wizard79() override;

    int m_nForm = 0; // 0 rebuild, 1 change
    int m_nSource = 0;
    std::string m_strGuid = "0x00000000";
    int m_bClearGuidPointers = 0;
    int m_bWriteToIff = 0;
    int m_nIndex = 0;

    const RadioGroup& FormRadios() const { return *m_form; }
    const RadioGroup& SourceRadios() const { return *m_source; }
    const RadioGroup& IndexRadios() const { return *m_index; }
    CPackCombo* SimOwner() const { return m_simOwner; }
    CPackCombo* SimValues() const { return m_simValues; }
    CPackEdit* SimEdit() const { return m_simEdit; }
    QLineEdit* GuidEdit() const { return m_guid; }
    CPackCombo* IndexOwner() const { return m_indexOwner; }
    CPackCombo* IndexValues() const { return m_indexValues; }
    CPackEdit* IndexEdit() const { return m_indexEdit; }
    CPackCombo* OutfitList() const { return m_outfit; }
    QCheckBox* ClearGuidCheck() const { return m_clearGuid; }
    QCheckBox* WriteIffCheck() const { return m_writeIff; }
    // The thirteen controls that only the change uses, in id order of their roles: the source
    // radios, the GUID edit, the index radios, the index pickers and edit, the outfit list and
    // the two check boxes.
    std::array<QWidget*, 13> ChangeControls() const;

    void OnRebuildOutfitRadio();
    void OnChangeOutfitRadio();
    void EnableChangeGroups(bool enable);

protected:
    void DoDataExchange(CUtil::DataExchange& dx) override;
    bool OnInitDialog() override;
    OperandBytes PackOperands() override;

private:
    std::unique_ptr<RadioGroup> m_form;
    CPackCombo* m_simOwner;
    CPackCombo* m_simValues;
    CPackEdit* m_simEdit;
    std::unique_ptr<RadioGroup> m_source;
    QLineEdit* m_guid;
    QCheckBox* m_clearGuid;
    QCheckBox* m_writeIff;
    std::unique_ptr<RadioGroup> m_index;
    CPackCombo* m_indexOwner;
    CPackCombo* m_indexValues;
    CPackEdit* m_indexEdit;
    CPackCombo* m_outfit;
};

} // namespace app
