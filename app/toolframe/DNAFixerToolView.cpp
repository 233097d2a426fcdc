/*
 * Runs the facial structure fix on a chosen folder, with the start button disabled meanwhile.
 * OnBrowseFolder stores the folder, OnFixFacialStructure builds a fixer from it, and RunOnThread
 * hands the fixer to a worker. When the worker's lambda ends, a posted message reaches
 * HandleMessage and enables the button again.
 */
#include "app/toolframe/DNAFixerToolView.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

#include "core/util/CUtilFormat.h"
#include "core/util/CUtilPrompt.h"
#include "platform/WindowIds.h"
#include "platform/WindowMessages.h"
#include "platform/WindowRegistry.h"
#include "tools/ToolDNAFixer.h"
#include "tools/WorkerLaunch.h"

namespace app {

DNAFixerToolView::DNAFixerToolView(QWidget* parent)
    : QWidget(parent), m_folderLabel(new QLabel(QStringLiteral("Select neighborhood characters folder"))),
      m_browse(new QPushButton(QStringLiteral("..."))), m_start(new QPushButton(QStringLiteral("Fix Facial Structure")))
{
    setObjectName(QStringLiteral("DNAFixerToolView"));
    m_folderLabel->setObjectName(QStringLiteral("folderLabel"));
    m_browse->setObjectName(QStringLiteral("browse"));
    m_start->setObjectName(QStringLiteral("start"));
    m_folderLabel->setFrameShape(QFrame::StyledPanel);
    m_folderLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_folderLabel->setMinimumWidth(200);
    m_browse->setFixedWidth(m_browse->fontMetrics().horizontalAdvance(QStringLiteral("...")) + 24);

    auto* layout = new QGridLayout(this);
    layout->addWidget(m_folderLabel, 0, 0);
    layout->addWidget(m_browse, 0, 1);
    layout->addWidget(m_start, 1, 0, 1, 1, Qt::AlignLeft);
    layout->setColumnStretch(0, 1);
    layout->setRowStretch(2, 1);

    // The form's own prompt until a folder is chosen.
    m_folderLabel->setText(QString::fromStdString(CUtil::LoadString(950)));
    connect(m_browse, &QPushButton::clicked, this, &DNAFixerToolView::OnBrowseFolder);
    connect(m_start, &QPushButton::clicked, this, &DNAFixerToolView::OnFixFacialStructure);
}

void DNAFixerToolView::OnBrowseFolder()
{
    std::string folder;
    if (!CUtil::PromptFolder(folder))
        return;
    // Kept apart from the label, whose first text is a prompt and not a path. A cancelled chooser
    // changes neither.
    m_strFolder = folder;
    m_folderLabel->setText(QString::fromStdString(folder));
}

void DNAFixerToolView::OnFixFacialStructure()
{
    RunOnThread(std::make_unique<ToolDNAFixer>(m_strFolder));
}

bool DNAFixerToolView::RunOnThread(std::unique_ptr<ToolDNAFixer> fixer)
{
    // A second run over the same files while one is going would rewrite them under it.
    m_start->setEnabled(false);
    // A lambda holding a unique_ptr could not be copied; the shared_ptr allows copies and keeps
    // the fixer alive until the last one is gone.
    std::shared_ptr<ToolDNAFixer> owned(std::move(fixer));
    // Without the leading :: the name would find this member function instead of the free one.
    const bool started = ::RunOnThread([owned] {
        // Declared before Run(), so that its destructor posts after Run() has returned or thrown.
        // The lambda finds the pane by window id and captures no pointer to it.
        const CUtil::PostAtScopeEnd enableAtEnd(CUtil::GetWnd(platform::IDW_DNA_FIXER_TOOL_VIEW),
                                                platform::UWM_DNA_TOOL_ENABLE, platform::PackEnable(true));
        owned->Run();
    });
    // With no worker there is no scope end to post the enabling message.
    if (!started)
        m_start->setEnabled(true);
    return started;
}

platform::LRESULT DNAFixerToolView::HandleMessage(platform::Message& message)
{
    if (message.Id() != platform::UWM_DNA_TOOL_ENABLE)
        return 0;
    m_start->setEnabled(platform::UnpackEnable(message.LParam()));
    return 1;
}

} // namespace app
