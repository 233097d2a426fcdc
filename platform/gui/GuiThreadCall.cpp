#include "platform/gui/GuiThreadCall.h"

#include <QPointer>

#include "platform/MessageBox.h"
#include "platform/UserInteraction.h"

#include <QThread>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

#include "platform/gui/GuardedHandler.h"

namespace platform {
namespace {

// Every waiting call shares one lock and one signal: calls that wait are few (a Send, a question)
// and they are seldom waiting at the same time.
struct WaitBoard {
    std::mutex mutex;
    std::condition_variable changed;
};

WaitBoard& Board()
{
    static WaitBoard board;
    return board;
}

// The shutdown switch may also be thrown without waking anyone (the thread launcher's own exit):
// waiting callers look at it again this often.
constexpr std::chrono::milliseconds kShutdownRecheck{100};

enum class Stage { Pending, Running, Done, Dropped };

// What the queued side holds of a call. The caller's work is only ever touched between Pending
// and Done, so a caller that gave the call up may already be gone when the ticket is dropped.
class Ticket {
public:
    Ticket(std::shared_ptr<Stage> stage, const std::function<void()>& work) : m_stage(std::move(stage)), m_work(work)
    {
    }
    Ticket(const Ticket&) = delete;
    Ticket& operator=(const Ticket&) = delete;

    // Destroyed unrun when its context died with the call still queued.
    ~Ticket() { Advance(Stage::Pending, Stage::Dropped); }

    void Run()
    {
        if (!Advance(Stage::Pending, Stage::Running))
            return; // its caller gave it up
        RunGuardedHandler(m_work);
        Advance(Stage::Running, Stage::Done);
    }

private:
    bool Advance(Stage from, Stage to)
    {
        WaitBoard& board = Board();
        {
            std::lock_guard lock(board.mutex);
            if (*m_stage != from)
                return false;
            *m_stage = to;
        }
        board.changed.notify_all();
        return true;
    }

    std::shared_ptr<Stage> m_stage;
    const std::function<void()>& m_work;
};

bool WaitForEnd(Stage& stage)
{
    WaitBoard& board = Board();
    std::unique_lock lock(board.mutex);
    for (;;) {
        if (stage == Stage::Done)
            return true;
        if (stage == Stage::Dropped)
            return false;
        if (stage == Stage::Pending && IsGuiShuttingDown()) {
            stage = Stage::Dropped;
            return false;
        }
        board.changed.wait_for(lock, kShutdownRecheck);
    }
}

} // namespace

bool CallOnThreadOf(QObject* context, const std::function<void()>& work)
{
    if (!context)
        return false;
    if (context->thread() == QThread::currentThread()) {
        RunGuardedHandler(work);
        return true;
    }
    if (IsGuiShuttingDown())
        return false;

    auto stage = std::make_shared<Stage>(Stage::Pending);
    auto ticket = std::make_shared<Ticket>(stage, work);
    const bool queued =
        QMetaObject::invokeMethod(context, [ticket = std::move(ticket)] { ticket->Run(); }, Qt::QueuedConnection);
    return queued && WaitForEnd(*stage);
}

void ReleaseWaitingCalls()
{
    // Taken once so that no caller is between its look at the switch and its wait.
    { std::lock_guard lock(Board().mutex); }
    Board().changed.notify_all();
}

void InstallGuiDialogRunner(QObject* context)
{
    QPointer<QObject> target(context);
    SetDialogRunner([target](const DialogRun& dialog) {
        int result = IDCANCEL;
        if (!target || !CallOnThreadOf(target.data(), [&] { result = dialog(); }))
            return IDCANCEL;
        return result;
    });
}

} // namespace platform
