#pragma once
// The label resource (TPRP) of a tree, read from and written into the package file that holds
// the tree. The label panes and "Make Label" see the file as last saved, not the frame's
// unsaved rows. A write into the package open in the frame goes through the frame's package
// (after its pending edit was offered for saving), any other through a package of its own;
// either way it is one rewrite of the file.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class ItemListView;
class PackFile;
class PackItem;
class PackItemTemp;

namespace app {

// What the label writers use of the frame: its current item, which belongs to the frame's
// package, and its item list, whose selected row a save of the current item redraws.
struct LabelContext {
    PackItemTemp* current = nullptr;
    std::function<ItemListView*()> itemList;
};

// The frame's package when it is the valid package of that path; else null.
PackFile* FramePackageAt(const PackItemTemp& current, const std::string& path);

// The first TPRP of the group and instance in the package file at path, with its bytes; none
// when there is no such file, it does not open, or it holds no such TPRP.
std::unique_ptr<PackItem> ReadLabelItem(const PackItemTemp& current, const std::string& path, std::uint32_t group,
                                        std::uint32_t instance);
// Whether the package file at path has an index entry of a TPRP of the group and instance.
bool HasLabelItem(const PackItemTemp& current, const std::string& path, std::uint32_t group,
                  std::uint32_t instance);

// A new label resource for the tree: a TPRP of its group, instance, package path and name with
// params labels "Param 0", "Param 1", ... and locals labels "Local 0", ...
bool MakeLabelItem(const PackItem& tree, std::uint32_t params, std::uint32_t locals, PackItem& label);

// How a label meets a TPRP of its group and instance already in the file.
enum class LabelWrite { ReplaceOrAppend, AppendOnly };
// Writes the label into the package file its path names: over the first TPRP entry of its
// group and instance, or appended when there is none (no row is added to the item list);
// AppendOnly refuses, and writes nothing, when there is one. False when nothing was written:
// no such file, the user kept a pending edit with Cancel, or the package refused the write
// (and said why).
bool WriteLabelItem(const LabelContext& context, PackItem& label, LabelWrite mode = LabelWrite::ReplaceOrAppend);

// The tree shown describes its instructions anew (the List page and the flow tree), keeping the
// instruction chosen: the names it calls by may have changed.
void RedescribeShownTree(const PackItemTemp& current);
// Once labels of the tree shown were written, every page of the BHAV tab shows them: the label
// grid reads them anew (unless it did so itself), and the instruction grid and the flow tree
// describe the tree's instructions with them.
void ShowWrittenLabels(const PackItemTemp& current, bool labelGridToo);

} // namespace app
