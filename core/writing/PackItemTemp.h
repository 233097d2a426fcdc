#pragma once
// The current item that every editor pane works on: a copy of one row of the package, which
// may hold an edit not yet written.

#include <optional>
#include <string>

#include "core/package/ItemListView.h"
#include "core/package/ShownItem.h"
#include "core/writing/PendingChange.h"

class PackFile;

class PackItemTemp : public ShownItem {
public:
    void SetPackFile(PackFile* package) { m_package = package; }
    PackFile* GetPackFile() const { return m_package; }

    // A changed copy of a row that still is that row of the package.
    bool HasPendingEdit() const;
    // The panes' changes for the shown item beside its own edit: text typed and not applied,
    // labels not written. Every question below asks about them with the item's edit.
    PendingChanges& Pending() { return m_pending; }
    bool HoldsPaneChanges() const override { return m_pending.Any(); }
    // Whether anything for the shown item is not written yet, the panes' changes included; what
    // an editor holds open is taken first, as Enter takes it.
    bool HasChangeNotWritten();
    // What Save and a Yes write: the panes' changes into the item, the item, then the changes
    // that are written on their own. False at the first that could not be written (the user was
    // told); what was not written stays pending.
    bool SaveChangesNotWritten(ItemListView& list);
    // Becomes a copy of the row, unless it holds a pending edit or already is that row with
    // the same size; a row that is not there empties it and gives false.
    bool LoadRow(int row);
    // LoadRow of the list's first selected row (the number in its column 6).
    bool LoadSelection(const ItemListView& list);
    // The row number of the list's first selected row (its column 6); PACK_NO_VALUE as an int
    // when no row is selected.
    static int SelectedRowNumber(const ItemListView& list);
    bool Rename(const std::string& name);
    // Before another row is selected: a pending edit, or a pane's pending change, is offered
    // for saving ("Would you like to save the change?"). Yes saves it and empties the current item (true), or keeps the
    // edit when the save failed (false); No drops it and loads the selection; Cancel (or a
    // closed box) keeps it (false). The pending edit of an item in the trash can, which cannot
    // be saved, is dropped only when the user says so. Without a pending edit the selection is
    // loaded.
    bool SelectWithSavePrompt(ItemListView& list);
    // The question of SelectWithSavePrompt, before the current item is emptied for another
    // reason (another node of the tree, another package): true when the item may go (nothing
    // pending, saved, or the user said No), false when the edit stays.
    bool OfferSave(ItemListView& list);
    // The same question before the package file is rewritten for something else while this
    // item stays the current one: Yes saves the edit (false when the save failed), No leaves
    // it pending, Cancel (or a closed box) gives false. True when the rewrite may go on.
    bool OfferSaveBeforeRewrite(ItemListView& list);

private:
    enum class SaveAnswer { Nothing, Keep, Saved, Dropped };
    SaveAnswer AskToSave(ItemListView& list);
    // The edit is let go: the row is drawn as the package holds it, and the item emptied.
    SaveAnswer Drop(ItemListView& list);
    // The save question itself: the box's answer.
    static int AskSaveQuestion();

    PackFile* m_package = nullptr;
    PendingChanges m_pending;
};
