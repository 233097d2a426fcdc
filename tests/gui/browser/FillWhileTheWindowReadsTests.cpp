// The package tree's fill runs on a worker while the window goes on painting the list and
// handling what a write posted. The rows the list reads are the window's: the worker never
// frees or changes one, and its rows reach the list on the window's thread. Driven as a modder
// works: type, click the group folder, answer the real save box Yes, and again, with the fill
// running each time; the suites run under AddressSanitizer too, where a row freed under a paint
// is a report.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QTest>
#include <QTreeWidget>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app/ChildFrame.h"
#include "app/browser/ItemInfoPanes.h"
#include "app/editors/RecordListPanes.h"
#include "core/package/PackItem.h"
#include "platform/MessageTarget.h"
#include "tests/gui/MainWindowFixture.h"
#include "tests/gui/RealBoxes.h"
#include "tests/support/BhavBytes.h"
#include "tests/support/PackageBuilder.h"
#include "tests/support/PackageView.h"
#include "tests/support/PaneWalk.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using testsupport::Settle;

constexpr std::uint32_t kBHAV = 0x42484156, kSTR = 0x53545223;
constexpr std::uint32_t kGroup = 0x7F00D001;
constexpr std::uint32_t kFirstTree = 0x1000, kFirstStrings = 0x2000;
constexpr int kTrees = 40, kStringSets = 12;

std::string TreeName(int i)
{
    return "Tree" + std::to_string(i);
}

// The main frame as the fixture has it, except that every progress report a worker posts
// waits there until the test lets it go: the test paints and reads the list at each point a
// walk reports from (its start, its steps, its end).
class HeldWalkReports final : public platform::MessageTarget {
public:
    HeldWalkReports(std::shared_ptr<platform::MessageTarget> frame, std::thread::id gui)
        : m_frame(std::move(frame)), m_gui(gui)
    {
    }
    bool Exists() const override { return m_frame->Exists(); }
    platform::LRESULT Send(platform::Message& message) override { return m_frame->Send(message); }
    bool Post(platform::Message message) override
    {
        if (message.Id() == platform::UWM_BLOCKING_PROGRESS && std::this_thread::get_id() != m_gui) {
            std::unique_lock lock(m_mutex);
            if (!m_open) {
                const int point = ++m_reached;
                m_changed.notify_all();
                m_changed.wait(lock, [&] { return m_open || m_released >= point; });
            }
        }
        return m_frame->Post(std::move(message));
    }
    // Waits until the worker holds at its next report; false when the walk ended without one.
    bool WaitForNextReport(const std::function<bool()>& walking)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        std::unique_lock lock(m_mutex);
        while (std::chrono::steady_clock::now() < deadline) {
            if (m_reached > m_released)
                return true;
            lock.unlock();
            const bool more = walking();
            lock.lock();
            if (!more && m_reached == m_released)
                return false;
            m_changed.wait_for(lock, std::chrono::milliseconds(2));
        }
        return false;
    }
    // Lets the report held now go on.
    void Release()
    {
        std::lock_guard lock(m_mutex);
        ++m_released;
        m_changed.notify_all();
    }
    // Reports are held from now on, or none is.
    void Hold(bool hold)
    {
        std::lock_guard lock(m_mutex);
        m_open = !hold;
        m_released = m_reached;
        m_changed.notify_all();
    }

private:
    std::shared_ptr<platform::MessageTarget> m_frame;
    std::thread::id m_gui;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_reached = 0;
    int m_released = 0;
    bool m_open = false;
};

class FillWhileTheWindowReadsTest : public testsupport::MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        QApplication::setQuitOnLastWindowClosed(false);
        // The record boxes learn their lists as the program's start lets them.
        app::PostInitialLayoutState();
        title = window->findChild<app::ItemViewTitle*>();
        ASSERT_NE(title, nullptr);
        ShowWindow();
        testsupport::PackageBuilder builder;
        for (int i = 0; i < kTrees; ++i)
            builder.Add(kBHAV, kGroup, kFirstTree + i,
                        testsupport::BhavTreeOf(TreeName(i), std::vector<testsupport::BhavNode>(1 + i % 3)));
        const Bytes strings = testsupport::PaneItemOf(kSTR);
        ASSERT_FALSE(strings.empty());
        for (int i = 0; i < kStringSets; ++i)
            builder.Add(kSTR, kGroup, kFirstStrings + i, strings);
        path = Path("fill.package");
        ASSERT_TRUE(builder.WriteTo(path));
        Load(path);
    }
    void TearDown() override
    {
        if (window)
            window->hide();
        MainWindowTest::TearDown();
    }

    std::vector<const PackItem*> Rows() const
    {
        std::vector<const PackItem*> rows;
        for (int row = 0; row < window->Package().GetRowCount(); ++row)
            rows.push_back(window->Package().GetItemAt(row));
        return rows;
    }
    // The list painted and every cell it has read, as a paint and the keyboard search do.
    void PaintTheList()
    {
        list->viewport()->grab();
        const QAbstractItemModel& model = list->Model();
        for (int row = 0; row < model.rowCount(); ++row)
            for (int column = 0; column < model.columnCount(); ++column)
                model.data(model.index(row, column), Qt::DisplayRole);
    }
    int RowOfInstance(std::uint32_t instance) const
    {
        for (int row = 0; row < window->Package().GetRowCount(); ++row)
            if (window->Package().GetItemAt(row)->GetInstance() == instance)
                return row;
        return -1;
    }
    // A click on the row's Type cell, which opens no editor.
    void ClickRow(int row)
    {
        const QRect cell = list->visualRect(list->Model().index(row, 1));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
        Settle();
    }
    // The save box answered Yes, its own event loop delivering whatever is posted meanwhile, the
    // fill the answer lets go running until it is done.
    void AnswerYesTo(const std::function<void()>& leave, const char* what, int round)
    {
        testsupport::RealBoxes boxes(QStringLiteral("FillWhileTheWindowReads"));
        boxes.Click(QMessageBox::Yes);
        leave();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!boxes.AllAnswered() && std::chrono::steady_clock::now() < deadline)
            QTest::qWait(5);
        WaitForTask();
        PaintTheList();
        ASSERT_EQ(boxes.Texts(), std::vector<std::string>{"Would you like to save the change?"}) << what << round;
    }

    app::ItemViewTitle* title = nullptr;
    std::string path;
};

// The worker is held at every report of the fill, and the window paints the list and handles
// what a write's follow-up posts (the list told to show the package's rows) at each: the rows
// it reads are the ones it had when the fill began, and the fill's rows come only once it is
// over, each row then the file's.
TEST_F(FillWhileTheWindowReadsTest, TheListReadsNoRowTheWorkerFreesOrMakesWhileAFillIsUnderWay)
{
    ListType(kGroup, kBHAV);
    ASSERT_EQ(list->Model().rowCount(), kTrees);
    QTreeWidgetItem* group = GroupNode(kGroup);
    ASSERT_NE(group, nullptr);
    QTreeWidgetItem* trees = nullptr;
    for (int t = 0; t < group->childCount(); ++t)
        if (app::TreeViewPane::NodeData(group->child(t)) == kBHAV)
            trees = group->child(t);
    ASSERT_NE(trees, nullptr);

    auto held = std::make_shared<HeldWalkReports>(frameTarget, std::this_thread::get_id());
    CUtil::RegisterWnd(platform::IDW_MAIN_FRAME, held);
    // However the test ends, no walk stays held and the main frame is the fixture's again.
    const std::shared_ptr<void> restore(nullptr, [&](void*) {
        held->Hold(false);
        CUtil::RegisterWnd(platform::IDW_MAIN_FRAME, frameTarget);
    });
    for (QTreeWidgetItem* node : {group, trees}) {
        const char* which = node == group ? "the group's fill" : "the type's fill";
        held->Hold(true);
        tree->setCurrentItem(node);
        const std::vector<const PackItem*> atStart = Rows();
        int reports = 0;
        while (held->WaitForNextReport([&] { return tree->IsTaskRunning(); })) {
            ++reports;
            // What a write's follow-up does meanwhile: the list shows the package's rows.
            platform::Message show(platform::UWM_SHOW_ITEM);
            list->HandleMessage(show);
            EXPECT_EQ(Rows(), atStart) << which << ", report " << reports << ": a row changed under the list";
            EXPECT_LE(list->Model().rowCount(), window->Package().GetRowCount()) << which << ", report " << reports;
            PaintTheList();
            held->Release();
        }
        EXPECT_GE(reports, 2) << which;
        held->Hold(false);
        WaitForTask();
    }
    ASSERT_EQ(list->Model().rowCount(), kTrees);
    for (int row = 0; row < kTrees; ++row) {
        EXPECT_EQ(window->Package().GetItemAt(row)->GetRow(), row);
        EXPECT_EQ(list->CellText(row, 0), TreeName(static_cast<int>(window->Package().GetItemAt(row)->GetInstance() - kFirstTree)));
    }
    PaintTheList();
}

// The flow that crashed: a tree shown, its name typed into, the group folder clicked and the
// save box answered Yes, then the next tree, over and over with the fill running each time; and
// a string set's record box typed into, left by another row, Yes. Every answer is in the file.
TEST_F(FillWhileTheWindowReadsTest, TypingThenLeavingAnsweredYesOverAndOverWritesEveryChangeAndCrashesNothing)
{
    QTreeWidgetItem* group = GroupNode(kGroup);
    ASSERT_NE(group, nullptr);
    // Twice over every tree: each pass types one more letter.
    const QString typed[] = {QStringLiteral("Y"), QStringLiteral("Z")};
    for (int round = 0; round < 2 * kTrees; ++round) {
        const int i = round % kTrees;
        ListType(kGroup, kBHAV);
        const int row = RowOfInstance(kFirstTree + i);
        ASSERT_GE(row, 0) << round;
        ClickRow(row);
        ASSERT_EQ(window->CurrentItem().GetInstance(), static_cast<std::uint32_t>(kFirstTree + i)) << round;
        QLineEdit* name = title->NameEdit();
        QTest::mouseClick(name, Qt::LeftButton);
        QTest::keyClick(name, Qt::Key_End);
        QTest::keyClicks(name, typed[round / kTrees]);
        Settle();
        ASSERT_TRUE(window->CurrentItem().IsDirty()) << round;
        AnswerYesTo([&] { tree->setCurrentItem(group); }, "a folder click, round ", round);
    }
    // The string sets: a cell chosen in the page, text typed into the record box, another row.
    for (int round = 0; round + 1 < kStringSets; ++round) {
        ListType(kGroup, kSTR);
        const int row = RowOfInstance(kFirstStrings + round);
        ASSERT_GE(row, 0) << round;
        ClickRow(row);
        auto* page = window->findChild<app::PluginStrView*>();
        auto* box = window->findChild<app::EditBoxView*>();
        ASSERT_NE(page, nullptr);
        ASSERT_NE(box, nullptr);
        QAbstractItemView* records = page->List();
        ASSERT_NE(records, nullptr);
        ASSERT_GT(records->model()->rowCount(), 0) << round;
        const QRect cell = records->visualRect(records->model()->index(0, 1));
        QTest::mouseClick(records->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
        Settle();
        auto* text = box->findChild<QPlainTextEdit*>(QStringLiteral("CellText"));
        ASSERT_NE(text, nullptr);
        QTest::mouseClick(text->viewport(), Qt::LeftButton);
        QTest::keyClick(text, Qt::Key_End, Qt::ControlModifier);
        QTest::keyClicks(text, QStringLiteral("Q"));
        Settle();
        ASSERT_TRUE(box->HasPendingChange()) << round;
        const int next = RowOfInstance(kFirstStrings + round + 1);
        AnswerYesTo([&] { ClickRow(next); }, "another row, round ", round);
        EXPECT_EQ(window->CurrentItem().GetInstance(), static_cast<std::uint32_t>(kFirstStrings + round + 1)) << round;
    }
    // Every Yes is in the file.
    const testsupport::PackageView view(path);
    std::map<std::uint32_t, Bytes> stored;
    for (const auto& e : view.entries)
        stored[e.instance] = view.Stored(e);
    for (int i = 0; i < kTrees; ++i) {
        const Bytes& bytes = stored[kFirstTree + i];
        const std::string expected = TreeName(i) + "YZ";
        ASSERT_GE(bytes.size(), expected.size() + 1) << i;
        EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(expected.size() + 1)),
                  expected + std::string(1, '\0'))
            << i;
    }
    const Bytes pristine = testsupport::PaneItemOf(kSTR);
    for (int i = 0; i + 1 < kStringSets; ++i)
        EXPECT_NE(stored[kFirstStrings + i], pristine) << "the string set typed into, " << i;
    EXPECT_EQ(stored[kFirstStrings + kStringSets - 1], pristine) << "the one never typed into";
}

} // namespace
