#pragma once
// What the walks over every pane share: the packages they open (the corpus's, then damaged
// copies made here), a user-interaction port that answers every question No, and a watchdog that
// ends the run, naming the step, when a step stalls.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace platform {
class UserInteraction;
}

namespace testsupport {

struct WalkPackage {
    std::string name;
    std::vector<std::uint8_t> bytes;
    // The rows a walk selects, where the package says (-1 where it does not): a walk that
    // opens nothing walks nothing.
    int rows = -1;
};

// Every package of the corpus folder in name order (none without MORVEK_CORPUS), then the
// damaged copies: of a package built here that holds an item of every type a pane shows, and
// of a few corpus packages (without the corpus, those are left out), each with one count,
// offset or size changed in the package header, an index entry or an item's own header.
std::vector<WalkPackage> PaneWalkPackages();

// A small whole item of the type, as the package built here holds it; empty for a type it holds
// no item of.
std::vector<std::uint8_t> PaneItemOf(std::uint32_t type);

// Installed for its lifetime: every question gets its declining answer (No, Cancel), every
// prompt and chooser is cancelled, and every box shown is kept.
class DecliningInteraction {
public:
    DecliningInteraction();
    ~DecliningInteraction();
    DecliningInteraction(const DecliningInteraction&) = delete;
    DecliningInteraction& operator=(const DecliningInteraction&) = delete;

    std::vector<std::string> Boxes() const;
    // The boxes that say a handler let an exception escape (running out of memory among them):
    // no package, however damaged, may cause one.
    std::vector<std::string> EscapedErrors() const;

private:
    class Port;
    std::shared_ptr<Port> m_port;
    std::shared_ptr<platform::UserInteraction> m_previous;
};

// A hang would hold the run until the suite's time-out with nothing said; this ends the process
// with a failure that names the step when no new step has begun for the stall's length.
class Watchdog {
public:
    explicit Watchdog(std::chrono::seconds stall);
    ~Watchdog();
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;

    void Step(std::string what);

private:
    void Watch();

    std::chrono::seconds m_stall;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::chrono::steady_clock::time_point m_since;
    std::string m_step;
    bool m_done = false;
    std::thread m_thread;
};

} // namespace testsupport
