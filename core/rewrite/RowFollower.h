#pragma once
// How the rows of an open package follow its file: after a rewrite of this program's own (the
// offsets and places the plan moved), after a write another program's change refused (where
// each key stands in the file now, and which rows it changed), and as the rows are sorted,
// trashed or restored (the current item follows the row it is a copy of).
//
// A class of its own in the write of a package rather than members of the package: the package
// as read is what the file holds, while this is the bookkeeping that keeps the rows and the
// current item the user edits in step with each write, and a reader looking for why a row shows
// what it shows finds it here by name. Every writer (PackFile's, in the room above) makes one at
// the moment its write lands. It works through the package's public surface: the index as now read, the items read
// again at its entries, the current item. What lasts between writes (whether a command over
// many rows holds the following back, so that the rows follow the file once, after its last
// write) is the package's, which lives as long as its rows.

#include <cstddef>
#include <cstdint>
#include <vector>

class PackageReading;
class PackItem;
class RewritePlan;
struct PlacedEdit;

class RowFollower {
public:
    explicit RowFollower(PackageReading& package) : m_package(package) {}
    RowFollower(const RowFollower&) = delete;
    RowFollower& operator=(const RowFollower&) = delete;

    // The rows follow a rewrite made from the plan: widened positions, moved offsets, and the
    // rows of the entries edited beside the writer's own first ownEdits edits.
    void FollowRewrite(const RewritePlan& plan, const std::vector<PlacedEdit>& placed, std::size_t ownEdits);
    // Where each key stands in the file as now read, after a write refused because another
    // program changed it. Every row follows its key (or, when another program gave its bytes a
    // new key, that key), and a row whose entry now stores other bytes than it was read from is
    // read again, and the items another program added get rows, so that the list shows the
    // file as it is;
    // rows are compared by their stored ranges and bytes, each range read once, none decoded.
    // The items given (refused edits) follow their keys keeping their bytes, when the file has
    // each key exactly once.
    // Bytes at the written entries' positions are this program's own, not another's change.
    void FollowFile(const std::vector<PackItem*>& items, const std::vector<PlacedEdit>& written);
    void FollowFile(const std::vector<PackItem*>& items);
    // After a write that succeeded, as the file now is: every row, written by it or not.
    void FollowFileWritten(const std::vector<PlacedEdit>& written);
    // After a write of this process made through a reading of its own (a tool's, onto the open
    // package), the file read again: every change is this program's, as after the window's own
    // save. Rows follow their keys and bytes, the items the write added get rows, and the shown
    // item without a change of the user's is shown as written. A change the user holds keeps
    // the bytes it was made on, so that its save is checked against the file.
    void FollowOwnWrite();
    // Held while a command writes row after row: the rows follow the file once, when it ends.
    // Each row is checked against the file as the user saw it when the command began, so a
    // refusal stays where it was, and the list ends as the file now is.
    class Once {
    public:
        explicit Once(PackageReading& package);
        ~Once();
        Once(const Once&) = delete;
        Once& operator=(const Once&) = delete;

    private:
        PackageReading& m_package;
        bool m_held;
    };
    // After the current item's row was restored from the trash can.
    void FollowRestoredRow(const PackItem& row);
    // Redraws a row of the list at once, not at its next repaint.
    static void RedrawRow(int row);

private:
    // Rows for the entries of the kind the rows show that no row names: items another program
    // gave the file, not this program's own just written. The list grows by them when each is
    // drawn.
    void AddRowsOfNewEntries(const std::vector<PlacedEdit>& written);

    PackageReading& m_package;
    bool m_allOurs = false; // FollowOwnWrite: no change of the file is another program's
};
