#pragma once
// How the long jobs of the menus and tool panes start on a worker thread: the starter hands
// the worker a start record, waits only until the worker has taken what it needs from it, and
// returns; the worker runs the routine inside the guarded block, so a failure is reported in a
// box and ends only that worker. The worker owns the tool object the routine runs on.

#include <functional>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "core/files/FileWriteClaim.h"

// The start event: set once by the worker, waited for by the starter. The worker signals
// through a share of its state of its own, so the starter may leave (and the event go) while
// the worker is still inside Signal.
class StartEvent {
public:
    void Signal();
    void Wait();

private:
    struct State {
        std::mutex mutex;
        std::condition_variable signalled;
        bool set = false;
    };
    std::shared_ptr<State> m_state = std::make_shared<State>();
};

// The start record; valid only until the worker has signalled the start event.
struct tagTHREADSTARTSTRUCT {
    StartEvent* startEvent = nullptr;
    // The routine with the tool object it runs on (which it owns).
    std::function<void()> routine;
};

// The worker's entry: takes the routine out of the record, signals, runs it guarded. A routine
// that ends by an exception has it reported with its own text, and the end of its task is
// posted (UWM_TASK_PROGRESS 100) so that File "Exit" is not left disabled. Always 0.
int ThreadStartRoutine(tagTHREADSTARTSTRUCT* start);

// Starts the routine on a worker thread and returns once the worker has taken it; false, with
// nothing started, when no thread could be made.
bool RunOnThread(std::function<void()> routine);

// The routine, a member of the tool's class, runs on the tool, which the worker keeps alive
// until the routine has returned.
template <typename Tool>
bool RunOnThread(std::unique_ptr<Tool> tool, void (Tool::*routine)())
{
    std::shared_ptr<Tool> owned(std::move(tool));
    return RunOnThread([owned, routine] { ((*owned).*routine)(); });
}
