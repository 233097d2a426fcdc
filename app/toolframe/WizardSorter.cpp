/*
 * Sorts the BHAVs of one group on a worker and shows its progress. While the dialog is open, a
 * message target stands under IDW_WIZARD_SORTER; OnSort starts the worker, whose reports arrive in
 * HandleMessage as log lines and a final UWM_SORTER_DONE. m_sorting links the two ends: set before
 * the start and cleared by that message or a failed start, it makes done and closeEvent refuse to
 * close in between.
 */
#include "app/toolframe/WizardSorter.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>
#include <QTextDocument>
#include <QVBoxLayout>

#include "app/widgets/WidgetHelpers.h"
#include "core/util/CUtilFile.h"
#include "core/util/CUtilFormat.h"
#include "core/util/CUtilNumber.h"
#include "platform/WindowIds.h"
#include "platform/WindowMessages.h"
#include "platform/WindowRegistry.h"
#include "platform/gui/QtWindowTarget.h"
#include "tools/PackFileHelper.h"
#include "tools/WorkerLaunch.h"

namespace app {

WizardSorter::WizardSorter(QWidget* parent)
    : QDialog(parent), m_group(new QLineEdit(QStringLiteral("0xFFFFFFFF"))), m_sort(new QPushButton(QStringLiteral("Sort"))),
      m_log(new QPlainTextEdit), m_ok(new QPushButton(QStringLiteral("OK"))),
      m_cancel(new QPushButton(QStringLiteral("Cancel")))
{
    setObjectName(QStringLiteral("WizardSorter"));
    setWindowTitle(QStringLiteral("Wizard: Sort BHAV Instance"));
    m_group->setObjectName(QStringLiteral("edit910"));
    m_sort->setObjectName(QStringLiteral("button911"));
    m_log->setObjectName(QStringLiteral("edit220"));
    m_log->setLineWrapMode(QPlainTextEdit::NoWrap);
    // A long sort's log would otherwise keep every append a second time for undo.
    m_log->setUndoRedoEnabled(false);
    m_ok->setDefault(true);

    auto* text = new QLabel(QStringLiteral(
        "This tool will sort instance of BHAVs. Please back up the file before sorting. Enter the group number and "
        "click sort. Opcodes will be rearranged automatically but pie menus and animation string targets won't be "
        "changed."));
    text->setWordWrap(true);
    // The inner rows start without a parent; addLayout below hands them and their widgets to the
    // dialog, which then deletes them.
    auto* groupRow = new QHBoxLayout;
    groupRow->addWidget(m_group, 1);
    groupRow->addWidget(m_sort);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(text);
    layout->addLayout(groupRow);
    layout->addWidget(m_log, 1);
    layout->addLayout(buttons);
    resize(620, 380);

    connect(m_sort, &QPushButton::clicked, this, &WizardSorter::OnSort);
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
}

WizardSorter::~WizardSorter()
{
    // Covers a dialog destroyed without passing through done: the target's callback holds a bare
    // pointer to this dialog and must not stay registered.
    Unregister();
}

void WizardSorter::showEvent(QShowEvent* event)
{
    // Registered while it is open, so the sorter's lines find it and nothing finds it after.
    if (!m_target) {
        m_target = std::make_shared<platform::QtWindowTarget>(
            this, [this](platform::Message& message) { return HandleMessage(message); });
        CUtil::RegisterWnd(platform::IDW_WIZARD_SORTER, m_target);
    }
    QDialog::showEvent(event);
}

void WizardSorter::Unregister()
{
    if (!m_target)
        return;
    // Another dialog may have registered under the same id since; its entry is left alone, so only
    // this dialog's own target is removed.
    if (CUtil::GetWnd(platform::IDW_WIZARD_SORTER) == m_target)
        CUtil::RegisterWnd(platform::IDW_WIZARD_SORTER, nullptr);
    m_target.reset();
}

void WizardSorter::done(int result)
{
    // Esc, the close box, OK and Cancel all end here: refused while a sort runs, since the
    // sorter still writes into this dialog and may yet ask where to save.
    if (m_sorting)
        return;
    // m_target is null afterwards, so showing the same dialog again registers a new target.
    Unregister();
    QDialog::done(result);
}

void WizardSorter::closeEvent(QCloseEvent* event)
{
    if (m_sorting) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void WizardSorter::OnSort()
{
    m_log->clear();
    m_dwGroup = CUtil::HexToUInt(m_group->text().toStdString());
    // The worker gets a copy of the number, so it never reads the dialog, and typing another group
    // during the run changes nothing.
    const std::uint32_t group = m_dwGroup;
    // Disabled before the start, so a report of the end cannot be undone by a late disable. If no
    // worker starts, no report will come and the buttons are given back here.
    EnableButtons(false);
    if (!::RunOnThread([group] { PackFileHelper::SortBhav(group); }))
        EnableButtons(true);
}

void WizardSorter::EnableButtons(bool enable)
{
    // The flag and the buttons change together, so the ways to close that bypass the buttons
    // follow the same state.
    m_sorting = !enable;
    m_sort->setEnabled(enable);
    m_ok->setEnabled(enable);
    m_cancel->setEnabled(enable);
}

platform::LRESULT WizardSorter::HandleMessage(platform::Message& message)
{
    switch (message.Id()) {
    case platform::UWM_SORTER_DONE:
        EnableButtons(true);
        return 1;
    case platform::UWM_LOG_LINE: {
        const std::string text = CUtil::TakeMessageText(message);
        // A zero wParam ends the line, any other value starts one with the time and leaves it
        // open: "Saving" with 1, then "ok" with 0, reads "  <time>: Saving ok" followed by a line
        // break.
        std::string line = message.WParam() == 0 ? CUtil::FormatText(" %s\r\n", text)
                                                 : CUtil::FormatText("  %s: %s", CUtil::FormatNow(), text);
        // A separate cursor at the end, so a selection the user made in the log is not replaced by
        // the new text.
        QTextCursor end(m_log->document());
        end.movePosition(QTextCursor::End);
        end.insertText(CUtil::EditText(line));
        return 1;
    }
    default:
        return 0;
    }
}

QString WizardSorter::LogText() const
{
    // Raw text keeps no-break spaces, which toPlainText would turn into plain ones, but it
    // separates lines with U+2029.
    QString text = m_log->document()->toRawText();
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    return text;
}

} // namespace app
