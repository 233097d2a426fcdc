#pragma once
// The Tool frame's "Custom Skintone Selector" tab and the menu-name dialog its scan shows for
// each skintone. The scan itself (CToolCustomSkintone) runs on a worker.

#include <QDialog>
#include <QWidget>

#include <string>

#include "app/layout/PaneView.h"

class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace app {

// "Wizard: Enter Action String Menu Name": OK ends with 1, Cancel with 2, "OK For All" with 3.
class ToolCSkinDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr int kOkForAll = 3;
    struct Members {
        std::string m_strMenuName;
        std::string m_strInfo;
    };

    explicit ToolCSkinDlg(QWidget* parent = nullptr);
    Members members;
    void Load();
    void accept() override;
    void OnOKForAll();

    QLineEdit* MenuNameEdit() const { return m_menuName; }
    QPlainTextEdit* InfoEdit() const { return m_info; }
    QPushButton* OkForAllButton() const { return m_okForAll; }

    // Runs the dialog where windows live, from any thread; after 1 or 3 the members hold the
    // edited name.
    static int Ask(Members& members);

private:
    void ReadControls();

    QLineEdit* m_menuName;
    QPlainTextEdit* m_info;
    QPushButton* m_okForAll;
};

class CustomSkinTool : public QWidget, public PaneView {
    Q_OBJECT
public:
    static constexpr int kFolderLimit = 200;

    explicit CustomSkinTool(QWidget* parent = nullptr);
    // UWM_SKIN_TOOL_ENABLE: the two path edits and Scan follow lParam. 1 for it, else 0.
    platform::LRESULT HandleMessage(platform::Message& message) override;

    void OnBrowseFolder();
    void OnBrowseSelector();
    // Starts the scan with the pane's settings as they are now; nothing without both paths.
    void OnScan();

    QLineEdit* FolderEdit() const { return m_folder; }
    QLineEdit* SelectorEdit() const { return m_selector; }
    QPushButton* BrowseFolderButton() const { return m_browseFolder; }
    QPushButton* BrowseSelectorButton() const { return m_browseSelector; }
    QCheckBox* PromptBox() const { return m_prompt; }
    QPushButton* ScanButton() const { return m_scan; }

private:
    void EnableRunControls(bool enable);

    QLineEdit* m_folder;
    QPushButton* m_browseFolder;
    QLineEdit* m_selector;
    QPushButton* m_browseSelector;
    QCheckBox* m_prompt;
    QPushButton* m_scan;
};

} // namespace app
