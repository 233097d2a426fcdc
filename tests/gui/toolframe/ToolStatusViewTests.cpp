// The tool status pane: what the clear, status and line messages leave in its edit, posts from
// a worker arriving in order, and the edit filling the pane.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QPlainTextEdit>
#include <QScrollBar>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/toolframe/ToolStatusView.h"
#include "core/util/CUtilFile.h"
#include "platform/Message.h"
#include "platform/WindowIds.h"
#include "platform/WindowMessages.h"
#include "platform/WindowRegistry.h"
#include "platform/gui/QtWindowTarget.h"
#include "tests/gui/TestApplication.h"

namespace {

using namespace platform;

// One message to send to the view and the result HandleMessage has to return for it: 1 when the
// view took the message, 0 when it did not.
struct Step {
    unsigned id;
    WPARAM wParam;
    std::optional<std::string> text; // none: the message carries no text at all
    LRESULT result;
};

// Calls HandleMessage directly on the test's own thread, with no queue in between, so the edit can
// be read as soon as this returns. The long parameter is 0 in each message sent this way.
LRESULT Handle(app::ToolStatusView& view, const Step& step)
{
    // A step without text gives a null payload, which is a different input from a payload that
    // holds an empty string.
    Message message(step.id, step.wParam, 0,
                    step.text ? std::make_unique<TextPayload>(*step.text) : nullptr);
    const LRESULT result = view.HandleMessage(message);
    // A result other than 0 means the view took the message, and then it must have moved the text
    // out as well. For a refused message the payload is not checked.
    if (result != 0) {
        EXPECT_FALSE(message.HasPayload()) << "message " << step.id << " left its text behind";
    }
    return result;
}

class ToolStatusView : public ::testing::Test {
protected:
    // Qt widgets may only be built once an application object exists. SetUp runs before each test
    // body, and so before the views the bodies create on the stack.
    void SetUp() override { testsupport::EnsureApplication(); }
};

TEST_F(ToolStatusView, MessagesLeaveExactlyTheirLinesInTheEdit)
{
    struct Case {
        const char* name;
        std::vector<Step> steps;
        const char* text;
    };
    // A line message puts its break in front of its text, not behind it. So after a clear the edit
    // goes from "" to "\na" to "\na\nb", and after the status text "Done" the line "d" gives
    // "Done\nd". Two lines without text on an emptied edit give "\n\n". The UTF-8 literal is split
    // after \x9f because the "e" that follows would otherwise be read as another hex digit of the
    // escape.
    const Case cases[] = {
        {"a clear, then lines: the first line after the clear is empty, nothing follows the last",
         {{UWM_TOOL_LOG_CLEAR, 0, std::nullopt, 1},
          {UWM_TOOL_LOG_LINE, 0, "a", 1},
          {UWM_TOOL_LOG_LINE, 0, "b", 1},
          {UWM_TOOL_LOG_LINE, 0, "c", 1}},
         "\na\nb\nc"},
        {"a status text replaces the lines and the next line follows it",
         {{UWM_TOOL_LOG_LINE, 0, "a", 1},
          {UWM_TOOL_LOG_LINE, 0, "b", 1},
          {UWM_TOOL_STATUS_TEXT, 0, "Done", 1},
          {UWM_TOOL_LOG_LINE, 0, "d", 1}},
         "Done\nd"},
        {"Windows line breaks inside a text are one break each",
         {{UWM_TOOL_STATUS_TEXT, 0, "x\r\ny", 1}, {UWM_TOOL_LOG_LINE, 0, "p\r\nq", 1}},
         "x\ny\np\nq"},
        {"a clear after lines empties the edit",
         {{UWM_TOOL_LOG_LINE, 0, "a", 1}, {UWM_TOOL_LOG_CLEAR, 0, "ignored", 1}},
         ""},
        {"texts beyond ASCII and no-break spaces survive",
         {{UWM_TOOL_STATUS_TEXT, 0, "Gr\xc3\xbc\xc3\x9f" "e\xc2\xa0" "\xe2\x9c\x93", 1}},
         "Gr\xc3\xbc\xc3\x9f" "e\xc2\xa0" "\xe2\x9c\x93"},
        {"messages without a text: a status text empties, a line is an empty line",
         {{UWM_TOOL_LOG_LINE, 0, "a", 1},
          {UWM_TOOL_STATUS_TEXT, 0, std::nullopt, 1},
          {UWM_TOOL_LOG_LINE, 0, std::nullopt, 1},
          {UWM_TOOL_LOG_LINE, 0, std::nullopt, 1}},
         "\n\n"},
        {"other messages are not handled and change nothing",
         {{UWM_TOOL_STATUS_TEXT, 0, "kept", 1},
          {UWM_TOOL_LOG_CLEAR - 1, 0, "no", 0},
          {UWM_TOOL_LOG_LINE + 1, 1, "no", 0}},
         "kept"},
    };
    for (const Case& c : cases) {
        // A new view for each case keeps text from one case out of the next.
        app::ToolStatusView view;
        for (const Step& step : c.steps)
            EXPECT_EQ(Handle(view, step), step.result) << c.name << ", message " << step.id;
        // toStdString yields UTF-8, so the result can be compared with the byte escapes in the
        // table.
        EXPECT_EQ(view.Text().toStdString(), c.text) << c.name;
    }
}

TEST_F(ToolStatusView, ClearStatusEmptiesTheEditLikeTheClearMessage)
{
    app::ToolStatusView view;
    Handle(view, {UWM_TOOL_STATUS_TEXT, 0, "status", 1});
    Handle(view, {UWM_TOOL_LOG_LINE, 0, "line", 1});
    view.ClearStatus();
    EXPECT_EQ(view.Text(), QString());
    // The break in front of "next" shows that the first line after ClearStatus is treated as it is
    // after a clear message.
    Handle(view, {UWM_TOOL_LOG_LINE, 0, "next", 1});
    EXPECT_EQ(view.Text(), QStringLiteral("\nnext"));
}

TEST_F(ToolStatusView, ATimedLineIsTheDateAndTimeAColonAndTheTextWithoutBreaks)
{
    app::ToolStatusView view;
    Handle(view, {UWM_TOOL_STATUS_TEXT, 0, "head", 1});
    // The clock may tick while the message is handled, so the seconds read before and after it
    // bracket the stamp.
    const std::int64_t before = QDateTime::currentSecsSinceEpoch();
    EXPECT_EQ(Handle(view, {UWM_TOOL_LOG_LINE, 1, "text", 1}), 1);
    const std::int64_t after = QDateTime::currentSecsSinceEpoch();
    // 7 asks for a stamp just as 1 does: what counts is that the parameter is not 0.
    EXPECT_EQ(Handle(view, {UWM_TOOL_LOG_LINE, 7, "more", 1}), 1);

    const std::string shown = view.Text().toStdString();
    // rfind with position 0 can match only at the start, so this tests for a prefix. The 4 below
    // is the length of "head".
    ASSERT_EQ(shown.rfind("head", 0), 0U) << shown;
    const std::string timed = shown.substr(4);
    EXPECT_EQ(timed.find('\n'), std::string::npos) << "no break before, between or after timed lines: " << shown;
    // Looking for the whole ": text" rather than a bare colon keeps a colon inside the stamp from
    // ending it early.
    const std::size_t first = timed.find(": text");
    ASSERT_NE(first, std::string::npos) << shown;
    const std::string stamp = timed.substr(0, first);
    bool fromThatSecond = false;
    // Usually one pass, or two when the second changed in between. The stamp has to equal one of
    // these candidates exactly.
    for (std::int64_t second = before; second <= after; ++second)
        fromThatSecond = fromThatSecond || stamp == CUtil::FormatDateTime(second);
    EXPECT_TRUE(fromThatSecond) << "'" << stamp << "' is not the date and time of the message";
    // Both ": text" and ": more" are 6 characters long, hence the 6 here and below.
    const std::string rest = timed.substr(first + 6);
    // The size is unsigned, so subtracting 6 from a shorter rest would wrap round. More than 6
    // also means that something stands in front of ": more".
    ASSERT_GT(rest.size(), 6U) << shown;
    EXPECT_EQ(rest.substr(rest.size() - 6), ": more") << shown;
    // ": more" holds no digit, so a digit found here can only come from the second stamp.
    EXPECT_NE(rest.find_first_of("0123456789"), std::string::npos) << "the second line has its own stamp: " << shown;
}

TEST_F(ToolStatusView, PostsFromAWorkerArriveInTheOrderTheyWerePosted)
{
    app::ToolStatusView view;
    // The registry keeps windows weakly: the target lives as long as the test.
    auto target = std::make_shared<QtWindowTarget>(&view, [&view](Message& m) { return view.HandleMessage(m); });
    // The handler holds a reference to the view, so the view is declared before the target and
    // outlives it.
    CUtil::RegisterWnd(IDW_TOOL_STATUS_VIEW, target);

    constexpr int kLines = 300;
    std::thread worker([] {
        const CUtil::WindowPtr pane = CUtil::GetWnd(IDW_TOOL_STATUS_VIEW);
        CUtil::PostMessageText(pane, UWM_TOOL_LOG_LINE, 0, "before the clear");
        CUtil::PostMessageToWnd(pane, UWM_TOOL_LOG_CLEAR);
        for (int i = 0; i < kLines; ++i) {
            if (i == kLines / 2)
                CUtil::PostMessageText(pane, UWM_TOOL_STATUS_TEXT, 0, "halfway");
            CUtil::PostMessageText(pane, UWM_TOOL_LOG_LINE, 0, std::to_string(i));
        }
    });
    // The worker is joined before any event is processed, so posting must not wait for the GUI
    // thread, or both would hang here.
    worker.join();

    QString expected = QStringLiteral("halfway");
    for (int i = kLines / 2; i < kLines; ++i)
        expected += QStringLiteral("\n") + QString::number(i);
    // Posted messages reach the view only while events are processed. The limit on rounds turns a
    // lost or misplaced message into a failed comparison instead of an endless loop.
    for (int round = 0; round < 10000 && view.Text() != expected; ++round)
        QCoreApplication::processEvents();
    EXPECT_EQ(view.Text(), expected);

    // Puts null in place of the target, so the id no longer leads to a view that is about to leave
    // the stack.
    CUtil::RegisterWnd(IDW_TOOL_STATUS_VIEW, nullptr);
}

TEST_F(ToolStatusView, TheEditFillsThePaneAndStaysScrolledToTheEnd)
{
    app::ToolStatusView view;
    // The edit is found by its object name, so renaming it in the view breaks this test.
    auto* edit = view.findChild<QPlainTextEdit*>(QStringLiteral("edit658"));
    ASSERT_NE(edit, nullptr);
    EXPECT_TRUE(edit->isReadOnly());

    view.resize(320, 120);
    view.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(edit->geometry(), view.rect());
    // The second size shows that the edit follows a later resize and does not merely start out at
    // the right size.
    view.resize(500, 260);
    QCoreApplication::processEvents();
    EXPECT_EQ(edit->geometry(), view.rect());

    Handle(view, {UWM_TOOL_LOG_CLEAR, 0, std::nullopt, 1});
    for (int i = 0; i < 100; ++i)
        Handle(view, {UWM_TOOL_LOG_LINE, 0, "Line " + std::to_string(i), 1});
    QCoreApplication::processEvents();
    const QScrollBar* bar = edit->verticalScrollBar();
    // Without this the next check could pass for nothing: if all lines fitted, value and maximum
    // would both be 0.
    EXPECT_GT(bar->maximum(), 0) << "the lines should not all fit";
    EXPECT_EQ(bar->value(), bar->maximum());

    const QString artifacts = QStringLiteral(MORVEK_ARTIFACTS);
    // mkpath also succeeds when the folder is already there. Without the folder the save below
    // would fail.
    QDir().mkpath(artifacts);
    EXPECT_TRUE(view.grab().save(artifacts + "/tool-status-view.png"));
}

} // namespace
