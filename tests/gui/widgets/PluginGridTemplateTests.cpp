// The grid editors' base: the grid with its fixed title row and column, its paint notices
// around the grid's own painting, the title row kept in view as the header, what a shown item
// leaves behind, and the cell texts broken and cut as their draw formats ask.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFontMetrics>
#include <QHeaderView>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTest>

#include <string>
#include <vector>

#include "app/widgets/GridCellDelegate.h"
#include "app/widgets/PluginGridTemplate.h"
#include "core/writing/PackItemTemp.h"
#include "platform/WindowMessages.h"
#include "tests/gui/TestApplication.h"

namespace {

// ---- The paint notices ----

// A grid editor that records its paint notices; its delegate records the cells painted.
class RecordingGrid : public app::PluginGridTemplate {
public:
    // The type 0x12345678 is the one this editor answers to: the show-item test sends it for items
    // that should be shown, and another type for one that should be ignored.
    explicit RecordingGrid(PackItemTemp& current) : PluginGridTemplate(current, 9999, 0x12345678, 0, nullptr) {}
    // Null while notices are not recorded. The test owns the vector and sets this back to null
    // when the painting it wants is done.
    std::vector<std::string>* log = nullptr;
    using PluginGridTemplate::SetCellText;

protected:
    // Starts with the title row alone, so any further row a test finds was added by setting a
    // cell.
    void InsertColumns() override
    {
        Cells().SetRowCount(1);
        Cells().SetColumnCount(3);
    }
    // Any code other than kGridPrePaint is logged as "post".
    void OnGridPaint(int code) override
    {
        if (log)
            log->push_back(code == app::kGridPrePaint ? "pre" : "post");
    }
    // Notes the selection as it stands at the moment of the notice; a selection of no cell is
    // noted as -1, -1.
    void OnSelectionChanged() override { chosen.emplace_back(GetSelectedRow(), GetSelectedColumn()); }

public:
    std::vector<std::pair<int, int>> chosen;
};

class LoggingDelegate : public QStyledItemDelegate {
public:
    // Keeps a reference, so the vector must outlive the delegate. It is the same vector the grid
    // logs to, which is what puts notices and cells in one order.
    explicit LoggingDelegate(std::vector<std::string>& log) : m_log(log) {}
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        m_log.push_back("cell");
        QStyledItemDelegate::paint(painter, option, index);
    }

private:
    std::vector<std::string>& m_log;
};

TEST(GridPaint, TheNoticesComeBeforeAndAfterTheGridPaintsItsCells)
{
    testsupport::EnsureApplication();
    PackItemTemp current;
    RecordingGrid grid(current);
    grid.ResetGrid();
    grid.SetCellText(2, 1, "a cell", false, 0);
    std::vector<std::string> log;
    LoggingDelegate delegate(log);
    // The view does not take ownership of a delegate, so this local one has to be taken off again
    // at the end of the test, before it is destroyed.
    grid.Grid()->setItemDelegate(&delegate);
    grid.resize(400, 300);
    grid.show();
    QCoreApplication::processEvents();
    // Showing the grid already painted cells through the delegate. Those entries go, so that the
    // log holds the one repaint below.
    log.clear();
    grid.log = &log;
    // repaint() paints before it returns, unlike update(), so the log can be detached on the next
    // line.
    grid.Grid()->viewport()->repaint();
    grid.log = nullptr;
    // The least that can pass is "pre", one "cell" and "post".
    ASSERT_GE(log.size(), 3u);
    EXPECT_EQ(log.front(), "pre");
    EXPECT_EQ(log.back(), "post");
    for (std::size_t i = 1; i + 1 < log.size(); ++i)
        EXPECT_EQ(log[i], "cell") << i;
    // The grid began with one row, and setting a cell in row 2 makes it rows 0 to 2.
    EXPECT_EQ(grid.Cells().RowCount(), 3) << "a cell past the rows grows the grid";
    EXPECT_EQ(grid.Cells().FixedRowCount(), 1);
    EXPECT_EQ(grid.Cells().FixedColumnCount(), 1);
    EXPECT_EQ(grid.Cells().RowHeight(0), 30);
    grid.Grid()->setItemDelegate(nullptr);
}

// ---- The title row as the header ----

TEST(GridTitleHeader, TheTitleRowStaysInViewAndAClickOnItChoosesNoCellEvenAfterTheSameCell)
{
    testsupport::EnsureApplication();
    PackItemTemp current;
    RecordingGrid grid(current);
    grid.ResetGrid();
    // Two hundred rows are far more than a window 300 pixels high can show, so there is something
    // to scroll.
    for (int row = 1; row <= 200; ++row)
        grid.SetCellText(row, 1, "row " + std::to_string(row), true, 0);
    grid.Cells().SetItem(0, 1, "Title", app::kFormatNumberCell);
    grid.Grid()->SetTitleRowAsHeader(true);
    app::GridView& view = *grid.Grid();
    grid.resize(400, 300);
    grid.show();
    QCoreApplication::processEvents();

    QHeaderView& header = *view.horizontalHeader();
    EXPECT_TRUE(header.isVisible());
    EXPECT_EQ(header.height(), 30) << "the title row's height";
    EXPECT_EQ(view.model()->headerData(1, Qt::Horizontal).toString(), "Title");
    EXPECT_TRUE(view.isRowHidden(0)) << "row 0 is shown by the header, not among the rows";
    // Asks which row lies at the top edge of the viewport. With row 0 hidden, that is row 1.
    EXPECT_EQ(view.rowAt(0), 1);
    view.verticalScrollBar()->setValue(view.verticalScrollBar()->maximum());
    QCoreApplication::processEvents();
    EXPECT_TRUE(header.isVisible()) << "scrolled to the end, the title is still there";
    EXPECT_GT(view.rowAt(0), 100);
    // Back to the top, so that row 3 is in view and its rectangle below gives a point that can be
    // clicked.
    view.verticalScrollBar()->setValue(0);
    QCoreApplication::processEvents();

    const QRect cell = view.visualRect(view.Model().index(3, 1));
    // Drops whatever was noted during the set-up, leaving the three clicks.
    grid.chosen.clear();
    QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    // Five pixels into column 2 and ten down, which lies within the header's height of 30.
    QTest::mouseClick(header.viewport(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(header.sectionViewportPosition(2) + 5, 10));
    QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    // The same cell is clicked before and after the title. The third entry appears only if the
    // title click really cleared the selection, since choosing a cell that is still chosen would
    // be no change.
    const std::vector<std::pair<int, int>> expected = {{3, 1}, {-1, -1}, {3, 1}};
    EXPECT_EQ(grid.chosen, expected);
}

TEST(GridTitleHeader, WithoutTheSwitchTheTitleIsRowZeroAsBefore)
{
    testsupport::EnsureApplication();
    PackItemTemp current;
    RecordingGrid grid(current);
    grid.ResetGrid();
    grid.SetCellText(1, 1, "a cell", false, 0);
    // The grid is never shown here, so isVisible() would be false in any case. isVisibleTo() tells
    // whether the header would appear if the grid did.
    EXPECT_FALSE(grid.Grid()->horizontalHeader()->isVisibleTo(&grid));
    EXPECT_FALSE(grid.Grid()->isRowHidden(0));
}

// ---- What a shown item leaves ----

TEST(GridShowItem, TheRowAndThePathOfTheShownItemAreKeptAndOtherItemsChangeNothing)
{
    testsupport::EnsureApplication();
    PackItemTemp current;
    RecordingGrid grid(current);
    EXPECT_EQ(grid.ShownRow(), -1);
    EXPECT_EQ(grid.ShownPath(), "");
    // Sends the message as the registry's windows get it, with type and row packed into its two
    // parameters, and gives back the handler's result, which is 1 for an item that was shown.
    auto show = [&](std::uint32_t type, int row) {
        const auto params = platform::PackShowItem({type, row});
        platform::Message message(platform::UWM_SHOW_ITEM, params.wParam, params.lParam);
        return grid.HandleMessage(message);
    };
    show(0x12345678, 4);
    EXPECT_EQ(grid.ShownRow(), -1) << "an item without data is not shown";

    current.SetFileName("/packages/first.package");
    // The type matched before as well; it is the data that now lets the item be shown.
    current.SetData({1, 2, 3}, 3);
    EXPECT_EQ(show(0x12345678, 7), 1);
    EXPECT_EQ(grid.ShownRow(), 7);
    EXPECT_EQ(grid.ShownPath(), "/packages/first.package");

    current.SetFileName("/packages/second.package");
    // The current item already names the second package, so the path that is still reported must
    // have been kept when the first one was shown.
    show(0x11111111, 9);
    EXPECT_EQ(grid.ShownRow(), 7) << "another type";
    EXPECT_EQ(grid.ShownPath(), "/packages/first.package");
}

// ---- Cell texts by draw format ----

TEST(GridCellText, LinesFollowTheDrawFormat)
{
    testsupport::EnsureApplication();
    const QFont font;
    const QFontMetrics metrics(font);
    const int line = metrics.lineSpacing();
    const QString words = QStringLiteral("Expression: Local 0x0 := Literal 0x1 and then a good many more words "
                                         "than one narrow cell can hold on two lines");
    // As wide as the opening words of the text, so the whole cannot fit on one line.
    const int width = metrics.horizontalAdvance(QStringLiteral("Expression: Local 0x0 := "));

    EXPECT_EQ(app::CellTextLines("1F", app::kFormatNumberCell, font, 50, 30), QStringList{"1F"});
    // An empty text gives no lines at all, not one empty line.
    EXPECT_EQ(app::CellTextLines("", app::kFormatTextCell, font, 50, 30), QStringList{});
    EXPECT_EQ(app::CellTextLines("FFFD", app::kFormatTextCell, font, 200, 2 * line), QStringList{"FFFD"});

    EXPECT_EQ(app::CellTextLines(words, app::kFormatNumberCell, font, width, 10 * line), QStringList{words})
        << "one line whatever the height, clipped where the cell ends";
    // The same single line as above, but with the ellipsis flag it is shortened to the width and
    // ends in U+2026.
    const QStringList single = app::CellTextLines(words, app::kFormatSingleLine | app::kFormatEndEllipsis, font,
                                                  width, 10 * line);
    ASSERT_EQ(single.size(), 1);
    EXPECT_TRUE(single[0].endsWith(QChar(0x2026))) << single[0].toStdString();

    // Room for two and a half lines gives two, as the half line is not used.
    const QStringList two = app::CellTextLines(words, app::kFormatTextCell, font, width, 2 * line + line / 2);
    ASSERT_EQ(two.size(), 2);
    EXPECT_TRUE(words.startsWith(two[0])) << two[0].toStdString();
    // The first line ends at a word break and is not cut; the mark belongs to the last line that
    // fits.
    EXPECT_FALSE(two[0].endsWith(QChar(0x2026)));
    EXPECT_TRUE(two[1].endsWith(QChar(0x2026))) << "the text left over is marked: " << two[1].toStdString();
    // The limit holds for the marked line too, so the ellipsis has to fit inside the width.
    for (const QString& text : two)
        EXPECT_LE(metrics.horizontalAdvance(text), width) << text.toStdString();

    const QStringList all = app::CellTextLines(words, app::kFormatTextCell, font, width, 100 * line);
    EXPECT_GT(all.size(), 2);
    // Joining with single spaces gives the text back, so the space at each break is dropped from
    // the lines.
    EXPECT_EQ(all.join(' '), words) << "every word, in order, none cut";
    // A cell lower than one line still gets a line, so it does not look empty.
    EXPECT_EQ(app::CellTextLines(words, app::kFormatTextCell, font, width, line / 2).size(), 1) << "at least one";
}

} // namespace
