// Showing a tree of many instructions takes a while on the GUI thread: the flow tree lays it out
// under a wait cursor, so that the still window does not look hung; a small tree shows none. The
// grid describes only the rows it is asked for. The describer notes the cursor it was called
// under.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>

#include <cstdint>
#include <memory>
#include <vector>

#include "app/bhav/ItemTreeView.h"
#include "app/bhav/PluginBHAVForm.h"
#include "app/widgets/BusyCursor.h"
#include "core/writing/PackItemTemp.h"
#include "platform/WindowMessages.h"
#include "resources/BhavDescription.h"
#include "resources/PackNodeBHAV.h"
#include "tests/gui/MainWindowFixture.h"
#include "tests/support/BhavBytes.h"

namespace {

using namespace platform;
constexpr std::uint32_t kBHAV = 0x42484156;

bool WaitCursorShown()
{
    const QCursor* cursor = QGuiApplication::overrideCursor();
    return cursor && cursor->shape() == Qt::WaitCursor;
}

class BusyCursorTest : public testsupport::GuiProfileTest {
protected:
    void SetUp() override
    {
        GuiProfileTest::SetUp();
        SetBhavDescriber([this](const BhavInstructionContext&) {
            (WaitCursorShown() ? underWait : plain) += 1;
            return std::string("op");
        });
    }
    void TearDown() override
    {
        SetBhavDescriber({});
        GuiProfileTest::TearDown();
    }
    void Bind(int count)
    {
        current.SetFileName(Path("tree.package"));
        current.SetType(kBHAV).SetGroup(0xFFFFFFFF).SetInstance(0x1000);
        std::vector<testsupport::BhavNode> nodes(static_cast<std::size_t>(count), testsupport::BhavNode{0x0002});
        for (int i = 0; i + 1 < count; ++i)
            nodes[static_cast<std::size_t>(i)].trueTarget = static_cast<std::uint16_t>(i + 1);
        const auto bytes = testsupport::BhavTreeOf("tree", nodes);
        current.SetData(bytes, static_cast<std::uint32_t>(bytes.size()));
        underWait = plain = 0;
    }
    template <typename Pane>
    void Show(Pane& pane)
    {
        const auto shown = PackShowItem({kBHAV, 0});
        Message message(UWM_SHOW_ITEM, shown.wParam, shown.lParam);
        pane.HandleMessage(message);
    }

    PackItemTemp current;
    PackNodeBHAV decoder;
    int underWait = 0;
    int plain = 0;
};

TEST_F(BusyCursorTest, ALargeTreeIsLaidOutUnderAWaitCursorAndASmallOneIsNot)
{
    app::PluginBHAVForm grid(current, decoder);
    app::ItemTreeView flow(decoder);
    for (const int count : {10, app::kBusyTreeSize}) {
        SCOPED_TRACE(count);
        const bool busy = count >= app::kBusyTreeSize;
        Bind(count);
        Show(grid);
        EXPECT_EQ(grid.Cells().RowCount(), count + 1);
        // The grid describes a row when it is first read (the rows the view shows), so that its
        // layout costs no description at all.
        EXPECT_EQ(underWait + plain, 0);
        for (int read = 0; read < 2; ++read)
            EXPECT_EQ(grid.Cells().GetItemText(count, 1), "op");
        EXPECT_EQ(underWait + plain, 1) << "the last row alone, once";
        EXPECT_FALSE(WaitCursorShown()) << "the cursor is given back";

        underWait = plain = 0;
        Show(flow);
        EXPECT_EQ(flow.Tree()->topLevelItemCount(), 1);
        EXPECT_GT(underWait + plain, 0);
        EXPECT_EQ(plain == 0, busy);
        EXPECT_EQ(underWait == 0, !busy);
        EXPECT_FALSE(WaitCursorShown());
    }
}

} // namespace
