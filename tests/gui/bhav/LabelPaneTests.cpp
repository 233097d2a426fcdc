// The label page of the BHAV editor in the main window, on packages built here: the grid shows
// the tree's TPRP as the file holds it, edits change only the grid's own item until "Save"
// writes it, "Make Label" writes a new one, and a pending edit of the tree is offered for
// saving before either rewrites the frame's package. Every file is read back byte for byte.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/ChildFrame.h"
#include "app/CommandIds.h"
#include "app/bhav/ItemEdit.h"
#include "app/bhav/LabelFile.h"
#include "app/bhav/PluginBHAVForm.h"
#include "bhavtext/BhavDescriber.h"
#include "resources/BhavDescription.h"
#include "app/bhav/PluginBHAVTPRP.h"
#include "app/layout/FrameWidgets.h"
#include "core/util/CUtilFormat.h"
#include "core/writing/PackFile.h"
#include "platform/MessageBox.h"
#include "platform/Profile.h"
#include "res/StringIds.h"
#include "tests/gui/MainWindowFixture.h"
#include "tests/gui/bhav/BhavPages.h"
#include "tests/resources/DecoderTestSupport.h"
#include "tests/support/BhavBytes.h"
#include "tests/support/Corpus.h"
#include "tests/support/PackageBuilder.h"
#include "tests/support/SampleTrees.h"
#include "tests/support/ScriptedInteraction.h"
#include "tests/support/SmallDisk.h"

namespace {

using namespace platform;
using Bytes = std::vector<std::uint8_t>;
using app::ItemEdit;
using app::PluginBHAVTPRPEdit;
using testsupport::Settle;
using decodertest::MakeTprp;

constexpr std::uint32_t kBHAV = 0x42484156;
constexpr std::uint32_t kTPRP = 0x54505250;
constexpr std::uint32_t kGroup = 0x7F00A001;
constexpr std::uint32_t kUnlabelled = 0x1001; // 2 arguments, 1 local, no TPRP
constexpr std::uint32_t kLabelled = 0x1002;   // 2 arguments, 3 locals, a TPRP of 2 and 3 labels
const std::string kQuestion = "Would you like to save the change?";

Bytes Tree(const std::string& name, std::uint8_t args, std::uint8_t locals)
{
    Bytes tree = testsupport::BhavTree(name, {0x0002, 0x0002});
    tree[69] = args;
    tree[70] = locals;
    return tree;
}

Bytes LabelledTprp()
{
    return MakeTprp(2, 3, {"p0", "p1", "l0", "l1", "l2"}, "Labelled");
}

testsupport::PackageBuilder Sample()
{
    testsupport::PackageBuilder builder;
    builder.IndexMinorVersion(2)
        .Add(kBHAV, kGroup, kUnlabelled, Tree("Unlabelled", 2, 1))
        .Add(kBHAV, kGroup, kLabelled, Tree("Labelled", 2, 3))
        .Add(kTPRP, kGroup, kLabelled, LabelledTprp());
    return builder;
}

// The item of that key as a fresh reading of the file gives it; empty when there is none.
Bytes Stored(const std::string& path, std::uint32_t type, std::uint32_t instance)
{
    PackFile package;
    if (!package.OpenPackage(path, true))
        return {};
    const auto item = package.FindExactItem(type, kGroup, instance);
    return item ? Bytes(item->GetData().begin(), item->GetData().end()) : Bytes{};
}

int Entries(const std::string& path)
{
    PackFile package;
    return package.OpenPackage(path, true) ? static_cast<int>(package.GetItemCount()) : -1;
}

class LabelPaneTest : public testsupport::MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        grid = window->findChild<app::PluginBHAVTPRPList*>();
        editor = window->findChild<PluginBHAVTPRPEdit*>();
        items = window->findChild<ItemEdit*>();
        ASSERT_TRUE(grid && editor && items);
        app::PostInitialLayoutState();
        Settle();
        ASSERT_EQ(grid->PartnerId(), IDW_PLUGIN_BHAV_TPRP_EDIT);
        ASSERT_EQ(editor->PartnerId(), IDW_PLUGIN_BHAV_TPRP_LIST);
        window->resize(1400, 900);
        window->show();
    }
    void TearDown() override
    {
        if (window)
            window->hide();
        MainWindowTest::TearDown();
    }
    std::string Open(const testsupport::PackageBuilder& builder, const std::string& path)
    {
        EXPECT_TRUE(builder.WriteTo(path));
        Load(path);
        return path;
    }
    void ShowTree(std::uint32_t instance) { ShowListedItem(kGroup, kBHAV, instance); }
    void Click(int row, int column)
    {
        const QRect cell = grid->Grid()->visualRect(grid->Grid()->Model().index(row, column));
        QTest::mouseClick(grid->Grid()->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
        Settle();
    }
    // An edit in place, as the grid's editor ends it.
    bool EditInPlace(int row, int column, const QString& text)
    {
        Click(row, column);
        const bool taken = grid->Grid()->Model().setData(grid->Grid()->Model().index(row, column), text, Qt::EditRole);
        Settle();
        return taken;
    }
    // The editor's text typed over, then its button.
    void TypeAndPress(int row, int column, const QString& text, int button)
    {
        Click(row, column);
        editor->CellEdit()->setFocus();
        editor->CellEdit()->selectAll();
        if (text.isEmpty())
            QTest::keyClick(editor->CellEdit(), Qt::Key_Delete);
        else
            QTest::keyClicks(editor->CellEdit(), text);
        editor->Button(button)->click();
        Settle();
    }
    std::vector<std::vector<std::string>> Rows() const
    {
        std::vector<std::vector<std::string>> rows;
        for (int row = 0; row < grid->Cells().RowCount(); ++row)
            rows.push_back({grid->Cells().GetItemText(row, 0), grid->Cells().GetItemText(row, 1),
                            grid->Cells().GetItemText(row, 2)});
        return rows;
    }
    Bytes Label() const { return {grid->LabelItem().GetData().begin(), grid->LabelItem().GetData().end()}; }
    PackItemTemp& Current() { return window->CurrentItem(); }
    Bytes CurrentBytes() { return {Current().GetData().begin(), Current().GetData().end()}; }
    QPushButton* MakeLabel() const { return items->Button(ItemEdit::IDC_MAKE_LABEL); }
    // A header field of the tree typed over: the tree then holds an edit not yet saved.
    void EditTreeFlag()
    {
        QLineEdit* flag = items->Edit(ItemEdit::IDC_FLAG);
        flag->setFocus();
        flag->selectAll();
        QTest::keyClicks(flag, QStringLiteral("3"));
        Settle();
        ASSERT_TRUE(Current().HasPendingEdit());
    }

    app::PluginBHAVTPRPList* grid = nullptr;
    PluginBHAVTPRPEdit* editor = nullptr;
    ItemEdit* items = nullptr;
};

TEST_F(LabelPaneTest, ATreeWithLabelsShowsARowPerNumberAndEditsChangeOnlyTheGridsItem)
{
    testsupport::ScriptedInteraction port;
    const std::string path = Open(Sample(), Path("labels.package"));
    const Bytes file = testsupport::ReadWholeFile(path);
    ShowTree(kLabelled);

    const std::vector<std::vector<std::string>> shown = {
        {"Node", "Param", "Local"}, {"0", "p0", "l0"}, {"1", "p1", "l1"}, {"2", "", "l2"}};
    EXPECT_EQ(Rows(), shown);
    EXPECT_EQ((std::vector<int>{grid->Cells().ColumnWidth(0), grid->Cells().ColumnWidth(1),
                                grid->Cells().ColumnWidth(2)}),
              (std::vector<int>{50, 300, 300}));
    EXPECT_EQ(grid->Cells().RowHeight(3), 30);
    EXPECT_EQ(Label(), LabelledTprp());
    EXPECT_FALSE(MakeLabel()->isEnabled()) << "the tree has its labels";

    // The editor shows the chosen cell and its row.
    Click(2, 2);
    EXPECT_EQ(editor->CellEdit()->toPlainText().toStdString(), "l1");
    EXPECT_EQ(editor->RowEdit()->toPlainText().toStdString(), "1:\n\np1\n\nl1\n\n");

    // Column 0 takes no edit; the missing parameter of row 3 is appended as parameter 2; the
    // editor's "Apply" replaces a local; an emptied cell leaves an empty label.
    EXPECT_FALSE(EditInPlace(1, 0, QStringLiteral("7")));
    EXPECT_TRUE(EditInPlace(3, 1, QStringLiteral("p2")));
    TypeAndPress(1, 2, QStringLiteral("first local"), PluginBHAVTPRPEdit::IDC_APPLY);
    TypeAndPress(2, 1, QString(), PluginBHAVTPRPEdit::IDC_APPLY);
    EXPECT_EQ(Label(), MakeTprp(3, 3, {"p0", "", "p2", "first local", "l1", "l2"}, "Labelled"));
    EXPECT_EQ(grid->Decoder().GetParamCount(), 3u);
    EXPECT_EQ(testsupport::ReadWholeFile(path), file) << "edits stay in the grid until Save";
    EXPECT_FALSE(Current().IsDirty());

    // Save writes it in place; a fresh reading gives it byte for byte, the trees as they were.
    TypeAndPress(3, 2, QStringLiteral("last"), PluginBHAVTPRPEdit::IDC_SAVE);
    const Bytes saved = MakeTprp(3, 3, {"p0", "", "p2", "first local", "l1", "last"}, "Labelled");
    EXPECT_EQ(Stored(path, kTPRP, kLabelled), saved);
    EXPECT_EQ(Stored(path, kBHAV, kLabelled), Tree("Labelled", 2, 3));
    EXPECT_EQ(Stored(path, kBHAV, kUnlabelled), Tree("Unlabelled", 2, 1));
    EXPECT_EQ(Entries(path), 3);
    EXPECT_TRUE(port.Boxes().empty());

    // Showing another tree and this one again reads the file anew.
    ShowTree(kUnlabelled);
    ShowTree(kLabelled);
    EXPECT_EQ(Label(), saved);
    EXPECT_EQ(Rows()[2], (std::vector<std::string>{"1", "", "l1"}));
    Click(1, 2);
    std::filesystem::create_directories(MORVEK_ARTIFACTS);
    EXPECT_TRUE(window->findChild<QWidget*>(QStringLiteral("PluginBHAVTPRPList"))
                    ->parentWidget()
                    ->grab()
                    .save(QStringLiteral(MORVEK_ARTIFACTS "/label-page.png")));
}

TEST_F(LabelPaneTest, ATreeWithoutLabelsRefusesEditsUntilMakeLabelWritesThem)
{
    testsupport::ScriptedInteraction port;
    const std::string path = Open(Sample(), Path("unlabelled.package"));
    const Bytes file = testsupport::ReadWholeFile(path);
    ShowTree(kUnlabelled);
    EXPECT_EQ(Rows(), (std::vector<std::vector<std::string>>{{"Node", "Param", "Local"}}));

    // Apply and Save have no label to change or write.
    editor->CellEdit()->setPlainText(QStringLiteral("nothing"));
    editor->Button(PluginBHAVTPRPEdit::IDC_SAVE)->click();
    Settle();
    EXPECT_EQ(testsupport::ReadWholeFile(path), file);

    // Make Label: a TPRP of the tree's group, instance and name, a label per argument and local.
    ASSERT_TRUE(MakeLabel()->isEnabled());
    MakeLabel()->click();
    Settle();
    EXPECT_EQ(Stored(path, kTPRP, kUnlabelled), MakeTprp(2, 1, {"Param 0", "Param 1", "Local 0"}, "Unlabelled"));
    EXPECT_EQ(Stored(path, kBHAV, kUnlabelled), Tree("Unlabelled", 2, 1));
    EXPECT_EQ(Stored(path, kTPRP, kLabelled), LabelledTprp());
    EXPECT_EQ(Entries(path), 4);
    EXPECT_EQ(window->Package().GetRowCount(), 2) << "no row is added to the list";
    EXPECT_FALSE(MakeLabel()->isEnabled());
    EXPECT_EQ(Rows(), (std::vector<std::vector<std::string>>{
                          {"Node", "Param", "Local"}, {"0", "Param 0", "Local 0"}, {"1", "Param 1", ""}}));
    EXPECT_TRUE(port.Boxes().empty());

    // The new labels are edited and saved in place like any others.
    TypeAndPress(2, 2, QStringLiteral("counter"), PluginBHAVTPRPEdit::IDC_SAVE);
    EXPECT_EQ(Stored(path, kTPRP, kUnlabelled),
              MakeTprp(2, 2, {"Param 0", "Param 1", "Local 0", "counter"}, "Unlabelled"));
    EXPECT_EQ(Entries(path), 4);
}

TEST_F(LabelPaneTest, MakeLabelAfterAnotherProgramGaveTheTreeLabelsKeepsTheirsAndAddsNoSecond)
{
    testsupport::ScriptedInteraction port;
    const std::string path = Open(Sample(), Path("theirs.package"));
    ShowTree(kUnlabelled);
    ASSERT_TRUE(MakeLabel()->isEnabled());

    // Another program adds the tree's labels while the button still offers new ones.
    const Bytes theirLabels = MakeTprp(2, 1, {"who", "what", "count"}, "Unlabelled");
    testsupport::PackageBuilder theirs = Sample();
    theirs.Add(kTPRP, kGroup, kUnlabelled, theirLabels);
    ASSERT_TRUE(theirs.WriteTo(path));
    const Bytes file = testsupport::ReadWholeFile(path);

    MakeLabel()->click();
    Settle();
    EXPECT_EQ(testsupport::ReadWholeFile(path), file) << "no second TPRP of the key";
    EXPECT_EQ(Entries(path), 4);
    EXPECT_EQ(Stored(path, kTPRP, kUnlabelled), theirLabels);
    EXPECT_FALSE(MakeLabel()->isEnabled()) << "the tree has its labels";
    EXPECT_EQ(Rows(), (std::vector<std::vector<std::string>>{
                          {"Node", "Param", "Local"}, {"0", "who", "count"}, {"1", "what", ""}}));
    // Nothing written is said, as every refusal of a write says it.
    EXPECT_EQ(port.Boxes(), (std::vector<testsupport::ShownBox>{
                                {"Exception: File can't be saved because index has been changed by other process and "
                                 "is no longer valid.\r\n\r\nNothing was written.",
                                 MB_ICONERROR}}));
}

TEST_F(LabelPaneTest, MakeLabelIsOnlyForATreeWithArgumentsOrLocals)
{
    testsupport::PackageBuilder builder = Sample();
    builder.Add(kBHAV, kGroup, 0x1003, Tree("Bare", 0, 0));
    Open(builder, Path("bare.package"));
    ShowTree(0x1003);
    EXPECT_FALSE(MakeLabel()->isEnabled());
    // A local typed into the header makes it a tree that labels can name.
    QLineEdit* local = items->Edit(ItemEdit::IDC_LOCAL);
    local->setFocus();
    local->selectAll();
    QTest::keyClicks(local, QStringLiteral("1"));
    Settle();
    EXPECT_TRUE(MakeLabel()->isEnabled());
    testsupport::ScriptedInteraction port;
    port.AnswerBox(IDNO); // the header edit is dropped on the way to the next tree
    ShowTree(kUnlabelled);
    EXPECT_TRUE(MakeLabel()->isEnabled());
}

// A label save into the frame's package first offers the tree's pending edit: Yes saves both,
// No writes the labels and leaves the tree's edit pending, Cancel writes nothing.
TEST_F(LabelPaneTest, APendingTreeEditIsOfferedBeforeALabelSaveIntoTheFramesPackage)
{
    struct Case {
        int answer;
        bool labelsWritten;
        bool treeWritten;
    };
    const Case cases[] = {{IDYES, true, true}, {IDNO, true, false}, {IDCANCEL, false, false}};
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        const std::string path = Open(Sample(), Path("pending" + std::to_string(n++) + ".package"));
        const Bytes file = testsupport::ReadWholeFile(path);
        ShowTree(kLabelled);
        EditTreeFlag();
        const Bytes edited = CurrentBytes();
        ASSERT_NE(edited, Tree("Labelled", 2, 3));

        testsupport::ScriptedInteraction port;
        port.AnswerBox(c.answer);
        TypeAndPress(1, 1, QStringLiteral("first"), PluginBHAVTPRPEdit::IDC_SAVE);
        EXPECT_EQ(port.Boxes(), (std::vector<testsupport::ShownBox>{{kQuestion, MB_YESNOCANCEL | MB_ICONQUESTION}}));
        if (!c.labelsWritten) {
            EXPECT_EQ(testsupport::ReadWholeFile(path), file);
        } else {
            EXPECT_EQ(Stored(path, kTPRP, kLabelled), MakeTprp(2, 3, {"first", "p1", "l0", "l1", "l2"}, "Labelled"));
        }
        EXPECT_EQ(Stored(path, kBHAV, kLabelled), c.treeWritten ? edited : Tree("Labelled", 2, 3));
        EXPECT_EQ(Current().IsDirty(), !c.treeWritten);
        EXPECT_EQ(CurrentBytes(), edited) << "the tree's edit is never lost";
        // What is still pending can be saved afterwards, where the file now has it.
        if (!c.treeWritten) {
            window->RunCommand(app::cmd::ITEM_SAVE);
            Settle();
            EXPECT_EQ(Stored(path, kBHAV, kLabelled), edited);
        }
        EXPECT_EQ(Stored(path, kBHAV, kUnlabelled), Tree("Unlabelled", 2, 1));
    }
}

// Labels stored before the tree in the file: a longer label moves the tree's bytes, and the
// frame's rows and its pending edit move with them, so the edit is still saved in place.
TEST_F(LabelPaneTest, ALabelSaveThatMovesTheTreeLeavesItsPendingEditSavable)
{
    testsupport::PackageBuilder builder;
    builder.IndexMinorVersion(2)
        .Add(kTPRP, kGroup, kLabelled, LabelledTprp())
        .Add(kBHAV, kGroup, kLabelled, Tree("Labelled", 2, 3))
        .Add(kBHAV, kGroup, kUnlabelled, Tree("Unlabelled", 2, 1));
    const std::string path = Open(builder, Path("labels-first.package"));
    ShowTree(kLabelled);
    EditTreeFlag();
    const Bytes edited = CurrentBytes();
    testsupport::ScriptedInteraction port;
    port.AnswerBox(IDNO);
    TypeAndPress(1, 1, QStringLiteral("a much longer first label"), PluginBHAVTPRPEdit::IDC_SAVE);
    EXPECT_EQ(Stored(path, kTPRP, kLabelled),
              MakeTprp(2, 3, {"a much longer first label", "p1", "l0", "l1", "l2"}, "Labelled"));
    ASSERT_TRUE(Current().HasPendingEdit());

    window->RunCommand(app::cmd::ITEM_SAVE);
    Settle();
    EXPECT_EQ(Stored(path, kBHAV, kLabelled), edited);
    EXPECT_EQ(Stored(path, kBHAV, kUnlabelled), Tree("Unlabelled", 2, 1));
    EXPECT_EQ(port.Boxes().size(), 1u) << "only the question: the save found the tree where the rows say";
    ShowTree(kUnlabelled);
    EXPECT_EQ(CurrentBytes(), Tree("Unlabelled", 2, 1));
}

TEST_F(LabelPaneTest, MakeLabelOffersThePendingTreeEditAndCancelWritesNothing)
{
    const std::string path = Open(Sample(), Path("make-pending.package"));
    const Bytes file = testsupport::ReadWholeFile(path);
    ShowTree(kUnlabelled);
    EditTreeFlag();
    {
        testsupport::ScriptedInteraction port;
        port.AnswerBox(IDCANCEL);
        MakeLabel()->click();
        Settle();
        EXPECT_EQ(port.Boxes(), (std::vector<testsupport::ShownBox>{{kQuestion, MB_YESNOCANCEL | MB_ICONQUESTION}}));
    }
    EXPECT_EQ(testsupport::ReadWholeFile(path), file);
    EXPECT_TRUE(MakeLabel()->isEnabled());
    testsupport::ScriptedInteraction port;
    port.AnswerBox(IDYES);
    MakeLabel()->click();
    Settle();
    EXPECT_EQ(Stored(path, kBHAV, kUnlabelled), CurrentBytes());
    EXPECT_EQ(Stored(path, kTPRP, kUnlabelled), MakeTprp(2, 1, {"Param 0", "Param 1", "Local 0"}, "Unlabelled"));
    EXPECT_FALSE(MakeLabel()->isEnabled());
}

// With "No Label Auto Refresh" the grid keeps the labels it showed while another package is
// opened: "Save" writes them into their own file through a package of its own, asks nothing
// of the frame's pending edit, and leaves the frame's package as it was.
TEST_F(LabelPaneTest, ALabelSaveIntoAnotherPackageLeavesTheFramesPackageAlone)
{
    testsupport::ScriptedInteraction port;
    const std::string first = Open(Sample(), Path("first.package"));
    ShowTree(kLabelled);
    ASSERT_TRUE(platform::WriteProfileInt(platform::kSettingsSection, "No Label Auto Refresh", 1));
    const std::string second = Open(Sample(), Path("second.package"));
    const Bytes secondFile = testsupport::ReadWholeFile(second);
    ShowTree(kUnlabelled);
    ASSERT_EQ(Rows().size(), 4u) << "the labels of the first package are still shown";
    EditTreeFlag();

    TypeAndPress(1, 1, QStringLiteral("first"), PluginBHAVTPRPEdit::IDC_SAVE);
    EXPECT_EQ(Stored(first, kTPRP, kLabelled), MakeTprp(2, 3, {"first", "p1", "l0", "l1", "l2"}, "Labelled"));
    EXPECT_EQ(Stored(first, kBHAV, kLabelled), Tree("Labelled", 2, 3));
    EXPECT_EQ(testsupport::ReadWholeFile(second), secondFile);
    EXPECT_TRUE(port.Boxes().empty());
    EXPECT_TRUE(Current().HasPendingEdit());
    EXPECT_EQ(window->Package().GetPath(), second);
}

TEST_F(LabelPaneTest, AMakeLabelThatCannotBeWrittenKeepsTheButtonAndThePackage)
{
    testsupport::SmallDisk disk(1 << 20);
    if (!disk.Mounted())
        GTEST_SKIP() << "root writes in any folder, and " << disk.Why();
    const std::string path = Open(Sample(), disk.PathOf("locked.package"));
    const Bytes file = testsupport::ReadWholeFile(path);
    ShowTree(kUnlabelled);
    ASSERT_TRUE(disk.MakeReadOnly());
    testsupport::ScriptedInteraction port;
    ASSERT_TRUE(MakeLabel()->isEnabled());
    MakeLabel()->click();
    Settle();
    EXPECT_EQ(testsupport::ReadWholeFile(path), file);
    ASSERT_EQ(port.Boxes().size(), 1u);
    EXPECT_EQ(port.Boxes()[0].text.rfind("Cannot write " + path + ": ", 0), 0u) << port.Boxes()[0].text;
    EXPECT_TRUE(MakeLabel()->isEnabled()) << "another try stays possible";
    EXPECT_EQ(Rows().size(), 1u) << "no labels were written to show";
}

// Another program removes the package, then puts it back cut short: every label "Save" says, as
// Item "Save" does, why nothing was written; the file stays as that program left it and the
// grid keeps the edit, which the first "Save" after the file is whole again writes.
TEST_F(LabelPaneTest, EveryRefusedLabelSaveSaysThatNothingWasWritten)
{
    testsupport::ScriptedInteraction port;
    const std::string path = Open(Sample(), Path("refused-labels.package"));
    const Bytes whole = testsupport::ReadWholeFile(path);
    ShowTree(kLabelled);
    auto leave = [&](const Bytes& bytes) {
        std::filesystem::remove(path);
        if (bytes.empty())
            return;
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    };
    struct Step {
        Bytes file;
        std::string told;
    };
    const Bytes cut(whole.begin(), whole.begin() + 120);
    const Step steps[] = {
        {{}, "Cannot write " + path + ": the file is no longer there (it was moved or deleted since it was opened). "
                                      "Nothing was written."},
        {cut, CUtil::LoadFormat(IDS_INDEX_SIZE_MISMATCH, path) + "\r\n\r\nNothing was written."},
    };
    std::size_t shown = 0;
    for (const Step& step : steps) {
        leave(step.file);
        for (int attempt = 1; attempt <= 3; ++attempt) {
            SCOPED_TRACE(step.told + " #" + std::to_string(attempt));
            TypeAndPress(1, 1, QStringLiteral("first"), PluginBHAVTPRPEdit::IDC_SAVE);
            ASSERT_EQ(port.Boxes().size(), ++shown);
            EXPECT_EQ(port.Boxes().back(), (testsupport::ShownBox{step.told, MB_ICONERROR}));
            if (step.file.empty())
                EXPECT_FALSE(std::filesystem::exists(path));
            else
                EXPECT_EQ(testsupport::ReadWholeFile(path), step.file);
            EXPECT_EQ(Rows()[1], (std::vector<std::string>{"0", "first", "l0"})) << "the edit is kept";
        }
    }

    leave(whole);
    editor->Button(PluginBHAVTPRPEdit::IDC_SAVE)->click();
    Settle();
    EXPECT_EQ(port.Boxes().size(), shown);
    EXPECT_EQ(Stored(path, kTPRP, kLabelled), MakeTprp(2, 3, {"first", "p1", "l0", "l1", "l2"}, "Labelled"));
    EXPECT_EQ(Stored(path, kBHAV, kLabelled), Tree("Labelled", 2, 3));
    EXPECT_EQ(Stored(path, kBHAV, kUnlabelled), Tree("Unlabelled", 2, 1));
    EXPECT_EQ(Entries(path), 3);
}

// The page read the labels; another program renamed a parameter in place, to the same length;
// the user renames a local and saves. The save asks before it writes over their bytes: No
// writes nothing and keeps the edit, Yes writes the page's labels.
TEST_F(LabelPaneTest, ALabelSaveOverLabelsAnotherProgramChangedAsksFirst)
{
    testsupport::ScriptedInteraction port;
    const std::string path = Open(Sample(), Path("their-labels.package"));
    ShowTree(kLabelled);
    ASSERT_EQ(Rows()[1], (std::vector<std::string>{"0", "p0", "l0"}));
    testsupport::PackageBuilder theirs;
    theirs.IndexMinorVersion(2)
        .Add(kBHAV, kGroup, kUnlabelled, Tree("Unlabelled", 2, 1))
        .Add(kBHAV, kGroup, kLabelled, Tree("Labelled", 2, 3))
        .Add(kTPRP, kGroup, kLabelled, MakeTprp(2, 3, {"T!", "p1", "l0", "l1", "l2"}, "Labelled"));
    const auto stamp = std::filesystem::last_write_time(path);
    ASSERT_TRUE(theirs.WriteTo(path));
    std::filesystem::last_write_time(path, stamp + std::chrono::seconds(5));
    const Bytes their = testsupport::ReadWholeFile(path);
    const testsupport::ShownBox question{"Another program has changed this item in " + path +
                                             " since it was read.\r\n\r\nWrite your change over theirs? No keeps "
                                             "your change, not saved.",
                                         MB_YESNO | MB_ICONWARNING};

    port.AnswerBox(IDNO);
    TypeAndPress(1, 2, QStringLiteral("m0"), PluginBHAVTPRPEdit::IDC_SAVE);
    EXPECT_EQ(port.Boxes(), std::vector<testsupport::ShownBox>{question});
    EXPECT_EQ(testsupport::ReadWholeFile(path), their);
    EXPECT_EQ(Rows()[1], (std::vector<std::string>{"0", "p0", "m0"})) << "the edit is kept";

    port.AnswerBox(IDYES);
    editor->Button(PluginBHAVTPRPEdit::IDC_SAVE)->click();
    Settle();
    EXPECT_EQ(port.Boxes(), (std::vector<testsupport::ShownBox>{question, question}));
    EXPECT_EQ(Stored(path, kTPRP, kLabelled), MakeTprp(2, 3, {"p0", "p1", "m0", "l1", "l2"}, "Labelled"));
    EXPECT_EQ(Stored(path, kBHAV, kLabelled), Tree("Labelled", 2, 3));
    EXPECT_EQ(Entries(path), 3);
}

// The page read the labels; another program rewrote the package without them. The page's
// Save does not put them back beside the other program's change: it is refused as a moved
// entry is, the file stays theirs, and the edit stays on the page.
TEST_F(LabelPaneTest, ALabelSaveOfLabelsAnotherProgramRemovedIsRefusedAndWritesNothing)
{
    testsupport::ScriptedInteraction port;
    const std::string path = Open(Sample(), Path("removed-labels.package"));
    ShowTree(kLabelled);
    ASSERT_EQ(Rows()[1], (std::vector<std::string>{"0", "p0", "l0"}));
    testsupport::PackageBuilder theirs;
    theirs.IndexMinorVersion(2)
        .Add(kBHAV, kGroup, kUnlabelled, Tree("Unlabelled", 2, 1))
        .Add(kBHAV, kGroup, kLabelled, Tree("Labelled", 2, 3));
    const auto stamp = std::filesystem::last_write_time(path);
    ASSERT_TRUE(theirs.WriteTo(path));
    std::filesystem::last_write_time(path, stamp + std::chrono::seconds(5));
    const Bytes their = testsupport::ReadWholeFile(path);

    TypeAndPress(1, 2, QStringLiteral("m0"), PluginBHAVTPRPEdit::IDC_SAVE);
    EXPECT_EQ(port.Boxes(), (std::vector<testsupport::ShownBox>{
                                {"Exception: File can't be saved because index has been changed by other process and "
                                 "is no longer valid.\r\n\r\nNothing was written.",
                                 MB_ICONERROR}}));
    EXPECT_EQ(testsupport::ReadWholeFile(path), their);
    EXPECT_EQ(Stored(path, kTPRP, kLabelled), Bytes{});
    EXPECT_EQ(Rows()[1], (std::vector<std::string>{"0", "p0", "m0"})) << "the edit is kept";
}

// The labels of a TPRP as the game's files hold them (1 parameter, 8 locals, the footer's byte
// per parameter) over a tree of no arguments: a parameter typed in a row past the parameters is
// appended as the second one, and shows in row 2 once the file is read again.
TEST_F(LabelPaneTest, ATprpOfOneParameterShowsItsLabelsAndAMissingParameterIsAppendedAfterTheLast)
{
    const Bytes tprp = MakeTprp(1, 8, {"age", "age", "gender", "skin", "species", "person", "plot", "neighbor",
                                       "job"}, "Start - labels");
    testsupport::PackageBuilder builder;
    builder.IndexMinorVersion(2)
        .Add(kBHAV, kGroup, kLabelled, testsupport::SampleTree8007())
        .Add(kTPRP, kGroup, kLabelled, tprp);
    const std::string path = Open(builder, Path("built-labels.package"));
    ShowTree(kLabelled);
    const std::vector<std::vector<std::string>> shown = {
        {"Node", "Param", "Local"}, {"0", "age", "age"},  {"1", "", "gender"},   {"2", "", "skin"},
        {"3", "", "species"},       {"4", "", "person"},  {"5", "", "plot"},     {"6", "", "neighbor"},
        {"7", "", "job"}};
    EXPECT_EQ(Rows(), shown);
    EXPECT_EQ(Label(), tprp);

    EXPECT_TRUE(EditInPlace(5, 1, QStringLiteral("count")));
    EXPECT_EQ(editor->CellEdit()->toPlainText().toStdString(), "count");
    // "Save" applies the editor's text first: here the first parameter's own.
    Click(1, 1);
    editor->Button(PluginBHAVTPRPEdit::IDC_SAVE)->click();
    Settle();
    ShowTree(kLabelled);
    EXPECT_EQ(grid->Decoder().GetParamCount(), 2u);
    EXPECT_EQ(Rows()[2], (std::vector<std::string>{"1", "count", "gender"}));
    EXPECT_EQ(Rows()[5], (std::vector<std::string>{"4", "", "person"}));
    // The file's TPRP: the label after "age", one more footer byte, the rest as it was. The
    // labels begin at 0x54; the footer's parameter byte follows its first DWORD.
    constexpr std::ptrdiff_t kAfterAge = 0x54 + 4;
    const std::ptrdiff_t parameterByte = static_cast<std::ptrdiff_t>(tprp.size()) - 9;
    Bytes expected(tprp.begin(), tprp.begin() + kAfterAge);
    expected[0x4C] = 2;
    const Bytes count = {5, 'c', 'o', 'u', 'n', 't'};
    expected.insert(expected.end(), count.begin(), count.end());
    expected.insert(expected.end(), tprp.begin() + kAfterAge, tprp.begin() + parameterByte);
    expected.push_back(1);
    expected.insert(expected.end(), tprp.begin() + parameterByte, tprp.end());
    EXPECT_EQ(Stored(path, kTPRP, kLabelled), expected);
}

// A header that claims more labels than its bytes hold shows the labels that are there.
TEST_F(LabelPaneTest, RowsAreBoundedByTheLabelsTheBytesHold)
{
    Bytes lying = MakeTprp(1, 2, {"p0", "l0", "l1"}, "Labelled");
    lying[80] = 0xFF; // locals: 0xFFFFFFFF
    lying[81] = 0xFF;
    lying[82] = 0xFF;
    lying[83] = 0xFF;
    testsupport::PackageBuilder builder;
    builder.IndexMinorVersion(2)
        .Add(kBHAV, kGroup, kLabelled, Tree("Labelled", 1, 2))
        .Add(kTPRP, kGroup, kLabelled, lying);
    Open(builder, Path("lying.package"));
    ShowTree(kLabelled);
    EXPECT_EQ(Rows(), (std::vector<std::vector<std::string>>{
                          {"Node", "Param", "Local"}, {"0", "p0", "l0"}, {"1", "", "l1"}}));
}

TEST_F(LabelPaneTest, RowsStopAtWhatATreeNamesAndTheStatusBarSaysSo)
{
    // 1 parameter and 300 locals, stored compressed.
    std::vector<std::string> labels = {"p0"};
    for (int i = 0; i < 300; ++i)
        labels.push_back("l" + std::to_string(i));
    const Bytes many = MakeTprp(1, 300, labels, "Labelled");
    testsupport::PackageBuilder builder;
    builder.IndexMinorVersion(2)
        .Add(kBHAV, kGroup, kLabelled, Tree("Labelled", 1, 255))
        .AddCompressed(kTPRP, kGroup, kLabelled, many);
    const std::string path = Open(builder, Path("many.package"));
    ShowTree(kLabelled);
    const auto rows = Rows();
    ASSERT_EQ(rows.size(), 256u);
    EXPECT_EQ(rows[1], (std::vector<std::string>{"0", "p0", "l0"}));
    EXPECT_EQ(rows[255], (std::vector<std::string>{"FE", "", "l254"}));
    EXPECT_EQ(window->PaneText(0).toStdString(),
              "The item holds more labels than a tree can name (255 parameters, 255 locals). Only those are shown; "
              "the others are kept as they are, and no label is added to it.");
    std::filesystem::create_directories(MORVEK_ARTIFACTS);
    EXPECT_TRUE(grid->parentWidget()->grab().save(QStringLiteral(MORVEK_ARTIFACTS "/label-grid-bounded.png")));

    // A label shown is changed and saved; the labels not shown are written back as they were.
    EXPECT_TRUE(EditInPlace(2, 2, QStringLiteral("second")));
    labels[2] = "second";
    editor->Button(PluginBHAVTPRPEdit::IDC_SAVE)->click();
    Settle();
    EXPECT_EQ(Stored(path, kTPRP, kLabelled), MakeTprp(1, 300, labels, "Labelled"));
}

// Real files count fewer labels than they hold; a label the bytes hold is stored where it is
// typed, in the cell's own editor or in the box, and a way out asks about it and writes it.
TEST_F(LabelPaneTest, ALabelPastTheHeadersCountsIsStoredWhereverItIsTyped)
{
    testsupport::ScriptedInteraction port;
    testsupport::PackageBuilder builder = Sample();
    builder.Add(kBHAV, kGroup, 0x1003, Tree("Uncounted", 0, 2))
        .Add(kTPRP, kGroup, 0x1003, MakeTprp(0, 0, {"l0", "l1"}, "Uncounted"));
    const std::string path = Open(builder, Path("uncounted.package"));
    ShowTree(0x1003);
    ASSERT_EQ(Rows(), (std::vector<std::vector<std::string>>{
                          {"Node", "Param", "Local"}, {"0", "", "l0"}, {"1", "", "l1"}}));

    EXPECT_TRUE(EditInPlace(1, 2, QStringLiteral("Z9")));
    EXPECT_EQ(Label(), MakeTprp(0, 0, {"Z9", "l1"}, "Uncounted"));
    port.AnswerBox(IDYES);
    ShowTree(kUnlabelled);
    EXPECT_EQ(Stored(path, kTPRP, 0x1003), MakeTprp(0, 0, {"Z9", "l1"}, "Uncounted"));

    ShowTree(0x1003);
    Click(2, 2);
    ASSERT_FALSE(editor->CellEdit()->isReadOnly());
    editor->CellEdit()->setFocus();
    editor->CellEdit()->selectAll();
    QTest::keyClicks(editor->CellEdit(), QStringLiteral("Q"));
    Settle();
    port.AnswerBox(IDYES);
    ShowTree(kUnlabelled);
    EXPECT_EQ(Stored(path, kTPRP, 0x1003), MakeTprp(0, 0, {"Z9", "Q"}, "Uncounted"));
    EXPECT_EQ(port.Boxes(), (std::vector<testsupport::ShownBox>(2, {kQuestion, MB_YESNOCANCEL | MB_ICONQUESTION})));
}

// A cell whose label nothing could store (the item is shown cut, or the header already counts
// the most labels it can) takes no typing, in the grid or in the box: there is nothing to ask
// about later that Yes could not write.
TEST_F(LabelPaneTest, ACellWhoseLabelCannotBeStoredTakesNoTyping)
{
    std::vector<std::string> many = {"p0"};
    for (int i = 0; i < 300; ++i)
        many.push_back("l" + std::to_string(i));
    Bytes full = MakeTprp(2, 1, {"p0", "p1", "l0"}, "Full");
    full[80] = full[81] = full[82] = full[83] = 0xFF; // locals: 0xFFFFFFFF
    struct Case {
        const char* name;
        Bytes tprp;
        int row;
        int column;
        int storableRow; // a cell of the same item that takes typing
        int storableColumn;
    } cases[] = {
        {"shown cut: no parameter is added", MakeTprp(1, 300, many, "Cut"), 2, 1, 2, 2},
        {"locals counted at their most", full, 2, 2, 2, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::ScriptedInteraction port;
        testsupport::PackageBuilder builder;
        builder.IndexMinorVersion(2)
            .Add(kBHAV, kGroup, kLabelled, Tree("Labelled", 2, 255))
            .Add(kTPRP, kGroup, kLabelled, c.tprp);
        const std::string path = Open(builder, Path(std::string("unstorable-") + std::to_string(&c - cases) + ".package"));
        const Bytes file = testsupport::ReadWholeFile(path);
        ShowTree(kLabelled);

        EXPECT_FALSE(grid->Cells().IsCellEditable(c.row, c.column));
        EXPECT_FALSE(EditInPlace(c.row, c.column, QStringLiteral("Z9")));
        Click(c.row, c.column);
        EXPECT_TRUE(editor->CellEdit()->isReadOnly());
        EXPECT_FALSE(editor->Button(PluginBHAVTPRPEdit::IDC_APPLY)->isEnabled());
        editor->CellEdit()->setFocus();
        QTest::keyClicks(editor->CellEdit(), QStringLiteral("Z9"));
        Settle();
        EXPECT_FALSE(editor->HasPendingChange());
        EXPECT_EQ(Label(), c.tprp);

        EXPECT_TRUE(grid->Cells().IsCellEditable(c.storableRow, c.storableColumn));
        Click(c.storableRow, c.storableColumn);
        EXPECT_FALSE(editor->CellEdit()->isReadOnly());
        EXPECT_TRUE(editor->Button(PluginBHAVTPRPEdit::IDC_APPLY)->isEnabled());

        ShowTree(kLabelled); // shown again: nothing to ask about
        EXPECT_TRUE(port.Boxes().empty());
        EXPECT_EQ(testsupport::ReadWholeFile(path), file);
    }
}

// ---- Labels are bytes ----

const std::string kLatin1Label = "Caf\xE9 count";

Bytes Latin1Tprp(const std::string& first)
{
    return MakeTprp(2, 3, {first, "p1", "l0", "l1", "l2"}, "Labelled");
}

// The item of that key as a walk of the file's index finds it.
Bytes Walked(const Bytes& file, std::uint32_t type, std::uint32_t instance)
{
    for (const testsupport::CorpusEntry& e : testsupport::ReadCorpusIndex(file))
        if (e.type == type && e.group == kGroup && e.instance == instance &&
            std::uint64_t{e.offset} + e.size <= file.size())
            return Bytes(file.begin() + e.offset, file.begin() + e.offset + e.size);
    return {};
}

class LabelBytesTest : public LabelPaneTest {
protected:
    void SetUp() override
    {
        LabelPaneTest::SetUp();
        testsupport::PackageBuilder builder;
        builder.IndexMinorVersion(2)
            .Add(kBHAV, kGroup, kUnlabelled, Tree("Unlabelled", 2, 1))
            .Add(kBHAV, kGroup, kLabelled, Tree("Labelled", 2, 3))
            .Add(kTPRP, kGroup, kLabelled, Latin1Tprp(kLatin1Label));
        path = Open(builder, Path("latin1-labels.package"));
        original = testsupport::ReadWholeFile(path);
        QApplication::setActiveWindow(window.get());
        ShowTree(kLabelled);
        testsupport::ShowBhavPage(*window, 2);
        ASSERT_EQ(Label(), Latin1Tprp(kLatin1Label));
    }
    // The grid's own editor of the cell, opened with a double click as the mouse gives it:
    // press, release, press, double click, release.
    QLineEdit* OpenCellEditor(int row, int column)
    {
        QWidget* cells = grid->Grid()->viewport();
        const QPoint at = grid->Grid()->visualRect(grid->Grid()->Model().index(row, column)).center();
        QTest::mouseClick(cells, Qt::LeftButton, Qt::NoModifier, at);
        QTest::mousePress(cells, Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseDClick(cells, Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseRelease(cells, Qt::LeftButton, Qt::NoModifier, at);
        Settle();
        for (QLineEdit* edit : grid->Grid()->viewport()->findChildren<QLineEdit*>())
            if (edit->isVisible())
                return edit;
        return nullptr;
    }
    // Key by key, each with its text, as a keyboard with an é key sends them.
    static void Type(QWidget* field, const QString& text)
    {
        for (const QChar character : text)
            QTest::sendKeyEvent(QTest::Click, field, Qt::Key_unknown, QString(character), Qt::NoModifier);
    }
    void Save()
    {
        QTest::mouseClick(editor->Button(PluginBHAVTPRPEdit::IDC_SAVE), Qt::LeftButton);
        Settle();
    }
    // The file as it was with the TPRP's first parameter label holding these bytes.
    void ExpectFileWithLabel(const std::string& label, const char* how)
    {
        const Bytes file = testsupport::ReadWholeFile(path);
        EXPECT_EQ(Walked(file, kTPRP, kLabelled), Latin1Tprp(label)) << how;
        EXPECT_EQ(Walked(file, kBHAV, kLabelled), Walked(original, kBHAV, kLabelled)) << how;
        EXPECT_EQ(Walked(file, kBHAV, kUnlabelled), Walked(original, kBHAV, kUnlabelled)) << how;
        EXPECT_EQ(testsupport::ReadCorpusIndex(file).size(), 3u) << how;
    }

    std::string path;
    Bytes original;
    testsupport::ScriptedInteraction port;
};

// A label edit that ended on the text shown wrote the label's UTF-8 reading: each Latin-1 byte
// became EF BF BD. "Save" on the label as shown, after a letter typed and taken out again, or
// after the grid's own editor was left with Enter, leaves every byte of the file as it was.
TEST_F(LabelBytesTest, AnEditThatEndsOnTheShownLabelKeepsTheFilesBytes)
{
    Click(1, 1);
    EXPECT_EQ(editor->CellEdit()->toPlainText(), QStringLiteral(u"Caf\uFFFD count"));
    EXPECT_EQ(grid->Grid()->Model().index(1, 1).data().toString(), QStringLiteral(u"Caf\uFFFD count"));
    Save();
    EXPECT_EQ(testsupport::ReadWholeFile(path), original) << "saved as shown";

    Click(1, 1);
    QTest::mouseClick(editor->CellEdit()->viewport(), Qt::LeftButton);
    QTest::keyClick(editor->CellEdit(), Qt::Key_End, Qt::ControlModifier);
    QTest::keyClicks(editor->CellEdit(), QStringLiteral("s"));
    QTest::keyClick(editor->CellEdit(), Qt::Key_Backspace);
    Save();
    EXPECT_EQ(testsupport::ReadWholeFile(path), original) << "a letter typed and taken out again";

    QLineEdit* field = OpenCellEditor(1, 1);
    ASSERT_NE(field, nullptr);
    QTest::keyClick(field, Qt::Key_Return);
    Settle();
    EXPECT_EQ(Label(), Latin1Tprp(kLatin1Label));
    Save();
    EXPECT_EQ(testsupport::ReadWholeFile(path), original) << "the grid's editor left with Enter";
    EXPECT_TRUE(port.Boxes().empty());
}

// What the user types is written as UTF-8 after the label's stored bytes, in the label editor
// and in the grid's own editor alike; every other byte of the file stays as it was.
TEST_F(LabelBytesTest, AnEditWritesWhatWasTypedAndKeepsTheLabelBytesItLeft)
{
    Click(1, 1);
    QTest::mouseClick(editor->CellEdit()->viewport(), Qt::LeftButton);
    QTest::keyClick(editor->CellEdit(), Qt::Key_End, Qt::ControlModifier);
    Type(editor->CellEdit(), QStringLiteral(u" 2\u00E9"));
    Save();
    const std::string typed = kLatin1Label + " 2\xC3\xA9";
    ExpectFileWithLabel(typed, "typed in the label editor");
    EXPECT_EQ(grid->Cells().GetItemText(1, 1), typed);

    QLineEdit* field = OpenCellEditor(1, 1);
    ASSERT_NE(field, nullptr);
    QTest::keyClick(field, Qt::Key_End);
    Type(field, QStringLiteral("3"));
    QTest::keyClick(field, Qt::Key_Return);
    Settle();
    Save();
    ExpectFileWithLabel(typed + "3", "typed in the grid's editor");
    EXPECT_TRUE(port.Boxes().empty());
}

} // namespace

namespace {

// A tree that calls itself, deleted: a label Save while it is in the trash can draws its call
// without its name (it is no tree of the package then); once it is restored, the List page
// names it again without the tree being shown anew.
TEST_F(LabelPaneTest, ATreeRestoredNamesItsOwnCallAgain)
{
    testsupport::ScriptedInteraction port;
    bhavtext::InstallBhavDescriber();
    struct Uninstall {
        ~Uninstall() { SetBhavDescriber({}); }
    } uninstall;
    testsupport::PackageBuilder builder;
    Bytes callsItself = testsupport::BhavTree("Labelled", {static_cast<std::uint16_t>(kLabelled), 0x0002});
    callsItself[69] = 2;
    callsItself[70] = 3;
    builder.IndexMinorVersion(2)
        .Add(kBHAV, kGroup, kLabelled, callsItself)
        .Add(kTPRP, kGroup, kLabelled, LabelledTprp());
    Open(builder, Path("calls-itself.package"));
    ShowTree(kLabelled);
    auto* form = window->findChild<app::PluginBHAVForm*>();
    ASSERT_NE(form, nullptr);
    auto callRow = [form] {
        std::string text;
        const auto& model = form->Grid()->Model();
        for (int column = 0; column < model.columnCount(); ++column)
            text += model.index(1, column).data().toString().toStdString() + "|";
        return text;
    };
    const std::string named = callRow();
    ASSERT_NE(named.find("Labelled"), std::string::npos) << named;

    QApplication::setActiveWindow(window.get());
    QTest::keySequence(window.get(), QKeySequence(QStringLiteral("Ctrl+Shift+D")));
    Settle();
    ASSERT_TRUE(Current().IsTrashed());
    TypeAndPress(1, 1, QStringLiteral("p0x"), PluginBHAVTPRPEdit::IDC_SAVE);
    Settle();
    QTest::keySequence(window.get(), QKeySequence(QStringLiteral("Ctrl+Shift+R")));
    Settle();
    ASSERT_FALSE(Current().IsTrashed());
    EXPECT_EQ(callRow(), "0|[Private 0x1002] Labelled (p0x = 0, p1 = 0)|FFFD|FFFC||");
}

} // namespace

namespace {

// After the tree was deleted, restored and saved, a label saved with Ctrl+S leaves nothing to
// ask about: the tree holds the file's bytes and no change of its own.
TEST_F(LabelPaneTest, ALabelSavedAfterTheTreeCameBackFromTheTrashCanLeavesNoChangeToAskAbout)
{
    testsupport::ScriptedInteraction port;
    const std::string path = Open(Sample(), Path("restored-labels.package"));
    ShowTree(kLabelled);
    auto run = [&](int command) {
        window->RunCommand(command);
        Settle();
        WaitForTask();
    };
    auto ctrlS = [&] {
        QApplication::setActiveWindow(window.get());
        QTest::keySequence(window.get(), QKeySequence(QStringLiteral("Ctrl+S")));
        Settle();
        WaitForTask();
    };
    run(app::cmd::ITEM_DELETE);
    run(app::cmd::ITEM_RESTORE);
    ctrlS();
    ShowTree(kLabelled);
    EXPECT_TRUE(EditInPlace(1, 1, QStringLiteral("first")));
    grid->Grid()->setFocus();
    ctrlS();
    EXPECT_EQ(Stored(path, kTPRP, kLabelled), MakeTprp(2, 3, {"first", "p1", "l0", "l1", "l2"}, "Labelled"));
    EXPECT_FALSE(Current().HasPendingEdit());
    EXPECT_FALSE(Current().IsDirty());
    Choose(GroupNode(kGroup));
    for (const auto& box : port.Boxes())
        EXPECT_NE(box.text, kQuestion);
}

} // namespace
