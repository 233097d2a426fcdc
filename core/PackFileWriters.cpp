// The rewriting side of PackFile: the in-place writers (append, restore, delete, save in
// place), the merge, and the whole-package image. Each composes the new file from the
// header, ranges of the old file and the index, and hands it to a PackageRewriter, which
// only replaces the package when every byte was written.
#include "core/PackFile.h"

#include <algorithm>
#include <cstring>
#include <mutex>

#include "core/CUtilFormat.h"
#include "core/CUtilPrompt.h"
#include "core/GuardedBlock.h"
#include "core/PackException.h"
#include "core/PackageRewriter.h"
#include "platform/SharedValue.h"
#include "platform/UserInteraction.h"
#include "platform/WindowIds.h"
#include "platform/WindowMessages.h"
#include "platform/WindowRegistry.h"
#include "res/StringIds.h"

namespace {

platform::SharedValue<PackFile::ClstRebuilder>& Rebuilder()
{
    static platform::SharedValue<PackFile::ClstRebuilder> rebuilder;
    return rebuilder;
}

platform::SharedValue<PackFile::ClstUpdater>& Updater()
{
    static platform::SharedValue<PackFile::ClstUpdater> updater;
    return updater;
}

constexpr std::uint32_t kEntry = dbpf::kLongEntrySize;
constexpr std::size_t kOffsetWord = 16; // the offset field of a 24-byte entry

std::uint32_t GetLE32(const std::uint8_t* at)
{
    std::uint32_t value;
    std::memcpy(&value, at, 4);
    return value;
}

void PutLE32(std::uint8_t* at, std::uint32_t value)
{
    std::memcpy(at, &value, 4);
}

std::vector<std::uint8_t> EntryBytes(const tagBASICITEMSTRUCT& e)
{
    std::vector<std::uint8_t> bytes(kEntry);
    const std::uint32_t words[] = {e.type, e.group, e.instance, e.instanceHigh, e.offset, e.size};
    for (std::size_t i = 0; i < 6; ++i)
        PutLE32(bytes.data() + 4 * i, words[i]);
    return bytes;
}

// The index as 24-byte entries, whatever the file holds: every package the program writes
// has them, so a 20-byte index is widened on its first rewrite.
std::vector<std::uint8_t> Index24(const PackFile& package)
{
    tagINDEXSEARCHSTRUCT cursor;
    InitIndexSearch(cursor, 0, 0, 0, 0);
    tagBASICITEMSTRUCT entry;
    std::vector<std::uint8_t> index;
    index.reserve(package.GetIndexBuffer().size() / package.GetEntrySize() * kEntry);
    while (package.FindNextEntry(cursor, entry)) {
        const auto bytes = EntryBytes(entry);
        index.insert(index.end(), bytes.begin(), bytes.end());
    }
    return index;
}

// Where an item's entry lies in the 24-byte index, from its recorded offset in index (which
// for 20-byte entries lies 4 bytes before the entry, 24 bytes short of its end).
std::uint32_t Position24(const PackFile& package, std::uint32_t offsetInIndex)
{
    const std::uint32_t size = package.GetEntrySize();
    return size == kEntry ? offsetInIndex : ((offsetInIndex + kEntry) / size - 1) * kEntry;
}

// Entries whose bytes lie after the changed item move by delta.
void ShiftOffsets(std::span<std::uint8_t> entries, std::uint32_t after, std::int64_t delta)
{
    for (std::size_t at = 0; at + kEntry <= entries.size(); at += kEntry) {
        const std::uint32_t offset = GetLE32(entries.data() + at + kOffsetWord);
        if (offset > after)
            PutLE32(entries.data() + at + kOffsetWord, static_cast<std::uint32_t>(offset + delta));
    }
}

// A copy of the header as read, with the index's count, place and size; it states 24-byte
// entries when the file had 20-byte ones.
std::vector<std::uint8_t> HeaderCopy(const PackFile& package, std::uint32_t count, std::uint32_t indexOffset,
                                     std::uint32_t indexSize)
{
    const auto raw = package.GetHeaderBuffer();
    std::vector<std::uint8_t> header(raw.begin(), raw.end());
    PutLE32(header.data() + dbpf::kOffIndexCount, count);
    PutLE32(header.data() + dbpf::kOffIndexOffset, indexOffset);
    PutLE32(header.data() + dbpf::kOffIndexSize, indexSize);
    if (GetLE32(header.data() + dbpf::kOffIndexMinorVersion) < 2)
        PutLE32(header.data() + dbpf::kOffIndexMinorVersion, 2);
    return header;
}

PackageRewriter::RangeReader ReaderOf(const PackFile& package)
{
    return [&package](std::uint64_t offset, std::span<std::uint8_t> bytes) {
        return package.ReadFileInto(offset, bytes);
    };
}

std::vector<std::uint8_t> Slice(const std::vector<std::uint8_t>& bytes, std::size_t from, std::size_t to)
{
    return std::vector<std::uint8_t>(bytes.begin() + static_cast<std::ptrdiff_t>(from),
                                     bytes.begin() + static_cast<std::ptrdiff_t>(to));
}

void RefuseOutsideDataArea(const std::string& path)
{
    PackException error;
    error.SetText("The item's bytes in " + path +
                  " do not lie inside the package's data area; the package was not changed.");
    throw error;
}

// Where an item of an in-place rewrite lies: the index as 24-byte entries, the index's offset
// O and size S, the item's bytes at P (L of them) and its entry at E. Its bytes must lie in
// the data area, or nothing is written.
struct ItemPlace {
    std::uint32_t entrySizeBefore;
    std::vector<std::uint8_t> index;
    std::uint32_t indexOffset, indexSize, offset, storedSize, entry;
};

ItemPlace PlaceOf(const PackFile& package, const PackItem& item)
{
    ItemPlace place{package.GetEntrySize(), Index24(package), package.GetIndexOffset(), 0, item.GetOffset(),
                    item.GetStoredSize(), Position24(package, item.GetOffsetInIndex())};
    place.indexSize = static_cast<std::uint32_t>(place.index.size());
    if (place.offset < dbpf::kHeaderSize || std::uint64_t{place.offset} + place.storedSize > place.indexOffset)
        RefuseOutsideDataArea(package.GetPath());
    return place;
}

} // namespace

void PackFile::SetClstRebuilder(ClstRebuilder rebuilder)
{
    Rebuilder().Set(std::move(rebuilder));
}

void PackFile::SetClstUpdater(ClstUpdater updater)
{
    Updater().Set(std::move(updater));
}

namespace {
// After a writer's rewrite and reopen: the package's CLST follows the file just written.
bool ReopenedWithClstUpdated(PackFile& package, bool reopened, PackItem* written, std::uint32_t writtenType,
                             std::uint32_t entrySizeBefore)
{
    if (!reopened)
        return false;
    if (const auto update = Updater().Get())
        update(package, written, writtenType, entrySizeBefore);
    return true;
}

// After a package with 20-byte entries was written with 24-byte ones, the rows' offsets in
// index follow the new layout.
void WidenRowPositions(PackFile& package, std::uint32_t entrySizeBefore)
{
    if (entrySizeBefore == kEntry)
        return;
    for (int row = 0; row < package.GetRowCount(); ++row) {
        PackItem* item = package.GetItemAt(row);
        if (item)
            item->SetOffsetInIndex(((item->GetOffsetInIndex() + kEntry) / entrySizeBefore - 1) * kEntry);
    }
}
} // namespace

bool PackFile::AppendItem(PackItem& item, bool addRow)
{
    return RunGuarded([&] {
        const std::string path = m_path;
        if (!IsPackageValid() || !item.HasData() || !ReloadIfChanged())
            return false;
        const std::uint32_t entrySizeBefore = GetEntrySize();
        std::vector<std::uint8_t> index = Index24(*this);
        const std::uint32_t O = m_header.indexOffset;
        const auto S = static_cast<std::uint32_t>(index.size());
        // The bytes held, not the size: a packed item's size is its plain length, and the
        // header and entry must name exactly what is written.
        const auto n = static_cast<std::uint32_t>(item.GetData().size());

        item.SetSizes(n, n);
        item.SetOffset(O);
        item.SetOffsetInIndex(S);
        item.SetFileName(path);
        item.SetDirty(false);

        PackageRewriter rewriter(path);
        rewriter.AddBytes(HeaderCopy(*this, m_header.indexCount + 1, O + n, S + kEntry));
        rewriter.AddFileRange(ReaderOf(*this), dbpf::kHeaderSize, O - dbpf::kHeaderSize);
        rewriter.AddBytes(std::vector<std::uint8_t>(item.GetData().begin(), item.GetData().end()));
        rewriter.AddBytes(std::move(index));
        rewriter.AddBytes(EntryBytes(item.GetRawEntry()));
        rewriter.Commit();

        WidenRowPositions(*this, entrySizeBefore);
        // A restored item is a row itself: widening took its new position for an old one.
        item.SetOffsetInIndex(S);
        if (addRow) {
            auto row = std::make_unique<PackItem>();
            row->CopyFrom(item);
            row->SetTrashed(false);
            row->SetDirty(false);
            AddItem(std::move(row));
        }
        return ReopenedWithClstUpdated(*this, OpenPackage(path, true), &item, item.GetType(), entrySizeBefore);
    });
}

bool PackFile::RestoreItem(PackItem& item)
{
    if (!item.IsTrashed())
        return false;
    if (!AppendItem(item, false))
        return false;
    item.SetTrashed(false);
    item.SetDirty(false);
    return true;
}

// The refusals that delete and save in place share: a valid package, an item with data, the
// file as another program may have left it, and the item's own entry still in its index.
bool PackFile::CanRewriteItemInPlace(const PackItem& item)
{
    return IsPackageValid() && item.HasData() && ReloadIfChanged() && VerifyItemEntry(item);
}

bool PackFile::DeleteItemFromFile(const PackItem& item)
{
    return RunGuarded([&] {
        const std::string path = m_path;
        if (!CanRewriteItemInPlace(item))
            return false;
        ItemPlace place = PlaceOf(*this, item);
        auto& [entrySizeBefore, index, O, S, P, L, E] = place;

        ShiftOffsets(index, P, -static_cast<std::int64_t>(L));
        PackageRewriter rewriter(path);
        rewriter.AddBytes(HeaderCopy(*this, m_header.indexCount - 1, O - L, S - kEntry));
        rewriter.AddFileRange(ReaderOf(*this), dbpf::kHeaderSize, P - dbpf::kHeaderSize);
        rewriter.AddFileRange(ReaderOf(*this), std::uint64_t{P} + L, O - P - L);
        rewriter.AddBytes(Slice(index, 0, E));
        rewriter.AddBytes(Slice(index, E + kEntry, S));
        rewriter.Commit();

        WidenRowPositions(*this, entrySizeBefore);
        FixUpItemOffsets(P, L, 0, E);
        return ReopenedWithClstUpdated(*this, OpenPackage(path, true), nullptr, item.GetType(), entrySizeBefore);
    });
}

bool PackFile::SaveItemInPlace(PackItem& item, bool updateRow)
{
    return RunGuarded([&] {
        const std::string path = m_path;
        if (!CanRewriteItemInPlace(item))
            return false;
        ItemPlace place = PlaceOf(*this, item);
        auto& [entrySizeBefore, index, O, S, P, L, E] = place;
        const auto n = static_cast<std::uint32_t>(item.GetData().size()); // the bytes held, as in AppendItem
        const std::uint32_t type = item.GetType(); // the item may be gone once its row is replaced

        const std::int64_t delta = std::int64_t{n} - L;
        ShiftOffsets(index, P, delta);
        // The item keeps its old stored size until the file holds the new bytes: a failed
        // save must leave it verifiable against the file, so that it can be saved again.
        tagBASICITEMSTRUCT written = item.GetRawEntry();
        written.size = n;
        const auto entry = EntryBytes(written);
        PackageRewriter rewriter(path);
        rewriter.AddBytes(HeaderCopy(*this, m_header.indexCount, static_cast<std::uint32_t>(O + delta), S));
        rewriter.AddFileRange(ReaderOf(*this), dbpf::kHeaderSize, P - dbpf::kHeaderSize);
        rewriter.AddBytes(std::vector<std::uint8_t>(item.GetData().begin(), item.GetData().end()));
        rewriter.AddFileRange(ReaderOf(*this), std::uint64_t{P} + L, O - P - L);
        rewriter.AddBytes(Slice(index, 0, E));
        rewriter.AddBytes(entry);
        rewriter.AddBytes(Slice(index, E + kEntry, S));
        rewriter.Commit();

        item.SetSizes(n, n);
        item.SetDirty(false);
        WidenRowPositions(*this, entrySizeBefore);
        const int row = item.GetRow();
        if (entrySizeBefore != kEntry)
            item.SetOffsetInIndex(E);
        PackItem* held = &item;
        // The item may be the row itself, which SetItemAt deletes: it is not used after that.
        if (updateRow && row >= 0 && row < GetRowCount()) {
            if (GetItemAt(row) == &item)
                held = nullptr;
            FixUpItemOffsets(P, L, n, PACK_NO_VALUE);
            auto copy = std::make_unique<PackItem>();
            copy->CopyFrom(item);
            copy->SetTrashed(false);
            copy->SetDirty(false);
            SetItemAt(row, std::move(copy));
            CUtil::PostMessageToWnd(CUtil::GetWnd(platform::IDW_LIST_VIEW), platform::UWM_LIST_REDRAW_ROW, 0,
                                    static_cast<platform::LPARAM>(row));
        }
        return ReopenedWithClstUpdated(*this, OpenPackage(path, true), held, type, entrySizeBefore);
    });
}

void PackFile::FixUpItemOffsets(std::uint32_t changedOffset, std::uint32_t oldSize, std::uint32_t newSize,
                                std::uint32_t removedEntry)
{
    for (int row = 0; row < GetRowCount(); ++row) {
        PackItem* item = GetItemAt(row);
        if (!item)
            continue;
        // Index order is not data order: an entry after the removed one moves up even when
        // its bytes lie before the removed bytes.
        if (newSize == 0 && item->GetOffsetInIndex() > removedEntry)
            item->SetOffsetInIndex(item->GetOffsetInIndex() - kEntry);
        if (item->GetOffset() <= changedOffset)
            continue;
        item->SetOffset(static_cast<std::uint32_t>(std::int64_t{item->GetOffset()} + newSize - oldSize));
        item->SetDirty(false);
    }
}

bool PackFile::MergePackages(PackFile& other)
{
    return RunGuarded([&] {
        if (!IsPackageValid() || !other.IsPackageValid() || !ReloadIfChanged())
            return false;
        std::vector<std::uint8_t> thisIndex = Index24(*this);
        std::vector<std::uint8_t> otherIndex = Index24(other);
        const std::uint32_t thisData = GetDataAreaSize();
        const std::uint32_t otherData = other.GetDataAreaSize();
        ShiftOffsets(otherIndex, 0, thisData);
        // An entry at offset 0 would not move with the rule above; no entry lies in the header.
        std::string path;
        if (!CUtil::PromptFilePath(CUtil::LoadString(IDS_PACKAGE_EXTENSION), path, CUtil::LoadString(IDS_PACKAGE_FILE),
                                   false))
            return false;
        PackageRewriter rewriter(path);
        rewriter.AddBytes(HeaderCopy(*this, m_header.indexCount + other.GetItemCount(),
                                     m_header.indexOffset + otherData,
                                     static_cast<std::uint32_t>(thisIndex.size() + otherIndex.size())));
        rewriter.AddFileRange(ReaderOf(*this), dbpf::kHeaderSize, thisData);
        rewriter.AddFileRange(ReaderOf(other), dbpf::kHeaderSize, otherData);
        rewriter.AddBytes(std::move(thisIndex));
        rewriter.AddBytes(std::move(otherIndex));
        rewriter.Commit();

        const auto frame = CUtil::GetWnd(platform::IDW_MAIN_FRAME);
        CUtil::PostMessageText(frame, platform::UWM_OPEN_PACKAGE, 0, path);
        CUtil::PostMessageText(frame, platform::UWM_STATUS_TEXT, 0, CUtil::LoadString(IDS_TASK_COMPLETED));
        return true;
    });
}

std::optional<std::vector<std::uint8_t>> PackFile::SerializePackage(PackFile& package)
{
    // Rows that were not all loaded would lose the items after the first that failed.
    if (!package.IsPackageValid() || !package.IsLoadComplete())
        return std::nullopt;
    std::vector<std::uint8_t> data;
    std::vector<std::uint8_t> index;
    for (int row = 0; row < package.GetRowCount(); ++row) {
        PackItem& item = *package.GetItemAt(row);
        item.SetOffset(static_cast<std::uint32_t>(dbpf::kHeaderSize + data.size()));
        const std::uint32_t length = item.IsPacked() ? item.GetStoredSize() : item.GetSize();
        item.SetSizes(length, length);
        const auto bytes = item.GetData().first(std::min<std::size_t>(length, item.GetData().size()));
        data.insert(data.end(), bytes.begin(), bytes.end());
        const auto entry = EntryBytes(item.GetRawEntry());
        index.insert(index.end(), entry.begin(), entry.end());
    }
    package.SetHeaderIndexOffset(static_cast<std::uint32_t>(dbpf::kHeaderSize + data.size()));
    package.SetHeaderIndexSize(static_cast<std::uint32_t>(index.size()));
    package.SetHeaderItemCount(static_cast<std::uint32_t>(package.GetRowCount()));
    std::vector<std::uint8_t> image(package.GetHeaderBuffer().begin(), package.GetHeaderBuffer().end());
    if (GetLE32(image.data() + dbpf::kOffIndexMinorVersion) < 2)
        PutLE32(image.data() + dbpf::kOffIndexMinorVersion, 2);
    image.insert(image.end(), data.begin(), data.end());
    image.insert(image.end(), index.begin(), index.end());
    return image;
}

std::string PackFile::WritePackage(std::uint32_t* outSize, PackFile& package, bool ask, const std::string& defaultPath)
{
    if (outSize)
        *outSize = 0;
    auto image = SerializePackage(package);
    if (!image)
        return {};
    if (outSize)
        *outSize = static_cast<std::uint32_t>(image->size());
    std::string path = defaultPath;
    if (ask && !CUtil::PromptFilePath(CUtil::LoadString(IDS_PACKAGE_EXTENSION), path,
                                      CUtil::LoadString(IDS_PACKAGE_FILE), false))
        return {};
    if (path.empty())
        return {};
    const bool written = RunGuarded([&] {
        PackageRewriter rewriter(path);
        rewriter.AddBytes(std::move(*image));
        rewriter.Commit();
    });
    if (!written)
        return {};
    if (const auto rebuild = Rebuilder().Get())
        rebuild(path, false);
    return path;
}
