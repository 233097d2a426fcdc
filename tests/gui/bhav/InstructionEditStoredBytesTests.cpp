// Edits of one instruction, made with clicks and keys as a modder makes them, write that
// instruction and nothing else the user did not change: the tree's name field keeps its bytes
// whatever the panes show for it; a format that stores 8 operand bytes says so and shows what
// it stores; a target text over its limit is warned about once; a refusal on the status line
// goes when another instruction or tree is shown. The saved file is read back with an index
// walk of its own.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "app/ChildFrame.h"
#include "app/CommandBars.h"
#include "app/CommandIds.h"
#include "app/bhav/ItemEdit.h"
#include "app/bhav/PluginBHAVForm.h"
#include "app/bhav/wizards/CallOperandPacking.h"
#include "app/bhav/wizards/InstallOperandWizards.h"
#include "app/bhav/wizards/OperandWizards.h"
#include "app/bhav/wizards/Wizard100.h"
#include "app/bhav/wizards/WizardEditLine.h"
#include "app/layout/FrameWidgets.h"
#include "bhavtext/BhavDescriber.h"
#include "core/util/CUtilFormat.h"
#include "platform/MessageBox.h"
#include "resources/PackMap.h"
#include "tests/gui/MainWindowFixture.h"
#include "tests/gui/bhav/ModalScript.h"
#include "tests/gui/bhav/OperandDialogDriver.h"
#include "tests/support/BhavBytes.h"
#include "tests/support/Corpus.h"
#include "tests/support/PackageBuilder.h"
#include "tests/support/ScriptedInteraction.h"
#include "tests/support/TestBytes.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using app::ItemEdit;
using testsupport::BhavNode;
using testsupport::Settle;

constexpr std::uint32_t kBHAV = 0x42484156;
constexpr std::uint32_t kGroup = 0x7F000001;
const std::string kEightBytes = "Format 8002 keeps only 8 operand bytes: bytes 8 to F were not written.";
const std::string kQuestion = "Would you like to save the change?";

// A tree of format 0x8002: byte targets and 12-byte instructions that store 8 operand bytes.
struct ShortNode {
    std::uint16_t opcode;
    std::uint8_t onTrue, onFalse;
    std::array<std::uint8_t, 8> operands;
};
Bytes Tree8002(const std::string& name, const std::vector<ShortNode>& nodes)
{
    Bytes b(76, 0);
    std::copy(name.begin(), name.end(), b.begin());
    b[64] = 0x02;
    b[65] = 0x80;
    b[66] = static_cast<std::uint8_t>(nodes.size());
    for (const ShortNode& node : nodes) {
        b.insert(b.end(), {static_cast<std::uint8_t>(node.opcode), static_cast<std::uint8_t>(node.opcode >> 8),
                           node.onTrue, node.onFalse});
        b.insert(b.end(), node.operands.begin(), node.operands.end());
    }
    return b;
}

class InstructionEditStoredBytesTest : public testsupport::MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        // The program's names: an empty name field shows the type's name.
        PackMap::BuildNameMaps();
        bhavtext::InstallBhavDescriber();
        app::InstallOperandWizards();
        form = window->findChild<app::PluginBHAVForm*>();
        items = window->findChild<ItemEdit*>();
        ASSERT_TRUE(form && items);
        app::PostInitialLayoutState();
        window->resize(1600, 900);
        window->show();
        Settle();
    }
    void TearDown() override
    {
        app::UninstallOperandWizards();
        SetBhavDescriber({});
        PackMap::ReleaseMaps();
        if (window)
            window->hide();
        MainWindowTest::TearDown();
    }

    // The trees, written into a package of their own and opened.
    std::string OpenTrees(const std::vector<std::pair<std::uint32_t, Bytes>>& trees, const std::string& name)
    {
        testsupport::PackageBuilder builder;
        for (const auto& [instance, bytes] : trees)
            builder.Add(kBHAV, kGroup, instance, bytes);
        const std::string path = Path(name);
        EXPECT_TRUE(builder.WriteTo(path));
        Load(path);
        return path;
    }
    // The tree as the saved file holds it, found by a walk of the file's own index.
    static Bytes Saved(const std::string& path, std::uint32_t instance)
    {
        const Bytes file = testsupport::ReadWholeFile(path);
        for (const testsupport::CorpusEntry& e : testsupport::ReadCorpusIndex(file))
            if (e.type == kBHAV && e.instance == instance && std::uint64_t{e.offset} + e.size <= file.size())
                return {file.begin() + e.offset, file.begin() + e.offset + e.size};
        ADD_FAILURE() << "no tree " << std::hex << instance << " in " << path;
        return {};
    }
    void ClickInstruction(int index)
    {
        auto* grid = form->Grid();
        const QRect cell = grid->visualRect(grid->Model().index(index + 1, 1));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
        Settle();
        ASSERT_EQ(items->Model().SelectedRecord(), index);
    }
    void Press(int button)
    {
        ASSERT_TRUE(items->Button(button)->isEnabled()) << button;
        QTest::mouseClick(items->Button(button), Qt::LeftButton);
        Settle();
    }
    void SaveItem()
    {
        QAction* save = window->MainToolBar()->FindButton(app::cmd::ITEM_SAVE);
        ASSERT_TRUE(save && save->isEnabled());
        save->trigger();
        Settle();
        ASSERT_FALSE(window->CurrentItem().IsDirty());
    }
    // The tree-call dialog's OK as it opens.
    void OkTreeCallDialog()
    {
        testsupport::NextOperandDialog<app::Wizard100> next(
            [](app::Wizard100& dialog) { QTest::mouseClick(dialog.OkButton(), Qt::LeftButton); });
        Press(ItemEdit::IDC_OPERAND_WIZARD);
        EXPECT_TRUE(next.Acted());
    }
    // The raw operand line: checks what it shows, types the new line and takes it.
    void EditRawLine(const std::string& shown, const QString& typed)
    {
        testsupport::ModalScript script;
        script.Answer({[&](QDialog& dialog) {
            auto& line = dynamic_cast<app::WizardEditLine&>(dialog);
            EXPECT_EQ(line.Edit()->text().toStdString(), shown);
            testsupport::Type(line.Edit(), typed);
            line.accept();
        }});
        Press(ItemEdit::IDC_EDIT_OPERANDS);
        EXPECT_TRUE(script.Done());
    }
    QLineEdit* OperandField(std::size_t byte) const { return items->Edit(ItemEdit::OperandControls()[byte]); }
    std::vector<std::string> OperandTexts() const
    {
        std::vector<std::string> texts;
        for (std::size_t i = 0; i < 16; ++i)
            texts.push_back(OperandField(i)->text().toStdString());
        return texts;
    }
    Bytes Item() const { return {window->CurrentItem().GetData().begin(), window->CurrentItem().GetData().end()}; }
    std::string Status() const { return window->PaneText(0).toStdString(); }

    testsupport::ScriptedInteraction port;
    app::PluginBHAVForm* form = nullptr;
    ItemEdit* items = nullptr;
};

// An empty name field showed the type's name and a Latin-1 byte a replacement character, and an
// instruction edit wrote that shown name into the tree.
TEST_F(InstructionEditStoredBytesTest, AnInstructionEditNeverRewritesTheTreesNameBytes)
{
    const std::string names[] = {std::string(), std::string("Caf\xE9 tree")};
    for (const std::string& name : names) {
        SCOPED_TRACE(name.empty() ? "empty name" : "Latin-1 name");
        BhavNode call{0x1002, 0xFFFD, 0xFFFE, {}};
        for (std::uint8_t i = 0; i < 16; ++i)
            call.operands[i] = static_cast<std::uint8_t>(0x40 + i);
        const Bytes original = testsupport::BhavTreeOf(name, {call, BhavNode{0x0002, 0xFFFD, 0xFFFE, {}}});
        const std::string path =
            OpenTrees({{0x1001, original}, {0x1002, testsupport::BhavTree("called", {0x0002})}},
                      name.empty() ? "empty-name.package" : "latin1-name.package");
        ShowListedItem(kGroup, kBHAV, 0x1001);
        const QString shownName = window->findChild<QLineEdit*>(QStringLiteral("ItemNameEdit"))->text();
        EXPECT_EQ(shownName.toStdString(), name.empty() ? "Behaviour Function (BHAV)" : "Caf\uFFFD tree");
        const Bytes nameField(original.begin(), original.begin() + 64);
        Bytes expected = original;
        const std::size_t operands = 76 + 7;
        ClickInstruction(0);

        // "Clr": every operand byte 0.
        Press(ItemEdit::IDC_CLEAR);
        std::fill_n(expected.begin() + operands, 16, 0);
        EXPECT_EQ(Item(), expected) << "Clr";

        // The tree-call dialog's OK: its defaults.
        OkTreeCallDialog();
        const app::OperandBytes call16 = app::PackWizard100(app::Wizard100State{});
        std::copy(call16.begin(), call16.end(), expected.begin() + operands);
        EXPECT_EQ(Item(), expected) << "the operand dialog";

        // The raw operand line.
        std::string line;
        for (const std::uint8_t byte : call16)
            line += CUtil::FormatText("%02X", byte);
        EditRawLine(line, QStringLiteral("0102030405060708090A0B0C0D0E0F10"));
        for (std::uint8_t i = 0; i < 16; ++i)
            expected[operands + i] = static_cast<std::uint8_t>(i + 1);
        EXPECT_EQ(Item(), expected) << "the raw line";
        const Bytes edited = Item();
        EXPECT_EQ(Bytes(edited.begin(), edited.begin() + 64), nameField);
        EXPECT_EQ(window->findChild<QLineEdit*>(QStringLiteral("ItemNameEdit"))->text(), shownName);

        SaveItem();
        EXPECT_EQ(Saved(path, 0x1001), expected);
        EXPECT_TRUE(port.Boxes().empty());
    }
}

// A tree of format 8002 stores 8 operand bytes: a dialog's OK, a raw line or a typed byte that
// gives more once left the fields and the raw line showing bytes the tree never took.
TEST_F(InstructionEditStoredBytesTest, AFormatThatKeepsEightOperandBytesSaysSoAndShowsWhatItStores)
{
    const Bytes original = Tree8002(
        "short tree", {{0x1002, 0xFE, 0xFF, {0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x18}}, {0x0002, 0xFE, 0xFF, {}}});
    const std::string path =
        OpenTrees({{0x1001, original}, {0x1002, testsupport::BhavTree("called", {0x0002})}}, "short.package");
    ShowListedItem(kGroup, kBHAV, 0x1001);
    ClickInstruction(0);
    const std::vector<std::string> zeros(8, "00");
    auto shown = [&](const std::vector<std::string>& first) {
        std::vector<std::string> all = first;
        all.insert(all.end(), zeros.begin(), zeros.end());
        return all;
    };
    EXPECT_EQ(OperandTexts(), shown({"11", "12", "13", "14", "15", "16", "17", "18"}));
    Bytes expected = original;
    const std::size_t operands = 76 + 4;

    // The tree-call dialog's OK: its fourth argument (bytes 9 to 11) and its form byte (12)
    // do not fit.
    OkTreeCallDialog();
    const app::OperandBytes call16 = app::PackWizard100(app::Wizard100State{});
    ASSERT_NE(call16[9], 0);
    ASSERT_EQ(call16[12], 1);
    std::copy_n(call16.begin(), 8, expected.begin() + operands);
    EXPECT_EQ(Item(), expected);
    EXPECT_EQ(OperandTexts(), shown({"0A", "00", "00", "0A", "00", "00", "0A", "00"}));
    EXPECT_EQ(Status(), kEightBytes);

    // The raw line shows the bytes stored; a longer line keeps its first 8.
    EditRawLine("0A00000A00000A000000000000000000", QStringLiteral("0102030405060708090A"));
    for (std::uint8_t i = 0; i < 8; ++i)
        expected[operands + i] = static_cast<std::uint8_t>(i + 1);
    EXPECT_EQ(Item(), expected);
    EXPECT_EQ(OperandTexts(), shown({"01", "02", "03", "04", "05", "06", "07", "08"}));
    EXPECT_EQ(Status(), kEightBytes);

    // A byte typed past the eighth shows the stored 00 again; one typed within is written.
    testsupport::Type(OperandField(9), QStringLiteral("5"));
    Settle();
    EXPECT_EQ(OperandField(9)->text(), "00");
    EXPECT_EQ(Item(), expected);
    EXPECT_EQ(Status(), kEightBytes);
    testsupport::Type(OperandField(0), QStringLiteral("7"));
    Settle();
    expected[operands] = 0x07;
    EXPECT_EQ(Item(), expected);
    EXPECT_EQ(OperandField(0)->text(), "7") << "the byte being typed is left as typed";
    EXPECT_EQ(Status(), "Ready");

    const QString artifacts = QStringLiteral(MORVEK_ARTIFACTS);
    QDir().mkpath(artifacts);
    testsupport::Type(OperandField(12), QStringLiteral("1"));
    Settle();
    EXPECT_TRUE(window->grab().save(artifacts + "/bhav-eight-operand-bytes.png"));

    SaveItem();
    EXPECT_EQ(Saved(path, 0x1001), expected);
    EXPECT_TRUE(port.Boxes().empty());
}

// A target text over its limit warned again at every later edit of the instruction, and
// "Please enter a positive integer." stayed on the status line under other instructions.
TEST_F(InstructionEditStoredBytesTest, ATargetTextOverItsLimitIsWarnedOnceAndARefusalGoesWithItsInstruction)
{
    const std::vector<BhavNode> nodes = {{0x0002, 1, 0xFFFE, {}}, {0x0002, 0xFFFD, 0xFFFE, {}}};
    OpenTrees({{0x1001, testsupport::BhavTreeOf("first", nodes)}, {0x1002, testsupport::BhavTreeOf("second", nodes)}},
              "targets.package");
    ShowListedItem(kGroup, kBHAV, 0x1001);
    ClickInstruction(0);
    QLineEdit* box = items->TargetBox(true)->lineEdit();
    const testsupport::ShownBox warning{"Please enter no more than 5 characters", platform::MB_ICONWARNING};

    testsupport::Type(box, QStringLiteral("123456"));
    Settle();
    ASSERT_EQ(port.Boxes().size(), 1u);
    EXPECT_EQ(port.Boxes()[0], warning);
    // Later edits of the instruction, the box still over its limit: no box again.
    testsupport::Type(OperandField(0), QStringLiteral("1"));
    testsupport::Type(OperandField(1), QStringLiteral("2"));
    testsupport::Type(items->Edit(ItemEdit::IDC_NODE_VERSION), QStringLiteral("3"));
    Settle();
    EXPECT_EQ(port.Boxes().size(), 1u);
    const Bytes item = Item();
    EXPECT_EQ(item[76 + 7], 0x01);
    EXPECT_EQ(item[76 + 8], 0x02);
    EXPECT_EQ(item[76 + 6], 0x03);
    EXPECT_EQ(item[76 + 2] | item[76 + 3] << 8, 0x3456) << "the value read from the text is stored";
    // A new entry over the limit is warned about once more, and one within it is not.
    testsupport::Type(box, QStringLiteral("1234567"));
    Settle();
    EXPECT_EQ(port.Boxes().size(), 2u);
    testsupport::Type(box, QStringLiteral("12"));
    Settle();
    EXPECT_EQ(port.Boxes().size(), 2u);
    // Another instruction shown: a text over the limit typed there is a new entry.
    ClickInstruction(1);
    testsupport::Type(box, QStringLiteral("ABCDEF"));
    testsupport::Type(OperandField(0), QStringLiteral("4"));
    Settle();
    EXPECT_EQ(port.Boxes(), (std::vector<testsupport::ShownBox>{warning, warning, warning}));

    // A refused opcode's text leaves the status line when another instruction is shown...
    testsupport::Type(items->Edit(ItemEdit::IDC_OPCODE), QStringLiteral("G"));
    Settle();
    EXPECT_EQ(Status(), "Please enter a positive integer.");
    ClickInstruction(0);
    EXPECT_EQ(Status(), "Ready");
    // ...and when another tree is shown.
    testsupport::Type(items->Edit(ItemEdit::IDC_OPCODE), QStringLiteral("G"));
    Settle();
    EXPECT_EQ(Status(), "Please enter a positive integer.");
    port.AnswerBox(platform::IDNO);
    ShowListedItem(kGroup, kBHAV, 0x1002);
    Settle();
    EXPECT_EQ(Status(), "Ready");
    EXPECT_EQ(port.Boxes().back().text, kQuestion);
}

} // namespace
