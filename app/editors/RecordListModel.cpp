/*
 * Turns the decoded records of seven resource types into rows of text, and edits of those rows
 * back into item bytes. SetType picks the type and Bind loads its decoder from the current item;
 * the row, edit and status calls then go through that decoder. Decoders are shared among panes, so
 * HasContent checks that the decoder still holds this item before rows are shown or changed. An
 * edit notes the item's dirty flag, checks the text, changes the decoder, then has Store write it
 * into the item or reload it from there. The reason for a refusal is left in m_refusal.
 */
#include "app/editors/RecordListModel.h"

#include <algorithm>
#include <functional>
#include <set>

#include "app/widgets/NameText.h"
#include "core/util/CUtilFormat.h"
#include "core/util/CUtilNumber.h"
#include "core/writing/PackItemTemp.h"
#include "platform/WindowRegistry.h"
#include "res/StringIds.h"
#include "resources/PackNodeBCON.h"
#include "resources/PackNodeCATS.h"
#include "resources/PackNodeNREF.h"
#include "resources/PackNodeOBJD.h"
#include "resources/PackNodeSTR.h"
#include "resources/PackNodeTPRP.h"
#include "resources/PackNodeTRCN.h"

namespace app {
namespace {

using namespace restypes;

// The maximum AddRecord gives a new TRCN label; its minimum and default value stay as TrcnLabel
// initialises them.
constexpr int kTrcnMaximum = 100;

// Rows are numbered from 0 in hexadecimal without a prefix: row 10 shows "A", row 16 shows "10".
std::string RowNumber(int row)
{
    return CUtil::FormatText("%X", row);
}

// Keeps the low 16 bits only: 12345 would become 0x2345. Commit therefore checks an edited WORD
// cell against kWordMaximum before the text gets here.
std::uint16_t Word(const std::string& hex)
{
    return static_cast<std::uint16_t>(CUtil::HexToUInt(hex));
}

// Upper limits for ReadHexCell, inclusive: FFFF passes as a word, 10000 does not.
constexpr std::uint32_t kWordMaximum = 0xFFFF;
constexpr std::uint32_t kDwordMaximum = 0xFFFFFFFF;

// Plain range tests, so the answer does not depend on the locale, and a char with a negative value
// is simply not a digit.
bool IsHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// The result is a view into the caller's text and must not outlive it. One prefix is dropped at
// most, and "0x" alone leaves an empty view, which both ReadHexCell and the OBJD commit refuse.
std::string_view WithoutPrefix(std::string_view text)
{
    if (text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
        text.remove_prefix(2);
    return text;
}

constexpr const char* kNoLabelAddedText =
    "No label is added: the item holds more labels than this list shows, and a new label would come before those "
    "not shown. The item is kept as it is.";

constexpr const char* kTextNotEditedText =
    "The text is longer than this list shows, so it cannot be edited here: it would be stored cut. The item is kept "
    "as it is.";

// What the records of a type are called in the notices.
const char* RecordsName(std::uint32_t type)
{
    return type == kBCON ? "constants" : type == kTRCN ? "labels" : "strings";
}

// The parse stops in the parameters when the header counts more of them than it reads: the
// locals after them are not reached.
std::string LabelsCutText(const PackNodeTPRP& tprp)
{
    // Tells which list the cut fell in; CountClaim asks IsCut first, so when the parameters were
    // read whole the cut lies in the locals.
    const bool inParams = tprp.GetParamCount() > tprp::kMostTreeLabels;
    return CUtil::FormatText("The item holds more labels than this list shows: only its first %u %s are shown. The "
                             "%s are kept as they are, and no label is added to it.",
                             tprp::kMostTreeLabels, inParams ? "parameters" : "locals",
                             inParams ? "other parameters and the locals" : "other locals");
}

} // namespace

// Reads up to the first character that is not a digit, so "0x1Fg" gives 0x1F. Nullopt means either
// no digit at the start or a value above the maximum; the caller cannot tell which.
std::optional<std::uint32_t> ReadHexCell(std::string_view text, std::uint32_t maximum)
{
    const std::string_view digits = WithoutPrefix(text);
    std::uint64_t value = 0;
    std::size_t count = 0;
    for (; count < digits.size() && IsHexDigit(digits[count]); ++count) {
        value = value * 16 + static_cast<std::uint64_t>(CUtil::HexToUInt(digits.substr(count, 1)));
        // Tested after each digit, so the 64-bit value cannot overflow however long the text is:
        // it is at most 0xFFFFFFFF before the next multiplication. With a maximum of 0xFFFF,
        // "10000" fails on its fifth digit, while "0000FFFF" passes because leading zeros add
        // nothing.
        if (value > maximum)
            return std::nullopt;
    }
    // Covers an empty text, a lone "0x" and a text that starts with a blank or a sign.
    if (count == 0)
        return std::nullopt;
    return static_cast<std::uint32_t>(value);
}

std::string CountClaimText(std::uint64_t claimed, std::uint64_t held)
{
    // A header that claims fewer entries than were read gives no notice either; 10 claimed and 7
    // held does.
    if (claimed <= held)
        return {};
    return CUtil::FormatText("The header claims %llu entries, but only %llu can be read from the item's bytes. Only "
                             "those are shown; the header's count is kept as it is.",
                             claimed, held);
}

std::string RecordsCutText(const char* records, std::uint64_t shown)
{
    return CUtil::FormatText("The item holds more %s than this page shows: only its first %llu are shown. The "
                             "others are kept as they are.",
                             records, shown);
}

const std::vector<std::string>& StrLanguageNames()
{
    // The position in the list is the language code, so a name inserted or moved would mislabel
    // the languages after it. The list is built on the first call and lives as long as the
    // program, so the returned reference stays valid.
    static const std::vector<std::string> names = {
        "Default", "English US", "English UK", "French", "German", "Italian", "Spanish", "Dutch", "Danish",
        "Swedish", "Norwegian", "Finnish", "Hebrew", "Russian", "Portuguese", "Japanese", "Polish",
        "Simplified Chinese", "Traditional Chinese", "Thai", "Korean", "Hindi", "Arabic", "Bulgarian", "Cyrillic",
        "Ukranian", "Czech", "Greek", "Hungarian", "Icelandic", "Romanian", "Latin", "Slovak", "Albanian",
        "Turkish", "Brazilian Portuguese", "Swiss French", "Canadian French", "Belgian French", "Swiss German",
        "Swiss Italian", "Belgian Dutch", "Mexican Spanish", "Tagalog", "Vietnamese"};
    return names;
}

// The decoder pointers are copied and may be null, but the item is held by reference and must
// outlive the model.
RecordListModel::RecordListModel(const RecordDecoders& decoders, PackItemTemp& current)
    : m_decoders(decoders), m_current(current)
{
}

// The column numbers used in IsEditable, Row and Commit are positions in these lists, so a column
// added or moved here has to be followed there.
std::vector<RecordColumn> RecordListModel::ColumnsFor(std::uint32_t type)
{
    switch (type) {
    case kSTR: return {{"Node", 50}, {"Text", 400}, {"Comment", 400}};
    case kBCON: return {{"Node", 50}, {"Value", 500}};
    case kCATS:
    case kNREF: return {{"Node", 50}, {"Text", 500}};
    case kTPRP: return {{"Node", 50}, {"Param", 400}, {"Local", 400}};
    case kTRCN:
        return {{"Node", 50},           {"Used Bit (DWORD)", 100}, {"ID (DWORD)", 100}, {"Name (Pascal String)", 300},
                {"Default (WORD)", 100}, {"Min (WORD)", 100},       {"Max (WORD)", 100}};
    case kOBJD: return {{"Node", 50}, {"Type", 200}, {"Value", 150}, {"Comment", 400}};
    default: return {};
    }
}

// Binds nothing: Bind has to follow before the rows belong to the new type. The language goes back
// to 1 even when the type stays the same.
void RecordListModel::SetType(std::uint32_t type)
{
    m_type = type;
    m_language = 1;
}

// Looked up on each call, so a change of type takes effect at once. Null for an unlisted type, for
// type 0 before SetType, and for a decoder that was not supplied.
PackNode* RecordListModel::Decoder() const
{
    switch (m_type) {
    case kSTR: return m_decoders.str;
    case kBCON: return m_decoders.bcon;
    case kCATS: return m_decoders.cats;
    case kNREF: return m_decoders.nref;
    case kTPRP: return m_decoders.tprp;
    case kTRCN: return m_decoders.trcn;
    case kOBJD: return m_decoders.objd;
    default: return nullptr;
    }
}

bool RecordListModel::Bind()
{
    PackNode* decoder = Decoder();
    if (!decoder)
        return false;
    // Replaces whatever the shared decoder held before, including the records of another item.
    decoder->LoadNode(&m_current);
    return decoder->HasContent();
}

// Comparing the item is what makes sharing workable: once the decoder is bound to another item,
// this model reports no rows and applies no edits until Bind is called again.
bool RecordListModel::HasContent() const
{
    const PackNode* decoder = Decoder();
    return decoder && decoder->HasContent() && decoder->GetItem() == &m_current;
}

// Gives 0 without a STR# decoder, but does not check which item the decoder holds.
int RecordListModel::StrCount(int language) const
{
    return m_decoders.str ? m_decoders.str->GetRecordCount(language) : 0;
}

int RecordListModel::RowCount() const
{
    if (!HasContent())
        return 0;
    switch (m_type) {
    case kBCON:
    case kCATS:
    case kNREF:
    case kTRCN: return Decoder()->GetRecordCount(0);
    // An OBJD is shown as a fixed table of fields, so its row count does not depend on the item.
    case kOBJD: return objd::kFieldCount;
    // Parameters and locals share rows, so the longer list decides: 3 parameters and 5 locals give
    // 5 rows, with no parameter to edit in rows 3 and 4.
    case kTPRP: return std::max(m_decoders.tprp->GetRecordCount(0), m_decoders.tprp->GetRecordCount(1));
    case kSTR: return StrCount(m_language);
    default: return 0;
    }
}

// Judges the cell by type and column, and by row only for OBJD and TPRP. It does not check that
// the row exists; Row and Commit test the range themselves.
bool RecordListModel::IsEditable(int row, int column) const
{
    switch (m_type) {
    case kBCON: return column == 1;
    case kCATS:
    case kNREF: return column == 1 && !IsTextCut();
    case kOBJD: return column == 2 && row < objd::kFilenameRow;
    case kTRCN: return column >= 1 && column <= 6;
    // A label past the end of its list would be added as the list's next one, in another row.
    case kTPRP: return (column == 1 || column == 2) && m_decoders.tprp && row < m_decoders.tprp->GetRecordCount(column == 1 ? 0 : 1);
    case kSTR: return column == 1 || column == 2;
    default: return false;
    }
}

std::optional<RecordRow> RecordListModel::Row(int row, int columnCount) const
{
    if (row < 0 || row >= RowCount() || columnCount <= 0)
        return std::nullopt;
    RecordRow texts;
    texts.cells.assign(static_cast<std::size_t>(columnCount), std::string());
    texts.editable.assign(static_cast<std::size_t>(columnCount), false);
    // A cell beyond the columns asked for is dropped, so a caller may ask for fewer columns than
    // the type has.
    auto set = [&](int column, std::string text) {
        if (column < columnCount)
            texts.cells[static_cast<std::size_t>(column)] = std::move(text);
    };
    // OBJD takes the text of column 0 from its decoder instead of the row number.
    if (m_type != kOBJD)
        set(0, RowNumber(row));
    switch (m_type) {
    case kBCON: {
        std::string value;
        if (!m_decoders.bcon->FormatConstant(row, value))
            return std::nullopt;
        set(1, value);
        break;
    }
    case kCATS: set(1, m_decoders.cats->GetText(kMostShownTextBytes)); break;
    case kNREF: set(1, m_decoders.nref->GetName(kMostShownTextBytes)); break;
    case kOBJD: {
        ObjdFieldText field;
        std::string description;
        if (!m_decoders.objd->DescribeField(row, field, description))
            return std::nullopt;
        set(0, field.rowText);
        set(1, field.label);
        set(2, field.value);
        set(3, description);
        break;
    }
    case kTRCN: {
        TrcnLabelTexts label;
        if (!m_decoders.trcn->DescribeLabel(row, label))
            return std::nullopt;
        set(1, label.used);
        set(2, label.id);
        set(3, label.label);
        set(4, label.defaultValue);
        set(5, label.minimum);
        set(6, label.maximum);
        break;
    }
    case kTPRP:
        set(1, m_decoders.tprp->GetLabel(true, row));
        set(2, m_decoders.tprp->GetLabel(false, row));
        break;
    case kSTR: {
        std::string value;
        std::string description;
        if (!m_decoders.str->GetString(m_language, row, value, description))
            return std::nullopt;
        set(1, value);
        set(2, description);
        // A row in another language carries the language 1 string of the same index as its tool
        // tip. Where language 1 has no such string, the tool tip stays empty.
        std::string english;
        std::string englishComment;
        if (m_language != 1 && m_decoders.str->GetString(1, row, english, englishComment))
            texts.toolTip = CUtil::FormatText("\"%s\", \"%s\"", english, englishComment);
        break;
    }
    default: return std::nullopt;
    }
    for (int column = 0; column < columnCount; ++column)
        texts.editable[static_cast<std::size_t>(column)] = IsEditable(row, column);
    return texts;
}

// The caller must read dirtyBefore before it changes the decoder; read afterwards, it would
// already be true and a failed store would leave the item marked modified.
bool StoreIntoItem(PackNode& decoder, PackItem& item, bool dirtyBefore)
{
    if (decoder.StoreNode(true, true))
        return true;
    // The item kept its bytes: the decoder goes back to them, so the panes show what is
    // stored, and the item is no more modified than before (the decoder's change marked it).
    decoder.LoadNode(&item);
    // Comes after the reload, so the flag ends at its earlier value whatever loading does to it.
    item.SetDirty(dirtyBefore);
    return false;
}

// Uses the decoder without a null test, so callers must have passed HasContent and set
// m_dirtyBefore before their change.
RecordListModel::Outcome RecordListModel::Store()
{
    return StoreIntoItem(*Decoder(), m_current, m_dirtyBefore) ? Outcome::Stored : Outcome::NotStored;
}

RecordListModel::Outcome RecordListModel::Commit(int row, int column, const std::string& text, int rowCount)
{
    // Has to come before any decoder call, since changing the decoder marks the item modified.
    m_dirtyBefore = m_current.IsDirty();
    m_refusal.clear();
    // Asked before the general test because IsEditable is also false for a cut text, and the edit
    // would then end as NotApplied with no reason to show.
    if (HasContent() && row == 0 && column == 1 && IsTextCut()) {
        m_refusal = kTextNotEditedText;
        return Outcome::Refused;
    }
    if (!HasContent() || row < 0 || row >= rowCount || !IsEditable(row, column))
        return Outcome::NotApplied;
    // Takes the type's full column count, not the list's, so every column that IsEditable admits
    // has a cell in the row.
    const int columns = static_cast<int>(ColumnsFor(m_type).size());
    const auto shown = Row(row, columns);
    // The cell's own text changes nothing, and nothing is written: the decoder would write the
    // record anew from what the cell shows, which may hold less than its bytes.
    if (shown && text == shown->cells[static_cast<std::size_t>(column)])
        return Outcome::NotApplied;
    // A number that is not one would be stored as 0, one too large cut to the field.
    const auto number = [&](std::uint32_t maximum) {
        // Shared by BCON, which stores the value, and TRCN, which uses it only as a check and
        // parses the cells again below.
        const auto value = ReadHexCell(text, maximum);
        if (!value)
            m_refusal = CUtil::FormatText("Please enter a hexadecimal number of at most 0x%X.", maximum);
        return value;
    };
    bool changed = false;
    switch (m_type) {
    case kNREF: changed = m_decoders.nref->SetName(text); break;
    case kCATS: changed = m_decoders.cats->SetText(text); break;
    case kBCON: {
        const auto value = number(kWordMaximum);
        if (!value)
            return Outcome::Refused;
        changed = m_decoders.bcon->SetConstant(row, static_cast<std::uint16_t>(*value));
        break;
    }
    case kOBJD: {
        // The field takes every digit pair of the text: a text of anything but digits is refused.
        const std::string_view digits = WithoutPrefix(text);
        // The empty test is needed because all_of is true for no characters. This is stricter than
        // ReadHexCell: "12G" is refused here, where a number cell would take 0x12.
        if (digits.empty() || !std::all_of(digits.begin(), digits.end(), IsHexDigit)) {
            m_refusal = "Please enter a hexadecimal number.";
            return Outcome::Refused;
        }
        changed = m_decoders.objd->SetField(row, text);
        break;
    }
    case kTPRP:
        if (!FitsLabel(text)) {
            m_refusal = kLabelTooLongText;
            return Outcome::Refused;
        }
        // Column 1 addresses the parameter list, column 2 the local list.
        changed = m_decoders.tprp->SetLabel(row, column == 1, text);
        break;
    case kSTR: {
        if (!shown)
            return Outcome::NotApplied;
        // SetString writes both texts of a string, so the one not edited is passed back as shown.
        const std::string& value = column == 1 ? text : shown->cells[1];
        const std::string& description = column == 2 ? text : shown->cells[2];
        changed = m_decoders.str->SetString(m_language, row, value, description);
        break;
    }
    case kTRCN: {
        if (!shown)
            return Outcome::NotApplied;
        // SetLabel replaces the whole label, so the row is copied with the one cell exchanged, and
        // all six fields are then built from the copy.
        std::vector<std::string> cells = shown->cells;
        cells[static_cast<std::size_t>(column)] = text;
        // Columns 1 and 2 are DWORDs, 4 to 6 are WORDs and 3 is the name. So 10000 is taken as an
        // ID but refused as a minimum.
        if (column != 3 && !number(column <= 2 ? kDwordMaximum : kWordMaximum))
            return Outcome::Refused;
        if (column == 3 && !FitsLabel(text)) {
            m_refusal = kLabelTooLongText;
            return Outcome::Refused;
        }
        TrcnLabel label;
        label.used = CUtil::HexToUInt(cells[1]);
        label.id = CUtil::HexToUInt(cells[2]);
        label.text = cells[3];
        label.defaultValue = Word(cells[4]);
        label.minimum = Word(cells[5]);
        label.maximum = Word(cells[6]);
        changed = m_decoders.trcn->SetLabel(row, label);
        break;
    }
    default: return Outcome::NotApplied;
    }
    if (!changed)
        return Outcome::NotApplied;
    return Store();
}

// rowCount serves as the index of the new record for STR#, BCON and TRCN; TPRP finds its own two
// indexes. On NotApplied or Refused, newRowCount is the count passed in.
RecordListModel::Outcome RecordListModel::AddRecord(int rowCount, int& newRowCount)
{
    m_dirtyBefore = m_current.IsDirty();
    newRowCount = rowCount;
    if (!HasContent())
        return Outcome::NotApplied;
    // A new record would land before those the decoder left unread.
    if (Decoder()->IsCut()) {
        m_refusal = m_type == kTPRP ? kNoLabelAddedText
                                    : CUtil::FormatText("Nothing is added: the item holds more %s than this list "
                                                        "shows, and a new one would come before those not shown. The "
                                                        "item is kept as it is.",
                                                        RecordsName(m_type));
        return Outcome::Refused;
    }
    const int n = rowCount;
    switch (m_type) {
    case kSTR:
        if (!m_decoders.str->SetString(m_language, n, {}, {}))
            return Outcome::NotApplied;
        break;
    case kBCON:
        if (!m_decoders.bcon->SetConstant(n, 0))
            return Outcome::NotApplied;
        break;
    case kTPRP: {
        PackNodeTPRP& tprp = *m_decoders.tprp;
        // Each list grows at its own end, so both counts are needed: with 3 parameters and 5
        // locals, "Param 3" and "Local 5" are added, and the rows go from 5 to 6.
        const int params = tprp.GetRecordCount(0);
        const int locals = tprp.GetRecordCount(1);
        tprp.SetLabel(params, true, CUtil::FormatText("Param %X", params));
        tprp.SetLabel(locals, false, CUtil::FormatText("Local %X", locals));
        break;
    }
    case kTRCN: {
        TrcnLabel label;
        label.used = 1;
        // ID and name count from 1 although the index counts from 0: the first label of an empty
        // list gets ID 1 and the name "Label 1".
        label.id = static_cast<std::uint32_t>(n + 1);
        label.text = CUtil::FormatText("Label %u", static_cast<unsigned>(n + 1));
        label.maximum = kTrcnMaximum;
        if (!m_decoders.trcn->SetLabel(n, label))
            return Outcome::NotApplied;
        break;
    }
    default: return Outcome::NotApplied;
    }
    const Outcome stored = Store();
    // After a failed store the decoder has been reloaded from the item, so the count is asked of
    // it again.
    newRowCount = stored == Outcome::Stored ? n + 1 : RowCount();
    return stored;
}

RecordListModel::Outcome RecordListModel::DeleteRecords(const std::vector<int>& rows, int& newRowCount)
{
    m_dirtyBefore = m_current.IsDirty();
    newRowCount = RowCount();
    if (!HasContent() || rows.empty())
        return Outcome::NotApplied;
    // Holds the type's delete call, so the loop below is the same for every type; it returns
    // whether something was deleted.
    std::function<bool(int)> remove;
    switch (m_type) {
    case kSTR: remove = [this](int r) { return m_decoders.str->DeleteString(m_language, r); }; break;
    case kBCON: remove = [this](int r) { return m_decoders.bcon->DeleteConstant(r); }; break;
    case kTPRP:
        remove = [this](int r) {
            // Both deletions run before their results are joined; joined directly with ||, a
            // deleted parameter would leave the local of that row in place.
            const bool param = m_decoders.tprp->DeleteLabel(r, true);
            const bool local = m_decoders.tprp->DeleteLabel(r, false);
            return param || local;
        };
        break;
    case kTRCN: remove = [this](int r) { return m_decoders.trcn->DeleteLabel(r); }; break;
    default: return Outcome::NotApplied;
    }
    // From the highest index down, each once: a lower index stays where it was.
    const std::set<int, std::greater<>> unique(rows.begin(), rows.end());
    bool changed = false;
    // Rows 2, 5, 2 are deleted as 5, then 2. The call to remove stands left of ||, so it still
    // runs once changed is true; negative rows are skipped.
    for (const int row : unique)
        if (row >= 0)
            changed = remove(row) || changed;
    if (!changed)
        return Outcome::NotApplied;
    const Outcome stored = Store();
    // Asked of the decoder rather than computed from the selection, which may hold rows that
    // deleted nothing.
    newRowCount = RowCount();
    return stored;
}

RecordListModel::Outcome RecordListModel::ClearComments()
{
    m_dirtyBefore = m_current.IsDirty();
    // Must precede RefusedWhileCut, which uses the STR# decoder without a null test; passing here
    // proves that the decoder is there and bound.
    if (m_type != kSTR || !HasContent())
        return Outcome::NotApplied;
    if (RefusedWhileCut())
        return Outcome::Refused;
    m_decoders.str->ClearDescriptions();
    return Store();
}

RecordListModel::Outcome RecordListModel::DefaultOnly()
{
    m_dirtyBefore = m_current.IsDirty();
    if (m_type != kSTR || !HasContent())
        return Outcome::NotApplied;
    if (RefusedWhileCut())
        return Outcome::Refused;
    for (int language = 0; language < strlist::kLanguageCount; ++language) {
        // The language kept is code 1, "English US"; code 0, named "Default", is emptied like the
        // others.
        if (language == 1)
            continue;
        // Goes from the last string down, so the count read at the start stays usable and each
        // index still exists when its turn comes.
        for (int i = StrCount(language) - 1; i >= 0; --i)
            m_decoders.str->DeleteString(language, i);
    }
    // The language shown before may have just been emptied, so the list returns to the one that
    // was kept.
    m_language = 1;
    return Store();
}

PartnerControls RecordListModel::ControlsForShown() const
{
    PartnerControls controls;
    // OBJD has a fixed set of fields, and NREF and CATS hold one text each, so there are no
    // records to add or delete.
    controls.add = controls.remove = m_type != kOBJD && m_type != kNREF && m_type != kCATS;
    if (m_type == kSTR && HasContent()) {
        controls.clearComments = true;
        controls.languageCombo = true;
        // Offered only if some language other than 1 holds a string, since otherwise the command
        // would have nothing to delete.
        for (int language = 0; language < strlist::kLanguageCount; ++language)
            if (language != 1 && StrCount(language) > 0)
                controls.defaultOnly = true;
    }
    return controls;
}

// Gives, for example, "English US (12)"; a code without a name gives an empty text instead of
// reading past the list.
std::string RecordListModel::LanguageEntry(int language) const
{
    const auto& names = StrLanguageNames();
    if (language < 0 || language >= static_cast<int>(names.size()))
        return {};
    return CUtil::FormatText("%s (%d)", names[static_cast<std::size_t>(language)], StrCount(language));
}

// Entries are in code order with none left out, so an entry's position is its language code.
std::vector<std::string> RecordListModel::LanguageEntries() const
{
    std::vector<std::string> entries;
    for (int language = 0; language < strlist::kLanguageCount; ++language)
        entries.push_back(LanguageEntry(language));
    return entries;
}

// The order of the tests matters. A text or list cut by the reading limit is reported first;
// otherwise the count comparison could blame the item's bytes for records that are there but were
// not read.
std::string RecordListModel::CountClaim() const
{
    if (!HasContent())
        return {};
    if (IsTextCut())
        return CUtil::FormatText("The text is longer than this list shows: only its first %llu of %llu bytes are "
                                 "shown, and it cannot be edited here. The item keeps the whole text.",
                                 std::uint64_t{kMostShownTextBytes},
                                 std::uint64_t{m_type == kCATS ? m_decoders.cats->GetTextSize()
                                                               : m_decoders.nref->GetNameSize()});
    if ((m_type == kBCON || m_type == kSTR || m_type == kTRCN) && Decoder()->IsCut()) {
        // Summed over all lists because STR# keeps a list for each language, and the notice speaks
        // of the whole item.
        std::uint64_t read = 0;
        for (int list = 0; list < Decoder()->GetListCount(); ++list)
            read += static_cast<std::uint64_t>(Decoder()->GetRecordCount(list));
        return RecordsCutText(RecordsName(m_type), read);
    }
    switch (m_type) {
    case kBCON: return CountClaimText(m_decoders.bcon->GetConstantCount(), m_decoders.bcon->GetRecordCount(0));
    case kTRCN: return CountClaimText(m_decoders.trcn->GetLabelCount(), m_decoders.trcn->GetRecordCount(0));
    case kTPRP: {
        const PackNodeTPRP& tprp = *m_decoders.tprp;
        if (tprp.IsCut())
            return LabelsCutText(tprp);
        // Both sums are made in 64 bits, so two large header counts cannot wrap round to a small
        // claim and hide the notice.
        return CountClaimText(std::uint64_t{tprp.GetParamCount()} + tprp.GetLocalCount(),
                              std::uint64_t(tprp.GetRecordCount(0)) + std::uint64_t(tprp.GetRecordCount(1)));
    }
    case kSTR: {
        // The header counts the strings of every language; the list shows one language.
        std::uint64_t held = 0;
        for (int list = 0; list < m_decoders.str->GetListCount(); ++list)
            held += static_cast<std::uint64_t>(m_decoders.str->GetRecordCount(list));
        return CountClaimText(m_decoders.str->GetStringCount(), held);
    }
    default: return {};
    }
}

// The strings left unread would keep what a command on every string takes from the others.
bool RecordListModel::RefusedWhileCut()
{
    // Cleared first, so a reason left by an earlier command is not shown for this one.
    m_refusal.clear();
    if (!m_decoders.str->IsCut())
        return false;
    m_refusal = "Nothing is changed: the item holds more strings than this list reads, and those not read would "
                "be left as they are.";
    return true;
}

// A text of exactly kMostShownTextBytes is shown whole and stays editable; one byte more counts as
// cut. False for the types that do not hold a single text.
bool RecordListModel::IsTextCut() const
{
    if (!HasContent())
        return false;
    switch (m_type) {
    case kCATS: return m_decoders.cats->GetTextSize() > kMostShownTextBytes;
    case kNREF: return m_decoders.nref->GetNameSize() > kMostShownTextBytes;
    default: return false;
    }
}

// The cells "3" and "Hello" give "3:", a blank line, "Hello" and another blank line; the break
// after the last cell is kept, and a row without cells gives an empty text.
std::string RecordListModel::RowSummary(const RecordRow& row)
{
    std::string summary;
    for (std::size_t column = 0; column < row.cells.size(); ++column)
        summary += row.cells[column] + (column == 0 ? ":\r\n\r\n" : "\r\n\r\n");
    return summary;
}

} // namespace app
