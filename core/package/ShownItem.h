#pragma once
// The item the editor shows, as the package that holds its row sees it: a copy of one row,
// which may hold an edit not yet written, and which the package's writes and the rows'
// following keep in step with the file. The current item (PackItemTemp) is one: the package
// knows it only as this, so that the package stands below the item that loads from it.

#include "core/package/PackItem.h"

class ShownItem : public PackItem {
public:
    // Whether a pane holds a change for the item beside its bytes (typing not applied yet).
    virtual bool HoldsPaneChanges() const { return false; }
    void Reset()
    {
        Clear();
        m_changedInFile = false;
    }
    // Another program changed the item's bytes in the file since this copy was read (found when
    // a refused save made the edit follow its entry): a save asks before it writes over them.
    void MarkChangedInFile() { m_changedInFile = true; }
    bool IsChangedInFile() const { return m_changedInFile; }
    void ForgetChangedInFile() { m_changedInFile = false; }

private:
    bool m_changedInFile = false;
};
