#pragma once
// Three tabs of the Tool frame: the package dumper (resources that pass a group, type and
// instance filter copied into a new package), the map (look-ups in the name dictionaries) and
// the parser (chosen resource types of a package dumped as text, on a worker).

#include <QWidget>

#include <array>
#include <memory>
#include <string>

#include "app/layout/PaneView.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
struct ParserOptions;
class TaskStop;

namespace app {

class DumperTool : public QWidget, public PaneView {
    Q_OBJECT
public:
    explicit DumperTool(QWidget* parent = nullptr);
    platform::LRESULT HandleMessage(platform::Message&) override { return 0; }

    void OnGroupSelChange();
    void OnTypeSelChange();
    void OnBrowse();
    void OnDump();
    void OnSelectFolder();

    QComboBox* GroupCombo() const { return m_group; }
    QComboBox* TypeCombo() const { return m_type; }
    QLineEdit* InstanceEdit() const { return m_instance; }
    QLineEdit* PackageEdit() const { return m_package; }
    QLineEdit* FolderEdit() const { return m_folder; }
    QPushButton* BrowseButton() const { return m_browse; }
    QPushButton* DumpButton() const { return m_dump; }
    QPushButton* SelectFolderButton() const { return m_selectFolder; }

private:
    QComboBox* m_group;
    QComboBox* m_type;
    QLineEdit* m_instance;
    QLineEdit* m_package;
    QLineEdit* m_folder;
    QPushButton* m_browse;
    QPushButton* m_dump;
    QPushButton* m_selectFolder;
};

class DicTool : public QWidget, public PaneView {
    Q_OBJECT
public:
    // The four look-ups, in the order of their group boxes.
    enum Search { ObjectGuid, SemiGroup, GroupSemi, GroupObject };

    explicit DicTool(QWidget* parent = nullptr);
    platform::LRESULT HandleMessage(platform::Message&) override { return 0; }

    void OnSearch(Search search);

    QLineEdit* Input(Search search) const { return m_inputs[search]; }
    QPushButton* SearchButton(Search search) const { return m_buttons[search]; }
    QPlainTextEdit* ResultEdit() const { return m_resultEdit; }
    // The last result as the look-up made it ("\r\n" between lines).
    const std::string& Result() const { return m_result; }

private:
    std::array<QLineEdit*, 4> m_inputs{};
    std::array<QPushButton*, 4> m_buttons{};
    QPlainTextEdit* m_resultEdit;
    std::string m_result;
};

class ToolParserView : public QWidget, public PaneView {
    Q_OBJECT
public:
    // The option boxes 852 to 861, then the external parser's 862.
    enum Option { Operands, BCON, BHAV, GLOB, CTSS, NREF, OBJD, PTBP, STR, TTAs, External, OptionCount };

    explicit ToolParserView(QWidget* parent = nullptr);
    // UWM_PARSER_TOOL_ENABLE: "Scan" follows lParam (a dump has ended). 1 for it, else 0.
    platform::LRESULT HandleMessage(platform::Message& message) override;

    void OnBrowsePackage();
    void OnBrowseOutput();
    void OnParseUsingExternal();
    void EnableOptions(bool external);
    void OnScan();
    // What a dump takes from the pane, copied here (on the pane's thread) before it starts.
    ParserOptions Options() const;

    QLineEdit* PackageEdit() const { return m_package; }
    QLineEdit* TextEdit() const { return m_text; }
    QPushButton* ScanButton() const { return m_scan; }
    QPushButton* BrowsePackageButton() const { return m_browsePackage; }
    QPushButton* BrowseOutputButton() const { return m_browseOutput; }
    QCheckBox* OptionBox(Option option) const { return m_options[option]; }

private:
    QLineEdit* m_package;
    QLineEdit* m_text;
    QPushButton* m_browsePackage;
    QPushButton* m_browseOutput;
    QPushButton* m_scan;
    std::array<QCheckBox*, OptionCount> m_options{};
};

class ToolBHAVDiff : public QWidget, public PaneView {
    Q_OBJECT
public:
    explicit ToolBHAVDiff(QWidget* parent = nullptr);
    platform::LRESULT HandleMessage(platform::Message&) override { return 0; }

    void OnBrowseA();
    void OnBrowseB();
    // Starts the comparison on a worker with the pane's texts as they are now. The pane stays
    // usable: a second comparison may start while one runs.
    void OnCompare();

    QLineEdit* GroupEdit() const { return m_group; }
    QLineEdit* InstanceEdit() const { return m_instance; }
    QLineEdit* PathAEdit() const { return m_pathA; }
    QLineEdit* PathBEdit() const { return m_pathB; }
    QPushButton* BrowseAButton() const { return m_browseA; }
    QPushButton* BrowseBButton() const { return m_browseB; }
    QPushButton* CompareButton() const { return m_compare; }

private:
    void Browse(QLineEdit* path);

    QLineEdit* m_group;
    QLineEdit* m_instance;
    QLineEdit* m_pathA;
    QLineEdit* m_pathB;
    QPushButton* m_browseA;
    QPushButton* m_browseB;
    QPushButton* m_compare;
};

// "Scan File Diff" > "File": the index of package A against that of package B, run on a worker
// by CToolDiff with the pane's paths, filters and check box copied when Compare is pressed.
class DiffTool : public QWidget, public PaneView {
    Q_OBJECT
public:
    explicit DiffTool(QWidget* parent = nullptr);
    // A run still going when the pane goes is asked to stop.
    ~DiffTool() override;
    // UWM_DIFF_TOOL_ENABLE: the path edits and Compare follow lParam. 1 for it, else 0.
    platform::LRESULT HandleMessage(platform::Message& message) override;

    void OnBrowseA();
    void OnBrowseB();
    void OnGroupSelChange();
    void OnTypeSelChange();
    void OnCompare();

    QLineEdit* PathAEdit() const { return m_pathA; }
    QLineEdit* PathBEdit() const { return m_pathB; }
    QPushButton* BrowseAButton() const { return m_browseA; }
    QPushButton* BrowseBButton() const { return m_browseB; }
    QComboBox* GroupCombo() const { return m_group; }
    QComboBox* TypeCombo() const { return m_type; }
    QLineEdit* InstanceEdit() const { return m_instance; }
    QPushButton* CompareButton() const { return m_compare; }
    QCheckBox* IgnoreMissingBox() const { return m_ignoreMissing; }

private:
    void EnableRunControls(bool enable);

    QLineEdit* m_pathA;
    QLineEdit* m_pathB;
    QPushButton* m_browseA;
    QPushButton* m_browseB;
    QComboBox* m_group;
    QComboBox* m_type;
    QLineEdit* m_instance;
    QPushButton* m_compare;
    QCheckBox* m_ignoreMissing;
    std::shared_ptr<TaskStop> m_runStop;
};

} // namespace app
