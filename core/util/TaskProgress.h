#pragma once
// Posts the progress of a walk over some data to the main frame: 0 first, then a counter from
// 1 each time the position has moved on by more than a hundredth (at least one unit), then 100.

#include <algorithm>
#include <cstdint>

#include "platform/WindowIds.h"
#include "platform/WindowMessages.h"
#include "platform/WindowRegistry.h"

// One progress code (UWM_TASK_PROGRESS or UWM_BLOCKING_PROGRESS) posted to the main frame.
inline void PostProgress(unsigned message, int code)
{
    CUtil::PostMessageToWnd(CUtil::GetWnd(platform::IDW_MAIN_FRAME), message, platform::PackProgress(code));
}

class TaskProgress {
public:
    // announced: the caller has posted the start already (before it knew the total).
    TaskProgress(bool enabled, unsigned message, std::uint64_t total, bool announced = false)
        : m_enabled(enabled), m_message(message), m_step(std::max<std::uint64_t>(total / 100, 1))
    {
        if (!announced)
            Post(platform::PROGRESS_START);
    }
    void Advance(std::uint64_t position)
    {
        if (m_enabled && position - m_last > m_step) {
            m_last = position;
            Post(m_counter++);
        }
    }
    void End() { Post(platform::PROGRESS_END); }

private:
    void Post(int code) const
    {
        if (m_enabled)
            PostProgress(m_message, code);
    }
    bool m_enabled;
    unsigned m_message;
    std::uint64_t m_step;
    std::uint64_t m_last = 0;
    int m_counter = 1;
};
