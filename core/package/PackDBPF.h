#pragma once
// Whole-resource compression: the bytes of one item compressed through the compression module
// (kept under MODID_DBPF), so that the item is stored compressed the next time it is written.
// Without the module nothing is compressed.

#include <cstdint>

#include "core/format/CompressionModule.h"

class PackItem;

class PackDBPF {
public:
    void Attach(PackItem* item);
    // The item's bytes replaced by their compressed form, when that saves at least one byte:
    // its size stays the plain length, its stored size is the packed length, and it is marked
    // compressed and packed. False, with the item unchanged, otherwise.
    bool Compress();

private:
    PackItem* m_item = nullptr;
    std::uint32_t m_sourceSize = 0;
};
