#include "tests/support/StuckReaderFifo.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>

namespace {
// Far longer than any refusing open takes, which holds the reading end for a moment only.
constexpr auto kGrace = std::chrono::seconds(2);
constexpr auto kPoll = std::chrono::milliseconds(20);
} // namespace

namespace testsupport {

StuckReaderFifo::StuckReaderFifo(std::string path) : m_path(std::move(path))
{
    m_made = ::mkfifo(m_path.c_str(), 0600) == 0;
    if (m_made)
        m_watch = std::thread([this] { Watch(); });
}

StuckReaderFifo::~StuckReaderFifo()
{
    m_stop = true;
    if (m_watch.joinable())
        m_watch.join();
}

void StuckReaderFifo::Watch()
{
    const auto start = std::chrono::steady_clock::now();
    while (!m_stop) {
        std::this_thread::sleep_for(kPoll);
        if (std::chrono::steady_clock::now() - start < kGrace)
            continue;
        // A writer's open without waiting succeeds only while a reader has the FIFO open.
        const int fd = ::open(m_path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0) {
            m_stuck = true;
            ::close(fd);
        }
    }
}

} // namespace testsupport
