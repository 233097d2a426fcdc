#pragma once
// What a rewrite of an existing package relies on in it: the entries it replaces, removes or
// keeps as the program last read or wrote them, and the keys it appends beside the ones the
// program saw there. Every rewrite composes its file with the readings it was made from
// (ComposedPackage), and its commit compares them with the file as it is then, by the stored
// bytes, in one place for every writer: a change another program made since is asked about
// or refused there, before a byte is written, and a writer added later is checked without a
// line of its own.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/format/DbpfFormat.h"
#include "core/files/FileStamp.h"
#include "core/util/StoredDigest.h"
#include "core/util/PackException.h"

class PackItem;
class PackageReading;
class StoredPackage;

struct ReliedEntry {
    enum class Use {
        Replaced, // the write puts new bytes under it: bytes changed in place are asked about
        Removed,  // the write takes it out: only as read
        Kept,     // a whole write of the package writes it back as read
    };
    Use use = Use::Kept;
    // The entry's number in the index (0 is the first), its key, offset and size as read.
    std::uint32_t ordinal = 0;
    tagBASICITEMSTRUCT entry{};
    // A packed item's stored size is that of its new block: its key and offset name it.
    bool sizeKnown = true;
    // The bytes as read; without one, the bytes the reading's open file holds there.
    StoredDigest digest;
};

struct AppendedKey {
    std::uint32_t type = 0, group = 0, instance = 0, instanceHigh = 0;
    // How often the program saw the key in the file.
    std::uint32_t seen = 0;
};

struct WriteBasis {
    // The package the write read from; empty: nothing was read there (a new file).
    std::string path;
    // The reading's open file, for entries whose bytes were not digested when read.
    int sourceFd = -1;
    // The write copies bytes from the reading's open file (set by the composition when a piece
    // comes from it): the target must still be that file, or the copy would bring back bytes
    // the target no longer holds.
    bool copiesFromSource = false;
    std::vector<ReliedEntry> relied;
    std::vector<AppendedKey> appended;
    // The header as read (96 bytes); empty: not known.
    std::vector<std::uint8_t> header;
    // A whole write onto the package it read relies on its index, entry for entry.
    std::optional<std::vector<tagBASICITEMSTRUCT>> wholeIndex;
    // Set once the check has passed: the target's header, entries and the bytes it compared, as
    // they stood then. A later check (just before the new file replaces the target) reads them
    // again, so that a change made while the write was under way is refused, whatever the file's
    // size and time say: only the bytes decide.
    struct Checked {
        std::vector<std::uint8_t> header;
        std::vector<tagBASICITEMSTRUCT> entries;
        std::vector<std::pair<std::pair<std::uint32_t, std::uint32_t>, StoredDigest>> digests;
    };
    std::optional<Checked> checked;
};

// The entry the item was read from, as a write that replaces or removes it relies on it.
ReliedEntry ReliedOf(const StoredPackage& package, const PackItem& item);

// What a whole write of the package relies on in its file: every entry as now read, each with
// the bytes its row was read from. bytesAsNowRead: every entry without a row is digested as the
// file holds it now, for a write that derives what it writes from those bytes (a CLST rebuilt
// from a survey); otherwise the bytes a write copies from the file are the file's own when it
// writes.
WriteBasis WholeBasis(const PackageReading& package, bool bytesAsNowRead = false);

// Whether path names the file the basis read (the same path, or the same file).
bool ReadsTarget(const WriteBasis& basis, const std::string& target);

// The check of a write that lands on target, made twice: once before a byte is written, and
// once at the replace. Before writing, for each basis that read the target, the file now must
// hold every relied entry at its place with the bytes read, must not hold an appended key more
// often than it was seen, and, for a whole write, must have the index read. Bytes changed in
// place under an entry the write replaces or keeps are asked about ("Another program has
// changed this item..."): No throws a silent PackException. Anything else throws the refusal
// ("...index has been changed by other process..." and "Nothing was written."). A basis that
// reads another file (a source the write copies from) is checked to still hold its entries.
// A basis already checked (its writer checked it before composing what it writes) is not read
// again before writing: the check at the replace meets any change since.
void CheckBeforeWriting(std::vector<WriteBasis>& bases, const std::string& target);
// At the replace, each basis checked before writing is checked again for what that check
// found: any change since is refused, never asked about. targetNowAt: where the target's file
// stands when it is not at its name (the rewriter's exchange has put the new file there).
void CheckAtReplace(std::vector<WriteBasis>& bases, const std::string& target, const std::string& targetNowAt = {});
// The header a write lays onto the package it read, from its own: the header is part of what the
// write relies on. Each byte the write leaves as read is the file's as the check before writing
// found it, so that another program's change there is kept (and the check at the replace
// refuses one made since); a byte both changed throws WriteOverRefused. The index's count,
// place, size, holes and minor version are the write's own and are left to it. own is returned
// as it is for a write onto another file.
std::vector<std::uint8_t> HeaderToWrite(const std::vector<WriteBasis>& bases, const std::string& target,
                                        std::vector<std::uint8_t> own);

// For tests: told of each check that reads the target, with the target and whether it is the
// check before writing (false: at the replace).
using CheckHook = std::function<void(const std::string& target, bool beforeWriting)>;
void SetCheckHookForTests(CheckHook hook);

// Thrown by the check when it refuses: a PackException to the guarded block, and a writer that
// keeps rows catches it to let them follow the file.
class WriteOverRefused : public PackException {
public:
    WriteOverRefused();
};
