#pragma once
// A FIFO made where a test wants a file. Code that opens it for reading the ordinary way waits
// for a writer forever; after a grace period the FIFO lets such a reader go (a writer comes and
// leaves at once, so the reader sees an empty file), so that a test of code that would block
// ends in a failure instead of hanging the suite.

#include <atomic>
#include <string>
#include <thread>

namespace testsupport {

class StuckReaderFifo {
public:
    explicit StuckReaderFifo(std::string path);
    ~StuckReaderFifo();
    StuckReaderFifo(const StuckReaderFifo&) = delete;
    StuckReaderFifo& operator=(const StuckReaderFifo&) = delete;

    bool Made() const { return m_made; }
    const std::string& Path() const { return m_path; }
    // Whether a reader was found waiting on the FIFO past the grace period and was let go.
    bool ReaderWasStuck() const { return m_stuck.load(); }

private:
    void Watch();

    std::string m_path;
    bool m_made = false;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_stuck{false};
    std::thread m_watch;
};

} // namespace testsupport
