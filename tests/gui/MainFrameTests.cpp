// The main frame: the progress protocol, the status panes, the title, and the dispatch of a
// selected item to the editor panes (stand-ins record what they are sent).
#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QProgressBar>
#include <QStatusTipEvent>
#include <QTemporaryDir>

#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/CommandIds.h"
#include "app/ItemDispatch.h"
#include "app/MainWindow.h"
#include "app/ProgressState.h"
#include "app/RecentFiles.h"
#include "core/package/ItemListView.h"
#include "platform/DataFolder.h"
#include "platform/MessageBox.h"
#include "platform/Profile.h"
#include "platform/UserInteraction.h"
#include "platform/WindowIds.h"
#include "platform/WindowMessages.h"
#include "platform/WindowRegistry.h"
#include "platform/gui/QtWindowTarget.h"
#include "tests/gui/TestApplication.h"
#include "tests/support/PackageBuilder.h"
#include "tests/support/RecordingTarget.h"
#include "tests/support/ScriptedInteraction.h"
#include "tests/support/TestBytes.h"

namespace {

using namespace platform;
using testsupport::Count;
using testsupport::PackageBuilder;
using testsupport::RecordingTarget;
using testsupport::ScriptedInteraction;
using Bytes = std::vector<std::uint8_t>;

// ---- The progress protocol ----

TEST(ProgressState, EachCodeSetsThePaneTheBarAndTheBusyFlag)
{
    // One code fed to the state, followed by the return value, pane text, bar value and busy flag
    // expected right after it.
    struct Step {
        int code;
        int result;
        const char* text;
        int bar;
        bool busy;
    };
    // The steps run in order on one state, so a row can depend on the one before it. Code 0 sets
    // the bar and the busy flag but leaves the text alone: after 100 it still reads "CAP", and
    // after -1 it still reads "Task Canceled". Codes above 100 end the task just as 100 does,
    // which the 250 row covers. Only -1 returns 0.
    const Step steps[] = {
        {0, 1, "CAP", 0, true},       {1, 1, "1%", 1, true},    {42, 1, "42%", 42, true},
        {99, 1, "99%", 99, true},     {100, 1, "CAP", 0, false}, {0, 1, "CAP", 0, true},
        {-1, 0, "Task Canceled", 0, false}, {0, 1, "Task Canceled", 0, true}, {250, 1, "CAP", 0, false},
    };
    app::ProgressState state;
    // No bar exists until a task has reported something, which is why this check has to come
    // before the loop.
    EXPECT_FALSE(state.HasBar());
    for (const Step& step : steps) {
        EXPECT_EQ(state.OnCode(step.code), step.result) << step.code;
        EXPECT_EQ(state.PercentText(), step.text) << step.code;
        EXPECT_EQ(state.Bar(), step.bar) << step.code;
        EXPECT_EQ(state.IsBusy(), step.busy) << step.code;
    }
    EXPECT_TRUE(state.HasBar());
}

// The parser reports two counts, done and total, and the state turns them into a percentage from 0
// to 100. The calls share one state, so each bar check depends on the calls above it.
TEST(ProgressState, TheParserCountIsAPercentageThatNeverOverflows)
{
    app::ProgressState state;
    EXPECT_EQ(state.OnParserProgress(5, 10), 50) << "a count that is not the first leaves the bar unmade";
    EXPECT_FALSE(state.HasBar());
    // A done count of 0 marks the start of a parse and is what creates the bar. The earlier call
    // with 5 of 10 returned 50 without making one.
    EXPECT_EQ(state.OnParserProgress(0, 10), 0);
    EXPECT_TRUE(state.HasBar());
    // 30,000,000 times 100 is 3,000,000,000, more than a signed 32-bit integer can hold
    // (2,147,483,647). Multiplying in that width would spoil the result, and the expected value is
    // 75.
    EXPECT_EQ(state.OnParserProgress(30'000'000, 40'000'000), 75) << "past 21.5 million done";
    // The largest 32-bit counts: multiplying by 100 here exceeds even an unsigned 32-bit value, so
    // the product needs a wider type.
    EXPECT_EQ(state.OnParserProgress(0xFFFFFFFF, 0xFFFFFFFF), 100);
    EXPECT_EQ(state.OnParserProgress(20, 10), 100) << "more done than the total";
    // A zero total must not reach a division. The call returns no value, and the bar keeps the 100
    // left by the call before it.
    EXPECT_EQ(state.OnParserProgress(5, 0), std::nullopt) << "no total: the bar does not change";
    EXPECT_EQ(state.Bar(), 100);
    EXPECT_FALSE(state.IsBusy()) << "the parser does not make a task busy";
}

// ---- The dispatch rules ----

TEST(ItemDispatch, EachTypeGoesToItsPanes)
{
    using Posts = std::vector<app::ShowItemPost>;
    struct Case {
        const char* what;
        // The values are positional: the type, a flag for XML data, a flag for CPF data, then one
        // that drops the 406 post and one that drops the 813 post. Values left out of a row are
        // false.
        app::ItemTraits item;
        // Pairs of pane id and the type sent to that pane. The type sent can differ from the
        // item's own: 0x43545353 goes out as 0x53545223, and 0x46574156 as 0x43415453. The vectors
        // are compared whole, so the order of the posts counts too.
        Posts posts;
        // Expected only for a TTAB without the XML flag. The same type flagged as XML data goes to
        // pane 717 instead and extracts nothing.
        bool extract;
    };
    const std::uint32_t BHAV = 0x42484156, TPRP = 0x54505250, STR = 0x53545223, NREF = 0x4E524546, CATS = 0x43415453;
    // The rows also fix which rule wins when two could apply. An image type flagged as XML still
    // goes to the image pane 396, while a TTAB flagged as XML goes to 717. Type 0xCCCEF852 gets no
    // pane even with the CPF flag set, unlike 0xEBFEE33F.
    const Case cases[] = {
        {"BHAV", {BHAV}, {{718, BHAV}, {395, BHAV}, {406, BHAV}, {813, TPRP}}, false},
        {"BHAV, no tree refresh", {BHAV, false, false, true, false}, {{718, BHAV}, {395, BHAV}, {813, TPRP}}, false},
        {"BHAV, no label refresh", {BHAV, false, false, false, true}, {{718, BHAV}, {395, BHAV}, {406, BHAV}}, false},
        {"STR#", {STR}, {{631, STR}}, false},
        {"CTSS as STR#", {0x43545353}, {{631, STR}}, false},
        {"TTAs as STR#", {0x54544173}, {{631, STR}}, false},
        {"BCON", {0x42434F4E}, {{631, 0x42434F4E}}, false},
        {"NREF", {NREF}, {{631, NREF}}, false},
        {"PTBP as NREF", {0x50544250}, {{631, NREF}}, false},
        {"TPRP", {TPRP}, {{631, TPRP}}, false},
        {"TRCN", {0x5452434E}, {{631, 0x5452434E}}, false},
        {"CATS", {CATS}, {{631, CATS}}, false},
        {"FWAV as CATS", {0x46574156}, {{631, CATS}}, false},
        {"GLOB", {0x474C4F42}, {{715, 0x474C4F42}}, false},
        {"CLST", {0xE86B1EEF}, {{909, 0xE86B1EEF}}, false},
        {"OBJD", {0x4F424A44}, {{722, 0x4F424A44}, {723, 0x4F424A44}}, false},
        {"OBJf", {0x4F424A66}, {{727, 0x4F424A66}}, false},
        {"an image", {0x856DDBAC}, {{396, 0x856DDBAC}}, false},
        {"the last image type", {0x424D505F, true, false}, {{396, 0x424D505F}}, false},
        {"XML data", {0x12345678, true, false}, {{717, 0x12345678}}, false},
        {"CPF data", {0xEBFEE33F, false, true}, {{717, 0xEBFEE33F}}, false},
        {"a TTAB of XML data", {0x54544142, true, false}, {{717, 0x54544142}}, false},
        {"a facial structure of CPF data", {0xCCCEF852, false, true}, {}, false},
        {"a TTAB", {0x54544142}, {}, true},
        {"anything else", {0x12345678}, {}, false},
    };
    for (const Case& c : cases) {
        // Routing works from the traits alone and returns the posts as data, so these rules are
        // checked without a window or registered panes.
        const app::ItemRoute route = app::RouteItem(c.item);
        EXPECT_EQ(route.posts, c.posts) << c.what;
        EXPECT_EQ(route.extractPieces, c.extract) << c.what;
    }
}

// ---- The frame ----

// The item list as a pane attaches it: a widget that knows its selection.
class ListStandIn : public QWidget, public ItemListView {
public:
    // Tests write the selected rows here directly; nothing signals the frame, so they call
    // OnItemSelected themselves or post a message for it.
    std::vector<int> selected;
    std::optional<int> FirstSelectedRow() const override
    {
        // An empty selection gives no value rather than row 0, because row 0 is a real item.
        return selected.empty() ? std::nullopt : std::optional<int>(selected.front());
    }
    std::vector<int> SelectedRows() const override { return selected; }
    // Column 6 holds the row number in decimal, so row 3 reads "3"; the other columns are empty.
    std::string CellText(int row, int column) const override { return column == 6 ? std::to_string(row) : ""; }
    void RedrawRow(int) override {}
    void SetItemCount(int) override {}
};

// The panes that get a recorder. IDW_LIST_VIEW is among them because the frame shows nothing when
// no item list pane is registered, as the end of the selection test checks.
constexpr std::uint16_t kPanes[] = {IDW_ITEM_VIEW_TITLE,   IDW_ITEM_RESOURCE_VIEW, IDW_RESOURCE_EDIT,
                                    IDW_ITEM_TREE_VIEW,    IDW_PLUGIN_TABS,        IDW_PLUGIN_BHAV_FORM,
                                    IDW_ITEM_EDIT,         IDW_PLUGIN_BHAV_TPRP_LIST, IDW_PLUGIN_STR_VIEW,
                                    IDW_PLUGIN_GLOB_FORM,  IDW_PLUGIN_CLST,        IDW_PLUGIN_OBJD,
                                    IDW_PLUGIN_OBJD_LIST,  IDW_PLUGIN_OBJF_LIST,   IDW_PLUGIN_IMG_FORM,
                                    IDW_PLUGIN_XML_FORM,   IDW_LIST_VIEW};

// Builds a real main window around recording panes. Messages can reach the window in two ways:
// directly through Handle, or posted to the registered frame target and delivered when events are
// processed.
class MainFrameTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        testsupport::EnsureApplication();
        // Both folders lie under the fixture's own temporary directory. Googletest creates a new
        // fixture object for each test, so each test starts with a fresh directory.
        platform::SetProfileFolder(m_folder.filePath("profile").toStdString());
        platform::SetDataFolder(m_folder.filePath("data").toStdString());
        window = std::make_unique<app::MainWindow>(recent);
        // The registry keeps windows weakly: the target lives as long as the test.
        frameTarget = std::make_shared<QtWindowTarget>(window.get(), [this](Message& m) { return window->HandleMessage(m); });
        CUtil::RegisterWnd(IDW_MAIN_FRAME, frameTarget);
        for (const std::uint16_t pane : kPanes) {
            // The map holds the owning pointers. Since the registry's are weak, a recorder lives
            // only as long as its entry here.
            panes[pane] = std::make_shared<RecordingTarget>();
            CUtil::RegisterWnd(pane, panes[pane]);
        }
    }
    void TearDown() override
    {
        for (const std::uint16_t pane : kPanes)
            CUtil::RegisterWnd(pane, nullptr);
        CUtil::RegisterWnd(IDW_MAIN_FRAME, nullptr);
        // The target goes before the window because it holds a raw pointer to it and its handler
        // calls through it.
        frameTarget.reset();
        window.reset();
        platform::SetDataFolder({});
    }
    // Calls the window's handler directly, so the effects are in place and the result is known on
    // return, with no event loop involved.
    LRESULT Handle(unsigned id, WPARAM wParam = 0, LPARAM lParam = 0, std::string text = {})
    {
        // An empty text becomes a null payload, so this helper cannot send a message that carries
        // an empty string.
        Message message(id, wParam, lParam, text.empty() ? nullptr : std::make_unique<TextPayload>(text));
        return window->HandleMessage(message);
    }
    void Attach()
    {
        // The list has two base classes, and reinterpret_cast to an integer does not adjust the
        // address. Converting to QWidget* first makes the number the address of the widget base.
        Handle(UWM_ATTACH_CONTROL, IDW_LIST_VIEW, reinterpret_cast<LPARAM>(static_cast<QWidget*>(&list)));
        Handle(UWM_ATTACH_CONTROL, IDW_TREE_VIEW, reinterpret_cast<LPARAM>(&tree));
    }
    // What each pane was sent since the last call, as (message, wParam) pairs.
    std::map<std::uint16_t, std::vector<std::pair<unsigned, WPARAM>>> TakeSent()
    {
        // Posted messages sit in the queue until events are processed; without this the recorders
        // could be read too early.
        QCoreApplication::processEvents();
        std::map<std::uint16_t, std::vector<std::pair<unsigned, WPARAM>>> sent;
        for (const std::uint16_t pane : kPanes) {
            for (const auto& posted : panes[pane]->Posted())
                sent[pane].emplace_back(posted.id, posted.wParam);
            // A fresh recorder empties the record for the next call. The old one is released by
            // this assignment, so the new one must be registered in its place. As a side effect,
            // each call registers all of kPanes again, including a pane that a test has removed.
            panes[pane] = std::make_shared<RecordingTarget>();
            CUtil::RegisterWnd(pane, panes[pane]);
        }
        return sent;
    }
    std::string Path(const std::string& name) const { return m_folder.filePath(QString::fromStdString(name)).toStdString(); }

    QTemporaryDir m_folder;
    // The window is built on this list, and a path set through the window shows up in it, so it is
    // declared first and outlives the window.
    app::RecentFileList recent;
    std::unique_ptr<app::MainWindow> window;
    std::shared_ptr<QtWindowTarget> frameTarget;
    std::map<std::uint16_t, std::shared_ptr<RecordingTarget>> panes;
    ListStandIn list;
    QWidget tree;
};

// Runs a blocking task, a task that does not block and a parser report through one window. The bar
// persists between them, so the later checks build on the earlier ones.
TEST_F(MainFrameTest, ProgressShowsInThePanesAndHoldsFileExit)
{
    Attach();
    QAction* exit = window->FindCommand(app::MainWindow::FRAME_EDITOR, app::cmd::APP_EXIT);
    ASSERT_NE(exit, nullptr);
    EXPECT_EQ(window->PaneText(0), "Ready");
    EXPECT_EQ(window->PaneText(2), "CAP");
    EXPECT_EQ(window->PaneText(3), "NUM");
    EXPECT_EQ(window->PaneText(4), "EXT");
    // The bar is created by the first progress message, not with the window.
    EXPECT_EQ(window->ProgressBar(), nullptr);

    EXPECT_EQ(Handle(UWM_BLOCKING_PROGRESS, PackProgress(0).wParam), 1);
    ASSERT_NE(window->ProgressBar(), nullptr);
    EXPECT_FALSE(exit->isEnabled());
    EXPECT_FALSE(list.isEnabled()) << "a blocking task disables the list and the tree";
    EXPECT_FALSE(tree.isEnabled());
    Handle(UWM_BLOCKING_PROGRESS, PackProgress(42).wParam);
    EXPECT_EQ(window->PaneText(2), "42%");
    EXPECT_EQ(window->ProgressBar()->value(), 42);
    EXPECT_FALSE(list.isEnabled());
    // Code 100 ends the task: the pane returns to "CAP", the bar goes back to 0, and File Exit,
    // the list and the tree are enabled again.
    Handle(UWM_BLOCKING_PROGRESS, PackProgress(100).wParam);
    EXPECT_EQ(window->PaneText(2), "CAP");
    EXPECT_EQ(window->ProgressBar()->value(), 0);
    EXPECT_TRUE(exit->isEnabled());
    EXPECT_TRUE(list.isEnabled());
    EXPECT_TRUE(tree.isEnabled());

    Handle(UWM_TASK_PROGRESS, PackProgress(0).wParam);
    Handle(UWM_TASK_PROGRESS, PackProgress(1).wParam);
    EXPECT_EQ(window->PaneText(2), "1%");
    EXPECT_TRUE(list.isEnabled()) << "a task that does not block leaves them";
    // Cancelling returns 0 where the start returned 1. It frees File Exit like a normal end but
    // leaves its own text in the pane.
    EXPECT_EQ(Handle(UWM_TASK_PROGRESS, PackProgress(PROGRESS_CANCELLED).wParam), 0);
    EXPECT_EQ(window->PaneText(2), "Task Canceled");
    EXPECT_TRUE(exit->isEnabled());

    // The two counts are packed across wParam and lParam, so both halves have to be passed on.
    Handle(UWM_PARSER_PROGRESS, PackParserProgress({30'000'000, 40'000'000}).wParam,
           PackParserProgress({30'000'000, 40'000'000}).lParam);
    EXPECT_EQ(window->ProgressBar()->value(), 75);
    // With a total of 0 there is no percentage, so the bar stays at 75.
    Handle(UWM_PARSER_PROGRESS, PackParserProgress({3, 0}).wParam, PackParserProgress({3, 0}).lParam);
    EXPECT_EQ(window->ProgressBar()->value(), 75);
}

TEST_F(MainFrameTest, StatusTextsGoToTheirPanesAndTheTitleFollowsTheCurrentPath)
{
    // wParam picks the pane. The text in pane 3 has to survive the changes to pane 0 below, up to
    // the reset.
    Handle(UWM_STATUS_TEXT, 3, 0, "Col 7");
    EXPECT_EQ(window->PaneText(3), "Col 7");
    Handle(UWM_STATUS_TEXT, 0, 0, "Searching...");
    EXPECT_EQ(window->PaneText(0), "Searching...");
    // The parser text is cut to 127 characters, so 73 of these 200 are dropped.
    Handle(UWM_PARSER_STATUS_TEXT, 0, 0, std::string(200, 'p'));
    EXPECT_EQ(window->PaneText(0), QString(127, 'p'));
    // Command prompts land in pane 0, not over the whole bar.
    QStatusTipEvent prompt(QStringLiteral("Opens a package"));
    QCoreApplication::sendEvent(window.get(), &prompt);
    EXPECT_EQ(window->PaneText(0), "Opens a package");
    EXPECT_EQ(window->PaneText(3), "Col 7");
    Handle(UWM_STATUS_RESET);
    EXPECT_EQ(window->PaneText(0), "Ready");
    EXPECT_EQ(window->PaneText(3), "NUM");

    EXPECT_EQ(window->windowTitle(), "Morvek");
    Handle(UWM_SET_CURRENT_PATH, 0, 0, Path("missing.package"));
    EXPECT_EQ(window->windowTitle(), "Morvek") << "a missing file changes nothing";
    const std::string path = Path("here.package");
    // The stream is a temporary, closed at the end of this statement, so the file is on disk
    // before the path message looks for it.
    std::ofstream(path) << "x";
    Handle(UWM_SET_CURRENT_PATH, 0, 0, path);
    EXPECT_EQ(window->windowTitle().toStdString(), "Morvek - " + path);
    EXPECT_EQ(window->CurrentPath(), path);
    EXPECT_EQ(recent.Entry(0), path);
    window->UpdateTitle(QString());
    EXPECT_EQ(window->windowTitle(), "Morvek - ") << "as a closed package leaves it";

    // The result is the address of the frame's own current item, passed back as an integer.
    EXPECT_EQ(Handle(UWM_GET_CURRENT_ITEM), reinterpret_cast<LRESULT>(&window->CurrentItem()));
}

// A package of one item per case, as the dispatch cases need them.
struct Row {
    std::uint32_t type;
    Bytes data;
};

Bytes TextBytes(const std::string& text)
{
    return Bytes(text.begin(), text.end());
}

TEST_F(MainFrameTest, ASelectedItemGoesToThePanesOfItsTypeAfterTheInformationPanes)
{
    Bytes cpf = {0xE0, 0x50, 0xE7, 0xCB, 2, 0, 0, 0, 0, 0};
    const std::vector<Row> rows = {
        {0x42484156, Count(80)},                                   // 0 BHAV
        {0x43545353, Count(70)},                                   // 1 CTSS
        {0x12345678, TextBytes("<?xml version=\"1.0\"?><a/>")},    // 2 XML
        {0xEBFEE33F, cpf},                                         // 3 CPF
        {0xCCCEF852, cpf},                                         // 4 facial structure
        {0x54544142, Count(90)},                                   // 5 TTAB
        {0x46574156, Count(10)},                                   // 6 FWAV
    };
    PackageBuilder builder;
    // Items are added in row order, and the cases below select them by that index. The third
    // argument runs from 0x100 to 0x106, so no two items share it.
    for (std::size_t i = 0; i < rows.size(); ++i)
        builder.Add(rows[i].type, 0x7F000001, static_cast<std::uint32_t>(0x100 + i), rows[i].data);
    const std::string path = Path("items.package");
    ASSERT_TRUE(builder.WriteTo(path));
    PackFile& package = window->Package();
    package.DisableProgress();
    ASSERT_TRUE(package.OpenPackage(path, false));
    ASSERT_EQ(package.LoadAllItems(0, 0, 0, 0, false), static_cast<int>(rows.size()));
    Attach();
    ScriptedInteraction port;
    // Has to be written before the first selection. It is why the BHAV in row 0 sends nothing to
    // the label grid.
    platform::WriteProfileInt("Settings", "No Label Auto Refresh", 1);

    using Sent = std::vector<std::pair<unsigned, WPARAM>>;
    const Sent clear = {{UWM_CLEAR_VIEW, 0}};
    // The information panes are cleared and then shown with a wParam of 0, while the panes chosen
    // by type receive a type in wParam.
    const Sent shown = {{UWM_CLEAR_VIEW, 0}, {UWM_SHOW_ITEM, 0}};
    struct Case {
        int row;
        std::map<std::uint16_t, Sent> typed; // the panes beyond the information panes
    };
    // Row 5, the TTAB, is left out because it asks for a folder and is handled after the loop.
    // Rows 3 and 4 hold the same bytes and differ only in type, yet row 4 reaches no typed pane.
    const Case cases[] = {
        {0, {{718, {{UWM_SHOW_ITEM, 0x42484156}}}, {395, {{UWM_SHOW_ITEM, 0x42484156}}}, {406, {{UWM_CLEAR_VIEW, 0}, {UWM_SHOW_ITEM, 0x42484156}}}}},
        {1, {{631, {{UWM_SHOW_ITEM, 0x53545223}}}}},
        {2, {{717, {{UWM_SHOW_ITEM, 0x12345678}}}}},
        {3, {{717, {{UWM_SHOW_ITEM, 0xEBFEE33F}}}}},
        {4, {}},
        {6, {{631, {{UWM_SHOW_ITEM, 0x43415453}}}}},
    };
    for (const Case& c : cases) {
        list.selected = {c.row};
        ASSERT_TRUE(window->OnItemSelected()) << c.row;
        auto sent = TakeSent();
        EXPECT_EQ(window->CurrentItem().GetRow(), c.row);
        EXPECT_EQ(sent[IDW_ITEM_VIEW_TITLE], shown) << c.row;
        EXPECT_EQ(sent[IDW_ITEM_RESOURCE_VIEW], shown) << c.row;
        EXPECT_EQ(sent[IDW_RESOURCE_EDIT], shown) << c.row;
        EXPECT_TRUE(sent[IDW_PLUGIN_BHAV_TPRP_LIST].empty()) << "the label grid is not refreshed";
        for (const std::uint16_t pane : kPanes) {
            if (pane == IDW_ITEM_VIEW_TITLE || pane == IDW_ITEM_RESOURCE_VIEW || pane == IDW_RESOURCE_EDIT ||
                pane == IDW_PLUGIN_TABS)
                continue;
            // A pane the case does not name should have received nothing, except the item tree,
            // which is cleared even when the new item has no tree to show.
            const auto expected = c.typed.count(pane) ? c.typed.at(pane) : (pane == IDW_ITEM_TREE_VIEW ? clear : Sent{});
            EXPECT_EQ(sent[pane], expected) << "row " << c.row << " pane " << pane;
        }
    }

    // A TTAB asks for a folder for its pieces; cancelled, nothing is written.
    list.selected = {5};
    // The answer is queued first because the question is asked inside OnItemSelected. Cancelling
    // does not make the selection fail: it still returns true and the TTAB becomes the current
    // item.
    port.CancelFolder();
    EXPECT_TRUE(window->OnItemSelected());
    EXPECT_EQ(window->CurrentItem().GetType(), 0x54544142u);

    // Nothing selected, or no item list pane: nothing is shown, the panes are cleared.
    list.selected.clear();
    // Discards what the TTAB selection sent, so the next check sees only the effect of the empty
    // selection.
    TakeSent();
    EXPECT_FALSE(window->OnItemSelected());
    EXPECT_EQ(TakeSent()[IDW_ITEM_VIEW_TITLE], clear);
    // This must follow the last TakeSent, which would register the pane again. A row is selected
    // here, so the false result comes from the missing pane alone.
    CUtil::RegisterWnd(IDW_LIST_VIEW, nullptr);
    list.selected = {1};
    EXPECT_FALSE(window->OnItemSelected());
}

// A question that runs an event loop of its own, as a real message box does: a selection
// posted while it is open must wait for the one that asked.
class LoopingPort final : public UserInteraction {
public:
    explicit LoopingPort(std::function<void()> whileOpen) : m_whileOpen(std::move(whileOpen)) {}
    // Runs the callback and then delivers whatever it posted, all before answering, so the frame
    // is re-entered while its caller still waits for the reply. The answer is No.
    int MessageBox(const std::string& text, unsigned) override
    {
        texts.push_back(text);
        m_whileOpen();
        QCoreApplication::processEvents();
        return IDNO;
    }
    std::optional<TextQuestion> AskText(const TextQuestion&) override { return std::nullopt; }
    std::optional<std::string> ChooseFile(const FileChoice&) override { return std::nullopt; }
    std::optional<std::string> ChooseFolder() override { return std::nullopt; }
    void ShowResultText(const std::string&, const std::string&) override {}
    std::vector<std::string> texts;

private:
    std::function<void()> m_whileOpen;
};

TEST_F(MainFrameTest, APendingEditIsOfferedFirstAndASelectionPostedMeanwhileWaits)
{
    const std::string path = Path("two.package");
    ASSERT_TRUE(PackageBuilder().Add(0x42434F4E, 1, 1, Count(10)).Add(0x42434F4E, 1, 2, Count(12)).WriteTo(path));
    window->Package().DisableProgress();
    ASSERT_TRUE(window->Package().OpenPackage(path, false));
    ASSERT_EQ(window->Package().LoadAllItems(0, 0, 0, 0, false), 2);
    Attach();
    {
        // The inner scope destroys this port before the looping one is installed further down.
        ScriptedInteraction quiet;
        list.selected = {0};
        ASSERT_TRUE(window->OnItemSelected());
    }
    PackItemTemp& current = window->CurrentItem();
    // Changing the bytes and setting the dirty flag together make up the pending edit that the
    // next selection must ask about.
    current.GetMutableData()[0] = 0xEE;
    current.SetDirty(true);
    ASSERT_TRUE(current.HasPendingEdit());
    TakeSent();

    auto port = std::make_shared<LoopingPort>([] {
        // Goes through the registry to the frame target, so it arrives as a queued message and not
        // as a direct call.
        CUtil::PostMessageToWnd(CUtil::GetWnd(IDW_MAIN_FRAME), UWM_ITEM_SELECTED);
    });
    // The previous port is kept and put back below. The check in between is an EXPECT, which does
    // not leave the function on failure, so the restore is still reached.
    const auto previous = platform::SetUserInteraction(port);
    list.selected = {1};
    EXPECT_TRUE(window->OnItemSelected());
    // Delivers the selection that was held back during the question, if it is still in the queue.
    QCoreApplication::processEvents();
    platform::SetUserInteraction(previous);

    // One question in all: the postponed selection finds no pending edit and does not ask again.
    // The ASSERT also guards the index on the next line.
    ASSERT_EQ(port->texts.size(), 1u);
    EXPECT_EQ(port->texts[0], "Would you like to save the change?");
    EXPECT_EQ(current.GetRow(), 1);
    EXPECT_FALSE(window->Package().GetItemAt(0)->IsDirty()) << "No dropped the edit";
    // The selection posted during the question ran after the first dispatch, not inside it.
    using Sent = std::vector<std::pair<unsigned, WPARAM>>;
    EXPECT_EQ(TakeSent()[IDW_ITEM_VIEW_TITLE],
              (Sent{{UWM_CLEAR_VIEW, 0}, {UWM_SHOW_ITEM, 0}, {UWM_CLEAR_VIEW, 0}, {UWM_SHOW_ITEM, 0}}));
}

TEST_F(MainFrameTest, TheFrameIsDrawnWithItsPanes)
{
    // A child widget counts as visible only when its window is shown, which the isVisible check
    // below relies on.
    window->show();
    // Code 0 starts the task and creates the bar that the 42 then fills.
    Handle(UWM_TASK_PROGRESS, PackProgress(0).wParam);
    Handle(UWM_TASK_PROGRESS, PackProgress(42).wParam);
    Handle(UWM_STATUS_TEXT, 0, 0, "Loading items...");
    Handle(UWM_STATUS_TEXT, 3, 0, "Col 3");
    window->UpdateTitle("example.package");
    QCoreApplication::processEvents();
    EXPECT_EQ(window->PaneText(0), "Loading items...");
    EXPECT_EQ(window->PaneText(2), "42%");
    EXPECT_EQ(window->PaneText(3), "Col 3");
    ASSERT_NE(window->ProgressBar(), nullptr);
    EXPECT_EQ(window->ProgressBar()->value(), 42);
    EXPECT_TRUE(window->ProgressBar()->isVisible());
    EXPECT_EQ(window->windowTitle(), "Morvek - example.package");
    // The macro must expand to a string literal, because QStringLiteral needs one at compile time.
    const QString artifacts = QStringLiteral(MORVEK_ARTIFACTS);
    // mkpath also succeeds when the folder already exists. Its result is not read; a folder that
    // could not be made shows up as a failed save on the next line.
    QDir().mkpath(artifacts);
    EXPECT_TRUE(window->grab().save(artifacts + "/main-frame-status.png"));
}

} // namespace
