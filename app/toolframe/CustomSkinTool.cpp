/*
 * Starts a skintone scan from two paths and a prompt choice, and asks for menu names while it
 * runs. OnScan copies the fields into a Settings value, disables the run controls and passes the
 * value to CToolCustomSkintone::Start with PromptMenuName as callback. The callback opens
 * ToolCSkinDlg through platform::RunDialog, so a name goes from the worker to the dialog and back
 * in a Members struct. The controls come back when UWM_SKIN_TOOL_ENABLE reaches HandleMessage, or
 * at once when Start returns false.
 */
#include "app/toolframe/CustomSkinTool.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/widgets/TextLineEdit.h"
#include "app/widgets/WidgetHelpers.h"
#include "core/util/CUtilFormat.h"
#include "core/util/CUtilPrompt.h"
#include "platform/MessageBox.h"
#include "platform/UserInteraction.h"
#include "platform/WindowIds.h"
#include "platform/WindowMessages.h"
#include "platform/WindowRegistry.h"
#include "tools/ToolCustomSkintone.h"

namespace app {

namespace {

// The menu-name dialog, asked from the scan's worker.
int PromptMenuName(std::string& menuName, const std::string& info)
{
    // The braces fill Members by position, so the name must stay its first field and the info text
    // its second.
    ToolCSkinDlg::Members members{menuName, info};
    const int result = ToolCSkinDlg::Ask(members);
    // After a Cancel the caller's menuName keeps its old text; the returned code tells the answers
    // apart.
    if (result == platform::IDOK || result == ToolCSkinDlg::kOkForAll)
        menuName = members.m_strMenuName;
    return result;
}

} // namespace

// ---- The menu-name dialog ----

ToolCSkinDlg::ToolCSkinDlg(QWidget* parent)
    : QDialog(parent), m_menuName(new QLineEdit), m_info(new QPlainTextEdit),
      m_okForAll(new QPushButton(QStringLiteral("OK For All")))
{
    setObjectName(QStringLiteral("ToolCSkinDlg"));
    setWindowTitle(QStringLiteral("Wizard: Enter Action String Menu Name"));
    m_menuName->setObjectName(QStringLiteral("edit641"));
    m_info->setObjectName(QStringLiteral("edit661"));
    m_info->setReadOnly(true);
    m_info->setMinimumSize(460, 160);
    auto* ok = new QPushButton(QStringLiteral("OK"));
    auto* cancel = new QPushButton(QStringLiteral("Cancel"));
    // Enter in the name edit then counts as plain OK, not as OK For All.
    ok->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(m_okForAll);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_menuName);
    layout->addWidget(m_info, 1);
    layout->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &ToolCSkinDlg::accept);
    connect(cancel, &QPushButton::clicked, this, &ToolCSkinDlg::reject);
    connect(m_okForAll, &QPushButton::clicked, this, &ToolCSkinDlg::OnOKForAll);
}

void ToolCSkinDlg::Load()
{
    m_menuName->setText(QString::fromStdString(members.m_strMenuName));
    m_info->setPlainText(CUtil::EditText(members.m_strInfo));
}

// Takes back just the name: the info edit is read-only, so m_strInfo cannot have changed.
void ToolCSkinDlg::ReadControls()
{
    members.m_strMenuName = m_menuName->text().toStdString();
}

// Overrides QDialog::accept so that the name is read before the dialog closes; the code given to
// done() is what exec() returns in Ask.
void ToolCSkinDlg::accept()
{
    ReadControls();
    done(platform::IDOK);
}

void ToolCSkinDlg::OnOKForAll()
{
    ReadControls();
    done(kOkForAll);
}

int ToolCSkinDlg::Ask(Members& members)
{
    // The reference capture holds because RunDialog hands back the lambda's result, so it has run
    // before Ask returns. The dialog is built inside the lambda because Qt widgets must be created
    // on the GUI thread.
    return platform::RunDialog([&members] {
        ToolCSkinDlg dialog;
        dialog.members = members;
        dialog.Load();
        // Closed any other way (Esc, the close box) it is a Cancel.
        int result = dialog.exec();
        // Cancel and Esc both end in QDialog::reject, which gives 0; that becomes IDCANCEL here,
        // and the caller's members stay untouched.
        if (result != platform::IDOK && result != kOkForAll)
            result = platform::IDCANCEL;
        else
            members = dialog.members;
        return result;
    });
}

// ---- The pane ----

CustomSkinTool::CustomSkinTool(QWidget* parent)
    : QWidget(parent), m_folder(new QLineEdit), m_browseFolder(new QPushButton(QStringLiteral("Browse"))),
      m_selector(new QLineEdit), m_browseSelector(new QPushButton(QStringLiteral("Browse"))),
      m_prompt(new QCheckBox(QStringLiteral(" Prompt for Menu Name"))), m_scan(new QPushButton(QStringLiteral("Scan")))
{
    setObjectName(QStringLiteral("CustomSkinTool"));
    m_folder->setObjectName(QStringLiteral("folder"));
    m_selector->setObjectName(QStringLiteral("selector"));
    MarkNotAStoredText(m_selector); // the path of a package to read
    m_browseFolder->setObjectName(QStringLiteral("browseFolder"));
    m_browseSelector->setObjectName(QStringLiteral("browseSelector"));
    m_prompt->setObjectName(QStringLiteral("prompt"));
    m_scan->setObjectName(QStringLiteral("scan"));
    // The selector path gets no such limit, and OnScan does not check its length either.
    CUtil::LimitTyping(m_folder, kFolderLimit, false);

    auto* folderBox = new QGroupBox(QStringLiteral("Skintone Folder"));
    auto* folderRow = new QHBoxLayout(folderBox);
    folderRow->addWidget(m_folder, 1);
    folderRow->addWidget(m_browseFolder);
    auto* selectorBox = new QGroupBox(QStringLiteral("Custom Skintone Selector File"));
    auto* selectorRow = new QHBoxLayout(selectorBox);
    selectorRow->addWidget(m_selector, 1);
    selectorRow->addWidget(m_browseSelector);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(m_prompt);
    bottom->addStretch(1);
    bottom->addWidget(m_scan);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(folderBox);
    layout->addWidget(selectorBox);
    layout->addLayout(bottom);
    layout->addStretch(1);

    connect(m_browseFolder, &QPushButton::clicked, this, &CustomSkinTool::OnBrowseFolder);
    connect(m_browseSelector, &QPushButton::clicked, this, &CustomSkinTool::OnBrowseSelector);
    connect(m_scan, &QPushButton::clicked, this, &CustomSkinTool::OnScan);
}

void CustomSkinTool::OnBrowseFolder()
{
    std::string folder;
    // Cancel empties the folder, as the form always did.
    if (!CUtil::PromptFolder(folder))
        folder.clear();
    m_folder->setText(QString::fromStdString(folder));
}

void CustomSkinTool::OnBrowseSelector()
{
    CUtil::BrowsePackage(m_selector);
}

void CustomSkinTool::OnScan()
{
    // A folder longer than the form takes (a browsed one can be) is refused with the warning.
    if (!CUtil::WithinLimits({{m_folder, kFolderLimit}}))
        return;
    // A copy of the fields, so that the worker need not touch widgets, which belong to the GUI
    // thread.
    CToolCustomSkintone::Settings settings{m_folder->text().toStdString(), m_selector->text().toStdString(),
                                           m_prompt->isChecked()};
    if (settings.folder.empty() || settings.selectorFile.empty())
        return;
    // Posted before the start, so that the clearing is queued ahead of whatever the new run posts
    // to that view.
    CUtil::PostMessageToWnd(CUtil::GetWnd(platform::IDW_TOOL_STATUS_VIEW), platform::UWM_TOOL_LOG_CLEAR);
    EnableRunControls(false);
    if (!CToolCustomSkintone::Start(std::move(settings), PromptMenuName))
        EnableRunControls(true);
}

// The Browse buttons and the prompt box stay enabled during a run; a change made there counts for
// the next scan, as the running one has its own copy of the settings.
void CustomSkinTool::EnableRunControls(bool enable)
{
    m_folder->setEnabled(enable);
    m_selector->setEnabled(enable);
    m_scan->setEnabled(enable);
}

platform::LRESULT CustomSkinTool::HandleMessage(platform::Message& message)
{
    if (message.Id() != platform::UWM_SKIN_TOOL_ENABLE)
        return 0;
    EnableRunControls(platform::UnpackEnable(message.LParam()));
    return 1;
}

} // namespace app
