#pragma once
// The batch operations of the Tool menu. They keep no state in their object: each Tool
// command makes one and runs one operation on it; the static ones are called directly.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class PackFile;
class PackItem;
class RewritePlan;

class PackFileHelper {
public:
    PackFileHelper() = default;
    virtual ~PackFileHelper() = default;
    PackFileHelper(const PackFileHelper&) = delete;
    PackFileHelper& operator=(const PackFileHelper&) = delete;

    // Rebuilds the CLST of the package file at path from the items really stored compressed,
    // after a dated backup copy, in one rewrite of the file: every old CLST goes, and the new
    // one (when an item is compressed) is appended. Returns the number of entries written;
    // 0 when the file was left as it was, when it holds no compressed item, or when the
    // rewrite failed (which is reported). Opens its own package objects: a caller that shows
    // the file reopens it.
    static std::uint32_t FixClst(const std::string& path, bool showMessage);
    // Tool "Fix CLST": asks for a package, then rebuilds its CLST and says how many entries it
    // wrote. A package that another task is rewriting is refused, and the user told.
    static void FixClstTool();
    // The rebuild of FixClst, added to the plan of an in-place rewrite (one that writes no
    // CLST of its own) so that it lands in the same replace of the file: every directory the
    // plan leaves goes, and a new one naming every item stored compressed after the rewrite, in
    // the new index order, is appended last. A package with nothing compressed and no directory
    // that lists an item keeps what it has. No backup is made: the caller made its own.
    static void RebuildClstOfPlan(RewritePlan& plan);

    // Tool "Search Object" and "Search BHAV": ask for a keyword (and whether to dump what is
    // found) and a package, then list every OBJD or BHAV whose name holds the keyword, without
    // regard to case, and offer (or, in dump mode, make) a package of each hit's group. On a
    // worker thread: the dialogs go through the interaction port.
    static void SearchObject();
    static void SearchBhav();
    static void SearchItemsByName(std::uint32_t type);

    // Tool "Format BHAV": the target format as the user gives it (the formatter dialog of the
    // GUI), none when the user cancels.
    using FormatAsker = std::function<std::optional<std::uint32_t>()>;
    static void FormatBhavTool(const FormatAsker& askFormat);
    // Brings every BHAV of format 0x8007 to 0x8009 of a package the user picks to the format
    // (its low 16 bits; any other is refused with a message) and writes the package, every
    // item uncompressed, to a file the user picks; then says what it found and changed.
    static void FormatBhav(std::uint32_t format);
    // Tool "Packer": compresses every item of a package the user picks that is not stored
    // compressed, tells the sizes and offers to write the result to a file the user picks.
    static void PackItems();

    // The "Scan File Diff" > "BHAV" tab's comparison: every BHAV of package A that passes the
    // group and instance filters (hexadecimal texts; 0 matches any) against the first BHAV of
    // the same instance in package B, reported into the tool status log. The pane's texts are
    // copied on its own thread before the worker starts.
    struct BhavDiffInput {
        std::string pathA, pathB, group, instance;
    };
    static void DiffBhav(const BhavDiffInput& input);

    // The sort dialog's Sort: asks for a package, closes the gaps in the instance numbers of
    // the group's BHAVs (BhavInstanceSorter), and writes the result where the user says. Its
    // log lines go to the sort dialog, and UWM_SORTER_DONE however the run ends; nothing
    // happens when the dialog is not open. The group is the dialog's, read on its thread.
    static void SortBhav(std::uint32_t group);

    // Tool "Declone": asks for a folder; then, in every package file below it, deletes the
    // items of the custom group 0x1C050000 and of type XMTO, and in each file that lost one
    // strips the clone markers from the first STR# 0x85 and 0x88; lists the files changed.
    static void Declone();
    // The declone of every "*.package" below folder, in path order, progress posted: the files
    // changed, in that order; none when the folder cannot be listed. Symbolic links are
    // skipped (counted in skippedLinks when given); files that held clone items and were not
    // written (the write refused or declined) are counted in notWritten when given.
    static std::optional<std::vector<std::string>> DecloneFolder(const std::string& folder,
                                                                 std::size_t* skippedLinks = nullptr,
                                                                 std::size_t* notWritten = nullptr);
    enum class DecloneOutcome { NotNeeded, Written, NotWritten };
    // Declones one file in one rewrite.
    static DecloneOutcome DecloneFile(const std::string& path);
    // Cleans the language-1 values of a STR# item (the descriptions and the other languages
    // stay), marking it modified when one changed.
    static void StripCloneMarkers(PackItem* item);
    // One value without its clone markers: every "##0x1C050000!", then the 39 characters from
    // the first "-[" on (or all that is left from there).
    static std::string StripCloneMarkerText(std::string value);

    // What the caller search reads of the frame, taken on the GUI thread before the worker
    // starts: the list's rows may be refilled while the search runs.
    struct CallerSnapshot {
        bool packageValid = false;
        std::size_t rowCount = 0;                  // the rows the list held
        std::vector<std::unique_ptr<PackItem>> rows; // the BHAV rows among them, with their bytes
        std::unique_ptr<PackItem> target;           // the current item, when it holds data
    };
    static CallerSnapshot TakeCallerSnapshot(PackFile& package, const PackItem& current);
    // Lists every instruction of the rows that calls the target tree (its instance's low 16
    // bits as opcode) in a result text, or says "No caller in array.".
    static void FindCallerBhav(const CallerSnapshot& snapshot);
};

// Makes PackFile's whole writes and merges rebuild the CLST of what they write, and its
// in-place writers keep an existing CLST in step with the items they rewrite, each in the
// same replace of the file.
void InstallClstRebuilder();
