#pragma once
// The stop request of one worker task. Each task gets a fresh one, shared by whoever starts
// the task and the worker that checks it before each step: a stop asked of an earlier task
// never stops a later one, and a task started after a stop is not born stopped.

#include <atomic>
#include <memory>

class TaskStop {
public:
    static std::shared_ptr<TaskStop> Make() { return std::make_shared<TaskStop>(); }

    void RequestStop() noexcept { m_stop.store(true, std::memory_order_release); }
    bool StopRequested() const noexcept { return m_stop.load(std::memory_order_acquire); }

private:
    std::atomic<bool> m_stop{false};
};
