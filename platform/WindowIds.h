#pragma once
// Window-registry ids. A pane's id is its form's id (but for the edit box view); a tab
// window's is the id of its tabs' toolbar; every splitter shares IDW_SPLITTER.

#include <cstdint>

namespace platform {

// Fixed ids of the frame's own windows.
inline constexpr std::uint16_t IDW_LIST_TOOLBAR = 598;
inline constexpr std::uint16_t IDW_MENU_BAR = 599;
inline constexpr std::uint16_t IDW_REBAR = 600;
inline constexpr std::uint16_t IDW_STATUS_BAR = 601;
inline constexpr std::uint16_t IDW_PRINTING_LIST = 602;
inline constexpr std::uint16_t IDW_HEXA_CONTROL = 603;
inline constexpr std::uint16_t IDW_APP = 604;
inline constexpr std::uint16_t IDW_MAIN_FRAME = 605;
inline constexpr std::uint16_t IDW_SPLITTER = 606;
inline constexpr std::uint16_t IDW_ALPHA_IMAGE_LIST = 607;

// Panes and tab windows of the two layouts.
inline constexpr std::uint16_t IDW_TOOL_BHAV_DIFF = 102;
inline constexpr std::uint16_t IDW_EDITOR_TABS = 106;
inline constexpr std::uint16_t IDW_TOOL_TABS = 109;
inline constexpr std::uint16_t IDW_RESOURCE_TABS = 110;
inline constexpr std::uint16_t IDW_PLUGIN_TABS = 112;
inline constexpr std::uint16_t IDW_BHAV_TABS = 114;
inline constexpr std::uint16_t IDW_CONVERTOR_TABS = 115;
inline constexpr std::uint16_t IDW_CALC_CTRL_FORM = 119;
inline constexpr std::uint16_t IDW_CONVERTOR = 390;
inline constexpr std::uint16_t IDW_LIST_VIEW = 391;
inline constexpr std::uint16_t IDW_TREE_VIEW = 392;
inline constexpr std::uint16_t IDW_ITEM_HEXA_VIEW = 393;
inline constexpr std::uint16_t IDW_ITEM_VIEW = 394;
inline constexpr std::uint16_t IDW_ITEM_EDIT = 395;
inline constexpr std::uint16_t IDW_PLUGIN_IMG_FORM = 396;
inline constexpr std::uint16_t IDW_ITEM_VIEW_TITLE = 398;
inline constexpr std::uint16_t IDW_ITEM_RESOURCE_VIEW = 399;
inline constexpr std::uint16_t IDW_RESOURCE_EDIT = 400;
inline constexpr std::uint16_t IDW_CUSTOM_SKIN_TOOL = 401;
inline constexpr std::uint16_t IDW_DIC_TOOL = 402;
inline constexpr std::uint16_t IDW_DIFF_TOOL = 403;
inline constexpr std::uint16_t IDW_DUMPER_TOOL = 404;
inline constexpr std::uint16_t IDW_ITEM_TREE_VIEW = 406;
inline constexpr std::uint16_t IDW_EDIT_BOX_VIEW = 546;
inline constexpr std::uint16_t IDW_TOOL_STATUS_VIEW = 568;
inline constexpr std::uint16_t IDW_OBJD_TABS = 613;
inline constexpr std::uint16_t IDW_RESOURCE_FILE_VIEW = 624;
inline constexpr std::uint16_t IDW_PLUGIN_STR_VIEW = 631;
inline constexpr std::uint16_t IDW_CALC_FORM = 713;
inline constexpr std::uint16_t IDW_PLUGIN_EMPTY_FORM = 714;
inline constexpr std::uint16_t IDW_PLUGIN_GLOB_FORM = 715;
inline constexpr std::uint16_t IDW_PLUGIN_XML_FORM = 717;
inline constexpr std::uint16_t IDW_PLUGIN_BHAV_FORM = 718;
inline constexpr std::uint16_t IDW_LOG_VIEWER = 720;
inline constexpr std::uint16_t IDW_PLUGIN_OBJD = 722;
inline constexpr std::uint16_t IDW_PLUGIN_OBJD_LIST = 723;
inline constexpr std::uint16_t IDW_PLUGIN_OBJD_EDIT = 724;
inline constexpr std::uint16_t IDW_PLUGIN_OBJD_CATEGORY = 726;
inline constexpr std::uint16_t IDW_PLUGIN_OBJF_LIST = 727;
inline constexpr std::uint16_t IDW_PLUGIN_OBJF_EDIT = 728;
inline constexpr std::uint16_t IDW_PLUGIN_BHAV_TPRP_LIST = 813;
inline constexpr std::uint16_t IDW_PLUGIN_BHAV_TPRP_EDIT = 815;
inline constexpr std::uint16_t IDW_TOOL_PARSER_VIEW = 822;
inline constexpr std::uint16_t IDW_DIFF_TABS = 872;
inline constexpr std::uint16_t IDW_PLUGIN_CLST = 909;
inline constexpr std::uint16_t IDW_DNA_FIXER_TOOL_VIEW = 943;

// Controls that panes register under their own control id.
inline constexpr std::uint16_t IDW_ITEM_LIST_CTRL = 223;
inline constexpr std::uint16_t IDW_ITEM_TREE_CTRL = 226;
inline constexpr std::uint16_t IDW_DEFAULT_LIST_CTRL = 278;
inline constexpr std::uint16_t IDW_STR_LIST_CTRL = 281;
inline constexpr std::uint16_t IDW_ITEM_NAME_EDIT = 282;
inline constexpr std::uint16_t IDW_GROUP_EDIT = 283;
inline constexpr std::uint16_t IDW_INSTANCE_EDIT = 284;
inline constexpr std::uint16_t IDW_BHAV_TREE_CTRL = 324;
inline constexpr std::uint16_t IDW_XML_GRID = 572;
inline constexpr std::uint16_t IDW_BHAV_GRID = 577;
inline constexpr std::uint16_t IDW_FILE_HEADER_LIST = 647;
inline constexpr std::uint16_t IDW_OBJD_LIST_CTRL = 683;
inline constexpr std::uint16_t IDW_OBJF_GRID = 706;
inline constexpr std::uint16_t IDW_TPRP_GRID = 814;
inline constexpr std::uint16_t IDW_CLST_TEXT = 920;
inline constexpr std::uint16_t IDW_WIZARD_SORTER = 958;

// The fixed ids run without a gap from the list toolbar to the alpha image list.
static_assert(IDW_LIST_TOOLBAR == 598 && IDW_ALPHA_IMAGE_LIST == 607);
static_assert(IDW_MAIN_FRAME == 605 && IDW_SPLITTER == 606);
static_assert(IDW_ALPHA_IMAGE_LIST - IDW_LIST_TOOLBAR == 9);
static_assert(IDW_EDIT_BOX_VIEW == 546, "the edit box view is registered under 546, not its form's 632");

} // namespace platform
