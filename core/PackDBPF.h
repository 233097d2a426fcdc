#pragma once
// Whole-resource compression: the bytes of one item compressed through the compression module
// (kept under MODID_DBPF), so that the item is stored compressed the next time it is written.
// Without the module nothing is compressed.

#include <cstdint>
#include <span>

#include "platform/HandleRegistry.h"

class PackItem;

// What the program asks of the compression module.
class CompressionModule : public platform::Module {
public:
    static constexpr const char* kFileName = "W32DBPF.dll";

    // Writes RefPack data (the 9-byte header, then the codes) of source into destination and
    // its length into packedSize; false when it does not fit destination.
    virtual bool CompressPackage(std::span<const std::uint8_t> source, std::span<std::uint8_t> destination,
                                 std::uint32_t& packedSize) = 0;
};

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
