#pragma once
// The package the window and the tools hold: the package as read (PackageReading: its header,
// index and rows, the walks and loads) with the writers and the File and Item menu commands
// over it. They stand above the reading and use its public surface only: every write goes
// through the rewrite plan and its check at the commit, and the rows follow the file after it
// through the row follower. The members live in PackFileWriters.cpp (the rewrites) and
// PackFileCommands.cpp (the commands); the exchange files' commands are the exchange room's
// (PackExchange.h).

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/package/PackageReading.h"

class ItemListView;
class PackItemTemp;
class RewritePlan;
class StoredCopies;
class ComposedPackage;
struct PlacedEdit;

class PackFile : public PackageReading {
public:
    // The reading a writer makes before it writes, for a writer outside this class that reads
    // the index first: the file at path (a package that has read no file yet takes it) read
    // again when it changed or its last reading failed. False, with one box saying why and
    // that nothing was written, when the file is gone or does not read as a package.
    bool OpenForWriteOrRefuse(const std::string& path);
    // When the file changed since it was read by writes of this process alone (a tool's, made
    // through a reading of its own), the package reads it again as the user's own reading and
    // the rows and the shown item follow it (RowFollower::FollowOwnWrite). True when it did.
    // Called by the window when a write was made, and before every write of this package.
    bool FollowOwnWrites();
    // ---- Rewriting. ----
    // Every rewrite writes a new file beside the package and then puts it in the package's
    // place, so a failure part-way leaves the package as it was (and the user is told why).
    // A package whose index has 20-byte entries is written with 24-byte entries and index
    // minor version 2. Each writer returns whether the package was really written.

    // The CLST rebuild made in every package WritePackage and MergePackages write, before it
    // is written: its directory then names exactly the items stored compressed, and goes in
    // the same replace. It is installed by the batch tools' code; without it no CLST is rebuilt.
    using ClstRebuilder = std::function<void(ComposedPackage& package)>;
    static void SetClstRebuilder(ClstRebuilder rebuilder);
    // Run by AppendItem, RestoreItem, DeleteItemFromFile and SaveItemInPlace on the plan of
    // their rewrite before it is written: it adds the edits that keep the package's CLST in
    // step with the item changed, so that both land in the same replace of the file. It is
    // installed with the rebuilder; without it the CLST is left as it was.
    using ClstUpdater = std::function<void(RewritePlan& plan)>;
    static void SetClstUpdater(ClstUpdater updater);

    bool AppendItem(PackItem& item, bool addRow);
    bool AppendItemAndRow(PackItem& item) { return AppendItem(item, true); }
    // Appends the items in one rewrite of the file (one action, one replace): every item lands
    // or none does. Copies of one stored block are written once, each entry naming it.
    bool AppendItems(const std::vector<PackItem*>& items, bool addRows);
    bool RestoreItem(PackItem& item);
    bool DeleteItemFromFile(const PackItem& item);
    bool SaveItemInPlace(PackItem& item, bool updateRow);
    // Removes the items named by removed (each an item of this package, checked against its
    // entry; its bytes are not needed), writes the changed bytes of saved in place and appends
    // appended (its bytes and entry as they are), all in one rewrite of the file: a batch that
    // changes many items of a package writes it once, and either every change lands or none.
    // The saved and appended items follow as SaveItemInPlace and AppendItem leave them; no
    // row is updated or added. clst: what the rewrite does to the CLST directory, in the same
    // replace; none keeps it in step as the installed updater does. Like every write, it is
    // checked at its commit against the file (WriteBasis.h).
    bool RewriteItems(const std::vector<const PackItem*>& removed,
                      const std::vector<PackItem*>& saved, const std::vector<PackItem*>& appended = {},
                      const ClstUpdater& clst = {});
    // Writes this package and the other into a new file the user names, and asks the main
    // frame to open it.
    bool MergePackages(PackFile& other);
    // The whole package as one image: header, every row's bytes, 24-byte entries. None for a
    // package that is not valid or whose rows were not all loaded. Rows that share one copy
    // of their bytes (entries that named the same bytes) have it written once, and their
    // entries name it there. A row's plain bytes that a reader would take for a compressed
    // block are written compressed; a row whose bytes can be neither (past what a compressed
    // block can state) throws PackException.
    static std::optional<std::vector<std::uint8_t>> SerializePackage(PackFile& package);
    // The size of the file WritePackage would write of the package, its CLST rebuilt; none
    // (and the reason shown) when it would write none.
    static std::optional<std::uint64_t> WrittenPackageSize(PackFile& package);
    // Writes the image where the user says (ask) or at defaultPath, then rebuilds its CLST.
    // The path written, or empty when nothing was written.
    static std::string WritePackage(std::uint32_t* outSize, PackFile& package, bool ask,
                                    const std::string& defaultPath);
    // The same for a package already composed: outSize becomes its size as written.
    static std::string WriteComposed(std::uint32_t* outSize, ComposedPackage& package, bool ask,
                                     const std::string& defaultPath);
    // The items that pass the filter (0 matches any) composed for a whole write from their
    // bytes as the file stores them, without loading a row: the header as held, the entries
    // in index order, the bytes in the order of their first entry. Bytes that several of the
    // entries name, or that their ranges overlap in, are written once, the whole run of them
    // where its first entry comes, and each entry names its own bytes inside that run: a
    // package is never multiplied by what its entries share. None when no entry passes or
    // an entry's bytes are not all in the file (that entry is then put in unreadable, if given).
    std::optional<ComposedPackage> ComposeStoredItems(std::uint32_t type, std::uint32_t group, std::uint32_t instance,
                                                      std::optional<tagBASICITEMSTRUCT>* unreadable = nullptr) const;

    // ---- The package commands of the File and Item menus. ----
    // Each does nothing for a package that is not valid or when the user cancels a dialog.
    // Every file they write is written whole into a temporary file that replaces the target
    // only once it is complete, so a failed write leaves any file that was there as it was.

    // Writes the one-tree template package where the user says and asks the main frame to
    // open it. True when it was written.
    bool NewPackage();
    // Copies the package file (as it is on disk) where the user says; Save As (not copy
    // only) then asks the main frame to open the copy. The chosen path, empty after Cancel.
    // beforeCopy, once the new path is chosen and before anything is copied: false stops the
    // command (the window asks there about the shown item's change, so that Yes writes it into
    // the file the copy is made of).
    std::string SaveAs(bool copyOnly, const std::function<bool()>& beforeCopy = {});
    // Copies the package file to a dated backup beside it and says so on the status bar.
    void BackupFile();
    // Offers the header, the data area and the index to be saved each as a file; the three
    // files joined in this order are the package file. A file that no longer holds the header
    // and index as read is not split, and the user is told.
    void SplitPackage();
    // Merges a package the user picks with this one into a new file (MergePackages). Always
    // an empty text: the merged package is opened through the main frame.
    std::string AppendPackage();
    // Writes the selected rows as a new package where the user says; the open package is not
    // changed. Nothing is asked or written without a selected row. True when written.
    bool DumpSelected(const ItemListView& list);
    // The trash can (PackageReading::EmptyTrashcan): a deleted row keeps its item and bytes in
    // memory while they leave the file, and stays in the package's trash can while other rows
    // are shown; a restored one is appended to the file again.
    void DeleteSelected(ItemListView& list);
    void RestoreSelected(ItemListView& list);
    // Appends a copy of each selected row under a new instance of its type and group: the one
    // after the highest in use, or, past 0xFFFFFFFF, the lowest free one.
    void InsertCopies(ItemListView& list);
    // Copies of rows to be written again, sharing the blocks the file stores (StoredCopies.h).
    using StoredCopies = ::StoredCopies;
    // Writes a changed current item in place and redraws the first selected row; true when
    // it was written.
    bool SaveCurrentItem(ItemListView& list, PackItemTemp& current);

private:
    bool CanRewriteItemInPlace(PackItem& item);
    // Tells that count restored or copied rows hold what another program wrote, not what the
    // user was shown (text: the string of the command's words).
    void TellRestoredOrCopiedAsTheFileHeld(int text, int count) const;
    // Writes a composed package with its CLST rebuilt for what it stores, in one replace.
    static void CommitWithRebuiltClst(ComposedPackage& package, const std::string& path);
    // Whether a write may go on to read the file again: a valid package, or one whose last
    // reading failed. When the file is gone since it was opened, the user is told.
    bool IsStillThere();
    // A valid package, or one whose file is gone or no longer reads: a command that writes
    // goes on, and its writer tells the user why nothing was written.
    bool NamesAFile() const { return IsPackageValid() || !GetPath().empty(); }
    // ReopenIfFileChanged before a write, and the file read again when its last reading
    // failed; when it cannot be read, one box says why and that nothing was written.
    bool ReadFileNowOrRefuseWrite();
    // The file is read again after this program's own rewrite from the plan: what the user saw
    // changes by the plan's own edits only.
    void ReopenAfterOwnWrite(const std::string& path, const RewritePlan& plan);
    // The in-place commit: the plan with the CLST's upkeep, written in one replace. When it is
    // refused (the check at the commit, or anything else), the file is read again and the rows
    // and the items given follow it, so that the list shows what the file holds; the refusal
    // goes on to the caller.
    std::vector<PlacedEdit> CommitInPlace(RewritePlan& plan, const ClstUpdater& clst, std::vector<PackItem*> follow);
};
