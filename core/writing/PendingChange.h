#pragma once
// What a pane holds for the shown item beside the item's own bytes: text typed into a box and
// not applied yet, or the labels of the tree shown, which an item of their own stores. The
// current item (PackItemTemp) keeps the list of them, and every way out of the item asks about
// them with its own edit, once: Yes saves them all, No drops them all, Cancel keeps them.

#include <functional>
#include <vector>

class PendingChanges;

class PendingChange {
public:
    // Where the change goes when it is saved: into the current item, which is then saved with
    // it, or into the file by a write of its own, made once the item's own edit is written.
    enum class Stage { IntoItem, OwnWrite };

    PendingChange() = default;
    PendingChange(const PendingChange&) = delete;
    PendingChange& operator=(const PendingChange&) = delete;
    virtual ~PendingChange();

    // An editor left open is ended as Enter ends it, before anything is asked: what it held
    // becomes the change of the pane it edits.
    virtual void TakeOpenEdit() {}
    virtual bool HasPendingChange() const { return false; }
    // The user said Yes (or Save): false when the change could not be taken (the user was told
    // why), and it stays.
    virtual bool SavePendingChange() { return true; }
    // The user said No: the pane shows what is stored again.
    virtual void DropPendingChange() {}
    virtual Stage SavedBy() const { return Stage::IntoItem; }

private:
    friend class PendingChanges;
    PendingChanges* m_owner = nullptr;
};

// The list the current item keeps. A change removes itself when its pane goes, and the list
// lets every change go when it goes first; a copy of the item starts with none.
class PendingChanges {
public:
    PendingChanges() = default;
    PendingChanges(const PendingChanges&) {}
    PendingChanges& operator=(const PendingChanges&) { return *this; }
    ~PendingChanges() { Clear(); }

    void Add(PendingChange& change);
    void Remove(PendingChange& change);
    void Clear();

    void TakeOpenEdits() const;
    bool Any() const;
    // Saves every pending change of the stage, in the order they were added; false at the
    // first that could not be saved.
    bool Save(PendingChange::Stage stage) const;
    void Drop() const;
    const std::vector<PendingChange*>& Changes() const { return m_changes; }

private:
    bool ForEach(const std::function<bool(PendingChange&)>& visit) const;

    std::vector<PendingChange*> m_changes;
};
