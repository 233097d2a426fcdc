#pragma once
// One cell request of an owner-data list: the list asks its owner for the text of a row and
// column each time it draws it, and keeps nothing.

#include <cstdint>
#include <string>

struct CListItemData {
    int item = 0;    // the row asked for
    int subItem = 0; // the column asked for

    bool filled = false; // a row nobody fills is drawn empty
    std::string text;
    bool dirty = false;   // drawn as changed
    bool trashed = false; // drawn as in the trash can
    bool allowEdit = false;
    std::uint32_t color = 0; // 0: the list's own; 0xFF8000 marks a compressed item
};
