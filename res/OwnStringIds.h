#pragma once
// Names of the numbered texts from 30000 on (in res/StringTable.inc): the boxes and refusals
// added beside the table's older texts, kept in the same table so that every text of a box
// comes from one place.

enum : int {
    IDS_CANNOT_WRITE_GONE = 30000,        // "Cannot write %s: the file is no longer there ..."
    IDS_CANNOT_FIX_UNREADABLE = 30001,    // "Cannot fix %s: not every item of it can be read. ..."
    IDS_FIX_NONE_FIXED = 30002,           // "%d files needed a fix, but none could be fixed: ..."
    IDS_FIX_SOME_NOT_FIXED = 30003,       // "\r\n%d files could not be fixed and were left as they were."
    IDS_TRASHED_EDIT_DROP = 30004,        // "The item is in the trash can, so its change cannot be saved. ..."
    IDS_IMPORT_NO_TEXTS = 30005,          // "The description %s does not hold the data file's name, ..."
    IDS_IMPORT_NO_NUMBER = 30006,         // "The description %s holds no number from 0 to 4294967295 in %s. ..."
    IDS_IMPORT_NOT_BESIDE = 30007,        // "The description %s names the data file \"%s\", ..."
    IDS_IMPORT_BAD_DATA = 30008,          // "The data file %s %s. Nothing was imported."
    IDS_NOT_LAID_OUT_IN_PLACE = 30009,    // "The package %s is not laid out as this program changes ..."
    IDS_CANNOT_WRITE_UNREADABLE = 30010,  // "Cannot write %s: the file can no longer be read as a package."
    IDS_NOTHING_WRITTEN = 30011,          // "Nothing was written."
    IDS_WRITE_OVER_THEIRS = 30012,        // "Another program has changed this item in %s since it was read. ..."
    IDS_EXPORTED_SOME = 30013,            // "%d of the %d items were exported into %s."
    IDS_EXPORTED_RENAMED = 30014,         // "These items have the file name of an item before them ..."
    IDS_AND_MORE = 30015,                 // "\nand %d more."
    IDS_CANNOT_STORE = 30016,             // "The item 0x%08X-0x%08X-0x%08X holds %u bytes that begin ..."
    IDS_ROWS_TOO_LARGE = 30017,           // "Nothing was written: the items that %s would change in %s ..."
};
