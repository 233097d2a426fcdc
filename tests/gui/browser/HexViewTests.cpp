// The hex view: its geometry and texts without a widget, then the widget with its selection
// notices, the feed of the current item's bytes, and the "Hexa" pane of the main window.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QMouseEvent>
#include <QItemSelectionModel>
#include <QKeyEvent>

#include <algorithm>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/ChildFrame.h"
#include "app/layout/FrameWidgets.h"
#include "app/browser/HexDumpView.h"
#include "app/browser/HexLayout.h"
#include "app/browser/ItemHexaView.h"
#include "app/browser/ItemListPane.h"
#include "app/MainWindow.h"
#include "app/browser/PackHexa.h"
#include "app/layout/PaneView.h"
#include "app/RecentFiles.h"
#include "core/writing/PackFile.h"
#include "core/package/PackItem.h"
#include "platform/Message.h"
#include "platform/WindowIds.h"
#include "platform/WindowMessages.h"
#include "platform/WindowRegistry.h"
#include "tests/gui/TestApplication.h"
#include "tests/support/PackageBuilder.h"
#include "tests/support/RecordingTarget.h"
#include "tests/support/ScriptedInteraction.h"
#include "tests/support/TestBytes.h"

namespace {

using app::HexLayout;
using app::HexMetrics;
using testsupport::Count;

// 8 pixels a character, 10 a line, a margin of 4: row r starts at y = 4 + 10 r; the hex cell of
// column c at x = 4 + 8 (10 + 3 c + (c >= 8)); the characters at x = 4 + 8 (60 + c).
constexpr HexMetrics kMetrics{8, 10, 4};

// Column 7 starts at x = 252 and column 8 at 284, 32 pixels on instead of 24, because of the extra
// blank between the two halves of a row.
int HexCellX(int column)
{
    return 4 + 8 * (10 + 3 * column + (column >= 8 ? 1 : 0));
}

// The characters have no gap in the middle: column 15 starts at 604 and ends at 611, so CharX(16)
// is the first x past them.
int CharX(int column)
{
    return 4 + 8 * (60 + column);
}

TEST(HexLayoutTest, TheByteAtAPointAtRowAndColumnEnds)
{
    // Row 0 covers y = 4 to 13 with bytes 0 to 15, and row 1 covers y = 14 to 23 with bytes 16 to
    // 19.
    const HexLayout layout(kMetrics, 20); // one full row, then 4 bytes
    ASSERT_EQ(layout.RowCount(), 2);
    // The points sit on both sides of an edge. A hex cell is 24 pixels wide, its trailing blank
    // included, so HexCellX(0) + 23 still belongs to byte 0, while HexCellX(7) + 24 = 276 falls in
    // the gap that runs to 283 and gives no byte. With firstRow 1 the top line is row 1, so column
    // 2 there is byte 16 + 2 = 18.
    struct Case {
        const char* name;
        int x;
        int y;
        int firstRow;
        std::optional<std::size_t> byte;
    } cases[] = {
        {"first digit of the first byte", HexCellX(0), 4, 0, 0},
        {"the blank after a byte's digits", HexCellX(0) + 23, 13, 0, 0},
        {"the eighth byte's extra blank", HexCellX(7) + 24, 4, 0, std::nullopt},
        {"the ninth byte", HexCellX(8), 4, 0, 8},
        {"last byte of a full row", HexCellX(15) + 10, 9, 0, 15},
        {"past the last hex cell", HexCellX(15) + 24, 4, 0, std::nullopt},
        {"the offset column", 10, 4, 0, std::nullopt},
        {"first character", CharX(0), 4, 0, 0},
        {"last character of a full row", CharX(15) + 7, 4, 0, 15},
        {"past the last character", CharX(16), 4, 0, std::nullopt},
        {"last byte of the short row", HexCellX(3), 14, 0, 19},
        {"past the end of the short row", HexCellX(4), 14, 0, std::nullopt},
        {"its characters end there too", CharX(4), 14, 0, std::nullopt},
        {"below the last row", HexCellX(0), 24, 0, std::nullopt},
        {"in the top margin", HexCellX(0), 3, 0, std::nullopt},
        {"scrolled down a row", HexCellX(2), 4, 1, 18},
    };
    // EXPECT lets the remaining cases run after a failure, and the name tells which point was
    // wrong.
    for (const Case& c : cases)
        EXPECT_EQ(layout.ByteAt(c.x, c.y, c.firstRow), c.byte) << c.name;
}

TEST(HexLayoutTest, AnEmptyBlockHasNoBytesAnywhereAndRowsFitTheHeight)
{
    // With no bytes even the nearest-byte search has nothing to return, and the last first row
    // stays at 0 instead of going negative.
    const HexLayout empty(kMetrics, 0);
    EXPECT_EQ(empty.RowCount(), 0);
    EXPECT_FALSE(empty.ByteAt(HexCellX(0), 4, 0));
    EXPECT_FALSE(empty.NearestByte(HexCellX(0), 4, 0));
    EXPECT_EQ(empty.LastFirstRow(100), 0);

    const HexLayout layout(kMetrics, 1000); // 63 rows
    // The margin comes off first: (108 - 4) / 10 = 10 rows. A height of 5 leaves no room for a
    // full line, yet one row is still counted.
    EXPECT_EQ(layout.RowsShown(108), 10);
    EXPECT_EQ(layout.RowsShown(5), 1);
    // 63 rows less the 10 shown: scrolled to row 53, the last row is at the bottom of the view.
    EXPECT_EQ(layout.LastFirstRow(108), 53);
    // A drag outside the bytes takes the nearest one.
    EXPECT_EQ(layout.NearestByte(HexCellX(15) + 26, 4, 0), 15u) << "right of the hex cells";
    EXPECT_EQ(layout.NearestByte(CharX(15) + 100, 4, 0), 15u) << "right of the characters";
    EXPECT_EQ(layout.NearestByte(0, -50, 0), 0u) << "above";
    // Row 62 holds bytes 992 to 999, so column 15 has no byte there and the answer is pulled back
    // to the last one.
    EXPECT_EQ(layout.NearestByte(HexCellX(15), 5000, 0), 999u) << "below, on the short last row";
}

TEST(HexLayoutTest, TheSelectionTextAndTheTooltip)
{
    // Both ends are included, so the length is 0x1F - 0x10 + 1 = 16, written in hex and then in
    // decimal in brackets.
    EXPECT_EQ(app::HexSelectionText(0x10, 0x1F), "10 ~ 1F (16 ~ 31) = 10 (16)");
    EXPECT_EQ(app::HexSelectionText(5, 5), "5 ~ 5 (5 ~ 5) = 1 (1)");
    EXPECT_EQ(app::FormatDumpTip(app::PackHexa::kToolTipPattern, 0x1A, 'A'),
              "Address: 0000001A (26)\n------ Data -------\nHex:\t41\nDec:\t65\nBin:\t01000001\nOct:\t101\nAscii:\tA");
    // A byte with no printable character shows as a dot, %% gives one percent sign, and an unknown
    // letter is left in the text with its percent sign.
    EXPECT_EQ(app::FormatDumpTip("%A %H %% %q", 0, 0x07), ". 07 % %q");

    app::HexSelection selection;
    EXPECT_TRUE(selection.IsEmpty());
    // The start is an anchor that may end up above the other end: 9 extended to 3 reads as 3 to 9,
    // both included.
    selection.Start(9);
    selection.ExtendTo(3);
    EXPECT_EQ(selection.First(), 3u);
    EXPECT_EQ(selection.Last(), 9u);
    EXPECT_TRUE(selection.Contains(9));
    EXPECT_FALSE(selection.Contains(10));
}

// A host that records the notices it is sent.
class NoticeHost : public QWidget, public app::PaneView {
public:
    std::vector<app::DumpSelectionNotice> notices;
    platform::LRESULT HandleMessage(platform::Message& message) override
    {
        // WParam carries a pointer to the sender's notice. The notice is copied here, so the
        // recorded list does not depend on how long the sender keeps it.
        if (message.Id() == platform::UWM_DUMP_SELECTION)
            notices.push_back(*reinterpret_cast<const app::DumpSelectionNotice*>(message.WParam()));
        return 0;
    }
};

// sendEvent delivers before it returns, so the notices of a click can be read straight after the
// call. The mouse events go to the viewport, in whose coordinates the point is given.
void Click(app::HexDumpView& view, QPoint at, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    const QPointF point(at);
    QMouseEvent press(QEvent::MouseButtonPress, point, view.viewport()->mapToGlobal(point), Qt::LeftButton,
                      Qt::LeftButton, modifiers);
    QCoreApplication::sendEvent(view.viewport(), &press);
    QMouseEvent release(QEvent::MouseButtonRelease, point, view.viewport()->mapToGlobal(point), Qt::LeftButton,
                        Qt::NoButton, modifiers);
    QCoreApplication::sendEvent(view.viewport(), &release);
}

// Keys go to the view itself, not its viewport, and being sent directly they need no keyboard
// focus or visible window.
void Key(app::HexDumpView& view, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QKeyEvent press(QEvent::KeyPress, key, modifiers);
    QCoreApplication::sendEvent(&view, &press);
}

class HexViewTest : public testsupport::GuiProfileTest {
protected:
    void SetUp() override
    {
        GuiProfileTest::SetUp();
        // A new target for each test, so messages posted in one test cannot be taken for those of
        // another.
        frame = std::make_shared<testsupport::RecordingTarget>();
        CUtil::RegisterWnd(platform::IDW_MAIN_FRAME, frame);
    }
    void TearDown() override
    {
        // The registration is cleared before the base class tears down, so that later lookups do
        // not find this test's target.
        CUtil::RegisterWnd(platform::IDW_MAIN_FRAME, nullptr);
        GuiProfileTest::TearDown();
    }
    // The point lies one character into the hex cell, between its two digits, and half a line
    // down. Offset 20, for example, is row 1, column 4. The metrics and the scroll position are
    // the view's own, so the offset has to be in a row that is scrolled into sight.
    static QPoint CenterOf(const app::HexDumpView& view, std::size_t offset)
    {
        const HexLayout layout = view.Layout();
        const int row = static_cast<int>(offset / HexLayout::kBytesPerRow);
        const int column = static_cast<int>(offset % HexLayout::kBytesPerRow);
        return {layout.HexX(column) + layout.Metrics().charWidth,
                layout.RowY(row, view.FirstRow()) + layout.Metrics().lineHeight / 2};
    }

    std::shared_ptr<testsupport::RecordingTarget> frame;
};

TEST_F(HexViewTest, AClickAndAShiftClickSelectAndTellTheHost)
{
    NoticeHost host;
    host.resize(700, 300);
    // The view is a child of the host and both are on the stack. Declared second, it is destroyed
    // first and leaves its parent; the other way round the host would delete it as a child.
    app::HexDumpView view(&host);
    view.resize(700, 300);
    view.SetNotifyWindow(&host);
    std::vector<std::uint8_t> bytes = Count(100);
    view.SetData(bytes.data(), bytes.size());
    // The source changes after SetData; the view must still show the 4 that Count put at index 3.
    bytes[3] = 0xEE;
    EXPECT_EQ(view.Data()[3], 4) << "the view shows its own copy";

    Click(view, CenterOf(view, 3));
    Click(view, CenterOf(view, 20), Qt::ShiftModifier);
    // Two clicks give exactly two notices, so a press and its release together tell the host once.
    ASSERT_EQ(host.notices.size(), 2u);
    EXPECT_EQ(host.notices[1].header, static_cast<std::uint32_t>(app::HexDumpView::kControlId));
    // The Shift click keeps the anchor at 3 from the first click and moves the other end to 20.
    EXPECT_EQ(host.notices[1].first, 3u);
    EXPECT_EQ(host.notices[1].last, 20u);

    Key(view, Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(host.notices.back().last, 21u);
    // End goes to the last byte of the data, 99, not to the end of the current row.
    Key(view, Qt::Key_End);
    EXPECT_EQ(host.notices.back().first, 99u) << "a plain key starts a new selection";
    EXPECT_EQ(host.notices.back().last, 99u);
    // Offsets run from 0 to 99, so an end of 100 is refused, not cut down to fit.
    EXPECT_FALSE(view.Select(5, 100)) << "past the bytes";
}

TEST_F(HexViewTest, TheFeedShowsACopyOfTheItemsBytesOrTheEmptyBuffer)
{
    app::PackHexa hexa;
    PackItem item;
    hexa.SetItem(&item);
    hexa.ShowItem();
    EXPECT_EQ(hexa.View(), nullptr) << "no pane, no view";
    {
        // Building the pane creates the view, hands it to the feed and registers the control. The
        // inner block ends the pane's life before the feed's, which the checks after it rely on.
        app::ItemHexaView pane(hexa);
        app::HexDumpView* view = hexa.View();
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->parentWidget(), &pane);
        EXPECT_TRUE(CUtil::GetWnd(platform::IDW_HEXA_CONTROL));
        // The empty buffer is one zero byte, not an empty vector.
        EXPECT_EQ(view->Data(), (std::vector<std::uint8_t>{0})) << "the empty buffer";
        EXPECT_EQ(view->Colour(7), QColor(0xEE, 0xEE, 0xFF));
        EXPECT_EQ(view->Colour(2), QColor(Qt::black));

        hexa.ShowItem();
        EXPECT_EQ(view->Data(), (std::vector<std::uint8_t>{0})) << "an item without bytes shows nothing new";
        item.SetData(Count(40), 40);
        hexa.ShowItem();
        EXPECT_EQ(view->Data(), Count(40));
        // The item gets a new block with no ShowItem after it, so the view goes on showing the 40
        // bytes it copied earlier.
        item.SetData(Count(5, 9), 5);
        EXPECT_EQ(view->Data(), Count(40)) << "the item's new block does not pull the view's copy away";
        hexa.Clear();
        EXPECT_EQ(view->Data(), (std::vector<std::uint8_t>{0}));

        // This loads the five-byte block set above, so the selection 2 to 4 ends on its last byte.
        hexa.ShowItem();
        ASSERT_TRUE(view->Select(2, 4));
        QCoreApplication::processEvents();
        // The selection's text reaches the main frame as a posted status message; the last one
        // posted is the one checked.
        const auto posted = frame->Posted();
        ASSERT_FALSE(posted.empty());
        EXPECT_EQ(posted.back().id, platform::UWM_STATUS_TEXT);
        EXPECT_EQ(posted.back().wParam, 0u);
        EXPECT_EQ(posted.back().text, "2 ~ 4 (2 ~ 4) = 3 (3)");

        // Qt holds back the resize event of a hidden widget, so the pane is shown and events are
        // run before the geometry is compared.
        pane.show();
        pane.resize(320, 180);
        QCoreApplication::processEvents();
        EXPECT_EQ(view->geometry(), pane.rect()) << "the view covers its pane";
    }
    EXPECT_EQ(hexa.View(), nullptr) << "gone with its pane";
    // An item is still set but the pane is gone: the call must get through without a view to write
    // to.
    hexa.ShowItem();
}

TEST_F(HexViewTest, TheHexaPaneOfTheMainWindowShowsTheSelectedItemAndIsPictured)
{
    testsupport::ScriptedInteraction port;
    const std::string path = Path("hex.package");
    // The block starts with 64 bytes, the name and then zeros, followed by 200 pattern bytes, 264
    // in all. The pattern wraps at 256: i = 36 gives 255 and i = 37 gives 6.
    std::vector<std::uint8_t> bytes(64, 0);
    const std::string name = "Hex view sample";
    std::copy(name.begin(), name.end(), bytes.begin());
    for (int i = 0; i < 200; ++i)
        bytes.push_back(static_cast<std::uint8_t>(i * 7 + 3));
    ASSERT_TRUE(testsupport::PackageBuilder().Add(0x42484156, 0x7F000001, 0x1001, bytes).WriteTo(path));
    app::RecentFileList recent;
    app::MainWindow window(recent);
    PackFile& package = window.Package();
    package.DisableProgress();
    ASSERT_TRUE(package.OpenPackage(path, false));
    ASSERT_EQ(package.LoadAllItems(0, 0, 0, 0, false), 1);
    // The list needs its row count before index(0, 0) is a valid row to select.
    window.ItemList()->SetItemCount(1);
    window.ItemList()->selectionModel()->select(window.ItemList()->Model().index(0, 0),
                                                QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    ASSERT_TRUE(window.OnItemSelected());
    app::HexDumpView* view = window.Hexa().View();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->Data(), bytes);

    app::ChildFrame* editor = window.GetChildFrame(app::MainWindow::FRAME_EDITOR);
    app::TabWindow* tabs = editor->FindTabWindow(platform::IDW_EDITOR_TABS);
    ASSERT_NE(tabs, nullptr);
    // The tab is chosen and events are run before the picture is taken, so the pane is laid out at
    // its final size.
    tabs->SelectTab(1);
    window.resize(1000, 700);
    window.show();
    QCoreApplication::processEvents();
    // 0x10 to 0x2F is two whole rows, the second and the third, so the picture shows a selection
    // across a row break.
    ASSERT_TRUE(view->Select(0x10, 0x2F));
    QCoreApplication::processEvents();
    const QString artifacts = QStringLiteral(MORVEK_ARTIFACTS);
    // mkpath also succeeds when the folder is already there, so repeated runs can write to the
    // same place.
    QDir().mkpath(artifacts);
    EXPECT_TRUE(view->parentWidget()->grab().save(artifacts + "/hex-pane.png"));

    // Another item chosen empties the view first.
    window.ResetEditorPanes();
    EXPECT_EQ(view->Data(), (std::vector<std::uint8_t>{0}));
}

} // namespace
