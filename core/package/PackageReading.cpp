#include "core/package/PackageReading.h"

#include <atomic>

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <bit>
#include <cstring>
#include <filesystem>
#include <system_error>

#include <QFile>

#include "core/util/CUtilFile.h"
#include "core/util/CUtilFormat.h"
#include "core/util/CUtilName.h"
#include "core/util/CUtilNumber.h"
#include "core/util/GuardedBlock.h"
#include "core/util/LittleEndian.h"
#include "core/package/ItemListView.h"
#include "core/package/ShownItem.h"
#include "core/util/PackException.h"
#include "core/format/PackNames.h"
#include "core/format/RefPack.h"
#include "core/files/RegularFile.h"
#include "core/util/TaskProgress.h"
#include "core/util/ResourceTypes.h"
#include "platform/FileError.h"
#include "platform/SharedValue.h"
#include "platform/UserInteraction.h"
#include "platform/WindowIds.h"
#include "platform/WindowMessages.h"
#include "platform/WindowRegistry.h"
#include "res/OwnStringIds.h"
#include "res/StringIds.h"

namespace {

// The name field at the start of the data of the types that have one.
constexpr std::size_t kNameField = 64;

platform::SharedValue<PackageReading::PackageFixer>& Fixer()
{
    static platform::SharedValue<PackageReading::PackageFixer> fixer;
    return fixer;
}

// Fields whose place the callers checked: a value the bytes do not hold reads 0, is not written.
std::uint32_t Dword(std::span<const std::uint8_t> bytes, std::size_t at)
{
    return le::Read<std::uint32_t>(bytes, at).value_or(0);
}

void PutDword(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t value)
{
    le::Write<std::uint32_t>(bytes, at, value);
}

// The fields of a header that was read whole (96 bytes); a shorter one parses as zeros.
DbpfHeader ParseHeader(std::span<const std::uint8_t> raw)
{
    using namespace dbpf;
    DbpfHeader h;
    if (raw.size() < kHeaderSize)
        return h;
    h.identifier = Dword(raw, kOffIdentifier);
    h.majorVersion = Dword(raw, kOffMajorVersion);
    h.minorVersion = Dword(raw, kOffMinorVersion);
    std::copy_n(raw.begin() + kOffReserved1, kReserved1Size, h.reserved1.begin());
    h.dateCreated = Dword(raw, kOffDateCreated);
    h.dateModified = Dword(raw, kOffDateModified);
    h.indexMajorVersion = Dword(raw, kOffIndexMajorVersion);
    h.indexCount = Dword(raw, kOffIndexCount);
    h.indexOffset = Dword(raw, kOffIndexOffset);
    h.indexSize = Dword(raw, kOffIndexSize);
    h.holeCount = Dword(raw, kOffHoleCount);
    h.holeOffset = Dword(raw, kOffHoleOffset);
    h.holeSize = Dword(raw, kOffHoleSize);
    h.indexMinorVersion = Dword(raw, kOffIndexMinorVersion);
    std::copy_n(raw.begin() + kOffReserved2, kReserved2Size, h.reserved2.begin());
    return h;
}

void ShowOpenWarning(int messageId, const std::string& path)
{
    platform::ShowMessageBox(CUtil::LoadFormat(messageId, path), platform::MB_ICONERROR);
}

// A file that opened but then would not give the item's bytes: the disk failed, or another
// program cut the file short since it was read. The user hears it in the file-error box.
void ReportReadError(const std::string& path, int error)
{
    const std::string why =
        error != 0 ? std::string(std::strerror(error)) : CUtil::LoadString(IDS_FILE_ENDS_BEFORE_ITEM);
    RunFileGuarded([&] { throw platform::FileError(CUtil::LoadFormat(IDS_CANNOT_READ_BECAUSE, path, why), path); });
}

} // namespace

void InitIndexSearch(tagINDEXSEARCHSTRUCT& cursor, std::uint32_t start, std::uint32_t type, std::uint32_t group,
                     std::uint32_t instance, std::uint32_t offset, std::uint32_t size)
{
    cursor = tagINDEXSEARCHSTRUCT{CUtil::MakeFilterMask(type, group, instance, offset, size), start, type, group,
                                  instance, 0, offset, size};
}

void PackageReading::SetPackageFixer(PackageFixer fixer)
{
    Fixer().Set(std::move(fixer));
}

PackageReading::~PackageReading()
{
    Close();
}

// ---- opening and checking ----

bool PackageReading::OpenPackage(const std::string& path, bool force)
{
    if (IsPackageValid() && m_path == path && !force)
        return true;
    // The trash can belongs to one file: a reload of the same file after a rewrite keeps it.
    if (path != m_path) {
        m_trashcan.clear();
        m_seenKeys.clear();
        m_seenHeld = false;
    }
    ResetHeader();
    return RunGuarded([&] { return OpenSteps(path); });
}

bool PackageReading::OpenSteps(const std::string& path)
{
    if (!CUtil::FileExists(path))
        return false;
    if (!m_reader.OpenFile(path, CFilePack::Mode::ReadOnly))
        return false;
    m_fileSize = m_reader.GetSize();
    m_path = path;
    if (m_fileSize < dbpf::kHeaderSize) {
        ShowOpenWarning(IDS_FILE_TOO_TINY, path);
        return false;
    }
    auto header = m_reader.ReadAt(0, dbpf::kHeaderSize);
    if (!header) {
        PackException error;
        error.SetInvalidAddress();
        throw error;
    }
    m_rawHeader = std::move(*header);
    m_header = ParseHeader(m_rawHeader);
    if (std::memcmp(m_rawHeader.data(), "DBPF", 4) != 0) {
        ShowOpenWarning(IDS_WRONG_IDENTIFIER, path);
        return false;
    }
    if (std::uint64_t{m_header.indexOffset} + m_header.indexSize > m_fileSize ||
        m_header.indexOffset <= dbpf::kHeaderSize || m_header.indexSize == 0) {
        ShowOpenWarning(IDS_INDEX_SIZE_MISMATCH, path);
        return false;
    }
    m_rawIndex.resize(m_header.indexSize);
    if (!m_reader.ReadInto(m_header.indexOffset, m_rawIndex)) {
        m_rawIndex.clear();
        PackException error;
        error.SetInvalidAddress();
        throw error;
    }
    {
        std::lock_guard lock(m_lookupMutex);
        m_firstPosition.Clear();
        m_lookupBuilt = false;
    }
    if (!m_keepSeen || !m_seenHeld)
        MarkIndexSeen();
    ReadOwnNames();
    StoreLastWriteTime();
    static std::atomic<std::uint64_t> readings{0};
    m_readSerial = ++readings;
    return true;
}

void PackageReading::ReadOwnNames()
{
    if (!m_unpack || !EntryExists(0, 0, dbpf::kGroupLocal, 0))
        return;
    if (auto glob = FindItem(0, restype::GLOB, dbpf::kGroupLocal, 0); glob && glob->HasData())
        if (const auto name = ReadBlockName(glob->GetData()))
            m_semiGlobalGroup = name->groupId;
    if (auto objd = FindItem(0, restype::OBJD, dbpf::kGroupLocal, 0); objd && objd->HasData())
        m_objectName = objd->GetName();
}

bool PackageReading::OpenPackageWithFix(const std::string& path, bool force)
{
    if (!m_fixChecked) {
        const PackageFixer fixer = Fixer().Get();
        const std::uint32_t flags = fixer ? fixer(path, true, true) : 0;
        // Declined, the package stays closed; a fix that failed (the user was told why)
        // leaves the package as it was, and it opens as it is.
        if ((flags & PACKFIX_NOT_FIXED) && !(flags & PACKFIX_FAILED))
            return false;
    }
    m_fixChecked = true;
    return OpenPackage(path, force);
}

std::vector<tagBASICITEMSTRUCT> PackageReading::IndexEntries() const
{
    tagINDEXSEARCHSTRUCT cursor;
    InitIndexSearch(cursor, 0, 0, 0, 0);
    tagBASICITEMSTRUCT entry;
    std::vector<tagBASICITEMSTRUCT> entries;
    entries.reserve(m_rawIndex.size() / GetEntrySize());
    while (FindNextEntry(cursor, entry))
        entries.push_back(entry);
    return entries;
}

bool PackageReading::IsPackageValid() const
{
    return CUtil::FileExists(m_path) && IsOpenAndRead();
}

bool PackageReading::IsOpenAndRead() const
{
    return !m_path.empty() && m_fileSize > 116 && m_rawHeader.size() == dbpf::kHeaderSize && !m_rawIndex.empty() &&
           m_header.indexSize >= 20 && GetDataAreaSize() != 0;
}

std::uint32_t PackageReading::GetDataAreaSize() const
{
    return m_header.indexOffset - GetHeaderSize();
}

std::optional<std::int64_t> PackageReading::ReadLastWriteTime() const
{
    const auto stamp = ReadFileStamp();
    return stamp ? std::optional<std::int64_t>(stamp->lastWrite) : std::nullopt;
}

void PackageReading::StoreLastWriteTime()
{
    m_stamp = ReadFileStamp();
}

bool PackageReading::ReopenIfFileChanged()
{
    // The time alone misses a rewrite within the file system's clock tick; a file replaced
    // by another program also has another inode, and most changes another size.
    const auto now = ReadFileStamp();
    if (now && now == m_stamp)
        return true;
    const std::string path = m_path;
    return OpenPackage(path, true) && IsPackageValid();
}

void PackageReading::ResetHeader()
{
    {
        // The window holds bytes of the file that is being let go.
        std::lock_guard lock(m_windowMutex);
        m_window.bytes.clear();
        m_window.offset = 0;
    }
    m_ranges.Forget();
    m_rawHeader.clear();
    FreeDataArea();
    m_rawIndex.clear();
    m_reader.CloseIfOpen();
    m_path.clear();
    m_objectName.clear();
    m_fileSize = 0;
    m_semiGlobalGroup = 0;
    m_readSerial = 0;
    const auto reserved1 = m_header.reserved1;
    const auto reserved2 = m_header.reserved2;
    m_header = DbpfHeader{};
    m_header.reserved1 = reserved1;
    m_header.reserved2 = reserved2;
    std::lock_guard lock(m_lookupMutex);
    m_firstPosition.Clear();
    m_lookupBuilt = false;
}

void PackageReading::Close()
{
    ClearItems();
    m_trashcan.clear();
    ResetHeader();
    m_seenKeys.clear();
    m_seenHeld = false;
    m_fixChecked = false;
}

// ---- header setters ----

namespace {
bool HeaderHeld(const std::vector<std::uint8_t>& raw)
{
    return raw.size() >= dbpf::kHeaderSize;
}
} // namespace

bool PackageReading::SetHeaderItemCount(std::uint32_t count)
{
    if (!HeaderHeld(m_rawHeader))
        return false;
    PutDword(m_rawHeader, dbpf::kOffIndexCount, count);
    return true;
}

bool PackageReading::SetHeaderIndexOffset(std::uint32_t offset)
{
    if (!HeaderHeld(m_rawHeader))
        return false;
    PutDword(m_rawHeader, dbpf::kOffIndexOffset, offset);
    return true;
}

bool PackageReading::SetHeaderIndexSize(std::uint32_t size)
{
    if (!HeaderHeld(m_rawHeader))
        return false;
    PutDword(m_rawHeader, dbpf::kOffIndexSize, size);
    return true;
}

bool PackageReading::NormalizeHeader()
{
    if (!HeaderHeld(m_rawHeader))
        return false;
    using namespace dbpf;
    std::memcpy(m_rawHeader.data(), "DBPF", 4);
    PutDword(m_rawHeader, kOffMajorVersion, 1);
    PutDword(m_rawHeader, kOffMinorVersion, 1);
    std::fill_n(m_rawHeader.begin() + kOffReserved1, kReserved1Size, 0);
    PutDword(m_rawHeader, kOffDateCreated, 0);
    PutDword(m_rawHeader, kOffDateModified, 0);
    PutDword(m_rawHeader, kOffIndexMajorVersion, 7);
    PutDword(m_rawHeader, kOffHoleCount, 0);
    PutDword(m_rawHeader, kOffHoleOffset, 0);
    PutDword(m_rawHeader, kOffHoleSize, 0);
    PutDword(m_rawHeader, kOffIndexMinorVersion, 2);
    std::fill_n(m_rawHeader.begin() + kOffReserved2, kReserved2Size, 0);
    return true;
}

// ---- rows ----

void PackageReading::AddItem(std::unique_ptr<PackItem> item)
{
    m_items.push_back(std::move(item));
}

PackItem* PackageReading::GetItemAt(int row) const
{
    if (row < 0 || row >= GetRowCount())
        return nullptr;
    return m_items[static_cast<std::size_t>(row)].get();
}

bool PackageReading::SetItemAt(int row, std::unique_ptr<PackItem> item)
{
    if (row < 0 || row >= GetRowCount())
        return false;
    m_items[static_cast<std::size_t>(row)] = std::move(item);
    return true;
}

bool PackageReading::RemoveItemAt(int row)
{
    if (row < 0 || row >= GetRowCount())
        return false;
    m_items.erase(m_items.begin() + row);
    return true;
}

void PackageReading::ClearItems()
{
    // No rows are left of a load that passed items over.
    m_loadComplete = true;
    m_skipped = 0;
    // Rows of another file (the package was opened anew before the rows were cleared)
    // have no place in this file's trash can.
    for (auto& item : m_items)
        if (item->IsTrashed() && item->GetFileName() == m_path)
            m_trashcan.push_back(std::move(item));
    m_items.clear();
    m_rowFilter.reset();
    m_indexRecords.clear();
    m_keyMap.Clear();
}

void PackageReading::AppendTrashedRows(std::uint32_t type, std::uint32_t group, std::uint32_t instance)
{
    // The rows are every item of the kind now: the rows follow the file by adding the items of
    // it that another program adds.
    m_rowFilter.emplace(type, group, instance);
    const auto shown = [&](const std::unique_ptr<PackItem>& item) {
        return (type == 0 || item->GetType() == type) && (group == 0 || item->GetGroup() == group) &&
               (instance == 0 || item->GetInstance() == instance);
    };
    // Moved, not copied: a trashed item is a row or in the trash can, never both, so that a
    // restore or an emptying reaches its only copy.
    const auto kept = std::stable_partition(m_trashcan.begin(), m_trashcan.end(),
                                            [&](const auto& item) { return !shown(item); });
    for (auto it = kept; it != m_trashcan.end(); ++it)
        m_items.push_back(std::move(*it));
    m_trashcan.erase(kept, m_trashcan.end());
}

// ---- walks ----

tagBASICITEMSTRUCT PackageReading::EntryAt(std::uint32_t position) const
{
    const std::span<const std::uint8_t> index(m_rawIndex);
    tagBASICITEMSTRUCT entry;
    entry.type = Dword(index, position);
    entry.group = Dword(index, position + 4);
    entry.instance = Dword(index, position + 8);
    std::uint32_t next = position + 12;
    if (GetEntrySize() == dbpf::kLongEntrySize) {
        entry.instanceHigh = Dword(index, next);
        next += 4;
    }
    entry.offset = Dword(index, next);
    entry.size = Dword(index, next + 4);
    return entry;
}

std::unique_ptr<PackItem> PackageReading::CreateItemFromEntry(tagINDEXSEARCHSTRUCT& cursor) const
{
    tagBASICITEMSTRUCT entry;
    if (!FindNextEntry(cursor, entry))
        return nullptr;
    // The entry's own start, for both entry sizes: a position counted back from the end of
    // a 24-byte entry would wrap below 0 for the first entry of a 20-byte index.
    return ItemOfEntry(entry, cursor.position - GetEntrySize());
}

std::unique_ptr<PackItem> PackageReading::ItemOfEntry(const tagBASICITEMSTRUCT& entry, std::uint32_t position) const
{
    auto item = std::make_unique<PackItem>();
    item->SetFromEntry(entry);
    item->SetOffsetInIndex(position);
    item->SetSemiGlobalGroup(ResolveSemiGlobalGroup(entry.group, m_semiGlobalGroup));
    item->SetFileName(m_path);
    item->SetRow(0);
    return item;
}

std::unique_ptr<PackItem> PackageReading::ReadItemAtEntry(std::uint32_t position)
{
    if (std::uint64_t{position} + GetEntrySize() > m_rawIndex.size())
        return nullptr;
    auto item = ItemOfEntry(EntryAt(position), position);
    if (!LoadAndNameItem(*item))
        return nullptr;
    return item;
}

void PackageReading::NameItem(PackItem& item) const
{
    item.SetName(ReadResourceFileName(item.GetType(), item.GetData()));
}

std::unique_ptr<PackItem> PackageReading::NextItem(tagINDEXSEARCHSTRUCT& cursor)
{
    auto item = RunGuarded([&] { return CreateItemFromEntry(cursor); });
    if (!item || !LoadAndNameItem(*item))
        return nullptr;
    return item;
}

bool PackageReading::LoadAndNameItem(PackItem& item)
{
    if (!RunGuarded([&] { return LoadItemBytes(item); }))
        return false;
    NameItem(item);
    return true;
}

std::optional<std::uint32_t> PackageReading::FirstPositionOf(const Key& key) const
{
    std::lock_guard lock(m_lookupMutex);
    if (!m_lookupBuilt) {
        const std::uint32_t entrySize = GetEntrySize();
        const std::uint32_t ahead = static_cast<std::uint32_t>(KeyTable::kPrefetchDistance) * entrySize;
        m_firstPosition.Reserve(m_rawIndex.size() / entrySize);
        for (std::uint32_t position = 0; position + entrySize <= m_rawIndex.size(); position += entrySize) {
            if (position + ahead + entrySize <= m_rawIndex.size()) {
                const tagBASICITEMSTRUCT next = EntryAt(position + ahead);
                m_firstPosition.Prefetch({next.type, next.group, next.instance});
            }
            const tagBASICITEMSTRUCT e = EntryAt(position);
            m_firstPosition.Put(Key{e.type, e.group, e.instance}, position, true);
        }
        m_lookupBuilt = true;
    }
    return m_firstPosition.Find(key);
}

std::unique_ptr<PackItem> PackageReading::FindItem(std::uint32_t start, std::uint32_t type, std::uint32_t group,
                                             std::uint32_t instance)
{
    // A full key from the start is an exact look-up: the hash gives the first match's
    // position, where the walk then picks it up.
    return FindItemFrom(start, type, group, instance, start == 0 && type && group && instance);
}

std::unique_ptr<PackItem> PackageReading::FindExactItem(std::uint32_t type, std::uint32_t group, std::uint32_t instance)
{
    return FindItemFrom(0, type, group, instance, true);
}

std::unique_ptr<PackItem> PackageReading::FindItemFrom(std::uint32_t start, std::uint32_t type, std::uint32_t group,
                                                 std::uint32_t instance, bool exact)
{
    return RunGuarded([&]() -> std::unique_ptr<PackItem> {
        tagINDEXSEARCHSTRUCT cursor;
        InitIndexSearch(cursor, start, type, group, instance);
        if (exact) {
            const auto position = FirstPositionOf(Key{type, group, instance});
            if (!position)
                return nullptr;
            cursor.position = *position;
        }
        auto item = CreateItemFromEntry(cursor);
        if (!item || !LoadItemBytes(*item))
            return nullptr;
        if (m_unpack)
            NameItem(*item);
        return item;
    });
}

bool PackageReading::EntryExists(std::uint32_t type, std::uint32_t start, std::uint32_t group, std::uint32_t instance,
                           std::uint32_t offset, std::uint32_t size) const
{
    tagINDEXSEARCHSTRUCT cursor;
    InitIndexSearch(cursor, start, type, group, instance, offset, size);
    tagBASICITEMSTRUCT entry;
    return FindNextEntry(cursor, entry);
}

std::uint32_t PackageReading::GetHighestInstance(std::uint32_t type, std::uint32_t group) const
{
    tagINDEXSEARCHSTRUCT cursor;
    InitIndexSearch(cursor, 0, type, group, 0);
    tagBASICITEMSTRUCT entry;
    std::uint32_t highest = 0;
    while (FindNextEntry(cursor, entry))
        highest = std::max(highest, entry.instance);
    return highest;
}

int PackageReading::ForEachItem(std::uint32_t start, std::uint32_t type, std::uint32_t group, std::uint32_t instance,
                          const ItemVisitor& visit)
{
    tagINDEXSEARCHSTRUCT cursor;
    InitIndexSearch(cursor, start, type, group, instance);
    const StoredRangeScope readAhead(*this);
    int skipped = 0;
    while (auto item = RunGuarded([&] { return CreateItemFromEntry(cursor); })) {
        // One item that does not load (a broken stream, bytes past the end) must not cut the
        // rest short.
        if (!LoadAndNameItem(*item)) {
            ++skipped;
            continue;
        }
        if (!visit(item, cursor.position))
            break;
    }
    return skipped;
}

int PackageReading::ForEachItemName(std::uint32_t type, std::uint32_t group, std::uint32_t instance,
                              const ItemVisitor& visit)
{
    tagINDEXSEARCHSTRUCT cursor;
    InitIndexSearch(cursor, 0, type, group, instance);
    const StoredRangeScope readAhead(*this);
    std::vector<std::uint8_t> scratch;
    int skipped = 0;
    while (auto item = RunGuarded([&] { return CreateItemFromEntry(cursor); })) {
        if (!RunGuarded([&] { return ReadItemName(*item, scratch); })) {
            ++skipped;
            continue;
        }
        if (!visit(item, cursor.position))
            break;
    }
    return skipped;
}

int PackageReading::ForEachRow(std::uint32_t type, std::uint32_t group, std::uint64_t heldBudget, const ItemVisitor& visit)
{
    tagINDEXSEARCHSTRUCT cursor;
    InitIndexSearch(cursor, 0, type, group, 0);
    const StoredRangeScope readAhead(*this);
    std::uint64_t held = 0;
    int skipped = 0;
    while (auto item = RunGuarded([&] { return CreateItemFromEntry(cursor); })) {
        // The size a block decodes to is in its header: read before anything is decoded.
        std::array<std::uint8_t, kRefPackHeaderSize> head{};
        const std::uint32_t stored = item->GetSize();
        const bool headRead = stored >= head.size() && std::uint64_t{item->GetOffset()} + stored <= m_fileSize &&
                              ReadItemBytes(item->GetOffset(), head);
        const std::uint32_t plain = headRead && IsRefPackHead(head, stored) ? RefPackUnpackedSize(head) : 0;
        // Entries naming bytes already decoded share that copy: it costs nothing more.
        const bool shared = plain > 0 && HoldsDecoded(item->GetOffset(), stored);
        bool loaded;
        if (m_unpack && !shared && held + plain > heldBudget) {
            loaded = RunGuarded([&] { return LoadPackedRow(*item, plain); });
        } else {
            loaded = LoadAndNameItem(*item);
            if (loaded && item->IsCompressed() && !shared)
                held += item->GetData().size();
        }
        if (!loaded) {
            ++skipped;
            continue;
        }
        if (!visit(item, cursor.position))
            break;
    }
    return skipped;
}

bool PackageReading::LoadPackedRow(PackItem& item, std::uint32_t plainSize) const
{
    const std::uint32_t offset = item.GetOffset();
    const std::uint32_t size = item.GetSize();
    if (const auto shared = LoadSharedBytes(item, false); shared.has_value()) {
        if (!*shared)
            return false;
    } else {
        auto bytes = ReadFileBytes(offset, size);
        if (!bytes) {
            ReportReadError(m_path, errno);
            return false;
        }
        item.SetStoredDigestOf(*bytes);
        item.SetData(std::move(*bytes), size);
    }
    const auto block = item.GetData();
    std::array<std::uint8_t, kNameField> name{};
    const auto decoded = DecodeRefPackPrefix(block, name);
    if (!decoded)
        return false;
    item.KeepPacked(plainSize);
    item.SetName(ReadResourceFileName(item.GetType(), std::span<const std::uint8_t>(name).first(*decoded)));
    return true;
}

bool PackageReading::HoldsDecoded(std::uint32_t offset, std::uint32_t size) const
{
    return m_ranges.HoldsDecoded({offset, size});
}

std::uint64_t PackageReading::GetWindowDecodedBytes() const
{
    return m_ranges.DecodedBytes();
}

std::vector<RangeClusters::Range> PackageReading::EntryRangesInFile() const
{
    std::vector<RangeClusters::Range> ranges;
    tagINDEXSEARCHSTRUCT cursor;
    InitIndexSearch(cursor, 0, 0, 0, 0);
    tagBASICITEMSTRUCT e;
    while (FindNextEntry(cursor, e))
        if (std::uint64_t{e.offset} + e.size <= m_fileSize)
            ranges.push_back({e.offset, e.size});
    return ranges;
}

bool PackageReading::ReadItemName(PackItem& item, std::vector<std::uint8_t>& scratch) const
{
    const std::uint32_t offset = item.GetOffset();
    const std::uint32_t stored = item.GetSize();
    if (std::uint64_t{offset} + stored > m_fileSize)
        return false;
    // A name lies in the first bytes of the data; a compressed item's codes for them may lie
    // anywhere in its block, so a compressed item of a type with a name is read whole.
    const bool named = CUtil::HasResourceFileName(item.GetType());
    scratch.resize(std::min<std::size_t>(stored, named ? kNameField : kRefPackHeaderSize));
    if (!ReadItemBytes(offset, scratch)) {
        ReportReadError(m_path, errno);
        return false;
    }
    std::uint32_t size = stored;
    const bool compressed = IsRefPackHead(scratch, stored);
    if (compressed) {
        if (m_unpack) {
            size = RefPackUnpackedSize(scratch);
            if (named) {
                scratch.resize(stored);
                if (!ReadItemBytes(offset, scratch)) {
                    ReportReadError(m_path, errno);
                    return false;
                }
                std::array<std::uint8_t, kNameField> name{};
                const auto decoded = DecodeRefPackPrefix(scratch, name);
                if (!decoded)
                    return false;
                scratch.assign(name.begin(), name.begin() + static_cast<std::ptrdiff_t>(*decoded));
            }
        }
    }
    item.SetSizes(size, stored);
    item.SetCompressed(compressed);
    item.SetName(ReadResourceFileName(item.GetType(), std::span<const std::uint8_t>(scratch).first(
                                                          std::min<std::size_t>(scratch.size(), size))));
    return true;
}

std::string PackageReading::LeftOutText(int skipped, const std::string& what)
{
    return skipped == 1 ? CUtil::LoadFormat(IDS_ONE_ITEM_LEFT_OUT, what)
                        : CUtil::LoadFormat(IDS_ITEMS_LEFT_OUT, skipped, what);
}

int PackageReading::LoadAllItems(std::uint32_t start, std::uint32_t type, std::uint32_t group, std::uint32_t instance,
                           bool useDataArea)
{
    ClearItems();
    if (useDataArea)
        LoadDataArea();
    const int rows = LoadRows(type, group, instance, [&](const ItemVisitor& visit) {
        return ForEachItem(start, type, group, instance, visit);
    });
    // Rows from a later start are not every item of the kind.
    if (start != 0)
        m_rowFilter.reset();
    FreeDataArea();
    return rows;
}

int PackageReading::LoadAllRows(std::uint32_t type, std::uint32_t group, std::uint64_t heldBudget)
{
    ClearItems();
    return LoadRows(type, group, 0, [&](const ItemVisitor& visit) {
        return ForEachRow(type, group, heldBudget, visit);
    });
}

int PackageReading::LoadRows(std::uint32_t type, std::uint32_t group, std::uint32_t instance,
                       const std::function<int(const ItemVisitor& visit)>& walk)
{
    TaskProgress progress(m_progress, platform::UWM_BLOCKING_PROGRESS, m_rawIndex.size());
    m_skipped = walk([&](std::unique_ptr<PackItem>& item, std::uint32_t position) {
        m_items.push_back(std::move(item));
        progress.Advance(position);
        return true;
    });
    m_loadComplete = m_skipped == 0;
    progress.End();
    AppendTrashedRows(type, group, instance);
    return GetRowCount();
}

int PackageReading::LoadIndexRecords(std::uint32_t type, std::uint32_t group, std::uint32_t instance, bool withKeyMap)
{
    ClearItems();
    tagINDEXSEARCHSTRUCT cursor;
    InitIndexSearch(cursor, 0, type, group, instance);
    TaskProgress progress(m_progress, platform::UWM_TASK_PROGRESS, m_rawIndex.size());
    m_indexRecords.reserve(m_rawIndex.size() / GetEntrySize());
    tagBASICITEMSTRUCT entry;
    while (FindNextEntry(cursor, entry)) {
        m_indexRecords.push_back(entry);
        progress.Advance(cursor.position);
    }
    if (withKeyMap) {
        // Built from the records, not during the walk: the keys ahead are then known, and the
        // table's slots for them are fetched while the ones before are filled.
        const std::size_t count = m_indexRecords.size();
        m_keyMap.Reserve(count);
        for (std::size_t row = 0; row < count; ++row) {
            if (row + KeyTable::kPrefetchDistance < count) {
                const tagBASICITEMSTRUCT& ahead = m_indexRecords[row + KeyTable::kPrefetchDistance];
                m_keyMap.Prefetch({ahead.type, ahead.group, ahead.instance});
            }
            const tagBASICITEMSTRUCT& record = m_indexRecords[row];
            m_keyMap.Put({record.type, record.group, record.instance}, static_cast<std::uint32_t>(row));
        }
    }
    progress.End();
    return static_cast<int>(m_indexRecords.size());
}

bool PackageReading::CountTypesOfGroup(std::uint32_t group)
{
    m_typeCounts.clear();
    if (!IsPackageValid())
        return false;
    tagINDEXSEARCHSTRUCT cursor;
    InitIndexSearch(cursor, 0, 0, group, 0);
    TaskProgress progress(m_progress, platform::UWM_TASK_PROGRESS, m_fileSize);
    tagBASICITEMSTRUCT entry;
    while (FindNextEntry(cursor, entry)) {
        // Few types per group: a short linear search keeps the first-seen order cheaply.
        auto known = std::find_if(m_typeCounts.begin(), m_typeCounts.end(),
                                  [&](const tagTREETYPENUMBERSTRUCT& t) { return t.type == entry.type; });
        if (known != m_typeCounts.end())
            ++known->count;
        else
            m_typeCounts.push_back({entry.type, 1});
        progress.Advance(cursor.position);
    }
    progress.End();
    return !m_typeCounts.empty();
}

std::shared_ptr<const std::vector<std::uint8_t>> PackageReading::GetDataArea() const
{
    std::lock_guard lock(m_dataAreaMutex);
    return m_dataArea;
}

bool PackageReading::LoadDataArea()
{
    if (m_path.empty() || GetDataArea())
        return true;
    if (GetDataAreaSize() == 0 || m_header.indexOffset < GetHeaderSize())
        return false;
    // Read outside the lock: readers of a copy already held need not wait for the disk.
    auto area = m_reader.ReadAt(GetHeaderSize(), GetDataAreaSize());
    if (!area || area->empty())
        return false;
    auto copy = std::make_shared<const std::vector<std::uint8_t>>(std::move(*area));
    std::lock_guard lock(m_dataAreaMutex);
    // A copy that another thread made meanwhile holds the same bytes.
    if (!m_dataArea)
        m_dataArea = std::move(copy);
    return true;
}

void PackageReading::FreeDataArea()
{
    // The bytes go with the last reader that still holds them.
    std::lock_guard lock(m_dataAreaMutex);
    m_dataArea.reset();
}

bool PackageReading::UnpackBuffer(std::vector<std::uint8_t>* block, std::uint32_t& outSize) const
{
    outSize = 0;
    bool unpacked = false;
    RunGuarded([&] {
        if (!block) {
            PackException error;
            error.SetInvalidAddress();
            throw error;
        }
        unpacked = UnpackBlock(*block, m_unpack, outSize);
    });
    return unpacked;
}

namespace {
// The read-ahead block; only items of at most a quarter of it go through the window.
constexpr std::uint64_t kReadAheadBlock = 1u << 20;
} // namespace

PackageReading::StoredRangeScope::StoredRangeScope(const PackageReading& package) : m_package(package)
{
    std::lock_guard lock(m_package.m_windowMutex);
    ++m_package.m_window.scopes;
}

PackageReading::StoredRangeScope::~StoredRangeScope()
{
    std::lock_guard lock(m_package.m_windowMutex);
    if (--m_package.m_window.scopes == 0) {
        m_package.m_window = ReadWindow{};
        m_package.m_ranges.EndCommand();
    }
}

std::optional<bool> PackageReading::LoadSharedBytes(PackItem& item, bool unpack) const
{
    {
        std::lock_guard lock(m_windowMutex);
        if (m_window.scopes == 0 || m_path.empty())
            return std::nullopt;
    }
    const StoredRanges::Range range{item.GetOffset(), item.GetSize()};
    const auto size = range.second;
    const StoredRanges::Stored stored = m_ranges.Read(range);
    switch (stored.kind) {
    case StoredRanges::Stored::Kind::NotShared: return std::nullopt;
    case StoredRanges::Stored::Kind::Unreadable: ReportReadError(m_path, stored.error); return false;
    case StoredRanges::Stored::Kind::Read: break;
    }
    const std::span<const std::uint8_t> block(stored.bytes.get(), size);
    // Taken once however many entries name the range.
    item.SetStoredDigest(stored.digest);
    const bool compressed = IsRefPackCompressed(block);
    if (!compressed || !unpack) {
        item.ShareData(stored.bytes, size, size);
        item.SetCompressed(compressed);
        return true;
    }
    // Decoded once however many entries name the block; a block that does not decode is
    // remembered as such.
    const std::shared_ptr<const ItemBytes> decoded = m_ranges.Decoded(range, block);
    if (!decoded) {
        item.FreeData();
        return false;
    }
    item.ShareData(std::shared_ptr<const std::uint8_t>(decoded, decoded->data()),
                   static_cast<std::uint32_t>(decoded->size()), size);
    item.SetCompressed(true);
    return true;
}

std::optional<std::vector<std::uint8_t>> PackageReading::ReadFileBytes(std::uint32_t offset, std::uint32_t size) const
{
    // An entry may claim any size: checked against the file's real size before anything is
    // allocated, as LoadItemData does.
    if (std::uint64_t{offset} + size > m_fileSize)
        return std::nullopt;
    std::vector<std::uint8_t> bytes(size);
    if (!ReadItemBytes(offset, bytes))
        return std::nullopt;
    return bytes;
}

bool PackageReading::ReadItemBytes(std::uint64_t offset, std::span<std::uint8_t> bytes) const
{
    const std::size_t size = bytes.size();
    if (size == 0)
        return true; // an empty item: no buffer to fill
    if (size <= kReadAheadBlock / 4) {
        std::lock_guard lock(m_windowMutex);
        if (m_window.scopes > 0) {
            const std::uint64_t end = offset + size;
            if (offset < m_window.offset || end > m_window.offset + m_window.bytes.size()) {
                // A block from the item on, as far as the file went when it was opened.
                const std::uint64_t block = std::min(kReadAheadBlock, m_fileSize > offset ? m_fileSize - offset : 0);
                m_window.bytes.resize(static_cast<std::size_t>(block));
                m_window.offset = offset;
                if (block < size || !m_reader.ReadInto(offset, m_window.bytes))
                    m_window.bytes.clear(); // the item is read alone, and fails alone
            }
            if (offset >= m_window.offset && end <= m_window.offset + m_window.bytes.size()) {
                std::memcpy(bytes.data(), m_window.bytes.data() + (offset - m_window.offset), size);
                return true;
            }
        }
    }
    return m_reader.ReadInto(offset, bytes);
}

// ---- the item list and the header list ----

void PackageReading::GetListItemData(CListItemData& cell)
{
    PackItem* row = GetItemAt(cell.item);
    if (!row)
        return;
    row->SetRow(cell.item);
    const PackItem* shown = row;
    if (m_currentItem && m_currentItem->GetRow() == cell.item && m_currentItem->HasData())
        shown = m_currentItem;
    cell.filled = true;
    cell.allowEdit = cell.subItem == 0 || cell.subItem == 2 || cell.subItem == 3;
    cell.color = shown->IsCompressed() ? 0xFF8000u : 0u;
    cell.dirty = shown->IsDirty();
    cell.trashed = shown->IsTrashed();
    switch (cell.subItem) {
    case 0: cell.text = shown->GetName(); break;
    case 1: cell.text = CUtil::LoadFormat(IDS_HEX_DWORD_0X, shown->GetType()); break;
    case 2: cell.text = CUtil::LoadFormat(IDS_HEX_DWORD_0X, shown->GetGroup()); break;
    case 3: cell.text = CUtil::LoadFormat(IDS_HEX_DWORD_0X, shown->GetInstance()); break;
    case 4: cell.text = CUtil::LoadFormat(IDS_HEX_DWORD_0X, shown->GetOffset()); break;
    case 5: cell.text = CUtil::LoadFormat(IDS_HEX_DWORD_0X, shown->GetSize()); break;
    case 6:
        cell.text = CUtil::LoadFormat(IDS_DECIMAL, cell.item);
        cell.dirty = false;
        cell.trashed = false;
        break;
    default: cell.filled = false; break;
    }
}

namespace {
int CompareUnsigned(std::uint32_t a, std::uint32_t b)
{
    return a == b ? 0 : (a > b ? 1 : -1);
}

int CompareNoCase(const std::string& a, const std::string& b)
{
    auto lower = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c; };
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const int d = lower(static_cast<unsigned char>(a[i])) - lower(static_cast<unsigned char>(b[i]));
        if (d != 0)
            return d;
    }
    return CompareUnsigned(static_cast<std::uint32_t>(a.size()), static_cast<std::uint32_t>(b.size()));
}
} // namespace

bool PackageReading::HoldsPendingEditOf(const PackItem& shown) const
{
    if (shown.GetRow() < 0 || shown.GetRow() >= GetRowCount() || shown.GetData().empty() || !shown.IsDirty())
        return false;
    const PackItem* row = GetItemAt(shown.GetRow());
    return row && row->GetFileName() == shown.GetFileName() && row->GetRow() == shown.GetRow();
}

void PackageReading::SortItems(int column)
{
    if (m_items.empty() || column < 0 || column > 5)
        return;
    auto compare = [column](const std::unique_ptr<PackItem>& a, const std::unique_ptr<PackItem>& b) {
        switch (column) {
        case 0: return CompareNoCase(a->GetName(), b->GetName());
        case 1: return CompareUnsigned(a->GetType(), b->GetType());
        case 2: return CompareUnsigned(a->GetGroup(), b->GetGroup());
        case 3: return CompareUnsigned(a->GetInstance(), b->GetInstance());
        case 4: return CompareUnsigned(a->GetOffset(), b->GetOffset());
        default: return CompareUnsigned(a->GetSize(), b->GetSize());
        }
    };
    const PackItem* bound = CurrentItemRow();
    std::stable_sort(m_items.begin(), m_items.end(), [&](const auto& a, const auto& b) { return compare(a, b) < 0; });
    FollowCurrentItem(bound);
}

const PackItem* PackageReading::CurrentItemRow() const
{
    const ShownItem* current = m_currentItem;
    if (!current || current->GetRow() < 0 || current->GetRow() >= GetRowCount())
        return nullptr;
    return GetItemAt(current->GetRow());
}

void PackageReading::FollowCurrentItem(const PackItem* row)
{
    // Each row takes its new number at once, as the list would give it when it draws, so
    // that no row answers to the number the current item had.
    for (int i = 0; i < GetRowCount(); ++i)
        GetItemAt(i)->SetRow(i);
    if (!m_currentItem || m_currentItem->GetRow() < 0)
        return;
    for (int i = 0; i < GetRowCount(); ++i) {
        if (GetItemAt(i) == row) {
            m_currentItem->SetRow(i);
            return;
        }
    }
    m_currentItem->Reset();
}

std::vector<std::pair<std::string, std::string>> PackageReading::FillHeaderList() const
{
    std::vector<std::pair<std::string, std::string>> rows;
    if (!IsPackageValid())
        return rows;
    auto number = [](std::uint64_t value) { return CUtil::LoadFormat(IDS_HEX_DWORD_0X, value); };
    auto bytes = [](std::span<const std::uint8_t> block) {
        std::string text;
        for (const auto b : block)
            text += CUtil::LoadFormat(IDS_HEX_BYTE, b);
        return text;
    };
    const DbpfHeader& h = m_header;
    const std::pair<int, std::string> values[] = {
        {522, m_path},
        {523, number(m_fileSize)},
        {524, number(m_semiGlobalGroup)},
        {525, number(GetHeaderSize())},
        {526, number(h.identifier)},
        {527, number(h.majorVersion)},
        {528, number(h.minorVersion)},
        {529, number(h.dateCreated)},
        {530, number(h.dateModified)},
        {531, number(h.indexMajorVersion)},
        {532, number(h.indexCount)},
        {533, number(h.indexOffset)},
        {548, number(h.indexSize)},
        {534, number(h.indexMinorVersion)},
        {535, number(h.holeCount)},
        {539, number(h.holeOffset)},
        {536, number(h.holeSize)},
        {537, bytes(h.reserved1)},
        {538, bytes(h.reserved2)},
    };
    for (const auto& [label, value] : values)
        rows.emplace_back(CUtil::LoadString(label), value);
    return rows;
}

// ---- item bytes ----

bool PackageReading::LoadItemBytes(PackItem& item)
{
    if (item.GetFileName() == GetPath())
        if (const auto shared = LoadSharedBytes(item, IsUnpacking()))
            return *shared;
    const std::uint32_t size = item.GetSize();
    const std::uint32_t offset = item.GetOffset();
    // Made without zeroing: each way below fills it whole or the load fails.
    ItemBytes bytes;
    bool read = false;
    const auto area = GetDataArea();
    const std::uint64_t areaStart = GetHeaderSize();
    if (area && offset >= areaStart && std::uint64_t{offset} + size <= areaStart + area->size()) {
        const auto first = area->begin() + static_cast<std::ptrdiff_t>(offset - areaStart);
        bytes.assign(first, first + size);
        read = true;
    } else if (item.GetFileName() == GetPath()) {
        // Checked against the file's real size before anything is allocated.
        if (std::uint64_t{offset} + size > GetFileSize())
            return false;
        bytes.resize(size);
        read = ReadItemBytes(offset, bytes);
        if (!read)
            ReportReadError(GetPath(), errno);
    } else {
        // A file that cannot be opened is a failed load, not a message.
        QFile other;
        if (CUtil::OpenRegularFileForRead(item.GetFileName(), other) && std::uint64_t{offset} + size <= static_cast<std::uint64_t>(other.size()) &&
            other.seek(offset)) {
            bytes.resize(size);
            read = size == 0 || other.read(reinterpret_cast<char*>(bytes.data()), size) == static_cast<qint64>(size);
            if (!read)
                ReportReadError(item.GetFileName(), errno);
        }
    }
    if (!read)
        return false;

    item.SetStoredDigestOf(bytes);
    item.SetCompressed(false);
    const bool compressed = IsRefPackCompressed(bytes);
    if (!compressed || !IsUnpacking()) {
        item.TakeData(std::move(bytes), size);
        item.SetCompressed(compressed);
        return true;
    }
    ItemBytes decoded;
    if (!DecompressRefPackInto(bytes, RefPackUnpackedSize(bytes), decoded)) {
        item.FreeData();
        return false;
    }
    item.TakeData(std::move(decoded), size);
    item.SetCompressed(true);
    return true;
}

std::vector<std::pair<int, int>> PackageReading::SelectedRows(const ItemListView& list) const
{
    std::vector<std::pair<int, int>> rows;
    for (const int listRow : list.SelectedRows()) {
        const CUtil::NumberReading number = CUtil::ReadNumber(list.CellText(listRow, 6), 10);
        if (number.anyDigit && !number.negative && !number.overflow64 &&
            number.magnitude < static_cast<std::uint64_t>(GetRowCount()))
            rows.emplace_back(listRow, static_cast<int>(number.magnitude));
    }
    return rows;
}

bool PackageReading::HoldsDirectory() const
{
    tagINDEXSEARCHSTRUCT cursor;
    InitIndexSearch(cursor, 0, restype::CLST, 0, 0);
    tagBASICITEMSTRUCT entry;
    return FindNextEntry(cursor, entry);
}

void PackageReading::EmptyTrashcan(ItemListView& list)
{
    if (!IsPackageValid())
        return;
    const PackItem* bound = CurrentItemRow();
    for (int row = GetRowCount() - 1; row >= 0; --row)
        if (GetItemAt(row)->IsTrashed())
            RemoveItemAt(row);
    m_trashcan.clear();
    FollowCurrentItem(bound);
    list.SetItemCount(GetRowCount());
}

std::vector<std::uint32_t> PackageReading::InstancesTaken(std::uint32_t type, std::uint32_t group) const
{
    std::vector<std::uint32_t> used;
    tagINDEXSEARCHSTRUCT cursor;
    InitIndexSearch(cursor, 0, type, group, 0);
    tagBASICITEMSTRUCT entry;
    while (FindNextEntry(cursor, entry))
        if (entry.type == type && entry.group == group)
            used.push_back(entry.instance);
    // Items in the trash can, shown as rows or not, are not in the file but may come back to it.
    for (const auto* items : {&m_items, &m_trashcan})
        for (const auto& row : *items)
            if (row->GetType() == type && row->GetGroup() == group)
                used.push_back(row->GetInstance());
    std::sort(used.begin(), used.end());
    used.erase(std::unique(used.begin(), used.end()), used.end());
    return used;
}

std::optional<std::uint32_t> PackageReading::NextFreeInstance(const std::vector<std::uint32_t>& used, std::uint32_t whenNone)
{
    if (used.empty())
        return whenNone;
    if (used.back() != 0xFFFFFFFFu)
        return used.back() + 1;
    std::uint32_t candidate = 0;
    for (const std::uint32_t instance : used) {
        if (instance != candidate)
            return candidate;
        ++candidate;
    }
    return std::nullopt; // every instance is taken
}

std::optional<std::uint32_t> PackageReading::FreeInstance(const PackItem& item, std::optional<std::uint32_t> whenNone) const
{
    return NextFreeInstance(InstancesTaken(item.GetType(), item.GetGroup()), whenNone.value_or(item.GetInstance()));
}

void PackageReading::RefuseUnlessRewritable() const
{
    // Bytes after the index that no entry names are left behind, as the fix leaves them
    // (real packages carry a few); an item's bytes outside the data area would be lost.
    for (const tagBASICITEMSTRUCT& e : IndexEntries()) {
        if (e.size == 0 || (e.offset >= dbpf::kHeaderSize && std::uint64_t{e.offset} + e.size <= m_header.indexOffset))
            continue;
        // Rewriting the data area alone would lose them; the fix rewrites the package whole,
        // item by item, into the layout the in-place writers keep.
        PackException error;
        error.SetText(CUtil::LoadFormat(IDS_NOT_LAID_OUT_IN_PLACE, m_path));
        throw error;
    }
}
