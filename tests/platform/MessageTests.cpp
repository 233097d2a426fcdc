/*
 * Tests how windows are found by id and how messages reach them, including from several threads. A
 * caller looks up a window with GetWnd, gets a shared reference or null, and posts a Message that
 * owns its payload; the target takes the payload or lets it die with the message. The registry is
 * shared by the whole process and holds windows weakly, so whoever made a window must keep it
 * alive for as long as it is to be found. The last test checks that values packed into the two
 * message parameters come back unchanged.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>

#include "platform/WindowIds.h"
#include "platform/WindowMessages.h"
#include "platform/WindowRegistry.h"
#include "tests/support/RecordingTarget.h"

namespace {

using namespace platform;
using testsupport::RecordingTarget;

// The caller must keep the returned pointer, since the registry alone does not keep a window
// alive. Passing false gives a target that is registered but not created yet.
std::shared_ptr<RecordingTarget> MakeWindow(bool exists = true)
{
    auto window = std::make_shared<RecordingTarget>();
    window->SetExists(exists);
    return window;
}

// Counts how many of its kind are alive, to show who frees a message's payload.
class CountingPayload : public MessagePayload {
public:
    // One count for all payloads, so a test can tell how many are still alive wherever they ended
    // up.
    static inline std::atomic<int> alive{0};
    CountingPayload() { ++alive; }
    ~CountingPayload() override { --alive; }
};

// A window that exists but accepts nothing. Post takes its message by value, so a refused message
// and its payload are destroyed there instead of going back to the sender.
class RefusingTarget : public MessageTarget {
public:
    bool Exists() const override { return true; }
    bool Post(Message) override { return false; }
    LRESULT Send(Message&) override { return 0; }
};

TEST(WindowRegistry, FindsOnlyCreatedWindowsByTheLow16BitsOfTheirId)
{
    auto first = MakeWindow();
    auto second = MakeWindow();
    auto unborn = MakeWindow(false);

    CUtil::RegisterWnd(0, first);
    EXPECT_EQ(CUtil::GetWnd(0), nullptr) << "id 0 is never stored";

    CUtil::RegisterWnd(IDW_MAIN_FRAME, first);
    CUtil::RegisterWnd(IDW_MAIN_FRAME, second);
    EXPECT_EQ(CUtil::GetWnd(IDW_MAIN_FRAME), second) << "a later registration replaces the earlier one";
    // Bit 16 is cut off before the lookup, so 0x10000 | IDW_MAIN_FRAME names the same entry as
    // IDW_MAIN_FRAME.
    EXPECT_EQ(CUtil::GetWnd(0x10000u | IDW_MAIN_FRAME), second) << "only the low 16 bits count";

    EXPECT_EQ(CUtil::GetWnd(4321), nullptr) << "an id never registered";

    CUtil::RegisterWnd(IDW_STATUS_BAR, unborn);
    EXPECT_EQ(CUtil::GetWnd(IDW_STATUS_BAR), nullptr) << "a window not created yet";
    // Existence is asked at each lookup, not at registration, so the same entry is found now
    // without being registered again.
    unborn->SetExists(true);
    EXPECT_EQ(CUtil::GetWnd(IDW_STATUS_BAR), unborn);

    CUtil::RegisterWnd(IDW_STATUS_BAR, nullptr);
    EXPECT_EQ(CUtil::GetWnd(IDW_STATUS_BAR), nullptr) << "registered with none";
}

TEST(WindowRegistry, ADestroyedWindowIsNeverFound)
{
    auto splitter = MakeWindow();
    CUtil::RegisterWnd(IDW_SPLITTER, splitter);
    // This second strong reference is what keeps the window alive when its owner lets go on the
    // next line.
    auto held = CUtil::GetWnd(IDW_SPLITTER);
    splitter.reset();
    // The caller's reference keeps the window usable while it is used...
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(CUtil::PostMessageToWnd(held, UWM_CLEAR_VIEW), 1);
    held.reset();
    // ...and once its owner and every user let it go, it is gone from the registry.
    EXPECT_EQ(CUtil::GetWnd(IDW_SPLITTER), nullptr);
}

TEST(WindowRegistry, PostingToIdWhereTheLastSplitterLivesReachesOnlyThatOne)
{
    auto older = MakeWindow();
    auto newer = MakeWindow();
    CUtil::RegisterWnd(IDW_SPLITTER, older);
    CUtil::RegisterWnd(IDW_SPLITTER, newer);
    CUtil::PostMessageToWnd(CUtil::GetWnd(IDW_SPLITTER), UWM_TAB_SELECT, 0, 1);
    EXPECT_TRUE(older->Posted().empty());
    EXPECT_EQ(newer->Posted().size(), 1u);
}

TEST(Messages, PostAndSendDoNothingWithoutAWindow)
{
    auto unborn = MakeWindow(false);
    EXPECT_EQ(CUtil::PostMessageToWnd(nullptr, UWM_CLEAR_VIEW), 0);
    // A send without a window gives 0, which the caller cannot tell from a handler that returned
    // 0.
    EXPECT_EQ(CUtil::SendMessageToWnd(nullptr, UWM_GET_CURRENT_ITEM), 0);
    EXPECT_EQ(CUtil::PostMessageToWnd(unborn, UWM_CLEAR_VIEW), 0);
    EXPECT_FALSE(CUtil::PostText(nullptr, UWM_STATUS_TEXT, "lost"));
    EXPECT_FALSE(CUtil::PostMessageText(unborn, UWM_STATUS_TEXT, 1, "lost"));
    // The window was a valid pointer, yet it recorded nothing: a window that does not exist is
    // passed over before its Post is reached.
    EXPECT_TRUE(unborn->Posted().empty());
}

TEST(Messages, SendReturnsTheHandlersResult)
{
    auto frame = MakeWindow();
    frame->OnSend([](Message& m) -> LRESULT { return m.Id() == UWM_GET_CURRENT_ITEM ? 0x1234 : 0; });
    EXPECT_EQ(CUtil::SendMessageToWnd(frame, UWM_GET_CURRENT_ITEM), 0x1234);
    EXPECT_EQ(CUtil::SendMessageToWnd(frame, UWM_CLEAR_VIEW), 0);
}

TEST(Messages, APostedTextIsTheReceiversOwnCopy)
{
    auto frame = MakeWindow();
    std::string status = "Loading...";
    ASSERT_TRUE(CUtil::PostMessageText(frame, UWM_STATUS_TEXT, 2, status));
    // Had the message only referred to the sender's string, the receiver would now see this text
    // instead of "Loading...".
    status = "changed right after posting";
    ASSERT_TRUE(CUtil::PostText(frame, UWM_OPEN_PACKAGE, "/home/me/a.package"));

    const auto posted = frame->Posted();
    ASSERT_EQ(posted.size(), 2u);
    EXPECT_EQ(posted[0].id, UWM_STATUS_TEXT);
    EXPECT_EQ(posted[0].wParam, 2u);
    EXPECT_EQ(posted[0].text, "Loading...");
    // PostText has no parameter for a number, and the receiver sees wParam as 0.
    EXPECT_EQ(posted[1].wParam, 0u);
    EXPECT_EQ(posted[1].text, "/home/me/a.package");
}

TEST(Messages, TakingATextTwiceGivesItOnce)
{
    Message message(UWM_TOOL_LOG_LINE, 1, 0, std::make_unique<TextPayload>("line"));
    EXPECT_EQ(CUtil::TakeMessageText(message), "line");
    // The first call moved the payload out of the message. A message that never had one gives the
    // same empty text, so the receiver cannot tell the two apart.
    EXPECT_EQ(CUtil::TakeMessageText(message), "");
    Message plain(UWM_CLEAR_VIEW);
    EXPECT_EQ(CUtil::TakeMessageText(plain), "");
}

TEST(Messages, APayloadNobodyTakesIsFreedWithItsMessage)
{
    // The count is static, so the checks below mean something only if it starts at zero.
    ASSERT_EQ(CountingPayload::alive.load(), 0);
    {
        auto ignoring = std::make_shared<RecordingTarget>(/*takeTexts=*/false);
        ignoring->Post(Message(UWM_LIST_APPLY_TEXT, 0, 0, std::make_unique<CountingPayload>()));
        RefusingTarget refusing;
        refusing.Post(Message(UWM_LIST_APPLY_TEXT, 0, 0, std::make_unique<CountingPayload>()));
        Message unsent(UWM_GRID_APPLY_TEXT, 0, 0, std::make_unique<CountingPayload>());
        // Three payloads were made and only the one in unsent is left. The ignoring target is
        // still alive here, so its payload was freed with the message and not with the window.
        EXPECT_EQ(CountingPayload::alive.load(), 1);
        EXPECT_EQ(unsent.TakePayload<TextPayload>(), nullptr) << "a payload of another type stays";
    }
    EXPECT_EQ(CountingPayload::alive.load(), 0);

    // The same holds for texts; the sanitizer pass checks that nothing leaks here.
    auto ignoring = std::make_shared<RecordingTarget>(/*takeTexts=*/false);
    // True means that the window accepted the message, not that it read the text; the refusing
    // target below gives false.
    EXPECT_TRUE(CUtil::PostText(ignoring, UWM_TOOL_STATUS_TEXT, std::string(1000, 'x')));
    auto refusing = std::make_shared<RefusingTarget>();
    EXPECT_FALSE(CUtil::PostText(refusing, UWM_TOOL_STATUS_TEXT, std::string(1000, 'y')));
}

TEST(Messages, PostsFromAWorkerArriveInPostingOrder)
{
    auto frame = MakeWindow();
    CUtil::RegisterWnd(IDW_MAIN_FRAME, frame);
    constexpr int kCount = 2000;
    std::thread worker([] {
        for (int i = 0; i < kCount; ++i) {
            auto target = CUtil::GetWnd(IDW_MAIN_FRAME);
            // Even numbers travel in wParam and odd ones as text, so both kinds of post share one
            // sequence: 3 arrives as the text "3", 4 as wParam 4. A lost or swapped message of
            // either kind breaks the match by position below.
            if (i % 2)
                CUtil::PostText(target, UWM_STATUS_TEXT, std::to_string(i));
            else
                CUtil::PostMessageToWnd(target, UWM_TASK_PROGRESS, static_cast<WPARAM>(i));
        }
    });
    // The worker must be finished before the list is read, as the size check expects all 2000
    // posts.
    worker.join();
    const auto posted = frame->Posted();
    ASSERT_EQ(posted.size(), static_cast<std::size_t>(kCount));
    for (int i = 0; i < kCount; ++i) {
        if (i % 2)
            EXPECT_EQ(posted[i].text, std::to_string(i));
        else
            EXPECT_EQ(posted[i].wParam, static_cast<WPARAM>(i));
    }
}

// A log window that counts what reaches it, and each text it gets, across its short life.
class CountingLog : public MessageTarget {
public:
    // The counters belong to the test and are held by reference, because each log window is
    // destroyed long before the totals are compared.
    explicit CountingLog(std::atomic<int>& received, std::atomic<int>& garbled)
        : m_received(received), m_garbled(garbled) {}
    bool Exists() const override { return true; }
    bool Post(Message message) override
    {
        // The text is taken only if the id is right. A garbled message is counted as received too,
        // so the comparison with the posted total still holds and garbled shows the damage
        // separately.
        if (message.Id() != UWM_LOG_LINE || CUtil::TakeMessageText(message) != "line")
            ++m_garbled;
        ++m_received;
        return true;
    }
    LRESULT Send(Message&) override { return 0; }

private:
    std::atomic<int>& m_received;
    std::atomic<int>& m_garbled;
};

TEST(WindowRegistry, IsSafeToUseFromManyThreadsAtOnce)
{
    std::atomic<bool> stop{false};
    std::atomic<int> received{0}, garbled{0}, posted{0}, registered{0};
    std::thread writer([&] {
        // The registry holds windows weakly: each window lives until the next replaces it, and
        // dies then while readers may hold it.
        std::shared_ptr<CountingLog> current;
        while (!stop.load()) {
            auto next = std::make_shared<CountingLog>(received, garbled);
            // The new window is registered while current still holds the old one. Assigning to
            // current first would destroy the old window while the registry still pointed to it,
            // and a reader could find nothing in between.
            CUtil::RegisterWnd(IDW_LOG_VIEWER, next);
            current = std::move(next);
            ++registered;
        }
    });
    std::vector<std::thread> readers;
    for (int r = 0; r < 4; ++r)
        readers.emplace_back([&] {
            // From the first registration on there is always a window to post to: each one
            // replaces the one before.
            while (registered.load() == 0)
                std::this_thread::yield();
            // Four readers make 20000 attempts in all. Only those that report success are counted,
            // and that number must match what the windows received.
            for (int i = 0; i < 5000; ++i)
                if (CUtil::PostText(CUtil::GetWnd(IDW_LOG_VIEWER), UWM_LOG_LINE, "line"))
                    ++posted;
        });
    for (auto& reader : readers)
        reader.join();
    // Set only after all readers have finished, so windows keep being replaced for as long as
    // anyone posts.
    stop.store(true);
    writer.join();
    // The last window died with the writer's function; this also clears the entry that pointed to
    // it.
    CUtil::RegisterWnd(IDW_LOG_VIEWER, nullptr);
    // Every post that said it went through reached a window, whole; none went astray.
    EXPECT_EQ(received.load(), posted.load());
    EXPECT_EQ(garbled.load(), 0);
    EXPECT_GT(posted.load(), 0);
    // At least two registrations, so at least one window was replaced during the run.
    EXPECT_GT(registered.load(), 1);
}

TEST(MessageParams, EveryPackedValueUnpacksAsItWas)
{
    for (const int code : {PROGRESS_START, 1, 57, 99, PROGRESS_END, PROGRESS_CANCELLED})
        EXPECT_EQ(UnpackProgress(PackProgress(code).wParam), code) << code;
    // The largest int and -1 are the edge cases: an index must keep its sign on the way through
    // lParam.
    for (const int index : {0, 1, 0x7FFFFFFF, -1})
        EXPECT_EQ(UnpackIndex(PackIndex(index).lParam), index) << index;
    // The type has its highest bit set, so a conversion that spread the sign into a wider
    // parameter, or cut the value short, could show up here.
    const auto item = PackShowItem({0xE86B1EEF, 12});
    EXPECT_EQ(UnpackShowItem(item.wParam, item.lParam).type, 0xE86B1EEFu);
    EXPECT_EQ(UnpackShowItem(item.wParam, item.lParam).row, 12);
    // Row and column are each tried with -1 while the other holds an ordinary number, so a
    // negative half must not disturb its neighbour.
    for (const CellParams cell : {CellParams{0, 0}, CellParams{-1, 3}, CellParams{40, -1}}) {
        const auto packed = PackCell(cell);
        EXPECT_EQ(UnpackCell(packed.wParam, packed.lParam).row, cell.row);
        EXPECT_EQ(UnpackCell(packed.wParam, packed.lParam).column, cell.column);
    }
    const auto control = PackControlEnable({5, true});
    EXPECT_EQ(UnpackControlEnable(control.wParam, control.lParam).control, 5);
    EXPECT_TRUE(UnpackControlEnable(control.wParam, control.lParam).enable);
    EXPECT_FALSE(UnpackEnable(PackEnable(false).lParam));
    // Both counts use the full 32 bits and must come back as large unsigned numbers, not as
    // negative ones.
    const auto parser = PackParserProgress({0xFFFFFFFF, 0x80000000});
    EXPECT_EQ(UnpackParserProgress(parser.wParam, parser.lParam).done, 0xFFFFFFFFu);
    EXPECT_EQ(UnpackParserProgress(parser.wParam, parser.lParam).total, 0x80000000u);

    // Posted and received: a cancelled task reaches the frame as -1.
    auto frame = MakeWindow();
    // WPARAM is unsigned, so the receiver must go through UnpackProgress to get the negative code
    // back.
    CUtil::PostMessageToWnd(frame, UWM_TASK_PROGRESS, PackProgress(PROGRESS_CANCELLED));
    ASSERT_EQ(frame->Posted().size(), 1u);
    EXPECT_EQ(UnpackProgress(frame->Posted()[0].wParam), PROGRESS_CANCELLED);
}

} // namespace
