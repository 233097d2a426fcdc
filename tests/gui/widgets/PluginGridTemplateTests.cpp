// The grid editors' base: the grid with its fixed title row and column, and its paint notices
// around the grid's own painting.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QStyledItemDelegate>

#include <string>
#include <vector>

#include "app/widgets/PluginGridTemplate.h"
#include "core/PackItemTemp.h"
#include "tests/gui/TestApplication.h"

namespace {

// ---- The paint notices ----

// A grid editor that records its paint notices; its delegate records the cells painted.
class RecordingGrid : public app::PluginGridTemplate {
public:
    explicit RecordingGrid(PackItemTemp& current) : PluginGridTemplate(current, 9999, 0x12345678, 0, nullptr) {}
    std::vector<std::string>* log = nullptr;
    using PluginGridTemplate::SetCellText;

protected:
    void InsertColumns() override
    {
        Cells().SetRowCount(1);
        Cells().SetColumnCount(3);
    }
    void OnGridPaint(int code) override
    {
        if (log)
            log->push_back(code == app::kGridPrePaint ? "pre" : "post");
    }
};

class LoggingDelegate : public QStyledItemDelegate {
public:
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
    grid.Grid()->setItemDelegate(&delegate);
    grid.resize(400, 300);
    grid.show();
    QCoreApplication::processEvents();
    log.clear();
    grid.log = &log;
    grid.Grid()->viewport()->repaint();
    grid.log = nullptr;
    ASSERT_GE(log.size(), 3u);
    EXPECT_EQ(log.front(), "pre");
    EXPECT_EQ(log.back(), "post");
    for (std::size_t i = 1; i + 1 < log.size(); ++i)
        EXPECT_EQ(log[i], "cell") << i;
    EXPECT_EQ(grid.Cells().RowCount(), 3) << "a cell past the rows grows the grid";
    EXPECT_EQ(grid.Cells().FixedRowCount(), 1);
    EXPECT_EQ(grid.Cells().FixedColumnCount(), 1);
    EXPECT_EQ(grid.Cells().RowHeight(0), 30);
    grid.Grid()->setItemDelegate(nullptr);
}

} // namespace
