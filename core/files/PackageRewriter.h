#pragma once
// Writes a package file from pieces — bytes held in memory and ranges of an existing file,
// which are copied by the kernel where it can, never loaded whole — into a temporary file
// beside the target, and only when every piece is written and on the disk puts it in the
// target's place. On any failure the target is left exactly as it was, no temporary file
// stays, and the reason is thrown as a platform::FileError for the caller's guarded block
// to show.
//
// The target is taken as the bytes the system knows it by (a name that is not UTF-8 is
// written too). A target that is a symbolic link is refused, never written through: the
// link may lead out of the folder the user chose. So is one that is not a regular file.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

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

private:
    // Whether the target exists (existing then holds what it is); why says why it cannot be
    // written, empty when it can.
    static bool TargetAsItIs(const std::string& target, struct stat& existing, std::string& why);
    void WriteTemporary();
    // Every range copied from a file is compared, by its bytes, with what that file holds there
    // now: a file another program changed while it was copied (its time kept or not) would
    // leave the new file with part of each state. Throws platform::FileError.
    void CheckCopiesStand() const;
    struct Temporary;
    void CheckCopiesStand(const Temporary& file) const;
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
    std::uint64_t m_size = 0;
    std::unique_ptr<Temporary> m_file; // the written temporary file, until it replaces the target
};
