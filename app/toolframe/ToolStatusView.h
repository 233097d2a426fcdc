#pragma once
// The pane below the tabs of the "Tool" frame: a read-only text that shows what the tools
// report. Tool engines run on workers and never touch it; they post to its id, and the
// messages arrive here on the GUI thread, in the order they were posted.

#include <QString>
#include <QWidget>

#include <string>

#include "app/layout/PaneView.h"

class QPlainTextEdit;

namespace app {

class ToolStatusView : public QWidget, public PaneView {
public:
    explicit ToolStatusView(QWidget* parent = nullptr);

    // UWM_TOOL_LOG_CLEAR, UWM_TOOL_STATUS_TEXT and UWM_TOOL_LOG_LINE give 1, anything else 0.
    platform::LRESULT HandleMessage(platform::Message& message) override;

    // Empties the status and the edit, as a new dump of a folder begins.
    void ClearStatus();

    // The edit's whole text, one "\n" between lines.
    QString Text() const;

private:
    void SetStatusText(std::string text);
    void AppendText(const QString& text);

    std::string m_status;
    QPlainTextEdit* m_edit = nullptr;
};

} // namespace app
