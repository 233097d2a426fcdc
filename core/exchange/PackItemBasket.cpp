#include "core/exchange/PackItemBasket.h"

#include "core/util/CUtilFormat.h"
#include "core/package/ItemListView.h"
#include "core/writing/PackFile.h"
#include "core/package/PackItem.h"
#include "core/format/RefPack.h"
#include "core/format/StoredBytes.h"
#include "core/util/ResourceTypes.h"
#include "core/writing/StoredCopies.h"
#include "platform/MessageBox.h"
#include "platform/WindowIds.h"
#include "platform/WindowMessages.h"
#include "platform/WindowRegistry.h"
#include "res/OwnStringIds.h"
#include "res/StringIds.h"

namespace {

// One basket for the whole program, on the GUI thread only.
std::vector<std::unique_ptr<PackItem>>& Basket()
{
    static std::vector<std::unique_ptr<PackItem>> items;
    return items;
}

} // namespace

PackItemBasket::~PackItemBasket()
{
    Flush();
}

int PackItemBasket::Put(const ItemListView& list, const PackFile& package)
{
    int put = 0;
    bool directoryLeft = false;
    if (package.IsPackageValid()) {
        PackFile::StoredCopies copies(package);
        for (const auto& [listRow, row] : package.SelectedRows(list)) {
            const PackItem& original = *package.GetItemAt(row);
            // The directory names what its own package stores compressed: in another package it
            // would name keys that are plain there and miss the copies, and the package the
            // items go into keeps its own directory in step.
            if (original.GetType() == restype::CLST) {
                directoryLeft = true;
                continue;
            }
            auto copy = copies.Copy(original);
            // Plain bytes are stored as they are from now on. Bytes held as the file stores them
            // (packed, or read without unpacking) leave it as a packed block, so that another
            // package stores them as they are rather than compressing the block again.
            if (HeldAsStored(package, original)) {
                if (!copy->IsPacked())
                    copy->KeepPacked(RefPackUnpackedSize(copy->GetData()));
            } else if (!copy->IsPacked())
                copy->SetSizes(static_cast<std::uint32_t>(copy->GetData().size()),
                               static_cast<std::uint32_t>(copy->GetData().size()));
            Basket().push_back(std::move(copy));
            ++put;
        }
    }
    std::string told = CUtil::LoadFormat(IDS_BASKET_PUT, put);
    if (directoryLeft)
        told = CUtil::JoinParagraphs(std::vector<std::string>{told, CUtil::LoadString(IDS_DIRECTORY_NOT_COPIED)});
    platform::ShowMessageBox(told, platform::MB_OK);
    return put;
}

int PackItemBasket::Get(PackFile& package)
{
    if (Basket().empty())
        return 0;
    int appended = 0;
    if (package.IsPackageValid()) {
        // One rewrite for the whole basket: the file is replaced once, and items that hold one
        // stored block are written once.
        std::vector<PackItem*> written;
        CopyInstances keys(package);
        for (const auto& item : Basket()) {
            if (!item->HasData())
                continue;
            // A free key of its own: the next instance of its type and group, never one that
            // is taken (the last instance does not wrap around to a used one).
            const auto instance = keys.Take(*item, 1);
            if (!instance)
                continue;
            item->SetInstance(*instance);
            written.push_back(item.get());
        }
        if (!written.empty() && package.AppendItems(written, true))
            appended = static_cast<int>(written.size());
    }
    platform::ShowMessageBox(CUtil::LoadFormat(IDS_BASKET_GOT, appended), platform::MB_OK);
    if (const std::string path = package.GetPath(); !path.empty())
        CUtil::PostMessageText(CUtil::GetWnd(platform::IDW_MAIN_FRAME), platform::UWM_OPEN_PACKAGE, 0, path);
    return appended;
}

void PackItemBasket::Flush()
{
    Basket().clear();
}

std::size_t PackItemBasket::GetCount() const
{
    return Basket().size();
}

const std::vector<std::unique_ptr<PackItem>>& PackItemBasket::Items() const
{
    return Basket();
}
