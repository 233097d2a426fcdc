#pragma once
// Copies of rows to be written again (Insert Copy, the basket). A row whose bytes the file
// stores as a compressed block that decodes to exactly the bytes the row holds is copied as
// that block, kept packed: the copy is written as the file stores it, never as the bytes it
// decodes to, and copies of rows naming one block share it. Any other row is copied as it is.
//
// Kept apart from PackFile: it reads the package only through its public surface, and it is
// about what a copy carries, not about the package it copies from.

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "core/writing/PackFile.h"

class PackItem;

// The keys a command's copies take: as PackFile::FreeInstance gives them, with every instance
// given out taken, the package's instances of a type and group gathered once for the command
// rather than once per copy.
class CopyInstances {
public:
    explicit CopyInstances(const PackFile& package) : m_package(package) {}
    // whenNone: the instance when the type and group have none (by default the item's own).
    std::optional<std::uint32_t> Take(const PackItem& item, std::optional<std::uint32_t> whenNone = std::nullopt);
    // How often the package's instances of a type and group were gathered.
    std::size_t Gathered() const { return m_taken.size(); }

private:
    const PackFile& m_package;
    std::map<std::pair<std::uint32_t, std::uint32_t>, std::vector<std::uint32_t>> m_taken;
};

// Copies of a command's rows, through the owner of its work on the package's stored ranges: a
// block that rows name is read, decoded and compared with the bytes the rows share once.
class StoredCopies {
public:
    explicit StoredCopies(const PackFile& package) : m_package(package), m_scope(package) {}
    std::unique_ptr<PackItem> Copy(const PackItem& row);

private:
    const PackFile& m_package;
    PackFile::StoredRangeScope m_scope;
};
