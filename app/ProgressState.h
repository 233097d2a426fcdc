#pragma once
// What the main frame shows of a long task: the progress codes that tasks post (0 starts, 1 to
// 99 is the percentage, -1 cancels, anything else ends), the text of the percentage pane, the
// bar's position, and whether a task runs (which disables File "Exit"). Plain state, so the
// protocol is tested without a window.

#include <cstdint>
#include <optional>
#include <string>

namespace app {

class ProgressState {
public:
    // One code: the new state, and the handler's result (0 for a cancel, else 1).
    int OnCode(int code);
    // The parser's count: the bar at done / total in percent, computed in 64 bits and kept
    // within 0 to 100; none (no change) for a total of 0. A done count of 0 makes the bar.
    std::optional<int> OnParserProgress(std::uint32_t done, std::uint32_t total);

    bool IsBusy() const { return m_busy; }
    int Bar() const { return m_bar; }
    bool HasBar() const { return m_hasBar; }
    // The percentage pane's text: "CAP" when no task shows there.
    const std::string& PercentText() const { return m_percentText; }

private:
    bool m_busy = false;
    bool m_hasBar = false;
    int m_bar = 0;
    std::string m_percentText = IdleText();
    static std::string IdleText();
};

} // namespace app
