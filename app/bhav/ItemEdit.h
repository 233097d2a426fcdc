#pragma once
// The instruction and header editor (395), right of the instruction grid on the BHAV page: the
// header of the current BHAV and the instruction selected in the grid as hexadecimal fields.
// Every change is written back at once into the shared decoder and stored into the current
// item (writing the package is the frame's Save). It opens the dialogs that edit an
// instruction in other ways: the operand dialog of the opcode, the opcode chooser, the raw
// operand editor and the called-tree viewer, and it starts the caller search. It hears the
// grid's selection through UWM_BHAV_SELECT_NODE and tells the grid what it wrote. Its list
// commands add, delete, move and sort instructions, every goto target following its
// instruction, and clear the selected instruction's operands.

#include <QWidget>

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/bhav/ItemEditExchange.h"
#include "app/bhav/ItemEditModel.h"
#include "app/bhav/wizards/OperandWizards.h"
#include "app/layout/PaneView.h"

class ItemListView;
class PackItemTemp;
class PackNodeBHAV;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace app {

class PluginBHAVForm;

// What the editor uses of the frame.
struct ItemEditContext {
    PackItemTemp* current = nullptr;
    PackNodeBHAV* decoder = nullptr;
    // The package's item list, whose selected row the operand dialog asks about.
    std::function<ItemListView*()> itemList;
    // The frame's caller search of the current tree.
    std::function<bool()> findCallers;
    // The instruction grid beside the editor, whose selection the list commands act on.
    std::function<PluginBHAVForm*()> grid;
};

class ItemEdit : public QWidget, public PaneView {
    Q_OBJECT
public:
    // The controls, by their ids on the form.
    enum Control : int {
        IDC_FORMAT = 247,
        IDC_ARG = 244,
        IDC_LOCAL = 249,
        IDC_FLAG = 248,
        IDC_TYPE = 270,
        IDC_VERSION = 271,
        IDC_NODES = 251,
        IDC_OPCODE = 269,
        IDC_NODE_VERSION = 252,
        IDC_TRUE_TARGET = 646,
        IDC_FALSE_TARGET = 648,
        IDC_DESCRIPTION = 668,
        IDC_MOVE_TARGET = 250,
        IDC_OPCODE_WIZARD = 275,
        IDC_VIEW = 240,
        IDC_OPERAND_WIZARD = 242,
        IDC_CLEAR = 246,
        IDC_EDIT_OPERANDS = 672,
        IDC_ADD = 231,
        IDC_DELETE = 233,
        IDC_MOVE = 237,
        IDC_SORT = 821,
        IDC_MAKE_LABEL = 619,
        IDC_CALL = 940,
    };
    // The operand bytes 0 to 15, left to right on the first row, then on the second.
    static const std::array<int, 16>& OperandControls();

    explicit ItemEdit(ItemEditContext context, QWidget* parent = nullptr);
    ~ItemEdit() override;

    ItemEditModel& Model() { return m_model; }
    // An edit field by its id (operand bytes included); null for another id.
    QLineEdit* Edit(int control) const;
    QComboBox* TargetBox(bool trueTarget) const;
    QPushButton* Button(int control) const;
    QPlainTextEdit* Description() const { return m_description; }

    platform::LRESULT HandleMessage(platform::Message& message) override;

    // The launchers of the buttons.
    void OnOperandWizard();
    void OnOpcodeWizard();
    void OnEditOperands();
    void OnViewCalledTree();
    void OnFindCallers();
    // "Make Label": a new label resource of the tree, with a label for each argument and local,
    // written into the tree's package file.
    void OnMakeLabel();

    // The commands on the instruction list. Each stores the tree into the current item at
    // once and shows it afresh in both panes; none of them changes anything without a tree.
    void OnAddNode();
    void OnDeleteNodes();
    void OnMoveNode();
    void OnSortNodes();
    void OnClearOperands();

private:
    void BuildForm();
    QLineEdit* AddField(int control, int limit);
    QPushButton* AddButton(int control, const QString& text);
    void ConnectFields();

    void OnShowItem();
    void OnSelectNode(int index);
    void OnHeaderChange();
    void OnOpcodeChange();
    void OnNodeFieldChange();
    void OnMoveTargetChange();
    void OnTargetChosen(bool trueTarget, int entry);
    void OnTargetTyped(bool trueTarget);

    // The bytes a dialog gave on OK: shown, then written with the instruction.
    void ApplyOperands(const OperandBytes& operands);
    // A save exchange, then the write.
    void SaveAndWrite(bool headerOnly);
    void Write(bool headerOnly, bool exchanged);
    void ShowRefusals(const std::vector<std::string>& refusals, bool exchanged);
    // Our refusal or the exchange's leaves the status line.
    void ClearRefusal();
    void UpdateWizardButtons();
    // The instruction's fields and buttons, enabled only while an instruction is chosen.
    void EnableNodeFields(bool chosen);
    // "Make Label" is for a tree with arguments or locals and no label resource in its file.
    void UpdateMakeLabelButton();
    PluginBHAVForm* Grid() const;
    // What the list commands act on: the grid, the decoder holding the current tree parsed
    // afresh, and its instruction count.
    struct TreeAtHand {
        PluginBHAVForm& grid;
        PackNodeBHAV& decoder;
        int count;
    };
    // None when the item holds no tree with content or there is no grid beside the editor.
    std::optional<TreeAtHand> LoadTree();
    // After a command stored the tree: both panes show it again.
    void ShowTreeAgain();
    void ShowTreeInGrid();
    // The instruction becomes the selected one of both panes.
    void SelectInBoth(int index);

    ItemEditContext m_context;
    ItemEditModel m_model;
    std::map<int, QLineEdit*> m_edits;
    std::map<int, QPushButton*> m_buttons;
    QComboBox* m_trueTarget = nullptr;
    QComboBox* m_falseTarget = nullptr;
    QPlainTextEdit* m_description = nullptr;
    std::unique_ptr<ItemEditExchange> m_exchange;
    // A refusal of ours or of the exchange is on the status line: the next clean write, and
    // another instruction or tree shown, take it away.
    bool m_refusalShown = false;
};

} // namespace app
