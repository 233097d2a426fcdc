/*
 * Moves seven profile values between storage and a dialog whose pages are created on demand. A
 * page constructor fills its widgets through LoadOptionSettings; an edit by the user passes
 * through SetModified and the Changed signal to OnPageChanged, which enables Apply. OnApplyNow
 * then calls Save on the built pages, and these hand their widgets' contents to the free functions
 * that write the profile. ShowPage keeps the tree and the page stack in step, with the page index
 * as the shared key to captions, nodes, stack positions and pages.
 */
#include "app/OptionDialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QStackedWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "core/util/CUtilFile.h"
#include "core/util/CUtilFormat.h"
#include "core/util/CUtilPrompt.h"
#include "platform/Profile.h"
#include "res/StringIds.h"

namespace app {
namespace {

const std::string kSection = platform::kSettingsSection;
constexpr const char* kObjects = "Objects";
// The order is a contract: index 0, 1 and 2 here match the edits of OptionPage2 and the fields
// read in LoadOptionSettings, so reordering would swap the stored paths.
constexpr std::array<const char*, 3> kLabelKeys = {"Global Label", "Semi Global Label", "Private Label"};
constexpr std::array<const char*, 3> kSwitchKeys = {"No Tree Auto Refresh", "No Label Auto Refresh",
                                                     "No Line Drawing"};
// The pages' captions: the parts between "::" are their places in the navigation tree.
constexpr std::array<const char*, OptionDlg::kPageCount> kCaptions = {
    "File::Object", "File::Reference", "Personalization::BHAV::Refresh Options"};

void WritePathIfFile(const char* key, const std::string& path)
{
    if (!path.empty() && CUtil::FileExists(path))
        platform::WriteProfileString(kSection, key, path);
}

QToolButton* BrowseButtonFor()
{
    auto* button = new QToolButton;
    button->setText(QStringLiteral("..."));
    return button;
}

} // namespace

// Missing keys fall back to an empty path or to 0, so a fresh profile yields the same values as a
// default OptionSettings. Any non-zero number reads as a set switch.
OptionSettings LoadOptionSettings()
{
    OptionSettings settings;
    settings.objects = platform::GetProfileString(kSection, kObjects, "");
    settings.globalLabel = platform::GetProfileString(kSection, kLabelKeys[0], "");
    settings.semiGlobalLabel = platform::GetProfileString(kSection, kLabelKeys[1], "");
    settings.privateLabel = platform::GetProfileString(kSection, kLabelKeys[2], "");
    settings.noTreeAutoRefresh = platform::GetProfileInt(kSection, kSwitchKeys[0], 0) != 0;
    settings.noLabelAutoRefresh = platform::GetProfileInt(kSection, kSwitchKeys[1], 0) != 0;
    settings.noLineDrawing = platform::GetProfileInt(kSection, kSwitchKeys[2], 0) != 0;
    return settings;
}

void SaveObjectPage(const std::string& objects)
{
    WritePathIfFile(kObjects, objects);
}

void SaveReferencePage(const std::string& global, const std::string& semiGlobal, const std::string& privateLabel)
{
    WritePathIfFile(kLabelKeys[0], global);
    WritePathIfFile(kLabelKeys[1], semiGlobal);
    WritePathIfFile(kLabelKeys[2], privateLabel);
}

// Written without a condition, unlike the paths, so that clearing a box stores 0 over an earlier
// 1.
void SaveRefreshPage(bool noTreeAutoRefresh, bool noLabelAutoRefresh, bool noLineDrawing)
{
    platform::WriteProfileInt(kSection, kSwitchKeys[0], noTreeAutoRefresh ? 1 : 0);
    platform::WriteProfileInt(kSection, kSwitchKeys[1], noLabelAutoRefresh ? 1 : 0);
    platform::WriteProfileInt(kSection, kSwitchKeys[2], noLineDrawing ? 1 : 0);
}

// ---- Pages ----

void OptionPage::SetModified(bool modified)
{
    // Changed goes out only for true. Save can therefore reset the flag without enabling the Apply
    // button again.
    m_modified = modified;
    if (modified)
        emit Changed();
}

void OptionPage::Browse(QLineEdit* edit)
{
    const auto chosen = CUtil::PromptExistingFile(CUtil::LoadString(IDS_PACKAGE_EXTENSION),
                                                  CUtil::LoadString(IDS_PACKAGE_FILE));
    if (!chosen)
        return;
    // setText does not emit textEdited, so a chosen path has to be marked by hand below. An
    // emptied edit is left unmarked; Save would not write an empty path anyway.
    edit->setText(QString::fromStdString(*chosen));
    if (!chosen->empty())
        SetModified(true);
}

OptionPage1::OptionPage1(QWidget* parent) : OptionPage(parent), m_objects(new QLineEdit), m_browse(BrowseButtonFor())
{
    setObjectName(QStringLiteral("OptionPage1"));
    m_objects->setText(QString::fromStdString(LoadOptionSettings().objects));
    auto* layout = new QGridLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Objects")), 0, 0, 1, 2);
    layout->addWidget(m_objects, 1, 0);
    layout->addWidget(m_browse, 1, 1);
    // Rows 0 and 1 hold the label and the edit; the empty row 2 takes the spare height and keeps
    // them at the top.
    layout->setRowStretch(2, 1);
    connect(m_browse, &QAbstractButton::clicked, this, [this] { Browse(m_objects); });
    // textEdited reports typing by the user only, so filling the edit from the profile does not
    // count as a change.
    connect(m_objects, &QLineEdit::textEdited, this, [this] { SetModified(true); });
}

void OptionPage1::Save()
{
    SaveObjectPage(m_objects->text().toStdString());
    SetModified(false);
}

OptionPage2::OptionPage2(QWidget* parent) : OptionPage(parent)
{
    setObjectName(QStringLiteral("OptionPage2"));
    const OptionSettings settings = LoadOptionSettings();
    const std::array<const std::string*, 3> values = {&settings.globalLabel, &settings.semiGlobalLabel,
                                                      &settings.privateLabel};
    const std::array<const char*, 3> labels = {"Global TPRP, TRCN", "Semi Global TPRP, TRCN", "Private TPRP, TRCN"};
    auto* layout = new QGridLayout(this);
    for (std::size_t i = 0; i < 3; ++i) {
        auto* edit = new QLineEdit(QString::fromStdString(*values[i]));
        QToolButton* browse = BrowseButtonFor();
        // Two grid rows per path, label above edit: i = 2 gives rows 4 and 5, which leaves row 6
        // for the stretch below.
        const int row = static_cast<int>(i) * 2;
        layout->addWidget(new QLabel(QString::fromLatin1(labels[i])), row, 0, 1, 2);
        layout->addWidget(edit, row + 1, 0);
        layout->addWidget(browse, row + 1, 1);
        // The edit pointer is captured by value because the local ends with each pass; each button
        // so keeps its own line edit.
        connect(browse, &QAbstractButton::clicked, this, [this, edit] { Browse(edit); });
        connect(edit, &QLineEdit::textEdited, this, [this] { SetModified(true); });
        m_edits[i] = edit;
        m_browse[i] = browse;
    }
    layout->setRowStretch(6, 1);
}

void OptionPage2::Save()
{
    SaveReferencePage(m_edits[0]->text().toStdString(), m_edits[1]->text().toStdString(),
                      m_edits[2]->text().toStdString());
    SetModified(false);
}

OptionTreeLabel::OptionTreeLabel(QWidget* parent) : OptionPage(parent)
{
    setObjectName(QStringLiteral("OptionTreeLabel"));
    const OptionSettings settings = LoadOptionSettings();
    const std::array<const char*, 3> texts = {"Do not refresh tree window automatically.",
                                              "Do not populate label edit window.", "Do not draw links."};
    const std::array<bool, 3> checked = {settings.noTreeAutoRefresh, settings.noLabelAutoRefresh,
                                         settings.noLineDrawing};
    auto* layout = new QVBoxLayout(this);
    for (std::size_t i = 0; i < 3; ++i) {
        auto* box = new QCheckBox(QString::fromLatin1(texts[i]));
        box->setChecked(checked[i]);
        connect(box, &QCheckBox::clicked, this, [this] { SetModified(true); });
        layout->addWidget(box);
        m_boxes[i] = box;
    }
    layout->addStretch(1);
}

void OptionTreeLabel::Save()
{
    SaveRefreshPage(m_boxes[0]->isChecked(), m_boxes[1]->isChecked(), m_boxes[2]->isChecked());
    SetModified(false);
}

// ---- The sheet ----

OptionDlg::OptionDlg(QWidget* parent)
    : QDialog(parent), m_tree(new QTreeWidget), m_stack(new QStackedWidget),
      m_ok(new QPushButton(QStringLiteral("OK"))), m_cancel(new QPushButton(QStringLiteral("Cancel"))),
      m_apply(new QPushButton(QStringLiteral("Apply")))
{
    setObjectName(QStringLiteral("OptionDlg"));
    // Its caption is a text the program has none of.
    setWindowTitle(QString::fromStdString(CUtil::LoadString(880)));
    m_tree->setHeaderHidden(true);
    m_tree->setObjectName(QStringLiteral("OptionTree"));
    for (int index = 0; index < kPageCount; ++index) {
        // Walk the caption from the top level down, reusing a node whose text matches.
        // "File::Object" creates File and Object; "File::Reference" then finds File and adds only
        // Reference beneath it.
        QTreeWidgetItem* parentNode = nullptr;
        const QStringList parts = QString::fromLatin1(kCaptions[static_cast<std::size_t>(index)]).split(QStringLiteral("::"));
        for (const QString& part : parts) {
            QTreeWidgetItem* found = nullptr;
            const int count = parentNode ? parentNode->childCount() : m_tree->topLevelItemCount();
            for (int i = 0; i < count && !found; ++i) {
                QTreeWidgetItem* child = parentNode ? parentNode->child(i) : m_tree->topLevelItem(i);
                if (child->text(0) == part)
                    found = child;
            }
            if (!found) {
                found = parentNode ? new QTreeWidgetItem(parentNode, {part}) : new QTreeWidgetItem(m_tree, {part});
                // -1 marks a node without a page. Unset data would convert to 0 and make a mere
                // group node open page 0.
                found->setData(0, Qt::UserRole, -1);
            }
            parentNode = found;
        }
        parentNode->setData(0, Qt::UserRole, index);
        m_nodes[static_cast<std::size_t>(index)] = parentNode;
        m_stack->addWidget(new QWidget); // the page's place, until it is built
    }
    m_tree->expandAll();
    connect(m_tree, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* node) {
        const int index = node ? node->data(0, Qt::UserRole).toInt() : -1;
        // A group node such as File leaves the current page showing.
        if (index >= 0)
            ShowPage(index);
    });

    auto* splitter = new QSplitter;
    splitter->addWidget(m_tree);
    splitter->addWidget(m_stack);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({180, 440});
    auto* buttons = new QDialogButtonBox;
    buttons->addButton(m_ok, QDialogButtonBox::AcceptRole);
    buttons->addButton(m_cancel, QDialogButtonBox::RejectRole);
    buttons->addButton(m_apply, QDialogButtonBox::ApplyRole);
    m_apply->setEnabled(false);
    m_ok->setDefault(true);
    // OK and Cancel only close: Apply alone writes.
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_apply, &QPushButton::clicked, this, &OptionDlg::OnApplyNow);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(splitter, 1);
    layout->addWidget(buttons);
    resize(620, 360);
    // Comes last, since it needs the nodes, the placeholders and the connected tree; it builds
    // page 0 and selects its node.
    ShowPage(0);
}

OptionDlg::~OptionDlg() = default;

void OptionDlg::ShowPage(int index)
{
    if (index < 0 || index >= kPageCount)
        return;
    // A reference into m_pages, so the assignment in the switch also records the page as built.
    auto& page = m_pages[static_cast<std::size_t>(index)];
    if (!page) {
        switch (index) {
        case 0: page = new OptionPage1; break;
        case 1: page = new OptionPage2; break;
        default: page = new OptionTreeLabel; break;
        }
        // Fetched before the insertion, which puts the new page at index and pushes the
        // placeholder to index + 1. Once the placeholder is taken out, the other pages are back at
        // their positions, so stack index and page index stay equal.
        QWidget* placeholder = m_stack->widget(index);
        m_stack->insertWidget(index, page);
        m_stack->removeWidget(placeholder);
        delete placeholder;
        connect(page, &OptionPage::Changed, this, &OptionDlg::OnPageChanged);
    }
    m_stack->setCurrentIndex(index);
    // Selecting the node fires currentItemChanged and calls ShowPage once more; that inner call
    // finds the page built and the node current, and so stops. A call that came from the tree
    // skips this.
    if (m_tree->currentItem() != m_nodes[static_cast<std::size_t>(index)])
        m_tree->setCurrentItem(m_nodes[static_cast<std::size_t>(index)]);
}

void OptionDlg::OnPageChanged()
{
    m_apply->setEnabled(true);
}

void OptionDlg::OnApplyNow()
{
    // Null entries are pages not built yet. Each built page saves, whether or not it is marked
    // modified.
    for (OptionPage* page : m_pages)
        if (page)
            page->Save();
    m_apply->setEnabled(false);
}

} // namespace app
