#pragma once
// Writes a package file from pieces — bytes held in memory and ranges of an existing file,
// which are copied by the kernel where it can, never loaded whole — into a temporary file
// beside the target, and only when every piece is written and on the disk puts it in the
// target's place. On any failure the target is left exactly as it was, no temporary file
// stays, and the reason is thrown as a platform::FileError for the caller's guarded block
// to show.
//
// The end of a write removes or replaces only files whose bytes it can account for: the new file
// as written, or the target as the write's checks found it. A file another program put at the
// target's name meanwhile stays there, and one the write would otherwise drop is kept beside the
// target under a name the message gives. A target that did not exist when the write began is
// taken only while its name is still free.
//
// The target is taken as the bytes the system knows it by (a name that is not UTF-8 is
// written too). A target that is a symbolic link is refused, never written through: the
// link may lead out of the folder the user chose. So is one that is not a regular file.

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/util/StoredDigest.h"

struct stat;

class PackageRewriter {
public:
    explicit PackageRewriter(std::string target);
    ~PackageRewriter();
    PackageRewriter(PackageRewriter&&) noexcept;
    PackageRewriter& operator=(PackageRewriter&&) noexcept;

    void AddBytes(std::vector<std::uint8_t> bytes);
    // length bytes at offset of the file open as fd (which stays the caller's).
    void AddFileRange(int fd, std::uint64_t offset, std::uint64_t length);
    std::uint64_t Size() const { return m_size; }

    // The end of the failure message: what became of the target ("The package was left as
    // it was." unless told otherwise).
    void SetOutcomeText(std::string text) { m_outcome = std::move(text); }
    // Run once at the replace, when the new file is whole and every range copied into it still
    // stands in its file: where the file system exchanges two files in one step, right after
    // the exchange, with the path where the target's old file then stands; otherwise just
    // before the rename, with the target's path. What it throws leaves the target as it was,
    // and no temporary file stays.
    using ReplaceCheck = std::function<void(const std::string& targetNowAt)>;
    void SetCheckBeforeReplace(ReplaceCheck check) { m_checkBeforeReplace = std::move(check); }

    // Writes and replaces the target; throws platform::FileError when anything fails. A
    // target that was read-only is writable afterwards, as the writers always left it.
    void Commit();
    // Files that belong together: all are written whole before the first replaces its target,
    // and the old targets are kept aside until every new file is in place, so any failure
    // leaves every target as it was. Throws as Commit.
    static void CommitAll(std::vector<PackageRewriter>& writers);
    // Groups of files written one after another by the thousand (an export of every selected
    // item, three files each). Each group is all or none, as CommitAll, and each file is still
    // written whole under a temporary name and takes its name only once its bytes are on the
    // disk; but the disk is synced once for all the files a batch holds, not once per file, and
    // each folder's new names once, at Finish: a sync costs the same for one small file as for
    // a hundred, and syncing each apart made an export of thousands take ten times its writes.
    class Batch {
    public:
        // Told once per group whether it was written: null, or why not (a platform::FileError or
        // whatever the write threw); the targets of a group not written are left as they were.
        using Done = std::function<void(std::exception_ptr failure)>;
        Batch();
        ~Batch();
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;
        // Writes the group's files under temporary names; they take their names when the batch
        // is full, or at Finish.
        void Add(std::vector<PackageRewriter> group, Done done);
        // Every group held takes its names, then every folder written in is synced. Throws
        // platform::FileError when a folder's new names cannot be put on the disk.
        void Finish();

    private:
        // How many files a batch holds before they take their names.
        static std::size_t FilesHeld();
        void PlaceHeld();
        struct Held {
            std::vector<PackageRewriter> group;
            Done done;
            std::exception_ptr failure; // the group's write refused
        };
        std::vector<Held> m_held;
        std::size_t m_heldFiles = 0;
        std::uint64_t m_heldBytes = 0;
        std::vector<std::string> m_folders; // written in since the last Finish
    };

    // Throws platform::FileError, as Commit would, when the target is one that is never
    // written (a link, a folder, anything but a regular file, a file in a folder nothing can
    // be written in): for a writer that would
    // otherwise leave something behind before it writes (a backup), or ask for nothing.
    static void RefuseUnwritableTarget(const std::string& target,
                                       const std::string& outcome = LeftAsItWas());

    // What a failed write tells unless the writer says otherwise: "The package was left as it was."
    static std::string LeftAsItWas();

    // How many packages this process has replaced so far. Readers that keep packages open
    // look at a file again at once when it changed.
    static std::uint64_t CommitCount();
    // How many bytes this process has written whole into new files: what a command writes can
    // be counted without timing it.
    static std::uint64_t BytesWritten();

    // For tests: asked before each write with the bytes written so far; false makes that
    // write fail as a full disk would.
    using FaultHook = std::function<bool(std::uint64_t written)>;
    static void SetFaultHookForTests(FaultHook hook);
    // For tests: asked before a target is replaced; false makes that replace fail.
    using ReplaceHook = std::function<bool(const std::string& target)>;
    static void SetReplaceHookForTests(ReplaceHook hook);
    // For tests: told at the late points of a replace, where another program may act on the
    // folder: right after the new file was exchanged with the target (the target's old file
    // then stands under the temporary name), and when a refused exchange is about to be undone.
    enum class EndPoint { AfterExchange, AtUndo };
    using EndHook = std::function<void(EndPoint point, const std::string& target)>;
    static void SetEndHookForTests(EndHook hook);

private:
    // Whether the target exists (existing then holds what it is); why says why it cannot be
    // written, empty when it can.
    static bool TargetAsItIs(const std::string& target, struct stat& existing, std::string& why);
    void WriteTemporary();
    // The checks before the replace, the old targets set aside, and the replaces of files
    // written together; any failure puts every target back as it was.
    static void PlaceAll(std::vector<PackageRewriter>& writers);
    // Every range copied from a file is compared, by its bytes, with what that file holds there
    // now: a file another program changed while it was copied (its time kept or not) would
    // leave the new file with part of each state. The new file is never read for it: once in
    // the target's place it is open to other programs, whose later writes are theirs to keep.
    // Throws platform::FileError.
    void CheckCopiesStand() const;
    struct Temporary;
    void CheckCopiesStand(const Temporary& file) const;
    // After the exchange: the target's old file is the regular file the write began on, it
    // holds what was copied from it, and the writer's own check passes on it.
    void CheckExchanged(const Temporary& file) const;
    // Puts the target's old file back after a refused exchange, removing nothing it cannot
    // account for: what it keeps is named in the text it returns (empty when nothing was kept).
    // Throws platform::FileError when the old file cannot go back to its name.
    std::string UndoExchange(Temporary& file) const;
    // Whether the open file holds the bytes this writer wrote, all and only them.
    bool HoldsWhatWasWritten(int fd) const;
    // The name of a file that bytes were copied from, as the user chose it where it is the target.
    std::string SourceName(int fd, const Temporary& file) const;
    void ReplaceTarget();
    std::string Outcome() const { return m_outcome.empty() ? std::string() : " " + m_outcome; }

    struct Piece {
        std::vector<std::uint8_t> bytes;
        int fd = -1; // set for a range of a file
        std::uint64_t offset = 0;
        std::uint64_t length = 0;
    };
    std::string m_target;
    std::string m_outcome = LeftAsItWas();
    ReplaceCheck m_checkBeforeReplace;
    std::vector<Piece> m_pieces;
    // For each piece copied from a file, the digest of its bytes as the new file holds them, taken
    // before the new file could be reached by anyone else.
    std::vector<StoredDigest> m_copied;
    // The digest of the whole new file as written.
    StoredDigest m_written;
    std::uint64_t m_size = 0;
    // A batch syncs the written file's bytes before the replace, and the folder at its end.
    bool m_syncLater = false;
    std::unique_ptr<Temporary> m_file; // the written temporary file, until it replaces the target
};
