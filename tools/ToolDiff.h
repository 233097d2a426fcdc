#pragma once
// The Tool frame's "Scan File Diff" > "File" comparison: the index of package A against the
// index of package B. Each entry of A that passes the type, group and instance filters is
// looked up in B by its key, and reported when B lacks it or stores it with another size.
// Only the two indexes are read (and the bytes of reported entries, for their names); the
// whole report goes into the tool status log at the end.

#include <cstdint>
#include <memory>
#include <string>

#include "core/util/TaskStop.h"
#include "tools/ToolLog.h"

class CToolDiff {
public:
    // One run's settings, copied from the pane on its own thread before the run starts.
    struct Settings {
        std::string pathA, pathB;
        std::uint32_t group = 0, type = 0, instance = 0; // 0 matches any
        bool ignoreMissing = true; // entries of A that B lacks are neither reported nor counted
        // Once the listed entries reach this many characters, the others are counted, not listed.
        std::size_t reportBound = ToolLog::kBound;
    };

    explicit CToolDiff(Settings settings, std::shared_ptr<const TaskStop> stop = TaskStop::Make())
        : m_settings(std::move(settings)), m_stop(std::move(stop))
    {
    }

    // Starts a run on a worker thread and returns once the worker has it; false, with nothing
    // started, when no thread could be made. stop ends the run early when it is requested.
    static bool Start(Settings settings, std::shared_ptr<const TaskStop> stop);
    // The worker's part: UWM_DIFF_TOOL_ENABLE 0 to the pane, the run, then
    // UWM_DIFF_TOOL_ENABLE 1 however the run ended.
    void ThreadProc();
    // The comparison: status texts and progress to the main frame, the report to the log. A
    // package that cannot be opened is named in a box and ends the run without a report.
    void Run();

    int Same() const { return m_same; }
    int Different() const { return m_different; }

private:
    bool Stopped() const;

    Settings m_settings;
    std::shared_ptr<const TaskStop> m_stop;
    int m_same = 0;
    int m_different = 0;
};
