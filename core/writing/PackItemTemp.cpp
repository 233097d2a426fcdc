#include "core/writing/PackItemTemp.h"

#include "core/util/CUtilFormat.h"
#include "core/util/CUtilName.h"
#include "core/util/CUtilNumber.h"
#include "core/format/DbpfFormat.h"
#include "core/writing/PackFile.h"
#include "platform/MessageBox.h"
#include "platform/WindowRegistry.h"
#include "platform/UserInteraction.h"
#include "res/OwnStringIds.h"
#include "res/StringIds.h"

bool PackItemTemp::HasPendingEdit() const
{
    return m_package && m_package->HoldsPendingEditOf(*this);
}

bool PackItemTemp::HasChangeNotWritten()
{
    m_pending.TakeOpenEdits();
    return HasPendingEdit() || m_pending.Any();
}

bool PackItemTemp::SaveChangesNotWritten(ItemListView& list)
{
    // Save writes what an editor still holds open too, as Enter would have taken it.
    m_pending.TakeOpenEdits();
    if (!m_pending.Save(PendingChange::Stage::IntoItem))
        return false;
    if (HasPendingEdit()) {
        // The callers tell why an item in the trash can is not saved before they come here.
        if (IsTrashed() || !m_package->SaveCurrentItem(list, *this))
            return false;
        SetDirty(false);
    }
    return m_pending.Save(PendingChange::Stage::OwnWrite);
}

bool PackItemTemp::LoadRow(int row)
{
    PackItem* item = m_package && row >= 0 && row < m_package->GetRowCount() ? m_package->GetItemAt(row) : nullptr;
    if (!item || static_cast<std::uint32_t>(row) == PACK_NO_VALUE) {
        Reset();
        return false;
    }
    if (HasPendingEdit())
        return true;
    // The user sees the item as the file holds it now, not as it was shown before.
    if (item->IsChangedByOther()) {
        item->SetChangedByOther(false);
        CUtil::PostStatusText(CUtil::LoadFormat(IDS_SHOWN_AS_FILE_HOLDS, m_package->GetPath()));
    }
    // Rows learn their number when the list draws them; one not drawn yet (fresh from the
    // index, or moved by a sort) would pass for another row of the same size.
    item->SetRow(row);
    if (item->GetRow() == GetRow() && item->GetSize() == GetSize())
        return true;
    CopyFrom(*item);
    ForgetChangedInFile();
    // A row that a list keeps packed (past what its rows may hold decoded) is decoded now,
    // into this copy alone.
    if (m_package->IsUnpacking() && !UnpackStoredBlock()) {
        Reset();
        return false;
    }
    return true;
}

int PackItemTemp::SelectedRowNumber(const ItemListView& list)
{
    const auto selected = list.FirstSelectedRow();
    return selected ? static_cast<int>(CUtil::ReadInt64(list.CellText(*selected, 6))) : static_cast<int>(PACK_NO_VALUE);
}

bool PackItemTemp::LoadSelection(const ItemListView& list)
{
    return LoadRow(SelectedRowNumber(list));
}

bool PackItemTemp::Rename(const std::string& name)
{
    return PackItem::Rename(name, true);
}

bool PackItemTemp::SelectWithSavePrompt(ItemListView& list)
{
    switch (AskToSave(list)) {
    case SaveAnswer::Keep: return false;
    case SaveAnswer::Saved: return true; // the caller loads the selection
    case SaveAnswer::Nothing:
    case SaveAnswer::Dropped: break;
    }
    return LoadSelection(list);
}

bool PackItemTemp::OfferSave(ItemListView& list)
{
    return AskToSave(list) != SaveAnswer::Keep;
}

int PackItemTemp::AskSaveQuestion()
{
    return platform::ShowMessageBox(CUtil::LoadString(IDS_SAVE_CHANGE_QUESTION),
                                    platform::MB_YESNOCANCEL | platform::MB_ICONQUESTION);
}

bool PackItemTemp::OfferSaveBeforeRewrite(ItemListView& list)
{
    if (!HasPendingEdit() || IsTrashed())
        return true;
    const int answer = AskSaveQuestion();
    if (answer == platform::IDYES)
        return m_package->SaveCurrentItem(list, *this); // a failed save was told, and stops the rewrite
    return answer == platform::IDNO;
}

PackItemTemp::SaveAnswer PackItemTemp::AskToSave(ItemListView& list)
{
    if (!HasChangeNotWritten())
        return SaveAnswer::Nothing;
    // An item in the trash can cannot be saved, neither its own edit nor a pane's typing for
    // it, but its change is not dropped unasked: the user may restore the item and save it then.
    if (IsTrashed()) {
        if (platform::ShowMessageBox(CUtil::LoadString(IDS_TRASHED_EDIT_DROP),
                                     platform::MB_YESNO | platform::MB_ICONWARNING) != platform::IDYES)
            return SaveAnswer::Keep;
        return Drop(list);
    }
    // Only an explicit No drops the edit: Escape, closing the box, or a question that could not
    // be asked keeps it (and the selection does not move on).
    const int answer = AskSaveQuestion();
    if (answer == platform::IDYES) {
        // A save that failed keeps the edit: the user was told why, and the edit is not lost.
        if (!SaveChangesNotWritten(list))
            return SaveAnswer::Keep;
        Reset();
        return SaveAnswer::Saved;
    }
    if (answer != platform::IDNO)
        return SaveAnswer::Keep;
    return Drop(list);
}

PackItemTemp::SaveAnswer PackItemTemp::Drop(ItemListView& list)
{
    m_pending.Drop();
    SetDirty(false);
    list.RedrawRow(GetRow());
    Reset();
    return SaveAnswer::Dropped;
}
