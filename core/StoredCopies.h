#pragma once
// Copies of rows to be written again (Insert Copy, the basket). A row whose bytes the file
// stores as a compressed block that decodes to exactly the bytes the row holds is copied as
// that block, kept packed: the copy is written as the file stores it, never as the bytes it
// decodes to, and copies of rows naming one block share it. Any other row is copied as it is.
//
// Kept apart from PackFile: it reads the package only through its public surface, and it is
// about what a copy carries, not about the package it copies from.

#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

class PackFile;
class PackItem;

class StoredCopies {
public:
    explicit StoredCopies(const PackFile& package) : m_package(package) {}
    std::unique_ptr<PackItem> Copy(const PackItem& row);

private:
    struct Block {
        std::shared_ptr<const std::uint8_t> stored; // none: the row is copied as it is
        std::uint32_t storedSize = 0;
        std::vector<std::uint8_t> decoded;
    };
    const Block& BlockOf(const PackItem& row);
    const PackFile& m_package;
    std::map<std::pair<std::uint32_t, std::uint32_t>, Block> m_blocks;
};
