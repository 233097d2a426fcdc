#include "app/shownitem/LetShownItemGo.h"

#include <cstdint>

#include "core/writing/PackItemTemp.h"
#include "platform/Message.h"
#include "platform/WindowIds.h"
#include "platform/WindowMessages.h"
#include "platform/WindowRegistry.h"

namespace app {

void LetShownItemGo(PackItemTemp& current)
{
    current.Pending().Drop();
    current.Reset();
    const auto emptyPage = platform::PackIndex(3);
    CUtil::SendMessageToWnd(CUtil::GetWnd(platform::IDW_PLUGIN_TABS), platform::UWM_TAB_SELECT, emptyPage.wParam,
                            emptyPage.lParam);
    // The hex view empties at once, as the item does; the other panes when their turn comes.
    CUtil::SendMessageToWnd(CUtil::GetWnd(platform::IDW_HEXA_CONTROL), platform::UWM_CLEAR_VIEW);
    for (const std::uint16_t pane : {platform::IDW_ITEM_VIEW_TITLE, platform::IDW_ITEM_TREE_VIEW,
                                     platform::IDW_ITEM_RESOURCE_VIEW, platform::IDW_RESOURCE_EDIT})
        CUtil::PostMessageToWnd(CUtil::GetWnd(pane), platform::UWM_CLEAR_VIEW);
}

} // namespace app
