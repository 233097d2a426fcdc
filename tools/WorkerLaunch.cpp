/*
 * Starts a routine on a new thread through a record on the starter's stack, with an event that
 * holds the starter until the routine has been moved out.
 */
#include "tools/WorkerLaunch.h"

#include <system_error>
#include <utility>

#include "core/util/CSeException.h"
#include "core/util/GuardedBlock.h"
#include "core/util/TaskProgress.h"
#include "platform/ThreadLauncher.h"
#include "platform/WindowIds.h"
#include "platform/WindowMessages.h"
#include "platform/WindowRegistry.h"

void StartEvent::Signal()
{
    const std::shared_ptr<State> state = m_state; // taken before the starter may go
    {
        std::lock_guard lock(state->mutex);
        state->set = true;
    }
    state->signalled.notify_all();
}

void StartEvent::Wait()
{
    std::unique_lock lock(m_state->mutex);
    // The flag is tested before sleeping, so a signal given before the wait is not lost, and a
    // spurious wake-up goes back to waiting.
    m_state->signalled.wait(lock, [this] { return m_state->set; });
}

int ThreadStartRoutine(tagTHREADSTARTSTRUCT* start)
{
    TranslateStructuredException();
    // Moved to this thread's stack first, since the starter may return and destroy the record
    // after Signal.
    std::function<void()> routine(std::move(start->routine));
    start->startEvent->Signal(); // from here on the record may be gone
    const bool finished = RunGuarded([&] { routine(); });
    if (!finished)
        PostProgress(platform::UWM_TASK_PROGRESS, platform::PROGRESS_END);
    return 0;
}

bool RunOnThread(std::function<void()> routine)
{
    StartEvent started;
    tagTHREADSTARTSTRUCT start{&started, std::move(routine)};
    try {
        platform::ThreadLauncher::Instance().Launch([record = &start] { ThreadStartRoutine(record); });
    } catch (const std::system_error&) {
        return false; // no thread: nothing waits for one
    }
    started.Wait();
    return true;
}
