// The rewriting side of PackFile: the in-place writers (append, restore, delete, save in
// place), the merge, and the whole-package image. The in-place writers describe their change
// as a RewritePlan, to which the CLST updater adds what the directory needs, and the plan
// writes the new file in one replace; the merge and the image go to a PackageRewriter
// directly. Nothing of the package or its rows changes until the new file is in place; how
// the rows then follow the file is RowFollower's, and what the check before an item is
// written over another program's change compares is the write's basis (WriteBasis).
// Like the commands, the writers use the package as read through its public surface only.
#include "core/writing/PackFile.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "core/rewrite/ComposedPackage.h"
#include "core/files/OwnWrites.h"
#include "core/util/CUtilFile.h"
#include "core/util/CUtilFormat.h"
#include "core/util/CUtilPrompt.h"
#include "core/util/GuardedBlock.h"
#include "core/util/LittleEndian.h"
#include "core/util/PackException.h"
#include "core/writing/PackItemTemp.h"
#include "core/files/PackageRewriter.h"
#include "core/writing/PackageWriters.h"
#include "core/format/RangeClusters.h"
#include "core/format/RefPack.h"
#include "core/rewrite/RewritePlan.h"
#include "core/rewrite/RowFollower.h"
#include "core/writing/RowLayout.h"
#include "core/format/StoredBytes.h"
#include "platform/HeldBoxes.h"
#include "platform/MessageBox.h"
#include "platform/SharedValue.h"
#include "platform/UserInteraction.h"
#include "platform/WindowIds.h"
#include "platform/WindowMessages.h"
#include "platform/WindowRegistry.h"
#include "res/OwnStringIds.h"
#include "res/StringIds.h"

namespace {

// An item whose bytes were just written as stored, n of them: the item's plain size stays
// beside the stored one (its bytes held are plain, or a packed block of that plain size), and
// it is compressed when the file now stores it so.
void KeepSizesOfWritten(PackItem& item, std::span<const std::uint8_t> stored, const StoredDigest& digest)
{
    const auto n = static_cast<std::uint32_t>(stored.size());
    item.SetSizes(item.IsPacked() ? item.GetSize() : static_cast<std::uint32_t>(item.GetData().size()), n);
    item.SetCompressed(IsRefPackCompressed(stored));
    item.SetStoredDigest(digest);
    // What the file holds of it is this program's own now.
    item.SetChangedByOther(false);
}

// An item the rewrite just wrote stands for what the file now holds of it: its stored bytes,
// its place, its key and its file, with nothing left to write.
void StandForWritten(PackItem& item, const ItemEdit& edit, const PlacedEdit& placed, const std::string& path,
                     WrittenDigests& digests)
{
    KeepSizesOfWritten(item, edit.Bytes(), edit.DigestIn(digests));
    item.SetOffset(placed.offset);
    item.SetOffsetInIndex(placed.position);
    item.SetKeyInFile(item.GetRawEntry());
    item.SetFileName(path);
    item.SetDirty(false);
}


// The bytes of items that share held bytes (copies of rows naming one block, or ranges of one
// that overlap), copied once for the edits of one write: a copy of each run of them.
struct HeldCopies {
    explicit HeldCopies(std::span<const PackItem* const> items) : runs(items) {}
    SharedRuns runs;
    std::map<std::size_t, std::shared_ptr<const std::vector<std::uint8_t>>> copies; // by run
};

// The edit that writes the item's bytes; the plan stores plain bytes as the reader will give
// them back. An item that shares its bytes with others gives its edit the copy those others'
// edits hold, when held is given.
ItemEdit EditWriting(const PackFile& package, const PackItem& item, ItemEdit::Kind kind, std::uint32_t position,
                     HeldCopies* held = nullptr)
{
    const auto data = item.GetData();
    ItemEdit edit{kind, position, item.GetRawEntry(), {}};
    const auto place = held && item.SharesData() ? held->runs.Find(data) : std::nullopt;
    if (place) {
        auto& copy = held->copies[place->number];
        if (!copy)
            copy = std::make_shared<const std::vector<std::uint8_t>>(place->run.begin(), place->run.end());
        edit.shared = copy;
        edit.sharedBytes = std::span<const std::uint8_t>(*copy).subspan(place->within, data.size());
    } else {
        edit.bytes.assign(data.begin(), data.end());
    }
    edit.stored = HeldAsStored(package, item);
    if (kind == ItemEdit::Kind::Replace)
        edit.relied = ReliedOf(package, item);
    if (item.SharesData())
        edit.sharedHeldAt = data.data();
    return edit;
}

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


// The plan with what the CLST directory needs added (by the installed updater unless the
// writer brings its own), written in one replace. A package the plan would refuse is refused
// before the directory's upkeep reads anything of it.
std::vector<PlacedEdit> CommitWithClst(RewritePlan& plan, const PackFile::ClstUpdater& own = {})
{
    plan.Package().RefuseUnlessRewritable();
    if (const auto update = own ? own : Updater().Get())
        update(plan);
    return plan.Commit();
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


bool PackFile::IsStillThere()
{
    if (IsPackageValid())
        return true;
    // Closed, or never opened: there is no file to write to.
    if (GetPath().empty())
        return false;
    // A package moved or deleted since it opened cannot be written back; the user must hear
    // why nothing happened.
    if (!CUtil::FileExists(GetPath())) {
        platform::ShowMessageBox(CUtil::LoadFormat(IDS_CANNOT_WRITE_GONE, GetPath()), platform::MB_ICONERROR);
        return false;
    }
    // The file is there, but its last reading failed (another program cut it short, say): the
    // writer reads it again, and tells when it still cannot.
    return true;
}

bool PackFile::FollowOwnWrites()
{
    const auto read = StampAsRead();
    if (!read || !IsOpenAndRead())
        return false;
    const std::string path = GetPath();
    const auto now = StampOf(path);
    if (!now || *now == *read)
        return false;
    // The stamps find the chain of this process's writes; the file is their result only where
    // its bytes are what the last of them wrote. A change another program made in place since,
    // keeping the size and time, is theirs, and meets the write's check as theirs.
    const auto written = ownwrites::Explain(*read, *now);
    if (!written || ownwrites::DigestOfFile(path) != *written)
        return false;
    // What the write left is what the user has seen: the program's own write is no other
    // program's change, and a write after it appends beside what it wrote.
    OpenPackage(path, true);
    if (IsPackageValid())
        RowFollower(*this).FollowOwnWrite();
    return true;
}

bool PackFile::ReadFileNowOrRefuseWrite()
{
    // A command over many rows follows the file once, when it ends: its rows stay as it
    // planned them.
    if (!RowsFollowingHeld().held)
        FollowOwnWrites();
    const std::string path = GetPath();
    bool read = false;
    std::vector<platform::HeldBoxes::Box> boxes;
    std::vector<std::string> told;
    {
        // What the reading tells about the file is told once, with the refusal it causes.
        platform::HeldBoxes held;
        // A reading made to write: what the user saw stays what the write is checked against.
        const SeenKept kept(*this);
        read = IsOpenAndRead() ? ReopenIfFileChanged() : OpenPackage(path, true) && IsPackageValid();
        boxes = held.Boxes();
        told = held.DistinctTexts();
    }
    if (read) {
        // Read after all: what the reading told is shown as it was.
        for (const auto& box : boxes)
            platform::ShowMessageBox(box.text, box.type);
        return true;
    }
    // The package stays the one the user opened: a later write reads this file again, and
    // succeeds once the file is whole again.
    TakePathIfNone(path);
    if (told.empty())
        told.push_back(CUtil::LoadFormat(IDS_CANNOT_WRITE_UNREADABLE, path));
    told.push_back(CUtil::LoadString(IDS_NOTHING_WRITTEN));
    platform::ShowMessageBox(CUtil::JoinParagraphs(told), platform::MB_ICONERROR);
    return false;
}

bool PackFile::OpenForWriteOrRefuse(const std::string& path)
{
    TakePathIfNone(path);
    return !path.empty() && GetPath() == path && IsStillThere() && ReadFileNowOrRefuseWrite();
}

bool PackFile::AppendItem(PackItem& item, bool addRow)
{
    return AppendItems({&item}, addRow);
}

bool PackFile::AppendItems(const std::vector<PackItem*>& items, bool addRows)
{
    return RunGuarded([&] {
        const std::string path = GetPath();
        if (items.empty() || !IsStillThere() ||
            !std::ranges::all_of(items, [](const PackItem* item) { return item->HasData(); }) ||
            !ReadFileNowOrRefuseWrite())
            return false;
        RewritePlan plan(*this);
        HeldCopies held(std::vector<const PackItem*>(items.begin(), items.end()));
        for (const PackItem* item : items)
            plan.Add(EditWriting(*this, *item, ItemEdit::Kind::Append, 0, &held));
        const auto placed = CommitInPlace(plan, {}, {});

        // Only now that the file holds them do the items say so: a failed append leaves them
        // as they were, still to be written.
        RowFollower(*this).FollowRewrite(plan, placed, items.size());
        WrittenDigests digests;
        for (std::size_t i = 0; i < items.size(); ++i) {
            PackItem& item = *items[i];
            StandForWritten(item, plan.Edits()[i], placed[i], path, digests);
            if (addRows) {
                auto row = std::make_unique<PackItem>();
                row->CopyFrom(item);
                row->SetTrashed(false);
                row->SetDirty(false);
                AddItem(std::move(row));
            }
        }
        ReopenAfterOwnWrite(path, plan);
        RowFollower(*this).FollowFileWritten(placed);
        return true;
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

// The refusals that delete and save in place share: a valid package, an item with data, and
// the file as another program may have left it. Whether the item's own entry and bytes are
// still there is the commit's check (WriteBasis.h).
bool PackFile::CanRewriteItemInPlace(PackItem& item)
{
    return IsStillThere() && item.HasData() && ReadFileNowOrRefuseWrite();
}

void PackFile::ReopenAfterOwnWrite(const std::string& path, const RewritePlan& plan)
{
    // The file now holds what the user saw, changed by this write's own edits, and whatever
    // another program had changed beside them, which the rows show once they follow the file.
    const auto& entries = plan.Entries();
    for (const ItemEdit& edit : plan.Edits()) {
        const std::size_t i = edit.position / dbpf::kLongEntrySize;
        if (edit.kind != ItemEdit::Kind::Append && i < entries.size())
            SeeOwnWrite(entries[i], -1);
        if (edit.kind != ItemEdit::Kind::Remove)
            SeeOwnWrite(edit.entry, +1);
    }
    const SeenKept kept(*this);
    OpenPackage(path, true);
}

std::vector<PlacedEdit> PackFile::CommitInPlace(RewritePlan& plan, const ClstUpdater& clst, std::vector<PackItem*> follow)
{
    try {
        return CommitWithClst(plan, clst);
    } catch (...) {
        // Whatever refused the write (another program's change the check met, bytes another
        // entry names now, a full disk), the file may not be what the rows show: it is read
        // again whatever its stamp says (a rewrite within the clock's tick keeps it), and the
        // list shows what it holds; an edit keeps its bytes and follows its key, so that the
        // next save writes it where the file has it.
        const std::string path = GetPath();
        {
            // What the user saw stays so: the rows follow the file and say what they show.
            platform::HeldBoxes quiet;
            const SeenKept kept(*this);
            OpenPackage(path, true);
        }
        follow.push_back(CurrentItem());
        if (IsPackageValid())
            RowFollower(*this).FollowFile(follow);
        throw;
    }
}

bool PackFile::DeleteItemFromFile(const PackItem& item)
{
    // An item without bytes names nothing of the file to delete.
    return item.HasData() && RewriteItems({&item}, {});
}

bool PackFile::SaveItemInPlace(PackItem& item, bool updateRow)
{
    return RunGuarded([&] {
        const std::string path = GetPath();
        if (!CanRewriteItemInPlace(item))
            return false;
        RewritePlan plan(*this);
        plan.Add(EditWriting(*this, item, ItemEdit::Kind::Replace, Position24(GetEntrySize(), item.GetOffsetInIndex())));
        // The item keeps its old stored size until the file holds the new bytes: a failed
        // save must leave it verifiable against the file, so that it can be saved again.
        const auto placed = CommitInPlace(plan, {}, {&item});

        const int row = item.GetRow();
        const bool rowFollows = updateRow && row >= 0 && row < GetRowCount();
        if (rowFollows)
            RowFollower(*this).FollowRewrite(plan, placed, 1);
        KeepSizesOfWritten(item, plan.Edits()[0].Bytes(), StoredDigest::Of(plan.Edits()[0].Bytes()));
        item.SetOffset(placed[0].offset);
        item.SetOffsetInIndex(placed[0].position);
        item.SetKeyInFile(item.GetRawEntry());
        item.SetDirty(false);
        if (&item == CurrentItem())
            CurrentItem()->ForgetChangedInFile();
        // The item may be the row itself, which SetItemAt deletes: it is not used after that.
        if (rowFollows) {
            auto copy = std::make_unique<PackItem>();
            copy->CopyFrom(item);
            copy->SetTrashed(false);
            copy->SetDirty(false);
            SetItemAt(row, std::move(copy));
            RowFollower::RedrawRow(row);
        }
        ReopenAfterOwnWrite(path, plan);
        // A caller that keeps the rows itself has them left as they were.
        if (updateRow)
            RowFollower(*this).FollowFileWritten(placed);
        return true;
    });
}

bool PackFile::RewriteItems(const std::vector<const PackItem*>& removed,
                            const std::vector<PackItem*>& saved, const std::vector<PackItem*>& appended,
                            const ClstUpdater& clst)
{
    return RunGuarded([&] {
        const std::string path = GetPath();
        if (removed.empty() && saved.empty() && appended.empty())
            return false;
        if (!IsStillThere() || !ReadFileNowOrRefuseWrite())
            return false;
        for (const PackItem* item : saved)
            if (!item->HasData())
                return false;
        for (const PackItem* item : appended)
            if (!item->HasData())
                return false;
        // Saved first, then appended: placed[i] of the i-th written item.
        std::vector<PackItem*> written;
        RewritePlan plan(*this);
        for (PackItem* item : saved) {
            plan.Add(EditWriting(*this, *item, ItemEdit::Kind::Replace, Position24(GetEntrySize(), item->GetOffsetInIndex())));
            written.push_back(item);
        }
        HeldCopies held(std::vector<const PackItem*>(appended.begin(), appended.end()));
        for (PackItem* item : appended) {
            plan.Add(EditWriting(*this, *item, ItemEdit::Kind::Append, 0, &held));
            written.push_back(item);
        }
        // An item is removed only as it was read: bytes another program wrote under its entry
        // since, even to the same length, are theirs, and a delete would take them out of the
        // file while the trash can holds ours. The commit's check refuses it as a moved entry.
        for (const PackItem* item : removed) {
            ItemEdit edit{ItemEdit::Kind::Remove, Position24(GetEntrySize(), item->GetOffsetInIndex()), {}, {}};
            edit.relied = ReliedOf(*this, *item);
            plan.Add(std::move(edit));
        }
        const auto placed = CommitInPlace(plan, clst, std::vector<PackItem*>(saved.begin(), saved.end()));

        RowFollower(*this).FollowRewrite(plan, placed, written.size() + removed.size());
        WrittenDigests digests;
        for (std::size_t i = 0; i < written.size(); ++i) {
            PackItem& item = *written[i];
            StandForWritten(item, plan.Edits()[i], placed[i], path, digests);
        }
        ReopenAfterOwnWrite(path, plan);
        RowFollower(*this).FollowFileWritten(placed);
        return true;
    });
}

void PackFile::CommitWithRebuiltClst(ComposedPackage& package, const std::string& path)
{
    if (const auto rebuild = Rebuilder().Get())
        rebuild(package);
    package.Commit(path);
}

bool PackFile::MergePackages(PackFile& other)
{
    return RunGuarded([&] {
        // Both files are read as they are now: another program may have changed either.
        if (!IsStillThere() || !other.IsPackageValid() || !ReadFileNowOrRefuseWrite() || !other.ReadFileNowOrRefuseWrite())
            return false;
        RefuseUnlessRewritable();
        other.RefuseUnlessRewritable();
        const std::uint32_t thisData = GetDataAreaSize();
        const std::uint32_t otherData = other.GetDataAreaSize();
        std::string path;
        if (!CUtil::PromptFilePath(CUtil::LoadString(IDS_PACKAGE_EXTENSION), path, CUtil::LoadString(IDS_PACKAGE_FILE),
                                   false))
            return false;
        ComposedPackage merged(GetHeaderBuffer(), std::min(GetIndexMinorVersion(), other.GetIndexMinorVersion()),
                               {WholeBasis(*this), WholeBasis(other)});
        merged.AddData(GetFileHandle(), dbpf::kHeaderSize, thisData);
        merged.AddData(other.GetFileHandle(), dbpf::kHeaderSize, otherData);
        merged.Entries() = IndexEntries();
        for (tagBASICITEMSTRUCT e : other.IndexEntries()) {
            // An entry at offset 0 would not move; no entry lies in the header.
            if (e.offset > 0)
                e.offset += thisData;
            merged.Entries().push_back(e);
        }
        // Each package may have brought its own directory, or one of 16-byte records: the
        // merged file gets one, of what it really stores compressed.
        CommitWithRebuiltClst(merged, path);

        CUtil::PostMessageText(CUtil::GetWnd(platform::IDW_MAIN_FRAME), platform::UWM_OPEN_PACKAGE, 0, path);
        CUtil::PostStatusText(CUtil::LoadString(IDS_TASK_COMPLETED));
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
    std::uint32_t written = 0;
    // Bytes that rows share are written once, however many entries name them or bytes inside
    // them: a package is never multiplied by what its entries share.
    RowLayout layout(package);
    // Rows laid as one run of bytes are digested once.
    WrittenDigests digests;
    const RowLayout::Append append = [&data](std::span<const std::uint8_t> bytes) {
        data.insert(data.end(), bytes.begin(), bytes.end());
    };
    for (int row = 0; row < package.GetRowCount(); ++row) {
        PackItem& item = *package.GetItemAt(row);
        // A row in the trash can is no part of the package: its bytes left the file.
        if (item.IsTrashed())
            continue;
        ++written;
        // The bytes held are what is written, packed or not, and the entry says their length;
        // plain bytes that the reader would take for a compressed block are written compressed.
        const auto [offset, stored, run] = layout.Lay(item, dbpf::kHeaderSize + data.size(), append);
        item.SetOffset(static_cast<std::uint32_t>(offset));
        KeepSizesOfWritten(item, stored, run ? digests.Within(run->run, run->within, stored.size()) : digests.Of(stored));
        tagBASICITEMSTRUCT entry = item.GetRawEntry();
        entry.size = static_cast<std::uint32_t>(stored.size());
        dbpf::AppendEntry(index, entry);
    }
    package.SetHeaderIndexOffset(static_cast<std::uint32_t>(dbpf::kHeaderSize + data.size()));
    package.SetHeaderIndexSize(static_cast<std::uint32_t>(index.size()));
    package.SetHeaderItemCount(written);
    std::vector<std::uint8_t> image(package.GetHeaderBuffer().begin(), package.GetHeaderBuffer().end());
    dbpf::ClearHoleIndex(image.data());
    if (le::Load32(image.data() + dbpf::kOffIndexMinorVersion) < 2)
        le::Store32(image.data() + dbpf::kOffIndexMinorVersion, 2);
    image.insert(image.end(), data.begin(), data.end());
    image.insert(image.end(), index.begin(), index.end());
    return image;
}

std::string PackFile::WritePackage(std::uint32_t* outSize, PackFile& package, bool ask, const std::string& defaultPath)
{
    if (outSize)
        *outSize = 0;
    // What the rows were read from, before the image gives them their new places: a write onto
    // the package read relies on every entry of it.
    WriteBasis read = WholeBasis(package);
    // An item that cannot be written is told before the user is asked where to write.
    auto image = RunGuarded([&package] { return SerializePackage(package); });
    if (!image)
        return {};
    auto composed = ComposedPackage::FromImage(std::move(*image), {std::move(read)});
    if (!composed)
        return {};
    return WriteComposed(outSize, *composed, ask, defaultPath);
}

namespace {
std::uint64_t SizeWritten(const ComposedPackage& package)
{
    return package.DataEnd() + package.Entries().size() * kEntry;
}
} // namespace

std::optional<std::uint64_t> PackFile::WrittenPackageSize(PackFile& package)
{
    // Measured, never written: the rows and the header stay as the file holds them, so that a
    // write after the measure still knows what it read (the offsets, sizes and bytes the check
    // at its commit compares with the file).
    struct RowAsRead {
        std::uint32_t offset, size, storedSize;
        bool compressed, changedByOther, dirty;
        StoredDigest digest;
    };
    std::vector<RowAsRead> rows;
    for (int row = 0; row < package.GetRowCount(); ++row) {
        const PackItem& item = *package.GetItemAt(row);
        rows.push_back({item.GetOffset(), item.GetSize(), item.GetStoredSize(), item.IsCompressed(),
                        item.IsChangedByOther(), item.IsDirty(), item.GetStoredDigest()});
    }
    const std::uint32_t indexOffset = package.GetIndexOffset(), indexSize = package.GetIndexSize(),
                        count = package.GetItemCount();
    struct PutBack {
        PackFile& package;
        const std::vector<RowAsRead>& rows;
        std::uint32_t indexOffset, indexSize, count;
        ~PutBack()
        {
            for (std::size_t row = 0; row < rows.size(); ++row) {
                PackItem& item = *package.GetItemAt(static_cast<int>(row));
                const RowAsRead& was = rows[row];
                item.SetOffset(was.offset);
                item.SetSizes(was.size, was.storedSize);
                item.SetCompressed(was.compressed);
                item.SetChangedByOther(was.changedByOther);
                item.SetStoredDigest(was.digest);
                item.SetDirty(was.dirty);
            }
            package.SetHeaderIndexOffset(indexOffset);
            package.SetHeaderIndexSize(indexSize);
            package.SetHeaderItemCount(count);
        }
    } putBack{package, rows, indexOffset, indexSize, count};
    auto image = RunGuarded([&package] { return SerializePackage(package); });
    if (!image)
        return std::nullopt;
    // Measured, never written.
    auto composed = ComposedPackage::FromImage(std::move(*image), {});
    if (!composed)
        return std::nullopt;
    // The directory that the write rebuilds is part of what it writes.
    if (!RunGuarded([&composed] {
            if (const auto rebuild = Rebuilder().Get())
                rebuild(*composed);
        }))
        return std::nullopt;
    return SizeWritten(*composed);
}

std::string PackFile::WriteComposed(std::uint32_t* outSize, ComposedPackage& package, bool ask,
                                    const std::string& defaultPath)
{
    auto sizeOf = [&package] { return static_cast<std::uint32_t>(SizeWritten(package)); };
    if (outSize)
        *outSize = sizeOf();
    std::string path = defaultPath;
    if (ask && !CUtil::PromptFilePath(CUtil::LoadString(IDS_PACKAGE_EXTENSION), path,
                                      CUtil::LoadString(IDS_PACKAGE_FILE), false))
        return {};
    if (path.empty())
        return {};
    const bool written = RunGuarded([&] {
        // The CLST is rebuilt before the write, so that the file is written once, directory and all.
        if (const auto rebuild = Rebuilder().Get())
            rebuild(package);
        if (outSize)
            *outSize = sizeOf();
        package.Commit(path);
        return true;
    });
    return written ? path : std::string();
}

std::optional<ComposedPackage> PackFile::ComposeStoredItems(std::uint32_t type, std::uint32_t group,
                                                            std::uint32_t instance,
                                                            std::optional<tagBASICITEMSTRUCT>* unreadable) const
{
    tagINDEXSEARCHSTRUCT cursor;
    InitIndexSearch(cursor, 0, type, group, instance);
    tagBASICITEMSTRUCT e;
    std::vector<tagBASICITEMSTRUCT> entries;
    std::vector<RangeClusters::Range> ranges;
    while (FindNextEntry(cursor, e)) {
        if (std::uint64_t{e.offset} + e.size > GetFileSize()) {
            if (unreadable)
                *unreadable = e;
            return std::nullopt;
        }
        entries.push_back(e);
        ranges.push_back({e.offset, e.size});
    }
    if (entries.empty())
        return std::nullopt;
    // The layout a whole write gives the index: 24-byte entries, minor version 2 at least.
    const std::uint32_t minor =
        std::max<std::uint32_t>(le::Load32(GetHeaderBuffer().data() + dbpf::kOffIndexMinorVersion), 2);
    ComposedPackage composed(GetHeaderBuffer(), minor, {WholeBasis(*this)});
    const RangeClusters clusters(std::move(ranges));
    std::vector<std::optional<std::uint64_t>> placed(clusters.Count());
    for (tagBASICITEMSTRUCT entry : entries) {
        const std::uint64_t at = composed.DataEnd();
        const std::uint32_t from = entry.offset;
        if (const auto number = clusters.Find(from, entry.size)) {
            const RangeClusters::Cluster& run = clusters.At(*number);
            std::optional<std::uint64_t>& runAt = placed[*number];
            if (!runAt) {
                runAt = at;
                composed.AddData(GetFileHandle(), run.start, run.end - run.start);
            }
            entry.offset = static_cast<std::uint32_t>(*runAt + (from - run.start));
        } else {
            entry.offset = static_cast<std::uint32_t>(at);
            composed.AddData(GetFileHandle(), from, entry.size);
        }
        composed.Entries().push_back(entry);
    }
    return composed;
}
