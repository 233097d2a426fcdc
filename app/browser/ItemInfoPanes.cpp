#include "app/browser/ItemInfoPanes.h"

#include <QContextMenuEvent>
#include <QEvent>
#include <QGridLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QVBoxLayout>

#include <set>

#include "app/widgets/ListSource.h"
#include "app/widgets/NameText.h"
#include "app/widgets/ReportList.h"
#include "app/widgets/TextLineEdit.h"
#include "app/widgets/WidgetHelpers.h"
#include "app/widgets/WindowTextSource.h"
#include "core/util/CUtilFormat.h"
#include "core/util/CUtilName.h"
#include "core/writing/PackItemTemp.h"
#include "core/package/PackResource.h"
#include "platform/WindowIds.h"
#include "platform/WindowMessages.h"
#include "platform/WindowRegistry.h"
#include "platform/gui/QtWindowTarget.h"
#include "res/StringIds.h"

namespace app {
namespace {

// The controls the panes register take no messages of their own.
std::shared_ptr<platform::QtWindowTarget> ControlTarget(QWidget* control)
{
    return std::make_shared<platform::QtWindowTarget>(control, [](platform::Message&) { return platform::LRESULT{0}; });
}

// The name edit as the registry holds it: "Save List" reads its text for a list's heading.
class TextFieldTarget final : public platform::MessageTarget, public WindowTextSource {
public:
    explicit TextFieldTarget(QLineEdit* edit) : m_target(ControlTarget(edit)), m_edit(edit) {}
    bool Exists() const override { return m_target->Exists(); }
    bool Post(platform::Message message) override { return m_target->Post(std::move(message)); }
    platform::LRESULT Send(platform::Message& message) override { return m_target->Send(message); }
    std::string WindowText() const override { return m_edit ? m_edit->text().toStdString() : std::string(); }

private:
    std::shared_ptr<platform::QtWindowTarget> m_target;
    QPointer<QLineEdit> m_edit;
};

// An edit that fills its pane, as the title's name edit and the lists do.
QVBoxLayout* FillingLayout(QWidget* pane, QWidget* control)
{
    auto* layout = new QVBoxLayout(pane);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(control);
    return layout;
}

// Only an item that holds its bytes can take an edit: an empty current item (nothing shown) or
// one without data would be marked changed with nothing that a save could write.
bool CanEdit(const PackItemTemp& current)
{
    return current.HasData();
}

// The name is typed only where the item's type stores one (its first 64 bytes): typing taken for
// any other type would be asked about and stored nowhere.
bool CanRename(const PackItemTemp& current)
{
    return CanEdit(current) && CUtil::HasResourceFileName(current.GetType());
}

void RedrawCurrentRow(const PackItemTemp& current)
{
    CUtil::PostMessageToWnd(CUtil::GetWnd(platform::IDW_LIST_VIEW), platform::UWM_LIST_REDRAW_ROW,
                            platform::PackIndex(current.GetRow()));
}

// A field's typing limit that leaves a text the program sets whole, as the exchange's loading
// side installs it.
void LimitTyping(QLineEdit* edit, int limit)
{
    CUtil::DataExchange load;
    CUtil::DDV_MaxChars(load, limit, edit->text(), edit);
}

// Reads a hexadecimal field: false, with the reason on the status line, for a text that is
// not a number, and value keeps what it held.
bool ReadHexField(QLineEdit* edit, std::uint32_t& value)
{
    CUtil::DataExchange save;
    save.saving = true;
    CUtil::DDX_HexDword(save, edit, value, IDS_HEX_DWORD_0X);
    return !save.failed;
}

} // namespace

// ---- The title pane ----

ItemViewTitle::ItemViewTitle(PackItemTemp& current, QWidget* parent)
    : QWidget(parent), m_current(current), m_edit(NewTextLineEdit())
{
    setObjectName(QStringLiteral("ItemViewTitle"));
    m_edit->setObjectName(QStringLiteral("ItemNameEdit"));
    FillingLayout(this, m_edit);
    // Only the user's typing is a change: the texts the panes write in do not emit this.
    connect(m_edit, &QLineEdit::textEdited, this, [this] { OnNameChange(); });
    m_editTarget = std::make_shared<TextFieldTarget>(m_edit);
    CUtil::RegisterWnd(platform::IDW_ITEM_NAME_EDIT, m_editTarget);
    ShowName({});
}

ItemViewTitle::~ItemViewTitle() = default;

void ItemViewTitle::ShowName(std::string name)
{
    m_name = std::move(name);
    m_edit->setText(NameText(m_name));
    LimitTyping(m_edit, kNameLimit);
    m_edit->setReadOnly(!CanRename(m_current));
}

void ItemViewTitle::OnNameChange()
{
    if (!CanRename(m_current))
        return;
    // The name is bytes: only what was typed changes them.
    TakeName(EditedNameBytes(m_name, m_edit->text()));
}

void ItemViewTitle::TakeName(std::string name)
{
    m_name = std::move(name);
    // Too long a name is told, but goes ahead: the item's name field takes what fits.
    CUtil::DataExchange save;
    save.saving = true;
    CUtil::DDV_MaxChars(save, kNameLimit, m_edit->text(), m_edit);
    m_current.Rename(m_name);
    RedrawCurrentRow(m_current);
}

platform::LRESULT ItemViewTitle::HandleMessage(platform::Message& message)
{
    using namespace platform;
    switch (message.Id()) {
    case UWM_SHOW_ITEM: ShowName(m_current.GetName()); return 1;
    case UWM_CLEAR_VIEW: ShowName({}); return 1;
    case UWM_SET_FIELD_TEXT: {
        const std::string text = CUtil::TakeMessageText(message);
        if (text.empty() || !CanEdit(m_current))
            return 1;
        // Written without a change notice, so the rename runs once.
        m_edit->setText(NameText(text));
        TakeName(text);
        return 1;
    }
    default: return 0;
    }
}

// ---- The property pane ----

ItemResourceView::ItemResourceView(const PackItemTemp& current, QWidget* parent)
    : QWidget(parent), m_current(current),
      m_list(new ReportList(285, {200, 500}, ReportList::Style{.checkBoxes = true}))
{
    setObjectName(QStringLiteral("ItemResourceView"));
    m_list->setObjectName(QStringLiteral("PropertyList"));
    FillingLayout(this, m_list);
}

platform::LRESULT ItemResourceView::HandleMessage(platform::Message& message)
{
    switch (message.Id()) {
    case platform::UWM_SHOW_ITEM: m_list->SetRows(PackResource::ItemProperties(m_current)); return 1;
    case platform::UWM_CLEAR_VIEW: m_list->DeleteAllItems(); return 1;
    default: return 0;
    }
}

// ---- The resource editor ----

ResourceEdit::ResourceEdit(PackItemTemp& current, QWidget* parent)
    : QWidget(parent), m_current(current), m_groupEdit(new QLineEdit), m_instanceEdit(new QLineEdit)
{
    setObjectName(QStringLiteral("ResourceEdit"));
    m_groupEdit->setObjectName(QStringLiteral("GroupEdit"));
    m_instanceEdit->setObjectName(QStringLiteral("InstanceEdit"));
    auto* layout = new QGridLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Group")), 0, 0);
    layout->addWidget(m_groupEdit, 1, 0);
    layout->addWidget(new QLabel(QStringLiteral("Instance")), 2, 0);
    layout->addWidget(m_instanceEdit, 3, 0);
    layout->setRowStretch(4, 1);
    for (QLineEdit* edit : {m_groupEdit, m_instanceEdit})
        LimitTyping(edit, kFieldLimit);
    connect(m_groupEdit, &QLineEdit::textEdited, this, [this] { OnGroupChange(); });
    connect(m_instanceEdit, &QLineEdit::textEdited, this, [this] { OnInstanceChange(); });
    const std::pair<std::uint16_t, QLineEdit*> registered[] = {{platform::IDW_GROUP_EDIT, m_groupEdit},
                                                               {platform::IDW_INSTANCE_EDIT, m_instanceEdit}};
    for (const auto& [id, edit] : registered) {
        m_editTargets.push_back(ControlTarget(edit));
        CUtil::RegisterWnd(id, m_editTargets.back());
    }
    ShowFields(0, 0);
}

ResourceEdit::~ResourceEdit() = default;

void ResourceEdit::ShowFields(std::uint32_t group, std::uint32_t instance)
{
    m_group = group;
    m_instance = instance;
    CUtil::DataExchange load;
    CUtil::DDX_HexDword(load, m_groupEdit, m_group, IDS_HEX_DWORD_0X);
    CUtil::DDX_HexDword(load, m_instanceEdit, m_instance, IDS_HEX_DWORD_0X);
    for (QLineEdit* edit : {m_groupEdit, m_instanceEdit})
        edit->setReadOnly(!CanEdit(m_current));
}

// A text that is not a number changes nothing: the item keeps its value, the status line says why.
void ResourceEdit::OnGroupChange()
{
    if (!CanEdit(m_current) || !ReadHexField(m_groupEdit, m_group))
        return;
    m_current.SetGroup(m_group);
    RedrawCurrentRow(m_current);
}

void ResourceEdit::OnInstanceChange()
{
    if (!CanEdit(m_current) || !ReadHexField(m_instanceEdit, m_instance))
        return;
    m_current.SetInstance(m_instance);
    RedrawCurrentRow(m_current);
}

platform::LRESULT ResourceEdit::HandleMessage(platform::Message& message)
{
    using namespace platform;
    switch (message.Id()) {
    case UWM_SHOW_ITEM: ShowFields(m_current.GetGroup(), m_current.GetInstance()); return 1;
    case UWM_CLEAR_VIEW: ShowFields(0, 0); return 1;
    case UWM_SET_FIELD_TEXT: {
        const std::string text = CUtil::TakeMessageText(message);
        if (text.empty() || !CanEdit(m_current))
            return 1;
        const QString field = QString::fromStdString(text);
        if (message.WParam() == 0) {
            m_groupEdit->setText(field);
            OnGroupChange();
        } else if (message.WParam() == 1) {
            m_instanceEdit->setText(field);
            OnInstanceChange();
        }
        return 1;
    }
    default: return 0;
    }
}

// ---- The package header pane ----

ResourceFileView::ResourceFileView(QWidget* parent)
    : QWidget(parent), m_list(new ReportList(platform::IDW_FILE_HEADER_LIST, {300, 500},
                                             ReportList::Style{.checkBoxes = true}))
{
    setObjectName(QStringLiteral("ResourceFileView"));
    m_list->setObjectName(QStringLiteral("HeaderList"));
    FillingLayout(this, m_list);
    m_listTarget = ControlTarget(m_list);
    CUtil::RegisterWnd(platform::IDW_FILE_HEADER_LIST, m_listTarget);
}

ResourceFileView::~ResourceFileView() = default;

void ResourceFileView::FillHeader(const std::vector<std::pair<std::string, std::string>>& rows)
{
    m_list->SetRows(rows);
}

platform::LRESULT ResourceFileView::HandleMessage(platform::Message& message)
{
    if (message.Id() != platform::UWM_CLEAR_VIEW)
        return 0;
    m_list->DeleteAllItems();
    return 1;
}

// ---- The default list ----

ItemView::ItemView(QWidget* parent)
    : QWidget(parent), m_list(new ReportList(platform::IDW_DEFAULT_LIST_CTRL, {300, 500, 50, 50},
                                             ReportList::Style{.gridLines = true}))
{
    setObjectName(QStringLiteral("ItemView"));
    m_list->setObjectName(QStringLiteral("DefaultList"));
    m_list->setIconSize(QSize(18, 16));
    FillingLayout(this, m_list);
    KeepColumnsFilling(m_list);
    connect(m_list, &QAbstractItemView::clicked, this,
            [](const QModelIndex& index) { PostCellPosition(index.row(), index.column()); });
    // Only rows that turn selected are told; a row change names no column.
    connect(m_list->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [](const QItemSelection& selected, const QItemSelection&) {
                std::set<int> rows;
                for (const QModelIndex& index : selected.indexes())
                    rows.insert(index.row());
                for (const int row : rows)
                    PostCellPosition(row, 0);
            });
    m_ownTarget = ControlTarget(m_list);
    m_registered = std::make_shared<ListWindowTarget>(m_ownTarget, *m_list);
    CUtil::RegisterWnd(platform::IDW_DEFAULT_LIST_CTRL, m_registered);
}

ItemView::~ItemView() = default;

void ItemView::RegisterAsPrintingList()
{
    CUtil::RegisterWnd(platform::IDW_PRINTING_LIST, m_registered);
}

// The list passes its right clicks (and the menu key) on to the pane.
void ItemView::contextMenuEvent(QContextMenuEvent* event)
{
    OpenListPopup(m_registered, m_contextMenu, event->globalPos());
    event->accept();
}

platform::LRESULT ItemView::HandleMessage(platform::Message&)
{
    return 0;
}

} // namespace app
