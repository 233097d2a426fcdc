// The instruction and header editor in the main window, on trees built here (and, where the
// package corpus is at hand, on its real trees too): every field typed is
// stored into the item, saved and read back byte for byte; what a tree cannot take is refused
// and told; the buttons reach the dialogs' hooks and the caller search. The instruction grid
// is a recording window here: the editor talks to it by messages only.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/ChildFrame.h"
#include "app/CommandIds.h"
#include "app/bhav/CalledTreeViewer.h"
#include "app/bhav/ItemEdit.h"
#include "app/bhav/wizards/CPackCombo.h"
#include "app/bhav/wizards/CPackEdit.h"
#include "app/bhav/wizards/InstallOperandWizards.h"
#include "app/bhav/wizards/OperandWizards.h"
#include "app/bhav/wizards/Wizard02.h"
#include "app/bhav/wizards/Wizard100.h"
#include "app/layout/FrameWidgets.h"
#include "app/widgets/OpcodeChooser.h"
#include "bhavtext/BhavDescriber.h"
#include "resources/BhavDescription.h"
#include "platform/MessageBox.h"
#include "platform/ThreadLauncher.h"
#include "tests/gui/MainWindowFixture.h"
#include "tests/gui/bhav/OperandDialogDriver.h"
#include "tests/support/BhavBytes.h"
#include "tests/support/Corpus.h"
#include "tests/support/PackageBuilder.h"
#include "tests/support/RecordingTarget.h"
#include "tests/support/SampleTrees.h"
#include "tests/support/ScriptedInteraction.h"

namespace {

using namespace platform;
using Bytes = std::vector<std::uint8_t>;
using app::ItemEdit;
constexpr std::uint32_t kBHAV = 0x42484156;
// ShowTree falls back to this group. The trees that tests pack by hand sit in 0x7F000001 and are
// shown through ShowListedTree with that group.
constexpr std::uint32_t kGlobalGroup = 0xFFFFFFFF;
constexpr int kBhavPage = 6;

// A package of trees the tests open: built here, or a file of the package corpus.
struct TreePackage {
    std::string name;
    // A function, so the bytes are made afresh on each call. ShowTree and Original call it
    // separately and the tests compare the two results, so it has to give the same bytes every
    // time.
    std::function<Bytes()> bytes;
};
const TreePackage kObjects{"objects.package", testsupport::ObjectTreesPackage};
const TreePackage kSleeps{"sleeps.package", testsupport::SleepTreesPackage};

// The corpus file, when the folder is named.
std::vector<TreePackage> CorpusPackage(const std::string& name)
{
    // Without the corpus the list comes back empty, and a range-for over it runs no rounds: the
    // tests then cover just the trees built here.
    const auto path = testsupport::CorpusPath(name);
    if (!path)
        return {};
    // The path is captured by copy, since the local it comes from is gone by the time the function
    // is called.
    return {TreePackage{name, [file = *path] { return testsupport::ReadWholeFile(file); }}};
}

// A message the editor sent to the grid.
struct Sent {
    unsigned id;
    // For the target refresh messages this is the index of the instruction edited. The wParam is
    // not recorded.
    LPARAM lParam;
    bool operator==(const Sent&) const = default;
};

// Puts a recording target in the grid's place and drives the editor as a user would: ShowTree or
// ShowListedTree loads a tree, Select picks the instruction, then Type, Choose and Click act on
// the controls. Tests keep their own copy of the tree's bytes, patch it by hand and compare it
// with Item(), and with Reopened() after a save.
class ItemEditTest : public testsupport::MainWindowTest {
protected:
    void SetUp() override
    {
        // The base comes first, as the window searched and shown below has to exist by then.
        MainWindowTest::SetUp();
        // Each test installs the dialogs it opens; none is left from a test before it.
        app::UninstallOperandWizards();
        app::SetCalledTreeViewer({});
        app::SetOpcodeChooser({});
        editor = window->findChild<ItemEdit*>();
        // A fatal failure in SetUp makes googletest skip the test body but still run TearDown,
        // which is why TearDown checks the window before using it.
        ASSERT_NE(editor, nullptr);
        bhavtext::InstallBhavDescriber();
        // Each message is noted and answered with 1, and nothing else happens: no row is redrawn
        // and no selection comes back, so Select has to send the selection itself.
        grid->OnSend([this](Message& message) {
            sent.push_back({message.Id(), message.LParam()});
            return LRESULT{1};
        });
        // Registered under the id of the real grid form, so messages sent to that id arrive at the
        // recorder.
        CUtil::RegisterWnd(IDW_PLUGIN_BHAV_FORM, grid);
        window->resize(1400, 900);
        window->show();
    }
    void TearDown() override
    {
        // Hooks set by a test may hold references to the locals of its body, which are gone by
        // now. They are dropped before the window is hidden and torn down, so that nothing can
        // call into them.
        app::UninstallOperandWizards();
        app::SetCalledTreeViewer({});
        app::SetOpcodeChooser({});
        SetBhavDescriber({});
        if (window)
            window->hide();
        MainWindowTest::TearDown();
    }
    // Runs several passes, so that events posted while earlier ones were handled get their turn
    // too before a test looks at the result.
    static void Settle()
    {
        for (int i = 0; i < 4; ++i)
            QCoreApplication::processEvents();
    }
    // Writes the package, opens it and shows its tree of that instance in the editor.
    std::string ShowTree(const TreePackage& package, std::uint32_t instance, std::uint32_t group = kGlobalGroup)
    {
        // The counter keeps file names apart when one test opens several packages: the first
        // becomes "1-objects.package", the next starts with "2-". The path goes back to the caller
        // for Reopened.
        const std::string path = LoadBuilt(std::to_string(++opened) + "-" + package.name, package.bytes());
        ShowListedTree(group, instance);
        return path;
    }
    // The package must be loaded already. Mind the order: group before instance here, instance
    // before group in ShowTree.
    void ShowListedTree(std::uint32_t group, std::uint32_t instance) { ShowListedItem(group, kBHAV, instance); }
    // The grid's selection of instruction index (negative: no data cell), as the grid sends it.
    void Select(int index)
    {
        // The message goes to the editor's own window id, as if it came from the grid, so it
        // leaves no entry of its own in sent.
        CUtil::SendMessageToWnd(CUtil::GetWnd(IDW_ITEM_EDIT), UWM_BHAV_SELECT_NODE, 0, PackIndex(index).lParam);
        Settle();
    }
    // Sends the text key by key, so the editor sees each partial value on the way: "8008" arrives
    // as 8, 80, 800 and 8008. The old text is selected first and the first key replaces it. An
    // empty text sends no key and leaves the field as it was.
    static void Type(QLineEdit* edit, const QString& text)
    {
        ASSERT_NE(edit, nullptr);
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, text);
        Settle();
    }
    void Choose(bool trueTarget, int entry)
    {
        QComboBox* box = editor->TargetBox(trueTarget);
        box->setCurrentIndex(entry);
        // Qt emits activated for a user's choice but not for setCurrentIndex, so the signal is
        // sent by hand.
        emit box->activated(entry); // as the list's choice ends
        Settle();
    }
    void Click(int button)
    {
        // Qt's click() does nothing on a disabled button, so a disabled command shows up as no
        // effect rather than as an error.
        editor->Button(button)->click();
        Settle();
    }
    PackItemTemp& Current() { return window->CurrentItem(); }
    // A copy, so a snapshot taken before an edit stays as it was while the item changes.
    Bytes Item() { return {Current().GetData().begin(), Current().GetData().end()}; }
    QString Text(int control) { return editor->Edit(control)->text(); }
    // The tree as the package holds it, read by the corpus's own index walk.
    static Bytes Original(const TreePackage& package, std::uint32_t instance)
    {
        const Bytes bytes = package.bytes();
        // The first entry with this type and instance is taken, whatever its group. No match gives
        // empty bytes.
        for (const testsupport::CorpusEntry& entry : testsupport::ReadCorpusIndex(bytes))
            if (entry.type == kBHAV && entry.instance == instance)
                return {bytes.begin() + entry.offset, bytes.begin() + entry.offset + entry.size};
        return {};
    }
    // The tree as a fresh reading of the saved file holds it.
    static Bytes Reopened(const std::string& path, std::uint32_t instance)
    {
        // A PackFile of its own, so the bytes come from the file on disk and not from the items
        // the window holds in memory.
        PackFile reread;
        reread.DisableProgress();
        // A file that does not open is reported here, and the function goes on with whatever rows
        // it has. Rows are then matched by instance alone and the first match is returned, so a
        // package used here should not hold that instance in two groups.
        EXPECT_TRUE(reread.OpenPackage(path, false));
        reread.LoadAllItems(0, kBHAV, 0, 0, false);
        for (int row = 0; row < reread.GetRowCount(); ++row)
            if (reread.GetItemAt(row)->GetInstance() == instance)
                return {reread.GetItemAt(row)->GetData().begin(), reread.GetItemAt(row)->GetData().end()};
        return {};
    }
    std::vector<Sent> SentOf(unsigned id) const
    {
        std::vector<Sent> of;
        for (const Sent& s : sent)
            if (s.id == id)
                of.push_back(s);
        return of;
    }

    // Collects the message boxes and result texts instead of showing them. As a member of the
    // fixture it is in place before SetUp runs and lasts until after TearDown.
    testsupport::ScriptedInteraction port;
    std::shared_ptr<testsupport::RecordingTarget> grid = std::make_shared<testsupport::RecordingTarget>();
    // Filled by the handler set in SetUp, in the order of arrival. A test clears it to leave out
    // the messages that came from showing and selecting.
    std::vector<Sent> sent;
    // Belongs to the window; it is looked up in SetUp and not deleted here.
    ItemEdit* editor = nullptr;
    int opened = 0;
};

// Keeps an expected copy of the tree and patches it beside the typing. The layout it relies on:
// the format at byte 64, the header values from byte 68, then records of 23 bytes, made of opcode
// (2), true target (2), false target (2), node version (1) and operands (16). Numbers are stored
// low byte first.
TEST_F(ItemEditTest, EveryFieldTypedIsStoredSavedAndReopenedByteForByte)
{
    struct Tree {
        TreePackage package;
        std::uint32_t instance;
        // Also tells the format: 77 stands for 8009 with six instructions, 76 for 8007 with five.
        // A corpus tree added below has to fit the same pairing.
        std::size_t headerSize; // before the edit
    };
    // Trees of five instructions in format 8007 and of six in 8009.
    std::vector<Tree> trees = {{kObjects, testsupport::kRewardTree, 76}, {kSleeps, testsupport::kSleepTwiceTree, 77}};
    for (const TreePackage& real : CorpusPackage("mixed-objects.package"))
        trees.push_back({real, 0x1001, 76});
    for (const TreePackage& real : CorpusPackage("bhav-8009.package"))
        trees.push_back({real, 0x1001, 77});
    for (const Tree& shown : trees) {
        SCOPED_TRACE(shown.package.name);
        const std::string path = ShowTree(shown.package, shown.instance);
        Bytes expected = Original(shown.package, shown.instance);
        // Fatal, because the later checks patch this copy and would mean nothing from a different
        // start.
        ASSERT_EQ(Item(), expected);
        EXPECT_EQ(Text(ItemEdit::IDC_FORMAT), shown.headerSize == 77 ? "8009" : "8007");
        EXPECT_EQ(Text(ItemEdit::IDC_NODES), shown.headerSize == 77 ? "0006" : "0005");

        // The header: each edit writes the header alone and leaves the grid's row be.
        Select(1);
        sent.clear();
        Type(editor->Edit(ItemEdit::IDC_FORMAT), "8008");
        EXPECT_EQ(window->PaneText(0), "Ready") << "the refusals of 8, 80 and 800 are over";
        Type(editor->Edit(ItemEdit::IDC_ARG), "0A");
        Type(editor->Edit(ItemEdit::IDC_LOCAL), "0B");
        Type(editor->Edit(ItemEdit::IDC_FLAG), "0C");
        Type(editor->Edit(ItemEdit::IDC_TYPE), "02");
        Type(editor->Edit(ItemEdit::IDC_VERSION), "12345678");
        EXPECT_TRUE(sent.empty());
        // 0x8007 is stored as 07 80 and 0x8009 as 09 80, so the change to 0x8008 touches the low
        // byte alone.
        expected[64] = 0x08;
        if (shown.headerSize == 77)
            expected.erase(expected.begin() + 76); // 0x8008 has no 77th header byte
        // Bytes 68 to 75: type, arg, local and flag, then the version 12345678 with its low byte
        // first.
        const Bytes header = {0x02, 0x0A, 0x0B, 0x0C, 0x78, 0x56, 0x34, 0x12};
        std::copy(header.begin(), header.end(), expected.begin() + 68);
        EXPECT_EQ(Item(), expected);

        // Instruction 1: each edit writes it and tells the grid.
        Type(editor->Edit(ItemEdit::IDC_OPCODE), "1002");
        Type(editor->Edit(ItemEdit::IDC_NODE_VERSION), "07");
        Type(editor->TargetBox(true)->lineEdit(), "0003");
        Choose(false, 3); // "Error"
        // The box shows the stored value, not the word that was chosen from the list.
        EXPECT_EQ(editor->TargetBox(false)->currentText(), "FFFC");
        // Operand bytes A0 to AF, typed as two hex digits each. They all differ, so a value stored
        // in the wrong place would show.
        for (std::size_t i = 0; i < 16; ++i)
            Type(editor->Edit(ItemEdit::OperandControls()[i]), QString::number(0xA0 + i, 16).toUpper());
        Bytes record = {0x02, 0x10, 0x03, 0x00, 0xFC, 0xFF, 0x07};
        for (std::uint8_t i = 0; i < 16; ++i)
            record.push_back(static_cast<std::uint8_t>(0xA0 + i));
        // Instruction 1 starts at 76 + 23 = 99. The 76 holds for both kinds of tree here, as the
        // 77th header byte went away with the change to 8008.
        std::copy(record.begin(), record.end(), expected.begin() + 76 + 23);
        EXPECT_EQ(Item(), expected);
        EXPECT_TRUE(Current().IsDirty());
        const std::vector<Sent> refreshes = SentOf(UWM_BHAV_REFRESH_TARGETS);
        // Every keystroke writes: 4 of the opcode, 2 of the version, 4 of the true target, the
        // false target's choice and 2 per operand byte.
        EXPECT_EQ(refreshes.size(), 43u);
        for (const Sent& refresh : refreshes)
            EXPECT_EQ(refresh.lParam, 1);
        // The five extra messages are the four keys of the true target and the one choice of the
        // false target.
        EXPECT_EQ(SentOf(UWM_BHAV_REDRAW_LINKS).size(), 43u + 5u) << "and once more per target edit";
        const std::string description = editor->Description()->toPlainText().toStdString();
        // rfind with position 0 looks at the start alone, so this is a starts-with check.
        EXPECT_EQ(description.rfind("[Private 0x1002] ", 0), 0u) << description;
        EXPECT_EQ(description, window->GetDecoders().bhav.DescribeInstruction(1));

        window->RunCommand(app::cmd::ITEM_SAVE);
        Settle();
        EXPECT_FALSE(Current().IsDirty());
        EXPECT_EQ(Reopened(path, shown.instance), expected);
        Type(editor->Edit(ItemEdit::IDC_ARG), "0D");
        // Byte 69 is the arg value, the second byte of the header values at 68.
        expected[69] = 0x0D;
        EXPECT_EQ(Item(), expected) << "the saved tree is still the one edited";
        EXPECT_TRUE(Current().IsDirty());
        // Saved once more, so the next round opens its package with no change pending.
        window->RunCommand(app::cmd::ITEM_SAVE);
        Settle();
    }
    EXPECT_TRUE(port.Boxes().empty());
}

// With no instruction chosen, nothing could store what an instruction's field took: its fields
// and buttons take nothing, and no change is left to ask about. Choosing one opens them.
TEST_F(ItemEditTest, AnInstructionsFieldsTakeNoTypingWhileNoInstructionIsChosen)
{
    ShowTree(kObjects, testsupport::kRewardTree);
    Select(-1);
    const Bytes before = Item();
    // These depend on a chosen instruction. The header fields and the commands on the tree as a
    // whole are left out.
    std::vector<QWidget*> fields = {editor->Edit(ItemEdit::IDC_OPCODE), editor->Edit(ItemEdit::IDC_NODE_VERSION),
                                    editor->TargetBox(true), editor->TargetBox(false),
                                    editor->Button(ItemEdit::IDC_OPCODE_WIZARD),
                                    editor->Button(ItemEdit::IDC_EDIT_OPERANDS), editor->Button(ItemEdit::IDC_CLEAR),
                                    editor->Button(ItemEdit::IDC_OPERAND_WIZARD), editor->Button(ItemEdit::IDC_VIEW)};
    for (const int control : ItemEdit::OperandControls())
        fields.push_back(editor->Edit(control));
    for (QWidget* field : fields)
        EXPECT_FALSE(field->isEnabled()) << field->objectName().toStdString();
    // The keys are sent straight to the disabled field, and Qt drops key events for a disabled
    // widget. The two checks below then show that nothing was stored and no change is pending.
    Type(editor->Edit(ItemEdit::OperandControls()[0]), "34");
    EXPECT_EQ(Item(), before);
    EXPECT_FALSE(Current().HasChangeNotWritten()) << "a change nothing can write";

    Select(0);
    for (int control : {ItemEdit::IDC_OPCODE, ItemEdit::IDC_NODE_VERSION})
        EXPECT_TRUE(editor->Edit(control)->isEnabled());
    for (const int control : ItemEdit::OperandControls())
        EXPECT_TRUE(editor->Edit(control)->isEnabled());
    EXPECT_TRUE(editor->TargetBox(true)->isEnabled());
    // This relies on the first operand byte of instruction 0 not being 34 already; otherwise the
    // bytes would stay equal and the check below would fail.
    Type(editor->Edit(ItemEdit::OperandControls()[0]), "34");
    EXPECT_NE(Item(), before) << "a chosen instruction's field stores what it takes";
}

TEST_F(ItemEditTest, ATargetTextIsReadUpToItsFirstOtherCharacterAndASixthCharacterIsWarned)
{
    const std::string path = ShowTree(kObjects, testsupport::kRewardTree);
    Select(0);
    QLineEdit* box = editor->TargetBox(false)->lineEdit();
    // Instruction 0 starts right after the 76 header bytes; its opcode and true target take the
    // first four bytes of the record.
    const std::size_t falseTarget = 76 + 4;
    // Read as hex, keeping the low 16 bits: 12345 becomes 2345 and 123456 becomes 3456. The T of
    // "True" is not a hex digit, so the reading stops before it has a digit and gives 0, as the
    // empty text does.
    const std::pair<QString, std::uint16_t> typed[] = {{"1A", 0x001A}, {"12345", 0x2345}, {"True", 0}, {"", 0},
                                                      {"123456", 0x3456}};
    for (const auto& [text, value] : typed) {
        // Type sends no key for an empty text, so the selected text is deleted with Backspace
        // instead.
        if (text.isEmpty()) {
            box->selectAll();
            QTest::keyClick(box, Qt::Key_Backspace);
            Settle();
        } else {
            Type(box, text);
            emit box->editingFinished(); // as the focus leaves: no entry is chosen by its text
            Settle();
        }
        const Bytes item = Item();
        // Puts the two stored bytes back together, low byte first.
        EXPECT_EQ(item[falseTarget] | item[falseTarget + 1] << 8, value) << text.toStdString();
        EXPECT_EQ(box->text(), text) << "the box keeps what was typed";
    }
    ASSERT_EQ(port.Boxes().size(), 1u) << "the sixth character only";
    EXPECT_EQ(port.Boxes()[0], (testsupport::ShownBox{"Please enter no more than 5 characters", MB_ICONWARNING}));
}

TEST_F(ItemEditTest, ATargetThatAByteFormatCannotHoldIsRefusedAndTheStoredOneKept)
{
    const Bytes bytes = testsupport::SampleTree8003();
    // Pins the sample's size before the test patches bytes at fixed offsets in it.
    ASSERT_EQ(bytes.size(), 256u);
    const std::string path = Path("bytes.package");
    ASSERT_TRUE(testsupport::PackageBuilder().Add(kBHAV, 0x7F000001, 0x1001, bytes).WriteTo(path));
    Load(path);
    ShowListedTree(0x7F000001, 0x1001);
    EXPECT_EQ(Text(ItemEdit::IDC_FORMAT), "8003");
    Select(0);
    // The keys store 01, then 1A; the third makes 1A3, which is refused, so 1A stays in the tree.
    Type(editor->TargetBox(true)->lineEdit(), "1A3"); // 1 and 1A fit a byte, 1A3 does not
    Bytes expected = bytes;
    // In this format the true target is the single byte after the two opcode bytes, and the false
    // target is the byte after that.
    expected[76 + 2] = 0x1A;
    EXPECT_EQ(Item(), expected);
    EXPECT_EQ(window->PaneText(0), "The true target 01A3 was refused: a tree of format 8003 holds its targets in one "
                                   "byte (instructions up to FF, True, False and Error). The stored target 1A was kept.");
    EXPECT_EQ(editor->TargetBox(true)->currentText(), "1A3") << "the text being typed is left alone";
    // The editor's model holds the stored target and not the refused text, so the box and the
    // model differ at this point.
    EXPECT_EQ(editor->Model().Fields().trueTarget, 0x1A);

    Choose(false, 3); // "Error": the byte formats store it as FD
    expected[76 + 3] = 0xFD;
    EXPECT_EQ(Item(), expected);
    // A write that is accepted clears the earlier refusal from the status pane.
    EXPECT_EQ(window->PaneText(0), "Ready");
    window->RunCommand(app::cmd::ITEM_SAVE);
    Settle();
    EXPECT_EQ(Reopened(path, 0x1001), expected);
}

TEST_F(ItemEditTest, ARefusedFormatIsToldAndTheRenameAndTheOtherHeaderValuesAreKept)
{
    const std::string path = ShowTree(kObjects, testsupport::kStartTree);
    // The name is typed in the main window's field, outside the editor. It has to survive the
    // refused format that follows.
    Type(window->findChild<QLineEdit*>(QStringLiteral("ItemNameEdit")), "Renamed tree");
    Type(editor->Edit(ItemEdit::IDC_LOCAL), "04");
    Type(editor->Edit(ItemEdit::IDC_FORMAT), "8005");
    EXPECT_EQ(window->PaneText(0), "The format 8005 was refused: a tree's format changes only between 8007, 8008 and "
                                   "8009. The format stays 8007; the other header values were written.");
    // The arg has to be stored although the format field still holds a value that is refused, and
    // that field must not be reset while the user types elsewhere.
    Type(editor->Edit(ItemEdit::IDC_ARG), "03"); // the format field still says 8005
    EXPECT_EQ(Text(ItemEdit::IDC_FORMAT), "8005");

    Bytes expected = Original(kObjects, testsupport::kStartTree);
    // The name takes 64 bytes. They are zeroed first, so nothing of a longer old name is expected
    // behind the new one. The format bytes at 64 stay as they were.
    std::fill(expected.begin(), expected.begin() + 64, 0);
    const std::string name = "Renamed tree";
    std::copy(name.begin(), name.end(), expected.begin());
    expected[69] = 0x03;
    expected[70] = 0x04;
    EXPECT_EQ(Item(), expected);
    window->RunCommand(app::cmd::ITEM_SAVE);
    Settle();
    EXPECT_EQ(Reopened(path, 0x1000), expected);
}

// A tree whose bytes end inside its header has no header to take a typed value: the typing is
// refused aloud, the field shows the tree again, and the tree is neither changed nor marked so.
TEST_F(ItemEditTest, AValueTypedIntoATreeCutInsideItsHeaderIsRefusedAndTheFieldPutBack)
{
    Bytes cut = testsupport::BhavTree("Cut", {0x0002});
    // 70 bytes end at offset 69, which is the arg byte. The byte being edited exists, yet the edit
    // has to be refused because the rest of the header is missing.
    cut.resize(70);
    const std::string path = Path("cut.package");
    ASSERT_TRUE(testsupport::PackageBuilder().Add(kBHAV, 0x7F000001, 0x1001, cut).WriteTo(path));
    Load(path);
    ShowListedTree(0x7F000001, 0x1001);
    // What the field shows for such a tree is not fixed here; the test asks that the same text
    // returns after the refusal.
    const QString shown = Text(ItemEdit::IDC_ARG);
    Type(editor->Edit(ItemEdit::IDC_ARG), "2");
    EXPECT_EQ(window->PaneText(0),
              "The change was not stored: the tree ends inside its header (70 bytes), which cannot take it.");
    EXPECT_EQ(Text(ItemEdit::IDC_ARG), shown);
    EXPECT_EQ(Item(), cut);
    EXPECT_FALSE(Current().IsDirty());
}

TEST_F(ItemEditTest, WithoutTheirDialogsTheLaunchersSaySoAndChangeNothing)
{
    ShowTree(kObjects, testsupport::kStartTree); // 0: a call of semi-global 0x2000, 1: an expression
    Select(1);
    // The operand dialog is offered for the expression, but View is not, as the expression's
    // opcode calls no tree. Instruction 0 is a call, so View opens for it below.
    EXPECT_TRUE(editor->Button(ItemEdit::IDC_OPERAND_WIZARD)->isEnabled());
    EXPECT_FALSE(editor->Button(ItemEdit::IDC_VIEW)->isEnabled());
    Click(ItemEdit::IDC_OPERAND_WIZARD);
    Click(ItemEdit::IDC_OPCODE_WIZARD);
    Click(ItemEdit::IDC_EDIT_OPERANDS);
    Select(0);
    EXPECT_TRUE(editor->Button(ItemEdit::IDC_VIEW)->isEnabled());
    Click(ItemEdit::IDC_VIEW);
    // One box per click, in the order of the clicks; an extra or missing box fails the comparison
    // too.
    const std::vector<testsupport::ShownBox> expected = {
        {"The operand dialog \"Wizard: 0x2 (Expression)\" is not available in this version of Morvek.",
         MB_OK | MB_ICONINFORMATION},
        {"The opcode chooser is not available in this version of Morvek.", MB_OK | MB_ICONINFORMATION},
        {"The operand editor is not available in this version of Morvek.", MB_OK | MB_ICONINFORMATION},
        {"The called-tree viewer is not available in this version of Morvek.", MB_OK | MB_ICONINFORMATION},
    };
    EXPECT_EQ(port.Boxes(), expected);
    EXPECT_FALSE(Current().IsDirty());
    for (const int command :
         {ItemEdit::IDC_CLEAR, ItemEdit::IDC_ADD, ItemEdit::IDC_DELETE, ItemEdit::IDC_MOVE, ItemEdit::IDC_SORT})
        EXPECT_TRUE(editor->Button(command)->isEnabled()) << command;
}

TEST_F(ItemEditTest, TheExpressionDialogReplacesAllSixteenOperandBytesOnOkAndNothingOnCancel)
{
    ShowTree(kObjects, testsupport::kStartTree); // 1: an expression
    app::InstallOperandWizards();
    const Bytes original = Item();
    constexpr std::size_t kOperands = 76 + 23 + 7; // instruction 1's operand block
    // Sets up "Temp 1 := Literal 100" in the dialog. Both rounds use it, so the Cancel round
    // leaves the same choices behind that the OK round writes.
    const auto chooseTemp1FromLiteral100 = [](app::Wizard02& dialog) {
        const auto choose = [](QComboBox* combo, const char* text) {
            const int row = combo->findText(QString::fromLatin1(text));
            ASSERT_GE(row, 0) << text;
            combo->setCurrentIndex(row);
            // Emitted by hand as in Choose, since setting the index alone does not count as the
            // user's choice.
            emit combo->activated(row);
        };
        choose(dialog.Left().owner, "Temp");
        dialog.Left().edit->setText(QStringLiteral("1"));
        choose(dialog.OperatorList(), ":=");
        choose(dialog.Right().owner, "Literal");
        dialog.Right().edit->setText(QStringLiteral("0x64"));
    };
    Select(1);
    {
        // Has to exist before the click, so that it is waiting when the dialog opens. Acted()
        // tells that the callback ran; without that check, unchanged bytes could also mean that no
        // dialog had opened.
        testsupport::NextOperandDialog<app::Wizard02> next([&](app::Wizard02& dialog) {
            EXPECT_EQ(dialog.windowTitle(), "Wizard: 0x2 (Expression)");
            chooseTemp1FromLiteral100(dialog);
            dialog.CancelButton()->click();
        });
        Click(ItemEdit::IDC_OPERAND_WIZARD);
        EXPECT_TRUE(next.Acted());
    }
    EXPECT_EQ(Item(), original);
    EXPECT_FALSE(Current().IsDirty());
    {
        testsupport::NextOperandDialog<app::Wizard02> next([&](app::Wizard02& dialog) {
            // The choices cancelled in the round before must not come back.
            EXPECT_EQ(dialog.Left().owner->currentText(), "Stack Object ID") << "opens at its defaults";
            chooseTemp1FromLiteral100(dialog);
            dialog.OkButton()->click();
        });
        Click(ItemEdit::IDC_OPERAND_WIZARD);
        EXPECT_TRUE(next.Acted());
    }
    // Eight bytes are given and the other eight are zero by initialization, so the comparison also
    // shows that old operands do not stay behind the new ones. The 1 of the left side is in byte 0
    // and 0x64, which is 100, in byte 2.
    const app::OperandBytes written = {0x01, 0, 0x64, 0, 0, 0x05, 0x08, 0x07};
    Bytes expected = original;
    std::copy(written.begin(), written.end(), expected.begin() + kOperands);
    // Makes sure the dialog had something to change; with equal bytes the next check would pass
    // without a write.
    EXPECT_NE(original, expected) << "the instruction held other operands";
    EXPECT_EQ(Item(), expected);
    EXPECT_TRUE(Current().IsDirty());
    EXPECT_EQ(testsupport::OperandLine(0x02, written), "Temp 1 := Literal 100");
    // The operand fields show the new bytes.
    for (std::size_t i = 0; i < 16; ++i)
        EXPECT_EQ(Text(ItemEdit::OperandControls()[i]), QString::asprintf("%02X", written[i])) << i;
}

TEST_F(ItemEditTest, TheTreeCallDialogWritesTheArgumentsOfTheCallOverItsOperands)
{
    ShowTree(kObjects, testsupport::kStartTree); // 0: a call of another tree
    app::InstallOperandWizards();
    const Bytes original = Item();
    constexpr std::size_t kOperands = 76 + 7; // instruction 0's operand block
    // Starts from the original tree on each call, so a byte left over from the first OK would fail
    // the second comparison.
    const auto replaced = [&](const app::OperandBytes& written) {
        Bytes expected = original;
        std::copy(written.begin(), written.end(), expected.begin() + kOperands);
        return expected;
    };
    Select(0);
    {
        testsupport::NextOperandDialog<app::Wizard100> next([&](app::Wizard100& dialog) {
            EXPECT_EQ(dialog.windowTitle(), "Wizard: Parameters");
            // The dialog's controls are found by their object names, so renaming one breaks this
            // test.
            auto* owner = dialog.findChild<QComboBox*>(QStringLiteral("IDC_364"));
            ASSERT_NE(owner, nullptr);
            owner->setCurrentIndex(owner->findText(QStringLiteral("Literal")));
            Type(dialog.findChild<QLineEdit*>(QStringLiteral("IDC_365")), QStringLiteral("5"));
            dialog.OkButton()->click();
        });
        Click(ItemEdit::IDC_OPERAND_WIZARD);
        EXPECT_TRUE(next.Acted());
    }
    // The first parameter is 07 05 00, with the literal 5 after its owner byte; the three left
    // alone are 0A 00 00 each. Then comes 01, and the last three bytes are zero.
    EXPECT_EQ(Item(), replaced({0x07, 0x05, 0, 0x0A, 0, 0, 0x0A, 0, 0, 0x0A, 0, 0, 0x01}));
    EXPECT_TRUE(Current().IsDirty());
    {
        testsupport::NextOperandDialog<app::Wizard100> next([&](app::Wizard100& dialog) {
            // Clicks near the left edge, where the check mark is drawn. The default is the middle
            // of the widget, which can lie outside the part that toggles when the box is wider
            // than its text.
            QTest::mouseClick(dialog.findChild<QCheckBox*>(QStringLiteral("IDC_363")), Qt::LeftButton, {},
                              QPoint(6, 6));
            dialog.OkButton()->click();
        });
        Click(ItemEdit::IDC_OPERAND_WIZARD);
        EXPECT_TRUE(next.Acted());
    }
    // Eight bytes of FF and eight of zero: nothing of the literal 5 written before remains.
    EXPECT_EQ(Item(), replaced({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));
}

TEST_F(ItemEditTest, TheLaunchersReachTheirHooksAndStoreWhatAnOkGives)
{
    const std::string path = ShowTree(kObjects, testsupport::kStartTree);
    const Bytes original = Item();
    // That is byte 99; its operands start 7 bytes further, at 106.
    constexpr std::size_t kSecond = 76 + 23; // instruction 1

    // The operand dialog: by opcode, on zeroed bytes; Cancel changes nothing.
    std::vector<std::pair<std::string, app::OperandBytes>> asked;
    bool accept = false;
    // Notes the bytes it is given, then writes 30 to 3F over them even when it answers false, so
    // the Cancel round shows that such bytes are thrown away.
    auto wizard = [&](const std::string& title, app::OperandBytes& operands) {
        asked.emplace_back(title, operands);
        for (std::uint8_t i = 0; i < 16; ++i)
            operands[i] = static_cast<std::uint8_t>(0x30 + i);
        return accept;
    };
    // The same recorder stands in for both dialogs, and the titles it notes tell which was asked
    // for. The hook reads accept by reference, so changing it later changes the answer.
    app::SetOperandWizard(app::OperandWizardId::Wizard02, wizard);
    app::SetOperandWizard(app::OperandWizardId::Wizard100, wizard);
    Select(-2);
    Click(ItemEdit::IDC_OPERAND_WIZARD);
    EXPECT_TRUE(asked.empty()) << "no instruction is selected";
    Select(1);
    Click(ItemEdit::IDC_OPERAND_WIZARD);
    EXPECT_EQ(Item(), original);
    accept = true;
    Click(ItemEdit::IDC_OPERAND_WIZARD);
    Select(0);
    Click(ItemEdit::IDC_OPERAND_WIZARD);
    // The cancelled call, the accepted one on instruction 1 and the one on instruction 0.
    ASSERT_EQ(asked.size(), 3u);
    EXPECT_EQ(asked[0].first, "Wizard: 0x2 (Expression)");
    EXPECT_EQ(asked[2].first, "Wizard: Parameters");
    // The second request follows a cancelled dialog that had written 30 to 3F, so reused bytes
    // would show here.
    for (const auto& [title, operands] : asked)
        EXPECT_EQ(operands, app::OperandBytes{}) << "a dialog never sees the current operands: " << title;
    Bytes expected = original;
    // Instruction 0's operands start at 83 and instruction 1's at 106; both were accepted.
    for (std::size_t i = 0; i < 16; ++i)
        expected[76 + 7 + i] = expected[kSecond + 7 + i] = static_cast<std::uint8_t>(0x30 + i);
    EXPECT_EQ(Item(), expected);
    // The field shows instruction 0, chosen last: 0x30 + 15 = 0x3F.
    EXPECT_EQ(Text(ItemEdit::OperandControls()[15]), "3F");

    // The opcode chooser: the chosen tree becomes the opcode, and "View" follows it.
    std::vector<app::OpcodeRequest> chooserAsked;
    app::SetOpcodeChooser([&](const app::OpcodeRequest& request) {
        chooserAsked.push_back(request);
        return app::OpcodeChoice{true, true, 0x1002, "CT - Lifetime Want Satisfy"};
    });
    Select(1);
    EXPECT_FALSE(editor->Button(ItemEdit::IDC_VIEW)->isEnabled());
    Click(ItemEdit::IDC_OPCODE_WIZARD);
    ASSERT_EQ(chooserAsked.size(), 1u);
    EXPECT_EQ(chooserAsked[0].caption, "Wizard: Opcode");
    EXPECT_TRUE(chooserAsked[0].hasItem);
    EXPECT_EQ(chooserAsked[0].group, kGlobalGroup);
    EXPECT_EQ(chooserAsked[0].packagePath, path);
    // The chooser is told the instruction's opcode as it stands before the choice.
    EXPECT_EQ(chooserAsked[0].treeId, 0x0002);
    EXPECT_EQ(Text(ItemEdit::IDC_OPCODE), "1002");
    EXPECT_TRUE(editor->Button(ItemEdit::IDC_VIEW)->isEnabled());
    // The opcode alone changes, 1002 stored as 02 10; the operands 30 to 3F stay.
    expected[kSecond] = 0x02;
    expected[kSecond + 1] = 0x10;
    EXPECT_EQ(Item(), expected);

    // The raw operand editor: the bytes as hex pairs, rewritten on OK.
    std::vector<app::RawOperandRequest> rawAsked;
    app::SetRawOperandEditor([&](const app::RawOperandRequest& request, app::OperandBytes& operands) {
        rawAsked.push_back(request);
        operands.fill(0x5A);
        return true;
    });
    Click(ItemEdit::IDC_EDIT_OPERANDS);
    ASSERT_EQ(rawAsked.size(), 1u);
    EXPECT_EQ(rawAsked[0].title, "Wizard: Edit Operands");
    // Unlike the operand dialogs, this editor is given the current bytes: sixteen of them as 32
    // hex digits with no spaces.
    EXPECT_EQ(rawAsked[0].hex, "303132333435363738393A3B3C3D3E3F");
    // Bytes 106 to 121; the end of the range, 122, is not included.
    std::fill(expected.begin() + kSecond + 7, expected.begin() + kSecond + 23, 0x5A);
    EXPECT_EQ(Item(), expected);

    // The viewer: the call and the current item's row.
    std::vector<app::CalledTreeRequest> viewed;
    app::SetCalledTreeViewer([&](const app::CalledTreeRequest& request) { viewed.push_back(request); });
    Click(ItemEdit::IDC_VIEW);
    ASSERT_EQ(viewed.size(), 1u);
    // The opcode chosen a moment ago, not the 0002 the tree had when it was opened.
    EXPECT_EQ(viewed[0].opcode, 0x1002);
    EXPECT_EQ(viewed[0].itemIndex, Current().GetRow());
    EXPECT_TRUE(port.Boxes().empty());
}

TEST_F(ItemEditTest, CallListsTheCallersOfTheCurrentTree)
{
    ShowTree(kSleeps, testsupport::kSleepTree);
    Click(ItemEdit::IDC_CALL);
    // The search runs on a launched thread, so it is waited for before its result is read.
    ThreadLauncher::Instance().JoinAll();
    ASSERT_EQ(port.ResultTexts().size(), 1u);
    EXPECT_EQ(port.ResultTexts()[0].first, "Wizard: Caller BHAV");
    const std::string report = port.ResultTexts()[0].second;
    // The report starts with the calling tree, followed by its first call at instruction 2. The
    // second call, at instruction 4, is looked for separately, and the text after each number is
    // left open.
    EXPECT_EQ(report.rfind("# Group = 0xFFFFFFFF, Instance = 0x1001, Name = \"Sleep twice\"\r\n2: ", 0), 0u)
        << report;
    EXPECT_NE(report.find(";\r\n4: "), std::string::npos) << report;
    EXPECT_TRUE(report.ends_with(";\r\n\r\nCallers: 1, Calls: 2")) << report;
}

TEST_F(ItemEditTest, PictureOfTheEditorBesideTheGrid)
{
    ShowTree(kSleeps, testsupport::kSleepTwiceTree);
    auto* plugins = window->GetChildFrame(app::MainWindow::FRAME_EDITOR)->FindTabWindow(IDW_PLUGIN_TABS);
    ASSERT_NE(plugins, nullptr);
    // The editor's page has to be the one in front, or the picture would show another tab.
    plugins->SelectTab(kBhavPage);
    Select(2);
    Settle();
    EXPECT_EQ(Text(ItemEdit::IDC_OPCODE), "1002");
    const QString artifacts = QStringLiteral(MORVEK_ARTIFACTS);
    // QPixmap::save does not create folders, so the folder is made first. A picture from an
    // earlier run is overwritten.
    QDir().mkpath(artifacts);
    EXPECT_TRUE(window->grab().save(artifacts + "/bhav-item-editor.png"));
}

} // namespace
