#pragma once
// The layouts of the two frames as flat lists of integers: each node is its id and its kind,
// then its operands, then its children. Splitters nest two panes, tab windows one page per tab
// of their strip, views end the nesting. The parser reads a list through a cursor into a tree;
// the builder makes the widgets from the tree.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace app {

enum LayoutKind : int {
    LAYOUT_VIEW = 0,
    LAYOUT_ROWS = 1,
    LAYOUT_COLUMNS = 2,
    LAYOUT_TABS_TOP = 3,
    LAYOUT_TABS_BOTTOM = 4,
    LAYOUT_TABS_HIDDEN = 5,
};

// The view classes a layout names; the pane factory makes a widget of each.
enum class ViewClass : int {
    TreeView = 1, ListView, ItemViewTitle, ItemView, PluginStrView, EditBoxView, PluginImgForm, PluginEmptyForm,
    PluginGlobForm, PluginXMLForm, PluginBHAVForm, ItemEdit, ItemTreeView, PluginBHAVTPRPList, PluginBHAVTPRPEdit,
    PluginOBJD, PluginOBJDCategory, PluginOBJDList, PluginOBJDEdit, PluginOBJfList, PluginOBJfEdit, PluginCLST,
    ItemHexaView, ItemResourceView, ResourceEdit, ResourceFileView, Convertor, CalcCtrlForm, CalcForm, LogViewer,
    DiffTool, ToolBHAVDiff, CustomSkinTool, DumperTool, DicTool, ToolParserView, DNAFixerToolView, ToolStatusView,
};
std::string ViewClassName(ViewClass viewClass);

struct LayoutNode {
    int id = 0;
    int kind = LAYOUT_VIEW;
    ViewClass viewClass = ViewClass::TreeView; // views
    int extra = 0;                             // views: the value their creation context carries
    int size = 0;                              // splitters: >= 0 the first pane's percentage; < 0 a fixed pane
    int barSize = 0;                           // fixed-pane splitters: the fixed size, -1 the pane's own
    int toolbarId = 0;                         // tab windows: their strip
    std::vector<LayoutNode> children;

    bool IsSplitter() const { return kind == LAYOUT_ROWS || kind == LAYOUT_COLUMNS; }
    bool IsTabs() const { return kind >= LAYOUT_TABS_TOP && kind <= LAYOUT_TABS_HIDDEN; }
    // Fixed-pane splitters: the index of the fixed pane (-1 fixes the first, any other
    // negative size the second).
    int FixedPane() const { return size == -1 ? 0 : 1; }
};

// How many tabs a strip has (none for an unknown strip).
using TabCounter = std::function<int(int toolbarId)>;

// Reads one node and its children at the cursor, which ends past them. None for a list that
// ends early, an unknown kind or view class, or a strip without tabs.
std::optional<LayoutNode> ParseLayoutNode(std::span<const int> description, std::size_t& cursor,
                                          const TabCounter& tabCount);
// A whole description: its top node must be a splitter or a tab window.
std::optional<LayoutNode> ParseLayout(std::span<const int> description, const TabCounter& tabCount);

// The frames' descriptions (each ends with an integer 100 that nothing reads).
const std::vector<int>& EditorLayout();
const std::vector<int>& ToolLayout();

} // namespace app
