#include "app/widgets/StatusNotice.h"

#include <QFontMetrics>

#include "core/util/CUtilFormat.h"
#include "platform/WindowRegistry.h"
#include "res/StringIds.h"

namespace app {

QString ElideAtWord(const QString& text, const QFontMetrics& metrics, int width)
{
    if (metrics.horizontalAdvance(text) <= width)
        return text;
    const QString ellipsis(QChar(0x2026));
    // The longest run of whole words that fits with the ellipsis; a first word too wide for
    // the pane is cut where it must be.
    QString shown;
    for (qsizetype end = text.indexOf(QLatin1Char(' ')); end > 0; end = text.indexOf(QLatin1Char(' '), end + 1)) {
        const QString words = text.left(end);
        if (metrics.horizontalAdvance(words + ellipsis) > width)
            break;
        shown = words;
    }
    if (shown.isEmpty())
        return metrics.elidedText(text, Qt::ElideRight, width);
    return shown + ellipsis;
}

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
