#pragma once
// The command ids of the menus: the numbers the frame's handlers are keyed by.

namespace app::cmd {

// The property of a menu or toolbar action that holds its command id.
inline constexpr const char* kCommandProperty = "morvekCommand";

inline constexpr int FILE_NEW = 795, FILE_OPEN = 142, FILE_APPEND = 733, FILE_SAVE_AS = 734, FILE_SAVE_COPY_AS = 739,
                     FILE_BACKUP = 935, FILE_SPLIT = 144, FILE_ZIP = 799, FILE_FIX_CLST = 2042, SAVE_LIST_XML = 791,
                     FILE_CLOSE = 138, FILE_PRINT = 57607, APP_EXIT = 57665, RECENT_FILE_FIRST = 57616,
                     RECENT_FILES_EMPTY = 778;
inline constexpr int ITEM_ADD = 137, ITEM_DELETE = 139, ITEM_EMPTY_TRASH = 741, ITEM_INSERT_COPY = 141,
                     ITEM_RESTORE = 740, ITEM_EXTRACT_XML = 140, ITEM_EXTRACT_HEX = 800, ITEM_EXTRACT_ARRAY = 801,
                     ITEM_SPLIT = 737, SAVE_LIST = 549, ITEM_SAVE = 143, ITEM_DUMP = 738;
inline constexpr int BASKET_PUT = 796, BASKET_GET = 798, BASKET_FLUSH = 797;
inline constexpr int TOOL_SORT_BHAV = 929, TOOL_FORMAT_BHAV = 930, TOOL_FIX_CLST = 936, TOOL_SEARCH_BHAV = 933,
                     TOOL_SEARCH_OBJECT = 932, TOOL_DECLONE = 941, TOOL_PACKER = 931, TOOL_FIX_PACKAGE = 951,
                     TOOL_OPTION = 928;
inline constexpr int VIEW_TOOLBAR = 59392, VIEW_STATUS_BAR = 59393, VIEW_EDITOR = 146, VIEW_TOOL = 147;
inline constexpr int APP_ABOUT = 57664;
// The list panes' popup (menu 635): "Save List" as the Item menu has it.
inline constexpr int LIST_SAVE_LIST = 746;
// The package tree's popup (menu 116).
inline constexpr int TREE_DUMP = 742;

} // namespace app::cmd
