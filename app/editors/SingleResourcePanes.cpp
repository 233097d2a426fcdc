/*
 * Fills the panes that each show one whole resource, and writes typed names and GUIDs back into
 * it. Every pane answers UWM_SHOW_ITEM alone and returns 0 for other messages; on that message it
 * reads the shared current item afresh and refills its widgets. Only the GLOB and OBJD panes
 * change the item: they load it into a decoder, alter the decoder and hand that to StoreIntoItem.
 * The XML, CLST and image panes only display, and the first two also show a notice when what they
 * show is cut short.
 */
#include "app/editors/SingleResourcePanes.h"

#include <QComboBox>
#include <QContextMenuEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTreeView>
#include <QValidator>
#include <QVBoxLayout>

#include <algorithm>
#include <map>

#include "app/editors/RecordListModel.h"
#include "app/widgets/NameText.h"
#include "app/widgets/TextLineEdit.h"
#include "app/widgets/WidgetHelpers.h"
#include "core/util/CUtilFormat.h"
#include "core/util/CUtilNumber.h"
#include "core/writing/PackFile.h"
#include "core/writing/PackItemTemp.h"
#include "platform/MessageBox.h"
#include "platform/SuperGrid.h"
#include "platform/WindowIds.h"
#include "platform/WindowMessages.h"
#include "platform/WindowRegistry.h"
#include "platform/gui/QtWindowTarget.h"
#include "res/StringIds.h"
#include "resources/FacialStructure.h"
#include "resources/NameTables.h"
#include "resources/PackNodeCLST.h"
#include "resources/PackNodeCPF.h"
#include "resources/PackNodeGLOB.h"
#include "resources/PackNodeOBJD.h"
#include "resources/PackNodeXML.h"

namespace app {
namespace {

constexpr std::uint32_t kOBJD = 0x4F424A44, kCLST = 0xE86B1EEF, kPictureAfterBlock = 0x424D505F;
constexpr int kGlobPage = 4, kXmlPage = 5, kImagePage = 2, kClstPage = 9;
// The rows of the group table before the semi-global groups: Private, Global, Accessory_Globals.
constexpr std::size_t kFirstSemiGlobalRow = 3;
// Length in bytes of the block before the picture in kPictureAfterBlock items. An item of exactly
// this length has no picture byte left, so both the decoder and the status text compare with <=.
constexpr std::size_t kPictureBlock = 64;

// Searched from end to end by IsImageType, so the order is free. The count must match the entries:
// a larger one would leave zeros at the end and make type 0 an image type.
constexpr std::array<std::uint32_t, 16> kImageTypes = {0x856DDBAC, 0x2C30E040, 0x2C43CBD4, 0x2C488BCA,
                                                       0x8C31125E, 0x8C311262, 0xAC2950C1, 0xCC30CDF8,
                                                       0xCC44B5EC, 0xCC489E46, 0xCC48C51F, 0xEC3126C4,
                                                       0x0C7E9A76, 0x4D533EDD, 0x8C3CE95A, kPictureAfterBlock};

void SelectPluginPage(int page, bool send)
{
    // PackIndex turns the page number into the message's two parameters. The GLOB and image panes
    // post the request, while the XML and CLST panes send it.
    const auto index = platform::PackIndex(page);
    const auto tabs = CUtil::GetWnd(platform::IDW_PLUGIN_TABS);
    if (send)
        CUtil::SendMessageToWnd(tabs, platform::UWM_TAB_SELECT, index.wParam, index.lParam);
    else
        CUtil::PostMessageToWnd(tabs, platform::UWM_TAB_SELECT, index.wParam, index.lParam);
}

QString Shown(const std::string& text)
{
    return CUtil::EditText(text);
}

// The edits of the GUIDs show what is typed in capitals.
class UpperCase final : public QValidator {
public:
    using QValidator::QValidator;
    // Changing input in place is what puts capitals in the edit: "a1f" becomes "A1F". The answer
    // is Acceptable for every text, so nothing is blocked here; text that is no hex number is
    // refused later, in OnGuidChange.
    State validate(QString& input, int& /*pos*/) const override
    {
        input = input.toUpper();
        return Acceptable;
    }
};

// The GUID edits in the form's order, and where each GUID stands among the decoder's seven.
struct GuidField {
    const char* label;
    int decoderIndex;
};
// A row's position here is the box number that m_edits and m_guids use, and decoderIndex is the
// slot in ObjdGuids: box 0 is slot 5, box 1 is slot 0. The slots must stay a permutation of 0 to
// 6. A repeated slot would let one box overwrite another's GUID and leave some slot without a box.
constexpr std::array<GuidField, PluginOBJD::kGuidCount> kGuidFields = {{
    {"Original GUID", 5},
    {"Fallback GUID (*)", 0},
    {"Proxy GUID (*)", 3},
    {"Diagonal Selector GUID", 1},
    {"Grid Aligned Selector GUID", 2},
    {"Job Object GUID", 4},
    {"Object Model GUID", 6},
}};

} // namespace

// ---- GLOB ----

PluginGlobForm::PluginGlobForm(PackItemTemp& current, PackNodeGLOB& decoder, QWidget* parent)
    : QWidget(parent), m_current(current), m_decoder(decoder), m_name(NewTextLineEdit()), m_groupId(new QLineEdit),
      m_groups(new QComboBox), m_apply(new QPushButton(QStringLiteral("Apply")))
{
    setObjectName(QStringLiteral("PluginGlobForm"));
    m_name->setObjectName(QStringLiteral("GlobName"));
    m_groupId->setObjectName(QStringLiteral("GlobGroupId"));
    // The id follows from the name and is refilled by ShowName, so it takes no typing.
    m_groupId->setReadOnly(true);
    m_groups->setObjectName(QStringLiteral("GlobGroups"));
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Semi-global group"), m_name);
    form->addRow(QStringLiteral("Group id"), m_groupId);
    auto* choose = new QHBoxLayout;
    choose->addWidget(m_groups, 1);
    choose->addWidget(m_apply);
    form->addRow(QStringLiteral("Known groups"), choose);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addStretch(1);
    // The semi-global groups only: the table's first rows are no group a GLOB names.
    for (std::size_t row = kFirstSemiGlobalRow; row < GroupNameTable.size(); ++row)
        m_groups->addItem(QString::fromUtf8(GroupNameTable[row].name.data(),
                                            static_cast<qsizetype>(GroupNameTable[row].name.size())),
                          QVariant::fromValue<quint32>(GroupNameTable[row].groupId));
    m_groups->setCurrentIndex(0);
    // textEdited comes from the user's typing and not from setText, so ShowName can refill the
    // field without starting another write.
    connect(m_name, &QLineEdit::textEdited, this, &PluginGlobForm::WriteTypedName);
    // The chosen name goes straight to WriteName, without EditedNameBytes, because it replaces the
    // stored name whole instead of editing it.
    connect(m_apply, &QPushButton::clicked, this, [this] { WriteName(m_groups->currentText().toStdString()); });
}

// Shows what the decoder holds, not what the item holds, so a caller must have loaded the decoder
// from the current item first.
void PluginGlobForm::ShowName()
{
    std::string name;
    std::string idText;
    m_decoder.GetGroupName(name, idText);
    // setText moves the cursor to the end and drops the undo history. Skipping it when the text is
    // already right lets a user go on typing in the middle of a name, although each keystroke ends
    // up here.
    if (const QString shown = NameText(name); m_name->text() != shown)
        m_name->setText(shown);
    m_groupId->setText(QString::fromStdString(idText));
}

// The name is bytes: only what was typed changes them.
void PluginGlobForm::WriteTypedName(const QString& text)
{
    // The decoder is held by reference and may have been used elsewhere since, so it is loaded
    // again before the stored bytes are read. EditedNameBytes needs those bytes beside the typed
    // text.
    m_decoder.LoadNode(&m_current);
    std::string stored;
    std::string idText;
    m_decoder.GetGroupName(stored, idText);
    WriteName(EditedNameBytes(stored, text));
}

// An empty name is not written, nor the name the item holds.
void PluginGlobForm::WriteName(const std::string& name)
{
    // Leaving without ShowName keeps the field as it is, so a user can clear it and then type a
    // new name while the item holds the old one.
    if (name.empty())
        return;
    m_decoder.LoadNode(&m_current);
    std::string stored;
    std::string idText;
    // Both tests are needed: a name that cannot be read does not count as equal, so the new one is
    // still written. An equal name leaves the item untouched.
    if (m_decoder.GetGroupName(stored, idText) && stored == name) {
        ShowName();
        return;
    }
    // Taken before the change, because StoreIntoItem is to be told the state the item was in
    // beforehand.
    const bool wasDirty = m_current.IsDirty();
    std::string refusal;
    if (!m_decoder.SetGroupName(name, &refusal)) {
        // The field goes back to the stored name, so what it shows is what the item holds.
        ShowName();
        if (!refusal.empty())
            platform::ShowMessageBox(refusal, platform::MB_ICONWARNING);
        return;
    }
    // Until this call only the decoder has the new name; the item gets it here. A failure is told
    // on the status line and not in a message box.
    if (!StoreIntoItem(m_decoder, m_current, wasDirty))
        CUtil::PostStatusText(kNotStoredText);
    ShowName();
}

platform::LRESULT PluginGlobForm::HandleMessage(platform::Message& message)
{
    if (message.Id() != platform::UWM_SHOW_ITEM)
        return 0;
    SelectPluginPage(kGlobPage, false);
    m_decoder.LoadNode(&m_current);
    ShowName();
    return 1;
}

// ---- XML and CPF ----

PluginXMLForm::PluginXMLForm(PackItemTemp& current, PackNodeCPF& cpf, PackNodeXML& xml,
                             std::function<void(PackItem*)> setFacialItem, QWidget* parent)
    : QWidget(parent), m_current(current), m_cpf(cpf), m_xml(xml), m_setFacialItem(std::move(setFacialItem)),
      m_tree(new QTreeView), m_rows(new QStandardItemModel(this)), m_menu(new QMenu(this))
{
    setObjectName(QStringLiteral("PluginXMLForm"));
    m_tree->setObjectName(QStringLiteral("XmlGrid"));
    m_rows->setHorizontalHeaderLabels({QStringLiteral("Tag"), QStringLiteral("Type"), QStringLiteral("Key"),
                                       QStringLiteral("Data")});
    m_tree->setModel(m_rows);
    // The cells show the decoded resource and have no way back into it, so no click or key may
    // open an editor.
    m_tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_tree->setAlternatingRowColors(true);
    // One width per grid column. The loop below runs to kColumnCount, so a new column needs an
    // entry here as well as a header label above, or the loop reads past the array.
    const int widths[] = {200, 250, 250, 250};
    for (int column = 0; column < platform::SuperGrid::kColumnCount; ++column)
        m_tree->setColumnWidth(column, widths[column]);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_tree);
    // The grid is read-only here: the menu's "Apply" changes nothing.
    QMenu* xmlMenu = m_menu->addMenu(QStringLiteral("XML"));
    xmlMenu->addAction(QStringLiteral("Apply (&A)"));
    // Gives the grid a place in the window registry under its own id; the handler answers 0 to
    // whatever it is sent. The member shares ownership, so the target lives at least as long as
    // the pane.
    m_treeTarget = std::make_shared<platform::QtWindowTarget>(m_tree,
                                                              [](platform::Message&) { return platform::LRESULT{0}; });
    CUtil::RegisterWnd(platform::IDW_XML_GRID, m_treeTarget);
}

PluginXMLForm::~PluginXMLForm() = default;

// Turns the flat rows into a tree. row.parent is the index of another row, looked up among the
// rows already made, so a parent must come before its children: row 2 with parent 0 goes under row
// 0, while a row naming a later row, or none, lands at the top level.
void PluginXMLForm::ShowGrid(const platform::SuperGrid& grid)
{
    // removeRows deletes the old items but keeps the header labels set in the constructor; the
    // model's clear() would remove those too.
    m_rows->removeRows(0, m_rows->rowCount());
    // Maps a grid row to its column 0 item, the one that children are attached to and that is
    // expanded at the end.
    std::map<int, QStandardItem*> made;
    for (int index = 0; index < grid.GetRowCount(); ++index) {
        const platform::SuperGrid::Row& row = grid.GetRow(index);
        QList<QStandardItem*> cells;
        for (int column = 0; column < platform::SuperGrid::kColumnCount; ++column) {
            auto* cell = new QStandardItem(QString::fromStdString(row.texts[static_cast<std::size_t>(column)]));
            const auto& choices = row.combos[static_cast<std::size_t>(column)];
            if (!choices.empty()) {
                QStringList list;
                for (const std::string& choice : choices)
                    list << QString::fromStdString(choice);
                // The choices are only kept for reading: as a list under the role and, one to a
                // line, in the tooltip. A cell without choices gets neither.
                cell->setData(list, kChoicesRole);
                cell->setToolTip(list.join(QLatin1Char('\n')));
            }
            cells << cell;
        }
        // The kind is kept on column 0 only, so code that wants it must ask the row's first cell.
        cells.front()->setData(row.kind, kKindRole);
        if (row.kind == platform::SuperGrid::ROW_GROUP) {
            QFont bold = cells.front()->font();
            bold.setBold(true);
            cells.front()->setFont(bold);
        }
        const auto parent = made.find(row.parent);
        if (parent != made.end())
            parent->second->appendRow(cells);
        else
            m_rows->appendRow(cells);
        made[index] = cells.front();
    }
    // Expanding waits until every row is in the model, so that a group already has its children
    // when it opens.
    for (const auto& [index, item] : made)
        if (grid.GetRow(index).expanded)
            m_tree->expand(item->index());
}

void PluginXMLForm::contextMenuEvent(QContextMenuEvent* event)
{
    // Opens the "XML" submenu itself and not the menu around it. This relies on the submenu being
    // the first action, as the constructor adds it; an action put before it would have no menu to
    // open here.
    m_menu->actions().front()->menu()->popup(event->globalPos());
    event->accept();
}

platform::LRESULT PluginXMLForm::HandleMessage(platform::Message& message)
{
    if (message.Id() != platform::UWM_SHOW_ITEM)
        return 0;
    // The grid starts empty for each message. An item that is neither facial, CPF nor XML
    // therefore clears the tree instead of leaving the last item's rows.
    platform::SuperGrid grid;
    std::string claim;
    bool valueCut = false;
    const auto type = platform::UnpackShowItem(message.WParam(), message.LParam()).type;
    // Tested first, and on the type in the message, so a facial structure takes this way even if
    // the item would also count as CPF or XML.
    if (type == facial::kFacialStructureType) {
        // The callback may be empty, and calling an empty std::function throws. It runs before the
        // grid is filled.
        if (m_setFacialItem)
            m_setFacialItem(&m_current);
        FillFacialStructureGrid(m_current.GetData(), grid);
    } else if (m_current.IsCpf()) {
        m_cpf.LoadNode(&m_current);
        m_cpf.FillPropertyGrid(grid, &valueCut);
        const auto read = static_cast<std::uint64_t>(m_cpf.GetRecordCount(0));
        // The cut notice goes first: only when the list is not cut are the property count and the
        // number of records read compared in CountClaimText.
        claim = m_cpf.IsCut() ? RecordsCutText("properties", read) : CountClaimText(m_cpf.GetPropertyCount(), read);
    } else if (m_current.IsXml()) {
        m_xml.LoadNode(&m_current);
        // A true result here means the elements were cut at the record bound, not that the filling
        // succeeded.
        if (m_xml.FillPropertyGrid(grid, &valueCut))
            claim = RecordsCutText("elements", m_xml.GetRecordBound());
    }
    // Long values and cut lists are separate matters and can occur together, so this text is added
    // after the other, with a space only if there is one.
    if (valueCut)
        claim += std::string(claim.empty() ? "" : " ") +
                 CUtil::FormatText("A value is longer than its cell shows: only its first %lld characters are "
                                   "shown, and it cannot be edited here. The item keeps every byte.",
                                   xml::kMostCellCharacters);
    ShowGrid(grid);
    // Called with an empty text as well, so that the notice of an earlier item does not stay up.
    m_claim.Show(claim);
    SelectPluginPage(kXmlPage, true);
    return 1;
}

// ---- OBJD GUIDs ----

PluginOBJD::PluginOBJD(PackItemTemp& current, QWidget* parent) : QWidget(parent), m_current(current)
{
    setObjectName(QStringLiteral("PluginOBJD"));
    auto* form = new QFormLayout;
    for (std::size_t i = 0; i < kGuidFields.size(); ++i) {
        auto* edit = new QLineEdit;
        edit->setObjectName(QStringLiteral("Guid%1").arg(i));
        // The edit is the validator's parent and deletes it; setValidator alone would not take
        // ownership.
        edit->setValidator(new UpperCase(edit));
        MarkNotAStoredText(edit); // the item stores the GUID's number, not this text
        // i is captured by value, since the loop variable is gone by the time anything is typed.
        // It is the form's box number, not the decoder's slot.
        connect(edit, &QLineEdit::textEdited, this, [this, i] { OnGuidChange(static_cast<int>(i)); });
        form->addRow(QString::fromLatin1(kGuidFields[i].label), edit);
        m_edits[i] = edit;
    }
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addStretch(1);
}

// The GUID typed is read on its own: a refused text keeps the GUID as it was (the status line
// says why), and the seven are written as they stand.
void PluginOBJD::OnGuidChange(int index)
{
    const auto at = static_cast<std::size_t>(index);
    const CUtil::HexFieldResult read =
        CUtil::ParseHexField(m_edits[at]->text().toStdString(), IDS_HEX_DWORD, IDS_FRAMEWORK_PARSE_UINT);
    if (!read.value) {
        CUtil::PostStatusText(read.statusText);
        return;
    }
    m_guids[at] = *read.value;
    PackNodeOBJD decoder;
    // A fresh decoder is loaded from the item at each change, so the rest of the OBJD comes from
    // the item as it is now and only the GUIDs are replaced.
    decoder.LoadNode(&m_current);
    ObjdGuids guids{};
    if (!decoder.HasContent() || !decoder.GetGuids(guids))
        return;
    // Puts all seven back from form order into decoder order: the number typed in box 2 goes to
    // slot 3. m_guids must hold the shown item's values for this, which HandleMessage sees to.
    for (std::size_t i = 0; i < m_edits.size(); ++i)
        guids[static_cast<std::size_t>(kGuidFields[i].decoderIndex)] = m_guids[i];
    const bool wasDirty = m_current.IsDirty();
    // SetGuids alters the decoder only, so leaving here keeps the item as it was.
    if (!decoder.SetGuids(guids))
        return;
    if (!StoreIntoItem(decoder, m_current, wasDirty))
        CUtil::PostStatusText(kNotStoredText);
}

platform::LRESULT PluginOBJD::HandleMessage(platform::Message& message)
{
    if (message.Id() != platform::UWM_SHOW_ITEM)
        return 0;
    // An item of another type still counts as handled, but nothing is decoded.
    if (platform::UnpackShowItem(message.WParam(), message.LParam()).type != kOBJD)
        return 1;
    PackNodeOBJD decoder;
    decoder.LoadNode(&m_current);
    ObjdGuids guids{};
    // An OBJD too short to hold its GUIDs shows none and takes no typing: the boxes never show
    // another item's GUIDs, nor take what nothing would store.
    const bool held = decoder.HasContent() && decoder.GetGuids(guids);
    for (std::size_t i = 0; i < m_edits.size(); ++i) {
        m_edits[i]->setReadOnly(!held);
        if (!held) {
            // The number is zeroed along with the text, so Guid() does not return one from the
            // item shown before.
            m_guids[i] = 0;
            m_edits[i]->clear();
            continue;
        }
        // The reverse of the copy in OnGuidChange. Both must go through kGuidFields, or a GUID
        // would be shown in one box and stored from another.
        m_guids[i] = guids[static_cast<std::size_t>(kGuidFields[i].decoderIndex)];
        CUtil::DataExchange show;
        CUtil::DDX_HexDword(show, m_edits[i], m_guids[i], IDS_HEX_DWORD);
    }
    return 1;
}

// ---- CLST ----

PluginCLST::PluginCLST(PackItemTemp& current, QWidget* parent)
    : QWidget(parent), m_current(current), m_edit(new QPlainTextEdit)
{
    setObjectName(QStringLiteral("PluginCLST"));
    m_edit->setObjectName(QStringLiteral("ClstText"));
    m_edit->setReadOnly(true);
    // Without wrapping, one entry stays on one line however long it is.
    m_edit->setLineWrapMode(QPlainTextEdit::NoWrap);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_edit);
    m_editTarget = std::make_shared<platform::QtWindowTarget>(m_edit,
                                                              [](platform::Message&) { return platform::LRESULT{0}; });
    CUtil::RegisterWnd(platform::IDW_CLST_TEXT, m_editTarget);
}

PluginCLST::~PluginCLST() = default;

platform::LRESULT PluginCLST::HandleMessage(platform::Message& message)
{
    if (message.Id() != platform::UWM_SHOW_ITEM)
        return 0;
    // Cleared before the type is tested, so another type, or a CLST without content, leaves the
    // page blank.
    m_text.clear();
    std::string claim;
    if (platform::UnpackShowItem(message.WParam(), message.LParam()).type == kCLST) {
        PackNodeCLST decoder;
        // The records are 16 or 20 bytes as the package's index version says.
        if (const PackFile* package = m_current.GetPackFile(); package && package->IsOpenAndRead())
            decoder.SetIndexMinorVersion(package->GetIndexMinorVersion());
        // Must follow SetIndexMinorVersion, since the version decides how the bytes are split: 80
        // bytes make five records of 16 or four of 20. Without an open, read package the decoder
        // keeps its own default.
        decoder.LoadNode(&m_current);
        if (decoder.HasContent()) {
            m_text = decoder.DescribeAllEntries();
            if (decoder.IsCut())
                claim = RecordsCutText("entries", static_cast<std::uint64_t>(decoder.GetEntryCount()));
            // The page is brought forward only when there are entries to describe; otherwise the
            // tabs stay where they are.
            SelectPluginPage(kClstPage, true);
        }
    }
    m_edit->setPlainText(Shown(m_text));
    m_claim.Show(claim);
    return 1;
}

// ---- Images ----

bool IsImageType(std::uint32_t type)
{
    return std::find(kImageTypes.begin(), kImageTypes.end(), type) != kImageTypes.end();
}

QImage DecodeItemImage(std::uint32_t type, std::span<const std::uint8_t> data)
{
    if (type == kPictureAfterBlock) {
        // With 64 bytes or fewer nothing follows the block; with 100, the 36 bytes from offset 64
        // on are the picture.
        if (data.size() <= kPictureBlock)
            return {};
        data = data.subspan(kPictureBlock);
    }
    // fromData takes the length as an int, so a larger size is capped instead of turning negative.
    // No format is named: Qt recognises it from the data and returns a null image if it cannot.
    return QImage::fromData(data.data(), static_cast<int>(std::min<std::size_t>(data.size(), INT32_MAX)));
}

PluginImgForm::PluginImgForm(const PackItemTemp& current, QWidget* parent) : QWidget(parent), m_current(current)
{
    setObjectName(QStringLiteral("PluginImgForm"));
}

QRect PluginImgForm::PictureFrame() const
{
    // Leaves 4 pixels on each side: a pane of 100 by 80 gives a frame of 92 by 72 at (4, 4). In a
    // pane narrower than 8 pixels the rectangle would turn inside out, which normalized() puts
    // right.
    return rect().adjusted(4, 4, -4, -4).normalized();
}

void PluginImgForm::DrawItemImage()
{
    // Dropped first, so an item of another type, without data or with an unreadable picture does
    // not leave the last image on the page.
    m_image = QImage();
    const std::uint32_t type = m_current.GetType();
    if (IsImageType(type)) {
        if (m_current.HasData()) {
            const auto bytes = m_current.GetData();
            m_image = DecodeItemImage(type, bytes);
            if (m_image.isNull()) {
                CUtil::PostStatusText(type == kPictureAfterBlock && bytes.size() <= kPictureBlock
                                          ? "The item is too short to hold a picture after its 64-byte block."
                                          : "The item's picture cannot be read.");
                // Remembers that the status line holds this pane's message. The ready text is put
                // back only in that case, so a good picture does not wipe out a message from
                // elsewhere.
                m_toldProblem = true;
            } else if (m_toldProblem) {
                // The last picture's problem is no longer the one shown.
                CUtil::PostStatusText(CUtil::LoadString(IDS_STATUS_READY));
                m_toldProblem = false;
            }
        }
        SelectPluginPage(kImagePage, false);
    }
    // Needed even when there is no new image, because the old one is still on the screen until the
    // pane is repainted.
    update();
}

void PluginImgForm::paintEvent(QPaintEvent* event)
{
    QWidget::paintEvent(event);
    if (m_image.isNull())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Drawing into a rectangle scales the image to fill it, so its proportions follow the pane and
    // not the picture.
    painter.drawImage(PictureFrame(), m_image);
}

platform::LRESULT PluginImgForm::HandleMessage(platform::Message& message)
{
    if (message.Id() != platform::UWM_SHOW_ITEM)
        return 0;
    DrawItemImage();
    return 1;
}

} // namespace app
