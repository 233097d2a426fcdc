/*
 * Two inputs feed one state: OnCode sets text, bar and busy flag, while OnParserProgress moves the
 * bar alone.
 */
#include "app/ProgressState.h"

#include <algorithm>

#include "core/util/CUtilFormat.h"
#include "platform/WindowMessages.h"
#include "res/StringIds.h"

namespace app {

std::string ProgressState::IdleText()
{
    return CUtil::LoadString(IDS_INDICATOR_CAPS);
}

int ProgressState::OnCode(int code)
{
    switch (code) {
    case platform::PROGRESS_START:
        // The pane keeps its earlier text until the first percentage code arrives.
        m_hasBar = true;
        m_bar = 0;
        m_busy = true;
        return 1;
    case platform::PROGRESS_CANCELLED:
        m_percentText = CUtil::LoadString(IDS_TASK_CANCELED);
        m_bar = 0;
        m_busy = false;
        return 0;
    default:
        if (code >= 1 && code <= 99) {
            m_percentText = CUtil::FormatText("%d%s", code, "%");
            m_bar = code;
            return 1;
        }
        // Also reached by 100: the end of a task returns the bar to 0 instead of leaving it full.
        m_percentText = IdleText();
        m_bar = 0;
        m_busy = false;
        return 1;
    }
}

std::optional<int> ProgressState::OnParserProgress(std::uint32_t done, std::uint32_t total)
{
    // Done before the total is checked, so a bar appears even for a total of 0.
    if (done == 0)
        m_hasBar = true;
    if (total == 0)
        return std::nullopt;
    // 32-bit arithmetic would overflow once done passes 21 million.
    m_bar = static_cast<int>(std::min<std::uint64_t>(std::uint64_t{done} * 100 / total, 100));
    return m_bar;
}

} // namespace app
