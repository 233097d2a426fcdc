// The frames' layouts: the descriptions and their parser, the splitter and tab geometry, and
// the two frames built from them with every pane registered under its id.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QTabBar>
#include <QTemporaryDir>

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "app/Application.h"
#include "app/ChildFrame.h"
#include "app/bhav/PluginBHAVTPRP.h"
#include "app/editors/GridPanes.h"
#include "app/editors/RecordListPanes.h"
#include "app/layout/FrameWidgets.h"
#include "app/layout/LayoutDescription.h"
#include "app/MainWindow.h"
#include "app/layout/PaneGeometry.h"
#include "app/RecentFiles.h"
#include "app/toolframe/ToolStatusView.h"
#include "platform/DataFolder.h"
#include "platform/Profile.h"
#include "platform/ThreadLauncher.h"
#include "platform/WindowIds.h"
#include "platform/WindowRegistry.h"
#include "tests/gui/TestApplication.h"
#include "tests/support/ScriptedInteraction.h"

namespace {

using namespace app;

// Pages of each strip, keyed by the node's toolbar id. The parser gets these counts through
// CountTabs and reads that many child nodes after a tab window.
const std::map<int, int> kTabCounts = {{106, 5}, {112, 10}, {114, 3}, {613, 3}, {110, 2}, {115, 2}, {109, 6}, {872, 2}};

// An id missing from the table gives 0, which the parser refuses; the broken description with
// strip 555 rests on that.
int CountTabs(int toolbarId)
{
    const auto found = kTabCounts.find(toolbarId);
    return found == kTabCounts.end() ? 0 : found->second;
}

// Walks the tree parent first, then the children in order, so the tab windows come out in the
// order of the description. The pointers lead into the tree itself, which must outlive the list.
void Collect(const LayoutNode& node, std::vector<const LayoutNode*>& all)
{
    all.push_back(&node);
    for (const LayoutNode& child : node.children)
        Collect(child, all);
}

// ---- Descriptions ----

TEST(LayoutDescription, BothLayoutsParseToTheirTrees)
{
    struct Case {
        const std::vector<int>* description;
        std::size_t views;
        std::size_t splitters;
        std::vector<int> tabWindows;
    };
    // The figures fit together: with two panes to a splitter, the editor has 2 * 10 + (5 + 10 + 3
    // + 3 + 2 + 2) = 45 children, which is its 30 + 10 + 6 nodes less the root. A pane added to a
    // layout changes these numbers and those of the frame test below.
    const Case cases[] = {
        {&EditorLayout(), 30, 10, {106, 112, 114, 613, 110, 115}},
        {&ToolLayout(), 8, 1, {109, 872}},
    };
    for (const Case& c : cases) {
        std::size_t cursor = 0;
        // The cursor moves past each number the tree uses, so it ends on the last element: the 100
        // that closes the list belongs to no node.
        const auto top = ParseLayoutNode(*c.description, cursor, CountTabs);
        ASSERT_TRUE(top);
        EXPECT_EQ(cursor, c.description->size() - 1) << "the closing 100 is left unread";
        EXPECT_EQ(c.description->back(), 100);
        std::vector<const LayoutNode*> all;
        Collect(*top, all);
        std::set<int> viewIds;
        std::size_t views = 0, splitters = 0;
        std::vector<int> tabs;
        for (const LayoutNode* node : all) {
            if (node->kind == LAYOUT_VIEW) {
                ++views;
                EXPECT_TRUE(viewIds.insert(node->id).second) << node->id << " twice";
                EXPECT_EQ(node->extra, 0);
            } else if (node->IsSplitter()) {
                ++splitters;
                // The splitters share the one id 606, so they stay out of the uniqueness check
                // above.
                EXPECT_EQ(node->id, 606);
            } else {
                tabs.push_back(node->id);
                EXPECT_EQ(static_cast<int>(node->children.size()), CountTabs(node->toolbarId));
            }
        }
        EXPECT_EQ(views, c.views);
        EXPECT_EQ(splitters, c.splitters);
        EXPECT_EQ(tabs, c.tabWindows);
    }
    // The plugin tab holds the title pane over the plugin tabs, the title fixed at its own height.
    const auto editor = ParseLayout(EditorLayout(), CountTabs);
    const LayoutNode& plugin = editor->children[1].children[0];
    EXPECT_EQ(plugin.kind, LAYOUT_ROWS);
    // A negative size marks a fixed pane instead of a split ratio; -1 makes it pane 0, the title.
    EXPECT_EQ(plugin.size, -1);
    EXPECT_EQ(plugin.barSize, -1);
    EXPECT_EQ(plugin.FixedPane(), 0);
    EXPECT_EQ(plugin.children[0].id, 398);
}

TEST(LayoutDescription, BrokenDescriptionsAreRefused)
{
    const int view = static_cast<int>(ViewClass::TreeView);
    struct Case {
        const char* what;
        std::vector<int> description;
    };
    // A description is a flat list: id, kind, what the kind needs, then the children. A view has
    // no children and can't be the root; the second case promises two panes and ends after one; -2
    // must be followed by the fixed pane's size.
    const Case cases[] = {
        {"a view at the top", {392, LAYOUT_VIEW, view, 0, 100}},
        {"a list that ends early", {606, LAYOUT_ROWS, 30, 392, LAYOUT_VIEW, view, 0}},
        {"a fixed pane without its size", {606, LAYOUT_ROWS, -2}},
        {"an unknown kind", {606, 9, 30, 100}},
        {"an unknown view class", {606, LAYOUT_ROWS, 30, 392, LAYOUT_VIEW, 999, 0, 391, LAYOUT_VIEW, view, 0}},
        {"a strip without tabs", {106, LAYOUT_TABS_TOP, 555, 392, LAYOUT_VIEW, view, 0}},
        {"nothing", {}},
    };
    for (const Case& c : cases)
        EXPECT_FALSE(ParseLayout(c.description, CountTabs)) << c.what;
}

// ---- Geometry ----

TEST(PaneGeometry, AFixedPaneKeepsItsSizeAndTheOtherNeverGoesBelowNothing)
{
    struct Case {
        int total, fixedPane, fixedSize, first, second;
    };
    // The bar between the panes takes 6 pixels: 400 - 60 - 6 = 334, and at 66 nothing is left. At
    // 30 the rest would be -36; the free pane is held at 0 and the fixed one still gets its 60, so
    // the sizes may add up to more than the total.
    const Case cases[] = {
        {400, 0, 60, 60, 334}, {400, 1, 60, 334, 60}, {66, 1, 60, 0, 60}, {30, 1, 60, 0, 60}, {0, 0, 60, 60, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FixedSplitSizes(c.total, c.fixedPane, c.fixedSize), (std::pair{c.first, c.second})) << c.total;
}

TEST(PaneGeometry, ADraggedRatioSurvivesLaterResizes)
{
    // The second argument of FirstSize is the first pane's present size. Without a marked drag it
    // is passed over: 0.3 * 1000 = 300, whatever the 500 says.
    SplitRatio ratio(0.3);
    EXPECT_EQ(ratio.FirstSize(1000, 500), 300) << "the first resize takes the set ratio";
    // The mark makes the next FirstSize work out the ratio anew, from the present size and the
    // total of the call before: 600 / 1000 = 0.6, then 0.6 * 500 = 300. It holds for that one
    // call, so the last line ignores its 300 and gives 0.6 * 2000 = 1200.
    ratio.MarkDrag();
    EXPECT_EQ(ratio.FirstSize(500, 600), 300) << "dragged to 600 of 1000: 60 %";
    EXPECT_DOUBLE_EQ(ratio.Ratio(), 0.6);
    EXPECT_EQ(ratio.FirstSize(2000, 300), 1200);
}

TEST(PaneGeometry, TheStripSitsAboveOrBelowThePage)
{
    // The strip is inset by 2 at each side: 200 - 2 * 2 = 196. At the top the page starts at 2 +
    // 20 = 22 and has 100 - 22 - 2 = 76 left; at the bottom the strip starts at 100 - 2 - 20 = 78.
    const QRect client(0, 0, 200, 100);
    const TabAreas top = TabWindowAreas(client, 20, StripPlacement::Top, true);
    EXPECT_EQ(top.strip, QRect(2, 2, 196, 20));
    EXPECT_EQ(top.page, QRect(2, 22, 196, 76));
    const TabAreas bottom = TabWindowAreas(client, 20, StripPlacement::Bottom, false);
    EXPECT_EQ(bottom.strip, QRect(2, 78, 196, 20));
    EXPECT_EQ(bottom.page, QRect(0, 0, 200, 80));
    const TabAreas hidden = TabWindowAreas(client, 20, StripPlacement::Hidden, false);
    EXPECT_TRUE(hidden.strip.isEmpty());
    EXPECT_EQ(hidden.page, client);
}

// ---- Widgets ----

TEST(SplitWidgets, TheFirstPaneNeverGetsANegativeSize)
{
    testsupport::EnsureApplication();
    BarSplitter splitter(Qt::Vertical);
    auto* first = new QWidget;
    auto* second = new QWidget;
    splitter.SetPanes(first, second);
    splitter.SetFixedPane(1, 80);
    // 400 has room for both panes, 86 is the fixed 80 plus 6 for the bar, and 50 and 0 are less
    // than the fixed pane alone, which keeps its 80 all the same.
    for (const int height : {400, 86, 50, 0}) {
        splitter.resize(300, height);
        splitter.show();
        QCoreApplication::processEvents();
        EXPECT_GE(first->height(), 0) << height;
        EXPECT_EQ(second->height(), 80) << height;
    }
}

// QSplitter keeps moveSplitter protected; the using declaration makes it public, so a test can
// drag the bar without mouse events.
class DraggableSplitter : public DualSplitter {
public:
    using DualSplitter::DualSplitter;
    using QSplitter::moveSplitter;
};

TEST(SplitWidgets, ADraggedProportionSurvivesAResize)
{
    testsupport::EnsureApplication();
    DraggableSplitter splitter(Qt::Horizontal);
    splitter.addWidget(new QWidget);
    splitter.addWidget(new QWidget);
    splitter.SetRatio(0.3);
    splitter.resize(1002, 100);
    splitter.show();
    QCoreApplication::processEvents();
    EXPECT_NEAR(splitter.sizes()[0], 300, 2);
    // Handle 1 lies between the two panes. At 700 of about 1000 the ratio becomes 0.7, so a width
    // of 502 gives about 350, where the old 0.3 would give 150.
    splitter.moveSplitter(700, 1);
    QCoreApplication::processEvents();
    splitter.resize(502, 100);
    QCoreApplication::processEvents();
    EXPECT_NEAR(splitter.sizes()[0], 350, 3) << "70 % of the new width";
}

using FramesTest = testsupport::GuiProfileTest;

TEST_F(FramesTest, EveryPaneIsMadeOnceAndRegisteredUnderItsId)
{
    RecentFileList recent;
    MainWindow window(recent);
    ASSERT_TRUE(window.FramesBuilt());
    struct Case {
        MainWindow::Frame frame;
        const char* caption;
        std::size_t views;
    };
    for (const Case c : {Case{MainWindow::FRAME_EDITOR, "Editor", 30}, Case{MainWindow::FRAME_TOOL, "Tool", 8}}) {
        const ChildFrame* frame = window.GetChildFrame(c.frame);
        EXPECT_EQ(frame->Caption(), c.caption);
        EXPECT_EQ(frame->Views().size(), c.views);
        // Every pane of both frames is built: none is a stand-in that only shows its name.
        for (QWidget* view : frame->Views())
            EXPECT_EQ(dynamic_cast<StandInPane*>(view), nullptr) << view->objectName().toStdString();
        // The ids are counted first so that one registered twice shows up. 606 is exempt from the
        // limit of one because the splitters share it, yet it too must lead to a window.
        std::map<int, int> times;
        for (const int id : frame->RegisteredIds())
            ++times[id];
        for (const auto& [id, count] : times) {
            if (id != 606) {
                EXPECT_EQ(count, 1) << id;
            }
            EXPECT_NE(CUtil::GetWnd(static_cast<std::uint32_t>(id)), nullptr) << id;
        }
    }
    EXPECT_NE(dynamic_cast<ToolStatusView*>(window.GetChildFrame(MainWindow::FRAME_TOOL)->Views().back()), nullptr);

    TabWindow* plugin = window.GetChildFrame(MainWindow::FRAME_EDITOR)->FindTabWindow(112);
    ASSERT_NE(plugin, nullptr);
    EXPECT_EQ(plugin->TabCount(), 10);
    EXPECT_EQ(plugin->TabCaption(6), "BHAV");
    TabWindow* tools = window.GetChildFrame(MainWindow::FRAME_TOOL)->FindTabWindow(109);
    ASSERT_NE(tools, nullptr);
    std::vector<QString> captions;
    for (int i = 0; i < tools->TabCount(); ++i)
        captions.push_back(tools->TabCaption(i));
    EXPECT_EQ(captions, (std::vector<QString>{"Scan File Diff", "Custom Skintone Selector", "Package Dumper", "Map",
                                              "Parser", "DNA Fixer"}));
}

TEST_F(FramesTest, StartUpSelectsTheFirstPagesAndPairsThePartners)
{
    // Declared before the application, so it is destroyed after it.
    testsupport::ScriptedInteraction port;
    Application application;
    ASSERT_TRUE(application.InitInstance());
    QCoreApplication::processEvents();
    MainWindow& window = *application.GetMainWindow();
    ChildFrame* editor = window.GetChildFrame(MainWindow::FRAME_EDITOR);
    // Page 3 of the plugin strip is DEFAULT; the other tab windows start at their first page.
    const std::map<int, int> pages = {{106, 0}, {112, 3}, {114, 0}, {613, 0}, {110, 0}, {115, 0}};
    for (const auto& [id, page] : pages) {
        EXPECT_EQ(editor->FindTabWindow(id)->CurrentPage(), page) << id;
        ASSERT_NE(editor->FindTabWindow(id)->ShownPage(), nullptr) << id;
        EXPECT_FALSE(editor->FindTabWindow(id)->ShownPage()->isHidden()) << id << ": its page is on show";
    }
    EXPECT_FALSE(editor->FindTabWindow(112)->IsStripShown()) << "the plugin strip is hidden";
    EXPECT_TRUE(editor->FindTabWindow(106)->IsStripShown());

    std::map<int, int> partners;
    // The first cast that succeeds picks the key; CPluginView serves two lists, told apart by
    // ListId. A RecordPartnerPane that is neither an EditBoxView nor a PluginOBJfEdit is filed
    // under 724, so a further type of that base needs its own branch or it overwrites that entry.
    for (QWidget* view : editor->Views()) {
        if (auto* pane = dynamic_cast<StandInPane*>(view))
            partners[pane->Id()] = pane->Partner();
        else if (auto* records = dynamic_cast<app::CPluginView*>(view))
            partners[records->ListId() == platform::IDW_STR_LIST_CTRL ? 631 : 723] = records->PartnerId();
        else if (auto* grid = dynamic_cast<app::PluginOBJfList*>(view))
            partners[727] = grid->PartnerId();
        else if (auto* labels = dynamic_cast<app::PluginBHAVTPRPList*>(view))
            partners[813] = labels->PartnerId();
        else if (auto* labelEditor = dynamic_cast<app::PluginBHAVTPRPEdit*>(view))
            partners[815] = labelEditor->PartnerId();
        else if (auto* editorPane = dynamic_cast<app::RecordPartnerPane*>(view))
            partners[dynamic_cast<app::EditBoxView*>(view)      ? 546
                     : dynamic_cast<app::PluginOBJfEdit*>(view) ? 728
                                                                 : 724] = editorPane->PartnerId();
    }
    const std::vector<std::pair<int, int>> pairs = {{631, 546}, {723, 724}, {727, 728}, {813, 815}};
    // The link is checked both ways. operator[] gives 0 for an id no pane was filed under, and 0
    // equals none of these ids, so a missing pane fails too.
    for (const auto& [list, edit] : pairs) {
        EXPECT_EQ(partners[list], edit);
        EXPECT_EQ(partners[edit], list);
    }
    EXPECT_EQ(partners[392], 0);

    // Pictures of both frames.
    const QString artifacts = QStringLiteral(MORVEK_ARTIFACTS);
    QDir().mkpath(artifacts);
    editor->FindTabWindow(112)->SelectTab(6);
    QCoreApplication::processEvents();
    EXPECT_TRUE(window.grab().save(artifacts + "/editor-frame.png"));
    window.ShowFrame(MainWindow::FRAME_TOOL);
    QCoreApplication::processEvents();
    EXPECT_TRUE(window.grab().save(artifacts + "/tool-frame.png"));
    application.ExitInstance();
}

TEST_F(FramesTest, APageIndexPastTheTabsLeavesThePageAreaEmpty)
{
    RecentFileList recent;
    MainWindow window(recent);
    TabWindow* resource = window.GetChildFrame(MainWindow::FRAME_EDITOR)->FindTabWindow(110);
    ASSERT_NE(resource, nullptr);
    window.show();
    // Strip 110 has two pages, Item and File, so 1 is the last valid index and 5 lies past it.
    resource->SelectTab(1);
    QWidget* file = resource->ShownPage();
    ASSERT_NE(file, nullptr);
    // The resource tab is not the one on show, so its pages are hidden with it: what counts is
    // whether a page itself is hidden.
    EXPECT_FALSE(file->isHidden());
    resource->SelectTab(1);
    EXPECT_EQ(resource->ShownPage(), file) << "the current page again: nothing changes";
    // An index past the end isn't clamped: the page on show is hidden, none takes its place, and
    // CurrentPage reports the 5.
    resource->SelectTab(5);
    EXPECT_EQ(resource->ShownPage(), nullptr);
    EXPECT_TRUE(file->isHidden());
    EXPECT_EQ(resource->CurrentPage(), 5);
    // Coming back from 5 there is no old page to hide, so the switch has to cope with an empty
    // page area.
    resource->SelectTab(0);
    EXPECT_FALSE(resource->ShownPage()->isHidden());
}

} // namespace
