#include "app/bhav/LabelFile.h"

#include "core/util/CUtilFile.h"
#include "core/util/CUtilFormat.h"
#include "core/writing/PackFile.h"
#include "core/writing/PackItemTemp.h"
#include "core/util/ResourceTypes.h"
#include "platform/HeldBoxes.h"
#include "platform/WindowIds.h"
#include "platform/WindowMessages.h"
#include "platform/WindowRegistry.h"
#include "res/StringIds.h"
#include "resources/PackNodeTPRP.h"

namespace app {
namespace {

// The package file at path: the frame's when it is that one, else opened into own.
PackFile* PackageAt(const PackItemTemp& current, const std::string& path, PackFile& own)
{
    if (PackFile* frame = FramePackageAt(current, path))
        return frame;
    if (path.empty() || !CUtil::FileExists(path))
        return nullptr;
    // Labels are read for display, again at every refresh of the page: a package that no
    // longer reads (another program cut it short) shows none, and the command that met it
    // first told the user why, once.
    platform::HeldBoxes quiet;
    return own.OpenPackage(path, false) ? &own : nullptr;
}

bool WriteInto(PackFile& package, PackItem& label, LabelWrite mode)
{
    // The file as it is now: another program may have given the tree its labels since the
    // index was read, and a second TPRP of one key is never appended beside them. A file gone
    // or cut short since is refused as every writer refuses it, saying that nothing was
    // written.
    if (!package.OpenForWriteOrRefuse(label.GetFileName()))
        return false;
    if (mode == LabelWrite::AppendOnly) {
        // Labels the file already holds are never written over by new ones. Those another program
        // gave it since the user saw the file are not passed over in silence: the append's own
        // check refuses them aloud.
        if (package.EntryExists(restype::TPRP, 0, label.GetGroup(), label.GetInstance()) &&
            package.TimesSeen(label.GetRawEntry()) > 0)
            return false;
        return package.AppendItem(label, false);
    }
    // The entry as the file holds it now: a rewrite since the label was read (a tree saved
    // meanwhile) may have moved it, and the in-place writer checks the item against it.
    std::unique_ptr<PackItem> stored = package.FindExactItem(restype::TPRP, label.GetGroup(), label.GetInstance());
    if (!stored) {
        // Labels the page read from the file and another program has removed since are not
        // put back unasked: written where they were read, the commit's check refuses it.
        if (label.GetStoredDigest().Known())
            return package.RewriteItems({}, {&label});
        // An entry whose bytes cannot be read is not replaced by a second label beside it.
        if (package.EntryExists(restype::TPRP, 0, label.GetGroup(), label.GetInstance()))
            return false;
        return package.AppendItem(label, false);
    }
    stored->SetData(std::vector<std::uint8_t>(label.GetData().begin(), label.GetData().end()),
                    stored->GetStoredSize());
    stored->SetName(label.GetName());
    // Written over the file's bytes only as the page read them: the writer asks first when
    // another program has changed them since.
    stored->SetStoredDigest(label.GetStoredDigest());
    // Written as a batch of one: the rows and the current item follow the bytes it moves, so a
    // pending edit of a tree stored after the labels is still saved where the file has it.
    if (!package.RewriteItems({}, {stored.get()}))
        return false;
    const std::string path = label.GetFileName();
    label.CopyFrom(*stored);
    label.SetFileName(path);
    return true;
}

} // namespace

PackFile* FramePackageAt(const PackItemTemp& current, const std::string& path)
{
    PackFile* frame = current.GetPackFile();
    if (!frame || path.empty() || frame->GetPath() != path || !frame->IsPackageValid())
        return nullptr;
    return frame;
}

std::unique_ptr<PackItem> ReadLabelItem(const PackItemTemp& current, const std::string& path, std::uint32_t group,
                                        std::uint32_t instance)
{
    PackFile own;
    PackFile* package = PackageAt(current, path, own);
    return package ? package->FindExactItem(restype::TPRP, group, instance) : nullptr;
}

bool HasLabelItem(const PackItemTemp& current, const std::string& path, std::uint32_t group, std::uint32_t instance)
{
    PackFile own;
    const PackFile* package = PackageAt(current, path, own);
    return package && package->EntryExists(restype::TPRP, 0, group, instance);
}

bool MakeLabelItem(const PackItem& tree, std::uint32_t params, std::uint32_t locals, PackItem& label)
{
    PackNodeTPRP labels;
    if (!labels.CreateItemFromTemplate(label, tree.GetGroup(), tree.GetInstance()))
        return false;
    labels.LoadNode(&label);
    for (std::uint32_t i = 0; i < params; ++i)
        labels.SetLabel(static_cast<int>(i), true, CUtil::LoadFormat(IDS_LABEL_PARAM_NAME, i));
    for (std::uint32_t i = 0; i < locals; ++i)
        labels.SetLabel(static_cast<int>(i), false, CUtil::LoadFormat(IDS_LABEL_LOCAL_NAME, i));
    labels.RenameItem(tree.GetName());
    if (!labels.StoreNode(true, false))
        return false;
    label.SetFileName(tree.GetFileName());
    return true;
}

bool WriteLabelItem(const LabelContext& context, PackItem& label, LabelWrite mode)
{
    if (!context.current || !label.HasData())
        return false;
    // The frame's package when it names the file, even one whose file no longer reads: a
    // write into it reads the file again and tells why it cannot.
    const std::string& path = label.GetFileName();
    PackFile* package = context.current->GetPackFile();
    if (!package || path.empty() || package->GetPath() != path) {
        PackFile own;
        return WriteInto(own, label, mode);
    }
    const auto permit = package->Guard().TryChangeOrTell();
    if (!permit)
        return false;
    // The current item's pending edit is offered first, so the label's rewrite never leaves
    // the user wondering which of the two the file holds.
    ItemListView* list = context.itemList ? context.itemList() : nullptr;
    if (context.current->HasPendingEdit() && (!list || !context.current->OfferSaveBeforeRewrite(*list)))
        return false;
    return WriteInto(*package, label, mode);
}

void ShowWrittenLabels(const PackItemTemp& current, bool labelGridToo)
{
    if (labelGridToo)
        CUtil::PostMessageToWnd(CUtil::GetWnd(platform::IDW_PLUGIN_BHAV_TPRP_LIST), platform::UWM_SHOW_ITEM,
                                platform::PackShowItem({restype::TPRP, 0}));
    RedescribeShownTree(current);
}

void RedescribeShownTree(const PackItemTemp& current)
{
    // The flow tree reads the decoder the grid binds, so it is shown after the grid.
    CUtil::PostMessageToWnd(CUtil::GetWnd(platform::IDW_PLUGIN_BHAV_FORM), platform::UWM_SHOW_ITEM,
                            platform::PackShowItem({current.GetType(), current.GetRow()}));
    CUtil::PostMessageToWnd(CUtil::GetWnd(platform::IDW_ITEM_TREE_VIEW), platform::UWM_SHOW_ITEM,
                            platform::PackShowItem({restype::TPRP, current.GetRow()}));
}

} // namespace app
