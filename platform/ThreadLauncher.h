#pragma once
// Starts worker routines on threads of their own and keeps track of them. Whatever a routine
// lets escape is reported in an error box and ends only that routine: a worker never takes
// the program down. At exit the program first says it is shutting down (every question then
// returns at once), then waits for the workers.

#include <atomic>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <thread>

namespace platform {

class ThreadLauncher {
public:
    static ThreadLauncher& Instance();
    ~ThreadLauncher();

    // The routine's thread is known to the launcher before it starts, so a shutdown that
    // comes right after this call still waits for it.
    void Launch(std::function<void()> routine);

    // Waits for every thread started so far, but for the calling one.
    void JoinAll();

    void SetShuttingDown(bool shuttingDown) noexcept { m_shuttingDown.store(shuttingDown); }
    bool IsShuttingDown() const noexcept { return m_shuttingDown.load(); }

private:
    struct Worker {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> done;
    };

    void JoinFinished();

    std::mutex m_mutex;
    std::list<Worker> m_workers;
    std::atomic<bool> m_shuttingDown{false};
};

inline bool IsShuttingDown() noexcept
{
    return ThreadLauncher::Instance().IsShuttingDown();
}

} // namespace platform
