#pragma once
// The commands that write a package file, kept by the program itself. Each rule a writer must
// follow has one owner: where a rule holds for some writers only, the owner takes the writer
// that calls it, and one not marked for the rule cannot pass through it; a rule that holds for
// every writer (the check of what a write relies on, at its commit) names none. Every table
// test of a rule walks this list, so a writer added later is checked with the others.

#include <stdexcept>
#include <string>
#include <vector>

enum class PackageWriter {
    ItemSave,         // Item "Save" of the current item, the record lists' edits with it
    LabelSave,        // the label page's Save: over the tree's TPRP, or appended
    MakeLabel,        // "Make Label": a new TPRP appended
    InsertCopy,       // Item "Insert Copy"
    Delete,           // Item "Delete": the item's bytes leave the file for the trash can
    Restore,          // Item "Restore": back from the trash can
    ItemAdd,          // Item "Add" of an exchanged item
    BasketGet,        // Basket "Get"
    ItemDump,         // Item "Dump" of the selected rows into a new package
    NewPackage,       // File "New"
    SaveAs,           // File "Save As" and "Save Copy As"
    Backup,           // File "Backup": a dated copy beside the package
    Append,           // File "Append": this package and another merged into a new file
    CheckAndFix,      // check-and-fix of a package (opening it from the tree, the Tool frame)
    FixClst,          // Fix CLST
    DnaFixer,         // the DNA fixer
    SkintoneRewrite,  // the custom skintone rewrite
    Declone,          // Declone
    FormatBhav,       // Format BHAV
    SortBhav,         // Sort BHAV
    PackItems,        // Pack: the items stored compressed, as a new file
    DumpPackage,      // the Tool frame's dump of a package's items
    // Not a writer: the number of them, so that a writer added above and left out of the list
    // is found.
    Count,
};

struct PackageWriterKind {
    PackageWriter writer;
    const char* name;
    // Keeps a dated copy of the package before it rewrites it (BackUpBeforeWrite).
    bool keepsBackup = false;
    // Stores bytes the program holds for items, decoded or edited (StoredFormOf decides how).
    bool storesItemBytes = false;
};

// Every writer, once, in the order of the enum (Count excepted).
const std::vector<PackageWriterKind>& PackageWriterKinds();
const PackageWriterKind& KindOf(PackageWriter writer);

// Thrown by the owner of a rule when a writer that the list does not mark for the rule calls
// it: a fault of the program, never of the file, and nothing has been written.
class UnlistedWriter : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

// The writer's kind when the list marks it for the rule; otherwise throws UnlistedWriter
// naming the writer and the rule.
const PackageWriterKind& RequireWriter(PackageWriter writer, bool PackageWriterKind::*rule, const char* ruleName);
