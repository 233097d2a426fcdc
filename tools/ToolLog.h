#pragma once
// The tool status log as a batch tool writes into it. The log holds what the tool posts up to
// a bound a real run stays far below; past it, pieces are left out and the log ends with a
// line that says so, and what the tool did with the rest. A tool asks Full() before it builds
// a long piece, so a run over a hostile file neither builds nor holds text nobody will see.

#include <cstddef>
#include <string>

class ToolLog {
public:
    // Four million characters: about 40,000 differing instructions described side by side.
    static constexpr std::size_t kBound = 4'000'000;

    explicit ToolLog(std::size_t bound = kBound) : m_bound(bound) {}

    // Posts the piece (a line of its own, or after the time when timed) while the log holds
    // less than its bound with it; otherwise the piece is counted as left out. False when
    // left out.
    bool Post(std::string piece, bool timed = false);
    bool Full() const { return m_full; }
    // A piece the tool did not build because the log was full.
    void LeaveOut() { ++m_leftOut; m_full = true; }
    std::size_t LeftOut() const { return m_leftOut; }
    std::size_t Posted() const { return m_posted; }

    // Once the tool is done: when pieces were left out, posts the line that says how many,
    // followed by what, which says what became of them (the tool went on, for one). The
    // line is posted even when it passes the bound.
    void Close(const std::string& what);

private:
    std::size_t m_bound;
    std::size_t m_posted = 0; // characters
    std::size_t m_leftOut = 0;
    bool m_full = false;
};
