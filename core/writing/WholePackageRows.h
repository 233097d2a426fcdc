#pragma once
// The rows of a whole package for the tools that read every item and write the package back:
// what they hold decoded is bounded by bytes, not by entries. A few kilobytes of streams may
// each state megabytes. The rows keep their bytes decoded up to a budget and past it as the
// file stores them (packed); a step that reads a packed row decodes what it reads of it for
// itself alone, and packed rows that steps change are decoded for good up to a budget of
// their own. A row left packed is written as the file stores it.

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/writing/PackFile.h"

class PackItem;

class WholePackageRows {
public:
    // budget: what the rows loaded may hold decoded, and again what the rows changed may.
    explicit WholePackageRows(PackFile& package, std::uint64_t budget = PackFile::kRowBytesBudget)
        : m_package(package), m_budget(budget)
    {
    }

    // Every item of the type and group (0: any) loaded as rows, decoded while what the rows
    // hold stays within the budget (PackFile::LoadAllRows); the number of rows.
    int Load(std::uint32_t type = 0, std::uint32_t group = 0);

    // The row's item with no more than the first bytes of its data, decoded, for a step that
    // reads no further: the row itself when it holds no more, or else a copy in scratch
    // holding them alone, which the step drops (a row kept packed is decoded that far, and
    // what follows is neither decoded nor checked: EveryRowDecodes does). Null when there is
    // no such row or its codes for them are malformed. A package read without unpacking gives
    // its rows as they are.
    PackItem* Start(int row, std::size_t bytes, PackItem& scratch) const;

    enum class OwnBytes {
        Done,       // the row holds its bytes decoded (it may have done so already)
        TooLarge,   // they would take the rows changed past the budget
        Unreadable, // they do not decode
    };
    // The row is to be changed: a row kept packed holds its bytes decoded from now on, and a
    // row whose bytes other rows share holds a copy of its own; both count against the budget
    // of the rows changed. On anything but Done the row stays as it was.
    OwnBytes TakeOwnDecodedBytes(int row);

    // Whether every row kept packed decodes. A whole write stores such a row as the file
    // does, and must not store what the reader refuses: checked before it.
    bool EveryRowDecodes() const;

    // "Nothing was written: the items that <tool> would change in <path> decode to more than
    // <budget> MB, more than it holds at once."
    std::string TooLargeText(const std::string& tool) const;

private:
    // Whether the row holds its bytes decoded, or they decode.
    bool Decodes(int row) const;

    PackFile& m_package;
    std::uint64_t m_budget;
    std::uint64_t m_taken = 0; // the bytes of the rows that took their own decoded bytes
};
