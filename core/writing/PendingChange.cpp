#include "core/writing/PendingChange.h"

#include <algorithm>

PendingChange::~PendingChange()
{
    if (m_owner)
        m_owner->Remove(*this);
}

void PendingChanges::Add(PendingChange& change)
{
    if (change.m_owner == this)
        return;
    if (change.m_owner)
        change.m_owner->Remove(change);
    change.m_owner = this;
    m_changes.push_back(&change);
}

void PendingChanges::Remove(PendingChange& change)
{
    std::erase(m_changes, &change);
    if (change.m_owner == this)
        change.m_owner = nullptr;
}

void PendingChanges::Clear()
{
    for (PendingChange* change : m_changes)
        change->m_owner = nullptr;
    m_changes.clear();
}

// A change's edit or save may show a box, whose loop may add or remove a pane: the walk is over
// the changes as they were, each still on the list when its turn comes. False when visit stops
// the walk.
bool PendingChanges::ForEach(const std::function<bool(PendingChange&)>& visit) const
{
    const std::vector<PendingChange*> changes = m_changes;
    for (PendingChange* change : changes)
        if (std::find(m_changes.begin(), m_changes.end(), change) != m_changes.end() && !visit(*change))
            return false;
    return true;
}

void PendingChanges::TakeOpenEdits() const
{
    ForEach([](PendingChange& change) {
        change.TakeOpenEdit();
        return true;
    });
}

bool PendingChanges::Any() const
{
    return std::any_of(m_changes.begin(), m_changes.end(),
                       [](const PendingChange* change) { return change->HasPendingChange(); });
}

bool PendingChanges::Save(PendingChange::Stage stage) const
{
    return ForEach([stage](PendingChange& change) {
        return change.SavedBy() != stage || !change.HasPendingChange() || change.SavePendingChange();
    });
}

void PendingChanges::Drop() const
{
    ForEach([](PendingChange& change) {
        if (change.HasPendingChange())
            change.DropPendingChange();
        return true;
    });
}
