#include "platform/ThreadLauncher.h"

#include <exception>
#include <new>
#include <string>

#include "platform/MessageBox.h"
#include "platform/ReportableError.h"

namespace platform {
namespace {

void RunReportingEscapes(const std::function<void()>& routine)
{
    try {
        routine();
    } catch (ReportableError& e) {
        e.Report(); // the program's own errors tell their own text, and keep their silence
    } catch (const std::bad_alloc&) {
        ShowMessageBox("Out of memory.", MB_ICONERROR);
    } catch (const std::exception& e) {
        ShowMessageBox(e.what(), MB_ICONERROR);
    } catch (...) {
        ShowMessageBox("Unknown exception.", MB_ICONERROR);
    }
}

} // namespace

ThreadLauncher& ThreadLauncher::Instance()
{
    static ThreadLauncher launcher;
    return launcher;
}

ThreadLauncher::~ThreadLauncher()
{
    // A thread object destroyed while its thread runs ends the process: wait for them.
    SetShuttingDown(true);
    JoinAll();
}

void ThreadLauncher::Launch(std::function<void()> routine)
{
    JoinFinished();
    auto done = std::make_shared<std::atomic<bool>>(false);
    std::lock_guard lock(m_mutex);
    Worker& worker = m_workers.emplace_back();
    worker.done = done;
    worker.thread = std::thread([routine = std::move(routine), done] {
        RunReportingEscapes(routine);
        done->store(true);
    });
}

void ThreadLauncher::JoinFinished()
{
    std::list<Worker> finished;
    {
        std::lock_guard lock(m_mutex);
        for (auto it = m_workers.begin(); it != m_workers.end();) {
            const auto next = std::next(it);
            if (it->done->load())
                finished.splice(finished.end(), m_workers, it);
            it = next;
        }
    }
    for (Worker& worker : finished)
        worker.thread.join();
}

void ThreadLauncher::JoinAll()
{
    for (;;) {
        std::list<Worker> workers;
        {
            std::lock_guard lock(m_mutex);
            for (auto it = m_workers.begin(); it != m_workers.end();) {
                const auto next = std::next(it);
                if (it->thread.get_id() != std::this_thread::get_id())
                    workers.splice(workers.end(), m_workers, it);
                it = next;
            }
        }
        if (workers.empty())
            return;
        // Joined outside the lock: a worker may still launch another, which the next round
        // of the loop then waits for.
        for (Worker& worker : workers)
            worker.thread.join();
    }
}

} // namespace platform
