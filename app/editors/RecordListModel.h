#pragma once
// What a record-list pane shows of the current item and what its edits do, for each resource
// type it lists (STR#, BCON, CATS, NREF, TPRP, TRCN, OBJD): the columns, the texts and
// editable cells of a row, and the commit, add, delete and STR# commands. Every change goes
// through the type's decoder straight into the current item. Plain: the panes only show it.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/widgets/StatusNotice.h"
#include "resources/PackNodeOneText.h"

class PackItem;
class PackItemTemp;
class PackNode;
class PackNodeBCON;
class PackNodeCATS;
class PackNodeNREF;
class PackNodeOBJD;
class PackNodeSTR;
class PackNodeTPRP;
class PackNodeTRCN;

namespace app {

namespace restypes {
inline constexpr std::uint32_t kBCON = 0x42434F4E, kCATS = 0x43415453, kNREF = 0x4E524546, kOBJD = 0x4F424A44,
                               kSTR = 0x53545223, kTPRP = 0x54505250, kTRCN = 0x5452434E;
}

// The decoders the frame shares among its panes.
struct RecordDecoders {
    PackNodeSTR* str = nullptr;
    PackNodeTPRP* tprp = nullptr;
    PackNodeTRCN* trcn = nullptr;
    PackNodeBCON* bcon = nullptr;
    PackNodeNREF* nref = nullptr;
    PackNodeCATS* cats = nullptr;
    PackNodeOBJD* objd = nullptr;
};

struct RecordColumn {
    std::string title;
    int width = 0;
};

// The STR# language names, by language code 0 to 44.
const std::vector<std::string>& StrLanguageNames();

struct RecordRow {
    std::vector<std::string> cells; // one per column; empty texts for columns not filled
    std::vector<bool> editable;     // one per column
    std::string toolTip;
};

// The partner's controls, as UWM_EDIT_ENABLE_CONTROL numbers them.
enum PartnerControl { kAddButton = 1, kDeleteButton = 2, kClearCommentsButton = 3, kLanguageCombo = 4,
                      kDefaultOnlyButton = 5 };
struct PartnerControls {
    bool add = false;
    bool remove = false;
    bool clearComments = false;
    bool languageCombo = false;
    bool defaultOnly = false;
};

class RecordListModel {
public:
    enum class Outcome {
        Stored,       // the decoder took the change and it is in the item
        NotApplied,   // no such cell, record or command for the type: nothing changed
        NotStored,    // the item refused the bytes (it is in the trash can): the decoder was
                      // bound to the item again, so nothing changed
        Refused,      // the text does not fit the cell: nothing changed (Refusal says why)
    };

    RecordListModel(const RecordDecoders& decoders, PackItemTemp& current);

    // The columns of a type; none for a type that is not listed.
    static std::vector<RecordColumn> ColumnsFor(std::uint32_t type);

    std::uint32_t Type() const { return m_type; }
    void SetType(std::uint32_t type);
    // The STR# language shown (1 until told otherwise).
    int Language() const { return m_language; }
    void SetLanguage(int language) { m_language = language; }

    // Binds the type's decoder to the current item; false (no rows) when it holds no data.
    bool Bind();
    // The row count the list shows for the bound decoder.
    int RowCount() const;
    bool HasContent() const;
    // The row's texts; nullopt for a row that is not there.
    std::optional<RecordRow> Row(int row, int columnCount) const;
    bool IsEditable(int row, int column) const;
    // Writes the text into the cell, then stores the decoder into the item marked modified.
    // A number cell takes a hexadecimal text: an optional "0x", then digits up to the first
    // other character; a text without such a digit, or a value too large for the field, is
    // refused.
    Outcome Commit(int row, int column, const std::string& text, int rowCount);
    // Why the last commit was refused.
    const std::string& Refusal() const { return m_refusal; }
    // Appends a record at index rowCount (see the list's row count); the new row count. An item
    // holding more records than the list reads takes none: Refused.
    Outcome AddRecord(int rowCount, int& newRowCount);
    // Deletes the records of the rows (each once); the new row count.
    Outcome DeleteRecords(const std::vector<int>& rows, int& newRowCount);
    // STR#: every description emptied.
    Outcome ClearComments();
    // STR#: every language but 1 emptied.
    Outcome DefaultOnly();
    // Both refuse (Refused) an item holding more strings than the list reads.

    // The partner's controls right after an item is shown.
    PartnerControls ControlsForShown() const;
    // STR#: the combo's entries, "%s (%d)" with the name and the language's string count.
    std::vector<std::string> LanguageEntries() const;
    std::string LanguageEntry(int language) const;
    // The text the partner shows for a row: each cell, ":\r\n\r\n" after column 0 and
    // "\r\n\r\n" after the others.
    static std::string RowSummary(const RecordRow& row);
    // The status line's text when the bound item's header counts more entries than its bytes
    // hold (see CountClaimText), or when a TPRP holds more labels than the list reads (the
    // first 255 of a list; the others are kept as they are and no label is added), or more
    // records than its decoder reads, or a text longer than the list shows; empty when the
    // rows show the item whole, or the type keeps no count.
    std::string CountClaim() const;
    // CATS and NREF: whether the text is longer than the list shows (kMostShownTextBytes).
    bool IsTextCut() const;

private:
    PackNode* Decoder() const;
    int StrCount(int language) const;
    Outcome Store();
    bool RefusedWhileCut();

    RecordDecoders m_decoders;
    PackItemTemp& m_current;
    std::uint32_t m_type = 0;
    int m_language = 1;
    std::string m_refusal;
    // Whether the item was modified before the change under way.
    bool m_dirtyBefore = false;
};

// Stores the decoder's records into its item marked modified (the item list's row redrawn).
// When the item refuses them (one that holds no bytes: no item is shown), the decoder is bound to the item
// again and the item's modified flag goes back to dirtyBefore: false, and nothing changed.
bool StoreIntoItem(PackNode& decoder, PackItem& item, bool dirtyBefore);
// What a pane says when StoreIntoItem gave false: the item the pane showed was let go.
inline constexpr const char* kNotStoredText = "The change was not stored: no item is shown to take it.";

// A number cell's text read as hexadecimal (see Commit); none when it cannot be.
std::optional<std::uint32_t> ReadHexCell(std::string_view text, std::uint32_t maximum);

// What the status line says when a header counts more entries than the item's bytes hold: a
// pane shows only the entries it can read, and the stored count stays as it is. Empty when the
// count claims no more than the bytes hold.
std::string CountClaimText(std::uint64_t claimed, std::uint64_t held);

// What the status line says when a pane shows only the first records of an item, those its
// decoder reads (records names them, in the plural); the others are kept as they are.
std::string RecordsCutText(const char* records, std::uint64_t shown);

// The most bytes of a text a list shows: a longer one is shown cut and cannot be edited there,
// since the edit would store it cut.
using ::kMostShownTextBytes;


} // namespace app
