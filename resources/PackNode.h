#pragma once
// The base of every resource decoder. A decoder is bound to one item, splits its bytes into
// a header, a body and a footer, cuts the body into lists of records, lets its subclass read
// and change them, and writes everything back into the item as one new block. Bytes at the
// end of the body that no whole record claims are kept and written back as they were.

#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

class PackItem;

namespace node {
// The most records a decoder reads of a resource whose header counts them in a DWORD or not
// at all: as many as a WORD counts. No resource of the game comes near it (an OBJf names 57
// functions, a property set tens of properties), while a few kilobytes packed may decode to
// millions of records.
inline constexpr std::uint32_t kMostRecords = 0xFFFF;
// No bound: a decoder whose records cannot outgrow its bytes many times over (a whole-body
// text, a fixed set of fields).
inline constexpr std::uint32_t kEveryRecord = 0xFFFFFFFF;
} // namespace node

// One record: its bytes exactly as they stand in the resource.
struct tagNODEDATASTRUCT {
    std::uint32_t reserved = 0;
    std::vector<std::uint8_t> data;
};

class PackNode {
public:
    enum Piece { PIECE_HEADER = 0, PIECE_BODY = 1, PIECE_FOOTER = 2 };

    PackNode() = default;
    virtual ~PackNode() = default;
    PackNode(const PackNode&) = delete;
    PackNode& operator=(const PackNode&) = delete;

    // What a subclass decides.
    virtual std::uint32_t GetHeaderOffset() const { return 0; }
    virtual int GetNumLists() const { return 1; }
    virtual std::uint32_t GetHeaderSize() const = 0;
    virtual std::uint32_t GetFooterSize() const { return 0; }
    // Cuts one record at offset of the body, appends it, moves offset past it; false stops.
    virtual bool ParseRecord(std::span<const std::uint8_t> body, std::uint32_t& offset) = 0;
    // False refuses the data: nothing is parsed. Runs before the sizes are asked for.
    virtual bool CheckData(std::span<const std::uint8_t> /*data*/) { return true; }
    // The one bound of every load: the most records it reads, all lists together, and the
    // most it reads into any one list (node::kEveryRecord: no bound). The parse stops at the
    // first record past either: it and the rest of the body stay unparsed, are written back
    // as they were, and while they do nothing is appended (IsCut). A decoder names its bound
    // here, from its header's count where it has one, and never stops a parse on its own.
    virtual std::uint32_t GetRecordBound() const { return node::kEveryRecord; }
    virtual std::uint32_t GetListBound() const { return node::kEveryRecord; }

    // Binding: every load starts from an empty decoder, so an item without data leaves it
    // empty (never with the previous item's records).
    void LoadNode(PackItem* item);
    void LoadNodeIfItem(PackItem* item);
    // Binds the item and cuts its header, body and footer as LoadNode does, but reads no
    // record: all that saving the pieces needs.
    void LoadPieces(PackItem* item);
    void ParseItemData();
    void ParseBody();
    void FreeNodeData();
    bool HasContent() const;
    PackItem* GetItem() const { return m_item; }

    std::span<const std::uint8_t> GetPieceData(int piece) const;
    std::uint32_t GetPieceSize(int piece) const;
    void SetPiece(int piece, std::vector<std::uint8_t> bytes);
    std::uint32_t GetBodySize(std::uint32_t total) const;
    std::uint32_t GetBodyOffset() const { return GetHeaderSize(); }
    std::uint32_t GetFooterOffset(std::uint32_t total) const;
    // The body's bytes after its last whole record, kept as they were.
    std::span<const std::uint8_t> GetUnparsedTail() const { return m_unparsed; }
    // Whether the last load stopped at a bound and left records unread in the tail. Then no
    // record is appended (AddRecord refuses one): it would land before the records unread.
    bool IsCut() const { return m_cut; }

    // Records. A list or index that does not exist (negative ones included) is refused.
    int GetListCount() const { return static_cast<int>(m_lists.size()); }
    int GetRecordCount(int list) const;
    bool IsValidList(int list) const { return list >= 0 && list < GetListCount(); }
    bool IsValidRecord(int list, int index) const;
    static tagNODEDATASTRUCT MakeRecord(std::span<const std::uint8_t> source);
    // A record read from the item's bytes, in the order they store it.
    int AddParsedRecord(int list, tagNODEDATASTRUCT record);
    // As AddParsedRecord, and marks the item modified; -1 (nothing added) while IsCut.
    int AddRecord(int list, tagNODEDATASTRUCT record);
    bool SetRecord(int list, int index, tagNODEDATASTRUCT record);
    bool DeleteRecord(int list, int index);
    bool MoveRecord(int from, int to);
    // The first records of list 0, as many as order is long, become the records at the old
    // positions order names, in that order (each at most once, all below span); the records
    // from span on follow as they were, and those of the first span that order leaves out are
    // dropped. False, with nothing changed, for an order that is not of that form.
    bool ArrangeRecords(int span, const std::vector<int>& order);
    tagNODEDATASTRUCT GetFirstRecord() const;
    // Every record as a rebuild writes them, as (list, index): in the order the item's bytes
    // stored them, list by list only where they were so stored. A record added to a list
    // follows the list's last stored one; a list that stored none follows the lists before it.
    std::vector<std::pair<int, int>> WrittenOrder() const;
    // The record's bytes; empty when it is missing or empty.
    std::span<const std::uint8_t> GetRecordData(int list, int index) const;
    std::span<std::uint8_t> GetMutableRecordData(int list, int index);
    void ClearLists();

    // Header, records (lists in order), the kept tail of the body, then the footer (only
    // with a header).
    std::vector<std::uint8_t> RebuildNodeBytes() const;
    // Gives the rebuilt bytes to the item, also to one in the trash can; false (nothing
    // changes) for no bytes or an item that holds none. The item is marked changed only where
    // its bytes differ from what it held.
    bool StoreNode(bool markModified, bool redrawRow);
    bool RenameItem(const std::string& name);
    bool CreateItemFromTemplate(PackItem& item, std::uint32_t group, std::uint32_t instance);

    // Writes the header, the footer and each record of list 0 as files into a folder the
    // user picks.
    void ExtractPieces();
    // Offers the header, the body and the footer in turn to be saved as files.
    void SavePiecesAs();

protected:
    void SetTemplate(std::span<const std::uint8_t> bytes, std::uint32_t type);
    void MarkModified();
    std::span<std::uint8_t> MutableHeader() { return m_header; }
    // A record that every parser shares: the whole body.
    bool ParseWholeBody(std::span<const std::uint8_t> body, std::uint32_t& offset);
    // A record of the given size at offset, when the body holds all of it; a shorter tail
    // stops the parse and is kept as it is.
    bool ParseSizedRecord(std::span<const std::uint8_t> body, std::uint32_t& offset, std::uint64_t size);

private:
    int AddToList(int list, tagNODEDATASTRUCT record);

    std::vector<std::vector<tagNODEDATASTRUCT>> m_lists;
    // The list of each record the item's bytes stored, in their order: a list's records go
    // back in the places its records had, so that bytes nobody edited stay where they were.
    std::vector<int> m_storedOrder;
    std::span<const std::uint8_t> m_template;
    std::uint32_t m_templateType = 0;
    PackItem* m_item = nullptr;
    // Whether the item was changed before the node's first mark since it was loaded or last
    // stored: a store whose bytes are the item's own puts that back, so that a setter given the
    // value it held leaves no change to ask about.
    bool m_marked = false;
    bool m_dirtyBeforeMarks = false;
    std::vector<std::uint8_t> m_header;
    std::vector<std::uint8_t> m_body;
    std::vector<std::uint8_t> m_footer;
    std::vector<std::uint8_t> m_unparsed;
    bool m_cut = false;

    bool CutPieces();
    std::size_t TotalRecords() const;
    std::vector<std::size_t> ListSizes() const;
    bool ListPastBound(std::uint32_t bound) const;
    void TruncateLists(const std::vector<std::size_t>& sizes);
};
