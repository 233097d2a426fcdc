// The instruction grid: its columns and rows on corpus trees of every format, the instruction
// it names to the editor when a cell, the title row or the index column is clicked, the row it
// refreshes for the editor, and the flow lines it draws over the link column (where, in which
// colours, and when not at all).
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QHeaderView>
#include <QImage>
#include <QPaintEvent>
#include <QRegion>
#include <QScrollBar>
#include <QTest>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/bhav/PluginBHAVForm.h"
#include "app/ChildFrame.h"
#include "app/layout/FrameWidgets.h"
#include "bhavtext/BhavDescriber.h"
#include "core/util/CUtilFormat.h"
#include "core/writing/PackItemTemp.h"
#include "platform/Profile.h"
#include "platform/WindowIds.h"
#include "platform/WindowMessages.h"
#include "platform/WindowRegistry.h"
#include "resources/BhavDescription.h"
#include "resources/PackNodeBHAV.h"
#include "tests/gui/MainWindowFixture.h"
#include "tests/support/BhavBytes.h"
#include "tests/support/Corpus.h"
#include "tests/support/PackageBuilder.h"
#include "tests/gui/bhav/LinkSegmentPrint.h"
#include "tests/support/RecordingTarget.h"
#include "tests/support/SampleTrees.h"

namespace {

using namespace platform;
using testsupport::BhavNode;

constexpr std::uint32_t kBHAV = 0x42484156;
constexpr QRgb kTrueColour = 0xFF004080;
constexpr QRgb kFalseColour = 0xFFFF0000;
// Columns 0 to 3 are 50 + 430 + 50 + 50 pixels wide: the link column starts at 580.
constexpr int kX0 = 583;

void Settle()
{
    for (int i = 0; i < 4; ++i)
        QCoreApplication::processEvents();
}

std::string Artifact(const std::string& name)
{
    const QString folder = QStringLiteral(MORVEK_ARTIFACTS);
    QDir().mkpath(folder);
    return (folder + "/" + QString::fromStdString(name)).toStdString();
}

// What the grid should show of a tree, read from its bytes without the decoder: the targets
// as stored, in hexadecimal.
struct StoredTargets {
    std::vector<std::string> trueTexts;
    std::vector<std::string> falseTexts;
};
StoredTargets ReadTargets(std::span<const std::uint8_t> data)
{
    const unsigned format = data[64] | data[65] << 8;
    const unsigned count = data[66] | data[67] << 8;
    const std::size_t header = format == 0x8009 ? 77 : 76;
    const std::size_t record = format <= 0x8002 ? 12 : format <= 0x8004 ? 20 : format <= 0x8006 ? 21 : 23;
    StoredTargets targets;
    for (std::size_t i = 0; i < count && header + (i + 1) * record <= data.size(); ++i) {
        const std::uint8_t* r = data.data() + header + i * record;
        const unsigned t = format <= 0x8006 ? r[2] : r[2] | r[3] << 8;
        const unsigned f = format <= 0x8006 ? r[3] : r[4] | r[5] << 8;
        targets.trueTexts.push_back(CUtil::FormatText("%X", t));
        targets.falseTexts.push_back(CUtil::FormatText("%X", f));
    }
    return targets;
}

// ---- The grid on its own, with a recording editor ----

class BhavGridTest : public testsupport::GuiProfileTest {
protected:
    void SetUp() override
    {
        GuiProfileTest::SetUp();
        bhavtext::InstallBhavDescriber();
        editor = std::make_shared<testsupport::RecordingTarget>();
        editor->OnSend([this](Message& message) {
            if (message.Id() == UWM_BHAV_SELECT_NODE)
                selected.emplace_back(message.WParam(), message.LParam());
            return LRESULT{1};
        });
        CUtil::RegisterWnd(IDW_ITEM_EDIT, editor);
        form = std::make_unique<app::PluginBHAVForm>(current, decoder);
        form->resize(800, 560);
        form->show();
        Settle();
    }
    void TearDown() override
    {
        form.reset();
        CUtil::RegisterWnd(IDW_ITEM_EDIT, nullptr);
        SetBhavDescriber({});
        GuiProfileTest::TearDown();
    }
    LRESULT Send(unsigned id, LPARAM lParam = 0, WPARAM wParam = 0)
    {
        Message message(id, wParam, lParam);
        return form->HandleMessage(message);
    }
    void Show(const std::vector<std::uint8_t>& bytes)
    {
        current.SetFileName(Path("tree.package"));
        current.SetType(kBHAV).SetGroup(0xFFFFFFFF).SetInstance(0x1000);
        current.SetData(bytes, static_cast<std::uint32_t>(bytes.size()));
        const auto shown = PackShowItem({kBHAV, 0});
        Send(UWM_SHOW_ITEM, shown.lParam, shown.wParam);
        Settle();
        selected.clear();
    }
    std::string Cell(int row, int column) const { return form->Cells().GetItemText(row, column); }
    app::GridView& Grid() const { return *form->Grid(); }
    void Click(int row, int column)
    {
        const QRect cell = Grid().visualRect(Grid().Model().index(row, column));
        QTest::mouseClick(Grid().viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
        Settle();
    }
    void ClickTitle(int column)
    {
        QHeaderView& header = *Grid().horizontalHeader();
        QTest::mouseClick(header.viewport(), Qt::LeftButton, Qt::NoModifier,
                          QPoint(header.sectionViewportPosition(column) + 5, 10));
        Settle();
    }
    QImage Picture() const { return Grid().viewport()->grab().toImage(); }
    // Pixels of either pen's colour in the link column.
    static int LinePixels(const QImage& image)
    {
        int count = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 580; x < std::min(630, image.width()); ++x)
                if (const QRgb pixel = image.pixel(x, y); pixel == kTrueColour || pixel == kFalseColour)
                    ++count;
        return count;
    }
    std::vector<LPARAM> SelectedIndexes() const
    {
        std::vector<LPARAM> indexes;
        for (const auto& [wParam, lParam] : selected) {
            EXPECT_EQ(wParam, 0u);
            indexes.push_back(lParam);
        }
        return indexes;
    }

    PackItemTemp current;
    PackNodeBHAV decoder;
    std::unique_ptr<app::PluginBHAVForm> form;
    std::shared_ptr<testsupport::RecordingTarget> editor;
    std::vector<std::pair<WPARAM, LPARAM>> selected;
};

// Eight instructions whose links go down, up, to themselves, out of the tree and past its end.
std::vector<BhavNode> FlowTree()
{
    return {{0x0002, 1, 3},      {0x0002, 0xFFFD, 0xFFFE}, {0x0008, 2, 0},      {0x0002, 5, 0xFFFC},
            {0x0002, 20, 6},     {0x0007, 7, 4},           {0x0002, 0xFFFD, 0xFFFE}, {0x0002, 0, 0xFFFE}};
}

TEST_F(BhavGridTest, TheGridHasFiveReadOnlyColumnsAndARowPerInstruction)
{
    Show(testsupport::BhavTreeOf("Flow", FlowTree()));
    const app::GridCells& cells = form->Cells();
    ASSERT_EQ(cells.RowCount(), 9);
    ASSERT_EQ(cells.ColumnCount(), 5);
    // As the header and the view show them.
    std::vector<std::string> titles;
    std::vector<int> widths;
    for (int section = 0; section < 5; ++section) {
        titles.push_back(Grid().model()->headerData(section, Qt::Horizontal).toString().toStdString());
        widths.push_back(Grid().columnWidth(section));
    }
    EXPECT_EQ(titles, (std::vector<std::string>{"Node", "Text", "True", "False", ""}));
    EXPECT_EQ(widths, (std::vector<int>{50, 430, 50, 50, 50}));
    EXPECT_EQ(Grid().horizontalHeader()->height(), 30);
    EXPECT_EQ(Grid().rowHeight(1), 50);
    EXPECT_EQ(Grid().rowHeight(8), 50);
    for (int row = 0; row < cells.RowCount(); ++row)
        for (int column = 0; column < 5; ++column) {
            EXPECT_TRUE(cells.GetItemState(row, column) & app::kGridReadOnly) << row << "," << column;
            const unsigned format = row == 0 || column == 0 ? 0x825u : 0x8810u;
            EXPECT_EQ(cells.GetItemFormat(row, column), format) << row << "," << column;
        }
    const std::vector<std::string> row5 = {Cell(5, 0), Cell(5, 2), Cell(5, 3), Cell(5, 4)};
    EXPECT_EQ(row5, (std::vector<std::string>{"4", "14", "6", ""}));
    EXPECT_EQ(Cell(4, 3), "FFFC");
    EXPECT_EQ(Cell(2, 2), "FFFD");
    for (int i = 0; i < 8; ++i) {
        EXPECT_FALSE(Cell(i + 1, 1).empty()) << i;
        EXPECT_EQ(Cell(i + 1, 1), decoder.DescribeInstruction(i)) << "the describer's line unchanged";
    }
    EXPECT_EQ(form->ShownPath(), Path("tree.package"));
}

TEST_F(BhavGridTest, AnItemWithoutDataLeavesTheRowsAndATreeWithoutInstructionsShowsOnlyTheTitle)
{
    Show(testsupport::BhavTreeOf("Flow", FlowTree()));
    current.SetData({}, 0);
    const auto shown = PackShowItem({kBHAV, 3});
    Send(UWM_SHOW_ITEM, shown.lParam, shown.wParam);
    EXPECT_EQ(form->Cells().RowCount(), 9) << "an item without data is ignored";

    Show(testsupport::BhavTreeOf("Empty", {}));
    EXPECT_EQ(form->Cells().RowCount(), 1);
    EXPECT_EQ(Cell(0, 1), "Text");
    EXPECT_TRUE(form->LinksInView().empty());
    EXPECT_EQ(LinePixels(Picture()), 0);
}

TEST_F(BhavGridTest, ACellNamesItsInstructionAndTheTitleOrIndexColumnNamesNone)
{
    Show(testsupport::BhavTreeOf("Flow", FlowTree()));
    Click(3, 1);
    Click(3, 2);
    Click(6, 4);
    ClickTitle(2);
    Click(6, 4); // the same cell again, after the title
    Click(4, 0);
    ClickTitle(0);
    EXPECT_EQ(SelectedIndexes(), (std::vector<LPARAM>{2, 2, 5, -2, 5, -2, -2}));
    EXPECT_EQ(form->GetSelectedRow(), -1);
    Click(8, 3);
    EXPECT_EQ(SelectedIndexes().back(), 7);
    EXPECT_EQ(form->GetSelectedRecord(), 7);
}

TEST_F(BhavGridTest, ARefreshShowsTheStoredInstructionAndSelectsItsRowAndAnIndexOutsideChangesNothing)
{
    Show(testsupport::BhavTreeOf("Flow", FlowTree()));
    // The editor writes instruction 1 into the shared decoder and stores it, then asks.
    BhavInstruction written{0x0008, 6, 0xFFFC, 0, {}};
    ASSERT_TRUE(decoder.SetInstruction(1, written));
    ASSERT_TRUE(decoder.StoreNode(true, false));
    EXPECT_EQ(Send(UWM_BHAV_REFRESH_TARGETS, PackIndex(1).lParam), 1);
    EXPECT_EQ(Cell(2, 1), decoder.DescribeInstruction(1));
    EXPECT_NE(Cell(2, 1), Cell(1, 1)) << "a Random Number line now, not an Expression";
    EXPECT_EQ(Cell(2, 2), "6");
    EXPECT_EQ(Cell(2, 3), "FFFC");
    EXPECT_EQ(form->GetSelectedRow(), 2);
    EXPECT_EQ(form->GetSelectedColumn(), 1);
    EXPECT_TRUE(form->Cells().GetItemState(2, 0) & app::kGridSelected);
    EXPECT_EQ(Grid().currentIndex().row(), 2);
    EXPECT_TRUE(selected.empty()) << "a refresh sends the editor nothing";

    const std::string before = Cell(8, 1);
    for (const int index : {8, 9, -1, -2, 0x10007})
        EXPECT_EQ(Send(UWM_BHAV_REFRESH_TARGETS, PackIndex(index).lParam), 0) << index;
    EXPECT_EQ(Cell(8, 1), before);
    EXPECT_EQ(form->GetSelectedRow(), 2);
}

// The grid describes a row when it is first read. A row read after an item of another type
// became current (the grid stays as it was meanwhile) reads as it would have when the tree was
// shown: named for the tree's package, group and instance, not for the item now current.
TEST_F(BhavGridTest, ARowFirstReadAfterAnotherItemBecameCurrentIsDescribedForItsOwnTree)
{
    SetBhavDescriber([](const BhavInstructionContext& context) {
        return CUtil::FormatText("%s %08X %08X", context.packagePath, context.group, context.instance);
    });
    std::vector<BhavNode> nodes(3000, BhavNode{0x0002, 0xFFFD, 0xFFFE});
    Show(testsupport::BhavTreeOf("Long", nodes));
    const std::string own = Path("tree.package") + " FFFFFFFF 00001000";
    EXPECT_EQ(Cell(1, 1), own);
    // A text list becomes current: the grid is left as it was.
    current.SetFileName(Path("other.package"));
    current.SetType(0x53545223).SetGroup(0x7F000001).SetInstance(0x2000);
    const auto shown = PackShowItem({0x53545223, 0});
    Send(UWM_SHOW_ITEM, shown.lParam, shown.wParam);
    Settle();
    ASSERT_EQ(form->Cells().RowCount(), 3001);
    EXPECT_EQ(Cell(3000, 1), own) << "the last row, first read now";
    EXPECT_EQ(Cell(3000, 0), "BB7");
}

// In a tree of 65,535 instructions the last one has the index 0xFFFE, which the "no cell"
// value -2 becomes when it is cut to 16 bits: it must stay -2 on the way out and in.
TEST_F(BhavGridTest, NoCellStaysMinusTwoInATreeOf65535Instructions)
{
    std::vector<BhavNode> nodes(0xFFFF, BhavNode{0x0002, 0xFFFD, 0xFFFE});
    Show(testsupport::BhavTreeOf("Long", nodes));
    ASSERT_EQ(form->Cells().RowCount(), 0x10000);
    ClickTitle(1);
    EXPECT_EQ(SelectedIndexes(), std::vector<LPARAM>{-2});

    // The last row as the user scrolled to it, before the editor writes into the decoder.
    ASSERT_EQ(Cell(0xFFFF, 2), "FFFD");
    ASSERT_TRUE(decoder.SetGotoTarget(0xFFFE, 0x1234, true));
    EXPECT_EQ(Send(UWM_BHAV_REFRESH_TARGETS, PackIndex(-2).lParam), 0);
    EXPECT_EQ(Cell(0xFFFF, 2), "FFFD") << "the last row is left as it was";
    EXPECT_EQ(form->GetSelectedRow(), -1);
    EXPECT_EQ(Send(UWM_BHAV_REFRESH_TARGETS, PackIndex(0xFFFE).lParam), 1);
    EXPECT_EQ(Cell(0xFFFF, 2), "1234");
}

TEST_F(BhavGridTest, TheLinesAreDrawnWhereTheGeometrySaysInTheirPensColours)
{
    Show(testsupport::BhavTreeOf("Flow", FlowTree()));
    const std::vector<app::LinkSegment> links = form->LinksInView();
    ASSERT_GE(links.size(), 3u);
    // Instruction 0 (row top 0) to 1 (bottom 99) on lane 1: out at 10, in at 99 - 30.
    const std::vector<app::LinkSegment> first(links.begin(), links.begin() + 3);
    const std::vector<app::LinkSegment> expected = {{kX0, 10, kX0 + 3, 10, true, false},
                                                    {kX0 + 3, 10, kX0 + 3, 69, true, false},
                                                    {kX0 + 3, 69, kX0, 69, true, true}};
    EXPECT_EQ(first, expected);
    // Instruction 4 (row top 200) goes past the end: a stub at 200 + 10.
    const app::LinkSegment stub{kX0, 210, kX0 + 40, 210, true, true};
    EXPECT_NE(std::find(links.begin(), links.end(), stub), links.end());

    const QImage image = Picture();
    image.save(QString::fromStdString(Artifact("bhav-grid-lines.png")));
    for (const app::LinkSegment& link : links) {
        const QRgb colour = link.isTrue ? kTrueColour : kFalseColour;
        const int x = (link.x1 + link.x2) / 2;
        const int y = (link.y1 + link.y2) / 2;
        EXPECT_EQ(image.pixel(x, y), colour) << "middle of " << testing::PrintToString(link);
        if (link.arrow) {
            EXPECT_EQ(image.pixel(link.x2, link.y2), colour) << "diamond of " << testing::PrintToString(link);
        }
    }
}

// On a selected row the lines lie on the highlight, where the dark true line is barely seen:
// there each line keeps its pixels and gets an outline in the selected text's colour. Every
// row that is not selected keeps its pixels exactly.
TEST_F(BhavGridTest, EveryLineStaysVisibleOnASelectedRowAndOtherRowsKeepTheirPixels)
{
    Show(testsupport::BhavTreeOf("Flow", FlowTree()));
    const QImage before = Picture();
    Click(1, 1);
    const QImage after = Picture();
    after.save(QString::fromStdString(Artifact("bhav-grid-selected-row-lines.png")));
    const QRect row = Grid().visualRect(Grid().Model().index(1, 4));
    ASSERT_EQ(row.top(), 0);
    ASSERT_GE(row.bottom(), 48);
    ASSERT_TRUE(form->IsCellSelected(1, 4));
    const QColor highlight = Grid().palette().color(QPalette::Active, QPalette::Highlight);
    const QColor outline = Grid().palette().color(QPalette::Active, QPalette::HighlightedText);
    ASSERT_NE(highlight, outline);

    // Instruction 0's true line runs down lane 1 (x0 + 3); its false line leaves lower, at 40.
    // Between them the true line has the outline on both sides; instruction 2's false line
    // comes up lane 3 (x0 + 6) to arrive at 29.
    for (const int y : {33, 36}) {
        EXPECT_EQ(after.pixel(kX0 + 3, y), kTrueColour) << y;
        EXPECT_EQ(after.pixelColor(kX0 + 2, y), outline) << y;
        EXPECT_EQ(after.pixelColor(kX0 + 4, y), outline) << y;
        EXPECT_EQ(after.pixel(kX0 + 6, y), kFalseColour) << y;
        EXPECT_EQ(after.pixelColor(kX0 + 7, y), outline) << y;
        // Away from the lines the cell is highlighted.
        EXPECT_NE(after.pixelColor(kX0 + 40, y), outline) << y;
        EXPECT_NE(after.pixel(kX0 + 40, y), before.pixel(kX0 + 40, y)) << y;
    }
    // Every pixel of a line on the row is still its line's.
    for (int y = row.top(); y <= row.bottom(); ++y) {
        for (int x = 580; x < 630; ++x) {
            if (const QRgb pixel = before.pixel(x, y); pixel == kTrueColour || pixel == kFalseColour) {
                EXPECT_EQ(after.pixel(x, y), pixel) << x << "," << y;
            }
        }
    }
    // Below the selected row nothing moved by a pixel.
    EXPECT_EQ(after.copy(0, 50, after.width(), after.height() - 50),
              before.copy(0, 50, before.width(), before.height() - 50));
}

TEST_F(BhavGridTest, NoLineDrawingLeavesTheSameGridWithoutLinesAlsoAfterARedraw)
{
    Show(testsupport::BhavTreeOf("Flow", FlowTree()));
    const QImage with = Picture();
    ASSERT_GT(LinePixels(with), 100);

    ASSERT_TRUE(platform::WriteProfileInt(platform::kSettingsSection, "No Line Drawing", 1));
    EXPECT_EQ(Send(UWM_BHAV_REDRAW_LINKS), 1);
    Settle();
    const QImage without = Picture();
    EXPECT_EQ(LinePixels(without), 0);
    EXPECT_TRUE(form->LinksInView().empty());
    EXPECT_EQ(with.copy(0, 0, 580, with.height()), without.copy(0, 0, 580, without.height()))
        << "everything left of the link column is the same";

    ASSERT_TRUE(platform::WriteProfileInt(platform::kSettingsSection, "No Line Drawing", 0));
    EXPECT_EQ(Send(UWM_BHAV_REDRAW_LINKS), 1);
    Settle();
    EXPECT_EQ(Picture(), with);
}

TEST_F(BhavGridTest, ANarrowOrPartlyHiddenLinkColumnCarriesNoLines)
{
    Show(testsupport::BhavTreeOf("Flow", FlowTree()));
    Grid().setColumnWidth(4, 48);
    Settle();
    EXPECT_TRUE(form->LinksInView().empty());
    EXPECT_EQ(LinePixels(Picture()), 0);
    Grid().setColumnWidth(4, 49);
    Settle();
    EXPECT_FALSE(form->LinksInView().empty());
    EXPECT_GT(LinePixels(Picture()), 0);

    form->resize(560 + Grid().verticalScrollBar()->sizeHint().width() + 2 * Grid().frameWidth() + 40, 560);
    Settle();
    ASSERT_LT(Grid().viewport()->width(), 629);
    EXPECT_TRUE(form->LinksInView().empty()) << "the column runs past the view's right edge";
}

// A tree of 100 whose true links jump 30 ahead and false links 20 back, scrolled to the middle:
// links whose other end is out of view are cut at the view's top and bottom, and lanes whose
// ends both lie out of view, one above and one below, cross it.
TEST_F(BhavGridTest, InAScrolledViewLinksAreCutAtItsEdgesAndCrossIt)
{
    std::vector<BhavNode> nodes;
    for (int i = 0; i < 100; ++i)
        nodes.push_back({0x0002, static_cast<std::uint16_t>(i + 30 < 100 ? i + 30 : 0xFFFD),
                         static_cast<std::uint16_t>(i >= 20 ? i - 20 : 0xFFFE)});
    Show(testsupport::BhavTreeOf("Jumps", nodes));
    form->SelectRecordRow(55);
    Settle();
    const int first = Grid().rowAt(0) - 1;
    ASSERT_GT(first, 30);
    const int top = Grid().rowViewportPosition(first + 1);
    const int yBot = Grid().viewport()->height() - 2;
    const std::vector<app::LinkSegment> links = form->LinksInView();
    auto has = [&](const app::LinkSegment& segment) {
        return std::find(links.begin(), links.end(), segment) != links.end();
    };
    const int lane = app::BhavLinkGeometry::LaneOf(first);
    const int xTrue = kX0 + app::BhavLinkGeometry::LaneOffset(true, lane);
    const int xFalse = kX0 + app::BhavLinkGeometry::LaneOffset(false, lane);
    EXPECT_TRUE(has({xTrue, top + 10, xTrue, yBot, true, false})) << "first row's jump ahead, cut at the bottom";
    EXPECT_TRUE(has({xFalse, top + 40, xFalse, 1, false, false})) << "first row's jump back, cut under the title";
    const int before = first - 1;
    const int xCross = kX0 + app::BhavLinkGeometry::LaneOffset(true, app::BhavLinkGeometry::LaneOf(before));
    EXPECT_TRUE(has({xCross, 1, xCross, yBot, true, false})) << "the row above the view jumps past it";
    EXPECT_TRUE(std::none_of(links.begin(), links.end(),
                             [](const app::LinkSegment& s) { return s.y1 < 0 && s.y2 < 0; }));
    EXPECT_TRUE(Picture().save(QString::fromStdString(Artifact("bhav-grid-scrolled.png"))));
}

// A byte format's exits FD to FF are instructions of a tree longer than that: every
// instruction below the view jumps above it, and the paint draws each lane's crossing line as
// often as the geometry gives it, in its order. The link column must show what a tree shows whose
// only instructions below the view that jump are the last ten, one per lane, the same lines
// drawn once each at the place of their last drawing. Each of ten scroll positions starts the
// lanes below the view at another lane, with a selected row (its outlines) in view.
TEST_F(BhavGridTest, ALongByteTreeCrossingTheViewOnEveryLaneShowsEachLaneAsItsLastDrawing)
{
    constexpr int kCount = 600;
    constexpr int kLastTen = kCount - 10;
    std::vector<BhavNode> byteTree(kCount, BhavNode{0x0002, 0xFFFD, 0xFFFC}); // stored as FE and FD
    const std::vector<std::uint8_t> stored = testsupport::BhavTreeIn("Exits", {.format = 0x8002}, byteTree);
    const auto linkColumn = [this] { return Picture().copy(580, 0, 50, Grid().viewport()->height()); };
    const auto scrollTo = [this](int value) {
        Grid().verticalScrollBar()->setValue(value);
        Settle();
        form->SelectRecordRow(Grid().rowAt(0) + 1);
        Settle();
    };
    for (int k = 0; k < 10; ++k) {
        Show(stored);
        scrollTo(300 + k);
        const int first = Grid().rowAt(0) - 1;
        const int last = Grid().rowAt(Grid().viewport()->height() - 1) - 1;
        ASSERT_GT(first, 0xFF);
        ASSERT_LT(last + 20, kLastTen);
        ASSERT_GT(form->LinksInView().size(), static_cast<std::size_t>(kCount)) << "each instruction below crosses";
        const QImage shown = linkColumn();

        std::vector<BhavNode> lanes(kCount, BhavNode{0x0002, 0xFE, 0xFD});
        for (int i = last + 1; i < kLastTen; ++i)
            lanes[static_cast<std::size_t>(i)] = BhavNode{0x0002, 0xFFFD, 0xFFFC};
        Show(testsupport::BhavTreeOf("Lanes", lanes));
        scrollTo(300 + k);
        ASSERT_EQ(Grid().rowAt(0) - 1, first);
        EXPECT_EQ(shown, linkColumn()) << "first instruction in view " << first;
    }
}

// Records the region of each paint of a widget.
class PaintRegions : public QObject {
public:
    explicit PaintRegions(QWidget& widget) { widget.installEventFilter(this); }
    std::vector<QRegion> regions;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            regions.push_back(static_cast<QPaintEvent*>(event)->region());
        return false;
    }
};

TEST_F(BhavGridTest, AScrollPaintsTheWholeViewAnewSoThatNoCutLineIsLeftBehind)
{
    std::vector<BhavNode> nodes;
    for (int i = 0; i < 60; ++i)
        nodes.push_back({0x0002, static_cast<std::uint16_t>((i + 25) % 60), 0xFFFE});
    Show(testsupport::BhavTreeOf("Jumps", nodes));
    Grid().viewport()->repaint();
    PaintRegions paints(*Grid().viewport());
    Grid().verticalScrollBar()->setValue(3);
    Settle();
    ASSERT_FALSE(paints.regions.empty());
    EXPECT_EQ(paints.regions.back(), QRegion(Grid().viewport()->rect()));
}

// ---- The grid in the main window, on trees of every format ----

class BhavGridInWindowTest : public testsupport::MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        bhavtext::InstallBhavDescriber();
        form = window->findChild<app::PluginBHAVForm*>();
        ASSERT_NE(form, nullptr);
        app::PostInitialLayoutState();
        Settle();
    }
    void TearDown() override
    {
        SetBhavDescriber({});
        MainWindowTest::TearDown();
    }
    // A package of a tree of each format, one instance each.
    std::string RawTreesPackage()
    {
        testsupport::PackageBuilder builder;
        std::uint32_t instance = 0x1000;
        for (const std::vector<std::uint8_t>& built : testsupport::SampleTreesOfEachFormat())
            builder.Add(kBHAV, 0xFFFFFFFF, instance++, built);
        const std::string path = Path("raw-trees.package");
        EXPECT_TRUE(builder.WriteTo(path));
        return path;
    }
    // Every BHAV of the package, shown in turn: the grid against the item's own bytes. Gives
    // the formats seen.
    std::vector<unsigned> CheckEveryTree()
    {
        std::vector<unsigned> formats;
        QTreeWidgetItem* node = FindTypeNode(kBHAV);
        EXPECT_NE(node, nullptr);
        if (!node)
            return formats;
        Choose(node);
        const int rows = list->Model().rowCount();
        EXPECT_GT(rows, 0);
        for (int row = 0; row < rows; ++row) {
            SelectRow(row);
            Settle();
            const PackItemTemp& item = window->CurrentItem();
            EXPECT_TRUE(item.HasData());
            const auto data = item.GetData();
            formats.push_back(data[64] | data[65] << 8);
            const StoredTargets targets = ReadTargets(data);
            const int count = static_cast<int>(targets.trueTexts.size());
            EXPECT_EQ(form->Cells().RowCount(), count + 1) << item.GetName();
            PackItem copy = item;
            PackNodeBHAV fresh;
            fresh.LoadNode(&copy);
            for (int i = 0; i < count; ++i) {
                EXPECT_EQ(form->Cells().GetItemText(i + 1, 0), CUtil::FormatText("%X", i));
                EXPECT_EQ(form->Cells().GetItemText(i + 1, 1), fresh.DescribeInstruction(i))
                    << item.GetName() << " " << i;
                EXPECT_FALSE(form->Cells().GetItemText(i + 1, 1).empty());
                EXPECT_EQ(form->Cells().GetItemText(i + 1, 2), targets.trueTexts[i]) << item.GetName() << " " << i;
                EXPECT_EQ(form->Cells().GetItemText(i + 1, 3), targets.falseTexts[i]) << item.GetName() << " " << i;
            }
        }
        return formats;
    }

    app::PluginBHAVForm* form = nullptr;
};

// Over the packages built here, and the real ones of the corpus when it is at hand.
TEST_F(BhavGridInWindowTest, TheGridIsThePaneOf718AndShowsEveryTreeAsStored)
{
    EXPECT_EQ(dynamic_cast<QWidget*>(form), form);
    EXPECT_TRUE(CUtil::GetWnd(IDW_PLUGIN_BHAV_FORM));
    std::vector<unsigned> formats;
    Load(RawTreesPackage());
    for (const unsigned format : CheckEveryTree())
        formats.push_back(format);
    LoadBuilt("objects.package", testsupport::ObjectTreesPackage());
    for (const unsigned format : CheckEveryTree())
        formats.push_back(format);
    LoadBuilt("sleeps.package", testsupport::SleepTreesPackage());
    for (const unsigned format : CheckEveryTree())
        formats.push_back(format);
    for (const char* name : {"mixed-objects.package", "bhav-8009.package"}) {
        if (LoadCorpusCopy(name).empty())
            continue;
        for (const unsigned format : CheckEveryTree())
            formats.push_back(format);
    }
    std::sort(formats.begin(), formats.end());
    formats.erase(std::unique(formats.begin(), formats.end()), formats.end());
    EXPECT_EQ(formats, (std::vector<unsigned>{0x8002, 0x8003, 0x8006, 0x8007, 0x8009}));
    auto* plugins = window->GetChildFrame(app::MainWindow::FRAME_EDITOR)->FindTabWindow(IDW_PLUGIN_TABS);
    ASSERT_NE(plugins, nullptr);
    EXPECT_EQ(plugins->CurrentPage(), 6) << "showing a tree brings the BHAV page to the front";
}

TEST_F(BhavGridInWindowTest, AByteTargetTreeShowsItsExitsAsBytesAndAPictureIsSaved)
{
    Load(RawTreesPackage());
    QTreeWidgetItem* node = FindTypeNode(kBHAV);
    ASSERT_NE(node, nullptr);
    Choose(node);
    SelectRow(1); // format 0x8003, 9 instructions
    Settle();
    ASSERT_EQ(form->Cells().RowCount(), 10);
    std::vector<std::string> targets;
    for (int row = 1; row < 10; ++row)
        for (const int column : {2, 3})
            targets.push_back(form->Cells().GetItemText(row, column));
    EXPECT_TRUE(std::all_of(targets.begin(), targets.end(), [](const std::string& t) { return t.size() <= 2; }));
    const auto exit = [](const std::string& t) { return t == "FD" || t == "FE" || t == "FF"; };
    EXPECT_NE(std::find_if(targets.begin(), targets.end(), exit), targets.end()) << "an exit as its stored byte";

    // Wide enough for the grid's link column beside the instruction editor.
    window->resize(1600, 800);
    window->show();
    Settle();
    EXPECT_FALSE(form->LinksInView().empty());
    EXPECT_TRUE(window->grab().save(QString::fromStdString(Artifact("bhav-grid-8003.png"))));
    window->hide();
}

} // namespace
