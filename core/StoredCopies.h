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
#include <set>
#include <utility>
#include <vector>

class PackFile;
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

class StoredCopies {
public:
    explicit StoredCopies(const PackFile& package) : m_package(package) {}
    std::unique_ptr<PackItem> Copy(const PackItem& row);
    // How often a row's bytes were compared whole with the block the file stores for it.
    std::size_t Comparisons() const { return m_comparisons; }

private:
    struct Block {
        std::shared_ptr<const std::uint8_t> stored; // none: the row is copied as it is
        std::uint32_t storedSize = 0;
        std::vector<std::uint8_t> decoded;
        // The bytes rows hold that were found to be what the block decodes to: rows that share
        // one decoded copy are compared with the block once.
        std::set<const std::uint8_t*> sameBytes;
    };
    Block& BlockOf(const PackItem& row);
    const PackFile& m_package;
    std::map<std::pair<std::uint32_t, std::uint32_t>, Block> m_blocks;
    std::size_t m_comparisons = 0;
};
