/*
 * Lets the user pick an id and a name from one of four tabbed lists and hands the pick back to the
 * code that asked. Run builds the sheet, points it at two of its own locals and sets the group and
 * package fields before exec, because a page reads them only once, when its first show event makes
 * it call Rows. OK writes the chosen row through those pointers, and Run copies the locals into
 * its answer only when the sheet was accepted and a row was written.
 */
#include "app/bhav/WizardOpcodeSheet.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QShowEvent>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "app/widgets/ListUtilities.h"
#include "app/widgets/ReportList.h"
#include "core/util/CUtilFormat.h"
#include "core/util/CUtilNumber.h"
#include "platform/MessageBox.h"
#include "platform/UserInteraction.h"
#include "res/StringIds.h"

namespace app {
namespace {

constexpr int kIdColumnWidth = 100;

QString ToQt(const std::string& text)
{
    return QString::fromStdString(text);
}

} // namespace

// ---- A page ----

WizardOpcodePage::WizardOpcodePage(int listId, QWidget* parent) : QWidget(parent), m_list(new QTreeWidget)
{
    m_list->setObjectName(QStringLiteral("List%1").arg(listId));
    m_list->setColumnCount(2);
    m_list->setHeaderLabels({ToQt(CUtil::LoadString(IDS_COLUMN_INSTANCE)), ToQt(CUtil::LoadString(IDS_COLUMN_NAME))});
    m_list->setRootIsDecorated(false);
    m_list->setUniformRowHeights(true);
    m_list->setAllColumnsShowFocus(true);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Several rows may be selected at once, but OK uses only the topmost of them.
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    KeepSelectionShown(m_list);
    QHeaderView* header = m_list->header();
    header->setSectionsClickable(true);
    header->setSectionsMovable(false);
    // The name column takes what the id column leaves of the list's width.
    header->setStretchLastSection(true);
    m_list->setColumnWidth(0, kIdColumnWidth);
    // A click on a title always sorts ascending: clicking again does not turn the order round.
    connect(header, &QHeaderView::sectionClicked, this,
            [this](int column) { CUtil::SortListByColumn(m_list, column); });
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_list);
}

void WizardOpcodePage::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Show events come again at each return to the tab; without this test the rows would be
    // appended a second time.
    if (!m_filled)
        Fill();
}

void WizardOpcodePage::Fill()
{
    // Set before Rows is called, so a show event arriving meanwhile cannot start a second filling.
    // An empty result also counts as filled and is not asked for again.
    m_filled = true;
    const std::vector<OpcodeRow> rows = Rows();
    QList<QTreeWidgetItem*> items;
    items.reserve(static_cast<qsizetype>(rows.size()));
    for (std::size_t index = 0; index < rows.size(); ++index) {
        auto* item = new QTreeWidgetItem({ToQt(rows[index].first), ToQt(rows[index].second)});
        // The row's place at filling time, which sorting does not change.
        item->setData(0, Qt::UserRole, static_cast<int>(index));
        items.append(item);
    }
    // The list owns the items from here on and deletes them with itself.
    m_list->addTopLevelItems(items);
}

// ---- The sheet ----

WizardOpcodeSheet::WizardOpcodeSheet(const std::string& caption, QWidget* parent)
    : QDialog(parent), m_tabs(new QTabWidget), m_prim(new WizardOpcodePrim), m_glob(new WizardOpcodeGlob),
      m_semi(new WizardOpcodeSemi), m_priv(new WizardOpcodePriv)
{
    setObjectName(QStringLiteral("WizardOpcodeSheet"));
    setWindowTitle(ToQt(caption));
    // The tabs must be added in the order of the Page enum, since PageAt takes the current tab
    // index as a Page value. addTab also gives each page, created without a parent, its owner.
    m_tabs->addTab(m_prim, QStringLiteral("Primitive"));
    m_tabs->addTab(m_glob, QStringLiteral("Global"));
    m_tabs->addTab(m_semi, QStringLiteral("Semi Global"));
    m_tabs->addTab(m_priv, QStringLiteral("This Group"));
    m_tabs->setCurrentIndex(PagePrim);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &WizardOpcodeSheet::OnBnClickedOk);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_tabs);
    layout->addWidget(buttons);
    resize(460, 480);
}

WizardOpcodePage* WizardOpcodeSheet::PageAt(int page) const
{
    // A tab widget without a current tab reports -1, which ends in the null that OnBnClickedOk
    // tests for.
    switch (page) {
    case PagePrim:
        return m_prim;
    case PageGlob:
        return m_glob;
    case PageSemi:
        return m_semi;
    case PagePriv:
        return m_priv;
    default:
        return nullptr;
    }
}

void WizardOpcodeSheet::OnBnClickedOk()
{
    // Cleared first, so that a row written by an earlier OK does not count for this one.
    m_written = false;
    const WizardOpcodePage* page = PageAt(m_tabs->currentIndex());
    if (m_pOpcode && page) {
        // The first selected row in the list's present order, not the first selected.
        const QTreeWidget* list = page->List();
        for (int row = 0; row < list->topLevelItemCount(); ++row) {
            const QTreeWidgetItem* item = list->topLevelItem(row);
            // The id is read back from the text in column 0 and cut to 16 bits, so what Rows puts
            // there must be the id in hexadecimal.
            if (!item->isSelected())
                continue;
            *m_pOpcode = static_cast<std::uint16_t>(CUtil::HexToUInt(item->text(0).toStdString()));
            if (m_pszName)
                *m_pszName = item->text(1).toStdString();
            m_written = true;
            break;
        }
    }
    // OK stays OK without a row picked; the caller, told that nothing was written, keeps what
    // it had.
    accept();
}

OpcodeChoice WizardOpcodeSheet::Run(const OpcodeRequest& request)
{
    OpcodeChoice choice;
    // Starts as the request's id, but reaches the answer only if a row was picked.
    std::uint16_t opcode = request.treeId;
    std::string name;
    const int result = platform::RunDialog([&] {
        WizardOpcodeSheet sheet(request.caption);
        sheet.m_pOpcode = &opcode;
        sheet.m_pszName = &name;
        // Without an item the semi-global group and the group stay 0 and the package path stays
        // empty.
        if (request.hasItem) {
            sheet.Semi()->m_dwSemiGroup = request.semiGlobalGroup;
            sheet.Priv()->m_dwGroup = request.group;
            sheet.Priv()->m_strPackagePath = request.packagePath;
        }
        const int ended = sheet.exec() == QDialog::Accepted ? platform::IDOK : platform::IDCANCEL;
        // Taken here because the sheet, and its written flag with it, is gone once the lambda
        // returns.
        choice.picked = ended == platform::IDOK && sheet.Written();
        return ended;
    });
    // OK with no row selected gives accepted true and picked false, and leaves the id and name of
    // the answer at their defaults.
    choice.accepted = result == platform::IDOK;
    if (choice.picked) {
        choice.treeId = opcode;
        choice.name = std::move(name);
    }
    return choice;
}

void InstallOpcodeChooser()
{
    SetOpcodeChooser(&WizardOpcodeSheet::Run);
}

} // namespace app
