#include "tools/PackFileHelper.h"

#include <algorithm>
#include <filesystem>
#include <array>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "core/writing/BackUpBeforeWrite.h"
#include "core/rewrite/ComposedPackage.h"
#include "core/util/CUtilFile.h"
#include "core/util/CUtilFormat.h"
#include "core/util/CUtilPrompt.h"
#include "core/format/DbpfFormat.h"
#include "core/util/GuardedBlock.h"
#include "core/util/LittleEndian.h"
#include "core/writing/PackFile.h"
#include "core/package/PackItem.h"
#include "core/util/PackException.h"
#include "core/rewrite/RewritePlan.h"
#include "core/format/StoredBytes.h"
#include "core/format/RefPack.h"
#include "platform/MessageBox.h"
#include "platform/WindowIds.h"
#include "platform/WindowMessages.h"
#include "platform/WindowRegistry.h"
#include "res/OwnStringIds.h"
#include "res/StringIds.h"
#include "resources/PackNodeCLST.h"
#include "tools/WorkerLaunch.h"

namespace {

constexpr std::uint32_t kEntry = dbpf::kLongEntrySize;

// Loads from bytes whose size one check before covers.
std::uint32_t Le32(const std::uint8_t* at)
{
    return le::Load32(at);
}

// What a package holds as far as its CLST is concerned: every entry in index order, which
// of them are directories (CLST items), and the items stored compressed, in index order.
struct Survey {
    std::vector<tagBASICITEMSTRUCT> entries;
    std::vector<std::size_t> directories;
    std::vector<ClstEntry> compressed;
};

// Fills the span with the bytes at an offset of the package; false when they are not there.
using ByteReader = std::function<bool(std::uint64_t offset, std::span<std::uint8_t> bytes)>;

// Bytes are stored compressed when they begin with the RefPack header that states their own
// length; the header also states the unpacked size, so nothing has to be decompressed.
// None for plain bytes, and for compressed ones that unpack to nothing (they get no record).
std::optional<std::uint32_t> UnpackedSizeOfStored(std::span<const std::uint8_t> head, std::uint64_t storedSize)
{
    if (storedSize <= kRefPackHeaderSize || head.size() < kRefPackHeaderSize)
        return std::nullopt;
    if (Le32(head.data()) != storedSize || head[4] != 0x10 || head[5] != 0xFB)
        return std::nullopt;
    const std::uint32_t unpacked = RefPackUnpackedSize(head.first(kRefPackHeaderSize));
    if (unpacked == 0)
        return std::nullopt;
    return unpacked;
}

std::optional<ClstEntry> CompressedEntry(const ByteReader& read, const tagBASICITEMSTRUCT& e)
{
    std::array<std::uint8_t, kRefPackHeaderSize> head{};
    if (e.size <= kRefPackHeaderSize || !read(e.offset, head))
        return std::nullopt;
    const auto unpacked = UnpackedSizeOfStored(head, e.size);
    if (!unpacked)
        return std::nullopt;
    return ClstEntry{e.type, e.group, e.instance, e.instanceHigh, *unpacked};
}

Survey SurveyEntries(std::vector<tagBASICITEMSTRUCT> entries, const ByteReader& read)
{
    Survey survey;
    survey.entries = std::move(entries);
    for (std::size_t i = 0; i < survey.entries.size(); ++i) {
        const tagBASICITEMSTRUCT& e = survey.entries[i];
        if (e.type == clst::kType)
            survey.directories.push_back(i);
        else if (const auto entry = CompressedEntry(read, e))
            survey.compressed.push_back(*entry);
    }
    return survey;
}

Survey SurveyPackage(const PackFile& package)
{
    std::vector<tagBASICITEMSTRUCT> entries;
    tagINDEXSEARCHSTRUCT cursor;
    InitIndexSearch(cursor, 0, 0, 0, 0);
    tagBASICITEMSTRUCT e;
    while (package.FindNextEntry(cursor, e))
        entries.push_back(e);
    return SurveyEntries(std::move(entries), [&package](std::uint64_t offset, std::span<std::uint8_t> bytes) {
        return package.ReadFileInto(offset, bytes);
    });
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
        return ListsItems(survey.entries[d], recordSize);
    });
}

// The new directory's bytes, made from the CLST template and filled entry by entry.
std::vector<std::uint8_t> DirectoryBytes(const std::vector<ClstEntry>& entries);

// Whether the package's one directory already lists its compressed items as the rebuild would:
// a rebuild then changes nothing the user asked for, and is neither written nor told as done.
bool DirectoryListsThemAlready(const PackFile& package, const Survey& survey)
{
    if (survey.compressed.empty() || survey.directories.size() != 1)
        return false;
    const tagBASICITEMSTRUCT& directory = survey.entries[survey.directories.front()];
    if (directory.group != clst::kGroup || directory.instance != clst::kInstance || directory.instanceHigh != 0)
        return false;
    const std::vector<std::uint8_t> rebuilt = DirectoryBytes(survey.compressed);
    const StoredForm form = StoredFormOf(rebuilt, false);
    const std::vector<std::uint8_t>& stored = form.kind == StoredForm::Kind::Compressed ? form.block : rebuilt;
    const auto now = package.ReadFileBytes(directory.offset, directory.size);
    return !rebuilt.empty() && form.kind != StoredForm::Kind::CannotStore && now && *now == stored;
}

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
Ranges DirectoryRanges(std::uint64_t dataEnd, const Survey& survey)
{
    // The other items' bytes by start, each with the furthest end that it or one before it
    // reaches: a directory's bytes are used when an item that starts before their end reaches
    // past their start. Found by one search per directory, not by a pass over every item.
    std::vector<std::pair<std::uint64_t, std::uint64_t>> used;
    if (!survey.directories.empty())
        for (const tagBASICITEMSTRUCT& o : survey.entries)
            if (o.type != clst::kType && o.size != 0)
                used.emplace_back(o.offset, std::uint64_t{o.offset} + o.size);
    std::sort(used.begin(), used.end());
    std::vector<std::uint64_t> reach(used.size());
    std::uint64_t furthest = 0;
    for (std::size_t i = 0; i < used.size(); ++i)
        reach[i] = furthest = std::max(furthest, used[i].second);
    auto shared = [&](std::uint64_t start, std::uint64_t end) {
        const auto before = std::lower_bound(used.begin(), used.end(), end,
                                             [](const auto& range, std::uint64_t at) { return range.first < at; });
        return before != used.begin() && reach[static_cast<std::size_t>(before - used.begin()) - 1] > start;
    };

    Ranges cuts;
    for (const std::size_t d : survey.directories) {
        const tagBASICITEMSTRUCT& e = survey.entries[d];
        const std::uint64_t start = e.offset, end = start + e.size;
        if (e.size == 0 || start < dbpf::kHeaderSize || end > dataEnd)
            continue;
        if (!shared(start, end))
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

// Where offsets land once sorted, separate ranges are cut out of the data area; an offset
// inside a range lands where the range began.
class ShiftedOffsets {
public:
    explicit ShiftedOffsets(const Ranges& cuts) : m_cuts(cuts), m_removedBefore(cuts.size())
    {
        std::uint64_t removed = 0;
        for (std::size_t i = 0; i < cuts.size(); ++i) {
            m_removedBefore[i] = removed;
            removed += cuts[i].second - cuts[i].first;
        }
    }

    std::uint32_t Of(std::uint32_t offset) const
    {
        // The ranges that start before the offset: every one but the last lies wholly before it.
        const auto after = std::lower_bound(m_cuts.begin(), m_cuts.end(), std::uint64_t{offset},
                                            [](const auto& range, std::uint64_t at) { return range.first < at; });
        if (after == m_cuts.begin())
            return offset;
        const auto last = static_cast<std::size_t>(after - m_cuts.begin()) - 1;
        const auto& [start, end] = m_cuts[last];
        const std::uint64_t removed = m_removedBefore[last] + std::min<std::uint64_t>(offset, end) - start;
        return static_cast<std::uint32_t>(offset - removed);
    }

private:
    const Ranges& m_cuts;
    std::vector<std::uint64_t> m_removedBefore; // the length of the ranges before each
};

Survey SurveyComposed(const ComposedPackage& package)
{
    return SurveyEntries(package.Entries(), [&package](std::uint64_t offset, std::span<std::uint8_t> bytes) {
        return package.Read(offset, bytes);
    });
}

// Rebuilds the directory of a package about to be written: the old directories' bytes leave
// the data area, the new directory (when an item is compressed) follows it with its entry
// last in the index. Every other item keeps its bytes. False when nothing needed a change.
bool RebuildDirectory(ComposedPackage& package, const Survey& survey)
{
    if (!NeedsRebuild(survey, clst::RecordSize(package.SourceMinorVersion())))
        return false;
    std::vector<std::uint8_t> directory = DirectoryBytes(survey.compressed);
    if (!survey.compressed.empty() && directory.empty())
        return false;
    const std::uint64_t dataEnd = package.DataEnd();
    const Ranges cuts = DirectoryRanges(dataEnd, survey);
    Ranges kept;
    std::uint64_t at = dbpf::kHeaderSize;
    for (const auto& [start, end] : cuts) {
        if (start > at)
            kept.emplace_back(at, start);
        at = end;
    }
    if (dataEnd > at)
        kept.emplace_back(at, dataEnd);
    package.KeepOnly(kept);
    const auto directoryOffset = static_cast<std::uint32_t>(package.DataEnd());

    const ShiftedOffsets shifted(cuts);
    std::vector<tagBASICITEMSTRUCT> entries;
    entries.reserve(survey.entries.size() + 1);
    for (const tagBASICITEMSTRUCT& old : survey.entries) {
        if (old.type == clst::kType)
            continue;
        tagBASICITEMSTRUCT e = old;
        e.offset = shifted.Of(e.offset);
        entries.push_back(e);
    }
    // Stored as every item's bytes are: records that begin as a compressed block does would be
    // read back as other bytes.
    tagBASICITEMSTRUCT key{clst::kType, clst::kGroup, clst::kInstance, 0, directoryOffset, 0};
    StoredForm form = StoredFormOf(directory, false);
    if (form.kind == StoredForm::Kind::CannotStore) {
        PackException error;
        error.SetText(CannotStoreText(key, directory.size()) + " " + CUtil::LoadString(IDS_NOTHING_WRITTEN));
        throw error;
    }
    if (form.kind == StoredForm::Kind::Compressed)
        directory = std::move(form.block);
    key.size = static_cast<std::uint32_t>(directory.size());
    if (!directory.empty())
        entries.push_back(key);
    package.AddData(std::move(directory));
    package.Entries() = std::move(entries);
    return true;
}

// The package as it stands, to be written again.
ComposedPackage ComposeFromFile(const PackFile& package)
{
    package.RefuseUnlessRewritable();
    // The directory rebuilt is derived from what the survey reads of every entry.
    ComposedPackage composed(package.GetHeaderBuffer(), package.GetIndexMinorVersion(), {WholeBasis(package, true)});
    composed.AddData(package.GetFileHandle(), dbpf::kHeaderSize, package.GetDataAreaSize());
    composed.Entries() = SurveyPackage(package).entries;
    return composed;
}

// ---- keeping a CLST in step with an in-place rewrite ----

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

// What every directory says of one changed key once the rewrite is made, worked out once for
// the plan: bytes written compressed are named by what they are; bytes written back unchanged,
// and unchanged items of the same key, keep the record the directory had, whether or not
// their header is the one recognised here; otherwise the key's records go.
struct KeyDecision {
    EntryKey key;
    std::optional<ClstEntry> fresh;
    // The key's item written in place, not compressed: its old bytes are compared with the
    // new ones only when some directory names the key, and only once.
    const ItemEdit* replacedInPlace = nullptr;
    std::optional<bool> writtenBackUnchanged;
    // No edit writes the key, and an item of it is left alone.
    bool untouchedItem = false;
};

class ChangedKeys {
public:
    explicit ChangedKeys(const RewritePlan& plan) : m_plan(plan)
    {
        const auto& entries = plan.Entries();
        auto valid = [&entries](const ItemEdit& edit) { return edit.position / kEntry < entries.size(); };
        // The keys in the order the edits name them; the writer of a key is its last edit that
        // writes bytes.
        auto note = [this](const EntryKey& key) {
            if (std::get<0>(key) != clst::kType && m_decisionOf.emplace(key, m_decisions.size()).second)
                m_decisions.push_back(KeyDecision{key, std::nullopt, nullptr, std::nullopt, false});
        };
        std::map<EntryKey, const ItemEdit*> writers;
        for (const ItemEdit& edit : plan.Edits()) {
            if (edit.kind != ItemEdit::Kind::Append && valid(edit))
                note(KeyOf(entries[edit.position / kEntry]));
            if (edit.kind != ItemEdit::Kind::Remove && edit.entry.type != clst::kType)
                note(KeyOf(edit.entry));
            if (edit.kind != ItemEdit::Kind::Remove)
                writers[KeyOf(edit.entry)] = &edit;
        }
        for (KeyDecision& decision : m_decisions) {
            const auto writer = writers.find(decision.key);
            if (writer == writers.end())
                continue;
            const ItemEdit& edit = *writer->second;
            if (const auto unpacked = UnpackedSizeOfStored(edit.Bytes(), edit.Bytes().size()))
                decision.fresh = ClstEntry{std::get<0>(decision.key), std::get<1>(decision.key),
                                           std::get<2>(decision.key), std::get<3>(decision.key), *unpacked};
            else if (edit.kind == ItemEdit::Kind::Replace && valid(edit))
                decision.replacedInPlace = &edit;
        }
        for (std::size_t i = 0; i < entries.size(); ++i) {
            const auto found = m_decisionOf.find(KeyOf(entries[i]));
            if (found != m_decisionOf.end() && !writers.count(found->first) &&
                !plan.EditOf(static_cast<std::uint32_t>(i * kEntry)))
                m_decisions[found->second].untouchedItem = true;
        }
        for (std::size_t d = 0; d < m_decisions.size(); ++d)
            if (m_decisions[d].fresh)
                m_fresh.push_back(d);
        m_placedIn.assign(m_decisions.size(), 0);
    }

    // A directory's records once the decisions are made: each record keeps its place, a
    // changed key's record is replaced where it first stood or dropped, new records come last.
    std::vector<ClstEntry> Apply(const std::vector<ClstEntry>& records)
    {
        ++m_directory;
        std::vector<ClstEntry> result;
        result.reserve(records.size() + m_fresh.size());
        for (const ClstEntry& r : records) {
            const auto found = m_decisionOf.find(KeyOf(r));
            if (found == m_decisionOf.end()) {
                result.push_back(r);
                continue;
            }
            const std::size_t d = found->second;
            if (m_placedIn[d] == m_directory)
                continue;
            m_placedIn[d] = m_directory;
            if (m_decisions[d].fresh)
                result.push_back(*m_decisions[d].fresh);
            else if (KeepsRecord(m_decisions[d]))
                result.push_back(r);
        }
        for (const std::size_t d : m_fresh)
            if (m_placedIn[d] != m_directory)
                result.push_back(*m_decisions[d].fresh);
        return result;
    }

private:
    bool KeepsRecord(KeyDecision& decision) const
    {
        if (decision.untouchedItem)
            return true;
        if (!decision.replacedInPlace)
            return false;
        if (!decision.writtenBackUnchanged) {
            const ItemEdit& writer = *decision.replacedInPlace;
            const tagBASICITEMSTRUCT& old = m_plan.Entries()[writer.position / kEntry];
            const auto stored = m_plan.Package().ReadFileBytes(old.offset, old.size);
            decision.writtenBackUnchanged = KeyOf(old) == decision.key && stored &&
                                            std::equal(stored->begin(), stored->end(), writer.bytes.begin(),
                                                       writer.bytes.end());
        }
        return *decision.writtenBackUnchanged;
    }

    const RewritePlan& m_plan;
    std::vector<KeyDecision> m_decisions;
    std::map<EntryKey, std::size_t> m_decisionOf;
    std::vector<std::size_t> m_fresh; // the decisions with a record of bytes written compressed
    // Per decision, the last directory (counted from 1) whose records named its key.
    std::vector<std::size_t> m_placedIn;
    std::size_t m_directory = 0;
};

// 16-byte records as 20-byte ones (instance-high 0); bytes after the last whole record stay.
std::vector<std::uint8_t> WidenRecords(const std::vector<std::uint8_t>& bytes)
{
    std::vector<std::uint8_t> wide;
    std::size_t at = 0;
    for (; at + clst::kShortRecordSize <= bytes.size(); at += clst::kShortRecordSize) {
        wide.insert(wide.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at),
                    bytes.begin() + static_cast<std::ptrdiff_t>(at + 12));
        wide.insert(wide.end(), 4, 0);
        wide.insert(wide.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at + 12),
                    bytes.begin() + static_cast<std::ptrdiff_t>(at + 16));
    }
    wide.insert(wide.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at), bytes.end());
    return wide;
}

// Adds to an in-place writer's plan what each CLST directory of the package needs so as to
// name, after the rewrite, what it named before for the items left alone and the truth for
// the items written: a directory is rewritten in place, or removed when it would name
// nothing. A package that widens its index from 20-byte entries gets 20-byte records. A
// package without a directory gets none: the CLST rebuild is the tool that makes one. A
// directory the writer itself writes is the user's: only its records are widened.
// The record of an edit's bytes when they are stored compressed; none for a removal, a CLST
// and plain bytes.
std::optional<ClstEntry> CompressedRecordOf(const ItemEdit& edit)
{
    if (edit.kind == ItemEdit::Kind::Remove || edit.entry.type == clst::kType)
        return std::nullopt;
    const auto unpacked = UnpackedSizeOfStored(edit.Bytes(), edit.Bytes().size());
    if (!unpacked)
        return std::nullopt;
    const tagBASICITEMSTRUCT& e = edit.entry;
    return ClstEntry{e.type, e.group, e.instance, e.instanceHigh, *unpacked};
}

// The records of every item that will be stored compressed once the plan is written, in the
// new file's index order: the entries left in place (the written ones with their new bytes),
// then the appended ones. CLST items get none.
std::vector<ClstEntry> CompressedAfter(const RewritePlan& plan)
{
    const auto& entries = plan.Entries();
    const ByteReader read = [&plan](std::uint64_t offset, std::span<std::uint8_t> bytes) {
        return plan.Package().ReadFileInto(offset, bytes);
    };
    std::vector<ClstEntry> records;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (const ItemEdit* edit = plan.EditOf(static_cast<std::uint32_t>(i * kEntry))) {
            if (const auto record = CompressedRecordOf(*edit))
                records.push_back(*record);
        } else if (entries[i].type != clst::kType) {
            if (const auto record = CompressedEntry(read, entries[i]))
                records.push_back(*record);
        }
    }
    for (const ItemEdit& edit : plan.Edits())
        if (edit.kind == ItemEdit::Kind::Append)
            if (const auto record = CompressedRecordOf(edit))
                records.push_back(*record);
    return records;
}

// The new directory appended to the plan, as FixClst writes it.
void AppendDirectory(RewritePlan& plan, std::vector<std::uint8_t> directory)
{
    tagBASICITEMSTRUCT entry{};
    entry.type = clst::kType;
    entry.group = clst::kGroup;
    entry.instance = clst::kInstance;
    plan.Add({ItemEdit::Kind::Append, 0, entry, std::move(directory)});
}

// A package without a directory that gets compressed bytes from an in-place write gets one in
// the same write: it names every item that will be stored compressed, the written ones with
// their new bytes. Writes of plain bytes leave such a package as it is.
void AddDirectoryForCompressedWrites(RewritePlan& plan)
{
    if (std::none_of(plan.Edits().begin(), plan.Edits().end(),
                     [](const ItemEdit& edit) { return CompressedRecordOf(edit).has_value(); }))
        return;
    std::vector<std::uint8_t> directory = DirectoryBytes(CompressedAfter(plan));
    if (directory.empty())
        return;
    AppendDirectory(plan, std::move(directory));
}

void KeepClstInStep(RewritePlan& plan)
{
    const auto& entries = plan.Entries();
    const bool widening = plan.EntrySizeBefore() == dbpf::kShortEntrySize;
    const std::uint32_t oldRecordSize = widening ? clst::kShortRecordSize : clst::kRecordSize;
    bool userDirectory = false;
    for (ItemEdit& edit : plan.Edits()) {
        if (edit.kind != ItemEdit::Kind::Remove && edit.entry.type == clst::kType) {
            userDirectory = true;
            // The records the user wrote, widened; the plan compresses them again if it must.
            if (widening)
                edit.OwnBytes() = WidenRecords(edit.plain ? *std::exchange(edit.plain, std::nullopt) : edit.OwnBytes());
        }
    }
    std::vector<std::uint32_t> directories;
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (entries[i].type == clst::kType && !plan.EditOf(static_cast<std::uint32_t>(i * kEntry)))
            directories.push_back(static_cast<std::uint32_t>(i * kEntry));
    if (directories.empty() && !userDirectory) {
        AddDirectoryForCompressedWrites(plan);
        return;
    }
    // The keys the writer changes, decided once: the directories' own edits, added below,
    // change no key but the directories'.
    ChangedKeys changedKeys(plan);
    for (const std::uint32_t position : directories) {
        const tagBASICITEMSTRUCT& e = entries[position / kEntry];
        std::optional<std::vector<std::uint8_t>> bytes =
            e.size ? plan.Package().ReadFileBytes(e.offset, e.size) : std::vector<std::uint8_t>();
        if (!bytes)
            continue; // the rewrite itself will report the unreadable package
        if (userDirectory) {
            if (widening && !bytes->empty())
                plan.Add({ItemEdit::Kind::Replace, position, e, WidenRecords(*bytes)});
            continue;
        }
        const std::vector<ClstEntry> records = ReadDirectory(*bytes, oldRecordSize);
        const std::vector<ClstEntry> now = changedKeys.Apply(records);
        if (now == records && !widening)
            continue;
        if (now.empty()) {
            if (!records.empty())
                plan.Add({ItemEdit::Kind::Remove, position, {}, {}});
            continue;
        }
        std::vector<std::uint8_t> directory = DirectoryBytes(now);
        if (!directory.empty())
            plan.Add({ItemEdit::Kind::Replace, position, e, std::move(directory)});
    }
}

} // namespace

void PackFileHelper::RebuildClstOfPlan(RewritePlan& plan)
{
    const auto& entries = plan.Entries();
    const std::uint32_t recordSize = clst::RecordSize(plan.Package().GetIndexMinorVersion());
    std::vector<std::uint32_t> directories;
    bool listing = false;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const auto position = static_cast<std::uint32_t>(i * kEntry);
        if (entries[i].type != clst::kType || plan.EditOf(position))
            continue;
        directories.push_back(position);
        listing = listing || ListsItems(entries[i], recordSize);
    }
    const std::vector<ClstEntry> records = CompressedAfter(plan);
    // As FixClst: a package with nothing compressed and no directory that lists an item is
    // left as it is.
    if (records.empty() && !listing)
        return;
    std::vector<std::uint8_t> directory = DirectoryBytes(records);
    if (!records.empty() && directory.empty())
        return;
    for (const std::uint32_t position : directories)
        plan.Add({ItemEdit::Kind::Remove, position, {}, {}});
    if (!directory.empty())
        AppendDirectory(plan, std::move(directory));
}

std::uint32_t PackFileHelper::FixClst(const std::string& path, bool showMessage)
{
    if (!CUtil::FileExists(path)) {
        // A package moved or deleted before the fix is told, as one that goes while it runs; a
        // folder or another kind of file of that name is no package to fix.
        std::error_code error;
        if (!std::filesystem::exists(std::filesystem::symlink_status(path, error))) {
            platform::ShowMessageBox(CUtil::LoadFormat(IDS_CANNOT_WRITE_GONE, path), platform::MB_ICONERROR);
            CUtil::PostStatusText(CUtil::LoadString(IDS_NOTHING_WRITTEN));
        }
        return 0;
    }
    PackFile package;
    package.DisableProgress();
    if (!package.OpenPackage(path, false) || !package.IsPackageValid())
        return 0;
    Survey survey = SurveyPackage(package);
    if (survey.entries.empty() || !NeedsRebuild(survey, clst::RecordSize(package.GetIndexMinorVersion())))
        return 0;
    if (DirectoryListsThemAlready(package, survey)) {
        const std::string already =
            CUtil::FormatText("The CLST of %s already lists its %u packed items.", path,
                              static_cast<unsigned>(survey.compressed.size()));
        if (showMessage)
            platform::ShowMessageBox(already + " " + CUtil::LoadString(IDS_NOTHING_WRITTEN), platform::MB_OK);
        CUtil::PostStatusText(CUtil::LoadString(IDS_NOTHING_WRITTEN));
        return 0;
    }

    // From here the file needs the rebuild: every way out without it says so on the status
    // line, beside the box that told why (a declined write has none).
    auto notWritten = [] {
        CUtil::PostStatusText(CUtil::LoadString(IDS_NOTHING_WRITTEN));
        return 0u;
    };
    // A failed copy is reported and the rebuild goes on: the user may still want the fix.
    KeptBackup backup = BackUpBeforeWrite(path, PackageWriter::FixClst);
    const BackupOutcome kept = backup.Outcome();
    if (kept == BackupOutcome::Refused)
        return notWritten();
    if (kept == BackupOutcome::NotCopied)
        platform::ShowMessageBox(CUtil::LoadString(IDS_WARNING) + CUtil::LoadFormat(IDS_CANNOT_BACK_UP, path),
                                 platform::MB_OK);
    // The copy takes a while on a large package: one that another program changed meanwhile
    // is read again, so that the rewrite starts from what is really there; one it moved or
    // deleted meanwhile is not written back, and the user hears so.
    if (!package.ReopenIfFileChanged()) {
        if (!CUtil::FileExists(path))
            platform::ShowMessageBox(CUtil::LoadFormat(IDS_CANNOT_WRITE_GONE, path), platform::MB_ICONERROR);
        return notWritten();
    }
    std::uint32_t count = 0;
    const bool rebuilt = RunGuarded([&] {
        ComposedPackage composed = ComposeFromFile(package);
        survey = SurveyComposed(composed);
        if (!RebuildDirectory(composed, survey))
            return false;
        composed.Commit(path);
        count = static_cast<std::uint32_t>(survey.compressed.size());
        return true;
    });
    if (!rebuilt)
        return notWritten();
    backup.Keep();
    if (showMessage && count > 0)
        platform::ShowMessageBox(CUtil::FormatText("Found %u packed items and added them to CLST.", count),
                                 platform::MB_OK);
    return count;
}

void PackFileHelper::FixClstTool()
{
    std::string path;
    if (!CUtil::PromptFilePath(CUtil::LoadString(IDS_PACKAGE_EXTENSION), path, CUtil::LoadString(IDS_PACKAGE_FILE), true))
        return;
    const auto claim = FileWriteClaim::Claim(path);
    if (claim)
        FixClst(path, true);
}

void InstallClstRebuilder()
{
    PackFile::SetClstRebuilder([](ComposedPackage& package) { RebuildDirectory(package, SurveyComposed(package)); });
    PackFile::SetClstUpdater([](RewritePlan& plan) { KeepClstInStep(plan); });
}
