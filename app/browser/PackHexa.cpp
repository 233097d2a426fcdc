/*
 * Ties one HexDumpView to the current item. CreateDumpCtrl has to run first: ShowItem, Clear and
 * OnSize do nothing until both host and view are set. A UWM_CLEAR_VIEW message to the registered
 * target also ends in Clear.
 */
#include "app/browser/PackHexa.h"

#include <QWidget>

#include "app/browser/HexDumpView.h"
#include "core/package/PackItem.h"
#include "platform/WindowIds.h"
#include "platform/WindowMessages.h"
#include "platform/WindowRegistry.h"
#include "platform/gui/QtWindowTarget.h"

namespace app {

PackHexa::PackHexa() = default;

PackHexa::~PackHexa()
{
    // If the view is already destroyed, the QPointer is null and this delete does nothing.
    delete m_view.data();
}

HexDumpView* PackHexa::View() const
{
    return m_view;
}

HexDumpView* PackHexa::CreateDumpCtrl(QWidget* host)
{
    if (!host)
        return nullptr;
    m_host = host;
    auto* view = new HexDumpView(host);
    view->setGeometry(host->rect());
    view->SetToolTipsEnabled(true);
    view->SetColour(7, QColor(0xEE, 0xEE, 0xFF)); // 0xFFEEEE
    view->SetColour(2, Qt::black);
    view->SetToolTipPattern(kToolTipPattern);
    view->SetNotifyWindow(host);
    view->show();
    m_view = view;
    // Letting the shown item go empties the view.
    m_target = std::make_shared<platform::QtWindowTarget>(view, [this](platform::Message& message) {
        if (message.Id() != platform::UWM_CLEAR_VIEW)
            return platform::LRESULT{0};
        Clear();
        return platform::LRESULT{1};
    });
    CUtil::RegisterWnd(platform::IDW_HEXA_CONTROL, m_target);
    // Has to follow the assignment of m_view, without which Clear would return with nothing set.
    Clear();
    return view;
}

void PackHexa::ShowItem()
{
    // An item without data leaves the previous bytes on view; emptying it takes a call to Clear.
    if (m_item && m_item->HasData() && m_host && m_view)
        m_view->SetData(m_item->GetData().data(), m_item->GetData().size());
}

void PackHexa::Clear()
{
    // The empty buffer: one byte of 0, as the view has always shown between items.
    static constexpr std::uint8_t kEmpty = 0;
    if (m_host && m_view)
        m_view->SetData(&kEmpty, 1);
}

void PackHexa::OnSize()
{
    if (m_host && m_view)
        m_view->setGeometry(m_host->rect());
}

} // namespace app
