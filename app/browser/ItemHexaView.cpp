/*
 * Has PackHexa create the dump control inside this pane, passes each resize on to it, and turns a
 * selection notice into status line text.
 */
#include "app/browser/ItemHexaView.h"

#include "app/browser/HexDumpView.h"
#include "app/browser/HexLayout.h"
#include "app/browser/PackHexa.h"
#include "platform/WindowMessages.h"
#include "platform/WindowRegistry.h"

namespace app {

ItemHexaView::ItemHexaView(PackHexa& hexa, QWidget* parent) : QWidget(parent), m_hexa(hexa)
{
    setObjectName(QStringLiteral("ItemHexaView"));
    m_hexa.CreateDumpCtrl(this);
}

void ItemHexaView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_hexa.OnSize();
}

platform::LRESULT ItemHexaView::HandleMessage(platform::Message& message)
{
    if (message.Id() != platform::UWM_DUMP_SELECTION)
        return 0;
    // The notice belongs to the sender and is read only during this call; a null pointer posts
    // nothing.
    const auto* notice = reinterpret_cast<const DumpSelectionNotice*>(message.WParam());
    if (notice)
        CUtil::PostStatusText(HexSelectionText(notice->first, notice->last));
    return 0;
}

} // namespace app
