#include "resources/PackNode.h"

#include <algorithm>

#include "core/util/CUtilFormat.h"
#include "core/util/CUtilName.h"
#include "core/util/CUtilPrompt.h"
#include "core/util/GuardedBlock.h"
#include "core/package/PackItem.h"
#include "core/package/PackResource.h"
#include "core/util/PackException.h"
#include "core/files/PackageRewriter.h"
#include "platform/FileError.h"
#include "platform/MessageBox.h"
#include "platform/ThreadLauncher.h"
#include "platform/WindowIds.h"
#include "platform/WindowMessages.h"
#include "platform/WindowRegistry.h"
#include "res/StringIds.h"

void PackNode::LoadNode(PackItem* item)
{
    m_item = item;
    m_marked = false;
    FreeNodeData();
    if (item && item->HasData())
        ParseItemData();
}

void PackNode::LoadNodeIfItem(PackItem* item)
{
    if (item)
        LoadNode(item);
}

void PackNode::LoadPieces(PackItem* item)
{
    m_item = item;
    m_marked = false;
    FreeNodeData();
    if (item && item->HasData())
        CutPieces();
}

void PackNode::ParseItemData()
{
    if (CutPieces())
        ParseBody();
}

bool PackNode::CutPieces()
{
    FreeNodeData();
    if (!m_item)
        return false;
    const auto data = m_item->GetData();
    if (data.empty() || m_item->GetSize() == 0 || !CheckData(data))
        return false;
    const auto size = static_cast<std::uint32_t>(data.size());
    const std::uint32_t headerSize = GetHeaderSize();
    const std::uint32_t footerSize = GetFooterSize();
    if (headerSize != 0 && size >= headerSize)
        m_header.assign(data.begin(), data.begin() + headerSize);
    if (std::uint64_t{headerSize} + footerSize < size)
        m_body.assign(data.begin() + GetBodyOffset(), data.begin() + GetFooterOffset(size));
    if (footerSize != 0 && size >= footerSize)
        m_footer.assign(data.end() - footerSize, data.end());
    return true;
}

void PackNode::ParseBody()
{
    ClearLists();
    const int lists = GetNumLists();
    if (lists <= 0)
        return;
    m_lists.resize(static_cast<std::size_t>(lists));
    if (m_body.empty())
        return;
    std::uint32_t offset = 0;
    const auto size = static_cast<std::uint32_t>(m_body.size());
    const std::uint32_t bound = GetRecordBound();
    const std::uint32_t listBound = GetListBound();
    std::vector<std::size_t> held;
    while (offset < size) {
        // The record past a bound is cut like any other, then taken back: a load is cut only
        // when a whole record lies unread, never for a few bytes that no record claims.
        const bool full = TotalRecords() >= bound;
        if (full || listBound != node::kEveryRecord)
            held = ListSizes();
        const std::uint32_t before = offset;
        const bool more = ParseRecord(m_body, offset);
        if (offset <= before)
            break;
        if (full || ListPastBound(listBound)) {
            TruncateLists(held);
            offset = before;
            m_cut = true;
            break;
        }
        if (!more)
            break;
    }
    // What no whole record claims stays, so that a store never drops bytes.
    if (offset < size)
        m_unparsed.assign(m_body.begin() + offset, m_body.end());
}

std::size_t PackNode::TotalRecords() const
{
    std::size_t total = 0;
    for (const auto& list : m_lists)
        total += list.size();
    return total;
}

std::vector<std::size_t> PackNode::ListSizes() const
{
    std::vector<std::size_t> sizes;
    sizes.reserve(m_lists.size());
    for (const auto& list : m_lists)
        sizes.push_back(list.size());
    return sizes;
}

bool PackNode::ListPastBound(std::uint32_t bound) const
{
    return bound != node::kEveryRecord &&
           std::any_of(m_lists.begin(), m_lists.end(), [bound](const auto& list) { return list.size() > bound; });
}

void PackNode::TruncateLists(const std::vector<std::size_t>& sizes)
{
    for (std::size_t i = 0; i < m_lists.size() && i < sizes.size(); ++i)
        m_lists[i].resize(std::min(m_lists[i].size(), sizes[i]));
}

void PackNode::FreeNodeData()
{
    ClearLists();
    m_header.clear();
    m_body.clear();
    m_footer.clear();
}

bool PackNode::HasContent() const
{
    return (!m_body.empty() && !m_lists.empty()) || !m_header.empty();
}

std::span<const std::uint8_t> PackNode::GetPieceData(int piece) const
{
    switch (piece) {
    case PIECE_HEADER: return m_header;
    case PIECE_BODY: return m_body;
    case PIECE_FOOTER: return m_footer;
    default: return {};
    }
}

std::uint32_t PackNode::GetPieceSize(int piece) const
{
    return static_cast<std::uint32_t>(GetPieceData(piece).size());
}

void PackNode::SetPiece(int piece, std::vector<std::uint8_t> bytes)
{
    switch (piece) {
    case PIECE_HEADER: m_header = std::move(bytes); break;
    case PIECE_BODY: m_body = std::move(bytes); break;
    case PIECE_FOOTER: m_footer = std::move(bytes); break;
    default: break;
    }
}

std::uint32_t PackNode::GetBodySize(std::uint32_t total) const
{
    return total - GetHeaderSize() - GetFooterSize();
}

std::uint32_t PackNode::GetFooterOffset(std::uint32_t total) const
{
    return total - GetFooterSize();
}

int PackNode::GetRecordCount(int list) const
{
    return IsValidList(list) ? static_cast<int>(m_lists[static_cast<std::size_t>(list)].size()) : 0;
}

bool PackNode::IsValidRecord(int list, int index) const
{
    return IsValidList(list) && index >= 0 && index < GetRecordCount(list);
}

tagNODEDATASTRUCT PackNode::MakeRecord(std::span<const std::uint8_t> source)
{
    return tagNODEDATASTRUCT{0, std::vector<std::uint8_t>(source.begin(), source.end())};
}

int PackNode::AddToList(int list, tagNODEDATASTRUCT record)
{
    if (!IsValidList(list))
        return -1;
    auto& records = m_lists[static_cast<std::size_t>(list)];
    records.push_back(std::move(record));
    return static_cast<int>(records.size()) - 1;
}

int PackNode::AddParsedRecord(int list, tagNODEDATASTRUCT record)
{
    const int index = AddToList(list, std::move(record));
    if (index >= 0)
        m_storedOrder.push_back(list);
    return index;
}

void PackNode::MarkModified()
{
    if (!m_item)
        return;
    if (!m_marked) {
        m_marked = true;
        m_dirtyBeforeMarks = m_item->IsDirty();
    }
    m_item->SetDirty(true);
}

int PackNode::AddRecord(int list, tagNODEDATASTRUCT record)
{
    if (m_cut)
        return -1;
    const int index = AddToList(list, std::move(record));
    if (index >= 0)
        MarkModified();
    return index;
}

bool PackNode::SetRecord(int list, int index, tagNODEDATASTRUCT record)
{
    if (!IsValidRecord(list, index))
        return false;
    m_lists[static_cast<std::size_t>(list)][static_cast<std::size_t>(index)] = std::move(record);
    MarkModified();
    return true;
}

bool PackNode::DeleteRecord(int list, int index)
{
    if (!IsValidRecord(list, index))
        return false;
    auto& records = m_lists[static_cast<std::size_t>(list)];
    records.erase(records.begin() + index);
    // Its place among the stored ones goes with it: the records after it keep theirs.
    int seen = 0;
    for (auto place = m_storedOrder.begin(); place != m_storedOrder.end(); ++place)
        if (*place == list && seen++ == index) {
            m_storedOrder.erase(place);
            break;
        }
    MarkModified();
    return true;
}

bool PackNode::MoveRecord(int from, int to)
{
    if (!IsValidRecord(0, from) || !IsValidRecord(0, to))
        return false;
    auto& records = m_lists[0];
    tagNODEDATASTRUCT moved = std::move(records[static_cast<std::size_t>(from)]);
    records.erase(records.begin() + from);
    records.insert(records.begin() + to, std::move(moved));
    MarkModified();
    return true;
}

bool PackNode::ArrangeRecords(int span, const std::vector<int>& order)
{
    if (!IsValidList(0) || span < 0 || span > GetRecordCount(0) || order.size() > static_cast<std::size_t>(span))
        return false;
    // The whole new order of the span: the records order names, then those it leaves out.
    std::vector<int> source;
    source.reserve(static_cast<std::size_t>(span));
    std::vector<bool> taken(static_cast<std::size_t>(span), false);
    for (const int old : order) {
        if (old < 0 || old >= span || taken[static_cast<std::size_t>(old)])
            return false;
        taken[static_cast<std::size_t>(old)] = true;
        source.push_back(old);
    }
    for (int old = 0; old < span; ++old)
        if (!taken[static_cast<std::size_t>(old)])
            source.push_back(old);
    // Rearranged where they lie, one cycle of the permutation at a time: a tree of tens of
    // thousands of records is not copied.
    auto& records = m_lists[0];
    std::vector<bool> placed(static_cast<std::size_t>(span), false);
    for (int start = 0; start < span; ++start) {
        if (placed[static_cast<std::size_t>(start)])
            continue;
        tagNODEDATASTRUCT held = std::move(records[static_cast<std::size_t>(start)]);
        int at = start;
        for (;;) {
            placed[static_cast<std::size_t>(at)] = true;
            const int from = source[static_cast<std::size_t>(at)];
            if (from == start) {
                records[static_cast<std::size_t>(at)] = std::move(held);
                break;
            }
            records[static_cast<std::size_t>(at)] = std::move(records[static_cast<std::size_t>(from)]);
            at = from;
        }
    }
    records.erase(records.begin() + static_cast<std::ptrdiff_t>(order.size()), records.begin() + span);
    MarkModified();
    return true;
}

tagNODEDATASTRUCT PackNode::GetFirstRecord() const
{
    return IsValidRecord(0, 0) ? m_lists[0][0] : tagNODEDATASTRUCT{};
}

std::span<const std::uint8_t> PackNode::GetRecordData(int list, int index) const
{
    if (!IsValidRecord(list, index))
        return {};
    return m_lists[static_cast<std::size_t>(list)][static_cast<std::size_t>(index)].data;
}

std::span<std::uint8_t> PackNode::GetMutableRecordData(int list, int index)
{
    if (!IsValidRecord(list, index))
        return {};
    return m_lists[static_cast<std::size_t>(list)][static_cast<std::size_t>(index)].data;
}

void PackNode::ClearLists()
{
    m_lists.clear();
    m_storedOrder.clear();
    m_unparsed.clear();
    m_cut = false;
}

std::vector<std::pair<int, int>> PackNode::WrittenOrder() const
{
    const int lists = GetListCount();
    // Where each list's records end among the stored ones, and the lists that stored none: each
    // of those goes after the last stored place of the lists before it (first of all when none).
    std::vector<int> lastPlace(static_cast<std::size_t>(lists), -1);
    for (std::size_t place = 0; place < m_storedOrder.size(); ++place)
        if (IsValidList(m_storedOrder[place]))
            lastPlace[static_cast<std::size_t>(m_storedOrder[place])] = static_cast<int>(place);
    std::vector<std::vector<int>> after(m_storedOrder.size() + 1); // [0]: before every place
    int lastBefore = -1;
    for (int list = 0; list < lists; ++list) {
        const int last = lastPlace[static_cast<std::size_t>(list)];
        if (last >= 0)
            lastBefore = std::max(lastBefore, last);
        else
            after[static_cast<std::size_t>(lastBefore + 1)].push_back(list);
    }
    std::vector<std::pair<int, int>> order;
    std::vector<int> next(static_cast<std::size_t>(lists), 0);
    auto rest = [&](int list) {
        for (int& i = next[static_cast<std::size_t>(list)]; i < GetRecordCount(list); ++i)
            order.emplace_back(list, i);
    };
    for (const int list : after[0])
        rest(list);
    for (std::size_t place = 0; place < m_storedOrder.size(); ++place) {
        const int list = m_storedOrder[place];
        if (!IsValidList(list))
            continue;
        int& i = next[static_cast<std::size_t>(list)];
        if (i < GetRecordCount(list))
            order.emplace_back(list, i++);
        // A list's records past those it stored follow its last stored one, as added ones do.
        if (lastPlace[static_cast<std::size_t>(list)] == static_cast<int>(place))
            rest(list);
        for (const int empty : after[place + 1])
            rest(empty);
    }
    return order;
}

std::vector<std::uint8_t> PackNode::RebuildNodeBytes() const
{
    std::vector<std::uint8_t> bytes(m_header);
    for (const auto& [list, index] : WrittenOrder()) {
        const auto& record = m_lists[static_cast<std::size_t>(list)][static_cast<std::size_t>(index)];
        bytes.insert(bytes.end(), record.data.begin(), record.data.end());
    }
    bytes.insert(bytes.end(), m_unparsed.begin(), m_unparsed.end());
    if (!m_header.empty())
        bytes.insert(bytes.end(), m_footer.begin(), m_footer.end());
    return bytes;
}

bool PackNode::StoreNode(bool markModified, bool redrawRow)
{
    // An item emptied since it was loaded (another item or folder was chosen) stands for no row:
    // bytes given to it could never be saved. An item in the trash can takes them: its edit is
    // kept through Restore and written by the next Save.
    if (!m_item || !m_item->HasData())
        return false;
    std::vector<std::uint8_t> bytes = RebuildNodeBytes();
    if (bytes.empty())
        return false;
    // Bytes the item holds already change nothing: the item stays as changed as it was before
    // the setters that led here, whatever they were given.
    const auto held = m_item->GetData();
    if (std::equal(bytes.begin(), bytes.end(), held.begin(), held.end())) {
        if (m_marked)
            m_item->SetDirty(m_dirtyBeforeMarks);
        m_marked = false;
        return true;
    }
    m_marked = false;
    const bool wasDirty = m_item->IsDirty();
    m_item->SetData(std::move(bytes), m_item->GetStoredSize());
    m_item->SetDirty(markModified || wasDirty);
    if (markModified && redrawRow)
        CUtil::PostMessageToWnd(CUtil::GetWnd(platform::IDW_LIST_VIEW), platform::UWM_LIST_REDRAW_SELECTED);
    return true;
}

bool PackNode::RenameItem(const std::string& name)
{
    if (!m_item || !CUtil::HasResourceFileName(m_item->GetType()) || m_header.empty())
        return false;
    if (!CUtil::WriteResourceFileName(name, m_header, 64))
        return false;
    m_item->SetName(name);
    MarkModified();
    return true;
}

void PackNode::SetTemplate(std::span<const std::uint8_t> bytes, std::uint32_t type)
{
    m_template = bytes;
    m_templateType = type;
}

bool PackNode::CreateItemFromTemplate(PackItem& item, std::uint32_t group, std::uint32_t instance)
{
    if (m_template.empty())
        return false;
    tagItemDescriptorRec descriptor;
    descriptor.storedSize = descriptor.size = static_cast<std::uint32_t>(m_template.size());
    descriptor.type = m_templateType;
    descriptor.group = group;
    descriptor.instance = instance;
    descriptor.data = m_template;
    item.SetFromDescriptor(descriptor);
    LoadNode(&item);
    return true;
}

bool PackNode::ParseWholeBody(std::span<const std::uint8_t> body, std::uint32_t& offset)
{
    AddParsedRecord(0, MakeRecord(body.subspan(offset)));
    offset = static_cast<std::uint32_t>(body.size());
    return false;
}

bool PackNode::ParseSizedRecord(std::span<const std::uint8_t> body, std::uint32_t& offset, std::uint64_t size)
{
    if (offset > body.size() || body.size() - offset < size)
        return false;
    AddParsedRecord(0, MakeRecord(body.subspan(offset, static_cast<std::size_t>(size))));
    offset += static_cast<std::uint32_t>(size);
    return true;
}

namespace {
void WriteExtracted(const std::string& path, std::span<const std::uint8_t> bytes)
{
    // Each file is reported on its own, as a file error with the system's reason, and the
    // others are still written.
    RunGuarded([&] {
        PackageRewriter writer(path);
        writer.SetOutcomeText({});
        writer.AddBytes(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
        try {
            writer.Commit();
        } catch (const platform::FileError& error) {
            PackException failure;
            failure.SetText(error.what());
            throw failure;
        }
    });
}
} // namespace

void PackNode::ExtractPieces()
{
    std::string folder;
    if (!CUtil::PromptFolder(folder))
        return;
    struct Extracted {
        std::string path;
        std::vector<std::uint8_t> bytes;
    };
    std::vector<Extracted> files;
    if (!m_header.empty())
        files.push_back({CUtil::FormatText("%s/Header.extracted", folder), m_header});
    if (!m_footer.empty())
        files.push_back({CUtil::FormatText("%s/Footer.extracted", folder), m_footer});
    for (int i = 0; i < GetRecordCount(0); ++i)
        if (const auto record = GetRecordData(0, i); !record.empty())
            files.push_back({CUtil::FormatText("%s/Node%d.extracted", folder, i), {record.begin(), record.end()}});
    // Thousands of files, each through its own commit, would hold the window for minutes: they
    // are written on a worker from copies, so the next selection may rebind this decoder.
    const int records = m_cut ? GetRecordCount(0) : -1;
    platform::ThreadLauncher::Instance().Launch([files = std::move(files), records] {
        for (const Extracted& file : files)
            WriteExtracted(file.path, file.bytes);
        if (records >= 0)
            platform::ShowMessageBox(
                CUtil::FormatText("The item holds more records than are read: only its first %d were written as "
                                  "files. The others are kept in the item as they are.",
                                  records),
                platform::MB_ICONINFORMATION);
    });
}

void PackNode::SavePiecesAs()
{
    const std::string description = CUtil::LoadString(IDS_SPLITTED_DATA_FILE);
    const std::string extension = CUtil::LoadString(IDS_SPLITTED_EXTENSION);
    for (int piece : {PIECE_HEADER, PIECE_BODY, PIECE_FOOTER})
        if (!GetPieceData(piece).empty())
            PackResource::SaveBufferAs(GetPieceData(piece), description, extension);
}
