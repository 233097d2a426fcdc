#include "app/widgets/StatusNotice.h"

#include "core/CUtilFormat.h"
#include "platform/WindowRegistry.h"
#include "res/StringIds.h"

namespace app {

void CountClaimNotice::Show(const std::string& text)
{
    if (!text.empty()) {
        CUtil::PostStatusText(text);
        m_told = true;
    } else if (m_told) {
        CUtil::PostStatusText(CUtil::LoadString(IDS_STATUS_READY));
        m_told = false;
    }
}

} // namespace app
