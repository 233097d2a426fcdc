#pragma once
// The program's own window messages. Texts travel as the message's payload
// (CUtil::PostMessageText / CUtil::TakeMessageText); the other parameters are numbers. Each
// message whose parameters mean more than an unsigned number has a typed pack/unpack pair
// below: nobody casts a signed code or two values into WPARAM and LPARAM by hand.

#include <cstdint>

#include "platform/Message.h"

namespace platform {

inline constexpr unsigned UWM_CALC_RESULT = 1025;            // wParam: calculator control id
inline constexpr unsigned UWM_BLOCKING_PROGRESS = 1124;      // wParam: progress code
inline constexpr unsigned UWM_ATTACH_CONTROL = 1125;         // wParam: 391 list or 392 tree
inline constexpr unsigned UWM_OPEN_PACKAGE = 1129;           // text: package path
inline constexpr unsigned UWM_TASK_PROGRESS = 1134;          // wParam: progress code
inline constexpr unsigned UWM_FILE_OPEN = 1135;
inline constexpr unsigned UWM_LOG_LINE = 1144;               // wParam: prefix the time; text: the line
inline constexpr unsigned UWM_STATUS_TEXT = 1175;            // wParam: status pane 0-3; text
inline constexpr unsigned UWM_STATUS_RESET = 1176;
inline constexpr unsigned UWM_SET_CURRENT_PATH = 1178;       // text: path of the open package
inline constexpr unsigned UWM_GET_CURRENT_ITEM = 1181;       // sent; result: the current item
inline constexpr unsigned UWM_ITEM_SELECTED = 1182;
inline constexpr unsigned UWM_SHOW_ITEM = 1224;              // wParam: resource type; lParam: row
inline constexpr unsigned UWM_LIST_DELETE_ROWS = 1225;
inline constexpr unsigned UWM_LIST_ADD_ROW = 1226;
inline constexpr unsigned UWM_LIST_APPLY_TEXT = 1227;        // text: new cell text
inline constexpr unsigned UWM_LIST_SET_LANGUAGE = 1228;      // wParam: language index
inline constexpr unsigned UWM_LIST_CLEAR_COMMENTS = 1229;
inline constexpr unsigned UWM_BHAV_SELECT_NODE = 1230;       // lParam: instruction index
inline constexpr unsigned UWM_BHAV_CLEAR_NODE = 1231;
inline constexpr unsigned UWM_LIST_DEFAULT_ONLY = 1232;
inline constexpr unsigned UWM_SET_PARTNER = 1233;            // lParam: the partner pane
inline constexpr unsigned UWM_GET_LANGUAGE_COMBO = 1234;     // sent; result: the language combo
inline constexpr unsigned UWM_EDIT_SET_CELL_TEXT = 1235;     // text: selected cell; wParam 1: shown only, it cannot be stored
inline constexpr unsigned UWM_EDIT_SET_DESCRIPTION = 1236;   // text: selected row's description
inline constexpr unsigned UWM_EDIT_RESET_COMBO = 1237;
inline constexpr unsigned UWM_EDIT_CLEAR = 1238;
inline constexpr unsigned UWM_EDIT_ENABLE_CONTROL = 1239;    // wParam: control 1-5; lParam: enable
inline constexpr unsigned UWM_GRID_APPLY_TEXT = 1240;        // text: new cell text
inline constexpr unsigned UWM_GRID_SAVE = 1241;
inline constexpr unsigned UWM_TOOL_LOG_CLEAR = 1424;
inline constexpr unsigned UWM_TOOL_STATUS_TEXT = 1425;       // text: replaces the status text
inline constexpr unsigned UWM_TOOL_LOG_LINE = 1426;          // wParam: prefix the time; text: the line
inline constexpr unsigned UWM_SKIN_TOOL_ENABLE = 1427;       // lParam: enable
inline constexpr unsigned UWM_DNA_TOOL_ENABLE = 1428;        // lParam: enable
inline constexpr unsigned UWM_PARSER_TOOL_ENABLE = 1429;     // lParam: enable
inline constexpr unsigned UWM_DIFF_TOOL_ENABLE = 1524;       // lParam: enable
inline constexpr unsigned UWM_TAB_SELECT = 2024;             // lParam: page index
inline constexpr unsigned UWM_TAB_SHOW_STRIP = 2025;
inline constexpr unsigned UWM_TAB_HIDE_STRIP = 2026;
inline constexpr unsigned UWM_SORTER_DONE = 2027;
inline constexpr unsigned UWM_SET_FIELD_TEXT = 2029;         // wParam: field; text
inline constexpr unsigned UWM_CLEAR_VIEW = 2031;
inline constexpr unsigned UWM_BHAV_REFRESH_LINE = 2124;
inline constexpr unsigned UWM_GRID_SELECT_ROW = 2125;        // lParam: record index
inline constexpr unsigned UWM_GRID_SELECT_CELL = 2126;       // wParam: row; lParam: column
inline constexpr unsigned UWM_BHAV_REFRESH_TARGETS = 2127;   // lParam: instruction index
inline constexpr unsigned UWM_BHAV_REDRAW_LINKS = 2128;
inline constexpr unsigned UWM_LIST_REDRAW_SELECTED = 2129;
inline constexpr unsigned UWM_LIST_REDRAW_ROW = 2130;        // lParam: row
inline constexpr unsigned UWM_MENUBAR_TRACK = 2825;
inline constexpr unsigned UWM_LIST_GET_ITEM_DATA = 3003;     // lParam: the cell request
inline constexpr unsigned UWM_LIST_NAVIGATION_TEST = 3004;   // lParam: the navigation record
inline constexpr unsigned UWM_DUMP_SELECTION = 4027;         // wParam: the selection block
inline constexpr unsigned UWM_PARSER_PROGRESS = 6024;        // wParam: done; lParam: total
inline constexpr unsigned UWM_PARSER_STATUS_TEXT = 6025;     // text

// Progress codes of UWM_TASK_PROGRESS and UWM_BLOCKING_PROGRESS: 0 starts a task, 1 to 99
// is the percentage, -1 is a cancelled task, any other value ends it.
inline constexpr int PROGRESS_START = 0;
inline constexpr int PROGRESS_CANCELLED = -1;
inline constexpr int PROGRESS_END = 100;

// The two parameters of a message, as a pack function gives them.
struct MessageParams {
    WPARAM wParam = 0;
    LPARAM lParam = 0;
};

// UWM_TASK_PROGRESS, UWM_BLOCKING_PROGRESS: wParam the progress code, signed (-1 cancelled).
constexpr MessageParams PackProgress(int code)
{
    return {static_cast<WPARAM>(static_cast<std::intptr_t>(code)), 0};
}
constexpr int UnpackProgress(WPARAM wParam)
{
    return static_cast<int>(static_cast<std::intptr_t>(wParam));
}

// UWM_LIST_REDRAW_ROW, UWM_SHOW_ITEM (lParam), UWM_GRID_SELECT_ROW, UWM_BHAV_SELECT_NODE,
// UWM_BHAV_REFRESH_TARGETS, UWM_TAB_SELECT: lParam a row, record or page index.
constexpr MessageParams PackIndex(int index)
{
    return {0, static_cast<LPARAM>(index)};
}
constexpr int UnpackIndex(LPARAM lParam)
{
    return static_cast<int>(lParam);
}

// UWM_SHOW_ITEM: wParam the resource type, lParam the row.
struct ShowItemParams {
    std::uint32_t type;
    int row;
};
constexpr MessageParams PackShowItem(ShowItemParams p)
{
    return {static_cast<WPARAM>(p.type), static_cast<LPARAM>(p.row)};
}
constexpr ShowItemParams UnpackShowItem(WPARAM wParam, LPARAM lParam)
{
    return {static_cast<std::uint32_t>(wParam), static_cast<int>(lParam)};
}

// UWM_GRID_SELECT_CELL: wParam the row, lParam the column.
struct CellParams {
    int row;
    int column;
};
constexpr MessageParams PackCell(CellParams p)
{
    return {static_cast<WPARAM>(static_cast<std::intptr_t>(p.row)), static_cast<LPARAM>(p.column)};
}
constexpr CellParams UnpackCell(WPARAM wParam, LPARAM lParam)
{
    return {static_cast<int>(static_cast<std::intptr_t>(wParam)), static_cast<int>(lParam)};
}

// UWM_EDIT_ENABLE_CONTROL: wParam the control (1 to 5), lParam whether it is enabled.
struct ControlEnableParams {
    int control;
    bool enable;
};
constexpr MessageParams PackControlEnable(ControlEnableParams p)
{
    return {static_cast<WPARAM>(p.control), p.enable ? 1 : 0};
}
constexpr ControlEnableParams UnpackControlEnable(WPARAM wParam, LPARAM lParam)
{
    return {static_cast<int>(wParam), lParam != 0};
}

// UWM_PARSER_PROGRESS: wParam the items done, lParam the total.
struct ParserProgressParams {
    std::uint32_t done;
    std::uint32_t total;
};
constexpr MessageParams PackParserProgress(ParserProgressParams p)
{
    return {static_cast<WPARAM>(p.done), static_cast<LPARAM>(p.total)};
}
constexpr ParserProgressParams UnpackParserProgress(WPARAM wParam, LPARAM lParam)
{
    return {static_cast<std::uint32_t>(wParam), static_cast<std::uint32_t>(lParam)};
}

// UWM_SKIN_TOOL_ENABLE, UWM_DNA_TOOL_ENABLE, UWM_PARSER_TOOL_ENABLE, UWM_DIFF_TOOL_ENABLE: lParam whether the tool is enabled.
constexpr MessageParams PackEnable(bool enable)
{
    return {0, enable ? 1 : 0};
}
constexpr bool UnpackEnable(LPARAM lParam)
{
    return lParam != 0;
}

// UWM_GET_LANGUAGE_COMBO (sent): the result is the answering pane's language combo, or 0 when
// it has none. Both panes live as long as the program, so the pointer stays good.
template <typename T>
LRESULT PackPointerResult(T* pointer)
{
    return reinterpret_cast<LRESULT>(pointer);
}
template <typename T>
T* UnpackPointerResult(LRESULT result)
{
    return reinterpret_cast<T*>(result);
}

// Every pair gives back what it packed, negative values included.
static_assert(UnpackProgress(PackProgress(PROGRESS_CANCELLED).wParam) == PROGRESS_CANCELLED);
static_assert(UnpackCell(PackCell({-1, 7}).wParam, PackCell({-1, 7}).lParam).row == -1);

} // namespace platform
