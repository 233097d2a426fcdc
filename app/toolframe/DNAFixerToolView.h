#pragma once
// The Tool frame's "DNA Fixer" tab: the user picks a neighbourhood's characters folder and
// starts the fix, which runs on a worker (ToolDNAFixer) and reports in the tool status log.

#include <QWidget>

#include <memory>
#include <string>

#include "app/layout/PaneView.h"

class QLabel;
class QPushButton;
class ToolDNAFixer;

namespace app {

class DNAFixerToolView : public QWidget, public PaneView {
    Q_OBJECT
public:
    static constexpr int kBrowseId = 2039, kStartId = 2040, kFolderLabelId = 2041;

    explicit DNAFixerToolView(QWidget* parent = nullptr);

    // UWM_DNA_TOOL_ENABLE: the start button follows lParam (a run has ended). 1 for it, else 0.
    platform::LRESULT HandleMessage(platform::Message& message) override;

    void OnBrowseFolder();
    void OnFixFacialStructure();
    // Starts the fixer's run on a worker thread. The start button stays disabled until the
    // run has ended, however it ends; false, with the button enabled again, when no worker
    // could be started.
    bool RunOnThread(std::unique_ptr<ToolDNAFixer> fixer);

    const std::string& Folder() const { return m_strFolder; }
    QLabel* FolderLabel() const { return m_folderLabel; }
    QPushButton* BrowseButton() const { return m_browse; }
    QPushButton* StartButton() const { return m_start; }

private:
    QLabel* m_folderLabel;
    QPushButton* m_browse;
    QPushButton* m_start;
    std::string m_strFolder;
};

} // namespace app
