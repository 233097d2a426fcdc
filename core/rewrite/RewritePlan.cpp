#include "core/rewrite/RewritePlan.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <map>
#include <tuple>
#include <utility>

#include "core/util/CUtilFormat.h"
#include "core/util/PackException.h"
#include "core/package/PackageReading.h"
#include "core/format/RefPack.h"
#include "core/rewrite/ComposedPackage.h"
#include "core/format/StoredBytes.h"
#include "res/OwnStringIds.h"

namespace {

constexpr std::uint32_t kEntry = dbpf::kLongEntrySize;

[[noreturn]] void Refuse(const std::string& text)
{
    PackException error;
    error.SetText(text);
    throw error;
}

// An edited range of the old data area: the L bytes at P give way to the edit's bytes.
struct Cut {
    std::uint32_t offset, length;
    const ItemEdit* edit;
    std::int64_t delta() const { return static_cast<std::int64_t>(edit->bytes.size()) - length; }
};

std::string KeyText(const tagBASICITEMSTRUCT& e)
{
    return CUtil::FormatText("0x%08X-0x%08X-0x%08X", e.type, e.group, e.instance);
}

void RefuseSharedBytes(const std::vector<tagBASICITEMSTRUCT>& entries, const std::vector<Cut>& cuts,
                       const std::string& path)
{
    // An edit gives its item's bytes new content or takes them out; another entry naming any
    // of those bytes would be left naming something else, with nothing to tell. The user is
    // told instead, and nothing is written.
    std::vector<bool> edited(entries.size(), false);
    for (const Cut& cut : cuts)
        edited[cut.edit->position / kEntry] = true;
    struct Range {
        std::uint64_t offset, end;
        std::size_t entry;
    };
    std::vector<Range> untouched;
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (!edited[i] && entries[i].size > 0)
            untouched.push_back({entries[i].offset, std::uint64_t{entries[i].offset} + entries[i].size, i});
    std::sort(untouched.begin(), untouched.end(), [](const Range& a, const Range& b) { return a.offset < b.offset; });
    // Of the ranges that start before a point, the one that reaches furthest.
    for (std::size_t r = 1; r < untouched.size(); ++r)
        if (untouched[r - 1].end > untouched[r].end) {
            untouched[r].end = untouched[r - 1].end;
            untouched[r].entry = untouched[r - 1].entry;
        }
    for (const Cut& cut : cuts) {
        const std::uint64_t cutEnd = std::uint64_t{cut.offset} + cut.length;
        const auto after = std::partition_point(untouched.begin(), untouched.end(),
                                                [cutEnd](const Range& r) { return r.offset < cutEnd; });
        if (after == untouched.begin() || std::prev(after)->end <= cut.offset)
            continue;
        Refuse(CUtil::LoadFormat(IDS_SHARED_WITH_UNCHANGED, KeyText(entries[cut.edit->position / kEntry]), path,
                                 KeyText(entries[std::prev(after)->entry])));
    }
}

} // namespace

RewritePlan::RewritePlan(const PackageReading& package)
    : m_package(package), m_entrySizeBefore(package.GetEntrySize())
{
    tagINDEXSEARCHSTRUCT cursor;
    InitIndexSearch(cursor, 0, 0, 0, 0);
    tagBASICITEMSTRUCT entry;
    m_entries.reserve(package.GetIndexBuffer().size() / m_entrySizeBefore);
    while (package.FindNextEntry(cursor, entry))
        m_entries.push_back(entry);
    m_editOf.assign(m_entries.size(), kNoEdit);
}

void RewritePlan::StorePlainBytesSafely(ItemEdit& edit)
{
    if (edit.plain || edit.kind == ItemEdit::Kind::Remove)
        return;
    StoredForm form = StoredFormOf(edit.Bytes(), edit.stored);
    if (form.kind == StoredForm::Kind::CannotStore) {
        if (m_refusal.empty())
            m_refusal = CannotStoreText(edit.entry, edit.Bytes().size()) + " " +
                        CUtil::LoadFormat(IDS_PACKAGE_NOT_CHANGED, m_package.GetPath());
        return;
    }
    if (form.kind == StoredForm::Kind::Compressed)
        edit.plain = std::exchange(edit.OwnBytes(), std::move(form.block));
}

void RewritePlan::Add(ItemEdit edit)
{
    StorePlainBytesSafely(edit);
    // An edit of a position outside the index is refused when the plan is committed.
    const std::size_t i = edit.position / kEntry;
    if (edit.kind != ItemEdit::Kind::Append && edit.position % kEntry == 0 && i < m_editOf.size() &&
        m_editOf[i] == kNoEdit)
        m_editOf[i] = m_edits.size();
    m_edits.push_back(std::move(edit));
}

const ItemEdit* RewritePlan::EditOf(std::uint32_t position) const
{
    const std::size_t i = position / kEntry;
    if (position % kEntry != 0 || i >= m_editOf.size() || m_editOf[i] == kNoEdit)
        return nullptr;
    return &m_edits[m_editOf[i]];
}

WriteBasis RewritePlan::Basis() const
{
    WriteBasis basis;
    basis.path = m_package.GetPath();
    basis.sourceFd = m_package.GetFileHandle();
    const auto header = m_package.GetHeaderAsRead();
    basis.header.assign(header.begin(), header.end());
    // The plan keeps every other entry as it reads them, and copies their bytes from the file.
    basis.wholeIndex = m_entries;
    basis.copiesFromSource = true;
    FileRangeDigests read = m_package.DigestsNow();
    for (const ItemEdit& edit : m_edits) {
        if (edit.kind == ItemEdit::Kind::Append) {
            // The file may hold the key as often as the program saw it there; the plan's own
            // appends come on top of that.
            const tagBASICITEMSTRUCT& e = edit.entry;
            basis.appended.push_back({e.type, e.group, e.instance, e.instanceHigh, m_package.TimesSeen(e)});
            continue;
        }
        // An edit of a position outside the index is refused when composed.
        const std::size_t i = edit.position / kEntry;
        ReliedEntry relied;
        if (edit.relied) {
            relied = *edit.relied;
        } else if (edit.position % kEntry == 0 && i < m_entries.size()) {
            // An edit the plan's upkeep made (the CLST directory) from the bytes as now read.
            relied.ordinal = static_cast<std::uint32_t>(i);
            relied.entry = m_entries[i];
            relied.digest = m_package.DigestNow(m_entries[i], read);
        } else {
            continue;
        }
        relied.use = edit.kind == ItemEdit::Kind::Remove ? ReliedEntry::Use::Removed : ReliedEntry::Use::Replaced;
        basis.relied.push_back(relied);
    }
    return basis;
}

std::vector<PlacedEdit> RewritePlan::Commit()
{
    const std::string path = m_package.GetPath();
    // Before anything else: a plan made over entries another program changed since would be
    // refused below for reasons that are not the real one, or composed over their bytes. This
    // is the check before writing; the composed package meets the basis again at the replace.
    std::vector<WriteBasis> readFrom{Basis()};
    CheckBeforeWriting(readFrom, path);
    for (ItemEdit& edit : m_edits)
        StorePlainBytesSafely(edit);
    if (!m_refusal.empty())
        Refuse(m_refusal);
    const std::uint32_t dataEnd = m_package.GetIndexOffset();
    // Every item's bytes lie in the data area from here on.
    m_package.RefuseUnlessRewritable();

    std::vector<Cut> cuts;
    for (const ItemEdit& edit : m_edits) {
        if (edit.kind == ItemEdit::Kind::Append)
            continue;
        const std::size_t i = edit.position / kEntry;
        if (edit.position % kEntry != 0 || i >= m_entries.size())
            Refuse(CUtil::LoadFormat(IDS_ENTRY_NOT_IN_INDEX, path));
        // One entry changed twice in one write: which change would it keep?
        if (EditOf(edit.position) != &edit)
            Refuse(CUtil::LoadFormat(IDS_CHANGES_SHARE_BYTES, path));
        const tagBASICITEMSTRUCT& old = m_entries[i];
        // An empty entry has no bytes to give way: its new bytes go after the data area,
        // where no other item's place is in question.
        if (old.size > 0)
            cuts.push_back({old.offset, old.size, &edit});
    }
    std::sort(cuts.begin(), cuts.end(), [](const Cut& a, const Cut& b) {
        return a.offset != b.offset ? a.offset < b.offset : a.length < b.length;
    });
    for (std::size_t c = 1; c < cuts.size(); ++c)
        if (std::uint64_t{cuts[c - 1].offset} + cuts[c - 1].length > cuts[c].offset ||
            cuts[c - 1].edit->position == cuts[c].edit->position)
            Refuse(CUtil::LoadFormat(IDS_CHANGES_SHARE_BYTES, path));
    RefuseSharedBytes(m_entries, cuts, path);

    // Bytes after an edited range move by what the edits before them added or removed: the
    // sum of the deltas of the cuts before each cut, and a search among the cuts, which do
    // not overlap and so start in order.
    std::vector<std::int64_t> shiftBefore(cuts.size() + 1, 0);
    for (std::size_t c = 0; c < cuts.size(); ++c)
        shiftBefore[c + 1] = shiftBefore[c] + cuts[c].delta();
    auto moved = [&cuts, &shiftBefore](std::uint32_t offset) {
        const auto after =
            std::partition_point(cuts.begin(), cuts.end(), [offset](const Cut& cut) { return cut.offset < offset; });
        return static_cast<std::uint32_t>(offset + shiftBefore[static_cast<std::size_t>(after - cuts.begin())]);
    };
    std::uint64_t appendAt = std::uint64_t{dataEnd} + shiftBefore.back();

    std::vector<PlacedEdit> placed(m_edits.size());
    auto placeOf = [this, &placed](const ItemEdit* edit) -> PlacedEdit& {
        return placed[static_cast<std::size_t>(edit - m_edits.data())];
    };
    // What goes after the data area, in the order of the edits: appended items, and the new
    // bytes of entries that had none.
    auto atTheEnd = [this](const ItemEdit& edit) {
        return edit.kind == ItemEdit::Kind::Append ||
               (edit.kind == ItemEdit::Kind::Replace && m_entries[edit.position / kEntry].size == 0);
    };
    // Appended copies of bytes held once (several rows that named one block, or ranges of one
    // that overlap, copied in one action) are written once, as the run of bytes their
    // edits share, and each new entry names its place there: twenty copies of a shared block
    // add one block, not twenty, and copies of a block's tails add the block once.
    // An edit still sharing its run writes its bytes as they are held: plain bytes the plan
    // stores compressed became the edit's own.
    auto sharesRun = [](const ItemEdit& edit) { return edit.kind == ItemEdit::Kind::Append && edit.shared; };
    // Copies of one block as the file stored it, each holding its own copy of the block.
    auto sharesBlock = [](const ItemEdit& edit) {
        return edit.kind == ItemEdit::Kind::Append && edit.stored && !edit.shared && edit.sharedHeldAt &&
               IsRefPackCompressed(edit.Bytes());
    };
    std::map<const std::vector<std::uint8_t>*, std::uint64_t> runAt;
    auto byHeldBlock = [this](std::size_t a, std::size_t b) {
        const auto key = [](const ItemEdit& edit) {
            return std::pair(reinterpret_cast<std::uintptr_t>(edit.sharedHeldAt), edit.Bytes().size());
        };
        return key(m_edits[a]) < key(m_edits[b]);
    };
    std::map<std::size_t, std::size_t, decltype(byHeldBlock)> firstOfBlock(byHeldBlock);
    std::vector<bool> writtenAtTheEnd(m_edits.size(), false);
    std::vector<std::uint32_t> endOffsets(m_edits.size(), 0);
    for (std::size_t e = 0; e < m_edits.size(); ++e) {
        if (!atTheEnd(m_edits[e]))
            continue;
        if (sharesRun(m_edits[e])) {
            const auto [run, added] = runAt.try_emplace(m_edits[e].shared.get(), appendAt);
            if (added) {
                writtenAtTheEnd[e] = true;
                appendAt += m_edits[e].shared->size();
            }
            endOffsets[e] = static_cast<std::uint32_t>(run->second + m_edits[e].SharedAt());
            continue;
        }
        if (sharesBlock(m_edits[e])) {
            const auto [first, added] = firstOfBlock.try_emplace(e, e);
            if (!added) {
                endOffsets[e] = endOffsets[first->second];
                continue;
            }
        }
        writtenAtTheEnd[e] = true;
        endOffsets[e] = static_cast<std::uint32_t>(appendAt);
        appendAt += m_edits[e].Bytes().size();
    }
    // A package past 4 GB is refused when composed: these offsets are never written then.
    ComposedPackage composed(m_package.GetHeaderBuffer(), m_package.GetIndexMinorVersion(), std::move(readFrom));
    auto& written = composed.Entries();
    written.reserve(m_entries.size() + m_edits.size());
    for (std::size_t i = 0; i < m_entries.size(); ++i) {
        const auto position = static_cast<std::uint32_t>(i * kEntry);
        const ItemEdit* edit = EditOf(position);
        tagBASICITEMSTRUCT entry = m_entries[i];
        if (edit && edit->kind == ItemEdit::Kind::Remove) {
            placeOf(edit) = {position, entry.offset, 0};
            continue;
        }
        if (edit) {
            entry = edit->entry;
            entry.size = static_cast<std::uint32_t>(edit->Bytes().size());
        }
        entry.offset = edit && atTheEnd(*edit) ? endOffsets[static_cast<std::size_t>(edit - m_edits.data())]
                                               : moved(m_entries[i].offset);
        if (edit)
            placeOf(edit) = {static_cast<std::uint32_t>(written.size() * kEntry), entry.offset, entry.size};
        written.push_back(entry);
    }
    for (std::size_t e = 0; e < m_edits.size(); ++e) {
        const ItemEdit& edit = m_edits[e];
        if (edit.kind != ItemEdit::Kind::Append)
            continue;
        tagBASICITEMSTRUCT entry = edit.entry;
        entry.offset = endOffsets[e];
        entry.size = static_cast<std::uint32_t>(edit.Bytes().size());
        placeOf(&edit) = {static_cast<std::uint32_t>(written.size() * kEntry), entry.offset, entry.size};
        written.push_back(entry);
    }

    const int fd = m_package.GetFileHandle();
    std::uint64_t at = dbpf::kHeaderSize;
    for (const Cut& cut : cuts) {
        composed.AddData(fd, at, cut.offset - at);
        composed.AddData(std::vector<std::uint8_t>(cut.edit->Bytes().begin(), cut.edit->Bytes().end()));
        at = std::uint64_t{cut.offset} + cut.length;
    }
    composed.AddData(fd, at, dataEnd - at);
    for (std::size_t e = 0; e < m_edits.size(); ++e) {
        if (!writtenAtTheEnd[e])
            continue;
        const auto bytes = sharesRun(m_edits[e]) ? std::span<const std::uint8_t>(*m_edits[e].shared) : m_edits[e].Bytes();
        composed.AddData(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
    }
    composed.Commit(path);
    return placed;
}
