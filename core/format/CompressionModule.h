#pragma once
// What the program asks of the compression module (kept under MODID_DBPF): RefPack data of a
// whole resource. The program's own encoder stands for it; the item-level compression
// (PackDBPF) asks it through the module registry.

#include <cstdint>
#include <span>

#include "platform/HandleRegistry.h"

class CompressionModule : public platform::Module {
public:
    static constexpr const char* kFileName = "W32DBPF.dll";

    // Writes RefPack data (the 9-byte header, then the codes) of source into destination and
    // its length into packedSize; false when it does not fit destination.
    virtual bool CompressPackage(std::span<const std::uint8_t> source, std::span<std::uint8_t> destination,
                                 std::uint32_t& packedSize) = 0;
};
