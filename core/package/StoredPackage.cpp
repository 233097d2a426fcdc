// A package as its file stores it (StoredPackage.h): the reading of its header and index, the
// walks and look-ups over the index, and the loads of the bytes its entries name.
#include "core/package/StoredPackage.h"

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

StoredPackage::~StoredPackage()
{
    ResetHeader();
}

bool StoredPackage::ReadFile(const std::string& path)
{
    ResetHeader();
    return RunGuarded([&] { return OpenSteps(path); });
}

bool StoredPackage::OpenSteps(const std::string& path)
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
    m_headerAsRead = m_rawHeader;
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
    ReadOwnNames();
    StoreLastWriteTime();
    static std::atomic<std::uint64_t> readings{0};
    m_readSerial = ++readings;
    return true;
}

bool StoredPackage::FileChangedSinceRead() const
{
    // The time alone misses a rewrite within the file system's clock tick; a file replaced
    // by another program also has another inode, and most changes another size.
    const auto now = StampNow();
    return !(now && now == m_stamp);
}

// ---- opening and checking ----

void StoredPackage::ReadOwnNames()
{
    if (!m_unpack || !EntryExists(0, 0, dbpf::kGroupLocal, 0))
        return;
    if (auto glob = FindItem(0, restype::GLOB, dbpf::kGroupLocal, 0); glob && glob->HasData())
        if (const auto name = ReadBlockName(glob->GetData()))
            m_semiGlobalGroup = name->groupId;
    if (auto objd = FindItem(0, restype::OBJD, dbpf::kGroupLocal, 0); objd && objd->HasData())
        m_objectName = objd->GetName();
}

std::vector<tagBASICITEMSTRUCT> StoredPackage::IndexEntries() const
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

bool StoredPackage::IsPackageValid() const
{
    return CUtil::FileExists(m_path) && IsOpenAndRead();
}

bool StoredPackage::IsOpenAndRead() const
{
    return !m_path.empty() && m_fileSize > 116 && m_rawHeader.size() == dbpf::kHeaderSize && !m_rawIndex.empty() &&
           m_header.indexSize >= 20 && GetDataAreaSize() != 0;
}

std::uint32_t StoredPackage::GetDataAreaSize() const
{
    return m_header.indexOffset - GetHeaderSize();
}

std::optional<std::int64_t> StoredPackage::ReadLastWriteTime() const
{
    const auto stamp = StampNow();
    return stamp ? std::optional<std::int64_t>(stamp->lastWrite) : std::nullopt;
}

void StoredPackage::StoreLastWriteTime()
{
    m_stamp = StampNow();
}

void StoredPackage::ResetHeader()
{
    {
        // The window holds bytes of the file that is being let go.
        std::lock_guard lock(m_windowMutex);
        m_window.bytes.clear();
        m_window.offset = 0;
    }
    m_ranges.Forget();
    m_rawHeader.clear();
    m_headerAsRead.clear();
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

// ---- header setters ----

namespace {
bool HeaderHeld(const std::vector<std::uint8_t>& raw)
{
    return raw.size() >= dbpf::kHeaderSize;
}
} // namespace

bool StoredPackage::SetHeaderItemCount(std::uint32_t count)
{
    if (!HeaderHeld(m_rawHeader))
        return false;
    PutDword(m_rawHeader, dbpf::kOffIndexCount, count);
    return true;
}

bool StoredPackage::SetHeaderIndexOffset(std::uint32_t offset)
{
    if (!HeaderHeld(m_rawHeader))
        return false;
    PutDword(m_rawHeader, dbpf::kOffIndexOffset, offset);
    return true;
}

bool StoredPackage::SetHeaderIndexSize(std::uint32_t size)
{
    if (!HeaderHeld(m_rawHeader))
        return false;
    PutDword(m_rawHeader, dbpf::kOffIndexSize, size);
    return true;
}

bool StoredPackage::NormalizeHeader()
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

// ---- walks ----

tagBASICITEMSTRUCT StoredPackage::EntryAt(std::uint32_t position) const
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

std::unique_ptr<PackItem> StoredPackage::CreateItemFromEntry(tagINDEXSEARCHSTRUCT& cursor) const
{
    tagBASICITEMSTRUCT entry;
    if (!FindNextEntry(cursor, entry))
        return nullptr;
    // The entry's own start, for both entry sizes: a position counted back from the end of
    // a 24-byte entry would wrap below 0 for the first entry of a 20-byte index.
    return ItemOfEntry(entry, cursor.position - GetEntrySize());
}

std::unique_ptr<PackItem> StoredPackage::ItemOfEntry(const tagBASICITEMSTRUCT& entry, std::uint32_t position) const
{
    auto item = std::make_unique<PackItem>();
    item->SetFromEntry(entry);
    item->SetOffsetInIndex(position);
    item->SetSemiGlobalGroup(ResolveSemiGlobalGroup(entry.group, m_semiGlobalGroup));
    item->SetFileName(m_path);
    item->SetRow(0);
    return item;
}

std::unique_ptr<PackItem> StoredPackage::ReadItemAtEntry(std::uint32_t position)
{
    if (std::uint64_t{position} + GetEntrySize() > m_rawIndex.size())
        return nullptr;
    auto item = ItemOfEntry(EntryAt(position), position);
    if (!LoadAndNameItem(*item))
        return nullptr;
    return item;
}

void StoredPackage::NameItem(PackItem& item) const
{
    item.SetName(ReadResourceFileName(item.GetType(), item.GetData()));
}

std::unique_ptr<PackItem> StoredPackage::NextItem(tagINDEXSEARCHSTRUCT& cursor)
{
    auto item = RunGuarded([&] { return CreateItemFromEntry(cursor); });
    if (!item || !LoadAndNameItem(*item))
        return nullptr;
    return item;
}

bool StoredPackage::LoadAndNameItem(PackItem& item)
{
    if (!RunGuarded([&] { return LoadItemBytes(item); }))
        return false;
    NameItem(item);
    return true;
}

std::optional<std::uint32_t> StoredPackage::FirstPositionOf(const Key& key) const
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

std::unique_ptr<PackItem> StoredPackage::FindItem(std::uint32_t start, std::uint32_t type, std::uint32_t group,
                                             std::uint32_t instance)
{
    // A full key from the start is an exact look-up: the hash gives the first match's
    // position, where the walk then picks it up.
    return FindItemFrom(start, type, group, instance, start == 0 && type && group && instance);
}

std::unique_ptr<PackItem> StoredPackage::FindExactItem(std::uint32_t type, std::uint32_t group, std::uint32_t instance)
{
    return FindItemFrom(0, type, group, instance, true);
}

std::unique_ptr<PackItem> StoredPackage::FindItemFrom(std::uint32_t start, std::uint32_t type, std::uint32_t group,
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

bool StoredPackage::EntryExists(std::uint32_t type, std::uint32_t start, std::uint32_t group, std::uint32_t instance,
                           std::uint32_t offset, std::uint32_t size) const
{
    tagINDEXSEARCHSTRUCT cursor;
    InitIndexSearch(cursor, start, type, group, instance, offset, size);
    tagBASICITEMSTRUCT entry;
    return FindNextEntry(cursor, entry);
}

std::uint32_t StoredPackage::GetHighestInstance(std::uint32_t type, std::uint32_t group) const
{
    tagINDEXSEARCHSTRUCT cursor;
    InitIndexSearch(cursor, 0, type, group, 0);
    tagBASICITEMSTRUCT entry;
    std::uint32_t highest = 0;
    while (FindNextEntry(cursor, entry))
        highest = std::max(highest, entry.instance);
    return highest;
}

int StoredPackage::ForEachItem(std::uint32_t start, std::uint32_t type, std::uint32_t group, std::uint32_t instance,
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

int StoredPackage::ForEachItemName(std::uint32_t type, std::uint32_t group, std::uint32_t instance,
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

int StoredPackage::ForEachRow(std::uint32_t type, std::uint32_t group, std::uint64_t heldBudget, const ItemVisitor& visit)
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

bool StoredPackage::LoadPackedRow(PackItem& item, std::uint32_t plainSize) const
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

bool StoredPackage::HoldsDecoded(std::uint32_t offset, std::uint32_t size) const
{
    return m_ranges.HoldsDecoded({offset, size});
}

std::uint64_t StoredPackage::GetWindowDecodedBytes() const
{
    return m_ranges.DecodedBytes();
}

std::vector<RangeClusters::Range> StoredPackage::EntryRangesInFile() const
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

bool StoredPackage::ReadItemName(PackItem& item, std::vector<std::uint8_t>& scratch) const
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

std::string StoredPackage::LeftOutText(int skipped, const std::string& what)
{
    return skipped == 1 ? CUtil::LoadFormat(IDS_ONE_ITEM_LEFT_OUT, what)
                        : CUtil::LoadFormat(IDS_ITEMS_LEFT_OUT, skipped, what);
}


bool StoredPackage::CountTypesOfGroup(std::uint32_t group)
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

std::shared_ptr<const std::vector<std::uint8_t>> StoredPackage::GetDataArea() const
{
    std::lock_guard lock(m_dataAreaMutex);
    return m_dataArea;
}

bool StoredPackage::LoadDataArea()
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

void StoredPackage::FreeDataArea()
{
    // The bytes go with the last reader that still holds them.
    std::lock_guard lock(m_dataAreaMutex);
    m_dataArea.reset();
}

bool StoredPackage::UnpackBuffer(std::vector<std::uint8_t>* block, std::uint32_t& outSize) const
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

StoredPackage::StoredRangeScope::StoredRangeScope(const StoredPackage& package) : m_package(package)
{
    std::lock_guard lock(m_package.m_windowMutex);
    ++m_package.m_window.scopes;
}

StoredPackage::StoredRangeScope::~StoredRangeScope()
{
    std::lock_guard lock(m_package.m_windowMutex);
    if (--m_package.m_window.scopes == 0) {
        m_package.m_window = ReadWindow{};
        m_package.m_ranges.EndCommand();
    }
}

std::optional<bool> StoredPackage::LoadSharedBytes(PackItem& item, bool unpack) const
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

std::optional<std::vector<std::uint8_t>> StoredPackage::ReadFileBytes(std::uint32_t offset, std::uint32_t size) const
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

bool StoredPackage::ReadItemBytes(std::uint64_t offset, std::span<std::uint8_t> bytes) const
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


std::vector<std::pair<std::string, std::string>> StoredPackage::FillHeaderList() const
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

bool StoredPackage::LoadItemBytes(PackItem& item)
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

bool StoredPackage::HoldsDirectory() const
{
    tagINDEXSEARCHSTRUCT cursor;
    InitIndexSearch(cursor, 0, restype::CLST, 0, 0);
    tagBASICITEMSTRUCT entry;
    return FindNextEntry(cursor, entry);
}

void StoredPackage::RefuseUnlessRewritable() const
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

// ---- the index as now read, for the rows that follow it ----

namespace {
bool HasKeyInFile(const tagBASICITEMSTRUCT& entry, const PackItem& item)
{
    return KeyOf(entry) == KeyOf(item.GetKeyInFile());
}
} // namespace

bool StoredPackage::HoldsItemEntry(const PackItem& item) const
{
    // The item's own entry, not any entry with the same offset and size: another program may
    // have removed or moved entries since the item was read, and the entry now at its place may
    // name another item's bytes of the same size at the same offset. Its key is the one the file
    // knows it by (an edited group or instance is not in the file yet).
    const std::uint32_t entrySize = GetEntrySize();
    const std::uint32_t position = item.GetOffsetInIndex();
    if (std::uint64_t{position} + entrySize > m_rawIndex.size())
        return false;
    const tagBASICITEMSTRUCT entry = EntryAt(position);
    // A packed item's stored size is that of its new block; the file still holds the old
    // one, so its key alone names it.
    const bool sameSize = item.IsPacked() || entry.size == item.GetStoredSize();
    return entry.offset == item.GetOffset() && HasKeyInFile(entry, item) && sameSize;
}

bool StoredPackage::VerifyItemEntry(const PackItem& item)
{
    if (HoldsItemEntry(item))
        return true;
    platform::ShowMessageBox(CUtil::LoadString(IDS_EXCEPTION) + CUtil::LoadString(IDS_INDEX_CHANGED),
                             platform::MB_ICONERROR);
    return false;
}

FileRangeDigests StoredPackage::DigestsNow() const
{
    return FileRangeDigests(EntryRangesInFile(), m_fileSize,
                            [this](std::uint64_t offset, std::span<std::uint8_t> bytes) {
                                return std::uint64_t{offset} + bytes.size() <= m_fileSize &&
                                       ReadItemBytes(offset, bytes);
                            });
}

StoredDigest StoredPackage::DigestNow(const tagBASICITEMSTRUCT& entry, FileRangeDigests& read)
{
    return read.At(entry.offset, entry.size).value_or(StoredDigest());
}
