#pragma once
// The options sheet of Tool "Option": three pages in a navigation tree, each built when first
// shown — the object package, the three label packages, and the BHAV editor's three refresh
// switches — kept in the profile's "Settings". Only Apply writes, and only the pages that were
// shown; a package path is written only when its file exists, so a path cannot be cleared here.

#include <QDialog>

#include <array>
#include <string>

class QAbstractButton;
class QCheckBox;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QTreeWidget;
class QTreeWidgetItem;

namespace app {

// The seven values as the profile holds them.
struct OptionSettings {
    std::string objects;
    std::string globalLabel;
    std::string semiGlobalLabel;
    std::string privateLabel;
    bool noTreeAutoRefresh = false;
    bool noLabelAutoRefresh = false;
    bool noLineDrawing = false;
    bool operator==(const OptionSettings&) const = default;
};

OptionSettings LoadOptionSettings();
// Writes each path that names an existing file under its value; any other is not written.
void SaveObjectPage(const std::string& objects);
void SaveReferencePage(const std::string& global, const std::string& semiGlobal, const std::string& privateLabel);
void SaveRefreshPage(bool noTreeAutoRefresh, bool noLabelAutoRefresh, bool noLineDrawing);

class OptionPage;

class OptionDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr int kPageCount = 3;

    explicit OptionDlg(QWidget* parent = nullptr);
    ~OptionDlg() override;

    // The page at index, built when first shown; shows it.
    void ShowPage(int index);
    // Null for a page never shown.
    OptionPage* Page(int index) const { return m_pages[static_cast<std::size_t>(index)]; }
    QTreeWidget* Navigation() const { return m_tree; }
    QPushButton* ApplyButton() const { return m_apply; }
    QPushButton* OkButton() const { return m_ok; }
    QPushButton* CancelButton() const { return m_cancel; }
    // The Apply button: each page that was shown saves, in page order.
    void OnApplyNow();

private:
    void OnPageChanged();

    QTreeWidget* m_tree;
    QStackedWidget* m_stack;
    QPushButton* m_ok;
    QPushButton* m_cancel;
    QPushButton* m_apply;
    std::array<OptionPage*, kPageCount> m_pages{};
    std::array<QTreeWidgetItem*, kPageCount> m_nodes{};
};

// A page of the sheet: loads its values when built, marks itself modified on a change.
class OptionPage : public QWidget {
    Q_OBJECT
public:
    bool IsModified() const { return m_modified; }
    virtual void Save() = 0;

signals:
    void Changed();

protected:
    using QWidget::QWidget;
    void SetModified(bool modified);
    // A "..." button beside a path edit: the chosen package, when its file exists, fills the
    // edit (and marks the page); a chosen file that is not there empties it; Cancel leaves it.
    void Browse(QLineEdit* edit);

private:
    bool m_modified = false;
};

class OptionPage1 : public OptionPage {
    Q_OBJECT
public:
    explicit OptionPage1(QWidget* parent = nullptr);
    QLineEdit* ObjectsEdit() const { return m_objects; }
    QAbstractButton* BrowseButton() const { return m_browse; }
    void Save() override;

private:
    QLineEdit* m_objects;
    QAbstractButton* m_browse;
};

class OptionPage2 : public OptionPage {
    Q_OBJECT
public:
    explicit OptionPage2(QWidget* parent = nullptr);
    // 0 global, 1 semi-global, 2 private.
    QLineEdit* LabelEdit(int index) const { return m_edits[static_cast<std::size_t>(index)]; }
    QAbstractButton* BrowseButton(int index) const { return m_browse[static_cast<std::size_t>(index)]; }
    void Save() override;

private:
    std::array<QLineEdit*, 3> m_edits{};
    std::array<QAbstractButton*, 3> m_browse{};
};

class OptionTreeLabel : public OptionPage {
    Q_OBJECT
public:
    explicit OptionTreeLabel(QWidget* parent = nullptr);
    // 0 "Do not refresh tree window automatically.", 1 "Do not populate label edit window.",
    // 2 "Do not draw links.".
    QCheckBox* Box(int index) const { return m_boxes[static_cast<std::size_t>(index)]; }
    void Save() override;

private:
    std::array<QCheckBox*, 3> m_boxes{};
};

} // namespace app
