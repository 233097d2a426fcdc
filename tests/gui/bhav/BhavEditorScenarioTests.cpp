// The BHAV editor as a modder uses it, from opening an object's package to reading it back: a
// tree chosen in the item list, one instruction changed through its operand dialog and another
// through the raw operand line, an instruction added and moved, labels made and one renamed,
// the tree saved, and the package closed and opened again. The file then holds the tree and
// its labels byte for byte as the edits make them, and every other item as it was. It runs on
// a package built here and, when the corpus is at hand, on a real one too.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <cstdint>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "app/ChildFrame.h"
#include "app/CommandBars.h"
#include "app/CommandIds.h"
#include "app/bhav/ItemEdit.h"
#include "app/bhav/ItemTreeView.h"
#include "app/bhav/PluginBHAVForm.h"
#include "app/bhav/PluginBHAVTPRP.h"
#include "app/bhav/wizards/InstallOperandWizards.h"
#include "app/bhav/wizards/OperandWizards.h"
#include "app/bhav/wizards/Wizard02.h"
#include "app/bhav/wizards/WizardEditLine.h"
#include "app/layout/FrameWidgets.h"
#include "bhavtext/BhavDescriber.h"
#include "platform/MessageBox.h"
#include "tests/gui/MainWindowFixture.h"
#include "tests/gui/bhav/BhavPages.h"
#include "tests/gui/bhav/ModalScript.h"
#include "tests/gui/bhav/OperandDialogDriver.h"
#include "tests/resources/DecoderTestSupport.h"
#include "tests/support/Corpus.h"
#include "tests/support/SamplePackages.h"
#include "tests/support/SampleTrees.h"
#include "tests/support/ScriptedInteraction.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using app::ItemEdit;
using app::PluginBHAVTPRPEdit;
using testsupport::Settle;

constexpr std::uint32_t kBHAV = 0x42484156;
constexpr std::uint32_t kTPRP = 0x54505250;
constexpr std::uint32_t kGlobal = 0xFFFFFFFF;
// Five instructions of format 0x8007 and one argument in each package: 0 an expression, 2
// Manage Inventory, 3 a random number, 4 comparing Temp 0 with constant 6 of BCON 0x1019.
constexpr std::uint32_t kTree = testsupport::kRewardTree;
const std::string kQuestion = "Would you like to save the change?";

using Key = std::tuple<std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t>;
const Key kTreeKey{kBHAV, kGlobal, kTree, 0};
const Key kLabelKey{kTPRP, kGlobal, kTree, 0};

// Each item of the file by its key, as stored, read with the corpus's own index walk.
std::map<Key, Bytes> StoredItems(const std::string& path)
{
    const Bytes file = testsupport::ReadWholeFile(path);
    std::map<Key, Bytes> items;
    for (const testsupport::CorpusEntry& e : testsupport::ReadCorpusIndex(file)) {
        EXPECT_LE(std::uint64_t{e.offset} + e.size, file.size());
        const auto at = file.begin() + e.offset;
        EXPECT_TRUE(items.emplace(Key{e.type, e.group, e.instance, e.instanceHigh}, Bytes(at, at + e.size)).second);
    }
    return items;
}

// A package the edits are made in: one built here, or (with no bytes) a file of the corpus.
struct Source {
    std::string file;
    Bytes built;
    std::size_t items;
    std::string treeName;
};

std::vector<Source> Sources()
{
    std::vector<Source> sources = {
        {"objects.package", testsupport::ObjectPackage(), testsupport::kObjectPackageItems, "Reward the sim"}};
    if (testsupport::CorpusPath(""))
        sources.push_back({"mixed-objects.package", {}, 108, "CT - Career Reward"});
    return sources;
}

Bytes Record(std::initializer_list<std::uint8_t> head, const app::OperandBytes& operands)
{
    Bytes record(head);
    record.insert(record.end(), operands.begin(), operands.end());
    return record;
}

class BhavEditorScenarioTest : public testsupport::MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        // The seams the program installs at start-up.
        bhavtext::InstallBhavDescriber();
        app::InstallOperandWizards();
        form = window->findChild<app::PluginBHAVForm*>();
        items = window->findChild<ItemEdit*>();
        labels = window->findChild<app::PluginBHAVTPRPList*>();
        labelEditor = window->findChild<PluginBHAVTPRPEdit*>();
        ASSERT_TRUE(form && items && labels && labelEditor);
        app::PostInitialLayoutState();
        window->resize(1600, 900);
        window->show();
        Settle();
    }
    void TearDown() override
    {
        for (std::size_t id = 0; id < app::kOperandWizardCount; ++id)
            app::SetOperandWizard(static_cast<app::OperandWizardId>(id), {});
        app::SetRawOperandEditor({});
        SetBhavDescriber({});
        if (window)
            window->hide();
        MainWindowTest::TearDown();
    }

    // A click on the instruction's text in the grid.
    void ClickInstruction(int index)
    {
        auto* grid = form->Grid();
        const QRect cell = grid->visualRect(grid->Model().index(index + 1, 1));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
        Settle();
        ASSERT_EQ(form->GetSelectedRecord(), index);
        ASSERT_EQ(items->Model().SelectedRecord(), index);
    }
    void Press(int button)
    {
        ASSERT_TRUE(items->Button(button)->isEnabled()) << button;
        QTest::mouseClick(items->Button(button), Qt::LeftButton);
        Settle();
    }
    void ClickToolbar(int command)
    {
        QAction* button = window->MainToolBar()->FindButton(command);
        ASSERT_NE(button, nullptr) << command;
        ASSERT_TRUE(button->isEnabled()) << command;
        button->trigger();
        Settle();
    }
    void ShowBhavPage(int page) { testsupport::ShowBhavPage(*window, page); }
    void ClickLabel(int row, int column)
    {
        auto* grid = labels->Grid();
        const QRect cell = grid->visualRect(grid->Model().index(row, column));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
        Settle();
    }
    std::vector<std::vector<std::string>> LabelRows() const { return testsupport::LabelRows(*labels); }
    std::vector<std::string> FlowLines() const
    {
        return testsupport::FlowLines(*window->findChild<app::ItemTreeView*>());
    }
    Bytes Item() { return {window->CurrentItem().GetData().begin(), window->CurrentItem().GetData().end()}; }
    std::string Line(int index) { return form->Cells().GetItemText(index + 1, 1); }
    void EditSaveAndReopen(const Source& source);

    testsupport::ScriptedInteraction port;
    app::PluginBHAVForm* form = nullptr;
    ItemEdit* items = nullptr;
    app::PluginBHAVTPRPList* labels = nullptr;
    PluginBHAVTPRPEdit* labelEditor = nullptr;
};

void BhavEditorScenarioTest::EditSaveAndReopen(const Source& source)
{
    const std::string path = source.built.empty() ? LoadCorpusCopy(source.file) : LoadBuilt(source.file, source.built);
    const std::size_t boxesBefore = port.Boxes().size();
    const std::map<Key, Bytes> original = StoredItems(path);
    ASSERT_EQ(original.size(), source.items);
    const Bytes treeBytes = original.at(kTreeKey);
    ASSERT_EQ(treeBytes.size(), 76u + 5 * 23);

    // The tree, chosen as the user does: its group, its type, its row.
    ShowListedItem(kGlobal, kBHAV, kTree);
    ASSERT_EQ(Item(), treeBytes);
    ASSERT_EQ(form->Cells().RowCount(), 6);

    // Instruction 0 is an Expression: "Wiz" opens its dialog, which sets a temp from a literal.
    ClickInstruction(0);
    const app::OperandBytes expression = {0x01, 0, 0x64, 0, 0, 0x05, 0x08, 0x07};
    const std::string expressionLine = "Temp 1 := Literal 100";
    {
        testsupport::NextOperandDialog<app::Wizard02> next([](app::Wizard02& dialog) {
            EXPECT_EQ(dialog.windowTitle().toStdString(), app::OperandWizardTitle(0x02));
            testsupport::Set(dialog.Left(), "Temp", "1");
            testsupport::Choose(dialog.OperatorList(), QStringLiteral(":="));
            testsupport::Set(dialog.Right(), "Literal", "0x64");
            QTest::mouseClick(dialog.OkButton(), Qt::LeftButton);
        });
        Press(ItemEdit::IDC_OPERAND_WIZARD);
        EXPECT_TRUE(next.Acted());
    }
    EXPECT_EQ(testsupport::OperandLine(0x02, expression), expressionLine);
    EXPECT_EQ(Line(0), expressionLine);
    EXPECT_TRUE(window->CurrentItem().IsDirty());

    // Instruction 3 (a random number) through the raw line of "...": its first five bytes.
    ClickInstruction(3);
    app::OperandBytes raw = {0x00, 0x00, 0x08, 0x00, 0x64, 0x00, 0x07, 0x00, 0x01};
    ASSERT_TRUE(std::equal(raw.begin(), raw.end(), treeBytes.begin() + 76 + 3 * 23 + 7));
    {
        testsupport::ModalScript script;
        script.Answer({[](QDialog& dialog) {
            auto& line = dynamic_cast<app::WizardEditLine&>(dialog);
            EXPECT_EQ(line.Edit()->text().toStdString(), "00000800640007000100000000000000");
            testsupport::Type(line.Edit(), QStringLiteral("0100080032"));
            EXPECT_EQ(line.Edit()->text(), "0100080032");
            line.accept();
        }});
        Press(ItemEdit::IDC_EDIT_OPERANDS);
        EXPECT_TRUE(script.Done());
    }
    raw[0] = 0x01;
    raw[4] = 0x32;
    const std::string rawLine = "Temp 1 := random from 0 to < Literal 50";
    EXPECT_EQ(testsupport::OperandLine(0x08, raw), rawLine);
    EXPECT_EQ(Line(3), rawLine);

    // "Add" appends a copy of instruction 3; the move target field and "Move" take it to 1.
    Press(ItemEdit::IDC_ADD);
    ASSERT_EQ(form->Cells().RowCount(), 7);
    ASSERT_EQ(form->GetSelectedRecord(), 5);
    testsupport::Type(items->Edit(ItemEdit::IDC_MOVE_TARGET), QStringLiteral("1"));
    Settle();
    Press(ItemEdit::IDC_MOVE);
    EXPECT_EQ(form->GetSelectedRecord(), 1);

    // The tree as it should now be: the old 0, the copy, the old 1 to 4, every target renumbered.
    Bytes expected(treeBytes.begin(), treeBytes.begin() + 76);
    expected[66] = 6;
    const app::OperandBytes zero{};
    auto operandsAt = [&](int i) {
        app::OperandBytes o;
        std::copy_n(treeBytes.begin() + 76 + i * 23 + 7, 16, o.begin());
        return o;
    };
    for (const Bytes& record : {
             Record({0x02, 0x00, 0x03, 0x00, 0x02, 0x00, 0x00}, expression), // 0>3 (old 2), 0>2 (old 1)
             Record({0x08, 0x00, 0x05, 0x00, 0xFC, 0xFF, 0x00}, raw),        // the copy: >5 (old 4), Error
             Record({0x02, 0x00, 0x04, 0x00, 0xFD, 0xFF, 0x00}, operandsAt(1)),
             Record({0x33, 0x00, 0xFD, 0xFF, 0xFD, 0xFF, 0x00}, operandsAt(2)),
             Record({0x08, 0x00, 0x05, 0x00, 0xFC, 0xFF, 0x00}, raw),
             Record({0x02, 0x00, 0x03, 0x00, 0xFD, 0xFF, 0x00}, operandsAt(4)),
         })
        expected.insert(expected.end(), record.begin(), record.end());
    EXPECT_NE(operandsAt(1), zero);
    EXPECT_EQ(Item(), expected);

    // "Make Label" with the tree's edits pending: No writes the labels and keeps the edits.
    port.AnswerBox(platform::IDNO);
    Press(ItemEdit::IDC_MAKE_LABEL);
    EXPECT_TRUE(window->CurrentItem().IsDirty());
    EXPECT_EQ(Item(), expected) << "the edits survive the rewrite";

    // The label page: the argument's label renamed in the editor and saved.
    ShowBhavPage(2);
    EXPECT_EQ(LabelRows(), (std::vector<std::vector<std::string>>{{"Node", "Param", "Local"}, {"0", "Param 0", ""}}));
    ClickLabel(1, 1);
    EXPECT_EQ(labelEditor->CellEdit()->toPlainText().toStdString(), "Param 0");
    labelEditor->CellEdit()->setFocus();
    labelEditor->CellEdit()->selectAll();
    QTest::keyClicks(labelEditor->CellEdit(), QStringLiteral("reward kind"));
    QTest::mouseClick(labelEditor->Button(PluginBHAVTPRPEdit::IDC_APPLY), Qt::LeftButton);
    Settle();
    EXPECT_EQ(LabelRows()[1], (std::vector<std::string>{"0", "reward kind", ""}));
    port.AnswerBox(platform::IDNO);
    QTest::mouseClick(labelEditor->Button(PluginBHAVTPRPEdit::IDC_SAVE), Qt::LeftButton);
    Settle();
    const Bytes labelled = decodertest::MakeTprp(1, 0, {"reward kind"}, source.treeName);
    EXPECT_EQ(Bytes(labels->LabelItem().GetData().begin(), labels->LabelItem().GetData().end()), labelled);

    // The pages as the user sees them after the edits.
    const QString artifacts = QStringLiteral(MORVEK_ARTIFACTS);
    QDir().mkpath(artifacts);
    EXPECT_TRUE(window->grab().save(artifacts + "/bhav-editor-scenario-labels.png"));
    ShowBhavPage(0);
    EXPECT_TRUE(window->grab().save(artifacts + "/bhav-editor-scenario.png"));

    // The tree saved with the toolbar's "Save", the package closed and opened again.
    ClickToolbar(app::cmd::ITEM_SAVE);
    EXPECT_FALSE(window->CurrentItem().IsDirty());
    ClickToolbar(app::cmd::FILE_CLOSE);
    EXPECT_FALSE(window->Package().IsOpenAndRead());
    port.AnswerFile(path);
    ClickToolbar(app::cmd::FILE_OPEN);
    WaitForTask();
    std::vector<testsupport::ShownBox> boxes = port.Boxes();
    boxes.erase(boxes.begin(), boxes.begin() + static_cast<std::ptrdiff_t>(boxesBefore));
    const testsupport::ShownBox question{kQuestion, platform::MB_YESNOCANCEL | platform::MB_ICONQUESTION};
    EXPECT_EQ(boxes, (std::vector<testsupport::ShownBox>{question, question}));

    // The file: the tree and its new labels as expected, every other item as it was.
    std::map<Key, Bytes> saved = StoredItems(path);
    ASSERT_EQ(saved.size(), original.size() + 1);
    EXPECT_EQ(saved[kTreeKey], expected);
    EXPECT_EQ(saved[kLabelKey], labelled);
    for (const auto& [key, bytes] : original) {
        if (key != kTreeKey) {
            EXPECT_EQ(saved[key], bytes) << std::hex << std::get<0>(key) << " " << std::get<2>(key);
        }
    }

    // The editor, reading it afresh, shows what the dialogs showed and the renamed label.
    ShowListedItem(kGlobal, kBHAV, kTree);
    EXPECT_EQ(Item(), expected);
    ASSERT_EQ(form->Cells().RowCount(), 7);
    EXPECT_EQ(Line(0), expressionLine);
    EXPECT_EQ(Line(1), rawLine);
    EXPECT_EQ(Line(4), rawLine);
    ShowBhavPage(2);
    EXPECT_EQ(LabelRows()[1], (std::vector<std::string>{"0", "reward kind", ""}));
    EXPECT_FALSE(items->Button(ItemEdit::IDC_MAKE_LABEL)->isEnabled());
    // The flow tree from instruction 0: the moved copy at 1 is reached by no jump.
    ShowBhavPage(1);
    const std::string inventory = Line(3);
    ASSERT_EQ(inventory.rfind("[Primitive 0x33] Manage Inventory: ", 0), 0u);
    const std::vector<std::string> flow = {
        "0 0: " + expressionLine,
        "1 3: " + inventory,
        "2 return true",
        "2 return true",
        "1 2: " + Line(2),
        "2 4: " + rawLine,
        "3 5: Temp 0 < Const 0x1019 (Tuning) :0x6 (100)",
        "4 goto 3",
        "4 return true",
        "3 return error",
        "2 return true",
    };
    EXPECT_EQ(FlowLines(), flow);
}

TEST_F(BhavEditorScenarioTest, EditsMadeAsAModderWouldAreSavedByteForByteAndNothingElseChanges)
{
    for (const Source& source : Sources()) {
        SCOPED_TRACE(source.file);
        EditSaveAndReopen(source);
        if (HasFatalFailure())
            return;
    }
}

} // namespace
