#pragma once
// Names of the numbered texts of the string table (res/StringTable.inc) that code refers to.

enum : int {
    IDS_COPIED_TO = 20000,
    IDS_EXCEPTION = 20001,
    IDS_UNDEFINED_ERROR = 20002,
    IDS_CANNOT_OPEN = 20003,
    IDS_ADDRESS = 20004,
    IDS_CANNOT_OPEN_FILE = 20005,
    IDS_INDEX_CHANGED = 20006,
    IDS_CANNOT_COPY_FILE = 20007,
    IDS_INVALID_ADDRESS = 20008,
    IDS_FILE_NOT_FOUND = 20009,
    IDS_OFFSET_OUT_OF_BOUND = 20010,
    IDS_HAS_INDEX_VERSION_1 = 20011,
    IDS_HAS_HOLES = 20012,
    IDS_WARNING = 20013,
    IDS_HWND_NOT_SAFE = 20014,
};

enum : int {
    IDS_HEX_BYTE = 449,          // "%02X"
    IDS_HEX_BYTE_0X = 450,       // "0x%02X"
    IDS_HEX_DWORD = 451,         // "%08X"
    IDS_HEX_DWORD_0X = 452,      // "0x%08X"
    IDS_HEX_WORD = 459,          // "%04X"
    IDS_HEX_WORD_0X = 460,       // "0x%04X"
    IDS_ENTER_NO_MORE_THAN = 569,
    // Texts that Windows programs took from their framework.
    IDS_FRAMEWORK_PARSE_BYTE = 0xF116,
    IDS_FRAMEWORK_PARSE_UINT = 0xF117,
};

enum : int {
    IDS_INDEX_SIZE_MISMATCH = 222,
    IDS_WRONG_IDENTIFIER = 225,
    IDS_FILE_TOO_TINY = 228,
    IDS_DECIMAL = 453, // "%d"
    IDS_HEADER_FILE_NAME = 522, // the labels of the header list run from here to 539, and 548
    IDS_HEADER_INDEX_SIZE = 548,
};

enum : int {
    IDS_SIMPE_EXTENSION = 445,     // "simpe"
    IDS_SIMPE_FILE = 446,          // "SimPE File"
    IDS_FRAME_TITLE = 100,         // "Morvek"
    IDS_TASK_CANCELED = 482,       // "Task Canceled"
    IDS_STATUS_READY = 57345,      // "Ready"
    IDS_HEX_0X = 429,              // "0x%X"
    IDS_WIZARD_OPCODE = 430,       // "Wizard: Opcode"
    IDS_COLUMN_INSTANCE = 469,     // "Instance"
    IDS_COLUMN_NAME = 471,         // "Name"
    IDS_WIZARD_EDIT_OPERANDS = 608, // "Wizard: Edit Operands"
    IDS_WIZARD_PREFIX = 873,       // "Wizard: "
    IDS_ENTERED_OUT_OF_RANGE = 570, // "Entered value is out of range"
    IDS_WIZARD_HEX_STRINGS = 611,  // "Wizard: To Hex Strings"
    IDS_WIZARD_QUESTION = 903,     // "Wizard: Question"
    IDS_WIZARD_RESULT = 907,       // "Wizard: Result"
    IDS_STATUS_LINE = 214,         // "Ln %d"
    IDS_STATUS_COLUMN = 216,       // "Col %d"
    IDS_INDICATOR_EXT = 59136,     // "EXT"
    IDS_INDICATOR_CAPS = 59137,    // "CAP"
    IDS_INDICATOR_NUM = 59138,     // "NUM"
    IDS_UNKNOWN_GROUP_ID = 236,    // "Unknown Group (0x%08X)"
    IDS_ALL_ITEMS = 516,           // "All Items"
    IDS_UNKNOWN_CATEGORY = 573,    // "Unknown Group (%d)"
    IDS_ALL_GROUPS = 574,          // "*All Groups"
    IDS_ABOUT_DESCRIPTION = 434,   // product name, authors, what it is
    IDS_PACKAGE_EXTENSION = 447,   // "package"
    IDS_PACKAGE_FILE = 448,        // "Package File"
    IDS_FILES_DUMPED = 545,        // "%u Files Dumped"
    IDS_RECENT_FILE_MISSING = 589,
    IDS_XML_FILE = 590,            // "XML File"
    IDS_XML_EXTENSION = 591,       // "xml"
    IDS_TASK_COMPLETED = 863,
    IDS_FILE_FILTER = 875,         // "%s(*.%s)|*.%s|All Files(*.*)|*.*||"
    IDS_CANNOT_BACK_UP = 944,
    IDS_FIX_REPORT_HOLES = 952,
    IDS_FIX_REPORT_VERSION = 953,
    IDS_FIX_REPORT_SIZE = 954,
    IDS_FIX_REPORT_COUNT = 955,
    IDS_FIX_REPORT_CAPTION = 956,
    IDS_NO_FILE_TO_FIX = 957,
    IDS_FIX_QUESTION = 959,
    IDS_FIX_REASON_HOLES = 960,
    IDS_FIX_REASON_VERSION = 961,
    IDS_FIX_REASON_SIZE = 962,
};

enum : int {
    IDS_TRCN_USED_BIT = 194,     // "Used Bit (DWORD)"
    IDS_TRCN_ID = 196,           // "ID (DWORD)"
    IDS_TRCN_DEFAULT = 200,      // "Default (WORD)"
    IDS_TRCN_MIN = 202,          // "Min (WORD)"
    IDS_TRCN_MAX = 204,          // "Max (WORD)"
    IDS_SPLITTED_DATA_FILE = 230,
    IDS_SPLITTED_EXTENSION = 232,
    IDS_UNKNOWN_GROUP = 234,
    IDS_UNKNOWN_TYPE = 238,
    IDS_NOT_SPLITTABLE = 541,      // "This item type isn't splittable at the moment"
    IDS_BASKET_PUT = 587,          // "%d items were put into the basket."
    IDS_BASKET_GOT = 588,          // "%d items were copied from the basket."
    IDS_ZIP_FILE = 592,            // "Zip File"
    IDS_ZIP_EXTENSION = 593,       // "zip"
    IDS_ZIP_COMPLETED = 594,       // "%s\r\n\r\nCompleted zipping file."
    IDS_PROPERTY_BYTE = 490,       // "Byte"
    IDS_PROPERTY_YES = 504,        // "Yes"
    IDS_PROPERTY_NO = 498,         // "No"
    IDS_UNK = 243,                 // "UNK"
    IDS_CANT_ACCESS_FILE = 432,
    IDS_VIRTUAL_FUNCTION_ERROR = 444,
    IDS_HEX = 454, // "%X"
    IDS_GLOBAL_TREE_PREFIX = 484,  // "[Global 0x%X] "
    IDS_VALUE_OUT_OF_RANGE = 486,
    IDS_SAVE_CHANGE_QUESTION = 488, // "Would you like to save the change?"
    IDS_PRIVATE_TREE_PREFIX = 517, // "[Private 0x%X] "
    IDS_SEMI_TREE_PREFIX = 518,    // "[Semi 0x%X] "
    IDS_UNK_IN_PARENTHESES = 519,  // " (UNK)"
    IDS_CANT_OPEN_PATH = 190,      // "Can't open %s."
    IDS_READING_PATH = 191,        // "Reading %s..."
    IDS_UNTITLED_ITEM = 192,       // "Untitled item"
    IDS_DIFF_SIZE = 584,           // a size that differs, in the package comparison's report
    IDS_DIFF_MISSING = 585,        // an entry missing in B, in the package comparison's report
    IDS_DIFF_TOTALS = 586,         // "\r\nSame: %d, Different: %d"
    IDS_COMPARING = 610,           // "Comparing..."
    IDS_SORT_NOTHING = 889,        // "There is no item to sort."
    IDS_SORT_FILE = 890,           // "Sorting BHAV instance... File = %s, Group = %X."
    IDS_SORT_COUNT = 891,          // the count and range of the group's trees
    IDS_SORT_CHANGING = 892,       // "Changing 0x%X \"%s\" to 0x%X."
    IDS_SORT_RETARGET = 893,       // a call retargeted
    IDS_SORT_MOVED = 894,          // "%d BHAV sorted."
    IDS_SORT_COMPLETED = 895,      // "Sorting completed."
    IDS_SORT_START = 897,          // "------ Start sorting ------ "
    IDS_SORT_ALREADY = 898,        // "This file is already sorted."
    IDS_SCANNING_FILE = 145,       // "Scanning %s... (%d/%d)"
    IDS_SKIN_NO_FILE = 171,
    IDS_SKIN_CANT_OPEN = 173,
    IDS_SKIN_NO_ACTION_STRINGS = 175,
    IDS_SKIN_NO_1008 = 177,
    IDS_SKIN_COMPLETED = 179,
    IDS_SKIN_UNKNOWN = 181,        // "Unknown skin"
    IDS_SKIN_NO_COMMENT = 183,     // "Comment not found"
    IDS_SKIN_INFO = 185,           // creator description, family, path, size
    IDS_SKIN_REPLACED = 187,
    IDS_SKIN_TOO_MANY = 188,
    IDS_SKIN_OVER_LIMIT = 189,
    IDS_COMPLETE = 582,            // "Complete"
    IDS_SKIN_NO_TEXT_FILE = 595,
    IDS_SKIN_NO_DESCRIPTION = 596,
    IDS_SKIN_TIMES = 597,          // "Write: %s\r\nInstalled: %s"
    IDS_SKIN_REGISTERED = 899,
    IDS_SKIN_DUPLICATES = 900,
};

// The label grid and "Make Label".
enum : int {
    IDS_GRID_NODE = 208,           // "Node"
    IDS_LABEL_PARAM_NAME = 809,    // "Param %X"
    IDS_LABEL_LOCAL_NAME = 810,    // "Local %X"
    IDS_LABEL_PARAM_TITLE = 811,   // "Param"
    IDS_LABEL_LOCAL_TITLE = 812,   // "Local"
};
