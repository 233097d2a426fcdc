#include "app/toolframe/ToolStatusView.h"

#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextCursor>
#include <QTextDocument>
#include <QVBoxLayout>

#include <utility>

#include "app/widgets/WidgetHelpers.h"
#include "core/util/CUtilFile.h"
#include "platform/WindowMessages.h"
#include "platform/WindowRegistry.h"

namespace app {

ToolStatusView::ToolStatusView(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_edit = new QPlainTextEdit(this);
    m_edit->setObjectName(QStringLiteral("edit658"));
    m_edit->setReadOnly(true);
    // A log of a long run would otherwise keep every append a second time for undo.
    m_edit->setUndoRedoEnabled(false);
    layout->addWidget(m_edit);
}

platform::LRESULT ToolStatusView::HandleMessage(platform::Message& message)
{
    switch (message.Id()) {
    case platform::UWM_TOOL_LOG_CLEAR:
        CUtil::TakeMessageText(message);
        ClearStatus();
        return 1;
    case platform::UWM_TOOL_STATUS_TEXT:
        SetStatusText(CUtil::TakeMessageText(message));
        return 1;
    case platform::UWM_TOOL_LOG_LINE: {
        const std::string line = CUtil::TakeMessageText(message);
        if (message.WParam() == 0)
            AppendText(QStringLiteral("\n") + CUtil::EditText(line));
        else
            AppendText(CUtil::EditText(CUtil::FormatNow() + ": " + line));
        return 1;
    }
    default:
        return 0;
    }
}

void ToolStatusView::ClearStatus()
{
    SetStatusText({});
}

QString ToolStatusView::Text() const
{
    // The raw text, not toPlainText(): that one also turns no-break spaces of names into spaces.
    QString text = m_edit->document()->toRawText();
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    return text;
}

void ToolStatusView::SetStatusText(std::string text)
{
    m_status = std::move(text);
    m_edit->setPlainText(CUtil::EditText(m_status));
}

void ToolStatusView::AppendText(const QString& text)
{
    // Inserting at the end leaves the lines already shown as they are; a whole new text would
    // lay out the full log again on every line.
    QTextCursor cursor(m_edit->document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(text);
    m_edit->setTextCursor(cursor);
    // Showing the cursor may leave the last line cut at the bottom; the end of the bar shows it whole.
    QScrollBar* bar = m_edit->verticalScrollBar();
    bar->setValue(bar->maximum());
}

} // namespace app
