#include "app/bhav/ItemEdit.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "app/bhav/CalledTreeViewer.h"
#include "app/bhav/PluginBHAVForm.h"
#include "app/bhav/LabelFile.h"
#include "app/bhav/wizards/OperandWizards.h"
#include "app/widgets/BusyCursor.h"
#include "app/widgets/OpcodeChooser.h"
#include "app/widgets/TextLineEdit.h"
#include "app/widgets/WidgetHelpers.h"
#include "core/util/CUtilFormat.h"
#include "core/util/CUtilNumber.h"
#include "core/package/ItemListView.h"
#include "core/writing/PackItemTemp.h"
#include "core/util/ResourceTypes.h"
#include "platform/WindowIds.h"
#include "platform/WindowMessages.h"
#include "platform/WindowRegistry.h"
#include "res/StringIds.h"
#include "resources/PackNodeBHAV.h"

namespace app {
namespace {

constexpr std::uint32_t kBHAV = 0x42484156;

// The target boxes' entries: the empty entry, then the three exits.
struct TargetEntry {
    const char* text;
    std::uint32_t value;
};
constexpr TargetEntry kTargetEntries[] = {{"", 0}, {"True", 0xFFFD}, {"False", 0xFFFE}, {"Error", 0xFFFC}};


void SendToGrid(unsigned message, platform::LPARAM lParam = 0, platform::WPARAM wParam = 0)
{
    CUtil::SendMessageToWnd(CUtil::GetWnd(platform::IDW_PLUGIN_BHAV_FORM), message, wParam, lParam);
}

// The default instruction that "Add" appends when no instruction is selected.
BhavInstruction DefaultInstruction()
{
    BhavInstruction instruction;
    instruction.opcode = 0x0002;
    instruction.trueTarget = bhav::kTargetTrue;
    instruction.falseTarget = bhav::kTargetError;
    return instruction;
}

QLabel* Label(const QString& text)
{
    return new QLabel(text);
}

} // namespace

const std::array<int, 16>& ItemEdit::OperandControls()
{
    static const std::array<int, 16> controls = {253, 254, 261, 262, 263, 264, 265, 266,
                                                 267, 268, 255, 256, 257, 258, 259, 260};
    return controls;
}

ItemEdit::ItemEdit(ItemEditContext context, QWidget* parent)
    : QWidget(parent), m_context(std::move(context)), m_model(*m_context.current, *m_context.decoder)
{
    setObjectName(QStringLiteral("ItemEdit"));
    BuildForm();
    ItemEditControls controls;
    for (std::size_t i = 0; i < controls.operands.size(); ++i)
        controls.operands[i] = Edit(OperandControls()[i]);
    controls.format = Edit(IDC_FORMAT);
    controls.opcode = Edit(IDC_OPCODE);
    controls.argCount = Edit(IDC_ARG);
    controls.localCount = Edit(IDC_LOCAL);
    controls.treeType = Edit(IDC_TYPE);
    controls.headerFlag = Edit(IDC_FLAG);
    controls.instructionCount = Edit(IDC_NODES);
    controls.treeVersion = Edit(IDC_VERSION);
    controls.nodeVersion = Edit(IDC_NODE_VERSION);
    controls.moveTarget = Edit(IDC_MOVE_TARGET);
    controls.trueTarget = m_trueTarget;
    controls.falseTarget = m_falseTarget;
    controls.description = m_description;
    m_exchange = std::make_unique<ItemEditExchange>(controls, m_model.Fields());
    m_exchange->Load();
    ConnectFields();
    UpdateWizardButtons();
    Button(IDC_MAKE_LABEL)->setEnabled(false);
}

ItemEdit::~ItemEdit() = default;

QLineEdit* ItemEdit::AddField(int control, int limit)
{
    auto* edit = new QLineEdit;
    edit->setObjectName(QStringLiteral("Field%1").arg(control));
    CUtil::LimitTyping(edit, limit, false);
    // Wide enough for its digits and no more, as the form's fields are.
    edit->setFixedWidth(edit->fontMetrics().horizontalAdvance(QString(limit + 1, QLatin1Char('D'))) + 12);
    m_edits[control] = edit;
    return edit;
}

QPushButton* ItemEdit::AddButton(int control, const QString& text)
{
    auto* button = new QPushButton(text);
    button->setObjectName(QStringLiteral("Button%1").arg(control));
    m_buttons[control] = button;
    return button;
}

void ItemEdit::BuildForm()
{
    auto* tree = new QGroupBox(QStringLiteral("Tree"));
    auto* header = new QGridLayout(tree);
    header->addWidget(Label(QStringLiteral("Format")), 0, 0);
    header->addWidget(AddField(IDC_FORMAT, 4), 0, 1);
    header->addWidget(Label(QStringLiteral("Arg")), 0, 2);
    header->addWidget(AddField(IDC_ARG, 2), 0, 3);
    header->addWidget(Label(QStringLiteral("Local")), 0, 4);
    header->addWidget(AddField(IDC_LOCAL, 2), 0, 5);
    header->addWidget(Label(QStringLiteral("Flag")), 1, 0);
    header->addWidget(AddField(IDC_FLAG, 2), 1, 1);
    header->addWidget(Label(QStringLiteral("Type")), 1, 2);
    header->addWidget(AddField(IDC_TYPE, 2), 1, 3);
    header->addWidget(Label(QStringLiteral("Nodes")), 1, 4);
    header->addWidget(AddField(IDC_NODES, 4), 1, 5);
    header->addWidget(Label(QStringLiteral("Version")), 2, 0);
    header->addWidget(AddField(IDC_VERSION, 8), 2, 1, 1, 3);
    header->setColumnStretch(6, 1);
    Edit(IDC_NODES)->setReadOnly(true);

    auto* node = new QGroupBox(QStringLiteral("Node"));
    auto* fields = new QGridLayout(node);
    fields->addWidget(Label(QStringLiteral("Opcode")), 0, 0);
    auto* opcodeRow = new QHBoxLayout;
    opcodeRow->addWidget(AddField(IDC_OPCODE, 4));
    opcodeRow->addWidget(AddButton(IDC_OPCODE_WIZARD, QStringLiteral("Wiz")));
    opcodeRow->addWidget(AddButton(IDC_VIEW, QStringLiteral("View")));
    opcodeRow->addWidget(Label(QStringLiteral("Ver")));
    opcodeRow->addWidget(AddField(IDC_NODE_VERSION, 2));
    opcodeRow->addStretch(1);
    fields->addLayout(opcodeRow, 0, 1);

    auto makeTargetBox = [](const QString& name) {
        auto* box = new QComboBox;
        box->setObjectName(name);
        box->setEditable(true);
        // A target is typed as a number, never stored as a text.
        MarkNotAStoredText(box->lineEdit());
        // A Windows drop-down list neither completes nor keeps what is typed as an entry, and
        // a typed text that names an entry does not choose it when the focus leaves: "True"
        // typed is read as 0, as every typed text is read as hexadecimal.
        box->setCompleter(nullptr);
        box->setInsertPolicy(QComboBox::NoInsert);
        QObject::disconnect(box->lineEdit(), SIGNAL(editingFinished()), box, nullptr);
        for (const TargetEntry& entry : kTargetEntries)
            box->addItem(QString::fromLatin1(entry.text), QVariant::fromValue<quint32>(entry.value));
        box->setCurrentIndex(0);
        box->setFixedWidth(box->fontMetrics().horizontalAdvance(QStringLiteral("DDDDDDDDDD")) + 30);
        return box;
    };
    m_trueTarget = makeTargetBox(QStringLiteral("Field%1").arg(IDC_TRUE_TARGET));
    m_falseTarget = makeTargetBox(QStringLiteral("Field%1").arg(IDC_FALSE_TARGET));
    fields->addWidget(Label(QStringLiteral("True Target")), 1, 0);
    fields->addWidget(m_trueTarget, 1, 1);
    fields->addWidget(Label(QStringLiteral("False Target")), 2, 0);
    fields->addWidget(m_falseTarget, 2, 1);

    fields->addWidget(Label(QStringLiteral("Operands")), 3, 0);
    for (int row = 0; row < 2; ++row) {
        auto* line = new QHBoxLayout;
        line->setSpacing(2);
        for (int i = 0; i < 8; ++i)
            line->addWidget(AddField(OperandControls()[static_cast<std::size_t>(row * 8 + i)], 2));
        if (row == 0) {
            line->addWidget(AddButton(IDC_OPERAND_WIZARD, QStringLiteral("Wiz")));
        } else {
            line->addWidget(AddButton(IDC_CLEAR, QStringLiteral("Clr")));
            line->addWidget(AddButton(IDC_EDIT_OPERANDS, QStringLiteral("...")));
        }
        line->addStretch(1);
        fields->addLayout(line, 3 + row, 1);
    }

    m_description = new QPlainTextEdit;
    m_description->setObjectName(QStringLiteral("Field%1").arg(IDC_DESCRIPTION));
    m_description->setReadOnly(true);
    fields->addWidget(m_description, 5, 0, 1, 2);

    auto* commands = new QHBoxLayout;
    commands->addWidget(AddButton(IDC_ADD, QStringLiteral("Add")));
    commands->addWidget(AddButton(IDC_DELETE, QStringLiteral("Del")));
    commands->addWidget(AddButton(IDC_MOVE, QStringLiteral("Move")));
    commands->addWidget(AddField(IDC_MOVE_TARGET, 4));
    commands->addWidget(AddButton(IDC_SORT, QStringLiteral("Sort")));
    commands->addStretch(1);
    fields->addLayout(commands, 6, 0, 1, 2);
    auto* more = new QHBoxLayout;
    more->addWidget(AddButton(IDC_MAKE_LABEL, QStringLiteral("Make Label")));
    more->addWidget(AddButton(IDC_CALL, QStringLiteral("Call")));
    more->addStretch(1);
    fields->addLayout(more, 7, 0, 1, 2);
    // Until a tree that has no labels yet is shown.
    Button(IDC_MAKE_LABEL)->setEnabled(false);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tree);
    layout->addWidget(node, 1);
}

void ItemEdit::ConnectFields()
{
    for (const int control : {IDC_FORMAT, IDC_FLAG, IDC_TYPE, IDC_VERSION, IDC_ARG, IDC_LOCAL})
        connect(Edit(control), &QLineEdit::textEdited, this, &ItemEdit::OnHeaderChange);
    connect(Edit(IDC_OPCODE), &QLineEdit::textEdited, this, &ItemEdit::OnOpcodeChange);
    connect(Edit(IDC_NODE_VERSION), &QLineEdit::textEdited, this, &ItemEdit::OnNodeFieldChange);
    for (const int control : OperandControls())
        connect(Edit(control), &QLineEdit::textEdited, this, &ItemEdit::OnNodeFieldChange);
    connect(Edit(IDC_MOVE_TARGET), &QLineEdit::textEdited, this, &ItemEdit::OnMoveTargetChange);
    // Only the user's choice: showing the chosen value in entry 0 changes the index again.
    connect(m_trueTarget, &QComboBox::activated, this, [this](int entry) { OnTargetChosen(true, entry); });
    connect(m_falseTarget, &QComboBox::activated, this, [this](int entry) { OnTargetChosen(false, entry); });
    connect(m_trueTarget->lineEdit(), &QLineEdit::textEdited, this, [this] { OnTargetTyped(true); });
    connect(m_falseTarget->lineEdit(), &QLineEdit::textEdited, this, [this] { OnTargetTyped(false); });

    connect(Button(IDC_OPCODE_WIZARD), &QPushButton::clicked, this, &ItemEdit::OnOpcodeWizard);
    connect(Button(IDC_VIEW), &QPushButton::clicked, this, &ItemEdit::OnViewCalledTree);
    connect(Button(IDC_OPERAND_WIZARD), &QPushButton::clicked, this, &ItemEdit::OnOperandWizard);
    connect(Button(IDC_EDIT_OPERANDS), &QPushButton::clicked, this, &ItemEdit::OnEditOperands);
    connect(Button(IDC_CALL), &QPushButton::clicked, this, &ItemEdit::OnFindCallers);
    connect(Button(IDC_ADD), &QPushButton::clicked, this, &ItemEdit::OnAddNode);
    connect(Button(IDC_DELETE), &QPushButton::clicked, this, &ItemEdit::OnDeleteNodes);
    connect(Button(IDC_MOVE), &QPushButton::clicked, this, &ItemEdit::OnMoveNode);
    connect(Button(IDC_SORT), &QPushButton::clicked, this, &ItemEdit::OnSortNodes);
    connect(Button(IDC_CLEAR), &QPushButton::clicked, this, &ItemEdit::OnClearOperands);
    connect(Button(IDC_MAKE_LABEL), &QPushButton::clicked, this, &ItemEdit::OnMakeLabel);
    // After the header's own write: the counts are the fields as just exchanged.
    for (const int control : {IDC_ARG, IDC_LOCAL})
        connect(Edit(control), &QLineEdit::textEdited, this, &ItemEdit::UpdateMakeLabelButton);
}

QLineEdit* ItemEdit::Edit(int control) const
{
    const auto found = m_edits.find(control);
    return found == m_edits.end() ? nullptr : found->second;
}

QComboBox* ItemEdit::TargetBox(bool trueTarget) const
{
    return trueTarget ? m_trueTarget : m_falseTarget;
}

QPushButton* ItemEdit::Button(int control) const
{
    const auto found = m_buttons.find(control);
    return found == m_buttons.end() ? nullptr : found->second;
}

platform::LRESULT ItemEdit::HandleMessage(platform::Message& message)
{
    using namespace platform;
    switch (message.Id()) {
    case UWM_SHOW_ITEM:
        if (UnpackShowItem(message.WParam(), message.LParam()).type == kBHAV)
            OnShowItem();
        return 1;
    case UWM_BHAV_SELECT_NODE: OnSelectNode(UnpackIndex(message.LParam())); return 1;
    default: return 0;
    }
}

// ---- What the frame and the grid tell ----

void ItemEdit::OnShowItem()
{
    // A refusal speaks of fields that are shown afresh now.
    ClearRefusal();
    m_model.ShowItem();
    // The grid, told of the tree first, keeps its row when the tree it shows is shown again;
    // the fields then go on with that instruction.
    const PluginBHAVForm* grid = Grid();
    const bool selected = grid && grid->GetSelectedRecord() >= 0 && m_model.SelectNode(grid->GetSelectedRecord());
    m_exchange->Load();
    UpdateMakeLabelButton();
    EnableNodeFields(selected);
}

void ItemEdit::OnSelectNode(int index)
{
    ClearRefusal();
    const bool selected = m_model.SelectNode(index);
    m_exchange->Load();
    EnableNodeFields(selected);
}

void ItemEdit::EnableNodeFields(bool chosen)
{
    // An instruction's fields take typing only while one is chosen: with none, nothing could
    // store what was typed, and the save question would ask about a change Yes cannot write.
    for (const int control : {IDC_OPCODE, IDC_NODE_VERSION})
        Edit(control)->setEnabled(chosen);
    for (const int control : OperandControls())
        Edit(control)->setEnabled(chosen);
    m_trueTarget->setEnabled(chosen);
    m_falseTarget->setEnabled(chosen);
    for (const int control : {IDC_OPCODE_WIZARD, IDC_EDIT_OPERANDS, IDC_CLEAR})
        Button(control)->setEnabled(chosen);
    if (chosen) {
        UpdateWizardButtons();
    } else {
        Button(IDC_VIEW)->setEnabled(false);
        Button(IDC_OPERAND_WIZARD)->setEnabled(false);
    }
}

// ---- The user's edits ----

void ItemEdit::OnHeaderChange()
{
    SaveAndWrite(true);
}

void ItemEdit::OnOpcodeChange()
{
    const bool exchanged = m_exchange->Save();
    UpdateWizardButtons();
    Write(false, exchanged);
}

void ItemEdit::OnNodeFieldChange()
{
    SaveAndWrite(false);
}

void ItemEdit::OnMoveTargetChange()
{
    m_exchange->Save();
}

void ItemEdit::OnTargetChosen(bool trueTarget, int entry)
{
    if (entry <= 0)
        return;
    QComboBox* box = TargetBox(trueTarget);
    const auto value = static_cast<std::uint16_t>(CUtil::ComboItemValue(box, entry));
    CUtil::ShowComboSelWord(box);
    (trueTarget ? m_model.Fields().trueTarget : m_model.Fields().falseTarget) = value;
    SaveAndWrite(false);
    SendToGrid(platform::UWM_BHAV_REDRAW_LINKS);
}

void ItemEdit::OnTargetTyped(bool trueTarget)
{
    // Read up to the first character that is no hexadecimal digit, cut to 16 bits: an empty
    // text or "True" is 0.
    const auto value = static_cast<std::uint16_t>(CUtil::GetWindowHex(TargetBox(trueTarget)));
    (trueTarget ? m_model.Fields().trueTarget : m_model.Fields().falseTarget) = value;
    SaveAndWrite(false);
    SendToGrid(platform::UWM_BHAV_REDRAW_LINKS);
}

void ItemEdit::SaveAndWrite(bool headerOnly)
{
    Write(headerOnly, m_exchange->Save());
}

void ItemEdit::Write(bool headerOnly, bool exchanged)
{
    // No rename: the title's name field writes the user's rename into the item as it is typed,
    // and the text it shows (the type's name for an empty field, replacement characters for
    // bytes that are not UTF-8) is not the stored name.
    const OperandBytes given = m_model.Fields().operands;
    const ItemEditModel::WriteResult result = m_model.WriteBack(headerOnly);
    if (result.nothingTaken) {
        // The fields show the tree again, the one typed in too.
        m_model.ShowItem();
        m_exchange->Load();
    }
    if (result.instruction) {
        // Bytes the tree did not take show as it stores them; the others are left as typed.
        for (std::size_t i = 0; i < given.size(); ++i) {
            const std::uint8_t stored = m_model.Fields().operands[i];
            if (stored == given[i])
                continue;
            QLineEdit* field = Edit(OperandControls()[i]);
            const QSignalBlocker quiet(field);
            field->setText(QString::fromStdString(CUtil::FormatHexField(IDS_HEX_BYTE, stored)));
        }
        {
            const QSignalBlocker quiet(m_description);
            m_description->setPlainText(QString::fromStdString(m_model.Fields().description));
        }
        SendToGrid(platform::UWM_BHAV_REFRESH_TARGETS, platform::PackIndex(*result.instruction).lParam);
        SendToGrid(platform::UWM_BHAV_REDRAW_LINKS);
    }
    ShowRefusals(result.refusals, exchanged);
}

void ItemEdit::ShowRefusals(const std::vector<std::string>& refusals, bool exchanged)
{
    if (!refusals.empty()) {
        std::string text;
        for (const std::string& refusal : refusals)
            text += (text.empty() ? "" : " ") + refusal;
        CUtil::PostStatusText(text);
        m_refusalShown = true;
        return;
    }
    // A refused field of the exchange has put its own text there instead, or shown a box.
    if (!exchanged) {
        m_refusalShown = true;
        return;
    }
    ClearRefusal();
}

void ItemEdit::ClearRefusal()
{
    if (m_refusalShown)
        CUtil::PostStatusText(CUtil::LoadString(IDS_STATUS_READY));
    m_refusalShown = false;
}

void ItemEdit::UpdateWizardButtons()
{
    const std::uint16_t opcode = m_model.Fields().opcode;
    Button(IDC_VIEW)->setEnabled(ItemEditModel::IsTreeCall(opcode));
    Button(IDC_OPERAND_WIZARD)->setEnabled(ItemEditModel::HasOperandWizard(opcode));
}

void ItemEdit::UpdateMakeLabelButton()
{
    const PackItemTemp& current = *m_context.current;
    const ItemEditFields& fields = m_model.Fields();
    Button(IDC_MAKE_LABEL)->setEnabled((fields.argCount > 0 || fields.localCount > 0) && current.HasData() &&
                                       current.GetType() == kBHAV &&
                                       !HasLabelItem(current, current.GetFileName(), current.GetGroup(),
                                                     current.GetInstance()));
}

// ---- The launchers ----

void ItemEdit::OnOperandWizard()
{
    ItemListView* list = m_context.itemList ? m_context.itemList() : nullptr;
    const std::optional<int> row = list ? list->FirstSelectedRow() : std::nullopt;
    if (!row || CUtil::HexToUInt(list->CellText(*row, 1)) != kBHAV || m_model.SelectedRecord() < 0)
        return;
    m_exchange->Save();
    const std::uint16_t opcode = m_model.Fields().opcode;
    const std::optional<OperandWizardInfo> wizard = FindOperandWizard(opcode);
    if (!wizard)
        return;
    const std::string title = OperandWizardTitle(opcode);
    const OperandWizardRunner run = GetOperandWizard(wizard->id);
    if (!run) {
        CUtil::ShowNotAvailable(("The operand dialog \"" + title + "\"").c_str());
        return;
    }
    // The dialog opens at its own defaults: it is never shown the current operands.
    OperandBytes operands{};
    if (run(title, operands))
        ApplyOperands(operands);
}

void ItemEdit::OnOpcodeWizard()
{
    const std::optional<OpcodeChoice> choice = ChooseOpcode(*m_context.current, m_model.Fields().opcode);
    if (!choice || !choice->accepted)
        return;
    if (!choice->picked) {
        CUtil::PostStatusText("No opcode was selected in the chooser, so the instruction is left unchanged.");
        return;
    }
    m_model.Fields().opcode = choice->treeId;
    m_exchange->Load();
    UpdateWizardButtons();
    SaveAndWrite(false);
}

void ItemEdit::OnEditOperands()
{
    const RawOperandEditor edit = GetRawOperandEditor();
    if (!edit) {
        CUtil::ShowNotAvailable("The operand editor");
        return;
    }
    OperandBytes operands = m_model.Fields().operands;
    RawOperandRequest request;
    request.title = CUtil::LoadString(IDS_WIZARD_EDIT_OPERANDS);
    for (const std::uint8_t byte : operands)
        request.hex += CUtil::FormatHexField(IDS_HEX_BYTE, byte);
    if (edit(request, operands))
        ApplyOperands(operands);
}

void ItemEdit::ApplyOperands(const OperandBytes& operands)
{
    m_model.Fields().operands = operands;
    m_exchange->Load();
    SaveAndWrite(false);
}

void ItemEdit::OnViewCalledTree()
{
    // The tree being edited is the current item, whatever the list's selection says.
    const PackItemTemp& current = *m_context.current;
    if (!current.HasData() || current.GetType() != kBHAV)
        return;
    m_exchange->Save();
    const std::uint16_t opcode = m_model.Fields().opcode;
    if (!ItemEditModel::IsTreeCall(opcode))
        return;
    const CalledTreeViewer view = GetCalledTreeViewer();
    if (!view) {
        CUtil::ShowNotAvailable("The called-tree viewer");
        return;
    }
    view(CalledTreeRequest{opcode, current.GetRow()});
}

void ItemEdit::OnFindCallers()
{
    if (m_context.findCallers)
        m_context.findCallers();
}

// ---- The commands on the instruction list ----

PluginBHAVForm* ItemEdit::Grid() const
{
    return m_context.grid ? m_context.grid() : nullptr;
}

std::optional<ItemEdit::TreeAtHand> ItemEdit::LoadTree()
{
    PluginBHAVForm* grid = Grid();
    if (!m_model.HoldsShownBhav() || !grid)
        return std::nullopt;
    PackNodeBHAV& decoder = *m_context.decoder;
    decoder.LoadNode(m_context.current);
    if (!decoder.HasContent())
        return std::nullopt;
    return TreeAtHand{*grid, decoder, decoder.GetInstructionCount()};
}

void ItemEdit::ShowTreeInGrid()
{
    const auto shown = platform::PackShowItem({kBHAV, m_context.current->GetRow()});
    SendToGrid(platform::UWM_SHOW_ITEM, shown.lParam, shown.wParam);
}

void ItemEdit::ShowTreeAgain()
{
    OnShowItem();
    ShowTreeInGrid();
}

void ItemEdit::SelectInBoth(int index)
{
    SendToGrid(platform::UWM_GRID_SELECT_ROW, platform::PackIndex(index).lParam);
    OnSelectNode(index);
}

void ItemEdit::OnAddNode()
{
    const std::optional<TreeAtHand> tree = LoadTree();
    if (!tree)
        return;
    auto& [grid, decoder, n] = *tree;
    const BusyCursor busy(n >= kBusyTreeSize);
    // The new instruction's index must stay below the exits, or every jump to an exit would
    // land on it.
    const unsigned firstExit = decoder.IsByteTargetFormat() ? 0xFD : bhav::kTargetError;
    if (static_cast<unsigned>(n) >= firstExit) {
        ShowRefusals({CUtil::FormatText("The instruction was not added: a tree of format %04X holds at most %u "
                                        "instructions, as its targets %X to %X are the exits Error, True and False. "
                                        "The tree was left unchanged.",
                                        unsigned{decoder.GetFormat()}, firstExit, firstExit, firstExit + 2)},
                     false);
        return;
    }
    // A header that counts other than the records there are would put the new record
    // elsewhere than at index n, or before the instructions it does not count.
    const bool fewer = n > 0 && !decoder.IsValidRecord(0, n - 1);
    if (fewer || decoder.IsValidRecord(0, n) || decoder.IsCut()) {
        ShowRefusals({CUtil::FormatText("The instruction was not added: the tree's body holds %s instructions than the "
                                        "%d its header counts, so a new one would not be instruction %d. The tree "
                                        "was left unchanged.",
                                        fewer ? "fewer" : "more", n, n)},
                     false);
        return;
    }

    // A copy of the selected instruction as stored, whatever the fields show.
    BhavInstruction instruction;
    std::string text;
    const int selected = grid.GetSelectedRecord();
    if (selected < 0 || selected >= n || !decoder.GetInstruction(selected, instruction, text))
        instruction = DefaultInstruction();
    if (!decoder.SetInstruction(n, instruction) || !decoder.StoreNode(true, true))
        return;
    OnShowItem();
    OnSelectNode(n);
    ShowTreeInGrid();
    SendToGrid(platform::UWM_GRID_SELECT_ROW, platform::PackIndex(n).lParam);
}

void ItemEdit::OnDeleteNodes()
{
    const std::optional<TreeAtHand> tree = LoadTree();
    if (!tree)
        return;
    auto& [grid, decoder, n] = *tree;
    const BusyCursor busy(n >= kBusyTreeSize);
    int row = -1;
    int column = -1;
    if (!grid.GetSelectedCell(row, column) || row < 1 || row > n)
        return;
    // The instructions of the rows chosen, all deleted in one pass; one always remains.
    std::vector<int> chosen;
    for (int j = 1; j < grid.Cells().RowCount() && static_cast<int>(chosen.size()) + 1 < n; ++j)
        if (grid.IsCellSelected(j, 1))
            chosen.push_back(j - 1);
    const int deleted = decoder.DeleteInstructions(chosen);
    const int first = deleted > 0 ? chosen.front() : 0;
    // Nothing deleted leaves the item as it was, unmarked.
    if (deleted > 0 && !decoder.StoreNode(true, true))
        return;
    ShowTreeAgain();
    const int rows = grid.Cells().RowCount();
    if (first >= 0 && first + 1 < rows)
        SelectInBoth(first);
    else if (first - 1 >= 0 && grid.IsValidRecord(first - 1) && decoder.IsValidRecord(0, first - 1))
        SelectInBoth(first - 1);
    else if (rows >= 2)
        SelectInBoth(0);
    SendToGrid(platform::UWM_BHAV_REDRAW_LINKS);
}

void ItemEdit::OnMoveNode()
{
    const std::optional<TreeAtHand> tree = LoadTree();
    if (!tree)
        return;
    auto& [grid, decoder, n] = *tree;
    const BusyCursor busy(n >= kBusyTreeSize);
    const int from = grid.GetSelectedRecord();
    if (from < 0 || from >= n)
        return;
    std::uint16_t& to = m_model.Fields().moveTarget;
    if (to >= n) {
        to = static_cast<std::uint16_t>(n - 1);
        const QSignalBlocker quiet(Edit(IDC_MOVE_TARGET));
        Edit(IDC_MOVE_TARGET)->setText(QString::fromStdString(CUtil::FormatHexField(IDS_HEX_WORD, to)));
    }
    if (to == from)
        return;
    const int target = to;
    if (!decoder.MoveInstruction(from, target) || !decoder.StoreNode(true, true))
        return;
    ShowTreeAgain();
    if (grid.IsValidRecord(target)) {
        SelectInBoth(target);
        SendToGrid(platform::UWM_BHAV_REDRAW_LINKS);
    }
}

void ItemEdit::OnSortNodes()
{
    const std::optional<TreeAtHand> tree = LoadTree();
    if (!tree || tree->count < 3)
        return;
    const BusyCursor busy(tree->count >= kBusyTreeSize);
    // A tree already in order is left as it was, unmarked, as a Del that deletes nothing.
    if (tree->decoder.SortInstructions() && !tree->decoder.StoreNode(true, true))
        return;
    ShowTreeAgain();
    if (tree->grid.IsValidRecord(0)) {
        SelectInBoth(0);
        SendToGrid(platform::UWM_BHAV_REDRAW_LINKS);
    }
}

void ItemEdit::OnClearOperands()
{
    ApplyOperands(OperandBytes{});
}

void ItemEdit::OnMakeLabel()
{
    const PackItemTemp& current = *m_context.current;
    if (!current.HasData() || current.GetType() != kBHAV)
        return;
    PackItem label;
    if (!MakeLabelItem(current, m_model.Fields().argCount, m_model.Fields().localCount, label))
        return;
    // A write that failed was told by the package, and the button stays for another try. A
    // tree that another program gave labels meanwhile keeps those: the button goes, and the
    // grid shows them, as for any tree that has its labels.
    if (!WriteLabelItem(LabelContext{m_context.current, m_context.itemList}, label, LabelWrite::AppendOnly) &&
        !HasLabelItem(current, current.GetFileName(), current.GetGroup(), current.GetInstance()))
        return;
    Button(IDC_MAKE_LABEL)->setEnabled(false);
    ShowWrittenLabels(current, true);
}

} // namespace app
