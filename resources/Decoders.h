#pragma once
// The program's list of resource decoders: every kind of decoder, the types it reads, and a
// new one made on request. Whatever must hold of every decoder (its bound, its byte-for-byte
// store) is checked over this list, so a decoder added here is checked too.

#include <cstdint>
#include <memory>
#include <vector>

#include "resources/PackNode.h"

class PackItem;

namespace decoders {

struct DecoderKind {
    const char* name;
    // The types it reads by type alone; the property sets (CPF, XML) are chosen by their data
    // and list the types they are most often found under.
    std::vector<std::uint32_t> types;
    bool byData;
    std::unique_ptr<PackNode> (*make)();
};

const std::vector<DecoderKind>& DecoderKinds();

// The decoder of the item's type, or for a type without one a property-set decoder when its
// data is a property set; null for anything else.
std::unique_ptr<PackNode> NewDecoderFor(std::uint32_t type);
std::unique_ptr<PackNode> NewDecoderForItem(const PackItem& item);

} // namespace decoders
