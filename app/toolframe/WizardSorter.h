#pragma once
// "Wizard: Sort BHAV Instance": the user types a group and presses Sort; the sorter runs on a
// worker, asks for the package itself and writes its progress into the dialog's log. While a
// sort runs the dialog's buttons are disabled and it cannot be closed.

#include <QDialog>

#include <cstdint>
#include <memory>

#include "platform/MessageTarget.h"

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace platform {
class QtWindowTarget;
}

namespace app {

class WizardSorter : public QDialog {
    Q_OBJECT
public:
    static constexpr int kGroupId = 910, kSortId = 911, kLogId = 220;

    explicit WizardSorter(QWidget* parent = nullptr);
    ~WizardSorter() override;

    // Sort: the log emptied, the group read (hexadecimal, an optional "0x"; 0 without a
    // digit), the sorter started on a worker, the buttons disabled until it reports its end.
    void OnSort();
    // UWM_SORTER_DONE gives the buttons back; UWM_LOG_LINE appends a line. 1 for these.
    platform::LRESULT HandleMessage(platform::Message& message);

    bool IsSorting() const { return m_sorting; }
    std::uint32_t Group() const { return m_dwGroup; }
    QLineEdit* GroupEdit() const { return m_group; }
    QPlainTextEdit* LogEdit() const { return m_log; }
    QPushButton* SortButton() const { return m_sort; }
    QPushButton* OkButton() const { return m_ok; }
    QPushButton* CancelButton() const { return m_cancel; }
    // The log's text, one "\n" between lines.
    QString LogText() const;

    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void EnableButtons(bool enable);
    void Unregister();

    QLineEdit* m_group;
    QPushButton* m_sort;
    QPlainTextEdit* m_log;
    QPushButton* m_ok;
    QPushButton* m_cancel;
    std::uint32_t m_dwGroup = 0;
    bool m_sorting = false;
    std::shared_ptr<platform::QtWindowTarget> m_target;
};

} // namespace app
