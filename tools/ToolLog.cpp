/*
 * Posts a tool's pieces to the status log window until one does not fit, then only counts them;
 * Close comes last and reports that count.
 */
#include "tools/ToolLog.h"

#include <utility>

#include "core/util/CUtilFormat.h"
#include "platform/WindowIds.h"
#include "platform/WindowMessages.h"
#include "platform/WindowRegistry.h"

bool ToolLog::Post(std::string piece, bool timed)
{
    // m_posted never passes m_bound, so the subtraction cannot wrap. With 7 of 10 characters used,
    // 3 more fit and 4 do not.
    if (m_full || piece.size() > m_bound - m_posted) {
        LeaveOut();
        return false;
    }
    m_posted += piece.size();
    CUtil::PostMessageText(CUtil::GetWnd(platform::IDW_TOOL_STATUS_VIEW), platform::UWM_TOOL_LOG_LINE,
                           timed ? 1 : 0, piece);
    return true;
}

void ToolLog::Close(const std::string& what)
{
    if (m_leftOut == 0)
        return;
    const std::string line = CUtil::FormatText("The log stops here: it holds its first %zu characters, and %zu more "
                                               "pieces of it were left out. %s",
                                               m_posted, m_leftOut, what);
    CUtil::PostMessageText(CUtil::GetWnd(platform::IDW_TOOL_STATUS_VIEW), platform::UWM_TOOL_LOG_LINE, 0, line);
}
