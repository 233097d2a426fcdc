/*
 * Turns a flat list of integers into a tree of LayoutNode by recursive descent, and holds the
 * lists of the two frames. One cursor is shared by reference through all levels and only moves
 * forward, so each child starts where the one before it ended. Nothing in a list marks the end of
 * a node: its extent follows from its kind, the sign of a splitter's size and, for tab windows,
 * the tab count the caller supplies. A failure at any depth makes the whole parse return nullopt.
 */
#include "app/layout/LayoutDescription.h"

#include <array>

namespace app {
namespace {

constexpr int kSplitter = 606; // every splitter of both layouts carries this id

// The position is the enum value minus 1, so the order must match ViewClass, and a new class goes
// in the same place in both. The 38 must equal the number of names: a larger array would end in
// null pointers, from which ViewClassName cannot build a string.
constexpr std::array<const char*, 38> kViewClassNames = {
    "TreeView",         "ListView",          "ItemViewTitle",     "ItemView",         "PluginStrView",
    "EditBoxView",      "PluginImgForm",     "PluginEmptyForm",   "PluginGlobForm",   "PluginXMLForm",
    "PluginBHAVForm",   "ItemEdit",          "ItemTreeView",      "PluginBHAVTPRPList", "PluginBHAVTPRPEdit",
    "PluginOBJD",       "PluginOBJDCategory", "PluginOBJDList",   "PluginOBJDEdit",   "PluginOBJfList",
    "PluginOBJfEdit",   "PluginCLST",        "ItemHexaView",      "ItemResourceView", "ResourceEdit",
    "ResourceFileView", "Convertor",         "CalcCtrlForm",      "CalcForm",         "LogViewer",
    "DiffTool",         "ToolBHAVDiff",      "CustomSkinTool",    "DumperTool",       "DicTool",
    "ToolParserView",   "DNAFixerToolView",  "ToolStatusView",
};

// At the end of the list this returns false and leaves both cursor and value as they were.
bool Read(std::span<const int> description, std::size_t& cursor, int& value)
{
    if (cursor >= description.size())
        return false;
    value = description[cursor++];
    return true;
}

int View(ViewClass viewClass)
{
    return static_cast<int>(viewClass);
}

} // namespace

// TreeView (1) maps to entry 0 and ToolStatusView (38) to entry 37. Values such as 0 or 39 give an
// empty string, which the parser uses as its test for an unknown class.
std::string ViewClassName(ViewClass viewClass)
{
    const int index = static_cast<int>(viewClass) - 1;
    return index >= 0 && index < static_cast<int>(kViewClassNames.size()) ? kViewClassNames[static_cast<std::size_t>(index)]
                                                                          : std::string();
}

// After a failure the cursor stays where reading stopped, so a caller cannot resume from it.
std::optional<LayoutNode> ParseLayoutNode(std::span<const int> description, std::size_t& cursor,
                                          const TabCounter& tabCount)
{
    LayoutNode node;
    if (!Read(description, cursor, node.id) || !Read(description, cursor, node.kind))
        return std::nullopt;
    auto child = [&]() -> bool {
        auto parsed = ParseLayoutNode(description, cursor, tabCount);
        if (!parsed)
            return false;
        node.children.push_back(std::move(*parsed));
        return true;
    };
    switch (node.kind) {
    case LAYOUT_VIEW: {
        int viewClass = 0;
        // The cast of an unchecked integer is well defined because ViewClass has a fixed
        // underlying type; the name lookup then rejects values outside the table. The extra value
        // must be read even where it is 0, or the next node would start one integer early.
        if (!Read(description, cursor, viewClass) || !Read(description, cursor, node.extra) ||
            ViewClassName(static_cast<ViewClass>(viewClass)).empty())
            return std::nullopt;
        node.viewClass = static_cast<ViewClass>(viewClass);
        return node;
    }
    case LAYOUT_ROWS:
    case LAYOUT_COLUMNS:
        // Only a negative size is followed by a bar size. In "606, LAYOUT_ROWS, -1, -1, 398" the
        // second -1 is the bar size and 398 the id of the first pane; in "606, LAYOUT_COLUMNS, 70,
        // 631" the pane's id follows at once.
        if (!Read(description, cursor, node.size) || (node.size < 0 && !Read(description, cursor, node.barSize)))
            return std::nullopt;
        if (!child() || !child())
            return std::nullopt;
        return node;
    case LAYOUT_TABS_TOP:
    case LAYOUT_TABS_BOTTOM:
    case LAYOUT_TABS_HIDDEN: {
        if (!Read(description, cursor, node.toolbarId))
            return std::nullopt;
        // The list does not state how many pages follow. With CountTabs as the counter, strip 106
        // has five buttons, so five nodes are read as its pages. A button added to or removed from
        // a strip needs the same change in the layout, or the later nodes are read in the wrong
        // places. An empty counter counts as no tabs.
        const int tabs = tabCount ? tabCount(node.toolbarId) : 0;
        if (tabs <= 0)
            return std::nullopt;
        for (int i = 0; i < tabs; ++i)
            if (!child())
                return std::nullopt;
        return node;
    }
    default: return std::nullopt;
    }
}

// Integers after the top node are ignored, so the closing 100 does not make the parse fail.
std::optional<LayoutNode> ParseLayout(std::span<const int> description, const TabCounter& tabCount)
{
    std::size_t cursor = 0;
    auto top = ParseLayoutNode(description, cursor, tabCount);
    if (!top || top->kind == LAYOUT_VIEW)
        return std::nullopt;
    return top;
}

// The indentation shows the nesting, but the parser sees only the order. Tab windows name their
// number twice, first as the node's id and then as the strip's. The top splitter gives 30 percent
// to the tree and list views and the rest to tab window 106. The list is built at the first call,
// and the reference stays valid afterwards.
const std::vector<int>& EditorLayout()
{
    using VC = ViewClass;
    static const std::vector<int> layout = {
        kSplitter, LAYOUT_ROWS, 30,
          kSplitter, LAYOUT_COLUMNS, 30,
            392, LAYOUT_VIEW, View(VC::TreeView), 0,
            391, LAYOUT_VIEW, View(VC::ListView), 0,
          106, LAYOUT_TABS_TOP, 106,
            kSplitter, LAYOUT_ROWS, -1, -1,
              398, LAYOUT_VIEW, View(VC::ItemViewTitle), 0,
              112, LAYOUT_TABS_TOP, 112,
                394, LAYOUT_VIEW, View(VC::ItemView), 0,
                kSplitter, LAYOUT_COLUMNS, 70,
                  631, LAYOUT_VIEW, View(VC::PluginStrView), 0,
                  546, LAYOUT_VIEW, View(VC::EditBoxView), 0,
                396, LAYOUT_VIEW, View(VC::PluginImgForm), 0,
                714, LAYOUT_VIEW, View(VC::PluginEmptyForm), 0,
                715, LAYOUT_VIEW, View(VC::PluginGlobForm), 0,
                717, LAYOUT_VIEW, View(VC::PluginXMLForm), 0,
                114, LAYOUT_TABS_BOTTOM, 114,
                  kSplitter, LAYOUT_COLUMNS, 66,
                    718, LAYOUT_VIEW, View(VC::PluginBHAVForm), 0,
                    395, LAYOUT_VIEW, View(VC::ItemEdit), 0,
                  406, LAYOUT_VIEW, View(VC::ItemTreeView), 0,
                  kSplitter, LAYOUT_COLUMNS, 70,
                    813, LAYOUT_VIEW, View(VC::PluginBHAVTPRPList), 0,
                    815, LAYOUT_VIEW, View(VC::PluginBHAVTPRPEdit), 0,
                613, LAYOUT_TABS_BOTTOM, 613,
                  722, LAYOUT_VIEW, View(VC::PluginOBJD), 0,
                  726, LAYOUT_VIEW, View(VC::PluginOBJDCategory), 0,
                  kSplitter, LAYOUT_COLUMNS, 70,
                    723, LAYOUT_VIEW, View(VC::PluginOBJDList), 0,
                    724, LAYOUT_VIEW, View(VC::PluginOBJDEdit), 0,
                kSplitter, LAYOUT_COLUMNS, 70,
                  727, LAYOUT_VIEW, View(VC::PluginOBJfList), 0,
                  728, LAYOUT_VIEW, View(VC::PluginOBJfEdit), 0,
                909, LAYOUT_VIEW, View(VC::PluginCLST), 0,
            393, LAYOUT_VIEW, View(VC::ItemHexaView), 0,
            110, LAYOUT_TABS_BOTTOM, 110,
              kSplitter, LAYOUT_COLUMNS, 70,
                399, LAYOUT_VIEW, View(VC::ItemResourceView), 0,
                400, LAYOUT_VIEW, View(VC::ResourceEdit), 0,
              624, LAYOUT_VIEW, View(VC::ResourceFileView), 0,
            kSplitter, LAYOUT_COLUMNS, 60,
              390, LAYOUT_VIEW, View(VC::Convertor), 0,
              115, LAYOUT_TABS_BOTTOM, 115,
                119, LAYOUT_VIEW, View(VC::CalcCtrlForm), 0,
                713, LAYOUT_VIEW, View(VC::CalcForm), 0,
            720, LAYOUT_VIEW, View(VC::LogViewer), 0,
        100,
    };
    return layout;
}

// Strip 109 has six buttons and so six pages, from the nested tab window 872 with its own two
// pages to view 943. View 568 is therefore the second pane of the top splitter, with the 30
// percent that 70 leaves.
const std::vector<int>& ToolLayout()
{
    using VC = ViewClass;
    static const std::vector<int> layout = {
        kSplitter, LAYOUT_ROWS, 70,
          109, LAYOUT_TABS_TOP, 109,
            872, LAYOUT_TABS_BOTTOM, 872,
              403, LAYOUT_VIEW, View(VC::DiffTool), 0,
              102, LAYOUT_VIEW, View(VC::ToolBHAVDiff), 0,
            401, LAYOUT_VIEW, View(VC::CustomSkinTool), 0,
            404, LAYOUT_VIEW, View(VC::DumperTool), 0,
            402, LAYOUT_VIEW, View(VC::DicTool), 0,
            822, LAYOUT_VIEW, View(VC::ToolParserView), 0,
            943, LAYOUT_VIEW, View(VC::DNAFixerToolView), 0,
          568, LAYOUT_VIEW, View(VC::ToolStatusView), 0,
        100,
    };
    return layout;
}

} // namespace app
