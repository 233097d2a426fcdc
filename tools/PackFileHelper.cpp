#include "tools/PackFileHelper.h"

#include <algorithm>
#include <array>
#include <optional>
#include <span>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "core/CFilePack.h"
#include "core/CUtilFile.h"
#include "core/CUtilFormat.h"
#include "core/DbpfFormat.h"
#include "core/GuardedBlock.h"
#include "core/PackFile.h"
#include "core/PackItem.h"
#include "core/PackageRewriter.h"
#include "core/RefPack.h"
#include "platform/MessageBox.h"
#include "platform/WindowIds.h"
#include "platform/WindowMessages.h"
#include "platform/WindowRegistry.h"
#include "res/StringIds.h"
#include "resources/PackNodeCLST.h"

namespace {

constexpr std::uint32_t kEntry = dbpf::kLongEntrySize;

std::uint32_t Le32(const std::uint8_t* at)
{
    return static_cast<std::uint32_t>(at[0]) | (static_cast<std::uint32_t>(at[1]) << 8) |
           (static_cast<std::uint32_t>(at[2]) << 16) | (static_cast<std::uint32_t>(at[3]) << 24);
}

void PutLe32(std::uint8_t* at, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        at[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

void AppendEntry(std::vector<std::uint8_t>& index, const tagBASICITEMSTRUCT& e)
{
    const std::size_t at = index.size();
    index.resize(at + kEntry);
    const std::uint32_t words[] = {e.type, e.group, e.instance, e.instanceHigh, e.offset, e.size};
    for (std::size_t i = 0; i < 6; ++i)
        PutLe32(index.data() + at + 4 * i, words[i]);
}

// An index entry and its offset in index, as an item made from it records it.
struct IndexedEntry {
    tagBASICITEMSTRUCT entry;
    std::uint32_t offsetInIndex = 0;
};

// What a package holds as far as its CLST is concerned: every entry in index order, which
// of them are directories (CLST items), and the items stored compressed, in index order.
struct Survey {
    std::vector<IndexedEntry> entries;
    std::vector<std::size_t> directories;
    std::vector<ClstEntry> compressed;
};

// An item is stored compressed when its bytes begin with the RefPack header that states
// their own length. Only those 9 bytes are read: the header also states the unpacked size,
// which is what decompressing would give, and nothing has to be decompressed.
std::optional<ClstEntry> CompressedEntry(const PackFile& package, const tagBASICITEMSTRUCT& e)
{
    std::array<std::uint8_t, kRefPackHeaderSize> head{};
    if (e.size <= kRefPackHeaderSize || !package.ReadFileInto(e.offset, head))
        return std::nullopt;
    if (Le32(head.data()) != e.size || head[4] != 0x10 || head[5] != 0xFB)
        return std::nullopt;
    const std::uint32_t unpacked = RefPackUnpackedSize(head);
    if (unpacked == 0)
        return std::nullopt; // no data once unpacked: no entry
    return ClstEntry{e.type, e.group, e.instance, e.instanceHigh, unpacked};
}

Survey SurveyPackage(const PackFile& package)
{
    Survey survey;
    tagINDEXSEARCHSTRUCT cursor;
    InitIndexSearch(cursor, 0, 0, 0, 0);
    tagBASICITEMSTRUCT e;
    while (package.FindNextEntry(cursor, e)) {
        survey.entries.push_back({e, cursor.position - kEntry});
        if (e.type == clst::kType)
            survey.directories.push_back(survey.entries.size() - 1);
        else if (const auto entry = CompressedEntry(package, e))
            survey.compressed.push_back(*entry);
    }
    return survey;
}

// A directory lists items when it holds at least one whole record.
bool ListsItems(const tagBASICITEMSTRUCT& directory, std::uint32_t recordSize)
{
    return directory.size >= recordSize;
}

// The rebuild changes the file when it has an entry to write, or an old directory that still
// lists items although nothing is compressed: readers take what a CLST names for compressed.
bool NeedsRebuild(const Survey& survey, std::uint32_t recordSize)
{
    if (!survey.compressed.empty())
        return true;
    return std::any_of(survey.directories.begin(), survey.directories.end(), [&](std::size_t d) {
        return ListsItems(survey.entries[d].entry, recordSize);
    });
}

// The new directory's bytes, made from the CLST template and filled entry by entry.
std::vector<std::uint8_t> DirectoryBytes(const std::vector<ClstEntry>& entries)
{
    if (entries.empty())
        return {};
    PackItem item;
    PackNodeCLST node;
    if (!node.CreateItemFromTemplate(item, clst::kGroup, clst::kInstance))
        return {};
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const ClstEntry& e = entries[i];
        node.SetEntry(static_cast<int>(i), e.type, e.group, e.instance, e.instanceHigh, e.unpackedSize);
    }
    // Stored once at the end: storing after each entry would copy the directory once per entry.
    if (!node.StoreNode(true, false))
        return {};
    return std::vector<std::uint8_t>(item.GetData().begin(), item.GetData().end());
}

// Byte ranges of the data area that the rewrite leaves out, sorted and merged.
using Ranges = std::vector<std::pair<std::uint64_t, std::uint64_t>>;

// The old directories' bytes, where they lie in the data area and no other item uses them.
Ranges DirectoryRanges(const PackFile& package, const Survey& survey)
{
    const std::uint64_t dataEnd = package.GetIndexOffset();
    Ranges cuts;
    for (const std::size_t d : survey.directories) {
        const tagBASICITEMSTRUCT& e = survey.entries[d].entry;
        const std::uint64_t start = e.offset, end = start + e.size;
        if (e.size == 0 || start < dbpf::kHeaderSize || end > dataEnd)
            continue;
        const bool shared = std::any_of(survey.entries.begin(), survey.entries.end(), [&](const IndexedEntry& other) {
            const tagBASICITEMSTRUCT& o = other.entry;
            return o.type != clst::kType && o.size != 0 && o.offset < end && std::uint64_t{o.offset} + o.size > start;
        });
        if (!shared)
            cuts.emplace_back(start, end);
    }
    std::sort(cuts.begin(), cuts.end());
    Ranges merged;
    for (const auto& cut : cuts) {
        if (!merged.empty() && cut.first <= merged.back().second)
            merged.back().second = std::max(merged.back().second, cut.second);
        else
            merged.push_back(cut);
    }
    return merged;
}

// Where an offset lands once the ranges are cut out; an offset inside a range lands where
// the range began.
std::uint32_t ShiftedOffset(std::uint32_t offset, const Ranges& cuts)
{
    std::uint64_t removed = 0;
    for (const auto& [start, end] : cuts)
        if (offset > start)
            removed += std::min<std::uint64_t>(offset, end) - start;
    return static_cast<std::uint32_t>(offset - removed);
}

// The whole new file in one rewrite: the header, the data area without the old
// directories, the new directory after it, and the index of 24-byte entries with the new
// directory's entry last. Every other item keeps its bytes.
void RewriteWithDirectory(const PackFile& package, const Survey& survey, const std::vector<std::uint8_t>& directory)
{
    const Ranges cuts = DirectoryRanges(package, survey);
    const std::uint64_t dataEnd = package.GetIndexOffset();
    std::uint64_t cutLength = 0;
    for (const auto& [start, end] : cuts)
        cutLength += end - start;
    const auto directoryOffset = static_cast<std::uint32_t>(dataEnd - cutLength);

    std::vector<std::uint8_t> index;
    index.reserve((survey.entries.size() + 1) * kEntry);
    for (const IndexedEntry& indexed : survey.entries) {
        if (indexed.entry.type == clst::kType)
            continue;
        tagBASICITEMSTRUCT e = indexed.entry;
        e.offset = ShiftedOffset(e.offset, cuts);
        AppendEntry(index, e);
    }
    if (!directory.empty())
        AppendEntry(index, {clst::kType, clst::kGroup, clst::kInstance, 0, directoryOffset,
                            static_cast<std::uint32_t>(directory.size())});

    const auto raw = package.GetHeaderBuffer();
    std::vector<std::uint8_t> header(dbpf::kHeaderSize);
    std::copy_n(raw.begin(), std::min<std::size_t>(raw.size(), header.size()), header.begin());
    PutLe32(header.data() + dbpf::kOffIndexCount, static_cast<std::uint32_t>(index.size() / kEntry));
    PutLe32(header.data() + dbpf::kOffIndexOffset, static_cast<std::uint32_t>(directoryOffset + directory.size()));
    PutLe32(header.data() + dbpf::kOffIndexSize, static_cast<std::uint32_t>(index.size()));
    if (Le32(header.data() + dbpf::kOffIndexMinorVersion) < 2)
        PutLe32(header.data() + dbpf::kOffIndexMinorVersion, 2);

    const auto reader = [&package](std::uint64_t offset, std::span<std::uint8_t> bytes) {
        return package.ReadFileInto(offset, bytes);
    };
    PackageRewriter rewriter(package.GetPath());
    rewriter.AddBytes(std::move(header));
    std::uint64_t at = dbpf::kHeaderSize;
    for (const auto& [start, end] : cuts) {
        rewriter.AddFileRange(reader, at, start - at);
        at = end;
    }
    rewriter.AddFileRange(reader, at, dataEnd - at);
    if (!directory.empty())
        rewriter.AddBytes(directory);
    rewriter.AddBytes(std::move(index));
    rewriter.Commit();
}

// A failed copy is reported and the rebuild goes on: the user may still want the fix.
void BackUp(const std::string& path)
{
    CFilePack file;
    if (file.OpenFile(path, CFilePack::Mode::ReadOnly) && file.CopyTo(CUtil::MakeBackupFileName(path)))
        return;
    platform::ShowMessageBox(CUtil::LoadString(IDS_WARNING) + CUtil::LoadFormat(IDS_CANNOT_BACK_UP, path),
                             platform::MB_OK);
}

// ---- keeping a CLST in step after an in-place rewrite ----

// The entries a directory's bytes hold, read with the given record size.
std::vector<ClstEntry> ReadDirectory(std::span<const std::uint8_t> bytes, std::uint32_t recordSize)
{
    std::vector<ClstEntry> entries;
    for (std::size_t at = 0; at + recordSize <= bytes.size(); at += recordSize) {
        const std::uint8_t* r = bytes.data() + at;
        if (recordSize == clst::kRecordSize)
            entries.push_back({Le32(r), Le32(r + 4), Le32(r + 8), Le32(r + 12), Le32(r + 16)});
        else
            entries.push_back({Le32(r), Le32(r + 4), Le32(r + 8), 0, Le32(r + 12)});
    }
    return entries;
}

bool SameEntries(std::vector<ClstEntry> a, std::vector<ClstEntry> b)
{
    const auto order = [](const ClstEntry& x, const ClstEntry& y) {
        return std::tie(x.type, x.group, x.instance, x.instanceHigh, x.unpackedSize) <
               std::tie(y.type, y.group, y.instance, y.instanceHigh, y.unpackedSize);
    };
    std::sort(a.begin(), a.end(), order);
    std::sort(b.begin(), b.end(), order);
    return a == b;
}

// The package's row that holds the directory at this place, if the rows hold it.
int DirectoryRow(const PackFile& package, const tagBASICITEMSTRUCT& e, std::uint32_t offsetInIndex)
{
    for (int row = 0; row < package.GetRowCount(); ++row) {
        const PackItem* item = package.GetItemAt(row);
        if (item && !item->IsTrashed() && item->GetType() == clst::kType && item->GetOffset() == e.offset &&
            item->GetOffsetInIndex() == offsetInIndex)
            return row;
    }
    return -1;
}

// The item a writer wrote stays writable when it is no row: it follows the rewrite as the
// rows do, so that the same current item can be saved again.
void FollowRewrite(const PackFile& package, PackItem* written, std::uint32_t changedOffset, std::uint32_t oldSize,
                   std::uint32_t newSize, std::uint32_t removedEntry)
{
    if (!written)
        return;
    for (int row = 0; row < package.GetRowCount(); ++row)
        if (package.GetItemAt(row) == written)
            return; // moved with the rows
    const bool dirty = written->IsDirty();
    if (newSize == 0 && written->GetOffsetInIndex() > removedEntry)
        written->SetOffsetInIndex(written->GetOffsetInIndex() - kEntry);
    if (written->GetOffset() > changedOffset)
        written->SetOffset(static_cast<std::uint32_t>(std::int64_t{written->GetOffset()} + newSize - oldSize));
    written->SetDirty(dirty);
}

void RedrawRow(int row)
{
    CUtil::PostMessageToWnd(CUtil::GetWnd(platform::IDW_LIST_VIEW), platform::UWM_LIST_REDRAW_ROW, 0,
                            static_cast<platform::LPARAM>(row));
}

// Writes one directory in step with the compressed items through the package's own writers,
// so that its rows follow: its row, when it has one, is changed in place, never replaced,
// since the caller of the writer that brought us here may hold it.
bool WriteDirectoryInStep(PackFile& package, PackItem* written, const IndexedEntry& directory,
                          const std::vector<std::uint8_t>& bytes)
{
    const tagBASICITEMSTRUCT& e = directory.entry;
    PackItem item;
    item.SetFromEntry(e);
    item.SetOffsetInIndex(directory.offsetInIndex);
    item.SetFileName(package.GetPath());
    const int row = DirectoryRow(package, e, directory.offsetInIndex);
    if (bytes.empty()) {
        // Nothing is compressed any more: the directory goes, and its row to the trash can.
        auto old = package.ReadFileBytes(e.offset, e.size);
        if (!old)
            return false;
        item.SetData(std::move(*old), e.size);
        if (!package.DeleteItemFromFile(item))
            return false;
        FollowRewrite(package, written, e.offset, e.size, 0, directory.offsetInIndex);
        if (PackItem* held = package.GetItemAt(row)) {
            held->SetTrashed(true);
            RedrawRow(row);
        }
        return true;
    }
    item.SetData(bytes, e.size);
    if (!package.SaveItemInPlace(item, false))
        return false;
    package.FixUpItemOffsets(e.offset, e.size, static_cast<std::uint32_t>(bytes.size()), PACK_NO_VALUE);
    FollowRewrite(package, written, e.offset, e.size, static_cast<std::uint32_t>(bytes.size()), PACK_NO_VALUE);
    if (PackItem* held = package.GetItemAt(row)) {
        held->SetData(bytes, static_cast<std::uint32_t>(bytes.size()));
        held->SetDirty(false);
        RedrawRow(row);
    }
    return true;
}

// After an in-place writer changed an item: every directory of the package that names other
// items than those stored compressed, or that still has the records of a 20-byte index the
// rewrite just widened, is rewritten with 20-byte records; when nothing is compressed any
// more, a directory that lists items is removed. A package without a directory gets none:
// the CLST rebuild is the tool that makes one. Writes of a CLST itself are left alone, which
// also keeps these writes from coming back here.
void KeepClstInStep(PackFile& package, PackItem* written, std::uint32_t writtenType, std::uint32_t entrySizeBefore)
{
    if (writtenType == clst::kType)
        return;
    // Most packages have no directory: that is seen in the index alone, without reading items.
    tagINDEXSEARCHSTRUCT cursor;
    InitIndexSearch(cursor, 0, clst::kType, 0, 0);
    tagBASICITEMSTRUCT first;
    if (!package.FindNextEntry(cursor, first))
        return;
    const std::uint32_t oldRecordSize = entrySizeBefore == dbpf::kShortEntrySize ? clst::kShortRecordSize
                                                                                  : clst::kRecordSize;
    // Offsets in index of the directories already written in this call: they hold 20-byte
    // records now, whatever the others hold.
    std::vector<std::uint32_t> done;
    Survey survey = SurveyPackage(package);
    for (std::size_t turn = 0; turn <= survey.directories.size(); ++turn) {
        const std::vector<std::uint8_t> bytes = DirectoryBytes(survey.compressed);
        const IndexedEntry* stale = nullptr;
        for (const std::size_t d : survey.directories) {
            const IndexedEntry& directory = survey.entries[d];
            const tagBASICITEMSTRUCT& e = directory.entry;
            const bool rewritten = std::find(done.begin(), done.end(), directory.offsetInIndex) != done.end();
            const std::uint32_t recordSize = rewritten ? clst::kRecordSize : oldRecordSize;
            if (bytes.empty()) {
                if (ListsItems(e, recordSize)) {
                    stale = &directory;
                    break;
                }
                continue;
            }
            // An empty directory cannot be rewritten in place; it names nothing wrongly.
            if (e.size == 0)
                continue;
            const auto old = package.ReadFileBytes(e.offset, e.size);
            if (old && recordSize == clst::kRecordSize &&
                SameEntries(ReadDirectory(*old, recordSize), survey.compressed))
                continue;
            stale = &directory;
            break;
        }
        if (!stale)
            return;
        const std::uint32_t at = stale->offsetInIndex;
        if (!WriteDirectoryInStep(package, written, *stale, bytes))
            return;
        if (bytes.empty()) {
            for (auto& position : done)
                if (position > at)
                    position -= kEntry;
        } else {
            done.push_back(at);
        }
        survey = SurveyPackage(package);
    }
}

} // namespace

std::uint32_t PackFileHelper::FixClst(const std::string& path, bool showMessage)
{
    if (!CUtil::FileExists(path))
        return 0;
    PackFile package;
    package.DisableProgress();
    if (!package.OpenPackage(path, false) || !package.IsPackageValid())
        return 0;
    const std::uint32_t recordSize = clst::RecordSize(package.GetIndexMinorVersion());
    Survey survey = SurveyPackage(package);
    if (survey.entries.empty() || !NeedsRebuild(survey, recordSize))
        return 0;

    BackUp(path);
    // The copy takes a while on a large package: one that another program changed meanwhile
    // is read again, so that the rewrite starts from what is really there.
    if (!package.ReloadIfChanged())
        return 0;
    survey = SurveyPackage(package);
    if (!NeedsRebuild(survey, clst::RecordSize(package.GetIndexMinorVersion())))
        return 0;
    const std::vector<std::uint8_t> directory = DirectoryBytes(survey.compressed);
    if (!survey.compressed.empty() && directory.empty())
        return 0;
    if (!RunGuarded([&] { RewriteWithDirectory(package, survey, directory); }))
        return 0;

    const auto count = static_cast<std::uint32_t>(survey.compressed.size());
    if (showMessage && count > 0)
        platform::ShowMessageBox(CUtil::FormatText("Found %u packed items and added them to CLST.", count),
                                 platform::MB_OK);
    return count;
}

void InstallClstRebuilder()
{
    PackFile::SetClstRebuilder(
        [](const std::string& path, bool showMessage) { return PackFileHelper::FixClst(path, showMessage); });
    PackFile::SetClstUpdater(
        [](PackFile& package, PackItem* written, std::uint32_t writtenType, std::uint32_t entrySizeBefore) {
            // The writer's own rewrite stands whatever happens here; a failure here is reported.
            RunGuarded([&] { KeepClstInStep(package, written, writtenType, entrySizeBefore); });
        });
}
